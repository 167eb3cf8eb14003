#include "net/net_message.h"

#include <cstddef>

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
