// TGA pictures: 16-bit uncompressed and 24-bit uncompressed or run-length
// files in, 16-bit top-down files out.
#include <cstring>

#include "media/image.h"
#include "media/image_file.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace {

constexpr i32 TGA_TRUE_COLOUR = 2;
constexpr i32 TGA_TRUE_COLOUR_RLE = 10;

u16 word_at(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }

void put_word(u8* p, u32 v) {
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
}

i64 pixel_count(const TgaHeader& h) { return static_cast<i64>(h.width) * h.height; }

// Files store rows bottom to top unless the descriptor says otherwise; the
// decoders write stored order and turn the rows over afterwards.
void flip_rows(u16* pixels, i32 width, i32 height) {
    for (i32 top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        u16* a = pixels + static_cast<i64>(top) * width;
        u16* b = pixels + static_cast<i64>(bottom) * width;
        for (i32 i = 0; i < width; ++i) {
            const u16 t = a[i];
            a[i] = b[i];
            b[i] = t;
        }
    }
}

u16 bgr_pixel(const u8* p) { return img_pixel_from_rgb8(p[2], p[1], p[0]); }

// Walks the run-length packets of a 24-bit file; with out null it only counts
// the pixels the data holds (at most count). Runs are cut to the picture.
i64 walk_rle24(const u8* data, u32 size, u16* out, i64 count) {
    i64 done = 0;
    u32 at = 0;
    while (done < count && at < size) {
        const u8 head = data[at++];
        const i64 n = (head & 0x7F) + 1;
        if (head & 0x80) {
            if (size - at < 3) break;
            done = img_put_run(out, done, n, count, bgr_pixel(data + at));
            at += 3;
        } else {
            for (i64 k = 0; k < n && done < count && size - at >= 3; ++k, at += 3) {
                if (out) out[done] = bgr_pixel(data + at);
                ++done;
            }
        }
    }
    return done;
}

// Checks the picture against the bytes present (raw data of bytes_per_pixel)
// and allocates its block; null when the file cannot fill it.
u16* alloc_for_raw(const TgaHeader& h, u32 file_size, i32 bytes_per_pixel) {
    const i64 count = pixel_count(h);
    if (count <= 0 || count > IMG_MAX_PIXELS) return nullptr;
    if (static_cast<i64>(file_size) - h.data_offset < count * bytes_per_pixel) return nullptr;
    return static_cast<u16*>(plat_alloc(static_cast<i32>(count * 2)));
}

u16* decode_tga16(const u8* file, u32 file_size, const TgaHeader& h) {
    u16* pixels = alloc_for_raw(h, file_size, 2);
    if (!pixels) return nullptr;
    const u8* src = file + h.data_offset;
    const i64 count = pixel_count(h);
    for (i64 i = 0; i < count; ++i) pixels[i] = word_at(src + i * 2);
    if (!h.top_down) flip_rows(pixels, h.width, h.height);
    return pixels;
}

}  // namespace

i32 img_read_tga_header(const u8* file, u32 file_size, TgaHeader* header) {
    if (!file || file_size < TGA_HEADER_SIZE) return 0;
    TgaHeader h{};
    h.image_type = file[2];
    h.width = word_at(file + 12);
    h.height = word_at(file + 14);
    h.bits = file[16];
    h.top_down = (file[17] & 0x20) != 0;
    // Outside tools often write an image ID and may carry a colour map even in a
    // true-colour file: the pixels start after both.
    u32 offset = TGA_HEADER_SIZE + file[0];
    if (file[1] == 1) offset += static_cast<u32>(word_at(file + 5)) * ((file[7] + 7) / 8);
    if (offset > file_size) return 0;
    h.data_offset = offset;
    *header = h;
    return 1;
}

u16* img_convert_tga24(const u8* file, u32 file_size, i32 width, i32 height) {
    TgaHeader h;
    if (!img_read_tga_header(file, file_size, &h) || h.bits != 24) return nullptr;
    h.width = width;
    h.height = height;
    const u8* data = file + h.data_offset;
    const u32 data_size = file_size - h.data_offset;
    const i64 count = pixel_count(h);
    u16* pixels = nullptr;
    if (h.image_type == TGA_TRUE_COLOUR) {
        pixels = alloc_for_raw(h, file_size, 3);
        if (!pixels) return nullptr;
        for (i64 i = 0; i < count; ++i) pixels[i] = bgr_pixel(data + i * 3);
    } else if (h.image_type == TGA_TRUE_COLOUR_RLE) {
        // Counted first so that a picture its packets cannot fill is rejected
        // before its block is allocated.
        if (count <= 0 || count > IMG_MAX_PIXELS || walk_rle24(data, data_size, nullptr, count) != count)
            return nullptr;
        pixels = static_cast<u16*>(plat_alloc(static_cast<i32>(count * 2)));
        walk_rle24(data, data_size, pixels, count);
    } else {
        return nullptr;
    }
    if (!h.top_down) flip_rows(pixels, width, height);
    return pixels;
}

u16* img_load_image_from_memory(const u8* file, u32 file_size, Image* image) {
    TgaHeader h;
    if (!img_read_tga_header(file, file_size, &h) || h.bits != 16 || h.image_type != TGA_TRUE_COLOUR)
        return nullptr;
    u16* pixels = decode_tga16(file, file_size, h);
    if (!pixels) return nullptr;
    if (image) {
        img_fill_loaded(image, pixels, h.width, h.height);
        image->colour_key = word_at(file + h.data_offset);
        const i64 count = pixel_count(h);
        for (i64 i = 0; i < count; ++i)
            if (pixels[i] == 0x781E) {
                image->colour_key = 0x781E;
                break;
            }
    }
    return pixels;
}

u16* img_decode_tga(const u8* file, u32 file_size, i32* width, i32* height, i32* not_type_2) {
    *not_type_2 = 0;
    TgaHeader h;
    if (!img_read_tga_header(file, file_size, &h)) return nullptr;
    *width = h.width;
    *height = h.height;
    if (h.bits == 16) {
        if (h.image_type != TGA_TRUE_COLOUR) {
            *not_type_2 = 1;
            return nullptr;
        }
        return decode_tga16(file, file_size, h);
    }
    if (h.bits == 24) return img_convert_tga24(file, file_size, h.width, h.height);
    return nullptr;
}

void img_tga_header(u8 out[TGA_HEADER_SIZE], i32 width, i32 height) {
    std::memset(out, 0, TGA_HEADER_SIZE);
    out[2] = TGA_TRUE_COLOUR;
    put_word(out + 12, static_cast<u32>(width));
    put_word(out + 14, static_cast<u32>(height));
    out[16] = 16;
    out[17] = 0x20;
}

i32 img_write_tga(const char* path, const u16* pixels, i32 width, i32 height) {
    if (!pixels || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return 0;
    const i64 count = static_cast<i64>(width) * height;
    const i64 size = TGA_HEADER_SIZE + count * 2;
    if (size > 0x7FFFFFFF) return 0;
    u8* file = static_cast<u8*>(plat_alloc(static_cast<i32>(size)));
    img_tga_header(file, width, height);
    for (i64 i = 0; i < count; ++i) put_word(file + TGA_HEADER_SIZE + i * 2, pixels[i]);
    const u32 written = plat_write_file(path, file, static_cast<u32>(size));
    plat_free_ptr(file);
    return written == static_cast<u32>(size);
}
