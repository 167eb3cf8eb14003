#pragma once
// The model table: loaded 3D models, named in graphic words by their index.
#include "host/types.h"

// Loads a model by base name and returns its index, -1 when no model file
// exists; with a model index, loads detail level 0..2 into that model.
i32 mdl_load(const char* file, f32 scale, i32 level, i32 model);
// Releases one model; indices that name no model are ignored.
void mdl_free(i32 handle);
