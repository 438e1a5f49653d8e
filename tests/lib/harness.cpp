/*
 * Drives the real game from outside: it starts child processes, sends them input, and reads back
 * what they draw and play. xserver_start has to come first, since it sets DISPLAY for the children
 * and opens the connection in xdisplay that the window and screenshot calls use. A run then goes
 * from game_launch or game_start_showing, which fill a GameRun, through xdotool input and pixel
 * checks on a Shot, to game_wait_exit and game_cleanup. The sound half works on the recorded
 * stream alone: decode_stream brings it to 8-bit samples and find_sound looks for a known sound in
 * them. The waits poll against a steady-clock deadline.
 */
#include "harness.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "display/sprites.hpp"

extern char** environ;

// The pointer arrays borrow the strings of argv and env, which stay alive until exec replaces the
// process image. argv must hold at least the program name, because args[0] is what gets run.
void exec_program(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    execvpe(args[0], args.data(), envp.data());
    // _exit skips the exit handlers and stdio buffers copied from the parent by fork; a plain exit
    // could write the parent's pending output a second time.
    _exit(127);
}

namespace {

// The shared server's process and the harness's one lasting connection to it; -1 and null mean not
// started or already stopped.
pid_t xvfb_pid = -1;
Display* xdisplay = nullptr;

double now_s() {
    using namespace std::chrono;
    // The steady clock does not jump when the wall clock is set, so the deadlines built from it
    // stay right. The value has meaning only as a difference.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A short pause between two looks at something we wait for; never a measure of the game.
void breathe() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

}  // namespace

// The current environment with the named variables replaced (an empty value removes one).
std::vector<std::string> environment_with(const std::vector<std::pair<std::string, std::string>>& set) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // Cuts at the first '=', so a value may itself contain '='. The whole name is compared:
        // setting DISPLAY leaves an entry such as DISPLAY_X alone.
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& s : set) replaced = replaced || s.first == name;
        if (!replaced) env.push_back(entry);
    }
    // The new entries go in after the inherited ones of the same name were dropped, so a variable
    // is not listed twice by the replacement. An empty value is dropped above and not added here,
    // which is how a variable gets removed.
    for (const auto& s : set) {
        if (!s.second.empty()) env.push_back(s.first + "=" + s.second);
    }
    return env;
}

// Returns the child's pid at once, or -1 when fork fails. A program that cannot be run still
// yields a valid pid and shows up later as exit status 127. The death signal set in the child is
// tied to the thread that called fork, so spawn from a thread that lives as long as the child
// should.
pid_t spawn_process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const char* out_path, const char* err_path, int keep_fd) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // Whatever ends the harness ends its X server, its sound servers and its games too.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) dup2(devnull, 0);
    // A null path falls back to /dev/null. Logs are opened for appending, so what an earlier
    // process wrote to the same file is kept.
    const auto log = [devnull](const char* path) {
        return path != nullptr ? open(path, O_WRONLY | O_CREAT | O_APPEND, 0644) : devnull;
    };
    const int out = log(out_path);
    const bool one_log =
        out_path != nullptr && err_path != nullptr && std::strcmp(out_path, err_path) == 0;
    // With one log, both outputs share a single open file, so lines from standard output and
    // standard error land in the order they are written.
    const int err = one_log ? out : log(err_path);
    if (out >= 0) dup2(out, 1);
    if (err >= 0) dup2(err, 2);
    // Runs after the dup2 calls, because by then 0, 1 and 2 hold their own copies and the
    // originals can go. Without this the child would inherit pipes and X connections of the
    // harness and hold them open. The default keep_fd of -1 matches no descriptor.
    for (int fd = 3; fd < 1024; ++fd) {
        if (fd != keep_fd) close(fd);
    }
    exec_program(argv, env);
}

pid_t spawn_logged(const std::vector<std::string>& argv, const EnvList& set,
                   const std::string& log_path) {
    return spawn_process(argv, environment_with(set), log_path.c_str(), log_path.c_str());
}

// Polls with WNOHANG so that the time-out can be kept. Success reaps the child, after which its
// pid must not be waited for or signalled again. After -1 the child is still there and the caller
// has to deal with it.
int child_wait_exit(pid_t pid, double timeout_s) {
    const double deadline = now_s() + timeout_s;
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        }
        if (now_s() > deadline) return -1;
        breathe();
    }
}

// ---------------------------------------------------------------------------------------------
// X server
// ---------------------------------------------------------------------------------------------

