// SPDX-License-Identifier: MIT
// Measures the page on one catalog beside the Node runner, in one run, for
// the figures of a change to the page (not a test: nothing here can fail
// on a slow machine):
//     node --experimental-websocket tests/page_figures.mjs ROUNDS CATALOG PAGE_DIR...
// CATALOG comes from bench/generate_catalog (1,000,000 records are about
// 168 MB); each PAGE_DIR is a built page (build/wasi/web), two of them to
// compare a change with what it changes. Each round times `node
// orbsum.mjs CATALOG` (the runner beside the first page) and then each
// page in a new Chromium: from the pick to the result shown (the download
// ready), the longest task of the page's thread (Chromium's long-task
// entries, 50 ms and up), and the renderer's peak and later resident
// memory (VmHWM and VmRSS of the busiest renderer process, found through
// the DevTools protocol). Every figure is printed per round, and for each
// page the medians, the time as a ratio to the Node runner's of the same
// round.
import {spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';

import {kTimeoutMs, startChromium} from './chromium.mjs';
import {startServer} from './page_server.mjs';

const rounds = Number(process.argv[2]);
const [catalog, ...pageDirs] = process.argv.slice(3).map((path) => resolve(path));

// Watches the page from its first line: the moment of the pick, the moment
// the result is painted after `data-runs` goes up, and the longest task
// from the pick on.
const kWatcher = `
    window.figures = {picked: 0, shown: 0, longestTask: 0};
    new PerformanceObserver((list) => {
        for (const task of list.getEntries()) {
            if (figures.picked > 0 && task.startTime >= figures.picked)
                figures.longestTask = Math.max(figures.longestTask, task.duration);
        }
    }).observe({type: 'longtask', buffered: true});
    document.addEventListener('change', () => { figures.picked = performance.now(); }, true);
    new MutationObserver(() => requestAnimationFrame(() => setTimeout(() => {
        figures.shown = performance.now();
    }))).observe(document, {subtree: true, attributeFilter: ['data-runs']});`;

const later = (ms) => new Promise((done) => setTimeout(done, ms));

function nodeRunner(work)
{
    const begun = process.hrtime.bigint();
    const run = spawnSync(process.execPath,
                          [join(pageDirs[0], 'orbsum.mjs'), catalog, join(work, 'node.rpt')]);
    if (run.status !== 0)
        throw new Error(`node orbsum.mjs: status ${run.status}`);
    return Number(process.hrtime.bigint() - begun) / 1e6;
}

// Resident memory of a process in MB: its peak and what it holds now.
function memoryOf(pid)
{
    const status = readFileSync(`/proc/${pid}/status`, 'utf8');
    const kb = (field) => Number(new RegExp(`${field}:\\s+(\\d+)`).exec(status)[1]);
    return {peak: kb('VmHWM') / 1024, now: kb('VmRSS') / 1024};
}

async function pageRun(server)
{
    const browser = await startChromium();
    try {
        const page = await browser.newPage();
        await page.call('Page.addScriptToEvaluateOnNewDocument', {source: kWatcher});
        await page.call('Page.navigate', {url: server.url});
        await page.until("document.body?.dataset.ready === 'yes'", 'orbsum loaded');
        await later(1000);  // the loading's own work done, as before a person's pick
        await page.pick('#catalog', [catalog]);
        await page.until('window.figures.shown > 0', 'a result', 10 * kTimeoutMs);
        const figures = await page.valueOf('window.figures');
        const {processInfo} = await browser.send('SystemInfo.getProcessInfo');
        const renderers = processInfo.filter((process) => process.type === 'renderer');
        const busiest = renderers.map((process) => process.id)
                            .sort((a, b) => memoryOf(b).peak - memoryOf(a).peak)[0];
        const peak = memoryOf(busiest).peak;
        await later(3000);
        return {
            ms: figures.shown - figures.picked,
            longestTask: figures.longestTask,
            peak,
            after: memoryOf(busiest).now,
        };
    } finally {
        await browser.close();
    }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const work = mkdtempSync(join(tmpdir(), 'orbsum-figures-'));
const servers = await Promise.all(pageDirs.map((dir) => startServer(dir)));
const rows = pageDirs.map(() => []);
const said = (page) => `${page.ms.toFixed(0)} ms (${page.ratio.toFixed(2)}x node), longest task ${
    page.longestTask.toFixed(
        0)} ms, renderer peak ${page.peak.toFixed(0)} MB, ${page.after.toFixed(0)} MB 3 s later`;
try {
    for (let round = 1; round <= rounds; ++round) {
        const node = nodeRunner(work);
        console.log(`round ${round}: node ${node.toFixed(0)} ms`);
        for (const [i, server] of servers.entries()) {
            const page = await pageRun(server);
            page.ratio = page.ms / node;
            rows[i].push(page);
            console.log(`  ${pageDirs[i]}: ${said(page)}`);
        }
    }
    console.log(`medians of ${rounds} rounds:`);
    for (const [i, dir] of pageDirs.entries()) {
        const of = (field) => median(rows[i].map((row) => row[field]));
        const fields = ['ms', 'ratio', 'longestTask', 'peak', 'after'];
        console.log(
            `  ${dir}: ${said(Object.fromEntries(fields.map((field) => [field, of(field)])))}`);
    }
} finally {
    await Promise.all(servers.map((server) => server.close()));
    rmSync(work, {recursive: true, force: true});
}
