// The demo's resource files: "data\maps\global.res" with every definition the
// game looks up by name and one of each kind of unit, the three tileset
// resource files, and the 2D art they name, drawn here.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "demo.h"
#include "demo_files.h"
#include "media/image.h"
#include "media/sprite_writer.h"

namespace {

constexpr u16 KEY = DEMO_KEY;

struct Canvas : DemoPicture {
    Canvas(i32 width, i32 height, u16 key = KEY) : DemoPicture(width, height, key) {}
    // A one-pixel rim of colour c round what is drawn, so that the art reads
    // on any ground. The first pixel stays the key.
    void outline(u16 c) {
        const std::vector<u16> drawn = px;
        const u16 key = drawn[0];
        const auto at = [&](i32 x, i32 y) {
            return x >= 0 && y >= 0 && x < w && y < h && drawn[static_cast<size_t>(y) * w + x] != key;
        };
        for (i32 y = 0; y < h; ++y)
            for (i32 x = 0; x < w; ++x)
                if ((x || y) && !at(x, y) && (at(x - 1, y) || at(x + 1, y) || at(x, y - 1) || at(x, y + 1)))
                    put(x, y, c);
    }
};

bool write_tga(const std::string& root, const std::string& name, const Canvas& c) {
    return c.write(root + "/data/art/" + name);
}

bool write_sprite(const std::string& root, const std::string& name, const std::vector<Canvas>& frames) {
    std::vector<SpriteFrameSource> sources;
    for (const Canvas& f : frames) sources.push_back({f.w, f.h, f.px.data(), nullptr, 0, nullptr, nullptr});
    const std::string path = root + "/data/art/" + name;
    return img_write_sprite_file(path.c_str(), SPRITE_FILE_PLAIN, sources.data(), static_cast<i32>(sources.size())) ==
           1;
}

// The palettised companion the game prefers to a plain sprite: the same
// frames with their own alpha, so the key colour around a burst is not drawn.
bool write_companion(const std::string& root, const std::string& name, const std::vector<Canvas>& frames) {
    struct Frame {
        std::vector<u16> palette;
        std::vector<u8> indices, alpha;
    };
    std::vector<Frame> built;
    for (const Canvas& c : frames) {
        Frame f;
        for (u16 p : c.px) {
            if (p == KEY) {
                f.indices.push_back(0);
                f.alpha.push_back(0);
                continue;
            }
            size_t k = 0;
            while (k < f.palette.size() && f.palette[k] != p) ++k;
            if (k == f.palette.size()) f.palette.push_back(p);
            f.indices.push_back(static_cast<u8>(k));
            f.alpha.push_back(31);
        }
        if (f.palette.empty()) f.palette.push_back(0);
        built.push_back(std::move(f));
    }
    std::vector<SpriteFrameSource> sources;
    for (size_t i = 0; i < frames.size(); ++i)
        sources.push_back({frames[i].w, frames[i].h, nullptr, built[i].palette.data(),
                           static_cast<i32>(built[i].palette.size()), built[i].indices.data(), built[i].alpha.data()});
    const std::string path = root + "/data/art/" + name;
    return img_write_sprite_file(path.c_str(), SPRITE_FILE_PALETTISED, sources.data(), static_cast<i32>(sources.size())) ==
           1;
}

// What a vehicle looks like from above, facing angle.
using Drawer = void (*)(Canvas&, double angle, u16 colour);

void draw_tank(Canvas& c, double a, u16 col) {
    c.box(0, 0, 11, 8, a, col);
    c.box(0, 0, 12, 2, a + DEMO_PI / 2, img_pixel(4, 4, 4)); // tracks read across the hull
    c.disc(0, 0, 5, img_pixel(10, 12, 6));
    c.box(8 * std::cos(a), 8 * std::sin(a), 7, 1.5, a, img_pixel(6, 6, 6));
}
void draw_soldier(Canvas& c, double a, u16 col) {
    c.disc(0, 0, 4, col);
    c.disc(0, 0, 2, img_pixel(20, 16, 12));
    c.box(4 * std::cos(a), 4 * std::sin(a), 3, 0.8, a, img_pixel(4, 4, 4));
}
void draw_helicopter(Canvas& c, double a, u16 col) {
    c.box(0, 0, 10, 5, a, col);
    c.box(-12 * std::cos(a), -12 * std::sin(a), 8, 1.5, a, col);
    c.box(0, 0, 16, 1, a + DEMO_PI / 4, img_pixel(8, 8, 8));
    c.box(0, 0, 16, 1, a - DEMO_PI / 4, img_pixel(8, 8, 8));
}
void draw_plane(Canvas& c, double a, u16 col) {
    c.box(0, 0, 15, 2.5, a, col);
    c.box(2 * std::cos(a), 2 * std::sin(a), 3, 14, a, col);
    c.box(-12 * std::cos(a), -12 * std::sin(a), 2, 6, a, col);
}
void draw_boat(Canvas& c, double a, u16 col) {
    c.box(0, 0, 14, 5, a, col);
    c.disc(12 * std::cos(a), 12 * std::sin(a), 4, col);
    c.box(0, 0, 4, 3, a, img_pixel(24, 24, 24));
}
void draw_truck(Canvas& c, double a, u16 col) {
    c.box(-2 * std::cos(a), -2 * std::sin(a), 9, 6, a, col);
    c.box(9 * std::cos(a), 9 * std::sin(a), 3, 5, a, img_pixel(12, 14, 18));
}

// The camouflage mask beside a picture: the pattern goes onto the hull
// colour only. Red says how strongly it shows, blue which colour of the
// pattern's table lights it, in patches a few pixels across.
Canvas camouflage_mask(const Canvas& c, u16 hull) {
    Canvas mask(c.w, c.h, 0);
    for (i32 y = 0; y < c.h; ++y)
        for (i32 x = 0; x < c.w; ++x)
            if (c.px[static_cast<size_t>(y) * c.w + x] == hull) mask.put(x, y, img_pixel(28, 0, 1 + (x / 5 + y / 4) % 4));
    return mask;
}

// Eight direction pictures named <stem>0.tga .. <stem>7.tga; with a
// camouflage mask beside each (<stem>0a.tga ...) when asked.
bool write_directions(const std::string& root, const std::string& stem, i32 size, Drawer draw, u16 colour,
                      bool masked = false) {
    for (i32 d = 0; d < 8; ++d) {
        Canvas c(size, size, DEMO_UNIT_KEY);
        draw(c, demo_heading(d), colour);
        c.outline(img_pixel(2, 3, 2));
        const std::string name = "units/" + stem + std::to_string(d);
        if (!write_tga(root, name + ".tga", c)) return false;
        if (masked && !write_tga(root, name + "a.tga", camouflage_mask(c, colour))) return false;
    }
    return true;
}

// A flat-roofed building of the given footprint, with a stripe in the side's colour.
// Its ground is the units' key: the map leaves it out, the panels under the
// view show it as their plate.
bool write_building(const std::string& root, const std::string& name, i32 w, i32 h, u16 roof, u16 stripe) {
    Canvas c(w, h, DEMO_UNIT_KEY);
    c.box(0, 0, w / 2.0 - 1, h / 2.0 - 1, 0, img_pixel(8, 8, 8));
    c.box(0, 0, w / 2.0 - 3, h / 2.0 - 3, 0, roof);
    c.box(0, h / 2.0 - 6, w / 2.0 - 3, 2, 0, stripe);
    return write_tga(root, "buildings/" + name + ".tga", c);
}

// What a destroyed building leaves: scorched ground the size of its
// footprint, heaped with broken walls and rubble. Its ground outside the
// scorch is the key, so the map shows through.
bool write_ruin(const std::string& root, const std::string& name, i32 w, i32 h) {
    Canvas c(w, h, DEMO_UNIT_KEY);
    u32 seed = static_cast<u32>(w * 131 + h);
    const auto next = [&](i32 range) {
        seed = seed * 214013u + 2531011u;
        return static_cast<i32>((seed >> 16) & 0x7FFF) % range;
    };
    c.fill(img_pixel(5, 4, 3), [&](double x, double y) {
        const double u = x / (w / 2.0 - 1), v = y / (h / 2.0 - 1);
        return u * u + v * v <= 1.0 - 0.08 * std::sin(7 * std::atan2(v, u));
    });
    // The stumps of the walls along the footprint's edge, some of it gone.
    const u16 wall = img_pixel(11, 10, 9), soot = img_pixel(3, 3, 3);
    for (i32 k = 0; k < 14; ++k) {
        const bool across = k % 2 == 0;
        const double along = next(100) / 100.0 - 0.5, side = k % 4 < 2 ? -1 : 1;
        const double cx = across ? along * (w - 16) : side * (w / 2.0 - 7);
        const double cy = across ? side * (h / 2.0 - 7) : along * (h - 16);
        c.box(cx, cy, across ? 3 + next(5) : 1.5, across ? 1.5 : 3 + next(5), 0, wall);
    }
    // Heaps of broken blocks and charred beams inside.
    for (i32 k = 0; k < w * h / 60; ++k) {
        const double x = next(w - 12) + 6 - w / 2.0, y = next(h - 12) + 6 - h / 2.0;
        const u16 colour = k % 3 == 0 ? soot : img_pixel(9 + next(6), 8 + next(5), 7 + next(4));
        if (k % 7 == 0) c.box(x, y, 5, 0.8, next(628) / 100.0, soot);
        else c.disc(x, y, 0.8 + next(20) / 10.0, colour);
    }
    return write_tga(root, "buildings/" + name + ".tga", c);
}

// The ruins by footprint, smallest first: the buildings of each size leave one.
struct Ruin {
    const char* name;
    const char* file;
    i32 w, h;
};
const Ruin RUINS[] = {{"Ruin_Small", "ruin_small", 64, 64}, {"Ruin_Medium", "ruin_medium", 96, 64},
                      {"Ruin_Large", "ruin_large", 128, 96}};

// An effect's frames: a burst growing and fading over count frames.
bool write_burst(const std::string& root, const std::string& name, i32 size, i32 count, u16 inner, u16 outer) {
    std::vector<Canvas> frames;
    for (i32 f = 0; f < count; ++f) {
        Canvas c(size, size);
        const double r = size / 2.0 * (f + 1) / count;
        c.disc(0, 0, r, outer);
        if (f < count - 1) c.disc(0, 0, r * (count - 1 - f) / count, inner);
        frames.push_back(c);
    }
    if (!write_sprite(root, "fx/" + name + ".spr", frames)) return false;
    return write_companion(root, "fx/" + name + ".S16", frames);
}

bool write_icon(const std::string& root, const std::string& name, Drawer draw, u16 colour) {
    Canvas c(40, 40);
    c.box(0, 0, 19, 19, 0, img_pixel(3, 5, 3));
    draw(c, demo_heading(1), colour);
    return write_tga(root, "icons/" + name + ".tga", c);
}

const u16 US_GREEN = img_pixel(8, 14, 6);
const u16 ILA_SAND = img_pixel(22, 18, 10);
const u16 NEUTRAL = img_pixel(16, 16, 16);

// The kinds both armies field on the demo's maps. The U.S. ones are the
// plain definitions, drawn in its olive; the I.L.A. fields the same unit as
// "ILA_" and the name, drawn in its sand from art of its own ("ila_" and the
// stem) and wearing the side's camouflage, so that a player tells friend
// from foe at a glance.
struct SharedKind {
    const char* name;
    const char* stem;
};
const SharedKind SHARED_KINDS[] = {{"Tank", "tank"}, {"Infantry", "infantry"}, {"Plane", "plane"}, {"Boat", "boat"}};

bool write_art(const std::string& root) {
    Canvas none(4, 4);
    if (!write_tga(root, "none.tga", none)) return false;
    struct Unit {
        const char* stem;
        i32 size;
        Drawer draw;
    } units[] = {{"tank", 32, draw_tank},   {"infantry", 12, draw_soldier}, {"heli", 40, draw_helicopter},
                 {"plane", 40, draw_plane}, {"boat", 40, draw_boat},       {"truck", 28, draw_truck},
                 {"engineer", 12, draw_soldier}, {"supplytruck", 28, draw_truck}};
    // The kinds both armies field carry a camouflage mask in either army's
    // pictures: where a side's own pattern is chosen (a skirmish, a network
    // game), it goes onto the hull.
    const auto shared = [](const char* stem) {
        for (const SharedKind& k : SHARED_KINDS)
            if (std::string(stem) == k.stem) return true;
        return false;
    };
    for (const Unit& u : units) {
        const u16 colour = std::string(u.stem) == "engineer" ? img_pixel(24, 20, 4) : US_GREEN;
        if (!write_directions(root, u.stem, u.size, u.draw, colour, shared(u.stem))) return false;
        if (!write_icon(root, u.stem, u.draw, colour)) return false;
    }
    // The I.L.A.'s own pictures of the kinds both armies field: sand, with
    // the masks that let the side's camouflage onto the hull.
    for (const Unit& u : units)
        for (const SharedKind& k : SHARED_KINDS)
            if (std::string(u.stem) == k.stem) {
                const std::string stem = std::string("ila_") + u.stem;
                if (!write_directions(root, stem, u.size, u.draw, ILA_SAND, true)) return false;
                if (!write_icon(root, stem, u.draw, ILA_SAND)) return false;
            }
    if (!write_icon(root, "platoon", draw_tank, ILA_SAND)) return false;
    if (!demo_write_carrier_art(root)) return false;
    if (!demo_write_engineering_art(root)) return false;
    if (!demo_write_special_art(root)) return false;
    struct Building {
        const char* name;
        i32 w, h;
        u16 roof, stripe;
    } buildings[] = {{"barracks", 96, 64, img_pixel(14, 12, 10), NEUTRAL},
                     {"us_hq", 128, 96, img_pixel(12, 12, 14), US_GREEN},
                     {"ila_hq", 128, 96, img_pixel(12, 12, 14), ILA_SAND},
                     {"supplydump", 64, 64, img_pixel(18, 16, 8), NEUTRAL},
                     {"depot", 80, 64, img_pixel(10, 12, 10), NEUTRAL},
                     {"station", 64, 48, img_pixel(16, 16, 18), NEUTRAL},
                     {"us_station", 64, 48, img_pixel(16, 16, 18), US_GREEN},
                     {"ila_station", 64, 48, img_pixel(16, 16, 18), ILA_SAND},
                     {"rock", 32, 24, img_pixel(14, 13, 12), img_pixel(10, 9, 8)},
                     {"pine", 24, 24, img_pixel(4, 12, 6), img_pixel(3, 8, 4)},
                     {"snowrock", 32, 24, img_pixel(28, 28, 30), img_pixel(20, 20, 24)},
                     {"runway", 256, 48, img_pixel(9, 9, 10), img_pixel(28, 28, 28)},
                     {"helipad", 48, 48, img_pixel(11, 11, 12), img_pixel(30, 28, 4)}};
    for (const Building& b : buildings)
        if (!write_building(root, b.name, b.w, b.h, b.roof, b.stripe)) return false;
    for (const Ruin& r : RUINS)
        if (!write_ruin(root, r.file, r.w, r.h)) return false;

    const u16 fire = img_pixel(31, 24, 4), smoke = img_pixel(12, 12, 12), water = img_pixel(20, 26, 31);
    struct Burst {
        const char* name;
        i32 size, frames;
        u16 inner, outer;
    } bursts[] = {{"explosion", 48, 8, fire, img_pixel(31, 10, 2)},
                  {"grndbomb", 32, 6, fire, img_pixel(20, 12, 4)},
                  {"bomb", 32, 6, fire, img_pixel(31, 14, 2)},
                  {"splash", 24, 5, water, img_pixel(26, 30, 31)},
                  {"mediumsplash", 36, 6, water, img_pixel(26, 30, 31)},
                  {"largesplash", 48, 7, water, img_pixel(26, 30, 31)},
                  {"crater", 24, 1, img_pixel(6, 5, 4), img_pixel(9, 8, 6)},
                  {"bigbillow", 64, 8, smoke, img_pixel(18, 18, 18)},
                  {"dummy", 2, 1, KEY, KEY},
                  {"smokepuf", 16, 5, smoke, img_pixel(20, 20, 20)},
                  {"bullet", 4, 1, img_pixel(31, 31, 16), img_pixel(31, 28, 8)},
                  {"multipuff", 32, 6, smoke, img_pixel(22, 22, 22)},
                  {"frag2", 8, 2, img_pixel(10, 10, 10), img_pixel(6, 6, 6)},
                  {"shell", 6, 1, img_pixel(28, 28, 20), img_pixel(18, 18, 12)}};
    for (const Burst& b : bursts)
        if (!write_burst(root, b.name, b.size, b.frames, b.inner, b.outer)) return false;

    Canvas parachute(24, 24);
    parachute.fill(img_pixel(28, 28, 26), [](double x, double y) { return y < 0 && std::hypot(x, y) < 11; });
    parachute.box(0, 6, 1, 4, 0, img_pixel(8, 8, 8));
    if (!write_sprite(root, "fx/parachute.spr", {parachute})) return false;
    Canvas marker(32, 32);
    marker.fill(img_pixel(31, 31, 0), [](double x, double y) {
        const double r = std::hypot(x, y);
        return (r > 12 && r < 15) || std::fabs(x) < 1 || std::fabs(y) < 1;
    });
    return write_tga(root, "fx/deploymarker.tga", marker);
}

// --- The resource files -------------------------------------------------------

// Land units go everywhere but water and cliffs.
const char* const LAND_PASS = "ALLPASS 1.0\nPASSABLE 1.0\nNOPASS 0.0\nAIRPASS 0.0\nSOFT_SAND 0.6\nOCEAN_BEACH 0.8\n"
                              "OCEAN 0.0\nRIVER 0.0\nSTREAM 0.5\nCLIFF 0.0\n";
const char* const SEA_PASS = "ALLPASS 0.0\nPASSABLE 0.0\nNOPASS 0.0\nAIRPASS 0.0\nOCEAN 1.0\nRIVER 1.0\n";
const char* const AIR_PASS = "ALLPASS 1.0\nPASSABLE 1.0\nNOPASS 1.0\nAIRPASS 1.0\n";

std::string effect(const char* name, const char* file, i32 frames, const char* type = "GENERIC") {
    return std::string("GENERIC_RESOURCE ") + name + "\n2DANIM data\\art\\fx\\" + file + ".spr\n2DFRAMES " +
           std::to_string(frames) + "\nTYPE " + type + "\nEND_RESOURCE\n\n";
}

// The buildings that fall to shells and leave their ruin, with their
// footprints; the supply stations (which blasts pass over), the runway and
// the helipad leave none.
struct Ruined {
    const char* name;
    i32 w, h;
};
const Ruined RUINED[] = {{"Barracks", 96, 64},
                         {"SupplyDepot", 80, 64},
                         {"SupplyDump", 64, 64},
                         {"US_Headquarters", 128, 96},
                         {"ILA_Headquarters", 128, 96}};

const Ruined* ruined(const std::string& name) {
    for (const Ruined& r : RUINED)
        if (name == r.name) return &r;
    return nullptr;
}

bool leaves_ruin(const char* name) { return ruined(name) != nullptr; }

std::string building(const char* name, const char* file, i32 w, i32 h, const std::string& extra) {
    return std::string("UNIQUE_RESOURCE ") + name + "\n2DFILE data\\art\\buildings\\" + file + ".tga\nCENTER 0 " +
           std::to_string(w / 2) + " " + std::to_string(h / 2) + " 0\n" + extra +
           (leaves_ruin(name) ? demo_ruin_line(w, h) : "") + "END_RESOURCE\n\n";
}

// A building that leaves a ruin, of its footprint in the table above.
std::string building(const char* name, const char* file, const std::string& extra) {
    const Ruined* r = ruined(name);
    return r ? building(name, file, r->w, r->h, extra) : "";
}

std::string ruins() {
    std::string s = "; What a destroyed building leaves in its place, by its size\n";
    for (const Ruin& r : RUINS)
        s += std::string("GENERIC_RESOURCE ") + r.name + "\n2DFILE data\\art\\buildings\\" + r.file +
             ".tga\nCENTER 0 " + std::to_string(r.w / 2) + " " + std::to_string(r.h / 2) +
             " 0\nTYPE GENERIC\nEND_RESOURCE\n\n";
    return s;
}

// The I.L.A.'s block of a kind both armies field: the U.S. block as written
// above it in the file, under the I.L.A.'s name, with its own pictures and
// its side's camouflage (slot 1) laid over them as they load.
std::string ila_unit(const std::string& file, const SharedKind& k) {
    const std::string head = std::string("UNIQUE_RESOURCE ") + k.name + "\n";
    const size_t at = file.find(head);
    const size_t end = file.find("END_RESOURCE\n\n", at);
    if (at == std::string::npos || end == std::string::npos) return "";
    std::string block = file.substr(at + head.size(), end - at - head.size());
    for (const char* folder : {"units\\", "icons\\"}) {
        const std::string from = folder + std::string(k.stem), to = folder + std::string("ila_") + k.stem;
        for (size_t p = block.find(from); p != std::string::npos; p = block.find(from, p + to.size()))
            block.replace(p, from.size(), to);
    }
    return std::string("UNIQUE_RESOURCE ILA_") + k.name + "\nMODELCAMMOTEXTURE 1\n" + block + "END_RESOURCE\n\n";
}

std::string global_res() {
    std::string s =
        "; Demo resources: the definitions the game looks up by name and one\n"
        "; unit of each kind. The first block only holds index 0, which means none.\n"
        "UNIQUE_RESOURCE None\n2DFILE data\\art\\none.tga\nEND_RESOURCE\n\n" +
        demo_camouflage_lines();
    s += "; Effects\n";
    // An explosion lights the ground around it, fading out (LIGHT: red,
    // green, blue, level, unused, kind; 128 + kind is a light of its own).
    s += "GENERIC_RESOURCE Explosion\n2DANIM data\\art\\fx\\explosion.spr\n2DFRAMES 8\nTYPE GENERIC\n"
         "LIGHT 20 12 4 90 0 3\nEND_RESOURCE\n\n";
    s += effect("GrndBomb", "grndbomb", 6);
    s += effect("Bomb", "bomb", 6);
    s += effect("Splash", "splash", 5);
    s += effect("MediumSplash", "mediumsplash", 6);
    s += effect("LargeSplash", "largesplash", 7);
    s += effect("Crater", "crater", 1);
    s += effect("BigBillow", "bigbillow", 8);
    s += effect("Dummy", "dummy", 1);
    s += effect("SmokePuf", "smokepuf", 5);
    s += effect("Bullet", "bullet", 1, "SMALLBULLET");
    s += effect("MultiPuff", "multipuff", 6);
    s += effect("Frag2", "frag2", 2);
    s += effect("Parachute", "parachute", 1);
    s += demo_particle_resources();
    s += "GENERIC_RESOURCE DeployMarker\n2DFILE data\\art\\fx\\deploymarker.tga\nTYPE GENERIC\nEND_RESOURCE\n\n";
    s += "; Weapons: a shell bursts into the ordnance of its slot 0, hitting what stands within its reach\n"
         "UNIQUE_RESOURCE TankShell\n2DANIM data\\art\\fx\\shell.spr\nTYPE PROJECTILE\nSPEED 12.0\n"
         "FIRE_EFFECT Explosion\nORDNANCE Explosion 0 0 0 40 100 0\n"
         "LIGHT 20 16 6 48 0 3\nEND_RESOURCE\n\n";  // the muzzle flash, left where the shell was fired

    s += "; Units. ORDNANCE: weapon, flags (1 hits ground, 2 hits air), damage, sound, reach,\n"
         "; supply cost per shot, slot (0 air-air, 1 air-ground, 2 ground-air, 3 ground-ground,\n"
         "; 4 infantry)\n";
    s += "UNIQUE_RESOURCE Tank\n" + demo_direction_lines("tank") +
         "TYPE LAND\nRESPONSE ARMOR\nDESC Tank\nSPEED 2.0\nARMOR 2\nSHIELD 30 0\nVISUAL_RANGE "
         "900\nVECTORS 14 14 14 14\n"
         "ORDNANCE TankShell 41 20 0 700 100 3\nORDNANCE TankShell 20 10 0 600 100 4\nSHOTCOUNT 0 0 0 1 1\n"
         "DAMAGELINK TankDeath\n" +
         LAND_PASS + "ICON data\\art\\icons\\tank.tga\nEND_RESOURCE\n\n";
    s += "UNIQUE_RESOURCE Infantry\n" + demo_direction_lines("infantry") +
         "TYPE LAND\nRESPONSE INFANTRY\nDESC Rifle_Squad\nSPEED 0.8\nARMOR 1\nVISUAL_RANGE 700\n"
         "ORDNANCE Bullet 5 5 0 300 100 4\n" +
         LAND_PASS + "ICON data\\art\\icons\\infantry.tga\nEND_RESOURCE\n\n";
    s += "UNIQUE_RESOURCE Helicopter\n" + demo_direction_lines("heli") +
         "TYPE AIR\nRESPONSE AIR\nDESC Gunship\nSPEED 4.0\nALTDELTA 200 3\nAIR_AMMO 8\nFUELBURN -1 0\n"
         "ORDNANCE TankShell 31 15 0 600 100 1\n" +
         AIR_PASS + "ICON data\\art\\icons\\heli.tga\nEND_RESOURCE\n\n";
    s += "UNIQUE_RESOURCE Plane\n" + demo_direction_lines("plane") +
         "TYPE AIR\nRESPONSE FIGHTER\nDESC Fighter\nSPEED 8.0\nALTDELTA 400 4\nAIR_AMMO 4\n"
         "ORDNANCE TankShell 50 20 0 800 100 0\n" +
         AIR_PASS + "ICON data\\art\\icons\\plane.tga\nEND_RESOURCE\n\n";
    s += "UNIQUE_RESOURCE Boat\n" + demo_direction_lines("boat") +
         "TYPE SEA\nRESPONSE SEA\nDESC Patrol_Boat\nSPEED 3.0\nORDNANCE TankShell 31 15 0 700 100 3\n" +
         SEA_PASS + "WAKETRAIL SmokePuf\nICON data\\art\\icons\\boat.tga\nEND_RESOURCE\n\n";
    s += "UNIQUE_RESOURCE Transport\n" + demo_direction_lines("truck") +
         "TYPE TRANSPORT\nRESPONSE LAND\nDESC Troop_Truck\nSPEED 2.5\nMAXCHILDREN 6\nPRIMARY_COMMAND "
         "PICKUP\n" +
         LAND_PASS + "ICON data\\art\\icons\\truck.tga\nEND_RESOURCE\n\n";
    s += "UNIQUE_RESOURCE SupplyTruck\n" + demo_direction_lines("supplytruck") +
         "TYPE SUPPLY\nRESPONSE LAND\nDESC Supply_Truck\nSPEED 2.5\nSUPPLY_STORAGE 200\nSUPPLIES 300\n" +
         LAND_PASS + "ICON data\\art\\icons\\supplytruck.tga\nEND_RESOURCE\n\n";
    // A depot of ARMOR class 80 is an air depot: the carriers it sends out
    // fly, so the dumps' supply line names a helicopter, not a truck.
    s += "UNIQUE_RESOURCE SupplyCopter\n" + demo_direction_lines("heli") +
         "TYPE SUPPLY\nRESPONSE AIR\nDESC Supply_Helicopter\nSPEED 4.0\nALTDELTA 200 3\nSUPPLY_STORAGE "
         "200\nSUPPLIES 300\n" +
         AIR_PASS + "ICON data\\art\\icons\\heli.tga\nEND_RESOURCE\n\n";

    s += ruins();
    s += "; Buildings\n";
    s += "; At night the lit buildings glow (steady lamps, flickering fires)\n";
    // Buildings that turn out forces are land bases: the player selects them
    // with a click, and the roster lists them under the buildings' class.
    s += building("Barracks", "barracks",
                  "TYPE LANDBASE\nDESC Barracks\nARMOR 5\nVISUAL_RANGE 600\nLIGHT 18 15 8 70 0 1\n");
    s += building("SplyStation", "station", 64, 48, "TYPE BUILDING\nDESC Supply_Station\nARMOR 21\n");
    s += building("US_SplyStation", "us_station", 64, 48, "TYPE BUILDING\nDESC Supply_Station\nARMOR 21\n");
    s += building("ILA_SplyStation", "ila_station", 64, 48, "TYPE BUILDING\nDESC Supply_Station\nARMOR 21\n");
    s += building("SupplyDepot", "depot", "TYPE BUILDING\nDESC Supply_Depot\nARMOR 80\n");
    s += building("SupplyDump", "supplydump",
                  "TYPE BUILDING\nDESC Supply_Dump\nSUPPLIES 1000\nSUPPLYLINE 2 0 SupplyCopter SupplyCopter 0 40\n"
                  "LIGHT 20 10 2 60 0 2\n");
    s += "; Where aircraft come down: FRAGFLAGS 8 a runway, 32 a helipad\n";
    s += building("Runway", "runway", 256, 48, "TYPE BUILDING\nDESC Runway\nFRAGFLAGS 8\n");
    s += building("Helipad", "helipad", 48, 48, "TYPE BUILDING\nDESC Helipad\nFRAGFLAGS 32\n");
    s += building("US_Headquarters", "us_hq",
                  "TYPE LANDBASE\nDESC Headquarters\nFUELBURN 10 0\nVISUAL_RANGE 1000\n");
    s += building("ILA_Headquarters", "ila_hq",
                  "TYPE LANDBASE\nDESC Headquarters\nFUELBURN 10 0\nVISUAL_RANGE 1000\n");

    s += "; What the engineers can put up, and the one package\n" + demo_engineer_build_list() +
         "PACKAGE_RESOURCE Armour_Platoon LAND\n"
         "TERRAIN LAND\n"
         "DESC \"Armour platoon:\\ntwo tanks with infantry\"\n"
         "SHORTNAME \"Armour\"\n"
         "ICON data\\art\\icons\\platoon.tga\n"
         "ENTRY Tank 1 PRIMARY GROUND ATTACK\n"
         "ENTRY Tank 1 SUBORDINATE GROUND ATTACK\n"
         "ENTRY Infantry 4 PROTECTOR GROUND PROTECT\n"
         "END_RESOURCE\n\n";
    s += "UNIQUE_RESOURCE Engineers\n" + demo_direction_lines("engineer") +
         "TYPE LAND\nRESPONSE INFANTRY\nDESC Engineers\nSPEED 0.8\nARMOR 1\nBUILDING_LIST EngineerBuilds\n"
         "PRIMARY_COMMAND BUILD\n" +
         LAND_PASS + "ICON data\\art\\icons\\engineer.tga\nEND_RESOURCE\n\n";
    s += demo_carrier_resources();
    s += demo_engineering_resources();
    s += demo_special_resources();
    s += demo_roster_resources();
    // The barracks the engineers put up: its site (VISUAL_RANGE is the
    // building's half size when it is placed) raises the army's barracks,
    // which trains as soon as it stands.
    s += "UNIQUE_RESOURCE Barracks_Site\n2DFILE data\\art\\buildings\\site.tga\nCENTER 0 48 48 0\n"
         "TYPE BUILDING\nDESC Barracks\nVISUAL_RANGE 64\nOBJECTMASK US_Barracks\nLINKTO US_Barracks 1 0 0\n"
         "END_RESOURCE\n\n";
    s += "; The I.L.A.'s own of the kinds both armies field, in its camouflage\n";
    for (const SharedKind& k : SHARED_KINDS) s += ila_unit(s, k);
    return s;
}

}  // namespace

