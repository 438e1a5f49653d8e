// A small DevTools-protocol client for Debian's chromium, for the web edition's tests and its
// frame-rate script. No dependencies: Node 20's built-ins only.
//
//   import { launch } from './chromium.mjs';
//   const browser = await launch();
//   const page = await browser.open('http://127.0.0.1:8000/?profile=hd',
//                                   { width: 1280, height: 720, scripts: [ '...' ] });
//   await page.waitFor('window.mizl && window.mizl.state === "running"');
//   await page.press('Space');
//   const png = await page.screenshot();
//   page.consoleErrors;               // every error the page reported so far
//   await browser.close();
//
// The browser runs headless and talks over --remote-debugging-pipe (it reads requests on its
// fd 3 and writes answers on its fd 4, each message a JSON text ended by a NUL byte), so no
// port is opened. Every browser gets a fresh profile directory, removed on close. The browser is
// found as MIZL_CHROMIUM or `chromium` on PATH; MIZL_CHROMIUM_VERBOSE=1 passes its own stderr
// through.

import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// The keys the game listens to, as the browser describes them. keyCode is what Emscripten's
// SDL maps to key symbols.
export const KEYS = {
    ArrowLeft: { key: 'ArrowLeft', code: 'ArrowLeft', keyCode: 37 },
    ArrowRight: { key: 'ArrowRight', code: 'ArrowRight', keyCode: 39 },
    ArrowUp: { key: 'ArrowUp', code: 'ArrowUp', keyCode: 38 },
    ArrowDown: { key: 'ArrowDown', code: 'ArrowDown', keyCode: 40 },
    Space: { key: ' ', code: 'Space', keyCode: 32, text: ' ' },
    Enter: { key: 'Enter', code: 'Enter', keyCode: 13, text: '\r' },
    Escape: { key: 'Escape', code: 'Escape', keyCode: 27 },
    Tab: { key: 'Tab', code: 'Tab', keyCode: 9 },
    PageDown: { key: 'PageDown', code: 'PageDown', keyCode: 34 },
};
for (const c of 'abcdefghijklmnopqrstuvwxyz') {
    KEYS[c] = { key: c, code: 'Key' + c.toUpperCase(), keyCode: c.toUpperCase().charCodeAt(0), text: c };
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export function chromiumPath() {
    return process.env.MIZL_CHROMIUM || 'chromium';
}

// Starts a headless browser. Options: args (extra command-line flags), timeout (ms for each
// protocol call, default 30000), sound (true: not muted, for a test that records what it
// plays), env (the browser's environment, default this process's), headed (a window on
// $DISPLAY instead, for real keys).
export async function launch(options = {}) {
    const profileDir = mkdtempSync(join(tmpdir(), 'mizl-chromium-'));
    const args = [
        ...(options.headed ? [] : ['--headless']),
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--no-default-browser-check',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        '--disable-extensions',
        ...(options.sound ? [] : ['--mute-audio']),
        '--remote-debugging-pipe',
        `--user-data-dir=${profileDir}`,
        ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
        ...(options.args || []),
        'about:blank',
    ];
    const verbose = process.env.MIZL_CHROMIUM_VERBOSE === '1';
    const child = spawn(chromiumPath(), args, {
        env: options.env || process.env,
        stdio: ['ignore', verbose ? 'inherit' : 'ignore', verbose ? 'inherit' : 'pipe', 'pipe', 'pipe'],
    });
    const browser = new Browser(child, profileDir, options.timeout ?? 30000);
    if (!verbose) {
        // Keep the tail of the browser's stderr for the message when it dies early.
        child.stderr.on('data', (chunk) => {
            browser.stderrTail = (browser.stderrTail + chunk.toString()).slice(-4000);
        });
    }
    const started = await Promise.race([
        browser.send('Browser.getVersion').then(() => true, () => false),
        new Promise((resolve) => child.once('exit', () => resolve(false))),
        new Promise((resolve) => child.once('error', () => resolve(false))),
    ]);
    if (!started) {
        await browser.close();
        throw new Error(`chromium did not start (${chromiumPath()}):\n${browser.stderrTail}`);
    }
    return browser;
}

class Browser {
    constructor(child, profileDir, timeout) {
        this.child = child;
        this.profileDir = profileDir;
        this.timeout = timeout;
        this.stderrTail = '';
        this.nextId = 1;
        this.pending = new Map();
        this.sessions = new Map();
        this.listeners = new Set();
        this.exited = false;
        this.closed = false;
        this.toBrowser = child.stdio[3];
        this.fromBrowser = child.stdio[4];
        let buffer = Buffer.alloc(0);
        this.fromBrowser.on('data', (chunk) => {
            buffer = Buffer.concat([buffer, chunk]);
            let end;
            while ((end = buffer.indexOf(0)) >= 0) {
                const text = buffer.subarray(0, end).toString('utf8');
                buffer = buffer.subarray(end + 1);
                this.dispatch(JSON.parse(text));
            }
        });
        this.fromBrowser.on('error', () => {});
        this.toBrowser.on('error', () => {});
        child.on('exit', () => {
            this.exited = true;
            for (const { reject } of this.pending.values()) reject(new Error('chromium exited'));
            this.pending.clear();
        });
        // A test that dies must not leave its browser behind.
        this.onProcessExit = () => this.kill();
        process.on('exit', this.onProcessExit);
    }

    dispatch(message) {
        if (message.id !== undefined) {
            const call = this.pending.get(message.id);
            if (!call) return;
            this.pending.delete(message.id);
            clearTimeout(call.timer);
            if (message.error) {
                call.reject(new Error(`${call.method}: ${message.error.message} ${message.error.data || ''}`));
            } else {
                call.resolve(message.result);
            }
            return;
        }
        const page = message.sessionId ? this.sessions.get(message.sessionId) : undefined;
        if (page) page.handleEvent(message.method, message.params);
        for (const listener of this.listeners) listener(message.method, message.params, message.sessionId);
    }

    // One protocol call, on the browser or on a page's session.
    send(method, params = {}, sessionId = undefined) {
        if (this.exited) return Promise.reject(new Error(`${method}: chromium has exited`));
        const id = this.nextId++;
        const message = { id, method, params };
        if (sessionId) message.sessionId = sessionId;
        return new Promise((resolve, reject) => {
            const timer = setTimeout(() => {
                this.pending.delete(id);
                reject(new Error(`${method}: no answer in ${this.timeout} ms`));
            }, this.timeout);
            this.pending.set(id, { resolve, reject, timer, method });
            this.toBrowser.write(JSON.stringify(message) + '\0');
        });
    }

    // Every event of every session: listener(method, params, sessionId).
    on(listener) {
        this.listeners.add(listener);
        return () => this.listeners.delete(listener);
    }

    // Opens a new page of the given viewport size (CSS pixels, device scale 1) and loads url.
    // Options: width, height, scripts (sources run in every new document before the page's
    // own), wait ('load' to wait for the load event, the default, or 'none'), deviceScaleFactor
    // and screen ({ width, height }): see setDeviceMetrics.
    async open(url, options = {}) {
        const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
        const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
        const page = new Page(this, targetId, sessionId);
        this.sessions.set(sessionId, page);
        await page.send('Page.enable');
        await page.send('Page.setLifecycleEventsEnabled', { enabled: true });
        await page.send('Runtime.enable');
        await page.send('Log.enable');
        if (options.width && options.height) {
            if (options.deviceScaleFactor || options.screen) await page.setDeviceMetrics(options.width, options.height, options);
            else await page.setViewport(options.width, options.height);
        }
        for (const source of options.scripts || []) {
            await page.send('Page.addScriptToEvaluateOnNewDocument', { source });
        }
        if (url) await page.goto(url, options);
        return page;
    }

    kill() {
        if (!this.exited) {
            try { this.child.kill('SIGKILL'); } catch { /* already gone */ }
        }
    }

    // Asks the browser to quit, kills it when it does not within 5 s, removes its profile.
    async close() {
        if (this.closed) return;
        this.closed = true;
        if (!this.exited) {
            const exited = new Promise((resolve) => this.child.once('exit', resolve));
            this.send('Browser.close').catch(() => {});
            const quit = await Promise.race([exited.then(() => true), sleep(5000).then(() => false)]);
            if (!quit) {
                this.kill();
                await Promise.race([exited, sleep(2000)]);
            }
        }
        process.off('exit', this.onProcessExit);
        try { rmSync(this.profileDir, { recursive: true, force: true }); } catch { /* best effort */ }
    }
}

class Page {
    constructor(browser, targetId, sessionId) {
        this.browser = browser;
        this.targetId = targetId;
        this.sessionId = sessionId;
        this.consoleErrors = [];
        this.consoleMessages = [];
        this.loadedLoaders = new Set();
        this.eventWaiters = [];
    }

    send(method, params = {}) {
        return this.browser.send(method, params, this.sessionId);
    }

    handleEvent(method, params) {
        if (method === 'Runtime.consoleAPICalled') {
            const text = params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || a.type)).join(' ');
            this.consoleMessages.push({ type: params.type, text });
            if (params.type === 'error' || params.type === 'assert') this.consoleErrors.push(`console.${params.type}: ${text}`);
        } else if (method === 'Runtime.exceptionThrown') {
            const d = params.exceptionDetails;
            this.consoleErrors.push(`exception: ${d.exception?.description || d.text} (${d.url || ''}:${d.lineNumber})`);
        } else if (method === 'Log.entryAdded') {
            const e = params.entry;
            this.consoleMessages.push({ type: `log.${e.level}`, text: e.text });
            if (e.level === 'error') this.consoleErrors.push(`${e.source}: ${e.text}${e.url ? ' ' + e.url : ''}`);
        } else if (method === 'Page.lifecycleEvent' && params.name === 'load') {
            this.loadedLoaders.add(params.loaderId);
        }
        for (const waiter of [...this.eventWaiters]) {
            if (waiter.method === method && waiter.test(params)) {
                this.eventWaiters.splice(this.eventWaiters.indexOf(waiter), 1);
                waiter.resolve(params);
            }
        }
    }

    // Resolves with the params of the next event `method` for which test(params) holds.
    waitForEvent(method, test = () => true, timeout = 30000) {
        return new Promise((resolve, reject) => {
            const waiter = { method, test, resolve: (p) => { clearTimeout(timer); resolve(p); } };
            const timer = setTimeout(() => {
                const i = this.eventWaiters.indexOf(waiter);
                if (i >= 0) this.eventWaiters.splice(i, 1);
                reject(new Error(`no ${method} in ${timeout} ms`));
            }, timeout);
            this.eventWaiters.push(waiter);
        });
    }

    // Navigates and, unless options.wait is 'none', waits for that navigation's own load event.
    async goto(url, options = {}) {
        const result = await this.send('Page.navigate', { url });
        if (result.errorText) throw new Error(`navigate ${url}: ${result.errorText}`);
        if ((options.wait || 'load') === 'load') {
            const timeout = options.loadTimeout || 30000;
            const loaded = this.loadedLoaders.has(result.loaderId) ? Promise.resolve()
                : this.waitForEvent('Page.lifecycleEvent', (p) => p.name === 'load' && p.loaderId === result.loaderId, timeout);
            await loaded.catch(() => { throw new Error(`${url}: no load event in ${timeout} ms`); });
        }
    }

    // The viewport in CSS pixels, one device pixel each; the page sees a resize.
    async setViewport(width, height) {
        await this.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
        this.viewport = { width, height };
    }

    // The value of a JavaScript expression in the page (promises are awaited); throws with the
    // page's own message when the expression throws.
    async evaluate(expression) {
        const result = await this.send('Runtime.evaluate', {
            expression, returnByValue: true, awaitPromise: true, userGesture: false,
        });
        if (result.exceptionDetails) {
            const d = result.exceptionDetails;
            throw new Error(`evaluate ${expression.slice(0, 80)}: ${d.exception?.description || d.text}`);
        }
        return result.result.value;
    }

    // Polls an expression until it is truthy; returns its value. An expression that throws
    // counts as not yet (a page that reloads has no scripts for a moment). Throws after timeout
    // ms, with the last error.
    async waitFor(expression, timeout = 30000, interval = 20) {
        const deadline = Date.now() + timeout;
        let lastError = null;
        for (;;) {
            try {
                const value = await this.evaluate(expression);
                if (value) return value;
                lastError = null;
            } catch (e) {
                if (this.browser.exited) throw e;
                lastError = e;
            }
            if (Date.now() > deadline) {
                throw new Error(`waited ${timeout} ms for: ${expression}${lastError ? ` (${lastError.message})` : ''}`);
            }
            await sleep(interval);
        }
    }

    // Key events as real input (they count as a user gesture). name: a KEYS name or one letter;
    // repeat: the keyboard's auto-repeat of a key held down.
    async keyDown(name, { repeat = false } = {}) {
        const k = KEYS[name];
        if (!k) throw new Error(`unknown key ${name}`);
        await this.send('Input.dispatchKeyEvent', {
            type: k.text ? 'keyDown' : 'rawKeyDown', key: k.key, code: k.code, text: k.text,
            unmodifiedText: k.text, windowsVirtualKeyCode: k.keyCode, nativeVirtualKeyCode: k.keyCode, autoRepeat: repeat,
        });
    }

    async keyUp(name) {
        const k = KEYS[name];
        if (!k) throw new Error(`unknown key ${name}`);
        await this.send('Input.dispatchKeyEvent', {
            type: 'keyUp', key: k.key, code: k.code, windowsVirtualKeyCode: k.keyCode, nativeVirtualKeyCode: k.keyCode,
        });
    }

    async press(name, holdMs = 0) {
        await this.keyDown(name);
        if (holdMs) await sleep(holdMs);
        await this.keyUp(name);
    }

    // A mouse click at viewport coordinates (also a user gesture).
    async click(x, y) {
        const base = { x, y, button: 'left', clickCount: 1 };
        await this.send('Input.dispatchMouseEvent', { type: 'mousePressed', ...base });
        await this.send('Input.dispatchMouseEvent', { type: 'mouseReleased', ...base });
    }

    // A PNG of the viewport as a Buffer.
    async screenshot(options = {}) {
        const { data } = await this.send('Page.captureScreenshot', { format: 'png', ...options });
        return Buffer.from(data, 'base64');
    }

    async close() {
        this.browser.sessions.delete(this.sessionId);
        await this.browser.send('Target.closeTarget', { targetId: this.targetId }).catch(() => {});
    }

    // --- Device pixels: a viewport at another device pixel ratio, and what the screen shows ---

    // The viewport in CSS pixels at `deviceScaleFactor` device pixels each (a zoom, or a screen
    // of more pixels per CSS pixel), on a screen of screen.width x screen.height CSS pixels
    // (the viewport's size unless given). The page sees a resize when the CSS size changes, and
    // its matchMedia listeners hear a change of resolution.
    async setDeviceMetrics(width, height, { deviceScaleFactor = 1, screen = null } = {}) {
        await this.send('Emulation.setDeviceMetricsOverride', {
            width, height, deviceScaleFactor, mobile: false,
            screenWidth: screen ? screen.width : width, screenHeight: screen ? screen.height : height,
        });
        // Headless Chromium tells media query listeners of a change only when the emulated
        // media changes too: switching between 'screen' and none (which is screen) does that
        // and changes nothing else the page sees.
        this.mediaToggle = !this.mediaToggle;
        await this.send('Emulation.setEmulatedMedia', { media: this.mediaToggle ? 'screen' : '' });
        this.viewport = { width, height, deviceScaleFactor };
    }

    // A PNG of the whole viewport in device pixels (CSS size x deviceScaleFactor).
    async deviceScreenshot() {
        return this.screenshot({ captureBeyondViewport: false });
    }
}

