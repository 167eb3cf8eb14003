// Both armies' own units and buildings, where the shared roster has none for
// a side: self-propelled artillery firing lobbed shells, the U.S. rocket
// launcher and anti-aircraft track, transport helicopters, mine layers,
// barracks and vehicle yards with what they turn out, barriers, and (as 3D
// models, one model a kind dressed in each side's camouflage) landing craft
// and power plants. U.S. art is olive green, the I.L.A.'s sand.
//
// The 2D units and buildings go into global.res; the models' definitions go
// with the other models into models.res, after the camouflage patterns they
// wear.
#include <cmath>
#include <string>
#include <vector>

#include "demo.h"
#include "demo_files.h"
#include "demo_mesh.h"
#include "media/image.h"

namespace {

using namespace demo_mesh;

// One army's colours: its hull, a darker shade for tracks and hatches, and
// the stripe on its buildings' roofs.
struct Side {
    const char* prefix;  // "US" or "ILA": definition names start with it
    const char* stem;    // "us" or "ila": art file names start with it
    u16 hull, shade, stripe;
};

const Side US{"US", "us", img_pixel(8, 14, 6), img_pixel(4, 8, 3), img_pixel(8, 14, 6)};
const Side ILA{"ILA", "ila", img_pixel(22, 18, 10), img_pixel(14, 10, 6), img_pixel(24, 8, 6)};

u16 steel() { return img_pixel(6, 6, 6); }
u16 outline_colour() { return img_pixel(2, 3, 2); }

// --- Pictures seen from above -------------------------------------------------

using Drawer = void (*)(DemoPicture&, double angle, const Side&);

// A point along the heading a (ahead) and across it (right).
double ax(double a, double ahead, double right) { return ahead * std::cos(a) - right * std::sin(a); }
double ay(double a, double ahead, double right) { return ahead * std::sin(a) + right * std::cos(a); }

void draw_artillery(DemoPicture& c, double a, const Side& s) {
    c.box(0, 0, 11, 7, a, s.hull);
    c.box(ax(a, 0, -8), ay(a, 0, -8), 12, 1.5, a, s.shade);  // the tracks
    c.box(ax(a, 0, 8), ay(a, 0, 8), 12, 1.5, a, s.shade);
    c.box(ax(a, -2, 0), ay(a, -2, 0), 6, 5, a, s.shade);      // the gun house
    c.box(ax(a, 12, 0), ay(a, 12, 0), 10, 1.2, a, steel());   // the long barrel
    c.disc(ax(a, 21, 0), ay(a, 21, 0), 1.8, steel());         // its muzzle brake
}

void draw_rocket_launcher(DemoPicture& c, double a, const Side& s) {
    c.box(0, 0, 12, 7, a, s.hull);
    c.box(ax(a, 0, -8), ay(a, 0, -8), 13, 1.5, a, s.shade);
    c.box(ax(a, 0, 8), ay(a, 0, 8), 13, 1.5, a, s.shade);
    c.box(ax(a, 9, 0), ay(a, 9, 0), 3, 6, a, img_pixel(12, 14, 18));  // the cab's windows
    c.box(ax(a, -3, 0), ay(a, -3, 0), 8, 6, a, img_pixel(14, 14, 12));  // the launch box
    for (i32 row = -1; row <= 1; ++row)
        for (i32 col = -1; col <= 1; col += 2)
            c.disc(ax(a, -3 + row * 5, col * 3), ay(a, -3 + row * 5, col * 3), 1.2, steel());  // tube mouths
}

void draw_aa_track(DemoPicture& c, double a, const Side& s) {
    c.box(0, 0, 10, 7, a, s.hull);
    c.box(ax(a, 0, -8), ay(a, 0, -8), 11, 1.5, a, s.shade);
    c.box(ax(a, 0, 8), ay(a, 0, 8), 11, 1.5, a, s.shade);
    c.disc(0, 0, 5, s.shade);  // the turret, with a missile pod on each side
    c.box(ax(a, 4, -6), ay(a, 4, -6), 6, 1.5, a, img_pixel(26, 26, 24));
    c.box(ax(a, 4, 6), ay(a, 4, 6), 6, 1.5, a, img_pixel(26, 26, 24));
    c.box(ax(a, 7, 0), ay(a, 7, 0), 5, 0.8, a, steel());
}

void draw_transport_heli(DemoPicture& c, double a, const Side& s) {
    c.box(0, 0, 17, 4.5, a, s.hull);
    c.box(ax(a, 14, 0), ay(a, 14, 0), 3, 3, a, img_pixel(12, 14, 18));
    // Two rotors, fore and aft, each a faint ring with two blades.
    for (double at : {11.0, -11.0}) {
        const double cx = ax(a, at, 0), cy = ay(a, at, 0);
        c.fill(img_pixel(18, 18, 18), [&](double x, double y) {
            const double r = std::hypot(x - cx, y - cy);
            return r > 11 && r < 12;
        });
        c.box(cx, cy, 12, 0.8, a + DEMO_PI / 4, img_pixel(8, 8, 8));
        c.box(cx, cy, 12, 0.8, a - DEMO_PI / 4, img_pixel(8, 8, 8));
    }
}

void draw_landing_craft(DemoPicture& c, double a, const Side& s) {
    c.box(0, 0, 15, 7, a, s.hull);
    c.box(ax(a, 2, 0), ay(a, 2, 0), 9, 5, a, img_pixel(10, 9, 8));    // the open well
    c.box(ax(a, -11, 0), ay(a, -11, 0), 3, 5, a, s.shade);            // the wheelhouse
    c.box(ax(a, 16, 0), ay(a, 16, 0), 1.5, 6, a, img_pixel(16, 16, 15));  // the ramp
}

void draw_mine_layer(DemoPicture& c, double a, const Side& s) {
    c.box(ax(a, -2, 0), ay(a, -2, 0), 10, 6, a, s.hull);
    c.box(ax(a, 10, 0), ay(a, 10, 0), 3, 6, a, img_pixel(12, 14, 18));
    c.box(ax(a, -2, 0), ay(a, -2, 0), 6, 4, a, s.shade);  // the hopper
    // Hazard stripes on the tail board, where the mines drop out.
    for (i32 k = -2; k <= 2; ++k)
        c.box(ax(a, -12, k * 2.4), ay(a, -12, k * 2.4), 1, 1.1, a, k % 2 ? img_pixel(30, 26, 2) : img_pixel(3, 3, 3));
}

// A pale outline round what is drawn, so the units read on any ground.
void outline(DemoPicture& c) {
    const std::vector<u16> drawn = c.px;
    const u16 key = drawn[0];
    const auto at = [&](i32 x, i32 y) {
        return x >= 0 && y >= 0 && x < c.w && y < c.h && drawn[static_cast<size_t>(y) * c.w + x] != key;
    };
    for (i32 y = 0; y < c.h; ++y)
        for (i32 x = 0; x < c.w; ++x)
            if ((x || y) && !at(x, y) && (at(x - 1, y) || at(x + 1, y) || at(x, y - 1) || at(x, y + 1)))
                c.put(x, y, outline_colour());
}

// A unit kind drawn for one side: eight direction pictures and its icon.
struct UnitArt {
    const char* name;  // after the side's prefix: US_<name>
    const char* stem;  // after the side's art stem: us_<stem>0.tga
    i32 size;
    Drawer draw;
};

std::string art_stem(const Side& s, const char* stem) { return std::string(s.stem) + "_" + stem; }

// The icon: the unit turned a little, on the deploy panel's dark plate.
DemoPicture icon_picture(const Side& s, const UnitArt& u) {
    DemoPicture icon(40, 40, DEMO_KEY);
    icon.box(0, 0, 19, 19, 0, img_pixel(3, 5, 3));
    DemoPicture unit(u.size, u.size, img_pixel(3, 5, 3));
    u.draw(unit, demo_heading(1), s);
    const double fit = u.size > 38 ? 38.0 / u.size : 1.0;
    for (i32 y = 0; y < 40; ++y)
        for (i32 x = 0; x < 40; ++x) {
            const i32 sx = static_cast<i32>((x - 20) / fit + u.size / 2.0), sy = static_cast<i32>((y - 20) / fit + u.size / 2.0);
            if (sx >= 0 && sy >= 0 && sx < u.size && sy < u.size && x && y && x < 39 && y < 39)
                icon.put(x, y, unit.px[static_cast<size_t>(sy) * u.size + sx]);
        }
    return icon;
}

bool write_unit_art(const std::string& root, const Side& s, const UnitArt& u) {
    const std::string stem = art_stem(s, u.stem);
    for (i32 d = 0; d < 8; ++d) {
        DemoPicture c(u.size, u.size, DEMO_UNIT_KEY);
        u.draw(c, demo_heading(d), s);
        outline(c);
        if (!c.write(root + "/data/art/units/" + stem + std::to_string(d) + ".tga")) return false;
    }
    return icon_picture(s, u).write(root + "/data/art/icons/" + stem + ".tga");
}

// --- Buildings seen from above ------------------------------------------------

// Long huts in rows, a flag-coloured stripe on each roof.
DemoPicture barracks_picture(const Side& s) {
    DemoPicture c(96, 64, DEMO_UNIT_KEY);
    c.rect(0, 1, 96, 63, img_pixel(12, 11, 9));  // the trodden yard
    for (i32 hut = 0; hut < 3; ++hut) {
        const i32 y = 6 + hut * 19;
        c.framed(6, y, 89, y + 12, img_pixel(15, 15, 13), img_pixel(6, 6, 6));
        c.rect(6, y + 5, 84, 2, s.stripe);
    }
    return c;
}

// A workshop hall with its doors open onto a concrete apron.
DemoPicture yard_picture(const Side& s) {
    DemoPicture c(128, 96, DEMO_UNIT_KEY);
    c.rect(0, 1, 128, 95, img_pixel(16, 16, 15));
    for (i32 x = 0; x < 128; x += 16) c.rect(x, 1, 1, 95, img_pixel(12, 12, 12));  // apron joints
    c.framed(8, 6, 119, 54, img_pixel(11, 12, 13), img_pixel(5, 5, 6));
    for (i32 x = 10; x < 118; x += 6) c.rect(x, 7, 2, 47, img_pixel(13, 14, 15));  // the corrugated roof
    c.rect(8, 46, 112, 4, s.stripe);
    for (i32 door = 0; door < 3; ++door) c.rect(20 + door * 34, 55, 22, 6, img_pixel(3, 3, 3));
    return c;
}

// What stops a vehicle: concrete teeth (U.S.) or a sandbag wall (I.L.A.).
DemoPicture barrier_picture(const Side& s) {
    DemoPicture c(32, 16, DEMO_UNIT_KEY);
    if (&s == &US) {
        for (i32 k = 0; k < 4; ++k) {
            const double cx = -12 + k * 8;
            c.fill(img_pixel(20, 20, 19), [&](double x, double y) { return std::fabs(x - cx) + std::fabs(y) < 4.5; });
            c.disc(cx, 0, 1.2, img_pixel(13, 13, 12));
        }
    } else {
        for (i32 row = 0; row < 2; ++row)
            for (i32 k = 0; k < 5; ++k) {
                const double cx = -13 + k * 6.5 + row * 3, cy = -3 + row * 6;
                c.fill(s.hull, [&](double x, double y) {
                    return (x - cx) * (x - cx) / 12.0 + (y - cy) * (y - cy) / 6.0 <= 1.0;
                });
            }
    }
    outline(c);
    return c;
}

// --- 3D models ----------------------------------------------------------------

constexpr UvRect HULL_TOP{0.0f, 0.0f, 0.5f, 1.0f};
constexpr UvRect HULL_SIDE{0.5f, 0.0f, 1.0f, 1.0f};
constexpr UvRect NO_UV{0, 0, 0, 0};

// A flat-bottomed boat with a box well for its load and a bow ramp.
bool write_landing_craft(const std::string& models) {
    MeshBuilder m;
    m.box(-22, 18, -10, 10, -7, 0, HULL_TOP, HULL_SIDE, WHITE, FACE_TEXTURED);      // the hull
    m.box(-22, -12, -10, 10, -14, -7, HULL_TOP, HULL_SIDE, WHITE, FACE_TEXTURED);    // the wheelhouse aft
    m.box(-20, -16, -3, 3, -18, -14, NO_UV, NO_UV, {110, 130, 150}, 0);              // its bridge windows
    m.box(-10, 16, -8, 8, -7.5f, -6.5f, NO_UV, NO_UV, {60, 58, 52}, 0);              // the open well
    // The ramp, raised at the bow, a little out from the hull.
    m.quad({18, -9, -1}, {18, 9, -1}, {21, 9, -9}, {21, -9, -9}, {1, 0, -1}, NO_UV, {95, 95, 90}, 0);
    return m.write(models + "landcraft.bse");
}

// A turbine hall with its chimney and a cooling tower of eight faces.
bool write_power_plant(const std::string& models) {
    MeshBuilder m;
    m.box(-26, 6, -16, 16, -16, 0, {0, 0, 1, 0.25f}, {0, 0.25f, 1, 1}, WHITE, FACE_TEXTURED);
    m.box(-22, -18, -4, 0, -34, -16, NO_UV, NO_UV, {120, 110, 100}, 0);  // the chimney
    const Rgb concrete{175, 172, 165};
    constexpr i32 SIDES = 8;
    const f32 cx = 18, cy = 0, bottom = 14, waist = 9, top = 10, height = -30;
    for (i32 k = 0; k < SIDES; ++k) {
        const double a0 = k * 2 * DEMO_PI / SIDES, a1 = (k + 1) * 2 * DEMO_PI / SIDES, mid = (a0 + a1) / 2;
        const auto at = [&](double a, f32 r, f32 z) {
            return V3{cx + r * static_cast<f32>(std::cos(a)), cy + r * static_cast<f32>(std::sin(a)), z};
        };
        const V3 out{static_cast<f32>(std::cos(mid)), static_cast<f32>(std::sin(mid)), 0};
        // The tower narrows to its waist two thirds up, then flares a little.
        m.quad(at(a0, bottom, 0), at(a1, bottom, 0), at(a1, waist, height * 0.66f), at(a0, waist, height * 0.66f), out,
               NO_UV, concrete, 0);
        m.quad(at(a0, waist, height * 0.66f), at(a1, waist, height * 0.66f), at(a1, top, height), at(a0, top, height),
               out, NO_UV, concrete, 0);
    }
    return m.write(models + "powerplant.bse");
}

// A seeded generator for the weathering, so every run draws the same.
struct Weathering {
    u32 state = 4242;
    i32 next(i32 range) {
        state = state * 1103515245u + 12345u;
        return static_cast<i32>((state >> 16) & 0x7FFF) % range;
    }
};

// The textures: welded plates (the landing craft) and concrete with
// windows (the plant's hall), each with the camouflage mask that lets a
// side's pattern onto the plates or onto the hall's roof band.
bool write_model_textures(const std::string& models) {
    DemoPicture hull(128, 64, img_pixel(15, 15, 14)), hull_mask(128, 64, 0);
    Weathering w;
    for (i32 y = 0; y < 64; ++y)
        for (i32 x = 0; x < 128; ++x) {
            const bool weld = x % 24 == 0 || y % 21 == 0;
            const bool rust = w.next(23) == 0;
            if (weld) hull.put(x, y, img_pixel(9, 9, 8));
            else if (rust) hull.put(x, y, img_pixel(14, 10, 7));
            // Blue picks the colour of the pattern's table, red how strongly it shows.
            if (!weld) hull_mask.put(x, y, img_pixel(22, 0, 1 + (x / 12 + y / 10) % 4));
        }
    DemoPicture hall(128, 64, img_pixel(20, 20, 19)), hall_mask(128, 64, 0);
    hall.rect(0, 0, 128, 16, img_pixel(13, 13, 13));  // the roof band, over the top faces
    hall_mask.rect(0, 0, 128, 16, img_pixel(18, 0, 2));
    for (i32 x = 6; x < 128; x += 14) hall.rect(x, 30, 8, 10, img_pixel(8, 12, 18));  // windows
    hall.rect(52, 46, 24, 18, img_pixel(6, 6, 6));                                     // the gate
    return hull.write(models + "landcraft.tga") && hull_mask.write(models + "landcrafta.tga") &&
           hall.write(models + "powerplant.tga") && hall_mask.write(models + "powerplanta.tga");
}

// --- Definitions ----------------------------------------------------------------

const char* const LAND_PASS = "ALLPASS 1.0\nPASSABLE 1.0\nNOPASS 0.0\nAIRPASS 0.0\nSOFT_SAND 0.6\nOCEAN_BEACH 0.8\n"
                              "OCEAN 0.0\nRIVER 0.0\nSTREAM 0.5\nCLIFF 0.0\n";
const char* const AIR_PASS = "ALLPASS 1.0\nPASSABLE 1.0\nNOPASS 1.0\nAIRPASS 1.0\n";
// A landing craft runs up onto the beach to let its load off.
const char* const LANDING_PASS = "ALLPASS 0.0\nPASSABLE 0.0\nNOPASS 0.0\nAIRPASS 0.0\nOCEAN 1.0\nRIVER 1.0\n"
                                 "OCEAN_BEACH 0.4\n";

std::string unit_block(const Side& s, const char* name, const char* stem, const std::string& body) {
    const std::string art = art_stem(s, stem);
    return "UNIQUE_RESOURCE " + std::string(s.prefix) + "_" + name + "\n" + demo_direction_lines(art.c_str()) + body +
           "ICON data\\art\\icons\\" + art + ".tga\nEND_RESOURCE\n\n";
}

std::string building_block(const std::string& name, const std::string& file, i32 w, i32 h, const std::string& body) {
    return "UNIQUE_RESOURCE " + name + "\n2DFILE data\\art\\buildings\\" + file + ".tga\nCENTER 0 " +
           std::to_string(w / 2) + " " + std::to_string(h / 2) + " 0\n" + body + "END_RESOURCE\n\n";
}

// What each side's barracks trains and its vehicle yard rolls out. The
// foot soldiers and the common vehicles serve both armies; each yard adds
// its side's own guns and launchers.
std::string build_lists() {
    std::string s = "; What each side's barracks trains and its vehicle yard rolls out\n";
    for (const Side* side : {&US, &ILA}) {
        const std::string p = side->prefix;
        s += "BUILD_LIST " + p + "_BarracksBuilds\n"
             "BUILDRESOURCE Infantry SPAWNED 100\n"
             "BUILDRESOURCE Engineers SPAWNED 150\n"
             "END_RESOURCE\n\n";
        s += "BUILD_LIST " + p + "_YardBuilds\n";
        s += side == &US ? "BUILDRESOURCE Tank T_SPAWNED 300\n" : "BUILDRESOURCE Light_Tank T_SPAWNED 250\n";
        s += "BUILDRESOURCE " + p + "_Artillery T_SPAWNED 400\n";
        s += side == &US ? "BUILDRESOURCE US_MLRS T_SPAWNED 500\nBUILDRESOURCE US_AA_Track T_SPAWNED 350\n"
                         : "BUILDRESOURCE Flak T_SPAWNED 300\n";
        s += "BUILDRESOURCE Transport T_SPAWNED 200\n"
             "BUILDRESOURCE SupplyTruck T_SPAWNED 200\n";
        s += side == &US ? "BUILDRESOURCE US_Mine_Truck T_SPAWNED 250\n" : "BUILDRESOURCE ILA_Volcano T_SPAWNED 250\n";
        s += "END_RESOURCE\n\n";
    }
    return s;
}

}  // namespace

