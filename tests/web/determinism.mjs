// Frame for frame the same game: the replay build of one program (tests/determinism/replay.cpp:
// a clock moved only by the game's own waits, keys pushed on fixed frames, every shown picture
// hashed) runs on the desktop with SDL's dummy video driver and in headless Chromium inside the
// players' page; both must show the same pictures, in the same frames, through the logo, the
// title, the start sequence and a stretch of play with moves, shots, bombs, points and the
// saucer (some 730 pictures, about 540 frames of them play; the run prints the count).
//
//   node tests/web/determinism.mjs --profile hd --site build-web/site
//        --test-builds build-web/wasm/tests/web --desktop build-test/tests/determinism/replay_hd
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { launch } from '../lib/chromium.mjs';
import { loadFixture, parseArgs, serveSite, skipUnless } from './lib.mjs';

const args = parseArgs(process.argv.slice(2));
const profile = args.profile;
const webJs = join(args['test-builds'] || '', `replay_${profile}.js`);
skipUnless(args.site && existsSync(join(args.site, 'index.html')), `no web build at ${args.site}`);
skipUnless(existsSync(webJs), `no web replay build at ${webJs}`);
const { at } = loadFixture(args.fixture);

let browser, site;
before(async () => {
    site = await serveSite(args.site, {
        [`/mizlgroth_${profile}.js`]: webJs,
    });
    browser = await launch();
});
after(async () => {
    await browser?.close();
    await site?.close();
});

function desktopRun() {
    // Classic SDL 1.2's dummy video; sound goes to the disk driver's /dev/null.
    const env = { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'disk', SDL_DISKAUDIOFILE: '/dev/null' };
    delete env.LD_LIBRARY_PATH;
    const out = execFileSync(args.desktop, { env, encoding: 'utf8', maxBuffer: 64 << 20, timeout: 300000 });
    const lines = out.trim().split('\n');
    return { pictures: lines.filter((l) => /^\d+ [0-9a-f]{8} \d+x\d+$/.test(l)), summary: lines.find((l) => l.startsWith('replay ')) };
}

async function webRun() {
    const page = await browser.open(`${site.url}?profile=${profile}`, { width: at.SCREEN_W, height: at.SCREEN_H });
    await page.waitFor('window.mizl && window.mizl.state === "ended"', 600000, 200);
    const result = await page.evaluate('window.mizlReplay');
    const errors = page.consoleErrors;
    await page.close();
    return { ...result, errors };
}

test(`mizlgroth_${profile} shows the same pictures in the same frames on the desktop and in Chromium`, async () => {
    const desktop = desktopRun();
    const web = await webRun();
    assert.deepEqual(web.errors, [], 'errors on the page\'s console');
    assert.ok(site.requests.includes(`/mizlgroth_${profile}.js`), 'the page loaded the program');

    // The run went through everything it is meant to show, on both sides.
    assert.match(desktop.summary, / play 1 move 1 shot 1 bomb 1 saucer 1 points 1$/, desktop.summary);
    assert.equal(web.summary, desktop.summary);

    const n = Math.max(desktop.pictures.length, web.pictures.length);
    for (let i = 0; i < n; ++i) {
        if (desktop.pictures[i] !== web.pictures[i]) {
            assert.fail(`picture ${i} differs: desktop "${desktop.pictures[i]}", web "${web.pictures[i]}" ` +
                `(${desktop.pictures.length} pictures on the desktop, ${web.pictures.length} on the web)`);
        }
    }
    console.log(`# ${n} pictures alike; ${desktop.summary}`);
});