namespace {

// Xvfb on a display number it picks and writes to a pipe once it accepts clients.
bool spawn_xvfb(int width, int height, pid_t* pid, std::string* name) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    *pid = spawn_process({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                          "-nolisten", "tcp", "-noreset"},
                         environment_with({}), nullptr, nullptr, fds[1]);
    // The parent must drop its write end: then, if Xvfb dies before it reports, read returns 0 and
    // the loop ends at once instead of running out the 60 seconds.
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const double deadline = now_s() + 60;
    // The number may arrive in pieces, so it counts as complete only once the newline is there.
    // The 500 ms poll keeps the deadline checked while nothing comes.
    while (now_s() < deadline && number.find('\n') == std::string::npos) {
        if (poll(&p, 1, 500) > 0) {
            char buf[32];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, static_cast<size_t>(n));
        }
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) return false;
    *name = ":";
    // Takes the digits before the newline: "99\n" gives the display name ":99".
    name->append(number, 0, number.find('\n'));
    return true;
}

}  // namespace

// On failure xvfb_pid may already name a running server, so xserver_stop is worth calling after a
// false return too.
bool xserver_start(int width, int height, std::string* error) {
    std::string name;
    if (!spawn_xvfb(width, height, &xvfb_pid, &name)) {
        *error = "Xvfb did not start";
        return false;
    }
    // Set in the harness's own environment, so it reaches both the children built by
    // environment_with and the xdotool and xwd commands run through the shell.
    setenv("DISPLAY", name.c_str(), 1);
    xdisplay = XOpenDisplay(name.c_str());
    // Windows come and go with every run; a request about one that has just gone is no fault.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    if (xdisplay == nullptr) {
        *error = "cannot connect to Xvfb on " + name;
        return false;
    }
    return true;
}

// The connection is closed before the server ends, since Xlib ends the whole process when it finds
// its server gone. The waitpid then blocks until Xvfb has exited. Resetting both variables makes a
// second call do nothing.
void xserver_stop() {
    if (xdisplay != nullptr) XCloseDisplay(xdisplay);
    xdisplay = nullptr;
    if (xvfb_pid > 0) {
        kill(xvfb_pid, SIGTERM);
        waitpid(xvfb_pid, nullptr, 0);
    }
    xvfb_pid = -1;
}

// Leaves DISPLAY as it is; a program meant for this server has to be given x->display in its own
// environment. After a false return x->pid may still need private_xserver_kill.
bool private_xserver_start(int width, int height, PrivateX* x) {
    return spawn_xvfb(width, height, &x->pid, &x->display);
}

void private_xserver_kill(PrivateX* x) {
    if (x->pid > 0) {
        kill(x->pid, SIGKILL);
        waitpid(x->pid, nullptr, 0);
    }
    x->pid = -1;
}

// DISPLAY is set for this one command only, so the shared server's setting is untouched. xdotool
// exits with 0 when its search finds a window, which is what ends the wait.
bool wait_for_window_on(const std::string& display, pid_t pid, double timeout_s) {
    const std::string cmd = "DISPLAY=" + display + " xdotool search --onlyvisible --pid " +
                            std::to_string(pid) + " >/dev/null 2>&1";
    return wait_until(timeout_s, [&] { return std::system(cmd.c_str()) == 0; });
}

// ---------------------------------------------------------------------------------------------
// The game
// ---------------------------------------------------------------------------------------------

bool game_launch(GameRun* run, const EnvList& env) {
    // mkdtemp fills in the X's and creates the folder, so runs side by side do not share logs or
    // sound files.
    char dir[] = "/tmp/mizl-e2e-XXXXXX";
    if (mkdtemp(dir) == nullptr) return false;
    run->dir = dir;
    run->stdout_path = run->dir + "/stdout.txt";
    run->stderr_path = run->dir + "/stderr.txt";
    run->audio_path = run->dir + "/audio.raw";
    const char* lib = std::getenv("MIZL_E2E_SDL_LIBRARY_PATH");
    // Another build of the program may stand in, to show that a test catches a fault.
    const char* program = std::getenv("MIZL_E2E_PROGRAM");
    // Defaults first, then the caller's `env` overrides them below. When no SDL path is given,
    // LD_LIBRARY_PATH is empty here, and environment_with turns that into removing the variable,
    // so an inherited value does not pick the library.
    EnvList settings = {{"SDL_VIDEODRIVER", "x11"},
                        {"SDL_AUDIODRIVER", "disk"},
                        {"SDL_DISKAUDIOFILE", run->audio_path},
                        {"LD_LIBRARY_PATH", lib != nullptr ? lib : ""}};
    // The merge keeps a name from appearing twice among the defaults: {"SDL_AUDIODRIVER", "dummy"}
    // changes the existing entry in place, while an unknown name is appended.
    for (const auto& e : env) {
        bool replaced = false;
        for (auto& s : settings) {
            if (s.first == e.first) {
                s.second = e.second;
                replaced = true;
            }
        }
        if (!replaced) settings.push_back(e);
    }
    run->pid = spawn_process({program != nullptr ? program : MIZL_PROGRAM},
                             environment_with(settings), run->stdout_path.c_str(),
                             run->stderr_path.c_str());
    // True means that the fork worked. A missing program is noticed later, when no window appears
    // or the exit status is 127.
    return run->pid > 0;
}

