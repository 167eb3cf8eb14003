#include "net/net_state.h"

#include "net/net_message.h"
#include "platform/timers.h"
#include "sim/objects.h"

i32 net_state = NET_STATE_OFF;
i32 return_to_lobby = 0;
i32 net_player_id_table[NET_MAX_PLAYERS];
NetPlayerRecord net_player_table[NET_MAX_PLAYERS];
char net_player_name_table[NET_MAX_PLAYERS][NET_PLAYER_NAME_SIZE];
char net_player_address_table[NET_MAX_PLAYERS][NET_PLAYER_ADDRESS_SIZE];
i32 net_local_player_id = 0;
i32 net_host_player_id = 0;
i32 net_host_mission = 0;
i32 net_player_table_received = 0;
i32 net_forced_loss = 0;
i32 net_messages_sent = 0;
i32 net_package_limit = NET_PACKAGE_LIMIT_DEFAULT;
i32 net_unit_state_batch_limit = 10;
i32 net_packet_budget = 1600;
i32 net_unit_state_batch_count = 0;
i32 net_slowest_slot = 0;
i32 net_applying_unit_state = 0;

namespace {

// Every word of the record with its place on the wire.
constexpr i32 NetPlayerRecord::*record_fields[] = {
    &NetPlayerRecord::state,      &NetPlayerRecord::last_tick, &NetPlayerRecord::mission,
    &NetPlayerRecord::side,       &NetPlayerRecord::camouflage, &NetPlayerRecord::colour,
    &NetPlayerRecord::barrier_phase, &NetPlayerRecord::version_rating,
};
static_assert(sizeof record_fields / sizeof record_fields[0] * 4 == NET_PLAYER_RECORD_SIZE);

}  // namespace

void net_encode_player_record(const NetPlayerRecord& record, u8* out) {
    i32 at = 0;
    for (i32 NetPlayerRecord::*f : record_fields) {
        net_put_i32(out + at, record.*f);
        at += 4;
    }
}

NetPlayerRecord net_decode_player_record(const u8* in) {
    NetPlayerRecord record;
    i32 at = 0;
    for (i32 NetPlayerRecord::*f : record_fields) {
        record.*f = net_get_i32(in + at);
        at += 4;
    }
    return record;
}

void net_reset_player_tables() {
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) {
        net_player_id_table[s] = 0;
        net_player_table[s] = NetPlayerRecord{};
        net_player_name_table[s][0] = '\0';
        net_player_address_table[s][0] = '\0';
    }
}

i32 net_own_version_rating() {
    // The rating is a count of the machine's speed: truncated, and kept to
    // the 24 bits below the version.
    const f32 rating = cpu_rating > 0.0f ? cpu_rating : 0.0f;
    const u32 low = rating >= 16777215.0f ? 0xFFFFFFu : static_cast<u32>(rating);
    return static_cast<i32>(static_cast<u32>(NET_GAME_VERSION) << 24 | low);
}

i32 net_player_slot_of(i32 player_id) {
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) {
        if (player_id != 0 && net_player_id_table[s] == player_id) return s;
    }
    return NET_MAX_PLAYERS;
}

i32 net_local_owner() {
    if (net_state == NET_STATE_OFF) return 0;
    i32 slot = net_player_slot_of(net_local_player_id);
    return slot < NET_MAX_PLAYERS ? slot + 1 : 0;
}

i32 net_own_colour_index() {
    // The colour is the start site too, so it must index the four sites even
    // when a record never had one given.
    const i32 slot = net_player_slot_of(net_local_player_id);
    if (slot >= NET_MAX_PLAYERS) return 0;
    const i32 colour = net_player_table[slot].colour;
    return colour >= 1 && colour <= NET_MAX_PLAYERS ? colour - 1 : 0;
}

i32 net_own_side_flag() {
    const i32 slot = net_player_slot_of(net_local_player_id);
    return slot < NET_MAX_PLAYERS ? net_player_table[slot].side : 0;
}

void net_check_player_timeouts() {}  // stand-in: nobody times out.

void net_set_own_tick(i32 tick) {
    i32 slot = net_player_slot_of(net_local_player_id);
    if (net_state != NET_STATE_OFF && slot < NET_MAX_PLAYERS) net_player_table[slot].last_tick = tick;
}

void net_send_tick_report(i32 tick) { net_set_own_tick(tick); }  // stand-in: only the own tick is kept.

namespace {

// The lowest (sign -1) or highest (sign 1) tick of the present players, and its slot.
i32 extreme_tick(i32 sign, i32* slot_out) {
    i32 best = 0, found = 0;
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) {
        if (net_player_id_table[s] == 0) continue;
        const i32 t = net_player_table[s].last_tick;
        if (!found || (sign < 0 ? t < best : t > best)) {
            best = t;
            found = 1;
            if (slot_out) *slot_out = s;
        }
    }
    return best;
}

}  // namespace

i32 net_slowest_player_tick() { return net_state == NET_STATE_OFF ? 0 : extreme_tick(-1, &net_slowest_slot); }
i32 net_fastest_player_tick() { return net_state == NET_STATE_OFF ? 0 : extreme_tick(1, nullptr); }
void net_collect_unit_state(i32) {}  // stand-in: nothing is sent.
void net_send_unit_state_batch() {}  // stand-in: nothing is sent.

// stand-in: no repair runs.
i32 net_step_unit_countdown(i32 row, i32) {
    if (row < 0 || row >= OBJ_TABLE_ROWS || obj_row_is_free(row)) return -1;
    return 0;
}
i32 net_apply_group_order(const u8*) { return 0; }  // stand-in: a group order moves nobody yet.
void net_apply_unit_state_batch(const u8*) {}  // stand-in: no correction is applied.
