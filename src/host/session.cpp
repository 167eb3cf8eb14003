/*
 * Runs small game sessions over one UDP socket, with one machine as host and the others as
 * members. No thread runs here: datagrams are read when the caller polls, receives, counts
 * messages or waits for a host, then pass through the parser to the search results, the host's
 * side or the member's side. What concerns the game ends up in an inbox that the receive call
 * empties. The socket has to be started first; then a session is created, or searched for and
 * joined, and then a player is made, without which nothing can be sent. All of it shares one state
 * object.
 */
#include "host/session.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if.h>  // the interface flags
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "host/bytes.h"
#include "host/clock.h"
#include "host/registry.h"
#include "host/session_wire.h"

namespace {

// Messages kept for the game between two reads; beyond it arrivals are
// dropped, as a full socket would drop them.
constexpr size_t INBOX_MAX = 1024;
// Datagrams read by one poll at most, so a flood cannot hold the game.
constexpr i32 POLL_READS_MAX = 4096;
// Sessions remembered by a search (the first HOST_SESSION_FOUND_MAX are kept
// whole; the rest only counted).
constexpr size_t FOUND_REMEMBERED_MAX = 256;
// While waiting for the host, a question is asked again this often, in case
// a datagram was lost.
constexpr u32 ASK_AGAIN_MS = 250;
// How long a wait sleeps between two looks at the socket.
constexpr u32 WAIT_STEP_MS = 10;

// ROLE_NONE also covers a machine whose join is still unanswered; it becomes ROLE_MEMBER when the
// ACCEPT arrives.
enum Role { ROLE_NONE, ROLE_HOST, ROLE_MEMBER };

// Address and port are in host byte order; to_sockaddr and host_session_poll convert at the
// socket. Both parts are compared, so two programs on one machine with different ports count as
// two machines.
struct Endpoint {
    u32 address = 0;
    u16 port = 0;
    bool operator==(const Endpoint&) const = default;
};

// One row of the table. The id is never 0 for a listed player, since 0 stands for "no player"
// throughout.
struct Player {
    i32 id = 0;
    Endpoint at;  // the host's own player on the host: unset
    char name[HOST_SESSION_NAME_SIZE] = {};
};

// An answer to a search. The endpoint is where the answer came from, and a later join is sent
// there.
struct Found {
    Endpoint at;
    HostSessionDesc desc;
};

// One entry for the game. Sender 0 marks a notice made here; a real message carries the id of the
// player it came from.
struct Waiting {
    i32 sender;
    std::vector<u8> bytes;
};

// The defaults describe a stopped machine. The parts have different lifetimes: forget_session
// resets the session and the questions but keeps the socket, the local end and the searches, so a
// found session can still be joined after an old one was closed.
struct State {
    int fd = -1;
    // The local end as set; empty / 0 take the settings.
    std::string local_address;
    i32 local_port = 0;
    // Port of the open socket, and also the port a search goes to when the typed address names
    // none.
    u16 bound_port = HOST_SESSION_DEFAULT_PORT;

    // Searches.
    bool searching = false;
    u8 search_application[16] = {};
    // Drawn once per start and shared by the searches until the next one, so a late answer to an
    // earlier search still counts.
    u32 search_number = 0;
    std::vector<Found> found;

    // The session.
    Role role = ROLE_NONE;
    HostSessionDesc desc = {};
    Endpoint host_at;  // member: the host, while it is there
    bool host_gone = false;
    std::vector<Player> players;     // admission order
    std::vector<Endpoint> admitted;  // host: the members' machines, with or without a player
    i32 own_id = 0;
    i32 server_id = 0;

    // A member's questions to a host.
    bool join_pending = false;
    Endpoint join_at;
    u32 join_number = 0;
    // Has a meaning only once join_pending has gone back to false.
    i32 join_result = 0;
    bool create_pending = false;
    u32 create_number = 0;

    std::deque<Waiting> inbox;
};

// Nothing locks this, so the calls into this code must come from one thread.
State s;

// Falls back to the C++ random device when the system call fails or delivers fewer than four
// bytes.
u32 random_u32() {
    u32 v = 0;
    if (getrandom(&v, sizeof v, 0) == static_cast<ssize_t>(sizeof v)) return v;
    static std::random_device device;
    return static_cast<u32>(device());
}

// Reads the monotonic clock, so setting the system time neither shortens nor stretches a wait. The
// values are good only for differences.
u64 wall_now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<u64>(ts.tv_sec) * 1000u + static_cast<u64>(ts.tv_nsec) / 1000000u;
}

// Clears the whole field first, so no stale bytes go out with a name and the last byte stays NUL.
// A longer text is cut, and null gives an empty name. The target must have room for
// HOST_SESSION_NAME_SIZE bytes.
void copy_name(char* out, const char* text) {
    std::memset(out, 0, HOST_SESSION_NAME_SIZE);
    if (text) std::strncpy(out, text, HOST_SESSION_NAME_SIZE - 1);
}

// The pointer leads into the vector and is good only until a player is added or removed. Id 0
// finds nobody, so callers may pass an unset own_id.
Player* player_by_id(i32 id) {
    if (id == 0) return nullptr;
    for (auto& p : s.players)
        if (p.id == id) return &p;
    return nullptr;
}

// The player whose datagrams come from `at` (never this machine's own).
Player* player_at(const Endpoint& at) {
    for (auto& p : s.players)
        if (p.id != s.own_id && p.at == at) return &p;
    return nullptr;
}

bool is_admitted(const Endpoint& at) {
    for (const auto& e : s.admitted)
        if (e == at) return true;
    return false;
}

// The mask keeps the id from being negative; 0 and ids already in the table are drawn again.
i32 new_player_id() {
    for (;;) {
        const i32 id = static_cast<i32>(random_u32() & 0x7FFFFFFFu);
        if (id != 0 && !player_by_id(id)) return id;
    }
}

