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

// Why a session ends, for the release popup.
constexpr i32 NET_DROP_NORMAL = 0, NET_DROP_CONNECTION_LOST = 1, NET_DROP_VERSION = 2;
extern i32 net_drop_reason;
// Takes a player out of the session: his slot is emptied (the own slot ends
// this machine's session).
void net_drop_player(i32 slot);

// When each slot was last heard from (host clock ms); 0 never.
extern u32 net_last_heard_table[4];
// Each slot's measured link rate in bytes a second.
extern f32 net_link_rate_table[4];
// The lobby's time-out check: a silent player is dropped before the others
// are told.
void net_check_player_timeouts_quiet();
// Measures the link to a slot: `value` echoes the send time of the probe
// being answered, 0 in a first probe.
void net_send_link_probe(i32 value, i32 slot);
// Everybody's address, for whoever takes over as host.
void net_send_player_addresses();

// What the receive loop hands over, each message whole as received (the host
// has relayed those it relays). A slot is 0..3.
void net_receive_leave(i32 slot);
void net_receive_phase(i32 slot, i32 phase);
void net_receive_game_won(const u8* message, i32 length);
void net_receive_link_probe(const u8* message, i32 length);
void net_receive_player_addresses(const u8* message, i32 length);
void net_receive_packet_budget(const u8* message, i32 length);
void net_receive_statistics(const u8* message, i32 length);
