// SPDX-License-Identifier: MIT
// The page in a real browser: headless Chromium loads it from a server on
// 127.0.0.1 (tests/page_server.mjs) and is driven through its DevTools
// protocol (tests/chromium.mjs). Catalogs go in through the page's own
// file input, a drop and the example button; the preview the page shows
// and the report it downloads must equal the golden report byte for byte
// (the preview: its first 200 records), with the exit status, orbsum's
// message and a summary that says what happened. Then the runs that go
// wrong: a cancel, a file changed after it was picked, a pick while the
// module loads, the same file twice, no WebAssembly, no JavaScript; a
// 100,000-record run with its progress and no long task on the page's
// thread; keyboard use; and the page kept for use offline through bad
// networks (a captive portal, a network that hangs, 503, none at all) and
// a new release. Screenshots go to OUT_DIR.
//     node --experimental-websocket tests/browser_test.mjs PAGE_DIR GOLDEN_DIR EXAMPLES_DIR OUT_DIR
// PAGE_DIR is the folder the build puts the page in. Chromium is
// `chromium` on the PATH, or $CHROMIUM.
import {
    cpSync,
    existsSync,
    mkdirSync,
    mkdtempSync,
    readFileSync,
    rmSync,
    writeFileSync
} from 'node:fs';
import {tmpdir} from 'node:os';
import {basename, join, resolve} from 'node:path';

import {ReportSink} from '../web/report.js';

import {kTimeoutMs, startChromium} from './chromium.mjs';
import {startServer} from './page_server.mjs';

const [pageDir, goldenDir, examplesDir, outDir] =
    process.argv.slice(2).map((path) => resolve(path));
const kLongTaskMs = 200;  // the page's thread may never be busy longer during a run
const kMomentMs = 5000;   // a page kept offline opens within this, whatever the network does
const kPreviewRecords = 200;

const failures = [];
function fail(what) { failures.push(what); }
function expectSame(what, actual, expected)
{
    if (Buffer.compare(actual, expected) === 0)
        return;
    let at = 0;
    while (at < actual.length && at < expected.length && actual[at] === expected[at])
        ++at;
    const around = (bytes) => bytes.subarray(Math.max(0, at - 8), at + 8).toString('hex');
    fail(`${what}: ${actual.length} bytes, ${expected.length} expected, first difference at byte ${
        at} (${around(actual)} against ${around(expected)})`);
}
function expectIncludes(what, text, parts)
{
    for (const part of parts) {
        if (!text.includes(part))
            fail(`${what}: [${text}] does not say [${part}]`);
    }
}
// Runs one case; `cleanUp` runs after it however it ended.
async function step(name, body, cleanUp = () => {})
{
    const before = failures.length;
    const begun = Date.now();
    try {
        await body();
    } catch (error) {
        fail(`${name}: ${error.message}`);
    } finally {
        await cleanUp();
    }
    console.log(`${failures.length === before ? 'ok' : 'FAILED'} ${name} (${
        ((Date.now() - begun) / 1000).toFixed(1)} s)`);
}

// ------------------------------------------------------------ catalogs

const work = mkdtempSync(join(tmpdir(), 'orbsum-page-test-'));
const site = join(work, 'site');  // the page as served: a release is written over it below
cpSync(pageDir, site, {recursive: true});
mkdirSync(join(work, 'downloads'));
mkdirSync(outDir, {recursive: true});

// A catalog with what the page must show for it.
function caseOf(dir, name)
{
    const read = (ending, otherwise) =>
        existsSync(join(dir, name + ending)) ? readFileSync(join(dir, name + ending)) : otherwise;
    return {
        input: join(dir, `${name}.tle`),
        report: read('.rpt'),
        status: Number(read('.status', Buffer.from('0')).toString().trim()),
        message: read('.stderr', Buffer.alloc(0)).toString(),
    };
}

