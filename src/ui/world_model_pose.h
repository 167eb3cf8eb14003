#pragma once
// The pose of an animated model in the world: before an object drawn from a
// model with animation frames goes up, the model's one mesh is set to the
// frame the object's action sequence stands at.
#include "host/types.h"
#include "map/res_graphics.h"

// Poses model `model` for the object of `row` (graphics: its definition's
// sequences and frame tables). Does nothing for a definition without
// animation frames; leaves the mesh alone when it already shows the pose.
void view_update_model_pose(i32 row, i32 model, const DefGraphics& graphics);
