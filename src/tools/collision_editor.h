#pragma once
// The collision-mask editor: terrain classes and clip bits of a sector
// painted as one 320 x 320 picture and stored back into its 100 tiles.
#include "host/types.h"

constexpr i32 ED_MASK_SIDE = 320;
constexpr i32 ED_MASK_BYTES = ED_MASK_SIDE * ED_MASK_SIDE;
constexpr u8 ED_MASK_CLIP_BIT = 0x10;  // bits 0..3 the class
constexpr u8 ED_MASK_CLASS = 0x0F;

// The two 320 x 320 windows: the sector as it is, and the mask being painted.
constexpr i32 ED_MASK_LEFT_X = 16, ED_MASK_LEFT_Y = 264;
constexpr i32 ED_MASK_RIGHT_X = 352, ED_MASK_RIGHT_Y = 264;
constexpr f32 ED_MASK_ZOOM_MIN = 1.0f, ED_MASK_ZOOM_MAX = 6.0f, ED_MASK_ZOOM_STEP = 0.25f;
// The passes between two stores of the overlay into the tiles.
constexpr i32 ED_MASK_STORE_PASSES = 128;
// A held sector key steps again only after this long.
constexpr u32 ED_MASK_KEY_REPEAT_MS = 1000;

// Brush sizes, stacked as squares from the top; 0 is the fill.
constexpr i32 ED_MASK_BRUSH_SIZES[7] = {1, 2, 4, 8, 16, 32, 64};

// How ed_draw_sector_for_mask_editor lays a sector over what is below.
enum : i32 {
    ED_SECTOR_GREY_HALF = 1,      // the pixel's grey mixed half and half
    ED_SECTOR_CLASS_COLOURS = 2,  // each pixel in its class colour
    ED_SECTOR_HALF_OVER = 4,      // half the pixel over half the top bits below
};

struct CollisionEditor {
    i32 sector;       // 1 .. sector count - 1
    i32 brush_class;  // 0..15
    i32 clip;         // 1: the brush paints the clip bit too
    i32 brush_size;   // one of ED_MASK_BRUSH_SIZES, 0 the fill
    i32 overlay_view, partial_view, opaque_view, tile_grid;  // F2, F4, F5, F3
    f32 zoom;                   // of the right window
    i32 origin_x, origin_y;     // its top left in the overlay
    i32 last_x, last_y;         // the stroke's previous point, -1 none
    i32 passes_since_store;
    u8* overlay;  // ED_MASK_BYTES each while the editor runs; U swaps them
    u8* undo;
};
extern CollisionEditor collision_editor;

// Runs on the map editor's current sector until Escape is confirmed. What
// was painted since the last store (F1, a sector change, every 128th pass,
// a save) does not reach the tiles.
void ed_run_collision_mask_editor();

// The sector's classes and clip bits into `overlay` (ED_MASK_BYTES): the
// tile's second class where the pixel's bit 15 is set, else its first. An
// entry past the tile count is left alone, a tile without pixels reads as
// tile 0; a sector out of range or without tiles leaves everything.
void ed_build_sector_mask(i32 sector, u8* overlay);
// Back into the sector's tiles: each tile keeps its two most frequent
// classes; a third folds into the first, or into the second when both are
// water. Marks the tiles unsaved when a word changed.
void ed_store_sector_mask(i32 sector, const u8* overlay);

// The overlay at (x, y) in the class colours, the clipped ones darker.
void ed_draw_mask_overlay(const u8* overlay, i32 x, i32 y);
// The sector's pixels at (x, y), by the ED_SECTOR_* flags (0: opaque); a
// sector without tiles is a plain dark square.
void ed_draw_sector_for_mask_editor(i32 sector, i32 x, i32 y, i32 flags);

// Fills the 4-connected region of the value under (x, y) with `value`;
// nothing outside the overlay.
void ed_start_flood_fill(u8* overlay, i32 x, i32 y, u8 value);
// The fill that ed_start_flood_fill began, from (x, y): the region there of
// the value it replaces takes its value; nothing when (x, y) is outside the
// overlay or holds another value.
void ed_flood_fill_mask(i32 x, i32 y);

// The brush list's names: "Passable" .. "Cliff", "Clip Passable" ..
const char* ed_mask_class_name(i32 cls, i32 clip);
