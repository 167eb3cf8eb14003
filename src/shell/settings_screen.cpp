#include "shell/settings_screen.h"

// Stand-in until the settings screen is written.

void cfg_run_settings_screen() {}
