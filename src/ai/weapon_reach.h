#pragma once
// Weapon choice, weapon reach and point searches.
#include "host/types.h"

// 1 while the object is on the screen.
i32 ai_is_on_screen(i32 row);

// The weapon reach usable against the target when it is within it; else 0.
i32 ai_weapon_range_if_in_range(i32 row, i32 target_row);

// Loads the weapon for the object's own target, or for the given one.
void ai_select_weapon_for_target(i32 row);
void ai_select_weapon_for_row(i32 row, i32 target_row);

// Missile launches: whether a carried unit's carrier lets it launch now,
// starting the countdown at a target object id, and the end of the countdown.
i32 ai_parent_launch_window_open(i32 row);
void ai_start_missile_launch_at(i32 row, i32 target_id);
i32 ai_is_launch_countdown_done(i32 row);

// 1 when an object made after the mission loaded and marked as an explosion
// stands within the half side of the point.
i32 ai_any_marked_object_near_point(i32 x, i32 y, i32 half_side);
// The weapon class of a ground unit's current weapon (0: none, no lobbing).
i32 ai_ground_weapon_class(i32 row);
// The reach of the object's weapons against the target.
i32 ai_weapon_range_against(i32 row, i32 target_row);
