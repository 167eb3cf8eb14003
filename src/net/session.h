#pragma once
// The network session.
#include "host/types.h"

// The 16-byte application identity sessions are created and found with;
// start-up points it at the game's own.
extern const u8* net_application_guid;

// Leaves and closes any network game; nothing when there is none.
void net_release();
