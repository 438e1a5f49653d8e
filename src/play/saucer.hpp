// The bonus saucer that crosses the top of the playfield now and then.
#pragma once
#include <cstdint>

struct SaucerState {
    std::int32_t saucer_x;  // centre column; SAUCER_PARKED_X while none is on screen
    std::int32_t saucer_wait;
    std::int32_t saucer_travel;
    std::int32_t saucer_explosion;
    std::int32_t saucer_leftward;
    std::int32_t saucer_y;  // top row, where draw_saucer draws
};

constexpr std::int32_t SAUCER_PARKED_X = -32;
constexpr std::uint32_t SAUCER_POINTS[6] = {50, 100, 50, 100, 200, 300};

extern SaucerState saucer;

void saucer_reset();
void saucer_update();
int saucer_hit_test(std::int32_t x, std::int32_t y);
