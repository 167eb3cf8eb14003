/*
 * Takes UDP datagrams in at the front sockets, settles each one's fate on arrival and sends the
 * survivors on when they fall due. Control runs the same way from a test's step or from the
 * thread: receive_all names the sender by its source endpoint, accept draws the faults and queues
 * the bytes in pending_, and send_due picks from that queue and calls send. One mutex guards the
 * fronts, paths, queue, counters and log; the private helpers that touch them expect it to be held
 * already, except run, which takes it through the public methods.
 */
#include "support/net_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "host/session_wire.h"

namespace {

// The largest datagram UDP carries; the relay passes on whatever it is given
// and leaves refusing long ones to the receiver.
constexpr i32 DATAGRAM_MAX = 65536;
// How long the relay's own thread waits for traffic before it looks at its
// clock again (the clock may be a test's, moved from another thread).
constexpr int THREAD_POLL_MS = 5;

// The state moves by a fixed odd step, so it passes through 2^64 values before repeating; the
// shifts and multiplications scramble only the returned copy.
u64 splitmix(u64& state) {
    u64 z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The XOR comes before the multiplication, which is what makes this the 1a variant. An empty
// datagram yields the starting value, 811c9dc5 in the log.
u32 fnv1a(const u8* bytes, i32 length) {
    u32 h = 2166136261u;
    for (i32 i = 0; i < length; ++i) h = (h ^ bytes[i]) * 16777619u;
    return h;
}

// Takes address and port in host byte order, as the relay stores them, and swaps them here.
sockaddr_in socket_address(u32 address, u16 port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    a.sin_port = htons(port);
    return a;
}

std::string endpoint_text(u32 address, u16 port) {
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", address >> 24, (address >> 16) & 255, (address >> 8) & 255,
                  address & 255, port);
    return text;
}

}  // namespace

const char* net_relay_action_name(NetRelayAction action) {
    switch (action) {
        case NetRelayAction::kept: return "kept";
        case NetRelayAction::dropped: return "dropped";
        case NetRelayAction::delayed: return "delayed";
        case NetRelayAction::reordered: return "reordered";
        case NetRelayAction::duplicated: return "duplicated";
        case NetRelayAction::forwarded: return "forwarded";
        case NetRelayAction::refused: return "refused";
    }
    return "?";
}

// Writes the outputs only on success. The split is at the first colon, so a second one ends up
// among the digits and fails there.
bool net_relay_parse_endpoint(const std::string& text, u32* address, u16* port, bool allow_any_port) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    const std::string host = text.substr(0, colon), digits = text.substr(colon + 1);
    // The address as the session reads a typed one, but written out in full:
    // neither "0" nor blanks are taken here.
    u32 a = 0;
    u16 unused = 0;
    if (host == "0" || host.find_first_of(" \t") != std::string::npos ||
        !host_session_parse_address(host.c_str(), 1, &a, &unused))
        return false;
    u32 n = 0;
    const char* const end = digits.data() + digits.size();
    const auto read = std::from_chars(digits.data(), end, n);
    // from_chars stops at the first non-digit, so "80x" fails the end check; "000080" fails on
    // length and "70000" on range.
    if (digits.empty() || digits.size() > 5 || read.ec != std::errc() || read.ptr != end || n > 65535) return false;
    if (a >> 24 != 127 || (n == 0 && !allow_any_port)) return false;
    *address = a;
    *port = static_cast<u16>(n);
    return true;
}

NetRelay::NetRelay(u64 seed, const NetRelayFaults& faults)
    : faults_(faults), paths_(static_cast<size_t>(MAX_PEERS * MAX_PEERS)), forwarded_(MAX_PEERS) {
    for (i32 from = 0; from < MAX_PEERS; ++from)
        for (i32 to = 0; to < MAX_PEERS; ++to) {
            // Each path gets its own multiplier: 1->2 uses 1*8+2+1 = 11. The +1 keeps path 0->0
            // from multiplying by zero and starting from the bare seed.
            u64 s = seed ^ (static_cast<u64>(from * MAX_PEERS + to + 1) * 0xD1B54A32D192ED03ull);
            paths_[static_cast<size_t>(from * MAX_PEERS + to)].state = splitmix(s);
        }
}

