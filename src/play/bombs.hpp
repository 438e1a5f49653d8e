// The aliens' bombs: released from the formation's walk, falling 3 rows a frame.
#pragma once
#include <cstdint>

struct Bomb {
    std::int16_t x;  // centre column
    std::int16_t y;  // top row
    std::uint8_t kind;   // 0 free, 1 plain, 2 zigzag
    std::uint8_t frame;  // moves since release; its low bit picks the picture
};

constexpr int BOMB_SLOTS = 128;

extern Bomb bombs[BOMB_SLOTS];
extern std::int32_t bomb_ticks;
extern std::uint32_t bomb_clock;

void drop_bomb();     // after every completed formation step
void update_bombs();  // the bomb half of update_shots, once a frame