std::string demo_ruin_line(int w, int h) {
    const Ruin* fit = &RUINS[0];
    for (const Ruin& r : RUINS)
        if (w >= r.w && h >= r.h) fit = &r;
    return std::string("DAMAGELINK ") + fit->name + "\n";
}

bool demo_ruined_building_size(const std::string& kind, int& w, int& h) {
    const Ruined* r = ruined(kind);
    if (!r) return false;
    w = r->w;
    h = r->h;
    return true;
}

std::string demo_army_resource(const char* resource, int army) {
    if (army == 2)
        for (const SharedKind& k : SHARED_KINDS)
            if (std::string(resource) == k.name) return std::string("ILA_") + k.name;
    return resource;
}

std::string demo_with_own_army_copies(std::string generic, const std::vector<std::string>& kinds) {
    for (const std::string& kind : kinds) {
        const std::string us = "UNIQUE_RESOURCE " + kind + "\n", ila = "UNIQUE_RESOURCE ILA_" + kind + "\n";
        const size_t at_us = generic.find(us);
        if (at_us == std::string::npos) return "";
        generic.replace(at_us, us.size(), "UNIQUE_RESOURCE " + kind + " US_SIDE\nMODELCAMMOTEXTURE 0\n");
        const size_t at_ila = generic.find(ila);
        if (at_ila == std::string::npos) return "";
        generic.replace(at_ila, ila.size(), "UNIQUE_RESOURCE ILA_" + kind + " ILA_SIDE\n");
    }
    return generic;
}

std::string demo_tileset_resources(const char* tileset, const char* scenery, const char* file) {
    return std::string("; Scenery of the ") + tileset +
           " tileset. The first block only holds index 0, which means none.\n"
           "UNIQUE_RESOURCE None\n2DFILE data\\art\\none.tga\nEND_RESOURCE\n\n" +
           building(scenery, file, 32, 24, "TYPE LANDBARRIER\n");
}

int demo_write_resources(const std::string& root) {
    std::error_code ec;
    for (const char* d : {"/data/maps", "/data/art/units", "/data/art/buildings", "/data/art/fx", "/data/art/icons"})
        std::filesystem::create_directories(root + d, ec);
    if (!write_art(root)) return 0;
    const std::string maps = root + "/data/maps/";
    return demo_write_text_file(maps + "global.res", global_res()) &&
           demo_write_text_file(maps + "desert.res", demo_tileset_resources("desert", "DesertRock", "rock"));
}
