// The frame clock on a web page: the presenter's SDL_GetTicks and SDL_Delay, the yield after
// each frame, and the hold while the page is hidden.
//
// Supplies   SDL_GetTicks from the page's steady clock (performance.now()) less the time the
//            page was hidden; Emscripten's own reads the wall clock, which can jump.
//            SDL_Delay as an awaited sleep (the build links with ASYNCIFY): the game's main
//            cycle stops where it is and the browser runs until the time is up.
//            web_yield (clock.hpp), the browser's turn after each frame shown.
// Also does  holds the program while the page is hidden: a sleep or a yield that comes while
//            the page is hidden returns only once it is shown again, and the clock stands
//            still meanwhile, so the game resumes where it was, as a stopped process does on
//            the desktop, without catching up. The audio device schedules nothing meanwhile
//            (audio.cpp reads Module.mizlClock.held).
#include "clock.hpp"

#include <SDL.h>
#include <emscripten.h>

// Module.mizlClock: the program's time in milliseconds, which stands still while the page is
// hidden, and the callbacks waiting for the page to be shown.
EM_JS(void, web_clock_open, (), {
    if (Module.mizlClock) return;
    var clock = {
        start: performance.now(),
        heldSince: document.hidden ? performance.now() : -1,
        heldFor: 0,
        onShown: [],
        timerLate: 0.3,  // how late the sleep's timers have lately fired, in milliseconds
        frameAt: -1000,  // when the sleep last woke on an animation frame
        frameEvery: 1000 / 60,  // the display's frame time, as those wake-ups show it
        wake: new MessageChannel()
    };
    clock.held = function() { return clock.heldSince >= 0; };
    clock.now = function() {
        var now = clock.held() ? clock.heldSince : performance.now();
        return now - clock.start - clock.heldFor;
    };
    clock.whenShown = function(callback) { clock.onShown.push(callback); };
    document.addEventListener('visibilitychange', function() {
        if (document.hidden && !clock.held()) {
            clock.heldSince = performance.now();
        } else if (!document.hidden && clock.held()) {
            clock.heldFor += performance.now() - clock.heldSince;
            clock.heldSince = -1;
            var waiting = clock.onShown;
            clock.onShown = [];
            waiting.forEach(function(callback) { callback(); });
        }
    });
    Module.mizlClock = clock;
});

static void open_clock() {
    static bool opened = false;
    if (!opened) web_clock_open();
    opened = true;
}

EM_JS(Uint32, web_ticks, (), {
    return Math.floor(Module.mizlClock.now()) >>> 0;
});

Uint32 SDL_GetTicks() {
    open_clock();
    return web_ticks();
}

// Sleeps until the clock's whole milliseconds, as SDL_GetTicks reads them, have gone `ms` past
// their count now: the wait the presenter asks for, and no more. A wake-up anywhere within the
// millisecond after that costs the presenter nothing, since it reads whole milliseconds; a
// later one stretches the frame.
//
// Where timers keep time the sleep is one timer, aimed into that millisecond: a browser timer
// takes whole milliseconds and fires a few tenths of a millisecond late, so it is set for the
// whole milliseconds that, with the lateness its timers have lately shown, end there. On a slow
// or busy machine timers fire milliseconds late, behind the browser's own drawing; there the
// sleep wakes on the browser's next animation frame instead when that comes within the
// millisecond or two after the due time, as it does when the game keeps pace with the display,
// and the game's frame then runs first thing in the display's. Its lateness forgotten bit by bit
// meanwhile, the timer is tried again now and then. Nothing spins on the main thread but in the
// odd case that a wake-up comes early, when the rest is waited out on message events, which are
// never held back.
EM_ASYNC_JS(void, web_sleep, (Uint32 ms), {
    await new Promise(function (wake) {
        var clock = Module.mizlClock;
        var due = Math.floor(clock.now()) + ms;
        var asked = 0;
        function onFrame() {
            var now = performance.now();
            var gap = now - clock.frameAt;
            var frames = Math.round(gap / clock.frameEvery);
            if (frames >= 1 && frames <= 4) clock.frameEvery += (gap / frames - clock.frameEvery) / 8;
            clock.frameAt = now;
            clock.timerLate *= 0.97;
            check();
        }
        function check() {
            if (asked > 0) {
                clock.timerLate += (performance.now() - asked - clock.timerLate) / 8;
                asked = 0;
            }
            if (clock.held()) {
                clock.whenShown(check);
                return;
            }
            var left = due - clock.now();
            if (left <= 0) {
                clock.wake.port1.onmessage = null;
                wake();
                return;
            }
            if (clock.timerLate > 1) {
                var dueAt = performance.now() + left;
                var known = performance.now() - clock.frameAt < 100;
                var next = clock.frameAt + Math.ceil((dueAt - clock.frameAt) / clock.frameEvery) * clock.frameEvery;
                if (!known || next - dueAt <= 2) {
                    requestAnimationFrame(onFrame);
                    return;
                }
            }
            var timer = Math.ceil(left - Math.min(4, Math.max(0, clock.timerLate)));
            if (timer >= 1) {
                asked = performance.now() + timer;
                setTimeout(check, timer);
            } else {
                clock.wake.port1.onmessage = check;
                clock.wake.port2.postMessage(0);
            }
        }
        check();
    });
});

// Whether the program has slept since the last frame shown: then the browser has had its turn.
static bool slept_since_frame = false;

void SDL_Delay(Uint32 ms) {
    open_clock();
    web_sleep(ms);
    slept_since_frame = true;
}

// A message comes back at once (a timer set from timers waits at least 4 ms), and one that
// comes while the page is hidden is held until it is shown.
EM_ASYNC_JS(void, web_yield_to_page, (), {
    await new Promise(function (wake) {
        var clock = Module.mizlClock;
        function go() {
            if (clock.held()) {
                clock.whenShown(go);
                return;
            }
            clock.wake.port1.onmessage = null;
            wake();
        }
        clock.wake.port1.onmessage = go;
        clock.wake.port2.postMessage(0);
    });
});

void web_yield() {
    open_clock();
    if (!slept_since_frame) web_yield_to_page();
    slept_since_frame = false;
}
