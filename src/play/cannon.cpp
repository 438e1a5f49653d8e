// Stand-in until this module is built: links, does nothing.
#include "play/cannon.hpp"

std::int32_t player_x, respawn_timer, player_explosion_timer, fire_latch;
Shot shot;
std::int32_t shot_cooldown, shots_fired;
int cannon_update() { return 0; }
int fire_shot(std::int32_t) { return 0; }
std::int32_t update_shots() { return 0; }
