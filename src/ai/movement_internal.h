#pragma once
// Small pieces the movement, waiting and patrol behaviours share.
#include <cmath>

#include "ai/auto_engage.h"
#include "ai/manoeuvres.h"
#include "ai/weapon_reach.h"
#include "host/types.h"
#include "sim/objects.h"


// A position or offset to the nearest whole unit (halves away from zero).
inline i32 ai_rounded(f32 v) { return static_cast<i32>(std::lround(v)); }

// Distance from a row's position to a point.
inline i32 ai_distance_to(i32 row, f64 x, f64 y) {
    return ai_int_distance(placement_table[row].x, placement_table[row].y, x, y);
}

// A row word (target, protect_target, defend_row and the like) from a saved
// game or a peer: the row when it names a live row, else -1.
inline i32 ai_checked_row(i32 row) { return (row > 0 && obj_live_row(row)) ? row : -1; }

inline void ai_stop(i32 row) {
    object_table[row].vel_x = 0.0f;
    object_table[row].vel_y = 0.0f;
}

// The turn of a flying unit's manoeuvre, then a look for something to engage.
inline void ai_manoeuvre_and_engage(i32 row) {
    ai_try_air_manoeuvre(row);
    ai_auto_engage(row);
}

inline bool ai_is_aircraft(const ObjectRecord& o) { return o.mode_byte == MODE_PLANE || o.mode_byte == MODE_HELICOPTER; }

// The heading goal toward a point, when the offset is not zero.
void ai_aim_heading_at(i32 row, f64 x, f64 y);

// The unit has reached its goal: the order list takes over again.
void ai_arrive(i32 row);
