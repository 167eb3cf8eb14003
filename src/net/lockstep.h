#pragma once
// Lock-step play as the mission loop starts and ends it.
#include "host/types.h"

// The least time between two simulation steps on this machine; 0 none.
extern i32 net_tick_throttle;
// Slot + 1 of the player whose game-won message arrived; 0 nobody yet.
extern i32 net_winner_slot;

// Waits until every player has reached the phase.
void net_barrier(i32 phase);
// Both at mission start, in this order, after the barrier.
void net_find_slowest_machine();
void net_elect_fastest_host();
// Every player's last-heard time moves to a second from now.
void net_reset_player_timeouts();
// Tells the others that this machine has won.
void net_send_game_won();

// End-of-game statistics: a slot's flag is set once its statistics message
// has arrived (its counts then stand in mission_statistics).
extern i32 net_statistics_received[4];
// Sends this machine's statistics to the others.
void net_send_statistics();
// Waits, for at most 20 s, until every other player's statistics have
// arrived; 1 when they all did.
i32 net_wait_for_statistics();
