#include "sim/particle_scripts.h"

// Placeholder until the particle-script reader is written: no script is
// known, so every name resolves to none.

void fx_load_scripts() {}

i32 fx_find_script(const char* name) {
    (void)name;
    return 0;
}
