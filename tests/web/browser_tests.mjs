// The web edition of one program in headless Chromium, as a player meets it: the page, the
// attract screens at the desktop's frame counts, a game with keys and with a gamepad (more of
// the keys and pads in input_tests.mjs), the
// sound handed to Web Audio, quitting and starting afresh, the fit to the viewport, and a
// console without errors.
//
//   node tests/web/browser_tests.mjs --profile hd --site build-web/site
//        --fixture build-test/tests/web/web_fixture_hd --sounds assets/sounds
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { inflateSync } from 'node:zlib';

import { sleep } from '../lib/chromium.mjs';
import {
    LOAD_TIMEOUT, STATE_TIMEOUT, browserTestArgs, cannonX, check, findSound, fireUntilAShotFlies, openGamePage, padMoves,
    readRecording, scripts, siteInBrowser, waitForScreen,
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

// A PNG screenshot decoded to RGBA (8-bit RGB or RGBA, no interlace: what Chromium writes).
function decodePng(buf) {
    let at = 8, width = 0, height = 0, colorType = 0;
    const idat = [];
    while (at < buf.length) {
        const len = buf.readUInt32BE(at), type = buf.toString('latin1', at + 4, at + 8);
        const data = buf.subarray(at + 8, at + 8 + len);
        if (type === 'IHDR') {
            width = data.readUInt32BE(0);
            height = data.readUInt32BE(4);
            colorType = data[9];
            assert.equal(data[8], 8, 'PNG bit depth');
        } else if (type === 'IDAT') {
            idat.push(data);
        }
        at += 12 + len;
    }
    const bpp = colorType === 6 ? 4 : 3;
    const raw = inflateSync(Buffer.concat(idat));
    const stride = width * bpp;
    const out = Buffer.alloc(width * height * 4);
    let prev = Buffer.alloc(stride);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
        for (let i = 0; i < stride; ++i) {
            const a = i >= bpp ? line[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
            let v = line[i];
            if (filter === 1) v += a;
            else if (filter === 2) v += b;
            else if (filter === 3) v += (a + b) >> 1;
            else if (filter === 4) {
                const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
                v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            line[i] = v & 255;
        }
        for (let x = 0; x < width; ++x) {
            out[(y * width + x) * 4] = line[x * bpp];
            out[(y * width + x) * 4 + 1] = line[x * bpp + 1];
            out[(y * width + x) * 4 + 2] = line[x * bpp + 2];
            out[(y * width + x) * 4 + 3] = bpp === 4 ? line[x * bpp + 3] : 255;
        }
        prev = line;
    }
    return { width, height, rgba: out };
}

// The whole canvas as grey levels (-1 where a pixel is not grey), read in the page.
async function canvasGreys(page, x, y, w, h) {
    return page.evaluate(`(() => {
        const c = document.getElementById('screen');
        let ctx = c.getContext('2d');
        const d = ctx.getImageData(${x}, ${y}, ${w}, ${h}).data;
        const out = new Array(${w * h});
        for (let i = 0; i < out.length; ++i) out[i] = d[4*i] === d[4*i+1] && d[4*i] === d[4*i+2] ? d[4*i] : -1;
        return out;
    })()`);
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
        assert.deepEqual(await page.evaluate('mizlSound.rates()'), [8000], 'Web Audio buffers at the game\'s rate');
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
        await sleep(200);
        const x1 = await cannonX(page);
        await page.keyDown('ArrowLeft');
        await page.waitFor(`(() => { const x = mizlCheck.is('cannon'); return x >= 0 && x <= ${x1 - 20}; })()`, STATE_TIMEOUT);
        await page.keyUp('ArrowLeft');
        await fireUntilAShotFlies(page, () => page.press('Space', 100));
        // The page itself does not scroll under the game's keys.
        assert.deepEqual(await page.evaluate('[scrollX, scrollY]'), [0, 0]);

        // Escape ends the program; nothing goes on; a key starts it afresh at the logo.
        await page.press('Escape');
        await page.waitFor('mizl.state === "ended"', STATE_TIMEOUT);
        const framesAtEnd = await page.evaluate('mizl.frames');
        await sleep(500);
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
        await sleep(200);
        const x = await cannonX(page);
        await page.evaluate('mizlPad.set({ axes: [0.5, 0] })');
        await sleep(500);
        assert.equal(await cannonX(page), x, 'the cannon moved with the stick at half way');
        await page.evaluate('mizlPad.set({ axes: [0, 0] })');
        await fireUntilAShotFlies(page, async () => {
            await page.evaluate('mizlPad.set({ buttons: { 1: true } })');
            await sleep(100);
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

    // The canvas scaled into the viewport: whole scales with nearest pixels, smooth below 1x.
    const fits = [
        { name: 'exactly the window', vw: W, vh: H, scale: 1 },
        { name: 'a little more than the window', vw: W + 37, vh: H + 90, scale: 1 },
        { name: 'twice the window and a bit', vw: 2 * W + 10, vh: 2 * H + 3, scale: 2 },
        { name: 'wide but short', vw: 3 * W, vh: 2 * H + 1, scale: 2 },
        { name: 'half the window', vw: W / 2, vh: H / 2, scale: 0.5 },
        { name: 'narrow', vw: Math.floor(W * 0.7), vh: H, scale: Math.floor(W * 0.7) / W },
    ];
    for (const fit of fits) {
        test(`fits ${fit.name} (${fit.vw} x ${fit.vh}) at ${+fit.scale.toFixed(3)}x`, async () => {
            const page = await openGame({ width: fit.vw, height: fit.vh });
            await waitForScreen(page, 'logo');
            const r = await page.evaluate(`(() => {
                const c = document.getElementById('screen'), b = c.getBoundingClientRect();
                return { x: b.left, y: b.top, w: b.width, h: b.height, rendering: getComputedStyle(c).imageRendering,
                         scale: mizl.scale, sw: document.documentElement.scrollWidth, sh: document.documentElement.scrollHeight };
            })()`);
            assert.ok(Math.abs(r.scale - fit.scale) < 1e-3, `scale ${r.scale}`);
            assert.ok(Math.abs(r.w - W * fit.scale) <= 1 && Math.abs(r.h - H * fit.scale) <= 1, `canvas ${r.w} x ${r.h}`);
            assert.ok(r.x >= 0 && r.y >= 0 && r.x + r.w <= fit.vw + 0.5 && r.y + r.h <= fit.vh + 0.5, 'the canvas lies inside the viewport');
            assert.ok(r.sw <= fit.vw && r.sh <= fit.vh, `the page scrolls (${r.sw} x ${r.sh})`);

            // What the screen shows of the logo, against the canvas's own pixels.
            const lx = A.LOGO_X, ly = A.LOGO_Y, lw = fixture.sprites.PIC_LOGO.w, lh = fixture.sprites.PIC_LOGO.h;
            const logo = await canvasGreys(page, lx, ly, lw, lh);
            const clip = {
                x: Math.floor(r.x + lx * fit.scale), y: Math.floor(r.y + ly * fit.scale),
                width: Math.ceil(lw * fit.scale) + 1, height: Math.ceil(lh * fit.scale) + 1, scale: 1,
            };
            const shot = decodePng(await page.screenshot({ clip }));
            const screenGrey = (sx, sy) => {  // viewport coordinates
                const i = ((sy - clip.y) * shot.width + (sx - clip.x)) * 4, d = shot.rgba;
                return d[i] === d[i + 1] && d[i] === d[i + 2] ? d[i] : -1;
            };
            if (Number.isInteger(fit.scale)) {
                // Every screen pixel of the logo is its canvas pixel, exactly: nearest neighbour.
                let wrong = 0;
                for (let cy = 0; cy < lh; ++cy) {
                    for (let cx = 0; cx < lw; ++cx) {
                        for (let k = 0; k < fit.scale * fit.scale; ++k) {
                            const sx = Math.round(r.x) + (lx + cx) * fit.scale + (k % fit.scale);
                            const sy = Math.round(r.y) + (ly + cy) * fit.scale + Math.floor(k / fit.scale);
                            if (screenGrey(sx, sy) !== logo[cy * lw + cx]) wrong += 1;
                        }
                    }
                }
                assert.equal(wrong, 0, 'screen pixels of the logo that are not their canvas pixel');
                assert.equal(r.rendering, 'pixelated');
            } else {
                // Scaled down smoothly: the screen shows greys between the picture's own.
                const own = new Set(logo);
                let between = 0;
                for (let sy = clip.y + 1; sy < clip.y + clip.height - 1; ++sy) {
                    for (let sx = clip.x + 1; sx < clip.x + clip.width - 1; ++sx) between += own.has(screenGrey(sx, sy)) ? 0 : 1;
                }
                assert.ok(between > 0, 'the scaled-down logo shows only the picture\'s own greys');
                assert.notEqual(r.rendering, 'pixelated');
            }
            noConsoleErrors(page);
            await page.close();
        });
    }

    // The page's own choice, the same whichever program it then loads: checked in one run.
    const once = profile === 'hd' ? {} : { skip: 'checked with hd' };
    test('without ?profile the page picks the program and scale the desktop launcher picks for a screen of the viewport\'s size', once, async () => {
        // Cases of the launcher's own rule table (tests/launcher/rule_test.sh): of both windows
        // at every whole scale, the largest that fits; below 1x, down to the hundredth.
        const cases = [[1920, 1080, 'hd', 1], [2560, 1440, 'wqhd', 1], [3840, 2160, 'hd', 2], [2500, 1300, 'wqhd', 1],
            [2499, 1300, 'hd', 1], [3799, 1960, 'wqhd', 1], [5000, 2600, 'wqhd', 2], [1899, 980, 'hd', 0.99],
            [1280, 1024, 'hd', 0.67], [1900, 490, 'hd', 0.5]];
        for (const [vw, vh, wanted, scale] of cases) {
            const page = await env.browser.open(env.site.url, { width: vw, height: vh });
            await page.waitFor('window.mizl && window.mizl.profile && window.mizl.state === "running"', LOAD_TIMEOUT);
            const [got, gotScale] = await page.evaluate('[mizl.profile, mizl.scale]');
            assert.equal(got, wanted, `viewport ${vw} x ${vh}`);
            assert.ok(Math.abs(gotScale - scale) < 1e-3, `viewport ${vw} x ${vh}: scale ${gotScale}`);
            await page.close();
        }
    });
});
