// SPDX-License-Identifier: MIT
// What becomes of the report, batch by batch, in report_worker.js: each
// batch goes at once to a Blob (which keeps a copy of its own, away from
// this worker's memory; one Blob of those Blobs is the report) or, when
// the report goes straight to a file, to the file, and its records (found
// as orbsum wrote them: RecordStarts) are counted; the first records are
// kept for the preview and the last bytes for the records a failed run
// ended with. The index (ReportIndex, for the search and the chart) takes
// each record's block behind that, a step at a time (indexStep), so that
// the report is whole as soon as its last batch has come, whatever the
// index still has to do. The report is never held here whole: only the
// batches the index has not taken yet.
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
// Of records the index takes at one step: a batch that comes meanwhile
// waits for the step (one of 1 MiB kept it 6 to 9 ms).
const kStepBytes = 256 * 1024;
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

// Where the report's records begin, found as the report is written, a
// piece at a time in its order. run_worker.js finds them in each piece
// orbsum writes, while its bytes are still in the processor's cache, and
// hands them on with the batch. In each batch as the report worker got it
// the search waited on memory at every record, on the time that worker's
// Blobs need: for the 45 MB report of 100,000 records 20 to 29 ms there,
// 8 to 14 ms in the pieces just written (timed in Node, the search alone,
// its code warm; the first search of a new process, before its loop is
// machine code, took 29 to 47 ms in pieces of 1 MiB).
export class RecordStarts {
    constructor()
    {
        this.size = 0;         // the report's bytes taken
        this.nextSearch = -1;  // where the next header's line feed may stand at the earliest
        // The last bytes taken, one fewer than a header: at first a line
        // feed in front of the report (at -1), so that its first header is
        // found as every other.
        this.seam = kHeader.subarray(0, 1);
    }

    // The next `bytes` of the report: pushes on `starts` where each record
    // begins whose "Satellite: " begins in them (its place in the report),
    // the one whose line feed ends the bytes before them included.
    take(bytes, starts)
    {
        // `at`: where the header's line feed stands in the report.
        const found = (at) => {
            starts.push(at + 1);
            this.nextSearch = at + kShortestRecordBytes;
        };
        // The seam and the start of `bytes`: a header found there begins
        // in the seam, or is found below. Headers are far apart: one at
        // most begins in the seam.
        const seamStart = this.size - this.seam.length;
        const around = joined(this.seam, bytes.subarray(0, kHeader.length - 1));
        searchHeaders(around, Math.max(0, this.nextSearch - seamStart), (at) => {
            if (at < this.seam.length)
                found(seamStart + at);
            return around.length;
        });
        searchHeaders(bytes, Math.max(0, this.nextSearch - this.size), (at) => {
            found(this.size + at);
            return this.nextSearch - this.size;
        });
        this.seam =
            (bytes.length >= kHeader.length - 1 ? bytes : around).slice(-(kHeader.length - 1));
        this.size += bytes.length;
    }
}

export class ReportSink {
    // `file`: null for Blobs, or where each batch is written, as
    // write(bytes) (which takes the bytes as they are, in order);
    // `expected`: about how many records the report will have.
    constructor(file = null, expected = 0)
    {
        this.file = file;
        this.size = 0;
        this.parts = [];  // Blobs of a batch each, in the report's order
        this.records = 0;
        this.preview = null;
        this.previewEnd = -1;  // where the record behind the preview begins, once known
        // The last kTailBytes of the report, the line feed in front of it
        // among them while it is shorter.
        this.tail = kHeader.subarray(0, 1);
        this.ended = false;
        this.index = new ReportIndex(expected);
        // Where the records begin that the index has not taken yet, from
        // unindexed[taken] on, and the batches they lie in, {bytes, start}
        // (`start`: where the batch stands in the report), in order.
        this.unindexed = [];
        this.taken = 0;
        this.queued = [];
    }

