#pragma once
// Popup pictures small enough to reason about: a plain box and button strips
// whose label sits at one end of each (No and the page button on the left,
// Yes and OK on the right), keyed around it, as the game's own art is.
#include <string>

#include "host/types.h"
#include "media/image.h"
#include "support/harness.h"

namespace popup_art_fixture {

constexpr u16 KEY = 0x7C1F;
constexpr u16 BOX = img_pixel(4, 8, 12);
constexpr u16 LABEL = img_pixel(20, 20, 20);
constexpr u16 LABEL_HOVER = img_pixel(31, 28, 8);

// An uncompressed 16-bit TGA, keyed at its first pixel; label_x0..x1 of each
// row are painted (the rest is key).
inline std::string tga(i32 w, i32 h, u16 fill, i32 label_x0 = 0, i32 label_x1 = -1) {
    std::string s(TGA_HEADER_SIZE, '\0');
    img_tga_header(reinterpret_cast<u8*>(s.data()), w, h);
    for (i32 y = 0; y < h; ++y)
        for (i32 x = 0; x < w; ++x) {
            u16 p = fill;
            if (label_x1 >= 0) p = x >= label_x0 && x <= label_x1 ? fill : KEY;
            if (x == 0 && y == 0) p = KEY;
            s += static_cast<char>(p & 0xFF);
            s += static_cast<char>(p >> 8);
        }
    return s;
}

// The box is 360 x 190 (the large one 360 x 256); the strips are 170 x 24,
// their labels at 5..53 or 121..169.
inline void write(const TempFolder& folder) {
    folder.write("data/popups/popup.tga", tga(360, 190, BOX));
    folder.write("data/popups/popupb.tga", tga(360, 256, BOX));
    const struct {
        const char* name;
        i32 x0, x1;
    } buttons[] = {{"tbut1", 5, 53}, {"tbutno", 5, 53}, {"tbutyes", 121, 169}, {"tbutok", 121, 169}};
    for (const auto& b : buttons) {
        folder.write(std::string("data/popups/") + b.name + ".tga", tga(170, 24, LABEL, b.x0, b.x1));
        folder.write(std::string("data/popups/") + b.name + "h.tga", tga(170, 24, LABEL_HOVER, b.x0, b.x1));
    }
}

}  // namespace popup_art_fixture
