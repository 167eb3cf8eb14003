#include "ai/behaviour_mines.h"

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_mine(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_open_silo_fire(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_delay_trigger(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_wait_trigger(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_lay_barriers(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_attack_ground_point(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_engineer_build(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_fx_count_then_fade(i32) { return 1; }