    // The next batch of the report, `bytes`, which the sink may keep until
    // the index has taken its records, and `starts`, where the records
    // begin that begin in it (RecordStarts): counted, handed on, and queued
    // for the index.
    write(bytes, starts)
    {
        const start = this.size;
        for (const recordStart of starts) {
            if (++this.records === kPreviewRecords + 1)
                this.previewEnd = recordStart;
            this.unindexed.push(recordStart);
        }
        this.size += bytes.length;
        // The preview lies in the first batch: 200 records are far less.
        if (this.preview === null)
            this.preview =
                bytes.slice(0, this.previewEnd < 0 ? kPreviewBytesAtMost : this.previewEnd);
        this.tail =
            (bytes.length >= kTailBytes ? bytes : joined(this.tail, bytes)).slice(-kTailBytes);
        if (this.file === null)
            this.parts.push(new Blob([bytes]));
        else
            this.file.write(bytes);
        this.queued.push({bytes, start});
    }

    // Hands the index the records of about kStepBytes, in order: each
    // record whose block is whole (the next record has begun, or the
    // report has ended). Returns whether there may be more to take now;
    // once the report has ended and it returns false, every record is in
    // the index.
    indexStep()
    {
        const starts = this.unindexed;
        let taken = 0;
        for (; taken < kStepBytes && this.taken < starts.length; ++this.taken) {
            const start = starts[this.taken];
            const end = this.taken + 1 < starts.length ? starts[this.taken + 1]
                        : this.ended                   ? this.size
                                                       : -1;
            if (end < 0)
                break;
            this.indexRecord(start, end);
            taken += end - start;
        }
        if (this.taken > 65536) {  // now and then, not at every step: a copy of what is left
            this.unindexed = starts.slice(this.taken);
            this.taken = 0;
        }
        // The batches wholly before the next record go; with no record
        // begun, those before a header that the seam may hold the start of.
        const next = this.taken < this.unindexed.length ? this.unindexed[this.taken]
                     : this.ended                       ? Infinity
                                                        : this.size - kHeader.length;
        let done = 0;
        while (done < this.queued.length &&
               this.queued[done].start + this.queued[done].bytes.length <= next)
            ++done;
        if (done > 0)
            this.queued.splice(0, done);
        return taken >= kStepBytes;
    }

    // The record at report[start, end) to the index: from the batch it
    // begins in, or joined from the batches it spans. Records come in
    // order, so the batches before the one it begins in have no bytes the
    // index still needs.
    indexRecord(start, end)
    {
        let before = 0;
        while (this.queued[before].start + this.queued[before].bytes.length <= start)
            ++before;
        if (before > 0)
            this.queued.splice(0, before);
        const first = this.queued[0];
        if (end <= first.start + first.bytes.length) {
            this.index.add(first.bytes, start - first.start, end - first.start, start);
            return;
        }
        const block = new Uint8Array(end - start);
        for (const {bytes, start: at} of this.queued) {
            const from = Math.max(start, at);
            const to = Math.min(end, at + bytes.length);
            block.set(bytes.subarray(from - at, to - at), from - start);
            if (to === end)
                break;
        }
        this.index.add(block, 0, block.length, start);
    }

    // The end of the report: its last record's block is whole, for the
    // index too. Returns what the page shows of it: how many records it
    // has, the first ones as texts, the last ones (a failed run's) with the
    // number of the first of them and the name of the last, and, where the
    // report went to Blobs, the whole report as one Blob.
    finish()
    {
        this.ended = true;
        const last = recordTexts(this.tail).slice(-kLastRecords);
        const name = lastName(this.tail);
        return {
            blob: this.file === null ? new Blob(this.parts, {type: 'application/octet-stream'})
                                     : null,
            size: this.size,
            records: this.records,
            preview: recordTexts(this.preview ?? new Uint8Array(0)),
            previewRecords: Math.min(this.records, kPreviewRecords),
            last: {texts: last, first: this.records - last.length + 1},
            lastName: name === null ? null : new TextDecoder().decode(name),
        };
    }
}
