// The map editor's screen picture, painted here with a labelled button on
// each of its mouse rectangles. The
// labels are written with the game's own text drawing in its built-in font.
#include <string>

#include "demo.h"
#include "demo_files.h"
#include "media/font.h"
#include "media/image.h"
#include "tools/map_editor.h"

namespace {

constexpr i32 SCREEN_W = 800, SCREEN_H = 600;

const u16 GROUND = img_pixel(4, 5, 8);
const u16 PANEL = img_pixel(7, 8, 11);
const u16 BUTTON = img_pixel(9, 12, 17);
const u16 RIM = img_pixel(17, 20, 25);
const u16 WELL = img_pixel(1, 1, 2);

// The word on each button of the editor's mouse table, by command number;
// the rectangles come from the table itself. Rows without a word are views.
const char* const button_words[ED_MAP_HOT_SPOT_ROWS] = {
    "-", "+", "<", ">", "<", ">", "<", ">", nullptr, nullptr,            // 0..9
    nullptr, nullptr, nullptr, nullptr, "^", "v", "New", "Del", nullptr, "-",  // 10..19
    "+", "<", ">", nullptr, nullptr, nullptr, "?", "Copy", "Tiles", "Object",  // 20..29
    "Frame", "Frame", "Animate", nullptr, nullptr, nullptr, "Lodge", nullptr, nullptr, nullptr,  // 30..39
    "Mask", nullptr, nullptr,                                                // 40..42
};

bool write_menu(const std::string& root) {
    const std::string folder = demo_make_folder(root, "data/editor");
    if (folder.empty()) return false;
    DemoPicture c(SCREEN_W, SCREEN_H, GROUND);
    // The views the editor draws into: the map, the sector, the tile strip,
    // the overlay preview and the zoom slider's groove.
    c.framed(ED_MAP_VIEW_X0, ED_MAP_VIEW_Y0, ED_MAP_VIEW_X1, ED_MAP_VIEW_Y1, WELL, RIM);
    c.framed(ED_SECTOR_VIEW_X, ED_SECTOR_VIEW_Y, ED_SECTOR_VIEW_X + 319, ED_SECTOR_VIEW_Y + 319, WELL, RIM);
    c.framed(ED_TILE_STRIP_X, ED_TILE_STRIP_Y, ED_TILE_STRIP_X + 319, ED_TILE_STRIP_Y + 31, WELL, RIM);
    c.framed(ED_OVERLAY_BOX_X, ED_OVERLAY_BOX_Y, ED_OVERLAY_BOX_X + ED_OVERLAY_BOX_W - 1,
             ED_OVERLAY_BOX_Y + ED_OVERLAY_BOX_H - 1, WELL, RIM);
    c.framed(154, 526, 452, 533, PANEL, RIM);
    c.framed(446, 456, 600, 510, PANEL, RIM);
    img_load_font(0, nullptr);
    img_select_font(0, 240, 240, 240);
    for (i32 k = 0; k < ED_MAP_HOT_SPOT_ROWS; ++k) {
        if (!button_words[k]) continue;
        const HotSpotRow& b = ed_map_hot_spots[k];
        c.framed(b.x1, b.y1, b.x2, b.y2, BUTTON, RIM);
        demo_label(c, b.x1, b.y1, b.x2, b.y2, button_words[k]);
    }
    img_free_font(0);
    return c.write(folder + "/menu.tga");
}

}  // namespace

int demo_write_editor_art(const std::string& root) { return write_menu(root) ? 1 : 0; }
