'use strict';
// Keeps the site's files so that the page works offline after its first visit. The network
// comes first, so a new build is taken as soon as it is served; the kept copy answers only
// when the server cannot be reached.
const CACHE = 'vorella';
const FILES = ['./', 'index.html', 'vorella.js', 'vorella.wasm', 'manifest.webmanifest',
               'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES))
                    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      // Every address of the page (its query is only for the program) is the one page.
      const key = request.mode === 'navigate' ? './' : request;
      caches.open(CACHE).then((cache) => cache.put(key, copy));
    }
    return response;
  }, () => caches.match(request, { ignoreSearch: request.mode === 'navigate' })
               .then((kept) => kept || caches.match('./'))));
});
