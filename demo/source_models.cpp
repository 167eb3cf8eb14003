// The demo's models in the outside authoring formats the game reads besides
// its own binary one, each written here by a small writer of that format:
// a fuel depot as a LightWave object with its ".uv" side file, a radar whose
// dish turns as an ASCII scene export with per-frame meshes, and a watch
// tower as a raw polygon list with a plainer second detail level. None has a
// binary file of the same name, so the game reads these files themselves.
//
// Model space as in models.cpp: x ahead, y to the right, z down, the ground
// at z = 0. Each writer turns model space back into its format's own axes,
// so that the reader's turn brings the model out standing the right way up.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "demo.h"
#include "demo_files.h"
#include "media/image.h"
#include "render3d/qmd.h"

namespace {

constexpr double PI = 3.14159265358979323846;
// A definition scale of 1.0 reads a file at 1.35 model units a file unit.
constexpr f32 READ_SCALE = 1.35f;

using P3 = std::array<f32, 3>;

struct Tri {
    P3 p[3];
    f32 uv[6];
};

// A box as twelve triangles wound as the game's faces are (the cross product
// of the first two edges points out of the box), each quad's picture taken
// from the whole texture.
void box(std::vector<Tri>& out, f32 x0, f32 x1, f32 y0, f32 y1, f32 z0, f32 z1) {
    const P3 c[8] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                     {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    // Corner quads round each side, looking at it from outside.
    const i32 sides[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {3, 0, 4, 7}};
    for (const auto& s : sides) {
        out.push_back({{c[s[0]], c[s[1]], c[s[2]]}, {0, 0, 1, 0, 1, 1}});
        out.push_back({{c[s[0]], c[s[2]], c[s[3]]}, {0, 0, 1, 1, 0, 1}});
    }
}

P3 turned_about_z(P3 p, double angle) {
    const f32 ca = static_cast<f32>(std::cos(angle)), sa = static_cast<f32>(std::sin(angle));
    return {p[0] * ca - p[1] * sa, p[0] * sa + p[1] * ca, p[2]};
}

// --- LightWave object: big-endian IFF, and the side file ----------------------

void be32(std::string& out, u32 v) {
    for (i32 i = 3; i >= 0; --i) out += static_cast<char>(v >> (8 * i) & 0xFF);
}
void be16(std::string& out, u32 v) {
    out += static_cast<char>(v >> 8 & 0xFF);
    out += static_cast<char>(v & 0xFF);
}
std::string iff_chunk(const char* id, const std::string& body) {
    std::string out(id, 4);
    be32(out, static_cast<u32>(body.size()));
    return out + body;
}

// The reader takes a file point (x, y, z) to model (-z, -x, -y) and makes
// each face of corners 2, 1, 0: so model (X, Y, Z) is written as (-Y, -Z, -X)
// and a face's corners in the other order. "VERT n" names the file's corner.
bool write_lwo(const std::string& models, const std::string& name, const std::vector<Tri>& tris) {
    std::string points, polygons, side;
    i32 n = 0;
    for (size_t f = 0; f < tris.size(); ++f) {
        be16(polygons, 3);
        side += "POLY " + std::to_string(f) + "\n";
        for (i32 k = 2; k >= 0; --k) {
            const P3& p = tris[f].p[k];
            for (f32 v : {-p[1], -p[2], -p[0]}) {
                const f32 file_unit = v / READ_SCALE;
                u32 bits;
                std::memcpy(&bits, &file_unit, 4);
                be32(points, bits);
            }
            be16(polygons, static_cast<u32>(n++));
            char line[96];
            std::snprintf(line, sizeof line, "VERT %d\nVERT_CUV 0 %.4f %.4f\n", 2 - k, tris[f].uv[k * 2],
                          tris[f].uv[k * 2 + 1]);
            side += line;
        }
        be16(polygons, 1);  // surface 1
    }
    const std::string form = "LWOB" + iff_chunk("SRFS", std::string("Steel\0", 6)) + iff_chunk("PNTS", points) +
                             iff_chunk("POLS", polygons);
    return demo_write_text_file(models + name + ".lwo", iff_chunk("FORM", form)) &&
           demo_write_text_file(models + name + ".uv", side);
}

// --- ASCII scene export --------------------------------------------------------

// The reader takes a file point (x, y, z) to model (x, -y, -z): its own
// inverse. Faces keep their corner order.
std::string ase_point(const char* keyword, i32 i, const P3& p) {
    char line[128];
    std::snprintf(line, sizeof line, "\t\t\t%s %d\t%.4f\t%.4f\t%.4f\n", keyword, i, p[0] / READ_SCALE,
                  -p[1] / READ_SCALE, -p[2] / READ_SCALE);
    return line;
}

std::string ase_vertex_list(const std::vector<Tri>& tris) {
    std::string s = "\t\t*MESH_VERTEX_LIST {\n";
    i32 i = 0;
    for (const Tri& t : tris)
        for (const P3& p : t.p) s += ase_point("*MESH_VERTEX", i++, p);
    return s + "\t\t}\n";
}

// An object whose every face has its own corners, one colour throughout.
std::string ase_object(const char* name, const std::vector<Tri>& tris, std::array<f32, 3> colour,
                       const std::vector<std::vector<Tri>>& frames) {
    const size_t n = tris.size();
    char line[160];
    std::string s = std::string("*GEOMOBJECT {\n\t*NODE_NAME \"") + name + "\"\n\t*MESH {\n\t\t*TIMEVALUE 0\n";
    std::snprintf(line, sizeof line, "\t\t*MESH_NUMVERTEX %zu\n\t\t*MESH_NUMFACES %zu\n", n * 3, n);
    s += line + ase_vertex_list(tris) + "\t\t*MESH_FACE_LIST {\n";
    for (size_t f = 0; f < n; ++f) {
        std::snprintf(line, sizeof line, "\t\t\t*MESH_FACE %zu: A: %zu B: %zu C: %zu AB: 1 BC: 1 CA: 1\t*MESH_MTLID 0\n",
                      f, f * 3, f * 3 + 1, f * 3 + 2);
        s += line;
    }
    std::snprintf(line, sizeof line, "\t\t}\n\t\t*MESH_NUMCVERTEX 1\n\t\t*MESH_CVERTLIST {\n\t\t\t*MESH_VERTCOL 0\t%.3f\t%.3f\t%.3f\n\t\t}\n",
                  colour[0], colour[1], colour[2]);
    s += line;
    std::snprintf(line, sizeof line, "\t\t*MESH_NUMCVFACES %zu\n\t\t*MESH_CFACELIST {\n", n);
    s += line;
    for (size_t f = 0; f < n; ++f) s += "\t\t\t*MESH_CFACE " + std::to_string(f) + "\t0\t0\t0\n";
    s += "\t\t}\n\t}\n";
    if (!frames.empty()) {
        s += "\t*MESH_ANIMATION {\n";
        for (size_t k = 0; k < frames.size(); ++k)
            s += "\t\t*MESH {\n\t\t\t*TIMEVALUE " + std::to_string(k * 160) + "\n" + ase_vertex_list(frames[k]) + "\t\t}\n";
        s += "\t}\n";
    }
    return s + "}\n";
}

constexpr i32 RADAR_FRAMES = 16;

std::vector<Tri> dish(double angle) {
    std::vector<Tri> d;
    box(d, -1, 1, -8, 8, -33, -23);
    for (Tri& t : d)
        for (P3& p : t.p) p = turned_about_z(p, angle);
    return d;
}

bool write_radar(const std::string& models) {
    std::vector<Tri> mast;
    box(mast, -2, 2, -2, 2, -23, 0);
    box(mast, -6, 6, -6, 6, -3, 0);
    std::vector<std::vector<Tri>> turns;
    for (i32 k = 0; k < RADAR_FRAMES; ++k) turns.push_back(dish(2 * PI * k / RADAR_FRAMES));
    const std::string text = "*3DSMAX_ASCIIEXPORT\t200\n*COMMENT \"Dunmere demo radar\"\n" +
                             ase_object("Mast", mast, {0.45f, 0.5f, 0.42f}, {}) +
                             ase_object("Dish", turns[0], {0.85f, 0.85f, 0.8f}, turns);
    return demo_write_text_file(models + "radar.ase", text);
}

// --- Raw polygon list -------------------------------------------------------------

// The reader mirrors x, then turns (x, y, z) to (-z, x, y), and makes the
// face of corners 2, 1, 0: model (X, Y, Z) is written as (Y, Z, -X) and a
// face's corners in the other order. Texels are pixels of a 128 x 64 picture.
bool write_qmd(const std::string& models, const std::string& name, const std::vector<Tri>& tris) {
    std::vector<u8> out(QMD_HEADER_SIZE + tris.size() * QMD_RECORD_SIZE);
    const u32 count = static_cast<u32>(tris.size());
    for (i32 i = 0; i < 4; ++i) out[static_cast<size_t>(i)] = static_cast<u8>(count >> (8 * i));
    for (size_t f = 0; f < tris.size(); ++f) {
        QmdRecord r{};
        r.corners = 3;
        r.texture_marker = 255;
        for (i32 k = 0; k < 3; ++k) {
            const P3& p = tris[f].p[2 - k];
            r.x[k] = p[1] / READ_SCALE;
            r.y[k] = p[2] / READ_SCALE;
            r.z[k] = -p[0] / READ_SCALE;
            r.texel_u[k] = static_cast<i16>(std::lround(tris[f].uv[(2 - k) * 2] * 127));
            r.texel_v[k] = static_cast<i16>(std::lround(tris[f].uv[(2 - k) * 2 + 1] * 63));
        }
        r.texture_width = 128;
        r.texture_height = 64;
        r.texture_pitch = 128;
        qmd_encode_record(r, out.data() + QMD_HEADER_SIZE + f * QMD_RECORD_SIZE);
    }
    return demo_write_file(models + name + ".qmd", out);
}

bool write_pictures(const std::string& models) {
    // The depot: pale tank steel with a red band; the tower: timber boards.
    DemoPicture depot(128, 64, img_pixel(24, 24, 22)), tower(128, 64, img_pixel(18, 13, 8)),
        far(128, 64, img_pixel(16, 12, 8));
    depot.rect(0, 24, 128, 12, img_pixel(24, 6, 4));
    for (i32 x = 0; x < 128; x += 16) tower.rect(x, 0, 2, 64, img_pixel(10, 7, 4));
    return depot.write(models + "depot.tga") && tower.write(models + "tower.tga") && far.write(models + "towerlo.tga");
}

}  // namespace

int demo_write_source_models(const std::string& root) {
    const std::string folder = demo_make_folder(root, "data/models");
    if (folder.empty()) return 0;
    const std::string models = folder + "/";
    std::vector<Tri> depot, tower, tower_far;
    box(depot, -12, 12, -7, 7, -12, 0);
    box(tower, -4, 4, -4, 4, -30, 0);
    box(tower, -7, 7, -7, 7, -38, -30);
    box(tower_far, -5, 5, -5, 5, -38, 0);
    return write_lwo(models, "depot", depot) && write_radar(models) && write_qmd(models, "tower", tower) &&
                   write_qmd(models, "towerlo", tower_far) && write_pictures(models)
               ? 1
               : 0;
}

std::string demo_source_model_resources() {
    return "; Models read from the authoring formats: a LightWave object, an\n"
           "; animated scene export and a raw polygon list with a second level.\n"
           "UNIQUE_RESOURCE Depot\n"
           "3DFILE data\\models\\depot.lwo 1.0 0.0 1 1.0 1.0 1.0 512 400 640 1\n"
           "CENTER 0 12 7 0\nTYPE BUILDING\nDESC Fuel_Depot\nARMOR 5\nEND_RESOURCE\n\n"
           "UNIQUE_RESOURCE Radar\n"
           "3DFILE data\\models\\radar.ase 1.0 0.0 1 1.0 1.0 1.0 512 400 640 1\n"
           "3DSFRAMES data\\models\\radar.ase 16 0 2\n"
           "ACTION 0 0 0 15 16 2\n"
           "CENTER 0 6 6 0\nTYPE BUILDING\nDESC Radar\nARMOR 5\nEND_RESOURCE\n\n"
           "UNIQUE_RESOURCE Tower\n"
           "3DFILE data\\models\\tower.qmd 1.0 0.0 1 1.0 1.0 1.0 512 400 640 1\n"
           "3DMIPS data\\models\\towerlo.qmd 1.0 1\n"
           "CENTER 0 7 7 0\nTYPE BUILDING\nDESC Watch_Tower\nARMOR 5\nEND_RESOURCE\n\n";
}
