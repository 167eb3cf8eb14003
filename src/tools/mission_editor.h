#pragma once
// The mission editor: places a mission's units, buildings and objects on a
// map, sets their mission attributes and writes the mission file. It works
// on the game's own tables: rows below static_object_count are the map's
// lodgements, the rows above the placed mission objects.
#include "host/types.h"

// Runs until the designer confirms the exit; returns 1.
i32 ed_run_mission_editor();
// The keyboard commands, once a frame.
void ed_mission_editor_keys();
// The hot-spot scan and its actions, once a frame.
void ed_mission_editor_mouse();
