// SPDX-License-Identifier: MIT
// Runs a WASI module under Node, as CMake's emulator for the wasi preset:
//     node tests/wasi_run.mjs MODULE.wasm [ARGUMENTS...]
// The arguments go to the module as they are: the tests hand it absolute
// names.
import {basename} from 'node:path';

const {runModule} = await import('../web/orbsum.mjs');
const [modulePath, ...args] = process.argv.slice(2);
process.exitCode = await runModule(modulePath, [basename(modulePath, '.wasm'), ...args]);
