#pragma once
// The software cursor the game draws into every frame.
#include "host/types.h"

// Set while the pixels under the drawn cursor are saved and not yet put back.
extern i32 cursor_background_saved;

void plat_enable_software_cursor(i32 on);
// Clears the cursor table and loads every cursor kind.
void plat_load_cursors();
void plat_free_cursors();
// Only the present calls these: the cursor goes into the frame just before
// it is shown and the covered pixels come back just after.
void plat_draw_cursor();
void plat_restore_under_cursor();
