#pragma once
// The alert banner's per-frame drawing and the selection markers' art.
#include "host/types.h"

// Early in every frame: the banner drawn last frame keeps clicks off the view.
void hud_erase_alert_notice();
// Late in the frame; draw is 0 on frames that are not drawn.
void hud_draw_alert_notice(i32 draw);

// The rank markers (ui/hud_clocks.h rank_marker), per mission. With hardware
// 3D the four come as one strip texture held by the first marker.
void hud_load_side_markers();
void hud_free_side_markers();
