#pragma once
// Action sequences of models and the object grid.
#include "host/types.h"

// Starts action sequence n of the object; its length in steps.
i32 obj_start_sequence(i32 row, i32 n);
// Clears the object grid and puts every live object back into it.
void obj_grid_rebuild();
