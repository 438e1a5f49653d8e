// Mixing one 2000-sample block with all four voices sounding; the device plays a block in 250 ms.
#include <benchmark/benchmark.h>

#include "sound/mixer.hpp"
#include "sound/sound_catalog.hpp"

static void BM_MixBlockFourVoices(benchmark::State& state) {
    sound_catalog_bind();
    for (auto _ : state) {
        // The longest recordings, so every voice sounds through the whole block.
        start_sound(0, SND_PLAYER_HIT);
        start_sound(1, SND_GAME_START);
        start_sound(2, SND_GAME_OVER);
        start_sound(3, SND_SAUCER);
        mix_next_block();
        benchmark::DoNotOptimize(mix_buffer[ready_selector][MIX_BLOCK - 1]);
    }
    for (int voice = 0; voice < VOICE_COUNT; ++voice) stop_sound(voice);
}
BENCHMARK(BM_MixBlockFourVoices);
