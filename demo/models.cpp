// The demo's 3D models: an armoured car body with a turret, a hangar, a jet
// and a windmill whose sails turn, built here face by face and written as
// binary model files with the game's own writer; their textures (16-bit TGA,
// and one 8-bit BMP), the camouflage mask of the armour and each side's
// camouflage pattern pair, and the shadow pictures. "data\maps\models.res"
// holds the definitions that use them, which the mission copies in.
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "demo.h"
#include "demo_files.h"
#include "demo_mesh.h"
#include "media/image.h"

namespace {

constexpr double PI = 3.14159265358979323846;

using namespace demo_mesh;

constexpr UvRect TOP{0.0f, 0.0f, 0.5f, 1.0f};
constexpr UvRect SIDE{0.5f, 0.0f, 1.0f, 1.0f};
constexpr UvRect NO_UV{0, 0, 0, 0};

bool write_armour(const std::string& models) {
    MeshBuilder m;
    const Rgb track{70, 66, 60};
    m.box(-14, 14, -8, 8, -8, -2, TOP, SIDE, WHITE, FACE_TEXTURED);
    m.box(-15, 15, -10, -7, -4, 0, NO_UV, NO_UV, track, 0);
    m.box(-15, 15, 7, 10, -4, 0, NO_UV, NO_UV, track, 0);
    m.box(-6, 6, -5, 5, -13, -8, TOP, SIDE, WHITE, FACE_TEXTURED);
    m.box(6, 20, -1, 1, -12, -10, NO_UV, NO_UV, {90, 90, 84}, 0);
    return m.write(models + "armour.bse");
}

bool write_hangar(const std::string& models) {
    MeshBuilder m;
    // Walls from the bitmap, a gabled roof of plain colour.
    m.box(-30, 30, -20, 20, -18, 0, {0, 0, 1, 0.25f}, {0, 0.25f, 1, 1}, WHITE, FACE_TEXTURED);
    const Rgb roof{150, 60, 50};
    const V3 ridge0{-31, 0, -27}, ridge1{31, 0, -27};
    m.quad({-31, -21, -18}, {31, -21, -18}, ridge1, ridge0, {0, -1, -1}, NO_UV, roof, 0);
    m.quad({-31, 21, -18}, {31, 21, -18}, ridge1, ridge0, {0, 1, -1}, NO_UV, roof, 0);
    const f32 none[6] = {};
    for (f32 x : {-31.0f, 31.0f}) {
        const i32 a = m.vertex({x, -21, -18}), b = m.vertex({x, 21, -18}), c = m.vertex({x, 0, -27});
        const bool flip = x < 0;
        m.triangle(a, flip ? c : b, flip ? b : c, none, roof, 0);
    }
    return m.write(models + "hangar.bse");
}

bool write_jet(const std::string& models) {
    MeshBuilder m;
    m.box(-18, 18, -2.5f, 2.5f, -4, 0, TOP, SIDE, WHITE, FACE_TEXTURED);
    m.box(-4, 6, -16, 16, -2.5f, -1.5f, TOP, TOP, WHITE, FACE_TEXTURED);
    m.box(-18, -13, -6, 6, -3, -2, TOP, TOP, WHITE, FACE_TEXTURED);
    m.box(-18, -12, -0.5f, 0.5f, -10, -4, SIDE, SIDE, WHITE, FACE_TEXTURED);
    // The canopy is glass.
    m.box(4, 11, -1.5f, 1.5f, -6, -4, NO_UV, NO_UV, {120, 180, 230}, FACE_ALPHA_60);
    return m.write(models + "jet.bse");
}

// Four sails in the x-z plane in front of the tower, turned by angle about
// the hub.
void sails(MeshBuilder& m, double angle) {
    const V3 hub{0, -5, -26};
    const Rgb cloth{235, 230, 215};
    for (i32 s = 0; s < 4; ++s) {
        const double a = angle + s * PI / 2;
        const f32 ca = static_cast<f32>(std::cos(a)), sa = static_cast<f32>(std::sin(a));
        // Along the sail r, across it w.
        auto at = [&](f32 r, f32 w) { return V3{hub.x + r * ca - w * sa, hub.y, hub.z + r * sa + w * ca}; };
        m.quad(at(2, -2), at(16, -2), at(16, 2), at(2, 2), {0, -1, 0}, NO_UV, cloth, 0);
    }
}

bool write_windmill(const std::string& models) {
    constexpr i32 FRAMES = 4;
    std::vector<f32> frames;
    MeshBuilder first;
    for (i32 f = 0; f < FRAMES; ++f) {
        // Every frame is the whole model; only the sails move, an eighth of a turn a frame.
        MeshBuilder m;
        m.box(-4, 4, -4, 4, -30, 0, TOP, SIDE, WHITE, FACE_TEXTURED);
        sails(m, f * PI / 8);
        frames.insert(frames.end(), m.vertices.begin(), m.vertices.end());
        if (f == 0) first = m;
    }
    return first.write(models + "windmill.bse", FRAMES, frames);
}

// --- Pictures --------------------------------------------------------------

// A seeded generator for the blotches, so every run draws the same.
struct Blotches {
    u32 state = 12345;
    i32 next(i32 range) {
        state = state * 214013u + 2531011u;
        return static_cast<i32>((state >> 16) & 0x7FFF) % range;
    }
};

bool write_textures(const std::string& root, const std::string& models) {
    // Armour: plates with rivet lines; the mask lets the camouflage onto the plates only.
    DemoPicture armour(128, 64, img_pixel(16, 16, 14)), mask(128, 64, 0);
    for (i32 y = 0; y < 64; ++y)
        for (i32 x = 0; x < 128; ++x) {
            const bool seam = x % 32 == 0 || y % 16 == 0;
            if (seam) armour.put(x, y, img_pixel(9, 9, 8));
            // Blue picks the colour of the pattern's table, red how strongly it shows.
            if (!seam) mask.put(x, y, img_pixel(20, 0, 1 + (x / 16 + y / 16) % 4));
        }
    // Jet: light grey, a darker stripe; windmill: whitewashed boards.
    DemoPicture jet(128, 64, img_pixel(22, 23, 24)), mill(128, 64, img_pixel(26, 25, 22));
    jet.rect(0, 28, 128, 8, img_pixel(10, 11, 14));
    for (i32 y = 0; y < 64; y += 6) mill.rect(0, y, 128, 1, img_pixel(16, 15, 13));
    if (!armour.write(models + "armour.tga") || !mask.write(models + "armoura.tga") || !jet.write(models + "jet.tga") ||
        !mill.write(models + "windmill.tga"))
        return false;

    // Each side's camouflage: the first row is the 32-colour table, below it
    // the blotches; the second image weighs them.
    struct Side {
        const char* name;
        std::array<u16, 4> colours;
    } sides[] = {{"cammo_us", {img_pixel(6, 10, 4), img_pixel(9, 14, 6), img_pixel(4, 6, 3), img_pixel(12, 13, 8)}},
                 {"cammo_ila", {img_pixel(22, 18, 10), img_pixel(18, 14, 8), img_pixel(26, 22, 14), img_pixel(14, 10, 6)}}};
    for (const Side& s : sides) {
        Blotches b;
        DemoPicture pattern(32, 33, s.colours[0]), weight(32, 33, img_pixel(16, 16, 16));
        for (i32 i = 0; i < 32; ++i) pattern.put(i, 0, s.colours[static_cast<size_t>(i % 4)]);
        for (i32 n = 0; n < 12; ++n) {
            const i32 cx = b.next(32), cy = 1 + b.next(32), r = 3 + b.next(4);
            const u16 c = s.colours[static_cast<size_t>(1 + n % 3)];
            for (i32 y = cy - r; y <= cy + r; ++y)
                for (i32 x = cx - r; x <= cx + r; ++x)
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r && y >= 1) pattern.put(x & 31, y > 32 ? y - 32 : y, c);
        }
        const std::string art = root + "/data/art/";
        if (!pattern.write(art + s.name + ".tga") || !weight.write(art + s.name + "2.tga")) return false;
    }

