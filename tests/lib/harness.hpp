// The outside of the game, as a player meets it: a private X server, the real program started
// in it, real key and pointer events through xdotool, screenshots read back as pixels, and
// the sound stream that SDL's disk driver writes. The end-to-end and sound-server suites share
// it, with its launch and its waits; each compiles it with its own profile's MIZL_PROGRAM.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using EnvList = std::vector<std::pair<std::string, std::string>>;

// ---------------------------------------------------------------------------------------------
// Processes
// ---------------------------------------------------------------------------------------------

// In a child after fork: runs the program with exactly this environment; never returns (status
// 127 when the program cannot be run).
[[noreturn]] void exec_program(const std::vector<std::string>& argv,
                               const std::vector<std::string>& env);

// The current environment with the named variables replaced (an empty value removes one).
std::vector<std::string> environment_with(const EnvList& set);

// Starts `argv` with exactly `env`; its standard output and error are appended to these files
// (null: /dev/null; the same path twice: one log of both). Standard input is /dev/null and no
// descriptor but `keep_fd` is passed on. The child dies with the test.
pid_t spawn_process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const char* out_path, const char* err_path, int keep_fd = -1);

// spawn_process with the current environment changed by `set` and one log of both outputs.
pid_t spawn_logged(const std::vector<std::string>& argv, const EnvList& set,
                   const std::string& log_path);

// Waits at most `timeout_s` for the child `pid` to end: its exit status, -1 when it outlived
// the wait, -2 when a signal ended it.
int child_wait_exit(pid_t pid, double timeout_s);

std::string read_file(const std::string& path);
// The last 2000 characters of a log, for a failure's message.
std::string tail_of(const std::string& path);

// ---------------------------------------------------------------------------------------------
// X server
// ---------------------------------------------------------------------------------------------

// Starts Xvfb on a display number it picks itself and points DISPLAY at it for every child.
bool xserver_start(int width, int height, std::string* error);
void xserver_stop();

// A second Xvfb of one's own, to be taken away under a running program: its process and its
// display name (":N"). The harness keeps no connection to it.
struct PrivateX {
    pid_t pid = -1;
    std::string display;
};
bool private_xserver_start(int width, int height, PrivateX* x);
void private_xserver_kill(PrivateX* x);  // SIGKILL, as a crashed server goes

// Whether a process has mapped a window on `display` (xdotool's search by _NET_WM_PID).
bool wait_for_window_on(const std::string& display, pid_t pid, double timeout_s);

// ---------------------------------------------------------------------------------------------
// A Wayland compositor
// ---------------------------------------------------------------------------------------------

// weston nested in the X server, its output one X window of width x height, listening on the
// socket `socket` in a runtime folder of its own (`runtime_dir`, removed by weston_kill).
struct Weston {
    pid_t pid = -1;
    std::string runtime_dir;
    std::string socket = "wayland-mizl";
    unsigned long window = 0;
};
bool weston_start(int width, int height, Weston* weston);
// Ends it with `signal` and waits for it; no-op once it has gone.
void weston_kill(Weston* weston, int signal);

// ---------------------------------------------------------------------------------------------
// The game
// ---------------------------------------------------------------------------------------------

struct GameRun {
    pid_t pid = -1;
    std::string dir;          // a fresh folder for this run's files
    std::string stdout_path;  // what the program printed
    std::string stderr_path;  // what the program and its libraries wrote to standard error
    std::string audio_path;   // the disk driver's sound stream
    unsigned long window = 0;
    double cpu_s = 0;  // the processor time it used in all, once it has ended
    int signal = 0;    // the signal that ended it, if one did
};

// Starts the program under test with the x11 video and disk sound drivers; `env` replaces
// these or any other variables (an empty value removes one). The SDL library it loads
// follows MIZL_E2E_SDL_LIBRARY_PATH when that is set.
bool game_launch(GameRun* run, const EnvList& env = {});

struct Shot;
// game_launch, then waits until the program's window shows `seen` (at most `timeout_s`), gives
// it the keyboard and puts the pointer inside it: the start of every run that is played. On
// failure `error` says what was missing; the last screenshot is kept in the run's folder.
bool game_start_showing(GameRun* run, const EnvList& env, const char* program_name,
                        const std::function<bool(const Shot&)>& seen, double timeout_s,
                        Shot* last, std::string* error);

// Waits for the process to end: its exit status, or -1 when it outlived `timeout_s`, or -2
// when a signal ended it. The processor time it used goes to `cpu_s`, the signal to `signal`.
int game_wait_exit(GameRun* run, double timeout_s);

// The processor time the running process has used so far, all its threads, in seconds.
double game_cpu_s(const GameRun& run);

// Ends the process if it still runs and removes its folder.
void game_cleanup(GameRun* run);

// The path of the libSDL that the running program mapped, or "".
std::string game_sdl_library(const GameRun& run);

// Suspends and resumes the process, so that events pile up unread in its X connection.
void game_pause(const GameRun& run);
void game_resume(const GameRun& run);

