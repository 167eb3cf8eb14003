#include "render3d/model_texture.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "media/shade.h"
#include "media/sprite.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "render3d/textures.h"

namespace {

constexpr i32 PATH_SIZE = 256;

u32 get_u32(const u8* p) {
    return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
           static_cast<u32>(p[3]) << 24;
}
u16 get_u16(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }

// Bounded copy of the path into the record, upper case (the name of the
// texture the hardware path makes, and how the model viewer finds it).
void keep_path(const char* path, char upper[PATH_SIZE], ImageRecord* record) {
    std::snprintf(upper, PATH_SIZE, "%s", path);
    for (char* c = upper; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<u8>(*c)));
    std::snprintf(record->path, sizeof record->path, "%s", upper);
}

bool is_tga(const char* upper) {
    const char* dot = std::strchr(upper, '.');
    return dot && std::strstr(dot + 1, "TGA");
}

void finish(const char* path, Image* image) {
    image->colour_key = 0;
    image->texture_id = 0;
    if (hardware_3d_on) image->texture_id = tex_create(path, image->pixels, image->width, image->height, 0);
}

// The current slot's camouflage, lit by the texture's mask when it has one.
void camouflage(const char* path, Image* image) {
    if (current_cammo_slot < 0 || current_cammo_slot >= CAMMO_SLOTS) return;
    char mask_name[PATH_SIZE];
    plat_companion_name(path, "a.TGA", mask_name, sizeof mask_name);
    Image mask{};
    if (mask_name[0] && img_image_exists(mask_name) && img_load_image(mask_name, &mask))
        mdl_resample_image_128(&mask);  // it must line up with the texture it lights
    mdl_apply_cammo_pattern(image, &mask, &cammo_image_table[current_cammo_slot][0].image,
                            &cammo_image_table[current_cammo_slot][1].image);
    plat_free_ptr(mask.pixels);
}

}  // namespace

void tex_palette_to_rgb555(u8* palette) {
    // Forward in place: colour i is written at byte 2i, read from byte 3i.
    for (i32 i = 0; i < BMP_PALETTE_ENTRIES; ++i) {
        const u8* rgb = palette + i * 3;
        const u16 c = static_cast<u16>((rgb[0] / 8) * 1024 + (rgb[1] / 8) * 32 + rgb[2] / 8);
        std::memcpy(palette + i * 2, &c, sizeof c);
    }
}

u16* tex_decode_model_bmp(const u8* file, u32 size, Image* image) {
    if (!file || !image || size < BMP_FILE_HEADER_SIZE + 40) return nullptr;
    // The pixel offset is read whole, as the format stores it, so pixels
    // that start past the first 64 KiB are still found.
    const u32 data_offset = get_u32(file + 10);
    const u32 header_size = get_u32(file + 14);
    const i32 width = static_cast<i32>(get_u32(file + 18));
    const i32 height = static_cast<i32>(get_u32(file + 22));
    const u16 bits = get_u16(file + 28);
    const u32 compression = get_u32(file + 30);
    u32 colours = get_u32(file + 46);
    // 8-bit rows stored bottom-up without compression, exactly as wide as a texture.
    if (width != MODEL_TEXTURE_WIDTH || height <= 0 || bits != 8 || compression != 0) return nullptr;
    if (colours == 0 || colours > BMP_PALETTE_ENTRIES) colours = BMP_PALETTE_ENTRIES;
    // The palette follows whatever size of header the writer chose.
    const u64 palette_at = static_cast<u64>(BMP_FILE_HEADER_SIZE) + header_size;
    if (header_size < 40 || palette_at + static_cast<u64>(colours) * 4 > size) return nullptr;
    if (static_cast<u64>(data_offset) + static_cast<u64>(MODEL_TEXTURE_WIDTH) * static_cast<u32>(height) > size)
        return nullptr;

    u8 palette[BMP_PALETTE_ENTRIES * 3] = {};
    for (u32 i = 0; i < colours; ++i) {
        const u8* e = file + palette_at + i * 4;  // blue, green, red, unused
        palette[i * 3] = e[2];
        palette[i * 3 + 1] = e[1];
        palette[i * 3 + 2] = e[0];
    }
    tex_palette_to_rgb555(palette);
    u16 colour[BMP_PALETTE_ENTRIES];
    std::memcpy(colour, palette, sizeof colour);

    u16* pixels = static_cast<u16*>(plat_alloc(MODEL_TEXTURE_WIDTH * height * 2));
    for (i32 k = 0; k < height; ++k) {
        const u8* src = file + data_offset + static_cast<u64>(k) * MODEL_TEXTURE_WIDTH;
        u16* dst = pixels + static_cast<i64>(height - 1 - k) * MODEL_TEXTURE_WIDTH;
        for (i32 x = 0; x < MODEL_TEXTURE_WIDTH; ++x) {
            // Index 0 is see-through; a black colour is kept as 1 so it is not.
            const u8 index = src[x];
            dst[x] = index == 0 ? 0 : colour[index] == 0 ? 1 : colour[index];
        }
    }
    *image = Image{};
    image->pixels = pixels;
    image->width = MODEL_TEXTURE_WIDTH;
    image->height = height;
    return pixels;
}

