#include "ui/hud_notices.h"

void hud_erase_alert_notice() {}  // stand-in: nothing was drawn.
void hud_draw_alert_notice(i32) {}  // stand-in: nothing is drawn.
void hud_load_side_markers() {}  // stand-in: nothing is loaded.
void hud_free_side_markers() {}  // stand-in: nothing was loaded.
