// SPDX-License-Identifier: MIT
// The page: loads orbsum.wasm once, runs it on the file the user picks or
// drops, shows the report, orbsum's message and exit status, and offers the
// report for download under the input's name with .rpt. The file is read
// and the report made in this page; nothing is sent anywhere.
import {run} from './wasi.js';

const kShownAtMost = 8 * 1024 * 1024;  // characters of a report shown; the download has all

const $ = (id) => document.getElementById(id);

// catalog.tle gives catalog.rpt; a name with no extension gets one.
function reportName(inputName)
{
    const dot = inputName.lastIndexOf('.');
    return `${dot > 0 ? inputName.slice(0, dot) : inputName}.rpt`;
}

// The report's bytes as text: UTF-8 where they are that (names in it may
// be), else one character for each byte, so that no byte is lost or
// changed on the way to the screen. The encoding stays on the element.
function showBytes(element, bytes)
{
    const shown = bytes.subarray(0, kShownAtMost);
    try {
        element.textContent = new TextDecoder('utf-8', {fatal: true}).decode(shown);
        element.dataset.encoding = 'utf-8';
    } catch {
        let text = '';
        for (let at = 0; at < shown.length; at += 8192)
            text += String.fromCharCode(...shown.subarray(at, at + 8192));
        element.textContent = text;
        element.dataset.encoding = 'bytes';
    }
}

let downloadUrl = null;

function showResult(inputName, result)
{
    const report = result.files.get('/report.rpt') ?? new Uint8Array(0);
    const message = new TextDecoder().decode(new Uint8Array([...result.stdout, ...result.stderr]));
    $('title').textContent = inputName;
    const outcome = $('outcome');
    outcome.textContent = `Exit status ${result.status}: ${
        result.status === 0 ? 'the report was written'
                            : 'the run stopped'}, ${report.length} bytes of report.`;
    outcome.dataset.status = String(result.status);
    outcome.classList.toggle('failed', result.status !== 0);
    $('message').textContent = message;
    $('message').hidden = message === '';
    showBytes($('report'), report);
    $('shortened').hidden = report.length <= kShownAtMost;
    $('shortened').textContent =
        `The first ${kShownAtMost} bytes are shown; the download holds all ${report.length}.`;
    if (downloadUrl !== null)
        URL.revokeObjectURL(downloadUrl);
    downloadUrl = URL.createObjectURL(new Blob([report], {type: 'application/octet-stream'}));
    const link = $('download');
    link.href = downloadUrl;
    link.download = reportName(inputName);
    link.textContent = `Download ${reportName(inputName)}`;
    $('result').hidden = false;
}

async function runOn(module, file)
{
    $('state').textContent = `Reading ${file.name}…`;
    const input = new Uint8Array(await file.arrayBuffer());
    const result =
        run(module, ['orbsum', '/input.tle', '/report.rpt'], new Map([['/input.tle', input]]));
    showResult(file.name, result);
    $('state').textContent = 'Choose or drop another file to run orbsum again.';
    document.body.dataset.runs = String(Number(document.body.dataset.runs ?? '0') + 1);
}

async function start()
{
    const response = await fetch('orbsum.wasm');
    if (!response.ok)
        throw new Error(`orbsum.wasm: ${response.status} ${response.statusText}`);
    const module = await WebAssembly.compile(await response.arrayBuffer());
    const picker = $('catalog');
    picker.addEventListener('change', () => {
        if (picker.files.length > 0)
            runOn(module, picker.files[0]);
    });
    const drop = $('drop');
    drop.addEventListener('dragover', (event) => {
        event.preventDefault();
        drop.classList.add('over');
    });
    drop.addEventListener('dragleave', () => drop.classList.remove('over'));
    drop.addEventListener('drop', (event) => {
        event.preventDefault();
        drop.classList.remove('over');
        if (event.dataTransfer.files.length > 0)
            runOn(module, event.dataTransfer.files[0]);
    });
    $('state').textContent = 'Ready: choose or drop a catalog file.';
    document.body.dataset.ready = 'yes';
}

// Kept for use with no network, where the page is served over http(s).
if ('serviceWorker' in navigator && location.protocol.startsWith('http'))
    navigator.serviceWorker.register('offline.js').catch(() => {});

start().catch(
    (error) => { $('state').textContent = `orbsum could not be loaded: ${error.message}`; });
