// The packed twin of a picture: u16 width, u16 height, then a stream of
// 16-bit words (0xFFFF ends it; bit 15 set: that many literal pixels follow;
// else one pixel follows, repeated that many times).
#include "media/byte_out.h"
#include "media/image.h"
#include "media/image_file.h"
#include "platform/memory.h"

namespace {

u16 word_at(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }

// 0xFFFF ends a stream, so a literal run stops one short of the longest count.
constexpr i32 MAX_LITERAL = 0x7FFE;
constexpr i32 MAX_REPEAT = 0x7FFF;


}  // namespace

i32 img_rle_unpack(const u8* stream, u32 stream_size, u16* pixels, i32 pixel_count) {
    if (!stream || pixel_count <= 0) return 0;
    i32 done = 0;
    u32 at = 0;
    // Counts and lengths come from the file: every run is cut to the picture
    // and to the words actually present.
    while (done < pixel_count && stream_size - at >= 2) {
        const u16 w = word_at(stream + at);
        at += 2;
        if (w == 0xFFFF) break;
        if (w & 0x8000) {
            i32 n = w & 0x7FFF;
            while (n > 0 && done < pixel_count && stream_size - at >= 2) {
                if (pixels) pixels[done] = word_at(stream + at);
                at += 2;
                ++done;
                --n;
            }
        } else {
            if (stream_size - at < 2) break;
            done = static_cast<i32>(img_put_run(pixels, done, w, pixel_count, word_at(stream + at)));
            at += 2;
        }
    }
    return done;
}

u32 img_rle_pack(const u16* pixels, i32 count, u8* out) {
    ByteOut o{out, 0};
    i32 i = 0;
    while (pixels && i < count) {
        i32 run = 1;
        while (i + run < count && run < MAX_REPEAT && pixels[i + run] == pixels[i]) ++run;
        if (run >= 2) {
            o.u16le(static_cast<u32>(run));
            o.u16le(pixels[i]);
            i += run;
            continue;
        }
        // Literals up to the next pair of equal pixels.
        i32 n = 1;
        while (i + n < count && n < MAX_LITERAL && !(i + n + 1 < count && pixels[i + n] == pixels[i + n + 1])) ++n;
        o.u16le(0x8000u | static_cast<u32>(n));
        for (i32 k = 0; k < n; ++k) o.u16le(pixels[i + k]);
        i += n;
    }
    o.u16le(0xFFFF);
    return static_cast<u32>(o.size);
}

u32 img_pack_tgc(const u16* pixels, i32 width, i32 height, u8* out) {
    if (!pixels || width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF) return 0;
    const i64 count = static_cast<i64>(width) * height;
    if (count > IMG_MAX_PIXELS) return 0;
    ByteOut o{out, 0};
    o.u16le(static_cast<u32>(width));
    o.u16le(static_cast<u32>(height));
    return static_cast<u32>(o.size) + img_rle_pack(pixels, static_cast<i32>(count), out ? out + o.size : nullptr);
}

u16* img_unpack_tgc(u8* blob, u32 blob_size, Image* image) {
    u16* pixels = nullptr;
    if (blob && blob_size >= 4) {
        const i32 width = word_at(blob);
        const i32 height = word_at(blob + 2);
        const i64 count = static_cast<i64>(width) * height;
        // The stream is walked once without writing so that a picture its data
        // cannot fill is rejected before its block is allocated.
        if (count > 0 && count <= IMG_MAX_PIXELS &&
            img_rle_unpack(blob + 4, blob_size - 4, nullptr, static_cast<i32>(count)) == count) {
            pixels = static_cast<u16*>(plat_alloc(static_cast<i32>(count * 2)));
            img_rle_unpack(blob + 4, blob_size - 4, pixels, static_cast<i32>(count));
            img_fill_loaded(image, pixels, width, height);
        }
    }
    void* b = blob;
    plat_free(&b);
    return pixels;
}
