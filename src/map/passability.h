#pragma once
// The passability grid the path finder reads.
#include "host/types.h"

// Rebuilds the grid over a world rectangle after a building came or went.
void path_rebuild_rect(i32 x0, i32 y0, i32 x1, i32 y1);
