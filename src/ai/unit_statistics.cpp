#include "ai/unit_statistics.h"

// Placeholder until unit statistics land: nothing is counted or linked yet.

void ai_kill_linked_units(i32 row) { (void)row; }

void ai_uncount_unit_class(i32 def, i32 army) {
    (void)def;
    (void)army;
}

// Stand-in until the unit statistics land: nothing is counted yet.
void ai_count_unit_class(i32, i32) {}
