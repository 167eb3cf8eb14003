#pragma once
// Per-object command scripts: compiled on an object's first scripted step and
// run one step per simulation step after that.
#include "host/types.h"

// The row whose script is being compiled or run; the interpreter reads it.
extern i32 current_script_object;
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
