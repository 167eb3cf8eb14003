#pragma once
// The header every network message starts with, its one codec, the message
// types, and the transport: routing through the host, the per-frame send
// queue with its bundles, reliable delivery (sequence ids, acknowledgements,
// resending, the duplicate filter) and the receive loop.
//
// Each header field is a little-endian 32-bit word on the wire; the payload
// follows the header.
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
    i32 link;            // used only by local queues: always 0 on the wire and when read from it
};
constexpr i32 NET_HEADER_SIZE = 48;
static_assert(sizeof(NetMessageHeader) == NET_HEADER_SIZE, "the message header is 48 bytes on the wire");

// Where each header word lies.
constexpr i32 NET_AT_TICK = 0;
constexpr i32 NET_AT_TYPE = 4;
constexpr i32 NET_AT_ORIGIN = 8;
constexpr i32 NET_AT_DESTINATION = 12;
constexpr i32 NET_AT_PAYLOAD_LENGTH = 16;
constexpr i32 NET_AT_ONLY_TO = 20;
constexpr i32 NET_AT_RESEND_COUNT = 24;
constexpr i32 NET_AT_ACKED_SEQUENCE = 28;
constexpr i32 NET_AT_SEQUENCE = 32;
constexpr i32 NET_AT_SEND_TIME = 36;
constexpr i32 NET_AT_TOTAL_LENGTH = 40;
constexpr i32 NET_AT_LINK = 44;

// Message types.
constexpr i32 NET_MSG_TICK_REPORT = 1;
constexpr i32 NET_MSG_LEAVE = 2;
constexpr i32 NET_MSG_CHAT = 3;
constexpr i32 NET_MSG_PLAYER_TABLE = 4;
constexpr i32 NET_MSG_PLAYER_NAME = 5;
constexpr i32 NET_MSG_RULES = 6;  // the rules of engagement, from the host
constexpr i32 NET_MSG_PHASE = 7;
constexpr i32 NET_MSG_OBJECT_REMOVED = 8;
constexpr i32 NET_MSG_OBJECT_CREATED = 9;
constexpr i32 NET_MSG_UNIT_ORDER = 10;
constexpr i32 NET_MSG_DAMAGE = 13;
constexpr i32 NET_MSG_PACKAGE_SPAWNED = 14;
constexpr i32 NET_MSG_ACK = 15;
constexpr i32 NET_MSG_OBJECT_STATE = 16;
constexpr i32 NET_MSG_AIMED_FIRE = 17;
constexpr i32 NET_MSG_OBJECT_COUNTER = 18;
constexpr i32 NET_MSG_OBJECT_EVENTS = 19;
constexpr i32 NET_MSG_AREA_REMOVAL = 20;
constexpr i32 NET_MSG_UNIT_STATE_BATCH = 21;
constexpr i32 NET_MSG_BUNDLE = 22;
constexpr i32 NET_MSG_GAME_WON = 23;
constexpr i32 NET_MSG_GROUP_ORDER = 24;
constexpr i32 NET_MSG_COUNTDOWN_END = 25;
constexpr i32 NET_MSG_ATTACK_PAIR = 26;
constexpr i32 NET_MSG_LINK_PROBE = 27;
constexpr i32 NET_MSG_PLAYER_ADDRESSES = 28;
constexpr i32 NET_MSG_PACKET_BUDGET = 29;
constexpr i32 NET_MSG_REKEY_OBJECT = 30;
constexpr i32 NET_MSG_STATISTICS = 31;
constexpr i32 NET_MSG_COMPRESSED_BUNDLE = 32;
constexpr i32 NET_MSG_OBJECT_MODE = 33;
constexpr i32 NET_MSG_PATH = 34;
constexpr i32 NET_MSG_WEAPON_FIRED = 35;
constexpr i32 NET_MSG_FIRST = NET_MSG_TICK_REPORT;
constexpr i32 NET_MSG_LAST = NET_MSG_WEAPON_FIRED;
// What a receiver writes over the type of a message it has had before.
constexpr i32 NET_MSG_DUPLICATE = -1;

// Lengths on the wire: the control messages (tick report, leave, phase) are
// the first four header words, an acknowledgement the first nine.
constexpr i32 NET_CONTROL_MESSAGE_SIZE = 16;
constexpr i32 NET_ACK_SIZE = 36;

// Honest machines stay within a barrier of 1000 steps of each other; a
// message stamped further ahead of this machine's tick is forged, and would
// make this machine catch up forever.
constexpr i32 NET_TICK_LEAD_LIMIT = 1100;

// Largest payload a sender builds.
constexpr i32 NET_MAX_PAYLOAD = 5120;
constexpr i32 NET_MESSAGE_BLOCK_SIZE = NET_HEADER_SIZE + NET_MAX_PAYLOAD;
static_assert(NET_MESSAGE_BLOCK_SIZE == 5168, "the message block holds a header and 5120 payload bytes");
// Receivers take up to this many bytes of a datagram; longer ones are dropped.
constexpr i32 NET_RECEIVE_BLOCK_SIZE = 6192;

