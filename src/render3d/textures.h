#pragma once
// Textures of the 3D renderer.
#include "host/types.h"

// Releases every texture id with its saved copy (shutdown).
void tex_release_all();
// Around a display mode change: every live texture's pixels to memory, and
// the textures made again from them.
void tex_save_all();
void tex_restore_all();
