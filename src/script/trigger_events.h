#pragma once
// Events the simulation raises for the mission's triggers.
#include "host/types.h"

constexpr i32 TRIGGER_EVENT_MOVED = 3;
constexpr i32 TRIGGER_EVENT_STEP = 14;

// Tests the triggers of the event kind (1..15) against the object.
void trig_handle_event(i32 row, i32 kind);
