// The page's side of the web's audio device (web_platform/audio.js) in Node, with a fake page,
// clock and audio context: the resampler against a clean offline one, the pump's lead, block
// timing, the wait for the first key, the hidden-tab hold, and both sinks, the AudioWorklet's
// processor run as the audio thread would run it and the buffers it falls back on.
//
//   node tests/web/audio_test.mjs --source web_platform/audio.js --sounds assets/sounds
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import vm from 'node:vm';

import { errorNearDb, lowPass, powerAboveDb, referenceResample, toFloats } from './audio_measure.mjs';
import { parseArgs, readRecording } from './lib.mjs';

const args = parseArgs(process.argv.slice(2));
const source = readFileSync(args.source, 'utf8');
const jingle = readRecording(join(args.sounds, 'game_start.wav'));
const BLOCK = 512;

// audio.js's functions, fresh, in a context of their own.
function audioJs(globals = {}) {
    const context = { ...globals };
    vm.runInNewContext(`${source}\nthis.audio = { mizlResamplerOpen, mizlResamplerRender, mizlAudioOpen, mizlAudioClose, mizlStreamModule };`, context);
    return context.audio;
}

// `input` through one resampler, handed over in blocks of `block` samples as the pump does.
function resampleInBlocks(audio, input, outRate, block) {
    const rs = audio.mizlResamplerOpen(8000, outRate);
    const out = new Float32Array(Math.ceil((input.length * outRate) / 8000) + 2);
    let written = 0, read = 0;
    for (let at = 0; at < input.length; at += block) {
        const end = Math.min(input.length, at + block);
        written += audio.mizlResamplerRender(rs, out, written, out.length - written, () => (read < end ? input[read++] : NaN));
    }
    return out.subarray(0, written);
}

// The resampler's output runs 16 input samples behind its input.
const latencyFrames = (rate) => (16 * rate) / 8000;

describe('the resampler', () => {
    const audio = audioJs();
    const sound = toFloats(jingle);

    for (const rate of [44100, 48000, 96000, 22050]) {
        test(`to ${rate} a second: the jingle with nothing above 5 kHz and no seam where its blocks meet`, () => {
            const out = resampleInBlocks(audio, sound, rate, BLOCK);
            // Every input sample used, none twice: the stream's length at the new rate.
            assert.ok(Math.abs(out.length - (sound.length * rate) / 8000) <= 1, `${out.length} frames`);
            const above = powerAboveDb(out, rate, 5000);
            assert.ok(above <= -80, `${above.toFixed(1)} dB above 5 kHz`);
            // Below 3 kHz, where a fit filter passes all, it is the clean resampling.
            const reference = referenceResample(sound, 8000, rate, out.length, latencyFrames(rate));
            const seams = [];
            for (let at = BLOCK; at < sound.length; at += BLOCK) seams.push(((at + 16) * rate) / 8000);
            const fit = errorNearDb(lowPass(out, rate, 3000), lowPass(reference, rate, 3000), seams, Math.round(rate / 500));
            assert.ok(Math.abs(fit.gain - 1) < 1e-3, `gain ${fit.gain}`);
            assert.ok(fit.far <= -70 && fit.near <= -70, `error ${fit.near.toFixed(1)} dB at the seams, ${fit.far.toFixed(1)} dB elsewhere`);
        });
    }

    test('gives the same stream whatever the blocks it is handed, down to one sample at a time', () => {
        const part = toFloats(jingle.subarray(0, 3000));
        const whole = resampleInBlocks(audio, part, 44100, part.length);
        for (const block of [1, 7, 512]) assert.deepEqual(resampleInBlocks(audio, part, 44100, block), whole, `blocks of ${block}`);
    });

    test('passes a steady level unchanged and silence as silence', () => {
        const out = resampleInBlocks(audio, new Float32Array(400).fill(0.5), 44100, BLOCK);
        for (let i = 200; i < 2000; ++i) assert.ok(Math.abs(out[i] - 0.5) < 1e-5, `frame ${i}: ${out[i]}`);
        assert.ok(resampleInBlocks(audio, new Float32Array(400), 48000, BLOCK).every((v) => v === 0));
    });
});

