// One game frame's formation ticks (ALIEN_STEPS_PER_FRAME of them), with the whole wave and
// with one alien left. A lone alien ends a sweep on every tick, so its frame runs the end-of-
// sweep edge test and the walk's wrap-around search on every tick, and releases a bomb about
// every 17 steps.
#include <benchmark/benchmark.h>

#include "build_profile.hpp"
#include "display/draw_queue.hpp"
#include "play/bombs.hpp"
#include "play/bunkers.hpp"
#include "play/formation.hpp"

static void empty_draw_queue() {
    draw_queue.read_index = draw_queue.write_index;
    draw_queue.pending = 0;
}

static void new_wave(bool one_left) {
    for (Bomb& b : bombs) b.kind = 0;
    bunkers_reset();
    formation_reset();
    if (one_left) {
        for (int i = 1; i < FORMATION_SIZE; ++i) formation[i].kind = 0;
        formation_recount();
    }
    empty_draw_queue();
}

static void run_frames(benchmark::State& state, bool one_left) {
    new_wave(one_left);
    for (auto _ : state) {
        for (int i = 0; i < ALIEN_STEPS_PER_FRAME; ++i) {
            if (formation_tick() == 1) {
                state.PauseTiming();
                new_wave(one_left);
                state.ResumeTiming();
                break;
            }
        }
        empty_draw_queue();
    }
    state.counters["ticks_per_frame"] = ALIEN_STEPS_PER_FRAME;
}

static void BM_FormationFrameFullWave(benchmark::State& state) { run_frames(state, false); }
static void BM_FormationFrameOneAlienLeft(benchmark::State& state) { run_frames(state, true); }

BENCHMARK(BM_FormationFrameFullWave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FormationFrameOneAlienLeft)->Unit(benchmark::kMicrosecond);

// The end-of-sweep edge test over a whole wave: the one tick of a full wave's sweep that walks
// every slot, run once per sweep.
static void BM_EdgeTestFullWave(benchmark::State& state) {
    new_wave(false);
    for (auto _ : state) {
        formation_dir = 0;
        formation_edge_test();
        benchmark::DoNotOptimize(formation_dir);
    }
}
BENCHMARK(BM_EdgeTestFullWave)->Unit(benchmark::kMicrosecond);