NetRelay::~NetRelay() {
    // The thread polls and reads these descriptors, so it has to be joined before they are closed.
    stop();
    for (Front& f : fronts_)
        if (f.fd >= 0) close(f.fd);
}

i32 NetRelay::add_peer(const std::string& peer, const std::string& front) {
    std::lock_guard<std::mutex> lock(mutex_);
    Front f;
    if (static_cast<i32>(fronts_.size()) >= MAX_PEERS ||
        !net_relay_parse_endpoint(peer, &f.peer_address, &f.peer_port, false) ||
        !net_relay_parse_endpoint(front, &f.address, &f.port, true))
        return -1;
    // Non-blocking is required: receive_all reads until recvfrom fails, and a blocking socket
    // would hang there with the mutex held.
    f.fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (f.fd < 0) return -1;
    sockaddr_in a = socket_address(f.address, f.port);
    socklen_t size = sizeof a;
    // getsockname fetches the port the system picked when port 0 was asked for, so front() can
    // report the real one.
    if (bind(f.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(f.fd, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
        // The front is not in fronts_ yet, so the destructor would not close this descriptor.
        close(f.fd);
        return -1;
    }
    f.port = ntohs(a.sin_port);
    fronts_.push_back(f);
    return static_cast<i32>(fronts_.size()) - 1;
}

std::string NetRelay::front(i32 peer) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (peer < 0 || peer >= static_cast<i32>(fronts_.size())) return "";
    return endpoint_text(fronts_[static_cast<size_t>(peer)].address, fronts_[static_cast<size_t>(peer)].port);
}

i32 NetRelay::peers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<i32>(fronts_.size());
}

// Affects datagrams accepted from now on; those already queued keep their due times, and the path
// generators carry on undisturbed.
void NetRelay::set_faults(const NetRelayFaults& faults) {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_ = faults;
}

// Keeps the top 53 bits, which a double holds exactly, and scales them into 0 up to but not
// including 1. With the strict < in accept, a rate of 0 never hits and a rate of 1 always does.
double NetRelay::draw(Path& path) { return static_cast<double>(splitmix(path.state) >> 11) * 0x1.0p-53; }

void NetRelay::note(NetRelayEvent e) { log_.push_back(e); }

void NetRelay::receive_all(u32 now_ms) {
    static thread_local std::vector<u8> buffer(DATAGRAM_MAX);
    for (size_t to = 0; to < fronts_.size(); ++to) {
        for (;;) {
            sockaddr_in source{};
            socklen_t size = sizeof source;
            // A result of 0 is an empty datagram, not an end, and is relayed like the others.
            const ssize_t n = recvfrom(fronts_[to].fd, buffer.data(), buffer.size(), 0,
                                       reinterpret_cast<sockaddr*>(&source), &size);
            if (n < 0) break;  // nothing more waits (or the socket failed: nothing to read)
            const u32 address = ntohl(source.sin_addr.s_addr);
            const u16 port = ntohs(source.sin_port);
            i32 from = -1;
            for (size_t j = 0; j < fronts_.size(); ++j)
                if (fronts_[j].peer_address == address && fronts_[j].peer_port == port) from = static_cast<i32>(j);
            const i32 length = static_cast<i32>(n);
            ++taken_;
            if (from < 0) {
                note({now_ms, NetRelayAction::refused, -1, static_cast<i32>(to), 0, length, fnv1a(buffer.data(), length),
                      0, 0});
                continue;
            }
            accept(from, static_cast<i32>(to), buffer.data(), length, now_ms);
        }
    }
}

