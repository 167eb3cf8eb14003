/*
 * Holds the state of a single alert notice: a new text replaces the one showing, and its jump
 * target must be set after it, because showing a text clears the target.
 */
#include "ui/alert.h"

#include <cstdio>

char hud_alert_text[HUD_ALERT_TEXT_SIZE];
i32 hud_alert_frames = 0;
i32 hud_alert_target_row = -1;
i32 hud_alert_target_x = 0;
i32 hud_alert_target_y = 0;
i32 hud_alert_box_width = 0;

// The text and the target stay as they were; a frame count of 0 alone ends the notice.
void hud_clear_alert_notice() { hud_alert_frames = 0; }

void hud_show_alert_notice(const char* text) {
    // Notices carry names from peers and scripts: never past the banner.
    std::snprintf(hud_alert_text, sizeof hud_alert_text, "%s", text ? text : "");
    hud_alert_frames = HUD_ALERT_FRAMES;
    hud_alert_target_row = -1;
    hud_alert_target_x = hud_alert_target_y = 0;
}

void hud_set_alert_notice_target(i32 row, i32 x, i32 y) {
    hud_alert_target_row = row;
    hud_alert_target_x = x;
    hud_alert_target_y = y;
}
