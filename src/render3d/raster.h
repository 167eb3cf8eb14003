#pragma once
// The software rasterizers: with hardware 3D off, every model face and every
// shadow triangle is filled straight into the 16-bit frame, one triangle at a
// time, in the order the model pipeline sorted them. Four fills (flat,
// gouraud, textured, textured with corner colours), each with a depth-buffered
// and a painter's form, share one edge walker, two span tables and one set of
// pixel rules; every interpolated value steps in 10-bit fixed point.
#include "host/types.h"
#include "render3d/model.h"

// Polygon flags that pick how a pixel meets the frame.
constexpr u16 POLY_HALF_BLEND = 0x80;
constexpr u16 POLY_UNFILTERED = 0x200;
constexpr u16 POLY_MASK_BLEND = 0x800;
constexpr u8 POLY_TEXTURED = 255;

// The 16-bit buffer the rasterizers fill (width is also the row length, so
// the pitch is 2 x width bytes). Polygon coordinates are relative to its
// centre.
extern u16* software_pixels;
extern i32 software_width;
extern i32 software_height;
extern i32 software_pitch;
void r3d_set_software_target(u16* pixels, i32 width, i32 height);

// One 16-bit depth per pixel of the software target, 0x7FFF far; a pixel a
// shadow has darkened holds SHADOW_DEPTH_MARK.
extern u16* software_depth_buffer;
constexpr u16 SOFTWARE_DEPTH_FAR = 0x7FFF;
constexpr u16 SHADOW_DEPTH_MARK = 32766;
// Makes the buffer the size of the software target (allocating or replacing
// it, far everywhere when new) and returns it; null without a target.
u16* r3d_ensure_software_depth_buffer();
// Sets every depth to far.
void r3d_clear_software_depth_buffer();
// Frees the software depth buffer when there is one.
void r3d_free_software_depth_buffer();

// Span tables: per screen row the left and right ends of the polygon being
// filled, seven 10-bit fixed-point values each (x, depth, texel u, texel v,
// red, green, blue); x of -1 marks an empty row. Empty between calls.
constexpr i32 SPAN_ROWS = 1200;
constexpr i32 SPAN_VALUES = 8;  // seven used, one spare word per row
extern i32 span_left[SPAN_ROWS][SPAN_VALUES];
extern i32 span_right[SPAN_ROWS][SPAN_VALUES];
void r3d_reset_span_buffers();

// The fills: corners 0..2 of the polygon; shadow_level is 0 for faces and
// -14..-2 for shadow triangles (which darken through the shade table).
// The depth forms test and write software_depth_buffer.
void r3d_fill_textured_depth(const PolygonRecord* polygon, i32 shadow_level);
void r3d_fill_textured_shaded_depth(const PolygonRecord* polygon, i32 shadow_level);
void r3d_fill_gouraud_depth(const PolygonRecord* polygon, i32 shadow_level);
void r3d_fill_flat_depth(const PolygonRecord* polygon, i32 shadow_level);
void r3d_fill_textured(const PolygonRecord* polygon, i32 shadow_level);
void r3d_fill_textured_shaded(const PolygonRecord* polygon, i32 shadow_level);
void r3d_fill_gouraud(const PolygonRecord* polygon, i32 shadow_level);
void r3d_fill_flat(const PolygonRecord* polygon, i32 shadow_level);

// 1/n for n from 1 to 2^21, taken a hair above so that for any d within
// 2^31 of zero, d times it truncated is d / n truncated: how a span's steps
// are worked out without a division.
f64 r3d_span_inverse(i64 n);

// Float to int as the fills take it: truncated, with values past +-2^19 and
// non-finite ones held to that range (NaN counts as 0). Inline: every
// corner of every face passes through it several times a frame.
constexpr i32 R3D_COORD_LIMIT = 1 << 19;
inline i32 r3d_saturate_int(f32 value) {
    if (!(value == value)) return 0;
    // Held to the range first: the limits truncate to themselves.
    constexpr f32 limit = static_cast<f32>(R3D_COORD_LIMIT);
    return static_cast<i32>(value < -limit ? -limit : (value > limit ? limit : value));
}
