#include "sim/particle_scripts.h"

#include <cstdio>

char fx_script_path[FX_SCRIPT_PATH_SIZE] = "data\\maps\\particle.sct";

void fx_set_script_path(const char* path) {
    std::snprintf(fx_script_path, sizeof fx_script_path, "%s", path ? path : "");
}

void fx_load_scripts() {}  // stand-in: no script is read.

// stand-in: no script is known, so every name resolves to none.
i32 fx_find_script(const char*) { return 0; }
