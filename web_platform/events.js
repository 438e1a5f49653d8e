// The page's side of events.cpp, put ahead of the program's own script (--pre-js):
//
//   queue  the key events into SDL's queue, from the page's own listeners: Emscripten's SDL
//          would listen itself and cancel every keydown, so that the browser's keys (F5, F11,
//          Ctrl+R, Ctrl+F, Alt+Left...) did nothing and Tab could not leave the canvas, also
//          after the game had ended. The page (mizlgroth.js) keeps from the browser only the
//          game's keys that would scroll it.
//   keys   which keys are down, kept from the page's own keydown and keyup from the moment the
//          program's script loads, by the codes the web's key events carry. Emscripten's SDL
//          keeps its key table only as the game takes each event from its queue, lets go on a
//          lost focus only of keys the game has already taken, and drops the newest events
//          beyond 10,000; this table is what SDL_GetKeyState gives the game instead.
//   pads   the gamepads as the game numbers its joysticks: the first pad present in the
//          browser's list is joystick 0 and the second joystick 1, whatever their slots; a pad
//          of the browser's standard layout is given the game's button numbers. At the start
//          of every poll the changes since the last one become joystick events at the front of
//          SDL's queue.
//
// Plain functions over the objects they are given, so that Node runs them with fake windows
// and pads (tests/web/events_test.mjs).

// ---------------------------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------------------------

var mizlKeys = { down: new Set() };

// Follows the page's key events on the window, before anything else on the page sees them, so
// the table holds every key SDL's queue can: a key goes down with its keydown and up with its
// keyup. When the window loses the focus or the page is hidden the releases go elsewhere, so
// then every key is let go. codeOf(event) gives the code the event carries into SDL's queue.
function mizlFollowKeys(keys, win, doc, codeOf) {
    win.addEventListener('keydown', function (event) { keys.down.add(codeOf(event)); }, true);
    win.addEventListener('keyup', function (event) { keys.down.delete(codeOf(event)); }, true);
    win.addEventListener('blur', function () { keys.down.clear(); });
    doc.addEventListener('visibilitychange', function () {
        if (doc.hidden) keys.down.clear();
    });
}

// SDL's key table as a byte per code, 1 for a key that is down: codes from 0 to size - 1.
function mizlWriteKeyTable(keys, bytes, at, size) {
    bytes.fill(0, at, at + size);
    keys.down.forEach(function (code) {
        if (code >= 0 && code < size) bytes[at + code] = 1;
    });
}

if (typeof window !== 'undefined') {
    mizlFollowKeys(mizlKeys, window, document, function (event) {
        return SDL.lookupKeyCodeForEvent(event);
    });
}

// A key event as SDL's queue takes it: what SDL reads of it, and a preventDefault that does
// nothing, since SDL cancels every key event it is given.
function mizlKeyForSdl(event) {
    return {
        type: event.type, keyCode: event.keyCode, location: event.location,
        preventDefault: function () {}
    };
}

// The events SDL would listen to itself, where it would listen: the document's keydown and
// keyup, as copies (mizlKeyForSdl), and the window's focus and blur and the document's
// visibilitychange as they are (none of them can be cancelled). SDL's keypress listener only
// cancelled the keys' typing, which the game does not read.
function mizlForwardKeys(win, doc, receive) {
    doc.addEventListener('keydown', function (event) { receive(mizlKeyForSdl(event)); });
    doc.addEventListener('keyup', function (event) { receive(mizlKeyForSdl(event)); });
    win.addEventListener('focus', receive);
    win.addEventListener('blur', receive);
    doc.addEventListener('visibilitychange', receive);
}

if (typeof window !== 'undefined') {
    Module['doNotCaptureKeyboard'] = true;
    mizlForwardKeys(window, document, function (event) {
        // SDL has a queue for them once the program has started it (SDL_Init).
        if (SDL.keyboardState) SDL.receiveEvent(event);
    });
}

// ---------------------------------------------------------------------------------------------
// Pads
// ---------------------------------------------------------------------------------------------

// The game's joystick buttons on a pad of the standard layout: 0 X, 1 A (fire), 2 B, 3 Y,
// 4 and 5 the shoulders, 6 to 9 the D-pad's down, left, up and right. Entry n is the standard
// button that becomes the game's button n; the standard pad's other buttons play no part.
var MIZL_STANDARD_TO_GAME = [2, 0, 1, 3, 4, 5, 13, 14, 12, 15];

// What a joystick shows with no pad behind it: nothing pressed, the sticks in the middle.
var MIZL_NO_PAD = { layout: 'none', buttons: [], axes: [] };

// The game's two joysticks, the layout the page was last told, whether a pad has been seen,
// when the browser's list is next asked for while none has, and whether a poll is under way.
var mizlPads = { joysticks: [MIZL_NO_PAD, MIZL_NO_PAD], layoutShown: '', seen: false, nextLook: 0, polling: false };

function mizlPressed(button) {
    return typeof button === 'object' ? !!(button && button.pressed) : button > 0;
}

// A pad as the game's joystick sees it: its layout ('standard' or 'other'), a 0/1 per button
// in the game's numbers, and its axes as the browser gives them.
function mizlJoystickView(pad) {
    if (!pad) return MIZL_NO_PAD;
    var standard = pad.mapping === 'standard';
    var buttons = [];
    if (standard) {
        for (var n = 0; n < MIZL_STANDARD_TO_GAME.length; ++n) {
            buttons.push(mizlPressed(pad.buttons[MIZL_STANDARD_TO_GAME[n]]) ? 1 : 0);
        }
    } else {
        for (var b = 0; b < pad.buttons.length; ++b) buttons.push(mizlPressed(pad.buttons[b]) ? 1 : 0);
    }
    return { layout: standard ? 'standard' : 'other', buttons: buttons, axes: Array.prototype.slice.call(pad.axes) };
}

