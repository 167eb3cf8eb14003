// Loading pictures by name, and alpha images.
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "media/image.h"
#include "media/image_file.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/startup.h"

namespace {

constexpr i32 NAME_LIMIT = 250;
constexpr i32 NAME_BUFFER = 260;

// Reads a whole data file into a new tracked block; null when it cannot be
// read completely.
u8* read_whole(const char* path, u32 size) {
    if (size == 0 || size > 0x7FFFFFFF) return nullptr;
    u8* data = static_cast<u8*>(plat_alloc(static_cast<i32>(size)));
    if (plat_read_data_file(path, data) != size) plat_free_ptr(data);
    return data;
}

// Decoded pictures by the name they were read from, with the bytes they came
// from (see img_keep_decoded_pictures).
struct KeptPicture {
    std::vector<u8> bytes;
    std::vector<u16> pixels;
    i32 width = 0, height = 0;
};
bool keeping_pictures = false;
std::unordered_map<std::string, KeptPicture> kept_pictures;
size_t kept_picture_bytes = 0;
// Names from outside can reach any file: past this much, what was kept goes.
constexpr size_t KEPT_PICTURE_BYTES_MAX = 96u << 20;

// The kept picture of this name when it came from exactly these bytes.
const KeptPicture* kept_picture(const char* name, const u8* file, u32 size) {
    if (!keeping_pictures) return nullptr;
    const auto it = kept_pictures.find(name);
    if (it == kept_pictures.end()) return nullptr;
    const KeptPicture& k = it->second;
    return k.bytes.size() == size && std::memcmp(k.bytes.data(), file, size) == 0 ? &k : nullptr;
}

// The same for a data file whose bytes the file layer keeps: they are
// compared where they lie, without reading a copy first.
const KeptPicture* kept_picture_unread(const char* name, u32 size) {
    if (!keeping_pictures) return nullptr;
    u32 kept_size = 0;
    const u8* bytes = plat_kept_data_file(name, &kept_size);
    return bytes && kept_size == size ? kept_picture(name, bytes, size) : nullptr;
}

// Loads the picture from its kept pixels as a decode of the same bytes would.
u16* load_kept(const KeptPicture& k, Image* image) {
    u16* pixels = static_cast<u16*>(plat_alloc_copy(k.pixels.data(), static_cast<i32>(k.pixels.size() * 2)));
    img_fill_loaded(image, pixels, k.width, k.height);
    ++img_kept_picture_uses;
    return pixels;
}

void keep_picture(const char* name, const u8* file, u32 size, const u16* pixels, i32 width, i32 height) {
    if (!keeping_pictures || !pixels) return;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    const size_t bytes = size + count * 2;
    if (bytes > KEPT_PICTURE_BYTES_MAX) return;
    const auto old = kept_pictures.find(name);
    if (old != kept_pictures.end()) {
        kept_picture_bytes -= old->second.bytes.size() + old->second.pixels.size() * 2;
        kept_pictures.erase(old);
    }
    if (kept_picture_bytes + bytes > KEPT_PICTURE_BYTES_MAX) {
        kept_pictures.clear();
        kept_picture_bytes = 0;
    }
    KeptPicture& k = kept_pictures[name];
    k.bytes.assign(file, file + size);
    k.pixels.assign(pixels, pixels + count);
    k.width = width;
    k.height = height;
    kept_picture_bytes += bytes;
}

}  // namespace

i32 img_kept_picture_uses = 0;

void img_keep_decoded_pictures(bool on) {
    keeping_pictures = on;
    kept_pictures.clear();
    kept_picture_bytes = 0;
    img_kept_picture_uses = 0;
}

void img_fill_loaded(Image* image, u16* pixels, i32 width, i32 height) {
    if (!image) return;
    image->pixels = pixels;
    image->width = width;
    image->height = height;
    image->colour_key = pixels[0];
    image->texture_id = 0;
}

void img_tgc_twin_name(const char* path, char* out, i32 out_size) {
    plat_companion_name(path, ".TGC", out, out_size < NAME_LIMIT + 5 ? out_size : NAME_LIMIT + 5);
}

u32 img_image_exists(const char* path) {
    char twin[NAME_BUFFER];
    img_tgc_twin_name(path, twin, sizeof twin);
    const u32 packed = plat_data_file_size(twin);
    return packed ? packed : plat_data_file_size(path);
}

