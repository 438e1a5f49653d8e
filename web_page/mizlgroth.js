// The page's script: picks the program (?profile=hd or ?profile=wqhd, or what the desktop's
// launcher would pick for a screen of the viewport's size in device pixels), scales the one
// canvas to fit the viewport whole (fit.js), places the controls beside it where there is
// room, loads the program (mizlgroth_<profile>.js, built with Emscripten, its WebAssembly
// inside) and says so while it loads and in one line when it cannot, keeps the arrows and Space
// from scrolling, lets the first key or click start the sound, names the controls of the pad
// that plays, offers full screen, and once the player has quit dims the last frame, says so over
// it and starts the game afresh on fire, Enter or a click on it.
//
// window.mizl shows the page's state: state ("loading", "running", "ended", "failed"), profile
// ("hd", "wqhd"), frames (frames the program has shown), scale (device pixels per game pixel:
// whole, or hundredths below 1), ratio (the devicePixelRatio the page was laid out for) and
// version (the game's, which the panel shows too).
// Each frame shown is also a 'mizlframe' event on the document, right after the frame went
// onto the canvas, for whoever wants to look at every frame (the browser tests do).
'use strict';

// Keys the game reads that the browser would otherwise use to scroll the page.
var GAME_KEYS = ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', ' ', 'Spacebar'];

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

function onKeyDown(event) {
    if (GAME_KEYS.indexOf(event.key) >= 0) event.preventDefault();
    if (window.mizl.state === 'ended') {
        if (!event.repeat && RESTART_KEYS.indexOf(event.key) >= 0) restart();
    } else if (window.mizl.state === 'running') {
        document.getElementById('stage').classList.add('quiet');
    }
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
    placeStatus();
}

function programEnded() {
    window.mizl.state = 'ended';
    showAudioState('closed');
    var stage = document.getElementById('stage');
    stage.classList.remove('quiet');
    stage.classList.add('ended');
    showStatus('The game has ended. Press fire or Enter, or click, to play again.');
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
        },
        onProgramEnded: programEnded,
        onFramePresented: function () {
            window.mizl.frames += 1;
            document.dispatchEvent(new Event('mizlframe'));
        },
        onAudioState: showAudioState,
        onPadLayout: showPadControls,
        onExit: programEnded,
        onAbort: function () {
            if (window.mizl.state === 'loading') {
                programFailed(name + ' is damaged: its program would not start.');
                return;
            }
            window.mizl.state = 'ended';
            showStatus('The game stopped with an error. Reload the page to play again.');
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

function start() {
    document.getElementById('version').textContent = 'MIZL-GROTH ' + MIZL_VERSION;
    window.mizl.profile = requestedProfile() || fitFor(viewportSize(), pixelRatio()).profile;
    layOut();
    document.addEventListener('keydown', onKeyDown, true);
    document.addEventListener('pointerdown', onPointerDown, true);
    document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
    document.addEventListener('fullscreenchange', onFullscreenChange);
    window.addEventListener('resize', layOut);
    window.addEventListener('resize', placeStatus);
    watchPixelRatio();
    focusGame();
    loadProgram(window.mizl.profile);
}

start();
