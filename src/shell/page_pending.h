#pragma once
// Stand-in: names the page actions call whose owners have not landed them
// yet. Goes away as each arrives in its own module.
#include "host/types.h"

i32 save_run_menu();
void cfg_run_settings_screen();
