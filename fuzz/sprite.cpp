// Sprite file reader: any bytes are refused by the check or load, draw,
// convert, tint and pack into texture atlases (on a device that only hands
// out page numbers) without reading or writing outside their blocks.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "media/draw_target.h"
#include "media/sprite.h"
#include "platform/memory.h"
#include "render3d/batch.h"
#include "render3d/device.h"
#include "render3d/textures.h"

namespace {

u32 word(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24; }

// Frames draw, convert and tint in time proportional to their pixels; keep
// each run quick.
u64 total_pixels(const uint8_t* data, u32 count) {
    u64 total = 0;
    for (u32 i = 0; i < count; ++i) {
        const uint8_t* f = data + word(data + 4 + 4 * i);
        total += static_cast<u64>(word(f)) * word(f + 4);
    }
    return total;
}

void draw_all(Image* image, i32 mode) {
    const u32 count = img_sprite_frame_count(reinterpret_cast<const u8*>(image->pixels));
    for (u32 f = 0; f <= count; ++f) {
        img_draw_sprite_frame_simple(image, 12, 10, static_cast<i32>(f), 1.0f, mode);
        img_draw_sprite_frame_simple(image, -3, 18, static_cast<i32>(f), 0.7f, mode);
    }
}

u32 pages_made = 0;
u32 count_page(Gl3dPageFormat, i32, i32, const u16*) { return ++pages_made; }
void no_page(u32) {}
void no_update(u32, const u16*) {}
bool no_read(u32, u16*) { return false; }
void no_state(i32, i32, i32, i32) {}
void no_call() {}
void no_depth(i32, Gl3dDepthFunc) {}
void no_switch(i32) {}
void no_bind(u32) {}
void no_draw(const Gl3dVertex*, i32) {}

// Every atlas layout, kind and page format, every frame drawn as a quad
// (and two past the ends), then the pages given back.
void build_atlases(const u8* file) {
    const TexturePageOps host_pages = texture_page_ops;
    texture_page_ops = {count_page, no_update, no_page, no_read};
    batch_device = {no_state, no_call, no_depth, no_switch, no_bind, no_switch, no_draw};
    for (i32 format : {TEXTURE_FORMAT_1555, TEXTURE_FORMAT_565})
    for (i32 memory_class : {1, 0, 2})
        for (i32 kind : {0, SPRITE_TEX_PAIRS, SPRITE_TEX_SHARED_COLOUR}) {
            texture_format = format;
            texture_memory_class = memory_class;
            const i32 id = tex_build_sprite_textures(file, kind);
            for (i32 f = -1; f <= tex_sprite_frame_count(id); ++f) {
                r3d_take_batch();
                tex_emit_sprite_frame(id, 3, 4, 20, 10, f);
            }
            for (TextureRecord& r : texture_table) r = TextureRecord{};
        }
    r3d_take_batch();
    texture_memory_class = 1;
    texture_format = 0;
    r3d_use_host_batch_device();
    texture_page_ops = host_pages;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20)) return 0;
    if (!img_check_sprite(data, static_cast<u32>(size))) return 0;
    const u32 count = word(data) & SPRITE_FRAME_COUNT_MASK;
    if (count > 64 || total_pixels(data, count) > (1u << 18)) return 0;

    std::vector<u16> frame(24 * 20, 0x0421);
    const DrawTarget saved = draw_target;
    draw_target = {frame.data(), frame.data(), 24, 20, 2, 2, 22, 18};

    u8* file = static_cast<u8*>(plat_alloc(static_cast<i32>(size)));
    std::memcpy(file, data, size);
    Image image{};
    image.pixels = reinterpret_cast<u16*>(file);
    img_sprite_keyed = static_cast<i32>(size & 1);
    draw_all(&image, 0);
    build_atlases(file);
    const bool palettised = word(data) & SPRITE_PALETTISED;
    if (palettised) draw_all(&image, 1);
    for (i32 mode : {2, 3, 1}) {
        if (palettised) break;
        Image alpha{};
        alpha.pixels = reinterpret_cast<u16*>(img_convert_sprite(file, mode));
        if (alpha.pixels) draw_all(&alpha, mode);
        plat_free_ptr(alpha.pixels);
    }
    u16 camouflage[2] = {0, 0x2D6B};
    ImageRecord pair[2] = {};
    pair[0].image = {camouflage, 2, 1, 0, 0, 0, 0};
    file = img_recolour_sprite(file, pair, static_cast<i32>(size % 3));
    image.pixels = reinterpret_cast<u16*>(file);
    draw_all(&image, 0);
    plat_free_ptr(image.pixels);

    draw_target = saved;
    return 0;
}
