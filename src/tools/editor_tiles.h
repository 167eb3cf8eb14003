#pragma once
// The map editor's operations on tiles, sectors and the cell map: drawing
// them into the editor's views, the tile brush, the map block copy, marks and
// links, deletions with renumbering, the crop and the height map.
#include "host/types.h"

// Drawing into the current draw target.
void ed_draw_tile(i32 tile, i32 x, i32 y);
void ed_draw_tile_tinted(i32 tile, i32 x, i32 y);
void ed_draw_sector(i32 sector, i32 x, i32 y);
void ed_draw_overlay_object(i32 overlay, i32 x, i32 y, i32 w, i32 h);
void ed_tint_rect(i32 x, i32 y, i32 w, i32 h);

// Deletions and counts; each keeps every reference to a later entry in step.
void ed_remove_sector(i32 sector);
void ed_remove_tile_references(i32 tile);
void ed_delete_tile(i32 tile);
void ed_delete_unused_tiles();
void ed_delete_unused_sectors();
i32 ed_count_sector_uses();
void ed_delete_overlay();
i32 ed_next_free_association();
void ed_associate_marked_tiles();
i32 ed_tile_at_map_point(i32 x, i32 y);

// The tile brush: F2, Tab with the right button in the sector view, drawn and
// stamped (F3) in the sector view and in the map view, Alt+F2.
void ed_build_tile_brush();
// The pick runs once a pass: it starts on Tab with the right button in the
// sector view and ends on the first pass without Tab (the sector view's
// brush drawing ends it too).
void ed_pick_tile_brush();
void ed_draw_tile_brush();
void ed_draw_tile_brush_in_map();
void ed_brush_to_new_sector();
i32 ed_brush_active();
void ed_stamp_map_tile(i32 tile, i32 column, i32 row, i32 final);
// The map block copy, one pass in the map view.
void ed_copy_paste_map_block();

// The brush: 10 x 10 tile numbers laid out as a sector, ED_BRUSH_EMPTY where
// it holds nothing; a count of 0 is no brush.
constexpr u16 ED_BRUSH_EMPTY = 0xFFFF;
extern u16 ed_tile_brush[100];
extern i32 ed_tile_brush_count;
// What the mouse does to the brush, cell by cell: picking the current
// sector's cell (column, row), ending the pick (the block moves to the
// brush's middle), and stamping the brush with its cell (5, 5) on the sector
// cell (column, row).
void ed_brush_pick_cell(i32 column, i32 row);
void ed_brush_finish_pick();
void ed_stamp_brush_in_sector(i32 column, i32 row);
// The block copy's two halves in world units: reading the rectangle's tiles
// into the held block, and stamping the block centred on a point.
void ed_copy_map_block(i32 x0, i32 y0, i32 x1, i32 y1);
void ed_paste_map_block(i32 x, i32 y);
i32 ed_map_block_held();

// Marks and links: Y (the remembered sector, -1 none), Ctrl+Y, Alt+Y; Alt+C, Shift+C; Shift / Alt with the
// right button in the sector view.
extern i32 ed_remembered_sector;
void ed_remember_sector();
void ed_link_tiles_from_remembered();
void ed_clear_tile_links();
void ed_clear_all_marks();
void ed_mark_sector_tiles();
void ed_mark_tile_under_mouse();
void ed_set_next_tile_under_mouse();

// Crop (F with the right button, Ctrl+C) and the map view's red lines.
extern i32 ed_crop_lines[4];  // left, right, top, bottom in world units
void ed_set_crop_lines(i32 x, i32 y);
void ed_crop_map();
void ed_draw_crop_rectangle();
void ed_draw_map_line(i32 x0, i32 y0, i32 x1, i32 y1);

// Height mode (Ctrl+M): one pass of the map view's clicks.
void ed_height_mode_input();
void ed_change_height(i32 column, i32 row, i32 step);
