// The lost display: whether the window's display went away under the game, told apart from the
// player's quit once the main cycle has ended. Only Wayland needs asking; the compositor's
// socket is probed with a connection of its own and a wl_display.sync over the wire protocol.
#include "display/lost_display.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "display/video_start.hpp"

// SDL2's Wayland driver (under sdl12-compat) answers a broken connection with a quit event. The
// compositor's socket tells whether that was the player: a compositor that is gone leaves no
// one to take a new connection and answer on it. Handed a connection of its own
// (WAYLAND_SOCKET) the game has nothing to try and takes the quit for the player's.
int display_lost() {
    return video_driver_is("wayland") ? wayland_compositor_gone() : 0;
}

int wayland_compositor_gone() {
    if (std::getenv("WAYLAND_SOCKET") != nullptr) return 0;
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if (display == nullptr || display[0] == '\0') display = "wayland-0";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    int length = 0;
    if (display[0] == '/') {
        length = std::snprintf(address.sun_path, sizeof address.sun_path, "%s", display);
    } else {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr) return 0;
        length = std::snprintf(address.sun_path, sizeof address.sun_path, "%s/%s", runtime, display);
    }
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof address.sun_path) return 0;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    bool lost = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0;
    // A compositor on its way out may still take the connection into its queue, having closed
    // the game's first: it must also answer a wl_display.sync (object 1, request 0, a new
    // callback 2). One that goes away resets the connection; one that is slow to answer is
    // taken for there.
    if (!lost) {
        const std::uint32_t sync[3] = {1, (12u << 16) | 0u, 2};
        lost = send(fd, sync, sizeof sync, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof sync);
        pollfd reply{fd, POLLIN, 0};
        if (!lost && poll(&reply, 1, 2000) > 0) {
            char answer[64];
            lost = recv(fd, answer, sizeof answer, 0) <= 0;
        }
    }
    close(fd);
    return lost ? 1 : 0;
}
