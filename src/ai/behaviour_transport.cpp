#include "ai/behaviour_transport.h"

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_travel_trans(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_wait_to_pickup(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_reset_to_parent(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_move_parent(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_pickup_target(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_travel_to_pickup(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_move_from_parent(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_board_carrier(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_parachute_drop(i32) { return 1; }
