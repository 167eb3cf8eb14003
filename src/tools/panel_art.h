#pragma once
// The attribute panels' picture, held in the program as a packed TGC blob.
// panel_art_tgc.cpp is written by tools/art/panel_art_gen.cpp (target
// panel_art_gen): change the drawing there and run it again, never the bytes.
#include "host/types.h"

extern const u8 ED_PANEL_ART_TGC[];
extern const u32 ED_PANEL_ART_TGC_SIZE;
