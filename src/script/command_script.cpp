#include "script/command_script.h"

i32 current_script_object = 0;
i32 script_build_test_flag = 0;
i32 script_build_orientation = -1;
i32 target_board_flag = 0;

// stand-in: scripted objects do nothing.
void scr_run_object_script(i32) {}
