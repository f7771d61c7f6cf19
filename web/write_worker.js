// SPDX-License-Identifier: MIT
// Writes a report straight to the file the user chose, batch by batch as
// the run makes them, so that no more of it is held than the batches on
// their way. The page posts {handle, port}: the FileSystemFileHandle of the
// chosen file and the MessagePort on which run_worker.js's ReportSink
// sends {batch: ArrayBuffer, length} for each batch and then {end: bytes}.
// The page gets back {written: bytes} once the file is closed whole, or
// {writeFailed: message}. The run itself cannot wait for a write (orbsum
// runs without a break), so the writes follow on here, in order.

self.onmessage = ({data: {handle, port}}) => {
    // The file is emptied first: it holds the report and nothing else.
    let written = handle.createWritable({keepExistingData: false});
    let failed = false;
    // The first failure is said at once (the page then stops the run);
    // the writes queued behind it do not happen.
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
    };
    port.onmessage = ({data}) => {
        if (data.batch !== undefined) {
            const bytes = new Uint8Array(data.batch, 0, data.length);
            then((file) => file.write(bytes));
        } else {
            then(async (file) => {
                await file.close();
                self.postMessage({written: data.end});
            });
        }
    };
};
