/*
 * Brings the game's global play state to an empty field, and helps tests build on it and inspect
 * the outcome. A test calls clear_field first, places aliens or holds keys, runs the game's code,
 * then checks the voices or a list of draw commands. The state is shared by all tests in a
 * program, so what one leaves behind lasts until it is cleared.
 */
#include "support/play_fixture.hpp"

#include "play/bombs.hpp"
#include "play/bunkers.hpp"
#include "play/cannon.hpp"
#include "play/formation.hpp"
#include "play/saucer.hpp"
#include "sound/mixer.hpp"
#include "sound/sound_catalog.hpp"
#include "support/test_support.hpp"

void clear_field() {
    for (Alien& a : formation) a.kind = 0;
    formation_recount();
    step_index = STEP_NONE;
    explosion_ticks = 0;
    for (BunkerBlock& b : bunker_blocks) b.alive = 0;
    for (Bomb& b : bombs) b.kind = 0;
    saucer = SaucerState{SAUCER_PARKED_X, 1 << 30, 0, 0, 0, 16};
    shot = Shot{0, 0, 0};
    shot_cooldown = 0;
    shots_fired = 0;
    player_x = 100;
    respawn_timer = 0;
    player_explosion_timer = 0;
    release_all_input();
    fire_latch = 0;
    discard_queue();
    clear_voices();
}

void clear_voices() {
    sound_catalog_bind();
    for (int v = 0; v < VOICE_COUNT; ++v) {
        stop_sound(v);
        // With the pointer gone too, voice_started has no earlier sound to match.
        channels[v].data = nullptr;
    }
}

bool voice_started(int voice, int sound) {
    // The pointer alone would also match a sound with nothing left to play.
    return channels[voice].data == sound_table[sound].samples && channels[voice].remaining > 0;
}

void place_alien(int slot, int x, int y, int kind) {
    formation[slot].x = static_cast<std::int16_t>(x);
    formation[slot].y = static_cast<std::int16_t>(y);
    formation[slot].kind = static_cast<std::int8_t>(kind);
    formation_recount();
    // Only an unset index is filled in: with slot 12 placed first, placing slot 3 later does not
    // move it here.
    if (step_index == STEP_NONE) step_index = slot;
}

int count_sprites(const std::vector<DrawCommand>& queue, const std::uint8_t* pixels) {
    int n = 0;
    // Sprites are matched by the address of their pixels, not by content.
    for (const DrawCommand& c : queue) n += c.pixels == pixels ? 1 : 0;
    return n;
}

bool has_sprite(const std::vector<DrawCommand>& queue, const std::uint8_t* pixels, int x, int y) {
    for (const DrawCommand& c : queue) {
        if (c.pixels == pixels && c.x == x && c.y == y) return true;
    }
    return false;
}

bool has_fill(const std::vector<DrawCommand>& queue, int x, int y, int w, int h) {
    for (const DrawCommand& c : queue) {
        // A command without pixels is a fill. The rectangle must match exactly, so two fills that
        // cover it together do not count.
        if (c.pixels == nullptr && c.grey == 0 && c.x == x && c.y == y && c.w == w && c.h == h) {
            return true;
        }
    }
    return false;
}

void hold_key(int sym) { push_key(sym, true); }
void release_key(int sym) { push_key(sym, false); }
