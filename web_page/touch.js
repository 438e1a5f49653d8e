// The page's touch controls: on a touch screen (a coarse pointer, or from the first touch on)
// large Left, Right and Fire buttons stand at the viewport's bottom corners, outside the
// canvas where there is room and over its bottom corners where there is not. Each finger on a
// button holds that button's key, as the keyboard's Left, Right and Z do: the page sends the
// same keydown and keyup events a keyboard would, so the program and the page's own key
// handling cannot tell them apart, on the title and the game-over screen as in a game. A
// finger that slides from one button onto another moves its key along; several fingers move
// and fire at once. In portrait a line suggests turning the device when landscape would show
// the game with at least twice its area.
//
// Only the canvas's bounding box is read, so the buttons follow whatever fit the page chose.
'use strict';

// The keys the buttons stand for, as a keyboard's events describe them. keyCode is what the
// program's SDL reads.
var TOUCH_KEYS = {
    ArrowLeft: { key: 'ArrowLeft', code: 'ArrowLeft', keyCode: 37 },
    ArrowRight: { key: 'ArrowRight', code: 'ArrowRight', keyCode: 39 },
    z: { key: 'z', code: 'KeyZ', keyCode: 90 }
};

var touchState = {
    on: false,
    fingers: {},                // pointerId -> the button it holds
    held: { ArrowLeft: 0, ArrowRight: 0, z: 0 },  // fingers holding each key
    layoutPending: false
};

function touchButtons() {
    return Array.prototype.slice.call(document.querySelectorAll('#touch button'));
}

// A keyboard event as the keyboard sends it; keyCode and which are set by hand where the
// browser leaves them out of a made event.
function sendKey(type, name) {
    var k = TOUCH_KEYS[name];
    var event = new KeyboardEvent(type, {
        key: k.key, code: k.code, keyCode: k.keyCode, which: k.keyCode,
        bubbles: true, cancelable: true
    });
    if (event.keyCode !== k.keyCode) {
        Object.defineProperty(event, 'keyCode', { value: k.keyCode });
        Object.defineProperty(event, 'which', { value: k.keyCode });
    }
    document.dispatchEvent(event);
}

// A key goes down with its first finger and up with its last.
function holdButton(button) {
    var name = button.dataset.key;
    touchState.held[name] += 1;
    if (touchState.held[name] === 1) {
        button.classList.add('held');
        sendKey('keydown', name);
    }
}

function letGoButton(button) {
    var name = button.dataset.key;
    if (touchState.held[name] === 0) return;
    touchState.held[name] -= 1;
    if (touchState.held[name] === 0) {
        button.classList.remove('held');
        sendKey('keyup', name);
    }
}

function onButtonDown(event) {
    event.preventDefault();
    var button = event.currentTarget;
    // Every later event of this finger comes to this button, wherever the finger goes.
    if (button.setPointerCapture) button.setPointerCapture(event.pointerId);
    if (touchState.fingers[event.pointerId]) letGoButton(touchState.fingers[event.pointerId]);
    touchState.fingers[event.pointerId] = button;
    holdButton(button);
}

// A finger that slides onto another button holds that one instead; off every button it keeps
// what it held.
function onButtonMove(event) {
    var from = touchState.fingers[event.pointerId];
    if (!from) return;
    var under = document.elementFromPoint(event.clientX, event.clientY);
    var to = under && under.closest ? under.closest('#touch button') : null;
    if (!to || to === from) return;
    touchState.fingers[event.pointerId] = to;
    holdButton(to);
    letGoButton(from);
}

function onButtonUp(event) {
    var button = touchState.fingers[event.pointerId];
    if (!button) return;
    delete touchState.fingers[event.pointerId];
    letGoButton(button);
}

// A hidden page or a window that lost the focus gets no more of the fingers' events.
function letGoAll() {
    Object.keys(touchState.fingers).forEach(function (id) {
        var button = touchState.fingers[id];
        delete touchState.fingers[id];
        letGoButton(button);
    });
}

function boxesMeet(a, b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

function placeButton(button, left, top, size) {
    button.style.left = left + 'px';
    button.style.top = top + 'px';
    button.style.width = size + 'px';
    button.style.height = size + 'px';
}

// Left and Right side by side at the bottom left corner, or one above the other when only
// that keeps them off the canvas; Fire at the bottom right corner.
function layOutTouch() {
    touchState.layoutPending = false;
    if (!touchState.on) return;
    var screen = document.getElementById('screen').getBoundingClientRect();
    var width = document.documentElement.clientWidth || window.innerWidth;
    var height = document.documentElement.clientHeight || window.innerHeight;
    var size = Math.round(Math.max(56, Math.min(96, 0.2 * Math.min(width, height))));
    var gap = Math.round(size / 6);
    var bottom = height - gap - size;
    var row = { left: gap, top: bottom, right: 3 * gap + 2 * size, bottom: bottom + size };
    var column = { left: gap, top: bottom - gap - size, right: gap + size, bottom: bottom + size };
    var stacked = boxesMeet(row, screen) && !boxesMeet(column, screen);
    var left = document.getElementById('touch-left');
    var right = document.getElementById('touch-right');
    if (stacked) {
        placeButton(left, gap, bottom - gap - size, size);
        placeButton(right, gap, bottom, size);
    } else {
        placeButton(left, gap, bottom, size);
        placeButton(right, 2 * gap + size, bottom, size);
    }
    placeButton(document.getElementById('touch-fire'), width - gap - size, bottom, size);
    showTurnHint(screen, width, height);
}

// Turned, the canvas could be as large as the swapped viewport lets its shape be.
function showTurnHint(screen, width, height) {
    var canvas = document.getElementById('screen');
    var now = screen.width / canvas.width;
    var turned = Math.min(height / canvas.width, width / canvas.height);
    document.getElementById('turn').hidden = !(height > width && turned * turned >= 2 * now * now);
}

// Lays out once the page's own fit has run for the same change.
function scheduleTouchLayout() {
    if (touchState.layoutPending) return;
    touchState.layoutPending = true;
    window.requestAnimationFrame(layOutTouch);
}

function showTouchControls() {
    if (touchState.on) return;
    touchState.on = true;
    document.documentElement.classList.add('touch');
    document.getElementById('touch').hidden = false;
    layOutTouch();
}

function onFirstTouch(event) {
    if (event.type === 'pointerdown' && event.pointerType !== 'touch') return;
    showTouchControls();
}

// The touch screen's long press opens no menu over the game.
function onContextMenu(event) {
    if (touchState.on) event.preventDefault();
}

function startTouch() {
    touchButtons().forEach(function (button) {
        button.addEventListener('pointerdown', onButtonDown);
        button.addEventListener('pointermove', onButtonMove);
        button.addEventListener('pointerup', onButtonUp);
        button.addEventListener('pointercancel', onButtonUp);
        button.addEventListener('lostpointercapture', onButtonUp);
    });
    window.addEventListener('blur', letGoAll);
    document.addEventListener('visibilitychange', function () {
        if (document.hidden) letGoAll();
    });
    document.addEventListener('contextmenu', onContextMenu);
    window.addEventListener('resize', scheduleTouchLayout);
    if (window.ResizeObserver) {
        new ResizeObserver(scheduleTouchLayout).observe(document.getElementById('screen'));
    }
    if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) {
        showTouchControls();
    } else {
        window.addEventListener('touchstart', onFirstTouch, { passive: true, capture: true });
        document.addEventListener('pointerdown', onFirstTouch, true);
    }
}

startTouch();
