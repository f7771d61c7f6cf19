// SPDX-License-Identifier: MIT
// What the page keeps of each record of a report, for finding records and
// for the chart: where the record's block begins in the report, its name
// and catalog id as the report writes them, and, of a whole block, the
// orbit's class and its place on the perigee-apogee grid. ReportSink hands
// over each record's block once the next one has begun (or the report has
// ended). A record costs three numbers of 8 bytes and its name and id with
// a line feed each: for names of 24 characters, about 56 bytes, so a
// million records about 56 MB (the arrays grow by doubling).

const kHeaderBytes = 11;  // "Satellite: "
const kIdLabel = new TextEncoder().encode('Catalog id ');
// A whole block ends "Apogee height: A km\r\nPerigee height: P km\r\n\r\n",
// the numbers right-aligned in at least ten columns.
const kBlockEnd = new TextEncoder().encode(' km\r\n\r\n');
const kPerigeeLabel = new TextEncoder().encode('Perigee height:');
const kApogeeLabel = new TextEncoder().encode('Apogee height:');

// Names and ids beyond this many bytes are not kept: the search then
// covers the records before (about 2,000,000 records of usual names).
const kIndexBytesAtMost = 64 * 1024 * 1024;
const kUsualNameBytes = 25;  // 24 characters and the line feed
const kMatchesAtMost = 50;   // matches listed; all are counted

// The orbit classes, in the chart's order, each with the test its sizes
// pass. Heights are above kEarthRadiusKm, in km.
const kEarthRadiusKm = 6378.16;  // the radius the report's heights are measured above
const kGeosynchronousKm = 35786;
export const kOrbitClasses = [
    {name: 'low', rule: 'apogee below 2,000 km'},
    {name: 'medium', rule: 'apogee from 2,000 km up to the geosynchronous band'},
    {name: 'geosynchronous', rule: 'perigee and apogee within 500 km of 35,786 km'},
    {name: 'highly elliptical', rule: 'eccentricity 0.25 or more'},
    {name: 'other', rule: 'above the geosynchronous band, or a height below zero'},
];

// The index in kOrbitClasses of an orbit of these heights.
export function orbitClass(apogee, perigee)
{
    if (!(apogee >= 0 && perigee >= 0))  // NaN too
        return 4;
    const eccentricity = (apogee - perigee) / (apogee + perigee + 2 * kEarthRadiusKm);
    if (eccentricity >= 0.25)
        return 3;
    if (apogee < 2000)
        return 0;
    if (perigee >= kGeosynchronousKm - 500 && apogee <= kGeosynchronousKm + 500)
        return 2;
    return apogee < kGeosynchronousKm - 500 ? 1 : 4;
}

// The perigee-apogee grid: kGridCells cells a side, kCellsPerDecade to
// a power of ten, from 10^kGridLowest km; heights below it (zero and
// negative ones too) fall into the first cell, heights above the top into
// the last.
export const kGridLowest = 2;  // 100 km
export const kCellsPerDecade = 16;
export const kGridCells = 4 * kCellsPerDecade;  // up to 1,000,000 km
function cellOf(height)
{
    const cell = Math.floor((Math.log10(height) - kGridLowest) * kCellsPerDecade);
    return cell >= 0 ? Math.min(cell, kGridCells - 1) : 0;  // NaN of a negative height: 0
}

// A growing array of bytes, doubling as it fills. (Numbers have a class
// of their own: one class over several kinds of array would make every
// access to them slow.)
class GrowingBytes {
    constructor(length)
    {
        this.values = new Uint8Array(length);
        this.length = 0;
    }

    // Appends bytes[from, to) and a line feed.
    pushLine(bytes, from, to)
    {
        if (this.length + to - from + 1 > this.values.length)
            this.values = wider(this.values, this.length, to - from + 1);
        const values = this.values;
        let at = this.length;
        for (let i = from; i < to; ++i)
            values[at++] = bytes[i];
        values[at++] = 10;
        this.length = at;
    }

    get used() { return this.values.subarray(0, this.length); }
}

// A growing array of numbers (of 2^53 at most), doubling as it fills.
class GrowingNumbers {
    constructor(length)
    {
        this.values = new Float64Array(length);
        this.length = 0;
    }

    push(value)
    {
        if (this.length === this.values.length)
            this.values = wider(this.values, this.length, 1);
        this.values[this.length++] = value;
    }
}

// A copy of values[0, length) in an array of the same kind with room for
// `more` behind them, at least twice as long.
function wider(values, length, more)
{
    const copy = new values.constructor(Math.max(2 * values.length, length + more));
    copy.set(values.subarray(0, length));
    return copy;
}

// Where `label` stands in bytes[from, to) at the earliest, or -1.
function find(bytes, label, from, to)
{
    for (let at = from; at + label.length <= to; ++at) {
        let k = 0;
        while (k < label.length && bytes[at + k] === label[k])
            ++k;
        if (k === label.length)
            return at;
    }
    return -1;
}

function endsWith(bytes, label, end)
{
    if (end < label.length)
        return false;
    for (let k = 0; k < label.length; ++k) {
        if (bytes[end - label.length + k] !== label[k])
            return false;
    }
    return true;
}

