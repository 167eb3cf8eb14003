#pragma once
// A picture being painted by a demo writer: 5:5:5 pixels, rows top to bottom.
#include <string>
#include <vector>

#include "host/types.h"
#include "media/image.h"

// Magenta, painted as the first pixel of keyed art so it becomes the key.
constexpr u16 DEMO_KEY = 0x7C1F;

struct DemoCanvas {
    i32 w, h;
    std::vector<u16> px;
    DemoCanvas(i32 width, i32 height, u16 fill)
        : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}
    // Points outside the picture are dropped.
    void put(i32 x, i32 y, u16 c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y) * w + x] = c;
    }
    void rect(i32 x0, i32 y0, i32 rw, i32 rh, u16 c) {
        for (i32 y = y0; y < y0 + rh; ++y)
            for (i32 x = x0; x < x0 + rw; ++x) put(x, y, c);
    }
    // As a 16-bit TGA; false when it could not be written whole.
    bool write(const std::string& path) const { return img_write_tga(path.c_str(), px.data(), w, h) != 0; }
};
