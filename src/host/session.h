#pragma once
// The network session: UDP over IPv4 between up to four copies of the game.
//
// One machine hosts the session. It answers searches, admits joins while the
// session has room, gives every player a random non-zero id and pushes the
// table of ids and their addresses to every member (the table stays with the
// members when the host is gone, so they can still reach each other). The
// game above sees players only by id: the id a datagram came from is looked
// up from the address it came from, never read from its bytes, and datagrams
// from addresses the table does not know are dropped (searches and joins
// excepted). Nothing here waits on the network without sleeping.
//
// Addresses are typed "a.b.c.d" or "a.b.c.d:port"; "0" means this machine. A
// search goes only to the address given, a broadcast only when the player
// types a broadcast address.
//
// Everything is one process-wide session on the game thread; the socket is
// read whenever the game asks for its messages (host_session_message_count,
// host_session_poll), which is also when the host answers searches and joins.
#include "host/types.h"

constexpr i32 HOST_SESSION_MAX_PLAYERS = 4;
// The largest message a player sends or receives; longer datagrams are dropped.
constexpr i32 HOST_SESSION_MAX_MESSAGE = 6192;
constexpr i32 HOST_SESSION_NAME_SIZE = 128;
constexpr i32 HOST_SESSION_ADDRESS_SIZE = 256;
// Sessions a search keeps (more are counted, not kept).
constexpr i32 HOST_SESSION_FOUND_MAX = 16;
// The port a session uses when neither the address nor the settings name one.
constexpr i32 HOST_SESSION_DEFAULT_PORT = 28470;

enum HostSessionResult : i32 {
    HOST_SESSION_OK = 0,
    HOST_SESSION_FAILED = -1,       // the socket or the system refused
    HOST_SESSION_BAD_ADDRESS = -2,  // not "a.b.c.d[:port]" or "0"
    HOST_SESSION_NOT_OPEN = -3,     // no socket, or no session joined or created
    HOST_SESSION_FULL = -4,         // the session admits nobody more
    HOST_SESSION_NO_PLAYER = -5,    // the id names no player of the session
    HOST_SESSION_TOO_LONG = -6,     // a message over HOST_SESSION_MAX_MESSAGE bytes
    HOST_SESSION_NO_ANSWER = -7,    // the host did not answer in time
};

// What a session is known by: the application it belongs to (sessions of
// other applications are never listed), its name and its room.
struct HostSessionDesc {
    u8 application[16];
    char name[HOST_SESSION_NAME_SIZE];
    i32 max_players;  // 1..4
    i32 players;      // players in it now (as the host last said)
};

// The local end: the address and port this machine's socket binds. Empty or
// null address and port 0 take the settings (registry values "NetAddress"
// and "NetPort"), else every local address and HOST_SESSION_DEFAULT_PORT.
// Tests bind 127.0.0.x. Takes effect at the next host_session_start.
void host_session_set_local(const char* address, i32 port);

// Opens the socket (the TCP/IP connection of the session set-up); OK or an
// error. host_session_stop closes the session, forgets every player and
// closes the socket.
i32 host_session_start();
void host_session_stop();
i32 host_session_started();

// Reads every waiting datagram: answers searches and joins on the host,
// takes in the host's id table on a member, keeps game messages for
// host_session_receive. Called by the functions below; callers that only
// wait (a lobby frame) may call it themselves.
void host_session_poll();

// Session search: sends one search for sessions of `application` to the
// address (OK, or BAD_ADDRESS / NOT_OPEN); answers are collected by every
// poll into the found list, which host_session_clear_found empties.
i32 host_session_search(const char* address, const u8 application[16]);
// The broadcast address of this machine's first running local network (not
// loopback) as "a.b.c.d" in out; 0 when there is none.
i32 host_session_broadcast_address(char* out, i32 size);
void host_session_clear_found();
// Sessions answered so far (every answer counts; the first
// HOST_SESSION_FOUND_MAX are kept).
i32 host_session_found_count();
// A kept session; null beyond the kept ones.
const HostSessionDesc* host_session_found(i32 index);

// Creates a session on this machine (this machine becomes its host).
i32 host_session_create(const HostSessionDesc& desc);
// Joins a session of the found list: asks its host and waits (sleeping, at
// most `wait_ms` of the host clock's wall time) for the answer. OK, FULL,
// NO_ANSWER or NOT_OPEN.
i32 host_session_join(i32 found_index, u32 wait_ms);
// Host: changes the session's name and room (the room never below the
// players in it; joins beyond it are refused).
i32 host_session_set_desc(const HostSessionDesc& desc);
// This session's description (the host's; a member's copy as last told).
const HostSessionDesc* host_session_desc();
// Leaves the session (a member tells the host, the host tells everybody).
void host_session_close();

// Creates this machine's player: on the host with `server` 1, on a member
// after joining (the host gives the id; waits as host_session_join does).
// The player's id (random, non-zero, unique in the session), or 0.
i32 host_session_create_player(const char* name, i32 server, u32 wait_ms);
void host_session_destroy_player(i32 player_id);
// The host's player id (the server player); 0 when none is known.
i32 host_session_server_player();
// The session's players in the order the host admitted them: ids (and short
// names when `names` is not null) of at most `max`; returns the count.
i32 host_session_players(i32* ids, char (*names)[HOST_SESSION_NAME_SIZE], i32 max);
// The player's address as "a.b.c.d" into out (with its NUL within size);
// 1 when the player is known, else 0 and out is "".
i32 host_session_player_address(i32 player_id, char* out, i32 size);

// Sends one message from this machine's player `from` to player `to`
// without waiting for it to leave (never "busy"). OK or an error; lengths
// outside 1..HOST_SESSION_MAX_MESSAGE are refused.
i32 host_session_send(i32 from, i32 to, const u8* message, i32 length);
// Messages waiting for this machine's player (after a poll).
i32 host_session_message_count();
// Takes the oldest waiting message into buffer: its length (at most
// capacity; a longer one is dropped and reported as FAILED), 0 when none
// waits. *sender is the id of the player it came from, looked up from its
// address; 0 for a notice of the session itself (a player came or left).
i32 host_session_receive(i32* sender, u8* buffer, i32 capacity);

// A notice is HOST_SESSION_NOTICE_SIZE bytes: what happened and the player's
// id, two little-endian words. A member is told that the host's player left
// when the host closes the session.
constexpr i32 HOST_SESSION_NOTICE_SIZE = 8;
enum HostSessionNotice : i32 {
    HOST_SESSION_NOTICE_CAME = 1,
    HOST_SESSION_NOTICE_LEFT = 2,
};
