#pragma once
// The session's own datagrams, as they travel between the machines of a
// session, and the reading of typed addresses.
//
// Every datagram starts with an 8-byte header: the four bytes "DNMS", its
// kind (one byte) and three bytes of zero. What follows depends on the kind;
// words are little-endian, an address is its four numbers in typed order and
// a name is a 128-byte field holding its terminating NUL.
//
//   search   application (16), search number (4)                        28 bytes
//   answer   application (16), search number, room, players, name       164 bytes
//   join     application (16), join number (4)                           28 bytes
//   accept   join number, room, players, the server player's id, name   152 bytes
//   refuse   join number, reason (1 = full)                              16 bytes
//   create   create number, name                                         140 bytes
//   player   create number, the new player's id                          16 bytes
//   table    server id, room, players, name, count (0..4), then per
//            player: id, address (4), port (2), two bytes of zero, name  152 + 140 x count
//   leave    nothing more                                                8 bytes
//   closed   nothing more                                                8 bytes
//   data     the message (1..HOST_SESSION_MAX_MESSAGE bytes)
//
// The numbers of searches, joins and creates are random; an answer counts
// only with the number of the question it answers. In a table the entry of
// the host's own player has address and port 0: its members know the host by
// the address its datagrams come from.
#include "host/session.h"

// The first four bytes of every datagram of the session.
constexpr u8 HOST_SESSION_MAGIC[4] = {'D', 'N', 'M', 'S'};
constexpr i32 HOST_SESSION_HEADER_SIZE = 8;
constexpr i32 HOST_SESSION_DATAGRAM_MAX = HOST_SESSION_HEADER_SIZE + HOST_SESSION_MAX_MESSAGE;
constexpr i32 HOST_SESSION_TABLE_ENTRY_SIZE = 140;
constexpr i32 HOST_SESSION_REFUSED_FULL = 1;

enum HostSessionKind : i32 {
    HOST_SESSION_KIND_SEARCH = 1,
    HOST_SESSION_KIND_ANSWER = 2,
    HOST_SESSION_KIND_JOIN = 3,
    HOST_SESSION_KIND_ACCEPT = 4,
    HOST_SESSION_KIND_REFUSE = 5,
    HOST_SESSION_KIND_CREATE = 6,
    HOST_SESSION_KIND_PLAYER = 7,
    HOST_SESSION_KIND_TABLE = 8,
    HOST_SESSION_KIND_LEAVE = 9,
    HOST_SESSION_KIND_CLOSED = 10,
    HOST_SESSION_KIND_DATA = 11,
};

struct HostSessionEntry {
    i32 id;
    u32 address;  // a.b.c.d as (a << 24) | (b << 16) | (c << 8) | d
    u16 port;
    char name[HOST_SESSION_NAME_SIZE];
};

// One datagram read. Only the fields of its kind are set; `data` points into
// the bytes read (data kind only).
struct HostSessionDatagram {
    i32 kind;
    u8 application[16];
    u32 number;  // search, join or create number
    i32 room;
    i32 players;
    i32 reason;
    i32 player_id;  // player: the new id; accept and table: the server player's id
    char name[HOST_SESSION_NAME_SIZE];
    i32 entry_count;
    HostSessionEntry entries[HOST_SESSION_MAX_PLAYERS];
    const u8* data;
    i32 data_length;
};

// Reads one datagram of `length` bytes. 1 when it is well formed (the right
// length for its kind, names terminated inside their fields, counts, rooms,
// ids and ports in range, a message of 1..HOST_SESSION_MAX_MESSAGE bytes);
// else 0, and nothing of it may be used.
i32 host_session_parse(const u8* bytes, i32 length, HostSessionDatagram* out);

// Reads a typed address "a.b.c.d" or "a.b.c.d:port" (blanks around it
// allowed); "0" (or "0:port") is this machine, 127.0.0.1. A missing port is
// `default_port`. 1 and the address and port, or 0 when the text is not an
// address (numbers above 255, port 0 or above 65535, anything else).
i32 host_session_parse_address(const char* text, u16 default_port, u32* address, u16* port);
