#pragma once
// Shared by the picture decoders only.
#include "media/image.h"

// Largest picture a decoder accepts: its pixel block must fit one tracked block.
constexpr i64 IMG_MAX_PIXELS = 0x7FFFFFFF / 2;

// Writes a run of n copies of p after the done pixels (out may be null to
// count only), cut at cap; returns the new count.
inline i64 img_put_run(u16* out, i64 done, i64 n, i64 cap, u16 p) {
    const i64 take = n < cap - done ? n : cap - done;
    if (out)
        for (i64 k = 0; k < take; ++k) out[done + k] = p;
    return done + take;
}

// Fills a loaded image: pixels, size, key = first pixel, no texture.
void img_fill_loaded(Image* image, u16* pixels, i32 width, i32 height);

// The fields of an 18-byte TGA header we use.
struct TgaHeader {
    i32 image_type;
    i32 width;
    i32 height;
    i32 bits;
    i32 top_down;     // descriptor bit 5
    u32 data_offset;  // after the header, the image ID and any colour map
};
// 0 when the bytes are too few to hold the header and the fields it skips.
i32 img_read_tga_header(const u8* file, u32 file_size, TgaHeader* header);

// Decodes a TGA file held in memory for the loader. Sets *not_type_2 for a
// 16-bit file that is not uncompressed, which the loader treats as fatal.
u16* img_decode_tga(const u8* file, u32 file_size, i32* width, i32* height, i32* not_type_2);
