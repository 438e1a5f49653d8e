#!/usr/bin/env node
// Frame rate and main-thread time per frame of the web edition in headless Chromium, in a game
// with its full formation, beside a bare page that only fills and puts a canvas of the same
// size each animation frame (measure/bare_page.html, the web's twin of bare_loop.cpp), and
// both again under CPU throttling, as on a slower machine.
//
//   node measure/web_frame_rate.mjs [-p wqhd|hd|both] [-n frames] [-s site-dir] [-t rate] [--smoke]
//
// Defaults: both profiles, 1000 frames, the site in build-web/site/ (tools/setup.sh web-build
// makes it), throttling rate 6 (-t 0 leaves the throttled runs out). The exit status says
// whether every target was met; with --smoke (the test command's brief run: the game alone,
// unthrottled) only whether the measurement ran, and 77 when there is no site or no chromium.
//
// Method. The script serves the site (and the bare page beside it) on a free port of 127.0.0.1
// and opens each page in Debian's chromium (headless, software drawing, through
// tests/lib/chromium.mjs) with a viewport of the program's window size, so the canvas is shown
// 1:1. For the game it holds Z through the logo and the title (the logo skips on its 62nd
// frame, the title takes fire from its 31st and starts the game 90 frames later) until the
// canvas shows the playfield (the ground bar is white) and lets go; the cannon stands still, so
// the game keeps its full formation. Throttled runs turn Emulation.setCPUThrottlingRate on from
// then. A second later it counts the frames the page has shown (window.mizl.frames, one for
// each whole-window update) against the page's clock over the given number of frames.
// Main-thread time is the renderer's task time from the DevTools Performance domain
// (TaskDuration: the game, the canvas, the events, the audio pump, the page's own script),
// divided by the frames. Targets, each profile: the game at 60 to 62.5 frames a second, as the
// desktop's pace allows; its main-thread time within 1.25 x the bare page's; 57 frames a second
// or more throttled.
import { createServer } from 'node:http';
import { existsSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { join, extname, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, sleep } from '../tests/lib/chromium.mjs';

const SIZES = { hd: [1900, 980], wqhd: [2500, 1300] };
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm', '.png': 'image/png' };
const HERE = dirname(fileURLToPath(import.meta.url));
const BARE_PAGE = join(HERE, 'bare_page.html');
const USAGE = 'usage: node measure/web_frame_rate.mjs [-p wqhd|hd|both] [-n frames] ' +
              '[-s site-dir] [-t rate] [--smoke]';

function parseArguments(argv) {
    const options = { profiles: ['wqhd', 'hd'], frames: 1000,
                      site: join(HERE, '..', 'build-web', 'site'), throttle: 6, smoke: false };
    for (let i = 0; i < argv.length; i += 2) {
        const value = argv[i + 1];
        if (argv[i] === '--smoke') {
            options.smoke = true;
            i -= 1;
        } else if (argv[i] === '-p' && (value in SIZES || value === 'both')) {
            options.profiles = value === 'both' ? ['wqhd', 'hd'] : [value];
        } else if (argv[i] === '-n' && Number(value) > 0) options.frames = Number(value);
        else if (argv[i] === '-s' && value) options.site = resolve(value);
        else if (argv[i] === '-t' && Number(value) >= 0) options.throttle = Number(value);
        else {
            console.error(USAGE);
            process.exit(2);
        }
    }
    return options;
}

// A static server for the site on 127.0.0.1, with the bare page at /bare_page.html; resolves
// to the server and its port.
function serveSite(site) {
    const server = createServer(async (request, response) => {
        const path = new URL(request.url, 'http://localhost').pathname;
        const file = path === '/bare_page.html' ? BARE_PAGE
            : join(site, path === '/' ? 'index.html' : path);
        try {
            if (file !== BARE_PAGE && !file.startsWith(site)) throw new Error('outside the site');
            const body = await readFile(file);
            const type = TYPES[extname(file)] || 'application/octet-stream';
            response.writeHead(200, { 'Content-Type': type });
            response.end(body);
        } catch {
            response.writeHead(404);
            response.end();
        }
    });
    return new Promise((resolvePort) => {
        server.listen(0, '127.0.0.1', () => resolvePort({ server, port: server.address().port }));
    });
}

async function taskSeconds(page) {
    const { metrics } = await page.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'TaskDuration').value;
}

const SKIPPED = 77;

