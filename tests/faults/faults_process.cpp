// The real programs started as a user's desktop might start them: without a display, with a
// window system that refuses the window, without sound, and closed from outside. Each runs in
// a child process; its standard output and exit status are what is judged.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct EnvSetting {
    const char* name;
    const char* value;  // null: unset
};

struct Outcome {
    std::string out;
    int status;  // exit status, or -1 when the program did not end by itself in time
};

// Whether the process catches SIGTERM, as SDL makes it do when its video starts (sdl12-compat
// puts the default action back for a moment and then catches it again).
bool catches_sigterm(pid_t pid) {
    std::FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (status == nullptr) return false;
    char line[256];
    unsigned long long caught = 0;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "SigCgt:", 7) == 0) caught = std::strtoull(line + 7, nullptr, 16);
    }
    std::fclose(status);
    return (caught & (1ULL << (SIGTERM - 1))) != 0;
}

// Whether the program's main thread sleeps in SDL_Delay: the wait for the next frame in the
// main cycle, which nothing before it does. By then start-up is over; a quit event that came
// earlier could be lost, for SDL 1.2 empties its queue when the game sets which events it
// ignores.
bool in_frame_wait(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/syscall";
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr) return false;
    long number = -1;
    if (std::fscanf(f, "%ld", &number) != 1) number = -1;
    std::fclose(f);
    return number == SYS_clock_nanosleep || number == SYS_nanosleep;
}

// Runs `path` with the test's environment changed by `env`. With `close_request` it is sent
// SIGTERM once SDL catches it and the program waits for its first frame, which SDL turns into
// the same quit event as a click on the window's close box. A program still running 60 s after
// the start is killed; that bound is only for a program that hangs. MIZL_FAULTS_PROGRAM, when set, stands in for the
// real program (another build of it, to show that a test catches a fault).
Outcome run(const char* path, const std::vector<EnvSetting>& env, bool close_request = false) {
    int pipe_fd[2];
    if (pipe(pipe_fd) != 0) return {"", -1};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipe_fd[1], STDOUT_FILENO);
        close(pipe_fd[0]);
        close(pipe_fd[1]);
        for (const EnvSetting& e : env) {
            if (e.value != nullptr) {
                setenv(e.name, e.value, 1);
            } else {
                unsetenv(e.name);
            }
        }
        const char* other = std::getenv("MIZL_FAULTS_PROGRAM");
        if (other != nullptr && std::strcmp(path, MIZL_PROGRAM_PATH) == 0) path = other;
        execl(path, path, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipe_fd[1]);

    const auto start = std::chrono::steady_clock::now();
    auto ms_since_start = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start)
            .count();
    };
    Outcome result{"", -1};
    bool termed = false;
    bool killed = false;
    int wstatus = 0;
    for (;;) {
        pollfd p{pipe_fd[0], POLLIN, 0};
        if (poll(&p, 1, 20) > 0) {
            char buf[4096];
            const ssize_t n = read(pipe_fd[0], buf, sizeof buf);
            if (n > 0) result.out.append(buf, static_cast<std::size_t>(n));
        }
        if (waitpid(pid, &wstatus, WNOHANG) == pid) break;
        if (!termed && close_request && catches_sigterm(pid) && in_frame_wait(pid)) {
            kill(pid, SIGTERM);
            termed = true;
        }
        if (!killed && ms_since_start() > 60000) {
            kill(pid, SIGKILL);
            killed = true;
        }
    }
    char buf[4096];
    ssize_t n;
    while ((n = read(pipe_fd[0], buf, sizeof buf)) > 0) result.out.append(buf, static_cast<std::size_t>(n));
    close(pipe_fd[0]);
    if (!killed && WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
    return result;
}

// The two SDL 1.2 libraries the program meets on Debian: the classic one, and sdl12-compat on
// SDL2, chosen through LD_LIBRARY_PATH on the same binary.
struct Library {
    const char* name;
    const char* path;  // for LD_LIBRARY_PATH; null: the classic library
};

const Library LIBRARIES[] = {{"Sdl12", nullptr}, {"Sdl12Compat", MIZL_SDL12_COMPAT_DIR}};

void PrintTo(const Library& lib, std::ostream* os) { *os << lib.name; }

bool available(const Library& lib) { return lib.path == nullptr || lib.path[0] != '\0'; }

// On sdl12-compat a start that fails part way leaves allocations of SDL2's and D-Bus's that
// they never give back; a build with the sanitizers is told of them (lsan.supp) there only.
std::vector<EnvSetting> on(const Library& lib, std::vector<EnvSetting> env) {
    env.push_back({"LD_LIBRARY_PATH", lib.path});
    if (lib.path != nullptr) env.push_back({"LSAN_OPTIONS", "suppressions=" MIZL_LSAN_SUPPRESSIONS});
    return env;
}

struct StartFault {
    const char* name;
    const char* program;
    std::vector<EnvSetting> env;
    const char* message;
};

void PrintTo(const StartFault& c, std::ostream* os) { *os << c.name; }

class StartUp : public ::testing::TestWithParam<std::tuple<Library, StartFault>> {};

