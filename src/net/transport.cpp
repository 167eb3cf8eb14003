// Sending: routing through the host, the send queue and its bundles,
// sequence ids and the resend list.
#include <cstring>
#include <vector>

#include "host/clock.h"
#include "host/keys.h"
#include "host/session.h"
#include "net/game_messages.h"
#include "net/group_orders.h"
#include "net/lockstep.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "net/transport_state.h"
#include "platform/compress.h"
#include "sim/sim_step.h"

u32 net_frame_time = 0;
i32 net_resending = 0;

namespace {

using Copy = std::vector<u8>;
std::vector<Copy> send_queue;
std::vector<Copy> resend_list;
// The last 24-bit serial given out.
i32 sequence_counter = 0;
u32 last_resend_pass = 0;
bool resend_pass_run = false;

// Bit 24 + the slot says who sent an id.
constexpr i32 SEQUENCE_SLOT_BIT = 24;
// Ids are given out from this tick on; earlier messages go unreliable.
constexpr i32 FIRST_RELIABLE_TICK = 4;
// The resend pass: once a second, about this many bytes a pass to each
// machine, this many tries. The bytes are counted per machine: the host keeps
// copies for up to three players, and one player's lossy link must not hold
// back what the others are owed.
constexpr u32 RESEND_INTERVAL_MS = 1000;
constexpr i32 RESEND_BYTES_PER_PASS = 256;
constexpr i32 RESEND_TRIES = 5;
// The sequence word of a kept copy that has been acknowledged.
constexpr i32 SEQUENCE_ACKNOWLEDGED = -1;

const NetWire session_wire = {host_session_send, host_session_message_count, host_session_receive};
const NetWire* wire = &session_wire;

i32 word(const u8* m, i32 at) { return net_get_i32(m + at); }
void set_word(u8* m, i32 at, i32 v) { net_put_i32(m + at, v); }

bool is_reliable(const u8* m) { return word(m, NET_AT_SEQUENCE) != 0 && !net_is_never_resent_type(word(m, NET_AT_TYPE)); }

// A bundle being built, and what the compressor writes (sized for the
// compressor's worst case, which is above the payload size).
u8 bundle_block[NET_HEADER_SIZE + NET_MAX_PAYLOAD];
u8 compress_scratch[plat_compress_bound(NET_MAX_PAYLOAD)];

}  // namespace

const NetWire* net_wire() { return wire; }
void net_set_wire(const NetWire* w) { wire = w ? w : &session_wire; }

void net_transport_reset() {
    send_queue.clear();
    resend_list.clear();
    sequence_counter = 0;
    net_resending = 0;
    net_frame_time = 0;
    resend_pass_run = false;
    last_resend_pass = 0;
    net_packet_budget = 1600;
    net_unit_state_batch_limit = 10;
    net_reset_link_rates();
    net_clear_seen_ids();
    net_free_deferred_messages();
    net_reset_unit_state_batch();
    net_forget_game_won_claim();
    net_pass_barrier(0);
}

void net_assign_sequence_id(u8* message) {
    if (!message || net_state == NET_STATE_OFF || simulation_tick < FIRST_RELIABLE_TICK) return;
    i32 serial = (sequence_counter + 1) & NET_SEQUENCE_SERIAL_MASK;
    if (serial == 0) serial = 1;
    sequence_counter = serial;
    const i32 slot = net_player_slot_of(net_local_player_id);
    set_word(message, NET_AT_SEQUENCE, serial | (1 << (SEQUENCE_SLOT_BIT + slot)));
}

i32 net_send_now(i32 from, i32 to, u8* message, i32 length) {
    if (!message || length <= 0) return 0;
    if (length >= NET_AT_DESTINATION + 4) set_word(message, NET_AT_DESTINATION, to);
    // The session never reports "busy", and a send still on its way counts
    // as sent.
    const i32 result = wire->send(from, to, message, length);
    return result == HOST_SESSION_OK ? 0 : result;
}

void net_queue_message(const u8* message) {
    if (!message) return;
    const i32 length = word(message, NET_AT_TOTAL_LENGTH);
    if (length <= 0 || length > NET_MESSAGE_BLOCK_SIZE) return;
    Copy copy(message, message + length);
    set_word(copy.data(), NET_AT_LINK, 0);
    send_queue.push_back(std::move(copy));
}

void net_clear_send_queue() { send_queue.clear(); }
i32 net_send_queue_count() { return static_cast<i32>(send_queue.size()); }

