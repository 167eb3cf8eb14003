#include "sim/command_deps.h"

#include "sim/objects.h"

// Weak stand-ins: the owners' definitions take over at link time as they
// land. A launch is never under way, and supplies are what the side
// table says.

[[gnu::weak]] i32 ai_parent_launch_window_open(i32) { return 0; }
[[gnu::weak]] void ai_start_missile_launch_at(i32, i32) {}
[[gnu::weak]] i32 ai_is_launch_countdown_done(i32 row) {
    return row < 0 || row >= OBJ_TABLE_ROWS || object_table[row].smoke >= -110;
}
[[gnu::weak]] void ai_select_weapon_for_row(i32, i32) {}
[[gnu::weak]] void ai_select_weapon_for_target(i32) {}
[[gnu::weak]] i32 ai_play_start_sound(i32) { return 0; }
[[gnu::weak]] void ai_mark_units_commanded_by(i32) {}
[[gnu::weak]] i32 ai_is_coupled_kind47(i32) { return 0; }
[[gnu::weak]] i32 ai_probe_terrain_ahead_c(i32, i32, i32, i32) { return 10; }
[[gnu::weak]] i32 ai_release_from_carrier(i32) { return 0; }
[[gnu::weak]] i32 wpn_run_next_order(i32) { return 1; }
[[gnu::weak]] i32 side_supply_table[2] = {0, 0};
[[gnu::weak]] i32 ai_side_supply(i32 side) {
    return side == 1 || side == 2 ? side_supply_table[side - 1] : 0;
}
