// The site's service worker: it keeps the site's files in a cache named after its copy's place
// (the worker's scope), the program's version and the files' digest, answers from that cache
// first, so that the pages work offline once loaded, and drops the caches of other versions of
// the same copy when it takes over. Copies of the site in other folders of the origin keep theirs.
'use strict';
@ZVALUE_MODULE_CHOICE@
const kVersion = '@ZVALUE_VERSION@-@ZVALUE_SITE_DIGEST@';
// The scope ends in '/', so no copy's prefix begins another's ('/a/ ' and '/a/b/ ').
const kOwn = `zvalue ${new URL(self.registration.scope).pathname} `;
const kCache = kOwn + kVersion;
// Of the two modules, the one this engine runs.
const kOther = zvalueRunsSimd128() ? 'zvalue-plain.wasm' : 'zvalue.wasm';
const kFiles = [@ZVALUE_SITE_FILES@].filter((file) => file !== kOther);

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith(kOwn) && name !== kCache)
                                   .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(self.registration.scope)) return;
  // The folder itself is its index.html.
  const url = new URL(request.url);
  const key = url.pathname.endsWith('/') ? new URL('index.html', url).href : request.url;
  event.respondWith(caches.open(kCache).then((cache) => cache.match(key, { ignoreSearch: true })
    .then((cached) => cached || fetch(request))));
});
