/*
 * Turns frames held in memory into one sprite file: a header with the count and kind, a table of
 * offsets, then the frames. A first pass checks the frames and adds up the size, and the building
 * pass relies on it, so it checks no frame again while it writes. Both passes take frame sizes
 * from the same function, which keeps the offset table in step with the data that follows. Writing
 * to disk goes through a buffer of exactly the measured size.
 */
#include "media/sprite_writer.h"

#include <vector>

#include "media/byte_out.h"
#include "media/sprite.h"
#include "platform/files.h"

namespace {

// The largest i32, so a size that passes also fits the u32 results and offsets.
constexpr u64 MAX_FILE = 0x7FFFFFFF;

bool frame_ok(SpriteFileKind kind, const SpriteFrameSource& f) {
    if (f.width < 1 || f.height < 1) return false;
    if (kind != SPRITE_FILE_PALETTISED) return f.pixels != nullptr;
    return f.indices && f.alpha && f.palette_count >= 0 && f.palette_count <= 0xFFFF &&
           (f.palette || f.palette_count == 0);
}

// Must match byte for byte what img_build_sprite_file writes. A packed frame is measured by
// running the packer without an output.
u64 frame_size(SpriteFileKind kind, const SpriteFrameSource& f) {
    const u64 n = static_cast<u64>(f.width) * static_cast<u64>(f.height);
    switch (kind) {
    case SPRITE_FILE_PACKED: return SPRITE_FRAME_HEADER_SIZE + img_rle_pack(f.pixels, static_cast<i32>(n), nullptr);
    case SPRITE_FILE_PALETTISED: return SPRITE_FRAME_HEADER_SIZE + 2 + 2 * static_cast<u64>(f.palette_count) + 2 * n;
    default: return SPRITE_FRAME_HEADER_SIZE + 2 * n;
    }
}

u64 file_size(SpriteFileKind kind, const SpriteFrameSource* frames, i32 count) {
    if (!frames || count < 1 || static_cast<u32>(count) > SPRITE_FRAME_COUNT_MASK) return 0;
    u64 total = 4 + 4 * static_cast<u64>(count);
    // Stops at the first excess, so the 64-bit sum does not grow on through the remaining frames.
    for (i32 i = 0; i < count && total <= MAX_FILE; ++i) {
        if (!frame_ok(kind, frames[i])) return 0;
        total += frame_size(kind, frames[i]);
    }
    return total <= MAX_FILE ? total : 0;
}

}  // namespace

u32 img_sprite_file_size(SpriteFileKind kind, const SpriteFrameSource* frames, i32 count) {
    return static_cast<u32>(file_size(kind, frames, count));
}

u32 img_build_sprite_file(SpriteFileKind kind, const SpriteFrameSource* frames, i32 count, u8* out, u32 capacity) {
    const u64 total = file_size(kind, frames, count);
    if (total == 0 || !out || total > capacity) return 0;
    u32 header = static_cast<u32>(count);
    if (kind == SPRITE_FILE_PACKED) header |= SPRITE_PACKED;
    if (kind == SPRITE_FILE_PALETTISED) header |= SPRITE_PALETTISED;
    ByteOut o{out, 0};
    o.u32le(header);
    // Data starts right after the table: two plain 2 x 2 frames take 16 bytes each, so their
    // offsets are 12 and 28 and the file ends at 44.
    u64 offset = 4 + 4 * static_cast<u64>(count);
    for (i32 i = 0; i < count; ++i) {
        o.u32le(static_cast<u32>(offset));
        offset += frame_size(kind, frames[i]);
    }
    for (i32 i = 0; i < count; ++i) {
        const SpriteFrameSource& f = frames[i];
        const i32 n = f.width * f.height;
        o.u32le(static_cast<u32>(f.width));
        o.u32le(static_cast<u32>(f.height));
        if (kind == SPRITE_FILE_PACKED) {
            o.size += img_rle_pack(f.pixels, n, out + o.size);
        } else if (kind == SPRITE_FILE_PALETTISED) {
            o.u16le(static_cast<u32>(f.palette_count));
            for (i32 k = 0; k < f.palette_count; ++k) o.u16le(f.palette[k]);
            for (i32 k = 0; k < n; ++k) o.byte(f.indices[k]);
            for (i32 k = 0; k < n; ++k) o.byte(f.alpha[k]);
        } else {
            for (i32 k = 0; k < n; ++k) o.u16le(f.pixels[k]);
        }
    }
    return static_cast<u32>(o.size);
}

i32 img_write_sprite_file(const char* path, SpriteFileKind kind, const SpriteFrameSource* frames, i32 count) {
    const u32 size = img_sprite_file_size(kind, frames, count);
    if (size == 0) return 0;
    std::vector<u8> bytes(size);
    // The size is compared again so that a half-built buffer is never written out.
    if (img_build_sprite_file(kind, frames, count, bytes.data(), size) != size) return 0;
    return plat_write_file(path, bytes.data(), size) == size ? 1 : 0;
}
