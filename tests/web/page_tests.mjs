// The page around one program in headless Chromium, where players meet it outside a plain
// start: opened from disk, a program that cannot load, JavaScript off, the loading line, the
// frame pace, a hidden tab, and the ended page with the keys that do and do not start afresh;
// and the version it names, which must be the project's (--version).
//
// A program script blocked (Network.setBlockedURLs), missing (404) or cut short, and the page's
// own script missing, each give one line naming the file within 5 s, with the sound hint gone;
// "Loading" shows while the program's script is held back; with script execution disabled only
// the noscript line shows. The frame pace: any 20 frames at least 19 x 16 ms apart, at most 62.6
// a second. A second tab brought to front holds the game: no frames, the canvas unchanged, the
// title's blink on the same frames as without the hide, no sound scheduled while hidden and no
// backlog after. The ended page is dimmed, its line centred in large type, no sound hint;
// Escape, Q, Alt, Shift, Control, an arrow, another letter and the Full screen button each leave
// it ended, and Z, Space, Enter and a click on the game each start it afresh. The version is
// window.mizl.version and shows under the controls as "MIZL-GROTH <version>".
//
//   node tests/web/page_tests.mjs --profile hd --site build-web/site
//        --fixture build-test/tests/web/web_fixture_hd --version 1.0
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, statSync, truncateSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, beforeEach, describe, test } from 'node:test';

import { STATE_TIMEOUT, browserTestArgs, openGamePage, serveSite, siteInBrowser } from './lib.mjs';

const { args, profile, fixture } = browserTestArgs();
const W = fixture.at.SCREEN_W, H = fixture.at.SCREEN_H;
const program = `mizlgroth_${profile}.js`;
const env = siteInBrowser(args.site);

// A program that cannot load says so within this long of the page's load.
const FAILURE_SAID_WITHIN = 5000;

const copies = [];
after(() => {
    for (const dir of copies) rmSync(dir, { recursive: true, force: true });
});

// A copy of the site, changed by `change(dir)`.
function siteCopy(change) {
    const dir = mkdtempSync(join(tmpdir(), 'mizl-site-'));
    copies.push(dir);
    cpSync(args.site, dir, { recursive: true });
    change(dir);
    return dir;
}

const running = 'window.mizl && window.mizl.state === "running" && window.mizl.frames > 0';

const openGame = (url = `${env.site.url}?profile=${profile}`, extra = []) =>
    openGamePage(env.browser, url, fixture, { width: W, height: H, extra });

// What the page shows in its one line, and whether the sound hint is up.
const pageLine = (page) => page.evaluate(`(() => {
    const s = document.getElementById('status'), h = document.getElementById('hint');
    return { line: s && !s.hidden ? s.textContent : '', hint: !!h && getComputedStyle(h).visibility === 'visible',
             state: window.mizl ? window.mizl.state : '' };
})()`);

// The presenter's pace seen from the page: the probe's times, taken when each frame reaches the
// canvas, i.e. after the presenter's wait and its painting. One frame may reach it late (its
// painting took longer, or the machine was busy elsewhere) and the next then comes early, so a
// single gap says little; over 20 frames the waits add up to 16 ms each, give or take one frame.
function assertPaced(times) {
    for (let i = 0; i + 20 < times.length; ++i) {
        assert.ok(times[i + 20] - times[i] >= 19 * 16, `20 frames in ${(times[i + 20] - times[i]).toFixed(2)} ms`);
    }
    const fps = ((times.length - 1) / (times.at(-1) - times[0])) * 1000;
    assert.ok(fps <= 62.6, `${fps.toFixed(2)} frames a second`);
}

// The records of the frame probe between two times of the page's clock.
const framesBetween = (page, from, to) =>
    page.evaluate(`mizlProbe.records.filter((r) => r.t > ${from} && r.t <= ${to})`);

