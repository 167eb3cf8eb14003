// Placeholder until the texture table lands.
#include "render3d/textures.h"

void tex_release_all() {}
void tex_save_all() {}
void tex_restore_all() {}

void tex_release(i32) {}
i32 tex_create_alpha(const u16*, const u16*, i32, i32, i32) { return 0; }
i32 tex_build_sprite_textures(const u8*, i32) { return 0; }
i32 tex_sprite_frame_count(i32) { return 0; }
i32 tex_sprite_frame_width(i32) { return 0; }
i32 tex_sprite_frame_height(i32) { return 0; }
void tex_emit_sprite_frame(i32, i32, i32, i32, i32, i32) {}
