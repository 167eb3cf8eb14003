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

// The pieces the keys above are made of.
// Writes the sector as drawn in the sector view to a 320 x 320 TGA; 1 when
// the whole file was written.
i32 ed_write_sector_tga(i32 sector, const char* path);
// The base name of the numbered sector files: the path without its file
// name's extension and, with drop_number, without the four digits before
// it. 0 (out empty) when there are no such digits or out is too small.
i32 ed_numbered_sector_base(const char* path, i32 drop_number, char* out, i32 out_size);
// The clip layer's rule for one 320 x 320 block of the picture (whose rows
// are picture_width pixels) at (x0, y0): a pixel equal to `clear` leaves the
// mask byte unmasked, any other pixel masks it.
void ed_apply_clip_picture(const u16* picture, i32 picture_width, i32 x0, i32 y0, u16 clear, u8* mask);
