#include "script/script_slots.h"

// stand-in: every condition holds.
i32 scr_evaluate_condition(i32, const i32*) { return 1; }
