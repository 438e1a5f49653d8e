// The page's side of audio.cpp, put ahead of the program's own script (--pre-js): the audio
// pump and the resampler that carry the game's sound into Web Audio.
//
//   pump       every 10 ms, pulls the game's stream (8000 samples a second) in blocks from the
//              program and keeps it LEAD seconds ahead of the audio clock, each block due right
//              where the one before ends. Until the browser lets the page play sound, and while
//              it holds the sound back, the stream keeps the clock's pace and its blocks are
//              dropped; while the page is hidden nothing is pulled at all.
//   resampler  turns the 8000-a-second stream into one continuous stream at the audio
//              context's own rate: a windowed-sinc low-pass (passes up to about 3.4 kHz, 80 dB
//              down from 4.8 kHz), its state carried from block to block, so there is no seam
//              between blocks and no image of the game's sound above its own band. Left to the
//              browser, each block would be resampled on its own: Chromium clicks at every seam
//              (every 64 ms) and leaves the images of linear interpolation.
//   sinks      where the resampled stream goes: an AudioWorklet that renders it as the audio
//              thread asks (its module made from this file's own functions, as a data: URL,
//              which a page opened from disk may load), or, where a page has no
//              AudioWorklet (a page served over plain http from another host is no secure
//              context), buffers at the context's rate started on whole frames, one after the
//              other.
//
// Each block played is also a 'mizlsound' event on the document, with the block as the game
// made it (detail.samples, unsigned 8-bit, detail.rate) and when it is due, on the page's
// clock (detail.when, as performance.now() reads it) and on the audio context's (detail.time,
// in seconds), and the sink that plays it (detail.sink, 'worklet' or 'buffers'): the browser
// tests listen to the sound there.
//
// Plain functions over the objects they are given, so that Node runs them with a fake page,
// clock and audio context (tests/web/audio_test.mjs).

// ---------------------------------------------------------------------------------------------
// The resampler
// ---------------------------------------------------------------------------------------------

var MIZL_RESAMPLER_TAPS = 32;     // input samples under the filter, 4 ms at 8000 a second
var MIZL_RESAMPLER_PHASES = 512;  // filter rows between two input samples; others interpolated
var MIZL_RESAMPLER_CUTOFF = 0.5;  // of the input rate: its Nyquist frequency, 4 kHz
var MIZL_RESAMPLER_BETA = 8;      // Kaiser window: 80 dB down from 4.8 kHz

