// SPDX-License-Identifier: MIT
// The page's thread: it loads orbsum.wasm once and shows; each run of
// orbsum goes to a worker of its own (run_worker.js), which reads the input
// and runs orbsum, and its report to a second one (report_worker.js),
// which counts and indexes the records and makes the report into Blobs, on
// another processor meanwhile (a report that goes to a file the user chose
// is written by the run to a file of the page's own storage, then copied). Here: the inputs (a
// pick, a drop, a paste, the example, a file the system opens the page with), the progress, Cancel,
// the result (its heading takes the focus, its summary says everything once), the preview, the
// chart, the search (the finished run's report worker answers it) and the report offered for
// download.
// Nothing is sent anywhere.
/* global kVersion */  // site.js, made by the build
import {chartText, drawChart} from './chart.js';
import {missingImports} from './wasi.js';
import {copyNote, plural, progressText, reportName, wordsFor} from './words.js';

const kCopyBytesAtMost = 16e6;  // a report larger than this is too much for a clipboard
const kSearchPauseMs = 150;     // typing that pauses this long is searched for

const $ = (id) => document.getElementById(id);
const number = new Intl.NumberFormat('en');

let module = null;   // orbsum.wasm, compiled, once it has loaded
let pending = null;  // an input given while it loads
let current = null;  // the run under way: {worker, reporter, source, handle, done, report, chart}
let finished =
    null;  // the last run that ended with a report: {worker, reporter, blob, handle, size}
let waiting = null;  // an input that waits for the click that chooses the report's file
let reportUrl = null;
let shownChart = null;
let lastPicked = null;  // the File the picker named before it was opened again

// An input to run: its File, its name (the report's is made from it) and
// how the page speaks of it.
const fileSource = (file) => ({file, name: file.name, label: file.name});
function pastedSource(text)
{
    // As typed: UTF-8, the line ends as they stand.
    const file = new File([text], 'pasted.tle', {type: 'text/plain'});
    return {file, name: 'pasted.tle', label: 'the pasted text'};
}

function say(text) { $('state').textContent = text; }

function ended(outcome)
{
    document.body.dataset.outcome = outcome;
    document.body.dataset.runs = String(Number(document.body.dataset.runs ?? '0') + 1);
}

function sayReady()
{
    say('Ready: choose or drop a file of element sets, paste some, or try the example file.');
}

// The entry of every input: runs it now, or once orbsum has loaded. An
// input during a run replaces that run. A report that goes straight to a
// file waits for the file to be chosen.
function take(source, fromPicker = false)
{
    if (!fromPicker)
        $('catalog').value = '';  // it would name another file than the one that runs
    if (module === null) {
        pending = source;
        say(`${source.label} will run as soon as orbsum has loaded…`);
        return;
    }
    if (current !== null)
        stop();
    if (straightToFile())
        askForTarget(source);
    else
        start(source, null);
}

const straightToFile = () => !$('to-file-choice').hidden && $('to-file').checked;

// The file picker for the report needs the user's gesture: within the
// click that gave the input it opens at once, otherwise a button asks for
// the click.
function askForTarget(source)
{
    if (navigator.userActivation?.isActive) {
        chooseTarget(source);
        return;
    }
    waiting = source;
    $('to-file-ready').textContent = `${source.label} is ready to run.`;
    $('to-file-start').hidden = false;
    say(`${source.label} is ready: choose where its report goes.`);
    $('choose-target').focus();
}

async function chooseTarget(source)
{
    waiting = null;
    $('to-file-start').hidden = true;
    let handle = null;
    try {
        handle = await window.showSaveFilePicker({
            suggestedName: reportName(source.name, true),
            types: [{description: 'orbsum report', accept: {'text/plain': ['.rpt']}}],
        });
    } catch (error) {
        say(error.name === 'AbortError'
                ? `No file was chosen for the report, so ${source.label} did not run.`
                : `The report's file could not be chosen (${error.message}).`);
        ended('not started');
        return;
    }
    start(source, handle);
}

// The two workers of a run. A pair is started ahead, once orbsum has
// loaded and after each run, so that a run need not wait for their
// scripts to load (tens of milliseconds).
let spare = null;
const newPair = () => ({
    worker: new Worker('run_worker.js', {type: 'module'}),
    reporter: new Worker('report_worker.js', {type: 'module'}),
});
function workers()
{
    const pair = spare ?? newPair();
    spare = null;
    return pair;
}
function startSpare() { spare ??= newPair(); }

