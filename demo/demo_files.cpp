/*
 * Makes folders, writes bytes, text, sounds and numbered unit pictures for the demo writers, and
 * letters words into pictures. Text and encoded sounds both end in demo_write_file; file errors
 * come back as false or an empty path.
 */
#include "demo_files.h"

#include <filesystem>
#include <fstream>

#include "media/draw_target.h"
#include "media/font.h"
#include "media/vag_encode.h"
#include "media/wav_writer.h"

std::string demo_make_folder(const std::string& root, const char* relative) {
    const std::filesystem::path folder = std::filesystem::path(root) / relative;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The error code decides, since create_directories also returns false for a folder that
    // already exists.
    return ec ? std::string() : folder.string();
}

bool demo_write_file(const std::string& path, const std::vector<u8>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a failed last write still shows in the stream's state.
    f.close();
    return static_cast<bool>(f);
}

bool demo_write_text_file(const std::string& path, const std::string& text) {
    return demo_write_file(path, std::vector<u8>(text.begin(), text.end()));
}

bool demo_write_sound_file(const std::string& path, u32 rate, const std::vector<i16>& samples) {
    const std::vector<u8> wav = tool_make_wav(1, rate, samples);
    std::vector<u8> vag;
    return tool_encode_wav_image(wav.data(), static_cast<u32>(wav.size()), &vag) && demo_write_file(path, vag);
}

bool demo_write_directions(const std::string& root, const char* stem, i32 size, DemoDirectionDrawer draw) {
    for (i32 d = 0; d < 8; ++d) {
        DemoPicture c(size, size, DEMO_UNIT_KEY);
        draw(c, demo_heading(d));
        // Nothing here makes the folder, and a failure leaves the earlier directions' pictures on
        // disk.
        if (!c.write(root + "/data/art/units/" + stem + std::to_string(d) + ".tga")) return false;
    }
    return true;
}

std::string demo_direction_lines(const char* stem) {
    std::string s;
    for (i32 d = 0; d < 8; ++d)
        s += std::string("2DDIRFILE data\\art\\units\\") + stem + std::to_string(d) + ".tga\n";
    return s;
}

void demo_label(DemoPicture& c, i32 x1, i32 y1, i32 x2, i32 y2, const char* word) {
    const i32 w = img_text_width(word);
    // With x1 = 10, x2 = 29 and a word 8 wide, x is 16, six pixels free either side.
    const i32 x = (x1 + x2 + 1 - w) / 2;
    const i32 y = (y1 + y2 + 1) / 2 + img_text_baseline() / 2;  // y is the baseline
    // The shared target is pointed at c's own pixels below, so it is pushed first and popped after
    // drawing.
    img_push_target();
    draw_target.image_pixels = draw_target.text_pixels = c.px.data();
    draw_target.width = c.w;
    draw_target.height = c.h;
    img_set_clip_rect(x1, y1, x2 - x1 + 1, y2 - y1 + 1);
    img_draw_text_clipped(word, x, y);
    img_pop_target();
}
