#pragma once
// The skirmish set-up as the menu pages start it.
#include "host/types.h"

// The set-up screen: 1 to start the skirmish, 0 to go back (the front end
// then returns to the main menu).
i32 shell_run_skirmish_setup();
// The screen's controls in the caller's frame: the map list, the rules, the
// army buttons, the camouflage swatches (a left click gives the computer the
// pattern, a right click the player) and their arrows.
void shell_draw_skirmish_setup();
// The difficulty bar with its top left corner at (x, y).
void shell_run_difficulty_widget(i32 x, i32 y);
// The screen's pictures (each only when its file is there), and their frees
// (with the camouflage list's arrows).
void shell_load_skirmish_art();
void shell_free_skirmish_art();
// A quick skirmish on the given mission, sides and colours drawn at random; 1 when set up.
i32 shell_setup_random_skirmish(i32 mission);
