// The page's side of the web's input calls (web_platform/events.js) in Node, with a fake window,
// document and pads: the key table that SDL_GetKeyState gives the game, the pads as the game's
// two joysticks, and the poll that reads them.
//
//   node tests/web/events_test.mjs --source web_platform/events.js
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import vm from 'node:vm';

import { parseArgs } from './lib.mjs';

const source = readFileSync(parseArgs(process.argv.slice(2)).source, 'utf8');

// A fresh copy of events.js as the program's script loads it: window and document are event
// targets, and each key event carries the code SDL's lookup would give it.
function load() {
    const window = new EventTarget();
    const document = new EventTarget();
    document.hidden = false;
    const page = {
        window, document,
        SDL: { lookupKeyCodeForEvent: (event) => event.code, events: [] },
        navigator: { getGamepads: () => [] },
        Module: {},
    };
    vm.runInNewContext(source + '\nthis.mizl = { mizlKeys, mizlWriteKeyTable, mizlPads, mizlOpenJoystick, mizlQueryPads, mizlPollEvent };', page);
    const key = (type, code) => {
        const event = new Event(type);
        event.code = code;
        window.dispatchEvent(event);
    };
    // SDL's key table of `size` codes, read as the game reads it, as the codes that are down.
    const table = (size = 1536) => {
        const bytes = new Uint8Array(size + 8).fill(7);
        page.mizl.mizlWriteKeyTable(page.mizl.mizlKeys, bytes, 4, size);
        assert.deepEqual([...bytes.subarray(0, 4), ...bytes.subarray(size + 4)], Array(8).fill(7), 'bytes outside the table');
        const down = [];
        bytes.subarray(4, size + 4).forEach((v, code) => { if (v) down.push(code); });
        return down;
    };
    return { ...page.mizl, page, window, document, key, table };
}

describe('the key table', () => {
    test('holds a key from its keydown to its keyup, each key on its own', () => {
        const t = load();
        assert.deepEqual(t.table(), []);
        t.key('keydown', 1103);  // Right
        t.key('keydown', 122);   // Z
        t.key('keydown', 1103);  // a repeat
        assert.deepEqual(t.table(), [122, 1103]);
        t.key('keyup', 1103);
        assert.deepEqual(t.table(), [122]);
        t.key('keyup', 122);
        assert.deepEqual(t.table(), []);
    });

    test('lets every key go when the window loses the focus or the page is hidden', () => {
        const leave = [
            ['the window losing the focus', (t) => t.window.dispatchEvent(new Event('blur'))],
            ['the page hidden', (t) => {
                t.document.hidden = true;
                t.document.dispatchEvent(new Event('visibilitychange'));
            }],
        ];
        for (const [what, away] of leave) {
            const t = load();
            t.key('keydown', 1103);
            t.key('keydown', 32);
            away(t);
            assert.deepEqual(t.table(), [], what);
            t.key('keydown', 1104);  // back, a key pressed afresh counts again
            assert.deepEqual(t.table(), [1104], what);
        }
        const t = load();
        t.key('keydown', 1103);
        t.document.dispatchEvent(new Event('visibilitychange'));  // shown again
        assert.deepEqual(t.table(), [1103], 'the page shown keeps the keys');
    });

    test('holds only the codes the table has room for, and writes every released key as up', () => {
        const t = load();
        t.key('keydown', 1106);
        t.key('keydown', 99999);
        t.key('keydown', 40);
        assert.deepEqual(t.table(), [40, 1106]);
        assert.deepEqual(t.table(100), [40], 'a table of 100 codes');
        const bytes = new Uint8Array(1536).fill(1);
        t.key('keyup', 40);
        t.mizlWriteKeyTable(t.mizlKeys, bytes, 0, 1536);
        assert.deepEqual([...bytes.keys()].filter((c) => bytes[c]), [1106], 'stale bytes cleared');
    });
});

