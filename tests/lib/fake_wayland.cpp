#include "fake_wayland.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A request of the wire protocol: object id, then size (high 16 bits) and opcode (low 16),
// then the arguments. wl_display (object 1) request 0 is sync, with the new callback's id.
bool is_sync(const std::uint32_t* words) {
    return words[0] == 1 && words[1] == ((12u << 16) | 0u) && words[2] >= 2;
}

// Reads one 12-byte request, waiting for it as long as the server runs: false when the
// connection ended first or the server is stopping.
bool read_request(FakeCompositor* c, int fd, std::uint32_t* words) {
    std::size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(words);
    while (got < 12) {
        pollfd p{fd, POLLIN, 0};
        if (c->stopping) return false;
        if (poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = recv(fd, bytes + got, 12 - got, 0);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// Serves one connection in the compositor's state; true when it is to be kept open.
bool serve(FakeCompositor* c, int fd) {
    std::uint32_t request[3] = {};
    switch (c->state) {
    case CompositorState::CLOSES_AT_ONCE:
        return false;
    case CompositorState::NEVER_ANSWERS:
    case CompositorState::GONE:
        return true;
    case CompositorState::CLOSES_ON_REQUEST:
        read_request(c, fd, request);
        return false;
    case CompositorState::ANSWERS:
        if (!read_request(c, fd, request) || !is_sync(request)) return false;
        // wl_callback.done (event 0) on the new callback, with a serial. Counted before it goes:
        // the prober may read it and its test look at the count before this thread goes on.
        const std::uint32_t done[3] = {request[2], (12u << 16) | 0u, 1};
        c->syncs_answered += 1;
        if (send(fd, done, sizeof done, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof done)) {
            c->syncs_answered -= 1;
        }
        return true;
    }
    return false;
}

void run_server(FakeCompositor* c) {
    std::vector<int> open_connections;
    while (!c->stopping) {
        pollfd p{c->listen_fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        const int fd = accept(c->listen_fd, nullptr, nullptr);
        if (fd < 0) continue;
        if (serve(c, fd)) {
            open_connections.push_back(fd);
        } else {
            close(fd);
        }
    }
    for (int fd : open_connections) close(fd);
}

}  // namespace

bool compositor_start(FakeCompositor* c, CompositorState state) {
    char dir[] = "/tmp/mizl-wayland-XXXXXX";
    if (mkdtemp(dir) == nullptr) return false;
    c->runtime_dir = dir;
    c->display = "wayland-mizl";
    c->state = state;
    c->stopping = false;
    c->syncs_answered = 0;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s/%s", dir, c->display.c_str());
    c->listen_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (c->listen_fd < 0 ||
        bind(c->listen_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(c->listen_fd, 8) != 0) {
        return false;
    }
    if (state == CompositorState::GONE) {
        // The socket file stays; with its listener closed, a connection is refused.
        close(c->listen_fd);
        c->listen_fd = -1;
        return true;
    }
    c->server = std::thread(run_server, c);
    return true;
}

void compositor_stop(FakeCompositor* c) {
    c->stopping = true;
    if (c->server.joinable()) c->server.join();
    if (c->listen_fd >= 0) close(c->listen_fd);
    c->listen_fd = -1;
    if (!c->runtime_dir.empty()) {
        unlink((c->runtime_dir + "/" + c->display).c_str());
        rmdir(c->runtime_dir.c_str());
    }
    c->runtime_dir.clear();
}
