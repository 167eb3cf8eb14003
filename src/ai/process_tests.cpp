#include "ai/process_tests.h"

// stand-in: no aircraft is between flight modes.
i32 ai_is_aircraft_in_transition(i32) { return 0; }

// stand-in: no aircraft is taking off or manoeuvring.
i32 ai_is_taking_off_or_manoeuvring(i32) { return 0; }

// stand-in: no aircraft is manoeuvring.
i32 ai_is_manoeuvring(i32) { return 0; }

// stand-in: the music keeps its mood.
void ai_start_alarm_timer() {}

// stand-in: no sound plays.
i32 ai_play_start_sound(i32) { return 0; }

// stand-in: nobody is told.
void ai_mark_units_commanded_by(i32) {}

// stand-in: the U key does nothing.
void ai_handle_u_hotkey() {}

// stand-in: no aircraft dives or loops.
i32 ai_is_diving_or_looping(i32) { return 0; }

// stand-in: shots cost nothing.
void ai_spend_supply(i32, i32) {}
