// SPDX-License-Identifier: MIT
// eslint's recommended rules, with the globals of where each script runs:
// the page's modules in the browser, a worker of the page's (a file named
// *_worker.js) in its worker, offline.js as its service worker (a classic
// script), and the .mjs files under Node. A warning fails the check as an
// error does (scripts/check-scripts).
import js from '@eslint/js';
import globals from 'globals';

export default [
    {ignores: ['build/', 'dist/', 'node_modules/']},
    js.configs.recommended,
    {linterOptions: {reportUnusedDisableDirectives: 'error'}},
    {files: ['web/**/*.js'], languageOptions: {globals: globals.browser}},
    {files: ['web/**/*_worker.js'], languageOptions: {globals: globals.worker}},
    {
        files: ['web/offline.js'],
        languageOptions: {sourceType: 'script', globals: globals.serviceworker}
    },
    {files: ['**/*.mjs'], languageOptions: {globals: globals.node}},
];
