// SPDX-License-Identifier: MIT
// One run of orbsum, in a worker of its own so that the page stays free.
// The page posts {module, file, port, staged}: the compiled orbsum.wasm,
// the File to run, the MessagePort to report_worker.js, which takes the
// report batch by batch as {batch: ArrayBuffer, length, starts} (where its
// records begin in the report, a Float64Array: RecordStarts) and then
// {end, staged}, and whether the report goes to a file the user chose.
// Such a report is written here too, batch by batch, to a file of the page's own
// storage (the origin private file system), whose writes need no wait:
// the run goes at the pace of the disk and holds no more than a batch.
// The report worker copies that file to the chosen one after the run
// (`staged`: its name). The page gets back
//     {progress: bytes read, size}   at most every kProgressMs while it runs
//     {done: {status, stdout, stderr, kind}}
//         orbsum's exit status and messages (on standard output and error),
//         and what the input looks like (kindOf)
//     {failed: {name, message}}      when the file could not be read
// and, once the run is done, answers {linesOf: record} with
//     {stoppedInput: {first, lines}}: the input lines of that record (from
//         1), as texts, `first` the number of the first of them
// The input is read a slice at a time as orbsum asks for bytes, and the
// report goes on batch by batch: neither is ever held whole here. The page
// ends the worker when it needs it no more.
import {kHeadBytes, kindOf} from './input_check.js';
import {linesOf, lineStart} from './input_lines.js';
import {RecordStarts} from './report.js';
import {run} from './wasi.js';

// A slice of the File read at once, and a batch of the report handed on
// at once: each read and each hand-over costs some milliseconds whatever
// its size, and orbsum's own reads and writes are of 1 MiB. For 1,000,000
// records (168 MB in), 16 MiB of each, 64 MiB slices with 16 MiB batches,
// and 64 MiB of each took the page 1.78, 1.60 and 1.57 s (medians of 5
// rounds, within the rounds' spread of one another), with a renderer peak
// of 442, 448 and 598 MB: the smallest hold the least. Measured with
// `node --experimental-websocket tests/page_figures.mjs 5 CATALOG
// build/wasi/web node,floor,page 16,64/16,64`.
const kSliceBytes = 16 * 1024 * 1024;
const kBatchBytes = 16 * 1024 * 1024;
const kProgressMs = 100;

// Batches ready to be written into. A new ArrayBuffer's memory comes from
// the system a page at a time as it is first written, on the run's own
// time: copying the 45 MB report of 100,000 records into new batches took
// the run 27 to 31 ms, into batches so readied 7 to 14 ms (the copying of
// the timeline of `node --experimental-websocket tests/page_figures.mjs 5
// CATALOG build/wasi/web timeline 16`, before the run also found the
// record starts in that time: RecordStarts). So this worker
// readies batches of kReadyBytes in all (their memory written once) while
// it waits for its run, enough for a report of about 70,000 records, and
// keeps each slice of the input the run has read past for a batch, as
// many at most.
const kReadyBytes = 32 * 1024 * 1024;
const kReadyBatches = Math.max(1, Math.floor(kReadyBytes / kBatchBytes));
const ready = Array.from({length: kReadyBatches}, () => new Uint8Array(kBatchBytes).fill(0));

function newBatch() { return ready.pop() ?? new Uint8Array(kBatchBytes); }

// A slice the run has read past, for a batch where it has a batch's size.
function readPast(slice)
{
    if (slice.byteLength === kBatchBytes && ready.length < kReadyBatches)
        ready.push(slice);
}

// The picked File, read a slice at a time with FileReaderSync. A File
// changed or removed since it was picked fails the read with
// NotReadableError (or NotFoundError), and so the run. The first slice's
// first kHeadBytes are kept (`head`) for what the input looks like, so
// that the run need not read them again.
class FileInput {
    constructor(file, onRead)
    {
        this.file = file;
        this.size = file.size;
        this.onRead = onRead;
        this.reader = new FileReaderSync();
        this.slice = new Uint8Array(0);
        this.sliceStart = 0;
        this.head = null;  // null until the slice at the file's start is read
    }

    read(position, into)
    {
        if (position >= this.size)
            return 0;
        if (position < this.sliceStart || position >= this.sliceStart + this.slice.length) {
            const end = Math.min(this.size, position + kSliceBytes);
            readPast(this.slice);
            this.slice =
                new Uint8Array(this.reader.readAsArrayBuffer(this.file.slice(position, end)));
            this.sliceStart = position;
            if (position === 0)
                this.head = this.slice.slice(0, kHeadBytes);
        }
        const from = position - this.sliceStart;
        const copied = Math.min(into.length, this.slice.length - from);
        into.set(this.slice.subarray(from, from + copied));
        this.onRead(position + copied);
        return copied;
    }
}

