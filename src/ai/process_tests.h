#pragma once
// Tests on an object's current process, unit sounds, supply spending, the
// battle music, and the single-player build key.
#include "host/types.h"

// 1 while the aircraft flies one of its manoeuvres (the loops and veers).
i32 ai_is_manoeuvring(i32 row);
// The loops only, and never for a helicopter.
i32 ai_is_diving_or_looping(i32 row);
// An aircraft taking off or manoeuvring; 0 for every other unit.
i32 ai_is_taking_off_or_manoeuvring(i32 row);
// An aircraft taxiing, taking off, landing at its base or manoeuvring; 0 for
// every other unit.
i32 ai_is_aircraft_in_transition(i32 row);

// The music turns to the attack mood for the next 500 steps.
void ai_start_alarm_timer();

// The definition's move sound at the object: 1 when it has one.
i32 ai_play_definition_sound(i32 row);
// The same, only for a unit standing still on the ground.
i32 ai_play_start_sound(i32 row);
// The same for a unit standing still at any altitude.
i32 ai_play_start_sound_any_altitude(i32 row);

// The side of the row pays the amount (in a network game only this
// machine's side does); no total goes below 0. A big spend of the player's
// side that leaves it nearly broke warns, at most every ten seconds.
void ai_spend_supply(i32 row, i32 amount);
// When the low-supply warning last played (tick count) and whether it has:
// one clock for the spending's warning and the supply gauge's.
extern u32 low_supply_warned_at;
extern i32 low_supply_warned;
// A low-supply warning played now (the gauge's or the spending's).
void ai_note_low_supply_warning();

// Units lodged under the row's object are told to pick up their orders again.
void ai_mark_units_commanded_by(i32 row);

// Per frame in single play: U puts the first builder that can afford a
// repair entry into build mode, selected.
void ai_handle_u_hotkey();

// 1 while an aircraft other than a helicopter dives or loops.
i32 ai_is_diving_or_looping(i32 row);
// Takes a unit's spending (a shot, a repair point) from its side's supply.
void ai_spend_supply(i32 row, i32 amount);