bool game_start_showing(GameRun* run, const EnvList& env, const char* program_name,
                        const std::function<bool(const Shot&)>& seen, double timeout_s,
                        Shot* last, std::string* error) {
    if (!game_launch(run, env)) {
        *error = "the program could not be started";
        return false;
    }
    // sdl12-compat may map a first window and replace it while it sets the video mode: the
    // window is looked up again, a second at a time, until the one that stays shows `seen`.
    bool saw = false;
    // Each round looks up the window afresh and gives it one second to show `seen`. Keeping the
    // first window id instead would leave the wait watching a window that may have been destroyed.
    for (int second = 0; !saw && second < timeout_s; ++second) {
        run->window = wait_for_window(*run, program_name, timeout_s);
        if (run->window == 0) {
            *error = "no window; it wrote: " + tail_of(run->stderr_path);
            return false;
        }
        saw = wait_for_shot(run->window, 1.0, seen, last);
    }
    if (!saw) {
        // The saved file has a second effect: game_cleanup keeps the run's folder when it finds
        // last_shot.ppm there.
        if (last != nullptr) save_shot(*last, run->dir + "/last_shot.ppm");
        *error = "the window never showed its first screen (last screenshot in " + run->dir + ")";
        return false;
    }
    // Keys from xdotool go to whichever window has the focus, so this must come before any key is
    // sent.
    focus_window(run->window);
    mouse_to(run->window, 40, 40);
    return true;
}

