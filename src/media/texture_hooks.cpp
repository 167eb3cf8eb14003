/*
 * Fills the hook table with do-nothing functions, so a drawer can call through it without testing
 * for null.
 */
#include "media/texture_hooks.h"

namespace {

void no_release(i32) {}
i32 no_alpha_texture(const u16*, const u16*, i32, i32, i32) { return 0; }
void no_quad(i32, i32, i32, i32, i32, i32, i32, i32, i32) {}
void no_depth_step() {}
// Returns 0, the id for no texture, without reading the file.
i32 no_sprite_texture(const u8*, i32) { return 0; }
// Serves count, width and height alike.
i32 no_frames(i32) { return 0; }
void no_sprite_frame(i32, i32, i32, i32, i32, i32) {}

}  // namespace

TextureHooks texture_hooks = {
    .release = no_release,
    .create_alpha = no_alpha_texture,
    .emit_quad = no_quad,
    .step_depth_bias = no_depth_step,
    .build_sprite = no_sprite_texture,
    .sprite_frame_count = no_frames,
    .sprite_frame_width = no_frames,
    .sprite_frame_height = no_frames,
    .emit_sprite_frame = no_sprite_frame,
};