int demo_write_roster(const std::string& root) {
    const std::string models = demo_make_folder(root, "data/models");
    if (models.empty() || demo_make_folder(root, "data/art/units").empty() ||
        demo_make_folder(root, "data/art/icons").empty() || demo_make_folder(root, "data/art/buildings").empty() ||
        demo_make_folder(root, "data/art/fx").empty())
        return 0;
    const UnitArt both[] = {{"Artillery", "artillery", 44, draw_artillery},
                            {"Transport_Heli", "transheli", 52, draw_transport_heli}};
    for (const Side* s : {&US, &ILA}) {
        for (const UnitArt& u : both)
            if (!write_unit_art(root, *s, u)) return 0;
        const std::string b = root + "/data/art/buildings/" + s->stem;
        if (!barracks_picture(*s).write(b + "_barracks.tga") || !yard_picture(*s).write(b + "_yard.tga") ||
            !barrier_picture(*s).write(b + "_barrier.tga"))
            return 0;
    }
    // The landing craft are models; their icons are drawn here.
    for (const Side* s : {&US, &ILA}) {
        const UnitArt craft{"Landing_Craft", "landcraft", 40, draw_landing_craft};
        DemoPicture icon = icon_picture(*s, craft);
        if (!icon.write(root + "/data/art/icons/" + art_stem(*s, craft.stem) + ".tga")) return 0;
    }
    if (!write_unit_art(root, US, {"MLRS", "mlrs", 36, draw_rocket_launcher}) ||
        !write_unit_art(root, US, {"AA_Track", "aatrack", 32, draw_aa_track}) ||
        !write_unit_art(root, US, {"Mine_Truck", "minelayer", 32, draw_mine_layer}) ||
        !write_unit_art(root, ILA, {"Volcano", "minelayer", 32, draw_mine_layer}))
        return 0;
    // The rocket in flight and the anti-tank mine the layers drop.
    DemoPicture rocket(14, 4, DEMO_KEY);
    rocket.rect(0, 1, 12, 2, img_pixel(26, 26, 24));
    rocket.rect(12, 1, 2, 2, img_pixel(24, 6, 4));
    rocket.rect(0, 0, 3, 4, img_pixel(12, 12, 12));
    DemoPicture mine(12, 12, DEMO_KEY);
    mine.disc(0, 0, 5, img_pixel(9, 10, 7));
    mine.disc(0, 0, 2, img_pixel(5, 5, 4));
    if (!rocket.write(root + "/data/art/units/rocket.tga") || !mine.write(root + "/data/art/fx/atmine.tga")) return 0;
    const std::string m = models + "/";
    return write_landing_craft(m) && write_power_plant(m) && write_model_textures(m) ? 1 : 0;
}

