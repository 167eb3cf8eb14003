#pragma once
// Stand-in: names the page actions call whose owners have not landed them
// yet. Goes away as each arrives in its own module.
#include "host/types.h"

extern i32 shell_request;
extern i32 shell_show_menus;
extern i32 config_best_score[128];
i32 net_start_host_or_join();
i32 save_run_menu();
void cfg_run_settings_screen();
