// Shared parts of the browser tests: the command line, a static server for the built site, the
// native fixture of the profile, the expected recordings, the game opened in a page and waited
// on by what its canvas shows, and the scripts put into the page before its own (a canvas
// reader, a per-frame probe, a tap on the sound handed to Web Audio, a fake gamepad).
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import { tmpdir } from 'node:os';
import { delimiter, extname, join, normalize, resolve } from 'node:path';
import { after, before } from 'node:test';

import { launch, sleep } from '../lib/chromium.mjs';

export function parseArgs(argv) {
    const args = {};
    for (let i = 0; i < argv.length; ++i) {
        const a = argv[i];
        if (a.startsWith('--')) {
            const eq = a.indexOf('=');
            if (eq > 0) args[a.slice(2, eq)] = a.slice(eq + 1);
            else args[a.slice(2)] = argv[++i];
        }
    }
    return args;
}

// Exit status that CTest reads as "skipped" (SKIP_RETURN_CODE).
export const SKIP = 77;

export function skipUnless(condition, why) {
    if (!condition) {
        console.log(`SKIP: ${why}`);
        process.exit(SKIP);
    }
}

export function onPath(program) {
    for (const dir of (process.env.PATH || '').split(delimiter)) {
        if (dir && existsSync(join(dir, program))) return join(dir, program);
    }
    return null;
}

// A private PulseAudio with a null sink (nullsink, its monitor nullsink.monitor), in a folder
// of its own, gone with stop(); rate: the sample rate it runs at, which the browsers then take
// for their audio. env: the environment that has a program use it.
export async function startSoundServer(timeout, rate = 44100) {
    const dir = mkdtempSync(join(tmpdir(), 'mizl-pulse-'));
    const env = { ...process.env, XDG_RUNTIME_DIR: join(dir, 'run'), HOME: join(dir, 'home') };
    // Not a desktop's own server, settings or session bus.
    for (const name of ['PULSE_SERVER', 'PULSE_SINK', 'DBUS_SESSION_BUS_ADDRESS', 'XDG_CONFIG_HOME']) delete env[name];
    mkdirSync(env.XDG_RUNTIME_DIR, { mode: 0o700 });
    mkdirSync(join(env.HOME, '.config', 'pulse'), { recursive: true, mode: 0o700 });
    writeFileSync(join(env.HOME, '.config', 'pulse', 'daemon.conf'),
        `default-sample-rate = ${rate}\nalternate-sample-rate = ${rate}\n`);
    const server = spawn('pulseaudio', ['--daemonize=no', '--exit-idle-time=-1', '--system=false', '-n',
        `--load=module-null-sink sink_name=nullsink rate=${rate}`, '--load=module-native-protocol-unix'], { env, stdio: 'ignore' });
    const socket = join(env.XDG_RUNTIME_DIR, 'pulse', 'native');
    const deadline = Date.now() + timeout;
    while (!existsSync(socket) && server.exitCode === null && Date.now() < deadline) {
        await new Promise((ok) => setTimeout(ok, 20));
    }
    if (!existsSync(socket)) throw new Error('PulseAudio did not start');
    env.PULSE_SERVER = `unix:${socket}`;
    return {
        env,
        stop() {
            server.kill();
            rmSync(dir, { recursive: true, force: true });
        },
    };
}

const TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.wasm': 'application/wasm',
    '.png': 'image/png',
    '.json': 'application/json',
    '.ico': 'image/x-icon',
    '.svg': 'image/svg+xml',
};

// Serves `root` on 127.0.0.1 at a free port. `swap` maps a request path ('/mizlgroth_hd.js') to
// another file, so that the players' page can load a test build of a program unchanged.
// Every request is noted in server.requests, every miss in server.missing.
export async function serveSite(siteDir, swap = {}) {
    const root = resolve(siteDir);
    const requests = [];
    const missing = [];
    const server = http.createServer((req, res) => {
        const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
        requests.push(path);
        let file = swap[path];
        if (!file) {
            const rel = normalize(path === '/' ? '/index.html' : path);
            file = join(root, rel);
            if (!file.startsWith(root)) file = null;
        }
        if (!file || !existsSync(file) || !statSync(file).isFile()) {
            missing.push(path);
            res.writeHead(404, { 'content-type': 'text/plain' });
            res.end('not found');
            return;
        }
        res.writeHead(200, {
            'content-type': TYPES[extname(file)] || 'application/octet-stream',
            'cache-control': 'no-store',
        });
        res.end(readFileSync(file));
    });
    await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
    // A test that fails before it closes its server still lets the file end: the server alone
    // does not keep Node running.
    server.unref();
    return {
        url: `http://127.0.0.1:${server.address().port}/`,
        requests,
        missing,
        // Ends the browser's connections too: server.close() alone waits for every one of them,
        // and a connection the browser keeps open after a response cut short held it for up to
        // two minutes.
        close: () => new Promise((ok) => {
            server.close(ok);
            server.closeAllConnections();
        }),
    };
}

