// Placeholder until the model table and its file readers are written: no
// model ever loads, so definitions that name one get a handle naming none.
#include "render3d/model.h"

i32 mdl_load(const char* file, f32 scale, i32 level, i32 model) {
    (void)file;
    (void)scale;
    (void)level;
    (void)model;
    return -1;
}

void mdl_free(i32 handle) { (void)handle; }