// Where each record's report begins: at the start, and behind each line
// feed that "Satellite: " follows.
function recordStarts(report)
{
    const starts = report.length > 0 ? [0] : [];
    for (let at = report.indexOf('\nSatellite: '); at >= 0;
         at = report.indexOf('\nSatellite: ', at + 1))
        starts.push(at + 1);
    return starts;
}

// A catalog written here, with its report made of golden blocks.
function madeCase(name, input, report)
{
    const path = join(work, `${name}.tle`);
    writeFileSync(path, input);
    return {input: path, report, status: 0, message: ''};
}

const example = caseOf(examplesDir, 'catalog');
const mixed = caseOf(goldenDir, 'mixed-catalog');  // 3,340 records, non-ASCII names from record 290
const failed = caseOf(goldenDir, 'zero-mean-motion-second');  // stops in its second record
const empty = caseOf(goldenDir, 'empty-input');
// 100,002 records: the example catalog's six again and again.
const kRepeats = 16667;
const large = madeCase('large', Buffer.concat(Array(kRepeats).fill(readFileSync(example.input))),
                       Buffer.concat(Array(kRepeats).fill(example.report)));
// 250 records with names of two- to four-byte characters, around the
// preview's end too: the example record's block under each name.
const one = caseOf(goldenDir, 'example-record');
const oneLines = readFileSync(one.input).toString('latin1').split('\r\n');
const oneRest = one.report.subarray(one.report.indexOf('\r\n') + 2);
const names = Array.from({length: 250}, (_, i) => `ÉTÉ НАУКА 衛星 ${i + 1} 🛰`);
const unicode =
    madeCase('unicode', Buffer.concat(names.map((name) => Buffer.concat([
        Buffer.from(`${name}\r\n`), Buffer.from(`${oneLines[1]}\r\n${oneLines[2]}\r\n`, 'latin1')
    ]))),
             Buffer.concat(names.map(
                 (name) => Buffer.concat([Buffer.from(`Satellite: ${name}\r\n`), oneRest]))));

// ------------------------------------------------------------ the report sink

// A header's line feed and "Satellite: " (12 bytes) on both sides of the
// end of a 16 MiB batch: all before it (-13, -12), cut by it (-11, -6,
// -1: the line feed alone before it), all behind it (0). The sink finds
// every header, and keeps every byte in order.
await step('the report sink: records across its batches', async () => {
    const kBatch = 16 * 1024 * 1024;
    for (const cut of [-13, -12, -11, -6, -1, 0]) {
        // Records of 600 bytes, one header's line feed `cut` bytes from
        // the batch's end; the last is a failed run's three lines.
        const records = [];
        let size = 0;
        const add = (text) => {
            records.push(text);
            size += Buffer.byteLength(text);
        };
        const block = (name, length) =>  // `length` bytes in all
            `Satellite: ${name}\r\n${'x'.repeat(length - 17 - Buffer.byteLength(name))}\r\n\r\n`;
        while (size < kBatch - 2000)
            add(block(`R${records.length + 1}`, 600));
        add(block('FILL', kBatch + cut + 1 - size));  // its last byte: the next header's line feed
        add(block('ÉTÉ 衛星', 600));
        add('Satellite: LAST ONE\r\nCatalog id 1\r\nElement set 1\r\n');
        const bytes = Buffer.from(records.join(''));
        const sink = new ReportSink();
        for (let at = 0; at < bytes.length; at += 65536)
            sink.write(bytes.subarray(at, at + 65536));
        const report = sink.finish();
        expectSame(`cut ${cut}: the report`, Buffer.from(await report.blob.arrayBuffer()), bytes);
        if (report.records !== records.length)
            fail(`cut ${cut}: ${report.records} records counted, ${records.length} written`);
        if (report.lastName !== 'LAST ONE')
            fail(`cut ${cut}: the last record is named [${report.lastName}]`);
    }
});

// ------------------------------------------------------------ the browser

const server = await startServer(site);
const browser = await startChromium();
const downloads = join(work, 'downloads');

