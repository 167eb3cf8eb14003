#pragma once
// Boarding: linking a unit into a carrier and out of the carrier it is
// walking to or riding in.
#include "host/types.h"

// The row rides in the carrier row from now on (both link words name it and
// the carrier's id is kept); a carrier with 8 passengers changes nothing.
void ai_board_carrier(i32 row, i32 carrier);
// The row leaves its carrier (or the carrier it walks to): its place in the
// passenger list closes up and both link words are cleared. A carrier left
// with passengers that was set to hand them over takes them on as a
// transport again.
void ai_leave_carrier(i32 row);
