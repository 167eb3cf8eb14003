#pragma once
// Movement, pursuit and return to base: the behaviours of this group, each an object process
// (called once per step with the row; a negative result means it freed the row).
#include "host/types.h"

i32 ai_state_move_to_target(i32 row);
i32 ai_state_continue_motion(i32 row);
i32 ai_state_go_to_location(i32 row);
i32 ai_state_backup_first(i32 row);
i32 ai_state_to_base(i32 row);
i32 ai_state_to_base_2(i32 row);
i32 ai_state_set_old_base(i32 row);
i32 ai_state_stage_to_location(i32 row);
i32 ai_move_to_point_step(i32 row);

// One pursuit step after `target`, firing when the weapon bears.
i32 ai_follow_target_step(i32 row);
// aim and destination := the home point.
void ai_reset_destination_to_home(i32 row);
// Turns an aimed turret one step toward the aim point (or with the hull):
// 1 while it still turns, 0 once aligned or without a turret.
i32 ai_turn_turret(i32 row, i32 toward_aim);

// Looks for a unit right ahead of a moving one and records it in `blocker`
// (row + 1, also returned; 0 none).
i32 ai_check_blocking_unit_ahead(i32 row);
i32 ai_find_blocking_unit_ahead(i32 row);
