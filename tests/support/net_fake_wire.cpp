/*
 * Stands in for the session with plain global buffers. Sends are appended to one list and always
 * succeed, while receives take queued messages in order from the other. The state outlives a test,
 * so each test clears it before relying on its contents.
 */
#include "support/net_fake_wire.h"

#include <cstring>

#include "host/session.h"

std::vector<FakeWireSent> fake_wire_sent;
std::deque<std::pair<i32, std::vector<u8>>> fake_wire_arriving;
i32 fake_wire_receive_calls = 0;

namespace {

i32 wire_send(i32 from, i32 to, const u8* m, i32 length) {
    fake_wire_sent.push_back({from, to, std::vector<u8>(m, m + length)});
    return HOST_SESSION_OK;
}
i32 wire_count() { return static_cast<i32>(fake_wire_arriving.size()); }
i32 wire_receive(i32* sender, u8* buffer, i32 capacity) {
    ++fake_wire_receive_calls;
    if (fake_wire_arriving.empty()) return 0;
    auto [from, bytes] = fake_wire_arriving.front();
    fake_wire_arriving.pop_front();
    *sender = from;
    // The message is already off the queue and its sender reported, so one that does not fit is
    // dropped, not offered again.
    if (static_cast<i32>(bytes.size()) > capacity) return HOST_SESSION_FAILED;
    std::memcpy(buffer, bytes.data(), bytes.size());
    return static_cast<i32>(bytes.size());
}

}  // namespace

const NetWire fake_wire = {wire_send, wire_count, wire_receive};

void fake_wire_clear() {
    fake_wire_sent.clear();
    fake_wire_arriving.clear();
    fake_wire_receive_calls = 0;
}