// The end of the line that starts at `from`: its CR, or `to`.
function lineEnd(bytes, from, to)
{
    let at = from;
    while (at < to && bytes[at] !== 13 && bytes[at] !== 10)
        ++at;
    return at;
}

// The number written in bytes[from, to): blanks, a sign, digits, a point
// and digits, or the exponent form of 10^18 and up; NaN for anything else.
function numberIn(bytes, from, to)
{
    let at = from;
    while (at < to && bytes[at] === 32)
        ++at;
    const negative = bytes[at] === 45;  // '-'
    if (negative)
        ++at;
    let value = 0;
    let scale = 0;  // digits behind the point
    let digits = 0;
    for (; at < to; ++at) {
        const c = bytes[at];
        if (c >= 48 && c <= 57) {
            value = value * 10 + (c - 48);
            ++digits;
            if (scale > 0)
                scale *= 10;
        } else if (c === 46 && scale === 0) {  // '.'
            scale = 1;
        } else {
            break;
        }
    }
    if (at < to || digits === 0)  // an exponent, or not a number
        return Number(String.fromCharCode(...bytes.subarray(from, to)));
    const size = scale > 0 ? value / scale : value;
    return negative ? -size : size;
}

// The height in the ten columns from `from` on, as "%10.4f" writes one
// below 100,000 km: blanks, a minus sign, digits, a point and four digits;
// NaN for any other shape (numberIn reads those).
function tenColumns(bytes, from)
{
    const point = from + 5;
    let at = from;
    while (at < point && bytes[at] === 32)
        ++at;
    const negative = bytes[at] === 45;  // '-'
    if (negative)
        ++at;
    let whole = 0;
    for (; at < point; ++at) {
        const digit = bytes[at] - 48;
        if (digit < 0 || digit > 9)
            return NaN;
        whole = whole * 10 + digit;
    }
    if (bytes[point] !== 46)  // '.'
        return NaN;
    let fraction = 0;
    for (at = point + 1; at < point + 5; ++at) {
        const digit = bytes[at] - 48;
        if (digit < 0 || digit > 9)
            return NaN;
        fraction = fraction * 10 + digit;
    }
    const height = whole + fraction / 10000;
    return negative ? -height : height;
}

// The number of the "LABEL: N km" line that ends at `end` (its CR), or
// NaN; `found.start` is set to where the line starts.
function sizeBefore(bytes, end, label, found)
{
    let colon = end - 1;
    while (colon >= 0 && bytes[colon] !== 58 && end - colon < 40)  // ':'
        --colon;
    const start = colon + 1 - label.length;
    if (start < 0 || !endsWith(bytes, label, colon + 1))
        return NaN;
    found.start = start;
    return numberIn(bytes, colon + 1, end);
}

