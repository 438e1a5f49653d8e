// The page's side of clock.cpp, put ahead of the program's own script (--pre-js): the program's
// clock, which stands still while the page is hidden, the sleep of SDL_Delay and the yield
// after each frame.
//
// Plain functions over the clock they are given. A clock reads time and sets its wake-ups
// through its `timers` (now, setTimeout, clearTimeout, requestAnimationFrame,
// cancelAnimationFrame, post: a callback run on the next message event), the browser's own on a
// page (mizlBrowserTimers) and a fake in Node (tests/web/clock_test.mjs), which runs the
// sleep's choice of wake-up step by step.

// ---------------------------------------------------------------------------------------------
// The clock
// ---------------------------------------------------------------------------------------------

// The browser's timers. A message posted to oneself comes back at once, where a timer set from
// a timer waits at least 4 ms, and one is never held back.
function mizlBrowserTimers(win) {
    var channel = new win.MessageChannel();
    var waiting = [];
    channel.port1.onmessage = function () {
        var callback = waiting.shift();
        if (callback) callback();
    };
    return {
        now: function () { return win.performance.now(); },
        setTimeout: function (callback, ms) { return win.setTimeout(callback, ms); },
        clearTimeout: function (id) { win.clearTimeout(id); },
        requestAnimationFrame: function (callback) { return win.requestAnimationFrame(callback); },
        cancelAnimationFrame: function (id) { win.cancelAnimationFrame(id); },
        post: function (callback) {
            waiting.push(callback);
            channel.port2.postMessage(0);
        }
    };
}

// A clock that starts at 0 now: the program's time in milliseconds, which stands still while
// the page is hidden (held), and the callbacks waiting for the page to be shown. It follows
// the document's visibility from now on. held(), now() and whenShown(callback) are its
// methods, for the rest of the program's script (the audio device reads held()).
function mizlOpenClock(timers, doc) {
    var clock = {
        timers: timers,
        start: timers.now(),
        heldSince: doc.hidden ? timers.now() : -1,
        heldFor: 0,
        onShown: [],
        timerLate: 0.3,          // how late the sleep's timers have lately fired, in milliseconds
        frameAt: -1000,          // when the sleep last woke on an animation frame
        frameEvery: 1000 / 60    // the display's frame time, as those wake-ups show it
    };
    clock.held = function () { return clock.heldSince >= 0; };
    clock.now = function () {
        var now = clock.held() ? clock.heldSince : timers.now();
        return now - clock.start - clock.heldFor;
    };
    clock.whenShown = function (callback) { clock.onShown.push(callback); };
    doc.addEventListener('visibilitychange', function () { mizlHoldClock(clock, doc.hidden); });
    return clock;
}

// The page hidden: the clock stops. Shown again: it goes on from where it stopped, and
// whatever waited for that goes on too.
function mizlHoldClock(clock, hidden) {
    if (hidden && !clock.held()) {
        clock.heldSince = clock.timers.now();
    } else if (!hidden && clock.held()) {
        clock.heldFor += clock.timers.now() - clock.heldSince;
        clock.heldSince = -1;
        var waiting = clock.onShown;
        clock.onShown = [];
        waiting.forEach(function (callback) { callback(); });
    }
}

// ---------------------------------------------------------------------------------------------
// The sleep
// ---------------------------------------------------------------------------------------------

// Calls wake() once the clock's whole milliseconds, as SDL_GetTicks reads them, have gone `ms`
// past their count now: the wait the presenter asks for, and no more. A wake-up anywhere
// within the millisecond after that costs the presenter nothing, since it reads whole
// milliseconds; a later one stretches the frame.
//
// Where timers keep time the sleep is one timer, aimed into that millisecond: a browser timer
// takes whole milliseconds and fires a few tenths of a millisecond late, so it is set for the
// whole milliseconds that, with the lateness its timers have lately shown, end there. Only a
// timer that fired while the page was shown throughout tells how late timers are: a hidden
// page's fire a second late or more, and the clock stood still meanwhile.
//
// On a slow or busy machine timers fire milliseconds late, behind the browser's own drawing;
// there the sleep wakes on the browser's next animation frame instead when that comes within
// the millisecond or two after the due time, as it does when the game keeps pace with the
// display, and the game's frame then runs first thing in the display's. A timer waits beside
// the animation frame, for the last moment the frame was expected: a browser stops animation
// frames for a page it does not draw that is not hidden either (a frame scrolled out of view).
// Its lateness forgotten bit by bit on each animation frame, the timer alone is tried again now
// and then.
//
// Nothing spins but in the odd case that a wake-up comes early, when the rest is waited out on
// message events, which are never held back.
function mizlSleep(clock, ms, wake) {
    var timers = clock.timers;
    var due = Math.floor(clock.now()) + ms;
    var timer = null, frame = null;
    var firesAt = 0, heldForThen = 0;  // the timer's aim, and the time held when it was set

    function setTimer(ms) {
        firesAt = timers.now() + ms;
        heldForThen = clock.heldFor;
        timer = timers.setTimeout(onTimer, ms);
    }

    function onTimer() {
        timer = null;
        if (frame !== null) timers.cancelAnimationFrame(frame);
        frame = null;
        if (!clock.held() && clock.heldFor === heldForThen) {
            clock.timerLate += (timers.now() - firesAt - clock.timerLate) / 8;
        }
        check();
    }

    function onFrame() {
        frame = null;
        if (timer !== null) timers.clearTimeout(timer);
        timer = null;
        var now = timers.now();
        var gap = now - clock.frameAt;
        var frames = Math.round(gap / clock.frameEvery);
        if (frames >= 1 && frames <= 4) clock.frameEvery += (gap / frames - clock.frameEvery) / 8;
        clock.frameAt = now;
        clock.timerLate *= 0.97;
        check();
    }

    function check() {
        if (clock.held()) {
            clock.whenShown(check);
            return;
        }
        var left = due - clock.now();
        if (left <= 0) {
            wake();
            return;
        }
        if (clock.timerLate > 1) {
            var now = timers.now();
            var dueAt = now + left;
            var known = now - clock.frameAt < 100;
            var next = clock.frameAt + Math.ceil((dueAt - clock.frameAt) / clock.frameEvery) * clock.frameEvery;
            if (!known || next - dueAt <= 2) {
                frame = timers.requestAnimationFrame(onFrame);
                setTimer(Math.ceil(left) + 2);
                return;
            }
        }
        var wait = Math.ceil(left - Math.min(4, Math.max(0, clock.timerLate)));
        if (wait >= 1) {
            setTimer(wait);
        } else {
            timers.post(check);
        }
    }

    check();
}

// Calls wake() on the next message event, the browser having had its turn in between (to show
// the frame, deliver keys, pads and sound); while the page is hidden, once it is shown again.
function mizlYield(clock, wake) {
    function go() {
        if (clock.held()) {
            clock.whenShown(go);
            return;
        }
        wake();
    }
    clock.timers.post(go);
}
