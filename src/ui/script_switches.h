#pragma once
// Interface switches that mission scripts set for the panels: the navigation
// map, the unit menu and the current cog. The target board, the markers, the
// selection and the view live with their own modules.
#include "host/types.h"

extern i32 hud_nav_map_flag;  // 1 while the navigation map is switched on
extern i32 hud_unit_menu_word;
extern i32 hud_current_cog;

// All three back to a fresh mission's.
void hud_reset_script_switches();
