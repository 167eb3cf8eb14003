#pragma once
// The pause screen drawn over the paused game: the mission's title, one hint
// from "data\hints.txt" and the mission's objective lines.
#include "host/types.h"

// Hints read from "data\hints.txt", each word-wrapped at 60 columns into a
// tracked block; further hints than the slots hold are left out.
constexpr i32 PAUSE_HINT_SLOTS = 256;
extern char* pause_hint_lines[PAUSE_HINT_SLOTS];
extern i32 pause_hint_count;
// The hint shown.
extern i32 pause_hint_index;
// Milliseconds until the next hint is offered during play.
extern i32 hint_countdown;

// With draw 0 only loads the art and the hints; with draw 1 also draws and
// handles the box. 1 when the player resumes.
i32 shell_run_pause_screen(i32 draw);
void shell_free_pause_background();
void shell_free_hint_lines();
// The objective lines belong to the mission's triggers; this frees them as
// the trigger reader does.
void shell_free_objective_lines();

// Reads "data\hints.txt" into the hint list while it is empty.
void shell_load_hint_lines();
// The hint a mission starts on: missions before the first campaign one
// (number 10) start at hint 0, later ones step through the list.
i32 shell_first_hint(i32 mission_number, i32 hint_count);
// The title of a mission description: the text after its first double quote
// up to the next one; empty without a quote in its first 255 characters.
// out holds at least 256 characters.
void shell_mission_title(const char* description, char* out);
