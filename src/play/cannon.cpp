// The cannon: moves, fires, explodes and comes back shielded; and its one shot, which climbs
// 4 rows a frame and is tested against the bunkers, the aliens and the saucer on every move.
#include "play/cannon.hpp"

#include "build_profile.hpp"
#include "display/draw_queue.hpp"
#include "display/sprites.hpp"
#include "input/input.hpp"
#include "play/bombs.hpp"
#include "play/bunkers.hpp"
#include "play/formation.hpp"
#include "play/saucer.hpp"
#include "sound/mixer.hpp"
#include "sound/sound_catalog.hpp"

std::int32_t player_x = 10;
std::int32_t respawn_timer = 60;
std::int32_t player_explosion_timer = 0;
// Kept from game to game: a button still held from the end of the last game does not fire in
// the next one. The title does not touch it, so fire held from the title shoots when it is 0.
std::int32_t fire_latch = 0;
Shot shot;
std::int32_t shot_cooldown = 0;
std::int32_t shots_fired = 0;

constexpr std::int32_t RESPAWN_FRAMES = 60;
constexpr std::int32_t SHOT_STEP = 4;
constexpr std::int32_t SHOT_TOP_Y = 8;  // a shot whose top climbs above this row is gone

// Points of an alien hit, by formation_hit_test's result (the alien's kind + 1).
constexpr std::int32_t ALIEN_POINTS[5] = {0, 0, 10, 20, 30};

// The formation shows one explosion at a time (hit_slot): a second hit while one runs would
// move it and leave the first alien standing with its picture erased. Only the shot hits. A
// kill in a frame's shot move is followed by that frame's formation ticks and by
// KILL_REST_FRAMES frames in which the shot does not move, each with its ticks; the shot's next
// move, which could hit, comes after all of those. So an explosion must end within those ticks.
constexpr std::int32_t TICKS_BEFORE_THE_NEXT_HIT = ALIEN_STEPS_PER_FRAME * (1 + KILL_REST_FRAMES);
static_assert(EXPLOSION_TICKS <= TICKS_BEFORE_THE_NEXT_HIT,
              "an alien's explosion ends before the rested shot can hit another");

// ---------------------------------------------------------------------------------------------
// Cannon
// ---------------------------------------------------------------------------------------------

static int explode_step() {
    const std::uint8_t* blast =
        (player_explosion_timer / 4) % 2 == 0 ? SPR_CANNON_BLAST_A : SPR_CANNON_BLAST_B;
    push_sprite(player_x, CANNON_Y, SPR_CANNON_W, SPR_CANNON_H, blast);
    player_explosion_timer -= 1;
    if (player_explosion_timer != 0) {
        return 0;
    }
    push_fill(player_x, CANNON_Y, SPR_CANNON_W, SPR_CANNON_H, 0);
    respawn_timer = RESPAWN_FRAMES;
    return 1;
}

int cannon_update() {
    // No input is read while the cannon explodes, so nothing moves or fires for those frames.
    if (player_explosion_timer > 0) {
        return explode_step();
    }

    poll_input();
    const std::uint32_t b = player_buttons();
    const std::int32_t old_x = player_x;
    if (player_x > 1 && (b & PAD_LEFT) != 0) player_x -= 1;
    if (player_x < CANNON_MAX_X && (b & PAD_RIGHT) != 0) player_x += 1;

    if ((b & PAD_FIRE) != 0) {
        // A press while a shot flies still sets the latch: the next shot needs a new press.
        if (fire_latch == 0) fire_shot(player_x + 6);
        fire_latch = 1;
    } else {
        fire_latch = 0;
    }

    if (player_x == old_x && respawn_timer <= 0) {
        return 0;
    }
    if (respawn_timer > 0) respawn_timer -= 1;
    push_fill(old_x, CANNON_Y, SPR_CANNON_W, SPR_CANNON_H, 0);
    if (respawn_timer % 2 == 0) {
        push_sprite(player_x, CANNON_Y, SPR_CANNON_W, SPR_CANNON_H, SPR_CANNON);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Shot
// ---------------------------------------------------------------------------------------------

int fire_shot(std::int32_t x) {
    if (shot.active == 1) {
        return 2;
    }
    shot.x = static_cast<std::int16_t>(x);
    // Started below the cannon's top so that its first move tests and draws it right above the
    // cannon, where the bottom row stands one descent before landing: no alien is out of reach.
    shot.y = SHOT_START_Y;
    shot.active = 1;
    start_sound(0, SND_SHOT);
    shots_fired += 1;
    return 0;
}

static std::int32_t move_shot() {
    std::int32_t points = 0;
    // A shot is never drawn at its start row, which reaches down into the cannon's barrel:
    // only a shot that has moved has a picture to erase.
    if (shot.y != SHOT_START_Y) push_fill(shot.x - 1, shot.y, SPR_SHOT_W, SPR_SHOT_H, 0);
    shot.y -= SHOT_STEP;

    // Every test is made on every move: a shot that breaks a block where an alien stands
    // hits both, and the alien's points count.
    if (bunker_hit_test(shot.x, shot.y) != 0) {
        shot.active = 0;
    }
    const int r = formation_hit_test(shot.x, shot.y);
    if (r != 0) {
        start_sound(1, SND_ALIEN_HIT);
        shot.active = 0;
        shot_cooldown = KILL_REST_FRAMES;
        points = (r >= 2 && r <= 4) ? ALIEN_POINTS[r] : 0;
    }
    if (saucer_hit_test(shot.x, shot.y) == 1) {
        start_sound(3, SND_SAUCER_HIT);
        shot.active = 0;
        points += static_cast<std::int32_t>(SAUCER_POINTS[shots_fired % 6]);
    }

    if (shot.y < SHOT_TOP_Y) {
        shot.active = 0;
    } else if (shot.active == 1) {
        push_sprite(shot.x - 1, shot.y, SPR_SHOT_W, SPR_SHOT_H, SPR_SHOT);
    }
    return points;
}

std::int32_t update_shots() {
    std::int32_t points = 0;
    // After a kill the shot rests: a shot fired now waits undrawn at its start row.
    if (shot_cooldown > 0) {
        shot_cooldown -= 1;
    } else if (shot.active == 1) {
        points = move_shot();
    }
    update_bombs();
    return points;
}
