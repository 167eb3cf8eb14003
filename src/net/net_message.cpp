/*
 * Converts message headers to and from their wire form, sorts message types into delivery classes,
 * and holds back arriving messages while a simulation step runs. net_begin_message writes a header
 * into the one shared block and returns the place for the payload, so a message must be handed on
 * before the next is begun. net_take_message applies a message at once outside a step and
 * otherwise stores a copy; the outermost net_end_step then applies the copies in order of arrival.
 * Each net_begin_step therefore needs its net_end_step.
 */
#include "net/net_message.h"

#include <cstddef>
#include <vector>

#include "net/net_state.h"

u8 net_message_block[NET_MESSAGE_BLOCK_SIZE];
u8 net_control_message_block[NET_CONTROL_MESSAGE_SIZE];

namespace {

// Every field with its place on the wire.
struct Field {
    i32 NetMessageHeader::*member;
    i32 offset;
};
// The link word is left out on purpose: encoding writes it as 0 and decoding leaves it 0.
constexpr Field header_fields[] = {
    {&NetMessageHeader::tick, NET_AT_TICK},
    {&NetMessageHeader::type, NET_AT_TYPE},
    {&NetMessageHeader::origin, NET_AT_ORIGIN},
    {&NetMessageHeader::destination, NET_AT_DESTINATION},
    {&NetMessageHeader::payload_length, NET_AT_PAYLOAD_LENGTH},
    {&NetMessageHeader::only_to, NET_AT_ONLY_TO},
    {&NetMessageHeader::resend_count, NET_AT_RESEND_COUNT},
    {&NetMessageHeader::acked_sequence, NET_AT_ACKED_SEQUENCE},
    {&NetMessageHeader::sequence, NET_AT_SEQUENCE},
    {&NetMessageHeader::send_time, NET_AT_SEND_TIME},
    {&NetMessageHeader::total_length, NET_AT_TOTAL_LENGTH},
};

}  // namespace

// Shifts make the byte order independent of the machine: 5168 (0x1430) goes out as 30 14 00 00.
void net_put_i32(u8* at, i32 value) {
    const u32 v = static_cast<u32>(value);
    at[0] = static_cast<u8>(v);
    at[1] = static_cast<u8>(v >> 8);
    at[2] = static_cast<u8>(v >> 16);
    at[3] = static_cast<u8>(v >> 24);
}

i32 net_get_i32(const u8* at) {
    return static_cast<i32>(static_cast<u32>(at[0]) | static_cast<u32>(at[1]) << 8 | static_cast<u32>(at[2]) << 16 |
                            static_cast<u32>(at[3]) << 24);
}

void net_encode_header(const NetMessageHeader& header, u8* out) {
    for (const Field& f : header_fields) net_put_i32(out + f.offset, header.*f.member);
    // A queue's link means nothing to the machine at the other end.
    net_put_i32(out + NET_AT_LINK, 0);
}

NetMessageHeader net_decode_header(const u8* in) {
    NetMessageHeader header = {};
    for (const Field& f : header_fields) header.*f.member = net_get_i32(in + f.offset);
    return header;
}

u8* net_begin_message(i32 type, i32 payload_length, i32 tick) {
    // Fields not set here stay 0, among them destination, sequence and total_length.
    NetMessageHeader h = {};
    h.tick = tick;
    h.type = type;
    h.origin = net_local_player_id;
    h.payload_length = payload_length;
    net_encode_header(h, net_message_block);
    return net_message_block + NET_HEADER_SIZE;
}

i32 net_wire_text(char* field, i32 size) {
    if (!field || size <= 0) return 0;
    i32 n = 0;
    while (n < size - 1 && field[n] != 0) {
        // Unsigned, so bytes of 0x80 and above meet the upper test instead of counting as
        // negative. "A~B" becomes "A B", length 3.
        const u8 c = static_cast<u8>(field[n]);
        if (c < 0x20 || c >= 0x7F || c == '~') field[n] = ' ';
        ++n;
    }
    field[n] = 0;
    return n;
}

bool net_is_immediate_type(i32 type) {
    switch (type) {
    case NET_MSG_TICK_REPORT:
    case NET_MSG_LEAVE:
    case NET_MSG_PHASE:
    case NET_MSG_ACK:
    case NET_MSG_GAME_WON:
    case NET_MSG_LINK_PROBE:
    case NET_MSG_PLAYER_ADDRESSES:
    case NET_MSG_PACKET_BUDGET:
    case NET_MSG_STATISTICS:
        return true;
    default:
        return false;
    }
}

bool net_is_broadcast_type(i32 type) {
    return type == NET_MSG_TICK_REPORT || type == NET_MSG_LEAVE || type == NET_MSG_PHASE;
}

bool net_is_never_resent_type(i32 type) { return net_is_broadcast_type(type) || type == NET_MSG_ACK; }

namespace {

struct Received {
    i32 sender_id;
    std::vector<u8> bytes;
};
// A depth rather than a flag, so steps may nest.
i32 step_depth = 0;
std::vector<Received> deferred;

}  // namespace

void net_begin_step() { ++step_depth; }

void net_end_step() {
    if (step_depth > 0) --step_depth;
    if (step_depth > 0) return;
    // Applying may receive more (it never does while no step runs): take the
    // queue first.
    std::vector<Received> waiting;
    waiting.swap(deferred);
    for (const Received& r : waiting) net_apply_message(r.bytes.data(), static_cast<i32>(r.bytes.size()), r.sender_id);
}

i32 net_in_step() { return step_depth > 0 ? 1 : 0; }

void net_take_message(const u8* message, i32 length, i32 sender_id) {
    if (!message || length <= 0) return;
    if (step_depth == 0) {
        net_apply_message(message, length, sender_id);
        return;
    }
    // Copies the bytes, so the caller may reuse its buffer before the step ends.
    deferred.push_back({sender_id, std::vector<u8>(message, message + length)});
}

i32 net_deferred_count() { return static_cast<i32>(deferred.size()); }
