#pragma once
// Textures of the 3D renderer.
#include "host/gl3d.h"
#include "host/types.h"

constexpr i32 MAX_TEXTURES = 2048;
constexpr i32 MAX_TEXTURE_TILES = 64;  // a sprite atlas of more pages is not made

// One texture page (or, for a sprite file, the first of its tile pages).
// Texture id = index + 1; 0 means none. Free when it has neither a page nor
// a saved copy.
struct TextureRecord {
    const u16* source_pixels;  // the caller's image (not owned)
    i32 image_width, image_height;
    i32 page_width, page_height;  // texel coordinates become 0..1 with these
    f32 sprite_scale_x, sprite_scale_y;  // sprite-file textures only
    i32 frame_width, frame_height, frame_count;
    i32 alpha_format;  // 1: a 4:4:4:4 page
    i32 tile_columns, tile_rows;
    i32 tiles[MAX_TEXTURE_TILES];  // indices of the tile pages, the first the record's own
    u32 page;  // the device's page; 0 = none
    u16* saved_pixels;  // page_width x page_height, only across a display change
};
extern TextureRecord texture_table[MAX_TEXTURES];

// Index (id - 1) of the last record made from these pixels, or -1.
i32 r3d_find_texture_by_pixels(const u16* pixels);
// Bytes of all live pages (the debug status line).
i32 tex_total_bytes();

// Releases every texture id with its saved copy (shutdown).
void tex_release_all();
// As tex_release and tex_release_all, but the saved copies stay.
void tex_release_surfaces(i32 texture_id);
void tex_release_all_surfaces();
// Around a display mode change: every live texture's pixels to memory, and
// the textures made again from them. A save already pending is not repeated.
void tex_save_all();
void tex_restore_all();
extern i32 tex_save_pending;
// A tracked copy of the record's page (page width x height texels), or null.
u16* tex_save_pixels(i32 index);
// Makes the record's page again from its saved copy.
void tex_restore(i32 index);

// The device's pages as the table uses them: the 3D device's own, or a
// stand-in of a test's that keeps them in memory.
struct TexturePageOps {
    u32 (*create)(Gl3dPageFormat format, i32 width, i32 height, const u16* texels);
    void (*update)(u32 page, const u16* texels);
    void (*release)(u32 page);
    bool (*read)(u32 page, u16* texels);
};
extern TexturePageOps texture_page_ops;

// --- What the cursor and the sprite files use (through media's texture
// hooks); without a 3D device these do nothing and every drawer takes its
// software path. ---

// A texture made from a 16-bit image under the given name (named only in the
// failure message); its id, 0 when none can be made. A positive id fills
// that texture's page again in place.
i32 tex_create(const char* name, const u16* pixels, i32 width, i32 height, i32 id);
// Releases one texture; ids below 1 are ignored.
void tex_release(i32 texture_id);
// A texture coloured by the first image and see-through by the brightness of
// the second; 0 when it cannot be made. A positive id as tex_create.
i32 tex_create_alpha(const u16* colour, const u16* alpha, i32 width, i32 height, i32 id);

// The frames of a sprite file as one texture record, and what it holds.
i32 tex_build_sprite_textures(const u8* sprite_file, i32 mode);
i32 tex_sprite_frame_count(i32 texture_id);
i32 tex_sprite_frame_width(i32 texture_id);
i32 tex_sprite_frame_height(i32 texture_id);
void tex_emit_sprite_frame(i32 texture_id, i32 x, i32 y, i32 w, i32 h, i32 frame);
