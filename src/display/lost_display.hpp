// The lost display: a display gone under the game, told apart from the player's quit.
#pragma once

// 1 when the window's display has gone away under the game, else 0; asked once the cycle has
// ended. Xlib ends the program itself when the X server goes (status 1); a lost Wayland
// compositor comes to the game as a quit event instead, and only this tells the two apart.
int display_lost();

// The Wayland half of display_lost, whatever driver runs: 1 when the compositor that
// WAYLAND_DISPLAY (or wayland-0) in XDG_RUNTIME_DIR names takes no connection, closes it, or
// refuses a wl_display.sync; 0 when it answers or is merely slow, or when there is nothing to
// ask (WAYLAND_SOCKET handed over, no runtime folder, a path too long).
int wayland_compositor_gone();
