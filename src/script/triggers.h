#pragma once
// Mission trigger files ("data\missions\miss%02d.trg"): the start view, the
// follow-up mission, the objective text, the phase plan, switches of the
// mission loop, and the win, lose and phase triggers with their messages.
#include "host/types.h"

// The follow-up mission the debrief offers; the mission loader sets it to -1
// before the trigger file is read, and NEXTMISSION fills it.
extern i32 next_mission_number;

// Clears every trigger table, the message texts and the phase state (also the
// win and lose counts and the trigger mode word, so a loader needs nothing
// else before reading a file).
void trig_reset_mission_tables();
// Reads one trigger file. A table that overflows ends the program through the
// fatal path with a message naming it.
void trig_load_mission_triggers(const char* path);
