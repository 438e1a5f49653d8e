// Stand-in until this module is built: links, does nothing.
#include "play/bombs.hpp"

Bomb bombs[BOMB_SLOTS];
std::int32_t bomb_ticks;
std::uint32_t bomb_clock;
void drop_bomb() {}
void update_bombs() {}