// The exit status of -1 reads 255 to the shell. The line is all the program writes: no text
// driver is ever started on its own, so nothing comes before it.
TEST_P(StartUp, FailsWithItsOneLineAndStatus255) {
    const auto& [lib, c] = GetParam();
    if (!available(lib)) GTEST_SKIP() << "sdl12-compat is not installed";
    const Outcome o = run(c.program, on(lib, c.env));
    EXPECT_EQ(o.out, c.message);
    EXPECT_EQ(o.status, 255);
}

// Sound goes to the disk driver writing nowhere, wherever the sound is not the point.
const EnvSetting NO_SOUND_OUT[] = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", "/dev/null"}};

INSTANTIATE_TEST_SUITE_P(
    Faults, StartUp,
    ::testing::Combine(
        ::testing::ValuesIn(LIBRARIES),
        ::testing::Values(
            // With no display and no driver named, no driver that shows a picture starts; the
            // ones SDL would fall back on by itself (text art in the terminal, SDL2's
            // offscreen) are never tried. An empty name is no name.
            StartFault{"NoDisplayAndNoDriverNamed", MIZL_PROGRAM_PATH,
                       {{"SDL_VIDEODRIVER", nullptr}, {"DISPLAY", nullptr},
                        {"WAYLAND_DISPLAY", nullptr}, NO_SOUND_OUT[0], NO_SOUND_OUT[1]},
                       "SDL initialize error.\n"},
            StartFault{"NoDisplayAndAnEmptyDriverName", MIZL_PROGRAM_PATH,
                       {{"SDL_VIDEODRIVER", ""}, {"DISPLAY", nullptr},
                        {"WAYLAND_DISPLAY", nullptr}, NO_SOUND_OUT[0], NO_SOUND_OUT[1]},
                       "SDL initialize error.\n"},
            StartFault{"NoDisplay", MIZL_PROGRAM_PATH,
                       {{"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", nullptr}, NO_SOUND_OUT[0],
                        NO_SOUND_OUT[1]},
                       "SDL initialize error.\n"},
            StartFault{"DisplayNobodyServes", MIZL_PROGRAM_PATH,
                       {{"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", ":4999"}, NO_SOUND_OUT[0],
                        NO_SOUND_OUT[1]},
                       "SDL initialize error.\n"},
            StartFault{"NoSuchVideoDriver", MIZL_PROGRAM_PATH,
                       {{"SDL_VIDEODRIVER", "no-such-video-driver"}, NO_SOUND_OUT[0],
                        NO_SOUND_OUT[1]},
                       "SDL initialize error.\n"},
            StartFault{"VideoModeRefused", MIZL_NO_VIDEO_MODE_PATH,
                       {{"SDL_VIDEODRIVER", "dummy"}, NO_SOUND_OUT[0], NO_SOUND_OUT[1]},
                       "SDL video mode error.\n"})),
    [](const ::testing::TestParamInfo<std::tuple<Library, StartFault>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

class Silent : public ::testing::TestWithParam<Library> {};

// The logo reads input from its 62nd frame; a request sent on its first waits in SDL's queue
// until then. The dummy sound driver is the usual way to silence an SDL game; on sdl12-compat
// its SDL2 broke the heap with the game's sound (an abort, status 134, at the quit).
TEST_P(Silent, OnTheDummySoundDriverACloseRequestOnTheLogoEndsTheProgramWithStatus0) {
    const Library& lib = GetParam();
    if (!available(lib)) GTEST_SKIP() << "sdl12-compat is not installed";
    const Outcome o = run(MIZL_PROGRAM_PATH,
                          on(lib, {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}}),
                          true);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.status, 0);
}

// A sound setting that names a driver nobody has: the game starts all the same, silent, and
// ends with status 0 on a close request.
TEST_P(Silent, WithoutAnAudioDeviceTheProgramRunsAndQuitsNormally) {
    const Library& lib = GetParam();
    if (!available(lib)) GTEST_SKIP() << "sdl12-compat is not installed";
    const Outcome o = run(MIZL_PROGRAM_PATH,
                          on(lib, {{"SDL_VIDEODRIVER", "dummy"},
                                   {"SDL_AUDIODRIVER", "no-such-audio-driver"}}),
                          true);
    EXPECT_EQ(o.out, "") << "nothing is reported about the missing sound";
    EXPECT_EQ(o.status, 0);
}

class ShutDown : public ::testing::TestWithParam<Library> {};

// The sound is closed first, while the window still stands and nothing else of SDL has gone,
// then the joysticks and the window's surface, and SDL is shut down last.
TEST_P(ShutDown, ClosesTheSoundThenTheJoysticksThenTheWindowThenSdl) {
    const Library& lib = GetParam();
    if (!available(lib)) GTEST_SKIP() << "sdl12-compat is not installed";
    const Outcome o = run(MIZL_SHUT_DOWN_LOG_PATH,
                          on(lib, {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}}),
                          true);
    EXPECT_EQ(o.out, "SDL_CloseAudio\nSDL_JoystickClose\nSDL_FreeSurface\nSDL_Quit\n");
    EXPECT_EQ(o.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, ShutDown, ::testing::ValuesIn(LIBRARIES),
                         [](const ::testing::TestParamInfo<Library>& info) {
                             return std::string(info.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(Faults, Silent, ::testing::ValuesIn(LIBRARIES),
                         [](const ::testing::TestParamInfo<Library>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
