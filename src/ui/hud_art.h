#pragma once
// The interface art loaded when a mission starts (shell_load_mission_art), in
// this order; the HUD draws it, shell_free_mission_data frees it.
#include "host/types.h"
#include "media/image.h"

enum : i32 {
    HUD_ART_ARROW_N,
    HUD_ART_ARROW_NE,
    HUD_ART_ARROW_E,
    HUD_ART_ARROW_SE,
    HUD_ART_ARROW_S,
    HUD_ART_ARROW_SW,
    HUD_ART_ARROW_W,
    HUD_ART_ARROW_NW,
    HUD_ART_ARROW_UP,
    HUD_ART_ARROW_DOWN,
    HUD_ART_ARROW_UP_SMALL,
    HUD_ART_ARROW_DOWN_SMALL,
    HUD_ART_JUMP_UP,
    HUD_ART_JUMP_DOWN,
    HUD_ART_TARGETING,
    HUD_ART_NAV_SLIDER,
    HUD_ART_STATUS_1,  // six status pictures
    HUD_ART_SELECT_MARKER = HUD_ART_STATUS_1 + 6,  // held in the program
    HUD_ART_COMMAND_ICON,
    HUD_ART_AIR_GAUGE,
    HUD_ART_AIR_GAUGE_RED,
    HUD_ART_SUPPLY_GAUGE,
    HUD_ART_SUPPLY_GAUGE_RED,
    HUD_ART_UNIT_ICON,
    HUD_ART_BIG_LAND,
    HUD_ART_BIG_NAVY,
    HUD_ART_BIG_AIR,
    HUD_ART_BIG_SPECOP,
    HUD_ART_BIG_SUPPLY,
    // From here on a data set may leave a picture out; its place stays bare.
    HUD_ART_INFO_BOX,     // behind the unit information box and the formation bar
    HUD_ART_PANEL_PLATE,  // behind the selected-unit and task-force panels
    HUD_ART_COUNT,  // the category buttons are the order keys' own (category_button_images)
};
constexpr i32 HUD_ART_FIRST_OPTIONAL = HUD_ART_INFO_BOX;
extern Image hud_art[HUD_ART_COUNT];
// The file of each slot; null for the picture held in the program.
extern const char* const hud_art_files[HUD_ART_COUNT];
