// The one queue of drawing orders. Game and screens push fills and sprites here; the presenter
// paints them, oldest first, once a frame.
#pragma once
#include <cstdint>

struct DrawCommand {
    const std::uint8_t* pixels;  // w x h grey bytes, row-major; null for a fill
    std::int16_t x;
    std::int16_t y;
    std::int16_t w;
    std::int16_t h;
    std::uint8_t grey;  // fill level; 0 for sprites
};

constexpr int DRAW_QUEUE_LEN = 3072;  // a ring: at most DRAW_QUEUE_LEN - 1 wait

struct DrawQueue {
    DrawCommand slots[DRAW_QUEUE_LEN];
    std::int32_t read_index;
    std::int32_t write_index;
    std::int32_t pending;
};

// Results shared by every drawing routine.
constexpr int DRAW_QUEUED = 0;
constexpr int DRAW_REFUSED = 1;
constexpr int DRAW_DISABLED = 2;
constexpr int DRAW_QUEUE_FULL = 4;

extern DrawQueue draw_queue;

int push_fill(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h, std::uint8_t grey);
int push_sprite(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h,
                const std::uint8_t* pixels);
bool draw_queue_full();

// Empties the queue and puts one command in slot 0 (the screen set-ups' full-window fill).
void draw_queue_restart(const DrawCommand& first);

// Takes the oldest waiting command; false when none waits.
bool draw_queue_pop(DrawCommand* out);
