/*
 * Holds the two editor-running flags, both zero at program start.
 */
#include "tools/editor_state.h"

i32 map_editor_active = 0;
i32 mission_editor_active = 0;
