// The animated objects drawn by frame number. A frame of 0, 3, 6 or 9 is the black erase of
// the pictures that follow it; numbers outside a table draw nothing.
#include "display/selectors.hpp"

#include "display/draw_queue.hpp"
#include "display/sprites.hpp"
#include "play/saucer.hpp"

namespace {

struct FramePicture {
    const std::uint8_t* pixels;  // null: a black fill
    std::int16_t w;
    std::int16_t h;
};

constexpr FramePicture MISSILE_FRAMES[] = {
    {nullptr, 3, 8},
    {SPR_SHOT, SPR_SHOT_W, SPR_SHOT_H},
    {SPR_BOMB, SPR_BOMB_W, SPR_BOMB_H},
    {SPR_BOMB, SPR_BOMB_W, SPR_BOMB_H},
    {SPR_BOMB_ZIGZAG, SPR_BOMB_ZIGZAG_W, SPR_BOMB_ZIGZAG_H},
    {SPR_BOMB, SPR_BOMB_W, SPR_BOMB_H},
};

constexpr FramePicture ALIEN_FRAMES[] = {
    {nullptr, SPR_ALIEN1_A_W, SPR_ALIEN1_A_H},
    {SPR_ALIEN1_A, SPR_ALIEN1_A_W, SPR_ALIEN1_A_H},
    {SPR_ALIEN1_B, SPR_ALIEN1_B_W, SPR_ALIEN1_B_H},
    {nullptr, SPR_ALIEN2_A_W, SPR_ALIEN2_A_H},
    {SPR_ALIEN2_A, SPR_ALIEN2_A_W, SPR_ALIEN2_A_H},
    {SPR_ALIEN2_B, SPR_ALIEN2_B_W, SPR_ALIEN2_B_H},
    {nullptr, SPR_ALIEN3_A_W, SPR_ALIEN3_A_H},
    {SPR_ALIEN3_A, SPR_ALIEN3_A_W, SPR_ALIEN3_A_H},
    {SPR_ALIEN3_B, SPR_ALIEN3_B_W, SPR_ALIEN3_B_H},
    {nullptr, SPR_EXPLOSION_W, SPR_EXPLOSION_H},
    {SPR_EXPLOSION, SPR_EXPLOSION_W, SPR_EXPLOSION_H},
};

// The saucer's erase after a hit covers only the explosion's square, not the whole hull.
constexpr FramePicture SAUCER_FRAMES[] = {
    {nullptr, SPR_SAUCER_A_W, SPR_SAUCER_A_H},
    {SPR_SAUCER_A, SPR_SAUCER_A_W, SPR_SAUCER_A_H},
    {SPR_SAUCER_B, SPR_SAUCER_B_W, SPR_SAUCER_B_H},
    {nullptr, SPR_EXPLOSION_W, SPR_EXPLOSION_H},
    {SPR_EXPLOSION, SPR_EXPLOSION_W, SPR_EXPLOSION_H},
};

template <int N>
void draw_frame(const FramePicture (&table)[N], std::int32_t x, std::int32_t y,
                std::int32_t frame) {
    if (frame < 0 || frame >= N) return;
    const FramePicture& f = table[frame];
    const auto px = static_cast<std::int16_t>(x);
    const auto py = static_cast<std::int16_t>(y);
    if (f.pixels)
        push_sprite(px, py, f.w, f.h, f.pixels);
    else
        push_fill(px, py, f.w, f.h, 0);
}

}  // namespace

void draw_missile(std::int32_t x, std::int32_t y, std::int32_t frame) {
    draw_frame(MISSILE_FRAMES, x, y, frame);
}

void draw_alien(std::int32_t x, std::int32_t y, std::int32_t frame) {
    draw_frame(ALIEN_FRAMES, x, y, frame);
}

void draw_saucer(std::int32_t x, std::int32_t frame) {
    draw_frame(SAUCER_FRAMES, x, saucer.saucer_y, frame);
}
