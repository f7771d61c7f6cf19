// SPDX-License-Identifier: MIT
// The picture of what a report holds, drawn on two canvases from the
// counts the worker's ReportIndex made: the records by orbit class, as
// bars, and perigee against apogee height on logarithmic scales, each
// cell of the grid as dark as the log of its count. Plain canvas calls:
// the figure is simple enough to need no library. The counts in words
// are its text alternative (chartText).
import {kCellsPerDecade, kGridCells, kGridLowest, kOrbitClasses} from './report_index.js';
import {plural} from './words.js';

const number = new Intl.NumberFormat('en');

// The chart's counts in words, one sentence for the classes and one for
// the records without sizes.
export function chartText({classes, withoutSizes})
{
    const sized = classes.reduce((sum, count) => sum + count, 0);
    const parts =
        kOrbitClasses.map(({name, rule}, i) => `${name} (${rule}) ${number.format(classes[i])}`);
    const text = sized === 0 ? 'No record has sizes to chart.'
                             : `Orbit classes of the ${plural(sized, 'record', 'records')} ` +
                                   `with sizes: ${parts.join(', ')}.`;
    if (withoutSizes === 0)
        return text;
    return `${text} ${plural(withoutSizes, 'record ends', 'records end')} before its sizes.`;
}

// The page's colours, as style.css sets them for the scheme in use.
function colours()
{
    const style = getComputedStyle(document.documentElement);
    const of = (name) => style.getPropertyValue(name).trim();
    return {text: of('--text'), muted: of('--muted'), line: of('--line'), ink: of('--calm')};
}

// A canvas of its laid-out width (in CSS pixels) and `height`, drawn at
// the screen's pixel density; returns its 2D context in CSS pixels.
function contextOf(canvas, height)
{
    const width = canvas.clientWidth || 300;
    const scale = window.devicePixelRatio || 1;
    canvas.width = Math.round(width * scale);
    canvas.height = Math.round(height * scale);
    canvas.style.height = `${height}px`;
    const context = canvas.getContext('2d');
    context.setTransform(scale, 0, 0, scale, 0, 0);
    context.font = '12px system-ui, sans-serif';
    context.textBaseline = 'middle';
    return {context, width, height};
}

function drawClasses(canvas, classes, colour)
{
    const rowHeight = 22;
    const {context, width} = contextOf(canvas, rowHeight * kOrbitClasses.length + 4);
    const most = Math.max(1, ...classes);
    const labelWidth = 110;
    const countWidth = 70;
    kOrbitClasses.forEach(({name}, i) => {
        const y = 2 + i * rowHeight;
        context.fillStyle = colour.text;
        context.textAlign = 'left';
        context.fillText(name, 0, y + rowHeight / 2);
        const bar = (width - labelWidth - countWidth) * (classes[i] / most);
        context.fillStyle = colour.ink;
        context.fillRect(labelWidth, y + 4, Math.max(classes[i] > 0 ? 1 : 0, bar), rowHeight - 8);
        context.fillStyle = colour.text;
        context.fillText(number.format(classes[i]), labelWidth + bar + 6, y + rowHeight / 2);
    });
}

function drawGrid(canvas, grid, colour)
{
    const margin = {left: 80, bottom: 34, top: 8, right: 24};
    const {context, width} = contextOf(canvas, 300);
    const side = Math.min(width - margin.left - margin.right, 300 - margin.top - margin.bottom);
    const cell = side / kGridCells;
    const left = margin.left;
    const top = margin.top;
    const most = Math.max(1, ...grid);
    // Cells: perigee to the right, apogee upwards.
    context.fillStyle = colour.ink;
    for (let apogee = 0; apogee < kGridCells; ++apogee) {
        for (let perigee = 0; perigee < kGridCells; ++perigee) {
            const count = grid[apogee * kGridCells + perigee];
            if (count === 0)
                continue;
            context.globalAlpha = 0.25 + 0.75 * (Math.log(1 + count) / Math.log(1 + most));
            context.fillRect(left + perigee * cell, top + side - (apogee + 1) * cell,
                             Math.max(cell, 1.5), Math.max(cell, 1.5));
        }
    }
    context.globalAlpha = 1;
    // The frame, the line where apogee and perigee are equal, and a tick
    // at each power of ten.
    context.strokeStyle = colour.line;
    context.strokeRect(left, top, side, side);
    context.beginPath();
    context.moveTo(left, top + side);
    context.lineTo(left + side, top);
    context.stroke();
    context.fillStyle = colour.muted;
    for (let decade = 0; decade <= kGridCells / kCellsPerDecade; ++decade) {
        const at = decade * kCellsPerDecade * cell;
        const label = number.format(10 ** (kGridLowest + decade));
        context.textAlign = 'center';
        context.fillText(label, left + at, top + side + 10);
        context.textAlign = 'right';
        context.fillText(label, left - 4, top + side - at);
    }
    context.fillStyle = colour.text;
    context.textAlign = 'center';
    context.fillText('perigee height, km', left + side / 2, top + side + 26);
    context.save();
    context.translate(8, top + side / 2);
    context.rotate(-Math.PI / 2);
    context.fillText('apogee height, km', 0, 0);
    context.restore();
}

// Draws `chart` ({classes, grid}) on the two canvases.
export function drawChart(classesCanvas, gridCanvas, chart)
{
    const colour = colours();
    drawClasses(classesCanvas, chart.classes, colour);
    drawGrid(gridCanvas, chart.grid, colour);
}
