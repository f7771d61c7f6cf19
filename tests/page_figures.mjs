// SPDX-License-Identifier: MIT
// Measures the page on one catalog beside a floor page and the Node
// runner, in one run, for the figures of a change to the page (not a
// test: nothing here can fail on a slow machine):
//     node --experimental-websocket tests/page_figures.mjs ROUNDS CATALOG PAGE_DIR [WHAT] [SIZES]
// CATALOG comes from bench/generate_catalog (1,000,000 records are about
// 168 MB); PAGE_DIR is a built page (build/wasi/web). WHAT is a list of
// what each round runs, from
//     node      `node orbsum.mjs CATALOG OUTPUT` (the runner beside the page)
//     floor     a page that only reads CATALOG as the page does (in the same
//               slices, handed on 1 MiB at a time, as orbsum reads) and
//               makes as many report bytes as the page's report into Blobs
//               of the same batches: what any page that reads the file and
//               offers a report of that size must spend
//     page      the page itself
//     no-index  the page with its ReportIndex taking no record (no search,
//               no chart): what the index costs
//     no-chart  the page with its index taking no sizes: what the chart costs
//     to-file   the page writing the report straight to a file (the
//               file picker stubbed with a file of the page's own storage,
//               in a profile on disk)
//     to-file-no-index  the same without its index
//     timeline  the page with marks from the pick on, printed each round:
//               each slice read, each batch come to the report worker and
//               made a Blob, the run's end (with the time the run spent
//               copying the report into batches), the report whole, and
//               the result shown from: where the page's time goes
// (default node,floor,page), and SIZES the slice and batch sizes to try,
// each SLICE/BATCH in MiB or one number for both (default 64): every page
// and floor is run with each, its kSliceBytes and kBatchBytes set so in a
// copy. Each run of a page starts
// a new Chromium and times from the pick to the result shown (the
// download ready), with the longest task of the page's thread (long-task
// entries, 50 ms and up), the renderer's peak resident memory (VmHWM of
// the busiest renderer process) and the browser's (the most each of its
// processes held, their proportional shares, sampled every 50 ms and
// added up: the browser never held more at once), and how long a search
// by name then takes. Every figure is printed
// per round, then the medians, each time also as a ratio to the Node
// runner's and to the floor page's of the same round and size.
import {spawnSync} from 'node:child_process';
import {
    cpSync,
    mkdirSync,
    mkdtempSync,
    readdirSync,
    readFileSync,
    rmSync,
    statSync,
    writeFileSync
} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';

import {kTimeoutMs, startChromium} from './chromium.mjs';
import {startServer} from './page_server.mjs';

const rounds = Number(process.argv[2]);
const [catalog, pageDir] = process.argv.slice(3, 5).map((path) => resolve(path));
const what = (process.argv[5] ?? 'node,floor,page').split(',');
// Each "SLICE/BATCH" in MiB, or one number for both.
const sizes = (process.argv[6] ?? '64').split(',').map((size) => {
    const [slice, batch = slice] = size.split('/').map(Number);
    return {slice, batch, name: `${slice}/${batch} MiB`};
});
const work = mkdtempSync(join(tmpdir(), 'orbsum-figures-'));

