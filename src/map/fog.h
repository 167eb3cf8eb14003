#pragma once
// The fog of war: for every 32-unit cell and each side, how long ago a unit
// of that side last saw it. Units reveal circles every step, the records
// decay slowly, the map view blackens and edges unseen cells, the mini-map
// darkens them, and anyone may ask whether a point is seen now.
#include "host/types.h"

#include "media/image.h"

constexpr i32 FOG_MODE_OFF = 0;      // every query answers 1, nothing is allocated
constexpr i32 FOG_MODE_ON = 1;
constexpr i32 FOG_MODE_LAYERED = 3;  // fogged ground is also blacked out
constexpr i32 FOG_MODE_LAYERED_BIT = 2;
extern i32 fog_mode;

// Two bytes per cell (side 1, side 2), row-major, (W * 10 + 10) x (H * 10 + 10)
// cells; 0 fogged, FOG_SEEN_VALUE freshly seen. Only while fog is on.
constexpr i32 FOG_CELL_SHIFT = 5;
constexpr i32 FOG_SEEN_VALUE = 254;
extern u8* fog_grid;
extern i32 fog_grid_columns;
extern i32 fog_grid_rows;

// Edge art of the software drawing and its turning copies.
extern Image fog_edge_image_a;
extern Image fog_edge_image_b;
extern Image fog_edge_rotated_a;
extern Image fog_edge_rotated_b;
// With hardware 3D: the texture of the turning edge quads (0 none).
extern i32 fog_edge_texture;
extern i32 fog_angle_a;  // 4096 a turn
extern i32 fog_angle_b;
extern i32 fog_decay_counter;
extern i32 fog_scroll_counter;

// Frees the old grids; with fog on loads the edge art and allocates a fogged
// grid; always allocates the object grid. Returns 1.
i32 fog_init_grids();
void fog_free_grids();
void fog_load_textures();
void fog_free_textures();

// Byte 0 (side 1) or byte 1 (side 2) of the cell under a point; 1 with fog
// off, without a grid, or outside the map.
u8 fog_visibility_at(i32 x, i32 y);
u8 fog_second_layer_at(i32 x, i32 y);
// As fog_visibility_at in the layered mode, 1 otherwise.
u8 fog_visibility_if_layered(i32 x, i32 y);

// A unit's sight: value 254 marks the cells for side 1, -254 for side 2.
void fog_reveal_circle(i32 x, i32 y, i32 value, i32 radius);
// Once per simulation step: edge art turning and the slow decay.
void fog_update_tick();

// Which of the 3 x 3 cells around a point are seen: bits 1, 3, 4, 5, 7 for
// north, west, centre, east, south. 511 with fog off or no grid.
i32 fog_edge_mask(i32 x, i32 y);

constexpr i32 FOG_DRAW_MAP_VIEW = 1;
constexpr i32 FOG_DRAW_MINIMAP = 2;
// Map view (kind 1): over the screen rectangle the terrain was just drawn
// into. Mini-map (kind 2): over the w x h picture of the whole map at (x, y).
void fog_draw(i32 x, i32 y, i32 w, i32 h, f32 zoom, i32 kind);
