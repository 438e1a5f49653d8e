// The page's fit: which program and what scale for the viewport (the desktop launcher's rule),
// and where the canvas and the controls go. Loaded before mizlgroth.js, which calls
// chooseProfile, requestedProfile and layOut. The window sizes come from profiles.js.
'use strict';

// The largest whole scale at which a window of width x height fits in the viewport; 0 when
// even 1x does not fit.
function wholeScale(window_size, viewport) {
    return Math.floor(Math.min(viewport.width / window_size.width,
                               viewport.height / window_size.height));
}

// The launcher's choice for a screen of the viewport's size: of both windows at every whole
// scale, the largest by area that fits (wqhd on a tie); when not even the smaller one fits at
// 1x, that one.
function chooseProfile(viewport) {
    var best = 'hd', bestArea = 0;
    ['hd', 'wqhd'].forEach(function (name) {
        var scale = wholeScale(PROFILES[name], viewport);
        var area = PROFILES[name].width * PROFILES[name].height * scale * scale;
        if (scale >= 1 && area >= bestArea) {
            best = name;
            bestArea = area;
        }
    });
    return best;
}

// The canvas's CSS scale, as the launcher scales the window: the largest whole one that fits,
// or, below 1x, the fraction that fits the window whole with its shape kept, rounded down to
// hundredths and never below 0.10.
function fitScale(window_size, viewport) {
    var whole = wholeScale(window_size, viewport);
    if (whole >= 1) return whole;
    var fraction = Math.min(viewport.width / window_size.width,
                            viewport.height / window_size.height);
    return Math.max(0.1, Math.floor(fraction * 100 + 1e-9) / 100);
}

function viewportSize() {
    return { width: document.documentElement.clientWidth || window.innerWidth,
             height: document.documentElement.clientHeight || window.innerHeight };
}

function requestedProfile() {
    var name = new URLSearchParams(window.location.search).get('profile');
    return Object.prototype.hasOwnProperty.call(PROFILES, name) ? name : '';
}

// Scales the canvas and puts the panel beside the canvas, below it, or, with no room for it
// outside, over its top left corner (hidden there once the game has the player's keys).
function layOut() {
    var stage = document.getElementById('stage');
    var panel = document.getElementById('panel');
    var window_size = PROFILES[window.mizl.profile];
    var viewport = viewportSize();
    var scale = fitScale(window_size, viewport);
    window.mizl.scale = scale;
    stage.style.setProperty('--screen-w', window_size.width);
    stage.style.setProperty('--screen-h', window_size.height);
    stage.style.setProperty('--scale', scale);
    stage.classList.toggle('smooth', scale < 1);
    var room_w = viewport.width - window_size.width * scale;
    var room_h = viewport.height - window_size.height * scale;
    var layouts = [['beside', function () { return panel.offsetWidth <= room_w; }],
                   ['below', function () { return panel.offsetHeight <= room_h; }]];
    for (var i = 0; i < layouts.length; i++) {
        stage.classList.remove('beside', 'below', 'over');
        stage.classList.add(layouts[i][0]);
        if (layouts[i][1]()) return;
    }
    stage.classList.remove('beside', 'below');
    stage.classList.add('over');
}