function start(source, handle)
{
    endFinished();
    const {worker, reporter} = workers();
    const run = {worker, reporter, source, handle, done: null, report: null, chart: null};
    current = run;
    const channel = new MessageChannel();
    // Element sets take about 168 bytes a record (three lines of 24, 69
    // and 69 characters and their line ends).
    const expected = Math.ceil(source.file.size / 168);
    reporter.postMessage({port: channel.port1, handle, expected}, [channel.port1]);
    $('result').hidden = true;
    showProgress(0, source.file.size);
    $('running').hidden = false;
    say(`Running orbsum on ${source.label}…`);
    worker.onmessage = ({data}) => heard(run, data);
    reporter.onmessage = ({data}) => heard(run, data);
    const failed = (event) => {
        event.preventDefault();
        if (current !== run)
            return;
        stop();
        say(`orbsum could not run on ${source.label}: ${event.message ?? 'a worker failed'}.`);
        ended('failed');
    };
    worker.onerror = failed;
    reporter.onerror = failed;
    worker.postMessage({module, file: source.file, port: channel.port2, staged: handle !== null},
                       [channel.port2]);
}

// A message of a run's workers: while it runs, and after, for the search.
function heard(run, data)
{
    if (data.progress !== undefined) {
        if (current === run)
            showProgress(data.progress, data.size);
    } else if (data.done !== undefined || data.report !== undefined) {
        run.done = data.done ?? run.done;
        run.report = data.report ?? run.report;
        if (current === run && run.done !== null && run.report !== null)
            showDone(run);
    } else if (data.indexed !== undefined) {
        run.chart = data.indexed;
        if (finished?.reporter === run.reporter)
            showIndex(run.chart, run.report.records);
    } else if (data.failed !== undefined) {
        stop();
        showUnreadable(run.source, data.failed);
    } else if (data.writeFailed !== undefined) {
        if (current !== run)
            return;
        stop();
        say(`The report could not be written to ${run.handle.name}: ${data.writeFailed}`);
        ended('failed');
    } else if (data.stoppedInput !== undefined && finished?.worker === run.worker) {
        showStoppedInput(run.source, data.stoppedInput);
    } else if (data.found !== undefined && finished?.worker === run.worker) {
        showMatches(data.found);
    }
}

// Ends the run under way: its workers go, with everything they held.
function stop()
{
    current.worker.terminate();
    current.reporter.terminate();
    current = null;
    startSpare();
    const focused = document.activeElement === $('cancel');
    $('running').hidden = true;
    if (focused)
        $('catalog').focus();
}

// The last run's worker, kept for the search, goes when another starts.
function endFinished()
{
    finished?.worker.terminate();
    finished?.reporter.terminate();
    finished = null;
    if (reportUrl !== null)
        URL.revokeObjectURL(reportUrl);
    reportUrl = null;
}

function cancel()
{
    if (current === null)
        return;
    const {source} = current;
    stop();
    say(`Cancelled: orbsum stopped on ${source.label}, and no report was made. ` +
        'Choose, drop or paste an input to run it again.');
    ended('cancelled');
}

function showProgress(read, size)
{
    const progress = $('progress');
    progress.max = Math.max(size, 1);
    progress.value = read;
    const text = progressText(read, size);
    progress.setAttribute('aria-valuetext', text);
    $('progress-text').textContent = text;
}

function showUnreadable(source, failure)
{
    const changed = failure.name === 'NotReadableError' || failure.name === 'NotFoundError';
    say(changed ? `${source.label} could not be read: it was changed, moved or removed after ` +
                      'it was picked. Pick it again to run orbsum on it as it is now.'
                : `${source.label} could not be read (${failure.message}).`);
    ended('unreadable');
}

// The preview, a block per record: the browser lays out only the records
// in sight (style.css), so that showing 200 costs the page's thread little.
// The record a failed run stopped in is marked.
function showPreview(records, stopped)
{
    $('report').replaceChildren(...records.map((text, i) => {
        const record = document.createElement('span');
        record.textContent = text;
        if (stopped && i === records.length - 1)
            record.className = 'stopped';
        return record;
    }));
}

