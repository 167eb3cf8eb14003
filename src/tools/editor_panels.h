#pragma once
// The map editor's three attribute panels: the current tile, the current
// overlay and the selected lodgement.
#include "host/types.h"

// The panel picture, decoded when the editor starts and freed when it ends.
void ed_load_panel_images();
void ed_free_panel_images();
// One pass of a panel while it is open; 0 when it closed itself.
i32 ed_edit_tile_attributes();
i32 ed_edit_object_attributes();
i32 ed_edit_lodgement_attributes();
// 1 while a mouse button is held over an open panel: the editor's hot spots
// then rest for the pass.
i32 ed_panel_hit();
