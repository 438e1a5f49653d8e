// A stand-in for a Wayland compositor's socket, for the tests of the game's lost-display probe
// and of its choice of picture driver: a listening unix socket named wayland-mizl in a fresh
// runtime folder, served on a thread of its own in one of a compositor's states. It speaks
// only as much of the wire protocol as the probe needs: a wl_display.sync answered with the
// callback's done event.
#pragma once
#include <atomic>
#include <string>
#include <thread>

enum class CompositorState {
    ANSWERS,           // a sync is answered with wl_callback.done; anything else closes
    CLOSES_ON_REQUEST, // on its way out: takes the connection, closes it at the first request
    CLOSES_AT_ONCE,    // takes the connection and closes it before anything is said
    NEVER_ANSWERS,     // takes the connection and says nothing, as a hung compositor
    GONE,              // its socket is left behind and nobody listens on it
};

struct FakeCompositor {
    std::string runtime_dir;  // for XDG_RUNTIME_DIR
    std::string display;      // for WAYLAND_DISPLAY: the socket's name in runtime_dir
    CompositorState state = CompositorState::ANSWERS;
    int listen_fd = -1;
    std::atomic<bool> stopping{false};
    std::atomic<int> syncs_answered{0};
    std::thread server;
};

// Makes the runtime folder and the socket and starts serving `state`: false when the socket
// cannot be made.
bool compositor_start(FakeCompositor* c, CompositorState state);

// Stops serving, closes every connection and removes the socket and its folder.
void compositor_stop(FakeCompositor* c);
