#pragma once
// The mission editor: places a mission's units, buildings and objects on a
// map, sets their mission attributes and writes the mission file. It works
// on the game's own tables: rows below static_object_count are the map's
// lodgements, the rows above the placed mission objects. The mission's
// header words (menu page, project, night switch, the three cameras, the
// description) are the mission reader's own globals (map/res_reader.h), so
// that a loaded mission shows them and the writer writes them back.
#include "host/types.h"
#include "tools/hot_spots.h"

// Screen layout: the map view, and the rectangle its hot spots use.
constexpr i32 ED_MISSION_VIEW_X0 = 17, ED_MISSION_VIEW_Y0 = 25, ED_MISSION_VIEW_X1 = 453, ED_MISSION_VIEW_Y1 = 507;
constexpr i32 ED_MISSION_SPOT_X1 = 450, ED_MISSION_SPOT_Y1 = 506;
// The two resource preview boxes (global above, mission below).
constexpr i32 ED_PREVIEW_X = 472, ED_GLOBAL_PREVIEW_Y = 56, ED_MISSION_PREVIEW_Y = 308, ED_PREVIEW_SIDE = 124;
// The attribute buttons: row k's minus at (602, 280 + 17k), its plus at 622.
constexpr i32 ED_ATTRIBUTE_ROWS = 16;
constexpr i32 ED_ATTRIBUTE_MINUS_X = 602, ED_ATTRIBUTE_PLUS_X = 622, ED_ATTRIBUTE_Y = 280, ED_ATTRIBUTE_STEP = 17;
constexpr i32 ED_UNITS_PER_GROUP_MAX = 100;
constexpr i32 ED_SCRIPT_NUMBER_MAX = 9999;

struct MissionEditorState {
    i32 selected;          // the selected row
    i32 units_per_group;   // units a placed group gets, 1..100
    i32 placed_units;      // units already placed of the current mission resource
    i32 counted_resource;  // the mission resource they were counted for; -1 counts again
    i32 view_x, view_y;    // world point at the map view's top left corner
    i32 zoom_steps, zoom_target;
    f32 scale;             // screen pixels per world unit
    i32 drag_x, drag_y;    // the view drag's last mouse point
    i32 dragging;
    i32 last_mouse_x, last_mouse_y;  // the mouse a frame ago (I moves every placed object)
};
extern MissionEditorState mission_editor;

// The attribute rows, in the order of their buttons.
enum EdAttribute : i32 {
    ED_ATTR_STATE, ED_ATTR_TRANSPORT, ED_ATTR_PACKAGE_ROLE, ED_ATTR_SECONDARY_TARGET, ED_ATTR_OWNER,
    ED_ATTR_NOTHING, ED_ATTR_TRANSPORT_FLAGS, ED_ATTR_HIT_SHIELD, ED_ATTR_PRIMARY_COMMAND, ED_ATTR_PARTICLE,
    ED_ATTR_PACKAGE_TYPE, ED_ATTR_SECONDARY_PROCESS, ED_ATTR_IDENTIFICATION, ED_ATTR_ALTITUDE, ED_ATTR_HEADING,
    ED_ATTR_UNITS,
};

// The 69 mouse rows and the end row; kinds 0 held, 1 clicked (repeating
// once held), 2 Ctrl, 3 Alt, 4 Shift, 5 T held, 6 B held.
constexpr i32 ED_MISSION_HOT_SPOT_ROWS = 69;
extern const HotSpotRow ed_hot_spot_table[ED_MISSION_HOT_SPOT_ROWS + 1];
extern const HotSpotRules ed_mission_hot_spot_rules;
enum : i32 {
    ED_MSPOT_VIEW_LEFT = 0, ED_MSPOT_VIEW_RIGHT = 1, ED_MSPOT_VIEW_UP = 2, ED_MSPOT_VIEW_DOWN = 3, ED_MSPOT_ZOOM = 4,
    ED_MSPOT_DRAG = 5, ED_MSPOT_GLOBAL_PREV = 6, ED_MSPOT_GLOBAL_NEXT = 7, ED_MSPOT_MISSION_PREV = 8,
    ED_MSPOT_MISSION_NEXT = 9, ED_MSPOT_ADD_RESOURCE = 10, ED_MSPOT_REMOVE_RESOURCE = 11, ED_MSPOT_UNITS_DOWN = 12,
    ED_MSPOT_UNITS_UP = 13, ED_MSPOT_ATTRIBUTE_MINUS = 14, ED_MSPOT_ATTRIBUTE_PLUS = 30, ED_MSPOT_PLACE = 46,
    ED_MSPOT_REMOVE = 47, ED_MSPOT_SELECT = 48, ED_MSPOT_MOVE = 49, ED_MSPOT_GROUP_NAME = 50, ED_MSPOT_NOTHING = 51,
    ED_MSPOT_PROJECT_FILE = 52, ED_MSPOT_MENU_FILE = 53, ED_MSPOT_PARENT = 54, ED_MSPOT_UNPARENT = 55,
    ED_MSPOT_HELP = 56, ED_MSPOT_SCRIPT_DOWN = 57, ED_MSPOT_SCRIPT_UP = 58, ED_MSPOT_MODE_DOWN = 59,
    ED_MSPOT_MODE_UP = 60, ED_MSPOT_OBJECT_PREV = 61, ED_MSPOT_OBJECT_NEXT = 62, ED_MSPOT_NIGHT = 63,
    ED_MSPOT_SET_TRANSPORT = 64, ED_MSPOT_CLEAR_TRANSPORT = 65, ED_MSPOT_TILESET = 66, ED_MSPOT_CAMERA = 67,
    ED_MSPOT_ASSOCIATE = 68,
};
// The engine's memory between passes.
extern HotSpotState ed_mission_hot_spot_state;

// What reads the tileset's global resources when the editor starts (0 read,
// 1 none): ed_load_global_resources; tests give the list by hand.
extern i32 (*ed_global_resource_reader)();

// Runs until the designer confirms the exit; returns 1.
i32 ed_run_mission_editor();
// The keyboard commands, once a frame.
void ed_mission_editor_keys();
// The hot-spot scan and its actions, once a frame.
void ed_mission_editor_mouse();

// The editor's words back to where a session starts (the editor does it on entry).
void ed_reset_mission_editor();
// The attribute texts of the selected object as the screen shows them (the
// drawing also holds the primary command, package type and identification
// to their shown range). Empty lines where the screen shows nothing.
void ed_attribute_text(i32 k, char* out, i32 size);
// A typed group name as it is stored: at most 31 characters, and no double
// quote (the mission file's group names end at one).
constexpr i32 ED_GROUP_NAME_MAX = 31;
void ed_accept_group_name(const char* typed, char* name);
// A placed object's secondary process as the number the mission file holds
// (0 none); the object itself holds the behaviour the number names.
i32 ed_secondary_process_of(i32 row);
void ed_set_secondary_process(i32 row, i32 index);
