#include "script/roe.h"

// Placeholder until the rules of engagement are written: the mission files
// name rules, and nothing keeps them yet.

void roe_reset_defaults() {}

void roe_set_rule(const char* label, const char* name, i32 value) {
    (void)label;
    (void)name;
    (void)value;
}
