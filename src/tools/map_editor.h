#pragma once
// The map and sector editor: one 800 x 600 loop over the map tables (cell
// grid, sectors, tile library, overlays, lodgements). Whether the tables are
// saved is map_file_saved_flags (map/terrain.h); the current tile and
// overlay, the view origin, the animation and the class and height views are
// the words of map/editor_state.h.
#include "host/types.h"
#include "tools/hot_spots.h"

// Screen layout.
constexpr i32 ED_MAP_VIEW_X0 = 17, ED_MAP_VIEW_Y0 = 25, ED_MAP_VIEW_X1 = 436, ED_MAP_VIEW_Y1 = 482;
constexpr i32 ED_SECTOR_VIEW_X = 472, ED_SECTOR_VIEW_Y = 21;  // 320 x 320
constexpr i32 ED_TILE_STRIP_X = 472, ED_TILE_STRIP_Y = 380;   // 10 tiles, 32 apart
constexpr i32 ED_OVERLAY_BOX_X = 654, ED_OVERLAY_BOX_Y = 442, ED_OVERLAY_BOX_W = 126, ED_OVERLAY_BOX_H = 127;

struct MapEditorState {
    i32 zoom_slider, zoom_target;
    f32 zoom;  // from the slider, in 32nds
    i32 current_sector;
    i32 tile_strip_offset;  // 0..9
    i32 carried_overlay;    // overlay + 1, 0 none
    i32 selected_lodgement; // row, -1 none
    i32 second_sector;
    i32 tile_panel, object_panel, lodgement_panel;
    i32 tile_frame_highlight, sector_frame_highlight;
    i32 block_sector_snap;  // Alt+S
    i32 tile_grid;          // F5
    i32 scroll_step;
    i32 redraw;
    i32 last_sector_shown;  // 0xFFFF forces a redraw
    i32 collision_request;
};
extern MapEditorState map_editor;

// The editor; returns 1 when the author has confirmed the exit.
i32 ed_run_map_editor();
// The message every command but zoom, drag and the animate switch gives while
// the tile animation runs.
extern const char* const ED_NOT_WHILE_ANIMATING;
// The same from the hot spots, worded as the buttons have always put it.
extern const char* const ED_BUTTON_NOT_WHILE_ANIMATING;
// A yes/no question of the editor: 1 yes.
i32 ed_ask(const char* text);
// Draws the world part of the map view again on the next pass.
void ed_request_redraw();

// The 43 hot-spot rows and the end row, and the kinds they use: 0 held,
// 1 clicked (repeating once held), 2 Ctrl, 3 Alt, 4 Shift, 6 Left arrow,
// 7 Right arrow.
constexpr i32 ED_MAP_HOT_SPOT_ROWS = 43;
extern const HotSpotRow ed_map_hot_spots[ED_MAP_HOT_SPOT_ROWS + 1];
extern const HotSpotRules ed_map_hot_spot_rules;
// Rows by their command.
enum : i32 {
    ED_SPOT_MAP_WIDTH_DOWN = 0, ED_SPOT_MAP_WIDTH_UP = 1, ED_SPOT_TILE_DOWN = 2, ED_SPOT_TILE_UP = 3,
    ED_SPOT_SECTOR_DOWN = 4, ED_SPOT_SECTOR_UP = 5, ED_SPOT_PLACE_IN_MAP = 8, ED_SPOT_PICK_SECTOR = 9,
    ED_SPOT_PUT_TILE = 10, ED_SPOT_PICK_TILE = 11, ED_SPOT_ZOOM = 13, ED_SPOT_NEW_SECTOR = 16,
    ED_SPOT_DELETE_SECTOR = 17, ED_SPOT_DRAG_MAP = 18, ED_SPOT_CARRY_OVERLAY = 23, ED_SPOT_PICK_LODGEMENT = 24,
    ED_SPOT_PLACE_LODGEMENT = 25, ED_SPOT_HELP = 26, ED_SPOT_REPLICATE_SECTOR = 27, ED_SPOT_TILE_PANEL = 28,
    ED_SPOT_OBJECT_PANEL = 29, ED_SPOT_ANIMATE = 32, ED_SPOT_MOVE_LODGEMENT = 35, ED_SPOT_LODGEMENT_PANEL = 36,
    ED_SPOT_DROP_CARRIED = 39, ED_SPOT_COLLISION_EDITOR = 40,
};

// The engine's memory between passes (the row held and the row tinted).
extern HotSpotState ed_hot_spot_state;
// The exit questions: 1 when every one was answered yes.
i32 ed_confirm_exit();
// The art's height Ctrl+F would leave: the rows from the one under the
// mouse in the overlay preview down.
i32 ed_preview_height_under_mouse();

// The help page, line by line from (50, 60) down.
constexpr i32 ED_HELP_LINE_COUNT = 37;
extern const char* const ed_help_lines[ED_HELP_LINE_COUNT];

// The editor's state back to its start (the editor does it on entry).
void ed_reset_map_editor();
// One pass's key commands with the file operations, and its mouse commands.
void ed_map_editor_file_menu();
void ed_map_editor_commands();
// The open and save of the file menu on a chosen name, by its kind.
void ed_open_editor_file(const char* name);
void ed_save_editor_file(const char* name);
// The placed objects shown are the map's lodgements again.
void ed_reload_placements();
// The world point under the mouse in the map view.
void ed_map_point_under_mouse(i32* x, i32* y);
