#include "shell/settings_screen.h"

void cfg_run_settings_screen() {}  // stand-in: shows nothing and changes nothing.
