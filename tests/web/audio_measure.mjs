// Measures of a sound stream for the audio tests (audio_test.mjs in Node, audio_render.mjs on
// what the browsers play): a clean offline resampling of the game's samples to compare with,
// the share of a stream's power above a frequency, and the fit of a recording to a reference
// with the error around chosen points against the error elsewhere.

// The game's unsigned 8-bit samples as Web Audio's floats.
export function toFloats(bytes) {
    return Float32Array.from(bytes, (b) => (b - 128) / 128);
}

// I0, the modified Bessel function of the first kind, for Kaiser windows.
function besselI0(x) {
    let sum = 1, term = 1;
    for (let k = 1; k < 60; ++k) {
        term *= (x / (2 * k)) ** 2;
        sum += term;
    }
    return sum;
}

// A clean resampling of `input` (at inRate) to outRate, offline: a 256-tap Kaiser-windowed sinc
// (beta 12, past 100 dB down) cut off at the input's Nyquist frequency, each output worked out
// from the sinc itself, the window looked up in a fine table. Output frame n sounds input time
// (n - shift) / outRate * inRate: `shift` (in output frames, any fraction) places the input on
// the output's frames.
export function referenceResample(input, inRate, outRate, frames, shift = 0) {
    const half = 128, beta = 12, steps = 256;
    const window = Float64Array.from({ length: half * steps + 2 }, (_, i) =>
        besselI0(beta * Math.sqrt(Math.max(0, 1 - (i / steps / half) ** 2))) / besselI0(beta));
    const out = new Float64Array(frames);
    for (let n = 0; n < frames; ++n) {
        const t = ((n - shift) / outRate) * inRate;
        const first = Math.max(0, Math.ceil(t - half)), last = Math.min(input.length - 1, Math.floor(t + half));
        // sin(pi (t - j)) is sin(pi t) for even j and its negative for odd j.
        const sine = Math.sin(Math.PI * (t - Math.floor(t))) * (Math.floor(t) % 2 === 0 ? 1 : -1);
        let sum = 0;
        for (let j = first; j <= last; ++j) {
            const d = t - j;
            const at = Math.abs(d) * steps, i = Math.floor(at);
            const w = window[i] + (window[i + 1] - window[i]) * (at - i);
            const sinc = Math.abs(d) < 1e-12 ? 1 : ((j % 2 === 0 ? 1 : -1) * sine) / (Math.PI * d);
            sum += input[j] * sinc * w;
        }
        out[n] = sum;
    }
    return out;
}

// `samples` (at `rate`) through a linear-phase low-pass at `hz` (a Kaiser-windowed sinc 80 dB
// down 500 Hz above it), delayed by nothing: what two streams have in common below a band where
// resamplers may differ.
export function lowPass(samples, rate, hz) {
    const half = Math.ceil((5 * rate) / 1000), beta = 8, cutoff = (hz + 250) / rate;
    const taps = Float64Array.from({ length: 2 * half + 1 }, (_, i) => {
        const d = i - half, x = 2 * cutoff * d;
        const sinc = d === 0 ? 1 : Math.sin(Math.PI * x) / (Math.PI * x);
        return 2 * cutoff * sinc * (besselI0(beta * Math.sqrt(1 - (d / (half + 1)) ** 2)) / besselI0(beta));
    });
    const out = new Float64Array(samples.length);
    for (let n = 0; n < samples.length; ++n) {
        let sum = 0;
        for (let i = Math.max(0, n - half); i <= Math.min(samples.length - 1, n + half); ++i) sum += samples[i] * taps[i - n + half];
        out[n] = sum;
    }
    return out;
}

