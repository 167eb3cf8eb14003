// The settings screen's art under data\config: the backdrop with the names of
// the controls on it, the Cancel and Apply buttons, the switch lamps with
// their alpha mask, the slider bars and knob, and the resolution buttons in
// their four looks.
#include <string>

#include "demo.h"
#include "demo_files.h"
#include "media/image.h"

namespace {

constexpr i32 SCREEN_W = 800, SCREEN_H = 600;
constexpr i32 BUTTON_W = 390, BUTTON_H = 21;
constexpr i32 SWITCH_X = 618, SWITCH_W = 35, SWITCH_H = 20;
constexpr i32 BAR_W = 94, BAR_H = 7;
constexpr i32 KNOB_W = 6, KNOB_H = 19;

const u16 INK = img_pixel(24, 27, 31), SHADOW = img_pixel(1, 1, 2);

// The labels stand left of their controls; the switch rows at the heights
// of their lamps, the sliders at the heights of their bars.
bool write_backdrop(const std::string& folder) {
    DemoPicture c(SCREEN_W, SCREEN_H, img_pixel(3, 5, 8));
    for (i32 y = 0; y < SCREEN_H; ++y)
        for (i32 x = 0; x < SCREEN_W; ++x) {
            const i32 shade = (SCREEN_W - x + y) * 5 / (SCREEN_W + SCREEN_H);
            c.put(x, y, img_pixel(3 + shade, 5 + shade, 8 + shade));
        }
    c.rect(360, 60, 430, 360, img_pixel(2, 3, 6));
    c.rect(360, 60, 430, 2, img_pixel(12, 18, 26));
    demo_stamp_centred(c, "SETTINGS", 180, 40, 3, img_pixel(31, 28, 16), SHADOW);
    const struct {
        const char* label;
        i32 y;
    } rows[] = {
        {"3D HARDWARE", 92},  {"SHADOWS", 114},      {"LIGHTS", 135},       {"TRAILS", 156},
        {"EFFECTS", 177},     {"LAYERED FOG", 199},  {"MUSIC", 341},        {"SOUND EFFECTS", 362},
        {"SPEECH", 384},      {"RESOLUTION", 218},
    };
    for (const auto& r : rows) demo_stamp_centred(c, r.label, 490, r.y, 1, INK, SHADOW);
    // Every switch shows its dark lamp in a rim; the lit and hovered lamps
    // are drawn over it through the mask.
    for (const i32 y : {89, 111, 132, 153, 174, 196}) {
        c.rect(SWITCH_X, y, SWITCH_W, SWITCH_H, img_pixel(12, 18, 26));
        c.rect(SWITCH_X + 2, y + 2, SWITCH_W - 4, SWITCH_H - 4, img_pixel(4, 6, 8));
        c.rect(SWITCH_X + 6, y + 5, SWITCH_W - 12, SWITCH_H - 10, img_pixel(2, 3, 4));
    }
    return c.write(folder + "/backdrop.tga");
}

// The buttons are drawn opaque: plates edge to edge, with a rim.
bool write_plate(const std::string& path, const char* label, u16 plate, u16 rim, u16 ink) {
    DemoPicture c(BUTTON_W, BUTTON_H, plate);
    c.rect(0, 0, BUTTON_W, 1, rim);
    c.rect(0, BUTTON_H - 1, BUTTON_W, 1, rim);
    c.rect(0, 0, 1, BUTTON_H, rim);
    c.rect(BUTTON_W - 1, 0, 1, BUTTON_H, rim);
    demo_stamp_centred(c, label, BUTTON_W / 2, 7, 1, ink, SHADOW);
    return c.write(path);
}

bool write_buttons(const std::string& folder) {
    const struct {
        const char* file;
        const char* label;
        bool resolution;
    } buttons[] = {{"canbutt", "CANCEL", false},   {"appbutt", "APPLY", false},       {"640butt", "640 X 480", true},
                   {"800butt", "800 X 600", true}, {"102butt", "1024 X 768", true}};
    for (const auto& b : buttons) {
        const std::string base = folder + "/" + b.file;
        // Normal and hovered; the resolutions also current and unavailable.
        if (!write_plate(base + ".tga", b.label, img_pixel(4, 8, 14), img_pixel(12, 18, 26), INK) ||
            !write_plate(base + "2.tga", b.label, img_pixel(12, 16, 6), img_pixel(31, 26, 10), img_pixel(31, 30, 20)))
            return false;
        if (!b.resolution) continue;
        if (!write_plate(base + "h.tga", b.label, img_pixel(18, 12, 2), img_pixel(31, 26, 10), img_pixel(31, 31, 24)) ||
            !write_plate(base + "g.tga", b.label, img_pixel(8, 8, 8), img_pixel(10, 10, 10), img_pixel(14, 14, 14)))
            return false;
    }
    return true;
}

// The lamps are drawn through the mask: solid in the middle, half through
// at the rim.
bool write_switches(const std::string& folder) {
    DemoPicture off(SWITCH_W, SWITCH_H, img_pixel(4, 6, 8));
    DemoPicture hover(SWITCH_W, SWITCH_H, img_pixel(10, 14, 20));
    DemoPicture on(SWITCH_W, SWITCH_H, img_pixel(4, 10, 4));
    on.rect(6, 5, SWITCH_W - 12, SWITCH_H - 10, img_pixel(8, 31, 8));
    DemoPicture mask(SWITCH_W, SWITCH_H, img_pixel(31, 31, 31));
    const u16 half = img_pixel(16, 16, 16);
    mask.rect(0, 0, SWITCH_W, 2, half);
    mask.rect(0, SWITCH_H - 2, SWITCH_W, 2, half);
    mask.rect(0, 0, 2, SWITCH_H, half);
    mask.rect(SWITCH_W - 2, 0, 2, SWITCH_H, half);
    return off.write(folder + "/btnoff.tga") && hover.write(folder + "/btnhover.tga") &&
           on.write(folder + "/btnon.tga") && mask.write(folder + "/butalpha.tga");
}

// The bars and the knob are keyed: the first pixel is the key colour.
bool write_sliders(const std::string& folder) {
    DemoPicture empty(BAR_W, BAR_H, img_pixel(5, 7, 10));
    empty.rect(0, 0, BAR_W, 1, img_pixel(10, 14, 20));
    empty.put(0, 0, DEMO_KEY);
    DemoPicture filled(BAR_W, BAR_H, img_pixel(28, 20, 4));
    filled.rect(0, 0, BAR_W, 1, img_pixel(31, 28, 12));
    filled.put(0, 0, DEMO_KEY);
    DemoPicture knob(KNOB_W, KNOB_H, img_pixel(26, 28, 31));
    knob.rect(1, 1, KNOB_W - 2, KNOB_H - 2, img_pixel(16, 18, 22));
    knob.put(0, 0, DEMO_KEY);
    return empty.write(folder + "/slidebar.tga") && filled.write(folder + "/slidebr2.tga") &&
           knob.write(folder + "/slider.tga");
}

}  // namespace

int demo_write_settings_art(const std::string& root) {
    const std::string folder = demo_make_folder(root, "data/config");
    if (folder.empty()) return 0;
    return write_backdrop(folder) && write_buttons(folder) && write_switches(folder) && write_sliders(folder) ? 1 : 0;
}
