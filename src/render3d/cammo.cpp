#include "render3d/cammo.h"

// stand-in: the names are accepted and nothing is loaded.
void tex_set_cammo_names(const char*, const char*, i32) {}

void tex_reload_cammo_texture(i32) {}  // stand-in: nothing is loaded.
