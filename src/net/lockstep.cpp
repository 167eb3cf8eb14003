#include "net/lockstep.h"

i32 net_tick_throttle = 0;
i32 net_winner_slot = 0;
i32 net_statistics_received[4] = {};

void net_barrier(i32) {}  // stand-in: nobody else is waited for.
void net_find_slowest_machine() {}  // stand-in: there is no other machine.
void net_elect_fastest_host() {}  // stand-in: this machine stays the host.
void net_reset_player_timeouts() {}  // stand-in: there is no other player.
void net_send_game_won() {}  // stand-in: nothing is sent.
void net_send_statistics() {}  // stand-in: nothing is sent.
i32 net_wait_for_statistics() { return 1; }  // stand-in: there is no other player to wait for.
