// SPDX-License-Identifier: MIT
// The report of one run, beside the run: run_worker.js hands over each
// batch of the report as orbsum makes it, with where its records begin,
// and this worker counts them and makes the batch into a Blob (ReportSink)
// as it comes, while the run goes on, on another processor, and indexes
// its records (ReportIndex) behind that; or, when the report goes to a file the user chose, copies
// it there from the file of the page's own storage that the run wrote
// (run_worker.js) once the run is done. The page posts {port, handle,
// expected}: the MessagePort on which the run sends {batch: ArrayBuffer,
// length, starts} for each batch and then {end, staged}, and null or the
// FileSystemFileHandle of the file to write, and about how many records
// the report will have. The page gets back
//     {report: ReportSink.finish()}  once the report is whole (and, with
//         a file, the file closed)
//     {indexed: chart}  once every record is indexed, the chart's counts
//         (ReportIndex.chart): before or after the report
//     {writeFailed: message}  when the file could not be written
// and answers {search: text}, once every record is indexed, with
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
let indexed = false;
let waitingSearch = null;  // the last search asked for before the index was whole

function answer(query) { self.postMessage({found: {query, ...sink.index.find(query)}}); }

// The index takes the report a step at a time, each step a task of its
// own: a batch that comes meanwhile is counted and made into a Blob first,
// so that the report is whole as soon as the run is done and the index
// follows, a step behind the batches or more.
const steps = new MessageChannel();
let stepping = false;
function indexSoon()
{
    if (!stepping) {
        stepping = true;
        steps.port2.postMessage(null);
    }
}
steps.port1.onmessage = () => {
    if (sink.indexStep()) {
        steps.port2.postMessage(null);
        return;
    }
    stepping = false;
    if (!sink.ended)
        return;
    indexed = true;
    self.postMessage({indexed: sink.index.chart()});
    if (waitingSearch !== null)
        answer(waitingSearch);
    waitingSearch = null;
};

self.onmessage = ({data}) => {
    if (data.search !== undefined) {
        // The page asks once the index is whole; a search that comes
        // sooner is answered then, from every record, not from the first.
        if (indexed)
            answer(data.search);
        else
            waitingSearch = data.search;
        return;
    }
    const {port, handle, expected} = data;
    // A report that goes to a file is written by the run: here it is only
    // counted and indexed.
    sink = new ReportSink(handle === null ? null : {write: () => {}}, expected);
    port.onmessage = async ({data: part}) => {
        if (part.batch !== undefined) {
            sink.write(new Uint8Array(part.batch, 0, part.length), part.starts);
            indexSoon();
            return;
        }
        const report = sink.finish();
        indexSoon();
        if (handle !== null) {
            try {
                await copyReport(part.staged, handle);
            } catch (error) {
                self.postMessage({writeFailed: error.message});
                return;
            }
        }
        self.postMessage({report});
    };
};
