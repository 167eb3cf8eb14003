#include "render3d/cammo.h"

// Placeholder until the renderer's camouflage textures are written: the
// names are accepted and nothing is loaded.

void tex_set_cammo_names(const char* image1, const char* image2, i32 slot) {
    (void)image1;
    (void)image2;
    (void)slot;
}

void tex_reload_cammo_texture(i32 slot) { (void)slot; }