u16* tex_load_model_image(const char* path, ImageRecord* record) {
    if (!path || !record) return nullptr;
    char upper[PATH_SIZE];
    keep_path(path, upper, record);
    Image& image = record->image;
    if (is_tga(upper)) {
        if (!img_image_exists(upper)) return nullptr;
        if (!img_load_image(upper, &image)) return nullptr;
        mdl_resample_image_128(&image);
        image.colour_key = 0;
        image.texture_id = 0;
        camouflage(upper, &image);
        finish(upper, &image);
        return image.pixels;
    }
    const u32 size = plat_data_file_size(upper);
    if (size == 0 || size > 0x7FFFFFFF) return nullptr;
    u8* file = static_cast<u8*>(plat_alloc(static_cast<i32>(size)));
    u16* pixels = nullptr;
    Image decoded{};
    if (plat_read_data_file(upper, file) == size) pixels = tex_decode_model_bmp(file, size, &decoded);
    plat_free_ptr(file);
    if (!pixels) return nullptr;
    decoded.x = image.x;
    decoded.y = image.y;
    image = decoded;
    finish(upper, &image);
    return pixels;
}

u16* mdl_resample_image_128(Image* image) {
    if (!image || image->width == MODEL_TEXTURE_WIDTH) return image ? image->pixels : nullptr;
    const i32 old_width = image->width < 0 ? 0 : image->width;
    const i32 height = image->height < 0 ? 0 : image->height;
    u16* old = image->pixels;
    u16* fresh = height > 0 ? static_cast<u16*>(plat_alloc(height * MODEL_TEXTURE_WIDTH * 2)) : nullptr;
    for (i32 i = 0; old && i < height; ++i) {
        const u16* src = old + static_cast<i64>(i) * old_width;
        u16* dst = fresh + static_cast<i64>(i) * MODEL_TEXTURE_WIDTH;
        if (old_width < MODEL_TEXTURE_WIDTH) {
            std::memcpy(dst, src, static_cast<size_t>(old_width) * 2);  // the rest stays 0
        } else {
            for (i32 j = 0; j < MODEL_TEXTURE_WIDTH; ++j)
                dst[j] = src[static_cast<i32>(static_cast<f32>(old_width) * 0.0078125f * static_cast<f32>(j))];
        }
    }
    plat_free_ptr(old);
    image->pixels = fresh;
    image->width = MODEL_TEXTURE_WIDTH;
    return fresh;
}

void mdl_apply_cammo_pattern(Image* texture, const Image* mask, const Image* pattern, const Image* second) {
    if (!texture || !texture->pixels || !pattern || !pattern->pixels) return;
    img_tile_pattern(texture, mask, pattern, second);
}