// Puts an event into the same queue as the messages, so the game sees both in the order they
// happened. The code sits in the first four bytes and the player id in the next four. With a full
// inbox the notice is dropped, but the table change it tells of still holds.
void notice(i32 what, i32 player_id) {
    if (s.inbox.size() >= INBOX_MAX) return;
    Waiting w{0, std::vector<u8>(HOST_SESSION_NOTICE_SIZE)};
    host_put_i32(w.bytes.data(), what);
    host_put_i32(w.bytes.data() + 4, player_id);
    s.inbox.push_back(std::move(w));
}

// ---- sending -------------------------------------------------------------

struct Writer {
    // Nothing below checks for room here; callers keep their fields within the size.
    // host_session_send, for instance, tests the message length before it calls put.
    u8 bytes[HOST_SESSION_DATAGRAM_MAX];
    i32 length = 0;
    explicit Writer(i32 kind) {
        std::memcpy(bytes, HOST_SESSION_MAGIC, 4);
        bytes[4] = static_cast<u8>(kind);
        // The parser refuses a datagram whose bytes 5 to 7 are not zero.
        bytes[5] = bytes[6] = bytes[7] = 0;
        length = HOST_SESSION_HEADER_SIZE;
    }
    void put(const void* p, i32 n) {
        std::memcpy(bytes + length, p, static_cast<size_t>(n));
        length += n;
    }
    void word(i32 v) {
        host_put_i32(bytes + length, v);
        length += 4;
    }
    void name(const char* text) {
        char field[HOST_SESSION_NAME_SIZE];
        copy_name(field, text);
        put(field, HOST_SESSION_NAME_SIZE);
    }
    void address(u32 a, u16 port) {
        bytes[length] = static_cast<u8>(a >> 24);
        bytes[length + 1] = static_cast<u8>(a >> 16);
        bytes[length + 2] = static_cast<u8>(a >> 8);
        bytes[length + 3] = static_cast<u8>(a);
        host_put_u16(bytes + length + 4, port);
        bytes[length + 6] = bytes[length + 7] = 0;
        length += 8;
    }
};

sockaddr_in to_sockaddr(const Endpoint& at) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(at.address);
    sa.sin_port = htons(at.port);
    return sa;
}

// Hands one datagram to the system without waiting: a datagram the system
// cannot take now is dropped, as the network may drop any datagram.
bool send_to(const Endpoint& at, const u8* bytes, i32 length) {
    // Without a socket nothing goes out, and the caller is told so.
    if (s.fd < 0) return false;
    const sockaddr_in sa = to_sockaddr(at);
    const ssize_t n = sendto(s.fd, bytes, static_cast<size_t>(length), MSG_DONTWAIT | MSG_NOSIGNAL,
                             reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    if (n >= 0) return true;
    // These errors pass with time, so they count as sent and the datagram is simply lost. False is
    // left for errors that are likely to come back.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS || errno == EINTR;
}

bool send_to(const Endpoint& at, const Writer& w) {
    return send_to(at, w.bytes, w.length);
}

// The 1 is the host itself, which is not in the admitted list. With three admitted machines the
// result is 4, so a session with room for four is full.
i32 machines_in_session() {
    return 1 + static_cast<i32>(s.admitted.size());
}

// Counts players, not machines: a machine that joined without making a player takes up room but
// does not show in this number.
void refresh_player_count() {
    s.desc.players = static_cast<i32>(s.players.size());
}

// Host: the table of players, their addresses and the description, to every
// member's machine.
void push_table() {
    // The order of the fields must match the TABLE case of host_session_parse: server id, room,
    // players, session name, row count, then the rows.
    refresh_player_count();
    Writer w(HOST_SESSION_KIND_TABLE);
    w.word(s.server_id);
    w.word(s.desc.max_players);
    w.word(s.desc.players);
    w.name(s.desc.name);
    w.word(static_cast<i32>(s.players.size()));
    for (const auto& p : s.players) {
        w.word(p.id);
        // The host does not know under which address the others reach it, so its own row goes out
        // as zeros. Members put in the address the table came from.
        if (p.id == s.own_id)
            w.address(0, 0);
        else
            w.address(p.at.address, p.at.port);
        w.name(p.name);
    }
    for (const auto& at : s.admitted)
        send_to(at, w);
}

void send_leave_to_host() {
    // Nothing is sent once the host has closed, as nobody there would take it.
    if (s.role == ROLE_MEMBER && !s.host_gone) send_to(s.host_at, Writer(HOST_SESSION_KIND_LEAVE));
}

// Tells nobody. Whoever needs to say goodbye must send it first, because the admitted machines and
// the host's address are wiped here.
void forget_session() {
    s.role = ROLE_NONE;
    s.desc = {};
    s.host_at = {};
    s.host_gone = false;
    s.players.clear();
    s.admitted.clear();
    s.own_id = 0;
    s.server_id = 0;
    s.join_pending = false;
    s.create_pending = false;
    s.inbox.clear();
}

// The broadcast addresses a search may be sent to: the limited broadcast and
// the broadcast address of each local network.
bool is_broadcast(u32 address) {
    if (address == 0xFFFFFFFFu) return true;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (const ifaddrs* i = list; i && !found; i = i->ifa_next) {
        // On Linux the broadcast address shares its storage with the peer address of a
        // point-to-point link, so the flag has to be tested before the pointer means anything.
        if (!(i->ifa_flags & IFF_BROADCAST) || !i->ifa_broadaddr || i->ifa_broadaddr->sa_family != AF_INET)
            continue;
        const auto* sa = reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr);
        found = ntohl(sa->sin_addr.s_addr) == address;
    }
    freeifaddrs(list);
    return found;
}