// Where every sender builds its message before handing it on; one message at
// a time.
extern u8 net_message_block[NET_MESSAGE_BLOCK_SIZE];
// Where the tick reports, leave and phase messages are built.
extern u8 net_control_message_block[NET_CONTROL_MESSAGE_SIZE];

// The header's twelve words at their offsets, out and in. The link word is
// written as 0 and never read.
void net_encode_header(const NetMessageHeader& header, u8* out);
NetMessageHeader net_decode_header(const u8* in);

// Starts one of this machine's messages in net_message_block: a header with
// `tick`, `type`, this machine as origin, for everybody, and the payload
// length; the rest of the block is left as it stands. Where the payload goes.
u8* net_begin_message(i32 type, i32 payload_length, i32 tick);

// Little-endian words of a payload, at a byte offset.
void net_put_i32(u8* at, i32 value);
i32 net_get_i32(const u8* at);

// Texts that travel in a fixed field (names, chat lines, addresses): ends
// the text within the field's `size` bytes and blanks every control byte,
// 0x7F, every byte of 0x80 and above, and '~' (which the text drawer reads as
// a code). Returns the text's length.
i32 net_wire_text(char* field, i32 size);

// Message classes.
// Handed to the session at once, never queued or bundled.
bool net_is_immediate_type(i32 type);
// Sent to everybody by the host whatever their only_to says.
bool net_is_broadcast_type(i32 type);
// Never kept for resending, even with a sequence id.
bool net_is_never_resent_type(i32 type);

// --- The transport ----------------------------------------------------------------
// Everything returns at once, doing nothing, while net_state is off.

// The bytes a bundle may carry (1600 after hosting or joining; the link
// tuning changes it) is net_packet_budget (net/net_state.h).

// Milliseconds the last flush started at; queued messages carry it.
extern u32 net_frame_time;
// 1 only while the resend pass hands a kept message back to net_send_message.
extern i32 net_resending;

// Back to the start of a session: both queues and the messages waiting for
// their tick freed, the duplicate filter empty, sequence ids from 1 again, the link tuning at its start values
// and no link measured.
void net_transport_reset();

// Gives the message in the buffer a reliable sequence id (from tick 4 on;
// before that it stays unreliable).
void net_assign_sequence_id(u8* message);
// Routes a message of `length` bytes to the other machines: a client sends
// everything to the host, the host to every other player (or to only_to).
// 0 or the session's error.
i32 net_send_message(u8* message, i32 length);
// The host's relay: net_send_message on the host, nothing on a client.
i32 net_send_if_host(u8* message, i32 length);
// Hands one message to the session at once, addressed to `to`; 0 or the
// session's error. Nothing is sent for no message or a length of 0 or less.
i32 net_send_now(i32 from, i32 to, u8* message, i32 length);

// The send queue.
void net_queue_message(const u8* message);
void net_clear_send_queue();
// Once a frame: bundles what it can per player and sends the rest singly.
void net_flush_send_queue();
// Sends every queued message singly, at once, in order (the waiting loops).
void net_flush_send_queue_now();
// One bundle per remote player from the queue; the bytes sent.
i32 net_bundle_outgoing();
i32 net_send_queue_count();

// Reliable delivery.
// True when the sending slot's filter has had the id, or when the id is no
// newer than one the filter has already let go of (a copy that late is a
// resend of one carried out long ago, whose acknowledgements were lost);
// remembers it otherwise. Slot 4 stands for an origin the player table does
// not know.
bool net_seen_before(i32 slot, i32 sequence);
void net_keep_for_resend(const u8* message);
// Marks the kept copy of (sequence, sent to `from`) acknowledged.
void net_mark_acknowledged(i32 sequence, i32 from);
// Once a frame; at most one pass a second.
void net_resend_unacknowledged();
// Frees the list of sent messages waiting for an acknowledgement, then the
// send queue.
void net_free_resend_list();
i32 net_resend_list_count();
// A kept copy (its header and payload), null beyond the list.
const u8* net_resend_entry(i32 index);
// 1 while a reliable message stamped before `tick` for a player still in
// the game waits here for its acknowledgement (kept, or not yet sent).
i32 net_unacknowledged_before(i32 tick);

// Receiving. The messages packed in a bundle's payload, as they came from
// the session's `sender_id`.
void net_dispatch_bundle(const u8* bytes, i32 length, i32 sender_id);

// Where messages leave and arrive: the session's send, count and receive.
// Tests put their own ends here to watch the transport work on buffers.
struct NetWire {
    i32 (*send)(i32 from, i32 to, const u8* message, i32 length);
    i32 (*count)();
    i32 (*receive)(i32* sender, u8* buffer, i32 capacity);
};
// Null puts the session back.
void net_set_wire(const NetWire* wire);
