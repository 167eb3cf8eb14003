#pragma once
// Textures of the 3D renderer.
#include "host/types.h"

// Releases every texture id with its saved copy (shutdown).
void tex_release_all();
