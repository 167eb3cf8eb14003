#pragma once
// What the simulation, map and unit code use of the network game. Until the
// session, transport and game messages are written, no game is ever joined:
// net_state stays off unless a test sets it, the player table is what a test
// puts in it, and every sender and service does nothing.
#include <cstddef>

#include "host/types.h"

constexpr i32 NET_STATE_OFF = 0;
constexpr i32 NET_STATE_HOST = 1;
constexpr i32 NET_STATE_CLIENT = 2;

constexpr i32 NET_MAX_PLAYERS = 4;
constexpr i32 NET_PLAYER_NAME_SIZE = 128;
constexpr i32 NET_PLAYER_ADDRESS_SIZE = 256;

// The game version every record carries in the top byte of its version word;
// a player whose copy says otherwise is turned away.
constexpr i32 NET_GAME_VERSION = 6;

extern i32 net_state;
// Set after a network game's debrief while an S switch is in force: the front
// end reopens the network screens with the same role. Nothing received is
// handled meanwhile.
extern i32 return_to_lobby;

// A player slot's state.
constexpr i32 NET_PLAYER_EMPTY = 0;
constexpr i32 NET_PLAYER_JOINED = 1;
constexpr i32 NET_PLAYER_READY = 2;
constexpr i32 NET_PLAYER_STARTED = 3;

// One player slot as the session keeps it. The record travels inside the
// player-table message and fills block 80 of a saved game, so its eight
// little-endian words are a wire and file format (net_encode_player_record).
struct NetPlayerRecord {
    i32 state = 0;          // NET_PLAYER_...
    i32 last_tick = 0;      // the highest tick heard from the player
    i32 mission = 0;        // the mission the host chose; copied to every started player
    i32 side = 0;           // non-zero = ILA; a skirmish keeps each side's army word here (1 = US)
    i32 camouflage = 0;     // index into the camouflage list (net/map_list.h)
    i32 colour = 0;         // colour and start site + 1 (1..4); 0 while the slot is empty
    i32 barrier_phase = 0;  // the last barrier phase the player reported
    i32 version_rating = 0; // NET_GAME_VERSION in the top byte, the machine's rating below
};
constexpr i32 NET_PLAYER_RECORD_SIZE = 32;
static_assert(sizeof(NetPlayerRecord) == NET_PLAYER_RECORD_SIZE, "a player record is eight words");
static_assert(offsetof(NetPlayerRecord, side) == 12 && offsetof(NetPlayerRecord, camouflage) == 16);

// The record's eight words at their offsets, out and in.
void net_encode_player_record(const NetPlayerRecord& record, u8* out);
NetPlayerRecord net_decode_player_record(const u8* in);

// The version word a record of this machine carries.
i32 net_own_version_rating();

// The session's player id of each slot (0 = empty). A player keeps his slot
// for the whole session; the host's table is the one clients copy.
extern i32 net_player_id_table[NET_MAX_PLAYERS];
extern NetPlayerRecord net_player_table[NET_MAX_PLAYERS];
extern char net_player_name_table[NET_MAX_PLAYERS][NET_PLAYER_NAME_SIZE];
// Each slot's Internet address as text; empty while unknown.
extern char net_player_address_table[NET_MAX_PLAYERS][NET_PLAYER_ADDRESS_SIZE];
// Empties every slot: ids, records, names and addresses (a slot is taken
// while its id is not 0).
void net_reset_player_tables();
extern i32 net_local_player_id;
// The mission of the game: the host's record's mission, at the clients too.
extern i32 net_host_mission;
// Set once a client has the host's table (always on the host); while it is
// set, messages from a player without a slot are ignored.
extern i32 net_player_table_received;
// The session host's player id (this machine's own on the host); 0 outside
// a network game.
extern i32 net_host_player_id;
extern i32 net_forced_loss;
extern i32 net_messages_sent;
// The lobby's cap on a player's combat units and package deliveries; the
// host's choice of link speed sets it (150 at program start).
constexpr i32 NET_PACKAGE_LIMIT_DEFAULT = 150;
extern i32 net_package_limit;
// The link tuning: unit-state records a batch may hold and bytes a bundle may
// carry.
extern i32 net_unit_state_batch_limit;
extern i32 net_packet_budget;

