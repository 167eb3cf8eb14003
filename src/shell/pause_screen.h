#pragma once
// The pause screen drawn over the paused game: the mission's title, one hint
// from "data\hints.txt" and the mission's objective lines.
#include "host/types.h"

// Hints read from "data\hints.txt" and the one shown.
extern i32 pause_hint_count;
extern i32 pause_hint_index;
// Milliseconds until the next hint is offered during play.
extern i32 hint_countdown;

// With draw 0 only loads the art and the hints; with draw 1 also draws and
// handles the box. 1 when the player resumes.
i32 shell_run_pause_screen(i32 draw);
void shell_free_pause_background();
void shell_free_hint_lines();
