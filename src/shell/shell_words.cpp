/*
 * Holds the shell's shared state and derives the menu area from the view.
 */
#include "shell/shell_words.h"

i32 shell_request = SHELL_REQUEST_NONE;
i32 shell_show_menus = 1;
i32 in_mission = 0;


i32 fog_display_on = 1;
char help_page_name[HELP_PAGE_NAME_SIZE] = "mnd\\main.dmt";

// Copies the view's size, so call it again after that changes.
void shell_set_menu_area_to_view() {
    menu_area_width = view_width;
    menu_area_height = view_height - MENU_BAR_HEIGHT;
    hud_offset_x = 0;
    hud_offset_y = MENU_BAR_HEIGHT;
}
