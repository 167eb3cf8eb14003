#include "script/trigger_events.h"

// Stand-in until the triggers are evaluated during play: no event meets a
// trigger and the poll never ends the mission.

i32 trigger_end_countdown = TRIGGER_END_COUNTDOWN;

i32 trig_handle_event(i32, i32) { return 0; }
void trig_tick_timers() {}
void trig_clear_selection_count() {}
