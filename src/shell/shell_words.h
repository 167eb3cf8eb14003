#pragma once
// Words of the game shell and the mission loop that the simulation reads.
#include "host/types.h"

// net_state != off, taken when a mission starts: the player blocks of the
// object table stay in force for the whole mission even if the session drops.
extern i32 mission_started_networked;
// Number N of the mission files "data\missions\miss%02d.mis".
extern i32 current_mission_number;
// 1 while a skirmish game is set up or played.
extern i32 skirmish_active;
// In mode 1 the camera follows camera_followed_row; mode 3 follows the row a
// command list chose.
extern i32 camera_follow_mode;
extern i32 camera_followed_row;
