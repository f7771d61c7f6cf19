// SPDX-License-Identifier: MIT
// Keeps the page's files, so that it opens and runs with no network: each
// is fetched anew while the server answers, and taken from the cache when
// it does not.
const kCache = 'orbsum-page';
const kFiles = ['./', 'index.html', 'style.css', 'page.js', 'wasi.js', 'orbsum.wasm'];

self.addEventListener('install', (event) => {
    event.waitUntil(
        caches.open(kCache).then((cache) => cache.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
    if (event.request.method !== 'GET' || new URL(event.request.url).origin !== location.origin)
        return;
    event.respondWith(fetch(event.request)
                          .then((response) => {
                              if (response.ok) {
                                  const copy = response.clone();
                                  event.waitUntil(caches.open(kCache).then(
                                      (cache) => cache.put(event.request, copy)));
                              }
                              return response;
                          })
                          .catch(() => caches.match(event.request, {ignoreSearch: true})
                                           .then((cached) => cached ?? Response.error())));
});