// A page with a fake clock (advance(ms) runs its timers) and an audio context whose time runs
// with it once running. worklet: the page has AudioWorklet, whose module audio.js makes is run
// as a worklet would run it; 'fails': its module does not load; false: the page has none.
function fakePage({ rate = 48000, worklet = true, active = false } = {}) {
    const page = { now: 0, timers: new Map(), nextTimer: 1, contexts: [], states: [] };
    // Node's EventTarget does not take a listener off by its capture flag, and the fake
    // document has no tree to capture in: the flag is left out.
    const events = new EventTarget();
    page.document = {
        addEventListener: (type, f) => events.addEventListener(type, f),
        removeEventListener: (type, f) => events.removeEventListener(type, f),
        dispatchEvent: (e) => events.dispatchEvent(e),
    };
    page.CustomEvent = CustomEvent;
    page.performance = { now: () => page.now };
    page.navigator = { userActivation: { hasBeenActive: active } };
    page.setInterval = (f, ms) => {
        page.timers.set(page.nextTimer, { f, ms, due: page.now + ms });
        return page.nextTimer++;
    };
    page.clearInterval = (id) => page.timers.delete(id);
    class Context extends EventTarget {
        constructor() {
            super();
            this.state = 'running';
            this.sampleRate = rate;
            this.currentTime = 0;
            this.destination = {};
            this.buffers = [];  // { data, start } of each buffer started
            this.nodes = [];
            if (worklet) this.audioWorklet = { addModule: (url) => this.addModule(url) };
            page.contexts.push(this);
        }
        async addModule(url) {
            if (worklet === 'fails') throw new Error('no module');
            const scope = {
                sampleRate: rate,
                currentTime: 0,
                AudioWorkletProcessor: class { constructor() { this.port = {}; } },
                registerProcessor: (name, processor) => { this.processors = { [name]: processor }; },
            };
            const prefix = 'data:text/javascript;charset=utf-8,';
            assert.ok(url.startsWith(prefix), url.slice(0, 40));
            vm.runInNewContext(decodeURIComponent(url.slice(prefix.length)), scope);
            this.scope = scope;
        }
        createBuffer(channels, length, sampleRate) {
            assert.deepEqual([channels, sampleRate], [1, rate]);
            const data = new Float32Array(length);
            return { length, copyToChannel: (from, channel) => { assert.equal(channel, 0); data.set(from); }, data };
        }
        createBufferSource() {
            const context = this;
            return {
                connect() {},
                start(when) { context.buffers.push({ data: this.buffer.data, start: when }); },
            };
        }
        resume() { this.state = 'running'; }
        close() { this.state = 'closed'; }
    }
    page.AudioContext = Context;
    if (worklet) {
        page.AudioWorkletNode = class {
            constructor(context, name, options) {
                assert.deepEqual([...options.outputChannelCount], [1]);
                this.processor = new context.processors[name](options);
                this.port = { postMessage: (data) => this.processor.port.onmessage({ data }) };
                context.nodes.push(this);
            }
            connect() {}
        };
    }
    // Runs the page's timers, and the audio clock, for `ms` milliseconds.
    page.advance = (ms) => {
        const end = page.now + ms;
        for (;;) {
            const next = [...page.timers.values()].sort((a, b) => a.due - b.due)[0];
            if (!next || next.due > end) break;
            const step = next.due - page.now;
            page.now = next.due;
            for (const c of page.contexts) if (c.state === 'running') c.currentTime += step / 1000;
            next.due += next.ms;
            next.f();
        }
        for (const c of page.contexts) if (c.state === 'running') c.currentTime += (end - page.now) / 1000;
        page.now = end;
    };
    page.key = () => page.document.dispatchEvent(new Event('keydown'));
    page.heard = [];
    page.document.addEventListener('mizlsound', (e) => page.heard.push(e.detail));
    return page;
}

// A device on `page` whose pulls hand out the jingle block by block (then silence), counted.
function openDevice(page, audio = audioJs()) {
    const Module = { onAudioState: (state) => page.states.push(state) };
    const given = [];
    const pull = () => {
        const at = (given.length * BLOCK) % (jingle.length - BLOCK);
        given.push(jingle.subarray(at, at + BLOCK));
        return given.at(-1);
    };
    const device = audio.mizlAudioOpen(page, Module, 8000, BLOCK, pull);
    device.playing = true;
    return { device, Module, given, pulls: () => given.length };
}

