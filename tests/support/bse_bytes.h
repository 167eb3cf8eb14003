#pragma once
// Binary model files built byte by byte from the block table, apart from
// the game's own writer, so that reader tests do not lean on it.
#include <cstring>
#include <string>
#include <vector>

#include "host/types.h"

struct BseBytes {
    std::vector<f32> vertices;  // x, y, z each
    std::vector<i32> corners;   // three vertex indices a face
    std::vector<f32> frames;    // frame_count x vertices
    u32 frame_count = 0;
    bool with_scale = true;
    f32 scale = 1.35f;
    std::vector<f32> animated_uvs;  // faces x frames x 6, written when not empty
    u32 face_flags = 0;

    u32 faces() const { return static_cast<u32>(corners.size() / 3); }

    std::string bytes() const {
        std::string out;
        auto u32_ = [&](u32 v) {
            for (i32 i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
        };
        auto f32_ = [&](f32 v) {
            u32 b;
            std::memcpy(&b, &v, 4);
            u32_(b);
        };
        const u32 F = faces();
        out += "BSE1";
        u32_(F);
        u32_(static_cast<u32>(vertices.size() / 3));
        u32_(frame_count);
        out += "VERT";
        for (f32 v : vertices) f32_(v);
        out += "POLY";
        for (u32 f = 0; f < F; ++f) {
            for (i32 k = 0; k < 3; ++k) u32_(static_cast<u32>(corners[f * 3 + k] * 3));
            u32_(f + 100);  // material
            u32_(77);       // row when written
            u32_(88);       // face index when written
            u32_(0xFFFFFFFFu);
            u32_(0);
        }
        out += "COLR";
        for (u32 f = 0; f < F * 9; ++f) out += static_cast<char>(f * 7 & 0xFF);
        out += "UVS0";
        for (u32 f = 0; f < F * 6; ++f) f32_(static_cast<f32>(f) / 8.0f);
        out += "FLAG";
        for (u32 f = 0; f < F; ++f) u32_(face_flags);
        if (frame_count > 0) {
            out += "FRMS";
            for (f32 v : frames) f32_(v);
        }
        if (with_scale) {
            out += "SCAL";
            f32_(scale);
        }
        if (!animated_uvs.empty()) {
            out += "AUVS";
            for (f32 v : animated_uvs) f32_(v);
        }
        return out;
    }

    // One triangle in the z = 0 plane.
    static BseBytes triangle() {
        BseBytes b;
        b.vertices = {0, 0, 0, 10, 0, 0, 0, 10, 0};
        b.corners = {0, 1, 2};
        return b;
    }
};
