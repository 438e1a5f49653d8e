// Placeholder sounds until the sound pipeline lands: no blocks.
#include "sound/sound_catalog.hpp"

const std::uint8_t* const SOUND_BLOCKS[SOUND_COUNT] = {};
