#pragma once
// Lock-step play: every machine runs the same 50 ms steps, reports its tick
// and waits for the slowest; the barriers that start a game, the throttle
// and the host election at mission start, the time-outs that drop a silent
// player (and move the host role when the host falls silent), the link
// measurement that tunes the packet budget, and the end of a game.
#include "host/types.h"

// --- Ticks and phases ---------------------------------------------------------------
// (net_set_own_tick, net_send_tick_report, net_slowest_player_tick and
// net_fastest_player_tick are declared with the other per-frame services in
// net/net_state.h.)

// A player's tick heard from him (a report or any game message): his last
// tick rises to it, never falls. A slot outside 0..3 is nobody.
void net_note_player_tick(i32 slot, i32 tick);
// Builds a tick report, leave or phase message in net_control_message_block.
void net_build_control_message(i32 tick, i32 type, i32 origin);
// The own record's barrier phase := phase, and tells everybody.
void net_send_phase(i32 phase);
// Tells everybody that this machine leaves.
void net_send_leave();
// Waits, for at most 60 s and while the session lasts, until every other
// player has reached the phase.
void net_barrier(i32 phase);

// --- Mission start ------------------------------------------------------------------

// The least time between two simulation steps on this machine; 0 none.
extern i32 net_tick_throttle;
// Both at mission start, in this order, after the barrier. The first sets
// the throttle and returns the slot of the slowest machine.
i32 net_find_slowest_machine();
void net_elect_fastest_host();
// A slot's machine rating: the low 24 bits of its record's version word.
i32 net_machine_rating(i32 slot);

// --- Time-outs and leaving ----------------------------------------------------------

// When each slot was last heard from (host clock ms); 0 never, and such a
// slot never times out.
extern u32 net_last_heard_table[4];
// A player silent this long is dropped.
constexpr u32 NET_SILENCE_LIMIT_MS = 20000;
// Every player's last-heard time moves to a second from now.
void net_reset_player_timeouts();
// Per frame in play: the host drops silent players, a client a silent host.
void net_check_player_timeouts();
// The same in the lobby.
void net_check_player_timeouts_quiet();

// Why a session ends, for the release popup.
constexpr i32 NET_DROP_NORMAL = 0, NET_DROP_CONNECTION_LOST = 1, NET_DROP_VERSION = 2;
extern i32 net_drop_reason;
// Takes a player out of the session. The own slot ends this machine's
// session; the host's slot moves the host role to the next player with a
// known address.
void net_drop_player(i32 slot);
// The slot the host role moves to when the host goes: the first occupied
// slot but the host's with a known address; 4 when there is none.
i32 net_next_host_slot();

// --- Links --------------------------------------------------------------------------

// Measured link rate per slot in bytes per second (the mean of all echoes).
extern f32 net_link_rate_table[4];
// Forgets every slot's measurements (a new session), or one slot's (a
// newcomer in it).
void net_reset_link_rates();
void net_reset_link_rate(i32 slot);
// Sends a link probe to the player of the slot: this machine's time, and the
// value (a probe's time when echoing, else 0).
void net_send_link_probe(i32 value, i32 slot);
// The host at game start: the packet budget and the unit-state batch limit
// from the slowest measured link, and the message that tells everybody.
void net_tune_packet_budget();
void net_send_packet_budget();
// The host's table of the players' addresses, to everybody.
void net_send_player_addresses();

// --- End of a game ------------------------------------------------------------------

// Slot + 1 of the player whose game-won message arrived; 0 nobody yet.
extern i32 net_winner_slot;
// Tells the others that this machine has won, again and again for a second.
void net_send_game_won();
// End-of-game statistics: a slot's flag is set once its statistics message
// has arrived (its counts then stand in mission_statistics).
extern i32 net_statistics_received[4];
// Sends this machine's statistics to the others.
void net_send_statistics();
// Waits, for at most 20 s, until every other player's statistics have
// arrived (sending its own again each pass); 1 when they all did.
i32 net_wait_for_statistics();

// --- Received -----------------------------------------------------------------------
// What the receive loop hands over, each message whole as received (the host
// has relayed those it relays). A slot is 0..3.
void net_receive_leave(i32 slot);
void net_receive_phase(i32 slot, i32 phase);
void net_receive_game_won(const u8* message, i32 length);
// On the host, each receive pass: a claim to have won that its world now
// bears out is taken and passed on.
void net_check_game_won_claim();
void net_forget_game_won_claim();
void net_receive_link_probe(const u8* message, i32 length);
void net_receive_player_addresses(const u8* message, i32 length);
void net_receive_packet_budget(const u8* message, i32 length);
void net_receive_statistics(const u8* message, i32 length);
