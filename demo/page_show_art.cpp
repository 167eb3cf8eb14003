// What the menu pages' showing effects load of their own: the slide show's
// "next" button, and the small twin of the menu video that a slow machine
// plays at double size. (The photo frame is drawn from the frame border the
// cursors writer makes, and the ticker from the fonts.)
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "demo.h"
#include "demo_files.h"
#include "media/image.h"

namespace {

constexpr i32 BUTTON_W = 88, BUTTON_H = 24;

// A steel plate with rounded corners (the key shows through them), a light
// rim the hover tint leaves alone, and a double chevron pointing on.
DemoPicture next_button() {
    const u16 plate = img_pixel(5, 9, 14), rim = img_pixel(13, 18, 24), mark = img_pixel(28, 27, 18);
    DemoPicture c(BUTTON_W, BUTTON_H, plate);
    c.rect(0, 0, BUTTON_W, 2, rim);
    c.rect(0, BUTTON_H - 2, BUTTON_W, 2, rim);
    c.rect(0, 0, 2, BUTTON_H, rim);
    c.rect(BUTTON_W - 2, 0, 2, BUTTON_H, rim);
    for (i32 i = 0; i < 3; ++i) {
        c.put(i, 0, DEMO_KEY);
        c.put(0, i, DEMO_KEY);
        c.put(BUTTON_W - 1 - i, 0, DEMO_KEY);
        c.put(BUTTON_W - 1, i, DEMO_KEY);
        c.put(i, BUTTON_H - 1, DEMO_KEY);
        c.put(0, BUTTON_H - 1 - i, DEMO_KEY);
        c.put(BUTTON_W - 1 - i, BUTTON_H - 1, DEMO_KEY);
        c.put(BUTTON_W - 1, BUTTON_H - 1 - i, DEMO_KEY);
    }
    // Two chevrons, each two pixels thick, from row 6 to row 17.
    for (const i32 left : {34, 46})
        for (i32 r = 0; r < 6; ++r) {
            c.rect(left + r, 6 + r, 3, 1, mark);
            c.rect(left + r, BUTTON_H - 7 - r, 3, 1, mark);
        }
    return c;
}

// The menu video's small twin: the same stream under the ".mpl" name.
bool write_small_video(const std::string& root) {
    std::ifstream in(root + "/vids/column.MPG", std::ios::binary);
    const std::vector<u8> stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return !stream.empty() && demo_write_file(root + "/vids/column.mpl", stream);
}

}  // namespace

int demo_write_page_show_art(const std::string& root) {
    const std::string tgas = demo_make_folder(root, "data/tgas");
    if (tgas.empty()) return 0;
    return next_button().write(tgas + "/nextbut.tga") && write_small_video(root) ? 1 : 0;
}