// ---------------------------------------------------------------------------------------------
// The modifiers alone, as a player presses them (Alt of Alt+Tab, Shift, Control).
// ---------------------------------------------------------------------------------------------

Object.assign(KEYS, {
    Alt: { key: 'Alt', code: 'AltLeft', keyCode: 18 },
    Shift: { key: 'Shift', code: 'ShiftLeft', keyCode: 16 },
    Control: { key: 'Control', code: 'ControlLeft', keyCode: 17 },
});

export { Browser, Page, sleep };

// ---------------------------------------------------------------------------------------------
// Touch screens: a page that emulates a phone or tablet, and fingers on it.
//
//   await page.emulateTouchScreen(390, 844, 3);      // CSS pixels, device pixels per CSS pixel
//   await page.touch('touchStart', [{ x: 40, y: 800, id: 1 }]);
//   await page.touch('touchMove', [{ x: 60, y: 800, id: 1 }, { x: 350, y: 800, id: 2 }]);
//   await page.touch('touchEnd', []);                // every finger lifted
// ---------------------------------------------------------------------------------------------

// A mobile viewport with a touch screen and no mouse: (pointer: coarse) matches.
Page.prototype.emulateTouchScreen = async function (width, height, deviceScaleFactor) {
    await this.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    await this.send('Emulation.setEmitTouchEventsForMouse', { enabled: true, configuration: 'mobile' });
    await this.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor, mobile: true });
    this.viewport = { width, height };
};

// One touch event: `points` are every finger on the screen after it (viewport coordinates,
// each with a lasting id), as the protocol wants them.
Page.prototype.touch = async function (type, points) {
    await this.send('Input.dispatchTouchEvent', {
        type, touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id, radiusX: 4, radiusY: 4, force: 1 })),
    });
};