// ---------------------------------------------------------------------------------------------
// Windows
// ---------------------------------------------------------------------------------------------

// The top-level window of the run's program once it is mapped (0 after the time-out). A
// window of an earlier run that the X server has not yet taken down has the same name, so the
// window must also carry the run's process id (_NET_WM_PID, which both SDL 1.2 libraries set).
unsigned long wait_for_window(const GameRun& run, const char* program_name, double timeout_s);
bool window_size(unsigned long window, int* w, int* h);

// Gives the window the keyboard, as a window manager does with a new window.
void focus_window(unsigned long window);

// The game's picture as a part of a larger window, a nested compositor's output: from now on
// every shot and strip of `window` is of the w x h rectangle at (x, y) in it, numbered in the
// game's own coordinates. A window never named here is shot whole.
void show_game_at(unsigned long window, int x, int y, int w, int h);

// What a window manager sends when the user closes the window: WM_PROTOCOLS/WM_DELETE_WINDOW.
bool send_window_close(unsigned long window);

// ---------------------------------------------------------------------------------------------
// Screenshots
// ---------------------------------------------------------------------------------------------

struct Shot {
    int w = 0;
    int h = 0;
    int top = 0;                    // the window row of the first row held
    std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, row-major, from row `top` down

    // The grey level at (x, y), or -1 when the pixel is not grey or lies outside the shot.
    int grey(int x, int y) const;
};

// xwd of the window, through ImageMagick into a PPM that is parsed here.
bool take_shot(unsigned long window, Shot* shot);

// Rows y .. y + h - 1 of the window straight from the X server (XGetImage): fast enough to
// follow the cannon while a key is held. The shot's rows are numbered from the window's top;
// a pixel outside the strip reads as none (-1).
bool take_strip(unsigned long window, int y, int h, Shot* shot);
// The same of the window that process `pid` has mapped on another X server, through a
// connection of its own that is closed again before this returns.
bool take_strip_on(const std::string& display, pid_t pid, int y, int h, Shot* shot);

// Writes the shot as a PPM, for a person to look at after a failure.
void save_shot(const Shot& shot, const std::string& path);

// The w x h grey picture at (x, y), exactly; `skip` leaves a rectangle of it unchecked.
struct Rect {
    int x, y, w, h;
    bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};
bool shows_picture(const Shot& s, int x, int y, int w, int h, const std::uint8_t* pixels,
                   const Rect* skip = nullptr);
bool shows_text(const Shot& s, int x, int y, const char* text);
bool shows_fill(const Shot& s, const Rect& r, int grey);
// Every pixel outside the rectangles is black.
bool black_outside(const Shot& s, const std::vector<Rect>& drawn, std::string* where = nullptr);

// Asks `done` again and again until it holds (true) or the time-out passes (false).
bool wait_until(double timeout_s, const std::function<bool()>& done);

// Takes screenshots until `seen` holds for one (true) or the time-out passes (false).
bool wait_for_shot(unsigned long window, double timeout_s,
                   const std::function<bool(const Shot&)>& seen, Shot* last = nullptr);

// ---------------------------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------------------------

bool xdo(const std::string& args);  // runs xdotool with these arguments
void key_down(const char* key);
void key_up(const char* key);
void key_tap(const char* key);
void release_keys();

// A player mashing keys: Z and Right held, X and C tapped `taps` times each with no delay,
// Right and Z let go; 4 * taps + 4 key events in one xdotool run. With `release_z_first` a Z
// already held is let go before the storm starts.
void key_storm(int taps, bool release_z_first = false);

// `moves` pointer motions inside the rectangle of the window, as fast as xdotool sends them.
void mouse_burst(unsigned long window, int moves, const Rect& inside);
void mouse_to(unsigned long window, int x, int y);

// ---------------------------------------------------------------------------------------------
// Sound
// ---------------------------------------------------------------------------------------------

long file_size(const std::string& path);

// The disk driver's stream brought to the game's own format, unsigned 8-bit mono at 8000
// samples a second. Classic SDL 1.2 writes exactly that; sdl12-compat hands the game's U8
// stream to SDL2, whose disk device writes signed 16-bit stereo at 44100, which is taken
// back here sample by nearest sample from the left channel. `exact` tells which it was.
std::vector<std::uint8_t> decode_stream(const std::string& bytes, bool* exact);
// How many of the decoded samples the first `bytes` bytes of the stream give.
long decoded_length(long bytes, bool exact);

// Pearson's correlation of two runs of n samples; 0 when either is flat.
double correlation(const std::uint8_t* a, const std::uint8_t* b, int n);

// The first offset at or after `from` where the sound runs through the stream, or -1. An
// exact stream must match at least `share` of the samples exactly, so that other voices may
// mix into the rest; a resampled one must follow the sound's shape (correlation 0.8).
long find_sound(const std::vector<std::uint8_t>& stream, bool exact, long from,
                const std::uint8_t* samples, int count, double share);