// This machine's address as the others see it, for its own player: the bound
// address, else the first address of a running network that is not loopback.
u32 own_address() {
    // A socket bound to one address reports that address. One bound to all of them reports
    // INADDR_ANY, which is no use to others, and the search through the interfaces follows.
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (s.fd >= 0 && getsockname(s.fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0 &&
        sa.sin_addr.s_addr != htonl(INADDR_ANY))
        return ntohl(sa.sin_addr.s_addr);
    u32 best = 0x7F000001u;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return best;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP) ||
            (i->ifa_flags & IFF_LOOPBACK))
            continue;
        best = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
        break;
    }
    freeifaddrs(list);
    return best;
}

// ---- receiving -----------------------------------------------------------

void keep_message(i32 sender, const u8* bytes, i32 length) {
    // The newest message is the one given up when the inbox is full; those already waiting stay.
    if (s.inbox.size() >= INBOX_MAX) return;
    s.inbox.push_back(Waiting{sender, std::vector<u8>(bytes, bytes + length)});
}

// The host's side of each exchange. Questions may arrive twice, because a waiting member repeats
// them, so the JOIN and CREATE cases give a repeated question the same outcome without admitting
// or adding anyone again.
void host_takes(const HostSessionDatagram& d, const Endpoint& from) {
    switch (d.kind) {
    case HOST_SESSION_KIND_SEARCH: {
        // A host of another application stays silent, so the asker sees no answer rather than a
        // refusal.
        if (std::memcmp(d.application, s.desc.application, 16) != 0) return;
        refresh_player_count();
        Writer w(HOST_SESSION_KIND_ANSWER);
        w.put(s.desc.application, 16);
        // The asker's number goes back unchanged; it is how the asker tells this answer from one
        // to an older question.
        w.word(static_cast<i32>(d.number));
        w.word(s.desc.max_players);
        w.word(s.desc.players);
        w.name(s.desc.name);
        send_to(from, w);
        return;
    }
    case HOST_SESSION_KIND_JOIN: {
        if (std::memcmp(d.application, s.desc.application, 16) != 0) return;
        // A machine already admitted skips the test for room. If its ACCEPT was lost, the repeated
        // JOIN gets a new one even when the session has filled up since.
        if (!is_admitted(from)) {
            if (machines_in_session() >= s.desc.max_players) {
                Writer w(HOST_SESSION_KIND_REFUSE);
                w.word(static_cast<i32>(d.number));
                w.word(HOST_SESSION_REFUSED_FULL);
                send_to(from, w);
                return;
            }
            s.admitted.push_back(from);
        }
        refresh_player_count();
        Writer w(HOST_SESSION_KIND_ACCEPT);
        w.word(static_cast<i32>(d.number));
        w.word(s.desc.max_players);
        w.word(s.desc.players);
        w.word(s.server_id);
        w.name(s.desc.name);
        send_to(from, w);
        return;
    }
    case HOST_SESSION_KIND_CREATE: {
        // A player can be made only by a machine whose JOIN was accepted.
        if (!is_admitted(from)) return;
        Player* p = player_at(from);
        // When the CREATE is a repeat, the machine's player is found by its endpoint and keeps its
        // id. The name is taken again, but no second notice is raised.
        const bool fresh = !p;
        if (fresh) {
            Player added;
            added.id = new_player_id();
            added.at = from;
            s.players.push_back(added);
            // The pointer is taken after the push, as growing the vector may move the players.
            p = &s.players.back();
        }
        copy_name(p->name, d.name);
        const i32 id = p->id;
        Writer w(HOST_SESSION_KIND_PLAYER);
        w.word(static_cast<i32>(d.number));
        w.word(id);
        // The id goes out before the table. A member that knows its own id finds itself in the
        // table without reporting itself as a newcomer.
        send_to(from, w);
        push_table();
        if (fresh) notice(HOST_SESSION_NOTICE_CAME, id);
        return;
    }
    case HOST_SESSION_KIND_LEAVE: {
        if (!is_admitted(from)) return;
        // Stays 0 when the machine had joined but never made a player; the table is then still
        // sent, but no notice is raised.
        i32 left = 0;
        for (size_t i = 0; i < s.players.size(); ++i)
            if (s.players[i].id != s.own_id && s.players[i].at == from) {
                left = s.players[i].id;
                s.players.erase(s.players.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        for (size_t i = 0; i < s.admitted.size(); ++i)
            if (s.admitted[i] == from) {
                s.admitted.erase(s.admitted.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        // Sent after the machine was struck from the admitted list, so the one that left gets no
        // table any more.
        push_table();
        if (left) notice(HOST_SESSION_NOTICE_LEFT, left);
        return;
    }
    case HOST_SESSION_KIND_DATA:
        // The sender is worked out from the endpoint, not read from the message. Data from a
        // machine without a player is dropped.
        if (const Player* p = player_at(from)) keep_message(p->id, d.data, d.data_length);
        return;
    default:
        return;  // answers, tables and the like are for members
    }
}

// Turns a whole table from the host into notices by comparing it with the old one, then puts it in
// place. With players 5 and 7 before and 5 and 9 now, the game gets "left" for 7 and then "came"
// for 9.
void member_takes_table(const HostSessionDatagram& d) {
    std::vector<Player> table;
    for (i32 i = 0; i < d.entry_count; ++i) {
        Player p;
        p.id = d.entries[i].id;
        // The server player's row carries no usable address, so the address the host is known by
        // takes its place.
        p.at = d.entries[i].id == d.player_id ? s.host_at : Endpoint{d.entries[i].address, d.entries[i].port};
        copy_name(p.name, d.entries[i].name);
        table.push_back(p);
    }
    for (const auto& old : s.players) {
        bool still = false;
        for (const auto& p : table)
            still = still || p.id == old.id;
        if (!still) notice(HOST_SESSION_NOTICE_LEFT, old.id);
    }
    for (const auto& p : table)
        if (!player_by_id(p.id) && p.id != s.own_id) notice(HOST_SESSION_NOTICE_CAME, p.id);
    // Left out of the host's table: this machine's player was dropped.
    if (s.own_id && player_by_id(s.own_id)) {
        // Checked only when the old table already listed this player. Just after the id has come,
        // own_id is set but not yet in a table, and an older table still on its way must not clear
        // it.
        bool kept = false;
        for (const auto& p : table)
            kept = kept || p.id == s.own_id;
        if (!kept) s.own_id = 0;
    }
    // Has to come after the comparisons above, since player_by_id looks through the old list.
    s.players = std::move(table);
    s.server_id = d.player_id;
    s.desc.max_players = d.room;
    s.desc.players = d.players;
    copy_name(s.desc.name, d.name);
}

void member_takes(const HostSessionDatagram& d, const Endpoint& from) {
    // False again once the host has closed, so later tables and ids are ignored even from the same
    // endpoint.
    const bool from_host = s.role == ROLE_MEMBER && !s.host_gone && from == s.host_at;
    switch (d.kind) {
    case HOST_SESSION_KIND_ACCEPT:
    case HOST_SESSION_KIND_REFUSE:
        // The answer must come from the machine that was asked and carry the current number. A
        // second answer, caused by a repeated question, finds join_pending false and stops here.
        if (!s.join_pending || from != s.join_at || d.number != s.join_number) return;
        s.join_pending = false;
        s.join_result = d.kind == HOST_SESSION_KIND_ACCEPT ? HOST_SESSION_OK : HOST_SESSION_FULL;
        if (d.kind == HOST_SESSION_KIND_ACCEPT) {
            s.role = ROLE_MEMBER;
            s.host_at = from;
            s.host_gone = false;
            s.desc.max_players = d.room;
            s.desc.players = d.players;
            s.server_id = d.player_id;
            copy_name(s.desc.name, d.name);
        }
        return;
    case HOST_SESSION_KIND_PLAYER:
        if (!from_host || !s.create_pending || d.number != s.create_number) return;
        s.create_pending = false;
        s.own_id = d.player_id;
        return;
    case HOST_SESSION_KIND_TABLE:
        if (from_host) member_takes_table(d);
        return;
    case HOST_SESSION_KIND_CLOSED: {
        if (!from_host) return;
        // The others stay reachable through the table; only the host's
        // player leaves it.
        s.host_gone = true;
        for (size_t i = 0; i < s.players.size(); ++i)
            if (s.players[i].id == s.server_id) {
                notice(HOST_SESSION_NOTICE_LEFT, s.server_id);
                s.players.erase(s.players.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        // From here on the table stands still. The role stays ROLE_MEMBER, so members can go on
        // exchanging data directly.
        s.server_id = 0;
        return;
    }
    case HOST_SESSION_KIND_DATA:
        if (s.role != ROLE_MEMBER) return;
        // Data may come straight from another member, not just from the host; being listed in the
        // table is what counts.
        if (const Player* p = player_at(from)) keep_message(p->id, d.data, d.data_length);
        return;
    default:
        return;
    }
}

void take_datagram(const u8* bytes, i32 length, const Endpoint& from) {
    // Reused for each datagram. For DATA its data pointer leads into the poll buffer, so the bytes
    // must be copied, as keep_message does, before the next read.
    static HostSessionDatagram d;
    if (!host_session_parse(bytes, length, &d)) return;
    if (d.kind == HOST_SESSION_KIND_ANSWER) {
        // Answers are handled before the role is looked at, so a search works inside a session as
        // well as outside one.
        if (!s.searching || d.number != s.search_number ||
            std::memcmp(d.application, s.search_application, 16) != 0)
            return;
        for (auto& f : s.found)
            if (f.at == from) {  // the same session again: its latest room and players
                f.desc.max_players = d.room;
                f.desc.players = d.players;
                copy_name(f.desc.name, d.name);
                return;
            }
        if (s.found.size() >= FOUND_REMEMBERED_MAX) return;
        Found f;
        f.at = from;
        std::memcpy(f.desc.application, d.application, 16);
        copy_name(f.desc.name, d.name);
        f.desc.max_players = d.room;
        f.desc.players = d.players;
        s.found.push_back(f);
        return;
    }
    if (s.role == ROLE_HOST)
        host_takes(d, from);
    else
        member_takes(d, from);
}

// Waits (sleeping on the socket) until `done` says so or `wait_ms` of the host
// clock have passed; asks `ask` again now and then. True when done.
template <typename Done, typename Ask> bool wait_for_host(u32 wait_ms, Done done, Ask ask) {
    // The caller sends the first question itself; ask is only for the repeats, the first of them
    // after ASK_AGAIN_MS.
    const u64 start = wall_now_ms();
    const u64 deadline = start + host_clock_wall_ms(wait_ms);
    u64 next_ask = start + ASK_AGAIN_MS;
    for (;;) {
        // Polling comes before the deadline test, so even a wait of 0 ms looks at the socket once.
        host_session_poll();
        if (done()) return true;
        const u64 now = wall_now_ms();
        if (now >= deadline || s.fd < 0) return false;
        if (now >= next_ask) {
            ask();
            next_ask = now + ASK_AGAIN_MS;
        }
        pollfd p{s.fd, POLLIN, 0};
        // The sleep never runs past the deadline: with 3 ms left it lasts 3 ms, otherwise
        // WAIT_STEP_MS. A datagram ends it early. The result of poll is not needed, since the loop
        // reads the socket anyway.
        const u64 step = std::min<u64>(deadline - now, WAIT_STEP_MS);
        poll(&p, 1, static_cast<int>(step));
    }
}

// The local end from the settings where the caller left it open.
bool resolve_local(u32* address, u16* port) {
    // An address set by the caller wins over the registry value; when both are empty, the socket
    // listens on all addresses.
    std::string text = s.local_address;
    if (text.empty()) {
        char value[HOST_SESSION_ADDRESS_SIZE];
        if (host_registry_get("NetAddress", value, sizeof value)) text = value;
    }
    *address = INADDR_ANY;
    if (!text.empty()) {
        u16 unused = 0;
        // The parser refuses port 0, so a dummy port of 1 is passed and its result thrown away. A
        // text with its own port is turned down, because the local port is set separately.
        if (!host_session_parse_address(text.c_str(), 1, address, &unused) ||
            text.find(':') != std::string::npos)
            return false;
    }
    i32 p = s.local_port;
    if (p == 0) {
        char value[32];
        if (host_registry_get("NetPort", value, sizeof value)) {
            char* end = nullptr;
            errno = 0;
            const long n = std::strtol(value, &end, 10);
            // The whole value must be a number from 1 to 65535; a text such as "2300x" is ignored.
            if (errno == 0 && end != value && *end == '\0' && n > 0 && n <= 65535) p = static_cast<i32>(n);
        }
    }
    // An unusable port falls back to the default, whereas an unusable address makes the start
    // fail.
    if (p <= 0 || p > 65535) p = HOST_SESSION_DEFAULT_PORT;
    *port = static_cast<u16>(p);
    return true;
}

// Reads decimal digits and leaves p behind the last one. At least one digit is needed, and a value
// above max fails: "256" is refused where max is 255.
bool read_number(const char*& p, u32 max, u32* out) {
    if (*p < '0' || *p > '9') return false;
    u32 n = 0;
    i32 digits = 0;
    while (*p >= '0' && *p <= '9') {
        n = n * 10 + static_cast<u32>(*p - '0');
        // Five digits reach 99999 at most, so n cannot overflow before the test stops it. Leading
        // zeros count as digits too.
        if (++digits > 5 || n > max) return false;
        ++p;
    }
    *out = n;
    return true;
}

// A name without a NUL inside its field is refused, so names taken from the network can be used as
// C strings afterwards.
bool copy_field(const u8* p, char* out) {
    if (!std::memchr(p, 0, HOST_SESSION_NAME_SIZE)) return false;
    std::memcpy(out, p, HOST_SESSION_NAME_SIZE);
    return true;
}

}  // namespace

// ---- the datagrams -------------------------------------------------------

i32 host_session_parse(const u8* bytes, i32 length, HostSessionDatagram* out) {
    // Gives 1 only when the datagram is whole and well formed for its kind. After a 0 the output
    // may be partly filled and must not be used.
    if (!bytes || !out || length < HOST_SESSION_HEADER_SIZE) return 0;
    if (std::memcmp(bytes, HOST_SESSION_MAGIC, 4) != 0 || bytes[5] || bytes[6] || bytes[7]) return 0;
    // Fields that a kind does not carry read as 0 and never hold values from the datagram before.
    std::memset(out, 0, sizeof *out);
    out->kind = bytes[4];
    const u8* p = bytes + HOST_SESSION_HEADER_SIZE;
    const i32 rest = length - HOST_SESSION_HEADER_SIZE;
    const auto room_ok = [](i32 room, i32 players) {
        return room >= 1 && room <= HOST_SESSION_MAX_PLAYERS && players >= 0 &&
               players <= HOST_SESSION_MAX_PLAYERS;
    };
    switch (out->kind) {
    case HOST_SESSION_KIND_SEARCH:
    case HOST_SESSION_KIND_JOIN:
        // 16 bytes of application and 4 of number; the length must match exactly.
        if (rest != 20) return 0;
        std::memcpy(out->application, p, 16);
        out->number = host_get_u32(p + 16);
        return 1;
    case HOST_SESSION_KIND_ANSWER:
        // 28 is 16 for the application plus three words: number, room and players. The name
        // follows.
        if (rest != 28 + HOST_SESSION_NAME_SIZE) return 0;
        std::memcpy(out->application, p, 16);
        out->number = host_get_u32(p + 16);
        out->room = host_get_i32(p + 20);
        out->players = host_get_i32(p + 24);
        return room_ok(out->room, out->players) && copy_field(p + 28, out->name);
    case HOST_SESSION_KIND_ACCEPT:
        if (rest != 16 + HOST_SESSION_NAME_SIZE) return 0;
        out->number = host_get_u32(p);
        out->room = host_get_i32(p + 4);
        out->players = host_get_i32(p + 8);
        out->player_id = host_get_i32(p + 12);
        return room_ok(out->room, out->players) && copy_field(p + 16, out->name);
    case HOST_SESSION_KIND_REFUSE:
        if (rest != 8) return 0;
        out->number = host_get_u32(p);
        out->reason = host_get_i32(p + 4);
        return 1;
    case HOST_SESSION_KIND_CREATE:
        if (rest != 4 + HOST_SESSION_NAME_SIZE) return 0;
        out->number = host_get_u32(p);
        return copy_field(p + 4, out->name);
    case HOST_SESSION_KIND_PLAYER:
        if (rest != 8) return 0;
        out->number = host_get_u32(p);
        out->player_id = host_get_i32(p + 4);
        return out->player_id != 0;
    case HOST_SESSION_KIND_TABLE: {
        // The 16 stands for four words: server id, room, players and row count. The name lies
        // between the third and the fourth, so the count is read at 12 plus the name's size.
        constexpr i32 fixed = 16 + HOST_SESSION_NAME_SIZE;
        if (rest < fixed) return 0;
        out->player_id = host_get_i32(p);
        out->room = host_get_i32(p + 4);
        out->players = host_get_i32(p + 8);
        if (!room_ok(out->room, out->players) || !copy_field(p + 12, out->name)) return 0;
        const i32 count = host_get_i32(p + 12 + HOST_SESSION_NAME_SIZE);
        // The count is bounded before it is multiplied, so the expected length cannot overflow,
        // and the loop stays within the entries array.
        if (count < 0 || count > HOST_SESSION_MAX_PLAYERS ||
            rest != fixed + count * HOST_SESSION_TABLE_ENTRY_SIZE)
            return 0;
        out->entry_count = count;
        bool server_listed = false;
        for (i32 i = 0; i < count; ++i) {
            const u8* e = p + fixed + i * HOST_SESSION_TABLE_ENTRY_SIZE;
            HostSessionEntry& entry = out->entries[i];
            entry.id = host_get_i32(e);
            entry.address = static_cast<u32>(e[4]) << 24 | static_cast<u32>(e[5]) << 16 |
                            static_cast<u32>(e[6]) << 8 | static_cast<u32>(e[7]);
            entry.port = host_get_u16(e + 8);
            if (entry.id == 0 || e[10] || e[11] || !copy_field(e + 12, entry.name)) return 0;
            // Ids are the keys of the table, so a table that lists one twice is refused as a
            // whole.
            for (i32 j = 0; j < i; ++j)
                if (out->entries[j].id == entry.id) return 0;
            // Only the server's row may lack an address, as the receiver fills it in. The other
            // rows need one, because members send to each other directly.
            if (entry.id == out->player_id)
                server_listed = true;
            else if (entry.port == 0 || entry.address == 0)
                return 0;
        }
        // The server player, when there is one, is in its own table.
        return out->player_id == 0 || server_listed;
    }
    case HOST_SESSION_KIND_LEAVE:
    case HOST_SESSION_KIND_CLOSED:
        return rest == 0;
    case HOST_SESSION_KIND_DATA:
        if (rest < 1 || rest > HOST_SESSION_MAX_MESSAGE) return 0;
        // Points into the caller's bytes and is good only as long as they are.
        out->data = p;
        out->data_length = rest;
        return 1;
    default:
        return 0;
    }
}

// Accepts "a.b.c.d" with an optional ":port" and blanks at either end. The outputs are written
// only on success.
i32 host_session_parse_address(const char* text, u16 default_port, u32* address, u16* port) {
    if (!text || !address || !port) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    u32 a = 0;
    u32 parts[4];
    if (p[0] == '0' && (p[1] == '\0' || p[1] == ':' || p[1] == ' ' || p[1] == '\t')) {
        a = 0x7F000001u;
        ++p;
    } else {
        for (i32 i = 0; i < 4; ++i) {
            if (i > 0 && *p++ != '.') return 0;
            if (!read_number(p, 255, &parts[i])) return 0;
        }
        a = parts[0] << 24 | parts[1] << 16 | parts[2] << 8 | parts[3];
    }
    u32 n = default_port;
    if (*p == ':') {
        ++p;
        if (!read_number(p, 65535, &n) || n == 0) return 0;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    // Anything left over after the address makes it invalid, and so does a default port of 0 when
    // the text names none.
    if (*p != '\0' || n == 0) return 0;
    *address = a;
    *port = static_cast<u16>(n);
    return 1;
}

// ---- the socket ----------------------------------------------------------

void host_session_set_local(const char* address, i32 port) {
    // Takes effect at the next start; a socket already open keeps its address and port. Null means
    // the same as an empty text.
    s.local_address = address ? address : "";
    s.local_port = port;
}

i32 host_session_start() {
    // A second start changes nothing and reports success.
    if (s.fd >= 0) return HOST_SESSION_OK;
    u32 address = 0;
    u16 port = 0;
    if (!resolve_local(&address, &port)) return HOST_SESSION_BAD_ADDRESS;
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return HOST_SESSION_FAILED;
    const sockaddr_in sa = to_sockaddr(Endpoint{address, port});
    if (bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        // s.fd is set only after the bind has worked, so a failed start leaves the state stopped
        // and can be tried again.
        close(fd);
        return HOST_SESSION_FAILED;
    }
    s.fd = fd;
    s.bound_port = port;
    s.search_number = random_u32();
    return HOST_SESSION_OK;
}

void host_session_stop() {
    // Must come before the socket is closed, since the goodbye to the others goes out through it.
    host_session_close();
    if (s.fd >= 0) close(s.fd);
    s.fd = -1;
    s.searching = false;
    s.found.clear();
}

i32 host_session_started() {
    return s.fd >= 0 ? 1 : 0;
}

void host_session_poll() {
    if (s.fd < 0) return;
    // One byte more than the largest datagram, so a longer one shows.
    static u8 buffer[HOST_SESSION_DATAGRAM_MAX + 1];
    for (i32 reads = 0; reads < POLL_READS_MAX; ++reads) {
        sockaddr_in sa{};
        socklen_t len = sizeof sa;
        // With MSG_TRUNC the call returns the datagram's real length even if it was cut to fit the
        // buffer. An oversized one is therefore recognised and skipped below instead of being read
        // as a shorter one.
        const ssize_t n = recvfrom(s.fd, buffer, sizeof buffer, MSG_DONTWAIT | MSG_TRUNC,
                                   reinterpret_cast<sockaddr*>(&sa), &len);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // nothing more waits (or the system refused: the next poll tries again)
        }
        if (n > HOST_SESSION_DATAGRAM_MAX || sa.sin_family != AF_INET) continue;
        take_datagram(buffer, static_cast<i32>(n), Endpoint{ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port)});
    }
}

// ---- searches ------------------------------------------------------------

i32 host_session_broadcast_address(char* out, i32 size) {
    if (!out || size <= 0) return 0;
    // The output is an empty text whenever no broadcast address is found.
    out[0] = '\0';
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return 0;
    u32 found = 0;
    for (const ifaddrs* i = list; i && found == 0; i = i->ifa_next) {
        if (!(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_BROADCAST) || (i->ifa_flags & IFF_LOOPBACK) ||
            !i->ifa_broadaddr || i->ifa_broadaddr->sa_family != AF_INET)
            continue;
        // The first fitting interface wins; the loop ends as soon as found is not 0.
        found = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr);
    }
    freeifaddrs(list);
    if (found == 0) return 0;
    const i32 n = std::snprintf(out, static_cast<size_t>(size), "%u.%u.%u.%u", found >> 24, (found >> 16) & 255,
                                (found >> 8) & 255, found & 255);
    // snprintf returns the length it wanted to write, so a result of size or more means the text
    // was cut, and that counts as failure.
    return n > 0 && n < size ? 1 : 0;
}

i32 host_session_search(const char* address, const u8 application[16]) {
    // Sends a single question and returns at once. Answers are gathered by later polls, and asking
    // again refreshes the sessions already found.
    if (s.fd < 0) return HOST_SESSION_NOT_OPEN;
    Endpoint to;
    if (!application || !host_session_parse_address(address, s.bound_port, &to.address, &to.port))
        return HOST_SESSION_BAD_ADDRESS;
    // Results for another application are dropped, but repeating the same search keeps the list
    // and the order of its indexes.
    if (std::memcmp(s.search_application, application, 16) != 0) s.found.clear();
    std::memcpy(s.search_application, application, 16);
    s.searching = true;
    Writer w(HOST_SESSION_KIND_SEARCH);
    w.put(application, 16);
    w.word(static_cast<i32>(s.search_number));
    // A search reaches a whole network only when the player typed its
    // broadcast address.
    const int on = 1, off = 0;
    const bool broadcast = is_broadcast(to.address);
    // Linux refuses to send to a broadcast address unless this option is set. It is on just for
    // this one send.
    if (broadcast) setsockopt(s.fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    const bool sent = send_to(to, w);
    if (broadcast) setsockopt(s.fd, SOL_SOCKET, SO_BROADCAST, &off, sizeof off);
    return sent ? HOST_SESSION_OK : HOST_SESSION_FAILED;
}

void host_session_clear_found() {
    s.found.clear();
}

i32 host_session_found_count() {
    return static_cast<i32>(s.found.size());
}

const HostSessionDesc* host_session_found(i32 index) {
    // The pointer handed out leads into the vector; clearing the list, or a poll that adds a
    // session, may make it invalid.
    if (index < 0 || index >= HOST_SESSION_FOUND_MAX || index >= static_cast<i32>(s.found.size()))
        return nullptr;
    return &s.found[static_cast<size_t>(index)].desc;
}

// ---- the session ---------------------------------------------------------

i32 host_session_create(const HostSessionDesc& desc) {
    if (s.fd < 0) return HOST_SESSION_NOT_OPEN;
    // Leaves the old session properly, so its other machines hear of it before the new one begins.
    if (s.role != ROLE_NONE) host_session_close();
    s.role = ROLE_HOST;
    std::memcpy(s.desc.application, desc.application, 16);
    copy_name(s.desc.name, desc.name);
    // Room counts the host's own machine, so 1 is the least.
    s.desc.max_players = std::clamp(desc.max_players, 1, HOST_SESSION_MAX_PLAYERS);
    s.desc.players = 0;
    return HOST_SESSION_OK;
}

i32 host_session_join(i32 found_index, u32 wait_ms) {
    if (s.fd < 0 || !host_session_found(found_index)) return HOST_SESSION_NOT_OPEN;
    // A copy, because the polls during the wait may add answers to the list and move its entries.
    const Found target = s.found[static_cast<size_t>(found_index)];
    // Has to come before the question is set up, as closing clears join_pending.
    if (s.role != ROLE_NONE) host_session_close();
    s.join_pending = true;
    s.join_at = target.at;
    s.join_number = random_u32();
    s.join_result = HOST_SESSION_NO_ANSWER;
    // The ACCEPT does not carry the application, so it is filled in here from the search result.
    std::memcpy(s.desc.application, target.desc.application, 16);
    const auto ask = [&] {
        Writer w(HOST_SESSION_KIND_JOIN);
        w.put(target.desc.application, 16);
        w.word(static_cast<i32>(s.join_number));
        send_to(target.at, w);
    };
    ask();
    if (!wait_for_host(
            wait_ms, [] { return !s.join_pending; }, ask)) {
        // With this cleared, an ACCEPT that comes after the wait is ignored and cannot put the
        // machine into a session the caller has given up on.
        s.join_pending = false;
        if (s.role == ROLE_NONE) s.desc = {};
        return HOST_SESSION_NO_ANSWER;
    }
    if (s.join_result != HOST_SESSION_OK) s.desc = {};
    return s.join_result;
}

i32 host_session_set_desc(const HostSessionDesc& desc) {
    if (s.fd < 0 || s.role != ROLE_HOST) return HOST_SESSION_NOT_OPEN;
    copy_name(s.desc.name, desc.name);
    // The room cannot fall below what is already in use: with three admitted machines, a wish for
    // 2 becomes 4.
    const i32 least = std::max(machines_in_session(), static_cast<i32>(s.players.size()));
    s.desc.max_players = std::clamp(std::max(desc.max_players, least), 1, HOST_SESSION_MAX_PLAYERS);
    push_table();
    return HOST_SESSION_OK;
}

const HostSessionDesc* host_session_desc() {
    return s.role == ROLE_NONE ? nullptr : &s.desc;
}

void host_session_close() {
    // The goodbyes go out before the state is wiped. Outside a session nothing is sent.
    if (s.role == ROLE_HOST) {
        const Writer w(HOST_SESSION_KIND_CLOSED);
        for (const auto& at : s.admitted)
            send_to(at, w);
    } else {
        send_leave_to_host();
    }
    forget_session();
}

// ---- players -------------------------------------------------------------

i32 host_session_create_player(const char* name, i32 server, u32 wait_ms) {
    (void)server;  // the host's player is the server player, a member's never
    if (s.fd < 0 || s.role == ROLE_NONE) return 0;
    // A machine has one player at most, so asking again gives back the same id.
    if (Player* own = player_by_id(s.own_id)) {
        copy_name(own->name, name);
        return s.own_id;
    }
    if (s.role == ROLE_HOST) {
        Player p;
        p.id = new_player_id();
        copy_name(p.name, name);
        s.players.push_back(p);
        // On the host its own player is always the server player, so both ids change together.
        s.own_id = s.server_id = p.id;
        push_table();
        return p.id;
    }
    if (s.host_gone) return 0;
    s.create_pending = true;
    // Repeats carry this same number, so whichever reply comes first settles the question.
    s.create_number = random_u32();
    const auto ask = [&] {
        Writer w(HOST_SESSION_KIND_CREATE);
        w.word(static_cast<i32>(s.create_number));
        w.name(name);
        send_to(s.host_at, w);
    };
    ask();
    // Done when the id has come and the host's table holds it (the host
    // sends the table right after the id).
    wait_for_host(
        wait_ms, [] { return !s.create_pending && player_by_id(s.own_id); }, ask);
    // After this a late id is ignored. The result is 0 when no id came, but an id that arrived
    // without its table in time is still returned.
    s.create_pending = false;
    return s.own_id;
}

void host_session_destroy_player(i32 player_id) {
    if (s.role == ROLE_NONE || player_id == 0) return;
    if (s.role == ROLE_MEMBER) {
        if (player_id != s.own_id) return;  // only the host drops others
        // On the host this ends the machine's admission along with its player.
        send_leave_to_host();
        for (size_t i = 0; i < s.players.size(); ++i)
            if (s.players[i].id == player_id)
                s.players.erase(s.players.begin() + static_cast<std::ptrdiff_t>(i));
        s.own_id = 0;
        return;
    }
    for (size_t i = 0; i < s.players.size(); ++i) {
        if (s.players[i].id != player_id) continue;
        // Copied before the erase, since the endpoint is needed afterwards to find the machine in
        // the admitted list.
        const Endpoint at = s.players[i].at;
        s.players.erase(s.players.begin() + static_cast<std::ptrdiff_t>(i));
        if (player_id == s.own_id) {
            // The session stays open without a server player, and the members remain admitted.
            s.own_id = s.server_id = 0;
            push_table();
            return;
        }
        // The dropped machine hears the table without itself, then no more.
        push_table();
        for (size_t j = 0; j < s.admitted.size(); ++j)
            if (s.admitted[j] == at) {
                s.admitted.erase(s.admitted.begin() + static_cast<std::ptrdiff_t>(j));
                break;
            }
        return;
    }
}

i32 host_session_server_player() {
    return s.role == ROLE_NONE ? 0 : s.server_id;
}

i32 host_session_players(i32* ids, char (*names)[HOST_SESSION_NAME_SIZE], i32 max) {
    i32 n = 0;
    // Lists players in table order, at most max of them. Either array may be null when the caller
    // wants only the other, or just the count.
    for (const auto& p : s.players) {
        if (n >= max) break;
        if (ids) ids[n] = p.id;
        if (names) copy_name(names[n], p.name);
        ++n;
    }
    return n;
}

i32 host_session_player_address(i32 player_id, char* out, i32 size) {
    if (!out || size <= 0) return 0;
    out[0] = 0;
    const Player* p = player_by_id(player_id);
    if (!p) return 0;
    // This machine's own player: as the host saw it, else as this machine knows itself.
    const u32 a = p->at.address != 0 ? p->at.address : own_address();
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", a >> 24, (a >> 16) & 255, (a >> 8) & 255, a & 255);
    if (static_cast<i32>(std::strlen(text)) >= size) return 0;
    std::memcpy(out, text, std::strlen(text) + 1);
    return 1;
}

// ---- messages ------------------------------------------------------------

i32 host_session_send(i32 from, i32 to, const u8* message, i32 length) {
    if (s.fd < 0 || s.role == ROLE_NONE) return HOST_SESSION_NOT_OPEN;
    if (length > HOST_SESSION_MAX_MESSAGE) return HOST_SESSION_TOO_LONG;
    if (!message || length < 1) return HOST_SESSION_FAILED;
    // Messages go out only in the name of this machine's own player, matching the receiver, which
    // names the sender by endpoint.
    if (from == 0 || from != s.own_id) return HOST_SESSION_NO_PLAYER;
    const Player* target = player_by_id(to);
    if (!target) return HOST_SESSION_NO_PLAYER;
    if (to == s.own_id) {
        // A message to oneself never touches the network; it goes into the inbox under the same
        // limit as the others.
        keep_message(s.own_id, message, length);
        return HOST_SESSION_OK;
    }
    static Writer w(HOST_SESSION_KIND_DATA);
    // The header stays in place from the first call, so only the length is set back. Without this,
    // each message would be appended behind the one before.
    w.length = HOST_SESSION_HEADER_SIZE;
    w.put(message, length);
    // Goes straight to the target's machine, without a detour through the host.
    return send_to(target->at, w) ? HOST_SESSION_OK : HOST_SESSION_FAILED;
}

i32 host_session_message_count() {
    // Polls first, so the count includes what has just arrived. Notices are counted as well.
    host_session_poll();
    return static_cast<i32>(s.inbox.size());
}

i32 host_session_receive(i32* sender, u8* buffer, i32 capacity) {
    if (sender) *sender = 0;
    // The socket is read only when nothing waits, so older entries are handed out first.
    if (s.inbox.empty()) host_session_poll();
    if (s.inbox.empty()) return 0;
    Waiting w = std::move(s.inbox.front());
    // The entry leaves the inbox before its size is checked. One that does not fit the buffer is
    // gone after the failure, and the sender then stays 0.
    s.inbox.pop_front();
    const i32 length = static_cast<i32>(w.bytes.size());
    if (!buffer || length > capacity) return HOST_SESSION_FAILED;
    std::memcpy(buffer, w.bytes.data(), w.bytes.size());
    if (sender) *sender = w.sender;
    return length;
}