double game_cpu_s(const GameRun& run) {
    // utime and stime, the 14th and 15th fields, after the name in parentheses.
    const std::string stat = read_file("/proc/" + std::to_string(run.pid) + "/stat");
    // Searches from the end because the program name may itself contain spaces or parentheses; the
    // last ')' surely closes it. An empty file, as read for a process that is gone, gives -1.
    const size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) return -1;
    std::istringstream fields(stat.substr(name_end + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Counting starts at 3 because the text after ") " begins with the third field, the process
    // state.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    // The fields count clock ticks: with 100 ticks a second, utime 200 and stime 50 give 2.5
    // seconds.
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Uses wait4 rather than waitpid because it also hands over the resource usage, which cannot be
// read from /proc once the child is reaped. A run that has already ended, or never started,
// returns -1 at once.
int game_wait_exit(GameRun* run, double timeout_s) {
    if (run->pid <= 0) return -1;
    const double deadline = now_s() + timeout_s;
    for (;;) {
        int status = 0;
        rusage usage{};
        const pid_t r = wait4(run->pid, &status, WNOHANG, &usage);
        if (r == run->pid) {
            // The pid is forgotten as soon as it is reaped, so that game_cleanup cannot signal
            // another process that has been given the same number.
            run->pid = -1;
            run->cpu_s = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
            run->signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        }
        if (now_s() > deadline) return -1;
        breathe();
    }
}

// May be called on a run in any state, even after a failed launch or twice, since pid and dir are
// reset once dealt with.
void game_cleanup(GameRun* run) {
    if (run->pid > 0) {
        kill(run->pid, SIGCONT);
        kill(run->pid, SIGKILL);
        waitpid(run->pid, nullptr, 0);
        run->pid = -1;
    }
    if (!run->dir.empty()) {
        // file_size gives -1 for a missing file, so even an empty last_shot.ppm counts as present.
        // Keeping the folder means just forgetting its name here.
        if (std::getenv("MIZL_E2E_KEEP") != nullptr || file_size(run->dir + "/last_shot.ppm") >= 0) {
            run->dir.clear();
            return;
        }
        unlink(run->stdout_path.c_str());
        unlink(run->stderr_path.c_str());
        unlink(run->audio_path.c_str());
        // rmdir removes an empty folder only, so the three files have to be unlinked first, and
        // anything else written there keeps the folder on disk.
        rmdir(run->dir.c_str());
        run->dir.clear();
    }
}

// Reads to the end of the stream and does not ask for a size first, which matters for /proc files,
// as they report a size of 0. A file that cannot be opened reads as an empty string.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string tail_of(const std::string& path) {
    const std::string text = read_file(path);
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

std::string game_sdl_library(const GameRun& run) {
    std::istringstream maps(read_file("/proc/" + std::to_string(run.pid) + "/maps"));
    std::string line;
    while (std::getline(maps, line)) {
        // In a maps line the first '/' starts the path of the mapped file; the address, mode,
        // offset and device columns before it contain none.
        const size_t at = line.find('/');
        if (at != std::string::npos && line.find("libSDL-1.2.so") != std::string::npos) {
            return line.substr(at);
        }
    }
    return "";
}

// ---------------------------------------------------------------------------------------------
// A Wayland compositor
// ---------------------------------------------------------------------------------------------

namespace {

// The top-level window whose WM_CLASS name begins with `prefix`, or 0.
Window window_of_class(Display* display, const char* prefix) {
    Window root_back, parent, *children = nullptr, found = 0;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root_back, &parent, &children,
                   &count) == 0) {
        return 0;
    }
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        XClassHint hint{};
        if (XGetClassHint(display, children[i], &hint) != 0) {
            if (hint.res_name != nullptr &&
                std::strncmp(hint.res_name, prefix, std::strlen(prefix)) == 0) {
                found = children[i];
            }
            // XGetClassHint allocates both strings for the caller, so they are freed for each
            // window, matching or not.
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

}  // namespace

// Needs xserver_start first, because weston opens its window on DISPLAY and that window is looked
// for through xdisplay. After a false return the process and folder may exist, and weston_kill
// clears up both.
bool weston_start(int width, int height, Weston* weston) {
    char dir[] = "/tmp/mizl-weston-XXXXXX";
    if (mkdtemp(dir) == nullptr) return false;
    weston->runtime_dir = dir;
    // A blue background and no panel: the game's window is the only black in the output.
    // Painted with pixman: weston then takes about a tenth of the processor time it takes with
    // GL on llvmpipe under the running game (0.6 s against 4.9 s in 6 s), which a busy two-core
    // machine cannot spare.
    const std::string ini = weston->runtime_dir + "/weston.ini";
    std::ofstream(ini) << "[shell]\nbackground-color=0xff0000ff\npanel-position=none\n";
    weston->pid = spawn_logged({"weston", "--backend=x11-backend.so", "--use-pixman",
                                "--socket=" + weston->socket, "--width=" + std::to_string(width),
                                "--height=" + std::to_string(height), "--idle-time=0",
                                "--config=" + ini},
                               {{"XDG_RUNTIME_DIR", weston->runtime_dir}, {"WAYLAND_DISPLAY", ""}},
                               weston->runtime_dir + "/weston.txt");
    if (weston->pid <= 0) return false;
    const std::string socket = weston->runtime_dir + "/" + weston->socket;
    // Waits for both signs of readiness: the window alone does not show that clients can connect,
    // and the socket alone does not give the window id that screenshots need.
    return wait_until(60, [&] {
        struct stat st {};
        weston->window = window_of_class(xdisplay, "weston");
        return weston->window != 0 && stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
    });
}

// The signal has to be one that ends weston, because the waitpid after it blocks with no time-out.
void weston_kill(Weston* weston, int signal) {
    if (weston->pid > 0) {
        kill(weston->pid, signal);
        waitpid(weston->pid, nullptr, 0);
    }
    weston->pid = -1;
    if (!weston->runtime_dir.empty()) {
        std::system(("rm -rf " + weston->runtime_dir).c_str());
    }
    weston->runtime_dir.clear();
}

// The run must still have a live pid: kill takes -1 to mean every process the user may signal. A
// paused game cannot exit by itself, so resume it before waiting for its end.
void game_pause(const GameRun& run) { kill(run.pid, SIGSTOP); }
void game_resume(const GameRun& run) { kill(run.pid, SIGCONT); }

// ---------------------------------------------------------------------------------------------
// Windows
// ---------------------------------------------------------------------------------------------

namespace {

// The _NET_WM_PID of a window, or -1 when it has none.
long window_pid(Display* display, Window window) {
    // With True the atom is looked up but not created; None then means that no client has ever
    // used the name, so no window can carry it.
    const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", True);
    if (pid_atom == None) return -1;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    // Asks for a single item. Xlib hands back format 32 data as an array of long, even where long
    // has 64 bits, hence the cast to long and not to a 32-bit type.
    if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count == 1) {
        pid = *reinterpret_cast<long*>(data);
    }
    if (data != nullptr) XFree(data);
    return pid;
}

}  // namespace

// Looks at direct children of the root window and takes the first that passes every test: name,
// process id and being viewable. The tree is queried anew each round, as windows may vanish
// between the query and the calls about them; those calls then fail and the window is passed over.
unsigned long wait_for_window(const GameRun& run, const char* program_name, double timeout_s) {
    const double deadline = now_s() + timeout_s;
    while (now_s() < deadline) {
        Window root_back, parent, *children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (XQueryTree(xdisplay, DefaultRootWindow(xdisplay), &root_back, &parent, &children,
                       &count) != 0) {
            for (unsigned int i = 0; i < count && found == 0; ++i) {
                XClassHint hint{};
                XWindowAttributes attr{};
                if (XGetClassHint(xdisplay, children[i], &hint) != 0) {
                    const bool ours = hint.res_name != nullptr &&
                                      std::strcmp(hint.res_name, program_name) == 0;
                    if (ours && window_pid(xdisplay, children[i]) == run.pid &&
                        XGetWindowAttributes(xdisplay, children[i], &attr) != 0 &&
                        attr.map_state == IsViewable) {
                        found = children[i];
                    }
                    XFree(hint.res_name);
                    XFree(hint.res_class);
                }
            }
            if (children != nullptr) XFree(children);
        }
        if (found != 0) return found;
        breathe();
    }
    return 0;
}

bool window_size(unsigned long window, int* w, int* h) {
    XWindowAttributes attr{};
    if (XGetWindowAttributes(xdisplay, window, &attr) == 0) return false;
    *w = attr.width;
    *h = attr.height;
    return true;
}

void focus_window(unsigned long window) {
    // The server refuses the focus to a window that is not viewable, so call this once
    // wait_for_window has returned the window.
    XSetInputFocus(xdisplay, window, RevertToPointerRoot, CurrentTime);
    // Waits until the server has handled the request. xdotool talks over a connection of its own,
    // and without this its keys could arrive before the focus has moved.
    XSync(xdisplay, False);
}

bool send_window_close(unsigned long window) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(xdisplay, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(xdisplay, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client selected. A true result says the event went out, not
    // that the game acted on it.
    const Status sent = XSendEvent(xdisplay, window, False, NoEventMask, &e);
    XSync(xdisplay, False);
    return sent != 0;
}

// ---------------------------------------------------------------------------------------------
// Screenshots
// ---------------------------------------------------------------------------------------------

int Shot::grey(int x, int y) const {
    // Both coordinates are those of the window, so rows above a strip count as outside. For a
    // strip with w 640 and top 400, pixel (2, 401) starts at byte ((401 - 400) * 640 + 2) * 3 =
    // 1926.
    if (x < 0 || y < top || x >= w || y >= h) return -1;
    const std::uint8_t* p = &rgb[(static_cast<size_t>(y - top) * w + x) * 3];
    return p[0] == p[1] && p[1] == p[2] ? p[0] : -1;
}

namespace {

// The next header token of a PPM, skipping blanks and comments.
bool ppm_token(const std::string& data, size_t* at, long* value) {
    while (*at < data.size()) {
        const char c = data[*at];
        if (c == '#') {
            while (*at < data.size() && data[*at] != '\n') ++*at;
        } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            ++*at;
        } else {
            break;
        }
    }
    // Only digits are accepted, so a minus sign or a cut-off header makes the token fail. On
    // success *at stands on the first character after the number.
    const size_t start = *at;
    while (*at < data.size() && data[*at] >= '0' && data[*at] <= '9') ++*at;
    if (*at == start) return false;
    *value = std::strtol(data.substr(start, *at - start).c_str(), nullptr, 10);
    return true;
}

}  // namespace

namespace {

// The one window that holds the game's picture inside it, and where (show_game_at).
struct GameInside {
    unsigned long window = 0;
    int x = 0, y = 0, w = 0, h = 0;
} game_inside;

}  // namespace

void show_game_at(unsigned long window, int x, int y, int w, int h) {
    // There is one such record: naming another window replaces it, and the earlier window is then
    // shot whole again.
    game_inside = {window, x, y, w, h};
}

bool take_shot(unsigned long window, Shot* shot) {
    // A nested picture goes through the X server directly, as a strip that covers the picture's
    // full height.
    if (window == game_inside.window) return take_strip(window, 0, game_inside.h, shot);
    char cmd[160];
    std::snprintf(cmd, sizeof cmd, "xwd -silent -id 0x%lx 2>/dev/null | convert xwd:- -depth 8 ppm:- 2>/dev/null",
                  window);
    FILE* pipe = popen(cmd, "r");
    if (pipe == nullptr) return false;
    std::string data;
    char buf[1 << 16];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) data.append(buf, n);
    pclose(pipe);
    // A failed xwd or convert leaves no output, so the missing P6 mark is where such a failure is
    // noticed. The caller's shot is left unchanged.
    if (data.size() < 2 || data[0] != 'P' || data[1] != '6') return false;
    size_t at = 2;
    long w = 0, h = 0, maxval = 0;
    if (!ppm_token(data, &at, &w) || !ppm_token(data, &at, &h) || !ppm_token(data, &at, &maxval)) {
        return false;
    }
    // For "P6\n640 480\n255\n" the three tokens end at offset 14, so the pixels begin at 15 and
    // 921600 bytes must follow. Skipping more than one blank here could swallow pixel bytes that
    // look like blanks.
    at += 1;  // the single blank after the header
    const size_t bytes = static_cast<size_t>(w) * h * 3;
    if (maxval != 255 || data.size() < at + bytes) return false;
    shot->w = static_cast<int>(w);
    shot->h = static_cast<int>(h);
    shot->top = 0;
    shot->rgb.assign(data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + bytes));
    return true;
}