std::string demo_roster_resources() {
    std::string s =
        "; Both armies' own units. Artillery lobs its shells far beyond its sight;\n"
        "; rockets fly straight at what they are fired at; a mine layer drops\n"
        "; anti-tank mines (hidden from the other side, ARMOR 44) as its weapon.\n"
        "UNIQUE_RESOURCE ArtilleryShell\n2DANIM data\\art\\fx\\shell.spr\nTYPE PROJECTILE\nSPEED 7.0\n"
        "FIRE_EFFECT Explosion\nORDNANCE Explosion 0 0 0 64 100 0\nLIGHT 22 16 6 64 0 3\nEND_RESOURCE\n\n"
        "UNIQUE_RESOURCE Rocket\n2DFILE data\\art\\units\\rocket.tga\nTYPE GUIDEDMISSILE\nSPEED 11.0\n"
        "FIRE_EFFECT Explosion\nORDNANCE Explosion 0 0 0 48 100 0\nEND_RESOURCE\n\n"
        "UNIQUE_RESOURCE AT_Mine\n2DFILE data\\art\\fx\\atmine.tga\nTYPE BARRIER\nDESC Anti-Tank_Mine\nARMOR 44\n"
        "ORDNANCE GrndBomb 1 0 0 24 0 0\nEND_RESOURCE\n\n";
    for (const Side* side : {&US, &ILA}) {
        s += unit_block(*side, "Artillery", "artillery",
                        "TYPE LAND\nRESPONSE ARMOR\nDESC Artillery\nSPEED 1.4\nARMOR 2\nSHIELD 20 0\nVISUAL_RANGE 800\n"
                        "VECTORS 16 16 16 16\nORDNANCE ArtilleryShell 41 35 0 1600 150 3\nSHOTCOUNT 0 0 0 1 0\n" +
                            std::string(LAND_PASS));
        s += unit_block(*side, "Transport_Heli", "transheli",
                        "TYPE AIR\nRESPONSE AIR\nDESC Transport_Helicopter\nSPEED 3.5\nALTDELTA 200 3\nARMOR 2\n"
                        "MAXCHILDREN 6\nPRIMARY_COMMAND PICKUP\nVECTORS 20 20 20 20\n" +
                            std::string(AIR_PASS));
    }
    s += unit_block(US, "MLRS", "mlrs",
                    "TYPE LAND\nRESPONSE ARMOR\nDESC Rocket_Launcher\nSPEED 1.8\nARMOR 2\nSHIELD 20 0\nVISUAL_RANGE 900\n"
                    "VECTORS 14 14 14 14\nORDNANCE Rocket 41 40 0 1400 200 3\nSHOTCOUNT 0 0 0 1 0\n" +
                        std::string(LAND_PASS));
    s += unit_block(US, "AA_Track", "aatrack",
                    "TYPE LAND\nRESPONSE ARMOR\nDESC Anti-Aircraft_Track\nSPEED 2.0\nARMOR 2\nSHIELD 20 0\n"
                    "VISUAL_RANGE 900\nVECTORS 12 12 12 12\nORDNANCE Rocket 42 20 0 900 100 2\nSHOTCOUNT 0 0 1 0 0\n" +
                        std::string(LAND_PASS));
    for (const auto& [side, name] : {std::pair{&US, "Mine_Truck"}, std::pair{&ILA, "Volcano"}})
        s += unit_block(*side, name, "minelayer",
                        "TYPE LAND\nRESPONSE LAND\nDESC Mine_Layer\nSPEED 2.0\nARMOR 2\nVISUAL_RANGE 500\n"
                        "VECTORS 12 12 12 12\nORDNANCE AT_Mine 1 0 0 64 50 0\n" +
                            std::string(LAND_PASS));

    s += build_lists();
    s += "; Each side's barracks, vehicle yard and barriers\n";
    for (const Side* side : {&US, &ILA}) {
        const std::string p = side->prefix, f = side->stem;
        s += building_block(p + "_Barracks", f + "_barracks", 96, 64,
                            "TYPE LANDBASE\nDESC Barracks\nARMOR 5\nVISUAL_RANGE 600\nFUELBURN -2 0\nBUILDING_LIST " + p +
                                "_BarracksBuilds\nLIGHT 18 15 8 70 0 1\n" + demo_ruin_line(96, 64));
        s += building_block(p + "_Vehicle_Yard", f + "_yard", 128, 96,
                            "TYPE LANDBASE\nDESC Vehicle_Yard\nARMOR 5\nVISUAL_RANGE 600\nFUELBURN -4 0\nBUILDING_LIST " +
                                p + "_YardBuilds\n" + demo_ruin_line(128, 96));
        s += building_block(p + "_Barrier", f + "_barrier", 32, 16, "TYPE LANDBARRIER\nDESC Barrier\n");
    }
    return s;
}

