// The web edition's keys and pads in headless Chromium: no key sticks when its release goes to
// another tab or window or is lost in a burst while the game reads no input, and the gamepads play as
// players hold them (the first pad present plays wherever the browser lists it, a pad of the
// standard layout by its D-pad and A, a pad shown only once used with its stick too).
//
// Once, in hd: Right held in the title's start sequence and let go in another tab, and a burst
// of 10,002 key events there ending with Right's release, both leave the cannon standing; a
// lone standard pad in the browser's slot 1 starts and fires with A and moves with the D-pad
// (Start and a trigger do nothing) while the controls say "D-pad or left stick" and "A"; a pad
// shown only once used plays with its stick.
//
//   node tests/web/input_tests.mjs --profile hd --site build-web/site
//        --fixture build-test/tests/web/web_fixture_hd
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
    STATE_TIMEOUT, browserTestArgs, cannonX, fireUntilAShotFlies, framesPass, openGamePage, padMoves, scripts, siteInBrowser,
    waitForScreen,
} from './lib.mjs';

const { args, profile, fixture } = browserTestArgs();
const { SCREEN_W: W, SCREEN_H: H } = fixture.at;
const env = siteInBrowser(args.site);

const openGame = (extra = []) => openGamePage(env.browser, `${env.site.url}?profile=${profile}`, fixture, { width: W, height: H, extra });

// The screens of the frames shown so far, from the probe: 'logo', 'title', 'game' or 'other'.
const SCREENS = `mizlProbe.records.map((r) => (r.ground ? 'game' : r.title ? 'title' : r.logo ? 'logo' : 'other'))`;

// Holds fire from the logo on, so that the logo is skipped and the title takes fire on its 31st
// frame, then lets go of fire once the title's start sequence, which reads no input, has begun.
// Resolves while the sequence runs, more than 80 frames before the game.
async function intoTheStartSequence(page) {
    await page.waitFor(`${SCREENS}.includes('logo')`, STATE_TIMEOUT);
    await page.keyDown('Space');
    await page.waitFor(`${SCREENS}.filter((s) => s === 'title').length > 34`, STATE_TIMEOUT);
    await page.keyUp('Space');
}

async function stillInTheStartSequence(page) {
    assert.ok(!(await page.evaluate(`${SCREENS}.includes('game')`)), 'the game began before the keys were in');
}

// The cannon stands where it stood for 30 frames after the game has begun.
async function cannonStandsStill(page) {
    await waitForScreen(page, 'playfield');
    const x = await cannonX(page);
    await framesPass(page, 30);
    assert.equal(await cannonX(page), x, 'the cannon moved with no key held');
}

describe(`keys on the web edition of mizlgroth_${profile}`, () => {
    // Each way a key's release goes elsewhere: the page hears of it by the window's blur, by
    // its hiding, or (another tab to the front) by both. Each leave(page) returns what brings
    // the page back.
    const toAnotherTab = async (page) => {
        const other = await env.browser.open('about:blank');
        await other.send('Page.bringToFront');
        await page.waitFor(`document.visibilityState === 'hidden'`, STATE_TIMEOUT);
        await other.keyUp('ArrowRight');
        return async () => {
            await page.send('Page.bringToFront');
            await page.waitFor(`document.visibilityState === 'visible'`, STATE_TIMEOUT);
            await other.close();
        };
    };
    // Run before the page's own scripts: the window's blur never reaches them.
    const noBlur = `window.addEventListener('blur', (event) => event.stopImmediatePropagation(), true);`;
    const away = [
        ['let go in another tab', [], toAnotherTab],
        ['let go in another window (the page only loses the focus)', [], async (page) => {
            await page.evaluate(`window.dispatchEvent(new Event('blur'))`);
            return async () => {};
        }],
        ['let go in another tab, the page hearing only of its hiding', [noBlur], toAnotherTab],
    ];
    for (const [what, extra, leave] of away) {
        test(`Right held in the start sequence and ${what} leaves the cannon standing`, async () => {
            const page = await openGame(extra);
            await intoTheStartSequence(page);
            await page.keyDown('ArrowRight');
            await stillInTheStartSequence(page);
            const back = await leave(page);
            await back();
            await cannonStandsStill(page);
            // ... and Right still walks it.
            const x = await cannonX(page);
            await page.keyDown('ArrowRight');
            await page.waitFor(`mizlCheck.is('cannon') >= ${x + 30}`, STATE_TIMEOUT);
            await page.keyUp('ArrowRight');
            assert.deepEqual(page.consoleErrors, []);
            await page.close();
        });
    }

    test('a burst of more than 10,000 key events in the start sequence, ending with Right\'s release, leaves the cannon standing', async () => {
        const page = await openGame();
        await intoTheStartSequence(page);
        // Within one task of the page, so that the game reads none of them: Right down, 10,000
        // events of a key the game has no use for (A), Right up.
        const sent = await page.evaluate(`(() => {
            const send = (type, key, code, keyCode) => {
                const event = new KeyboardEvent(type, { key, code, bubbles: true, cancelable: true });
                Object.defineProperty(event, 'keyCode', { value: keyCode });
                document.getElementById('screen').dispatchEvent(event);
            };
            send('keydown', 'ArrowRight', 'ArrowRight', 39);
            for (let i = 0; i < 5000; ++i) {
                send('keydown', 'a', 'KeyA', 65);
                send('keyup', 'a', 'KeyA', 65);
            }
            send('keyup', 'ArrowRight', 'ArrowRight', 39);
            return 10002;
        })()`);
        assert.equal(sent, 10002);
        await stillInTheStartSequence(page);
        await cannonStandsStill(page);
        await page.close();
    });
});

