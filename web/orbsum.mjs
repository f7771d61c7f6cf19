// SPDX-License-Identifier: MIT
// orbsum as a WebAssembly module under Node's WASI:
//     node orbsum.mjs input output
// behaves as the program does, with the same report, messages and exit
// statuses; the module, orbsum.wasm, stands beside this file. Other WASI
// runtimes take the same module (wasmtime --dir / orbsum.wasm ...).

// Node calls its WASI experimental and says so on standard error, where
// scripts compare orbsum's own bytes: that one warning is left out.
process.removeAllListeners('warning');
process.on('warning', (warning) => {
    if (warning.name !== 'ExperimentalWarning' || !/WASI/.test(warning.message))
        console.warn(`${warning.name}: ${warning.message}`);
});

const {WASI} = await import('node:wasi');
const {readFile} = await import('node:fs/promises');
const {resolve} = await import('node:path');
const {fileURLToPath, pathToFileURL} = await import('node:url');

// Runs the WASI module at `modulePath` with `args` (args[0] its name) and
// returns its exit status. The guest sees the host's whole file tree at /
// and must be handed absolute names: this wasi-libc resolves a relative
// name against the guest's own /, not the directory it was started in.
// A trap (abort) ends it with the status a shell gives an aborted program.
export async function runModule(modulePath, args)
{
    const wasi = new WASI({
        version: 'preview1',
        args,
        env: process.env,
        preopens: {'/': '/'},
        returnOnExit: true,
    });
    const module = await WebAssembly.compile(await readFile(modulePath));
    const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
    try {
        return wasi.start(instance);
    } catch (trap) {
        console.error(`${modulePath}: ${trap.message}`);
        return 128 + 6;  // SIGABRT
    }
}

const startedAsProgram = process.argv[1] !== undefined &&
                         import.meta.url === pathToFileURL(resolve(process.argv[1])).href;
if (startedAsProgram) {
    const module = resolve(fileURLToPath(new URL('.', import.meta.url)), 'orbsum.wasm');
    const names = process.argv.slice(2).map((name) => resolve(name));
    process.exitCode = await runModule(module, ['orbsum', ...names]);
}
