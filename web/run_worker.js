// SPDX-License-Identifier: MIT
// One run of orbsum, in a worker of its own so that the page stays free.
// The page posts {module, file, port} (the compiled orbsum.wasm, the File
// to run, and null or, for a report that goes straight to a file, a
// MessagePort to write_worker.js) and gets back
//     {progress: bytes read, size}   at most every kProgressMs while it runs
//     {done: {status, stdout, stderr, kind, report, chart}}
//         orbsum's exit status and messages (on standard output and error),
//         what the input looks like (kindOf), the report as
//         ReportSink.finish() gives it, the chart's counts
//     {stoppedInput: {first, lines}}  after a failed run: the input lines
//         of the record it stopped in, `first` the number of the first
//     {failed: {name, message}}      when the file could not be read
// and, once the run is done, answers {search: text} with
//     {found: {query, total, matches, searched, records}} (ReportIndex.find)
// The input is read a slice at a time as orbsum asks for bytes, and the
// report goes to a ReportSink: neither is ever held whole. The page ends
// the worker when another run starts or this one is cancelled.
import {kHeadBytes, kindOf} from './input_check.js';
import {linesOf, lineStart} from './input_lines.js';
import {ReportSink} from './report.js';
import {run} from './wasi.js';

// A slice of the File read at once: each read costs some milliseconds
// whatever its size, and orbsum's own reads are much smaller.
const kSliceBytes = 64 * 1024 * 1024;
const kProgressMs = 100;

// The picked File, read a slice at a time with FileReaderSync. A File
// changed or removed since it was picked fails the read with
// NotReadableError (or NotFoundError), and so the run.
class FileInput {
    constructor(file, onRead)
    {
        this.file = file;
        this.size = file.size;
        this.onRead = onRead;
        this.reader = new FileReaderSync();
        this.slice = new Uint8Array(0);
        this.sliceStart = 0;
    }

    read(position, into)
    {
        if (position >= this.size)
            return 0;
        if (position < this.sliceStart || position >= this.sliceStart + this.slice.length) {
            const end = Math.min(this.size, position + kSliceBytes);
            this.slice =
                new Uint8Array(this.reader.readAsArrayBuffer(this.file.slice(position, end)));
            this.sliceStart = position;
        }
        const from = position - this.sliceStart;
        const copied = Math.min(into.length, this.slice.length - from);
        into.set(this.slice.subarray(from, from + copied));
        this.onRead(position + copied);
        return copied;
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

let index = null;  // the ReportIndex of the run, once it is done

function runOrbsum({module, file, port})
{
    let reported = -Infinity;
    const input = new FileInput(file, (read) => {
        const now = performance.now();
        if (now - reported >= kProgressMs) {
            reported = now;
            self.postMessage({progress: read, size: file.size});
        }
    });
    const kind = kindOf(bytesOf(file, 0, kHeadBytes));
    const report = new ReportSink(port);
    const stdout = new MessageSink();
    const stderr = new MessageSink();
    const status = run(module, {
        args: ['orbsum', '/input.tle', '/report.rpt'],
        files: new Map([['/input.tle', input], ['/report.rpt', report]]),
        stdout,
        stderr,
    });
    const finished = report.finish();
    port?.postMessage({end: finished.size});
    index = report.index;
    self.postMessage({
        done: {
            status,
            stdout: stdout.text,
            stderr: stderr.text,
            kind,
            report: finished,
            chart: index.chart()
        }
    });
    if (status !== 0 && finished.records > 0)
        self.postMessage({stoppedInput: recordLines(file, finished.records)});
}

self.onmessage = ({data}) => {
    if (data.search !== undefined) {
        self.postMessage({found: {query: data.search, ...index.find(data.search)}});
        return;
    }
    try {
        runOrbsum(data);
    } catch (error) {
        self.postMessage({failed: {name: error.name, message: error.message}});
    }
};
