// Placeholder until the texture table lands.
#include "render3d/textures.h"

void tex_release_all() {}
void tex_save_all() {}
void tex_restore_all() {}
