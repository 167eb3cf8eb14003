#pragma once
// The panels in the lower part of the mission view: the selected unit, the
// task force, the unit roster, the targets and the deploy list.
#include "host/types.h"
#include "sim/mission_state.h"
#include "ui/package_table.h"

// T: the target panel stands in for the unit roster.
extern i32 target_panel_view;

void hud_draw_selected_unit_panel(i32 draw);
void hud_draw_task_force_panel(i32 draw);
// The unit roster.
void hud_draw_children_panel(i32 draw);
// Runs while attack mode is on or force is set.
void hud_draw_target_panel(i32 draw, i32 force);
// The deploy list of the selected producer; while a multi-selection that
// forms is held, the formation bar in its place.
void hud_draw_deploy_panel(i32 draw);

// --- Command buttons, shared by the selected-unit and task-force panels ----

// Command codes with their names (32 bytes) and hot keys (a blank: none).
constexpr i32 COMMAND_CODE_COUNT = 29;
constexpr i32 COMMAND_NAME_SIZE = 32;
extern const char hud_command_names[COMMAND_CODE_COUNT][COMMAND_NAME_SIZE];
extern const char hud_command_keys[];
// A layout: ten slots of command codes, shown when positive. Choosing slot i
// opens command mode i: 1 track, 2 locate, 3 attack, 4 patrol, 5 move,
// 6 return to base, 7 the unit's location command, 8 support, 9 drop or build.
constexpr i32 PANEL_SLOTS = 10;
enum PanelLayout : i32 {
    LAYOUT_A, LAYOUT_B, LAYOUT_C, LAYOUT_D, LAYOUT_E, LAYOUT_F, LAYOUT_G, LAYOUT_H, LAYOUT_I, LAYOUT_J,
    LAYOUT_K, LAYOUT_L, LAYOUT_M, LAYOUT_N, LAYOUT_O, LAYOUT_P, LAYOUT_Q, LAYOUT_R, LAYOUT_S, LAYOUT_COUNT,
};
extern const i32 hud_button_layouts[LAYOUT_COUNT][PANEL_SLOTS];
extern const i32 task_force_layout[PANEL_SLOTS];

// The last command mode (kept for Shift), the blinking prompts' counter, and
// the location the view or the mini-map took for the open command.
extern i32 remembered_command;
extern i32 prompt_counter;
extern i32 location_chosen;
extern i32 chosen_x, chosen_y;

// The layout of a selected unit (choosing G also drops its protected unit).
i32 hud_unit_layout(i32 row);
// A newly pressed letter of a shown code opens that code's slot.
void hud_handle_command_hotkeys(const i32* layout);
// Package icons of the row's passengers, 16 x 12 each from (x, y); the width used.
i32 hud_draw_cargo_icons(i32 row, i32 x, i32 y, i32 draw);
void hud_draw_health_bar(i32 row, i32 x, i32 y, i32 length);
// The unit information box, while the deploy pass shows no list.
extern i32 info_package, info_class, info_unit;
void hud_draw_unit_info(i32 draw);
// The turning portrait the information box asks for, drawn once at the end
// of the frame's HUD: definition + 1 (0 none) and the box, where the box's
// icon sits.
struct PortraitRequest {
    i32 def_plus_one;
    i32 x, y, w, h;
};
extern PortraitRequest hud_portrait_request;
// The backing the box and the formation bar share, from the mission's art.
void hud_draw_info_backing();
// The lines a package name is shown on: split at blanks, '_' and '-' (dropped)
// and before a capital that follows a small letter. Returns the line count.
constexpr i32 INFO_NAME_LINES = 8;
i32 hud_split_package_name(const char* name, char lines[INFO_NAME_LINES][PACKAGE_NAME_SIZE]);

// Live units of a definition (or spawned from a package) on a side, with the
// producers raising one and the queued arrivals.
i32 hud_count_units_of_type(i32 def, i32 player, i32 side);
i32 hud_count_units_of_class(i32 package, i32 player, i32 side);
// Panel and caption state back to a fresh mission's.
void hud_reset_panels();

// The unit roster's scroll offset.
extern i32 roster_scroll;

// 1 for an object on side 2 whose spotted bit is set.
i32 hud_enemy_spotted(i32 row);

// The name the panels and the hover line show for an object: the name the
// mission or the map gave it, else its display name (a package's short name,
// the definition's description), never the definition's internal name while
// it has a description.
const char* hud_object_name(i32 row);
