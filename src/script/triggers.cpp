#include "script/triggers.h"

// First cut: the entry points the mission loader calls; the reader follows.

i32 next_mission_number = -1;

void trig_reset_mission_tables() {}

void trig_load_mission_triggers(const char* path) { (void)path; }
