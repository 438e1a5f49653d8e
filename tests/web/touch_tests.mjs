// The web edition on a touch screen, in headless Chromium emulating phones (390 x 844 and
// 844 x 390 CSS pixels, 3 device pixels each, and a smaller one on its side): the Left, Right
// and Fire buttons are there, large, inside the viewport and off the canvas where there is
// room; a tap on Fire starts a game and lets the sound start, Right held walks the cannon,
// several fingers move and fire at once, a finger slides from one button to the other; a finger
// on a button lets go when the window loses the focus or the page is hidden; a screen that
// reports a fine pointer shows the buttons from its first touch, not from a mouse press.
//
// Touches go in through Input.dispatchTouchEvent. The buttons are labelled Left, Right and Fire,
// stand apart and carry touch-action: none; the turn line shows in portrait only; every key is
// released when the fingers lift.
//
//   node tests/web/touch_tests.mjs --profile hd --site build-web/site
//        --fixture build-test/tests/web/web_fixture_hd
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
    STATE_TIMEOUT as TIMEOUT, browserFramesPass, browserTestArgs, cannonX, framesPass, scripts, siteInBrowser,
} from './lib.mjs';

const { args, profile, fixture } = browserTestArgs();
// play: the game played on it too, not only its layout looked at. The small phone on its side
// has no room beside the canvas in either layout of Left and Right: they stand side by side
// over its corner.
const PHONES = [
    { name: 'portrait', width: 390, height: 844, ratio: 3, play: true },
    { name: 'landscape', width: 844, height: 390, ratio: 3, play: true },
    { name: 'small landscape', width: 740, height: 360, ratio: 2, play: false },
];

const env = siteInBrowser(args.site);

// window.mizlKeyLog: every key event that reached the document, as "keydown ArrowLeft 37".
function pageKeyLog() {
    window.mizlKeyLog = [];
    for (const type of ['keydown', 'keyup']) {
        document.addEventListener(type, (e) => window.mizlKeyLog.push(`${type} ${e.key} ${e.keyCode}`));
    }
}

async function openPhone(phone, extra = []) {
    const page = await env.browser.open('', {
        scripts: [scripts.checks(fixture), scripts.audioTap(), `(${pageKeyLog})();`, ...extra],
    });
    await page.emulateTouchScreen(phone.width, phone.height, phone.ratio);
    await page.goto(`${env.site.url}?profile=${profile}`);
    await page.waitFor('window.mizl && mizl.state === "running" && mizl.frames > 0', TIMEOUT);
    return page;
}

// The boxes of the buttons labelled Left, Right and Fire (by their text or aria-label), of
// the canvas, the panel and the turn line, as the page lays them out.
const layout = (page) => page.evaluate(`(() => {
    const box = (e) => { const r = e.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom }; };
    const shown = (e) => e && e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
    const buttons = {};
    for (const b of document.querySelectorAll('button')) {
        const name = (b.getAttribute('aria-label') || b.textContent).trim();
        if (['Left', 'Right', 'Fire'].includes(name) && shown(b)) {
            buttons[name] = { ...box(b), touchAction: getComputedStyle(b).touchAction };
        }
    }
    const turn = [...document.querySelectorAll('p')].find((p) => /turn the device/i.test(p.textContent));
    return { buttons, screen: box(document.getElementById('screen')), panel: box(document.getElementById('panel')),
             turn: shown(turn) ? box(turn) : null, pageTouchAction: getComputedStyle(document.body).touchAction };
})()`);

const meet = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
const centre = (b) => ({ x: (b.left + b.right) / 2, y: (b.top + b.bottom) / 2 });

const lastKey = (page, key) => page.evaluate(`mizlKeyLog.filter((k) => k.split(' ')[1] === ${JSON.stringify(key)}).pop()`);

