// SPDX-License-Identifier: MIT
// The page in a real browser: headless Chromium loads it from a server on
// 127.0.0.1 (tests/page_server.mjs) and is driven through its DevTools
// protocol (tests/chromium.mjs). Catalogs go in through the page's own
// file input, a drop, a paste and the example button; the preview the
// page shows and the report it downloads must equal the golden report
// byte for byte (the preview: its first 200 records, or a failed run's
// last ones with the input lines of the record it stopped in), with the
// exit status, orbsum's message and a summary that says what happened,
// once, and takes the focus. Then the runs that go wrong: a cancel, a file
// changed after it was picked, a pick while the module loads, the same
// file twice, a file that is not element sets, no WebAssembly, a module
// that asks for more than the page gives, no JavaScript; a 120,000-record
// run with its progress (and its words), no long task on the page's
// thread and a search through it; the chart; a report written straight
// to a file; keyboard use; the manifest and icons; and the page kept for
// use offline through bad networks (a captive portal, a network that
// hangs, 503, none at all) and a new release. Screenshots go to OUT_DIR:
// desktop and phone, light and dark, of a paste run, a search, a failed
// run, the chart and the manifest's check.
//     node --experimental-websocket tests/browser_test.mjs PAGE_DIR GOLDEN_DIR EXAMPLES_DIR OUT_DIR
// PAGE_DIR is the folder the build puts the page in. Chromium is
// `chromium` on the PATH, or $CHROMIUM.
import {createHash} from 'node:crypto';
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
import {pathToFileURL} from 'node:url';

import {kTimeoutMs, startChromium} from './chromium.mjs';
import {startServer} from './page_server.mjs';

const [pageDir, goldenDir, examplesDir, outDir] =
    process.argv.slice(2).map((path) => resolve(path));
// The page's own modules, as built (words.js needs the build's exit_statuses.js).
const fromPage = (name) => import(pathToFileURL(join(pageDir, name)).href);
const {RecordStarts, ReportSink} = await fromPage('report.js');
const {missingImports} = await fromPage('wasi.js');
const words = await fromPage('words.js');

