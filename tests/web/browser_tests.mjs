// The web edition of one program in headless Chromium, as a player meets it: the page, the
// attract screens at the desktop's frame counts, a game with keys and with a gamepad (more of
// the keys and pads in input_tests.mjs), the sound handed to Web Audio, quitting and starting
// afresh, and a console without errors (the fit to the viewport is fit_tests.mjs).
//
// The page's one canvas stands 1:1 in a viewport of the window's size. The logo is alone for
// 180 frames and the title's prompt blinks every 30; fire held skips the logo on its 62nd
// frame, is accepted on the title's 31st and the game is set up after its 120th, every frame
// counted as the page shows it. The cannon moves on keys and on a fake gamepad of no known
// layout (button 1 fires, buttons 7 and 9 and the stick move, a half-pushed stick does not).
// The sound handed to Web Audio, at 8000 samples a second, is silent until the start sound and
// then the game's jingle, sample for sample against assets/sounds/. Escape and Q end the
// program, a key or a click starts it afresh; no error reaches the console and the page asks
// for nothing the site cannot serve.
//
//   node tests/web/browser_tests.mjs --profile hd --site build-web/site
//        --fixture build-test/tests/web/web_fixture_hd --sounds assets/sounds
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { describe, test } from 'node:test';

import { sleep } from '../lib/chromium.mjs';
import {
    LOAD_TIMEOUT, STATE_TIMEOUT, browserFramesPass, browserTestArgs, cannonX, check, findSound, fireUntilAShotFlies,
    framesPass, openGamePage, padMoves, pressForFrames, readRecording, scripts, siteInBrowser, waitForScreen,
} from './lib.mjs';

const { args, profile, fixture } = browserTestArgs();
const A = fixture.at;
const W = A.SCREEN_W, H = A.SCREEN_H;
const env = siteInBrowser(args.site);

// Opens the page on the profile with the test scripts in place and waits until the program runs.
const openGame = ({ width = W, height = H, query = `?profile=${profile}`, extra = [] } = {}) =>
    openGamePage(env.browser, env.site.url + query, fixture, { width, height, extra });

// The probe's records, one for every whole window shown, each classified by its sample pixels.
// A screen's set-up shows its first picture before the screen's own frames begin, so a screen
// that lasts n frames leaves a run of n + 1 records.
async function frameLog(page) {
    const records = await page.evaluate('mizlProbe.records');
    return records.map((r) => ({
        ...r,
        screen: r.ground ? 'game' : r.title ? 'title' : r.logo ? 'logo' : 'other',
    }));
}

// The length of the run of `screen` records that starts at `from`.
function runLength(log, from) {
    let i = from;
    while (i < log.length && log[i].screen === log[from].screen) i += 1;
    return i - from;
}

const firstIndex = (log, test, from = 0) => {
    for (let i = from; i < log.length; ++i) if (test(log[i])) return i;
    return -1;
};

async function waitForFrames(page, test, what, timeout = STATE_TIMEOUT) {
    const deadline = Date.now() + timeout;
    for (;;) {
        const log = await frameLog(page);
        if (test(log)) return log;
        if (Date.now() > deadline) throw new Error(`waited for ${what}; frames seen: ${summary(log)}`);
        await sleep(50);
    }
}

// The log as runs of screens: "logo x62, title x120, game x3".
function summary(log) {
    const runs = [];
    for (const r of log) {
        const name = r.screen + (r.screen === 'title' ? (r.prompt ? '+prompt' : '') : '');
        if (runs.length && runs[runs.length - 1][0] === name) runs[runs.length - 1][1] += 1;
        else runs.push([name, 1]);
    }
    return runs.map(([n, c]) => `${n} x${c}`).join(', ');
}

function noConsoleErrors(page) {
    assert.deepEqual(page.consoleErrors, [], 'errors on the page\'s console');
    assert.deepEqual(env.site.missing, [], 'requests the site could not serve');
}

