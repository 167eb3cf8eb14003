// Draws the map editor's attribute panel picture and writes it, packed with
// our TGC writer, as the C++ source the tools library compiles.
//   panel_art_gen OUT.cpp           writes the source
//   panel_art_gen --check FILE.cpp  exit 0 when FILE holds what it would write
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "media/image.h"
#include "tools/editor_panels.h"

namespace {

constexpr i32 W = ED_PANEL_WIDTH, H = ED_PANEL_HEIGHT;

constexpr u16 PAPER = img_pixel(25, 24, 21);
constexpr u16 HEADER = img_pixel(21, 20, 17);
constexpr u16 FRAME = img_pixel(5, 5, 7);
constexpr u16 LIGHT = img_pixel(30, 30, 28);
constexpr u16 SHADE = img_pixel(13, 12, 10);
constexpr u16 WELL = img_pixel(3, 4, 6);
constexpr u16 FACE = img_pixel(18, 19, 22);
constexpr u16 RULE = img_pixel(22, 21, 18);
constexpr u16 MINUS_INK = img_pixel(20, 2, 2);
constexpr u16 PLUS_INK = img_pixel(2, 14, 3);

struct Canvas {
    std::vector<u16> px = std::vector<u16>(static_cast<size_t>(W) * H, PAPER);
    void fill(i32 x, i32 y, i32 w, i32 h, u16 c) {
        for (i32 j = y; j < y + h; ++j)
            for (i32 i = x; i < x + w; ++i)
                if (i >= 0 && i < W && j >= 0 && j < H) px[static_cast<size_t>(j) * W + i] = c;
    }
    // A face with a light top-left edge and a dark bottom-right one; sunk
    // swaps the two.
    void bevel(i32 x, i32 y, i32 w, i32 h, u16 face, bool sunk) {
        fill(x, y, w, h, face);
        const u16 a = sunk ? SHADE : LIGHT, b = sunk ? LIGHT : SHADE;
        fill(x, y, w, 1, a);
        fill(x, y, 1, h, a);
        fill(x, y + h - 1, w, 1, b);
        fill(x + w - 1, y, 1, h, b);
    }
};

std::vector<u16> draw_panel() {
    Canvas c;
    // Frame and header band with the two picture wells.
    c.fill(0, 0, W, H, FRAME);
    c.bevel(2, 2, W - 4, H - 4, PAPER, false);
    c.bevel(3, 3, W - 6, 35, HEADER, true);
    c.bevel(3, 3, 34, 34, WELL, true);
    c.bevel(W - 37, 3, 34, 34, WELL, true);
    // Each row: a minus and a plus button, and a rule under its label.
    for (i32 r = 1; r <= ED_PANEL_ROWS; ++r) {
        const i32 y = ed_panel_button_y(r);
        const i32 minus_w = ED_PANEL_MINUS_END - ED_PANEL_BUTTONS_X0;
        const i32 plus_x = ED_PANEL_PLUS_START + 1, plus_w = ED_PANEL_BUTTONS_X1 - ED_PANEL_PLUS_START;
        c.bevel(ED_PANEL_BUTTONS_X0, y, minus_w, ED_PANEL_BUTTON_HEIGHT, FACE, false);
        c.bevel(plus_x, y, plus_w, ED_PANEL_BUTTON_HEIGHT, FACE, false);
        c.fill(ED_PANEL_BUTTONS_X0 + minus_w / 2 - 3, y + 5, 7, 2, MINUS_INK);
        c.fill(plus_x + plus_w / 2 - 3, y + 5, 7, 2, PLUS_INK);
        c.fill(plus_x + plus_w / 2 - 1, y + 3, 2, 6, PLUS_INK);
        c.fill(ED_PANEL_LABEL_X - 2, y + ED_PANEL_BUTTON_HEIGHT + 1, W - ED_PANEL_LABEL_X - 4, 1, RULE);
    }
    return c.px;
}

std::string source_text() {
    const std::vector<u16> px = draw_panel();
    std::vector<u8> blob(img_pack_tgc(px.data(), W, H, nullptr));
    img_pack_tgc(px.data(), W, H, blob.data());
    std::ostringstream s;
    s << "// Written by tools/art/panel_art_gen.cpp: the attribute panels' picture,\n"
         "// " << W << " x " << H << ", as a TGC blob. Do not edit; run the generator again.\n"
         "#include \"tools/panel_art.h\"\n\n"
         "const u8 ED_PANEL_ART_TGC[] = {";
    for (size_t i = 0; i < blob.size(); ++i) {
        if (i % 16 == 0) s << "\n   ";
        char b[8];
        std::snprintf(b, sizeof b, " 0x%02X,", blob[i]);
        s << b;
    }
    s << "\n};\nconst u32 ED_PANEL_ART_TGC_SIZE = sizeof ED_PANEL_ART_TGC;\n";
    return s.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--check") {
        std::ifstream in(argv[2], std::ios::binary);
        std::ostringstream have;
        have << in.rdbuf();
        if (have.str() == source_text()) return 0;
        std::fprintf(stderr, "%s is not what panel_art_gen writes: run it again\n", argv[2]);
        return 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: panel_art_gen OUT.cpp | --check FILE.cpp\n");
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << source_text();
    return out ? 0 : 1;
}
