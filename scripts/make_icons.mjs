// SPDX-License-Identifier: MIT
// Draws the page's app icons, web/icon-192.png and web/icon-512.png, from
// the figure of web/favicon.svg (the Earth, an orbit around it and a
// satellite) on a light rounded square, with no library: each pixel is
// the mean of 4 x 4 samples, and the PNG is written with Node's zlib. The
// same Node gives the same bytes; the icons are committed as made here.
//     node scripts/make_icons.mjs web
import {writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {deflateSync} from 'node:zlib';

const [outDir] = process.argv.slice(2);

// favicon.svg's figure, in its units (a 32 x 32 box), front to back.
const kEarth = {
    x: 16,
    y: 16,
    r: 7,
    colour: [0x2f, 0x6f, 0x8f]
};
const kOrbit = {
    x: 16,
    y: 16,
    rx: 14,
    ry: 6,
    width: 2.5,
    turn: -30,
    colour: [0x2f, 0x6f, 0x3e]
};
const kSatellite = {
    x: 27.5,
    y: 9.5,
    r: 2.5,
    colour: [0xc0, 0x39, 0x2b]
};
const kBackground = [0xfd, 0xfd, 0xfb];
const kCornerShare = 0.2;   // the square's corner radius, of its side
const kFigureShare = 0.84;  // of the side the figure's box takes
const kSamples = 4;         // a side, per pixel

// The colour at a point of the figure's box, or null outside every shape.
function figureAt(x, y)
{
    if (Math.hypot(x - kSatellite.x, y - kSatellite.y) <= kSatellite.r)
        return kSatellite.colour;
    // The orbit's stroke: between the ellipses half a width inside and
    // outside it, in the orbit's own turned axes.
    const turn = (-kOrbit.turn * Math.PI) / 180;
    const dx = x - kOrbit.x;
    const dy = y - kOrbit.y;
    const u = dx * Math.cos(turn) - dy * Math.sin(turn);
    const v = dx * Math.sin(turn) + dy * Math.cos(turn);
    const inside = (grow) => (u / (kOrbit.rx + grow)) ** 2 + (v / (kOrbit.ry + grow)) ** 2 <= 1;
    if (inside(kOrbit.width / 2) && !inside(-kOrbit.width / 2))
        return kOrbit.colour;
    if (Math.hypot(x - kEarth.x, y - kEarth.y) <= kEarth.r)
        return kEarth.colour;
    return null;
}

// The colour at a point of the icon, side `size`: [r, g, b, a].
function iconAt(x, y, size)
{
    const corner = size * kCornerShare;
    const cx = Math.min(Math.max(x, corner), size - corner);
    const cy = Math.min(Math.max(y, corner), size - corner);
    if (Math.hypot(x - cx, y - cy) > corner)
        return [0, 0, 0, 0];
    const scale = (size * kFigureShare) / 32;
    const offset = (size * (1 - kFigureShare)) / 2;
    const colour = figureAt((x - offset) / scale, (y - offset) / scale) ?? kBackground;
    return [...colour, 255];
}

function pixels(size)
{
    const rows = Buffer.alloc(size * (1 + 4 * size));  // each row: filter byte 0, then RGBA
    for (let y = 0; y < size; ++y) {
        for (let x = 0; x < size; ++x) {
            const sum = [0, 0, 0, 0];
            for (let sy = 0; sy < kSamples; ++sy) {
                for (let sx = 0; sx < kSamples; ++sx) {
                    const c = iconAt(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples, size);
                    // Colours weighted by their cover, so that edges blend.
                    for (let i = 0; i < 3; ++i)
                        sum[i] += c[i] * c[3];
                    sum[3] += c[3];
                }
            }
            const at = y * (1 + 4 * size) + 1 + 4 * x;
            for (let i = 0; i < 3; ++i)
                rows[at + i] = sum[3] === 0 ? 0 : Math.round(sum[i] / sum[3]);
            rows[at + 3] = Math.round(sum[3] / (kSamples * kSamples));
        }
    }
    return rows;
}

// CRC-32 of PNG chunks (ISO 3309, polynomial 0xedb88320).
const kCrcTable = Array.from({length: 256}, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k)
        c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
});
function crc32(bytes)
{
    let c = 0xffffffff;
    for (const b of bytes)
        c = kCrcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data)
{
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, crc]);
}

function png(size)
{
    const header = Buffer.alloc(13);
    header.writeUInt32BE(size, 0);
    header.writeUInt32BE(size, 4);
    header[8] = 8;  // bits per channel
    header[9] = 6;  // RGBA
    return Buffer.concat([
        Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
        chunk('IHDR', header),
        chunk('tEXt', Buffer.from('Comment\0SPDX-License-Identifier: MIT', 'latin1')),
        chunk('IDAT', deflateSync(pixels(size), {level: 9})),
        chunk('IEND', Buffer.alloc(0)),
    ]);
}

for (const size of [192, 512])
    writeFileSync(join(outDir, `icon-${size}.png`), png(size));
