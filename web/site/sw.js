// Keeps the site's files in the browser after the first visit, so that the game loads and plays offline, and
// never hands a page one build's files with another's.
'use strict';

const kVersion = '@VERSION@';
const kCache = `orvex-${kVersion}`;
const kFiles = [@FILES@];

// The whole build, fetched past the browser's HTTP cache (which may still hold the build before it); a file
// that fails fails the whole install, so that no half build is kept.
self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache)
    .then((cache) => cache.addAll(kFiles.map((file) => new Request(file, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

// A new build's files replace the old ones: every other build's cache is removed.
self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('orvex-') && n !== kCache)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// Which build this worker keeps, for a page that asks (over a message channel).
self.addEventListener('message', (event) => {
  if (event.data === 'version' && event.ports[0]) event.ports[0].postMessage(kVersion);
});

// The page itself from the server while there is one (asked past the HTTP cache, so that a new build is seen at
// the next load), else the kept copy. The page names its build on each file it asks for (?v=): this build's
// come from the kept copy, another build's from the server, so a page and its files are always of one build.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  // (caches.match, not caches.open: an old worker's late fetch must not make its removed cache anew.)
  const kept = () => caches.match(request, { cacheName: kCache, ignoreSearch: true });
  if (request.mode === 'navigate') {
    event.respondWith(fetch(url.href, { cache: 'no-cache', credentials: 'same-origin' })
      .then((response) => (response.redirected ? Response.redirect(response.url, 302) : response))
      .catch(() => kept().then((copy) => copy || Response.error())));
    return;
  }
  const build = url.searchParams.get('v');
  if (build !== null && build !== kVersion) {
    event.respondWith(fetch(request.url, { cache: 'no-cache', credentials: 'same-origin' }));
    return;
  }
  event.respondWith(kept().then((copy) => copy || fetch(request)));
});
