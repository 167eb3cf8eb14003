#pragma once
// Tests on an object's current process.
#include "host/types.h"

i32 ai_is_aircraft_in_transition(i32 row);
i32 ai_is_taking_off_or_manoeuvring(i32 row);

// 1 while the aircraft flies one of its manoeuvres.
i32 ai_is_manoeuvring(i32 row);
// The music turns to the attack mood for the next 500 steps.
void ai_start_alarm_timer();
