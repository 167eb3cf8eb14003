#pragma once
// Camouflage image pairs of the cammo slots, named by the mission file.
#include "host/types.h"

// Stores the two image names of slot 0..3.
void tex_set_cammo_names(const char* image1, const char* image2, i32 slot);
// Loads the slot's image pair again from its names.
void tex_reload_cammo_texture(i32 slot);
