#pragma once
// The map editor's bridge to paint programs: 16-bit TGA pictures become
// sectors, whole maps, the clip layer or overlays, and sectors are exported
// as numbered TGA files and read back.
#include "host/types.h"

// A sector reload writes into the tiles the sector already uses.
extern i32 ed_global_tile_replace;
i32 ed_generate_map_from_image(const char* path);
i32 ed_generate_clip_layer_from_image(const char* path, i32 sector);
void ed_replace_overlay_image(const char* path, i32 overlay);
void ed_save_sector_tga();
void ed_save_all_sectors_tga();
void ed_open_all_sectors_tga();