describe(`the page of mizlgroth_${profile}`, () => {
    test('opened from disk (file://) it plays, as from a server', async () => {
        const url = `${pathToFileURL(resolve(args.site, 'index.html')).href}?profile=${profile}`;
        const page = await openGame(url);
        await page.waitFor(`mizlCheck.is('logo')`, STATE_TIMEOUT);
        assert.deepEqual(page.consoleErrors, []);
        await page.close();
    });

    // From disk, as a page served would register its service worker, which would then serve the
    // program to the tests below that hold its download back.
    test('names the game\'s version in window.mizl and where the player reads it', async () => {
        const page = await openGame(`${pathToFileURL(resolve(args.site, 'index.html')).href}?profile=${profile}`);
        const shown = await page.evaluate(`(() => {
            const v = document.getElementById('version');
            return { version: window.mizl.version, text: v.textContent, seen: v.getClientRects().length > 0 };
        })()`);
        assert.deepEqual(shown, { version: args.version, text: `MIZL-GROTH ${args.version}`, seen: true });
        await page.close();
    });

    // Each way a program fails to arrive, and the line that names it.
    const programPattern = program.replace('.', '\\.');
    const failures = [
        {
            name: 'the program script blocked (a network error)',
            block: [`*${program}`], said: new RegExp(`${programPattern} could not be loaded`),
        },
        {
            name: 'the program script missing from the site (404)',
            site: () => siteCopy((dir) => rmSync(join(dir, program))),
            said: new RegExp(`${programPattern} could not be loaded`),
        },
        {
            name: 'the program script cut short',
            site: () => siteCopy((dir) => truncateSync(join(dir, program), Math.floor(statSync(join(dir, program)).size / 2))),
            said: new RegExp(`${programPattern} is cut short`),
        },
        {
            name: 'the program\'s WebAssembly damaged',
            site: () => siteCopy((dir) => {
                const file = join(dir, program);
                writeFileSync(file, readFileSync(file, 'latin1').replace('AGFzbQ', 'AAAAAA'), 'latin1');
            }),
            said: new RegExp(`${programPattern} is damaged`),
        },
        {
            name: 'the page\'s own script missing',
            site: () => siteCopy((dir) => rmSync(join(dir, 'mizlgroth.js'))),
            said: /mizlgroth\.js could not be loaded/,
        },
    ];
    for (const failure of failures) {
        test(`${failure.name}: one line says so, and the sound hint goes`, async (t) => {
            let served = env.site;
            if (failure.site) {
                served = await serveSite(failure.site());
                t.after(() => served.close());
            }
            const page = await env.browser.open(null, { width: W, height: H });
            t.after(() => page.close());
            if (failure.block) {
                await page.send('Network.enable');
                await page.send('Network.setBlockedURLs', { urls: failure.block });
            }
            await page.goto(`${served.url}?profile=${profile}`);
            const loaded = Date.now();
            const said = await page.waitFor(`(() => {
                const s = document.getElementById('status');
                return s && !s.hidden && /could not|cut short|damaged/.test(s.textContent) ? s.textContent : '';
            })()`, FAILURE_SAID_WITHIN).catch(async () => {
                throw new Error(`nothing said within ${FAILURE_SAID_WITHIN} ms: ${JSON.stringify(await pageLine(page))}`);
            });
            console.log(`# ${failure.name}: "${said}" ${Date.now() - loaded} ms after the page loaded`);
            assert.match(said, failure.said);
            const shown = await pageLine(page);
            assert.equal(shown.hint, false, 'the sound hint is still up');
            assert.equal(shown.state, failure.name.includes('own script') ? '' : 'failed');
        });
    }

    test('while the program loads a line says so, and it goes once the program runs', async () => {
        const page = await env.browser.open(null, { width: W, height: H });
        await page.send('Fetch.enable', { patterns: [{ urlPattern: `*${program}` }] });
        const paused = page.waitForEvent('Fetch.requestPaused', () => true, STATE_TIMEOUT);
        await page.goto(`${env.site.url}?profile=${profile}`, { wait: 'none' });
        const { requestId } = await paused;
        const shown = await page.waitFor(`(() => {
            const s = document.getElementById('status');
            return s && !s.hidden && s.textContent;
        })()`, STATE_TIMEOUT);
        assert.match(shown, /loading/i);
        await page.send('Fetch.continueRequest', { requestId });
        await page.waitFor(running, STATE_TIMEOUT);
        assert.equal((await pageLine(page)).line, '');
        await page.close();
    });

    test('with JavaScript off the page says the game needs it, and nothing else', async () => {
        const page = await env.browser.open(null, { width: W, height: H });
        await page.send('Emulation.setScriptExecutionDisabled', { value: true });
        await page.goto(`${env.site.url}?profile=${profile}`);
        const seen = await page.evaluate(`(() => {
            const visible = (e) => { const r = e.getBoundingClientRect(); return r.width > 0 && r.height > 0; };
            return { text: document.body.innerText, stage: visible(document.getElementById('stage')) };
        })()`);
        assert.match(seen.text, /needs JavaScript/);
        assert.equal(seen.stage, false, 'the game\'s canvas and controls are shown without JavaScript');
        await page.close();
    });

    test('frames come at least 16 ms apart and at most 62.5 a second, as the presenter paces them', async () => {
        const page = await openGame();
        const n = 120;
        await page.waitFor(`mizlProbe.records.length > ${n + 10}`, STATE_TIMEOUT);
        const t = (await page.evaluate(`mizlProbe.records.slice(-${n + 1}).map((r) => r.t)`));
        const gaps = t.slice(1).map((v, i) => v - t[i]);
        const fps = (n / (t[n] - t[0])) * 1000;
        console.log(`# ${fps.toFixed(2)} frames a second, gaps ${Math.min(...gaps).toFixed(1)} to ${Math.max(...gaps).toFixed(1)} ms`);
        assertPaced(t);
        await page.close();
    });

    test('a hidden tab holds the game: no frames, no sound, the same game on return and no catching up', async () => {
        // The test's own look at the page when it is hidden and shown, run before the program's
        // clock hears of it: the frames shown so far, and a hash of the canvas.
        const watch = () => {
            const seen = [];
            window.mizlVisibility = seen;
            document.addEventListener('visibilitychange', () => {
                const c = document.getElementById('screen');
                const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
                let h = 2166136261;
                for (let i = 0; i < d.length; i += 4) h = Math.imul(h ^ (d[i] | (d[i + 1] << 8) | (d[i + 2] << 16)), 16777619);
                seen.push({ state: document.visibilityState, t: performance.now(), frames: window.mizl.frames, hash: h >>> 0 });
            });
        };
        const page = await openGame(undefined, [`(${watch.toString()})();`]);
        // A key lets the sound play; on the logo the arrows do nothing else.
        await page.press('ArrowDown');
        await page.waitFor(`mizlSound.contextStates()[0] === 'running' && mizlSound.tap.blocks.length > 0`, STATE_TIMEOUT);
        // Hidden once the title's prompt is up (from its 61st frame).
        await page.waitFor(`(() => { const r = mizlProbe.records.at(-1); return r && r.title && r.prompt; })()`, STATE_TIMEOUT);

        // Another tab in front for as long as it takes to show 90 animation frames.
        const other = await env.browser.open('about:blank', { width: 800, height: 600 });
        await other.send('Page.bringToFront');
        await page.waitFor(`document.visibilityState === 'hidden'`, STATE_TIMEOUT);
        await other.evaluate(`new Promise((done) => { let n = 0; const f = () => (++n >= 90 ? done() : requestAnimationFrame(f)); requestAnimationFrame(f); })`);
        await page.send('Page.bringToFront');
        await other.close();
        await page.waitFor(`mizlVisibility.length === 2 && mizlProbe.records.length > 0 && mizlProbe.records.at(-1).t > mizlVisibility[1].t + 1000 &&
            mizlProbe.records.filter((r) => r.title).length > 130`, STATE_TIMEOUT);

        const [hidden, shown] = await page.evaluate('mizlVisibility');
        assert.deepEqual([hidden.state, shown.state], ['hidden', 'visible']);
        assert.ok(shown.t - hidden.t >= 1000, `hidden for ${shown.t - hidden.t} ms only`);
        assert.equal(shown.frames, hidden.frames, 'frames shown while the page was hidden');
        assert.equal(shown.hash, hidden.hash, 'the canvas changed while the page was hidden');

        // The title goes on where it was: its prompt blinks on the frames it would have
        // without the stretch hidden (on from its 61st frame, off from its 91st, on from its
        // 121st).
        const records = await page.evaluate('mizlProbe.records');
        const title = records.findIndex((r) => r.title);
        const prompt = records.slice(title, title + 130).map((r) => r.prompt);
        const changes = [];
        for (let i = 1; i < prompt.length; ++i) if (prompt[i] !== prompt[i - 1]) changes.push(i);
        assert.deepEqual(changes, [61, 91, 121]);
        assert.ok(records[title + 61].t < hidden.t && records[title + 91].t > shown.t, 'the page was hidden while the prompt was up');

        // Back at the presenter's pace at once, not faster to catch up.
        const back = await framesBetween(page, shown.t, shown.t + 1000);
        console.log(`# ${back.length} frames in the first second back`);
        assert.ok(back.length <= 63, `${back.length} frames in the first second back`);
        assertPaced(back.map((r) => r.t));

        // Sound: nothing scheduled while hidden, and no backlog after: blocks of the first
        // second back cover that second and the device's lead, no more.
        const tap = await page.evaluate('({ when: mizlSound.tap.when, at: mizlSound.tap.scheduledAt, n: mizlSound.tap.blocks.map((b) => b.length) })');
        const during = tap.at.filter((t) => t > hidden.t && t < shown.t).length;
        assert.equal(during, 0, 'sound blocks scheduled while the page was hidden');
        let seconds = 0, ahead = 0;
        tap.at.forEach((t, i) => {
            if (t >= shown.t && t <= shown.t + 1000) {
                seconds += tap.n[i] / 8000;
                ahead = Math.max(ahead, tap.when[i] - t);
            }
        });
        assert.ok(seconds <= 1.35, `${seconds.toFixed(3)} s of sound scheduled in the first second back`);
        assert.ok(ahead <= 300, `a block scheduled ${ahead.toFixed(0)} ms ahead`);
        assert.deepEqual(page.consoleErrors, []);
        await page.close();
    });
});

