#include "ai/behaviour_wait.h"

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_wait_for_orders(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_wait_with_radar(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_wait_and_defend(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_protect_and_defend(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_wait_for_orders_2(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_wait_next_command(i32) { return 1; }