// Watches the page from its first line: the moment of the pick, the moment
// the result is painted after `data-runs` goes up, and the longest task
// from the pick on. The file picker of the report, for to-file, is a file
// of the page's own storage.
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
    }))).observe(document, {subtree: true, attributeFilter: ['data-runs']});
    window.showSaveFilePicker = async () =>
        (await navigator.storage.getDirectory()).getFileHandle('figures.rpt', {create: true});`;

const later = (ms) => new Promise((done) => setTimeout(done, ms));

// The report's size, from one run of the Node runner.
function nodeRunner()
{
    const output = join(work, 'node.rpt');
    const begun = process.hrtime.bigint();
    const run = spawnSync(process.execPath, [join(pageDir, 'orbsum.mjs'), catalog, output]);
    if (run.status !== 0)
        throw new Error(`node orbsum.mjs: status ${run.status}`);
    const ms = Number(process.hrtime.bigint() - begun) / 1e6;
    const size = statSync(output).size;
    rmSync(output);
    return {ms, size};
}

// A copy of the page with `edits` ([file, text, replacement]) made and
// the sizes set; each text must be there.
function pageCopy(name, size, edits)
{
    const dir = join(work, `${name}-${size.slice}-${size.batch}`);
    cpSync(pageDir, dir, {recursive: true});
    const all = [
        [
            'run_worker.js', 'const kSliceBytes = 16 * 1024 * 1024;',
            `const kSliceBytes = ${size.slice} * 1024 * 1024;`
        ],
        [
            'run_worker.js', 'const kBatchBytes = 16 * 1024 * 1024;',
            `const kBatchBytes = ${size.batch} * 1024 * 1024;`
        ],
        ...edits,
    ];
    for (const [file, text, replacement] of all) {
        const source = readFileSync(join(dir, file), 'utf8');
        if (!source.includes(text))
            throw new Error(`${file} has no [${text}]`);
        writeFileSync(join(dir, file), source.replace(text, replacement));
    }
    return dir;
}

// The floor page: a file input, and a worker that reads and makes Blobs.
function floorPage(size, reportBytesPerInputByte)
{
    const dir = join(work, `floor-${size.slice}-${size.batch}`);
    mkdirSync(dir);
    writeFileSync(join(dir, 'index.html'), `<!DOCTYPE html><title>floor</title>
        <input type="file" id="catalog"><a id="download">download</a>
        <script type="module" src="floor.js"></script>`);
    writeFileSync(join(dir, 'floor.js'), `
        const picker = document.getElementById('catalog');
        picker.addEventListener('change', () => {
            const worker = new Worker('floor_worker.js');
            worker.onmessage = ({data}) => {
                document.getElementById('download').href = URL.createObjectURL(data);
                document.body.dataset.runs = '1';
            };
            worker.postMessage(picker.files[0]);
        });
        document.body.dataset.ready = 'yes';`);
    writeFileSync(join(dir, 'floor_worker.js'), `
        const kSliceBytes = ${size.slice} * 1024 * 1024;
        const kBatchBytes = ${size.batch} * 1024 * 1024;
        const kRead = 1024 * 1024;  // what orbsum asks for at once
        self.onmessage = ({data: file}) => {
            const reader = new FileReaderSync();
            const into = new Uint8Array(kRead);
            const report = new Uint8Array(kRead * ${Math.ceil(reportBytesPerInputByte)}).fill(32);
            let batch = new Uint8Array(kBatchBytes);
            let batchLength = 0;
            const parts = [];
            let owed = 0;  // report bytes made per input byte read
            for (let position = 0; position < file.size; position += kSliceBytes) {
                const end = Math.min(file.size, position + kSliceBytes);
                const slice = new Uint8Array(reader.readAsArrayBuffer(file.slice(position, end)));
                for (let at = 0; at < slice.length; at += kRead) {
                    const piece = slice.subarray(at, at + kRead);
                    into.set(piece);
                    owed += piece.length * ${reportBytesPerInputByte};
                    let bytes = Math.floor(owed);
                    owed -= bytes;
                    while (bytes > 0) {
                        const taken = Math.min(bytes, kBatchBytes - batchLength, report.length);
                        batch.set(report.subarray(0, taken), batchLength);
                        batchLength += taken;
                        bytes -= taken;
                        if (batchLength === kBatchBytes) {
                            parts.push(new Blob([batch]));
                            batchLength = 0;
                        }
                    }
                }
            }
            parts.push(new Blob([batch.subarray(0, batchLength)]));
            self.postMessage(new Blob(parts));
        };`);
    return dir;
}

// Resident memory of a process in MB: its peak and what it holds now, and
// its proportional share (Pss: a page shared by n processes counts 1/n in
// each, so that the processes of one browser add up to what it holds).
function memoryOf(pid)
{
    try {
        const status = readFileSync(`/proc/${pid}/status`, 'utf8');
        const kb = (field) => Number(new RegExp(`${field}:\\s+(\\d+)`).exec(status)?.[1] ?? 0);
        const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
        const share = Number(/\nPss:\s+(\d+)/.exec(rollup)?.[1] ?? 0);
        return {peak: kb('VmHWM') / 1024, now: kb('VmRSS') / 1024, share: share / 1024};
    } catch {
        return {peak: 0, now: 0, share: 0};  // it has ended
    }
}

// The browser's processes: `root` and all below it.
function processTree(root)
{
    const parents = new Map();
    for (const entry of readdirSync('/proc')) {
        if (!/^\d+$/.test(entry))
            continue;
        try {
            const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
            parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
        } catch {
            // ended meanwhile
        }
    }
    const tree = new Set([root]);
    for (let grown = true; grown;) {
        grown = false;
        for (const [pid, parent] of parents) {
            if (tree.has(parent) && !tree.has(pid)) {
                tree.add(pid);
                grown = true;
            }
        }
    }
    return [...tree];
}

// How long the page takes to list the matches of a search (by name, the
// first search, which makes the lower-case names), in ms; NaN for a page
// with no search (the floor).
async function searchTime(page)
{
    if (!(await page.valueOf("document.getElementById('find') !== null")))
        return NaN;
    const begun = Date.now();
    await page.valueOf(`(() => {
        const find = document.getElementById('find');
        find.value = 'sat 1';
        find.dispatchEvent(new Event('input'));
    })()`);
    await page.until("document.getElementById('found-count').textContent.includes('sat 1')",
                     'the matches', kTimeoutMs);
    return Date.now() - begun - 150;  // the page waits 150 ms for more typing
}

async function pageRun(url, toFile)
{
    const browser = await startChromium();
    try {
        // The report written to a file needs storage on disk: the profile's.
        const page = await browser.newPage({shared: toFile});
        await page.call('Page.addScriptToEvaluateOnNewDocument', {source: kWatcher});
        await page.call('Page.navigate', {url});
        await page.until("document.body?.dataset.ready === 'yes'", 'orbsum loaded');
        if (toFile)
            await page.valueOf("document.getElementById('to-file').click()");
        await later(1000);  // the loading's own work done, as before a person's pick
        // Each process's most, added up: at no moment did the browser hold
        // more (a sum taken at each moment misses or doubles processes that
        // start and end between the readings of one round).
        const most = new Map();
        const sampler = setInterval(() => {
            for (const pid of processTree(browser.child.pid))
                most.set(pid, Math.max(most.get(pid) ?? 0, memoryOf(pid).share));
        }, 50);
        await page.pick('#catalog', [catalog]);
        if (toFile) {
            await page.until("!document.getElementById('to-file-start').hidden", 'its button');
            await page.valueOf("document.getElementById('choose-target').click()");
        }
        await page.until('window.figures.shown > 0', 'a result', 40 * kTimeoutMs);
        clearInterval(sampler);
        const browserPeak = [...most.values()].reduce((sum, share) => sum + share, 0);
        const figures = await page.valueOf('window.figures');
        const marks = await page.valueOf(`(window.marks ?? []).map(([what, at]) =>
            \`\${what} \${(at - performance.timeOrigin - window.figures.picked).toFixed(1)}\`)`);
        const {processInfo} = await browser.send('SystemInfo.getProcessInfo');
        const renderers = processInfo.filter((process) => process.type === 'renderer');
        const peak = Math.max(...renderers.map((process) => memoryOf(process.id).peak));
        return {
            ms: figures.shown - figures.picked,
            longestTask: figures.longestTask,
            peak,
            browserPeak,
            search: await searchTime(page),
            marks,
        };
    } finally {
        await browser.close();
    }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const said = (row) => `${row.ms.toFixed(0)} ms (${row.toNode.toFixed(2)}x node${
    row.toFloor === undefined ? '' : `, ${row.toFloor.toFixed(2)}x floor`}), longest task ${
    row.longestTask.toFixed(0)} ms, renderer peak ${row.peak.toFixed(0)} MB, browser peak ${
    row.browserPeak.toFixed(
        0)} MB${Number.isNaN(row.search) ? '' : `, a search ${row.search.toFixed(0)} ms`}`;

