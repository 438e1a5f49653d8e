#include "sound_server.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

namespace {

void end_process(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (child_wait_exit(pid, 10) == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

// Runs `argv` to its end with the server's environment; true when it exits with status 0.
bool run_quietly(const SoundServer& server, const std::vector<std::string>& argv) {
    const pid_t pid = spawn_logged(argv, server.env, server.dir + "/pactl.log");
    return pid > 0 && child_wait_exit(pid, 10) == 0;
}

bool make_private_dir(const std::string& path) { return mkdir(path.c_str(), 0700) == 0; }

bool wait_for_file(const std::string& path) {
    return wait_until(30, [&] { return file_size(path) >= 0; });
}

}  // namespace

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
        server->pids.push_back(spawn_logged({"pulseaudio", "--daemonize=no",
                                             "--exit-idle-time=-1", "--system=false", "-n",
                                             "--load=module-null-sink sink_name=nullsink",
                                             "--load=module-native-protocol-unix"},
                                            server->env, log));
    } else {
        // WirePlumber, PipeWire's session manager, wants a session bus: a private one, in the
        // runtime folder, ended with the rest.
        const std::string bus = runtime + "/bus";
        server->pids.push_back(spawn_logged({"dbus-daemon", "--session", "--nofork",
                                             "--nopidfile", "--address=unix:path=" + bus},
                                            server->env, log));
        if (!wait_for_file(bus)) {
            *error = "no session bus: " + tail_of(log);
            return false;
        }
        for (auto& e : server->env) {
            if (e.first == "DBUS_SESSION_BUS_ADDRESS") e.second = "unix:path=" + bus;
        }
        server->env.push_back({"PIPEWIRE_RUNTIME_DIR", runtime});
        server->pids.push_back(spawn_logged({"pipewire"}, server->env, log));
        if (!wait_for_file(runtime + "/pipewire-0")) {
            *error = "PipeWire did not start: " + tail_of(log);
            return false;
        }
        server->pids.push_back(spawn_logged({"wireplumber"}, server->env, log));
        server->pids.push_back(spawn_logged({"pipewire-pulse"}, server->env, log));
    }
    if (!wait_until(30, [&] { return run_quietly(*server, {"pactl", "info"}); })) {
        *error = "the sound server did not answer: " + tail_of(log);
        return false;
    }
    if (kind == ServerKind::PIPEWIRE) {
        // The null sink is made through the PulseAudio service; it becomes the default once
        // the session manager has taken it in.
        if (!run_quietly(*server, {"pactl", "load-module", "module-null-sink", "sink_name=nullsink"})) {
            *error = "no null sink: " + tail_of(server->dir + "/pactl.log");
            return false;
        }
        const auto made_default = [&] {
            return run_quietly(*server, {"pactl", "set-default-sink", "nullsink"});
        };
        if (!wait_until(30, made_default)) {
            *error = "the null sink never became the default: " + tail_of(log);
            return false;
        }
    }
    return true;
}

bool recorder_start(SoundServer* server, std::string* error) {
    server->recording = server->dir + "/recording.u8";
    // The server resamples the sink's stream to the game's own format; short fragments keep
    // the file's length in step with the clock, so its length at a moment marks that moment.
    server->recorder = spawn_logged({"parecord", "--raw", "--device=nullsink.monitor",
                                     "--format=u8", "--rate=8000", "--channels=1",
                                     "--latency-msec=20", server->recording},
                                    server->env, server->dir + "/parecord.log");
    if (!wait_until(30, [&] { return file_size(server->recording) > 0; })) {
        *error = "parecord recorded nothing: " + tail_of(server->dir + "/parecord.log");
        return false;
    }
    return true;
}

std::vector<std::uint8_t> recording_now(const SoundServer& server) {
    std::ifstream in(server.recording, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

long recording_length(const SoundServer& server) { return file_size(server.recording); }

void server_freeze(const SoundServer& server) {
    for (pid_t pid : server.pids) kill(pid, SIGSTOP);
}

void server_thaw(const SoundServer& server) {
    for (pid_t pid : server.pids) kill(pid, SIGCONT);
}

void server_stop(SoundServer* server, bool keep) {
    server_thaw(*server);
    end_process(server->recorder);
    server->recorder = -1;
    for (auto p = server->pids.rbegin(); p != server->pids.rend(); ++p) end_process(*p);
    server->pids.clear();
    if (!keep && !server->dir.empty()) {
        const std::string cmd = "rm -rf '" + server->dir + "'";
        if (std::system(cmd.c_str()) != 0) return;
    }
}