// The profile's positions, pictures and glyphs, from the native fixture program.
export function loadFixture(program) {
    const f = JSON.parse(execFileSync(program, { encoding: 'utf8' }));
    const decode = (hex) => Array.from(Buffer.from(hex, 'hex'));
    for (const s of Object.values(f.sprites)) s.pixels = decode(s.pixels);
    for (const k of Object.keys(f.font)) f.font[k] = decode(f.font[k]);
    return f;
}

// The samples of a recording in assets/sounds/ as the mixer plays them: the WAV's data chunk
// (unsigned 8-bit, 8000 a second, mono), cut to a whole multiple of 4 as the game's play length.
export function readRecording(path) {
    const b = readFileSync(path);
    if (b.toString('latin1', 0, 4) !== 'RIFF' || b.toString('latin1', 8, 12) !== 'WAVE') {
        throw new Error(`${path}: not a WAV file`);
    }
    for (let at = 12; at + 8 <= b.length;) {
        const id = b.toString('latin1', at, at + 4);
        const size = b.readUInt32LE(at + 4);
        if (id === 'fmt ') {
            const channels = b.readUInt16LE(at + 10), rate = b.readUInt32LE(at + 12), bits = b.readUInt16LE(at + 22);
            if (channels !== 1 || rate !== 8000 || bits !== 8) throw new Error(`${path}: not U8 8 kHz mono`);
        }
        if (id === 'data') return new Uint8Array(b.subarray(at + 8, at + 8 + (size & ~3)));
        at += 8 + size + (size & 1);
    }
    throw new Error(`${path}: no data chunk`);
}

