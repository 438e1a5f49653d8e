#!/usr/bin/env node
// Frame rate and main-thread time per frame of the web edition in headless Chromium, in a game
// with its full formation.
//
//   node measure/web_frame_rate.mjs [-p wqhd|hd] [-n frames] [-s site-dir] [--smoke]
//
// Defaults: profile wqhd, 1000 frames, the site in build-web/site/ (tools/setup.sh web-build
// makes it). The exit status says whether the target was met; with --smoke (the test command's
// brief run) only whether the measurement ran, and 77 when there is no site or no chromium.
//
// Method. The script serves the site on a free port of 127.0.0.1 and opens the page in Debian's
// chromium (headless, software drawing, through tests/lib/chromium.mjs) with a viewport of the
// program's window size, so the canvas is shown 1:1. It holds Z through the logo and the title
// (the logo skips on its 62nd frame, the title takes fire from its 31st and starts the game 90
// frames later) until the canvas shows the playfield (the ground bar is white) and lets go; the
// cannon stands still, so the game keeps its full formation. A second later it counts
// the frames the page has shown (window.mizl.frames, one for each whole-window update) against
// the page's clock over the given number of frames. Main-thread time is the renderer's task
// time from the DevTools Performance domain (TaskDuration: the game, the canvas, the events,
// the audio pump, the page's own script), divided by the frames. Target: 60 to 62.5 frames a
// second, as the desktop's pace allows.
import { createServer } from 'node:http';
import { existsSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { join, extname, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, sleep } from '../tests/lib/chromium.mjs';

const SIZES = { hd: [1900, 980], wqhd: [2500, 1300] };
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm', '.png': 'image/png' };

function parseArguments(argv) {
    const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
    const options = { profile: 'wqhd', frames: 1000, site: join(root, 'build-web', 'site'),
                      smoke: false };
    for (let i = 0; i < argv.length; i += 2) {
        const value = argv[i + 1];
        if (argv[i] === '--smoke') {
            options.smoke = true;
            i -= 1;
        } else if (argv[i] === '-p' && value in SIZES) options.profile = value;
        else if (argv[i] === '-n' && Number(value) > 0) options.frames = Number(value);
        else if (argv[i] === '-s' && value) options.site = resolve(value);
        else {
            console.error('usage: node measure/web_frame_rate.mjs [-p wqhd|hd] [-n frames] ' +
                          '[-s site-dir] [--smoke]');
            process.exit(2);
        }
    }
    return options;
}

// A static server for the site on 127.0.0.1; resolves to the server and its port.
function serveSite(site) {
    const server = createServer(async (request, response) => {
        const path = new URL(request.url, 'http://localhost').pathname;
        const file = join(site, path === '/' ? 'index.html' : path);
        try {
            if (!file.startsWith(site)) throw new Error('outside the site');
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

async function measure(options) {
    const [width, height] = SIZES[options.profile];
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
    try {
        const page = await browser.open(`http://127.0.0.1:${port}/?profile=${options.profile}`,
                                        { width, height });
        await page.send('Performance.enable');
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
        await sleep(1000);
        const sample = 'JSON.stringify([window.mizl.frames, performance.now(), window.mizl.state])';
        let [frames0, time0] = JSON.parse(await page.evaluate(sample));
        const task0 = await taskSeconds(page);
        let frames1 = frames0, time1 = time0, state = 'running';
        while (frames1 - frames0 < options.frames && state === 'running') {
            await sleep(50);
            [frames1, time1, state] = JSON.parse(await page.evaluate(sample));
        }
        const task1 = await taskSeconds(page);
        if (state !== 'running') throw new Error(`the program ${state} during the measurement`);
        const shown = frames1 - frames0;
        const fps = shown / ((time1 - time0) / 1000);
        const taskMs = (task1 - task0) * 1000 / shown;
        const errors = page.consoleErrors.filter((e) => !e.includes('favicon.ico'));
        return { shown, fps, taskMs, errors };
    } finally {
        await browser.close();
        server.close();
    }
}

const options = parseArguments(process.argv.slice(2));
const result = await measure(options);
console.log(`profile ${options.profile}, ${result.shown} frames in headless chromium, viewport ` +
            `${SIZES[options.profile].join('x')}`);
console.log(`frames a second        ${result.fps.toFixed(2)}`);
console.log(`main-thread ms a frame ${result.taskMs.toFixed(3)}`);
if (result.errors.length > 0) console.log(`console errors: ${result.errors.join(' | ')}`);
const met = result.fps >= 60 && result.fps <= 62.5;
console.log(met ? 'target met (60..62.5 fps)' : 'target missed (60..62.5 fps)');
process.exit(met || options.smoke ? 0 : 1);