// The pad that is joystick `index`: the browser's list with its empty slots left out.
function mizlPadOf(list, index) {
    var seen = 0;
    for (var slot = 0; slot < (list ? list.length : 0); ++slot) {
        var pad = list[slot];
        if (!pad || pad.connected === false) continue;
        if (seen === index) return pad;
        seen += 1;
    }
    return null;
}

// A joystick opened: from now on its events are the changes from what its pad shows now, as
// SDL's joystick reports changes from where it stood when opened.
function mizlOpenJoystick(pads, list, index) {
    pads.joysticks[index] = mizlJoystickView(mizlPadOf(list, index));
}

// Every change of the joysticks' buttons and axes since the last call, put at the front of
// `queue`, ahead of the events the page queued, as the joystick events of Emscripten's SDL
// (which = the game's joystick index); returns how many. A pad that comes or goes changes from
// or to MIZL_NO_PAD.
function mizlQueryPads(pads, list, queue) {
    var changes = [];
    for (var j = 0; j < pads.joysticks.length; ++j) {
        var was = pads.joysticks[j], now = mizlJoystickView(mizlPadOf(list, j));
        var buttons = Math.max(was.buttons.length, now.buttons.length);
        for (var b = 0; b < buttons; ++b) {
            var down = now.buttons[b] || 0;
            if (down !== (was.buttons[b] || 0)) {
                changes.push({ type: down ? 'joystick_button_down' : 'joystick_button_up', index: j, button: b });
            }
        }
        var axes = Math.max(was.axes.length, now.axes.length);
        for (var a = 0; a < axes; ++a) {
            var value = now.axes[a] || 0;
            if (value !== (was.axes[a] || 0)) {
                changes.push({ type: 'joystick_axis_motion', index: j, axis: a, value: value });
            }
        }
        pads.joysticks[j] = now;
    }
    Array.prototype.unshift.apply(queue, changes);
    return changes.length;
}

// Whether the joystick events in queue from `from` on (up to `to`, the queue's end unless
// given) hold a press: a button going down or a stick pushed at least half way, not a stick's
// drift about its middle.
function mizlPadPressed(queue, from, to) {
    var end = to === undefined ? queue.length : to;
    for (var i = from; i < end; ++i) {
        var e = queue[i];
        if (e.type === 'joystick_button_down') return true;
        if (e.type === 'joystick_axis_motion' && Math.abs(e.value) >= 0.5) return true;
    }
    return false;
}

// The fire button (the game's button 1: A on a pad of the standard layout) of the pad that
// plays, down in the browser's list of pads `list`. The page asks for it (Module.padFireDown)
// once the program has ended, to start the game afresh on it.
function mizlPadFireDown(list) {
    return mizlJoystickView(mizlPadOf(list, 0)).buttons[1] === 1;
}

if (typeof window !== 'undefined') {
    Module['padFireDown'] = function () {
        return !!navigator.getGamepads && mizlPadFireDown(navigator.getGamepads());
    };
}

// The browser's list of pads, from `source` (list(), the browser's navigator.getGamepads(), and
// now(), its clock). Asking for it costs more of a busy main thread than the rest of the game's
// own script, so until a pad has been seen it is asked for about once a second; a browser lists
// a pad only once it has been used on the page and then says so at once (gamepadconnected,
// mizlWatchPads), which makes the list be asked for on every poll from then on.
function mizlBrowserPads(pads, source) {
    if (!pads.seen) {
        var now = source.now();
        if (now < pads.nextLook) return [];
        pads.nextLook = now + 1000;
    }
    var list = source.list();
    if (mizlPadOf(list, 0)) pads.seen = true;
    return list;
}

function mizlWatchPads(pads, win) {
    win.addEventListener('gamepadconnected', function () { pads.seen = true; });
}

// One SDL_PollEvent, which takes the first event of SDL's queue (sdl.pollEvent(event)). The game
// polls until the queue is empty; the first call of a poll reads the pads, once, puts their
// changes ahead of the queued events, tells the page of a press on a pad (module.onPadInput)
// and the layout of the pad that plays (joystick 0) when it changes (module.onPadLayout), so
// that its controls can name that pad's buttons.
function mizlPollEvent(pads, source, sdl, event, module) {
    if (!pads.polling) {
        pads.polling = true;
        var changes = mizlQueryPads(pads, mizlBrowserPads(pads, source), sdl.events);
        if (mizlPadPressed(sdl.events, 0, changes) && typeof module.onPadInput === 'function') module.onPadInput();
        var layout = pads.joysticks[0].layout;
        if (layout !== pads.layoutShown) {
            pads.layoutShown = layout;
            if (typeof module.onPadLayout === 'function') module.onPadLayout(layout);
        }
    }
    var got = sdl.pollEvent(event);
    if (!got) pads.polling = false;
    return got;
}

// The page's pads: its navigator and clock.
var mizlPadSource = {
    list: function () { return navigator.getGamepads ? navigator.getGamepads() : []; },
    now: function () { return performance.now(); }
};

if (typeof window !== 'undefined') mizlWatchPads(mizlPads, window);