namespace {

// Rows y .. y + h - 1 of the window, or of the game's picture inside it when `inside` says where.
bool strip_of(Display* display, Window window, int y, int h, Shot* shot,
              const GameInside* inside = nullptr) {
    XWindowAttributes attr{};
    if (XGetWindowAttributes(display, window, &attr) == 0) return false;
    // Without `inside` the strip is as wide as the window; with it, the picture's width and offset
    // apply, so callers can keep using the game's own coordinates.
    const int w = inside != nullptr ? inside->w : attr.width;
    const int left = inside != nullptr ? inside->x : 0;
    const int down = inside != nullptr ? inside->y : 0;
    XImage* img = XGetImage(display, window, left, down + y, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), AllPlanes, ZPixmap);
    // An area that reaches outside the window makes the request fail. The error handler set in
    // xserver_start ignores the error, and the failure arrives here as a null image.
    if (img == nullptr) return false;
    shot->w = w;
    // h is the row just past the strip in window coordinates, not the number of rows held: y 400
    // and h 80 give h 480 and top 400. grey, save_shot and black_outside rely on this.
    shot->h = y + h;
    shot->top = y;
    shot->rgb.resize(static_cast<size_t>(w) * h * 3);
    // The count of trailing zero bits tells how far to shift each colour down: a red mask of
    // 0xff0000 gives 16.
    const int red = __builtin_ctzl(img->red_mask), green = __builtin_ctzl(img->green_mask),
              blue = __builtin_ctzl(img->blue_mask);
    // The 32-bit pixels of a 24-bit screen are read in place; XGetPixel is the way for others.
    const bool direct = img->bits_per_pixel == 32 && img->byte_order == LSBFirst;
    for (int row = 0; row < h; ++row) {
        std::uint8_t* out = &shot->rgb[static_cast<size_t>(row) * w * 3];
        // Rows are found by bytes_per_line, not by width, because the server may pad them.
        const auto* in = reinterpret_cast<const std::uint32_t*>(img->data + row * img->bytes_per_line);
        for (int col = 0; col < w; ++col, out += 3) {
            const unsigned long p = direct ? in[col] : XGetPixel(img, col, row);
            out[0] = static_cast<std::uint8_t>((p & img->red_mask) >> red);
            out[1] = static_cast<std::uint8_t>((p & img->green_mask) >> green);
            out[2] = static_cast<std::uint8_t>((p & img->blue_mask) >> blue);
        }
    }
    XDestroyImage(img);
    return true;
}

}  // namespace

