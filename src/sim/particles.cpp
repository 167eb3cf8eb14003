#include "sim/particles.h"

// Placeholder: these behaviours are not written yet. Each one leaves its
// object exactly as it is and lets it go on, so state codes that name them
// load, save and travel unchanged in the meantime.

i32 fx_run_script(i32 row) {
    (void)row;
    return 1;
}
