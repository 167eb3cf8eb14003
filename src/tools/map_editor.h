#pragma once
// The map and sector editor: one 800 x 600 loop over the map tables (cell
// grid, sectors, tile library, overlays, lodgements). Whether the tables are
// saved is map_file_saved_flags (map/terrain.h); the current tile and
// overlay, the view origin, the animation and the class and height views are
// the words of map/editor_state.h.
#include "host/types.h"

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
// A yes/no question of the editor: 1 yes.
i32 ed_ask(const char* text);
// Draws the world part of the map view again on the next pass.
void ed_request_redraw();
