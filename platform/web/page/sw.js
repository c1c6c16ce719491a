// Keeps the page for offline play. Network first, so a new build replaces the old one whenever the
// server answers; the cache answers when it does not.
const CACHE = 'quarn-1';
const FILES = ['./', 'index.html', 'quarn-page.js', 'quarn.js', 'quarn.wasm', 'quarn.data',
               'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', event => {
  event.waitUntil(caches.open(CACHE).then(cache => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(keys => Promise.all(keys.filter(key => key !== CACHE).map(key => caches.delete(key))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', event => {
  const request = event.request;
  // Only the page's own files; the configuration server and the like go to the network as they are.
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then(response => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(CACHE).then(cache => cache.put(request, copy));
    }
    return response;
  }).catch(() => caches.match(request, {ignoreSearch: true})
    .then(hit => hit || (request.mode === 'navigate' ? caches.match('./') : undefined))
    .then(hit => hit || Response.error())));
});
