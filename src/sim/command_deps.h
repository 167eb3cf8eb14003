#pragma once
// Services of the weapon choice, unit tests, terrain probes, carriers, order
// list, map bounds, line tests and supply code that the command lists and
// the order queue call, declared with the names and signatures their owners
// give them. Those not written yet have stand-ins that do nothing harmful.
#include "ai/process_tests.h"
#include "host/types.h"

// Weapon choice and missile launches.
i32 ai_parent_launch_window_open(i32 row);
void ai_start_missile_launch_at(i32 row, i32 target_id);
i32 ai_is_launch_countdown_done(i32 row);
void ai_select_weapon_for_row(i32 row, i32 target_row);
void ai_select_weapon_for_target(i32 row);

// Process tests and unit services.
i32 ai_play_start_sound(i32 row);
void ai_mark_units_commanded_by(i32 row);
i32 ai_is_coupled_kind47(i32 row);

// Terrain probe for landing-craft exits: a terrain class.
i32 ai_probe_terrain_ahead_c(i32 row, i32 heading, i32 x, i32 y);
// Leaving a carrier.
i32 ai_release_from_carrier(i32 row);
// Starts the next entry of the object's order list.
i32 wpn_run_next_order(i32 row);

// Supplies of side 1 and side 2 (index 0 = side 1), and the supplies of a side.
extern i32 side_supply_table[2];
i32 ai_side_supply(i32 side);
