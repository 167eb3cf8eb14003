/*
 * Holds the state the network code shares, as parallel tables in which one slot index reads a
 * player's id, record, name and address. An id of 0 marks a free slot, and net_player_slot_of
 * turns an id into the slot that the own-player getters read. The record's encoder and decoder
 * walk one field list, which keeps their layouts equal.
 */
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
i32 net_applying_unit_state = 0;

namespace {

// Every word of the record with its place on the wire.
constexpr i32 NetPlayerRecord::*record_fields[] = {
    &NetPlayerRecord::state,      &NetPlayerRecord::last_tick, &NetPlayerRecord::mission,
    &NetPlayerRecord::side,       &NetPlayerRecord::camouflage, &NetPlayerRecord::colour,
    &NetPlayerRecord::barrier_phase, &NetPlayerRecord::version_rating,
};
// Eight fields of four bytes make 32. A field added to the struct must be listed above too, or it
// stays off the wire.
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
    // Capped before the cast, because converting a float too large for u32 is undefined; 733.9
    // becomes 733.
    const u32 low = rating >= 16777215.0f ? 0xFFFFFFu : static_cast<u32>(rating);
    // Version 2 with rating 733 gives 0x020002DD.
    return static_cast<i32>(static_cast<u32>(NET_GAME_VERSION) << 24 | low);
}

i32 net_player_slot_of(i32 player_id) {
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) {
        // Without the test for 0, an unset id would match the first free slot.
        if (player_id != 0 && net_player_id_table[s] == player_id) return s;
    }
    // One past the last slot means not found, so callers must check it before indexing.
    return NET_MAX_PLAYERS;
}

// Owners count from 1: slot 0 is owner 1, and 0 means no session or no slot.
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
    // Colours are stored from 1, so 3 gives index 2; an unset 0 falls back to index 0.
    return colour >= 1 && colour <= NET_MAX_PLAYERS ? colour - 1 : 0;
}

i32 net_own_side_flag() {
    const i32 slot = net_player_slot_of(net_local_player_id);
    return slot < NET_MAX_PLAYERS ? net_player_table[slot].side : 0;
}

