/*
 * Defines the editor's shared values, all of them zero at start.
 */
#include "map/editor_state.h"

i32 editor_current_tile = 0;
i32 editor_current_overlay = 0;
i32 editor_view_x = 0;
i32 editor_view_y = 0;
i32 map_editor_animating = 0;
i32 editor_class_view = 0;
i32 editor_height_view = 0;