// The marks of the timeline: each worker keeps its own and posts them
// with its last message, the page gathers them (window.marks), each as
// [what, the time since the page's time origin of the browser's].
function timelineEdits()
{
    const marking = `
const marks = [];
const mark = (what) => marks.push([what, performance.timeOrigin + performance.now()]);
`;
    return [
        [
            'run_worker.js', 'const kProgressMs = 100;\n',
            `const kProgressMs = 100;\n${marking}let copyingMs = 0;\n`
        ],
        [
            'run_worker.js', '            this.sliceStart = position;\n',
            "            this.sliceStart = position;\n            mark('slice read');\n"
        ],
        [
            'run_worker.js',
            '    write(bytes)\n    {\n        for (let at = 0; at < bytes.length;) {',
            '    write(bytes)\n    {\n        const begun = performance.now();\n        this.copy(bytes);\n' +
                '        copyingMs += performance.now() - begun;\n    }\n\n    copy(bytes)\n    {\n' +
                '        for (let at = 0; at < bytes.length;) {'
        ],
        [
            'run_worker.js', '    report.end(staging?.name ?? null);\n',
            '    mark(`ran (copying the report ${copyingMs.toFixed(1)} ms)`);\n    report.end(staging?.name ?? null);\n'
        ],
        ['run_worker.js', 'stderr: stderr.text, kind}});', 'stderr: stderr.text, kind}, marks});'],
        ['report_worker.js', 'let sink = null;\n', `let sink = null;\n${marking}`],
        [
            'report_worker.js',
            '            sink.write(new Uint8Array(part.batch, 0, part.length), part.starts);\n',
            "            mark('batch came');\n" +
                '            sink.write(new Uint8Array(part.batch, 0, part.length), part.starts);\n' +
                "            mark('its Blob made');\n"
        ],
        [
            'report_worker.js', '        self.postMessage({report});',
            "        mark('report whole');\n        self.postMessage({report, marks});"
        ],
        [
            'page.js', 'function heard(run, data)\n{\n',
            'window.marks = [];\nfunction heard(run, data)\n{\n    window.marks.push(...(data.marks ?? []));\n'
        ],
        [
            'page.js', '    const {source, handle, report} = run;\n',
            "    window.marks.push(['result shown from', performance.timeOrigin + performance.now()]);\n" +
                '    const {source, handle, report} = run;\n'
        ],
    ];
}

