#include "ai/wrecks_drones.h"

#include "sim/spawn.h"

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_drone_spawner(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_travel_at_target(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_wreck(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_attached_follow(i32) { return 1; }

// stand-in: nobody is jammed.
void ai_jam_nearby_units(i32) {}

// stand-in: nothing is drawn.
void ai_spawn_jam_marker(i32) {}
// stand-in: nothing is drawn.
void ai_spawn_impact_effect(i32) {}

// stand-in: no successor is made; the object is killed.
i32 ai_replace_with_successor(i32 row) { return obj_kill(row); }
