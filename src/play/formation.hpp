// The marching formation: one alien stepped per tick, in slot order, bottom row first.
#pragma once
#include <cstdint>

#include "build_profile.hpp"

struct Alien {
    std::int16_t x;  // centre column
    std::int16_t y;  // top row
    std::int8_t kind;  // 0 empty, 1..3 a live alien of that kind
};

constexpr std::int32_t EXPLOSION_TICKS = 20;  // formation ticks a hit alien shows its explosion
constexpr std::int32_t STEP_NONE = -1;
constexpr std::int32_t DIR_LEFT = 1;
constexpr std::int32_t DIR_DOWN = 2;

extern Alien formation[FORMATION_SIZE];
extern std::int32_t step_index;
extern std::int32_t formation_dir;
extern std::int32_t sweep_count;
extern std::int32_t sweep_ended;
extern std::int32_t march_ticks;
extern std::int32_t march_index;
extern std::uint32_t step_count;
extern std::int32_t hit_slot;
extern std::int32_t explosion_ticks;

void formation_reset();
int formation_tick();  // 1 when the alien stepped in this tick landed
int count_live_aliens();
// Rebuilds the live set and count from the slots, for code that edits `formation` by hand.
void formation_recount();
int formation_hit_test(std::int32_t x, std::int32_t y);  // 0, or the hit alien's kind + 1
void formation_edge_test();
void march_check();