// A new tab of its own (nothing stored from other tabs) on the page.
// `beforeLoad(page)` runs before it navigates; `ready` waits for orbsum.
async function openPage({beforeLoad = async () => {}, ready = true} = {})
{
    const page = await browser.newPage();
    await browser.send('Browser.setDownloadBehavior', {
        behavior: 'allowAndName',
        downloadPath: downloads,
        eventsEnabled: true,
        browserContextId: page.browserContextId,
    });
    await beforeLoad(page);
    await page.call('Page.navigate', {url: server.url});
    if (ready)
        await page.until("document.body?.dataset.ready === 'yes'", 'orbsum loaded');
    return page;
}

const runsOf = (page) => page.valueOf("Number(document.body.dataset.runs ?? '0')");
async function ranAfter(page, runs, what)
{
    await page.until(`Number(document.body.dataset.runs ?? '0') > ${runs}`, `the end of ${what}`);
    return shownOn(page);
}

// Picks `path` with the page's file input and waits for the run's end.
async function pickAndRun(page, path)
{
    const runs = await runsOf(page);
    await page.pick('#catalog', [path]);
    return ranAfter(page, runs, basename(path));
}

// Everything the page shows of a run.
const shownOn = (page) => page.valueOf(`(() => {
    const $ = (id) => document.getElementById(id);
    return {
        outcome: document.body.dataset.outcome,
        state: $('state').textContent,
        resultShown: !$('result').hidden,
        status: $('outcome').dataset.status,
        message: $('message').textContent,
        stopped: $('stopped').hidden ? '' : $('stopped').textContent,
        name: $('download').download,
        partial: $('partial').hidden ? '' : $('partial').textContent,
        count: $('shown').textContent,
        preview: $('report').textContent,
        version: $('version').textContent,
    };
})()`);

// Every download that has completed, by its guid: a small one can
// complete before the start of it has been seen here.
const completedDownloads = new Set();
browser.listen('Browser.downloadProgress', undefined, (progress) => {
    if (progress.state === 'completed')
        completedDownloads.add(progress.guid);
    return false;  // listens to the end
});

// The report the page offers, downloaded by a click on its link (or by
// `activate`, a key press on it).
async function downloaded(page, activate = () =>
                                    page.valueOf("document.getElementById('download').click()"))
{
    const begun = browser.nextEvent('Browser.downloadWillBegin');
    await activate();
    const {guid} = await begun;
    for (const deadline = Date.now() + kTimeoutMs; !completedDownloads.has(guid);) {
        if (Date.now() > deadline)
            throw new Error(`the download of ${guid} never completed`);
        await new Promise((later) => setTimeout(later, 20));
    }
    const bytes = readFileSync(join(downloads, guid));
    rmSync(join(downloads, guid));
    return bytes;
}

