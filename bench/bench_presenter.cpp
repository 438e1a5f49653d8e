// Painting a frame's worth of queued commands into the window surface.
#include <benchmark/benchmark.h>

#include "display/draw_queue.hpp"
#include "display/presenter.hpp"
#include "display/sprites.hpp"

static void BM_FlushTypicalFrame(benchmark::State& state) {
    // About what a game frame queues: an erase and a sprite per formation step, plus extras.
    for (auto _ : state) {
        for (int i = 0; i < 160; ++i) {
            push_fill(static_cast<std::int16_t>(16 + 12 * i), 400, 12, 8, 0);
            push_sprite(static_cast<std::int16_t>(20 + 12 * i), 400, 12, 8, SPR_ALIEN1_A);
        }
        flush_draws();
    }
}
BENCHMARK(BM_FlushTypicalFrame);
