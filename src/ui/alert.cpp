#include "ui/alert.h"

#include <cstring>

char hud_alert_text[HUD_ALERT_TEXT_SIZE];
i32 hud_alert_frames = 0;
i32 hud_alert_target_row = -1;
i32 hud_alert_target_x = 0;
i32 hud_alert_target_y = 0;

void hud_show_alert_notice(const char* text) {
    std::strncpy(hud_alert_text, text ? text : "", HUD_ALERT_TEXT_SIZE - 1);
    hud_alert_text[HUD_ALERT_TEXT_SIZE - 1] = '\0';
    hud_alert_frames = HUD_ALERT_FRAMES;
    hud_alert_target_row = -1;
    hud_alert_target_x = hud_alert_target_y = 0;
}

void hud_set_alert_notice_target(i32 row, i32 x, i32 y) {
    hud_alert_target_row = row;
    hud_alert_target_x = x;
    hud_alert_target_y = y;
}
