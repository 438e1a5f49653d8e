// The page's script: picks the program (?profile=hd or ?profile=wqhd, or what the desktop's
// launcher would pick for a screen of the viewport's size in device pixels), scales the one
// canvas to fit the viewport whole (fit.js), places the controls beside it where there is
// room, loads the program (mizlgroth_<profile>.js, built with Emscripten, its WebAssembly
// inside) and says so while it loads and in one line when it cannot, keeps the arrows and Space
// from scrolling (and leaves every other key to the browser), lets the first key or click start
// the sound, names the controls of the pad that plays, offers full screen where the page may
// have it, and once the player has quit dims the last frame, says so over it and starts the
// game afresh on fire (a key's or the pad's), Enter or a click on it. Served from a web site
// (not from disk) it names its web app manifest and has the service worker (sw.js) keep the
// site's files, so that after one visit the game starts with the network off.
//
// window.mizl shows the page's state: state ("loading", "running", "ended", "failed"), profile
// ("hd", "wqhd"), frames (frames the program has shown), scale (device pixels per game pixel:
// whole, or hundredths below 1), ratio (the devicePixelRatio the page was laid out for) and
// version (the game's, which the panel shows too).
// Each frame shown is also a 'mizlframe' event on the document, right after the frame went
// onto the canvas, for whoever wants to look at every frame (the browser tests do).
'use strict';

// Keys the game reads that the browser would otherwise use to scroll the page: the only keys
// kept from the browser, and only alone (Alt+Left goes back, Ctrl+Space is the system's).
var SCROLL_KEYS = ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', ' ', 'Spacebar'];

// Keys the game plays with: the first of them takes the panel off the game where it lies over
// it. The browser's keys (F11, Tab, Ctrl+...) leave it.
var PLAY_KEYS = SCROLL_KEYS.concat(['z', 'Z', 'x', 'X', 'c', 'C', 'v', 'V']);

// Keys that start the game afresh once it has ended: the fire keys and Enter. Escape and Q
// (the keys that ended it), modifiers (Alt of Alt+Tab) and the rest do not.
var RESTART_KEYS = ['z', 'Z', ' ', 'Spacebar', 'Enter'];

window.mizl = { state: 'loading', profile: '', frames: 0, scale: 1, ratio: 1, version: MIZL_VERSION };

// The page's one line over the game: loading, failed, ended; '' takes it away. It lies over
// the canvas, centred, and lets clicks through to it.
function showStatus(text) {
    var status = document.getElementById('status');
    status.textContent = text;
    status.hidden = text === '';
    placeStatus();
}

function placeStatus() {
    var status = document.getElementById('status');
    if (status.hidden) return;
    var canvas = document.getElementById('screen').getBoundingClientRect();
    var stage = document.getElementById('stage').getBoundingClientRect();
    status.style.left = (canvas.left - stage.left) + 'px';
    status.style.top = (canvas.top - stage.top) + 'px';
    status.style.width = canvas.width + 'px';
    status.style.height = canvas.height + 'px';
}

// The sound hint stays up until the browser lets the program's audio play (the program's
// audio device starts it on the first key or click); once the program has ended there is no
// sound to wait for.
function showAudioState(state) {
    var over = window.mizl.state === 'ended' || window.mizl.state === 'failed';
    var waiting = state !== 'running' && !over;
    // Hidden but still taking its room: nothing under the pointer moves while it clicks.
    document.getElementById('hint').style.visibility = waiting ? 'visible' : 'hidden';
}

// The joystick column names the controls of the pad that plays (the program tells its layout):
// a pad of the browser's standard layout by its D-pad and A, any other by its button numbers.
var PAD_CONTROLS = {
    standard: { move: 'D-pad or left stick', fire: 'A' },
    other: { move: 'stick, or buttons 7 / 9', fire: 'button 1' },
};

function showPadControls(layout) {
    var names = PAD_CONTROLS[layout] || PAD_CONTROLS.other;
    document.getElementById('pad-move').textContent = names.move;
    document.getElementById('pad-fire').textContent = names.fire;
}

function focusGame() {
    document.getElementById('screen').focus({ preventScroll: true });
}

function alone(event) {
    return !event.ctrlKey && !event.altKey && !event.metaKey;
}

function onKeyDown(event) {
    if (!alone(event)) return;
    if (SCROLL_KEYS.indexOf(event.key) >= 0) event.preventDefault();
    if (window.mizl.state === 'ended') {
        if (!event.repeat && RESTART_KEYS.indexOf(event.key) >= 0) restart();
    } else if (PLAY_KEYS.indexOf(event.key) >= 0) {
        givePanelWay();
    }
}

// Where the panel lies over the game it goes once the player plays, with a key or a pad.
function givePanelWay() {
    if (window.mizl.state === 'running') document.getElementById('stage').classList.add('quiet');
}

// Once the program has ended nobody asks for the pads: the page looks at the pad that played
// every frame for a new press of its fire button (one held as the game ended is let go first).
var padWatch = { on: false };

function watchPadFire() {
    // The program's end may be told twice (its main returning, then its runtime exiting).
    if (padWatch.on) return;
    padWatch.on = true;
    var wasDown = true;
    function look() {
        if (window.mizl.state !== 'ended') return;
        var down = typeof window.Module.padFireDown === 'function' && window.Module.padFireDown();
        if (down && !wasDown) {
            restart();
            return;
        }
        wasDown = down;
        requestAnimationFrame(look);
    }
    requestAnimationFrame(look);
}

