#include "shell/debrief.h"

// Stand-in until the debrief is written.

void shell_run_debrief(i32) {}
