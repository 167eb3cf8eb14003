#include "script/phase_plan.h"

i32 trig_check_phase_trigger(i32) { return 0; }  // stand-in: no phase record has anything to show.
i32 trig_show_phase_trigger_messages(i32) { return 0; }  // stand-in: nothing is shown.
i32 trig_settle_phase_trigger(i32, i32) { return 0; }  // stand-in: the record stays as it is.
i32 trig_warn_phase_plan_violation() { return 1; }  // stand-in: no warning is shown.
void trig_announce_phase_complete(i32) {}  // stand-in: nothing is announced.
i32 trig_count_open_phase_triggers(i32) { return 0; }  // stand-in: nothing is counted.
void trig_clear_alternates(i32) {}  // stand-in: alternates stay.
