// Stand-in until this module is built: links, does nothing.
#include "play/formation.hpp"

Alien formation[FORMATION_SIZE];
std::int32_t step_index, formation_dir, sweep_count, sweep_ended, march_ticks, march_index;
std::uint32_t step_count;
std::int32_t hit_slot, explosion_ticks;
void formation_reset() {}
int formation_tick() { return 0; }
int count_live_aliens() { return 0; }
int formation_hit_test(std::int32_t, std::int32_t) { return 0; }
void formation_edge_test() {}
void march_check() {}