    // Shadows: a vehicle's oval, a building's block, an aircraft's cross.
    const u16 dark = img_pixel(3, 3, 4);
    DemoPicture oval(128, 128, 0), block(128, 128, 0), cross(128, 128, 0);
    for (i32 y = 0; y < 128; ++y)
        for (i32 x = 0; x < 128; ++x) {
            const double dx = (x - 63.5) / 64.0, dy = (y - 63.5) / 64.0;
            if (dx * dx + dy * dy <= 1.0) oval.put(x, y, dark);
            if (std::fabs(dx) < 0.9 && std::fabs(dy) < 0.9) block.put(x, y, dark);
            if (std::fabs(dy) < 0.15 || (std::fabs(dx + 0.1) < 0.15 && std::fabs(dy) < 0.9)) cross.put(x, y, dark);
        }
    return oval.write(models + "shadow0.tga") && block.write(models + "shadow1.tga") &&
           cross.write(models + "shadow2.tga");
}

void put_u16(std::vector<u8>& out, u32 v) {
    out.push_back(static_cast<u8>(v));
    out.push_back(static_cast<u8>(v >> 8));
}
void put_u32(std::vector<u8>& out, u32 v) {
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

// The hangar's walls as an 8-bit Windows bitmap, rows bottom-up: corrugated
// sheets with a dark door; the roof band on top. Index 0 (see-through) is
// left unused.
bool write_hangar_bitmap(const std::string& models) {
    constexpr i32 W = 128, H = 64;
    const u8 palette[][3] = {{0, 0, 0},       {150, 150, 140}, {120, 120, 112}, {60, 55, 50},
                             {170, 70, 55},   {0, 0, 0}};
    std::vector<u8> out = {'B', 'M'};
    const u32 data_at = 14 + 40 + 256 * 4;
    put_u32(out, data_at + W * H);
    put_u32(out, 0);
    put_u32(out, data_at);
    put_u32(out, 40);
    put_u32(out, W);
    put_u32(out, H);
    put_u16(out, 1);
    put_u16(out, 8);
    for (u32 v : {0u, static_cast<u32>(W * H), 2835u, 2835u, 256u, 0u}) put_u32(out, v);
    for (i32 i = 0; i < 256; ++i) {
        const u8* c = i < 6 ? palette[i] : palette[0];
        out.insert(out.end(), {c[2], c[1], c[0], 0});
    }
    for (i32 row = H - 1; row >= 0; --row)
        for (i32 x = 0; x < W; ++x) {
            u8 index = x % 8 < 4 ? 1 : 2;
            if (row < 16) index = 4;                                           // the roof's band
            if (row >= 36 && x >= 44 && x < 84) index = 3;                     // the door
            if (row == 36 + 13 && x >= 44 && x < 84) index = 5;                 // black, kept visible
            out.push_back(index);
        }
    return demo_write_file(models + "hangar.bmp", out);
}

// --- Definitions --------------------------------------------------------------

const char* const MODEL_RESOURCES =
    "; 3D models. MODELCAMMOTEXTURE dresses the textures of the models loaded after it.\n"
    "; 3DFILE: file, scale, below-ground shadow, light mode (0 none, 1 face,\n"
    "; 2 vertex), red, green, blue, three light bands, shadow picture.\n"
    "UNIQUE_RESOURCE Armour_US\nMODELCAMMOTEXTURE 0\n"
    "3DFILE data\\models\\armour.bse 1.0 0.0 2 1.0 1.0 1.0 512 400 640 0\n"
    "TYPE LAND\nRESPONSE ARMOR\nDESC Armoured_Car\nSPEED 2.0\nARMOR 2\nVISUAL_RANGE 700\n"
    "ALLPASS 1.0\nPASSABLE 1.0\nNOPASS 0.0\nAIRPASS 0.0\nOCEAN 0.0\nRIVER 0.0\nCLIFF 0.0\n"
    "ICON data\\art\\icons\\tank.tga\nEND_RESOURCE\n\n"
    "UNIQUE_RESOURCE Armour_ILA\nMODELCAMMOTEXTURE 1\n"
    "3DFILE data\\models\\armour.bse 1.0 0.0 2 1.0 1.0 1.0 512 400 640 0\n"
    "TYPE LAND\nRESPONSE ARMOR\nDESC Armoured_Car\nSPEED 2.0\nARMOR 2\nVISUAL_RANGE 700\n"
    "ALLPASS 1.0\nPASSABLE 1.0\nNOPASS 0.0\nAIRPASS 0.0\nOCEAN 0.0\nRIVER 0.0\nCLIFF 0.0\n"
    "ICON data\\art\\icons\\tank.tga\nEND_RESOURCE\n\n"
    "UNIQUE_RESOURCE Jet\n"
    "3DFILE data\\models\\jet.bse 1.0 0.0 1 1.0 1.0 1.0 512 400 640 2\n"
    "TYPE AIR\nRESPONSE FIGHTER\nDESC Jet\nSPEED 8.0\nALTDELTA 400 0\n"
    "ALLPASS 1.0\nPASSABLE 1.0\nNOPASS 1.0\nAIRPASS 1.0\n"
    "ICON data\\art\\icons\\plane.tga\nEND_RESOURCE\n\n"
    "UNIQUE_RESOURCE Hangar\n"
    "3DFILE data\\models\\hangar.bse 1.0 0.0 1 1.0 1.0 1.0 512 400 640 1\n"
    "CENTER 0 30 20 0\nTYPE BUILDING\nDESC Hangar\nARMOR 5\nEND_RESOURCE\n\n"
    "UNIQUE_RESOURCE Windmill\n"
    "3DFILE data\\models\\windmill.bse 1.0 0.0 1 1.0 1.0 1.0 512 400 640 1\n"
    "3DSFRAMES data\\models\\windmill.bse 4 0 3\n"
    "ACTION 0 0 0 3 4 3\n"
    "CENTER 0 4 4 0\nTYPE BUILDING\nDESC Windmill\nARMOR 5\nEND_RESOURCE\n\n";

}  // namespace

std::string demo_camouflage_lines() {
    return "; Each side's camouflage pattern pair, by slot: 0 the U.S., 1 the I.L.A.\n"
           "CAMMOTEXTURE data\\art\\cammo_us.tga data\\art\\cammo_us2.tga 0\n"
           "CAMMOTEXTURE data\\art\\cammo_ila.tga data\\art\\cammo_ila2.tga 1\n\n";
}

std::string demo_model_resources() { return demo_camouflage_lines() + MODEL_RESOURCES + demo_roster_model_resources(); }

int demo_write_models(const std::string& root) {
    const std::string folder = demo_make_folder(root, "data/models");
    if (folder.empty() || demo_make_folder(root, "data/art").empty() || demo_make_folder(root, "data/maps").empty())
        return 0;
    const std::string models = folder + "/";
    return write_armour(models) && write_hangar(models) && write_jet(models) && write_windmill(models) &&
                   write_textures(root, models) && write_hangar_bitmap(models) &&
                   demo_write_text_file(root + "/data/maps/models.res", demo_model_resources())
               ? 1
               : 0;
}