const settle = () => new Promise((ok) => setImmediate(ok));

describe('the pump', () => {
    test('before the first key keeps the clock\'s pace, dropping its blocks, and plays nothing', () => {
        const page = fakePage();
        const { pulls } = openDevice(page);
        page.advance(10000);
        // 10 s and the lead ahead, in 64 ms blocks.
        assert.equal(pulls(), Math.ceil((10000 + 150) / 64));
        assert.deepEqual([page.contexts.length, page.heard.length], [0, 0]);
        assert.deepEqual(page.states, ['waiting']);
    });

    test('after the first key keeps 150 ms ahead of the audio clock, each block due where the last ends', async () => {
        const page = fakePage();
        const { given } = openDevice(page);
        page.advance(1000);
        page.key();
        assert.deepEqual(page.states, ['waiting', 'running']);
        await settle();  // the worklet's module loads
        const start = page.contexts[0].currentTime;
        for (let i = 0; i < 300; ++i) {
            page.advance(10);
            const now = page.contexts[0].currentTime;
            const due = page.heard.at(-1).time;
            assert.ok(due < now + 0.15 && due + 0.064 >= now + 0.15 - 1e-9, `at ${now}: the last block due at ${due}`);
        }
        const times = page.heard.map((h) => h.time);
        assert.ok(Math.abs(times[0] - (start + 0.01 + 0.02)) < 1e-9, `first block due at ${times[0]}`);
        times.slice(1).forEach((t, i) => assert.ok(Math.abs(t - times[i] - 0.064) < 1e-9, `block ${i + 1} due at ${t}`));
        // Every block pulled since is heard, in order.
        const since = given.slice(-page.heard.length);
        page.heard.forEach((h, i) => assert.deepEqual([...h.samples], [...since[i]], `block ${i}`));
    });

    test('pulls and schedules nothing while the page is hidden, and goes on with no backlog', async () => {
        const page = fakePage({ active: true });
        const { Module, pulls } = openDevice(page);
        let held = false;
        Module.mizlClock = { held: () => held };
        await settle();
        page.advance(1000);
        const [pulled, heard] = [pulls(), page.heard.length];
        held = true;
        page.advance(5000);
        assert.deepEqual([pulls(), page.heard.length], [pulled, heard]);
        held = false;
        page.advance(1000);
        // The audio clock ran on meanwhile: the stream starts afresh, 1 s and the lead's worth.
        assert.ok(pulls() - pulled <= Math.ceil(1150 / 64), `${pulls() - pulled} blocks in the first second back`);
        assert.ok(page.heard[heard].time >= page.contexts[0].currentTime - 1);
    });

    test('drops its blocks at the clock\'s pace while the browser holds the sound back', async () => {
        const page = fakePage({ active: true });
        const { pulls } = openDevice(page);
        await settle();
        page.advance(500);
        page.contexts[0].state = 'suspended';
        const [pulled, heard] = [pulls(), page.heard.length];
        page.advance(6400);
        assert.ok(Math.abs(pulls() - pulled - 100) <= 3, `${pulls() - pulled} blocks in 6.4 s`);
        assert.equal(page.heard.length, heard);
        page.key();
        assert.equal(page.contexts[0].state, 'running', 'a key resumes the sound');
    });

    test('closing stops the pump and the listeners and closes the context', async () => {
        const page = fakePage({ active: true });
        const audio = audioJs();
        const { device, Module, pulls } = openDevice(page, audio);
        await settle();
        page.advance(200);
        audio.mizlAudioClose(device);
        const pulled = pulls();
        page.advance(1000);
        page.key();
        assert.deepEqual([pulls(), page.contexts.length, page.contexts[0].state, Module.mizlAudio], [pulled, 1, 'closed', null]);
    });

    test('opens no device on a page without Web Audio', () => {
        const page = fakePage();
        delete page.AudioContext;
        assert.equal(audioJs().mizlAudioOpen(page, {}, 8000, BLOCK, () => null), null);
    });
});

