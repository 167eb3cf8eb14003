#pragma once
// Services of the weapon reach, pad claims, manoeuvres, unit statistics and
// unit tests that order dispatch calls, with the names and signatures their
// owners give them. Those not written yet have stand-ins.
#include "host/types.h"

// The weapon reach usable against the target when it is within it; else 0.
i32 ai_weapon_range_if_in_range(i32 row, i32 target_row);
// Clears every pad claim whose claimer is the row.
void ai_release_claims_of_row(i32 row);
// One step of an aircraft's altitude toward its goal.
void ai_smooth_altitude(i32 row);
// Counts a unit of its class as ordered.
void ai_count_unit_class_ordered(i32 row);
// 1 for an ARMOR class 47 unit coupled to a plane-mode parent (or a carrier's
// single class-47 passenger).
i32 ai_is_coupled_kind47(i32 row);
