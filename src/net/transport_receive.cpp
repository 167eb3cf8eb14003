// Receiving: the per-frame receive loop, what is ignored, the duplicate
// filter and acknowledgements, and where each kind of message goes.
#include <cstring>

#include "host/clock.h"
#include "net/chat.h"
#include "net/game_messages.h"
#include "net/lockstep.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "net/session.h"
#include "net/transport_state.h"
#include "platform/compress.h"
#include "platform/timers.h"
#include "script/roe.h"
#include "sim/sim_step.h"

namespace {

// Receive calls a pass makes at most.
constexpr i32 RECEIVES_PER_PASS = 257;
constexpr i32 PACKET_INFO_TIMER = 15;

// One ring of ids per sending slot (and one for origins the table does not
// know): late resends of one player cannot be pushed out of reach by the
// traffic of the others.
constexpr i32 SEEN_IDS = 1024;
constexpr i32 SEEN_RINGS = NET_MAX_PLAYERS + 1;
i32 seen_ids[SEEN_RINGS][SEEN_IDS];
i32 seen_index[SEEN_RINGS];
// The newest serial each ring has pushed out, once it has pushed one out. A
// copy that comes a thousand ids late is no longer in the ring; taken as new,
// it would be carried out a second time. Anything no newer than what the ring
// has let go is taken as had: whatever is newer and was had is still in it.
i32 forgotten_serial[SEEN_RINGS];
bool forgotten_any[SEEN_RINGS];

// Serials wrap: up to half the range ahead counts as newer.
i32 serial_of(i32 id) {
    return id & NET_SEQUENCE_SERIAL_MASK;
}
bool newer_serial(i32 a, i32 than) {
    const i32 ahead = (a - than) & NET_SEQUENCE_SERIAL_MASK;
    return ahead != 0 && ahead <= NET_SEQUENCE_SERIAL_MASK / 2;
}

i32 word(const u8* m, i32 at) { return net_get_i32(m + at); }
void set_word(u8* m, i32 at, i32 v) { net_put_i32(m + at, v); }

bool is_host() { return net_local_player_id == net_host_player_id; }
// Once the host's table is here (always so on the host), an origin it does
// not name is nobody's.
bool table_known() { return is_host() || net_player_table_received != 0; }

i32 minimum_length(i32 type) {
    if (net_is_broadcast_type(type)) return NET_CONTROL_MESSAGE_SIZE;
    if (type == NET_MSG_ACK) return NET_ACK_SIZE;
    return NET_HEADER_SIZE;
}

// The types that go to the game's own handler (net_execute_message).
bool is_game_type(i32 type) {
    switch (type) {
    case NET_MSG_TICK_REPORT:
    case NET_MSG_LEAVE:
    case NET_MSG_CHAT:
    case NET_MSG_PLAYER_TABLE:
    case NET_MSG_PLAYER_NAME:
    case NET_MSG_RULES:
    case NET_MSG_PHASE:
    case NET_MSG_ACK:
    case NET_MSG_BUNDLE:
    case NET_MSG_GAME_WON:
    case NET_MSG_LINK_PROBE:
    case NET_MSG_PLAYER_ADDRESSES:
    case NET_MSG_PACKET_BUDGET:
    case NET_MSG_STATISTICS:
    case NET_MSG_COMPRESSED_BUNDLE:
        return false;
    default:
        return type >= NET_MSG_FIRST && type <= NET_MSG_LAST;
    }
}

bool tick_too_far_ahead(i32 tick) {
    return static_cast<i64>(tick) > static_cast<i64>(simulation_tick) + NET_TICK_LEAD_LIMIT;
}

bool from_next_host(const u8* m, i32 type, i32 sender_id) {
    if (type != NET_MSG_PLAYER_ADDRESSES || word(m, NET_AT_ORIGIN) != sender_id) return false;
    const i32 next = net_next_host_slot();
    return next < NET_MAX_PLAYERS && net_player_id_table[next] == sender_id;
}

// The checks every message passes, alone or out of a bundle: from a machine
// of the game, for this machine, not its own echo, and at the host built by
// the very client that sent it.
bool addressed_rightly(const u8* m, i32 sender_id) {
    const i32 origin = word(m, NET_AT_ORIGIN);
    if (table_known() && net_player_slot_of(origin) >= NET_MAX_PLAYERS) return false;
    if (word(m, NET_AT_DESTINATION) != net_local_player_id) return false;
    // Never its own echo, but the host may name this machine in a leave:
    // it has been dropped.
    if (origin == net_local_player_id && word(m, NET_AT_TYPE) != NET_MSG_LEAVE) return false;
    if (is_host() && origin != sender_id) return false;
    return true;
}

// The acknowledgement of a reliable message and the duplicate test: true
// when the message was had before (it is acknowledged again, and nothing
// more is done with it).
bool acknowledge_and_test(const u8* m, i32 ack_tick) {
    const i32 sequence = word(m, NET_AT_SEQUENCE);
    if (sequence == 0) return false;
    const i32 origin = word(m, NET_AT_ORIGIN);
    const bool seen = net_seen_before(net_player_slot_of(origin), sequence);
    std::memset(net_message_block, 0, NET_ACK_SIZE);
    NetMessageHeader ack = {};
    ack.tick = ack_tick;
    ack.type = NET_MSG_ACK;
    ack.origin = net_local_player_id;
    ack.only_to = origin;
    ack.acked_sequence = sequence;
    u8 header[NET_HEADER_SIZE];
    net_encode_header(ack, header);
    std::memcpy(net_message_block, header, NET_ACK_SIZE);
    net_send_message(net_message_block, NET_ACK_SIZE);
    return seen;
}

void execute_game_message(u8* m, i32 length) {
    // The try counter of the queue of messages that wait for their tick.
    set_word(m, NET_AT_RESEND_COUNT, 0);
    net_note_player_tick(net_player_slot_of(word(m, NET_AT_ORIGIN)), word(m, NET_AT_TICK));
    std::memcpy(net_message_block, m, static_cast<size_t>(length));
    std::memset(net_message_block + length, 0, static_cast<size_t>(NET_MESSAGE_BLOCK_SIZE - length));
    net_execute_message();
}

// A name, the rules or a game message, alone or out of a bundle.
void handle_reliable_kinds(u8* m, i32 length, i32 ack_tick) {
    const i32 type = word(m, NET_AT_TYPE);
    if (acknowledge_and_test(m, ack_tick)) return;
    if (type == NET_MSG_PLAYER_NAME) {
        net_receive_player_name(m, length);
        net_send_if_host(m, length);
    } else if (type == NET_MSG_RULES) {
        // Only the host's rules are taken, and only what was taken is passed on.
        if (roe_receive_rules(m, length, word(m, NET_AT_ORIGIN))) net_send_if_host(m, length);
    } else {
        execute_game_message(m, length);
    }
}

void dispatch_bundle_entry(const u8* bytes, i32 length, i32 sender_id) {
    u8 m[NET_MESSAGE_BLOCK_SIZE];
    std::memcpy(m, bytes, static_cast<size_t>(length));
    const i32 type = word(m, NET_AT_TYPE);
    // Only what a sender queues and a bundle can hold.
    if (type != NET_MSG_PLAYER_NAME && type != NET_MSG_RULES && !is_game_type(type)) return;
    const i32 payload = word(m, NET_AT_PAYLOAD_LENGTH);
    if (payload < 0 || payload > NET_MAX_PAYLOAD) return;
    if (!addressed_rightly(m, sender_id)) return;
    if (is_game_type(type) && tick_too_far_ahead(word(m, NET_AT_TICK))) return;
    handle_reliable_kinds(m, length, 0);
}

}  // namespace

