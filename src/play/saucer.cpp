// The bonus saucer: waits, crosses the top of the playfield one column a frame, humming, and
// explodes when shot. Its worth and the wait before the next pass follow the shots fired.
#include "play/saucer.hpp"

#include "build_profile.hpp"
#include "display/draw_queue.hpp"
#include "display/selectors.hpp"
#include "display/sprites.hpp"
#include "play/cannon.hpp"
#include "sound/mixer.hpp"
#include "sound/sound_catalog.hpp"

SaucerState saucer = {SAUCER_PARKED_X, 0, 0, 0, 0, 16};

constexpr std::int32_t SAUCER_ROW = 16;
constexpr std::int32_t SAUCER_ROW_LAST = SAUCER_ROW + 7;
constexpr std::int32_t SAUCER_FIRST_WAIT = 240;
constexpr std::int32_t SAUCER_EXPLOSION_FRAMES = 90;
constexpr std::int32_t SAUCER_HUM_EVERY = 25;

static std::int32_t next_wait() {
    return static_cast<std::int32_t>(SAUCER_POINTS[shots_fired % 6] * 5);
}

// Back to waiting: off screen, where no shot can reach it.
static void park() {
    saucer.saucer_travel = 0;
    saucer.saucer_wait = next_wait();
    saucer.saucer_x = SAUCER_PARKED_X;
}

void saucer_reset() {
    saucer.saucer_explosion = 0;
    saucer.saucer_travel = 0;
    saucer.saucer_x = SAUCER_PARKED_X;
    saucer.saucer_wait = SAUCER_FIRST_WAIT;
}

void saucer_update() {
    // An exploding saucer stands still; when the explosion is over the next wait begins, and
    // the pass it interrupted is never resumed.
    if (saucer.saucer_explosion > 0) {
        saucer.saucer_explosion -= 1;
        if (saucer.saucer_explosion == 0) {
            push_fill(saucer.saucer_x - 4, saucer.saucer_y, SPR_EXPLOSION_W, SPR_EXPLOSION_H, 0);
            park();
        }
        return;
    }

    if (saucer.saucer_wait > 0) {
        saucer.saucer_wait -= 1;
        if (saucer.saucer_wait == 0) {
            saucer.saucer_travel = SAUCER_PASS_STEPS;
            saucer.saucer_leftward = shots_fired % 2 != 0 ? 1 : 0;
            saucer.saucer_y = SAUCER_ROW;
            saucer.saucer_x =
                saucer.saucer_leftward != 0 ? SAUCER_LEFTWARD_START_X : SAUCER_RIGHTWARD_START_X;
        }
    }
    if (saucer.saucer_travel <= 0) {
        return;
    }

    if (saucer.saucer_travel % SAUCER_HUM_EVERY == 0) {
        start_sound(3, SND_SAUCER);
    }
    push_fill(saucer.saucer_x - 8, saucer.saucer_y, SPR_SAUCER_A_W, SPR_SAUCER_A_H, 0);
    saucer.saucer_x += saucer.saucer_leftward != 0 ? -1 : 1;
    saucer.saucer_travel -= 1;
    if (saucer.saucer_travel == 0) {
        park();  // parked before the next frame's shot test: a saucer that left cannot be hit
        return;
    }
    draw_saucer(saucer.saucer_x - 8, (saucer.saucer_travel & 4) != 0 ? 2 : 1);
}

int saucer_hit_test(std::int32_t x, std::int32_t y) {
    if (saucer.saucer_explosion > 0) {
        return 0;
    }
    // The fixed rows of a flying saucer, not saucer_y: a parked saucer is out of reach by x.
    if (y < SAUCER_ROW || y > SAUCER_ROW_LAST) {
        return 0;
    }
    if (x < saucer.saucer_x - 8 || x >= saucer.saucer_x + 8) {
        return 0;
    }
    saucer.saucer_explosion = SAUCER_EXPLOSION_FRAMES;
    draw_saucer(saucer.saucer_x - 8, 0);
    push_sprite(saucer.saucer_x - 4, saucer.saucer_y, SPR_EXPLOSION_W, SPR_EXPLOSION_H,
                SPR_EXPLOSION);
    return 1;
}
