// The saved-games menu's art: a dark steel background with the list's well
// and the buttons at rest, and the Load and Save buttons' hovered and pressed
// looks. The scroll arrows and the Back button's looks are the rules panel's
// and the skirmish set-up's.
#include <string>

#include "demo.h"
#include "demo_files.h"
#include "media/image.h"

namespace {

constexpr i32 BUTTON_W = 128, BUTTON_H = 20;
enum Look { IDLE, OVER, DOWN };

DemoPicture button(const char* label, u16 fill, Look look) {
    DemoPicture p(BUTTON_W, BUTTON_H, DEMO_KEY);
    const u16 light = img_pixel(28, 28, 26), dark = img_pixel(3, 3, 4);
    const i32 lift = look == OVER ? 5 : look == DOWN ? -3 : 0;
    const auto shade = [lift](u16 c) {
        auto ch = [lift](i32 v) { return v + lift < 0 ? 0 : v + lift > 31 ? 31 : v + lift; };
        return img_pixel(ch(img_red(c)), ch(img_green(c)), ch(img_blue(c)));
    };
    p.rect(0, 0, BUTTON_W, BUTTON_H, look == DOWN ? dark : light);
    p.rect(2, 2, BUTTON_W - 4, BUTTON_H - 4, shade(fill));
    const i32 d = look == DOWN ? 1 : 0;
    demo_stamp_centred(p, label, BUTTON_W / 2 + d, 4 + d, 1, look == IDLE ? img_pixel(22, 22, 20) : light,
                       img_pixel(1, 1, 2));
    return p;
}

void paste(DemoPicture& into, const DemoPicture& p, i32 x, i32 y) {
    for (i32 j = 0; j < p.h; ++j)
        for (i32 i = 0; i < p.w; ++i) {
            const u16 c = p.px[static_cast<size_t>(j) * p.w + i];
            if (c != DEMO_KEY) into.put(x + i, y + j, c);
        }
}

const u16 LOAD_FILL = img_pixel(4, 10, 18), SAVE_FILL = img_pixel(6, 16, 6), BACK_FILL = img_pixel(18, 5, 4);

bool write_background(const std::string& tgas) {
    DemoPicture bg(800, 600, img_pixel(3, 8, 10));
    for (i32 y = 0; y < 600; y += 3) bg.rect(0, y, 800, 1, img_pixel(4, 9, 11));
    // The title bar and the list's well, with room at its right for the arrows.
    bg.rect(0, 20, 800, 30, img_pixel(5, 11, 13));
    bg.rect(0, 50, 800, 2, img_pixel(12, 18, 20));
    demo_stamp_centred(bg, "SAVED GAMES", 400, 26, 2, img_pixel(28, 26, 16), img_pixel(1, 1, 2));
    bg.framed(398, 116, 786, 409, img_pixel(2, 4, 5), img_pixel(12, 18, 20));
    paste(bg, button("LOAD", LOAD_FILL, IDLE), 410, 557);
    paste(bg, button("SAVE", SAVE_FILL, IDLE), 410, 578);
    paste(bg, button("BACK", BACK_FILL, IDLE), 0, 578);
    return bg.write(tgas + "/saveback.tga");
}

bool write_buttons(const std::string& buttons) {
    return button("LOAD", LOAD_FILL, OVER).write(buttons + "/ldbutt2.tga") &&
           button("LOAD", LOAD_FILL, DOWN).write(buttons + "/ldbutth.tga") &&
           button("SAVE", SAVE_FILL, OVER).write(buttons + "/svbutt2.tga") &&
           button("SAVE", SAVE_FILL, DOWN).write(buttons + "/svbutth.tga");
}

}  // namespace

int demo_write_save_menu_art(const std::string& root) {
    const std::string tgas = demo_make_folder(root, "data/tgas");
    const std::string buttons = demo_make_folder(root, "data/buttons");
    if (tgas.empty() || buttons.empty()) return 0;
    return write_background(tgas) && write_buttons(buttons) ? 1 : 0;
}
