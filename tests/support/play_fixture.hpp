// Fixtures for the play suites: an empty field to set single objects on, and readers of what a
// frame queued.
#pragma once
#include <cstdint>
#include <vector>

#include "display/draw_queue.hpp"

// No aliens, no bunker blocks, no bombs, no shot, the saucer parked for good, the cannon in play
// at x 100 with the fire button released; the draw queue, the event queue and the voices empty.
void clear_field();

// Puts a live alien into a formation slot by hand (the live set follows).
void place_alien(int slot, int x, int y, int kind);

// Commands of `queue` that draw `pixels` (a sprite), or that fill with black.
int count_sprites(const std::vector<DrawCommand>& queue, const std::uint8_t* pixels);
bool has_sprite(const std::vector<DrawCommand>& queue, const std::uint8_t* pixels, int x, int y);
bool has_fill(const std::vector<DrawCommand>& queue, int x, int y, int w, int h);

// Silences every voice and forgets what it played; true when `sound` was started on `voice`
// since.
void clear_voices();
bool voice_started(int voice, int sound);

// Holds or releases a key of the keyboard map (SDLK_ value), read by the next poll_input.
void hold_key(int sym);
void release_key(int sym);
