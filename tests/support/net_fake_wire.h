#pragma once
// The session under the transport, faked on buffers: every message handed to
// it is kept with its ends, and what a test queues arrives as from the
// player the test names.
#include <deque>
#include <utility>
#include <vector>

#include "net/net_message.h"

struct FakeWireSent {
    i32 from, to;
    std::vector<u8> bytes;
};
extern std::vector<FakeWireSent> fake_wire_sent;
extern std::deque<std::pair<i32, std::vector<u8>>> fake_wire_arriving;
// Receive calls the transport made.
extern i32 fake_wire_receive_calls;
// For net_set_wire.
extern const NetWire fake_wire;
// Forgets what was sent, what waits and the calls.
void fake_wire_clear();