function showDone(run)
{
    const {source, handle, report} = run;
    const done = {...run.done, report};
    const {status} = done;
    const complete = status === 0;
    const words = wordsFor(source, done, handle !== null);
    current = null;
    $('running').hidden = true;
    finished =
        {worker: run.worker, reporter: run.reporter, blob: report.blob, handle, size: report.size};
    $('title').textContent = source.label === source.name ? source.name : 'The pasted text';
    $('summary').textContent = words.summary;
    $('summary').classList.toggle('failed', !complete);
    $('result').dataset.status = String(status);
    const link = $('download');
    link.hidden = report.blob === null;
    if (report.blob !== null) {
        reportUrl = URL.createObjectURL(report.blob);
        link.href = reportUrl;
        link.download = words.name;
        link.textContent = `Download ${words.name}`;
    }
    const note = copyNote(report.size, kCopyBytesAtMost);
    $('copy').disabled = note !== '';
    $('copy-note').textContent = note;
    $('copied').textContent = '';
    $('shown').textContent = words.count;
    showPreview(complete ? report.preview : report.last.texts, !complete && report.records > 0);
    $('report').hidden = report.size === 0;
    $('stopped-input').hidden = true;
    $('search').hidden = report.records === 0;
    $('find').value = '';
    showMatches(null);
    showIndex(run.chart, report.records);
    $('example-block').open = false;
    $('result').hidden = false;
    // A failed run's preview opens at the record it stopped in.
    const stopped = $('report').querySelector('.stopped');
    $('report').scrollTop = stopped === null ? 0 : stopped.offsetTop - $('report').offsetTop;
    // The input lines of the record it stopped in: three lines a record
    // in the three-line form; an OMM document's records have no such lines.
    if (!complete && report.records > 0 && run.done.kind !== 'omm')
        run.worker.postMessage({linesOf: report.records});
    say('');  // the result says it: its summary stands once
    $('result').scrollIntoView({block: 'start'});
    $('title').focus({preventScroll: true});
    ended(complete ? 'done' : 'stopped');
    startSpare();
}

// The search and the chart, once the report worker has indexed every
// record (`chart`: the chart's counts), or said to be on their way (`chart`
// null): the report is whole before that.
function showIndex(chart, records)
{
    const ready = chart !== null;
    $('find').disabled = !ready;
    $('search-note').hidden = ready;
    $('result').dataset.index = ready ? 'ready' : 'preparing';
    showChart(chart, records);
}

function showChart(chart, records)
{
    shownChart = records === 0 ? null : chart;
    $('chart').hidden = shownChart === null;
    if (shownChart === null)
        return;
    $('chart-text').textContent = chartText(chart);
    drawChart($('classes'), $('heights'), chart);
}

function showStoppedInput(source, {first, lines})
{
    const record = number.format((first + 2) / 3);
    $('stopped-input-title').textContent =
        lines.length === 0
            ? `The input lines of record ${record} are not in ${source.label}.`
            : `The input lines of record ${record}: lines ${number.format(first)} to ${
                  number.format(first + lines.length - 1)} of ${source.label}`;
    $('input-lines').textContent = lines.join('\n');
    $('input-lines').hidden = lines.length === 0;
    $('stopped-input').hidden = false;
}

// The report's bytes [start, end) as text: from its Blob, or from the
// file it was written to.
async function reportText(start, end)
{
    const whole = finished.blob ?? (await finished.handle.getFile());
    return whole.slice(start, end ?? finished.size).text();
}

let searchTimer = 0;
function searchSoon()
{
    clearTimeout(searchTimer);
    searchTimer = setTimeout(() => {
        const query = $('find').value.trim();
        if (query === '')
            showMatches(null);
        else
            finished?.reporter.postMessage({search: query});
    }, kSearchPauseMs);
}

// The matches of a search, or none (`found` null): how many, and a button
// for each of the first ones, which shows that record's block.
function showMatches(found)
{
    $('found').hidden = true;
    if (found === null) {
        $('found-count').textContent = '';
        $('matches').replaceChildren();
        return;
    }
    if (found.query !== $('find').value.trim())
        return;  // an answer to what was typed before
    const {query, total, matches, searched, records} = found;
    const some =
        total === 0
            ? `No record matches “${query}”.`
            : `${plural(total, 'record matches', 'records match')} “${query}”${
                  matches.length < total ? `; the first ${matches.length} are listed` : ''}.`;
    const cut = searched < records ? ` Only the first ${number.format(searched)} records ` +
                                         `of ${number.format(records)} are searched.`
                                   : '';
    $('found-count').textContent = some + cut;
    $('matches').replaceChildren(...matches.map((match) => {
        const item = document.createElement('li');
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = `Record ${number.format(match.number)}: ${
            match.name.trim() || '(no name)'}${match.id === '' ? '' : `, catalog id ${match.id}`}`;
        button.addEventListener('click', () => showFound(button, match));
        item.append(button);
        return item;
    }));
}