// I0, the modified Bessel function of the first kind, for the Kaiser window.
function mizlBesselI0(x) {
    var sum = 1, term = 1;
    for (var k = 1; k < 40; k++) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

// The filter's rows: row r (0 to PHASES) weighs the TAPS newest input samples, oldest first,
// for an output that falls r / PHASES of a sample after the middle of the filter. Each row adds
// up to 1, so a steady level passes unchanged.
function mizlResamplerTable() {
    var taps = MIZL_RESAMPLER_TAPS, phases = MIZL_RESAMPLER_PHASES, half = taps / 2;
    var table = new Float32Array((phases + 1) * taps);
    var norm = mizlBesselI0(MIZL_RESAMPLER_BETA);
    for (var r = 0; r <= phases; r++) {
        var sum = 0;
        for (var k = 0; k < taps; k++) {
            // How far input sample k lies before the output, in input samples.
            var t = half - 1 - k + r / phases;
            var x = 2 * MIZL_RESAMPLER_CUTOFF * t;
            var sinc = t === 0 ? 1 : Math.sin(Math.PI * x) / (Math.PI * x);
            var w = t / half;
            var win = Math.abs(w) >= 1 ? 0 : mizlBesselI0(MIZL_RESAMPLER_BETA * Math.sqrt(1 - w * w)) / norm;
            table[r * taps + k] = 2 * MIZL_RESAMPLER_CUTOFF * sinc * win;
            sum += table[r * taps + k];
        }
        for (var j = 0; j < taps; j++) table[r * taps + j] /= sum;
    }
    return table;
}

// A resampler from inRate to outRate samples a second (both whole numbers), starting on
// silence. Its output runs TAPS / 2 input samples (2 ms) behind its input.
function mizlResamplerOpen(inRate, outRate) {
    return {
        inRate: inRate,
        outRate: outRate,
        table: mizlResamplerTable(),
        // The newest TAPS input samples, kept twice over so that they always lie in a row:
        // sample i goes into [i % TAPS] and [i % TAPS + TAPS].
        history: new Float32Array(2 * MIZL_RESAMPLER_TAPS),
        at: 0,
        // Where the next output falls past the newest input sample, in outRate-ths of an input
        // sample; outRate or more: input is wanted first. Whole numbers: it never drifts.
        phase: outRate
    };
}

// Writes up to `count` output samples into out from `from` on, taking input from feed(), which
// gives the next input sample or NaN when it has none yet; then it stops, and the next call
// goes on from there. Returns how many it wrote.
function mizlResamplerRender(rs, out, from, count, feed) {
    var taps = MIZL_RESAMPLER_TAPS, phases = MIZL_RESAMPLER_PHASES;
    var table = rs.table, history = rs.history;
    for (var n = 0; n < count; n++) {
        while (rs.phase >= rs.outRate) {
            var sample = feed();
            if (sample !== sample) return n;  // NaN: no input yet
            history[rs.at] = sample;
            history[rs.at + taps] = sample;
            rs.at = (rs.at + 1) % taps;
            rs.phase -= rs.outRate;
        }
        var position = (rs.phase / rs.outRate) * phases;
        var row = Math.floor(position);
        var mix = position - row;
        var a = row * taps, b = a + taps, oldest = rs.at;
        var sumA = 0, sumB = 0;
        for (var k = 0; k < taps; k++) {
            var s = history[oldest + k];
            sumA += table[a + k] * s;
            sumB += table[b + k] * s;
        }
        out[from + n] = sumA + (sumB - sumA) * mix;
        rs.phase += rs.inRate;
    }
    return count;
}

// ---------------------------------------------------------------------------------------------
// The worklet sink
// ---------------------------------------------------------------------------------------------

// The worklet's processor, run on the audio thread: it plays each block it is sent from the
// moment it is due (its `when`, in the context's seconds), silence where none is due, through
// one resampler for the whole stream.
function mizlStreamProcessor() {
    class MizlStream extends AudioWorkletProcessor {
        constructor(options) {
            super();
            var self = this;
            this.inRate = options.processorOptions.inRate;
            this.resampler = mizlResamplerOpen(this.inRate, sampleRate);
            this.queue = [];
            this.block = null;
            this.read = 0;
            this.fed = 0;      // input samples fed to the resampler so far
            this.start = -1;   // the context time at which the first of them sounds
            this.feed = function() { return self.next(); };
            this.port.onmessage = function(event) { self.queue.push(event.data); };
        }
        // The next input sample: the block under way, or the one due by now, or silence.
        next() {
            var now = this.start + this.fed / this.inRate;
            this.fed++;
            if (this.block === null && this.queue.length > 0 && this.queue[0].when <= now + 0.5 / this.inRate) {
                this.block = this.queue.shift().samples;
                this.read = 0;
            }
            if (this.block === null) return 0;
            var sample = this.block[this.read++];
            if (this.read >= this.block.length) this.block = null;
            return sample;
        }
        process(inputs, outputs) {
            var out = outputs[0][0];
            // What the resampler takes in now sounds TAPS / 2 input samples later.
            if (this.start < 0) this.start = currentTime + MIZL_RESAMPLER_TAPS / 2 / this.inRate;
            mizlResamplerRender(this.resampler, out, 0, out.length, this.feed);
            return true;
        }
    }
    registerProcessor('mizl-stream', MizlStream);
}

// The worklet's module: the resampler and the processor, from this file's own functions.
function mizlStreamModule() {
    var parts = ['var MIZL_RESAMPLER_TAPS = ' + MIZL_RESAMPLER_TAPS + ';',
                 'var MIZL_RESAMPLER_PHASES = ' + MIZL_RESAMPLER_PHASES + ';',
                 'var MIZL_RESAMPLER_CUTOFF = ' + MIZL_RESAMPLER_CUTOFF + ';',
                 'var MIZL_RESAMPLER_BETA = ' + MIZL_RESAMPLER_BETA + ';'];
    [mizlBesselI0, mizlResamplerTable, mizlResamplerOpen, mizlResamplerRender, mizlStreamProcessor]
        .forEach(function(f) { parts.push(f.toString()); });
    parts.push('mizlStreamProcessor();');
    return parts.join('\n');
}

// Loads the worklet into the device's context; device.sink is set once it can play, to the
// worklet or, where the page has none or it fails to load, to buffers. The module goes as a
// data: URL, which Chromium and Firefox load from a page opened from disk too (Chromium refuses
// a Blob URL there).
function mizlOpenSink(device) {
    var page = device.page, context = device.context;
    if (!context.audioWorklet || !page.AudioWorkletNode) {
        device.sink = mizlBufferSink(device);
        return;
    }
    var url = 'data:text/javascript;charset=utf-8,' + encodeURIComponent(mizlStreamModule());
    context.audioWorklet.addModule(url).then(function() {
        if (device.context !== context) return;
        var node = new page.AudioWorkletNode(context, 'mizl-stream', {
            numberOfInputs: 0, outputChannelCount: [1], processorOptions: { inRate: device.rate }
        });
        node.connect(context.destination);
        device.sink = {
            kind: 'worklet',
            play: function(samples, when) {
                node.port.postMessage({ when: when, samples: samples }, [samples.buffer]);
            }
        };
    }, function() {
        if (device.context === context) device.sink = mizlBufferSink(device);
    });
}

// ---------------------------------------------------------------------------------------------
// The buffer sink
// ---------------------------------------------------------------------------------------------

// Buffers at the context's rate, each started on the whole frame where the last one ended: a
// start between two frames would have the browser interpolate the buffer again. A block due
// later than that (after the page could not keep up) starts on its own frame, early by the
// resampler's lag, so that it sounds when due.
function mizlBufferSink(device) {
    var context = device.context, rate = context.sampleRate;
    var lag = MIZL_RESAMPLER_TAPS / 2 / device.rate;
    var resampler = mizlResamplerOpen(device.rate, rate);
    var scratch = new Float32Array(Math.ceil(device.block * rate / device.rate) + 2);
    var frame = 0;  // the context frame at which the next buffer starts
    var due = -1;   // when the next block is due if it follows on from the last
    return {
        kind: 'buffers',
        play: function(samples, when) {
            var read = 0;
            var written = mizlResamplerRender(resampler, scratch, 0, scratch.length, function() {
                return read < samples.length ? samples[read++] : NaN;
            });
            if (Math.abs(when - due) > 1e-6) frame = Math.ceil((when - lag) * rate);
            due = when + samples.length / device.rate;
            if (written === 0) return;
            var buffer = context.createBuffer(1, written, rate);
            buffer.copyToChannel(scratch.subarray(0, written), 0);
            var source = context.createBufferSource();
            source.buffer = buffer;
            source.connect(context.destination);
            source.start(mizlFrameTime(frame, rate));
            frame += written;
        }
    };
}

// The context time of `frame` at `rate`, no later than the frame as the browser works it out:
// frame / rate alone may come back a hair past it, and a buffer due a hair after a frame
// starts on the next one, interpolated, which leaves a gap at the seam. There, the times below
// it, a bit pattern apart, are tried until one falls on or a hair before the frame.
function mizlFrameTime(frame, rate) {
    var time = new Float64Array([frame / rate]);
    var bits = new BigInt64Array(time.buffer);
    while (time[0] * rate > frame) bits[0] -= BigInt(1);
    return time[0];
}

// ---------------------------------------------------------------------------------------------
// The device and its pump
// ---------------------------------------------------------------------------------------------

var MIZL_AUDIO_LEAD = 0.15;     // seconds of sound scheduled ahead of the audio clock
var MIZL_AUDIO_MARGIN = 0.02;   // how soon after now a stream that starts afresh is due
var MIZL_AUDIO_PUMP_MS = 10;    // how often the pump runs

// Opens the device on `page` (the window, or Node's fake of it): the game's stream of `rate`
// samples a second, pulled `block` samples at a time by pull(), which gives them as unsigned
// bytes. Module.onAudioState hears what the browser lets it do ('waiting' until the first key
// or click, then the context's state). Returns the device, also kept as Module.mizlAudio, or
// null where the page has no Web Audio.
function mizlAudioOpen(page, Module, rate, block, pull) {
    if (!page.AudioContext && !page.webkitAudioContext) return null;
    var device = {
        page: page,
        Module: Module,
        Context: page.AudioContext || page.webkitAudioContext,
        context: null,
        sink: null,
        rate: rate,
        block: block,
        seconds: block / rate,
        pull: pull,
        playing: false,
        next: 0,      // context time at which the next block is due
        unheard: 0,   // performance.now() at which the next unheard block is due
        timer: null
    };
    device.tell = function() { mizlAudioTell(device); };
    // A browser lets a page make sound only after a key or click on it, so the context is made
    // (or resumed) on the first one. A finger on a touch screen counts only once it lifts,
    // hence the pointerup as well.
    device.allow = function() { mizlAudioAllow(device); };
    if (page.navigator && page.navigator.userActivation && page.navigator.userActivation.hasBeenActive) {
        device.allow();
    }
    page.document.addEventListener('keydown', device.allow, true);
    page.document.addEventListener('pointerdown', device.allow, true);
    page.document.addEventListener('pointerup', device.allow, true);
    device.timer = page.setInterval(function() { mizlAudioPump(device); }, MIZL_AUDIO_PUMP_MS);
    Module.mizlAudio = device;
    device.tell();
    return device;
}

function mizlAudioTell(device) {
    if (typeof device.Module.onAudioState === 'function') {
        device.Module.onAudioState(device.context ? device.context.state : 'waiting');
    }
}

function mizlAudioAllow(device) {
    if (!device.context) {
        device.context = new device.Context();
        device.context.addEventListener('statechange', device.tell);
        mizlOpenSink(device);
    } else if (device.context.state === 'suspended') {
        device.context.resume();
    }
    device.tell();
}

// One turn of the pump. Until the sound may play (and while the worklet loads), the stream
// still runs at the clock's pace and its blocks are dropped, so the first sound heard is the
// one the game is playing at that moment. While the page is hidden the program is held
// (clock.js) and so is its sound: nothing is pulled or scheduled, and once the page is shown
// the stream goes on from where it was, with no backlog of the hidden time.
function mizlAudioPump(device) {
    if (!device.playing) return;
    var clock = device.Module.mizlClock;
    if (clock && clock.held()) {
        device.unheard = 0;
        return;
    }
    var context = device.context;
    if (!context || context.state !== 'running' || !device.sink) {
        var now = device.page.performance.now();
        if (device.unheard === 0) device.unheard = now;
        while (device.unheard < now + MIZL_AUDIO_LEAD * 1000) {
            device.pull();
            device.unheard += device.seconds * 1000;
        }
        device.next = 0;
        return;
    }
    device.unheard = 0;
    var start = context.currentTime + MIZL_AUDIO_MARGIN;
    if (device.next < start) device.next = start;
    while (device.next < context.currentTime + MIZL_AUDIO_LEAD) {
        mizlAudioPlay(device, device.pull(), device.next);
        device.next += device.seconds;
    }
}

// Hands one block of the game's bytes to the sink, due at context time `when`, and tells the
// page's listeners.
function mizlAudioPlay(device, bytes, when) {
    var page = device.page, context = device.context;
    var samples = new Float32Array(bytes.length);
    for (var i = 0; i < bytes.length; i++) samples[i] = (bytes[i] - 128) / 128;
    page.document.dispatchEvent(new page.CustomEvent('mizlsound', { detail: {
        samples: Uint8Array.from(bytes),
        rate: device.rate,
        when: page.performance.now() + (when - context.currentTime) * 1000,
        time: when,
        sink: device.sink.kind
    } }));
    device.sink.play(samples, when);
}

function mizlAudioClose(device) {
    var doc = device.page.document;
    device.page.clearInterval(device.timer);
    doc.removeEventListener('keydown', device.allow, true);
    doc.removeEventListener('pointerdown', device.allow, true);
    doc.removeEventListener('pointerup', device.allow, true);
    device.playing = false;
    if (device.context) device.context.close();
    device.context = null;
    device.sink = null;
    if (device.Module.mizlAudio === device) device.Module.mizlAudio = null;
}