const padControls = `[document.getElementById('pad-move').textContent, document.getElementById('pad-fire').textContent].join(' | ')`;

describe(`gamepads on the web edition of mizlgroth_${profile}`, () => {
    test('a lone pad of the standard layout in the browser\'s slot 1 plays: A starts and fires, the D-pad moves, Start and the trigger do not', async () => {
        const page = await openGame([scripts.gamepad({ slot: 1 })]);
        await waitForScreen(page, 'title');
        await page.evaluate('mizlPad.set({ buttons: { 0: true } })');
        await waitForScreen(page, 'playfield');
        await page.evaluate('mizlPad.set({ buttons: { 0: false } })');
        await page.waitFor(`${padControls} === 'D-pad or left stick | A'`, STATE_TIMEOUT);
        await padMoves(page, 'the D-pad\'s right', { buttons: { 15: true } }, { buttons: { 15: false } }, +30);
        await padMoves(page, 'the D-pad\'s left', { buttons: { 14: true } }, { buttons: { 14: false } }, -15);
        // Start and the right trigger, by the browser's numbers the joystick's right and left:
        // each alone, since together they would cancel out.
        for (const [name, button] of [['Start', 9], ['the right trigger', 7]]) {
            const x = await cannonX(page);
            await page.evaluate(`mizlPad.set({ buttons: { ${button}: true } })`);
            await framesPass(page, 30);
            assert.equal(await cannonX(page), x, `the cannon moved with ${name}`);
            await page.evaluate(`mizlPad.set({ buttons: { ${button}: false } })`);
            await framesPass(page, 3);
        }
        await fireUntilAShotFlies(page, async () => {
            await page.evaluate('mizlPad.set({ buttons: { 0: true } })');
            await framesPass(page, 6);
            await page.evaluate('mizlPad.set({ buttons: { 0: false } })');
        });
        assert.deepEqual(page.consoleErrors, []);
        await page.close();
    });

    test('a pad that the browser shows only once it is used plays, its stick too', async () => {
        const page = await openGame([scripts.gamepad({ hidden: true })]);
        // Once the title takes fire (its prompt is up), the browser says the pad is connected:
        // it is read from the next poll on, not at the next of the looks, a second apart, for a
        // pad before any is seen.
        await waitForScreen(page, 'prompt');
        const before = await page.evaluate('mizl.frames');
        await page.evaluate('mizlPad.connect(); mizlPad.set({ buttons: { 0: true } })');
        const named = await page.waitFor(`${padControls} === 'D-pad or left stick | A' && mizl.frames`, STATE_TIMEOUT);
        assert.ok(named - before <= 10, `the pad was read ${named - before} frames after it connected`);
        await waitForScreen(page, 'playfield');
        await page.evaluate('mizlPad.set({ buttons: { 0: false } })');
        await padMoves(page, 'the stick to the right', { axes: [1, 0] }, { axes: [0, 0] }, +30);
        await padMoves(page, 'the stick to the left', { axes: [-1, 0] }, { axes: [0, 0] }, -15);
        assert.deepEqual(page.consoleErrors, []);
        await page.close();
    });
});
