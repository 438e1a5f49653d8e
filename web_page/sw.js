// The site's service worker: it keeps every file of the site in a cache of its own, so that
// after one visit the game starts with the network off. The build (make_service_worker.sh)
// puts two lines ahead of this: MIZL_BUILD, a hash of the site's files, and MIZL_SITE_FILES,
// their names relative to the site (the site itself as './').
//
// Each build has its own cache, named after MIZL_BUILD and the worker's scope (two copies of
// the game on one origin keep apart). A new build's worker comes with new bytes, which the
// browser notices at the next visit: it fills its own cache, takes over at once and deletes
// the caches of the builds before it. The files are asked of the network first and taken
// from the cache only when the network fails, so that online a visit always plays the site as
// it is served, and offline the build the worker keeps.
'use strict';

var CACHE_PREFIX = 'mizlgroth ' + self.registration.scope + ' ';
var CACHE = CACHE_PREFIX + MIZL_BUILD;

function fillCache() {
    return caches.open(CACHE).then(function (cache) {
        // Past the browser's HTTP cache, which may still hold the files of a build before.
        return cache.addAll(MIZL_SITE_FILES.map(function (name) {
            return new Request(name, { cache: 'reload' });
        }));
    });
}

function dropOtherBuilds() {
    return caches.keys().then(function (names) {
        return Promise.all(names.filter(function (name) {
            return name.indexOf(CACHE_PREFIX) === 0 && name !== CACHE;
        }).map(function (name) {
            return caches.delete(name);
        }));
    });
}

// The page asked for with or without its query (?profile=hd) is the same file.
function fromCache(request) {
    return caches.open(CACHE).then(function (cache) {
        return cache.match(request, { ignoreSearch: true });
    }).then(function (response) {
        return response || Response.error();
    });
}

self.addEventListener('install', function (event) {
    event.waitUntil(fillCache().then(function () {
        return self.skipWaiting();
    }));
});

self.addEventListener('activate', function (event) {
    event.waitUntil(dropOtherBuilds().then(function () {
        return self.clients.claim();
    }));
});

self.addEventListener('fetch', function (event) {
    if (event.request.method !== 'GET') return;
    event.respondWith(fetch(event.request).catch(function () {
        return fromCache(event.request);
    }));
});
