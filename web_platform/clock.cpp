// The frame clock on a web page: the presenter's SDL_GetTicks and SDL_Delay.
//
// Supplies   SDL_GetTicks from the page's steady clock (performance.now()); Emscripten's own
//            reads the wall clock, which can jump.
//            SDL_Delay as an awaited sleep (the build links with ASYNCIFY): the game's main
//            cycle stops where it is and the browser runs until the time is up.
#include <SDL.h>
#include <emscripten.h>

// Milliseconds since the program started, from the page's steady clock (Emscripten's own reads
// the wall clock, which can jump).
EM_JS(Uint32, web_ticks, (), {
    if (Module.mizlClockStart === undefined) Module.mizlClockStart = performance.now();
    return Math.floor(performance.now() - Module.mizlClockStart) >>> 0;
});

Uint32 SDL_GetTicks() { return web_ticks(); }

// Sleeps at least `ms` and hardly more. A browser timer fires a millisecond or so late, and
// when timers are set from timers, as a frame loop does, no earlier than 4 ms: either would
// stretch every frame. So the timer is set to wake a little early and the last stretch is
// waited out on message events, which are never held back; waking on a message also starts the
// next frame's timer afresh.
EM_ASYNC_JS(void, web_sleep, (Uint32 ms), {
    await new Promise(function (wake) {
        var due = performance.now() + ms;
        var channel = Module.mizlWakeChannel;
        if (!channel) channel = Module.mizlWakeChannel = new MessageChannel();
        function check() {
            var left = due - performance.now();
            if (left <= 0) {
                channel.port1.onmessage = null;
                wake();
            } else if (left > 3) {
                setTimeout(check, left - 2);
            } else {
                channel.port1.onmessage = check;
                channel.port2.postMessage(0);
            }
        }
        check();
    });
});

void SDL_Delay(Uint32 ms) { web_sleep(ms); }
