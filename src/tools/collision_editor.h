#pragma once
// The collision-mask editor: terrain classes and clip bits of a sector
// painted as one 320 x 320 picture and stored back into its 100 tiles.
#include "host/types.h"

constexpr i32 ED_MASK_SIDE = 320;
constexpr i32 ED_MASK_BYTES = ED_MASK_SIDE * ED_MASK_SIDE;
constexpr u8 ED_MASK_CLIP_BIT = 0x10;  // bits 0..3 the class

// Runs on the map editor's current sector until Escape is confirmed.
void ed_run_collision_mask_editor();
// The sector's classes and clip bits into `overlay` (ED_MASK_BYTES), and back
// into its tiles.
void ed_build_sector_mask(i32 sector, u8* overlay);
void ed_store_sector_mask(i32 sector, const u8* overlay);
