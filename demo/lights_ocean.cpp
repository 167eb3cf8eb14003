// The sea behind the map and the night: the ocean pictures with their swell
// animations, and the night mission, which is the day mission after dark
// (its buildings and fires light the ground); and the same mission in the
// snow, on the snow tileset.
#include <fstream>
#include <iterator>
#include <string>

#include "demo.h"
#include "demo_files.h"
#include "media/sprite_writer.h"
#include "ui/package_table.h"

namespace {

constexpr i32 SEA = 64;  // the pictures tile: what leaves one edge comes in at the other
constexpr i32 SWELL_FRAMES = 8;

// Deep water with a ripple pattern in the tileset's tint.
DemoPicture sea(i32 tint_r, i32 tint_g) {
    DemoPicture p(SEA, SEA, 0);
    for (i32 y = 0; y < SEA; ++y)
        for (i32 x = 0; x < SEA; ++x) {
            const double a = std::sin((x + 2 * y) * 2 * DEMO_PI / SEA) + std::sin((3 * x - y) * 2 * DEMO_PI / SEA);
            const i32 b = 17 + static_cast<i32>(std::lround(a * 2.0));
            p.put(x, y, img_pixel(tint_r, tint_g + b / 3, b));
        }
    return p;
}

// Frame f of the swell: short crests on the key that drift across the
// picture, each frame's crests drawn over the ones before.
DemoPicture swell(i32 f, i32 tint_r, i32 tint_g) {
    DemoPicture p(SEA, SEA, DEMO_KEY);
    for (i32 crest = 0; crest < 6; ++crest) {
        const i32 cx = (crest * 23 + f * 8) % SEA, cy = (crest * 37 + f * 3) % SEA;
        for (i32 i = 0; i < 5; ++i) p.put((cx + i) % SEA, cy, img_pixel(tint_r + 10, tint_g + 18, 26));
        p.put((cx + 1) % SEA, (cy + SEA - 1) % SEA, img_pixel(tint_r + 14, tint_g + 22, 28));
    }
    // The trough behind the crests returns to deep water.
    const i32 tx = (f * 8 + 40) % SEA, ty = (f * 3 + 20) % SEA;
    for (i32 i = 0; i < 7; ++i) p.put((tx + i) % SEA, ty, img_pixel(tint_r, tint_g + 5, 16));
    // A frame's first pixel is its key: a crest there would make the key
    // a wave colour and paint the whole sea in the key's magenta.
    p.put(0, 0, DEMO_KEY);
    return p;
}

bool write_sea(const std::string& ambient, const char* picture, const char* animation, i32 tint_r, i32 tint_g) {
    const DemoPicture base = sea(tint_r, tint_g);
    if (!img_write_tga((ambient + "/" + picture).c_str(), base.px.data(), base.w, base.h)) return false;
    std::vector<DemoPicture> frames;
    std::vector<SpriteFrameSource> sources;
    for (i32 f = 0; f < SWELL_FRAMES; ++f) frames.push_back(swell(f, tint_r, tint_g));
    for (const DemoPicture& f : frames) sources.push_back({f.w, f.h, f.px.data(), nullptr, 0, nullptr, nullptr});
    return img_write_sprite_file((ambient + "/" + animation).c_str(), SPRITE_FILE_PACKED, sources.data(),
                                 SWELL_FRAMES) == 1;
}

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The same text with one line of the header changed.
bool swap_line(std::string* text, const std::string& from, const std::string& to) {
    const size_t at = text->find(from);
    if (at == std::string::npos) return false;
    text->replace(at, from.size(), to);
    return true;
}

}  // namespace

int demo_write_ocean(const std::string& root) {
    const std::string ambient = demo_make_folder(root, "data/ambient");
    if (ambient.empty()) return 0;
    // Temperate, desert (the demo mission's tileset) and snow (the snow
    // mission's, a colder grey); jungle has no sea of its own and stays
    // still and undrawn.
    return write_sea(ambient, "oceano.tga", "ocean.spt", 0, 2) && write_sea(ambient, "oceand.tga", "oceand.spt", 2, 4) &&
                   write_sea(ambient, "oceans.tga", "oceans.spt", 6, 6)
               ? 1
               : 0;
}

int demo_write_night_mission(const std::string& root) {
    const std::string folder = root + "/data/missions/";
    std::string mission = read_text(folder + "miss01.mis");
    std::string twin = read_text(folder + "miss01.fis");
    const std::string triggers = read_text(folder + "miss01.trg");
    if (mission.empty() || twin.empty() || triggers.empty()) return 0;
    for (std::string* text : {&mission, &twin}) {
        if (!swap_line(text, "NIGHTMISSION 0", "NIGHTMISSION 1") ||
            !swap_line(text, "PROJECT data\\maps\\demo.prj", "PROJECT data\\maps\\demonite.prj") ||
            !swap_line(text, "MISSION_DESC \"River Crossing:", "MISSION_DESC \"River Crossing by Night:"))
            return 0;
    }
    return demo_write_text_file(folder + "miss02.mis", mission) && demo_write_text_file(folder + "miss02.fis", twin) &&
                   demo_write_text_file(folder + "miss02.trg", triggers)
               ? 1
               : 0;
}

namespace {

// The snow mission's own: an I.L.A. light tank leading the snow tileset's
// gun line on the east bank, north of the I.L.A. barracks.
std::string snow_guard(int package) {
    return "LODGE Light_Tank 1 3500 2200 0 2048 0 0 0 \"Snow Guard\"\r\nCOGS 0 0 0 1 0 " + std::to_string(package) +
           " 0 0\r\nEXTRA 1 2 " + std::to_string(0x8003A0) + " 0 0 0 None\r\n";
}

}  // namespace

int demo_write_snow_mission(const std::string& root) {
    const std::string folder = root + "/data/missions/";
    std::string mission = read_text(folder + "miss01.mis");
    std::string twin = read_text(folder + "miss01.fis");
    const std::string triggers = read_text(folder + "miss01.trg");
    std::string snow = read_text(root + "/data/maps/snow.res");
    if (mission.empty() || twin.empty() || triggers.empty() || snow.empty()) return 0;
    for (std::string* text : {&mission, &twin}) {
        if (!swap_line(text, "TILESET 1", "TILESET 2") ||
            !swap_line(text, "MISSION_DESC \"River Crossing:", "MISSION_DESC \"River Crossing in the Snow:"))
            return 0;
    }
    // The snow tileset's blocks go after the mission's own, as the mission
    // editor copies a tileset's in behind a mission's: the packages the
    // mission's units name keep their numbers, and the gun line comes next.
    for (size_t at = 0; (at = snow.find('\n', at)) != std::string::npos; at += 2)
        if (at == 0 || snow[at - 1] != '\r') snow.insert(at, "\r");
    const size_t lodgements = mission.find("\r\n;Lodgements");
    if (lodgements == std::string::npos) return 0;
    int package = PACKAGE_RESERVED;
    for (size_t at = 0; (at = mission.find("\nPACKAGE_RESOURCE ", at)) != std::string::npos && at < lodgements; ++at)
        ++package;
    mission.insert(lodgements, "\r\n;Snow resources\r\n" + snow);
    mission += snow_guard(package);
    return demo_write_text_file(folder + "miss03.mis", mission) && demo_write_text_file(folder + "miss03.fis", twin) &&
                   demo_write_text_file(folder + "miss03.trg", triggers)
               ? 1
               : 0;
}
