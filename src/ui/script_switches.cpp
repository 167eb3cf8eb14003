/*
 * Keeps three interface switches as globals that are zeroed together.
 */
#include "ui/script_switches.h"

i32 hud_nav_map_flag = 0;
i32 hud_unit_menu_word = 0;
i32 hud_current_cog = 0;

void hud_reset_script_switches() {
    hud_nav_map_flag = 0;
    hud_unit_menu_word = 0;
    hud_current_cog = 0;
}
