// The demo's front end: the main menu pages with their texts, the popup art
// the questions and the result popup draw, and the save area the game writes
// into. The pictures are painted here and their labels stamped from the
// game's own font design.
#include <string>
#include <vector>

#include "demo.h"
#include "demo_files.h"
#include "media/font.h"
#include "media/font_writer.h"
#include "media/image.h"

namespace {

u16 shade(u16 c, i32 d) {
    auto ch = [d](i32 v) { return v + d < 0 ? 0 : v + d > 31 ? 31 : v + d; };
    return img_pixel(ch(img_red(c)), ch(img_green(c)), ch(img_blue(c)));
}

// Glyph number of a character in the standard font order; -1 for none.
i32 glyph_of(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return FONT_GLYPH_SMALL_A + (c - 'a');
    if (c >= '0' && c <= '9') return FONT_GLYPH_DIGITS + (c - '0');
    for (i32 i = 0; IMG_FONT_PUNCTUATION[i] != '\0'; ++i)
        if (IMG_FONT_PUNCTUATION[i] == c) return FONT_GLYPH_PUNCTUATION + i;
    return -1;
}

// Widths of a glyph's design rows.
i32 glyph_width(i32 glyph) {
    const char* rows = img_font_design_glyph(glyph);
    i32 widest = 0, run = 0;
    for (const char* p = rows; p && *p; ++p) {
        if (*p == '|') {
            run = 0;
            continue;
        }
        if (++run > widest) widest = run;
    }
    return widest;
}

constexpr i32 SPACE_WIDTH = 3;  // design pixels

i32 text_width(const char* text, i32 scale) {
    i32 w = 0;
    for (const char* p = text; *p; ++p) {
        const i32 g = glyph_of(*p);
        w += (g < 0 ? SPACE_WIDTH : glyph_width(g) + 1) * scale;
    }
    return w > 0 ? w - scale : 0;
}

// Stamps text with its top-left corner at (x, y), scale picture pixels to a
// design pixel, with a one-pixel shadow below and right.
void stamp(DemoPicture& c, const char* text, i32 x, i32 y, i32 scale, u16 ink, u16 shadow) {
    for (const i32 pass : {0, 1}) {
        i32 pen = x;
        for (const char* p = text; *p; ++p) {
            const i32 g = glyph_of(*p);
            if (g < 0) {
                pen += SPACE_WIDTH * scale;
                continue;
            }
            i32 row = 0, col = 0;
            for (const char* q = img_font_design_glyph(g); q && *q; ++q) {
                if (*q == '|') {
                    ++row;
                    col = 0;
                    continue;
                }
                if (*q == '#')
                    c.rect(pen + col * scale + pass, y + row * scale + pass, scale, scale, pass ? ink : shadow);
                ++col;
            }
            pen += (glyph_width(g) + 1) * scale;
        }
    }
}

void stamp_centred(DemoPicture& c, const char* text, i32 cx, i32 y, i32 scale, u16 ink, u16 shadow) {
    stamp(c, text, cx - text_width(text, scale) / 2, y, scale, ink, shadow);
}

// A panel with cut corners, a light rim and a darker inner edge.
void panel(DemoPicture& c, u16 fill, u16 rim) {
    const i32 cut = 6;
    for (i32 y = 0; y < c.h; ++y)
        for (i32 x = 0; x < c.w; ++x) {
            const i32 dx = x < cut ? cut - x : x >= c.w - cut ? x - (c.w - cut - 1) : 0;
            const i32 dy = y < cut ? cut - y : y >= c.h - cut ? y - (c.h - cut - 1) : 0;
            if (dx + dy > cut) continue;  // stays key
            const bool edge = x < 2 || y < 2 || x >= c.w - 2 || y >= c.h - 2 || dx + dy >= cut - 1;
            // A soft vertical gradient keeps large boxes from looking flat.
            c.put(x, y, edge ? rim : shade(fill, -(y * 4) / c.h));
        }
}

// The popup buttons are wide keyed strips with their label at one end: the
// popups test the label's 48 x 24 area for clicks.
constexpr i32 BUTTON_W = 170, BUTTON_H = 24, LABEL_W = 48;

bool write_button(const std::string& folder, const char* name, const char* label, bool label_right) {
    for (const bool hovered : {false, true}) {
        DemoPicture c(BUTTON_W, BUTTON_H, DEMO_KEY);
        const i32 x0 = label_right ? BUTTON_W - LABEL_W - 1 : 5;
        const u16 face = hovered ? img_pixel(26, 20, 6) : img_pixel(8, 13, 20);
        c.rect(x0, 0, LABEL_W, BUTTON_H, shade(face, 6));
        c.rect(x0 + 1, 1, LABEL_W - 2, BUTTON_H - 2, face);
        c.rect(x0 + 1, BUTTON_H - 3, LABEL_W - 2, 2, shade(face, -6));
        stamp_centred(c, label, x0 + LABEL_W / 2, 5, 2, hovered ? img_pixel(31, 31, 24) : img_pixel(28, 28, 28),
                      img_pixel(2, 2, 4));
        const std::string file = folder + "/" + name + (hovered ? "h" : "") + ".tga";
        if (!c.write(file)) return false;
    }
    return true;
}

bool write_popup_art(const std::string& root) {
    const std::string folder = demo_make_folder(root, "data/popups");
    if (folder.empty()) return false;
    const u16 fill = img_pixel(5, 8, 13), rim = img_pixel(14, 18, 24);
    // The small box, and the large one used with the glyph table.
    for (const auto& [name, height] : {std::pair<const char*, i32>{"popup.tga", 190}, {"popupb.tga", 256}}) {
        DemoPicture box(360, height, DEMO_KEY);
        panel(box, fill, rim);
        box.rect(12, 22, 336, 1, rim);
        if (!box.write(folder + "/" + name)) return false;
    }
    if (!write_button(folder, "tbut1", "INFO", false) || !write_button(folder, "tbutno", "NO", false) ||
        !write_button(folder, "tbutyes", "YES", true) || !write_button(folder, "tbutok", "OK", true))
        return false;
    // The result pictures: the OK button is drawn over them from (178, 303).
    const struct {
        const char* name;
        const char* title;
        const char* line;
        u16 fill, ink;
    } results[] = {
        {"popupw.tga", "VICTORY", "Mission accomplished.", img_pixel(3, 10, 5), img_pixel(20, 31, 20)},
        {"popupl.tga", "DEFEAT", "The mission has failed.", img_pixel(11, 3, 3), img_pixel(31, 20, 18)},
        {"popupn.tga", "VICTORY", "The campaign is won.", img_pixel(4, 6, 14), img_pixel(31, 28, 12)},
    };
    for (const auto& r : results) {
        DemoPicture c(360, 340, DEMO_KEY);
        panel(c, r.fill, shade(r.fill, 12));
        stamp_centred(c, r.title, 180, 90, 5, r.ink, img_pixel(1, 1, 1));
        stamp_centred(c, r.line, 180, 190, 2, img_pixel(28, 28, 28), img_pixel(1, 1, 1));
        if (!c.write(folder + "/" + r.name)) return false;
    }
    return true;
}

// The main menu: the title is a text, the buttons are pictures with a
// highlighted twin (the mission, skirmish and quit keywords act on
// elements; the campaign and the credits open their pages).
constexpr const char MAIN_MENU_PAGE[] =
    "; The main menu.\r\n"
    "ENABLE_E\r\n"
    "BACKGROUND 1 14 22 40\r\n"
    "FONTSET 6 255 205 90\r\n"
    "TEXTFILE gamesel\\title.qwt 309 170\r\n"
    "!play\r\n"
    "TRANSPARENT_IMAGE -gamesel\\playbut.tga 320 270 0 0 0\r\n"
    "HIGHLIGHT_IMAGE play -gamesel\\playbuth.tga\r\n"
    "!skirmish\r\n"
    "TRANSPARENT_IMAGE -gamesel\\skirbut.tga 210 330 0 0 0\r\n"
    "HIGHLIGHT_IMAGE skirmish -gamesel\\skirbuth.tga\r\n"
    "!quick\r\n"
    "TRANSPARENT_IMAGE -gamesel\\quickbut.tga 410 330 0 0 0\r\n"
    "HIGHLIGHT_IMAGE quick -gamesel\\quickbuth.tga\r\n"
    "; The campaign and the credits are pages of their own: the button opens its page.\r\n"
    "!campaign\r\n"
    "TRANSPARENT_IMAGE -gamesel\\campbut.tga 210 385 0 0 gamesel\\campaign.pgs\r\n"
    "HIGHLIGHT_IMAGE campaign -gamesel\\campbuth.tga\r\n"
    "!credits\r\n"
    "TRANSPARENT_IMAGE -gamesel\\credbut.tga 410 385 0 0 gamesel\\credits.pgs\r\n"
    "HIGHLIGHT_IMAGE credits -gamesel\\credbuth.tga\r\n"
    "!quit\r\n"
    "TRANSPARENT_IMAGE -gamesel\\quitbut.tga 320 450 0 0 0\r\n"
    "HIGHLIGHT_IMAGE quit -gamesel\\quitbuth.tga\r\n"
    "; Saved games: the menu opens to load one.\r\n"
    "!load\r\n"
    "TRANSPARENT_IMAGE -gamesel\\loadbut.tga 210 505 0 0 0\r\n"
    "HIGHLIGHT_IMAGE load -gamesel\\loadbuth.tga\r\n"
    "!settings\r\n"
    "TRANSPARENT_IMAGE -gamesel\\setbut.tga 410 505 0 0 0\r\n"
    "HIGHLIGHT_IMAGE settings -gamesel\\setbuth.tga\r\n"
    "; A network game: host one on this machine, or join one.\r\n"
    "!host\r\n"
    "TRANSPARENT_IMAGE -gamesel\\hostbut.tga 210 555 0 0 0\r\n"
    "HIGHLIGHT_IMAGE host -gamesel\\hostbuth.tga\r\n"
    "!join\r\n"
    "TRANSPARENT_IMAGE -gamesel\\joinbut.tga 410 555 0 0 0\r\n"
    "HIGHLIGHT_IMAGE join -gamesel\\joinbuth.tga\r\n"
    "CONFIGURATION settings\r\n"
    "LINKTOMISSION play 1\r\n"
    "SKIRMISH skirmish\r\n"
    "; A quick skirmish on the first skirmish map, sides and colours drawn.\r\n"
    "F_SKIRMISH quick 50\r\n"
    "QUIT_LINK quit\r\n"
    "LOADSAVE load\r\n"
    "HEADTOHEADS host\r\n"
    "HEADTOHEAD join\r\n"
    "WAIT_FOREVER\r\n";

constexpr const char MENU_TITLE[] = "DUNMERE\r\n";

// The menu's buttons, each with its highlighted twin: PLAY and QUIT on the
// large plates, the other four, whose words are longer, on wider ones in a
// smaller hand; and BACK, which the menu's own pages offer.
bool write_menu_buttons(const std::string& folder) {
    const struct {
        const char* file;
        const char* label;
        i32 w, h, scale, top;
    } buttons[] = {
        {"playbut", "PLAY", 160, 40, 3, 10},     {"quitbut", "QUIT", 160, 40, 3, 10},
        {"skirbut", "SKIRMISH", 180, 40, 2, 13}, {"quickbut", "QUICK SKIRMISH", 180, 40, 2, 13},
        {"campbut", "CAMPAIGN", 180, 40, 2, 13}, {"credbut", "CREDITS", 180, 40, 2, 13},
        {"loadbut", "LOAD", 180, 40, 2, 13},
        // The way back from the campaign and credits pages.
        {"backbut", "BACK", 160, 40, 3, 10},
        {"setbut", "SETTINGS", 180, 40, 2, 13},
        {"hostbut", "HOST", 180, 40, 2, 13},     {"joinbut", "JOIN", 180, 40, 2, 13},
    };
    for (const auto& b : buttons)
        for (const bool lit : {false, true})
            if (!demo_write_menu_button(folder + "/" + b.file + (lit ? "h" : "") + ".tga", b.label, b.w, b.h, b.scale,
                                        b.top, lit))
                return false;
    return true;
}

bool write_pages(const std::string& root) {
    const std::string folder = demo_make_folder(root, "data/mnc/gamesel");
    if (folder.empty()) return false;
    // The first menu, the one after a mission and the one after leaving a
    // mission's own page are the same menu here.
    for (const char* page : {"page1.pgs", "page1a.pgs", "page1b.pgs"})
        if (!demo_write_text_file(folder + "/" + page, MAIN_MENU_PAGE)) return false;
    return demo_write_text_file(folder + "/title.qwt", MENU_TITLE) && write_menu_buttons(folder);
}

}  // namespace

void demo_stamp_centred(DemoPicture& c, const char* text, i32 cx, i32 y, i32 scale, u16 ink, u16 shadow) {
    stamp_centred(c, text, cx, y, scale, ink, shadow);
}

bool demo_write_menu_button(const std::string& path, const char* label, i32 w, i32 h, i32 scale, i32 top, bool lit) {
    DemoPicture c(w, h, DEMO_KEY);
    panel(c, lit ? img_pixel(12, 16, 6) : img_pixel(4, 8, 14), lit ? img_pixel(31, 26, 10) : img_pixel(12, 18, 26));
    stamp_centred(c, label, w / 2, top, scale, lit ? img_pixel(31, 30, 20) : img_pixel(22, 26, 31), img_pixel(1, 1, 2));
    return c.write(path);
}

int demo_write_pages(const std::string& root) {
    // Settings, saved games and the debrief's picture are written here.
    if (demo_make_folder(root, "data/gamesave").empty()) return 0;
    return write_popup_art(root) && write_pages(root) ? 1 : 0;
}
