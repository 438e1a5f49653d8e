// The work the lost-display watch adds to every frame on Wayland: one look at a live
// connection to the compositor (a socket pair stands in for it), with events waiting unread.
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include "display/lost_display.hpp"

static void BM_WatchALiveConnection(benchmark::State& state) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0 || write(ends[1], "event", 5) != 5) {
        state.SkipWithError("no socket pair");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(connection_hung_up(ends[0]));
    }
    close(ends[0]);
    close(ends[1]);
}
BENCHMARK(BM_WatchALiveConnection);
