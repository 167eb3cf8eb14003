#pragma once
// With hardware 3D on, the cursor, sprites and alpha art go to the renderer's
// textures and triangle batch instead of the frame buffer. The renderer sits
// above media, so the shell points these at it at start-up; until then they
// make no textures and batch nothing, and every drawer takes its software path.
#include "host/types.h"

struct TextureHooks {
    // Releases one texture; ids below 1 are ignored.
    void (*release)(i32 texture_id);
    // A texture coloured by the first image and see-through by the brightness
    // of the second; 0 when it cannot be made.
    i32 (*create_alpha)(const u16* colour, const u16* alpha, i32 width, i32 height, i32 flags);
    // Appends a screen-aligned quad at (x, y, w, h) showing the texels from
    // corner (tu0, tv0) to corner (tu1, tv1); a whole picture is (0, 0, w, h).
    void (*emit_quad)(i32 texture_id, i32 x, i32 y, i32 w, i32 h, i32 tu0, i32 tv0, i32 tu1, i32 tv1);
    // Moves the depth of the next quad one step nearer.
    void (*step_depth_bias)();
    // The frames of a sprite file as one texture record, and what it holds.
    i32 (*build_sprite)(const u8* sprite_file, i32 mode);
    i32 (*sprite_frame_count)(i32 texture_id);
    i32 (*sprite_frame_width)(i32 texture_id);
    i32 (*sprite_frame_height)(i32 texture_id);
    void (*emit_sprite_frame)(i32 texture_id, i32 x, i32 y, i32 w, i32 h, i32 frame);
};
extern TextureHooks texture_hooks;
