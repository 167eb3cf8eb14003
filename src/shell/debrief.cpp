#include "shell/debrief.h"

void shell_run_debrief(i32) {}  // stand-in: shows nothing and returns.