// The first offset at or after `from` where `sound` runs through `stream` with at least
// `share` of its samples exact (other voices may mix into the rest), or -1. Anchored on loud
// stretches of the sound, as the desktop's disk-driver test does.
export function findSound(stream, sound, from = 0, share = 0.99) {
    const anchor = 48;
    for (let k = 0; k + anchor <= sound.length; k += 256) {
        let loud = 0;
        for (let i = 0; i < anchor; ++i) loud += sound[k + i] !== 128;
        if (loud <= anchor / 2) continue;
        for (let at = from + k; at + anchor <= stream.length; ++at) {
            let same = true;
            for (let i = 0; i < anchor && same; ++i) same = stream[at + i] === sound[k + i];
            if (!same) continue;
            const start = at - k;
            if (start + sound.length > stream.length) break;
            let hits = 0;
            for (let i = 0; i < sound.length; ++i) hits += stream[start + i] === sound[i];
            if (hits >= share * sound.length) return start;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// The game in a page, as the tests meet it
// ---------------------------------------------------------------------------------------------

// A browser test file's command line and the profile's fixture; the file skips when the site
// has not been built.
export function browserTestArgs() {
    const args = parseArgs(process.argv.slice(2));
    skipUnless(args.site && existsSync(join(args.site, 'index.html')),
        `no web build at ${args.site} (tools/setup.sh web-build makes it)`);
    return { args, profile: args.profile, fixture: loadFixture(args.fixture) };
}

// The site served and a browser started before the file's tests and both closed after them:
// the tests find them as .site and .browser of what this returns.
export function siteInBrowser(siteDir) {
    const env = { site: null, browser: null };
    before(async () => {
        env.site = await serveSite(siteDir);
        env.browser = await launch();
    });
    after(async () => {
        await env.browser?.close();
        await env.site?.close();
    });
    return env;
}

// Waits on a busy machine: every one is for something the page shows.
export const LOAD_TIMEOUT = 60000;
export const STATE_TIMEOUT = 60000;

// Opens url (the players' page) with the canvas reader, the frame probe, the sound tap and
// `extra` scripts in place, and waits until the program runs.
export async function openGamePage(browser, url, fixture, { width, height, extra = [] }) {
    const page = await browser.open(url, {
        width, height,
        scripts: [scripts.checks(fixture), scripts.probe(fixture), scripts.audioTap(), ...extra],
    });
    await page.waitFor('window.mizl && window.mizl.state === "running" && window.mizl.frames > 0', LOAD_TIMEOUT);
    return page;
}

export const check = (page, name) => page.evaluate(`mizlCheck.is(${JSON.stringify(name)})`);

// The cannon's x once it stands on its row (a bomb may have it exploding for a moment).
export const cannonX = (page) => page.waitFor(`(() => { const x = mizlCheck.is('cannon'); return x >= 0 ? x + 1 : 0; })()`, STATE_TIMEOUT)
    .then((x) => x - 1);

export async function waitForScreen(page, name, timeout = STATE_TIMEOUT) {
    const deadline = Date.now() + timeout;
    for (;;) {
        if (await check(page, name)) return;
        if (Date.now() > deadline) {
            throw new Error(`never saw ${name} on the canvas`);
        }
        await sleep(30);
    }
}

// Resolves once the page has shown n more frames.
export async function framesPass(page, n) {
    const frames = await page.evaluate('mizl.frames');
    await page.waitFor(`mizl.frames >= ${frames + n}`, STATE_TIMEOUT);
}

// Resolves once the browser has run n more animation frames: its own clock, which goes on when
// the program has ended and shows no more frames of its own.
export const browserFramesPass = (page, n) => page.evaluate(`new Promise((done) => {
    let left = ${n};
    const tick = () => (--left <= 0 ? done(true) : requestAnimationFrame(tick));
    requestAnimationFrame(tick);
})`);

// A key held until the game has shown n frames with it down, then let go.
export async function pressForFrames(page, name, n = 2) {
    await page.keyDown(name);
    await framesPass(page, n);
    await page.keyUp(name);
}

// The cannon moves by at least `by` pixels (to the left when negative) once `press` is set on
// the fake pad (pageGamepad); `release` is set afterwards, and the game has read it a few
// frames on.
export async function padMoves(page, what, press, release, by) {
    const x = await cannonX(page);
    await page.evaluate(`mizlPad.set(${JSON.stringify(press)})`);
    const moved = by > 0 ? `>= ${x + by}` : `<= ${x + by}`;
    await page.waitFor(`(() => { const x = mizlCheck.is('cannon'); return x >= 0 && x ${moved}; })()`, STATE_TIMEOUT)
        .catch(() => { throw new Error(`the cannon did not move with ${what}`); });
    await page.evaluate(`mizlPad.set(${JSON.stringify(release)})`);
    await framesPass(page, 3);
}

// Fires (one press and release) until the player's shot is seen in flight. A bomb may have the
// cannon exploding when fire goes down, and the press is lost then, as it is for a player.
export async function fireUntilAShotFlies(page, fire) {
    const deadline = Date.now() + STATE_TIMEOUT;
    await page.waitFor(`mizlCheck.is('shot') === null`, STATE_TIMEOUT);
    while (Date.now() < deadline) {
        await cannonX(page);
        await fire();
        // A shot fired flies for far longer than the 60 frames it is looked for.
        const frames = await page.evaluate('mizl.frames');
        await page.waitFor(`mizlCheck.is('shot') !== null || mizl.frames >= ${frames + 60}`, STATE_TIMEOUT);
        if (await page.evaluate(`mizlCheck.is('shot') !== null`)) return;
    }
    throw new Error('no shot flew after fire');
}

// ---------------------------------------------------------------------------------------------
// Scripts for the page. Each is a function whose source goes into the page as it is; they
// must not close over anything of this module.
// ---------------------------------------------------------------------------------------------

// window.mizlCheck: reads the canvas #screen and tells what it shows, with the fixture's
// positions and pictures. Every check reads the canvas once, as it is between two frames.
function pageChecks(fx) {
    const A = fx.at, S = fx.sprites, W = A.SCREEN_W, H = A.SCREEN_H;
    let copy = null;
    function pixels() {
        const canvas = document.getElementById('screen');
        let ctx = canvas.getContext('2d');
        if (!ctx) {
            copy = copy || document.createElement('canvas');
            copy.width = canvas.width;
            copy.height = canvas.height;
            ctx = copy.getContext('2d');
            ctx.drawImage(canvas, 0, 0);
        }
        return { w: canvas.width, h: canvas.height, d: ctx.getImageData(0, 0, canvas.width, canvas.height).data };
    }
    // The grey at (x, y), -1 where the pixel is not grey or lies outside.
    function grey(p, x, y) {
        if (x < 0 || y < 0 || x >= p.w || y >= p.h) return -1;
        const i = (y * p.w + x) * 4, d = p.d;
        return d[i] === d[i + 1] && d[i] === d[i + 2] && d[i + 3] === 255 ? d[i] : -1;
    }
    function picture(p, x, y, s, skip) {
        for (let py = 0; py < s.h; ++py) {
            for (let px = 0; px < s.w; ++px) {
                if (skip && px >= skip.x && px < skip.x + skip.w && py >= skip.y && py < skip.y + skip.h) continue;
                if (grey(p, x + px, y + py) !== s.pixels[py * s.w + px]) return false;
            }
        }
        return true;
    }
    function text(p, x, y, t) {
        for (let i = 0; i < t.length; ++i) {
            // A code without a glyph (the space) is a black cell, as the game draws it.
            const g = fx.font[t.charCodeAt(i)] || new Array(A.GLYPH_SIZE * A.GLYPH_SIZE).fill(0);
            if (!picture(p, x + A.GLYPH_SIZE * i, y, { w: A.GLYPH_SIZE, h: A.GLYPH_SIZE, pixels: g })) return false;
        }
        return true;
    }
    function fill(p, x, y, w, h, g) {
        for (let py = y; py < y + h; ++py) for (let px = x; px < x + w; ++px) if (grey(p, px, py) !== g) return false;
        return true;
    }
    function blackOutside(p, rects) {
        for (let y = 0; y < p.h; ++y) {
            for (let x = 0; x < p.w; ++x) {
                const i = (y * p.w + x) * 4;
                if (p.d[i] === 0 && p.d[i + 1] === 0 && p.d[i + 2] === 0) continue;
                if (!rects.some((r) => x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h)) return false;
            }
        }
        return true;
    }
    const logoRect = { x: A.LOGO_X, y: A.LOGO_Y, w: S.PIC_LOGO.w, h: S.PIC_LOGO.h };
    const titleRect = { x: A.TITLE_PIC_X, y: A.TITLE_PIC_Y, w: S.PIC_TITLE.w, h: S.PIC_TITLE.h };
    const promptRect = { x: A.PROMPT_X, y: A.PROMPT_Y, w: 11 * A.GLYPH_SIZE, h: A.GLYPH_SIZE };
    const promptInPicture = { x: A.PROMPT_X - A.TITLE_PIC_X, y: A.PROMPT_Y - A.TITLE_PIC_Y, w: promptRect.w, h: promptRect.h };
    const checks = {
        size: (p) => [p.w, p.h],
        logo: (p) => picture(p, A.LOGO_X, A.LOGO_Y, S.PIC_LOGO) && blackOutside(p, [logoRect]),
        title: (p) => picture(p, A.TITLE_PIC_X, A.TITLE_PIC_Y, S.PIC_TITLE, promptInPicture) && blackOutside(p, [titleRect]),
        prompt: (p) => text(p, A.PROMPT_X, A.PROMPT_Y, 'PUSH BUTTON'),
        promptWiped: (p) => fill(p, promptRect.x, promptRect.y, promptRect.w, promptRect.h, 0),
        playfield: (p) =>
            fill(p, A.GROUND_X, A.GROUND_Y, A.GROUND_W, A.GROUND_H, 255) &&
            fill(p, A.DIVIDER_X, 0, A.DIVIDER_W, H, 255) &&
            text(p, A.TITLE_LINE1_X, A.TITLE_LINE1_Y, 'MIZL-') && text(p, A.TITLE_LINE2_X, A.TITLE_LINE2_Y, 'GROTH') &&
            text(p, A.LABEL_X, A.SCORE_LABEL_Y, 'SCORE') && text(p, A.LABEL_X, A.HISCORE_LABEL_Y, 'HISCORE') &&
            text(p, A.LABEL_X, A.REST_LABEL_Y, 'REST'),
        scoreColumn: (p) =>
            text(p, A.DIGITS_X, A.SCORE_Y, '000000') && text(p, A.DIGITS_X, A.HISCORE_Y, '000000') &&
            text(p, A.LIVES_X, A.LIVES_Y, '2') && picture(p, A.ICONS_X, A.ICONS_Y, S.SPR_CANNON) &&
            picture(p, A.ICONS_X + A.ICON_STEP, A.ICONS_Y, S.SPR_CANNON) &&
            fill(p, A.ICONS_X + 2 * A.ICON_STEP, A.ICONS_Y, S.SPR_CANNON.w, S.SPR_CANNON.h, 0),
        // The cannon's x on its row, or -1.
        cannon: (p) => {
            for (let x = 0; x + S.SPR_CANNON.w <= A.DIVIDER_X; ++x) if (picture(p, x, A.CANNON_Y, S.SPR_CANNON)) return x;
            return -1;
        },
        // The player's shot somewhere above the ground: [x, y] or null.
        shot: (p) => {
            for (let y = 0; y + S.SPR_SHOT.h <= A.GROUND_Y; ++y) {
                for (let x = 0; x + S.SPR_SHOT.w <= A.DIVIDER_X; ++x) {
                    if (grey(p, x, y) === S.SPR_SHOT.pixels[0] && picture(p, x, y, S.SPR_SHOT)) return [x, y];
                }
            }
            return null;
        },
        // Intact bottom-row bunker blocks (each bunker has 6 columns of blocks).
        bunkerBlocks: (p) => {
            let n = 0;
            for (let b = 0; b < A.BUNKER_COUNT; ++b) {
                for (let c = 0; c < 6; ++c) n += picture(p, A.BUNKER_X0 + A.BUNKER_STEP * b + 4 * c, A.BUNKER_BOTTOM_Y, S.SPR_BUNKER);
            }
            return n;
        },
    };
    // mizlCheck.is('logo'), mizlCheck.all(['title', 'prompt']): one read of the canvas each.
    window.mizlCheck = {
        is: (name) => checks[name](pixels()),
        all: (names) => {
            const p = pixels();
            return Object.fromEntries(names.map((n) => [n, checks[n](p)]));
        },
        grey: (x, y) => grey(pixels(), x, y),
    };
}

// window.mizlProbe: one record for every frame the game presents. The page tells of each frame
// right after it went onto the canvas (the 'mizlframe' event); the probe then reads a few
// pixels that tell the screens apart.
function pageProbe(fx) {
    const A = fx.at, S = fx.sprites;
    const firstInk = (s) => {
        for (let i = 0; i < s.pixels.length; ++i) if (s.pixels[i] !== 0) return [i % s.w, Math.floor(i / s.w), s.pixels[i]];
        return null;
    };
    const P = fx.font['80'];  // the prompt's first glyph, 'P'
    let pIndex = 0;
    while (P[pIndex] === 0) pIndex += 1;
    const logoInk = firstInk(S.PIC_LOGO), titleInk = firstInk(S.PIC_TITLE);
    const spots = {
        logo: [A.LOGO_X + logoInk[0], A.LOGO_Y + logoInk[1], logoInk[2]],
        title: [A.TITLE_PIC_X + titleInk[0], A.TITLE_PIC_Y + titleInk[1], titleInk[2]],
        prompt: [A.PROMPT_X + (pIndex % 8), A.PROMPT_Y + Math.floor(pIndex / 8), P[pIndex]],
        ground: [A.GROUND_X + 5, A.GROUND_Y + 5, 255],
    };
    const probe = { records: [], on: true };
    window.mizlProbe = probe;
    let ctx = null;
    function sample() {
        const m = window.mizl;
        if (!probe.on || !m) return;
        const canvas = document.getElementById('screen');
        if (!canvas) return;
        ctx = ctx || canvas.getContext('2d');
        const r = { frames: m.frames, t: performance.now() };
        for (const [name, [x, y, g]] of Object.entries(spots)) {
            const d = ctx.getImageData(x, y, 1, 1).data;
            r[name] = d[0] === g && d[1] === g && d[2] === g;
        }
        probe.records.push(r);
    }
    document.addEventListener('mizlframe', sample);
}

// window.mizlSound: every block of the game's unsigned 8-bit samples the page plays (its
// 'mizlsound' events), in the order they are due, when each will sound and when it was
// scheduled.
function pageAudioTap() {
    const tap = { blocks: [], rates: new Set(), sinks: new Set(), when: [], time: [], scheduledAt: [] };
    window.mizlSound = {
        tap,
        samples: () => {
            const n = tap.blocks.reduce((s, b) => s + b.length, 0);
            const out = new Array(n);
            let at = 0;
            for (const b of tap.blocks) for (let i = 0; i < b.length; ++i) out[at++] = b[i];
            return out;
        },
        rates: () => [...tap.rates],
        sinks: () => [...tap.sinks],
        // When sample `index` of samples() sounds, on the page's clock.
        soundsAt: (index) => {
            let at = 0;
            for (let i = 0; i < tap.blocks.length; ++i) {
                const n = tap.blocks[i].length;
                if (index < at + n) return tap.when[i] + ((index - at) / [...tap.rates][0]) * 1000;
                at += n;
            }
            return null;
        },
        contextStates: () => (window.mizlSound.contexts || []).map((c) => c.state),
    };
    document.addEventListener('mizlsound', (event) => {
        tap.blocks.push(event.detail.samples);
        tap.rates.add(event.detail.rate);
        tap.sinks.add(event.detail.sink);
        tap.when.push(event.detail.when);
        tap.time.push(event.detail.time);
        tap.scheduledAt.push(performance.now());
    });
    const RealContext = window.AudioContext;
    window.mizlSound.contexts = [];
    window.AudioContext = function (...a) {
        const c = new RealContext(...a);
        window.mizlSound.contexts.push(c);
        return c;
    };
    window.AudioContext.prototype = RealContext.prototype;
}

// window.mizlPad: one gamepad, its buttons (by the browser's numbers) and axes set by the test:
// mizlPad.set({ buttons: { 0: true }, axes: [1, 0] }). Options: mapping ('standard', the
// browser's standard layout with its 17 buttons, or '' for a pad of no known layout, with 12),
// slot (its place in navigator.getGamepads(), the slots before it empty) and hidden (listed only
// after mizlPad.connect(), as a browser shows a pad once it has been used).
function pageGamepad({ hidden = false, mapping = 'standard', slot = 0 } = {}) {
    const pad = {
        id: 'mizl test pad', index: slot, connected: true, mapping, timestamp: 1,
        axes: [0, 0, 0, 0],
        buttons: Array.from({ length: mapping === 'standard' ? 17 : 12 }, () => ({ pressed: false, touched: false, value: 0 })),
    };
    window.mizlPad = {
        set({ buttons = {}, axes = null }) {
            for (const [i, down] of Object.entries(buttons)) {
                pad.buttons[i] = { pressed: !!down, touched: !!down, value: down ? 1 : 0 };
            }
            if (axes) axes.forEach((v, i) => { pad.axes[i] = v; });
            pad.timestamp += 1;
        },
        connect() {
            hidden = false;
            const event = new Event('gamepadconnected');
            Object.defineProperty(event, 'gamepad', { value: pad });
            window.dispatchEvent(event);
        },
    };
    navigator.getGamepads = () => [0, 1, 2, 3].map((i) => (i === slot && !hidden ? pad : null));
}

const source = (fn, ...args) => `(${fn.toString()})(${args.map((a) => JSON.stringify(a)).join(', ')});`;
export const scripts = {
    checks: (fixture) => source(pageChecks, fixture),
    probe: (fixture) => source(pageProbe, fixture),
    audioTap: () => source(pageAudioTap),
    gamepad: (options = {}) => source(pageGamepad, options),
};

// ---------------------------------------------------------------------------------------------
// A game portal: the players' page in a cross-site frame of a fixed size
// ---------------------------------------------------------------------------------------------

// A portal's frame: a fixed size, smaller than the game, on a page of another site.
export const FRAME = { width: 960, height: 600 };

// A portal's page on http://localhost:<port>/ (another site than the game's 127.0.0.1) that
// frames `gameUrl`; /?allow=fullscreen gives the frame allow="fullscreen".
export async function servePortal(gameUrl) {
    const server = http.createServer((req, res) => {
        const allow = new URL(req.url, 'http://x').searchParams.get('allow');
        res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
        res.end(`<!doctype html><title>A game portal</title>
<body style="margin:0;background:#203040;color:#fff;font:16px sans-serif">
<p style="margin:0;padding:12px">A game portal: MIZL-GROTH</p>
<iframe id="game" src="${gameUrl}" width="${FRAME.width}" height="${FRAME.height}"
  style="border:0;margin-left:12px"${allow ? ` allow="${allow}"` : ''}></iframe>`);
    });
    await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
    server.unref();  // as serveSite's
    return {
        url: `http://localhost:${server.address().port}/`,
        close: () => new Promise((ok) => {
            server.close(ok);
            server.closeAllConnections();
        }),
    };
}