// A pad as navigator.getGamepads() lists it: `down` its pressed buttons, by the browser's numbers.
function pad({ mapping = 'standard', buttons = 17, down = [], axes = [0, 0, 0, 0], connected = true } = {}) {
    return {
        mapping, connected, axes,
        buttons: Array.from({ length: buttons }, (_, i) => ({ pressed: down.includes(i), value: down.includes(i) ? 1 : 0 })),
    };
}

// The joystick events that a poll finds after `list` follows the joysticks' last state.
function query(t, list) {
    const queue = [];
    t.mizlQueryPads(t.mizlPads, list, queue);
    return queue.map((e) => ({ ...e }));
}

const press = (index, button) => ({ type: 'joystick_button_down', index, button });
const release = (index, button) => ({ type: 'joystick_button_up', index, button });
const axis = (index, a, value) => ({ type: 'joystick_axis_motion', index, axis: a, value });

describe('the pads as the game\'s joysticks', () => {
    test('a pad of the standard layout has the game\'s buttons; any other keeps the browser\'s', () => {
        // [layout, browser button, the game's button or null]
        const cases = [
            ['standard', 0, 1], ['standard', 1, 2], ['standard', 2, 0], ['standard', 3, 3],
            ['standard', 4, 4], ['standard', 5, 5], ['standard', 12, 8], ['standard', 13, 6],
            ['standard', 14, 7], ['standard', 15, 9],
            ['standard', 6, null], ['standard', 7, null], ['standard', 9, null], ['standard', 16, null],
            ['', 1, 1], ['', 7, 7], ['', 9, 9], ['', 0, 0], ['', 11, 11],
        ];
        for (const [mapping, browser, game] of cases) {
            const t = load();
            t.mizlOpenJoystick(t.mizlPads, [], 0);
            const wanted = game === null ? [] : [press(0, game)];
            assert.deepEqual(query(t, [pad({ mapping, down: [browser] })]), wanted, `${mapping || 'other'} pad, button ${browser}`);
        }
    });

    test('the pads present are joysticks 0 and 1 in the browser\'s order, whatever their slots', () => {
        const cases = [
            ['a lone pad in slot 1', [null, pad({ down: [0] })], [press(0, 1)]],
            ['pads in slots 0 and 2', [pad({ down: [0] }), null, pad({ down: [1] })], [press(0, 1), press(1, 2)]],
            ['a pad that is no longer connected', [pad({ down: [0], connected: false }), pad({ down: [3] })], [press(0, 3)]],
            ['a third pad', [pad(), pad(), pad({ down: [0] })], []],
        ];
        for (const [what, list, events] of cases) {
            const t = load();
            t.mizlOpenJoystick(t.mizlPads, [], 0);
            t.mizlOpenJoystick(t.mizlPads, [], 1);
            assert.deepEqual(query(t, list), events, what);
        }
    });

    test('a joystick\'s events are its pad\'s changes since it opened, a pad that comes or goes included', () => {
        const t = load();
        // Open with a pad whose stick rests off centre: no event until it moves.
        t.mizlOpenJoystick(t.mizlPads, [pad({ axes: [0.9, 0, 0, 0] })], 0);
        t.mizlOpenJoystick(t.mizlPads, [pad({ axes: [0.9, 0, 0, 0] })], 1);
        assert.deepEqual(query(t, [pad({ axes: [0.9, 0, 0, 0] })]), [], 'nothing moved');
        assert.deepEqual(query(t, [pad({ axes: [-1, 0.25, 0, 0], down: [15] })]),
            [press(0, 9), axis(0, 0, -1), axis(0, 1, 0.25)]);
        assert.deepEqual(query(t, [pad({ axes: [-1, 0.25, 0, 0], down: [15] })]), [], 'no change, no event');
        assert.deepEqual(query(t, [pad({ axes: [-1, 0.25, 0, 0] })]), [release(0, 9)]);
        // A pad the browser shows late, its first press counted; then the first one unplugged.
        const late = pad({ mapping: '', buttons: 12, down: [1], axes: [0, -1] });
        assert.deepEqual(query(t, [pad({ axes: [-1, 0.25, 0, 0] }), late]), [press(1, 1), axis(1, 1, -1)]);
        assert.deepEqual(query(t, [null, late]), [press(0, 1), axis(0, 0, 0), axis(0, 1, -1), release(1, 1), axis(1, 1, 0)],
            'the late pad is joystick 0 now, and joystick 1 shows no pad');
        assert.equal(t.mizlPads.joysticks[0].layout, 'other');
        assert.equal(t.mizlPads.joysticks[1].layout, 'none');
    });
});

