#pragma once
// Tests on an object's current process.
#include "host/types.h"

i32 ai_is_aircraft_in_transition(i32 row);
i32 ai_is_taking_off_or_manoeuvring(i32 row);