// A click or tap on the game starts it afresh; one on the page's own buttons does not.
function onPointerDown(event) {
    if (window.mizl.state === 'ended' && event.target === document.getElementById('screen')) {
        restart();
    }
    focusGame();
}

// A fresh page is a fresh program, as starting it again on the desktop is.
function restart() {
    window.mizl.state = 'loading';
    window.location.reload();
}

// A page in a frame that does not allow full screen (a game portal's, often) offers none: the
// button and the line that recommends it are not shown.
function offerFullscreen() {
    var allowed = !!document.fullscreenEnabled && !!document.documentElement.requestFullscreen;
    document.getElementById('stage').classList.toggle('no-fullscreen', !allowed);
}

function toggleFullscreen(event) {
    event.stopPropagation();
    var asked = document.fullscreenElement ? document.exitFullscreen()
        : document.documentElement.requestFullscreen();
    // Refused (the browser said no to this click): the page stays as it is.
    if (asked && asked.catch) asked.catch(function () {});
    event.currentTarget.blur();
    focusGame();
}

function onFullscreenChange() {
    document.getElementById('fullscreen').textContent =
        document.fullscreenElement ? 'Leave full screen' : 'Full screen';
    layOut();
    placeStatus();
}

function programEnded() {
    window.mizl.state = 'ended';
    showAudioState('closed');
    var stage = document.getElementById('stage');
    stage.classList.remove('quiet');
    stage.classList.add('ended');
    showStatus('The game has ended. Press fire or Enter, or click, to play again.');
    watchPadFire();
}

// The program could not start: one line that names what failed, and no sound to wait for.
function programFailed(what) {
    if (window.mizl.state === 'failed') return;
    window.mizl.state = 'failed';
    showAudioState('closed');
    showStatus(what + ' Reload the page to try again.');
}

function loadProgram(profile) {
    var canvas = document.getElementById('screen');
    canvas.width = PROFILES[profile].width;
    canvas.height = PROFILES[profile].height;
    var name = 'mizlgroth_' + profile + '.js';
    window.Module = {
        canvas: canvas,
        onProgramRunning: function () {
            window.mizl.state = 'running';
            showStatus('');
            keepForOffline();
        },
        onProgramEnded: programEnded,
        onFramePresented: function () {
            window.mizl.frames += 1;
            document.dispatchEvent(new Event('mizlframe'));
        },
        onAudioState: showAudioState,
        onPadLayout: showPadControls,
        onPadInput: givePanelWay,
        onExit: programEnded,
        onAbort: function () {
            if (window.mizl.state === 'loading') {
                programFailed(name + ' is damaged: its program would not start.');
                return;
            }
            window.mizl.state = 'ended';
            showStatus('The game stopped with an error. Reload the page to play again.');
            watchPadFire();
        }
    };
    var script = document.createElement('script');
    script.src = name;
    // A script that does not load at all is the page's first script's to report (index.html).
    // Emscripten's script ends by defining Module.run: one cut short does not get there.
    script.onload = function () {
        if (typeof window.Module.run !== 'function') {
            programFailed(name + ' is cut short or damaged.');
        }
    };
    showStatus('Loading the game\u2026');
    document.body.appendChild(script);
}

// Served from a web site, the page is a web app (manifest.webmanifest) and its service worker
// keeps the site's files (sw.js, registered once the game runs, so that it does not compete
// with the program's own download). From disk there is neither: a browser fetches no manifest
// there and runs no worker. A browser that refuses the worker (a frame's storage walled off)
// plays on without it.
function linkManifest() {
    if (!/^https?:$/.test(window.location.protocol)) return;
    var link = document.createElement('link');
    link.rel = 'manifest';
    link.href = 'manifest.webmanifest';
    document.head.appendChild(link);
}

// A visit that finds a worker already kept asks at once whether the site has a new build.
// Chromium would ask by itself only once the page has been idle for half a second, and a page
// that draws every frame on a busy machine may not be idle for minutes: a new build would not
// replace the cached one before the player went offline. Offline, the question fails quietly.
function keepForOffline() {
    if (!/^https?:$/.test(window.location.protocol)) return;
    try {
        if (!navigator.serviceWorker) return;
        navigator.serviceWorker.register('sw.js').then(function (registration) {
            if (registration.active) return registration.update();
        }).catch(function () {});
    } catch (refused) {
        // Firefox throws here, rather than refusing, where the page may keep nothing.
    }
}

function start() {
    document.getElementById('version').textContent = 'MIZL-GROTH ' + MIZL_VERSION;
    linkManifest();
    window.mizl.profile = requestedProfile() || fitFor(viewportSize(), pixelRatio()).profile;
    layOut();
    document.addEventListener('keydown', onKeyDown, true);
    document.addEventListener('pointerdown', onPointerDown, true);
    offerFullscreen();
    document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
    document.addEventListener('fullscreenchange', onFullscreenChange);
    window.addEventListener('resize', layOut);
    window.addEventListener('resize', placeStatus);
    watchPixelRatio();
    focusGame();
    loadProgram(window.mizl.profile);
}

start();
