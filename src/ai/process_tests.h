#pragma once
// Tests on an object's current process, unit sounds and unit services.
#include "host/types.h"

i32 ai_is_aircraft_in_transition(i32 row);
i32 ai_is_taking_off_or_manoeuvring(i32 row);

// 1 while the aircraft flies one of its manoeuvres.
i32 ai_is_manoeuvring(i32 row);
// The music turns to the attack mood for the next 500 steps.
void ai_start_alarm_timer();

// A unit standing still on the ground plays its move sound: 1 when it did.
i32 ai_play_start_sound(i32 row);
// Units lodged under the row's object are told to pick up their orders again.
void ai_mark_units_commanded_by(i32 row);

// Per frame in single play: the U key's build shortcut.
void ai_handle_u_hotkey();

// 1 while an aircraft other than a helicopter dives or loops.
i32 ai_is_diving_or_looping(i32 row);
// Takes a unit's spending (a shot, a repair point) from its side's supply.
void ai_spend_supply(i32 row, i32 amount);
