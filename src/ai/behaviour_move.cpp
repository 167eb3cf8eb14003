#include "ai/behaviour_move.h"

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_move_to_target(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_continue_motion(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_go_to_location(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_backup_first(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_to_base(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_to_base_2(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_set_old_base(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_stage_to_location(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_move_to_point_step(i32) { return 1; }

// stand-in: nobody is ever ahead.
void ai_check_blocking_unit_ahead(i32) {}
