#pragma once
// Command lists: the order steps the simulation step carries out for units.
#include "host/types.h"

// The row a command list has the camera follow (camera mode 3); 0 none.
extern i32 command_list_camera_row;

// Takes the object, its boarding carrier and its passengers out of every list.
void obj_remove_from_command_lists(i32 row);
