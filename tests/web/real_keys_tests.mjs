// The browser's own keys pressed for real on the players' page, in a headed Chromium in a
// private Xvfb with openbox, through xdotool: each does what the browser does with it while the
// game runs, and on the ended page. Tab takes the focus off the canvas, Ctrl+= zooms (and
// Ctrl+0 back), F11 takes the browser to full screen and back, F5 and Ctrl+R load the page
// afresh, Alt+Left goes back. (Whether the page cancels a key, for every one of them and in
// every state, is portal_tests.mjs's.)
//
//   node tests/web/real_keys_tests.mjs --profile hd --site build-web/site
//        --fixture build-test/tests/web/web_fixture_hd
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { delimiter, join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { launch, sleep } from '../lib/chromium.mjs';
import { LOAD_TIMEOUT, STATE_TIMEOUT, browserTestArgs, serveSite, skipUnless } from './lib.mjs';

const { args, profile } = browserTestArgs();
const onPath = (program) => (process.env.PATH || '').split(delimiter).some((dir) => existsSync(join(dir, program)));
for (const program of ['Xvfb', 'openbox', 'xdotool', 'xprop']) skipUnless(onPath(program), `no ${program}`);

const SCREEN = { width: 1600, height: 1000 };
let xvfb, wm, site, browser, page, display;

// A private Xvfb: its display number comes on fd 3 once it takes clients.
function startXvfb() {
    const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${SCREEN.width}x${SCREEN.height}x24`,
        '-nolisten', 'tcp', '-noreset'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    return new Promise((resolve, reject) => {
        let text = '';
        server.stdio[3].on('data', (chunk) => {
            text += chunk;
            if (text.includes('\n')) resolve({ server, display: `:${text.trim()}` });
        });
        server.on('exit', () => reject(new Error('Xvfb did not start')));
    });
}

const xdotool = (...words) => execFileSync('xdotool', words, { encoding: 'utf8', env: { ...process.env, DISPLAY: display } }).trim();

// Polls until `ready()` holds, at most `timeout` ms.
async function until(ready, what, timeout = STATE_TIMEOUT) {
    const deadline = Date.now() + timeout;
    while (!ready()) {
        if (Date.now() > deadline) throw new Error(`waited ${timeout} ms for ${what}`);
        await sleep(50);
    }
}

// openbox has taken the screen once the root window names its check window.
const wmRuns = () => {
    try {
        return execFileSync('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env: { ...process.env, DISPLAY: display } })
            .toString().includes('window id');
    } catch {
        return false;
    }
};

before(async () => {
    ({ server: xvfb, display } = await startXvfb());
    wm = spawn('openbox', [], { env: { ...process.env, DISPLAY: display }, stdio: 'ignore' });
    // A test that dies must not leave its X server behind.
    process.on('exit', () => {
        wm.kill();
        xvfb.kill();
    });
    await until(wmRuns, 'openbox');
    site = await serveSite(args.site);
    process.env.DISPLAY = display;
    browser = await launch({ headed: true, args: ['--window-position=0,0', `--window-size=${SCREEN.width - 200},${SCREEN.height - 100}`] });
    page = await browser.open(`${site.url}?profile=${profile}&first`);
    await page.goto(`${site.url}?profile=${profile}`);
    await running();
    await until(() => windowOf() !== '', 'the browser\'s window');
    // The keys go where the X focus is: the browser's window, until the page says it has it.
    const deadline = Date.now() + STATE_TIMEOUT;
    do {
        await page.send('Page.bringToFront');
        xdotool('windowactivate', '--sync', windowOf());
        xdotool('windowfocus', '--sync', windowOf());
        await sleep(100);
    } while (!(await page.evaluate('document.hasFocus()')) && Date.now() < deadline);
    assert.ok(await page.evaluate('document.hasFocus()'), 'the page never had the focus');
});

after(async () => {
    await browser?.close();
    await site?.close();
    wm?.kill();
    xvfb?.kill();
});

function windowOf() {
    try {
        return xdotool('search', '--onlyvisible', '--name', '^MIZL-GROTH').split('\n')[0];
    } catch {
        return '';
    }
}

const running = () => page.waitFor('window.mizl && mizl.state === "running" && mizl.frames > 0', LOAD_TIMEOUT);

// A key pressed as the player would, the canvas having the focus.
async function press(keys) {
    await page.evaluate(`document.getElementById('screen').focus()`);
    xdotool('key', keys);
}

// The key loads the page afresh: a new document, which plays.
async function reloads(keys) {
    await page.evaluate('window.mizlSameDocument = true');
    await press(keys);
    await page.waitFor('!window.mizlSameDocument && window.mizl && mizl.state === "running" && mizl.frames > 0', LOAD_TIMEOUT)
        .catch(() => { throw new Error(`${keys} did not load the page afresh`); });
}

describe(`the browser's keys on the page of mizlgroth_${profile}, pressed for real`, () => {
    test('Tab takes the focus off the canvas', async () => {
        await press('Tab');
        await page.waitFor(`document.activeElement !== document.getElementById('screen')`, STATE_TIMEOUT);
    });

    test('Ctrl+= zooms in and Ctrl+0 back', async () => {
        await press('ctrl+equal');
        await page.waitFor('devicePixelRatio > 1', STATE_TIMEOUT);
        await press('ctrl+0');
        await page.waitFor('devicePixelRatio === 1', STATE_TIMEOUT);
    });

    test('F11 takes the browser to full screen and back', async () => {
        await press('F11');
        await page.waitFor(`innerWidth === ${SCREEN.width} && innerHeight === ${SCREEN.height}`, STATE_TIMEOUT);
        await press('F11');
        await page.waitFor(`innerHeight < ${SCREEN.height}`, STATE_TIMEOUT);
    });

    test('F5 and Ctrl+R load the page afresh, while the game runs and once it has ended', async () => {
        await reloads('F5');
        await reloads('ctrl+r');
        await press('Escape');
        await page.waitFor('mizl.state === "ended"', STATE_TIMEOUT);
        await reloads('F5');
    });

    test('Alt+Left goes back', async () => {
        await press('alt+Left');
        await page.waitFor(`location.search.includes('first')`, LOAD_TIMEOUT);
        assert.deepEqual(page.consoleErrors, []);
    });
});
