// The web edition's sound as the browsers play it: recorded from a private PulseAudio null
// sink's monitor while a key lets the sound start and fire starts a game (the start sound, the
// jingle, the march), in Chromium (over the DevTools protocol) or Firefox (puppeteer-core), at
// the sound server's rates of 44100 and 48000 a second. The recording is set against the same
// samples as the page played them (its 'mizlsound' events) resampled offline by a clean
// resampler: it must follow them with no more error where two of the game's 64 ms blocks meet
// than elsewhere, and hold its power above 5 kHz (where the game's 8000 samples a second have
// nothing) at least 50 dB below the whole. Chromium is also heard from a page opened from disk
// (file://), and without AudioWorklet, as a page served over plain http from another host is,
// on the buffers the page falls back on.
//
//   node tests/web/audio_render.mjs --browser chromium|firefox --site build-web/site
//        --sounds assets/sounds
//
// MIZL_AUDIO_KEEP=<dir> keeps each recording there (32-bit float mono, raw) with the game's
// samples (unsigned 8-bit, raw), for a look at their spectrograms with sox.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { launch } from '../lib/chromium.mjs';
import { bestLag, errorNearDb, lowPass, powerAboveDb, referenceResample, toFloats } from './audio_measure.mjs';
import { findSound, onPath, parseArgs, readRecording, scripts, serveSite, skipUnless, startSoundServer } from './lib.mjs';

const args = parseArgs(process.argv.slice(2));
skipUnless(args.site && existsSync(join(args.site, 'index.html')),
    `no web build at ${args.site} (tools/setup.sh web-build makes it)`);
skipUnless(onPath('pulseaudio') && onPath('parecord'), 'no pulseaudio or parecord (apt-get install pulseaudio pulseaudio-utils)');
const firefox = process.env.MIZL_FIREFOX || onPath('firefox-esr');
const puppeteer = args.browser === 'firefox' ? await import('puppeteer-core').then((m) => m.default, () => null) : null;
if (args.browser === 'firefox') {
    skipUnless(firefox && existsSync(firefox), 'no firefox-esr (apt-get install firefox-esr)');
    skipUnless(puppeteer, 'no puppeteer-core (npm ci in tests/web)');
}

const TIMEOUT = 60000;
const BLOCK = 512;
const start = readRecording(join(args.sounds, 'start.wav'));
const jingle = readRecording(join(args.sounds, 'game_start.wav'));

let site;
before(async () => { site = await serveSite(args.site); });
after(async () => { await site?.close(); });

// The page in `browser` on the sound server, as one interface: evaluate, waitFor, keyDown,
// keyUp, close.
async function openPage(browser, sound, url, extra) {
    const sources = [scripts.audioTap(), ...extra];
    if (browser === 'chromium') {
        const chromium = await launch({ sound: true, env: sound.env, timeout: TIMEOUT });
        const page = await chromium.open(url, { width: 1200, height: 800, scripts: sources });
        return {
            evaluate: (e) => page.evaluate(e),
            waitFor: (e) => page.waitFor(e, TIMEOUT),
            keyDown: (k) => page.keyDown(k),
            keyUp: (k) => page.keyUp(k),
            close: () => chromium.close(),
        };
    }
    const ff = await puppeteer.launch({ browser: 'firefox', executablePath: firefox, headless: true, protocolTimeout: TIMEOUT, env: sound.env });
    const page = await ff.newPage();
    await page.setViewport({ width: 1200, height: 800 });
    for (const source of sources) await page.evaluateOnNewDocument(source);
    await page.goto(url);
    return {
        evaluate: (e) => page.evaluate(e),
        waitFor: (e) => page.waitForFunction(e, { polling: 20, timeout: TIMEOUT }).then((h) => h.jsonValue()),
        // puppeteer names the space bar ' '.
        keyDown: (k) => page.keyboard.down(k === 'Space' ? ' ' : k),
        keyUp: (k) => page.keyboard.up(k === 'Space' ? ' ' : k),
        close: () => ff.close(),
    };
}

// Records the null sink's monitor, at `rate`, into a file, from the moment it returns.
async function startRecording(sound, rate, file) {
    const recorder = spawn('parecord', ['--device=nullsink.monitor', `--rate=${rate}`, '--channels=1', '--format=float32le',
        '--raw', '--latency-msec=20', file], { env: sound.env, stdio: 'ignore' });
    const deadline = Date.now() + TIMEOUT;
    while ((!existsSync(file) || statSync(file).size === 0) && recorder.exitCode === null && Date.now() < deadline) {
        await new Promise((ok) => setTimeout(ok, 20));
    }
    assert.ok(existsSync(file) && statSync(file).size > 0, 'parecord records nothing');
    return {
        stop: () => new Promise((ok) => {
            recorder.once('exit', ok);
            recorder.kill('SIGINT');
        }),
    };
}

