#include "tools/sector_images.h"

i32 ed_global_tile_replace = 0;

// stand-in: no picture is read.
i32 ed_generate_map_from_image(const char*) { return -1; }
// stand-in: no picture is read.
i32 ed_generate_clip_layer_from_image(const char*, i32) { return -1; }
// stand-in: the overlay stays.
void ed_replace_overlay_image(const char*, i32) {}
// stand-in: nothing is written.
void ed_save_sector_tga() {}
// stand-in: nothing is written.
void ed_save_all_sectors_tga() {}
// stand-in: nothing is read.
void ed_open_all_sectors_tga() {}
