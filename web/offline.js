// SPDX-License-Identifier: MIT
// The service worker that keeps the page for use with no network. It
// serves the page's files from a cache of this build's own, first and
// without asking the network, so that a bad or hanging network cannot
// delay or replace them. The refresh happens beside it: the page asks the
// browser to look for a new offline.js or site.js; a new build (new files,
// so a new site.js) installs a new service worker, which stores every file
// of its build in a cache of its own, and only when each answer is the
// file itself: status 200, the type of its name and the SHA-256 that
// site.js gives. One answer short and the old build stays as it was.
// The page then offers the new build, which takes over once asked to.
importScripts('site.js');  // kVersion, kRevision, kPageFiles: made by the build
/* global kVersion, kRevision, kPageFiles */

const kCache = `orbsum-${kVersion}-${kRevision}`;
const kHashes = new Map(kPageFiles);

// The content types each kind of file may come with.
const kTypes = {
    html: ['text/html'],
    css: ['text/css'],
    js: ['text/javascript', 'application/javascript'],
    wasm: ['application/wasm'],
    svg: ['image/svg+xml'],
    png: ['image/png'],
    webmanifest: ['application/manifest+json', 'application/json'],
    tle: ['text/plain', 'application/octet-stream'],
    csv: ['text/csv', 'text/plain', 'application/octet-stream'],
};

const urlOf = (name) => new URL(name, self.registration.scope).href;

async function sha256Of(response)
{
    const digest = await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer());
    return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
}

// Why `response` is not this build's file `name`, or null when it is.
async function flawOf(name, response)
{
    if (response.status !== 200 || response.redirected)
        return `${response.status}${response.redirected ? ', redirected' : ''}`;
    const type = (response.headers.get('content-type') ?? '').split(';')[0].trim().toLowerCase();
    if (!(kTypes[name.split('.').pop()] ?? []).includes(type))
        return `type ${type}`;
    const hash = kHashes.get(name);
    if (hash !== null && (await sha256Of(response)) !== hash)
        return 'other bytes';
    return null;
}

async function storeAll()
{
    const answers = await Promise.all(kPageFiles.map(async ([name]) => {
        const response = await fetch(urlOf(name), {cache: 'no-cache'});
        const flaw = await flawOf(name, response);
        if (flaw !== null)
            throw new Error(`${name}: ${flaw}`);
        return [name, response];
    }));
    const cache = await caches.open(kCache);
    await Promise.all(answers.map(([name, response]) => cache.put(urlOf(name), response)));
}

// A build that cannot be kept whole is not kept; the pages open are told
// why (`first`: no build is kept yet, so none works offline).
self.addEventListener('install', (event) => event.waitUntil(storeAll().catch(async (error) => {
    await caches.delete(kCache);
    const first = self.registration.active === null;
    for (const client of await self.clients.matchAll({includeUncontrolled: true}))
        client.postMessage({notKept: error.message, first});
    throw error;
})));

// The builds before this one go; the pages open so far are served by this
// one from now on (the first build's pages were loaded from the network).
self.addEventListener('activate', (event) => event.waitUntil((async () => {
    for (const name of await caches.keys()) {
        if (name.startsWith('orbsum-') && name !== kCache)
            await caches.delete(name);
    }
    await self.clients.claim();
})()));

// The page asks a waiting build to take over.
self.addEventListener('message', (event) => {
    if (event.data === 'take over')
        self.skipWaiting();
});

// The file of this build a request asks for, or null: "./" is index.html.
function fileOf(request)
{
    if (request.method !== 'GET')
        return null;
    const url = new URL(request.url);
    const scope = new URL(self.registration.scope);
    if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname))
        return null;
    const name = url.pathname.slice(scope.pathname.length) || 'index.html';
    return kHashes.has(name) ? name : null;
}

self.addEventListener('fetch', (event) => {
    const name = fileOf(event.request);
    if (name === null)
        return;
    event.respondWith((async () => {
        const cache = await caches.open(kCache);
        return (await cache.match(urlOf(name))) ?? fetch(event.request);
    })());
});