// A run shown as the golden case says: its preview, counts, status,
// message, summary and the report downloaded.
async function expectRun(page, test, shown, label)
{
    const what = `${label} ${basename(test.input)}`;
    const starts = recordStarts(test.report);
    const previewEnd =
        starts.length > kPreviewRecords ? starts[kPreviewRecords] : test.report.length;
    expectSame(`${what}: the preview`, Buffer.from(shown.preview),
               test.report.subarray(0, previewEnd));
    if (Number(shown.status) !== test.status)
        fail(`${what}: exit status ${shown.status} shown, ${test.status} expected`);
    if (shown.message !== test.message)
        fail(`${what}: message [${shown.message}] shown, [${test.message}] expected`);
    const complete = test.status === 0;
    const expectedName = `${basename(test.input, '.tle')}${complete ? '' : '.partial'}.rpt`;
    if (shown.name !== expectedName)
        fail(`${what}: offered as ${shown.name}, ${expectedName} expected`);
    if (complete === (shown.partial !== ''))
        fail(`${what}: the report is ${complete ? '' : 'not '}said to be partial`);
    const records = starts.length.toLocaleString('en');
    expectIncludes(`${what}: the count`, shown.count,
                   starts.length === 0               ? ['empty']
                   : starts.length > kPreviewRecords ? [`first ${kPreviewRecords} of ${records}`]
                                                     : [`All ${records}`]);
    if (complete) {
        const reported = starts.length === 1 ? '1 record reported' : `${records} records reported`;
        expectIncludes(
            `${what}: the summary`, shown.state,
            ['Done', reported, test.report.length.toLocaleString('en'), 'exit status 0']);
    } else {
        // The record it stopped in: the last one begun, named in its header.
        const last = test.report.subarray(starts[starts.length - 1] + 'Satellite: '.length);
        const name = last.subarray(0, last.indexOf('\r\n')).toString().trim();
        expectIncludes(`${what}: the record it stopped in`, shown.stopped,
                       [`Record ${starts.length.toLocaleString('en')}`, name]);
        expectIncludes(
            `${what}: the summary`, shown.state,
            ['Stopped', `exit status ${test.status}`, test.message, shown.stopped, expectedName]);
    }
    expectSame(`${what}: the report downloaded`, await downloaded(page), test.report);
    console.log(`  ${what}: status ${shown.status}, ${records} records, ${
        test.report.length} bytes shown and downloaded`);
}

async function screenshot(page, file)
{
    await page.screenshot(join(outDir, file));
    console.log(`  screenshot: ${join(outDir, file)}`);
}

const phone = {
    width: 390,
    height: 844,
    deviceScaleFactor: 2,
    mobile: true
};
const desktop = {
    width: 1200,
    height: 1000,
    deviceScaleFactor: 1,
    mobile: false
};
async function look(page, metrics, scheme)
{
    await page.call('Emulation.setDeviceMetricsOverride', metrics);
    await page.call('Emulation.setEmulatedMedia',
                    {features: [{name: 'prefers-color-scheme', value: scheme}]});
}

// ------------------------------------------------------------ the runs

await step('runs: golden reports shown, summed up and downloaded', async () => {
    const page = await openPage();
    for (const test of [example, mixed, unicode, failed, empty])
        await expectRun(page, test, await pickAndRun(page, test.input), 'picked');
    const missing = server.requests.filter((request) => request.status === 404);
    if (missing.length > 0)
        fail(`files the page asked for and did not find: ${missing.map((r) => r.path).join(' ')}`);
    // A screen reader hears a failure apart from a success.
    const failure = await shownOn(page);
    await pickAndRun(page, example.input);
    if ((await shownOn(page)).state === failure.state)
        fail('a failed run and a complete one are summed up alike');
    for (const [metrics, scheme, file] of [
             [desktop, 'light', 'desktop-light.png'], [desktop, 'dark', 'desktop-dark.png'],
             [phone, 'light', 'phone-light.png'], [phone, 'dark', 'phone-dark.png']]) {
        await look(page, metrics, scheme);
        await screenshot(page, file);
    }
    await look(page, desktop, 'light');
    await pickAndRun(page, failed.input);
    await screenshot(page, 'failed-run.png');
    await page.close();
});

await step('a drop anywhere on the page runs the file', async () => {
    const page = await openPage();
    const runs = await runsOf(page);
    const at = await page.valueOf(`(() => {
        const box = document.querySelector('footer').getBoundingClientRect();
        return {x: box.left + 5, y: box.top + 5};
    })()`);
    const data = {items: [], files: [example.input], dragOperationsMask: 1};
    for (const type of ['dragEnter', 'dragOver', 'drop'])
        await page.call('Input.dispatchDragEvent', {type, ...at, data});
    await expectRun(page, example, await ranAfter(page, runs, 'a drop'), 'dropped');
    await page.close();
});

