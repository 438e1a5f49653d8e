#include "sound_server.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "harness.hpp"

extern char** environ;

namespace {

double now_s() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void pause_a_little() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

// Waits for the child `pid` to end, at most `timeout_s`: its exit status, or -1.
int wait_child(pid_t pid, double timeout_s) {
    const double deadline = now_s() + timeout_s;
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        if (now_s() > deadline) return -1;
        pause_a_little();
    }
}

void end_process(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (wait_child(pid, 10) == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

// Runs `argv` to its end with the server's environment; true when it exits with status 0.
bool run_quietly(const SoundServer& server, const std::vector<std::string>& argv) {
    const pid_t pid = spawn_with(argv, server.env, server.dir + "/pactl.log");
    return pid > 0 && wait_child(pid, 10) == 0;
}

bool make_private_dir(const std::string& path) { return mkdir(path.c_str(), 0700) == 0; }

long size_of(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

bool wait_for_file(const std::string& path) {
    const double deadline = now_s() + 30;
    while (size_of(path) < 0) {
        if (now_s() > deadline) return false;
        pause_a_little();
    }
    return true;
}

}  // namespace

pid_t spawn_with(const std::vector<std::string>& argv, const Environment& set,
                 const std::string& log_path) {
    const std::vector<std::string> env = environment_with(set);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // Whatever ends the test ends its server, its recorder and its game too.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, 0);
    if (log >= 0) {
        dup2(log, 1);
        dup2(log, 2);
    }
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    exec_program(argv, env);
}

std::string tail_of(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

bool server_start(SoundServer* server, ServerKind kind, std::string* error) {
    char dir[] = "/tmp/mizl-pulse-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        *error = "no folder";
        return false;
    }
    server->kind = kind;
    server->dir = dir;
    const std::string runtime = server->dir + "/run", home = server->dir + "/home";
    if (!make_private_dir(runtime) || !make_private_dir(home)) {
        *error = "cannot make the runtime and home folders";
        return false;
    }
    // No session bus: as root on a bare machine there is none, and the server must not find a
    // desktop's own.
    server->env = {{"XDG_RUNTIME_DIR", runtime},
                   {"HOME", home},
                   {"DBUS_SESSION_BUS_ADDRESS", ""},
                   {"PULSE_SERVER", ""},
                   {"PULSE_SINK", ""}};
    const std::string log = server->dir + "/server.log";
    if (kind == ServerKind::PULSEAUDIO) {
        // Not daemonized, so that the process started here is the server and its id is known.
        server->pids.push_back(spawn_with({"pulseaudio", "--daemonize=no", "--exit-idle-time=-1",
                                           "--system=false", "-n",
                                           "--load=module-null-sink sink_name=nullsink",
                                           "--load=module-native-protocol-unix"},
                                          server->env, log));
    } else {
        // WirePlumber, PipeWire's session manager, wants a session bus: a private one, in the
        // runtime folder, ended with the rest.
        const std::string bus = runtime + "/bus";
        server->pids.push_back(spawn_with({"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                           "--address=unix:path=" + bus},
                                          server->env, log));
        if (!wait_for_file(bus)) {
            *error = "no session bus: " + tail_of(log);
            return false;
        }
        for (auto& e : server->env) {
            if (e.first == "DBUS_SESSION_BUS_ADDRESS") e.second = "unix:path=" + bus;
        }
        server->env.push_back({"PIPEWIRE_RUNTIME_DIR", runtime});
        server->pids.push_back(spawn_with({"pipewire"}, server->env, log));
        if (!wait_for_file(runtime + "/pipewire-0")) {
            *error = "PipeWire did not start: " + tail_of(log);
            return false;
        }
        server->pids.push_back(spawn_with({"wireplumber"}, server->env, log));
        server->pids.push_back(spawn_with({"pipewire-pulse"}, server->env, log));
    }
    const double deadline = now_s() + 30;
    while (!run_quietly(*server, {"pactl", "info"})) {
        if (now_s() > deadline) {
            *error = "the sound server did not answer: " + tail_of(log);
            return false;
        }
        pause_a_little();
    }
    if (kind == ServerKind::PIPEWIRE) {
        // The null sink is made through the PulseAudio service; it becomes the default once
        // the session manager has taken it in.
        if (!run_quietly(*server, {"pactl", "load-module", "module-null-sink", "sink_name=nullsink"})) {
            *error = "no null sink: " + tail_of(server->dir + "/pactl.log");
            return false;
        }
        while (!run_quietly(*server, {"pactl", "set-default-sink", "nullsink"})) {
            if (now_s() > deadline) {
                *error = "the null sink never became the default: " + tail_of(log);
                return false;
            }
            pause_a_little();
        }
    }
    return true;
}

bool recorder_start(SoundServer* server, std::string* error) {
    server->recording = server->dir + "/recording.u8";
    // The server resamples the sink's stream to the game's own format; short fragments keep
    // the file's length in step with the clock, so its length at a moment marks that moment.
    server->recorder = spawn_with({"parecord", "--raw", "--device=nullsink.monitor", "--format=u8",
                                   "--rate=8000", "--channels=1", "--latency-msec=20",
                                   server->recording},
                                  server->env, server->dir + "/parecord.log");
    const double deadline = now_s() + 30;
    while (size_of(server->recording) <= 0) {
        if (now_s() > deadline) {
            *error = "parecord recorded nothing: " + tail_of(server->dir + "/parecord.log");
            return false;
        }
        pause_a_little();
    }
    return true;
}

std::vector<std::uint8_t> recording_now(const SoundServer& server) {
    std::ifstream in(server.recording, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

long recording_length(const SoundServer& server) { return size_of(server.recording); }

void server_stop(SoundServer* server, bool keep) {
    end_process(server->recorder);
    server->recorder = -1;
    for (auto p = server->pids.rbegin(); p != server->pids.rend(); ++p) end_process(*p);
    server->pids.clear();
    if (!keep && !server->dir.empty()) {
        const std::string cmd = "rm -rf '" + server->dir + "'";
        if (std::system(cmd.c_str()) != 0) return;
    }
}
