#include "shell/credits.h"

void shell_run_credits() {}  // stand-in: nothing rolls.
