// SPDX-License-Identifier: MIT
// What becomes of the report, batch by batch, in report_worker.js: each
// batch goes to a Blob (which keeps a copy of its own, away from this
// worker's memory; one Blob of those Blobs is the report) or, when the
// report goes straight to a file, to the file. The report is never held
// here whole. On the way the records are counted, each record's block
// goes to a ReportIndex (for the search and the chart), and the first
// records are kept for the preview and the last bytes for the records a
// failed run ended with.
//
// Every record's report begins with its header line, "Satellite: " and
// the name line, at the start of a line: the block before it ends with
// an empty line. So a header is "Satellite: " at the start of the report
// or right behind a line feed; nothing else in a report begins a line so.

import {ReportIndex} from './report_index.js';

const kHeader = new TextEncoder().encode('\nSatellite: ');
// The fewest bytes from a header's line feed to the next header's: the
// sixteen lines' labels and units, each field at its least width ("%s"
// none, "%3s" 3, "%12.8lf" 12, ...), the line ends as CR LF and the empty
// line, and the header line as "Satellite: " alone (a name line that
// begins with a zero byte gives no name and so no line end, and
// "Catalog id" follows on the same line):
// 11+13+17+16+25+30+31+26+36+32+35+31+25+31+30+33. The search for the
// next header starts that far behind the last one.
const kShortestRecordBytes = 422;
// The report's last bytes, kept for a failed run's last records: three
// blocks of at most about 800 bytes each (a name of 80 bytes, every
// number at its widest).
const kTailBytes = 4096;
const kLastRecords = 3;
const kStepBytes = 256 * 1024;  // well inside a processor's second-level cache
const kPreviewRecords = 200;
const kPreviewBytesAtMost = 4 * 1024 * 1024;  // far above 200 records: odd records are cut sooner

// Boyer-Moore-Horspool over the header: how far the search moves on when
// the byte under the header's last place is `b` and the header is not
// there.
const kShift = new Uint8Array(256).fill(kHeader.length);
for (let i = 0; i < kHeader.length - 1; ++i)
    kShift[kHeader[i]] = kHeader.length - 1 - i;

// Calls `found(at)` for each header in `bytes` from `from` on, `at` the
// index of its line feed; `found` returns where the search goes on.
function searchHeaders(bytes, from, found)
{
    const last = kHeader.length - 1;
    for (let at = from; at + last < bytes.length;) {
        let k = last;
        while (k >= 0 && bytes[at + k] === kHeader[k])
            --k;
        at = k < 0 ? found(at) : at + kShift[bytes[at + last]];
    }
}

// Reads one byte of each 64 (a cache line) of `bytes`, in order.
function touch(bytes)
{
    let sum = 0;
    for (let at = 0; at < bytes.length; at += 64)
        sum ^= bytes[at];
    return sum;
}

function joined(a, b)
{
    const both = new Uint8Array(a.length + b.length);
    both.set(a);
    both.set(b, a.length);
    return both;
}

// The name line of the last header in `end`, up to its line end, or null.
function lastName(end)
{
    let name = null;
    searchHeaders(end, 0, (at) => {
        name = end.subarray(at + kHeader.length);
        return at + 1;
    });
    if (name === null)
        return null;
    let length = 0;
    while (length < name.length && name[length] !== 13 && name[length] !== 10)
        ++length;
    return name.subarray(0, length);
}

// The texts of the records in `bytes`, each a header and what follows it,
// decoded as UTF-8; bytes before the first header are left out.
function recordTexts(bytes)
{
    const text = new TextDecoder().decode(bytes);
    const first = text.startsWith('Satellite: ') ? 0 : text.indexOf('\nSatellite: ') + 1;
    if (first === 0 && !text.startsWith('Satellite: '))
        return [];
    return text.slice(first).split(/(?<=\n)(?=Satellite: )/);
}

export class ReportSink {
    // `file`: null for Blobs, or where each batch is written, as
    // write(bytes) (which takes the bytes as they are, in order);
    // `expected`: about how many records the report will have.
    constructor(file = null, expected = 0)
    {
        this.file = file;
        this.size = 0;
        this.parts = [];                 // Blobs of a batch each, in the report's order
        this.batch = new Uint8Array(0);  // the last batch taken
        this.batchStart = 0;             // where it stands in the report
        this.records = 0;
        this.nextSearch = -1;  // where the next header's line feed may stand at the earliest
        // The last bytes taken, one fewer than a header: at first a line
        // feed in front of the report (at -1), so that its first header is
        // found as every other.
        this.seam = kHeader.subarray(0, 1);
        this.preview = null;
        this.previewEnd = -1;  // where the record behind the preview begins, once known
        // The last kTailBytes in front of the batch, the line feed in front
        // of the report among them while it is shorter.
        this.before = this.seam;
        this.index = new ReportIndex(expected);
        this.unindexed = [];  // where the records begin that the index has not taken yet
        this.touched = 0;     // what touch() read, kept so that its reads are not left out
    }

