// data\maps\meadow.tga: a 320 x 320 painting the map editor imports as a
// sector (L on the file): a meadow with a pond and a dirt track. Flat areas
// repeat whole tiles, so the import shows tiles being shared.
#include <string>

#include "demo.h"
#include "demo_files.h"

int demo_write_sector_picture(const std::string& root) {
    const std::string folder = demo_make_folder(root, "data/maps");
    if (folder.empty()) return 0;
    const u16 grass = img_pixel(6, 17, 5), dark = img_pixel(4, 13, 3), water = img_pixel(4, 9, 22);
    const u16 shore = img_pixel(19, 17, 10), track = img_pixel(17, 12, 7);
    DemoPicture p(320, 320, grass);
    // Tufts on the left third only: the flat right keeps equal tiles.
    for (i32 y = 0; y < 320; y += 7)
        for (i32 x = (y * 5) % 11; x < 96; x += 13) p.rect(x, y, 2, 3, dark);
    p.fill(shore, [](double x, double y) { return (x - 40) * (x - 40) + (y + 60) * (y + 60) < 78 * 78; });
    p.fill(water, [](double x, double y) { return (x - 40) * (x - 40) + (y + 60) * (y + 60) < 70 * 70; });
    for (i32 x = 0; x < 320; ++x) {
        const i32 centre = 250 + static_cast<i32>(20.0 * std::sin(x / 40.0));
        for (i32 y = centre - 9; y <= centre + 9; ++y) p.put(x, y, track);
    }
    return img_write_tga((folder + "/meadow.tga").c_str(), p.px.data(), p.w, p.h) ? 1 : 0;
}
