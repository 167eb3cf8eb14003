#pragma once
// Aircraft manoeuvres, decoys and evasion: the reaction test that moving and
// waiting units run every step, the dive, the loop, the roll, the two veers,
// the decoy and its flight, running away from a pursuer and moving away
// from a target too close, the separation of aircraft meeting at one height,
// and altitude smoothing. Each state is an object process (called once per
// step with the row; a negative result means it freed the row).
#include "host/types.h"

i32 ai_state_roll_and_fire(i32 row);
i32 ai_state_loop_and_follow(i32 row);
// The dive; a plane that comes down to altitude 10 crashes.
i32 ai_state_looping(i32 row);
i32 ai_state_run_away(i32 row);
i32 ai_state_plane_veer_left(i32 row);
i32 ai_state_plane_veer_right(i32 row);
i32 ai_state_move_away(i32 row);
i32 ai_state_bullet_flight(i32 row);

// The reaction test: a badly hurt ground unit runs from its attacker, the
// selected planes obey F2 (dive), F3 (loop) and F4 (decoy) on the first step
// the key is down, and a computer plane under fire sometimes dives, loops or
// drops a decoy. 1 when it switched the unit's process (or used up an F4
// press), else 0.
i32 ai_try_air_manoeuvre(i32 row);

// Health left in percent: 100 for a unit without maximum health.
i32 ai_health_percent(i32 row);

// Drops a decoy behind the unit: every shell and missile chasing it turns
// to the decoy. Nothing happens when no row is free. 1 when one was made.
i32 ai_launch_decoy(i32 row);

// Single play, every step for every single object: an aircraft meeting
// another at exactly its height within 48 veers away. 1 when it started a
// veer.
i32 ai_avoid_midair_collision(i32 row);
// The other aircraft the separation veers from (its first row in table
// order), -1 for none: from the object grid, and from a scan of every
// dynamic row, which gives the same answer.
i32 ai_midair_conflict_row(i32 row);
i32 ai_midair_conflict_row_full_scan(i32 row);

// One step of an aircraft's altitude toward its goal: down by 4, up by 2,
// never past it. 0 (and no change) at altitude 1 or below, while taking off
// and while coming down; else 1.
i32 ai_smooth_altitude(i32 row);
