/*
 * Keeps drawing orders in a ring: pushes store at write_index, pops read at read_index, and both
 * wrap at DRAW_QUEUE_LEN. One slot stays free, so equal indices mean empty, not full. Pending must
 * change together with the indices, because push tests the indices while pop tests pending.
 */
#include "display/draw_queue.hpp"

DrawQueue draw_queue;

static int push_command(const DrawCommand& command) {
    const std::int32_t next = (draw_queue.write_index + 1) % DRAW_QUEUE_LEN;
    // With read_index 0 and write_index 3071, next wraps to 0 and the order is refused, the queue
    // unchanged.
    if (next == draw_queue.read_index) {
        return DRAW_QUEUE_FULL;
    }
    draw_queue.pending += 1;
    draw_queue.slots[draw_queue.write_index] = command;
    draw_queue.write_index = next;
    return DRAW_QUEUED;
}

int push_fill(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h, std::uint8_t grey) {
    return push_command(DrawCommand{nullptr, x, y, w, h, grey});
}

int push_sprite(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h,
                const std::uint8_t* pixels) {
    return push_command(DrawCommand{pixels, x, y, w, h, 0});
}

bool draw_queue_full() {
    return (draw_queue.write_index + 1) % DRAW_QUEUE_LEN == draw_queue.read_index;
}

void draw_queue_restart(const DrawCommand& first) {
    draw_queue.read_index = 0;
    draw_queue.slots[0] = first;
    draw_queue.pending = 1;
    draw_queue.write_index = 1;
}

bool draw_queue_pop(DrawCommand* out) {
    // When nothing waits, *out keeps its old contents.
    if (draw_queue.pending <= 0) {
        return false;
    }
    *out = draw_queue.slots[draw_queue.read_index];
    draw_queue.read_index = (draw_queue.read_index + 1) % DRAW_QUEUE_LEN;
    draw_queue.pending -= 1;
    return true;
}
