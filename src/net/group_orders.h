#pragma once
// The network messages that deal with many units or with a unit's own
// progress: the player's group order (one message for a whole selection), the
// end of a repair, and the host's unit-state corrections. Each has one
// payload struct and one codec, as the other game messages do
// (net/game_messages.h); the repair step itself and the receivers are
// declared in net/net_state.h, where the simulation finds them.
#include <array>

#include "host/types.h"
#include "net/game_messages.h"
#include "net/net_message.h"
#include "ui/group_orders.h"

// --- Group order ----------------------------------------------------------------

// The header's payload_length of a group order and of a repair's end: the
// length on the wire is what tells how much came.
constexpr i32 NET_GROUP_ORDER_LENGTH_WORD = 4;
constexpr i32 NET_GROUP_ORDER_MAX_UNITS = GROUP_ORDER_MAX_UNITS;

struct NetGroupOrder {
    i32 code = 0;
    i32 x = 0, y = 0;  // 0, 0: each unit has its own point
    i32 target_id = 0; // 0: each unit has its own target
    i32 count = 0;     // 1..200 on the wire
    i32 serial = 0;    // low 24 bits
    std::array<i32, NET_GROUP_ORDER_MAX_UNITS> unit_ids{};
    std::array<f32, NET_GROUP_ORDER_MAX_UNITS> placement_x{}, placement_y{};
    std::array<i32, NET_GROUP_ORDER_MAX_UNITS> target_ids{};       // only with target_id 0
    std::array<i32, NET_GROUP_ORDER_MAX_UNITS> unit_x{}, unit_y{}; // only with x = y = 0
    NetPatrolPath patrol_path{};                                   // a patrol with x > 0
    bool operator==(const NetGroupOrder&) const = default;
};
bool net_group_order_has_unit_targets(const NetGroupOrder& m);
bool net_group_order_has_unit_points(const NetGroupOrder& m);
// Payload bytes of the order as it stands (its count clamped to 0..200).
i32 net_group_order_payload_length(const NetGroupOrder& m);
i32 net_encode_group_order(const NetGroupOrder& m, u8* out);
// bad_count for a count outside 1..200; too_short unless every word the
// count and the flags call for came.
NetDecode net_decode_group_order(const u8* in, i32 length, NetGroupOrder& m);

// Sends the group order just given (net_group_order_list with its
// group_order_count units) as one message; nothing while the network is off
// or no unit was recorded.
void net_send_group_order();

// --- End of a repair --------------------------------------------------------------

constexpr i32 NET_COUNTDOWN_END_PAYLOAD = 12;
struct NetCountdownEnd {
    i32 unit_id = 0;
    i32 check_id = 0; // the repaired unit's own id again: the receiver needs it to exist
    i32 steps = 0;    // the repair's step count (16 bits, sign-extended)
    bool operator==(const NetCountdownEnd&) const = default;
};
i32 net_encode_countdown_end(const NetCountdownEnd& m, u8* out);
NetDecode net_decode_countdown_end(const u8* in, i32 length, NetCountdownEnd& m);

// Tells the others that the unit's repair is over here, with its step count.
void net_send_countdown_end(i32 row);

// --- Unit-state corrections -----------------------------------------------------

constexpr i32 NET_UNIT_STATE_RECORD = 44;
constexpr i32 NET_UNIT_STATE_BATCH_MAX = 50;
constexpr i32 net_unit_state_payload_length(i32 count) {
    return 4 + NET_UNIT_STATE_RECORD * count;
}
static_assert(net_unit_state_payload_length(NET_UNIT_STATE_BATCH_MAX) <= NET_MAX_PAYLOAD);
// The host corrects a unit at most this often...
constexpr u32 NET_UNIT_STATE_EVERY_MS = 500;
// ...and a unit standing still this often: a late mover may have pushed it
// aside on one machine, and its health must agree wherever it stands.
constexpr u32 NET_UNIT_STATE_STANDING_EVERY_MS = 2000;
// ...and a receiver leaves a unit be that took an order or correction this
// recently.
constexpr u32 NET_UNIT_STATE_SETTLE_MS = 250;
// A batch this many ticks old or older is ignored; a younger one is caught up
// by re-running its units for the ticks between.
constexpr i32 NET_UNIT_STATE_STALE_TICKS = 8;
// Bits of the pair flags: where the record's pair of 16-bit words goes.
constexpr i32 NET_UNIT_STATE_PAIR_COUNTDOWN = 1; // the repair countdown
constexpr i32 NET_UNIT_STATE_PAIR_KILLS = 2;     // the kill counters
constexpr i32 NET_UNIT_STATE_PAIR_HEALTH = 4;    // the damage taken and the steps lost

struct NetUnitState {
    i32 id = 0;
    f32 x = 0.0f, y = 0.0f;
    f32 speed = 0.0f;
    i32 target_heading = 0;
    i32 heading = 0, altitude = 0;      // 16 bits each
    i32 saved_process = 0, process = 0; // state codes, a byte each
    i32 tick_counter = 0;               // 16 bits, signed
    i32 pair_flags = 0;                 // NET_UNIT_STATE_PAIR_...
    i32 move_flags = 0;                 // a byte
    i32 turn_delta = 0;                 // 16 bits, signed
    i32 pair_a = 0, pair_b = 0;         // 16 bits each, signed
    i32 behaviour_step = 0;             // 16 bits, signed
    i32 state_data = 0;                 // the word beside it (16 bits, signed)
    i32 target_id = 0;                  // 0 = none
    bool operator==(const NetUnitState&) const = default;
};
struct NetUnitStateBatch {
    i32 count = 0; // 0..50
    std::array<NetUnitState, NET_UNIT_STATE_BATCH_MAX> records{};
    bool operator==(const NetUnitStateBatch&) const = default;
};
// Writes the first `count` records (0..50).
i32 net_encode_unit_state_batch(const NetUnitStateBatch& m, u8* out);
NetDecode net_decode_unit_state_batch(const u8* in, i32 length, NetUnitStateBatch& m);

// The row's state as a correction record, and the record put into a row.
// Unless a repair is under way the pair carries the kill counters, or with
// `health` the damage the unit has taken and the steps it has lost.
NetUnitState net_unit_state_of(i32 row, bool health = false);

// The records collected for the next batch, and where the collector's scan
// resumes; both emptied with the session.
const NetUnitStateBatch& net_outgoing_unit_states();
void net_reset_unit_state_batch();
