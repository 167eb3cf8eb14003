#pragma once
// Jamming, successors, wrecks, drones, ramming and riders: the behaviours of this group, each an object process
// (called once per step with the row; a negative result means it freed the row).
#include "host/types.h"

i32 ai_state_drone_spawner(i32 row);
i32 ai_state_travel_at_target(i32 row);
i32 ai_state_wreck(i32 row);
i32 ai_state_attached_follow(i32 row);

// Puts the object's successor (its definition's ANIMSPAWN) in its place and
// kills it; the result of obj_kill.
i32 ai_replace_with_successor(i32 row);

// A jammed unit's jam timer starts here and counts down to 0.
constexpr i32 JAM_STEPS = 180;
// The jamming scan of a jammer, run from its spotting scan.
void ai_jam_nearby_units(i32 row);
// The marker drawn over a jammed unit.
void ai_spawn_jam_marker(i32 row);
// The splash or crater and the puff of a blast where the object is.
void ai_spawn_impact_effect(i32 row);