// The game's poll as input.cpp runs it: SDL_PollEvent until the queue is empty, over SDL's queue
// `queued`, with the browser's list of pads `list()` on a clock at `at` ms. Returns the events
// taken, and counts the lists asked for in source.asked.
function poll(t, source, queued = []) {
    const taken = [];
    const sdl = {
        events: queued,
        pollEvent: () => (sdl.events.length ? (taken.push({ ...sdl.events.shift() }), 1) : 0),
    };
    while (t.mizlPollEvent(t.mizlPads, source, sdl, null, t.page.Module));
    return taken;
}

function padSource(list) {
    const source = { at: 0, asked: 0, list: () => { source.asked += 1; return list(); }, now: () => source.at };
    return source;
}

describe('the poll', () => {
    test('reads the pads once a poll, however many events it takes, and puts their changes ahead of the queued keys', () => {
        const t = load();
        let down = [];
        const source = padSource(() => [pad({ down })]);
        t.mizlOpenJoystick(t.mizlPads, [pad()], 0);
        t.mizlOpenJoystick(t.mizlPads, [], 1);
        assert.deepEqual(poll(t, source), []);
        source.asked = 0;
        // A burst of 10,000 key events queued, and fire pressed on the pad meanwhile.
        down = [0];
        const keys = Array.from({ length: 10000 }, (_, i) => ({ type: i % 2 ? 'keyup' : 'keydown', code: 97 }));
        const taken = poll(t, source, keys);
        assert.equal(source.asked, 1, 'lists of pads asked for in one poll');
        assert.equal(taken.length, 10001);
        assert.deepEqual(taken[0], press(0, 1), 'the pad\'s change comes first');
        assert.deepEqual(taken.slice(1, 3), [{ type: 'keydown', code: 97 }, { type: 'keyup', code: 97 }]);
        // The next poll reads them again.
        down = [];
        assert.deepEqual(poll(t, source, [{ type: 'keydown', code: 32 }]), [release(0, 1), { type: 'keydown', code: 32 }]);
        assert.equal(source.asked, 2);
    });

    test('asks for the list about once a second until a pad shows, and at every poll once the browser says one is connected', () => {
        const t = load();
        let list = [];
        const source = padSource(() => list);
        t.mizlOpenJoystick(t.mizlPads, [], 0);
        t.mizlOpenJoystick(t.mizlPads, [], 1);
        // Polls 16 ms apart with no pad: one look a second.
        for (source.at = 0; source.at < 2000; source.at += 16) poll(t, source);
        assert.equal(source.asked, 2, 'lists asked for in 2 s with no pad');
        // A pad used: the browser lists it and says so. The very next poll finds its press.
        list = [pad({ down: [0] })];
        t.window.dispatchEvent(new Event('gamepadconnected'));
        source.at += 16;
        assert.deepEqual(poll(t, source), [press(0, 1)], 'the first poll after gamepadconnected');
        list = [pad()];
        source.at += 16;
        assert.deepEqual(poll(t, source), [release(0, 1)], 'the poll after that');
    });

    test('tells the page the layout of the pad that plays when it changes, and of a press on a pad', () => {
        const t = load();
        const told = [];
        t.page.Module.onPadLayout = (layout) => told.push(layout);
        t.page.Module.onPadInput = () => told.push('press');
        let list = [];
        const source = padSource(() => list);
        t.mizlOpenJoystick(t.mizlPads, [], 0);
        // [the pads, the key events queued before the poll]
        const steps = [
            [[], []], [[pad()], []], [[pad()], [{ type: 'joystick_button_down' }]], [[pad({ down: [0] })], []],
            [[pad({ mapping: '' })], []], [[null, null], []],
        ];
        for (const [pads, queued] of steps) {
            list = pads;
            t.window.dispatchEvent(new Event('gamepadconnected'));
            poll(t, source, queued);
        }
        assert.deepEqual(told, ['none', 'standard', 'press', 'other', 'none'],
            'a press already queued is not the pads\' own');
    });
});

