#include "ai/unit_state.h"

// Placeholder until the unit services land: no supply carrier is ever held.

void ai_release_supply_carrier(i32 row) { (void)row; }
