#include "sim/particles.h"

// stand-in: leaves the object as it is and lets it go on.
i32 fx_run_script(i32) { return 1; }
