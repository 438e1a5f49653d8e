// One whole game frame, game_frame, without its wait: painting the last frame's orders into the
// window surface, the cannon, the shot and 128 falling bombs, the formation's ticks and the
// flying saucer. Once with the whole wave and once with one alien left.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include "build_profile.hpp"
#include "display/presenter.hpp"
#include "play/bombs.hpp"
#include "play/cannon.hpp"
#include "play/formation.hpp"
#include "play/game.hpp"
#include "play/saucer.hpp"

// Bombs spread over the field's width and height, clear of the cannon row.
static void arm_bombs() {
    for (int i = 0; i < BOMB_SLOTS; ++i) {
        Bomb& b = bombs[i];
        if (b.kind != 0) continue;
        b.x = static_cast<std::int16_t>(40 + (i * 37) % (SCREEN_W - 200));
        b.y = static_cast<std::int16_t>(120 + (i * 53) % (CANNON_Y - 200));
        b.kind = static_cast<std::uint8_t>(1 + i % 2);
        b.frame = 0;
    }
}

static void keep_saucer_flying() {
    if (saucer.saucer_travel <= 1 || saucer.saucer_explosion > 0) {
        saucer = SaucerState{SAUCER_RIGHTWARD_START_X + 1, 0, SAUCER_PASS_STEPS - 1, 0, 0, 16};
    }
}

static void new_game(bool one_left) {
    game_start();
    if (one_left) {
        for (int i = 1; i < FORMATION_SIZE; ++i) formation[i].kind = 0;
        formation_recount();
    }
    respawn_timer = 1 << 30;  // shielded for good: bombs fall through to the floor
    arm_bombs();
    keep_saucer_flying();
}

static void run_frames(benchmark::State& state, bool one_left) {
    new_game(one_left);
    game_frame();  // paints the set-up's bunkers out of the way
    for (auto _ : state) {
        arm_bombs();
        keep_saucer_flying();
        last_present_ticks = SDL_GetTicks() - FRAME_MS;  // the frame's time is already up
        if (game_frame() == 0 || formation[0].y >= LANDING_Y - 16) {
            state.PauseTiming();
            new_game(one_left);
            state.ResumeTiming();
        }
    }
}

static void BM_GameFrameFullWave(benchmark::State& state) { run_frames(state, false); }
static void BM_GameFrameOneAlienLeft(benchmark::State& state) { run_frames(state, true); }

BENCHMARK(BM_GameFrameFullWave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFrameOneAlienLeft)->Unit(benchmark::kMicrosecond);