    // The next batch of the report, `bytes`, which the sink may keep: its
    // records are counted and indexed (each as soon as its block is whole),
    // then it is handed on. The batch comes from another thread's cache:
    // it is taken kStepBytes at a time, each step read through once in
    // order first (which the processor fetches ahead for), so that the
    // search and the index, which jump from record to record, find it in
    // the cache.
    write(bytes)
    {
        if (this.batch.length > 0)
            this.endBatch();
        this.batch = bytes;
        for (let at = 0; at < bytes.length; at += kStepBytes) {
            const step = bytes.subarray(at, at + kStepBytes);
            this.touched ^= touch(step);
            this.countRecords(step);
            this.size += step.length;
            this.indexRecords(this.size);
        }
    }

    // Hands the index each record whose block ends by `end`, and whose next
    // record has begun (or the report has ended there).
    indexRecords(end, last = false)
    {
        const starts = this.unindexed;
        let i = 0;
        for (; i + 1 < starts.length && starts[i + 1] <= end; ++i)
            this.indexRecord(starts[i], starts[i + 1]);
        if (last && i < starts.length)
            this.indexRecord(starts[i++], end);
        if (i > 0)
            this.unindexed = starts.slice(i);
    }

    // The record at report[start, end) to the index: from the batch, or
    // from the tail of the last batch and this one when it began there.
    indexRecord(start, end)
    {
        const from = start - this.batchStart;
        if (from >= 0) {
            this.index.add(this.batch, from, end - this.batchStart, start);
            return;
        }
        const block = joined(this.before.subarray(this.before.length + from),
                             this.batch.subarray(0, end - this.batchStart));
        this.index.add(block, 0, block.length, start);
    }

    // The batch handed on, its first records kept for the preview and its
    // last bytes for what follows.
    endBatch()
    {
        const bytes = this.batch;
        // The preview lies in the first batch: 200 records are far less.
        if (this.preview === null)
            this.preview =
                bytes.slice(0, this.previewEnd < 0 ? kPreviewBytesAtMost : this.previewEnd);
        this.before =
            (bytes.length >= kTailBytes ? bytes : joined(this.before, bytes)).slice(-kTailBytes);
        this.batchStart += bytes.length;
        this.batch = new Uint8Array(0);
        if (this.file === null)
            this.parts.push(new Blob([bytes]));
        else
            this.file.write(bytes);
    }

    // Counts the headers whose "Satellite: " begins in `bytes`, the one
    // whose line feed ends the bytes before them included.
    countRecords(bytes)
    {
        // `at`: where the header's line feed stands in the report.
        const counted = (at) => {
            if (++this.records === kPreviewRecords + 1)
                this.previewEnd = at + 1;
            this.unindexed.push(at + 1);
            this.nextSearch = at + kShortestRecordBytes;
        };
        // The seam and the start of `bytes`: a header found there begins
        // in the seam, or is found below. Headers are far apart: one at
        // most begins in the seam.
        const seamStart = this.size - this.seam.length;
        const around = joined(this.seam, bytes.subarray(0, kHeader.length - 1));
        searchHeaders(around, Math.max(0, this.nextSearch - seamStart), (at) => {
            if (at < this.seam.length)
                counted(seamStart + at);
            return around.length;
        });
        searchHeaders(bytes, Math.max(0, this.nextSearch - this.size), (at) => {
            counted(this.size + at);
            return this.nextSearch - this.size;
        });
        this.seam =
            (bytes.length >= kHeader.length - 1 ? bytes : around).slice(-(kHeader.length - 1));
    }

    // The end of the report: the last record indexed, the last batch
    // handed on. Returns what the page shows of it: how many records it
    // has, the first ones as texts, the last ones (a failed run's) with the
    // number of the first of them and the name of the last, and, where the
    // report went to Blobs, the whole report as one Blob.
    finish()
    {
        this.indexRecords(this.size, true);
        this.endBatch();
        const last = recordTexts(this.before).slice(-kLastRecords);
        const name = lastName(this.before);
        return {
            blob: this.file === null ? new Blob(this.parts, {type: 'application/octet-stream'})
                                     : null,
            size: this.size,
            records: this.records,
            preview: recordTexts(this.preview),
            previewRecords: Math.min(this.records, kPreviewRecords),
            last: {texts: last, first: this.records - last.length + 1},
            lastName: name === null ? null : new TextDecoder().decode(name),
        };
    }
}
