// The web edition of one program in Firefox (Debian's firefox-esr, headless), driven through
// puppeteer-core over WebDriver BiDi: the page loads with the logo and then the title, fire
// starts a game with its sounds once a key has let the sound start, the arrows walk the cannon,
// the program keeps the desktop's pace (at most 62.5 frames a second), and Escape ends it. The
// canvas is read in the page by the same scripts as in Chromium (lib.mjs); the sound goes to a
// private PulseAudio with a null sink, and the start sound and the jingle are checked sample
// for sample. Skipped without firefox-esr, pulseaudio or puppeteer-core.
//
//   node tests/web/firefox_tests.mjs --profile hd --site build-web/site
//        --fixture build-test/tests/web/web_fixture_hd --sounds assets/sounds
//
// puppeteer-core comes from tests/web/package.json (npm ci in tests/web; tools/setup.sh test
// runs it) and downloads no browser. MIZL_FIREFOX names another Firefox than firefox-esr.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { findSound, loadFixture, onPath, parseArgs, readRecording, scripts, serveSite, skipUnless, startSoundServer } from './lib.mjs';

const args = parseArgs(process.argv.slice(2));
const profile = args.profile;
skipUnless(args.site && existsSync(join(args.site, 'index.html')),
    `no web build at ${args.site} (tools/setup.sh web-build makes it)`);

const firefox = process.env.MIZL_FIREFOX || onPath('firefox-esr');
skipUnless(firefox && existsSync(firefox), 'no firefox-esr (apt-get install firefox-esr)');
skipUnless(onPath('pulseaudio'), 'no pulseaudio, which Firefox needs to play sound (apt-get install pulseaudio)');
const puppeteer = await import('puppeteer-core').then((m) => m.default, () => null);
skipUnless(puppeteer, 'no puppeteer-core (npm ci in tests/web)');

const fixture = loadFixture(args.fixture);
const A = fixture.at;
const W = A.SCREEN_W, H = A.SCREEN_H;

// Waits on a busy machine: every one is for something the page shows.
const TIMEOUT = 60000;

let browser, site, page, sound;
const errors = [];

before(async () => {
    site = await serveSite(args.site);
    // Firefox starts a page's sound only with a sound server to play it to.
    sound = await startSoundServer(TIMEOUT);
    browser = await puppeteer.launch({
        browser: 'firefox', executablePath: firefox, headless: true, protocolTimeout: TIMEOUT, env: sound.env,
    });
    page = await browser.newPage();
    page.on('console', (m) => { if (m.type() === 'error') errors.push(`console.error: ${m.text()}`); });
    page.on('pageerror', (e) => errors.push(`exception: ${e.message}`));
    await page.setViewport({ width: W, height: H });
    // The canvas reader and the sound tap; not the per-frame probe, whose read of the canvas on
    // every frame costs Firefox a third of its frames.
    for (const source of [scripts.checks(fixture), scripts.audioTap(), `(${pageSaysRunning})();`]) {
        await page.evaluateOnNewDocument(source);
    }
});

after(async () => {
    await browser?.close();
    await site?.close();
    sound?.stop();
});

// Says on the console when the program shows its first frame.
function pageSaysRunning() {
    const timer = setInterval(() => {
        if (window.mizl && window.mizl.state === 'running' && window.mizl.frames > 0) {
            clearInterval(timer);
            console.info('mizl: running');
        }
    }, 20);
}

// Polls an expression in the page until it is truthy; returns its value.
async function waitFor(expression, what = expression) {
    const handle = await page.waitForFunction(expression, { polling: 20, timeout: TIMEOUT })
        .catch((e) => { throw new Error(`waited ${TIMEOUT} ms for ${what} (${e.message})`); });
    return handle.jsonValue();
}

const evaluate = (expression) => page.evaluate(expression);
const cannonX = () => waitFor(`(() => { const x = mizlCheck.is('cannon'); return x >= 0 ? x + 1 : 0; })()`, 'the cannon')
    .then((x) => x - 1);

