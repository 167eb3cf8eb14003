#include "ai/manoeuvres.h"

// Placeholder: these behaviours are not written yet. Each one leaves its
// object exactly as it is and lets it go on, so state codes that name them
// load, save and travel unchanged in the meantime.

i32 ai_state_roll_and_fire(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_loop_and_follow(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_looping(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_run_away(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_plane_veer_left(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_plane_veer_right(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_move_away(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_bullet_flight(i32 row) {
    (void)row;
    return 1;
}

i32 ai_try_air_manoeuvre(i32 row) {
    (void)row;
    return 1;
}

// Stand-in until the manoeuvres land: aircraft fly through each other.
void ai_avoid_midair_collision(i32) {}
