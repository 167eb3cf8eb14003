#pragma once
// The alert banner at the top right of the mission view: a text shown for a
// while and the world point a click on it jumps to.
#include "host/types.h"

constexpr i32 HUD_ALERT_TEXT_SIZE = 1024;
constexpr i32 HUD_ALERT_FRAMES = 64;

extern char hud_alert_text[HUD_ALERT_TEXT_SIZE];
extern i32 hud_alert_frames;  // drawn frames the banner still has; 0 none
// Where a click on the banner jumps to; a target x of 0 means none. The row
// is kept for callers that name the object the notice is about.
extern i32 hud_alert_target_row, hud_alert_target_x, hud_alert_target_y;
// Width of the banner drawn last (text width + 22); 0 when none was drawn
// since its click rectangle was last registered.
extern i32 hud_alert_box_width;

// Ends the banner at once (mission start).
void hud_clear_alert_notice();
// Shows the text (cut to the banner) for HUD_ALERT_FRAMES and forgets the jump target.
void hud_show_alert_notice(const char* text);
void hud_set_alert_notice_target(i32 row, i32 x, i32 y);
