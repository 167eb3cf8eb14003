#include "tools/collision_editor.h"

// stand-in: the editor closes at once.
void ed_run_collision_mask_editor() {}
// stand-in: nothing is read.
void ed_build_sector_mask(i32, u8*) {}
// stand-in: nothing is stored.
void ed_store_sector_mask(i32, const u8*) {}
