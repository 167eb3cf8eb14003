#pragma once
// What the sending and the receiving halves of the transport share.
#include "net/net_message.h"

// The ends messages leave and arrive by.
const NetWire* net_wire();
// Empties every sending slot's duplicate filter.
void net_clear_seen_ids();
