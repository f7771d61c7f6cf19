// SPDX-License-Identifier: MIT
// The input's lines as orbsum reads them: every CR is dropped, the text
// ends at the first Ctrl-Z, and a line is the characters up to and
// including a line feed, but at most 80 of them (a longer line comes in
// pieces of 80). Record k (from 1) is lines 3k-2 to 3k: its name line and
// its two element lines.

const kLineFeed = 10;
const kCarriageReturn = 13;
const kCtrlZ = 26;
const kLineAtMost = 80;

// The first `count` lines of `bytes`, each a Uint8Array with its line feed
// but without CRs; fewer where the text ends.
export function linesOf(bytes, count)
{
    const lines = [];
    let line = [];
    for (let at = 0; at < bytes.length && lines.length < count; ++at) {
        const c = bytes[at];
        if (c === kCarriageReturn)
            continue;
        if (c === kCtrlZ)
            break;
        line.push(c);
        if (c === kLineFeed || line.length === kLineAtMost) {
            lines.push(Uint8Array.from(line));
            line = [];
        }
    }
    if (line.length > 0 && lines.length < count)
        lines.push(Uint8Array.from(line));
    return lines;
}

// Where line `wanted` (from 0) begins in the input, or -1 when the text
// ends before it. `read(position, length)` gives the input's bytes from
// `position` on (fewer at its end, none past it), a slice at a time.
// Lines of a line feed within 80 bytes are found by the browser's own
// search for the line feed; the rest byte by byte.
export function lineStart(read, wanted, sliceBytes)
{
    let line = 0;
    let stored = 0;  // characters of the line under way
    for (let position = 0; line < wanted;) {
        const slice = read(position, sliceBytes);
        if (slice.length === 0)
            return -1;
        const ctrlZ = slice.indexOf(kCtrlZ);
        const end = ctrlZ < 0 ? slice.length : ctrlZ;
        let at = 0;
        while (at < end && line < wanted) {
            const lineFeed = stored === 0 ? slice.indexOf(kLineFeed, at) : -1;
            if (lineFeed >= 0 && lineFeed < end && lineFeed - at < kLineAtMost) {
                at = lineFeed + 1;
                ++line;
                continue;
            }
            const c = slice[at++];
            if (c === kCarriageReturn)
                continue;
            if (++stored === kLineAtMost || c === kLineFeed) {
                stored = 0;
                ++line;
            }
        }
        if (line === wanted)
            return position + at;
        if (ctrlZ >= 0)
            return -1;
        position += slice.length;
    }
    return 0;
}
