#include "tools/editor_tiles.h"

i32 ed_crop_lines[4] = {};

// stand-in: nothing is drawn.
void ed_draw_tile(i32, i32, i32) {}
// stand-in: nothing is drawn.
void ed_draw_tile_tinted(i32, i32, i32) {}
// stand-in: nothing is drawn.
void ed_draw_sector(i32, i32, i32) {}
// stand-in: nothing is drawn.
void ed_draw_overlay_object(i32, i32, i32, i32, i32) {}
// stand-in: nothing is drawn.
void ed_tint_rect(i32, i32, i32, i32) {}
// stand-in: the tables stay as they are.
void ed_remove_sector(i32) {}
// stand-in: the tables stay as they are.
void ed_remove_tile_references(i32) {}
// stand-in: the tables stay as they are.
void ed_delete_tile(i32) {}
// stand-in: the tables stay as they are.
void ed_delete_unused_tiles() {}
// stand-in: the tables stay as they are.
void ed_delete_unused_sectors() {}
// stand-in: no use is counted.
i32 ed_count_sector_uses() { return 0; }
// stand-in: the tables stay as they are.
void ed_delete_overlay() {}
// stand-in: no association is free.
i32 ed_next_free_association() { return 0; }
// stand-in: the tiles stay as they are.
void ed_associate_marked_tiles() {}
// stand-in: the blank tile everywhere.
i32 ed_tile_at_map_point(i32, i32) { return 0; }
// stand-in: there is no brush.
void ed_build_tile_brush() {}
// stand-in: there is no brush.
void ed_pick_tile_brush() {}
// stand-in: there is no brush.
void ed_draw_tile_brush() {}
// stand-in: there is no brush.
void ed_draw_tile_brush_in_map() {}
// stand-in: there is no brush.
void ed_brush_to_new_sector() {}
// stand-in: there is no brush.
i32 ed_brush_active() { return 0; }
// stand-in: the map stays as it is.
void ed_stamp_map_tile(i32, i32, i32, i32) {}
// stand-in: there is no block copy.
void ed_copy_paste_map_block() {}
// stand-in: nothing is remembered.
void ed_remember_sector() {}
// stand-in: the tiles stay as they are.
void ed_link_tiles_from_remembered() {}
// stand-in: the tiles stay as they are.
void ed_clear_tile_links() {}
// stand-in: the tiles stay as they are.
void ed_clear_all_marks() {}
// stand-in: the tiles stay as they are.
void ed_mark_sector_tiles() {}
// stand-in: the tiles stay as they are.
void ed_mark_tile_under_mouse() {}
// stand-in: the tiles stay as they are.
void ed_set_next_tile_under_mouse() {}
// stand-in: the lines stay.
void ed_set_crop_lines(i32, i32) {}
// stand-in: the map stays as it is.
void ed_crop_map() {}
// stand-in: nothing is drawn.
void ed_draw_crop_rectangle() {}
// stand-in: nothing is drawn.
void ed_draw_map_line(i32, i32, i32, i32) {}
// stand-in: heights stay.
void ed_height_mode_input() {}
// stand-in: heights stay.
void ed_change_height(i32, i32, i32) {}
