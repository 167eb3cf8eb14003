#include "net/net_message.h"

#include <cstddef>
#include <vector>

#include "net/net_state.h"

u8 net_message_block[NET_MESSAGE_BLOCK_SIZE];

namespace {

// Every field with its place on the wire.
struct Field {
    i32 NetMessageHeader::*member;
    i32 offset;
};
constexpr Field header_fields[] = {
    {&NetMessageHeader::tick, 0},
    {&NetMessageHeader::type, 4},
    {&NetMessageHeader::origin, 8},
    {&NetMessageHeader::destination, 12},
    {&NetMessageHeader::payload_length, 16},
    {&NetMessageHeader::only_to, 20},
    {&NetMessageHeader::resend_count, 24},
    {&NetMessageHeader::acked_sequence, 28},
    {&NetMessageHeader::sequence, 32},
    {&NetMessageHeader::send_time, 36},
    {&NetMessageHeader::total_length, 40},
    {&NetMessageHeader::link, 44},
};

}  // namespace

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
}

NetMessageHeader net_decode_header(const u8* in) {
    NetMessageHeader header = {};
    for (const Field& f : header_fields) header.*f.member = net_get_i32(in + f.offset);
    return header;
}

void net_assign_sequence_id(u8*) {}  // stand-in: every message stays unreliable (sequence 0).
i32 net_send_message(u8*, i32) { return 0; }  // stand-in: nothing goes out until the transport exists.
i32 net_send_if_host(u8* message, i32 length) {
    return net_state == NET_STATE_HOST ? net_send_message(message, length) : 0;
}

namespace {

struct Received {
    i32 sender_id;
    std::vector<u8> bytes;
};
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
    deferred.push_back({sender_id, std::vector<u8>(message, message + length)});
}

i32 net_deferred_count() { return static_cast<i32>(deferred.size()); }

void net_apply_message(const u8*, i32, i32) {}  // stand-in: no game message is applied yet.

void net_receive_messages() {}  // stand-in: nothing arrives.
void net_resend_unacknowledged() {}  // stand-in: nothing was sent.
void net_flush_send_queue() {}  // stand-in: nothing is sent.
void net_free_resend_list() {}  // stand-in: nothing is ever queued.
