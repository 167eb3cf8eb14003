#include "shell/skirmish_setup.h"

// stand-in: nothing is set up and the pages stay where they are.
i32 shell_run_skirmish_setup() { return 0; }
i32 shell_setup_random_skirmish(i32) { return 0; }  // stand-in: nothing is set up.
