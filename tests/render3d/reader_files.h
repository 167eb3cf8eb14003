#pragma once
// What the model reader tests share: outside fixtures, small writers of the
// three source formats, and a model folder to load from.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/files.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "render3d/model.h"
#include "render3d/qmd.h"
#include "support/harness.h"

inline std::string fixture_bytes(const std::string& name) {
    std::ifstream in(std::string(DUNMERE_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A LightWave object: points, then polygons (corner lists, surface 1).
struct LwoWriter {
    std::vector<std::array<f32, 3>> points;
    std::vector<std::vector<u16>> polygons;
    static void be32(std::string& out, u32 v) {
        for (i32 i = 3; i >= 0; --i) out += static_cast<char>(v >> (8 * i) & 0xFF);
    }
    static void be16(std::string& out, u16 v) {
        out += static_cast<char>(v >> 8);
        out += static_cast<char>(v & 0xFF);
    }
    static std::string chunk(const char* id, const std::string& body) {
        std::string out(id, 4);
        be32(out, static_cast<u32>(body.size()));
        return out + body;
    }
    std::string bytes() const {
        std::string pnts, pols;
        for (const auto& p : points)
            for (f32 c : p) {
                u32 bits;
                std::memcpy(&bits, &c, 4);
                be32(pnts, bits);
            }
        for (const auto& poly : polygons) {
            be16(pols, static_cast<u16>(poly.size()));
            for (u16 v : poly) be16(pols, v);
            be16(pols, 1);
        }
        const std::string body = "LWOB" + chunk("SRFS", std::string("Hull\0\0", 6)) + chunk("PNTS", pnts) +
                                 chunk("POLS", pols);
        return chunk("FORM", body);
    }
};

// A raw polygon list: the count, then each record through the codec.
inline std::string qmd_bytes(const std::vector<QmdRecord>& records, u32 count_override = 0xFFFFFFFFu) {
    const u32 count = count_override != 0xFFFFFFFFu ? count_override : static_cast<u32>(records.size());
    std::string out;
    for (i32 i = 0; i < 4; ++i) out += static_cast<char>(count >> (8 * i) & 0xFF);
    for (const QmdRecord& r : records) {
        u8 b[QMD_RECORD_SIZE];
        qmd_encode_record(r, b);
        out.append(reinterpret_cast<const char*>(b), QMD_RECORD_SIZE);
    }
    return out;
}

inline QmdRecord qmd_polygon(u8 corners, u8 marker, std::vector<std::array<f32, 3>> xyz,
                             std::vector<std::array<i16, 2>> texels = {}) {
    QmdRecord r{};
    r.corners = corners;
    r.texture_marker = marker;
    for (size_t k = 0; k < xyz.size() && k < 4; ++k) {
        r.x[k] = xyz[k][0];
        r.y[k] = xyz[k][1];
        r.z[k] = xyz[k][2];
    }
    for (size_t k = 0; k < texels.size() && k < 4; ++k) {
        r.texel_u[k] = texels[k][0];
        r.texel_v[k] = texels[k][1];
    }
    r.texture_width = 999;  // the file's own idea of its texture, which the loader replaces
    r.texture_height = 999;
    r.texture_pitch = 999;
    r.texture_slot = 0x12345678;
    return r;
}

// A w x h 16-bit TGA, top-down, every pixel `colour`.
inline std::string tga_bytes(i32 w, i32 h, u16 colour = 0x7C01) {
    std::string t = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<char>(w), 0, static_cast<char>(h), 0, 16, 0x20};
    for (i32 i = 0; i < w * h; ++i) {
        t += static_cast<char>(colour & 0xFF);
        t += static_cast<char>(colour >> 8);
    }
    return t;
}

// A data folder of its own; every model freed and every block given back.
class ModelFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        mdl_reset_all();
        mesh_loader_prefers_bse = 1;
        baseline = memory_tracked_total;
    }
    void TearDown() override {
        mdl_reset_all();
        mesh_loader_prefers_bse = 1;
        host_files_forget_listings();
        EXPECT_EQ(memory_tracked_total, baseline) << "models left blocks behind";
    }
    void file(std::string rel, const std::string& bytes) {
        for (char& c : rel)
            if (c == '\\') c = '/';
        folder.write(rel, bytes);
        host_files_forget_listings();
    }
    i32 load(const char* name, f32 scale = 2.0f, i32 level = 0, i32 row = 0) {
        testing::internal::CaptureStderr();
        const i32 r = mdl_load(name, scale, level, row);
        log = testing::internal::GetCapturedStderr();
        return r;
    }
    static i32 rows_in_use() {
        i32 n = 0;
        for (const ModelRecord& m : model_table) n += m.in_use;
        return n;
    }
    // A claimed row for the readers' in-memory entries, with a texture of
    // w x h when asked for.
    static i32 bare_row(f32 scale, i32 w = 0, i32 h = 0) {
        const i32 row = mdl_claim_row(scale, 0.0f);
        if (w > 0) {
            Image& im = model_table[row].textures[0].image;
            im.pixels = static_cast<u16*>(plat_alloc(w * h * 2));
            im.width = w;
            im.height = h;
        }
        return row;
    }
    std::string log;
    TempFolder folder;
    i64 baseline = 0;
};
