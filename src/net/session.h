#pragma once
// The network session: the player table every machine keeps, the names, the
// version check and the end of a session.
#include "host/types.h"

// The 16-byte application identity sessions are created and found with;
// start-up points it at the game's own.
extern const u8* net_application_guid;

// Leaves and closes any network game; nothing when there is none.
void net_release();

// --- The player table and names -----------------------------------------------------

// Where the player-table message keeps its parts, from the payload's start.
constexpr i32 NET_TABLE_PACKAGE_LIMIT = 0;  // byte
constexpr i32 NET_TABLE_LINK_SPEED = 1;     // byte
constexpr i32 NET_TABLE_RECORDS = 4;        // the four records; a client's own record alone
constexpr i32 NET_TABLE_IDS = 132;
constexpr i32 NET_TABLE_NAMES = 148;
constexpr i32 NET_TABLE_END = 660;
// The payload lengths the host's table and a client's record declare.
constexpr i32 NET_TABLE_HOST_PAYLOAD = 128;
constexpr i32 NET_TABLE_CLIENT_PAYLOAD = 32;
// A name message: the name field, and the bytes that go out.
constexpr i32 NET_NAME_PAYLOAD = 128;
constexpr i32 NET_NAME_MESSAGE_SIZE = 200;

// What a record may hold besides a camouflage of the list (net/map_list.h):
// the link speeds and the missions a network game can play.
constexpr i32 NET_LINK_SPEEDS = 3;
constexpr i32 NET_FIRST_NETWORK_MISSION = 50, NET_LAST_NETWORK_MISSION = 99;

// The lobby's link-speed choice (0..2); it travels with the table.
extern i32 net_link_speed;
// Set when a version check failed; the set-up flows then give up.
extern i32 net_version_mismatch;

// The host's whole table (records, ids and names, with the link settings)
// to everybody; a client's own record to the host; a slot's name to
// everybody (and kept as this machine's player name when it is its own).
void net_send_player_table();
void net_send_own_player_record();
void net_send_player_name(i32 slot);

// The player table (type 4) and a player's name (type 5) as the receive
// path hands them over: the whole message as received.
void net_receive_player_table(const u8* message, i32 length);
void net_receive_player_name(const u8* message, i32 length);

// --- Players ------------------------------------------------------------------------

// The id of the first slot whose name is `name`; 0 when none is.
i32 net_player_id_by_name(const char* name);
// A colour 1..4 that no record uses, drawn from the shared generator; 0
// when all four are taken.
i32 net_pick_unused_colour();
// Reads the player's address into his slot's address text; 1 when found.
i32 net_read_player_address(i32 player_id);
// Host, each lobby frame: players the session has admitted and the table
// does not know yet take the first free slot.
void net_refresh_player_list();
