// The player's cannon and its one shot.
#pragma once
#include <cstdint>

constexpr std::int32_t KILL_REST_FRAMES = 20;  // frames the shot rests after it killed an alien

struct Shot {
    std::int16_t x;  // centre column
    std::int16_t y;  // top row
    std::uint8_t active;
};

extern std::int32_t player_x;  // left column
extern std::int32_t respawn_timer;
extern std::int32_t player_explosion_timer;
extern std::int32_t fire_latch;
extern Shot shot;
extern std::int32_t shot_cooldown;
extern std::int32_t shots_fired;

int cannon_update();  // 1 in the frame the cannon's explosion ends
int fire_shot(std::int32_t x);
std::int32_t update_shots();  // the frame's points