bool take_strip(unsigned long window, int y, int h, Shot* shot) {
    return strip_of(xdisplay, window, y, h, shot,
                    window == game_inside.window ? &game_inside : nullptr);
}

// Matches by process id alone, without the window's name, and tries the next window if one cannot
// be read. The rectangle set by show_game_at is not applied here.
bool take_strip_on(const std::string& display, pid_t pid, int y, int h, Shot* shot) {
    Display* d = XOpenDisplay(display.c_str());
    if (d == nullptr) return false;
    Window root_back, parent, *children = nullptr;
    unsigned int count = 0;
    bool taken = false;
    if (XQueryTree(d, DefaultRootWindow(d), &root_back, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count && !taken; ++i) {
            XWindowAttributes attr{};
            if (window_pid(d, children[i]) == pid && XGetWindowAttributes(d, children[i], &attr) != 0 &&
                attr.map_state == IsViewable) {
                taken = strip_of(d, children[i], y, h, shot);
            }
        }
        if (children != nullptr) XFree(children);
    }
    XCloseDisplay(d);
    return taken;
}

void save_shot(const Shot& shot, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    // Writes the rows actually held, h - top, so a strip gives a valid picture of its own height.
    out << "P6\n" << shot.w << " " << shot.h - shot.top << "\n255\n";
    out.write(reinterpret_cast<const char*>(shot.rgb.data()), static_cast<long>(shot.rgb.size()));
}

bool shows_picture(const Shot& s, int x, int y, int w, int h, const std::uint8_t* pixels,
                   const Rect* skip) {
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            // `skip` is given in the picture's own coordinates, counted from its top left corner,
            // not from the window's.
            if (skip != nullptr && skip->contains(col, row)) continue;
            // Null pixels stand for an all black picture. A coloured pixel or one outside the shot
            // reads as -1 and so never equals a wanted value.
            const int want = pixels == nullptr ? 0 : pixels[row * w + col];
            if (s.grey(x + col, y + row) != want) return false;
        }
    }
    return true;
}

