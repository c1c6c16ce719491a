// Keeps the page for offline play and makes a new build reach the player whole. scripts/web-release.js
// puts BUILD (this build's name), FILES (its files) and MUSIC (the music's file) above this text.
// Cache first: a start never waits for the network. A new build is noticed by the browser's own check
// of this file on every visit; it installs into a cache of its own beside the running one, takes over
// at once, and the old build's cache goes. The page that was running keeps what it had loaded, and
// the next load is the new build whole: its index.html names only files of its own cache.
const CACHE = 'quarn-' + BUILD;
const SCOPE = new URL('./', self.location).pathname;
const OWN = new Set(FILES.map(file => new URL(file, self.location).pathname));

self.addEventListener('install', event => {
  // The music is not needed to start: a build installs without it when it cannot be had now.
  // The page and the manifest are asked of the server; a hashed file may come from the HTTP cache.
  const needed = FILES.filter(file => file !== MUSIC)
    .map(file => /\.[0-9a-f]{8,}\./.test(file) ? file : new Request(file, {cache: 'no-cache'}));
  event.waitUntil(caches.open(CACHE)
    .then(cache => cache.addAll(needed)
      .then(() => cache.add(MUSIC).catch(() => {})))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(keys => Promise.all(keys.filter(key => key.startsWith('quarn-') && key !== CACHE)
      .map(key => caches.delete(key))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  // Only this build's own files and the page itself: the game server's API (/v1/), the configuration
  // and anything else go to the network as they are, never into the cache.
  if (url.origin !== self.location.origin) return;
  const page = request.mode === 'navigate' && (url.pathname === SCOPE || url.pathname === SCOPE + 'index.html');
  if (!page && !OWN.has(url.pathname)) return;
  const key = page ? './' : url.pathname;
  event.respondWith(caches.open(CACHE).then(cache => cache.match(key).then(hit => hit || fetch(request)
    .then(response => {
      // A hashed name is the same file for ever: what was fetched now is kept for next time.
      if (response.ok && !page) cache.put(key, response.clone());
      return response;
    }))));
});