describe(`the web edition of mizlgroth_${profile}`, () => {
    test('the page holds one canvas of the window\'s size, 1:1 in a viewport of that size, and the logo comes alone', async () => {
        const page = await openGame();
        const layout = await page.evaluate(`(() => {
            const c = document.getElementById('screen'), r = c.getBoundingClientRect();
            return { canvases: document.querySelectorAll('canvas').length, w: c.width, h: c.height,
                     cssW: r.width, cssH: r.height, left: r.left, top: r.top, profile: mizl.profile, scale: mizl.scale };
        })()`);
        assert.equal(layout.canvases, 1);
        assert.equal(layout.profile, profile);
        assert.deepEqual([layout.w, layout.h], [W, H]);
        assert.deepEqual([layout.cssW, layout.cssH, layout.left, layout.top], [W, H, 0, 0]);
        assert.equal(layout.scale, 1);
        await waitForScreen(page, 'logo');
        noConsoleErrors(page);
        await page.close();
    });

    test('without input the logo lasts 180 frames, then the title\'s prompt blinks every 30 frames', async () => {
        const page = await openGame();
        const log = await waitForFrames(page, (l) => {
            const t = firstIndex(l, (r) => r.screen === 'title');
            return t >= 0 && l.length >= t + 130;
        }, 'the title\'s first 130 frames');
        const logo = firstIndex(log, (r) => r.screen === 'logo');
        const title = firstIndex(log, (r) => r.screen === 'title');
        assert.ok(logo >= 0, summary(log));
        assert.equal(runLength(log, logo) - 1, 180, `logo frames: ${summary(log)}`);
        assert.ok(title > logo);
        // The title's 30th frame rewrites the prompt's cell blank, its 60th writes the prompt,
        // its 90th wipes it and so on: it is on screen from the title's 61st frame, for 30.
        const prompt = log.slice(title, title + 130).map((r) => r.prompt);
        const changes = [];
        for (let i = 1; i < prompt.length; ++i) if (prompt[i] !== prompt[i - 1]) changes.push(i);
        assert.equal(prompt[0], false);
        assert.deepEqual(changes, [61, 91, 121], summary(log.slice(title, title + 130)));
        assert.ok(await check(page, 'title'), 'the title picture, whole, on black');
        noConsoleErrors(page);
        await page.close();
    });

    test('fire held skips the logo on its 62nd frame and starts the game after the title\'s 120th, with its sounds', async () => {
        const page = await openGame();
        await waitForFrames(page, (l) => l.some((r) => r.screen === 'logo'), 'the logo');
        await page.keyDown('Space');
        const log = await waitForFrames(page, (l) => l.some((r) => r.screen === 'game'), 'the game');
        const logo = firstIndex(log, (r) => r.screen === 'logo');
        const title = firstIndex(log, (r) => r.screen === 'title');
        const game = firstIndex(log, (r) => r.screen === 'game');
        assert.ok(logo >= 0 && title > logo && game > title, summary(log));
        assert.equal(runLength(log, logo) - 1, 62, `logo frames: ${summary(log)}`);
        assert.equal(runLength(log, title) - 1, 120, `title frames: ${summary(log)}`);
        // Accepted on the title's 31st frame: the start sequence parks the blink's phase so that
        // the prompt is written on the title's 33rd frame and every second frame after, two
        // frames on, two off, until the game.
        const prompt = log.slice(title, title + 121).map((r) => (r.prompt ? 1 : 0)).join('');
        assert.equal(prompt, '0'.repeat(34) + '1100'.repeat(21) + '110', `prompt frames: ${prompt}`);
        await page.keyUp('Space');

        await waitForScreen(page, 'playfield');
        await waitForScreen(page, 'scoreColumn');

        // The sound stream: silence until fire is accepted, then the start sound, then the jingle.
        const start = readRecording(join(args.sounds, 'start.wav'));
        const jingle = readRecording(join(args.sounds, 'game_start.wav'));
        let stream = [], startAt = -1, jingleAt = -1;
        const deadline = Date.now() + STATE_TIMEOUT;
        while (jingleAt < 0 && Date.now() < deadline) {
            await sleep(250);
            stream = await page.evaluate('mizlSound.samples()');
            startAt = findSound(stream, start, 0, 0.99);
            if (startAt >= 0) jingleAt = findSound(stream, jingle, startAt + start.length, 0.5);
        }
        assert.deepEqual(await page.evaluate('mizlSound.rates()'), [8000], 'the game\'s stream at its own rate');
        assert.ok(startAt >= 0, `no start sound in ${stream.length} samples`);
        assert.ok(jingleAt > startAt, 'no game-start jingle after the start sound');
        const early = stream.slice(0, startAt).findIndex((v) => v !== 128);
        assert.equal(early, -1, `sound at sample ${early} before the start sound`);
        assert.deepEqual(await page.evaluate('mizlSound.contextStates()'), ['running'], 'the first key resumed the audio');
        // ... and it sounds when fire is accepted, after the mixer's block ahead and the page's
        // lead: between 0 and 1 s after the title's 31st frame was shown.
        const accepted = log[title + 31].t;
        const heard = await page.evaluate(`mizlSound.soundsAt(${startAt})`);
        console.log(`# start sound heard ${(heard - accepted).toFixed(0)} ms after fire was accepted`);
        assert.ok(heard - accepted >= 0 && heard - accepted <= 1000, `start sound heard ${heard - accepted} ms after fire was accepted`);

        // The cannon walks with the arrows and fires with Space.
        const x0 = await cannonX(page);
        await page.keyDown('ArrowRight');
        await page.waitFor(`mizlCheck.is('cannon') >= ${x0 + 40}`, STATE_TIMEOUT);
        await page.keyUp('ArrowRight');
        await framesPass(page, 3);
        const x1 = await cannonX(page);
        await page.keyDown('ArrowLeft');
        await page.waitFor(`(() => { const x = mizlCheck.is('cannon'); return x >= 0 && x <= ${x1 - 20}; })()`, STATE_TIMEOUT);
        await page.keyUp('ArrowLeft');
        await fireUntilAShotFlies(page, () => pressForFrames(page, 'Space'));
        // The page itself does not scroll under the game's keys.
        assert.deepEqual(await page.evaluate('[scrollX, scrollY]'), [0, 0]);

        // Escape ends the program; nothing goes on; a key starts it afresh at the logo.
        await page.press('Escape');
        await page.waitFor('mizl.state === "ended"', STATE_TIMEOUT);
        const framesAtEnd = await page.evaluate('mizl.frames');
        await browserFramesPass(page, 30);
        assert.equal(await page.evaluate('mizl.frames'), framesAtEnd, 'frames presented after the end');
        assert.match(await page.evaluate('document.body.innerText'), /ended/i, 'the page says the game has ended');
        await page.press('Enter');
        await page.waitFor('mizl.state === "running"', STATE_TIMEOUT);
        await waitForScreen(page, 'logo');
        noConsoleErrors(page);
        await page.close();
    });

    test('a gamepad of no known layout plays as the desktop\'s joystick: button 1 fires, buttons 7 and 9 and the stick move', async () => {
        const page = await openGame({ extra: [scripts.gamepad({ mapping: '' })] });
        await waitForScreen(page, 'title');
        await page.evaluate('mizlPad.set({ buttons: { 1: true } })');
        await waitForScreen(page, 'playfield');
        await page.evaluate('mizlPad.set({ buttons: { 1: false } })');
        await page.waitFor(`document.getElementById('pad-fire').textContent === 'button 1'`, STATE_TIMEOUT);
        assert.equal(await page.evaluate(`document.getElementById('pad-move').textContent`), 'stick, or buttons 7 / 9');
        const moves = [
            ['button 9', { buttons: { 9: true } }, { buttons: { 9: false } }, +30],
            ['button 7', { buttons: { 7: true } }, { buttons: { 7: false } }, -15],
            ['the stick to the right', { axes: [1, 0] }, { axes: [0, 0] }, +30],
            ['the stick to the left', { axes: [-1, 0] }, { axes: [0, 0] }, -15],
        ];
        for (const [what, press, release, by] of moves) await padMoves(page, what, press, release, by);
        // A stick pushed only part of the way stays inside the dead zone.
        await framesPass(page, 3);
        const x = await cannonX(page);
        await page.evaluate('mizlPad.set({ axes: [0.5, 0] })');
        await framesPass(page, 30);
        assert.equal(await cannonX(page), x, 'the cannon moved with the stick at half way');
        await page.evaluate('mizlPad.set({ axes: [0, 0] })');
        await fireUntilAShotFlies(page, async () => {
            await page.evaluate('mizlPad.set({ buttons: { 1: true } })');
            await framesPass(page, 2);
            await page.evaluate('mizlPad.set({ buttons: { 1: false } })');
        });
        noConsoleErrors(page);
        await page.close();
    });

    test('Q ends the program on the title, and a click starts it afresh', async () => {
        const page = await openGame();
        await waitForScreen(page, 'title');
        await page.press('q');
        await page.waitFor('mizl.state === "ended"', STATE_TIMEOUT);
        await page.click(Math.floor(W / 2), Math.floor(H / 2));
        await page.waitFor('mizl.state === "running"', STATE_TIMEOUT);
        await waitForScreen(page, 'logo');
        noConsoleErrors(page);
        await page.close();
    });
});
