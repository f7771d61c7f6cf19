// SPDX-License-Identifier: MIT
// What the page says of a run, in words: counts with their plurals, the
// exit status as tool/run.hpp words it (exit_statuses.js, made by the
// build), orbsum's message quoted, and what the input looked like. Texts
// only: page.js puts them in place.
import {kExitStatuses} from './exit_statuses.js';

const number = new Intl.NumberFormat('en');

export function plural(count, one, many)
{
    return `${number.format(count)} ${count === 1 ? one : many}`;
}

// The sentence said of an input whose start is not element sets, by what
// kindOf (input_check.js) found; '' when it is, or when it is empty.
export function lookSentence(kind)
{
    if (kind === 'tle' || kind === 'omm' || kind === 'empty')
        return '';
    return 'This file does not look like TLE element sets; the report shows what its columns held.';
}

// catalog.tle gives catalog.rpt, and catalog.partial.rpt for a run that
// stopped; a name with no extension gets one.
export function reportName(inputName, complete)
{
    const dot = inputName.lastIndexOf('.');
    const stem = dot > 0 ? inputName.slice(0, dot) : inputName;
    return `${stem}${complete ? '' : '.partial'}.rpt`;
}

// The exit status in words. Two constants share status 3: orbsum writes
// the floating-point message, and only that one, to standard error, and
// the driver's own messages to standard output.
export function statusWords(status, onStandardError)
{
    if (status === 0)
        return 'the report is complete';
    const those = kExitStatuses.filter((entry) => entry.status === status);
    const floating = those.find((entry) => entry.name === 'kExitFloatingPoint');
    const entry = those.length > 1 && floating !== undefined
                      ? onStandardError ? floating : those.find((other) => other !== floating)
                      : those[0];
    return entry?.words || 'the run failed';
}

// orbsum's message in quotes, as a sentence's end: its own full stop, or
// one behind the quote when it has none.
function quoted(message)
{
    const stop = ['.', '!', '?'].includes(message.at(-1)) ? '' : '.';
    return `“${message}”${stop}`;
}

// How much of the input has been read, in the unit its size calls for:
// "45 of 168 MB read", "1.5 of 2.7 MB read", "12 of 340 kB read".
export function progressText(read, size)
{
    const [unit, scale, decimals] = size >= 10e6   ? ['MB', 1e6, 0]
                                    : size >= 1e6  ? ['MB', 1e6, 1]
                                    : size >= 10e3 ? ['kB', 1e3, 0]
                                                   : ['bytes', 1, 0];
    const format = new Intl.NumberFormat(
        'en', {minimumFractionDigits: decimals, maximumFractionDigits: decimals});
    return `${format.format(read / scale)} of ${format.format(size / scale)} ${unit} read`;
}

// The line above the preview: which records it shows. A complete run's
// preview is its first records; a failed run's, its last ones.
function countLine(source, report, complete)
{
    const {records} = report;
    const all = plural(records, 'record', 'records');
    if (records === 0)
        return `The report is empty: ${source.label} holds no records.`;
    if (complete) {
        if (report.previewRecords < records)
            return `The first ${number.format(report.previewRecords)} of ${all} are shown; ` +
                   'search for any other by its name or catalog id.';
        return records === 1 ? '1 record is shown.' : `All ${all} are shown.`;
    }
    const {first} = report.last;
    if (first === 1)
        return records === 1 ? '1 record is shown, as far as the run went.'
                             : `All ${all} are shown, the last as far as the run went.`;
    return `Records ${number.format(first)} to ${number.format(records)} of ${
        number.format(records)} are shown, the last as far as the run went.`;
}

// Why the copy button is off, or '' when it is on.
export function copyNote(size, atMost)
{
    if (size === 0)
        return 'Copy is off: the report is empty.';
    if (size <= atMost)
        return '';
    return `Copy is off: the report is ${number.format(Math.round(size / 1e6))} MB, more than the ${
        number.format(atMost / 1e6)} MB this page puts on the clipboard. Download it instead.`;
}

// What the page says of a run that ended. `source`: {name, label}, the
// input's file name and how to speak of it; `done` as run_worker.js gives
// it; `toFile`: the report went straight to a file the user chose.
// `summary` says it all, once: the result's heading points to it.
export function wordsFor(source, {status, stdout, stderr, kind, report}, toFile)
{
    const complete = status === 0;
    const name = reportName(source.name, complete);
    const inWords = statusWords(status, stderr !== '');
    const bytes = plural(report.size, 'byte', 'bytes');
    const looks = lookSentence(kind);
    const words = {name, count: countLine(source, report, complete), stopped: '', summary: ''};
    const where = toFile ? `written to the file you chose, ${name}` : `offered as ${name}`;
    if (complete) {
        words.summary =
            [
                `Done: ${plural(report.records, 'record', 'records')} reported, ${bytes}, ${
                    where};`,
                `exit status 0, ${inWords}.`,
                looks,
            ].filter((part) => part !== '')
                .join(' ');
        return words;
    }
    // A failed run stops inside the last record it began, the one whose
    // header it wrote last.
    if (report.records > 0) {
        const named = report.lastName?.trim() || 'with no name';
        words.stopped = ` in record ${number.format(report.records)}, ${named}`;
    }
    const message = `${stdout}${stderr}`;
    const before = Math.max(0, report.records - 1);
    words.summary =
        [
            `Stopped${words.stopped}: exit status ${status}, ${inWords}.`,
            message === '' ? '' : `orbsum says ${quoted(message)}`,
            looks,
            report.records === 0
                ? `No record was reported; the report, ${bytes}, is ${where}.`
                : `${plural(before, 'record was', 'records were')} reported before it; the ` +
                      `report so far, ${bytes}, is ${where}.`,
        ].filter((part) => part !== '')
            .join(' ');
    return words;
}
