#include "ai/behaviour_aircraft.h"

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_plane_waiting(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_heli_waiting(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_plane_take_off(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_heli_take_off(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_land_at_base(i32) { return 1; }
