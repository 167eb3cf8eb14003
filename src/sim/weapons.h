#pragma once
// Weapons and firing: the behaviours of this group, each an object process
// (called once per step with the row; a negative result means it freed the row).
#include "host/types.h"

// 0, or the object id reserved for the missile a silo or launcher is about to
// fire: a launch of this side is announced under it, and a launch another
// machine announced is replayed under the sender's id.
extern i32 pending_launch_id;

// Set on a current weapon (weapon_def): a carried passenger fires it; the
// definition index is in the low bits.
constexpr i32 PASSENGER_WEAPON = 0x8000;

i32 wpn_state_fire_ordnance(i32 row);
i32 wpn_fire(i32 row);
// Starts the next entry of the object's order list: a state code becomes the
// process (a one-shot state is marked used), the end of the list returns the
// object to its placement's initial state.
i32 wpn_next_order_from_list(i32 row);
// As wpn_next_order_from_list, unless the object is in a flight manoeuvre:
// then only its saved process is dropped.
i32 wpn_run_next_order(i32 row);
i32 wpn_state_drift_stop(i32 row);
i32 wpn_state_fire_once(i32 row);

// Spawns the FIRE_EFFECT of row's definition at a point.
i32 wpn_spawn_fire_effect(i32 row, f32 x, f32 y);

// Keeps the object's part rows (turrets, rotors) on it after it moved.
void wpn_update_part_rows(i32 row);
