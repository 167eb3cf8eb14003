#pragma once
// File helpers the demo writers share.
#include <string>
#include <vector>

#include "host/types.h"
#include "media/image.h"

// root + "/" + relative, made when missing; "" when it cannot be made.
std::string demo_make_folder(const std::string& root, const char* relative);
// Writes the whole file; false when any of it could not be written.
bool demo_write_file(const std::string& path, const std::vector<u8>& bytes);
// The text as it stands, byte for byte; false as demo_write_file.
bool demo_write_text_file(const std::string& path, const std::string& text);
// Mono 16-bit samples at a rate, through our wave-to-sound-file converter,
// as recorded sounds go.
bool demo_write_sound_file(const std::string& path, u32 rate, const std::vector<i16>& samples);

// Magenta, painted as the first pixel of keyed art so it becomes the key.
constexpr u16 DEMO_KEY = 0x7C1F;

// A 5:5:5 picture being drawn, rows top to bottom, every pixel first `fill`;
// points outside it are not drawn.
struct DemoPicture {
    i32 w, h;
    std::vector<u16> px;
    DemoPicture(i32 width, i32 height, u16 fill)
        : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}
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
