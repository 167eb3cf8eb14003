#include "ai/process_tests.h"

// Placeholder until the process tests land: the aircraft behaviours that would
// make these true do not run yet.

i32 ai_is_aircraft_in_transition(i32 row) {
    (void)row;
    return 0;
}

i32 ai_is_taking_off_or_manoeuvring(i32 row) {
    (void)row;
    return 0;
}

i32 ai_is_manoeuvring(i32 row) {
    (void)row;
    return 0;
}

// Stand-in until the alarm lands with the combat code.
void ai_start_alarm_timer() {}