bool shows_text(const Shot& s, int x, int y, const char* text) {
    for (int i = 0; text[i] != '\0'; ++i) {
        const auto code = static_cast<unsigned char>(text[i]);
        // Glyphs sit side by side, GLYPH_SIZE apart. A character code of 128 or more has no entry
        // taken from the table and must show as a black cell. An empty text holds at once.
        if (!shows_picture(s, x + GLYPH_SIZE * i, y, GLYPH_SIZE, GLYPH_SIZE,
                           code < 128 ? font_table[code] : nullptr)) {
            return false;
        }
    }
    return true;
}

bool shows_fill(const Shot& s, const Rect& r, int grey) {
    for (int py = r.y; py < r.y + r.h; ++py) {
        for (int px = r.x; px < r.x + r.w; ++px) {
            if (s.grey(px, py) != grey) return false;
        }
    }
    return true;
}

bool black_outside(const Shot& s, const std::vector<Rect>& drawn, std::string* where) {
    for (int py = s.top; py < s.h; ++py) {
        for (int px = 0; px < s.w; ++px) {
            bool inside = false;
            for (const Rect& r : drawn) inside = inside || r.contains(px, py);
            // Coloured pixels read as -1 and therefore count as not black. The scan goes row by
            // row, so `where` names the topmost offender, and the leftmost one in that row.
            if (!inside && s.grey(px, py) != 0) {
                if (where != nullptr) {
                    char text[32];
                    std::snprintf(text, sizeof text, "(%d, %d)", px, py);
                    *where = text;
                }
                return false;
            }
        }
    }
    return true;
}

bool wait_until(double timeout_s, const std::function<bool()>& done) {
    const double deadline = now_s() + timeout_s;
    do {
        if (done()) return true;
        breathe();
    } while (now_s() < deadline);
    // One last look after the deadline catches a condition that came true during the final pause.
    // `done` therefore runs at least once, even with a time-out of 0, and must bear being called
    // repeatedly.
    return done();
}

