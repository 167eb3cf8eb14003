#include "script/trigger_events.h"

// Stand-in until the triggers are evaluated during play.
void trig_handle_event(i32, i32) {}
