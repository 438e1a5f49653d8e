// SDL's start-up and the window: the first thing the program does.
#pragma once

// Starts SDL and opens the window: 0 when open; 1 when SDL could not start or the window could
// not be made (a line saying which is already on standard output, and SDL is shut down again).
// Without sound SDL is started once more, silent; a driver that gives no window is refused
// unless SDL_VIDEODRIVER names it.
int video_init();

// Whether SDL runs on the video driver `driver` (its name in any case).
bool video_driver_is(const char* driver);