await step('100,000 records: progress, and no long task on the page\'s thread', async () => {
    const page = await openPage({
        beforeLoad: (page) => page.call('Page.addScriptToEvaluateOnNewDocument', {
            source: `
                window.seen = {tasks: [], progress: []};
                new PerformanceObserver((list) => {
                    for (const task of list.getEntries())
                        seen.tasks.push({start: task.startTime, ms: task.duration});
                }).observe({type: 'longtask', buffered: true});
                document.addEventListener('change', () => { seen.picked = performance.now(); }, true);
                new MutationObserver((changes) => {
                    for (const change of changes)
                        seen.progress.push([performance.now(), change.target.value, change.target.max]);
                }).observe(document, {subtree: true, attributeFilter: ['value']});`,
        }),
    });
    const runs = await runsOf(page);
    await page.pick('#catalog', [large.input]);
    // One screenshot while it runs, once a quarter of the file is read.
    await page.until(
        `seen.progress.some(([, value, max]) => value > max / 4) || document.body.dataset.runs > ${
            runs}`,
        'progress');
    await screenshot(page, 'run-under-way.png');
    const shown = await ranAfter(page, runs, '100,000 records');
    await expectRun(page, large, shown, 'picked');
    const seen = await page.valueOf('seen');
    const during = seen.tasks.filter((task) => task.start >= seen.picked);
    const longest = Math.max(0, ...during.map((task) => task.ms));
    if (longest > kLongTaskMs)
        fail(`a task of ${longest.toFixed(0)} ms on the page's thread during the run`);
    const values = seen.progress.filter(([, value]) => value > 0).map(([, value]) => value);
    if (values.length === 0)
        fail('no progress shown during the run');
    if (values.some((value, i) => i > 0 && value < values[i - 1]))
        fail(`the progress went back: ${values.join(' ')}`);
    if (values.some((value) => value > readFileSync(large.input).length))
        fail(`the progress went past the file's size: ${values.join(' ')}`);
    console.log(`  longest task during the run ${longest.toFixed(0)} ms (entries from 50 ms); ${
        values.length} progress updates`);
    await page.close();
});

await step('a cancel stops the run at once and leaves the page ready', async () => {
    const page = await openPage();
    const runs = await runsOf(page);
    await page.pick('#catalog', [large.input]);
    await page.valueOf("document.getElementById('cancel').click()");
    const shown = await ranAfter(page, runs, 'the cancel');
    if (shown.outcome !== 'cancelled' || shown.resultShown)
        fail(
            `after a cancel: ${shown.outcome}, the result ${shown.resultShown ? '' : 'not '}shown`);
    expectIncludes('after a cancel', shown.state, ['Cancelled', 'no report']);
    await expectRun(page, example, await pickAndRun(page, example.input), 'after a cancel');
    await page.close();
});

await step('the same file picked twice runs twice, the second time as it is now', async () => {
    const page = await openPage();
    const path = join(work, 'again.tle');
    writeFileSync(path, readFileSync(example.input));
    const again = {...example, input: path};
    await expectRun(page, again, await pickAndRun(page, path), 'first pick');
    await expectRun(page, again, await pickAndRun(page, path), 'second pick');
    writeFileSync(path, readFileSync(failed.input));
    await expectRun(page, {...failed, input: path}, await pickAndRun(page, path), 'edited');
    await page.close();
});

await step('a file picked while orbsum loads runs once it has loaded', async () => {
    server.hold('orbsum.wasm');
    const page = await openPage({ready: false});
    await page.until("document.getElementById('state').textContent.startsWith('Loading')",
                     'loading');
    const runs = await runsOf(page);
    await page.pick('#catalog', [example.input]);
    expectIncludes('a pick while loading', (await shownOn(page)).state, ['as soon as']);
    server.release();
    await expectRun(page, example, await ranAfter(page, runs, 'a pick while loading'), 'early');
    await page.close();
}, () => server.release());

