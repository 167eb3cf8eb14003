#pragma once
// Unit state tests and unit services.
#include "host/types.h"

// Frees a supply carrier held for the object.
void ai_release_supply_carrier(i32 row);
