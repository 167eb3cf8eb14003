// Placeholder until the command-script compiler and interpreter are written:
// scripted objects do nothing and their scripts are never marked compiled.
#include "script/command_script.h"

i32 current_script_object = 0;
i32 script_build_test_flag = 0;

void scr_compile_object_script(i32 row) { (void)row; }

void scr_run_object_script(i32 row) { (void)row; }