// What each sink sends to the speakers over `ms` of play, as one stream of `rate` frames from
// the context's frame 0, with the blocks that were due.
async function playThrough(page, ms) {
    openDevice(page);
    page.key();
    await settle();
    const context = page.contexts[0];
    const out = new Float32Array(Math.round((context.sampleRate * ms) / 1000));
    if (context.nodes.length) {
        // The audio thread asks for 128 frames at a time.
        const processor = context.nodes[0].processor;
        for (let frame = 0; frame + 128 <= out.length; frame += 128) {
            context.scope.currentTime = frame / context.sampleRate;
            while (context.currentTime < context.scope.currentTime) page.advance(1);
            const quantum = new Float32Array(128);
            assert.equal(processor.process([], [[quantum]]), true);
            out.set(quantum, frame);
        }
    } else {
        page.advance(ms);
        for (const { data, start } of context.buffers) {
            // On a whole frame, or a hair before it.
            const frame = Math.ceil(start * context.sampleRate);
            assert.ok(frame - start * context.sampleRate < 1e-9, `a buffer started between frames (${start * context.sampleRate})`);
            if (frame < out.length) out.set(data.subarray(0, out.length - frame), frame);
        }
    }
    return { out, rate: context.sampleRate, heard: page.heard };
}

// The stream the blocks make, resampled offline, placed where they sound: the worklet starts
// the first on the nearest of its input samples (the first of which sounds at 2 ms, the
// resampler's lag after the context's time 0), buffers on the first whole frame at its due
// time less the lag.
function expected({ out, rate, heard }, worklet) {
    const first = heard[0].time, lag = 16 / 8000;
    const input = new Float32Array(Math.round((heard.at(-1).time - first) * 8000) + BLOCK);
    for (const { samples, time } of heard) input.set(toFloats(samples), Math.round((time - first) * 8000));
    const shift = worklet ? (lag + Math.round((first - lag) * 8000) / 8000) * rate : Math.ceil((first - lag) * rate) + lag * rate;
    return referenceResample(input, 8000, rate, out.length, shift);
}

describe('the sinks', () => {
    const cases = [
        { name: 'the worklet', worklet: true },
        { name: 'buffers, where the page has no AudioWorklet', worklet: false },
        { name: 'buffers, where the worklet fails to load', worklet: 'fails' },
    ];
    for (const { name, worklet } of cases) {
        for (const rate of [44100, 48000]) {
            test(`${name} at ${rate}: the stream where it is due, as the clean resampler has it`, async () => {
                const page = fakePage({ rate, worklet, active: true });
                const played = await playThrough(page, 3000);
                assert.equal(page.contexts[0].nodes.length, worklet === true ? 1 : 0);
                assert.deepEqual([...new Set(played.heard.map((h) => h.sink))], [worklet === true ? 'worklet' : 'buffers']);
                const reference = expected(played, worklet === true);
                const fit = errorNearDb(lowPass(played.out, rate, 3000), lowPass(reference, rate, 3000), [], 0);
                assert.ok(fit.far <= -60, `error ${fit.far.toFixed(1)} dB`);
                assert.ok(Math.abs(fit.gain - 1) < 1e-2, `gain ${fit.gain}`);
            });
        }
    }

    test('a block due after a gap (the page could not keep up) starts when due, after silence', async () => {
        const page = fakePage({ rate: 48000, worklet: true, active: true });
        openDevice(page);
        await settle();
        page.advance(20);
        const node = page.contexts[0].nodes[0];
        const processor = node.processor;
        const heard = page.heard.length;
        // Everything sent so far, then one block due 0.5 s later than the stream's end.
        const late = page.heard.at(-1).time + 0.5;
        node.port.postMessage({ when: late, samples: new Float32Array(BLOCK).fill(0.5) });
        assert.equal(page.heard.length, heard);
        const scope = page.contexts[0].scope;
        let loudAt = -1;
        for (let frame = 0; frame < 48000 && loudAt < 0; frame += 128) {
            scope.currentTime = frame / 48000;
            const quantum = new Float32Array(128);
            processor.process([], [[quantum]]);
            const i = quantum.findIndex((v) => v > 0.25);
            if (frame / 48000 > late - 0.2 && i >= 0) loudAt = (frame + i) / 48000;
        }
        assert.ok(Math.abs(loudAt - late) < 0.001, `the late block sounds at ${loudAt}, due at ${late}`);
    });
});
