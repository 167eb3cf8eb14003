#include "ai/behaviour_patrol.h"

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_patrol_around(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_plane_patrol(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_heli_patrol(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_radar_plane(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_close_patrol(i32) { return 1; }