describe(`touch controls of mizlgroth_${profile}`, () => {
    for (const phone of PHONES) {
        test(`${phone.name} ${phone.width} x ${phone.height} at ${phone.ratio}: three large buttons inside the viewport, off the canvas where there is room`, async () => {
            const page = await openPhone(phone);
            const l = await layout(page);
            assert.deepEqual(Object.keys(l.buttons).sort(), ['Fire', 'Left', 'Right'], 'buttons labelled Left, Right and Fire');
            const boxes = Object.entries(l.buttons);
            for (const [name, b] of boxes) {
                assert.ok(b.right - b.left >= 48 && b.bottom - b.top >= 48, `${name} is ${b.right - b.left} x ${b.bottom - b.top}`);
                assert.ok(b.left >= 0 && b.top >= 0 && b.right <= phone.width && b.bottom <= phone.height, `${name} leaves the viewport`);
                assert.equal(b.touchAction, 'none', `${name} lets the browser scroll or zoom`);
                for (const [other, o] of boxes) if (other !== name) assert.ok(!meet(b, o), `${name} covers ${other}`);
            }
            assert.equal(l.pageTouchAction, 'none', 'a finger on the page scrolls or zooms it');
            const { Left, Right, Fire } = l.buttons;
            // Side by side, or Left above Right where only that keeps them off the canvas.
            assert.ok((Left.right <= Right.left || Left.bottom <= Right.top) && Left.right < Fire.left && Right.right < Fire.left,
                'Left and Right at the left, Fire at the right');
            if (Left.bottom <= Right.top) {
                for (const [name, b] of boxes) assert.ok(!meet(b, l.screen), `Left above Right, and ${name} covers the canvas`);
            }
            const room = phone.height - l.screen.bottom;
            if (room >= Fire.bottom - Fire.top) {
                for (const [name, b] of boxes) assert.ok(!meet(b, l.screen), `${name} covers the canvas`);
            } else {
                // No room: over the canvas's bottom corners, clear of its middle.
                const third = (l.screen.right - l.screen.left) / 3;
                assert.ok(Left.top > (l.screen.top + l.screen.bottom) / 2, 'the buttons stand over the canvas\'s bottom half');
                assert.ok(Right.right <= l.screen.left + third && Fire.left >= l.screen.right - third, 'the buttons stay in the corners');
            }
            // The turn line, only where landscape shows the game larger.
            if (phone.height > phone.width) {
                assert.ok(l.turn, 'no "turn the device" line in portrait');
                assert.ok(l.turn.top >= 0 && !meet(l.turn, l.screen), 'the turn line covers the canvas');
            } else {
                assert.equal(l.turn, null, 'a "turn the device" line in landscape');
            }
            // A long press opens no menu.
            assert.equal(await page.evaluate(`!document.getElementById('screen').dispatchEvent(
                new MouseEvent('contextmenu', { bubbles: true, cancelable: true }))`), true, 'the context menu is let through');
            assert.deepEqual(page.consoleErrors, []);
            await page.close();
        });

        if (!phone.play) continue;
        test(`${phone.name}: a tap on Fire starts a game and the sound, Right held walks the cannon, move and fire at once`, async () => {
            const page = await openPhone(phone);
            const { buttons } = await layout(page);
            const left = { ...centre(buttons.Left), id: 1 };
            const right = { ...centre(buttons.Right), id: 2 };
            const fire = { ...centre(buttons.Fire), id: 3 };

            // The title takes fire once its prompt is up; the tap lasts a few frames.
            await page.waitFor(`mizlCheck.is('prompt')`, TIMEOUT);
            await page.touch('touchStart', [fire]);
            await framesPass(page, 3);
            await page.touch('touchEnd', []);
            await page.waitFor(`mizlCheck.is('playfield')`, TIMEOUT);
            assert.deepEqual(await page.evaluate('mizlKeyLog'), ['keydown z 90', 'keyup z 90']);
            assert.deepEqual(await page.evaluate('mizlSound.contextStates()'), ['running'], 'the tap let the sound start');

            const x0 = await cannonX(page);
            await page.touch('touchStart', [right]);
            await page.waitFor(`mizlCheck.is('cannon') >= ${x0 + 30}`, TIMEOUT);
            await page.touch('touchEnd', []);
            assert.equal(await lastKey(page, 'ArrowRight'), 'keyup ArrowRight 39', 'Right still held after the finger lifted');

            // Left held, then Fire with a second finger: the shot flies while the cannon walks.
            const x1 = await cannonX(page);
            await page.touch('touchStart', [left]);
            await page.waitFor(`(() => { const x = mizlCheck.is('cannon'); return x >= 0 && x <= ${x1 - 10}; })()`, TIMEOUT);
            await page.waitFor(`mizlCheck.is('shot') === null`, TIMEOUT);
            let flies = false;
            for (let tries = 0; !flies && tries < 10; ++tries) {
                // A bomb may have the cannon exploding when fire goes down; lift Fire and try again.
                await page.touch('touchStart', [left, fire]);
                // A shot fired flies for far longer than the 60 frames it is looked for.
                const frames = await page.evaluate('mizl.frames');
                await page.waitFor(`mizlCheck.is('shot') !== null || mizl.frames >= ${frames + 60}`, TIMEOUT);
                flies = await page.evaluate(`mizlCheck.is('shot') !== null`);
                await page.touch('touchMove', [left]);
            }
            assert.ok(flies, 'no shot flew while Left was held');
            assert.equal(await lastKey(page, 'ArrowLeft'), 'keydown ArrowLeft 37', 'Fire let go of Left');
            const x2 = await cannonX(page);
            await page.waitFor(`(() => { const x = mizlCheck.is('cannon'); return x >= 0 && x <= ${x2 - 10}; })()`, TIMEOUT);

            // The Left finger slides onto Right, which walks the cannon back.
            const x3 = await cannonX(page);
            await page.touch('touchMove', [{ ...right, id: left.id }]);
            await page.waitFor(`mizlCheck.is('cannon') >= ${x3 + 20}`, TIMEOUT);
            assert.equal(await lastKey(page, 'ArrowLeft'), 'keyup ArrowLeft 37');
            await page.touch('touchEnd', []);
            assert.deepEqual(await Promise.all(['ArrowLeft', 'ArrowRight', 'z'].map((k) => lastKey(page, k))),
                ['keyup ArrowLeft 37', 'keyup ArrowRight 39', 'keyup z 90'], 'a key still held after every finger lifted');
            assert.deepEqual(page.consoleErrors, []);
            await page.close();
        });
    }

    // Each way the page stops getting the fingers' events while Right is held.
    const away = [
        ['the window losing the focus', async (page) => {
            await page.evaluate(`window.dispatchEvent(new Event('blur'))`);
            return async () => {};
        }],
        ['the page hidden behind another tab', async (page) => {
            const other = await env.browser.open('about:blank');
            await other.send('Page.bringToFront');
            await page.waitFor(`document.visibilityState === 'hidden'`, TIMEOUT);
            return async () => {
                await page.send('Page.bringToFront');
                await page.waitFor(`document.visibilityState === 'visible'`, TIMEOUT);
                await other.close();
            };
        }],
    ];
    for (const [what, leave] of away) {
        test(`a finger on Right is let go on ${what}, and the cannon stands`, async () => {
            const page = await openPhone(PHONES[1]);
            const { buttons } = await layout(page);
            await page.waitFor(`mizlCheck.is('prompt')`, TIMEOUT);
            await page.touch('touchStart', [{ ...centre(buttons.Fire), id: 1 }]);
            await framesPass(page, 3);
            await page.touch('touchEnd', []);
            await page.waitFor(`mizlCheck.is('playfield')`, TIMEOUT);
            const x0 = await cannonX(page);
            await page.touch('touchStart', [{ ...centre(buttons.Right), id: 2 }]);
            await page.waitFor(`mizlCheck.is('cannon') >= ${x0 + 10}`, TIMEOUT);
            const back = await leave(page);
            assert.equal(await lastKey(page, 'ArrowRight'), 'keyup ArrowRight 39', `Right still held after ${what}`);
            await back();
            assert.equal(await page.evaluate(`document.querySelectorAll('#touch button.held').length`), 0, 'a button still shown held');
            // The finger lifted later, elsewhere, sends nothing more; the cannon stands.
            await page.touch('touchEnd', []);
            const x1 = await cannonX(page);
            await framesPass(page, 30);
            assert.equal(await cannonX(page), x1, 'the cannon walked on');
            assert.deepEqual(page.consoleErrors, []);
            await page.close();
        });
    }

    test('a touch screen that reports a fine pointer (a laptop\'s) shows the buttons from its first touch, not from a mouse press', async () => {
        const finePointer = `window.matchMedia = ((real) => (query) =>
            /pointer:\\s*coarse/.test(query) ? { matches: false, media: query, addEventListener() {}, addListener() {} } : real(query)
        )(window.matchMedia.bind(window));`;
        const page = await openPhone({ width: 1280, height: 800, ratio: 1 }, [finePointer]);
        assert.deepEqual((await layout(page)).buttons, {}, 'buttons before any touch');
        const screen = (await layout(page)).screen;
        // The mouse: the touch screen emulated turns mouse input into touches, so it is turned
        // off for the press.
        await page.send('Emulation.setEmitTouchEventsForMouse', { enabled: false });
        await page.evaluate(`window.mizlPointers = []; document.addEventListener('pointerdown', (e) => mizlPointers.push(e.pointerType))`);
        await page.click(centre(screen).x, centre(screen).y);
        await page.waitFor('mizlPointers.length > 0', TIMEOUT);
        await browserFramesPass(page, 2);
        assert.deepEqual(await page.evaluate('mizlPointers'), ['mouse']);
        assert.deepEqual((await layout(page)).buttons, {}, 'buttons after a mouse press');
        await page.send('Emulation.setEmitTouchEventsForMouse', { enabled: true, configuration: 'mobile' });
        await page.touch('touchStart', [{ ...centre(screen), id: 1 }]);
        await page.touch('touchEnd', []);
        await page.waitFor(`document.querySelectorAll('#touch button').length === 3 &&
            [...document.querySelectorAll('#touch button')].every((b) => b.getClientRects().length > 0)`, TIMEOUT);
        assert.deepEqual(page.consoleErrors, []);
        await page.close();
    });
});
