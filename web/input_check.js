// SPDX-License-Identifier: MIT
// What the start of an input looks like, so that the page can say when a
// file is not what orbsum reads (orbsum itself checks nothing and reports
// whatever the columns hold). One function decides: kindOf. A new kind of
// input the page learns to tell is one more test in it.
import {linesOf} from './input_lines.js';

export const kHeadBytes = 64 * 1024;  // how much of the input is looked at
const kRecordsLookedAt = 10;
const kNotTextShareAtMost = 0.25;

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