async function showFound(button, match)
{
    for (const other of $('matches').querySelectorAll('button'))
        other.removeAttribute('aria-current');
    button.setAttribute('aria-current', 'true');
    const found = $('found');
    found.textContent = await reportText(match.start, match.end);
    found.setAttribute('aria-label', `Record ${number.format(match.number)}`);
    found.hidden = false;
    found.dataset.record = String(match.number);
}

async function copyReport()
{
    try {
        await navigator.clipboard.writeText(await reportText(0, finished.size));
        $('copied').textContent = 'Copied.';
    } catch (error) {
        $('copied').textContent = `Not copied: ${error.message}`;
    }
}

// The example catalog, as three-line element sets (catalog.tle) or the
// same records as an OMM document in CSV (catalog-omm.csv).
async function tryExample(name, type)
{
    const response = await fetch(name);
    if (!response.ok) {
        say(`The example file could not be loaded (${response.status}).`);
        return;
    }
    take(fileSource(new File([await response.blob()], name, {type})));
}

function listen()
{
    const picker = $('catalog');
    picker.addEventListener('change', () => {
        if (picker.files.length > 0)
            take(fileSource(picker.files[0]), true);
    });
    // The picked file's name stays shown until the picker opens again; so
    // that the same file, picked again, runs again, it forgets it then, and
    // shows it again when the picker is closed with no file.
    picker.addEventListener('click', () => {
        lastPicked = picker.files[0] ?? lastPicked;
        picker.value = '';
    });
    picker.addEventListener('cancel', () => {
        if (lastPicked === null)
            return;
        const files = new DataTransfer();
        files.items.add(lastPicked);
        picker.files = files.files;
    });
    // A file dropped anywhere on the page.
    const dragging = (on) => document.body.classList.toggle('dragging', on);
    document.addEventListener('dragover', (event) => {
        if (!event.dataTransfer.types.includes('Files'))
            return;
        event.preventDefault();
        dragging(true);
    });
    document.addEventListener('dragleave', (event) => {
        if (event.relatedTarget === null)
            dragging(false);
    });
    document.addEventListener('drop', (event) => {
        event.preventDefault();
        dragging(false);
        if (event.dataTransfer.files.length > 0)
            take(fileSource(event.dataTransfer.files[0]));
    });
    const pasted = $('pasted');
    pasted.addEventListener('input', () => { $('run-pasted').disabled = pasted.value === ''; });
    $('run-pasted').addEventListener('click', () => take(pastedSource(pasted.value)));
    $('cancel').addEventListener('click', cancel);
    $('copy').addEventListener('click', copyReport);
    $('example').addEventListener('click', () => tryExample('catalog.tle', 'text/plain'));
    $('example-omm').addEventListener('click', () => tryExample('catalog-omm.csv', 'text/csv'));
    $('choose-target').addEventListener('click', () => chooseTarget(waiting));
    $('find').addEventListener('input', searchSoon);
    // The chart follows the colour scheme and the page's width.
    const redraw = () => {
        if (shownChart !== null && !$('result').hidden)
            drawChart($('classes'), $('heights'), shownChart);
    };
    matchMedia('(prefers-color-scheme: dark)').addEventListener('change', redraw);
    new ResizeObserver(redraw).observe($('chart'));
    // Chromium, where the page is installed, opens it with a file.
    window.launchQueue?.setConsumer(async ({files}) => {
        if (files.length > 0)
            take(fileSource(await files[0].getFile()));
    });
    // Straight to a file, where the browser can.
    $('to-file-choice').hidden = typeof window.showSaveFilePicker !== 'function';
    if (!$('to-file-choice').hidden)
        removeLeftovers().catch(() => {});  // none to remove, or no storage of its own
    // A file picked before this script ran.
    if (picker.files.length > 0)
        take(fileSource(picker.files[0]), true);
}

