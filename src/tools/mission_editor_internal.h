#pragma once
// What the mission editor's screen, key commands and mouse commands share.
#include "host/types.h"
#include "tools/map_editor.h"
#include "tools/map_editor_internal.h"

namespace mission_editor_detail {

// The dialogs' filter and title, for every file the editor opens or saves.
constexpr const char* FILE_FILTER = "Mission Files: *.mis";
constexpr const char* FILE_TITLE = "Open An Editor File.";
constexpr i32 PATH_SIZE = 256;

// The kind of a chosen file by its extension; the name itself is kept as
// chosen (the classifying rewrites the case of a copy).
i32 kind_of_file(const char* name);

// The keys are read as the map editor reads them: a command acts once per press.
using map_editor_detail::alt_down;
using map_editor_detail::ctrl_down;
using map_editor_detail::key_once;
using map_editor_detail::shift_down;
// Waits (presenting and pumping) until the key is up again.
void wait_for_release(i32 vk);

// Placed mission objects: rows from static_object_count below object_count
// that hold a definition.
bool mission_row(i32 row);
// The first marked mission row, -1 none; multi-object mode is on while the
// rubber band has left objects marked.
i32 first_marked_row();
bool multi_object_mode();

// The world point under the mouse in the map view.
void point_under_mouse(i32* x, i32* y);
// How near (world units, on each axis) an object must be to count as under the mouse.
i32 pick_distance();
// The first mission object within the pick distance of the point, -1 none.
i32 object_at(i32 x, i32 y);

// Selects a row and points the map view at it.
void centre_on(i32 row);
// Frees the global list and reads the tileset's again; 0 when it was read.
i32 reload_global_resources();

// Loads a map project and keeps the placed mission objects after its lodgements.
void load_project_keeping_objects(const char* path);
// Clears the editor's world and reads the mission file.
void load_mission(const char* path);
// The menu page name a chosen ".qwt" path gives.
void set_menu_page_from(const char* path);

// The help page until Space.
void show_help_page();
// Draws the whole screen and presents it (the tools' frame hook sees it first).
void draw_screen();
void present();

}  // namespace mission_editor_detail
