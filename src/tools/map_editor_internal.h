#pragma once
// What the map editor's screen, key commands and mouse commands share.
#include "host/types.h"

struct MapOverlay;

namespace map_editor_detail {

constexpr i32 VIEW_W = ED_MAP_VIEW_X1 - ED_MAP_VIEW_X0 + 1;
constexpr i32 VIEW_H = ED_MAP_VIEW_Y1 - ED_MAP_VIEW_Y0 + 1;
constexpr i32 SECTOR_VIEW_SIDE = 320;
constexpr i32 STRIP_TILES = 10;

// 1 when the key went down since the last time it was seen up: a command
// acts once per press, however long the key is held.
bool key_once(i32 vk);
// 1 while the key is held with none of Ctrl, Alt and Shift.
bool plain(i32 vk);
bool ctrl_down();
bool alt_down();
bool shift_down();

// Marks one kind of the map's files as changed since it was saved.
void mark_unsaved(i32 kind);

// The wrapping steps of the current tile, sector and overlay.
void step_tile(i32 by);
void step_sector(i32 by);
void step_overlay(i32 by);
// Holds the camera on the map.
void clamp_camera();
// Zoom from the slider, in 32nds, never 0.
void update_zoom();
void reset_zoom();

// The overlay preview's scale (screen pixels per overlay pixel) and the
// overlay shown there; null without overlays.
MapOverlay* current_overlay();
f32 preview_scale(const MapOverlay& o);

// The sector cell under the mouse in the sector view (0..99), -1 outside it.
i32 sector_cell_under_mouse();
// Places the carried overlay at the world point; 1 when it was placed.
i32 place_carried_overlay(i32 x, i32 y);

// The help page until Space.
void show_help_page();
// Draws the screen and shows it (the frame hook sees it first).
void draw_screen();
void present();

// A command that would change the map while the tile animation runs is
// refused with the given message; 1 when it was.
bool refused_while_animating(const char* message);

}  // namespace map_editor_detail
