// SPDX-License-Identifier: MIT
// The report of one run, beside the run: run_worker.js hands over each
// batch of the report as orbsum makes it, and this worker counts and
// indexes its records (ReportSink, ReportIndex) and makes it into Blobs or
// writes it to the file the user chose, while the run goes on, on another
// processor. The page posts {port, handle}: the MessagePort on which the
// run sends {batch: ArrayBuffer, length} for each batch and then {end},
// and null or the FileSystemFileHandle of the file to write. The page gets
// back
//     {report: {...ReportSink.finish(), chart}}  once the report is whole
//         (and, with a file, the file closed)
//     {writeFailed: message}  when the file could not be written
// and, after that, answers {search: text} with
//     {found: {query, total, matches, searched, records}} (ReportIndex.find)
import {ReportSink} from './report.js';

// The file the user chose, written batch by batch in order. The run cannot
// wait for a write (orbsum runs without a break), so writes queue here;
// the first failure is said at once (the page then stops the run) and
// the writes behind it do not happen.
function fileWriter(handle)
{
    // The file is emptied first: it holds the report and nothing else.
    let written = handle.createWritable({keepExistingData: false});
    let failed = false;
    const then = (step) => {
        written = written.then(async (file) => {
            await step(file);
            return file;
        });
        written.catch((error) => {
            if (!failed)
                self.postMessage({writeFailed: error.message});
            failed = true;
        });
        return written;
    };
    return {
        write: (bytes) => then((file) => file.write(bytes)),
        close: () => then((file) => file.close()),
    };
}

let sink = null;

self.onmessage = ({data}) => {
    if (data.search !== undefined) {
        self.postMessage({found: {query: data.search, ...sink.index.find(data.search)}});
        return;
    }
    const {port, handle} = data;
    const file = handle === null ? null : fileWriter(handle);
    sink = new ReportSink(file);
    port.onmessage = async ({data: part}) => {
        if (part.batch !== undefined) {
            sink.write(new Uint8Array(part.batch, 0, part.length));
            return;
        }
        const report = sink.finish();
        if (file !== null)
            await file.close();
        self.postMessage({report: {...report, chart: sink.index.chart()}});
    };
};
