// SPDX-License-Identifier: MIT
// Where the report goes as orbsum writes it: a sink for wasi.js that
// copies the bytes into a batch and hands each full batch to a Blob (which
// keeps a copy of its own, away from this worker's memory): the report is
// never held here whole, and one Blob of those Blobs is the report. On
// the way it counts the records, and keeps the first records for the
// preview and the last bytes for the name of the record a failed run
// stopped in.
//
// Every record's report begins with its header line, "Satellite: " and
// the name line, at the start of a line: the block before it ends with
// an empty line. So a header is "Satellite: " at the start of the report
// or right behind a line feed; nothing else in a report begins a line so.

const kHeader = new TextEncoder().encode('\nSatellite: ');
// The fewest bytes from one header to the next: the sixteen lines' labels
// and units, each field at its least width ("%s" none, "%3s" 3, "%12.8lf"
// 12, ...), the line ends as CR LF and the empty line, and a header with
// no name and no line end: 11+13+17+16+25+30+31+26+36+32+35+31+25+31+30+33.
// The search for the next header starts that far behind the last one.
const kShortestRecordBytes = 422;
const kBatchBytes = 16 * 1024 * 1024;  // copied from the module, then to a Blob at once
const kTailBytes =
    1024;  // a failed record's lines: its header (at most 80 characters of name) and two short ones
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

export class ReportSink {
    constructor()
    {
        this.size = 0;
        this.parts = [];  // Blobs of kBatchBytes each, in the report's order
        this.batch = new Uint8Array(kBatchBytes);
        this.batchLength = 0;
        this.batchStart = 0;  // where the batch stands in the report
        this.records = 0;
        this.nextSearch = -1;  // where the next header's line feed may stand at the earliest
        // The last bytes written, one fewer than a header: at first a line
        // feed in front of the report (at -1), so that its first header is
        // found as every other.
        this.seam = kHeader.subarray(0, 1);
        this.preview = null;
        this.previewEnd = -1;  // where the record behind the preview begins, once known
        // The last kTailBytes in front of the batch, the line feed in front
        // of the report among them while it is shorter.
        this.before = this.seam;
    }

    // A copy of `bytes` (a view of the module's memory) joins the report.
    // The records are counted here, while the bytes are in the processor's
    // cache: a search through the whole batch later waits on memory at
    // every record (a million records: 240 ms of counting against 120 ms,
    // in Chromium on the build machine).
    write(bytes)
    {
        this.countRecords(bytes);
        for (let at = 0; at < bytes.length;) {
            const taken = Math.min(bytes.length - at, kBatchBytes - this.batchLength);
            this.batch.set(bytes.subarray(at, at + taken), this.batchLength);
            this.batchLength += taken;
            at += taken;
            if (this.batchLength === kBatchBytes)
                this.endBatch();
        }
        this.size += bytes.length;
    }

    endBatch()
    {
        const bytes = this.batch.subarray(0, this.batchLength);
        // The preview lies in the first batch: 200 records are far less.
        if (this.preview === null)
            this.preview =
                bytes.slice(0, this.previewEnd < 0 ? kPreviewBytesAtMost : this.previewEnd);
        this.parts.push(new Blob([bytes]));  // a copy: the batch is free again at once
        this.before =
            (bytes.length >= kTailBytes ? bytes : joined(this.before, bytes)).slice(-kTailBytes);
        this.batchStart += bytes.length;
        this.batchLength = 0;
    }

    // Counts the headers whose "Satellite: " begins in `bytes`, the one
    // whose line feed ends the bytes before them included.
    countRecords(bytes)
    {
        // `at`: where the header's line feed stands in the report.
        const counted = (at) => {
            if (++this.records === kPreviewRecords + 1)
                this.previewEnd = at + 1;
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

    // The whole report, with what the page shows of it: how many records
    // it has, the first ones as texts, and the name line of the last one
    // begun (a failed run stopped in it), decoded as UTF-8.
    finish()
    {
        this.endBatch();
        const decoder = new TextDecoder();
        const name = lastName(this.before);
        return {
            blob: new Blob(this.parts, {type: 'application/octet-stream'}),
            size: this.size,
            records: this.records,
            // A text per record: each a header and what follows it.
            preview: decoder.decode(this.preview).split(/(?<=\n)(?=Satellite: )/),
            previewRecords: Math.min(this.records, kPreviewRecords),
            lastName: name === null ? null : decoder.decode(name),
        };
    }
}
