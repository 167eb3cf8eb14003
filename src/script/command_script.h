#pragma once
// Per-object command scripts: compiled on an object's first scripted step and
// run one step per simulation step after that.
#include "host/types.h"

// The row whose script is being compiled or run; the interpreter reads it.
extern i32 script_object_row;
// Set by the interpreter around its own build-site test: the site must then
// keep clear of buildings, bridges and bases as well.
extern i32 script_build_test_flag;
// The quarter turn (0..3) of the site the build command chose last, -1 none;
// a side-2 construction site outside network games takes it on its first
// step and clears it.
extern i32 script_build_orientation;
// The target board, switched on and off by scripts and menu pages.
extern i32 target_board_flag;

// Compiles the object's command script into a script slot and sets its
// compiled flag.
void scr_compile_object_script(i32 row);
// Runs one step of the object's compiled command script.
void scr_run_object_script(i32 row);
// Gives back the slot and strings of the object's compiled script as the
// object goes, so that a long game, which trains and loses scripted units by
// the hundred, never fills the tables. The slot that is running now goes once
// its instruction is done; a slot another record still holds stays.
void scr_release_object_script(i32 row);
// Called as a script gives an order to the object it runs on. A script
// running as that object's process would be put out by the order, which
// takes the process over on the next step, and would never reach its next
// line; so it moves to the object's free secondary process and runs on beside
// the order, as a secondary script does. The object idles until its order
// starts. With the secondary process taken the script ends with the order.
void scr_keep_script_past_own_order(i32 row);