void net_clear_seen_ids() {
    std::memset(seen_ids, 0, sizeof seen_ids);
    std::memset(seen_index, 0, sizeof seen_index);
    std::memset(forgotten_serial, 0, sizeof forgotten_serial);
    std::memset(forgotten_any, 0, sizeof forgotten_any);
}

bool net_seen_before(i32 slot, i32 sequence) {
    if (slot < 0 || slot >= SEEN_RINGS) slot = NET_MAX_PLAYERS;
    for (i32 id : seen_ids[slot])
        if (id == sequence) return true;
    const i32 serial = serial_of(sequence);
    if (forgotten_any[slot] && !newer_serial(serial, forgotten_serial[slot])) return true;
    seen_index[slot] = (seen_index[slot] + 1) % SEEN_IDS;
    i32& kept = seen_ids[slot][seen_index[slot]];
    if (kept != 0 && (!forgotten_any[slot] || newer_serial(serial_of(kept), forgotten_serial[slot]))) {
        forgotten_serial[slot] = serial_of(kept);
        forgotten_any[slot] = true;
    }
    kept = sequence;
    return false;
}

void net_dispatch_bundle(const u8* bytes, i32 length, i32 sender_id) {
    if (!bytes) return;
    // Whole entries only, each at least a header long, inside what is left.
    i32 at = 0;
    while (at < length) {
        const i32 rest = length - at;
        if (rest < NET_HEADER_SIZE) return;
        const i32 entry = word(bytes + at, NET_AT_TOTAL_LENGTH);
        if (entry < NET_HEADER_SIZE || entry > rest) return;
        dispatch_bundle_entry(bytes + at, entry, sender_id);
        at += entry;
    }
}