// The report as orbsum writes it, copied into batches of kBatchBytes, each
// full batch written to `staging` (null, or a FileSystemSyncAccessHandle)
// and sent on `port` (the buffer itself: another takes its place) with
// where the records begin that begin in it.
class BatchSink {
    constructor(port, staging)
    {
        this.port = port;
        this.staging = staging;
        this.sent = 0;  // bytes of the batches sent
        this.size = 0;
        this.batch = newBatch();
        this.length = 0;
        this.records = new RecordStarts();
        this.starts = [];  // of the batch's records
    }

    write(bytes)
    {
        for (let at = 0; at < bytes.length;) {
            const taken = Math.min(bytes.length - at, kBatchBytes - this.length);
            const piece = bytes.subarray(at, at + taken);
            this.records.take(piece, this.starts);
            this.batch.set(piece, this.length);
            this.length += taken;
            at += taken;
            if (this.length === kBatchBytes)
                this.send(true);
        }
        this.size += bytes.length;
    }

    send(more)
    {
        this.staging?.write(this.batch.subarray(0, this.length), {at: this.sent});
        this.sent += this.length;
        const starts = Float64Array.from(this.starts);
        this.port.postMessage({batch: this.batch.buffer, length: this.length, starts},
                              [this.batch.buffer, starts.buffer]);
        this.batch = more ? newBatch() : null;
        this.length = 0;
        this.starts = [];
    }

    end(staged)
    {
        this.send(false);
        this.staging?.close();
        this.port.postMessage({end: this.size, staged});
    }
}

// Bytes [position, position + length) of `file`, fewer at its end.
function bytesOf(file, position, length)
{
    const end = Math.min(file.size, position + length);
    return new Uint8Array(new FileReaderSync().readAsArrayBuffer(file.slice(position, end)));
}

// The input lines of record `record` (from 1), as texts without their line
// ends, and the number of the first of them.
function recordLines(file, record)
{
    const first = 3 * (record - 1);
    const start =
        lineStart((position, length) => bytesOf(file, position, length), first, kSliceBytes);
    if (start < 0)
        return {first: first + 1, lines: []};
    // Three lines of at most 80 characters, and the CRs among them.
    const decoder = new TextDecoder();
    const lines = linesOf(bytesOf(file, start, 4096), 3);
    return {
        first: first + 1,
        lines: lines.map((line) => decoder.decode(line).replace(/\n$/, '')),
    };
}

// Standard output and error: orbsum's few messages.
class MessageSink {
    constructor()
    {
        this.size = 0;
        this.text = '';
        this.decoder = new TextDecoder();
    }

    write(bytes)
    {
        this.size += bytes.length;
        this.text += this.decoder.decode(bytes, {stream: true});
    }
}

let input = null;  // the File of the run, for the lines of the record it stopped in

// A new file of the page's own storage for a report on its way to the
// user's file: its name and a handle that writes it at once.
async function stagingFile()
{
    const name = `report-${crypto.randomUUID()}.rpt`;
    const handle =
        await (await navigator.storage.getDirectory()).getFileHandle(name, {create: true});
    return {name, access: await handle.createSyncAccessHandle()};
}

function runOrbsum({module, file, port}, staging)
{
    input = file;
    let reported = -Infinity;
    const fileInput = new FileInput(file, (read) => {
        const now = performance.now();
        if (now - reported >= kProgressMs) {
            reported = now;
            self.postMessage({progress: read, size: file.size});
        }
    });
    const report = new BatchSink(port, staging?.access ?? null);
    const stdout = new MessageSink();
    const stderr = new MessageSink();
    const status = run(module, {
        args: ['orbsum', '/input.tle', '/report.rpt'],
        files: new Map([['/input.tle', fileInput], ['/report.rpt', report]]),
        stdout,
        stderr,
    });
    report.end(staging?.name ?? null);
    ready.length = 0;  // this worker stays for the stopped record's lines: it holds no batch
    // After the run, from the bytes it read (a run that read none reads
    // them here): the report worker takes the last batch meanwhile.
    const kind = kindOf(fileInput.head ?? bytesOf(file, 0, kHeadBytes));
    self.postMessage({done: {status, stdout: stdout.text, stderr: stderr.text, kind}});
}

self.onmessage = async ({data}) => {
    if (data.linesOf !== undefined) {
        self.postMessage({stoppedInput: recordLines(input, data.linesOf)});
        return;
    }
    try {
        runOrbsum(data, data.staged ? await stagingFile() : null);
    } catch (error) {
        self.postMessage({failed: {name: error.name, message: error.message}});
    }
};
