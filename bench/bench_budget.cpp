// The frame budget: what each kind of frame costs of the 16 ms between two frames. Every
// benchmark reports share_of_16ms_% = its time per iteration as a share of FRAME_MS.
//   game frames (game_frame without its wait, painting the previous frame's orders included):
//     the full formation; 128 bombs and the saucer in flight; one alien left; the frame that
//     clears a wave, with the painting of its 480 (hd: 384) bunker blocks and the rest it queued;
//   the presenter painting the orders of a full-formation frame;
//   the mixer mixing one 2000-sample block with all four voices sounding.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <vector>

#include "build_profile.hpp"
#include "display/draw_queue.hpp"
#include "display/presenter.hpp"
#include "play/bombs.hpp"
#include "play/cannon.hpp"
#include "play/formation.hpp"
#include "play/game.hpp"
#include "play/saucer.hpp"
#include "sound/mixer.hpp"
#include "sound/sound_catalog.hpp"

namespace {

void report_budget(benchmark::State& state) {
    // Inverted iteration rate: seconds per iteration over the 16 ms frame, in percent.
    state.counters["share_of_16ms_%"] = benchmark::Counter(
        FRAME_MS / 1000.0 / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}


// A game frame whose 16 ms have already passed, so present_frame paints without waiting.
int frame_now() {
    last_present_ticks = SDL_GetTicks() - FRAME_MS;
    return game_frame();
}

void fill_bombs() {
    for (int i = 0; i < BOMB_SLOTS; ++i) {
        Bomb& b = bombs[i];
        if (b.kind != 0) continue;
        b.x = static_cast<std::int16_t>(formation_col_x(i * 7 % FORMATION_COLS));
        b.y = static_cast<std::int16_t>(formation_row_y(0) + 8 + (i * 53) % (BOMB_FLOOR_Y - formation_row_y(0) - 16));
        b.kind = static_cast<std::uint8_t>(1 + i % 2);
        b.frame = 0;
    }
}

void keep_saucer_flying() {
    if (saucer.saucer_travel <= 1 || saucer.saucer_explosion > 0) {
        saucer = SaucerState{SAUCER_RIGHTWARD_START_X, 0, SAUCER_PASS_STEPS, 0, 0, 16};
    }
}

enum Field { FULL, BOMBS_AND_SAUCER, ONE_LEFT };

void new_game(Field field) {
    game_start();
    respawn_timer = 1 << 30;  // shielded: bombs fall through, the game never loses a cannon
    if (field == ONE_LEFT) {
        for (int i = 1; i < FORMATION_SIZE; ++i) formation[i].kind = 0;
        formation_recount();
    }
    frame_now();  // the set-up's bunkers painted out of the way
}

void play(benchmark::State& state, Field field) {
    new_game(field);
    for (auto _ : state) {
        if (field == BOMBS_AND_SAUCER) {
            fill_bombs();
            keep_saucer_flying();
        }
        // A lone alien's descents end the game quickly; a full one's only after hours.
        if (frame_now() == 0 || count_live_aliens() == 0) {
            state.PauseTiming();
            new_game(field);
            state.ResumeTiming();
        }
    }
    report_budget(state);
}

void BM_BudgetFullFormation(benchmark::State& state) { play(state, FULL); }
void BM_Budget128BombsAndSaucer(benchmark::State& state) { play(state, BOMBS_AND_SAUCER); }
void BM_BudgetOneAlienLeft(benchmark::State& state) { play(state, ONE_LEFT); }

// The last alien's explosion ends in this frame: the wave is cleared, formation and bunkers are
// rebuilt, and what the frame queued (every bunker block among it) is painted.
void BM_BudgetWaveClear(benchmark::State& state) {
    new_game(FULL);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 1; i < FORMATION_SIZE; ++i) formation[i].kind = 0;
        formation_recount();
        step_index = 0;
        hit_slot = 0;
        explosion_ticks = 1;
        respawn_timer = 1 << 30;
        state.ResumeTiming();
        frame_now();
        flush_draws();
    }
    if (count_live_aliens() != FORMATION_SIZE) state.SkipWithError("the wave was not cleared");
    report_budget(state);
}

// The orders of one full-formation frame, pushed again and painted each iteration.
void BM_BudgetPaintFrameQueue(benchmark::State& state) {
    new_game(FULL);
    for (int i = 0; i < 200; ++i) frame_now();  // the formation fully on screen
    std::vector<DrawCommand> orders;
    frame_now();
    DrawCommand c;
    while (draw_queue_pop(&c)) orders.push_back(c);
    for (auto _ : state) {
        for (const DrawCommand& o : orders) {
            if (o.pixels != nullptr) {
                push_sprite(o.x, o.y, o.w, o.h, o.pixels);
            } else {
                push_fill(o.x, o.y, o.w, o.h, o.grey);
            }
        }
        flush_draws();
    }
    state.counters["orders"] = static_cast<double>(orders.size());
    report_budget(state);
}

// One block with all four voices sounding, on the main thread with no device open.
void BM_BudgetMixerBlock(benchmark::State& state) {
    sound_catalog_bind();
    const int sounds[VOICE_COUNT] = {SND_PLAYER_HIT, SND_GAME_START, SND_GAME_OVER, SND_SAUCER};
    for (int v = 0; v < VOICE_COUNT; ++v) start_sound(v, sounds[v]);
    for (auto _ : state) {
        for (SoundChannel& voice : channels) voice.remaining = voice.length;
        mix_next_block();
        benchmark::DoNotOptimize(mix_buffer);
    }
    for (int v = 0; v < VOICE_COUNT; ++v) stop_sound(v);
    report_budget(state);
}

}  // namespace

BENCHMARK(BM_BudgetFullFormation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Budget128BombsAndSaucer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BudgetOneAlienLeft)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BudgetWaveClear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BudgetPaintFrameQueue)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BudgetMixerBlock)->Unit(benchmark::kMicrosecond);
