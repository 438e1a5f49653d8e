// The page's script: picks the program (?profile=hd or ?profile=wqhd, or what the desktop's
// launcher would pick for a screen of the viewport's size in device pixels), scales the one
// canvas to fit the viewport whole (fit.js), places the controls beside it where there is
// room, loads the program (mizlgroth_<profile>.js and .wasm, built with Emscripten), keeps the
// arrows and Space from scrolling, lets the first key or click start the sound, names the
// controls of the pad that plays, offers full screen, and once the player has quit says so and
// starts the game afresh on a key or click.
//
// window.mizl shows the page's state: state ("loading", "running", "ended"), profile ("hd",
// "wqhd"), frames (frames the program has shown), scale (device pixels per game pixel: whole, or
// hundredths below 1) and ratio (the devicePixelRatio the page was laid out for).
'use strict';

// Keys the game reads that the browser would otherwise use to scroll the page.
var GAME_KEYS = ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', ' ', 'Spacebar'];

window.mizl = { state: 'loading', profile: '', frames: 0, scale: 1, ratio: 1 };

function showStatus(text) {
    var status = document.getElementById('status');
    status.textContent = text;
    status.hidden = text === '';
}

// The sound hint stays up until the browser lets the program's audio play (the program's
// audio device starts it on the first key or click); once the program has ended there is no
// sound to wait for.
function showAudioState(state) {
    var waiting = state !== 'running' && window.mizl.state !== 'ended';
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

function onKeyDown(event) {
    if (GAME_KEYS.indexOf(event.key) >= 0) event.preventDefault();
    if (window.mizl.state === 'ended') {
        if (!event.repeat) restart();
    } else if (window.mizl.state === 'running') {
        document.getElementById('stage').classList.add('quiet');
    }
}

function onPointerDown() {
    if (window.mizl.state === 'ended') restart();
    focusGame();
}

// A fresh page is a fresh program, as starting it again on the desktop is.
function restart() {
    window.mizl.state = 'loading';
    window.location.reload();
}

function toggleFullscreen(event) {
    event.stopPropagation();
    if (document.fullscreenElement) {
        document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
        document.documentElement.requestFullscreen();
    }
    event.currentTarget.blur();
    focusGame();
}

function onFullscreenChange() {
    document.getElementById('fullscreen').textContent =
        document.fullscreenElement ? 'Leave full screen' : 'Full screen';
    layOut();
}

function programEnded() {
    window.mizl.state = 'ended';
    showAudioState('closed');
    document.getElementById('stage').classList.remove('quiet');
    showStatus('The game has ended. Press a key or click to play again.');
}

function loadProgram(profile) {
    var canvas = document.getElementById('screen');
    canvas.width = PROFILES[profile].width;
    canvas.height = PROFILES[profile].height;
    window.Module = {
        canvas: canvas,
        onProgramRunning: function () { window.mizl.state = 'running'; },
        onProgramEnded: programEnded,
        onFramePresented: function () { window.mizl.frames += 1; },
        onAudioState: showAudioState,
        onPadLayout: showPadControls,
        onExit: programEnded,
        onAbort: function () {
            window.mizl.state = 'ended';
            showStatus('The game stopped with an error. Reload the page to play again.');
        }
    };
    var script = document.createElement('script');
    script.src = 'mizlgroth_' + profile + '.js';
    document.body.appendChild(script);
}

function start() {
    window.mizl.profile = requestedProfile() || fitFor(viewportSize(), pixelRatio()).profile;
    layOut();
    document.addEventListener('keydown', onKeyDown, true);
    document.addEventListener('pointerdown', onPointerDown, true);
    document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
    document.addEventListener('fullscreenchange', onFullscreenChange);
    window.addEventListener('resize', layOut);
    watchPixelRatio();
    focusGame();
    loadProgram(window.mizl.profile);
}

start();