// The index of the last of the ascending `values` that is at most `value`
// (values[0] is).
function lastAtOrBefore(values, value)
{
    let low = 0;
    let high = values.length - 1;
    while (low < high) {
        const middle = (low + high + 1) >> 1;
        if (values[middle] <= value)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

export class ReportIndex {
    // `expected`: about how many records the report will have, so that the
    // arrays are made large enough at once (copying them as they grow
    // costs the run's last batch some milliseconds), within what is kept.
    constructor(expected = 0)
    {
        const records = Math.max(1024, Math.min(expected, kIndexBytesAtMost / kUsualNameBytes));
        this.starts = new GrowingNumbers(records);    // each record's first byte in the report
        this.nameEnds = new GrowingNumbers(records);  // each record's name's end in `names`
        this.names = new GrowingBytes(records * kUsualNameBytes);  // UTF-8, a line feed behind each
        this.ids = new GrowingBytes(records * 6);                  // likewise
        this.idEnds = new GrowingNumbers(records);
        this.records = 0;  // records seen, kept or not
        this.classes = new Uint32Array(kOrbitClasses.length);
        this.grid =
            new Uint32Array(kGridCells * kGridCells);  // apogee cell * kGridCells + perigee cell
        this.withoutSizes = 0;                         // records whose block ends before its sizes
        this.lower = null;  // made for the first search: see searchText()
    }

    get kept() { return this.starts.length; }

    // Takes the record whose report is bytes[from, to), `start` its place
    // in the report. The block begins with "Satellite: ".
    add(bytes, from, to, start)
    {
        ++this.records;
        this.addSizes(bytes, from, to);
        if (this.names.length + this.ids.length >= kIndexBytesAtMost)
            return;
        // The name ends with its line; a name line with no line end (of 80
        // characters, or one cut by a zero byte) runs straight into
        // "Catalog id ", which then stands on the header's line.
        const nameFrom = from + kHeaderBytes;
        const headerEnd = lineEnd(bytes, nameFrom, to);
        const next = headerEnd + 2;
        let nameTo = headerEnd;
        let idFrom = -1;
        if (find(bytes, kIdLabel, next, Math.min(to, next + kIdLabel.length)) === next) {
            idFrom = next + kIdLabel.length;
        } else {
            for (let at = find(bytes, kIdLabel, nameFrom, headerEnd); at >= 0;
                 at = find(bytes, kIdLabel, at + 1, headerEnd)) {
                nameTo = at;
                idFrom = at + kIdLabel.length;
            }
        }
        this.starts.push(start);
        this.names.pushLine(bytes, nameFrom, nameTo);
        this.nameEnds.push(this.names.length - 1);
        if (idFrom < 0)
            this.ids.pushLine(bytes, 0, 0);  // a block cut short before its id: none
        else
            this.ids.pushLine(bytes, idFrom, lineEnd(bytes, idFrom, to));
        this.idEnds.push(this.ids.length - 1);
        this.lower = null;
    }

    // The chart's counts: from the two heights at the end of a whole block.
    // Heights below 100,000 km stand in their least width, ten columns,
    // at fixed places from the block's end: those are read there, any
    // other by looking for their labels.
    addSizes(bytes, from, to)
    {
        let perigee = NaN;
        let apogee = NaN;
        if (to - from > 50 && bytes[to - 19] === 58 && bytes[to - 18] === 32 &&
            bytes[to - 50] === 58 && bytes[to - 49] === 32 && endsWith(bytes, kBlockEnd, to)) {
            perigee = tenColumns(bytes, to - 17);  // "Perigee height: " PPPPP.PPPP " km"
            apogee = tenColumns(bytes, to - 48);   // "Apogee height: " AAAAA.AAAA " km\r\n"
        }
        if ((Number.isNaN(perigee) || Number.isNaN(apogee)) && endsWith(bytes, kBlockEnd, to)) {
            const found = {start: 0};
            perigee = sizeBefore(bytes, to - kBlockEnd.length, kPerigeeLabel, found);
            if (!Number.isNaN(perigee) && found.start - 5 >= from)  // " km\r\n"
                apogee = sizeBefore(bytes, found.start - 5, kApogeeLabel, found);
        }
        if (Number.isNaN(apogee) || Number.isNaN(perigee)) {
            ++this.withoutSizes;
            return;
        }
        ++this.classes[orbitClass(apogee, perigee)];
        ++this.grid[cellOf(apogee) * kGridCells + cellOf(perigee)];
    }

    chart() { return {classes: this.classes, grid: this.grid, withoutSizes: this.withoutSizes}; }

    // The kept names, lower case, each line one record's; and the ids with
    // their leading zeros dropped, a line feed in front of each: made once.
    searchText()
    {
        if (this.lower !== null)
            return this.lower;
        const decoder = new TextDecoder();
        const names = decoder.decode(this.names.used).toLowerCase();
        const lineStarts = new Uint32Array(this.kept);
        for (let record = 1, at = names.indexOf('\n'); record < this.kept;
             at = names.indexOf('\n', at + 1))
            lineStarts[record++] = at + 1;
        const ids = `\n${decoder.decode(this.ids.used).replace(/^0+(?=.)/gm, '')}`;
        const idLines = new Uint32Array(this.kept);
        for (let record = 0, at = 0; record < this.kept; at = ids.indexOf('\n', at + 1))
            idLines[record++] = at;
        this.lower = {names, lineStarts, ids, idLines};
        return this.lower;
    }

    // The records whose name holds `query` (any case), or whose catalog id
    // is `query` (leading zeros aside), in the report's order: how many
    // there are, and the first kMatchesAtMost of them, numbered from 1.
    find(query)
    {
        const wanted = query.trim().toLowerCase();
        if (wanted === '' || this.kept === 0)
            return {total: 0, matches: [], searched: this.kept, records: this.records};
        const {names, lineStarts, ids, idLines} = this.searchText();
        const found = new Set();
        for (let at = names.indexOf(wanted); at >= 0;) {
            const record = lastAtOrBefore(lineStarts, at);  // the line `at` stands in
            found.add(record);
            at =
                record + 1 < lineStarts.length ? names.indexOf(wanted, lineStarts[record + 1]) : -1;
        }
        if (!wanted.includes('\n')) {
            const id = `\n${wanted.replace(/^0+(?=.)/, '')}\n`;
            for (let at = ids.indexOf(id); at >= 0; at = ids.indexOf(id, at + 1)) {
                found.add(lastAtOrBefore(idLines, at));
            }
        }
        const records = [...found].sort((a, b) => a - b);
        return {
            total: records.length,
            matches: records.slice(0, kMatchesAtMost).map((record) => this.entry(record)),
            searched: this.kept,
            records: this.records,
        };
    }

    // Record `record` (from 0): its number, name, id and place in the report.
    entry(record)
    {
        const decoder = new TextDecoder();
        const line = (growing, ends) => growing.values.subarray(
            record === 0 ? 0 : ends.values[record - 1] + 1, ends.values[record]);
        return {
            number: record + 1,
            name: decoder.decode(line(this.names, this.nameEnds)),
            id: decoder.decode(line(this.ids, this.idEnds)),
            start: this.starts.values[record],
            end: record + 1 < this.kept ? this.starts.values[record + 1] : null,
        };
    }
}
