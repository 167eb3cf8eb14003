#pragma once
// What the sending and the receiving halves of the transport share.
#include "net/net_message.h"

// The ends messages leave and arrive by.
const NetWire* net_wire();
// Empties every sending slot's duplicate filter.
void net_clear_seen_ids();

// A sequence id's low 24 bits are the sender's serial; the serial wraps from
// the top of that range back to 1.
constexpr i32 NET_SEQUENCE_SERIAL_MASK = 0xFFFFFF;