// In-place radix-2 FFT of re, im (their length a power of two).
function fft(re, im) {
    const n = re.length;
    for (let i = 1, j = 0; i < n; ++i) {
        let bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) {
            [re[i], re[j]] = [re[j], re[i]];
            [im[i], im[j]] = [im[j], im[i]];
        }
    }
    for (let len = 2; len <= n; len <<= 1) {
        const a = (-2 * Math.PI) / len;
        for (let i = 0; i < n; i += len) {
            for (let k = 0; k < len / 2; ++k) {
                const c = Math.cos(a * k), s = Math.sin(a * k);
                const xr = re[i + k + len / 2] * c - im[i + k + len / 2] * s;
                const xi = re[i + k + len / 2] * s + im[i + k + len / 2] * c;
                re[i + k + len / 2] = re[i + k] - xr;
                im[i + k + len / 2] = im[i + k] - xi;
                re[i + k] += xr;
                im[i + k] += xi;
            }
        }
    }
}

// The power of `samples` (at `rate`) above `hz` against its whole power, in dB: Hann-windowed
// frames of 4096, half overlapping, their power spectra added up.
export function powerAboveDb(samples, rate, hz) {
    const size = 4096;
    const window = Float64Array.from({ length: size }, (_, i) => 0.5 - 0.5 * Math.cos((2 * Math.PI * i) / size));
    const from = Math.ceil((hz / rate) * size);
    let above = 0, whole = 0;
    for (let at = 0; at + size <= samples.length; at += size / 2) {
        const re = new Float64Array(size), im = new Float64Array(size);
        for (let i = 0; i < size; ++i) re[i] = samples[at + i] * window[i];
        fft(re, im);
        for (let k = 1; k <= size / 2; ++k) {
            const p = re[k] * re[k] + im[k] * im[k];
            whole += p;
            if (k >= from) above += p;
        }
    }
    return 10 * Math.log10(above / whole);
}

// The least-squares gain of reference onto signal over [from, to), and the error left.
function residual(signal, reference, from, to) {
    let sr = 0, rr = 0;
    for (let i = from; i < to; ++i) {
        sr += signal[i] * reference[i];
        rr += reference[i] * reference[i];
    }
    const gain = rr > 0 ? sr / rr : 0;
    const error = new Float64Array(to - from);
    for (let i = from; i < to; ++i) error[i - from] = signal[i] - gain * reference[i];
    return { gain, error };
}

// The lag (0 to a.length - b.length) at which b best lines up with a: the peak of their
// cross-correlation, worked out through the FFT.
export function bestLag(a, b) {
    let size = 1;
    while (size < a.length + b.length) size <<= 1;
    const ar = new Float64Array(size), ai = new Float64Array(size), br = new Float64Array(size), bi = new Float64Array(size);
    ar.set(a);
    br.set(b);
    fft(ar, ai);
    fft(br, bi);
    // a times b's conjugate, conjugated, so that a second forward FFT inverts it.
    for (let k = 0; k < size; ++k) {
        const re = ar[k] * br[k] + ai[k] * bi[k], im = ai[k] * br[k] - ar[k] * bi[k];
        ar[k] = re;
        ai[k] = -im;
    }
    fft(ar, ai);
    let lag = 0;
    for (let i = 1; i <= a.length - b.length; ++i) if (ar[i] > ar[lag]) lag = i;
    return lag;
}

// How well `signal` follows `reference` (both at one rate, lined up): the error left once the
// reference is scaled to fit, as dB against the signal's power, over the frames within
// `radius` of any of `points` and over the rest; sums: the powers those come from.
export function errorNearDb(signal, reference, points, radius) {
    const n = Math.min(signal.length, reference.length);
    const { gain, error } = residual(signal, reference, 0, n);
    const near = new Uint8Array(n);
    for (const p of points) {
        for (let i = Math.max(0, Math.round(p) - radius); i <= Math.min(n - 1, Math.round(p) + radius); ++i) near[i] = 1;
    }
    let power = 0, nearError = 0, nearCount = 0, farError = 0, farCount = 0;
    for (let i = 0; i < n; ++i) {
        power += signal[i] * signal[i];
        if (near[i]) {
            nearError += error[i] * error[i];
            ++nearCount;
        } else {
            farError += error[i] * error[i];
            ++farCount;
        }
    }
    const db = (e, count) => 10 * Math.log10(e / count / (power / n));
    return { gain, near: db(nearError, nearCount), far: db(farError, farCount), sums: { power, n, nearError, nearCount, farError, farCount } };
}
