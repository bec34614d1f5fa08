'use strict';
// Keeps the site so that the page works offline after its first visit: one set of files for
// each build, so that the page, the program and the rest always come from the same build. A new
// build is fetched whole in the background and waits until the visitor takes it (the page says
// so) or no page of the old one is open.
// The build's files with their digests, written in by scripts/pack-site: a file that does not
// match (a build in the middle of being replaced) fails the whole set, which is tried again later.
const BUILD = { id: 'unpacked', files: {} };
const CACHE = 'vorella-' + BUILD.id;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(
      Object.entries(BUILD.files).map(([name, integrity]) =>
          new Request(name, { cache: 'reload', integrity })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
      .then((names) => Promise.all(names.filter((name) => name !== CACHE &&
                                                         name.startsWith('vorella'))
                                        .map((name) => caches.delete(name))))
      .then(() => self.clients.claim()));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-this-build') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  let name = url.pathname.slice(new URL(self.registration.scope).pathname.length);
  // Every address of the page (its query is only for the program) is the one page.
  if (request.mode === 'navigate' && name === '') name = 'index.html';
  if (!Object.hasOwn(BUILD.files, name)) return;
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(name))
                        .then((kept) => kept || fetch(request)));
});
