#pragma once
// The table of particle scripts, by name.
#include "host/types.h"

// Clears the table and reads the script file again.
void fx_load_scripts();
// Index of the script with exactly this name; 0 when none.
i32 fx_find_script(const char* name);
