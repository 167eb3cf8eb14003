#pragma once
// The settings screen.
#include "host/types.h"

// Runs until Apply or a confirmed Cancel; callers re-read the settings.
void cfg_run_settings_screen();
