#pragma once
// Set while the map editor or the mission editor runs; many services behave
// differently while an editor is open.
#include "host/types.h"

extern i32 map_editor_active;
extern i32 mission_editor_active;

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
