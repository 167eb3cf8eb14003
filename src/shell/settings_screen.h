#pragma once
// The settings screen.
// Stand-in until the settings screen is written: it shows nothing and
// changes nothing.
#include "host/types.h"

// Runs until Apply or a confirmed Cancel; callers re-read the settings.
void cfg_run_settings_screen();
