// The test programs link SDL_GetTicks and SDL_Delay through these wrappers (-Wl,--wrap), so
// the game's own calls run on a clock the tests set and read, and no test sleeps.
#include "support/fake_clock.hpp"

#include <SDL.h>

static std::uint32_t now_ms = 0;
static std::uint32_t delay_total = 0;
static std::uint32_t delay_last = 0;
static int delay_calls = 0;

extern "C" Uint32 __wrap_SDL_GetTicks(void) { return now_ms; }

extern "C" void __wrap_SDL_Delay(Uint32 ms) {
    delay_last = ms;
    delay_total += ms;
    delay_calls += 1;
    now_ms += ms;
}

void fake_clock_set(std::uint32_t ms) { now_ms = ms; }
void fake_clock_advance(std::uint32_t ms) { now_ms += ms; }
std::uint32_t fake_clock_now() { return now_ms; }

void fake_delay_reset() {
    delay_total = 0;
    delay_last = 0;
    delay_calls = 0;
}
std::uint32_t fake_delay_total() { return delay_total; }
std::uint32_t fake_delay_last() { return delay_last; }
int fake_delay_calls() { return delay_calls; }
