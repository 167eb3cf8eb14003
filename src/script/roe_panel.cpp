#include "script/roe.h"

void roe_load_panel_images(i32, i32) {}  // stand-in: there is no panel art.
void roe_free_panel_images() {}  // stand-in: there is no panel art.
i32 roe_run_panel(i32, i32) { return 0; }  // stand-in: the panel is not shown.
