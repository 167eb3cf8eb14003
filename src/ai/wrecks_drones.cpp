#include "ai/wrecks_drones.h"

// Placeholder: these behaviours are not written yet. Each one leaves its
// object exactly as it is and lets it go on, so state codes that name them
// load, save and travel unchanged in the meantime.

i32 ai_state_drone_spawner(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_travel_at_target(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_wreck(i32 row) {
    (void)row;
    return 1;
}

i32 ai_state_attached_follow(i32 row) {
    (void)row;
    return 1;
}

// Stand-ins until the jamming and impact effects land: nothing is drawn.
void ai_spawn_jam_marker(i32) {}
void ai_spawn_impact_effect(i32) {}
