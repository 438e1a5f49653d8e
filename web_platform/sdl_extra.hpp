// Included ahead of every source of the web build (web.cmake): the SDL 1.2 call whose
// declaration Emscripten's SDL headers lack. events.cpp defines it.
#pragma once
#include <SDL.h>

extern "C" Uint8* SDL_GetKeyState(int* numkeys);
