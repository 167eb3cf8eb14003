#include "render3d/textures.h"

TextureRecord texture_table[MAX_TEXTURES] = {};
// stand-in: no record is ever made, so none is found.
i32 r3d_find_texture_by_pixels(const u16*) { return -1; }
void tex_release_all() {}  // stand-in: there are no textures.
void tex_save_all() {}  // stand-in: there are no textures.
void tex_restore_all() {}  // stand-in: there are no textures.

i32 tex_create(const char*, const u16*, i32, i32, i32) { return 0; }  // stand-in: no texture is made.
void tex_release(i32) {}  // stand-in: there are no textures.
i32 tex_create_alpha(const u16*, const u16*, i32, i32, i32) { return 0; }  // stand-in: no texture is made.
