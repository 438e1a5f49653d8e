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
// The page's side is clock.js, plain functions that the EM_JS bodies here call.
#include "clock.hpp"

#include <SDL.h>
#include <emscripten.h>

// Module.mizlClock (clock.js): the program's time in milliseconds, which stands still while the
// page is hidden.
EM_JS(void, web_clock_open, (), {
    if (!Module.mizlClock) Module.mizlClock = mizlOpenClock(mizlBrowserTimers(window), document);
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

// Until the clock's whole milliseconds have gone `ms` past their count now, on one timer or the
// browser's next animation frame (mizlSleep, clock.js).
EM_ASYNC_JS(void, web_sleep, (Uint32 ms), {
    await new Promise(function (wake) { mizlSleep(Module.mizlClock, ms, wake); });
});

// Whether the program has slept since the last frame shown: then the browser has had its turn.
static bool slept_since_frame = false;

void SDL_Delay(Uint32 ms) {
    open_clock();
    web_sleep(ms);
    slept_since_frame = true;
}

// Back on the next message event, or once the page is shown again (mizlYield, clock.js).
EM_ASYNC_JS(void, web_yield_to_page, (), {
    await new Promise(function (wake) { mizlYield(Module.mizlClock, wake); });
});

void web_yield() {
    open_clock();
    if (!slept_since_frame) web_yield_to_page();
    slept_since_frame = false;
}
