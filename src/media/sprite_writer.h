#pragma once
// Writes sprite files (see media/sprite.h for the layout). The game itself
// only reads them: tests and the demo generator write them.
#include "host/types.h"
#include "media/image.h"  // img_rle_pack, the stream of packed frames

enum SpriteFileKind : i32 {
    SPRITE_FILE_PLAIN = 0,
    SPRITE_FILE_PACKED = 1,      // run-length streams
    SPRITE_FILE_PALETTISED = 2,  // palette, indices and alpha ("S16" companions)
};

struct SpriteFrameSource {
    i32 width;
    i32 height;
    const u16* pixels;   // plain and packed files: width x height 5:5:5 pixels
    const u16* palette;  // palettised files: palette_count colours,
    i32 palette_count;   // width x height indices and as many alpha values (0..31)
    const u8* indices;
    const u8* alpha;
};

// Bytes the file takes; 0 when the frames cannot make one (none, an empty
// frame, a palette past 65535 colours, or more than 2 GiB).
u32 img_sprite_file_size(SpriteFileKind kind, const SpriteFrameSource* frames, i32 count);
// Lays the file out in out; returns the bytes written, 0 when the frames
// cannot make one or capacity is too small.
u32 img_build_sprite_file(SpriteFileKind kind, const SpriteFrameSource* frames, i32 count, u8* out, u32 capacity);
// Writes the file by name; 1 on success.
i32 img_write_sprite_file(const char* path, SpriteFileKind kind, const SpriteFrameSource* frames, i32 count);