void NetRelay::accept(i32 from, i32 to, const u8* bytes, i32 length, u32 now_ms) {
    Path& path = paths_[static_cast<size_t>(from * MAX_PEERS + to)];
    const u32 index = path.next_index++;
    // Every datagram draws the same five numbers, so one decision never
    // shifts the next datagram's.
    const double lose = draw(path), twice = draw(path), hold = draw(path), late = draw(path), how_late = draw(path);
    const u32 checksum = fnv1a(bytes, length);
    NetRelayEvent e{now_ms, NetRelayAction::kept, from, to, index, length, checksum, 0, 0};
    Pending p{now_ms, 0, from, to, index, 0, false, std::vector<u8>(bytes, bytes + length)};
    // A lost datagram has already used up its index and its draws, so later ones keep their
    // numbers and fates.
    if (lose < faults_.loss) {
        e.action = NetRelayAction::dropped;
        note(e);
        return;
    }
    if (hold < faults_.reorder) {
        e.action = NetRelayAction::reordered;
        p.held_back = true;
        // Overtaking needs a successor within the hold: held at 0 for 100 ms, with the next one
        // read at 150, this one is due first and leaves first.
        p.due = now_ms + faults_.reorder_hold_ms;
    } else if (late < faults_.delay) {
        const u32 span = faults_.delay_max_ms > faults_.delay_min_ms ? faults_.delay_max_ms - faults_.delay_min_ms : 0;
        e.action = NetRelayAction::delayed;
        // The +1 makes the maximum reachable: with 20..200 the span is 180, and a draw of 0.5
        // gives 20 + 90 = 110 ms. A maximum below the minimum gives span 0, so the minimum
        // applies.
        e.delay_ms = faults_.delay_min_ms + static_cast<u32>(how_late * (span + 1));
        p.due = now_ms + e.delay_ms;
    }
    note(e);
    p.order = next_order_++;
    pending_.push_back(p);
    if (twice < faults_.duplicate) {
        e.action = NetRelayAction::duplicated;
        e.delay_ms = 0;
        note(e);
        // The copy inherits due and held_back from the first, and its higher order places it
        // behind.
        p.copy = 1;
        p.order = next_order_++;
        pending_.push_back(std::move(p));
    }
}

void NetRelay::send(const Pending& p, u32 now_ms) {
    // Sending from the sender's own front socket is what shows the receiver that front as the
    // source address.
    const Front& out = fronts_[static_cast<size_t>(p.from)];
    const Front& dest = fronts_[static_cast<size_t>(p.to)];
    sockaddr_in a = socket_address(dest.peer_address, dest.peer_port);
    // A receiver that is not there yet (or a full buffer) loses the datagram
    // as the network would; the log still says it went out.
    (void)sendto(out.fd, p.bytes.data(), p.bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ++forwarded_[static_cast<size_t>(p.to)];
    note({now_ms, NetRelayAction::forwarded, p.from, p.to, p.index, static_cast<i32>(p.bytes.size()),
          fnv1a(p.bytes.data(), static_cast<i32>(p.bytes.size())), 0, p.copy});
}

// Rescans the queue after each send, because a send can release held-back datagrams. `everything`
// lifts only the due check; the order of sending still follows due times.
i32 NetRelay::send_due(u32 now_ms, bool everything) {
    i32 sent = 0;
    for (;;) {
        // The earliest due (wrapping times compared as differences), first come first.
        auto best = pending_.end();
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            // The signed difference survives clock wrap: due 5 at now 0xFFFFFFFE gives 7, still in
            // the future.
            if (!everything && static_cast<i32>(it->due - now_ms) > 0) continue;
            if (best == pending_.end()) {
                best = it;
                continue;
            }
            const i32 d = static_cast<i32>(it->due - best->due);
            if (d < 0 || (d == 0 && it->order < best->order)) best = it;
        }
        if (best == pending_.end()) return sent;
        // Moved out before the erase, which shifts the elements and would leave `best` pointing at
        // something else.
        const Pending p = std::move(*best);
        pending_.erase(best);
        send(p, now_ms);
        ++sent;
        // What was held back on this path has now been overtaken: it follows.
        if (!p.held_back)
            for (Pending& q : pending_)
                if (q.held_back && q.from == p.from && q.to == p.to && q.order < p.order) {
                    // Due now, it is picked up by a later pass of the outer loop and leaves within
                    // this same call. Only lower orders qualify, so an older delayed datagram does
                    // not release a newer held one.
                    q.held_back = false;
                    q.due = now_ms;
                }
    }
}

