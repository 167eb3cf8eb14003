#pragma once
// A fake machine for tests of the network session: a plain UDP socket on a
// loopback address that speaks the session's datagrams by hand, beside the
// game's own session in the same process. Loopback hands a datagram to its
// receiver before sendto returns, so one poll sees what was sent; waits are
// bounded polls of the socket.
#include <vector>

#include "host/session_wire.h"

using SessionBytes = std::vector<u8>;

// Datagrams by hand: the header of a kind, then the fields of its layout.
SessionBytes session_head(u8 kind);
void session_put_word(SessionBytes& b, u32 v);
// A name field (HOST_SESSION_NAME_SIZE bytes, the text cut to fit with its NUL).
void session_put_name(SessionBytes& b, const char* text);
void session_put_application(SessionBytes& b, const u8* application);
// The header of a kind followed by the body.
SessionBytes session_datagram(u8 kind, const SessionBytes& body);

// A free port of 127.0.0.1 for the game's session: the system picks one.
u16 session_free_port();
// This process hosts a session of `application` on 127.0.0.1 at `port`, with
// its own server player: that player's id, 0 when any step failed.
i32 session_host_on_loopback(u16 port, const u8* application, const char* session_name, const char* player_name,
                             i32 room = 4);

struct SessionPeer {
    int fd = -1;
    u32 address = 0;
    u16 port = 0;

    // Bound to `at` ("127.0.0.x") at a port the system picks.
    explicit SessionPeer(const char* at);
    ~SessionPeer();
    SessionPeer(const SessionPeer&) = delete;
    SessionPeer& operator=(const SessionPeer&) = delete;

    void send(const SessionBytes& b, u16 to_port, u32 to = 0x7F000001u) const;
    // The next datagram, waiting at most `wait_ms` for it; empty when none.
    SessionBytes receive(int wait_ms = 1000, u16* from_port = nullptr) const;
    // Everything waiting; the first is waited for at most `first_wait_ms`.
    std::vector<SessionBytes> drain(int first_wait_ms = 0) const;
    // True when nothing waits.
    bool idle() const;
    // The game messages waiting (data datagrams unwrapped), without waiting.
    std::vector<SessionBytes> messages() const;
    // Joins the session on 127.0.0.1 at `to_port` by hand and creates its
    // player, polling the game's session between; the id the host gave, 0
    // when none came.
    i32 join(u16 to_port, const u8* application, const char* player_name) const;
};
