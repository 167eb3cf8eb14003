#pragma once
// Rules of engagement as the mission files name them.
#include "host/types.h"

// The built-in rules, each with value 1; SUPPLY_AMOUNT and SUPPLY_DAMAGE 0.
void roe_reset_defaults();
// Sets a rule by name, else by label, else appends it.
void roe_set_rule(const char* label, const char* name, i32 value);
