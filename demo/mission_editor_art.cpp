// The mission editor's screen picture, painted here with a labelled button
// on each of its mouse rectangles and wells for the map view and the two
// resource previews; and a briefing page under an "L" folder, which the
// editor's L key takes as a menu page by the folder's name.
#include <string>

#include "demo.h"
#include "demo_files.h"
#include "media/font.h"
#include "media/image.h"
#include "tools/mission_editor.h"

namespace {

constexpr i32 SCREEN_W = 800, SCREEN_H = 600;

const u16 GROUND = img_pixel(6, 5, 4);
const u16 PANEL = img_pixel(3, 3, 2);
const u16 BUTTON = img_pixel(16, 13, 9);
const u16 RIM = img_pixel(24, 21, 16);
const u16 WELL = img_pixel(1, 1, 1);

// The word on each button, by command number; rows without a word are the
// map view's own commands.
const char* button_word(i32 row) {
    if (row >= ED_MSPOT_ATTRIBUTE_MINUS && row < ED_MSPOT_ATTRIBUTE_MINUS + ED_ATTRIBUTE_ROWS) return "-";
    if (row >= ED_MSPOT_ATTRIBUTE_PLUS && row < ED_MSPOT_ATTRIBUTE_PLUS + ED_ATTRIBUTE_ROWS) return "+";
    switch (row) {
    case ED_MSPOT_VIEW_LEFT: return "<";
    case ED_MSPOT_VIEW_RIGHT: return ">";
    case ED_MSPOT_VIEW_UP: return "^";
    case ED_MSPOT_VIEW_DOWN: return "v";
    case ED_MSPOT_ZOOM: return "";
    case ED_MSPOT_GLOBAL_PREV:
    case ED_MSPOT_MISSION_PREV:
    case ED_MSPOT_OBJECT_PREV: return "<";
    case ED_MSPOT_GLOBAL_NEXT:
    case ED_MSPOT_MISSION_NEXT:
    case ED_MSPOT_OBJECT_NEXT: return ">";
    case ED_MSPOT_ADD_RESOURCE: return "+";
    case ED_MSPOT_REMOVE_RESOURCE: return "x";
    case ED_MSPOT_UNITS_DOWN:
    case ED_MSPOT_SCRIPT_DOWN:
    case ED_MSPOT_MODE_DOWN: return "-";
    case ED_MSPOT_UNITS_UP:
    case ED_MSPOT_SCRIPT_UP:
    case ED_MSPOT_MODE_UP: return "+";
    case ED_MSPOT_GROUP_NAME:
    case ED_MSPOT_NOTHING:
    case ED_MSPOT_PROJECT_FILE:
    case ED_MSPOT_MENU_FILE:
    case ED_MSPOT_TILESET: return "";
    case ED_MSPOT_HELP: return "?";
    case ED_MSPOT_NIGHT: return "N";
    default: return nullptr;
    }
}

bool write_menu(const std::string& root) {
    const std::string folder = demo_make_folder(root, "data/editor");
    if (folder.empty()) return false;
    DemoPicture c(SCREEN_W, SCREEN_H, GROUND);
    // Pixel (0, 0) is the picture's colour key: the corner stays apart from
    // the ground so that the ground itself is drawn.
    c.rect(0, 0, 1, 1, img_pixel(31, 0, 31));
    c.framed(ED_MISSION_VIEW_X0, ED_MISSION_VIEW_Y0, ED_MISSION_VIEW_X1, ED_MISSION_VIEW_Y1, WELL, RIM);
    for (const i32 y : {ED_GLOBAL_PREVIEW_Y, ED_MISSION_PREVIEW_Y})
        c.framed(ED_PREVIEW_X, y, ED_PREVIEW_X + ED_PREVIEW_SIDE - 1, y + ED_PREVIEW_SIDE - 1, WELL, RIM);
    c.framed(600, 28, 796, 196, PANEL, RIM);   // the global resource's properties
    c.framed(644, 228, 796, 598, PANEL, RIM);  // the selected object's attributes
    img_load_font(0, nullptr);
    img_select_font(0, 240, 230, 200);
    for (i32 k = 0; k < ED_MISSION_HOT_SPOT_ROWS; ++k) {
        const char* word = button_word(k);
        if (!word) continue;
        const HotSpotRow& b = ed_hot_spot_table[k];
        c.framed(b.x1, b.y1, b.x2, b.y2, word[0] ? BUTTON : PANEL, RIM);
        if (word[0]) demo_label(c, b.x1, b.y1, b.x2, b.y2, word);
    }
    img_free_font(0);
    return c.write(folder + "/lodgmenu.tga");
}

constexpr const char BRIEFING_PAGE[] = "Operation Dunmere Ford: hold the crossing until the convoy is over.\r\n";

}  // namespace

int demo_write_mission_editor_art(const std::string& root) {
    const std::string pages = demo_make_folder(root, "data/mnc/lbrief");
    return write_menu(root) && !pages.empty() && demo_write_text_file(pages + "/brief.qwt", BRIEFING_PAGE) ? 1 : 0;
}
