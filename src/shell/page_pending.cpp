// Stand-in: see page_pending.h.
#include "shell/page_pending.h"

i32 shell_request = 0;
i32 shell_show_menus = 0;
i32 config_best_score[128];
i32 net_start_host_or_join() { return 0; }
i32 save_run_menu() { return 0; }
void cfg_run_settings_screen() {}
