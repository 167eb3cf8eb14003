// The phase-plan screen's art: its 800 x 600 background, and the exit button
// of the menu pages (plain and lit) with the mask that makes it translucent.
#include <string>

#include "demo.h"
#include "demo_files.h"
#include "media/image.h"

namespace {

constexpr i32 SCREEN_W = 800, SCREEN_H = 600;
constexpr i32 BUTTON_W = 60, BUTTON_H = 40;

// A slate with a darker band behind the title and a ruled list area:
// the texts are drawn over it in the screen's own colours.
bool write_background(const std::string& folder) {
    DemoPicture c(SCREEN_W, SCREEN_H, img_pixel(2, 4, 7));
    for (i32 y = 0; y < SCREEN_H; ++y)
        for (i32 x = 0; x < SCREEN_W; ++x) {
            const i32 shade = (x + y) * 4 / (SCREEN_W + SCREEN_H);
            c.put(x, y, img_pixel(2 + shade, 4 + shade, 7 + shade));
        }
    c.rect(20, 30, 760, 50, img_pixel(1, 2, 4));
    c.rect(20, 80, 760, 2, img_pixel(10, 15, 22));
    c.rect(40, 108, 720, 1, img_pixel(10, 15, 22));
    c.rect(40, 500, 720, 1, img_pixel(10, 15, 22));
    c.rect(20, 80, 2, 440, img_pixel(10, 15, 22));
    c.rect(778, 80, 2, 440, img_pixel(10, 15, 22));
    return c.write(folder + "/backmnd.tga");
}

// A plate with a cross on it; the lit twin is warmer. The mask is opaque on
// the plate and half through on its rim, so the background shows at the edge.
bool write_exit_button(const std::string& folder) {
    for (const bool lit : {false, true}) {
        const u16 plate = lit ? img_pixel(24, 16, 4) : img_pixel(6, 11, 18);
        const u16 rim = lit ? img_pixel(31, 26, 10) : img_pixel(14, 20, 28);
        const u16 mark = lit ? img_pixel(31, 31, 24) : img_pixel(26, 28, 31);
        DemoPicture c(BUTTON_W, BUTTON_H, plate);
        c.rect(0, 0, BUTTON_W, 2, rim);
        c.rect(0, BUTTON_H - 2, BUTTON_W, 2, rim);
        c.rect(0, 0, 2, BUTTON_H, rim);
        c.rect(BUTTON_W - 2, 0, 2, BUTTON_H, rim);
        for (i32 i = 0; i < 24; ++i) {
            c.rect(18 + i, 8 + i, 2, 2, mark);
            c.rect(40 - i, 8 + i, 2, 2, mark);
        }
        // The game asks for the plain one as "EXbUtt.tga ", blank and all.
        if (!c.write(folder + (lit ? "/EXbutth.tga" : "/EXbUtt.tga"))) return false;
    }
    DemoPicture mask(BUTTON_W, BUTTON_H, img_pixel(31, 31, 31));
    const u16 half = img_pixel(16, 16, 16);
    mask.rect(0, 0, BUTTON_W, 2, half);
    mask.rect(0, BUTTON_H - 2, BUTTON_W, 2, half);
    mask.rect(0, 0, 2, BUTTON_H, half);
    mask.rect(BUTTON_W - 2, 0, 2, BUTTON_H, half);
    return mask.write(folder + "/buttah.tga");
}

}  // namespace

int demo_write_phase_plan_art(const std::string& root) {
    const std::string backgrounds = demo_make_folder(root, "data/mnc/mnd/tgas");
    const std::string buttons = demo_make_folder(root, "data/mnc/gamesel/tgas");
    if (backgrounds.empty() || buttons.empty()) return 0;
    return write_background(backgrounds) && write_exit_button(buttons) ? 1 : 0;
}
