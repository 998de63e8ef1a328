// The page offline: this service worker keeps the page's files in a cache
// named for the release, whose files it lists (the build writes both
// lines below), and answers from it; a new release, whose worker differs,
// fills a cache of its own and then removes the old one. Registered only
// over HTTP(S) (start.js); from file:// the page is as it always was. A
// page is its own from the next load on: one loaded before the worker was
// there keeps the network.
const RELEASE = "dev";
const FILES = ["./"];
const CACHE = `ruleshift-${RELEASE}`;

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches
      .open(CACHE)
      .then((cache) => cache.addAll(FILES))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((name) => name.startsWith("ruleshift-") && name !== CACHE).map((name) => caches.delete(name)))),
  );
});

// The page's own files from the cache, the rest from the network. An
// address with a fragment or a query is the page itself.
self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin) {
    return;
  }
  const key = event.request.mode === "navigate" ? "./" : event.request;
  event.respondWith(
    caches
      .open(CACHE)
      .then((cache) => cache.match(key, { ignoreSearch: true }))
      .then((cached) => cached ?? fetch(event.request)),
  );
});
