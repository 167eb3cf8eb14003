#pragma once
// Events the simulation raises for the mission's triggers, and the poll the
// mission loop runs once per frame.
#include "host/types.h"

constexpr i32 TRIGGER_EVENT_POLL = 0;
constexpr i32 TRIGGER_EVENT_ATTACKED = 1;   // every hit
constexpr i32 TRIGGER_EVENT_DESTROYED = 2;  // death, or the start of the destruction sequence
constexpr i32 TRIGGER_EVENT_MOVED = 3;
// Kinds 4, 5 and 7..12 are accepted, though nothing in the game raises them.
constexpr i32 TRIGGER_EVENT_RECONNOITRED = 4;
constexpr i32 TRIGGER_EVENT_AIR_AND_FIRE = 5;
constexpr i32 TRIGGER_EVENT_PSYOPS = 6;
constexpr i32 TRIGGER_EVENT_MORALE = 7;
constexpr i32 TRIGGER_EVENT_MPW = 8;
constexpr i32 TRIGGER_EVENT_PHASE_CHECK = 9;
constexpr i32 TRIGGER_EVENT_BASE_HIT = 10;
constexpr i32 TRIGGER_EVENT_TRAP_ENTERED = 11;
constexpr i32 TRIGGER_EVENT_TRAP_SPRUNG = 12;
constexpr i32 TRIGGER_EVENT_PICKED_UP = 13;
constexpr i32 TRIGGER_EVENT_STEP = 14;  // once per simulation step, about no object
constexpr i32 TRIGGER_EVENT_JAMMED = 15;

// Polls before a met win or lose group ends the mission; the mission loop
// sets it when a mission starts.
constexpr i32 TRIGGER_END_COUNTDOWN = 260;
extern i32 trigger_end_countdown;

// The side of the unit a psyops event is about, set just before it is raised;
// a PSYOPS trigger naming that side takes the event and sets it to -1.
extern i32 trigger_context_side;

// Tests the triggers of the event kind (1..15) against the object; the poll
// (row 0, kind 0) answers 1 when the mission is won, 2 when it is lost. An
// event answers the answer code of a phase message it showed, else 0.
i32 trig_handle_event(i32 row, i32 kind);
// Tests one record for one condition code against the event object in row
// (0 on a poll); extra as each code takes it. 1 when the record is met.
struct TriggerRecord;
i32 trig_evaluate_trigger(TriggerRecord* record, i32 code, i32 row, i32 extra);
// Once per frame while not paused: the timer triggers count down.
void trig_tick_timers();
// Once per frame: the selection event is over.
void trig_clear_selection_count();

// The text (group name) of the object in a row a trigger word holds, for the
// phase messages that name it; "" when the word is no row in use. Such words
// can hold raw file numbers (a record forced on by its flag was never met).
const char* trig_object_text(i32 row);
