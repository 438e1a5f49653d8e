// The page's fit: which program and what scale for the viewport, by the desktop launcher's
// rule applied to device pixels, and where the canvas and the controls go. Loaded after
// profiles.js (the window sizes) and before mizlgroth.js, which calls fitFor, viewportSize,
// pixelRatio, requestedProfile, layOut and watchPixelRatio.
//
// The rule works on device pixels (CSS pixels x devicePixelRatio), so that at a whole scale k
// every game pixel is a k x k block of the screen's own pixels: the canvas is k x its window
// in device pixels, k x SCREEN_W / devicePixelRatio in CSS pixels, and stands on a whole
// device pixel. Below 1x it is scaled down smoothly, and a line says when full screen would
// show it sharp.
'use strict';

// The area in whole device pixels of width x height CSS pixels at `ratio` device pixels each,
// with a hundredth of a pixel of slack: 1280 x 1.5 is 1920, not 1919.9999, and Chromium gives
// a zoom of 140 % as the single-precision 1.399999976, so 700 CSS pixels there are 980 device
// pixels, not 979.99998. No real area lies a hundredth of a pixel short of a whole one.
var DEVICE_SLACK = 0.01;
function deviceArea(width, height, ratio) {
    return {
        width: Math.floor(width * ratio + DEVICE_SLACK),
        height: Math.floor(height * ratio + DEVICE_SLACK),
    };
}

// The launcher's rule on an area of whole device pixels: of every program (only `only` when
// given) at every whole scale k whose window fits, the largest by area, wqhd on a tie; when
// none fits, that program (hd unless fixed) scaled down to fit whole, its shape kept, the
// scale rounded down to hundredths and never below 0.10. Returns { profile, scale }, the
// scale in device pixels per game pixel.
function fitRule(area, only) {
    var best = null;
    ['hd', 'wqhd'].forEach(function (name) {
        if (only && name !== only) return;
        var w = PROFILES[name].width, h = PROFILES[name].height;
        for (var k = 1; k * w <= area.width && k * h <= area.height; k++) {
            // hd is tried first, so >= hands a tie to wqhd.
            if (!best || k * w * k * h >= best.area) best = { profile: name, scale: k, area: k * w * k * h };
        }
    });
    if (best) return { profile: best.profile, scale: best.scale };
    var profile = only || 'hd';
    var size = PROFILES[profile];
    var hundredths = Math.min(Math.floor(area.width * 100 / size.width),
                              Math.floor(area.height * 100 / size.height));
    return { profile: profile, scale: Math.max(10, hundredths) / 100 };
}

// The fit for a viewport of CSS pixels at a device pixel ratio.
function fitFor(viewport, ratio, only) {
    return fitRule(deviceArea(viewport.width, viewport.height, ratio), only);
}

// The viewport in CSS pixels, fractions kept (a zoomed page's viewport is not whole).
function viewportSize() {
    var box = document.documentElement.getBoundingClientRect();
    return { width: box.width || window.innerWidth, height: box.height || window.innerHeight };
}

function pixelRatio() {
    return window.devicePixelRatio || 1;
}

function requestedProfile() {
    var name = new URLSearchParams(window.location.search).get('profile');
    return Object.prototype.hasOwnProperty.call(PROFILES, name) ? name : '';
}

// Sizes the canvas in device pixels (the stylesheet reads the numbers from the stage; the
// program's SDL clears the canvas's own size styles): its box is scale x the window in CSS
// pixels, one for each device pixel, drawn 1 / ratio as large (a transform), with negative
// margins so that the layout gives it its size on the screen. The browser rounds a box's size
// to whole CSS pixels at some ratios (1266.67 to 1267 at 3); a transform it draws as it is.
function sizeInDevicePixels(stage, window_size, scale, ratio) {
    stage.style.setProperty('--device-w', window_size.width * scale);
    stage.style.setProperty('--device-h', window_size.height * scale);
    stage.style.setProperty('--css-per-device', 1 / ratio);
    stage.style.setProperty('--nudge-x', 0);
    stage.style.setProperty('--nudge-y', 0);
}

// The smallest whole number of CSS pixels that is also a whole number of device pixels: 1 at
// ratios 1, 2 and 3, 2 at 1.5, 4 at 1.25, 10 at 1.1.
function wholeStep(ratio) {
    for (var step = 1; step <= 64; step++) {
        if (Math.abs(step * ratio - Math.round(step * ratio)) < 1e-4) return step;
    }
    return 1;
}

// Moves the canvas up and left (away from the panel, never out of the viewport) onto the
// nearest corner that is both a whole CSS pixel and a whole device pixel: centred by the
// layout it may start between two, and the browser rounds a box's place to whole CSS pixels
// at some ratios, to device pixels at others.
function standOnDevicePixel(stage, canvas, ratio) {
    var box = canvas.getBoundingClientRect();
    var step = wholeStep(ratio);
    stage.style.setProperty('--nudge-x', Math.floor(box.left / step + 1e-6) * step - box.left);
    stage.style.setProperty('--nudge-y', Math.floor(box.top / step + 1e-6) * step - box.top);
}

// Scales the canvas and puts the panel beside the canvas, below it, or, with no room for it
// outside, over its top left corner (hidden there once the game has the player's keys).
// Below 1x the panel says that full screen is sharp when the whole screen would hold 1x.
function layOut() {
    var stage = document.getElementById('stage');
    var panel = document.getElementById('panel');
    var canvas = document.getElementById('screen');
    var window_size = PROFILES[window.mizl.profile];
    var viewport = viewportSize();
    var ratio = pixelRatio();
    var scale = fitFor(viewport, ratio, window.mizl.profile).scale;
    window.mizl.scale = scale;
    window.mizl.ratio = ratio;
    var css_scale = scale / ratio;
    stage.style.setProperty('--scale', css_scale);
    sizeInDevicePixels(stage, window_size, scale, ratio);
    stage.classList.toggle('smooth', scale < 1);
    var on_screen = fitFor({ width: window.screen.width, height: window.screen.height }, ratio, window.mizl.profile);
    document.getElementById('sharp').hidden = !(scale < 1 && on_screen.scale >= 1 && !document.fullscreenElement);
    var room_w = viewport.width - window_size.width * css_scale;
    var room_h = viewport.height - window_size.height * css_scale;
    var layouts = [['beside', function () { return panel.offsetWidth <= room_w; }],
                   ['below', function () { return panel.offsetHeight <= room_h; }]];
    var placed = false;
    for (var i = 0; i < layouts.length && !placed; i++) {
        stage.classList.remove('beside', 'below', 'over');
        stage.classList.add(layouts[i][0]);
        placed = layouts[i][1]();
    }
    if (!placed) {
        stage.classList.remove('beside', 'below');
        stage.classList.add('over');
    }
    standOnDevicePixel(stage, canvas, ratio);
}

// Lays the page out again whenever the device pixel ratio changes (a zoom, or the window moved
// to a screen of another ratio): a query for the ratio of now, asked again at each new one.
function watchPixelRatio() {
    var query = window.matchMedia('(resolution: ' + pixelRatio() + 'dppx)');
    query.addEventListener('change', function onRatioChange() {
        layOut();
        watchPixelRatio();
    }, { once: true });
}
