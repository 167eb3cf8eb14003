// The demo's fonts: every font picture the game loads, made from our own
// pixel design, and the character-to-glyph table.
#include <filesystem>
#include <string>
#include <vector>

#include "demo.h"
#include "media/font.h"
#include "media/font_writer.h"
#include "media/image.h"

namespace {

struct DemoFont {
    const char* file;
    FontPictureStyle style;
};

constexpr u16 FRAME = 0x7C1F;
constexpr u16 GROUND = 0x0000;

// Sizes follow the names the game gives its fonts; the "i" twins lean.
const DemoFont demo_fonts[] = {
    {"font10.tga", {1, 0, 0x7FFF, 0x6318, GROUND, FRAME, 16}},
    {"font2.tga", {1, 0, 0x7FF0, 0x6B40, GROUND, FRAME, 16}},
    {"fontk8.tga", {1, 0, 0x7FFF, 0x7FFF, GROUND, FRAME, 16}},
    {"fontk8i.tga", {1, 3, 0x7FFF, 0x7FFF, GROUND, FRAME, 16}},
    {"fontk16.tga", {2, 0, 0x7FFF, 0x5294, GROUND, FRAME, 16}},
    {"fontk16i.tga", {2, 3, 0x7FFF, 0x5294, GROUND, FRAME, 16}},
    {"fontk32.tga", {4, 0, 0x7FFF, 0x4210, GROUND, FRAME, 16}},
    {"stats.tga", {1, 0, 0x03E0, 0x0200, GROUND, FRAME, 16}},
    {"fontk20.tga", {2, 0, 0x7FFF, 0x6318, GROUND, FRAME, 16}},
    {"font12.tga", {1, 0, 0x7FFF, 0x7FFF, GROUND, FRAME, 32}},
    {"graphs.tga", {1, 0, 0x03FF, 0x0218, GROUND, FRAME, 16}},
};

// The built-in order for codes 32..135, then the Latin-1 letters drawn as
// their plain letters and everything else above as the question mark.
std::vector<u32> demo_lookup() {
    const u32* builtin = img_builtin_font_lookup();
    std::vector<u32> table(builtin, builtin + FONT_BUILTIN_LOOKUP_SIZE);
    const char latin1_letters[] =
        "AAAAAAACEEEEIIII"  // 0xC0..0xCF
        "DNOOOOOxOUUUUYTs"  // 0xD0..0xDF
        "aaaaaaaceeeeiiii"  // 0xE0..0xEF
        "dnooooo/ouuuuyty"; // 0xF0..0xFF
    const u32 question = builtin[FONT_QUESTION_MARK - FONT_FIRST_CODE];
    for (i32 code = FONT_FIRST_CODE + FONT_BUILTIN_LOOKUP_SIZE; code <= 0xFF; ++code) {
        const char plain = code >= 0xC0 ? latin1_letters[code - 0xC0] : '?';
        table.push_back(plain == '?' ? question : builtin[static_cast<u8>(plain) - FONT_FIRST_CODE]);
    }
    return table;
}

}  // namespace

int demo_write_fonts(const std::string& root) {
    const std::string folder = root + "/data/fonts";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return 0;
    for (const DemoFont& f : demo_fonts) {
        const FontPicture pic = img_make_font_picture(f.style);
        const std::string path = folder + "/" + f.file;
        if (!img_write_tga(path.c_str(), pic.pixels.data(), pic.width, pic.height)) return 0;
    }
    const std::vector<u32> table = demo_lookup();
    const std::string lookup = folder + "/fontlook.bin";
    return img_write_font_lookup(lookup.c_str(), table.data(), static_cast<i32>(table.size()));
}
