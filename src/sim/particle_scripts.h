#pragma once
// The table of particle scripts, by name.
#include "host/types.h"

// The script file the next load reads ("data\maps\particle.sct", or the
// lighter "data\maps\lowpart.sct" for slow machines).
constexpr i32 FX_SCRIPT_PATH_SIZE = 64;
extern char fx_script_path[FX_SCRIPT_PATH_SIZE];
void fx_set_script_path(const char* path);
// Clears the table and reads the script file again.
void fx_load_scripts();
// Index of the script with exactly this name; 0 when none.
i32 fx_find_script(const char* name);