await step('a file changed after it was picked: said so, and the page stays ready', async () => {
    server.hold('orbsum.wasm');
    const page = await openPage({ready: false});
    await page.until("document.getElementById('state').textContent.startsWith('Loading')",
                     'loading');
    const path = join(work, 'changed.tle');
    writeFileSync(path, readFileSync(example.input));
    const runs = await runsOf(page);
    await page.pick('#catalog', [path]);
    writeFileSync(path, readFileSync(mixed.input));
    server.release();
    const shown = await ranAfter(page, runs, 'a changed file');
    if (shown.outcome !== 'unreadable' || shown.resultShown)
        fail(
            `a changed file: ${shown.outcome}, a report ${shown.resultShown ? '' : 'not '}offered`);
    expectIncludes('a changed file', shown.state,
                   ['could not be read', 'changed', 'Pick it again']);
    await expectRun(page, {...mixed, input: path}, await pickAndRun(page, path), 'picked again');
    await page.close();
}, () => server.release());

await step('keyboard: the example, the report and the download by keys alone', async () => {
    const page = await openPage();
    const press = async (key, code, keyCode, text = undefined) => {
        const keyEvent = {key, code, windowsVirtualKeyCode: keyCode};
        await page.call('Input.dispatchKeyEvent', {type: 'keyDown', ...keyEvent, text});
        await page.call('Input.dispatchKeyEvent', {type: 'keyUp', ...keyEvent});
    };
    const tab = () => press('Tab', 'Tab', 9);
    const focused = () => page.valueOf('document.activeElement?.id ?? ""');
    const tabTo = async (id) => {
        for (let i = 0; i < 20 && (await focused()) !== id; ++i)
            await tab();
        if ((await focused()) !== id)
            throw new Error(`Tab never reaches #${id}`);
    };
    await tabTo('catalog');
    await tabTo('example');
    const runs = await runsOf(page);
    await press('Enter', 'Enter', 13, '\r');
    const shown = await ranAfter(page, runs, 'the example by Enter');
    expectSame('the example by Enter: the preview', Buffer.from(shown.preview), example.report);
    await tabTo('download');
    expectSame('the download by Enter',
               await downloaded(page, () => press('Enter', 'Enter', 13, '\r')), example.report);
    await tabTo('copy');
    await tabTo('report');  // the preview scrolls by keys
    await page.close();
});

await step('copied to the clipboard', async () => {
    const page = await openPage();
    await browser.send('Browser.grantPermissions', {
        permissions: ['clipboardReadWrite', 'clipboardSanitizedWrite'],
        origin: server.url.replace(/\/$/, ''),
        browserContextId: page.browserContextId,
    });
    await page.call('Emulation.setFocusEmulationEnabled', {enabled: true});
    await pickAndRun(page, example.input);
    await page.valueOf("document.getElementById('copy').click()");
    await page.until("document.getElementById('copied').textContent !== ''", 'copied');
    expectSame('the report copied',
               Buffer.from(await page.valueOf('navigator.clipboard.readText()')), example.report);
    await page.close();
});

await step('without WebAssembly: a plain message and no input', async () => {
    const page = await openPage({
        ready: false,
        beforeLoad: (page) => page.call('Page.addScriptToEvaluateOnNewDocument',
                                        {source: 'delete globalThis.WebAssembly;'}),
    });
    await page.until("document.body?.dataset.ready === 'no'", 'its message');
    expectIncludes('without WebAssembly', (await shownOn(page)).state, ['cannot run WebAssembly']);
    if (!(await page.valueOf("document.getElementById('catalog').disabled")))
        fail('without WebAssembly the file input still takes files');
    await page.close();
});

await step('without JavaScript: the page says so', async () => {
    const page = await openPage({
        ready: false,
        beforeLoad: (page) => page.call('Emulation.setScriptExecutionDisabled', {value: true}),
    });
    await page.until("document.readyState === 'complete'", 'loaded');
    expectIncludes('without JavaScript', await page.valueOf('document.body.innerText'),
                   ['JavaScript is turned off']);
    if (await page.valueOf("document.getElementById('state').textContent !== ''"))
        fail('without JavaScript the page still says it is loading');
    await page.close();
});

