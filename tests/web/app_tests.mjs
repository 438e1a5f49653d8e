// The web edition as an installable web app that plays offline, in Chromium: the site served
// under a sub-path (/some/path/) parses as a web app with no installability errors, its
// service worker controls the page after a reload, a reload with the network off plays, and a
// rebuilt site replaces the cached one at the next visit. The service worker's name comes from
// the site's files alone, and a page opened from disk has neither manifest nor worker.
//
//   node tests/web/app_tests.mjs --profile hd --site build-web/site
//        --fixture build-test/tests/web/web_fixture_hd
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, extname, join, normalize, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { launch, sleep } from '../lib/chromium.mjs';
import { browserTestArgs, LOAD_TIMEOUT, openGamePage, STATE_TIMEOUT, waitForScreen } from './lib.mjs';

const { args, profile, fixture } = browserTestArgs();
const makeServiceWorker = resolve(dirname(fileURLToPath(import.meta.url)), '../../web_page/make_service_worker.sh');
const PREFIX = '/some/path/';

const TYPES = {
    '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css',
    '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};

// Serves one folder under PREFIX at 127.0.0.1, as a web host would; `root` may be switched to
// another folder (a new build deployed), and with `down` set every connection is cut, as a
// network that is gone. `served` counts the answers for each file.
async function serveUnderPrefix(root) {
    const host = { root, down: false, served: new Map() };
    const server = http.createServer((req, res) => {
        if (host.down) {
            req.socket.destroy();
            return;
        }
        const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
        const rel = path.startsWith(PREFIX) ? normalize(path.slice(PREFIX.length) || 'index.html') : null;
        const file = rel && join(host.root, rel);
        if (!file || !file.startsWith(host.root) || !existsSync(file) || !statSync(file).isFile()) {
            res.writeHead(404, { 'content-type': 'text/plain' });
            res.end('not found');
            return;
        }
        host.served.set(rel, (host.served.get(rel) || 0) + 1);
        res.writeHead(200, { 'content-type': TYPES[extname(file)] || 'application/octet-stream' });
        res.end(readFileSync(file));
    });
    await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
    host.url = `http://127.0.0.1:${server.address().port}${PREFIX}`;
    host.close = () => new Promise((ok) => {
        server.close(ok);
        server.closeAllConnections();
    });
    return host;
}

// A copy of the built site in a folder of its own; `change` alters it before its service worker
// is written again, as a new build of other sources would.
function siteCopy(into, change = () => {}) {
    cpSync(args.site, into, { recursive: true });
    change(into);
    execFileSync(makeServiceWorker, [into]);
    return into;
}

const buildOf = (site) => /var MIZL_BUILD = '([0-9a-f]+)'/.exec(readFileSync(join(site, 'sw.js'), 'utf8'))[1];

// The network as the page and its worker meet it: the browser told it is offline, and the
// server gone.
async function network(page, host, on) {
    host.down = !on;
    await page.send('Network.enable');
    await page.send('Network.emulateNetworkConditions', {
        offline: !on, latency: 0, downloadThroughput: -1, uploadThroughput: -1,
    });
}

// A visit: the page opened again at its address, playing once the program shows frames.
async function visit(page, url) {
    await page.goto(url, { loadTimeout: LOAD_TIMEOUT });
    await page.waitFor('window.mizl && mizl.state === "running" && mizl.frames > 0', LOAD_TIMEOUT);
}

// Until the server has answered a second request for the worker, the first (its install's) and
// an update check that found the same bytes. In a browser just started, Chromium makes the first
// update check of a worker it has just installed late (a few seconds; on a busy machine a minute
// and more) and later ones at once. A player comes back long after that, this test within
// seconds: a rebuilt site put up before that check would wait on it.
async function firstBuildChecked(host) {
    const deadline = Date.now() + 2 * STATE_TIMEOUT;
    while ((host.served.get('sw.js') || 0) < 2) {
        if (Date.now() > deadline) throw new Error('the first build\'s worker was never checked for an update');
        await sleep(20);
    }
}

// The caches the site's workers have made for this scope.
const cachesOfScope = (page) => page.evaluate(`caches.keys().then((names) => names.filter((n) => n.includes(${JSON.stringify(PREFIX)})))`);

describe('the service worker\'s build name', () => {
    test('the same files give the same worker, a changed file another', () => {
        const dir = mkdtempSync(join(tmpdir(), 'mizl-app-'));
        try {
            const a = siteCopy(join(dir, 'a'));
            const b = siteCopy(join(dir, 'b'));
            const c = siteCopy(join(dir, 'c'), (site) => writeFileSync(join(site, 'touch.js'), '\n', { flag: 'a' }));
            assert.equal(readFileSync(join(a, 'sw.js'), 'utf8'), readFileSync(join(b, 'sw.js'), 'utf8'));
            assert.notEqual(buildOf(c), buildOf(a));
            const listed = /var MIZL_SITE_FILES = (\[.*\]);/.exec(readFileSync(join(a, 'sw.js'), 'utf8'))[1];
            const files = JSON.parse(listed.replace(/'/g, '"'));
            for (const name of ['./', 'index.html', 'mizlgroth.js', `mizlgroth_${profile}.js`, 'manifest.webmanifest',
                'icon-192.png', 'icon-512.png', 'icon-maskable-512.png', 'favicon.png']) {
                assert.ok(files.includes(name), `${name} kept by the worker`);
            }
            assert.ok(!files.includes('sw.js'), 'the worker does not keep itself');
        } finally {
            rmSync(dir, { recursive: true, force: true });
        }
    });
});

describe(`the web app of mizlgroth_${profile}, served under ${PREFIX}`, () => {
    let dir, host, browser, page;
    before(async () => {
        dir = mkdtempSync(join(tmpdir(), 'mizl-app-'));
        host = await serveUnderPrefix(siteCopy(join(dir, 'first')));
        browser = await launch();
        page = await openGamePage(browser, `${host.url}?profile=${profile}`, fixture, { width: 1280, height: 800 });
    });
    after(async () => {
        await browser?.close();
        await host?.close();
        rmSync(dir, { recursive: true, force: true });
    });

    test('its manifest parses, names its icons and leaves no installability errors', async () => {
        const { url, errors, data } = await page.send('Page.getAppManifest');
        assert.equal(url, `${host.url}manifest.webmanifest`);
        assert.deepEqual(errors, []);
        const manifest = JSON.parse(data);
        assert.equal(manifest.name, 'MIZL-GROTH');
        assert.equal(manifest.display, 'fullscreen');
        assert.equal(manifest.orientation, 'landscape');
        assert.equal(manifest.background_color, '#000000');
        // Relative, so that the site works under any path: the start and scope are its folder.
        assert.equal(new URL(manifest.start_url, url).href, host.url);
        assert.equal(new URL(manifest.scope, url).href, host.url);
        // Each icon is a PNG of the size it claims.
        const sizes = await page.evaluate(`Promise.all(${JSON.stringify(manifest.icons)}.map((icon) =>
            fetch(icon.src).then((r) => r.blob()).then(createImageBitmap)
                .then((b) => [icon.sizes, icon.purpose, b.width + 'x' + b.height])))`);
        assert.deepEqual(sizes, [['192x192', 'any', '192x192'], ['512x512', 'any', '512x512'],
            ['512x512', 'maskable', '512x512']]);
        // The maskable icon is opaque to its corners, and the scene stands inside the circle of
        // 40 % of its size that every mask keeps.
        const maskable = await page.evaluate(`fetch('icon-maskable-512.png').then((r) => r.blob()).then(createImageBitmap)
            .then((b) => {
                const c = new OffscreenCanvas(b.width, b.height).getContext('2d');
                c.drawImage(b, 0, 0);
                const d = c.getImageData(0, 0, b.width, b.height).data;
                let clear = 0, outside = 0, ink = 0;
                for (let i = 0; i < d.length; i += 4) {
                    const x = (i / 4) % b.width + 0.5 - b.width / 2, y = Math.floor(i / 4 / b.width) + 0.5 - b.height / 2;
                    if (d[i + 3] !== 255) clear += 1;
                    if (d[i] !== 0) {
                        ink += 1;
                        if (Math.hypot(x, y) > 0.4 * b.width) outside += 1;
                    }
                }
                return { clear, outside, inked: ink > 0 };
            })`);
        assert.deepEqual(maskable, { clear: 0, outside: 0, inked: true }, 'the maskable icon');
        const favicon = await page.evaluate(`fetch(document.querySelector('link[rel=icon]').href)
            .then((r) => r.blob()).then(createImageBitmap).then((b) => b.width + 'x' + b.height)`);
        assert.equal(favicon, '32x32');
        await page.waitFor('navigator.serviceWorker.ready.then(() => true)', STATE_TIMEOUT);
        const { installabilityErrors } = await page.send('Page.getInstallabilityErrors');
        assert.deepEqual(installabilityErrors, []);
    });

    test('a worker of the site\'s own scope controls the page after a reload', async () => {
        await page.waitFor('navigator.serviceWorker.ready.then(() => true)', STATE_TIMEOUT);
        await visit(page, `${host.url}?profile=${profile}`);
        const worker = await page.evaluate(`navigator.serviceWorker.ready.then((r) => ({
            scope: r.scope, controller: navigator.serviceWorker.controller && navigator.serviceWorker.controller.scriptURL }))`);
        assert.deepEqual(worker, { scope: host.url, controller: `${host.url}sw.js` });
        assert.deepEqual(await cachesOfScope(page), [`mizlgroth ${host.url} ${buildOf(host.root)}`]);
    });

    test('with the network off, a reload plays', async () => {
        await network(page, host, false);
        try {
            await visit(page, `${host.url}?profile=${profile}`);
            await waitForScreen(page, 'logo');
            assert.deepEqual(page.consoleErrors.filter((e) => !/ERR_INTERNET_DISCONNECTED|Failed to load resource/.test(e)), []);
        } finally {
            await network(page, host, true);
        }
    });

    test('a rebuilt site replaces the cached one at the next visit, online and then offline', async () => {
        await firstBuildChecked(host);
        const first = buildOf(host.root);
        host.root = siteCopy(join(dir, 'second'), (site) => {
            const page = join(site, 'index.html');
            writeFileSync(page, readFileSync(page, 'utf8').replace('<title>', '<meta name="mizl-build" content="second">\n<title>'));
        });
        const second = buildOf(host.root);
        const isSecond = `document.querySelector('meta[name=mizl-build]') !== null`;
        await visit(page, `${host.url}?profile=${profile}`);
        assert.equal(await page.evaluate(isSecond), true, 'the page of the new build');
        // The new build's worker takes over and the cache of the first build goes.
        await page.waitFor(`caches.keys().then((names) => names.some((n) => n.endsWith(' ${second}')) &&
            !names.some((n) => n.endsWith(' ${first}')))`, STATE_TIMEOUT);
        await network(page, host, false);
        try {
            await visit(page, `${host.url}?profile=${profile}`);
            assert.equal(await page.evaluate(isSecond), true, 'offline, the page of the new build');
            await waitForScreen(page, 'logo');
        } finally {
            await network(page, host, true);
        }
        assert.deepEqual(await cachesOfScope(page), [`mizlgroth ${host.url} ${second}`]);
    });

    test('opened from disk it has no manifest and no worker, and no errors', async () => {
        const url = `${pathToFileURL(resolve(args.site, 'index.html')).href}?profile=${profile}`;
        const fromDisk = await openGamePage(browser, url, fixture, { width: 1280, height: 800 });
        await waitForScreen(fromDisk, 'logo');
        assert.equal(await fromDisk.evaluate(`document.querySelector('link[rel=manifest]')`), null);
        assert.equal(await fromDisk.evaluate(`!!(navigator.serviceWorker && navigator.serviceWorker.controller)`), false);
        assert.deepEqual(fromDisk.consoleErrors, []);
        await fromDisk.close();
    });
});
