// SPDX-License-Identifier: MIT
// What the start of an input looks like, so that the page can say when a
// file is not what orbsum reads (orbsum itself checks nothing and reports
// whatever the columns hold). One function decides: kindOf. A new kind of
// input the page learns to tell is one more test in it.
import {linesOf} from './input_lines.js';

export const kHeadBytes = 64 * 1024;  // how much of the input is looked at
const kRecordsLookedAt = 10;
const kNotTextShareAtMost = 0.25;

// 'omm' when orbsum reads the input as an OMM document (ommFormOf);
// 'tle' when more than half of the first records (at most kRecordsLookedAt of them)
// have element lines that begin "1 " and "2 "; 'binary' when more than a
// quarter of the characters are control characters (other than tab, line
// ends and Ctrl-Z) or bytes that are not UTF-8; 'other' for any other text;
// 'empty' for no bytes at all. `head` is the input's first bytes, at most
// kHeadBytes of them.
export function kindOf(head)
{
    if (head.length === 0)
        return 'empty';
    if (ommFormOf(head) !== null)
        return 'omm';
    if (notTextShare(head) > kNotTextShareAtMost)
        return 'binary';
    return looksLikeElementSets(head) ? 'tle' : 'other';
}

function notTextShare(head)
{
    // A character cut by the end of the head is not counted against it.
    const text = new TextDecoder().decode(head, {stream: true});
    let notText = 0;
    for (let i = 0; i < text.length; ++i) {
        const c = text.charCodeAt(i);
        if (c === 0xfffd || (c < 32 && c !== 9 && c !== 10 && c !== 13 && c !== 26) || c === 127)
            ++notText;
    }
    return notText / Math.max(1, text.length);
}

// A record is judged by the element lines it has: a file cut short after
// element line 1 is still element sets.
function looksLikeElementSets(head)
{
    const lines = linesOf(head, 3 * kRecordsLookedAt);
    const startsWith = (line, digit) => line[0] === digit && line[1] === 32;
    let records = 0;
    let usual = 0;
    for (let first = 0; first + 1 < lines.length; first += 3) {
        ++records;
        const second = lines[first + 2];
        if (startsWith(lines[first + 1], 49) && (second === undefined || startsWith(second, 50)))
            ++usual;  // "1 " and "2 "
    }
    return 2 * usual > records;
}

// The form orbsum reads an input in when it is an OMM document ('xml',
// 'json', 'kvn' or 'csv'), or null for the three-line form, by the rule
// it decides by (tool/omm_form.cpp, inputFormOf), from the same first
// kFormBytes: behind a UTF-8 byte-order mark and blank space, "<?xml",
// "<ndm" or "<omm" is XML; "[" then "{", or "{" then a quote, blank
// space between allowed, is JSON; "CCSDS_OMM_VERS" is KVN; a first line
// of comma-separated names, quoted or not, among them NORAD_CAT_ID, EPOCH
// and MEAN_MOTION, is CSV. The text ends in front of a Ctrl-Z.
const kFormBytes = 4096;
const kBlankSpace = [32, 9, 13, 10];
const codesOf = (text) => Array.from(text, (c) => c.charCodeAt(0));
export function ommFormOf(head)
{
    const seen = head.subarray(0, kFormBytes);
    const ctrlZ = seen.indexOf(26);
    // Whether no byte of the text follows the bytes seen.
    const textEnds = ctrlZ >= 0 || head.length < kFormBytes;
    const bytes = ctrlZ >= 0 ? seen.subarray(0, ctrlZ) : seen;
    const startsWith = (at, text) => codesOf(text).every((c, i) => bytes[at + i] === c);
    const pastBlankSpace = (at) => {
        while (at < bytes.length && kBlankSpace.includes(bytes[at]))
            ++at;
        return at;
    };
    const at = pastBlankSpace(startsWith(0, '\xef\xbb\xbf') ? 3 : 0);  // UTF-8's byte-order mark
    if (startsWith(at, '<?xml') || startsWith(at, '<ndm') || startsWith(at, '<omm'))
        return 'xml';
    if (bytes[at] === 0x5b || bytes[at] === 0x7b) {  // "[" or "{"
        const second = bytes[pastBlankSpace(at + 1)];
        if (second === (bytes[at] === 0x5b ? 0x7b : 0x22))  // "{" behind "[", a quote behind "{"
            return 'json';
    }
    if (startsWith(at, 'CCSDS_OMM_VERS'))
        return 'kvn';
    return isCsvHeader(bytes, at, textEnds) ? 'csv' : null;
}

// Whether the row of `bytes` from `at` on is a header of comma-separated
// names among which NORAD_CAT_ID, EPOCH and MEAN_MOTION stand, each as it
// is or in double quotes (a quoted name may hold a comma, or a quote
// written twice), and ends (a line feed, CR LF, or the text's end where
// `textEnds`) within the bytes.
function isCsvHeader(bytes, at, textEnds)
{
    const wanted = new Set(['NORAD_CAT_ID', 'EPOCH', 'MEAN_MOTION']);
    const end = bytes.length;
    for (;;) {
        let name = at;
        let nameEnd = at;
        if (bytes[at] === 0x22) {
            name = ++at;
            while (at < end && (bytes[at] !== 0x22 || (at + 1 < end && bytes[at + 1] === 0x22)))
                at += bytes[at] === 0x22 ? 2 : 1;
            if (at >= end)
                return false;  // the name goes on past the bytes seen
            nameEnd = at++;
        } else {
            while (at < end && bytes[at] !== 0x2c && bytes[at] !== 10 && bytes[at] !== 13)
                ++at;
            nameEnd = at;
        }
        // The names looked for are ASCII: any other byte makes them differ.
        wanted.delete(String.fromCharCode(...bytes.subarray(name, nameEnd)));
        if (bytes[at] === 0x2c) {
            ++at;
            continue;
        }
        if (bytes[at] === 10 || (bytes[at] === 13 && bytes[at + 1] === 10) ||
            (at === end && textEnds))
            return wanted.size === 0;
        return false;  // the bytes seen end first, or the row holds something else
    }
}
