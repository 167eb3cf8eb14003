#pragma once
// The alert banner at the top right of the mission view: a text shown for a
// while and the world point a click on it jumps to.
#include "host/types.h"

constexpr i32 HUD_ALERT_TEXT_SIZE = 128;
constexpr i32 HUD_ALERT_FRAMES = 64;

extern char hud_alert_text[HUD_ALERT_TEXT_SIZE];
extern i32 hud_alert_frames;  // frames the banner still shows
// Where a click on the banner jumps to; row -1 when nothing is set.
extern i32 hud_alert_target_row, hud_alert_target_x, hud_alert_target_y;

// Shows the text (cut to the banner) for HUD_ALERT_FRAMES and forgets the jump target.
void hud_show_alert_notice(const char* text);
void hud_set_alert_notice_target(i32 row, i32 x, i32 y);
