// The test clock behind the game's SDL_GetTicks and SDL_Delay: a delay advances it at once.
#pragma once
#include <cstdint>

void fake_clock_set(std::uint32_t ms);
void fake_clock_advance(std::uint32_t ms);
std::uint32_t fake_clock_now();

void fake_delay_reset();
std::uint32_t fake_delay_total();
std::uint32_t fake_delay_last();
int fake_delay_calls();
