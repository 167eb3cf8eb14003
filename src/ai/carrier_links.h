#pragma once
// Boarding: linking a unit out of the carrier it is walking to or riding in
// (boarding itself is ai_board_carrier, beside the transports).
#include "host/types.h"

// The row leaves its carrier (or the carrier it walks to): its place in the
// passenger list closes up and both link words are cleared. A carrier left
// with passengers that was set to hand them over takes them on as a
// transport again.
void ai_leave_carrier(i32 row);