// Brings the game's page into play: Z held until the ground bar is on the canvas.
async function startGame(page, height) {
    await page.waitFor('window.mizl && window.mizl.state === "running"', 30000);
    await sleep(1500);
    const ground = `document.getElementById('screen').getContext('2d')` +
                   `.getImageData(10, ${height - 10}, 1, 1).data[0] === 255`;
    await page.keyDown('z');
    try {
        await page.waitFor(ground, 30000, 100);
    } catch {
        throw new Error('the game did not start (no ground bar on the canvas)');
    } finally {
        await page.keyUp('z');
    }
}

// One page, one profile, one throttling rate (1 for none): frames a second and main-thread
// milliseconds a frame over `frames` frames.
async function measure(browser, port, { profile, bare, rate, frames }) {
    const [width, height] = SIZES[profile];
    const url = bare ? `http://127.0.0.1:${port}/bare_page.html?w=${width}&h=${height}`
                     : `http://127.0.0.1:${port}/?profile=${profile}`;
    const page = await browser.open(url, { width, height });
    try {
        await page.send('Performance.enable');
        if (bare) await page.waitFor('window.mizl && window.mizl.frames > 0', 30000);
        else await startGame(page, height);
        if (rate > 1) await page.send('Emulation.setCPUThrottlingRate', { rate });
        await sleep(1000);
        const sample = 'JSON.stringify([window.mizl.frames, performance.now(), window.mizl.state])';
        const [frames0, time0] = JSON.parse(await page.evaluate(sample));
        const task0 = await taskSeconds(page);
        let frames1 = frames0, time1 = time0, state = 'running';
        while (frames1 - frames0 < frames && state === 'running') {
            await sleep(50);
            [frames1, time1, state] = JSON.parse(await page.evaluate(sample));
        }
        const task1 = await taskSeconds(page);
        if (state !== 'running') throw new Error(`the program ${state} during the measurement`);
        const shown = frames1 - frames0;
        const errors = page.consoleErrors.filter((e) => !e.includes('favicon.ico'));
        if (errors.length > 0) console.log(`console errors: ${errors.join(' | ')}`);
        return { shown, fps: shown / ((time1 - time0) / 1000), taskMs: (task1 - task0) * 1000 / shown };
    } finally {
        await page.close();
    }
}

const options = parseArguments(process.argv.slice(2));
if (!existsSync(join(options.site, 'index.html'))) {
    console.log(`no site in ${options.site}: run tools/setup.sh web-build first`);
    process.exit(SKIPPED);
}
const { server, port } = await serveSite(options.site);
let browser;
try {
    browser = await launch();
} catch (error) {
    server.close();
    console.log(error.message);
    process.exit(SKIPPED);
}

let met = true;
const row = (what, r) => console.log(`  ${what.padEnd(26)} ${r.fps.toFixed(2).padStart(6)} fps` +
                                     `  ${r.taskMs.toFixed(3).padStart(6)} ms a frame  (${r.shown} frames)`);
const verdict = (ok, text) => {
    met &&= ok;
    console.log(`  ${ok ? 'met   ' : 'MISSED'} ${text}`);
};
try {
    console.log(`headless chromium, viewport of the window's size, ${options.frames} frames a run`);
    for (const profile of options.profiles) {
        const run = (bare, rate) => measure(browser, port, { profile, bare, rate, frames: options.frames });
        console.log(`profile ${profile}`);
        const game = await run(false, 1);
        row('game', game);
        if (options.smoke) continue;
        const bare = await run(true, 1);
        row('bare page', bare);
        let throttled = null;
        if (options.throttle > 1) {
            throttled = await run(false, options.throttle);
            row(`game at ${options.throttle}x throttling`, throttled);
            row(`bare page at ${options.throttle}x throttling`, await run(true, options.throttle));
        }
        const ratio = game.taskMs / bare.taskMs;
        verdict(game.fps >= 60 && game.fps <= 62.5, `game at 60..62.5 fps (${game.fps.toFixed(2)})`);
        verdict(ratio <= 1.25, `main thread within 1.25x the bare page (${ratio.toFixed(2)}x)`);
        if (throttled) {
            verdict(throttled.fps >= 57, `57 fps or more at ${options.throttle}x throttling (${throttled.fps.toFixed(2)})`);
        }
    }
} finally {
    await browser.close();
    server.close();
}
process.exit(met || options.smoke ? 0 : 1);
