// Sprite file reader: any bytes are refused by the check or load, draw,
// convert and tint without reading or writing outside their blocks.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "media/draw_target.h"
#include "media/sprite.h"
#include "platform/memory.h"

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