describe(`the web edition of mizlgroth_${profile} in ${firefox}`, () => {
    test('the page loads the program, which shows the logo alone and then the title', async () => {
        console.log(`# ${await browser.version()}`);
        // Each of puppeteer's calls into a Firefox page counts as a gesture there, and the
        // program's sound starts at once on a page that has had one: so no call until the
        // program runs, which the page says on its console.
        const running = new Promise((ok) => page.on('console', (m) => { if (m.text() === 'mizl: running') ok(); }));
        await page.goto(`${site.url}?profile=${profile}`);
        let timer;
        await Promise.race([running, new Promise((ok, no) => { timer = setTimeout(() => no(new Error('the program never ran')), TIMEOUT); })]);
        clearTimeout(timer);
        assert.equal(await evaluate('mizl.profile'), profile);
        assert.deepEqual(await evaluate(`mizlCheck.is('size')`), [W, H]);
        await waitFor(`mizlCheck.is('logo')`, 'the logo');
        await waitFor(`mizlCheck.is('title')`, 'the title');
        assert.deepEqual(site.missing, [], 'requests the site could not serve');
    });

    test('the program keeps the desktop\'s pace: frames 16 ms apart at the least, no more than 62.5 a second', async () => {
        // Frames counted over three seconds of the title, on the page's own clock.
        const [f0, t0] = await evaluate('[mizl.frames, performance.now()]');
        await waitFor(`performance.now() >= ${t0 + 3000}`, 'three seconds');
        const [f1, t1] = await evaluate('[mizl.frames, performance.now()]');
        const fps = ((f1 - f0) * 1000) / (t1 - t0);
        console.log(`# firefox: ${fps.toFixed(1)} frames a second over ${((t1 - t0) / 1000).toFixed(1)} s`);
        assert.ok(fps > 0 && fps <= 63, `${fps} frames a second`);
    });

    test('a key lets the sound start; fire starts a game with its sounds, the arrows walk the cannon, Escape ends the program', async () => {
        // Firefox takes a moment to open its sound stream, and what the game plays until then
        // is not heard: a key that the title does not read comes first.
        assert.deepEqual(await evaluate('mizlSound.contextStates()'), [], 'sound before any key');
        const pressed = await evaluate('performance.now()');
        await page.keyboard.press('ArrowDown');
        await waitFor(`mizlSound.contextStates()[0] === 'running'`, 'the sound to start');
        console.log(`# firefox: the sound runs ${(await evaluate('performance.now()') - pressed).toFixed(0)} ms after the first key`);

        await page.keyboard.down(' ');
        await waitFor(`mizlCheck.is('playfield')`, 'the playfield');
        await page.keyboard.up(' ');
        await waitFor(`mizlCheck.is('scoreColumn')`, 'the score column');

        // The key let the sound start: the start sound, then the jingle, at the game's rate.
        const start = readRecording(join(args.sounds, 'start.wav'));
        const jingle = readRecording(join(args.sounds, 'game_start.wav'));
        let startAt = -1, jingleAt = -1;
        const deadline = Date.now() + TIMEOUT;
        while (jingleAt < 0 && Date.now() < deadline) {
            const stream = await evaluate('mizlSound.samples()');
            startAt = findSound(stream, start, 0, 0.99);
            if (startAt >= 0) jingleAt = findSound(stream, jingle, startAt + start.length, 0.5);
            if (jingleAt < 0) await waitFor(`mizlSound.tap.blocks.length > ${await evaluate('mizlSound.tap.blocks.length')}`, 'more sound');
        }
        assert.ok(startAt >= 0 && jingleAt > startAt, 'no start sound and jingle in the sound stream');
        assert.deepEqual(await evaluate('mizlSound.rates()'), [8000]);

        const x0 = await cannonX();
        await page.keyboard.down('ArrowRight');
        await waitFor(`mizlCheck.is('cannon') >= ${x0 + 40}`, 'the cannon to walk right');
        await page.keyboard.up('ArrowRight');
        const x1 = await cannonX();
        await page.keyboard.down('ArrowLeft');
        await waitFor(`(() => { const x = mizlCheck.is('cannon'); return x >= 0 && x <= ${x1 - 20}; })()`, 'the cannon to walk left');
        await page.keyboard.up('ArrowLeft');

        await page.keyboard.press('Escape');
        await waitFor('mizl.state === "ended"', 'the end');
        assert.match(await evaluate('document.body.innerText'), /ended/i, 'the page says the game has ended');
        assert.deepEqual(errors, [], 'errors on the page\'s console');
    });
});
