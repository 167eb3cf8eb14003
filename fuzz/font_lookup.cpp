// The glyph lookup table, the font cell scanner and the text drawers and
// measurers on arbitrary bytes: u16 lookup length, the lookup bytes, picture
// width and height (1..64 each), its 5:5:5 pixels, then the text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "media/draw_target.h"
#include "media/font.h"
#include "platform/memory.h"

namespace {

u16* picture_from(const uint8_t* data, size_t size, i32 w, i32 h) {
    u16* px = static_cast<u16*>(plat_alloc(w * h * 2));
    const size_t n = static_cast<size_t>(w) * h * 2 < size ? static_cast<size_t>(w) * h * 2 : size;
    std::memcpy(px, data, n);
    return px;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    size_t lookup_size = data[0] | data[1] << 8;
    data += 2;
    size -= 2;
    if (lookup_size > size) lookup_size = size;
    img_set_font_lookup(data, static_cast<u32>(lookup_size));
    data += lookup_size;
    size -= lookup_size;
    if (size < 2) return 0;
    const i32 w = data[0] % 64 + 1, h = data[1] % 64 + 1;
    data += 2;
    size -= 2;
    const size_t picture_bytes = static_cast<size_t>(w) * h * 2 < size ? static_cast<size_t>(w) * h * 2 : size;
    img_font_tight_spacing = 0;
    img_install_font(0, picture_from(data, size, w, h), w, h);
    img_font_tight_spacing = 1;
    img_install_font(3, picture_from(data, size, w, h), w, h);
    data += picture_bytes;
    size -= picture_bytes;

    // The text in a block of its own size, so any read past its end shows.
    std::vector<char> text(data, data + size);
    text.push_back('\0');

    std::vector<u16> paper(32 * 16, 0x7FFF);
    draw_target = DrawTarget{paper.data(), paper.data(), 32, 16, 3, 2, 20, 11};
    text_state = TextState{0, 256, 256, 256, 0, 0, 0, 0, 0};
    img_select_font(0, 200, 256, 90);
    img_set_text_shadow(1, 2, -1);
    img_draw_text(text.data(), -3, 5);
    img_draw_text_clipped(text.data(), 4, 12);
    img_draw_text_plain(text.data(), 30, 1);
    img_draw_text_blended(text.data(), 0, 15);
    img_text_width(text.data());
    img_text_height(text.data());
    img_layout_text(text.data(), &font_table[3].picture, font_table[3].glyphs);
    TextBox box;
    img_measure_text_box(text.data(), static_cast<i32>(size / 2), 1, 1, text.data(), 0, &box);
    draw_target = DrawTarget{};
    img_free_all_fonts();
    return 0;
}
