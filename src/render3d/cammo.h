#pragma once
// Camouflage image pairs of the cammo slots, named by the mission file. The
// pairs themselves (cammo_image_table) and the current slot live with the
// sprites, which tint by them too.
#include "host/types.h"

constexpr i32 CAMMO_NAME_SIZE = 256;
// First and second image name of each slot.
extern char cammo_names[4][2][CAMMO_NAME_SIZE];

// Stores the two image names of slot 0..3; other slots are ignored, and so
// is a pair with a name too long for its buffer (with a message).
void tex_set_cammo_names(const char* image1, const char* image2, i32 slot);
// Frees the slot's image pair and loads each again from its name when that
// image exists.
void tex_reload_cammo_texture(i32 slot);
// The same for every slot.
void tex_reload_cammo_textures();