i32 NetRelay::step(u32 now_ms) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Reading first lets an untouched datagram, due at this same now_ms, pass through in one step.
    receive_all(now_ms);
    return send_due(now_ms, false);
}

// Does not read the sockets, so datagrams still waiting at the fronts stay there.
i32 NetRelay::flush(u32 now_ms) {
    std::lock_guard<std::mutex> lock(mutex_);
    return send_due(now_ms, true);
}

i32 NetRelay::held() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<i32>(pending_.size());
}

i32 NetRelay::taken() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return taken_;
}

i32 NetRelay::forwarded(i32 to) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return to >= 0 && to < MAX_PEERS ? forwarded_[static_cast<size_t>(to)] : 0;
}

u32 NetRelay::next_due(u32 now_ms) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pending_.empty()) return now_ms;
    u32 due = pending_.front().due;
    for (const Pending& p : pending_)
        if (static_cast<i32>(p.due - due) < 0) due = p.due;
    return due;
}

void NetRelay::start(std::function<u32()> clock) {
    // A second start while running does nothing, and its clock is dropped.
    if (running_.exchange(true)) return;
    thread_ = std::thread([this, clock = std::move(clock)] { run(clock); });
}

void NetRelay::stop() {
    // Takes no lock, since the thread needs the mutex to finish its step before the join returns.
    // Held datagrams stay queued.
    if (!running_.exchange(false)) return;
    if (thread_.joinable()) thread_.join();
}

void NetRelay::run(std::function<u32()> clock) {
    std::vector<pollfd> fds;
    while (running_.load()) {
        const u32 now = clock();
        int wait = THREAD_POLL_MS;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            fds.clear();
            for (const Front& f : fronts_) fds.push_back({f.fd, POLLIN, 0});
        }
        // next_due and held lock the non-recursive mutex themselves, so they must stay outside the
        // block above. The poll also runs unlocked, leaving other callers free.
        const i32 until_due = static_cast<i32>(next_due(now) - now);
        // Due in 3 ms shortens the wait to 3; overdue becomes 0, since a negative timeout would
        // make poll wait without limit.
        if (held() > 0 && until_due < wait) wait = until_due < 0 ? 0 : until_due;
        (void)poll(fds.data(), fds.size(), wait);  // no fronts: a plain wait
        // The clock is read afresh because the poll may have used up time.
        step(clock());
    }
}

std::vector<NetRelayEvent> NetRelay::log() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

std::string NetRelay::log_text() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string text;
    for (const NetRelayEvent& e : log_) {
        char line[160];
        // n is the length so far, where the optional suffix continues, as in "120 delayed 0->1 #3
        // len 48 sum 0a1b2c3d by 35".
        int n = std::snprintf(line, sizeof line, "%u %s %d->%d #%u len %d sum %08x", e.time_ms,
                              net_relay_action_name(e.action), e.from, e.to, e.index, e.length, e.checksum);
        if (e.action == NetRelayAction::delayed)
            n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), " by %u", e.delay_ms);
        if (e.action == NetRelayAction::forwarded && e.copy)
            std::snprintf(line + n, sizeof line - static_cast<size_t>(n), " copy %d", e.copy);
        text += line;
        text += '\n';
    }
    return text;
}