bool wait_for_shot(unsigned long window, double timeout_s,
                   const std::function<bool(const Shot&)>& seen, Shot* last) {
    const double deadline = now_s() + timeout_s;
    Shot shot;
    // Takes shots without a pause between them, so that a short-lived picture is less likely to be
    // missed. At least one is tried, whatever the time-out.
    do {
        if (take_shot(window, &shot) && seen(shot)) {
            if (last != nullptr) *last = shot;
            return true;
        }
    } while (now_s() < deadline);
    // On failure the caller gets the newest shot that could be taken, or an empty one with w 0 if
    // none could.
    if (last != nullptr) *last = shot;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------------------------

bool xdo(const std::string& args) {
    // The arguments pass through the shell unquoted, so they must not contain characters that are
    // special to it. xdotool finds its server through DISPLAY.
    const std::string cmd = "xdotool " + args + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// The key stays down in the X server until key_up or release_keys lets it go, even if the game has
// ended in between.
void key_down(const char* key) { xdo(std::string("keydown ") + key); }
void key_up(const char* key) { xdo(std::string("keyup ") + key); }
void key_tap(const char* key) { xdo(std::string("key ") + key); }

// Lets go of these keys without knowing which are held, so that a test that stopped halfway does
// not leave a key down for the next run on the same server.
void release_keys() { xdo("keyup z keyup space keyup Left keyup Right keyup Escape keyup q"); }

void key_storm(int taps, bool release_z_first) {
    std::string args = release_z_first ? "keyup z " : "";
    args += "keydown z keydown Right key --delay 0";
    // One `key` command takes all the taps up to the next command word. Two taps give "x c x c", 8
    // events, and with Z and Right pressed and released 12 in all.
    for (int i = 0; i < taps; ++i) args += " x c";
    args += " keyup Right keyup z";
    xdo(args);
}

void mouse_to(unsigned long window, int x, int y) {
    xdo("mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " +
        std::to_string(y));
}

// The rectangle needs a width and height above 0, as both are divided by.
void mouse_burst(unsigned long window, int moves, const Rect& inside) {
    std::string args;
    for (int i = 0; i < moves; ++i) {
        // Steps of 37 and 53 wrapped to the rectangle make neighbouring positions lie far apart:
        // with a width of 100, x runs 0, 37, 74, 11 from the left edge.
        const int x = inside.x + (i * 37) % inside.w;
        const int y = inside.y + (i * 53) % inside.h;
        args += " mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " + std::to_string(y);
        // The shell gets the whole command as one argument, and Linux limits a single argument to
        // 128 KiB. Long bursts are therefore split over several xdotool runs.
        if (args.size() > 60000) {
            xdo(args);
            args.clear();
        }
    }
    if (!args.empty()) xdo(args);
}

// ---------------------------------------------------------------------------------------------
// Sound
// ---------------------------------------------------------------------------------------------

long file_size(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

constexpr long DEVICE_RATE = 44100;

// Four bytes make one stereo frame, so 176400 bytes are 44100 frames and give 8000 samples.
// Multiplying before dividing keeps the whole-number result from collapsing to 0.
long decoded_length(long bytes, bool exact) { return exact ? bytes : bytes / 4 * 8000 / DEVICE_RATE; }

std::vector<std::uint8_t> decode_stream(const std::string& bytes, bool* exact) {
    // Silence gives it away: 128 in unsigned bytes, 0 in signed words.
    *exact = bytes.empty() || static_cast<std::uint8_t>(bytes[0]) == 128;
    // An exact stream is copied as it stands. An empty one also counts as exact and gives no
    // samples.
    if (*exact) return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    const long frames = static_cast<long>(bytes.size()) / 4;
    std::vector<std::uint8_t> out;
    for (long k = 0;; ++k) {
        // Adding 4000, half of 8000, rounds to the nearest frame: sample 1 lies at 5.5125 and
        // takes frame 6, sample 2 at 11.025 takes frame 11.
        const long frame = (k * DEVICE_RATE + 4000) / 8000;
        if (frame >= frames) break;
        const auto lo = static_cast<std::uint8_t>(bytes[frame * 4]);
        const auto hi = static_cast<std::uint8_t>(bytes[frame * 4 + 1]);
        // Joins the little-endian pair into a signed word; the shift binds tighter than the or.
        const auto v = static_cast<std::int16_t>(lo | hi << 8);
        // Scales the word down and moves its middle from 0 to 128: 16384 becomes 64 + 128 = 192,
        // and -32768 becomes 0.
        out.push_back(static_cast<std::uint8_t>(v / 256 + 128));
    }
    return out;
}

double correlation(const std::uint8_t* a, const std::uint8_t* b, int n) {
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (int i = 0; i < n; ++i) {
        sa += a[i];
        sb += b[i];
        saa += a[i] * a[i];
        sbb += b[i] * b[i];
        sab += a[i] * b[i];
    }
    // These are n times the variances. For a = {1, 2, 3} and b = {2, 4, 6}, va is 14 - 12 = 2, vb
    // is 56 - 48 = 8 and the shared part is 28 - 24 = 4, so the result is 4 / sqrt(16) = 1:
    // loudness does not matter, only shape.
    const double va = saa - sa * sa / n, vb = sbb - sb * sb / n;
    return va <= 0 || vb <= 0 ? 0 : (sab - sa * sb / n) / std::sqrt(va * vb);
}

// `from` must not be negative, as it is used as an index into the stream. A sound shorter than one
// anchor, or one with no stretch loud enough, is reported as -1 even if it is there.
long find_sound(const std::vector<std::uint8_t>& stream, bool exact, long from,
                const std::uint8_t* samples, int count, double share) {
    // Anchor on stretches of the sound that are not silence, for another voice may cover any
    // one of them; then check the whole sound where an anchor meets the stream.
    const int anchor_len = exact ? 48 : 160;
    const long size = static_cast<long>(stream.size());
    long best = -1;
    for (int k = 0; k + anchor_len <= count; k += 256) {
        int loud = 0;
        for (int i = 0; i < anchor_len; ++i) loud += samples[k + i] != 128;
        // More than half of the stretch must differ from the silent level 128, so an exact anchor
        // needs at least 25 such samples. A quiet anchor would match silence all over the stream.
        if (loud <= anchor_len / 2) continue;
        // Starts at from + k because the anchor lies k samples into the sound; the sound's own
        // start, at - k, then never falls before `from`.
        for (long at = from + k; at + anchor_len <= size; ++at) {
            // A later anchor can only improve on the best start found so far, so the search stops
            // on reaching it. This is what makes the result the earliest start that any of the
            // anchors leads to.
            if (best >= 0 && at - k >= best) break;
            const bool anchored =
                exact ? std::memcmp(&stream[at], samples + k, anchor_len) == 0
                      : correlation(&stream[at], samples + k, anchor_len) > 0.95;
            if (!anchored) continue;
            const long start = at - k;
            // The sound would run past the end of the stream, and further positions only start
            // later, so this anchor is done.
            if (start + count > size) break;
            bool found;
            if (exact) {
                int same = 0;
                for (int i = 0; i < count; ++i) same += stream[start + i] == samples[i];
                // With share 0.5 and 1000 samples, 500 equal ones are enough; the rest may have
                // been changed by another voice.
                found = same >= share * count;
            } else {
                found = correlation(&stream[start], samples, count) > 0.8;
            }
            if (found) {
                best = start;
                break;
            }
        }
    }
    return best;
}
