// A private sound server for one test, as a player's desktop runs one: PulseAudio (or PipeWire
// with its PulseAudio service) with a null sink, a recorder on the sink's monitor, and the
// environment through which a program finds this server and no other.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "harness.hpp"

using Environment = EnvList;

enum class ServerKind { PULSEAUDIO, PIPEWIRE };

struct SoundServer {
    ServerKind kind = ServerKind::PULSEAUDIO;
    std::string dir;            // the test's folder: runtime dir, home, logs, recording
    std::vector<pid_t> pids;    // the server's processes, ended by these ids in reverse order
    pid_t recorder = -1;
    std::string recording;      // what reached the null sink: U8 mono at 8000 samples a second
    Environment env;            // XDG_RUNTIME_DIR and HOME that lead to this server
};

// Starts the server in a fresh folder with its own XDG_RUNTIME_DIR and HOME (mode 700) and no
// session bus, and waits until `pactl info` reaches it with the null sink as the default.
bool server_start(SoundServer* server, ServerKind kind, std::string* error);

// Starts parecord on the null sink's monitor and waits until the recording grows.
bool recorder_start(SoundServer* server, std::string* error);

// The recording so far, one byte a sample.
std::vector<std::uint8_t> recording_now(const SoundServer& server);
long recording_length(const SoundServer& server);

// Stops every process of the server (SIGSTOP), as a wedged sink or a hung pipewire-pulse
// stops answering: its clients keep their connections and hear nothing back. server_thaw lets
// them go on; server_stop thaws them first.
void server_freeze(const SoundServer& server);
void server_thaw(const SoundServer& server);

// Ends the recorder and the server by their process ids and removes the folder (kept when
// `keep` is set, for a person to listen to).
void server_stop(SoundServer* server, bool keep);
