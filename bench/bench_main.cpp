// The benchmarks run the real game code in the real SDL 1.2 window of the dummy video driver.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "display/presenter.hpp"
#include "display/video_start.hpp"

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (video_init() != 0) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
