// A frame meter put in front of SDL with LD_PRELOAD, so that the measured program is run
// unchanged. Every SDL_UpdateRect of the whole window is one frame shown. On SIGUSR1 the meter
// notes the wall clock and the process's CPU time (all threads) at the next frame, and again
// MIZL_METER_FRAMES frames later, and writes both spans to the file MIZL_METER_OUT:
//   frames <n> wall_ms <ms> cpu_ms <ms>
#include <SDL.h>
#include <dlfcn.h>
#include <signal.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

using UpdateRectFn = void (*)(SDL_Surface*, Sint32, Sint32, Uint32, Uint32);

volatile sig_atomic_t start_asked = 0;
bool measuring = false;
bool done = false;
long frames_left = 0;
long frames_wanted = 0;
double wall_start = 0;
double cpu_start = 0;

double clock_ms(clockid_t id) {
    timespec ts;
    clock_gettime(id, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void on_start(int) { start_asked = 1; }

__attribute__((constructor)) void install() {
    struct sigaction sa {};
    sa.sa_handler = on_start;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &sa, nullptr);
    const char* n = std::getenv("MIZL_METER_FRAMES");
    frames_wanted = n != nullptr ? std::strtol(n, nullptr, 10) : 1000;
}

void count_frame() {
    if (done) return;
    if (!measuring) {
        if (start_asked == 0) return;
        measuring = true;
        frames_left = frames_wanted;
        wall_start = clock_ms(CLOCK_MONOTONIC);
        cpu_start = clock_ms(CLOCK_PROCESS_CPUTIME_ID);
        return;
    }
    if (--frames_left > 0) return;
    const double wall = clock_ms(CLOCK_MONOTONIC) - wall_start;
    const double cpu = clock_ms(CLOCK_PROCESS_CPUTIME_ID) - cpu_start;
    done = true;
    const char* path = std::getenv("MIZL_METER_OUT");
    FILE* f = path != nullptr ? std::fopen(path, "w") : stderr;
    if (f == nullptr) return;
    std::fprintf(f, "frames %ld wall_ms %.3f cpu_ms %.3f\n", frames_wanted, wall, cpu);
    if (f != stderr) std::fclose(f);
}

}  // namespace

extern "C" void SDL_UpdateRect(SDL_Surface* screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    static UpdateRectFn real = reinterpret_cast<UpdateRectFn>(dlsym(RTLD_NEXT, "SDL_UpdateRect"));
    // The measured span runs from one frame's hand-over to the display to another's, so it
    // holds exactly frames_wanted whole frames.
    real(screen, x, y, w, h);
    if (x == 0 && y == 0 && w == 0 && h == 0) count_frame();
}
