// The network screens' art: the session list's background, and the lobby's
// two backgrounds (the host's and a joined player's), with panels where the
// map list, the rules, the armies, the camouflage choices, the link speed and
// the players' lines go; the pressed Ready button, the link-speed bar and the
// lit knob of the map list. The other buttons are the skirmish set-up's.
#include <string>

#include "button_art.h"
#include "demo.h"
#include "demo_files.h"
#include "media/image.h"

namespace {

struct Box {
    i32 x, y, w, h;
};

void panel(DemoPicture& p, const Box& b, u16 fill, u16 rim) {
    p.rect(b.x, b.y, b.w, b.h, rim);
    p.rect(b.x + 1, b.y + 1, b.w - 2, b.h - 2, fill);
}

// Dark steel for the host, dark olive for a joined player; the title says which.
bool write_lobby_background(const std::string& path, bool host) {
    const u16 ground = host ? img_pixel(3, 4, 7) : img_pixel(4, 5, 3);
    const u16 stripe = host ? img_pixel(4, 5, 8) : img_pixel(5, 6, 4);
    const u16 fill = host ? img_pixel(6, 8, 12) : img_pixel(8, 10, 7);
    const u16 rim = host ? img_pixel(12, 15, 22) : img_pixel(14, 16, 10);
    DemoPicture bg(800, 600, ground);
    for (i32 y = 0; y < 600; y += 2) bg.rect(0, y, 800, 1, stripe);
    const Box boxes[] = {{240, 68, 550, 112},   // map list and its picture
                         {240, 176, 530, 180},  // rules and the supply settings
                         {354, 356, 166, 52},   // armies
                         {536, 402, 248, 62},   // camouflage choices and their arrows
                         {650, 302, 134, 66},   // link speed
                         {82, 414, 300, 22},    // own address
                         {530, 496, 262, 78}};  // players
    for (const Box& b : boxes) panel(bg, b, fill, rim);
    bg.rect(0, 20, 800, 30, host ? img_pixel(5, 7, 11) : img_pixel(6, 8, 5));
    bg.rect(0, 50, 800, 2, rim);
    demo_stamp_centred(bg, host ? "HOSTING A GAME" : "JOINED A GAME", 400, 26, 2, img_pixel(28, 26, 16),
                       img_pixel(1, 1, 1));
    demo_stamp_centred(bg, "PLAYERS", 661, 478, 1, img_pixel(22, 22, 22), img_pixel(1, 1, 1));
    demo_stamp_centred(bg, "LINK SPEED", 717, 290, 1, img_pixel(22, 22, 22), img_pixel(1, 1, 1));
    // The buttons at rest; the lobby draws their hovered and pressed looks over them.
    demo_paste(bg, demo_game_button(DEMO_START_FILL, 1, DemoLook::IDLE), 400, 578);
    demo_paste(bg, demo_game_button(DEMO_BACK_FILL, -1, DemoLook::IDLE), 0, 578);
    demo_paste(bg, demo_army_button(true, DemoLook::IDLE), 362, 362);
    demo_paste(bg, demo_army_button(false, DemoLook::IDLE), 362, 382);
    return bg.write(path);
}

// Ready, pressed: the Start plate lit gold, so a player sees at a glance
// that he has said so.
bool write_ready_button(const std::string& buttons) {
    return demo_game_button(img_pixel(20, 16, 2), 1, DemoLook::DOWN).write(buttons + "/gmready.tga");
}

// The link-speed bar: a groove with a notch for each speed, and bars rising
// from the slowest to the fastest under them.
bool write_link_bar(const std::string& tgas) {
    DemoPicture bar(118, 34, DEMO_KEY);
    bar.rect(6, 14, 106, 8, img_pixel(4, 6, 8));
    bar.rect(6, 14, 106, 1, img_pixel(16, 18, 22));
    for (i32 k = 0; k < 3; ++k) {
        bar.rect(7 + 51 * k, 10, 2, 16, img_pixel(8, 22, 26));
        for (i32 b = 0; b <= k; ++b) bar.rect(12 + 51 * k + 4 * b, 30 - 2 * b, 3, 2 + 2 * b, img_pixel(20, 26, 12));
    }
    return bar.write(tgas + "/unitslid.tga");
}

// The map list's lit knob: the rules panel's knob in a warmer face.
bool write_lit_knob(const std::string& tgas) {
    DemoPicture knob(10, 20, img_pixel(31, 28, 14));
    knob.rect(0, 0, 10, 1, img_pixel(8, 8, 10));
    knob.rect(0, 19, 10, 1, img_pixel(8, 8, 10));
    knob.rect(0, 0, 1, 20, img_pixel(8, 8, 10));
    knob.rect(9, 0, 1, 20, img_pixel(8, 8, 10));
    knob.rect(4, 3, 2, 14, img_pixel(20, 6, 4));
    return knob.write(tgas + "/splyslda.tga");
}

// The session list: the rows' panels from (344, 184), 32 apart, under a title.
bool write_session_list_background(const std::string& path) {
    DemoPicture bg(800, 600, img_pixel(2, 3, 6));
    for (i32 y = 0; y < 600; y += 2) bg.rect(0, y, 800, 1, img_pixel(3, 4, 7));
    demo_stamp_centred(bg, "GAMES FOUND", 518, 130, 2, img_pixel(28, 26, 16), img_pixel(1, 1, 1));
    for (i32 row = 0; row < 9; ++row)
        panel(bg, {336, 180 + 32 * row, 364, 28}, img_pixel(5, 7, 12), img_pixel(10, 13, 20));
    return bg.write(path);
}

}  // namespace

int demo_write_lobby_art(const std::string& root) {
    const std::string tgas = demo_make_folder(root, "data/tgas");
    const std::string buttons = demo_make_folder(root, "data/buttons");
    const std::string menu_tgas = demo_make_folder(root, "data/mnc/tgas");
    if (tgas.empty() || buttons.empty() || menu_tgas.empty()) return 0;
    return write_lobby_background(tgas + "/servrbck.tga", true) &&
                   write_lobby_background(tgas + "/clientbk.tga", false) && write_ready_button(buttons) &&
                   write_link_bar(tgas) && write_lit_knob(tgas) &&
                   write_session_list_background(menu_tgas + "/backbl.tga")
               ? 1
               : 0;
}
