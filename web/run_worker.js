// SPDX-License-Identifier: MIT
// One run of orbsum, in a worker of its own so that the page stays free.
// The page posts {module, file} (the compiled orbsum.wasm and the picked
// File) and gets back
//     {progress: bytes read, size}   at most every kProgressMs while it runs
//     {done: {status, message, report}}, report as ReportSink.finish() gives it
//     {failed: {name, message}}      when the file could not be read
// The input is read a slice at a time as orbsum asks for bytes, and the
// report goes to a ReportSink: neither is ever held whole. The page ends
// the worker when the run is over or cancelled.
import {ReportSink} from './report.js';
import {run} from './wasi.js';

// A slice of the File read at once: each read costs some milliseconds
// whatever its size, and orbsum's own reads are much smaller.
const kSliceBytes = 16 * 1024 * 1024;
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

self.onmessage = ({data: {module, file}}) => {
    let reported = -Infinity;
    const input = new FileInput(file, (read) => {
        const now = performance.now();
        if (now - reported >= kProgressMs) {
            reported = now;
            self.postMessage({progress: read, size: file.size});
        }
    });
    const report = new ReportSink();
    const messages = new MessageSink();
    try {
        const status = run(module, {
            args: ['orbsum', '/input.tle', '/report.rpt'],
            files: new Map([['/input.tle', input], ['/report.rpt', report]]),
            stdout: messages,
            stderr: messages,
        });
        self.postMessage({done: {status, message: messages.text, report: report.finish()}});
    } catch (error) {
        self.postMessage({failed: {name: error.name, message: error.message}});
    }
};
