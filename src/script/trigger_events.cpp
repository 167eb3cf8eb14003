#include "script/trigger_events.h"

i32 trigger_end_countdown = TRIGGER_END_COUNTDOWN;
i32 trigger_context_side = 0;

i32 trig_handle_event(i32, i32) { return 0; }  // stand-in: no event meets a trigger.
void trig_tick_timers() {}  // stand-in: no timer runs.
void trig_clear_selection_count() {}  // stand-in: there is no count to clear.
