// The web edition in a game portal's cross-site frame of a fixed size, in Firefox (Debian's
// firefox-esr, headless, through puppeteer-core over WebDriver BiDi): the game plays in the
// frame, which offers full screen only where the frame allows it, with no error either way.
// The same case in Chromium, with the keys and the pads, is portal_tests.mjs.
//
//   node tests/web/firefox_portal_tests.mjs --profile hd --site build-web/site
//
// puppeteer-core comes from tests/web/package.json (npm ci in tests/web). MIZL_FIREFOX names
// another Firefox than firefox-esr.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { delimiter, join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { FRAME, parseArgs, servePortal, serveSite, skipUnless } from './lib.mjs';

const args = parseArgs(process.argv.slice(2));
skipUnless(args.site && existsSync(join(args.site, 'index.html')),
    `no web build at ${args.site} (tools/setup.sh web-build makes it)`);
const onPath = (program) => (process.env.PATH || '').split(delimiter).map((dir) => join(dir, program)).find(existsSync);
const firefox = process.env.MIZL_FIREFOX || onPath('firefox-esr');
skipUnless(firefox && existsSync(firefox), 'no firefox-esr (apt-get install firefox-esr)');
const puppeteer = await import('puppeteer-core').then((m) => m.default, () => null);
skipUnless(puppeteer, 'no puppeteer-core (npm ci in tests/web)');

const TIMEOUT = 60000;
let browser, site, portal;

before(async () => {
    site = await serveSite(args.site);
    portal = await servePortal(`${site.url}?profile=${args.profile}`);
    browser = await puppeteer.launch({ browser: 'firefox', executablePath: firefox, headless: true, protocolTimeout: TIMEOUT });
});

after(async () => {
    await browser?.close();
    await portal?.close();
    await site?.close();
});

describe(`mizlgroth_${args.profile} in a portal's ${FRAME.width} x ${FRAME.height} frame in ${firefox}`, () => {
    test('plays, and offers full screen only where the frame allows it', async () => {
        for (const [allow, offered] of [['', false], ['fullscreen', true]]) {
            const what = allow ? 'allow="fullscreen"' : 'no allow';
            const page = await browser.newPage();
            const errors = [];
            page.on('pageerror', (e) => errors.push(`exception: ${e.message}`));
            await page.setViewport({ width: 1280, height: 800 });
            await page.goto(`${portal.url}?allow=${allow}`);
            const frame = await page.waitForFrame((f) => f.url().startsWith(site.url), { timeout: TIMEOUT });
            await frame.waitForFunction('window.mizl && mizl.state === "running" && mizl.frames > 0', { polling: 50, timeout: TIMEOUT });
            const seen = await frame.evaluate(() => ({
                enabled: document.fullscreenEnabled,
                button: getComputedStyle(document.getElementById('fullscreen')).display !== 'none',
            }));
            assert.deepEqual(seen, { enabled: offered, button: offered }, what);
            assert.deepEqual(errors, [], what);
            await page.close();
        }
    });
});
