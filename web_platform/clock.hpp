// The web platform's own call beside SDL_GetTicks and SDL_Delay (clock.cpp).
#pragma once

// Gives the browser its turn (to show the frame, deliver keys, pads and sound) and comes back
// at once, unless the program has slept (SDL_Delay) since the last call, in which case the
// browser has had it; while the page is hidden it comes back only once the page is shown again.
void web_yield();
