// Closing SDL's sound device at shut-down without waiting on it for ever.
#pragma once
#include <cstdint>

// Closes the open sound device (SDL_CloseAudio): true once it is closed, false when it has not
// closed within `wait_ms`. SDL's audio thread then hangs in its driver, in a sound server that
// no longer answers, and the close is left unfinished; SDL must then never be asked to close
// the sound again, SDL_Quit included.
bool close_sound_device(std::uint32_t wait_ms);
