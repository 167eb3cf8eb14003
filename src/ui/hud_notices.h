#pragma once
// The art of the HUD notices loaded per mission, and the alert banner's
// per-frame drawing.
#include "host/types.h"

// Early in every frame: the banner drawn last frame keeps clicks off the view.
void hud_erase_alert_notice();
// Late in the frame; draw is 0 on frames that are not drawn.
void hud_draw_alert_notice(i32 draw);
void hud_load_side_markers();
void hud_free_side_markers();
