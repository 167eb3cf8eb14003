#pragma once
// Editor state the game's services read. Whether an editor runs at all
// (map_editor_active, mission_editor_active) is kept with the launch options.
#include "host/types.h"
#include "platform/startup.h"

// Map editor state the terrain store reads and keeps.
extern i32 editor_current_tile;     // the tile the copy-to-marked operations copy from
extern i32 editor_current_overlay;  // the overlay of the object attribute panel
extern i32 editor_view_x;           // world origin of the editor's view
extern i32 editor_view_y;
extern i32 map_editor_animating;    // the Animate switch: every nonzero animate mode steps

// Map editor views the terrain drawing honours: every pixel in its class
// colour, and each tile's height written over it.
extern i32 editor_class_view;
extern i32 editor_height_view;
