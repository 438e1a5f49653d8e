// The real programs started as a user's desktop might start them: without a display, with a
// window system that refuses the window, without sound, and closed from outside. Each runs in
// a child process; its standard output and exit status are what is judged.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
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

// Runs `path` with the test's environment changed by `env`. With `term_after_ms` >= 0 it is
// sent SIGTERM then, which SDL turns into the same quit event as a click on the window's close
// box. A program still running 20 s after the start is killed.
Outcome run(const char* path, const std::vector<EnvSetting>& env, int term_after_ms = -1) {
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
        if (!termed && term_after_ms >= 0 && ms_since_start() >= term_after_ms) {
            kill(pid, SIGTERM);
            termed = true;
        }
        if (!killed && ms_since_start() > 20000) {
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

struct StartFault {
    const char* name;
    const char* program;
    std::vector<EnvSetting> env;
    const char* message;
};

void PrintTo(const StartFault& c, std::ostream* os) { *os << c.name; }

class StartUp : public ::testing::TestWithParam<StartFault> {};

// The exit status of -1 reads 255 to the shell.
TEST_P(StartUp, FailsWithItsOneLineAndStatus255) {
    const StartFault& c = GetParam();
    const Outcome o = run(c.program, c.env);
    EXPECT_EQ(o.out, c.message);
    EXPECT_EQ(o.status, 255);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StartUp,
    ::testing::Values(
        // Debian's SDL falls back to a text-terminal driver when no driver is named and there is
        // no display, so the X11 driver is named, as on a desktop.
        StartFault{"NoDisplay", MIZL_PROGRAM_PATH,
                   {{"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", nullptr}},
                   "SDL initialize error.\n"},
        StartFault{"DisplayNobodyServes", MIZL_PROGRAM_PATH,
                   {{"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", ":4999"}},
                   "SDL initialize error.\n"},
        StartFault{"NoSuchVideoDriver", MIZL_PROGRAM_PATH,
                   {{"SDL_VIDEODRIVER", "no-such-video-driver"}},
                   "SDL initialize error.\n"},
        StartFault{"VideoModeRefused", MIZL_NO_VIDEO_MODE_PATH,
                   {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}},
                   "SDL video mode error.\n"}),
    [](const ::testing::TestParamInfo<StartFault>& info) { return std::string(info.param.name); });

// The logo reads input from its 62nd frame, about a second in; a request sent before waits.
TEST(Faults, CloseRequestOnTheLogoEndsTheProgramWithStatus0) {
    const Outcome o = run(MIZL_PROGRAM_PATH,
                          {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}}, 300);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.status, 0);
}

TEST(Faults, WithoutAnAudioDeviceTheProgramRunsAndQuitsNormally) {
    const Outcome o = run(MIZL_PROGRAM_PATH,
                          {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "no-such-audio-driver"}},
                          1500);
    EXPECT_EQ(o.out, "") << "nothing is reported about the missing sound";
    EXPECT_EQ(o.status, 0);
}

}  // namespace
