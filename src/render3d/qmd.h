#pragma once
// Raw polygon-list models: a u32 count and that many 128-byte polygon
// records, little-endian. A raw model keeps its lists by detail level and
// draws from a mesh built from the first.
#include <cstddef>

#include "host/types.h"
#include "render3d/model.h"

constexpr u32 QMD_HEADER_SIZE = 4;
constexpr u32 QMD_RECORD_SIZE = 128;
constexpr u8 QMD_TEXTURED_MARKER = 252;  // this texture marker and above: textured

// The file image of one polygon. The bytes the game never reads are kept
// so that a record written back is the record read.
struct QmdRecord {
    u8 corners;  // bits 0..2: 3 or 4
    u8 texture_marker;
    u8 unread_a[48];
    i16 texel_u[4];
    i16 texel_v[4];
    u8 unread_b[2];
    f32 x[4];
    f32 y[4];
    f32 z[4];
    i16 texture_width;
    i16 texture_height;
    i16 texture_pitch;
    i16 unused;
    i32 texture_slot;  // a pointer when the file was written; replaced at load
};
static_assert(sizeof(QmdRecord) == QMD_RECORD_SIZE, "a raw polygon record is 128 bytes");
static_assert(offsetof(QmdRecord, texel_u) == 50 && offsetof(QmdRecord, texel_v) == 58 &&
                  offsetof(QmdRecord, x) == 68 && offsetof(QmdRecord, y) == 84 && offsetof(QmdRecord, z) == 100 &&
                  offsetof(QmdRecord, texture_width) == 116 && offsetof(QmdRecord, texture_slot) == 124,
              "raw polygon fields stand at their file offsets");

// The record codec: QMD_RECORD_SIZE bytes to and from the file image.
void qmd_decode_record(const u8* in, QmdRecord* out);
void qmd_encode_record(const QmdRecord& in, u8* out);

// A list of `count` zeroed polygons in one tracked block (freed with
// plat_free_ptr).
PolygonList* mdl_make_polygon_list(i32 count);
// The polygons of a raw file held in memory; null, with the reason in the
// log, when its count does not fit its bytes or a polygon has a corner count
// other than 3 or 4.
PolygonList* mdl_parse_qmd(const u8* data, u32 size, const char* file);
// Every polygon mirrored in x; corners 0 and 2 then change places so that
// the triangle of corners 0..2 keeps its winding.
void mdl_mirror_polygons(PolygonList* list);