u16* img_load_image(const char* path, Image* image) {
    char twin[NAME_BUFFER];
    img_tgc_twin_name(path, twin, sizeof twin);
    if (const u32 packed = plat_data_file_size(twin)) {
        if (const KeptPicture* k = kept_picture_unread(twin, packed)) return load_kept(*k, image);
        u8* blob = read_whole(twin, packed);
        if (const KeptPicture* k = blob ? kept_picture(twin, blob, packed) : nullptr) {
            plat_free_ptr(blob);
            return load_kept(*k, image);
        }
        // The unpacker lets go of the blob; what it held is kept first.
        const std::vector<u8> bytes =
            keeping_pictures && blob ? std::vector<u8>(blob, blob + packed) : std::vector<u8>();
        u16* pixels = blob ? img_unpack_tgc(blob, packed, image) : nullptr;
        if (!pixels)
            plat_report_damaged_file(twin, "It Is Not A Packed Picture The Game Can Read.");
        else if (!bytes.empty())
            keep_picture(twin, bytes.data(), packed, pixels, bytes[0] | bytes[1] << 8,
                         bytes[2] | bytes[3] << 8);
        return pixels;
    }
    const u32 size = plat_data_file_size(path);
    char text[NAME_BUFFER + 64];
    if (size == 0) {
        // There but empty is damaged, not missing.
        if (plat_data_file_exists(path)) {
            plat_report_damaged_file(path, "The File Is Empty.");
            return nullptr;
        }
        std::snprintf(text, sizeof text, "Bad Targa Filename %s", path);
        plat_fatal(text);
    }
    if (const KeptPicture* k = kept_picture_unread(path, size)) return load_kept(*k, image);
    u8* file = read_whole(path, size);
    if (!file) {
        plat_report_damaged_file(path, "The File Could Not Be Read.");
        return nullptr;
    }
    if (const KeptPicture* k = kept_picture(path, file, size)) {
        plat_free_ptr(file);
        return load_kept(*k, image);
    }
    i32 width = 0, height = 0, not_type_2 = 0;
    u16* pixels = img_decode_tga(file, size, &width, &height, &not_type_2);
    if (!not_type_2) keep_picture(path, file, size, pixels, width, height);
    plat_free_ptr(file);
    if (not_type_2) {
        std::snprintf(text, sizeof text, "%s %s %d", "Must be 16 Bit Uncompressed", path, 0);
        plat_fatal(text);
    }
    if (pixels)
        img_fill_loaded(image, pixels, width, height);
    else
        plat_report_damaged_file(path, "It Is Not A Picture The Game Can Read.");
    return pixels;
}

u16* img_make_alpha_plane(const Image* image, const Image* mask) {
    if (!image || !mask || !image->pixels || !mask->pixels || image->width <= 0 || image->height <= 0 ||
        mask->width != image->width || mask->height != image->height)
        return nullptr;
    const i64 count = static_cast<i64>(image->width) * image->height;
    const i64 bytes = count * 2 + (count + 1) / 2;
    if (bytes > 0x7FFFFFFF) return nullptr;
    u16* block = static_cast<u16*>(plat_alloc(static_cast<i32>(bytes)));
    u8* plane = reinterpret_cast<u8*>(block + count);
    u8 pending = 0;
    for (i64 i = 0; i < count; ++i) {
        const u16 m = mask->pixels[i];
        const i32 g = (img_red(m) + img_green(m) + img_blue(m)) / 3;
        if (i & 1) {
            plane[i / 2] = static_cast<u8>(pending | (g & 0xF));
        } else {
            pending = static_cast<u8>(g << 4);
            // An odd pixel count leaves the last nibble without a partner; it
            // must still be stored or the last pixel loses its alpha.
            if (i + 1 == count) plane[i / 2] = pending;
        }
        const u16 p = image->pixels[i] & 0x7FFF;
        block[i] = g >= 16 ? static_cast<u16>(p | 0x8000) : p;
    }
    return block;
}

u16* img_add_alpha_plane(Image* image, const Image* mask) {
    u16* block = img_make_alpha_plane(image, mask);
    if (!block) return nullptr;
    plat_free_ptr(image->pixels);
    image->pixels = block;
    return block;
}

i32 img_alpha_at(const u16* pixels, i32 pixel_count, i32 i) {
    if (!pixels || i < 0 || i >= pixel_count) return 0;
    const u8* plane = reinterpret_cast<const u8*>(pixels + pixel_count);
    const u8 byte = plane[i / 2];
    const i32 nibble = (i & 1) ? byte & 0xF : byte >> 4;
    return nibble | (pixels[i] >> 15) << 4;
}
