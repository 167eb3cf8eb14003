#pragma once
// The credits roll: the lines of "data\credits.txt" scroll up over a
// background with music, and a white flash ends it.
#include "host/types.h"

void shell_run_credits();
