// Stand-in: see page_pending.h.
#include "shell/page_pending.h"

i32 shell_request = 0;
i32 shell_show_menus = 0;
i32 config_best_score[128];
i32 net_start_host_or_join() { return 0; }
i32 save_run_menu() { return 0; }
void cfg_run_settings_screen() {}
i32 shell_run_skirmish_setup() { return 0; }
i32 shell_setup_random_skirmish(i32) { return 1; }
void trig_run_phase_plan_screen(i32) {}
