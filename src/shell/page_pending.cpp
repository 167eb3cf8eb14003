// Stand-in: see page_pending.h.
#include "shell/page_pending.h"

i32 save_run_menu() { return 0; }
void cfg_run_settings_screen() {}
