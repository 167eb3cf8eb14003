#pragma once
// Words of the game shell that the front end, the mission loop and the pages
// share; those the game core reads as well are the mission words of
// sim/mission_state.h. The network role words (network_role, net_role_switch)
// and the start map come from the command line (platform/startup.h); the
// saved-game slot to load is in sim/saved_game_file.h.
#include "host/types.h"
#include "map/res_reader.h"
#include "net/net_state.h"
#include "sim/mission_state.h"

// What the front end does on its next pass.
enum : i32 {
    SHELL_REQUEST_NONE = 0,
    SHELL_REQUEST_PLAY = 1,           // start or replay the current mission
    SHELL_REQUEST_MAIN_MENU = 2,      // back to the main menu page
    SHELL_REQUEST_SKIP_PAGES = 3,     // internal: no menu page this once
    SHELL_REQUEST_LOAD_GAME = 4,      // load the chosen saved game and go straight in
    SHELL_REQUEST_LEAVE_MISSION_PAGE = 256,  // from the mission's own page back to the front page
    SHELL_REQUEST_SKIP_PAGES_ONCE = -1,      // becomes SHELL_REQUEST_SKIP_PAGES
};
extern i32 shell_request;
// 1: the menu pages run before the next mission; 0: straight into it.
extern i32 shell_show_menus;
// return_to_lobby, which the network's receive loop reads too, is in
// net/net_state.h.
// 1 while a mission runs.
extern i32 in_mission;
// The mission's own menu page (its MENUPAGE), filled while its header is
// read; empty when it has none. The header reader keeps it.
inline char (&mission_page_name)[MISSION_TEXT_SIZE] = mission_menu_page;

// The view and its menu area are mission words (sim/mission_state.h).

// The fog display switch (a developer key turns it off): while off no fog is
// drawn whatever the settings say.
extern i32 fog_display_on;
// The in-game help page.
constexpr i32 HELP_PAGE_NAME_SIZE = 64;
extern char help_page_name[HELP_PAGE_NAME_SIZE];

// The menu area is the whole view below the menu bar.
void shell_set_menu_area_to_view();
