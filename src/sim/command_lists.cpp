#include "sim/command_lists.h"

// Placeholder until command lists land: no list holds an object yet.

i32 command_list_camera_row = 0;

void obj_remove_from_command_lists(i32 row) { (void)row; }