std::string demo_roster_model_resources() {
    std::string s =
        "; Both armies' landing craft and power plants: one model each, in the\n"
        "; side's camouflage. A power plant (ARMOR 32) makes less by night.\n";
    for (const auto& [prefix, slot] : {std::pair{"US", "0"}, std::pair{"ILA", "1"}}) {
        const std::string p = prefix;
        s += "UNIQUE_RESOURCE " + p + "_Landing_Craft\nMODELCAMMOTEXTURE " + slot +
             "\n3DFILE data\\models\\landcraft.bse 1.0 0.0 2 1.0 1.0 1.0 512 400 640 0\n"
             "TYPE SEA\nRESPONSE SEA\nDESC Landing_Craft\nSPEED 2.5\nARMOR 4\nMAXCHILDREN 6\nPRIMARY_COMMAND PICKUP\n"
             "VECTORS 24 24 24 24\n" +
             LANDING_PASS + "WAKETRAIL SmokePuf\nICON data\\art\\icons\\" + (p == "US" ? "us" : "ila") +
             "_landcraft.tga\nEND_RESOURCE\n\n";
        s += "UNIQUE_RESOURCE " + p + "_Power_Plant\nMODELCAMMOTEXTURE " + slot +
             "\n3DFILE data\\models\\powerplant.bse 1.0 0.0 1 1.0 1.0 1.0 512 400 640 1\n"
             "CENTER 0 32 20 0\nTYPE BUILDING\nDESC Power_Plant\nARMOR 32\nFUELBURN 20 0\nVISUAL_RANGE 300\n"
             "END_RESOURCE\n\n";
    }
    return s;
}