const kLongTaskMs = 200;  // the page's thread may never be busy longer during a run
const kMomentMs = 5000;   // a page kept offline opens within this, whatever the network does
const kPreviewRecords = 200;
const kLastRecords = 3;  // a failed run's preview: the record it stopped in and two before
const kLooksOther =
    'This file does not look like TLE element sets; the report shows what its columns held.';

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
function expectEqual(what, actual, expected)
{
    if (actual !== expected)
        fail(`${what}: [${actual}], [${expected}] expected`);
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

// A catalog written here, with its report made of golden ones.
function madeCase(name, input, report, {status = 0, message = ''} = {})
{
    const path = join(work, `${name}.tle`);
    writeFileSync(path, input);
    return {input: path, report, status, message};
}
const repeated = (bytes, times) => Buffer.concat(Array(times).fill(bytes));

const example = caseOf(examplesDir, 'catalog');
// The example's records as an OMM document in CSV, and an XML one beside
// the golden cases, each with its report (the names unpadded, as
// OBJECT_NAME gives them).
const exampleOmm = {
    ...caseOf(examplesDir, 'catalog-omm'),
    input: join(examplesDir, 'catalog-omm.csv')
};
const vanguardXml = {
    ...caseOf(goldenDir, 'vanguard-1'),
    input: join(goldenDir, '..', 'omm', 'vanguard-1.xml')
};
const mixed = caseOf(goldenDir, 'mixed-catalog');  // 3,340 records, non-ASCII names from record 290
const failed = caseOf(goldenDir, 'zero-mean-motion-second');  // stops in its second record
const empty = caseOf(goldenDir, 'empty-input');
const lineFeeds = caseOf(goldenDir, 'catalog-lf');  // line ends of LF alone, as a paste gives
// The example record under a name to find: two- to four-byte characters.
const one = caseOf(goldenDir, 'example-record');
const oneLines = readFileSync(one.input).toString('latin1').split('\r\n');
const oneRest = one.report.subarray(one.report.indexOf('\r\n') + 2);
const namedRecord = (name) => ({
    input: Buffer.concat([
        Buffer.from(`${name}\r\n`), Buffer.from(`${oneLines[1]}\r\n${oneLines[2]}\r\n`, 'latin1')
    ]),
    report: Buffer.concat([Buffer.from(`Satellite: ${name}\r\n`), oneRest]),
});
// 120,001 records: the example catalog's six again and again, and one to
// find among them, record 48,001. More than a slice of the file (16 MiB)
// and more than three batches of the report (16 MiB each): the slice the
// run has read past becomes the fourth batch.
const kRepeats = 20000;
const kFoundRecord = 8000 * 6 + 1;
const toFind = namedRecord('ÉTÉ НАУКА 衛星 Find Me 🛰');
const large = madeCase(
    'large', Buffer.concat([
        repeated(readFileSync(example.input), 8000), toFind.input,
        repeated(readFileSync(example.input), kRepeats - 8000)
    ]),
    Buffer.concat([
        repeated(example.report, 8000), toFind.report, repeated(example.report, kRepeats - 8000)
    ]));
// 250 records with names of two- to four-byte characters, around the
// preview's end too.
const named = Array.from({length: 250}, (_, i) => namedRecord(`ÉTÉ НАУКА 衛星 ${i + 1} 🛰`));
const unicode = madeCase('unicode', Buffer.concat(named.map((record) => record.input)),
                         Buffer.concat(named.map((record) => record.report)));
// A run that stops deep in the file: 240 records, then the failed case's
// two, the second of them record 242, its input on lines 724 to 726.
const deep =
    madeCase('deep-failure',
             Buffer.concat([repeated(readFileSync(example.input), 40), readFileSync(failed.input)]),
             Buffer.concat([repeated(example.report, 40), failed.report]), failed);
const deepInput = readFileSync(failed.input).toString('latin1').split('\r\n').slice(3, 6);
// A megabyte of random bytes, the same every run (a linear congruential
// generator: Numerical Recipes' constants).
const noise = Buffer.alloc(1 << 20);
for (let i = 0, x = 12345; i < noise.length; ++i) {
    x = (Math.imul(x, 1664525) + 1013904223) >>> 0;
    noise[i] = x >>> 24;
}
const binary = madeCase('random.bin', noise, null);
// Element sets without their name lines: orbsum takes line 1 as a name.
const twoLine = madeCase('two-line',
                         readFileSync(example.input)
                             .toString('latin1')
                             .split('\r\n')
                             .filter((line, i) => i % 3 !== 0)
                             .join('\r\n'),
                         null);

// ------------------------------------------------------------ in Node

// A header's line feed and "Satellite: " (12 bytes) on both sides of the
// end of a batch: all before it (-13, -12), cut by it (-11, -6, -1: the
// line feed alone before it), all behind it (0). The finder, taking the
// report a piece at a time, finds every header; the sink counts them,
// indexes every record (name, catalog id), and keeps every byte in order,
// in Blobs or written, batch by batch, to a file. The index takes the
// records after each batch, as a worker that keeps up does, or only once
// the report has ended, every batch still held for it, as one that lags
// does.
await step('the report sink: records across its batches, to Blobs and to a file', async () => {
    const kBatch = 1024 * 1024;
    const kPiece = 4093;  // orbsum's writes, as the finder takes them: cut anywhere
    for (const [cut, toFile, lagging] of [[-13, false, false], [-12, true, true],
                                          [-11, false, true], [-6, true, false], [-1, false, false],
                                          [0, true, true]]) {
        // Records of 600 bytes, one header's line feed `cut` bytes from
        // the batch's end; the last is a failed run's three lines.
        const records = [];
        let size = 0;
        const add = (text) => {
            records.push(text);
            size += Buffer.byteLength(text);
        };
        // `length` bytes in all, its catalog id its record number.
        const block = (name, length) => {
            const id = String(records.length + 1);
            const rest = length - 30 - Buffer.byteLength(name) - id.length;
            return `Satellite: ${name}\r\nCatalog id ${id}\r\n${'x'.repeat(rest)}\r\n\r\n`;
        };
        while (size < kBatch - 2000)
            add(block(`R${records.length + 1}`, 600));
        add(block('FILL', kBatch + cut + 1 - size));  // its last byte: the next header's line feed
        add(block('ÉTÉ 衛星', 600));
        add('Satellite: LAST ONE\r\nCatalog id 1\r\nElement set 1\r\n');
        const bytes = Buffer.from(records.join(''));
        const written = [];
        const sink =
            new ReportSink(toFile ? {write: (batch) => written.push(Buffer.from(batch))} : null);
        const indexAll = () => {
            while (sink.indexStep()) {
                // a step at a time, as the worker takes them
            }
        };
        // The starts found as the run finds them, a piece of orbsum's
        // writes at a time, the pieces cut apart from the batches.
        const finder = new RecordStarts();
        for (let at = 0; at < bytes.length; at += kBatch) {
            const batch = Uint8Array.from(bytes.subarray(at, at + kBatch));
            const starts = [];
            for (let piece = 0; piece < batch.length; piece += kPiece)
                finder.take(batch.subarray(piece, piece + kPiece), starts);
            sink.write(batch, starts);
            if (lagging)
                continue;
            indexAll();
            // Only the batch of the record still open is held: those the
            // index has taken every record of are let go.
            if (sink.queued.length > 1)
                fail(`cut ${cut}: ${sink.queued.length} batches held after indexing`);
        }
        const report = sink.finish();
        indexAll();
        if (sink.queued.length !== 0)
            fail(`cut ${cut}: ${sink.queued.length} batches held once all is indexed`);
        const what =
            `cut ${cut}${toFile ? ', to a file' : ''}${lagging ? ', indexed at the end' : ''}`;
        expectSame(`${what}: the report`,
                   toFile ? Buffer.concat(written) : Buffer.from(await report.blob.arrayBuffer()),
                   bytes);
        if (report.records !== records.length)
            fail(`${what}: ${report.records} records counted, ${records.length} written`);
        if (report.lastName !== 'LAST ONE')
            fail(`${what}: the last record is named [${report.lastName}]`);
        // The records around the cut, found by name and by id.
        for (const [query, number] of [['fill', records.length - 2],
                                       ['été 衛星', records.length - 1],
                                       ['last one', records.length], ['R1', 1]]) {
            const found = sink.index.find(query);
            const first = found.matches[0];
            if (first?.number !== number ||
                first.start !== Buffer.byteLength(records.slice(0, number - 1).join('')))
                fail(`${what}: [${query}] finds ${JSON.stringify(first)}, record ${
                    number} expected`);
        }
        const byId = sink.index.find(`00${records.length - 1}`);  // leading zeros aside
        if (byId.total !== 1 || byId.matches[0].name !== 'ÉTÉ 衛星')
            fail(`${what}: catalog id ${records.length - 1} finds ${JSON.stringify(byId)}`);
    }
});

// Each row: what the page says, and what it must say.
await step('words: counts, plurals, statuses, progress and copy', () => {
    const report = (records, size, extra = {}) => ({
        records,
        size,
        previewRecords: Math.min(records, kPreviewRecords),
        last: {first: 1},
        lastName: 'X',
        ...extra
    });
    const file = {name: 'cat.tle', label: 'cat.tle'};
    const done = (status, records, size, extra = {}) => ({
        status,
        stdout: '',
        stderr: '',
        kind: 'tle',
        report: report(records, size, extra.report),
        ...extra.done
    });
    // clang-format off
    const rows = [
        [words.wordsFor(file, done(0, 1, 453), false).count, '1 record is shown.'],
        [words.wordsFor(file, done(0, 1, 453), false).summary,
         'Done: 1 record reported, 453 bytes, offered as cat.rpt; exit status 0, the report is complete.'],
        [words.wordsFor(file, done(0, 6, 2720), true).summary,
         'Done: 6 records reported, 2,720 bytes, written to the file you chose, cat.rpt; exit status 0, the report is complete.'],
        [words.wordsFor(file, done(0, 6, 2720), false).count, 'All 6 records are shown.'],
        [words.wordsFor(file, done(0, 3340, 1501422), false).count,
         'The first 200 of 3,340 records are shown; search for any other by its name or catalog id.'],
        [words.wordsFor(file, done(0, 0, 0), false).count, 'The report is empty: cat.tle holds no records.'],
        [words.wordsFor(file, done(0, 1, 68, {done: {kind: 'binary'}}), false).summary,
         `Done: 1 record reported, 68 bytes, offered as cat.rpt; exit status 0, the report is complete. ${kLooksOther}`],
        // orbsum's message keeps its own full stop, and gets one where it has none.
        [words.wordsFor(file, done(3, 2, 506, {done: {stderr: 'Floating point error: Singularity (or div by zero).'}, report: {lastName: 'B '}}), false).summary,
         'Stopped in record 2, B: exit status 3, a floating-point failure stopped the run. orbsum says “Floating point error: Singularity (or div by zero).” 1 record was reported before it; the report so far, 506 bytes, is offered as cat.partial.rpt.'],
        [words.wordsFor(file, done(2, 0, 0, {done: {stdout: 'nonexistant file'}}), false).summary,
         'Stopped: exit status 2, input cannot be opened, or a read failed. orbsum says “nonexistant file”. No record was reported; the report, 0 bytes, is offered as cat.partial.rpt.'],
        [words.wordsFor(file, done(3, 1, 40, {done: {stderr: 'Floating point error: Overflow.'}}), false).count,
         '1 record is shown, as far as the run went.'],
        [words.wordsFor(file, done(3, 242, 9000, {report: {last: {first: 240}}}), false).count,
         'Records 240 to 242 of 242 are shown, the last as far as the run went.'],
        // Status 3 on standard output is the driver's: the report's file.
        [words.statusWords(3, false), 'output cannot be opened (or is the input)'],
        [words.statusWords(3, true), 'a floating-point failure stopped the run'],
        [words.statusWords(255, false), 'some of the report could not be written out'],
        [words.statusWords(134, true), 'the run failed'],
        [words.progressText(45088768, 168000000), '45 of 168 MB read'],
        [words.progressText(1500000, 2700000), '1.5 of 2.7 MB read'],
        [words.progressText(12000, 340000), '12 of 340 kB read'],
        [words.progressText(0, 2720), '0 of 2,720 bytes read'],
        [words.copyNote(453000000, 16e6), 'Copy is off: the report is 453 MB, more than the 16 MB this page puts on the clipboard. Download it instead.'],
        [words.copyNote(0, 16e6), 'Copy is off: the report is empty.'],
        [words.copyNote(2720, 16e6), ''],
    ];
    // clang-format on
    for (const [said, expected] of rows)
        expectEqual('words', said, expected);
});

// What an input looks like to the page. OMM is told as orbsum tells it
// (tool/omm_form.cpp) from its first 4096 bytes: a form's first bytes
// behind a byte-order mark and blank space, or a CSV header row naming
// NORAD_CAT_ID, EPOCH and MEAN_MOTION that ends within them; what falls
// short of that is judged as element sets are.
const kBlanks4096 = ' '.repeat(4096);
const kCsvNames = 'NORAD_CAT_ID,EPOCH,MEAN_MOTION';
await step('what an input looks like: element sets, OMM, other text, binary', async () => {
    const {kindOf} = await fromPage('input_check.js');
    // clang-format off
    const rows = [
        ['', 'empty'],
        [readFileSync(example.input), 'tle'],
        [readFileSync(exampleOmm.input), 'omm'],
        [readFileSync(vanguardXml.input), 'omm'],
        ['<?xml version="1.0"?>', 'omm'],
        ['\ufeff \t\r\n<ndm>', 'omm'],        // a byte-order mark, then blank space
        ['<omm id="x">', 'omm'],
        ['<html>', 'other'],
        ['[\r\n  {"OBJECT_NAME": "X"}]', 'omm'],
        ['{ "EPOCH": 1}', 'omm'],
        ['[1, 2]', 'other'],                  // "[" wants "{" behind it
        ['{EPOCH: 1}', 'other'],              // "{" wants a quote
        ['CCSDS_OMM_VERS = 3.0\n', 'omm'],
        ['\n\nCCSDS_OMM_VERS=2.0', 'omm'],
        ['ccsds_omm_vers = 3.0', 'other'],    // names as written, in capitals
        [`${kCsvNames}\r\n1,2,3`, 'omm'],
        [`OBJECT_NAME,${kCsvNames},BSTAR\n`, 'omm'],
        [`"A ""B"", C","NORAD_CAT_ID","EPOCH",MEAN_MOTION\n`, 'omm'],  // quotes, a comma in one
        [kCsvNames, 'omm'],                   // the row ends with the text
        [`${kCsvNames}\x1aX`, 'omm'],          // or at a Ctrl-Z
        ['NORAD_CAT_ID,EPOCH\n', 'other'],   // MEAN_MOTION missing
        ['norad_cat_id,epoch,mean_motion\n', 'other'],
        [`${kCsvNames}\rX\n`, 'other'],       // a CR that ends no line
        [`${kCsvNames},"OPEN`, 'other'],       // a quote never closed
        [`${kCsvNames},${'X'.repeat(4096)}\n`, 'other'],  // the row ends past the first 4096 bytes
        [`${kBlanks4096}<?xml`, 'other'],      // so does the blank space
        ['\x1a<?xml', 'other'],               // the text ends before it
        ['\x00\x01\x02\x03<?xml', 'binary'],
    ];
    // clang-format on
    for (const [head, kind] of rows) {
        const bytes = typeof head === 'string' ? Buffer.from(head) : head;
        expectEqual(`the kind of [${bytes.subarray(0, 60).toString()}]`, kindOf(bytes), kind);
    }
});

// A module that asks for imports the page does not give: a WASI function
// (sock_accept) and one of another module. Bytes: the header, a type
// section (one type, () -> ()), an import section of two functions.
const name = (text) => [text.length, ...Buffer.from(text)];
const kImports = [
    2, ...name('wasi_snapshot_preview1'), ...name('sock_accept'), 0, 0, ...name('env'),
    ...name('other'), 0, 0
];
const askingMore = Buffer.from(
    [0, 0x61, 0x73, 0x6d, 1, 0, 0, 0, 1, 4, 1, 0x60, 0, 0, 2, kImports.length, ...kImports]);
await step('imports: a module asking for more is named before it is run', () => {
    expectEqual('the missing imports', missingImports(new WebAssembly.Module(askingMore)).join(' '),
                'wasi_snapshot_preview1.sock_accept env.other');
    const orbsum = new WebAssembly.Module(readFileSync(join(pageDir, 'orbsum.wasm')));
    expectEqual('the imports orbsum.wasm lacks', missingImports(orbsum).join(' '), '');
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

// Picks `path` with the page's file input, as a person does (a click
// opens the picker first), and waits for the run's end.
async function pickAndRun(page, path)
{
    const runs = await runsOf(page);
    await page.valueOf("document.getElementById('catalog').dispatchEvent(new MouseEvent('click'))");
    await page.pick('#catalog', [path]);
    return ranAfter(page, runs, basename(path));
}

// Everything the page shows of a run.
const shownOn = (page) => page.valueOf(`(() => {
    const $ = (id) => document.getElementById(id);
    const box = $('title').getBoundingClientRect();
    return {
        outcome: document.body.dataset.outcome,
        state: $('state').textContent,
        resultShown: !$('result').hidden,
        status: $('result').dataset.status,
        title: $('title').textContent,
        summary: $('summary').textContent,
        name: $('download').hidden ? '' : $('download').download,
        count: $('shown').textContent,
        preview: $('report').textContent,
        stoppedTitle: $('stopped-input').hidden ? '' : $('stopped-input-title').textContent,
        stoppedLines: $('input-lines').textContent,
        chart: $('chart').hidden ? '' : $('chart-text').textContent,
        version: $('version').textContent,
        focused: document.activeElement?.id ?? '',
        titleInView: box.top >= 0 && box.bottom <= innerHeight,
        text: document.body.innerText,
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
// message, the summary (once, with the focus on the result's heading, in
// view) and the report downloaded (or, with `written`, the bytes of the
// file it was written to).
async function expectRun(page, test, shown, label, written = null)
{
    const what = `${label} ${basename(test.input)}`;
    const starts = recordStarts(test.report);
    const complete = test.status === 0;
    // A complete run's preview: its first records; a failed run's: its last.
    const previewStart = complete ? 0 : starts[Math.max(0, starts.length - kLastRecords)] ?? 0;
    const previewEnd =
        complete && starts.length > kPreviewRecords ? starts[kPreviewRecords] : test.report.length;
    expectSame(`${what}: the preview`, Buffer.from(shown.preview),
               test.report.subarray(previewStart, previewEnd));
    if (Number(shown.status) !== test.status)
        fail(`${what}: exit status ${shown.status} shown, ${test.status} expected`);
    const stem = basename(test.input).replace(/\.[^.]*$/, '');
    const expectedName = `${stem}${complete ? '' : '.partial'}.rpt`;
    if (written === null && shown.name !== expectedName)
        fail(`${what}: offered as ${shown.name}, ${expectedName} expected`);
    const records = starts.length.toLocaleString('en');
    expectIncludes(`${what}: the count`, shown.count,
                   starts.length === 0               ? ['empty']
                   : !complete                       ? ['as far as the run went']
                   : starts.length > kPreviewRecords ? [`first ${kPreviewRecords} of ${records}`]
                   : starts.length === 1 ? ['1 record is shown']
                                         : [`All ${records} records are shown`]);
    if (complete) {
        const reported = starts.length === 1 ? '1 record reported' : `${records} records reported`;
        expectIncludes(
            `${what}: the summary`, shown.summary,
            ['Done', reported, test.report.length.toLocaleString('en'), 'exit status 0']);
    } else {
        // The record it stopped in: the last one begun, named in its header.
        const last = test.report.subarray(starts[starts.length - 1] + 'Satellite: '.length);
        const name = last.subarray(0, last.indexOf('\r\n')).toString().trim();
        expectIncludes(`${what}: the summary`, shown.summary, [
            `Stopped in record ${records}, ${name}:`, `exit status ${test.status}`, test.message,
            expectedName
        ]);
    }
    // Said once: the status line is empty, and no sentence of the summary
    // stands twice on the page.
    if (shown.state !== '')
        fail(`${what}: the status line still says [${shown.state}]`);
    for (const sentence of shown.summary.split(/(?<=\.) /)) {
        if (shown.text.split(sentence).length > 2)
            fail(`${what}: [${sentence}] stands more than once on the page`);
    }
    if (shown.focused !== 'title' || !shown.titleInView)
        fail(`${what}: the focus is on #${shown.focused}, the result's heading ${
            shown.titleInView ? '' : 'not '}in view`);
    const bytes = written === null ? await downloaded(page) : await written();
    expectSame(`${what}: the report ${written === null ? 'downloaded' : 'written'}`, bytes,
               test.report);
    console.log(`  ${what}: status ${shown.status}, ${records} records, ${
        test.report.length} bytes shown and ${written === null ? 'downloaded' : 'written'}`);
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

// Screenshots of the page in each look, the element `selector` picks
// scrolled to the top.
async function screenshots(page, name, selector)
{
    for (const [metrics, scheme,
                look_] of [[desktop, 'light', 'desktop-light'], [desktop, 'dark', 'desktop-dark'],
                           [phone, 'light', 'phone-light'], [phone, 'dark', 'phone-dark']]) {
        await look(page, metrics, scheme);
        await page.valueOf(
            `document.querySelector('${selector}').scrollIntoView({block: 'start'})`);
        await screenshot(page, `${name}-${look_}.png`);
    }
    await look(page, desktop, 'light');
}

// The example catalog's records by hand, from its report's heights: ISS,
// HST and NOAA 19 low, GPS BIIR-2 medium, INTELSAT 901 geosynchronous,
// MOLNIYA 1-93 highly elliptical.
const kExampleChart =
    'Orbit classes of the 6 records with sizes: low (apogee below 2,000 km) 3, medium (apogee ' +
    'from 2,000 km up to the geosynchronous band) 1, geosynchronous (perigee and apogee within ' +
    '500 km of 35,786 km) 1, highly elliptical (eccentricity 0.25 or more) 1, other (above the ' +
    'geosynchronous band, or a height below zero) 0.';

await step('runs: golden reports shown, summed up once and downloaded; the chart', async () => {
    const page = await openPage();
    // A new page shows no result, though it lays one out unseen as it loads.
    const newResult = "['result', 'title', 'summary'].map((id) => document.getElementById(id))" +
                      '.map((e) => `${e.hidden} ${e.style.visibility}${e.id === "result" ? ' +
                      '"" : e.textContent}`).join("|")';
    expectEqual('a new page: result hidden, heading and summary empty',
                await page.valueOf(newResult), 'true |false |false ');
    for (const test of [example, mixed, unicode, failed, empty])
        await expectRun(page, test, await pickAndRun(page, test.input), 'picked');
    // The example on the first screen is a golden case, as it stands.
    const [exampleInput, exampleReport] = await page.valueOf(
        "[...document.querySelectorAll('#example-block pre')].map((pre) => pre.textContent)");
    expectEqual('the example element set shown', `${exampleInput}\n`,
                readFileSync(one.input, 'latin1').replaceAll('\r\n', '\n'));
    expectEqual('the example report shown', `${exampleReport}\n\n`,
                one.report.toString('latin1').replaceAll('\r\n', '\n'));
    // The picked file's name stays with the file input, for eyes and ears.
    expectEqual('the file input after a pick',
                await page.valueOf("document.getElementById('catalog').files[0]?.name"),
                basename(empty.input));
    const missing = server.requests.filter((request) => request.status === 404);
    if (missing.length > 0)
        fail(`files the page asked for and did not find: ${missing.map((r) => r.path).join(' ')}`);
    // A screen reader hears a failure apart from a success.
    const failure = await shownOn(page);
    // The search is open only once the index is whole: each state of the
    // index the result goes through, with the search field's and the note's.
    await page.valueOf(`(() => {
        window.indexStates = [];
        new MutationObserver(() => window.indexStates.push([
            document.getElementById('result').dataset.index,
            document.getElementById('find').disabled,
            document.getElementById('search-note').hidden])).observe(
            document.getElementById('result'), {attributeFilter: ['data-index']});
    })()`);
    const shown = await pickAndRun(page, example.input);
    if (shown.summary === failure.summary)
        fail('a failed run and a complete one are summed up alike');
    await page.until("document.getElementById('result').dataset.index === 'ready'", 'the index');
    const states = await page.valueOf('window.indexStates');
    if (states.length === 0)
        fail('the result never said how far the index is');
    for (const [state, disabled, noteHidden] of states) {
        if (disabled !== (state !== 'ready') || noteHidden !== (state === 'ready'))
            fail(`the index ${state}: the search field ${disabled ? '' : 'not '}disabled, the ` +
                 `note ${noteHidden ? 'hidden' : 'shown'}`);
    }
    expectEqual('the chart of the example, in words', (await shownOn(page)).chart, kExampleChart);
    if (await page.valueOf("document.getElementById('example-block').open"))
        fail('the example report is still unfolded after a run');
    await screenshots(page, 'chart', '#chart');
    await page.close();
});

await step(
    'a failed run: the record it stopped in, its input lines, the records before', async () => {
        const page = await openPage();
        await expectRun(page, deep, await pickAndRun(page, deep.input), 'picked');
        await page.until("!document.getElementById('stopped-input').hidden", 'the input lines');
        const shown = await shownOn(page);
        expectIncludes('the stopped record\'s input', shown.stoppedTitle,
                       ['record 242', 'lines 724 to 726', 'deep-failure.tle']);
        expectEqual('the stopped record\'s input lines', shown.stoppedLines, deepInput.join('\n'));
        await screenshots(page, 'failed-run', '#result');
        await page.close();
    });

await step('a file that is not element sets: said so, and reported as it is', async () => {
    const page = await openPage();
    for (const [test, says] of [[binary, true], [twoLine, true], [example, false],
                                [exampleOmm, false], [vanguardXml, false]]) {
        const shown = await pickAndRun(page, test.input);
        if (shown.summary.includes(kLooksOther) !== says || !shown.resultShown)
            fail(`${basename(test.input)}: [${shown.summary}]`);
    }
    await page.close();
});

// OMM documents picked, and the example as OMM by its button: their
// golden reports, and nothing said of how they look.
await step('OMM documents: golden reports shown and downloaded; the example as OMM', async () => {
    const page = await openPage();
    for (const test of [exampleOmm, vanguardXml]) {
        const shown = await pickAndRun(page, test.input);
        await expectRun(page, test, shown, 'picked');
        if (shown.summary.includes(kLooksOther))
            fail(`${basename(test.input)}: said not to look like element sets`);
    }
    // The picker offers every form orbsum reads.
    const accepted = (await page.valueOf("document.getElementById('catalog').accept")).split(',');
    for (const extension of ['.tle', '.txt', '.csv', '.json', '.xml', '.kvn']) {
        if (!accepted.includes(extension))
            fail(`the file picker does not offer ${extension} files: ${accepted.join(',')}`);
    }
    const runs = await runsOf(page);
    await page.valueOf("document.getElementById('example-omm').click()");
    const shown = await ranAfter(page, runs, 'the example as OMM');
    await expectRun(page, exampleOmm, shown, 'the button');
    await page.until("document.getElementById('result').dataset.index === 'ready'", 'the index');
    expectEqual('the chart of the example as OMM, in words', (await shownOn(page)).chart,
                kExampleChart);
    await screenshots(page, 'omm-run', '#result');
    await page.close();
});

await step('pasted element sets run as a file does', async () => {
    const page = await openPage();
    // Line feeds alone, as a text box gives them, and a name of two- to
    // four-byte characters: the report of the LF catalog and that record.
    const record = namedRecord('ÉTÉ НАУКА 衛星 🛰');
    const text =
        readFileSync(lineFeeds.input).toString() + record.input.toString().replaceAll('\r\n', '\n');
    const pasted = {
        input: 'pasted.tle',
        report: Buffer.concat([lineFeeds.report, record.report]),
        status: 0,
        message: ''
    };
    await page.valueOf("document.getElementById('pasted').focus()");
    await page.call('Input.insertText', {text});
    const runs = await runsOf(page);
    await page.valueOf("document.getElementById('run-pasted').click()");
    const shown = await ranAfter(page, runs, 'the pasted text');
    expectEqual('the pasted run\'s heading', shown.title, 'The pasted text');
    await expectRun(page, pasted, shown, 'pasted');
    await screenshots(page, 'paste-run', '.paste');
    await page.close();
});

await step('a drop anywhere on the page runs the file', async () => {
    const page = await openPage();
    const runs = await runsOf(page);
    const at = await page.valueOf(`(() => {
        const box = document.querySelector('h1').getBoundingClientRect();
        return {x: box.left + 5, y: box.top + 5};
    })()`);
    const data = {items: [], files: [example.input], dragOperationsMask: 1};
    for (const type of ['dragEnter', 'dragOver', 'drop'])
        await page.call('Input.dispatchDragEvent', {type, ...at, data});
    await expectRun(page, example, await ranAfter(page, runs, 'a drop'), 'dropped');
    await page.close();
});

await step(
    '120,000 records: progress in words, no long task on the page\'s thread, a search',
    async () => {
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
                    for (const {target} of changes)
                        seen.progress.push([performance.now(), target.value, target.max,
                                            target.getAttribute('aria-valuetext'),
                                            document.getElementById('progress-text').textContent]);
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
        const shown = await ranAfter(page, runs, '120,000 records');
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
        // The value in words, for a screen reader, as the text beside the bar says it.
        const size = readFileSync(large.input).length;
        for (const [, value, , spoken, beside] of seen.progress) {
            const expected = `${Math.round(value / 1e6)} of ${Math.round(size / 1e6)} MB read`;
            if (spoken !== expected || beside !== expected)
                fail(`progress ${value}: [${spoken}] spoken, [${beside}] shown, [${
                    expected}] expected`);
        }
        if (await page.valueOf(
                "document.getElementById('progress').getAttribute('aria-describedby')") !==
            'progress-text')
            fail('the progress bar is not described by the text beside it');
        console.log(`  longest task during the run ${longest.toFixed(0)} ms (entries from 50 ms); ${
            values.length} progress updates`);

        // The record to find, by part of its name in another case, and the
        // example's ISS by its catalog id, in every sixth record.
        const search = async (query) => {
            const begun = Date.now();
            await page.valueOf(`(() => {
            const find = document.getElementById('find');
            find.value = ${JSON.stringify(query)};
            find.dispatchEvent(new Event('input'));
        })()`);
            await page.until(`document.getElementById('found-count').textContent.includes(${
                                 JSON.stringify(query)})`,
                             `the matches of ${query}`);
            const ms = Date.now() - begun;
            return {
                ms,
                ...(await page.valueOf(`({
            count: document.getElementById('found-count').textContent,
            matches: [...document.querySelectorAll('#matches button')].map((b) => b.textContent),
        })`))
            };
        };
        // Too large to copy: the button says why, in sight.
        const copy = await page.valueOf(
            "({off: document.getElementById('copy').disabled, note: document.getElementById('copy-note').textContent})");
        if (!copy.off || !copy.note.startsWith('Copy is off: the report is 54 MB'))
            fail(`copy of a 54 MB report: ${JSON.stringify(copy)}`);
        const byName = await search('FIND me');
        expectEqual('a search by name', byName.count, '1 record matches “FIND me”.');
        expectEqual('its match', byName.matches.join(' | '),
                    `Record ${
                        kFoundRecord.toLocaleString(
                            'en')}: ÉTÉ НАУКА 衛星 Find Me 🛰, catalog id 90123`);
        await page.valueOf("document.querySelector('#matches button').click()");
        await page.until("!document.getElementById('found').hidden", 'the record found');
        expectSame('the record found',
                   Buffer.from(await page.valueOf("document.getElementById('found').textContent")),
                   toFind.report);
        await screenshots(page, 'search', '#search');
        const byId = await search('25544');
        expectEqual(
            'a search by catalog id', byId.count,
            `${kRepeats.toLocaleString('en')} records match “25544”; the first 50 are listed.`);
        if (byId.matches.length !== 50 || !byId.matches[1].startsWith('Record 7: ISS (ZARYA)'))
            fail(
                `a search by catalog id lists ${byId.matches.length}: ${byId.matches.slice(0, 2)}`);
        const none = await search('no such satellite');
        expectEqual('a search that finds nothing', none.count,
                    'No record matches “no such satellite”.');
        console.log(`  searches of 120,001 records: ${
            byName.ms} ms by name (the first: its index made), ${byId.ms} ms by catalog id`);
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

// The file picker of the report stubbed with a file of the page's own
// storage (the headless browser shows no picker): the run writes the
// report through report_worker.js, and what the file holds is compared.
const kSaveStub = `
    window.showSaveFilePicker = async (options) => {
        window.suggested = options.suggestedName;
        const root = await navigator.storage.getDirectory();
        return root.getFileHandle('chosen.rpt', {create: true});
    };`;
const writtenFile = (page) => async () => Buffer.from(await page.valueOf(`(async () => {
    const root = await navigator.storage.getDirectory();
    const file = await (await root.getFileHandle('chosen.rpt')).getFile();
    const bytes = new Uint8Array(await file.arrayBuffer());
    let text = '';
    for (let at = 0; at < bytes.length; at += 32768)
        text += String.fromCharCode(...bytes.subarray(at, at + 32768));
    return btoa(text);
})()`),
                                                      'base64');

await step('straight to a file: the report written as it is made, none of it downloaded',
           async () => {
               const page = await openPage({
                   beforeLoad: (page) =>
                       page.call('Page.addScriptToEvaluateOnNewDocument', {source: kSaveStub}),
               });
               await page.valueOf("document.getElementById('to-file').click()");
               for (const test of [mixed, failed]) {
                   const runs = await runsOf(page);
                   await page.pick('#catalog', [test.input]);
                   // A pick is no gesture the file picker may open in: a button asks.
                   await page.until("!document.getElementById('to-file-start').hidden",
                                    'the button that runs it');
                   await page.valueOf("document.getElementById('choose-target').click()");
                   const shown = await ranAfter(page, runs, `${basename(test.input)} to a file`);
                   if (shown.name !== '')
                       fail(`${basename(test.input)} to a file: a download is offered too`);
                   expectIncludes(`${basename(test.input)} to a file`, shown.summary,
                                  ['written to the file you chose']);
                   await expectRun(page, test, shown, 'to a file', writtenFile(page));
               }
               expectEqual('the name suggested', await page.valueOf('window.suggested'),
                           'zero-mean-motion-second.rpt');
               // A report of several batches, compared by its SHA-256.
               const runs = await runsOf(page);
               await page.pick('#catalog', [large.input]);
               await page.until("!document.getElementById('to-file-start').hidden", 'its button');
               await page.valueOf("document.getElementById('choose-target').click()");
               const shown = await ranAfter(page, runs, `${basename(large.input)} to a file`);
               const hash = await page.valueOf(`(async () => {
                   const root = await navigator.storage.getDirectory();
                   const file = await (await root.getFileHandle('chosen.rpt')).getFile();
                   const digest = await crypto.subtle.digest('SHA-256', await file.arrayBuffer());
                   return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
               })()`);
               expectEqual('large.tle written to a file: its SHA-256', hash,
                           createHash('sha256').update(large.report).digest('hex'));
               expectIncludes('large.tle to a file', shown.summary, ['120,001 records reported']);
               // Nothing is left behind in the page's own storage but the chosen file.
               const left = await page.valueOf(`(async () => {
                   const names = [];
                   for await (const name of (await navigator.storage.getDirectory()).keys())
                       names.push(name);
                   return names.join(' ');
               })()`);
               expectEqual('the page\'s own storage after the runs', left, 'chosen.rpt');
               await page.close();
               // Where the browser has no such picker, the choice is not offered and
               // the report downloads.
               const without = await openPage({
                   beforeLoad: (page) => page.call('Page.addScriptToEvaluateOnNewDocument',
                                                   {source: 'delete window.showSaveFilePicker;'}),
               });
               if (!(await without.valueOf("document.getElementById('to-file-choice').hidden")))
                   fail('without a file picker, writing straight to a file is offered');
               await expectRun(without, example, await pickAndRun(without, example.input),
                               'without a picker');
               await without.close();
           });

// The manifest and its icons as served, in the browser's own check of
// what makes a page installable (a profile of its own: an incognito-like
// context installs nothing).
await step('installable: the manifest, its icons and file handling', async () => {
    const page = await browser.newPage({shared: true});
    await page.call('Page.navigate', {url: server.url});
    await page.until("document.body?.dataset.ready === 'yes'", 'orbsum loaded');
    const {url, errors, data} = await page.call('Page.getAppManifest');
    const {installabilityErrors} = await page.call('Page.getInstallabilityErrors');
    if (errors.length > 0 || installabilityErrors.length > 0)
        fail(`the manifest: ${JSON.stringify(errors)} ${JSON.stringify(installabilityErrors)}`);
    const manifest = JSON.parse(data);
    const listed = readFileSync(join(site, 'site.js'), 'utf8');
    const icons = [];
    for (const size of [192, 512]) {
        const icon = manifest.icons.find((entry) => entry.sizes === `${size}x${size}`);
        const answer = await fetch(new URL(icon.src, url));
        const bytes = Buffer.from(await answer.arrayBuffer());
        // A PNG's header, then IHDR: width and height at bytes 16 and 20.
        if (answer.headers.get('content-type') !== 'image/png' ||
            bytes.readUInt32BE(0) !== 0x89504e47 || bytes.readUInt32BE(16) !== size ||
            bytes.readUInt32BE(20) !== size)
            fail(`the ${size} px icon ${icon.src} is not a PNG of ${size} px`);
        if (!listed.includes(`'${icon.src}'`))
            fail(`${icon.src} is not among the files kept for use offline`);
        icons.push({size, src: `data:image/png;base64,${bytes.toString('base64')}`});
    }
    if (!listed.includes("'manifest.webmanifest'"))
        fail('the manifest is not among the files kept for use offline');
    // Element sets and each OMM form, by their types.
    const accept = manifest.file_handlers?.[0]?.accept ?? {};
    for (const [type, extension] of [['text/plain', '.tle'], ['text/plain', '.txt'],
                                     ['text/plain', '.kvn'], ['text/csv', '.csv'],
                                     ['application/json', '.json'], ['application/xml', '.xml']]) {
        if (!(accept[type] ?? []).includes(extension))
            fail(`the page handles no ${extension} files as ${type}: ${
                JSON.stringify(manifest.file_handlers)}`);
    }
    // The check, as a page to look at.
    const escape = (text) => text.replace(/[&<>]/g, (c) => `&#${c.charCodeAt(0)};`);
    const report = await browser.newPage();
    await report.call('Page.navigate', {
        url: `data:text/html;charset=utf-8,${
            encodeURIComponent(`<!DOCTYPE html>
            <meta name="color-scheme" content="light dark"><title>The manifest's check</title>
            <style>body{font:16px system-ui;margin:1rem} pre{white-space:pre-wrap}</style>
            <h1>The manifest's check</h1>
            <p>Installability errors: ${
                installabilityErrors.length === 0 ? 'none'
                                                  : escape(JSON.stringify(installabilityErrors))};
            manifest errors: ${errors.length === 0 ? 'none' : escape(JSON.stringify(errors))}.</p>
            <p>${
                icons
                    .map(({size, src}) => `<img src="${src}" width="${Math.min(size, 192)}" alt="${
                             size} px icon"> ${size} px`)
                    .join(' ')}</p>
            <pre>${escape(JSON.stringify(manifest, null, 2))}</pre>`)}`,
    });
    await report.until("document.readyState === 'complete'", 'the check shown');
    await screenshots(report, 'manifest-check', 'body');
    await report.close();
    await page.close();
});

await step(
    'a module that asks for more than the page gives: named, and no input taken', async () => {
        server.answer('orbsum.wasm', {status: 200, type: 'application/wasm', body: askingMore});
        const page = await openPage({ready: false});
        await page.until("document.body?.dataset.ready === 'no'", 'its message');
        expectIncludes('a module asking for more', (await shownOn(page)).state, [
            'orbsum could not be loaded', 'wasi_snapshot_preview1.sock_accept, env.other',
            'which this page does not give'
        ]);
        await page.close();
    }, () => server.answer('orbsum.wasm', null));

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
        // Said, quietly, at the foot of the page.
        await page.until(`document.getElementById('offline-note').textContent.includes('${name}')`,
                         `why the release with ${what} was not kept`);
        expectIncludes('the release not kept',
                       await page.valueOf("document.getElementById('offline-note').textContent"),
                       ['not kept', 'this one stays']);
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