i32 net_send_message(u8* message, i32 length) {
    if (net_state == NET_STATE_OFF || !message || length <= 0) return 0;
    // Every message is built in a 5168-byte block or relayed from what was
    // received, which is never longer.
    if (length > NET_MESSAGE_BLOCK_SIZE) return HOST_SESSION_TOO_LONG;
    ++net_messages_sent;
    // The short control messages end before the fields below.
    const i32 type = word(message, NET_AT_TYPE);
    if (!net_resending && !net_is_never_resent_type(type)) {
        set_word(message, NET_AT_RESEND_COUNT, 0);
        set_word(message, NET_AT_SEND_TIME, static_cast<i32>(net_frame_time));
    }
    const bool immediate = net_is_immediate_type(type);
    const i32 own = net_local_player_id;

    if (own != net_host_player_id) {
        set_word(message, NET_AT_DESTINATION, net_host_player_id);
        if (immediate) return net_send_now(own, net_host_player_id, message, length);
        set_word(message, NET_AT_TOTAL_LENGTH, length);
        net_queue_message(message);
        return 0;
    }

    const i32 origin = word(message, NET_AT_ORIGIN);
    const i32 only_to = length >= NET_AT_ONLY_TO + 4 ? word(message, NET_AT_ONLY_TO) : 0;
    const bool to_all = net_is_broadcast_type(type);
    auto wanted = [&](i32 id) {
        if (id == 0 || id == own || id == origin) return false;
        return to_all || only_to == 0 || only_to == id;
    };
    if (net_resending) {
        // A kept copy goes back to the one machine it was for.
        const i32 to = word(message, NET_AT_DESTINATION);
        if (net_player_slot_of(to) >= NET_MAX_PLAYERS || !wanted(to)) return 0;
        set_word(message, NET_AT_TOTAL_LENGTH, length);
        net_queue_message(message);
        return 0;
    }
    i32 result = 0;
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) {
        const i32 id = net_player_id_table[s];
        if (!wanted(id)) continue;
        if (immediate) {
            result = net_send_now(own, id, message, length);
        } else {
            set_word(message, NET_AT_DESTINATION, id);
            set_word(message, NET_AT_TOTAL_LENGTH, length);
            net_queue_message(message);
        }
    }
    return result;
}

i32 net_send_if_host(u8* message, i32 length) {
    if (net_state != NET_STATE_HOST) return 0;
    return net_send_message(message, length);
}

void net_keep_for_resend(const u8* message) {
    if (!message) return;
    const i32 length = word(message, NET_AT_TOTAL_LENGTH);
    if (length < NET_HEADER_SIZE || length > NET_MESSAGE_BLOCK_SIZE) return;
    resend_list.emplace_back(message, message + length);
}

i32 net_bundle_outgoing() {
    const i32 own = net_local_player_id;
    // The payload area holds no more than NET_MAX_PAYLOAD bytes whatever
    // the budget says.
    const i32 budget = net_packet_budget < NET_MAX_PAYLOAD ? net_packet_budget : NET_MAX_PAYLOAD;
    i32 sent = 0;
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) {
        const i32 id = net_player_id_table[s];
        if (id == 0 || id == own) continue;
        i32 size = 0;
        u8* payload = bundle_block + NET_HEADER_SIZE;
        for (Copy& entry : send_queue) {
            u8* m = entry.data();
            const i32 length = word(m, NET_AT_TOTAL_LENGTH);
            if (length + size >= budget) break;
            if (net_is_never_resent_type(word(m, NET_AT_TYPE)) || length <= 0 ||
                word(m, NET_AT_DESTINATION) != id)
                continue;
            std::memcpy(payload + size, m, static_cast<size_t>(length));
            if (word(m, NET_AT_SEQUENCE) != 0) net_keep_for_resend(m);
            size += length;
            set_word(m, NET_AT_TOTAL_LENGTH, 0);
        }
        if (size == 0) continue;

        const u32 now = host_tick_ms();
        NetMessageHeader h = {};
        h.type = NET_MSG_BUNDLE;
        h.origin = own;
        h.destination = id;
        h.payload_length = size;
        h.send_time = static_cast<i32>(now);
        h.total_length = size + NET_HEADER_SIZE;
        // Holding Backspace sends bundles as they are.
        if (!host_key_down(VK_BACK)) {
            const i32 packed = plat_compress(payload, compress_scratch, size);
            if (packed > 0 && packed < size) {
                h.type = NET_MSG_COMPRESSED_BUNDLE;
                h.total_length = packed + NET_HEADER_SIZE;
                std::memset(payload, 0, NET_MAX_PAYLOAD);
                std::memcpy(payload, compress_scratch, static_cast<size_t>(packed));
            }
        }
        net_encode_header(h, bundle_block);
        net_send_now(own, id, bundle_block, h.total_length);
        sent += h.total_length;
    }
    return sent;
}

