// The web edition as game portals host it, in Chromium: the players' page in a cross-site frame
// of a fixed size offers full screen only where the frame allows it; the page leaves the
// browser's own keys alone (F5, F11, Ctrl+R, Ctrl+F, Ctrl+L, Ctrl+=, Alt+Left, Tab) while the
// game runs, once it has ended and when it could not start, and keeps only the game's keys that
// would scroll; Tab takes the focus off the canvas; the panel over the game stays for the
// browser's keys and goes at a pad's press; and a pad's fire starts the ended page afresh.
//
//   node tests/web/portal_tests.mjs --profile hd --site build-web/site
//        --fixture build-test/tests/web/web_fixture_hd
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { Page } from '../lib/chromium.mjs';
import {
    FRAME, LOAD_TIMEOUT, STATE_TIMEOUT, browserFramesPass, browserTestArgs, openGamePage, scripts, servePortal, serveSite,
    siteInBrowser,
} from './lib.mjs';

const { args, profile, fixture } = browserTestArgs();
const env = siteInBrowser(args.site);

// The portal's page open with its game frame, the frame as a page of its own (a cross-site
// frame runs in a process of its own, reached through its own session), once it plays.
async function openPortal(url) {
    const browser = env.browser;
    const portal = await browser.open(null, { width: 1280, height: 800 });
    const framed = new Promise((resolve) => {
        const off = browser.on(async (method, params) => {
            if (method !== 'Target.attachedToTarget' || params.targetInfo.type !== 'iframe') return;
            off();
            const frame = new Page(browser, params.targetInfo.targetId, params.sessionId);
            browser.sessions.set(params.sessionId, frame);
            await frame.send('Runtime.enable');
            await frame.send('Log.enable');
            await frame.send('Runtime.runIfWaitingForDebugger');
            resolve(frame);
        });
    });
    await portal.send('Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: true, flatten: true });
    await portal.goto(url, { loadTimeout: LOAD_TIMEOUT });
    const frame = await framed;
    await frame.waitFor('window.mizl && mizl.state === "running" && mizl.frames > 0', LOAD_TIMEOUT);
    return { portal, frame };
}

const shown = (page, selector) => page.evaluate(`getComputedStyle(document.querySelector('${selector}')).display !== 'none'`);

// Keys as the keyboard gives them: modifiers 1 Alt, 2 Control.
const KEY = {
    F5: { key: 'F5', code: 'F5', keyCode: 116 },
    F11: { key: 'F11', code: 'F11', keyCode: 122 },
    'Ctrl+R': { key: 'r', code: 'KeyR', keyCode: 82, modifiers: 2 },
    'Ctrl+F': { key: 'f', code: 'KeyF', keyCode: 70, modifiers: 2 },
    'Ctrl+L': { key: 'l', code: 'KeyL', keyCode: 76, modifiers: 2 },
    'Ctrl+=': { key: '=', code: 'Equal', keyCode: 187, modifiers: 2 },
    'Alt+Left': { key: 'ArrowLeft', code: 'ArrowLeft', keyCode: 37, modifiers: 1 },
    Tab: { key: 'Tab', code: 'Tab', keyCode: 9 },
    ArrowDown: { key: 'ArrowDown', code: 'ArrowDown', keyCode: 40 },
    ArrowLeft: { key: 'ArrowLeft', code: 'ArrowLeft', keyCode: 37 },
    Space: { key: ' ', code: 'Space', keyCode: 32 },
};
const BROWSER_KEYS = ['F5', 'F11', 'Ctrl+R', 'Ctrl+F', 'Ctrl+L', 'Ctrl+=', 'Alt+Left', 'Tab'];

async function press(page, name) {
    const { modifiers = 0, ...k } = KEY[name];
    const event = { ...k, modifiers, windowsVirtualKeyCode: k.keyCode, nativeVirtualKeyCode: k.keyCode };
    await page.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...event });
    await page.send('Input.dispatchKeyEvent', { type: 'keyUp', ...event });
}

// Listeners put on after the page's and the program's, in the capture phase (the document's)
// and the bubble phase (the window's, the last to hear a key), note whether each keydown was
// cancelled. The last one then cancels every key but Tab itself, so that the test's browser
// does not reload or leave the page: it is what the game's page did that is looked at.
function noteKeys() {
    if (window.mizlKeysSeen) return;
    window.mizlKeysSeen = [];
    const note = (phase) => (event) => {
        window.mizlKeysSeen.push({ phase, key: event.key, cancelled: event.defaultPrevented });
        if (phase === 'bubble' && event.key !== 'Tab') event.preventDefault();
    };
    document.addEventListener('keydown', note('capture'), true);
    window.addEventListener('keydown', note('bubble'));
}

// Presses each key on the page's canvas and tells which were cancelled, in which phase.
async function cancelled(page, names) {
    await page.evaluate(`(${noteKeys.toString()})()`);
    const result = {};
    for (const name of names) {
        await page.evaluate(`document.getElementById('screen').focus()`);
        await press(page, name);
        const seen = await page.evaluate('mizlKeysSeen.splice(0)');
        result[name] = seen.map((s) => `${s.phase} ${s.cancelled ? 'cancelled' : 'left'}`).join(', ');
    }
    return result;
}

const left = (names) => Object.fromEntries(names.map((n) => [n, 'capture left, bubble left']));