// SDL as the forwarding sees it once the program has started it: every event it is given, and
// its own habit of cancelling each one.
function startSdl(t) {
    const given = [];
    t.page.SDL.keyboardState = 1024;
    t.page.SDL.receiveEvent = (event) => {
        given.push(event);
        event.preventDefault();
    };
    return given;
}

function keyEvent(type, keyCode, location = 0) {
    const event = new Event(type, { cancelable: true });
    Object.assign(event, { keyCode, location });
    return event;
}

describe('the keys into SDL\'s queue', () => {
    test('SDL is told not to listen for keys itself', () => {
        assert.equal(load().page.Module.doNotCaptureKeyboard, true);
    });

    test('the document\'s keys reach SDL as copies, and SDL cancelling them leaves the browser its keys', () => {
        const t = load();
        const given = startSdl(t);
        const down = keyEvent('keydown', 116);   // F5
        const up = keyEvent('keyup', 17, 2);     // the right Control
        t.document.dispatchEvent(down);
        t.document.dispatchEvent(up);
        assert.deepEqual(given.map((e) => [e.type, e.keyCode, e.location]), [['keydown', 116, 0], ['keyup', 17, 2]]);
        assert.equal(down.defaultPrevented, false);
        assert.equal(up.defaultPrevented, false);
    });

    test('the focus, blur and visibility events reach SDL as they are', () => {
        const t = load();
        const given = startSdl(t);
        const events = [['focus', t.window], ['blur', t.window], ['visibilitychange', t.document]];
        for (const [type, target] of events) target.dispatchEvent(new Event(type));
        assert.deepEqual(given.map((e) => e.type), events.map(([type]) => type));
        assert.ok(given.every((e) => e instanceof Event));
    });

    test('nothing is given to SDL before the program has started it', () => {
        const t = load();
        t.page.SDL.receiveEvent = () => assert.fail('SDL given an event before it started');
        t.document.dispatchEvent(keyEvent('keydown', 37));
        t.window.dispatchEvent(new Event('blur'));
    });
});

describe('the pad as the page reads it', () => {
    test('a press is a button going down or a stick pushed half way, past what came before', () => {
        const cases = [
            ['a button down', [press(0, 1)], true],
            ['a button up', [release(0, 1)], false],
            ['a stick drifting', [axis(0, 0, 0.3), axis(0, 1, -0.2)], false],
            ['a stick pushed', [axis(0, 0, -0.5)], true],
            ['the second pad', [press(1, 7)], true],
        ];
        const t = load();
        for (const [what, events, pressed] of cases) {
            assert.equal(t.page.mizlPadPressed(events, 0), pressed, what);
            assert.equal(t.page.mizlPadPressed([press(0, 1), ...events], 1), pressed, `${what}, after one looked at before`);
        }
    });

    test('fire is the game\'s button 1 of the pad that plays: A on the standard layout, button 1 on another', () => {
        const cases = [
            ['standard, A', [pad({ down: [0] })], true],
            ['standard, B', [pad({ down: [1] })], false],
            ['other, button 1', [pad({ mapping: '', buttons: 12, down: [1] })], true],
            ['other, button 0', [pad({ mapping: '', buttons: 12, down: [0] })], false],
            ['the second pad', [pad(), pad({ down: [0] })], false],
            ['the first pad in slot 2', [null, null, pad({ down: [0] })], true],
            ['no pad', [], false],
        ];
        const t = load();
        for (const [what, list, down] of cases) assert.equal(t.page.mizlPadFireDown(list), down, what);
    });
});
