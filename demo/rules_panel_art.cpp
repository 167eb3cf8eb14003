// The rules panel's slider knob. Its scroll arrows are the interface's
// arrows (data\tgas\arrowup.tga and the rest), written with the interface art.
#include <string>
#include <utility>

#include "demo.h"
#include "demo_files.h"
#include "media/image.h"

int demo_write_rules_panel_art(const std::string& root) {
    const std::string tgas = demo_make_folder(root, "data/tgas");
    if (tgas.empty()) return 0;
    constexpr u16 KEY = 0x781E;
    const u16 face = img_pixel(26, 26, 28), edge = img_pixel(8, 8, 10), groove = img_pixel(14, 4, 4);
    // A 10 x 20 knob: a light face with a dark rim and a red groove down the
    // middle, the corners keyed out.
    DemoPicture knob(10, 20, face);
    knob.rect(0, 0, 10, 1, edge);
    knob.rect(0, 19, 10, 1, edge);
    knob.rect(0, 0, 1, 20, edge);
    knob.rect(9, 0, 1, 20, edge);
    knob.rect(4, 3, 2, 14, groove);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{9, 0}, std::pair{0, 19}, std::pair{9, 19}}) knob.put(x, y, KEY);
    return knob.write(tgas + "/splysld.tga") ? 1 : 0;
}
