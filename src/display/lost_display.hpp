// The lost display: a Wayland compositor gone under the game, caught after every frame and, once
// the main cycle has ended on a quit event, told apart from the player's quit.
#pragma once

// Finds SDL's connection to the Wayland compositor, once the window is open; with another
// driver, or none found, there is nothing to watch.
void watch_display_connection();

// Ends the game at once with status 1 when the watched connection has been hung up: called
// right after each frame is shown, in every state of the cycle. One poll, no wait.
void exit_if_display_lost();

// The watch's two halves, whatever driver runs. The socket of this process connected to the
// compositor that WAYLAND_DISPLAY (or wayland-0) in XDG_RUNTIME_DIR names, or -1; and whether
// the far end of a connection has hung up.
int connection_to_compositor();
bool connection_hung_up(int fd);

// 1 when the window's display has gone away under the game, else 0; asked once the cycle has
// ended. Xlib ends the program itself when the X server goes (status 1); a lost Wayland
// compositor comes to the game as a quit event instead, and only this tells the two apart.
int display_lost();

// The Wayland half of display_lost, whatever driver runs: 1 when the compositor that
// WAYLAND_DISPLAY (or wayland-0) in XDG_RUNTIME_DIR names takes no connection, closes it, or
// refuses a wl_display.sync; 0 when it answers or is merely slow, or when there is nothing to
// ask (WAYLAND_SOCKET handed over, no runtime folder, a path too long).
int wayland_compositor_gone();
