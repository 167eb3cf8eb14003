#include "ai/manoeuvres.h"

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_roll_and_fire(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_loop_and_follow(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_looping(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_run_away(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_plane_veer_left(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_plane_veer_right(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_move_away(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_bullet_flight(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_try_air_manoeuvre(i32) { return 1; }

// stand-in: aircraft fly through each other.
void ai_avoid_midair_collision(i32) {}

// stand-in: the altitude stays where it is.
void ai_smooth_altitude(i32) {}
