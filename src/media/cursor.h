#pragma once
// The software cursor the game draws into every frame.
#include "host/types.h"

void plat_enable_software_cursor(i32 on);
// Clears the cursor table and loads every cursor kind.
void plat_load_cursors();
