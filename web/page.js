// SPDX-License-Identifier: MIT
// The page's thread: it loads orbsum.wasm once and shows; each run of
// orbsum goes to a worker of its own (run_worker.js), which reads the picked
// file and makes the report. Here: the picks and drops, the progress, the
// Cancel button, the summary (in the live region, for screen readers),
// the preview and the report offered for download. Nothing is sent
// anywhere.
/* global kVersion */  // site.js, made by the build

const kCopyBytesAtMost = 16 * 1024 * 1024;  // a report larger than this is too much for a clipboard

const $ = (id) => document.getElementById(id);
const number = new Intl.NumberFormat('en');
const plural = (count, one, many) => `${number.format(count)} ${count === 1 ? one : many}`;

let module = null;       // orbsum.wasm, compiled, once it has loaded
let pending = null;      // a File picked while it loads
let current = null;      // the run under way: {worker, file}
let shownReport = null;  // the Blob of the report shown
let reportUrl = null;

// catalog.tle gives catalog.rpt, and catalog.partial.rpt for a run that
// stopped; a name with no extension gets one.
function reportName(inputName, complete)
{
    const dot = inputName.lastIndexOf('.');
    const stem = dot > 0 ? inputName.slice(0, dot) : inputName;
    return `${stem}${complete ? '' : '.partial'}.rpt`;
}

// orbsum's exit statuses, in words.
const kStatusWords = {
    0: 'the report is complete',
    1: 'orbsum was not given its two file names',
    2: 'the input could not be opened',
    3: 'the report could not be opened',
    255: 'the report could not be written out',
};

// Status 3 means either of two things: the message tells which.
function statusWords(status, message)
{
    if (status === 3 && message.startsWith('Floating point error'))
        return 'a floating-point failure stopped the run';
    return kStatusWords[status] ?? 'the run failed';
}

function say(text) { $('state').textContent = text; }

function ended(outcome)
{
    document.body.dataset.outcome = outcome;
    document.body.dataset.runs = String(Number(document.body.dataset.runs ?? '0') + 1);
}

function sayReady() { say('Ready: choose or drop a catalog file, or try the example catalog.'); }

// The entry of every pick and drop: runs the file now, or once orbsum
// has loaded. A pick during a run replaces that run.
function take(file)
{
    if (module === null) {
        pending = file;
        say(`${file.name} will run as soon as orbsum has loaded…`);
        return;
    }
    if (current !== null)
        stop();
    start(file);
}

function start(file)
{
    const worker = new Worker('run_worker.js', {type: 'module'});
    current = {worker, file};
    $('result').hidden = true;
    if (reportUrl !== null)
        URL.revokeObjectURL(reportUrl);
    reportUrl = null;
    showProgress(0, file.size);
    $('running').hidden = false;
    say(`Running orbsum on ${file.name}…`);
    worker.onmessage = ({data}) => {
        if (data.progress !== undefined) {
            showProgress(data.progress, data.size);
            return;
        }
        stop();
        if (data.done !== undefined)
            showDone(file, data.done);
        else
            showUnreadable(file, data.failed);
    };
    worker.onerror = (event) => {
        event.preventDefault();
        stop();
        say(`orbsum could not run on ${file.name}: ${event.message ?? 'the worker failed'}.`);
        ended('failed');
    };
    worker.postMessage({module, file});
}

// Ends the run under way: its worker goes, with everything it held.
function stop()
{
    current.worker.terminate();
    current = null;
    const focused = document.activeElement === $('cancel');
    $('running').hidden = true;
    if (focused)
        $('catalog').focus();
}

function cancel()
{
    if (current === null)
        return;
    const {file} = current;
    stop();
    say(`Cancelled: orbsum stopped on ${file.name}, and no report was made. ` +
        'Choose or drop a file to run it again.');
    ended('cancelled');
}

function showProgress(read, size)
{
    const progress = $('progress');
    progress.max = Math.max(size, 1);
    progress.value = read;
    const mb = (bytes) => (bytes / 1e6).toFixed(1);
    $('progress-text').textContent = `${mb(read)} of ${mb(size)} MB read`;
}

function showUnreadable(file, failure)
{
    const changed = failure.name === 'NotReadableError' || failure.name === 'NotFoundError';
    say(changed ? `${file.name} could not be read: it was changed, moved or removed after it ` +
                      'was picked. Pick it again to run orbsum on it as it is now.'
                : `${file.name} could not be read (${failure.message}).`);
    ended('unreadable');
}

// The line above the preview: how many records it shows, of how many.
function countLine(file, report, stoppedIn)
{
    const records = plural(report.records, 'record', 'records');
    if (report.records === 0)
        return `The report is empty: ${file.name} holds no records.`;
    if (report.previewRecords < report.records)
        return `The first ${number.format(report.previewRecords)} of ${records} are shown; ` +
               'the download holds them all.';
    if (stoppedIn !== null)
        return `All ${records} are shown, the last as far as the run went.`;
    return `All ${records} are shown.`;
}