// Plays the game in `browser` on a sound server at `rate` and records it: what the sink heard
// (floats at `rate`) and the game's samples the page played, the longest stretch of blocks
// that follow on from each other, from the start sound on.
async function playAndRecord(browser, rate, { extra = [], file = false } = {}) {
    const dir = mkdtempSync(join(tmpdir(), 'mizl-audio-'));
    const sound = await startSoundServer(TIMEOUT, rate);
    let page;
    try {
        const recording = await startRecording(sound, rate, join(dir, 'sink.f32'));
        const url = file ? `${pathToFileURL(join(resolve(args.site), 'index.html'))}?profile=hd` : `${site.url}?profile=hd`;
        page = await openPage(browser, sound, url, extra);
        await page.waitFor('window.mizl && window.mizl.state === "running" && window.mizl.frames > 0');
        // A key lets the sound start; fire held skips the logo and starts a game.
        await page.keyDown('ArrowDown');
        await page.keyUp('ArrowDown');
        await page.waitFor(`mizlSound.contextStates()[0] === 'running'`);
        const contextRate = await page.evaluate('mizlSound.contexts[0].sampleRate');
        await page.keyDown('Space');
        // Until the jingle has played and 3 s of the game after it.
        let stream = [], jingleAt = -1;
        while (jingleAt < 0 || stream.length < jingleAt + jingle.length + 3 * 8000) {
            await page.waitFor(`mizlSound.tap.blocks.length > ${stream.length / BLOCK}`);
            stream = await page.evaluate('mizlSound.samples()');
            const startAt = findSound(stream, start, 0, 0.99);
            if (startAt >= 0 && jingleAt < 0) jingleAt = findSound(stream, jingle, startAt + start.length, 0.5);
        }
        await page.keyUp('Space');
        const times = await page.evaluate('mizlSound.tap.time');
        const sinks = await page.evaluate('mizlSound.sinks()');
        // Until the last of those blocks has played.
        await page.waitFor(`mizlSound.contexts[0].currentTime > ${times[stream.length / BLOCK - 1] + 0.3}`);
        await recording.stop();
        await page.close();
        page = null;
        assert.equal(contextRate, rate, 'the browser plays at the sound server\'s rate');

        // The longest run of blocks each due where the one before ends.
        let best = { from: 0, to: 0 };
        for (let from = 0, k = 1; k <= times.length && k <= stream.length / BLOCK; ++k) {
            if (k === times.length || k === stream.length / BLOCK || Math.abs(times[k] - times[k - 1] - BLOCK / 8000) > 1e-6) {
                if (k - from > best.to - best.from) best = { from, to: k };
                from = k;
            }
        }
        // From the block before the start sound where the run has it: a browser that cannot
        // keep up now and then during the game (Firefox on a loaded machine) leaves runs of a few
        // blocks there.
        const startAt = findSound(stream, start, 0, 0.99);
        const first = startAt >= best.from * BLOCK && startAt < best.to * BLOCK ? Math.max(best.from, Math.floor(startAt / BLOCK) - 1) : best.from;
        const game = Uint8Array.from(stream.slice(first * BLOCK, best.to * BLOCK));
        assert.ok(game.length >= 8000 && game.filter((v) => v !== 128).length >= 2400,
            `no second with sound in one run of blocks that follow on from each other (${game.length} samples)`);
        const bytes = readFileSync(join(dir, 'sink.f32'));
        const sink = new Float32Array(bytes.buffer, bytes.byteOffset, Math.floor(bytes.length / 4));
        if (process.env.MIZL_AUDIO_KEEP) {
            mkdirSync(process.env.MIZL_AUDIO_KEEP, { recursive: true });
            const name = `${browser}-${rate}${extra.length ? '-buffers' : ''}${file ? '-file' : ''}`;
            copyFileSync(join(dir, 'sink.f32'), join(process.env.MIZL_AUDIO_KEEP, `${name}.f32`));
            writeFileSync(join(process.env.MIZL_AUDIO_KEEP, `${name}.u8`), game);
        }
        return { sink: Float32Array.from(sink), game, sinks };
    } finally {
        await page?.close();
        sound.stop();
        rmSync(dir, { recursive: true, force: true });
    }
}

// Where the recording has `count` of the game's samples from `from` on: the frame of `sink`
// (searched from `low` to `high`) at which their offline resampling fits it best, to a small
// fraction of a frame.
function lineUp(sink, input, rate, from, count, low, high) {
    const frames = Math.floor((count * rate) / 8000), shift = (-from * rate) / 8000;
    const reference = referenceResample(input, 8000, rate, frames, shift);
    const whole = low + bestLag(sink.subarray(low, Math.min(sink.length, high + frames)), reference);
    const heard = lowPass(sink.subarray(whole, whole + frames), rate, 3000);
    const error = (fraction) =>
        errorNearDb(heard, lowPass(referenceResample(input, 8000, rate, frames, shift + fraction), rate, 3000), [], 0).sums.farError;
    // The least error left, by halving the step around the best, then at the bottom of the
    // parabola through the last three.
    let fraction = 0;
    for (let step = 0.5; step >= 0.01; step /= 2) {
        const [down, here, up] = [error(fraction - step), error(fraction), error(fraction + step)];
        if (down < here && down <= up) fraction -= step;
        else if (up < here) fraction += step;
    }
    const step = 0.01, [down, here, up] = [error(fraction - step), error(fraction), error(fraction + step)];
    if (down + up > 2 * here) fraction += (step * (down - up)) / (2 * (down + up - 2 * here));
    return { whole, fraction, frames, shift: shift + fraction };
}

