#include "ai/unit_state.h"

// stand-in: no supply carrier is ever held.
void ai_release_supply_carrier(i32) {}

// stand-in: no unit is coupled.
i32 ai_is_coupled_kind47(i32) { return 0; }