void net_flush_send_queue() {
    if (net_state == NET_STATE_OFF) return;
    net_frame_time = host_tick_ms();
    if (send_queue.empty()) return;
    net_bundle_outgoing();
    // What no bundle took goes singly.
    std::vector<Copy> queue;
    queue.swap(send_queue);
    for (Copy& entry : queue) {
        u8* m = entry.data();
        const i32 length = word(m, NET_AT_TOTAL_LENGTH);
        if (length == 0) continue;
        if (is_reliable(m)) net_keep_for_resend(m);
        net_send_now(net_local_player_id, word(m, NET_AT_DESTINATION), m, length);
    }
}

void net_flush_send_queue_now() {
    if (net_state == NET_STATE_OFF) return;
    std::vector<Copy> queue;
    queue.swap(send_queue);
    for (Copy& entry : queue) {
        u8* m = entry.data();
        const i32 length = word(m, NET_AT_TOTAL_LENGTH);
        net_send_now(net_local_player_id, word(m, NET_AT_DESTINATION), m, length);
        if (length > 0 && is_reliable(m)) net_keep_for_resend(m);
    }
}

void net_mark_acknowledged(i32 sequence, i32 from) {
    // Only the copy that went to the machine acknowledging it: with three
    // players the host keeps one copy of a relayed message per player.
    for (Copy& entry : resend_list) {
        u8* m = entry.data();
        if (word(m, NET_AT_SEQUENCE) == sequence && word(m, NET_AT_DESTINATION) == from) {
            set_word(m, NET_AT_SEQUENCE, SEQUENCE_ACKNOWLEDGED);
            return;
        }
    }
}

void net_resend_unacknowledged() {
    if (net_state == NET_STATE_OFF) return;
    const u32 now = host_tick_ms();
    if (resend_pass_run && now - last_resend_pass < RESEND_INTERVAL_MS) return;
    resend_pass_run = true;
    last_resend_pass = now;

    std::vector<Copy> walked;
    walked.swap(resend_list);
    // Bytes resent to each slot's player (the last for an id no slot holds).
    i32 bytes[NET_MAX_PLAYERS + 1] = {};
    for (Copy& entry : walked) {
        u8* m = entry.data();
        if (word(m, NET_AT_RESEND_COUNT) >= RESEND_TRIES || word(m, NET_AT_SEQUENCE) == SEQUENCE_ACKNOWLEDGED) continue;
        i32& resent = bytes[net_player_slot_of(word(m, NET_AT_DESTINATION))];
        const bool due = now - static_cast<u32>(word(m, NET_AT_SEND_TIME)) >= RESEND_INTERVAL_MS;
        if (!due || resent >= RESEND_BYTES_PER_PASS) {
            resend_list.push_back(std::move(entry));
            continue;
        }
        set_word(m, NET_AT_RESEND_COUNT, word(m, NET_AT_RESEND_COUNT) + 1);
        set_word(m, NET_AT_SEND_TIME, static_cast<i32>(now));
        // The host's copy goes back to the one machine it was for. A client's
        // always goes to the host, and keeps saying whom it is for: the host
        // passes a resent copy on as it would have the first.
        // A chat line keeps its own: there it says whom the line is for.
        if (net_local_player_id == net_host_player_id && word(m, NET_AT_TYPE) != NET_MSG_CHAT)
            set_word(m, NET_AT_ONLY_TO, word(m, NET_AT_DESTINATION));
        const i32 length = word(m, NET_AT_TOTAL_LENGTH);
        net_resending = 1;
        net_send_message(m, length);
        net_resending = 0;
        resent += length;
    }
}

void net_free_resend_list() {
    resend_list.clear();
    send_queue.clear();
}

i32 net_resend_list_count() { return static_cast<i32>(resend_list.size()); }

const u8* net_resend_entry(i32 index) {
    if (index < 0 || index >= net_resend_list_count()) return nullptr;
    return resend_list[static_cast<size_t>(index)].data();
}

i32 net_unacknowledged_before(i32 tick) {
    const auto waits = [tick](const Copy& entry) {
        const u8* m = entry.data();
        if (entry.size() < static_cast<size_t>(NET_HEADER_SIZE) || !is_reliable(m)) return false;
        if (word(m, NET_AT_SEQUENCE) == SEQUENCE_ACKNOWLEDGED || word(m, NET_AT_RESEND_COUNT) >= RESEND_TRIES)
            return false;
        return word(m, NET_AT_TICK) < tick && net_player_slot_of(word(m, NET_AT_DESTINATION)) < NET_MAX_PLAYERS;
    };
    for (const Copy& entry : resend_list)
        if (waits(entry)) return 1;
    for (const Copy& entry : send_queue)
        if (word(entry.data(), NET_AT_TOTAL_LENGTH) > 0 && waits(entry)) return 1;
    return 0;
}
