#pragma once
// The network session.
#include "host/types.h"

// The 16-byte application identity sessions are created and found with;
// start-up points it at the game's own.
extern const u8* net_application_guid;

// Leaves and closes any network game; nothing when there is none.
void net_release();

// The player table (type 4) and a player's name (type 5) as the receive
// path hands them over: the whole message as received.
void net_receive_player_table(const u8* message, i32 length);
void net_receive_player_name(const u8* message, i32 length);