describe(`the ended page of mizlgroth_${profile}`, () => {
    let page;
    const endGame = async () => {
        await page.press('Escape');
        await page.waitFor('mizl.state === "ended"', STATE_TIMEOUT);
    };
    const stageState = () => page.evaluate('mizl.state');
    // Each test meets the page ended, also after one before it failed and left it running.
    beforeEach(async () => {
        if (page && await stageState() !== 'ended') {
            await page.waitFor(running, STATE_TIMEOUT);
            await endGame();
        }
    });

    test('shows the last frame dimmed, the line centred over it in large type, and no sound hint', async () => {
        page = await openGame();
        await page.waitFor(`mizlCheck.is('logo')`, STATE_TIMEOUT);
        await endGame();
        // The program closes its sound on the way out; the hint must not come back then.
        await page.waitFor(`mizlSound.contextStates()[0] === 'closed'`, STATE_TIMEOUT);
        const look = await page.evaluate(`(() => {
            const c = document.getElementById('screen'), s = document.getElementById('status');
            const cr = c.getBoundingClientRect(), sr = s.getBoundingClientRect();
            const style = getComputedStyle(s);
            return { filter: getComputedStyle(c).filter, text: s.textContent, hidden: s.hidden,
                     centre: [sr.left + sr.width / 2 - (cr.left + cr.width / 2), sr.top + sr.height / 2 - (cr.top + cr.height / 2)],
                     font: parseFloat(style.fontSize), align: style.textAlign, logo: mizlCheck.is('logo') };
        })()`);
        assert.match(look.filter, /brightness\(0?\.\d+\)/);
        assert.equal(look.logo, true, 'the last frame is still on the canvas');
        assert.equal(look.hidden, false);
        assert.match(look.text, /ended/);
        assert.ok(Math.abs(look.centre[0]) <= 1 && Math.abs(look.centre[1]) <= 1, `the line is off centre by ${look.centre}`);
        assert.equal(look.align, 'center');
        assert.ok(look.font >= 24, `the line in ${look.font} px type`);
        assert.equal((await pageLine(page)).hint, false, 'the sound hint is up after the end');
    });

    // Each key goes to the page as a player's would; a key handled without a restart leaves the
    // page ended once its event is through (a restart begins in the key's own handler).
    const keep = ['Escape', 'q', 'Alt', 'Shift', 'Control', 'ArrowLeft', 'x'];
    for (const key of keep) {
        test(`${key} does not start it afresh`, async () => {
            await page.press(key);
            assert.equal(await stageState(), 'ended');
            assert.equal((await pageLine(page)).hint, false, 'the sound hint is up after the end');
        });
    }

    test('the auto-repeat of fire or Enter held down from before the end does not start it afresh', async () => {
        for (const key of ['z', 'Space', 'Enter']) {
            await page.keyDown(key, { repeat: true });
            assert.equal(await stageState(), 'ended', `${key} repeating`);
            await page.keyUp(key);
        }
    });

    test('a click on the page\'s Full screen button does not start it afresh', async () => {
        const r = await page.evaluate(`(() => { const b = document.getElementById('fullscreen').getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2]; })()`);
        await page.click(r[0], r[1]);
        assert.equal(await stageState(), 'ended');
        await page.evaluate('document.fullscreenElement ? document.exitFullscreen() : null');
    });

    const restart = [
        ['z', () => page.press('z')],
        ['Space', () => page.press('Space')],
        ['Enter', () => page.press('Enter')],
        ['a click on the game', () => page.click(Math.floor(W / 2), Math.floor(H / 2))],
    ];
    for (const [what, act] of restart) {
        test(`${what} starts it afresh`, async () => {
            await act();
            await page.waitFor(running, STATE_TIMEOUT);
            await page.waitFor(`mizlCheck.is('logo')`, STATE_TIMEOUT);
            assert.equal((await pageLine(page)).line, '');
            await endGame();
        });
    }

    test('ends without errors', async () => {
        assert.deepEqual(page.consoleErrors, []);
        await page.close();
    });
});