// ------------------------------------------------------------ offline

await step('offline: kept through bad networks, and a new release taken', async () => {
    const page = await openPage();
    await page.until('navigator.serviceWorker.controller !== null',
                     'its files kept for use offline');
    const reload = async (what) => {
        const begun = Date.now();
        await page.call('Page.reload', {ignoreCache: false});
        await page.until("document.body?.dataset.ready === 'yes'", `orbsum loaded ${what}`);
        const ms = Date.now() - begun;
        if (ms > kMomentMs)
            fail(`${what}: the kept page took ${ms} ms to open`);
        const shown = await shownOn(page);
        if (shown.version !== '1.0.0' && !what.startsWith('the new release'))
            fail(`${what}: version [${shown.version}] shown`);
        return {ms, shown};
    };
    // The browser looks for a new build (here: offline.js and site.js
    // asked for); the answer is whether one waits to take over.
    const lookForRelease = () => page.valueOf(`(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        await registration.update().catch(() => {});
        for (let i = 0; i < 200 && registration.installing !== null; ++i)
            await new Promise((later) => setTimeout(later, 25));
        return registration.waiting !== null;
    })()`);
    const version =
        /const kVersion = '([^']+)'/.exec(readFileSync(join(site, 'site.js'), 'utf8'))[1];

    // A new release is published, and one of its answers is wrong in one
    // way only: the kept page stays as it was.
    writeFileSync(join(site, 'site.js'),
                  readFileSync(join(site, 'site.js'), 'utf8')
                      .replace(`kVersion = '${version}'`, `kVersion = '${version}-next'`)
                      .replace(/kRevision = '[^']+'/, "kRevision = 'next'"));
    const own = (name) => readFileSync(join(site, name));
    for (const [name, other, what] of [
             [
                 'orbsum.wasm', {status: 503, type: 'application/wasm', body: own('orbsum.wasm')},
                 'its own bytes with status 503'
             ],
             [
                 'page.js', {status: 200, type: 'text/html', body: own('page.js')},
                 'its own bytes as text/html'
             ],
             ['style.css', {status: 200, type: 'text/css', body: 'body {}'}, 'other bytes']]) {
        server.answer(name, other);
        if (await lookForRelease())
            fail(`a release was taken with ${what} for ${name}`);
        server.answer(name, null);
    }
    for (const [mode, what] of [
             ['portal', 'behind a captive portal'], ['hang', 'on a hanging network'],
             ['unavailable', 'with the server answering 503'], ['down', 'with no network']]) {
        server.mode = mode;
        const {ms} = await reload(what);
        if (await page.valueOf(
                'document.title.includes("Log in") || document.body.innerText.includes("Log in")'))
            fail(`${what}: the login page is shown`);
        await expectRun(page, example, await pickAndRun(page, example.input), what);
        console.log(`  ${what}: the kept page opened in ${ms} ms and ran`);
    }
    // The whole release answers as it should: it is offered, and taken.
    server.mode = 'serve';
    await reload('back online');
    await page.until("!document.getElementById('update').hidden", 'the new release offered');
    await page.valueOf("document.getElementById('take-update').click()");
    await page.until(`document.getElementById('version')?.textContent === '${version}-next'`,
                     'the new release taken');
    await page.until("document.body?.dataset.ready === 'yes'", 'orbsum loaded in the new release');
    await expectRun(page, example, await pickAndRun(page, example.input), 'the new release');
    await page.close();
});

// ------------------------------------------------------------ the end

await browser.close();
await server.close();
rmSync(work, {recursive: true, force: true, maxRetries: 10, retryDelay: 100});
for (const failure of failures)
    console.log(`FAILED ${failure}`);
console.log(failures.length === 0 ? 'browser: every case as it should be' : 'browser: FAILED');
process.exit(failures.length === 0 ? 0 : 1);
