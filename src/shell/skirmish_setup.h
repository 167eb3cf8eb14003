#pragma once
// The skirmish set-up as the menu pages start it.
#include "host/types.h"

// The set-up screen: 1 to start the skirmish, 0 to go back.
i32 shell_run_skirmish_setup();
// A quick skirmish on the given mission, sides and colours drawn at random; 1 when set up.
i32 shell_setup_random_skirmish(i32 mission);