describe(`mizlgroth_${profile} in a portal's ${FRAME.width} x ${FRAME.height} frame`, () => {
    test('offers full screen only where the frame allows it', async () => {
        const portal = await servePortal(`${env.site.url}?profile=${profile}`);
        try {
            const cases = [['', false], ['fullscreen', true]];
            for (const [allow, offered] of cases) {
                const { portal: page, frame } = await openPortal(`${portal.url}?allow=${allow}`);
                const what = allow ? 'allow="fullscreen"' : 'no allow';
                assert.equal(await frame.evaluate('document.fullscreenEnabled'), offered, what);
                assert.equal(await shown(frame, '#fullscreen'), offered, `${what}: the Full screen button`);
                assert.equal(await shown(frame, '#sharp'), false, `${what}: no line recommends what is not there`);
                if (offered) {
                    // The button's centre, in the portal's page.
                    const at = await frame.evaluate(`(() => {
                        const r = document.getElementById('fullscreen').getBoundingClientRect();
                        return [r.left + r.width / 2, r.top + r.height / 2];
                    })()`);
                    const origin = await page.evaluate(`(() => {
                        const r = document.getElementById('game').getBoundingClientRect();
                        return [r.left, r.top];
                    })()`);
                    await page.click(origin[0] + at[0], origin[1] + at[1]);
                    await frame.waitFor('document.fullscreenElement !== null', STATE_TIMEOUT);
                    await frame.evaluate('document.exitFullscreen()');
                }
                assert.deepEqual([...page.consoleErrors, ...frame.consoleErrors], [], what);
                await page.close();
            }
        } finally {
            await portal.close();
        }
    });
});

describe(`the page of mizlgroth_${profile} and the browser's keys`, () => {
    const openGame = (extra = [], size = { width: 1280, height: 800 }) =>
        openGamePage(env.browser, `${env.site.url}?profile=${profile}`, fixture, { ...size, extra });

    test('the browser\'s keys are left to it while the game runs, the scroll keys alone kept', async () => {
        const page = await openGame();
        assert.deepEqual(await cancelled(page, BROWSER_KEYS), left(BROWSER_KEYS));
        assert.deepEqual(await cancelled(page, ['ArrowDown', 'Space']),
            { ArrowDown: 'capture cancelled, bubble cancelled', Space: 'capture cancelled, bubble cancelled' });
        assert.deepEqual(page.consoleErrors, []);
        await page.close();
    });

    test('the browser\'s keys are left to it once the game has ended and when it could not start', async () => {
        const ended = await openGame();
        await ended.keyDown('Escape');
        await ended.keyUp('Escape');
        await ended.waitFor('mizl.state === "ended"', STATE_TIMEOUT);
        assert.deepEqual(await cancelled(ended, BROWSER_KEYS), left(BROWSER_KEYS), 'ended');
        await ended.close();

        const missing = await serveSite(args.site, { [`/mizlgroth_${profile}.js`]: '/no/such/file' });
        try {
            const failed = await env.browser.open(`${missing.url}?profile=${profile}`, { width: 1280, height: 800 });
            await failed.waitFor(`/Reload the page/.test(document.getElementById('status').textContent)`, LOAD_TIMEOUT);
            assert.deepEqual(await cancelled(failed, BROWSER_KEYS), left(BROWSER_KEYS), 'could not start');
            await failed.close();
        } finally {
            await missing.close();
        }
    });

    test('Tab takes the focus off the canvas', async () => {
        const page = await openGame();
        await page.evaluate(`document.getElementById('screen').focus()`);
        await press(page, 'Tab');
        await page.waitFor(`document.activeElement !== document.getElementById('screen')`, STATE_TIMEOUT);
        await page.close();
    });

    // A viewport with no room beside or below the game: the panel lies over its top corner.
    const OVER = { width: 1000, height: 520 };
    const panelOver = (page) => page.evaluate(`document.getElementById('stage').classList.contains('over')`);

    test('the panel over the game stays for the browser\'s keys and goes at a pad\'s press or push', async () => {
        const inputs = [['A', { buttons: { 0: true } }], ['the stick', { axes: [-1, 0] }]];
        for (const [what, input] of inputs) {
            const page = await openGame([scripts.gamepad()], OVER);
            assert.ok(await panelOver(page), 'the panel lies over the game');
            for (const name of ['F11', 'Tab']) await press(page, name);
            await browserFramesPass(page, 5);
            assert.equal(await shown(page, '#panel'), true, 'the browser\'s keys took the panel away');
            await page.evaluate(`mizlPad.set(${JSON.stringify(input)})`);
            await page.waitFor(`getComputedStyle(document.getElementById('panel')).display === 'none'`, STATE_TIMEOUT)
                .catch(() => { throw new Error(`the panel stayed after the pad's ${what}`); });
            await page.close();
        }
    });

    test('a pad\'s fire starts the ended page afresh, once the fire held as it ended is let go', async () => {
        // [pad, its fire button by the browser's numbers]
        const pads = [['standard', 0], ['', 1]];
        for (const [mapping, fire] of pads) {
            const what = `${mapping || 'other'} pad, button ${fire}`;
            const page = await openGame([scripts.gamepad({ mapping })]);
            await page.evaluate(`mizlPad.set({ buttons: { ${fire}: true } })`);
            await page.keyDown('Escape');
            await page.keyUp('Escape');
            await page.waitFor('mizl.state === "ended"', STATE_TIMEOUT);
            await page.evaluate('window.mizlSameDocument = true');
            await browserFramesPass(page, 10);
            assert.equal(await page.evaluate('window.mizlSameDocument === true && mizl.state'), 'ended',
                `${what}: the fire held as the game ended started it again`);
            await page.evaluate(`mizlPad.set({ buttons: { ${fire}: false } })`);
            await browserFramesPass(page, 3);
            await page.evaluate(`mizlPad.set({ buttons: { ${fire}: true } })`);
            await page.waitFor('!window.mizlSameDocument && window.mizl && mizl.state === "running" && mizl.frames > 0', LOAD_TIMEOUT)
                .catch(() => { throw new Error(`${what}: fire did not start the game afresh`); });
            await page.close();
        }
    });
});
