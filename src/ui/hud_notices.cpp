#include "ui/hud_notices.h"

// Stand-in until the notices are written.

void hud_erase_alert_notice() {}
void hud_draw_alert_notice(i32) {}
void hud_load_side_markers() {}
void hud_free_side_markers() {}
