// The interface art a mission loads when it starts: map arrows, status
// pictures, the big unit-class icons, the category buttons, the
// formation bar's icons and the panel behind them.
// Plain shapes in the interface's colours, enough to see where each goes.
#include <string>
#include <utility>
#include <vector>

#include "demo.h"
#include "demo_files.h"
#include "media/image.h"

namespace {

constexpr u16 KEY = 0x781E;  // the colour key of the interface art

using Picture = DemoPicture;

// An arrow pointing along (dx, dy) (each -1, 0 or 1) on the key colour.
Picture arrow(i32 dx, i32 dy, u16 colour) {
    Picture p(16, 16, KEY);
    for (i32 t = -6; t <= 6; ++t) {
        p.put(8 + t * dx, 8 + t * dy, colour);
        p.put(8 + t * dx + (dy != 0), 8 + t * dy + (dx != 0), colour);
    }
    // The head: two short strokes back from the tip.
    const i32 tx = 8 + 6 * dx, ty = 8 + 6 * dy;
    for (i32 s = 1; s <= 4; ++s) {
        p.put(tx - s * dx - s * dy, ty - s * dy + s * dx, colour);
        p.put(tx - s * dx + s * dy, ty - s * dy - s * dx, colour);
    }
    return p;
}

// A framed box with a fill, for gauges, icons and buttons.
Picture box(i32 w, i32 h, u16 fill, u16 frame) {
    Picture p(w, h, fill);
    for (i32 x = 0; x < w; ++x) {
        p.put(x, 0, frame);
        p.put(x, h - 1, frame);
    }
    for (i32 y = 0; y < h; ++y) {
        p.put(0, y, frame);
        p.put(w - 1, y, frame);
    }
    return p;
}

// Behind the target panel: a dark plate under the grid and its arrows, with
// a band along the top.
Picture target_panel_art(u16 band, u16 frame) {
    Picture p = box(280, 117, img_pixel(6, 3, 3), frame);
    for (i32 y = 2; y < 18; ++y)
        for (i32 x = 2; x < 278; ++x) p.put(x, y, band);
    return p;
}

bool write(const std::string& folder, const char* name, const Picture& p) {
    return p.write(folder + "/" + name);
}

// The formation bar's icons: the units of each formation as dots, the leader
// brighter, heading up. Cells of 6 pixels from the leader at (17, 8).
bool write_formation_icons(const std::string& folder, u16 fill, u16 frame, u16 unit, u16 leader) {
    struct Icon {
        const char* name;
        std::vector<std::pair<i32, i32>> cells;  // (across, back) of each member
    };
    const Icon icons[] = {
        {"blank.tga", {}},
        {"follform.tga", {{0, 1}, {0, 2}, {0, 3}}},
        {"tight.tga", {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {1, -1}}},
        {"column.tga", {{0, 1}, {0, 2}, {0, 3}}},
        {"abrest3.tga", {{-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}},
        {"abrest5.tga", {{-1, 0}, {1, 0}, {-2, 0}, {2, 0}}},
        {"wing.tga", {{-1, 1}, {1, 1}, {-2, 2}, {2, 2}}},
        {"invwing.tga", {{-1, -1}, {1, -1}, {-2, -2}, {2, -2}}},
    };
    for (const Icon& icon : icons) {
        Picture p = box(36, 30, fill, frame);
        const auto dot = [&](i32 across, i32 back, u16 colour) {
            const i32 cx = 17 + 6 * across, cy = (icon.name[0] == 'i' ? 20 : 8) + 6 * back;
            for (i32 y = cy - 1; y <= cy + 1; ++y)
                for (i32 x = cx - 1; x <= cx + 1; ++x) p.put(x, y, colour);
        };
        if (!icon.cells.empty()) dot(0, 0, leader);
        for (const auto& [across, back] : icon.cells) dot(across, back, unit);
        if (!write(folder, icon.name, p)) return false;
    }
    return true;
}

}  // namespace

int demo_write_hud_art(const std::string& root) {
    const std::string tgas = demo_make_folder(root, "data/tgas");
    const std::string icons = demo_make_folder(root, "data/models/bigicons");
    const std::string cmdicons = demo_make_folder(root, "data/cmdicons");
    if (tgas.empty() || icons.empty() || cmdicons.empty()) return 0;
    const u16 amber = img_pixel(31, 24, 4), green = img_pixel(4, 28, 6), grey = img_pixel(12, 12, 14),
              red = img_pixel(28, 4, 4), white = img_pixel(31, 31, 31);
    struct Arrow {
        const char* name;
        i32 dx, dy;
        u16 colour;
    };
    const Arrow arrows[] = {{"arrown.tga", 0, -1, amber},  {"arrowne.tga", 1, -1, amber}, {"arrowe.tga", 1, 0, amber},
                            {"arrowse.tga", 1, 1, amber},  {"arrows.tga", 0, 1, amber},   {"arrowsw.tga", -1, 1, amber},
                            {"arroww.tga", -1, 0, amber},  {"arrownw.tga", -1, -1, amber}, {"arrowup.tga", 0, -1, white},
                            {"arrowdn.tga", 0, 1, white},  {"arrowups.tga", 0, -1, grey}, {"arrowdns.tga", 0, 1, grey},
                            {"jarrwup.tga", 0, -1, green}, {"jarrwdn.tga", 0, 1, green}};
    for (const Arrow& a : arrows)
        if (!write(tgas, a.name, arrow(a.dx, a.dy, a.colour))) return 0;
    bool ok = write(tgas, "targetng.tga", target_panel_art(red, grey)) && write(tgas, "navslidr.tga", box(8, 16, grey, white)) &&
              write(tgas, "cicon.tga", box(32, 32, grey, amber)) &&
              write(tgas, "infoimag.tga", box(266, 108, img_pixel(4, 5, 7), grey));
    // The countdown bars' strips (1, 2, 5, 6) come with the mission screen's frame.
    for (i32 i = 3; ok && i <= 4; ++i) {
        const std::string name = "statim" + std::to_string(i) + ".tga";
        ok = write(tgas, name.c_str(), box(12, 12, img_pixel(4 * i, 20, 31 - 4 * i), white));
    }
    for (i32 i = 1; ok && i <= 10; ++i) {
        const std::string name = (i < 10 ? "recbut0" : "recbut") + std::to_string(i) + ".tga";
        ok = write(tgas, name.c_str(), box(39, 13, i <= 5 ? green : grey, white));
    }
    // The class icons stand in the information box all through a mission: a
    // slate plate, so that nothing on it reads as fire or smoke.
    for (const char* name : {"uniticon.tga", "land.tga", "navy.tga", "air.tga", "specop.tga", "bigsply.tga"})
        ok = ok && write(icons, name, box(48, 48, img_pixel(10, 12, 14), img_pixel(20, 24, 28)));
    ok = ok && write_formation_icons(cmdicons, grey, white, green, amber);
    return ok ? 1 : 0;
}
