#include "shell/pages.h"

// Stand-in until the page engine is written: no page is shown.

i32 page_exit_asked = 0;
i32 page_esc_enabled = 0;

void page_run_script(const char*) {}