async function load()
{
    const response = await fetch('orbsum.wasm');
    if (!response.ok)
        throw new Error(`orbsum.wasm: ${response.status} ${response.statusText}`);
    const compiled = await WebAssembly.compile(await response.arrayBuffer());
    const missing = missingImports(compiled);
    if (missing.length > 0)
        throw new Error(`orbsum.wasm asks for ${missing.join(', ')}, which this page does not ` +
                        'give: the module and the page are of different builds');
    module = compiled;
    startSpare();
    layOutResultOnce();
    document.body.dataset.ready = 'yes';
    if (pending !== null) {
        const source = pending;
        pending = null;
        take(source, true);
    } else {
        sayReady();
    }
}

// The result's first layout in a new page (its heading's and words' fonts
// at their sizes, the search field's inner parts) would fall on the end of
// the first run: it is laid out once here instead, unseen, as no frame is
// drawn between its being shown and hidden again. The result then stood
// shown 35 ms after a run's end reached showDone, where it took 49 (the
// "result shown from" and "shown" marks, medians of 9 rounds, of `node
// --experimental-websocket tests/page_figures.mjs 9 CATALOG build/wasi/web
// timeline 16`, 100,000 records, beside the page as it was).
function layOutResultOnce()
{
    const result = $('result');
    $('title').textContent = 'catalog.tle';
    $('summary').textContent = 'Done: 1 record reported.';
    result.style.visibility = 'hidden';
    result.hidden = false;
    void result.offsetHeight;
    result.hidden = true;
    result.style.visibility = '';
    $('title').textContent = '';
    $('summary').textContent = '';
}

// Reports on their way to a chosen file that a cancel or a closed page
// left in the page's own storage; one that a run of another tab still
// writes cannot be removed and stays.
async function removeLeftovers()
{
    const root = await navigator.storage.getDirectory();
    for await (const name of root.keys()) {
        if (name.startsWith('report-'))
            await root.removeEntry(name).catch(() => {});
    }
}

// A quiet line at the foot of the page on what keeps it for use offline.
function sayOffline(text)
{
    $('offline-note').textContent = text;
    $('offline-note').hidden = false;
}

// Kept for use with no network, where the page is served over http(s).
// Each visit asks for a newer build in the background; one that has
// installed is offered here, and takes over when asked to. What fails on
// the way is said at the foot of the page: the service worker says why a
// build it fetched was not kept.
async function keepOffline()
{
    navigator.serviceWorker.onmessage = ({data}) => {
        if (data.notKept !== undefined)
            sayOffline(
                data.first
                    ? `Offline use is not available: ${data.notKept}.`
                    : `A newer version was found but not kept (${data.notKept}); this one stays.`);
    };
    const registration = await navigator.serviceWorker.register('offline.js');
    const offer = (waiting) => {
        $('update').hidden = false;
        $('take-update').onclick = () => waiting.postMessage('take over');
    };
    navigator.serviceWorker.addEventListener('controllerchange', () => {
        if (!$('update').hidden)
            location.reload();
    });
    if (registration.waiting !== null && navigator.serviceWorker.controller !== null)
        offer(registration.waiting);
    registration.addEventListener('updatefound', () => {
        const installing = registration.installing;
        installing.addEventListener('statechange', () => {
            if (installing.state === 'installed' && navigator.serviceWorker.controller !== null)
                offer(installing);
        });
    });
    await registration.update().catch(
        (error) => { sayOffline(`No newer version could be looked for (${error.message}).`); });
}

$('version').textContent = typeof kVersion === 'string' ? kVersion : '';
if (typeof WebAssembly !== 'object') {
    say('This browser cannot run WebAssembly, which orbsum needs. A current Chrome, Edge, ' +
        'Firefox or Safari can; so can the orbsum program on your computer.');
    for (const control of [$('catalog'), $('example'), $('example-omm'), $('pasted')])
        control.disabled = true;
    document.body.dataset.ready = 'no';
} else {
    say('Loading orbsum…');
    listen();
    load().catch((error) => {
        say(`orbsum could not be loaded: ${error.message}`);
        document.body.dataset.ready = 'no';
    });
    if ('serviceWorker' in navigator && location.protocol.startsWith('http'))
        keepOffline().catch((error) =>
                                sayOffline(`Offline use is not available: ${error.message}`));
}