const first = nodeRunner();  // also the report's size, for the floor
console.log(`${catalog}: ${statSync(catalog).size} bytes in, ${first.size} bytes of report`);
const edits = {
    'page': [],
    'no-index': [[
        'report_index.js', '        ++this.records;\n', '        ++this.records;\n        return;\n'
    ]],
    'no-chart': [['report_index.js', '        this.addSizes(bytes, from, to);\n', '']],
    'to-file': [],
    'timeline': timelineEdits(),
};
edits['to-file-no-index'] = edits['no-index'];
const runs = [];  // {name, size, url}
const servers = [];
for (const size of sizes) {
    for (const name of what.filter((name) => name !== 'node')) {
        const dir = name === 'floor' ? floorPage(size, first.size / statSync(catalog).size)
                                     : pageCopy(name, size, edits[name]);
        const server = await startServer(dir);
        servers.push(server);
        runs.push({name, size, url: server.url});
    }
}
const rows = new Map(runs.map((run) => [`${run.name} ${run.size.name}`, []]));
try {
    for (let round = 1; round <= rounds; ++round) {
        const node = what.includes('node') ? nodeRunner().ms : NaN;
        console.log(`round ${round}: node ${node.toFixed(0)} ms`);
        const floors = new Map();
        for (const run of runs) {
            const row = await pageRun(run.url, run.name.startsWith('to-file'));
            row.toNode = row.ms / node;
            if (run.name === 'floor')
                floors.set(run.size, row.ms);
            else if (floors.has(run.size))
                row.toFloor = row.ms / floors.get(run.size);
            rows.get(`${run.name} ${run.size.name}`).push(row);
            console.log(`  ${run.name} ${run.size.name}: ${said(row)}`);
            if (row.marks.length > 0)
                console.log(
                    `    ms from the pick: ${row.marks.join(', ')}, shown ${row.ms.toFixed(1)}`);
        }
    }
    console.log(`medians of ${rounds} rounds:`);
    for (const [name, list] of rows) {
        const of = (field) => median(list.map((row) => row[field]));
        const fields = ['ms', 'toNode', 'longestTask', 'peak', 'browserPeak', 'search'];
        const row = Object.fromEntries(fields.map((field) => [field, of(field)]));
        if (list[0].toFloor !== undefined)
            row.toFloor = of('toFloor');
        console.log(`  ${name}: ${said(row)}`);
    }
} finally {
    await Promise.all(servers.map((server) => server.close()));
    rmSync(work, {recursive: true, force: true});
}
