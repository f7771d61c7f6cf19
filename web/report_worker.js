// SPDX-License-Identifier: MIT
// The report of one run, beside the run: run_worker.js hands over each
// batch of the report as orbsum makes it, and this worker counts and
// indexes its records (ReportSink, ReportIndex) and makes it into Blobs,
// while the run goes on, on another processor; or, when the report goes to
// a file the user chose, copies it there from the file of the page's own
// storage that the run wrote (run_worker.js) once the run is done. The page
// posts {port, handle, expected}: the MessagePort on which the run sends {batch:
// ArrayBuffer, length} for each batch and then {end, staged}, and null or
// the FileSystemFileHandle of the file to write, and about how many
// records the report will have. The page gets back
//     {report: {...ReportSink.finish(), chart}}  once the report is whole
//         (and, with a file, the file closed)
//     {writeFailed: message}  when the file could not be written
// and, after that, answers {search: text} with
//     {found: {query, total, matches, searched, records}} (ReportIndex.find)
import {ReportSink} from './report.js';

// Copies the report from the file of the page's own storage named
// `staged` to the file of `handle`, emptied first, a piece at a time
// through one buffer (each write awaited before the buffer is read into
// again), then removes it.
const kCopyBytes = 16 * 1024 * 1024;
async function copyReport(staged, handle)
{
    const root = await navigator.storage.getDirectory();
    const from = await (await root.getFileHandle(staged)).createSyncAccessHandle();
    try {
        const to = await handle.createWritable({keepExistingData: false});
        const buffer = new Uint8Array(kCopyBytes);
        for (let at = 0, size = from.getSize(); at < size;) {
            const read = from.read(buffer, {at});
            await to.write(buffer.subarray(0, read));
            at += read;
        }
        await to.close();
    } finally {
        from.close();
    }
    await root.removeEntry(staged);
}

let sink = null;

self.onmessage = ({data}) => {
    if (data.search !== undefined) {
        self.postMessage({found: {query: data.search, ...sink.index.find(data.search)}});
        return;
    }
    const {port, handle, expected} = data;
    // A report that goes to a file is written by the run: here it is only
    // counted and indexed.
    sink = new ReportSink(handle === null ? null : {write: () => {}}, expected);
    port.onmessage = async ({data: part}) => {
        if (part.batch !== undefined) {
            sink.write(new Uint8Array(part.batch, 0, part.length));
            return;
        }
        const report = sink.finish();
        if (handle !== null) {
            try {
                await copyReport(part.staged, handle);
            } catch (error) {
                self.postMessage({writeFailed: error.message});
                return;
            }
        }
        self.postMessage({report: {...report, chart: sink.index.chart()}});
    };
};