// The figures of a recording, second by second of the game's samples, each second lined up on
// its own (a browser that falls behind starts a block late now and then, and the recording
// slips there): the error around the seams of the game's blocks and elsewhere over the seconds
// that follow the samples (within 30 dB), how many do not, and the power above 5 kHz, in dB.
function measure({ sink, game }, rate) {
    const input = toFloats(game);
    const total = { power: 0, n: 0, nearError: 0, nearCount: 0, farError: 0, farCount: 0 };
    let seconds = 0, slipped = 0, first = -1, last = 0;
    // Where the next second is looked for: anywhere at first, then within 0.2 s of where the
    // one before it ends.
    let low = 0, high = sink.length;
    for (let from = 0; from + 8000 <= game.length; from += 8000) {
        const frames = rate;
        if (game.subarray(from, from + 8000).filter((v) => v !== 128).length < 800) {
            // Next to silent: nothing to line up by.
            if (first >= 0) [low, high] = [low + frames, high + frames];
            continue;
        }
        // Right where the second before it ends if it fits there (the march repeats itself,
        // and may fit a beat away too), else anywhere within the window.
        const fitAt = (from0, to0) => {
            const at = lineUp(sink, input, rate, from, 8000, from0, to0);
            const reference = referenceResample(input, 8000, rate, at.frames, at.shift);
            const seams = [];
            for (let s = Math.ceil(from / BLOCK) * BLOCK; s < from + 8000; s += BLOCK) seams.push(((s - from) * rate) / 8000 - at.fraction);
            // The error within 1 ms of a seam, below 3 kHz, where any fit resampler passes all.
            const fit = errorNearDb(lowPass(sink.subarray(at.whole, at.whole + at.frames), rate, 3000), lowPass(reference, rate, 3000),
                seams, Math.round(rate / 1000));
            return { at, fit };
        };
        let { at, fit } = first >= 0 ? fitAt(Math.max(0, last - 2), last + 2) : fitAt(low, high);
        if (!(fit.far <= -30) && first >= 0) ({ at, fit } = fitAt(low, high));
        ++seconds;
        if (!(fit.far <= -30)) {
            ++slipped;
            if (first >= 0) [low, high] = [low + frames, high + frames];
            continue;
        }
        for (const key of Object.keys(total)) total[key] += fit.sums[key];
        if (first < 0) first = at.whole;
        last = at.whole + at.frames;
        [low, high] = [Math.max(0, last - rate / 5), last + rate / 5];
    }
    const db = (e, count) => 10 * Math.log10(e / count / (total.power / total.n));
    return {
        seconds, slipped,
        near: db(total.nearError, total.nearCount),
        far: db(total.farError, total.farCount),
        above: first >= 0 ? powerAboveDb(sink.subarray(first, last), rate, 5000) : 0,
    };
}

const cases = args.browser === 'firefox'
    ? [{ rate: 48000 }, { rate: 44100 }]
    : [{ rate: 44100 }, { rate: 48000 }, { rate: 44100, buffers: true }, { rate: 48000, file: true }];

describe(`the sound of mizlgroth_hd as ${args.browser} plays it`, () => {
    for (const { rate, buffers, file } of cases) {
        const how = buffers ? 'on buffers, without AudioWorklet' : `through the AudioWorklet${file ? ', from file://' : ''}`;
        test(`at ${rate} a second, ${how}: no tick where blocks meet, nothing above 5 kHz`, async () => {
            const noWorklet = 'delete BaseAudioContext.prototype.audioWorklet; delete window.AudioWorkletNode;';
            const played = await playAndRecord(args.browser, rate, { extra: buffers ? [noWorklet] : [], file });
            assert.deepEqual(played.sinks, [buffers ? 'buffers' : 'worklet']);
            const m = measure(played, rate);
            console.log(`# ${args.browser} ${rate} ${buffers ? 'buffers' : 'worklet'}${file ? ' file://' : ''}: ${m.seconds} s of the game, ${m.slipped} of them slipped, ` +
                `error ${m.near.toFixed(1)} dB at the seams and ${m.far.toFixed(1)} dB elsewhere, ${m.above.toFixed(1)} dB above 5 kHz`);
            assert.ok(m.seconds - m.slipped >= 1 && m.slipped * 3 <= m.seconds,
                `the recording follows the game's samples in only ${m.seconds - m.slipped} of ${m.seconds} s`);
            assert.ok(m.above <= -50, `${m.above.toFixed(1)} dB above 5 kHz`);
            // No more error at the seams than elsewhere, unless far below anything heard.
            assert.ok(m.near <= Math.max(m.far + 3, -60), `error ${m.near.toFixed(1)} dB at the seams, ${m.far.toFixed(1)} dB elsewhere`);
        });
    }
});
