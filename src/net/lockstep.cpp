#include "net/lockstep.h"

// Stand-in until lock-step play is written.

i32 net_tick_throttle = 0;
i32 net_winner_slot = 0;

void net_barrier(i32) {}
void net_find_slowest_machine() {}
void net_elect_fastest_host() {}
void net_reset_player_timeouts() {}
void net_send_game_won() {}
