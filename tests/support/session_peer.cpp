/*
 * Lets a test play a remote machine by building session datagrams byte by byte and passing them
 * through a real UDP socket. The free functions append fields in wire order to a header from
 * session_head, and SessionPeer sends the result and collects the answers. The game's session runs
 * in the same process and thread as the caller, so join has to call host_session_poll between
 * sending and reading.
 */
#include "support/session_peer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "host/bytes.h"

SessionBytes session_head(u8 kind) {
    SessionBytes b(HOST_SESSION_HEADER_SIZE, 0);
    std::memcpy(b.data(), HOST_SESSION_MAGIC, sizeof HOST_SESSION_MAGIC);
    b[4] = kind;
    return b;
}

// Low byte first whatever the machine: 0x1234 goes out as 34 12 00 00.
void session_put_word(SessionBytes& b, u32 v) {
    for (i32 i = 0; i < 4; ++i) b.push_back(static_cast<u8>(v >> (8 * i)));
}

// The field is zeroed first and at most one byte less than its size is copied, so a long name
// still ends in a NUL.
void session_put_name(SessionBytes& b, const char* text) {
    const size_t at = b.size();
    b.resize(at + HOST_SESSION_NAME_SIZE, 0);
    std::strncpy(reinterpret_cast<char*>(b.data() + at), text, HOST_SESSION_NAME_SIZE - 1);
}

void session_put_application(SessionBytes& b, const u8* application) {
    b.insert(b.end(), application, application + 16);
}

SessionBytes session_datagram(u8 kind, const SessionBytes& body) {
    SessionBytes b = session_head(kind);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// The port number is copied out before the probe's destructor closes the socket, which frees the
// port for the session to bind.
u16 session_free_port() {
    const SessionPeer probe("127.0.0.1");
    return probe.port;
}

i32 session_host_on_loopback(u16 port, const u8* application, const char* session_name, const char* player_name,
                             i32 room) {
    host_session_set_local("127.0.0.1", port);
    if (host_session_start() != HOST_SESSION_OK) return 0;
    HostSessionDesc desc{};
    std::memcpy(desc.application, application, sizeof desc.application);
    std::strncpy(desc.name, session_name, sizeof desc.name - 1);
    desc.max_players = room;
    if (host_session_create(desc) != HOST_SESSION_OK) return 0;
    return host_session_create_player(player_name, 1, 0);
}

// The port is left 0 in the bind, so the system picks one and getsockname reads it back. Both
// address and port are kept in host byte order, as send expects them.
SessionPeer::SessionPeer(const char* at) {
    fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    inet_pton(AF_INET, at, &sa.sin_addr);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0) << at;
    socklen_t len = sizeof sa;
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    address = ntohl(sa.sin_addr.s_addr);
    port = ntohs(sa.sin_port);
}

SessionPeer::~SessionPeer() {
    if (fd >= 0) close(fd);
}

void SessionPeer::send(const SessionBytes& b, u16 to_port, u32 to) const {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(to);
    sa.sin_port = htons(to_port);
    EXPECT_EQ(sendto(fd, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa),
              static_cast<ssize_t>(b.size()));
}

// A timeout, a failed poll and a failed read all come back empty. The buffer is larger than any
// UDP payload, so no datagram is cut short.
SessionBytes SessionPeer::receive(int wait_ms, u16* from_port) const {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, wait_ms) != 1) return {};
    SessionBytes b(70000);
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    const ssize_t n = recvfrom(fd, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&sa), &len);
    if (n < 0) return {};
    if (from_port) *from_port = ntohs(sa.sin_port);
    b.resize(static_cast<size_t>(n));
    return b;
}

// Stops at the first empty result, which a datagram of no bytes would also give.
std::vector<SessionBytes> SessionPeer::drain(int first_wait_ms) const {
    std::vector<SessionBytes> all;
    for (SessionBytes b = receive(first_wait_ms); !b.empty(); b = receive(0)) all.push_back(b);
    return all;
}

bool SessionPeer::idle() const {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 0;
}

// This empties the socket: datagrams of other kinds are dropped, and so is a data datagram with
// nothing after its header.
std::vector<SessionBytes> SessionPeer::messages() const {
    std::vector<SessionBytes> all;
    for (const SessionBytes& b : drain())
        if (b.size() > static_cast<size_t>(HOST_SESSION_HEADER_SIZE) && b[4] == HOST_SESSION_KIND_DATA)
            all.emplace_back(b.begin() + HOST_SESSION_HEADER_SIZE, b.end());
    return all;
}

i32 SessionPeer::join(u16 to_port, const u8* application, const char* player_name) const {
    SessionBytes j = session_head(HOST_SESSION_KIND_JOIN);
    session_put_application(j, application);
    session_put_word(j, 0x1111);
    send(j, to_port);
    host_session_poll();
    // Takes the answers to the join off the socket, so that the search below does not meet them.
    drain(1000);
    SessionBytes c = session_head(HOST_SESSION_KIND_CREATE);
    session_put_word(c, 0x2222);
    session_put_name(c, player_name);
    send(c, to_port);
    host_session_poll();
    // The id is read from bytes 12 to 15, hence the least size of 16.
    for (const SessionBytes& b : drain(1000))
        if (b.size() >= 16 && b[4] == HOST_SESSION_KIND_PLAYER) return host_get_i32(b.data() + 12);
    return 0;
}