void net_apply_message(const u8* message, i32 length, i32 sender_id) {
    if (net_state == NET_STATE_OFF || !message) return;
    if (length < NET_CONTROL_MESSAGE_SIZE || length > NET_MESSAGE_BLOCK_SIZE) return;
    if (return_to_lobby || sender_id == 0) return;
    const i32 type = word(message, NET_AT_TYPE);
    // Clients take only what the host sends, and the address table from the
    // player that would take over from a host they have not seen go.
    if (!is_host() && sender_id != net_host_player_id && !from_next_host(message, type, sender_id)) return;

    // A copy of our own, zero beyond what came, which relaying may address.
    u8 m[NET_MESSAGE_BLOCK_SIZE] = {};
    std::memcpy(m, message, static_cast<size_t>(length));
    if (type < NET_MSG_FIRST || type > NET_MSG_LAST) return;
    if (length < minimum_length(type)) return;
    // From here on `total` is the message's own length.
    i32 total = length;
    if (minimum_length(type) == NET_HEADER_SIZE) {
        total = word(m, NET_AT_TOTAL_LENGTH);
        if (total < NET_HEADER_SIZE || total > length) return;
        const i32 payload = word(m, NET_AT_PAYLOAD_LENGTH);
        if (payload < 0 || payload > NET_MAX_PAYLOAD) return;
    }
    if (!addressed_rightly(m, sender_id)) return;
    const i32 tick = word(m, NET_AT_TICK);
    if ((type == NET_MSG_TICK_REPORT || is_game_type(type)) && tick_too_far_ahead(tick)) return;

    const i32 origin = word(m, NET_AT_ORIGIN);
    const i32 slot = net_player_slot_of(origin);
    if (slot < NET_MAX_PLAYERS && net_player_id_table[slot] != 0) net_last_heard_table[slot] = host_tick_ms();

    switch (type) {
    case NET_MSG_LINK_PROBE:
        net_receive_link_probe(m, total);
        return;
    case NET_MSG_PLAYER_ADDRESSES:
        net_receive_player_addresses(m, total);
        return;
    case NET_MSG_STATISTICS:
        net_send_if_host(m, total);
        net_receive_statistics(m, total);
        return;
    case NET_MSG_PACKET_BUDGET:
        // Only the host tunes the links.
        if (origin != net_host_player_id) return;
        net_send_if_host(m, total);
        net_receive_packet_budget(m, total);
        return;
    case NET_MSG_GAME_WON:
        // The host passes a claim on only once it has checked it.
        net_receive_game_won(m, total);
        return;
    case NET_MSG_COMPRESSED_BUNDLE: {
        // Expanded into a buffer of its own: what it holds is copied into
        // the message block one message at a time.
        u8 expanded[NET_MAX_PAYLOAD];
        const i32 want = word(m, NET_AT_PAYLOAD_LENGTH);
        const i32 got = plat_decompress(m + NET_HEADER_SIZE, length - NET_HEADER_SIZE, expanded, NET_MAX_PAYLOAD);
        if (got != want) return;
        net_dispatch_bundle(expanded, got, sender_id);
        return;
    }
    case NET_MSG_BUNDLE: {
        const i32 payload = word(m, NET_AT_PAYLOAD_LENGTH);
        if (payload > total - NET_HEADER_SIZE) return;
        net_dispatch_bundle(m + NET_HEADER_SIZE, payload, sender_id);
        return;
    }
    case NET_MSG_PHASE:
        net_send_if_host(m, NET_CONTROL_MESSAGE_SIZE);
        if (slot < NET_MAX_PLAYERS) net_receive_phase(slot, tick);
        return;
    case NET_MSG_TICK_REPORT:
        net_send_if_host(m, NET_CONTROL_MESSAGE_SIZE);
        net_note_player_tick(slot, tick);
        return;
    case NET_MSG_LEAVE:
        // Nothing else is ever sent under this type: anything longer was
        // not built by a copy of the game.
        if (length != NET_CONTROL_MESSAGE_SIZE) return;
        net_send_if_host(m, NET_CONTROL_MESSAGE_SIZE);
        if (slot < NET_MAX_PLAYERS) net_receive_leave(slot);
        return;
    case NET_MSG_ACK:
        // Never acknowledged itself; clears the copy that went to its sender.
        net_mark_acknowledged(word(m, NET_AT_ACKED_SEQUENCE), origin);
        return;
    case NET_MSG_CHAT:
        if (acknowledge_and_test(m, simulation_tick)) return;
        net_send_if_host(m, total);
        net_receive_chat(m, total);
        return;
    case NET_MSG_PLAYER_TABLE:
        if (acknowledge_and_test(m, simulation_tick)) return;
        net_receive_player_table(m, total);
        return;
    default:
        handle_reliable_kinds(m, total, simulation_tick);
        return;
    }
}

void net_receive_messages() {
    if (net_state == NET_STATE_OFF) return;
    plat_timer_start(PACKET_INFO_TIMER, "Packet Info");
    net_flush_send_queue();
    static u8 block[NET_RECEIVE_BLOCK_SIZE];
    const NetWire* w = net_wire();
    i32 waiting = w->count();
    for (i32 calls = 0; waiting > 0 && calls < RECEIVES_PER_PASS; ++calls) {
        i32 sender = 0;
        const i32 n = w->receive(&sender, block, NET_RECEIVE_BLOCK_SIZE);
        if (n == 0) break;  // nothing waits after all
        if (n < 0) continue;
        --waiting;
        net_take_message(block, n, sender);
    }
    net_check_game_won_claim();
    plat_timer_stop(PACKET_INFO_TIMER);
}