// What the page says of a run that ended: `summary` for the live region,
// the rest beside the report.
function wordsFor(file, {status, message, report})
{
    const complete = status === 0;
    const name = reportName(file.name, complete);
    const inWords = statusWords(status, message);
    const bytes = plural(report.size, 'byte', 'bytes');
    // A failed run stops inside the last record it began, the one whose
    // header it wrote last.
    const stoppedIn = complete || report.records === 0 ? null : report.records;
    const words = {
        name,
        outcome: `Exit status ${status}: ${inWords}.`,
        stopped: '',
        partial: '',
        count: countLine(file, report, stoppedIn),
        summary: `Done: ${file.name}, ${plural(report.records, 'record', 'records')} reported, ` +
                     `${bytes}; exit status 0, ${inWords}.`,
    };
    if (complete)
        return words;
    if (stoppedIn !== null)
        words.stopped = `Record ${number.format(stoppedIn)}, ${
            report.lastName.trim() || 'with no name'}, stopped the run.`;
    words.partial = '(partial: the report ends with the lines the run had written)';
    const before = plural(Math.max(0, report.records - 1), 'record', 'records');
    words.summary =
        [
            `Stopped: ${file.name}, exit status ${status}, ${inWords}.`,
            message === '' ? '' : `orbsum says “${message}”.`,
            words.stopped,
            `${before} reported before it, ${bytes}, offered as ${name}.`,
        ].filter((part) => part !== '')
            .join(' ');
    return words;
}

// The preview, a block per record: the browser lays out only the records
// in sight (style.css), so that showing 200 costs the page's thread little.
function showPreview(records)
{
    $('report').replaceChildren(...records.map((text) => {
        const record = document.createElement('span');
        record.textContent = text;
        return record;
    }));
}

function showDone(file, done)
{
    const {status, message, report} = done;
    const words = wordsFor(file, done);
    const show = (id, text) => {
        $(id).textContent = text;
        $(id).hidden = text === '';
    };
    $('title').textContent = file.name;
    show('outcome', words.outcome);
    $('outcome').dataset.status = String(status);
    $('outcome').classList.toggle('failed', status !== 0);
    show('message', message);
    show('stopped', words.stopped);
    show('partial', words.partial);
    show('shown', words.count);
    shownReport = report.blob;
    reportUrl = URL.createObjectURL(report.blob);
    const link = $('download');
    link.href = reportUrl;
    link.download = words.name;
    link.textContent = `Download ${words.name}`;
    const copy = $('copy');
    copy.disabled = report.size === 0 || report.size > kCopyBytesAtMost;
    copy.title = report.size > kCopyBytesAtMost ? 'Too large to copy: download it instead.' : '';
    $('copied').textContent = '';
    showPreview(report.preview);
    $('report').hidden = report.size === 0;
    $('result').hidden = false;
    say(words.summary);
    ended(status === 0 ? 'done' : 'stopped');
}

async function copyReport()
{
    try {
        await navigator.clipboard.writeText(await shownReport.text());
        $('copied').textContent = 'Copied.';
    } catch (error) {
        $('copied').textContent = `Not copied: ${error.message}`;
    }
}

async function tryExample()
{
    const response = await fetch('catalog.tle');
    if (!response.ok) {
        say(`The example catalog could not be loaded (${response.status}).`);
        return;
    }
    take(new File([await response.blob()], 'catalog.tle', {type: 'text/plain'}));
}

function listen()
{
    const picker = $('catalog');
    picker.addEventListener('change', () => {
        if (picker.files.length > 0)
            take(picker.files[0]);
        picker.value = '';  // so that the same file, picked again, runs again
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
            take(event.dataTransfer.files[0]);
    });
    $('cancel').addEventListener('click', cancel);
    $('copy').addEventListener('click', copyReport);
    $('example').addEventListener('click', tryExample);
    // A file picked before this script ran.
    if (picker.files.length > 0) {
        take(picker.files[0]);
        picker.value = '';
    }
}

async function load()
{
    const response = await fetch('orbsum.wasm');
    if (!response.ok)
        throw new Error(`orbsum.wasm: ${response.status} ${response.statusText}`);
    module = await WebAssembly.compile(await response.arrayBuffer());
    document.body.dataset.ready = 'yes';
    if (pending !== null) {
        const file = pending;
        pending = null;
        start(file);
    } else {
        sayReady();
    }
}

// Kept for use with no network, where the page is served over http(s).
// Each visit asks for a newer build in the background; one that has
// installed is offered here, and takes over when asked to.
async function keepOffline()
{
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
    await registration.update();
}

$('version').textContent = typeof kVersion === 'string' ? kVersion : '';
if (typeof WebAssembly !== 'object') {
    say('This browser cannot run WebAssembly, which orbsum needs. A current Chrome, Edge, ' +
        'Firefox or Safari can; so can the orbsum program on your computer.');
    for (const control of [$('catalog'), $('example')])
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
        keepOffline().catch(() => {});
}
