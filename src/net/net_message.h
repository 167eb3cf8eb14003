#pragma once
// The header every network message starts with, its one codec, and the block
// in which senders build their messages. Each field is a little-endian 32-bit
// word on the wire; the payload follows the header.
#include "host/types.h"

struct NetMessageHeader {
    i32 tick;            // the sender's simulation tick when it built the message
    i32 type;            // NET_MSG_...; a receiver writes -1 over a duplicate
    i32 origin;          // player id of the machine that built it (kept when the host relays)
    i32 destination;     // player id this copy is addressed to
    i32 payload_length;  // bytes of payload as the type defines it
    i32 only_to;         // 0 = every player, else the one player id that is to get it
    i32 resend_count;
    i32 acked_sequence;  // in an acknowledgement: the sequence id acknowledged
    i32 sequence;        // 0 = unreliable, else the reliable sequence id
    i32 send_time;       // milliseconds when it was (re)sent
    i32 total_length;    // bytes on the wire, header included
    i32 link;            // next message while it waits in a local queue; meaningless on the wire
};
constexpr i32 NET_HEADER_SIZE = 48;
static_assert(sizeof(NetMessageHeader) == NET_HEADER_SIZE, "the message header is 48 bytes on the wire");

// Message types.
constexpr i32 NET_MSG_RULES = 6;  // the rules of engagement, from the host
// The game messages (net/game_messages.h holds their payloads).
constexpr i32 NET_MSG_OBJECT_REMOVED = 8;
constexpr i32 NET_MSG_OBJECT_CREATED = 9;
constexpr i32 NET_MSG_UNIT_ORDER = 10;
constexpr i32 NET_MSG_DAMAGE = 13;
constexpr i32 NET_MSG_PACKAGE_SPAWNED = 14;
constexpr i32 NET_MSG_OBJECT_STATE = 16;
constexpr i32 NET_MSG_AIMED_FIRE = 17;
constexpr i32 NET_MSG_OBJECT_COUNTER = 18;
constexpr i32 NET_MSG_OBJECT_EVENTS = 19;
constexpr i32 NET_MSG_AREA_REMOVAL = 20;
constexpr i32 NET_MSG_GAME_WON = 23;
constexpr i32 NET_MSG_ATTACK_PAIR = 26;
constexpr i32 NET_MSG_REKEY_OBJECT = 30;
constexpr i32 NET_MSG_STATISTICS = 31;
constexpr i32 NET_MSG_OBJECT_MODE = 33;
constexpr i32 NET_MSG_PATH = 34;
constexpr i32 NET_MSG_WEAPON_FIRED = 35;

// Largest payload a sender builds.
constexpr i32 NET_MAX_PAYLOAD = 5120;
constexpr i32 NET_MESSAGE_BLOCK_SIZE = NET_HEADER_SIZE + NET_MAX_PAYLOAD;
static_assert(NET_MESSAGE_BLOCK_SIZE == 5168, "the message block holds a header and 5120 payload bytes");

// Where every sender builds its message before handing it on; one message at
// a time.
extern u8 net_message_block[NET_MESSAGE_BLOCK_SIZE];

// The header's twelve words at their offsets, out and in.
void net_encode_header(const NetMessageHeader& header, u8* out);
NetMessageHeader net_decode_header(const u8* in);

// Little-endian words of a payload, at a byte offset.
void net_put_i32(u8* at, i32 value);
i32 net_get_i32(const u8* at);

// Gives the message in the buffer a reliable sequence id.
void net_assign_sequence_id(u8* message);
// Routes a message of `length` bytes to the other machines; 0 or the
// session's error.
i32 net_send_message(u8* message, i32 length);

// Frees the list of sent messages waiting for an acknowledgement, then the
// send queue.
void net_free_resend_list();