// Slot 0..3 of a player id; 4 when no player has it.
i32 net_player_slot_of(i32 player_id);
// This machine's slot + 1 in a network game; 0 outside one.
i32 net_local_owner();
i32 net_own_colour_index();
i32 net_own_side_flag();
void net_load_player_resources();

// Messages that arrive while a simulation step runs: a modal popup opened
// inside the step (by a script or a trigger) keeps the network serviced, and
// nothing it receives may change the world under the step, so it waits until
// the step ends and is applied then, in the order it came.
void net_begin_step();
void net_end_step();
i32 net_in_step();
// Where the transport hands each received message: applied at once outside
// a step, else kept for its end.
void net_take_message(const u8* message, i32 length, i32 sender_id);
i32 net_deferred_count();
// Applies one received message.
void net_apply_message(const u8* message, i32 length, i32 sender_id);

// Per-frame and per-step services.
void net_receive_messages();
void net_run_local_command_queue();
void net_resend_unacknowledged();
void net_check_player_timeouts();
void net_flush_send_queue();
void net_set_own_tick(i32 tick);
void net_send_tick_report(i32 tick);
i32 net_slowest_player_tick();
i32 net_fastest_player_tick();
// Play barriers: every SIM_SYNC_INTERVAL-th tick from the first on. Nobody
// passes one before all that anybody sent before it has landed everywhere:
// a machine says it stands at the barrier (its tick report) only once all
// it sent before it is acknowledged, the host also only once every other
// player says so, since the host passes their messages on; and a machine
// passes only once every other one says so. Meanwhile it says the tick
// before, what it sends is stamped with that tick, and what comes stamped
// with the barrier's tick or later waits here until it has passed.
i32 net_is_barrier_tick(i32 tick);
// 1 while this machine, at the barrier `tick`, may not yet say so.
i32 net_barrier_held(i32 tick);
// The frame driver: this machine runs the barrier's step now.
void net_pass_barrier(i32 tick);
// For tests: told as this machine passes a barrier, before its step.
extern void (*net_barrier_pass_observer)(i32 tick);
// 1 while this machine stands at a barrier it has not passed.
i32 net_waiting_at_barrier();
void net_collect_unit_state(i32 row);
void net_send_unit_state_batch();
void net_flush_object_events();
void net_queue_object_event(i32 row, i32 other_row, i32 kind);

// Object messages.
void net_send_object_created(i32 def, i32 x, i32 y, i32 heading, i32 altitude, i32 row,
                             i32 owner);
void net_send_object_removed(i32 id);
void net_send_object_state(i32 row);
void net_send_object_mode(i32 row);
void net_send_object_counter(i32 row, i32 amount);
void net_send_area_removal(i32 row, i32 x, i32 y, i32 radius);
i32 net_send_rekey_object(i32 old_id, i32 new_id);
void net_do_nothing();

// Orders, weapons, damage and paths.
void net_send_unit_order(i32 row, i32 x, i32 y, i32 target_row, i32 code);
i32 net_step_unit_countdown(i32 row, i32 finish);
// A received group order (the message); the units it ordered.
i32 net_apply_group_order(const u8* message);
// A received unit-state batch (the message).
void net_apply_unit_state_batch(const u8* message);
void net_send_weapon_fired(i32 row);
void net_send_aimed_fire(i32 row);
void net_send_damage_event(i32 target, i32 damage, i32 area_kind, i32 attacker_id,
                           i32 attacker_row, i32 x, i32 y);
// Announces that the aircraft in claimer_row claimed the pad, landing site or
// carrier in site_row.
void net_send_attack_pair(i32 claimer_row, i32 site_row);
// Announces the package just spawned at (x, y) aboard the carrier in
// carrier_row (0 none): the ids and rows its first four objects got.
void net_send_package_spawned(i32 package, i32 x, i32 y, i32 carrier_row);
void net_send_path(const i32* points, i32 count, i32 slot);

// Unit-state corrections sent this frame; the frame driver resets it.
extern i32 net_unit_state_batch_count;
// Slot of the player net_slowest_player_tick found last.
extern i32 net_slowest_slot;
// 1 while a received unit-state correction is being applied.
extern i32 net_applying_unit_state;
