#pragma once
// The per-frame triangle batch that the 3D device draws over the 2D frame;
// 2D art handed to it sorts with the models.
#include "host/gl3d.h"
#include "host/types.h"

// A batched vertex is what the device draws: pre-transformed and pre-lit.
using BatchVertex = Gl3dVertex;
static_assert(sizeof(BatchVertex) == 32, "a batch vertex is 32 bytes");

constexpr i32 MAX_BATCH_TRIANGLES = 16384;
// Draw modes: the low four bits of a triangle's mode word.
constexpr i32 BATCH_MODE_NORMAL = 0;   // models, sprites: depth test LESS
constexpr i32 BATCH_MODE_OVERLAY = 2;  // shadows, the screen flash: LESSEQUAL
constexpr i32 BATCH_MODE_LATE = 5;     // glows, turning quads: LESSEQUAL, after all the rest
constexpr i32 BATCH_MODE_MASK = 15;
constexpr i32 BATCH_POINT_FILTER = 0x10;  // sampled unfiltered

// One frame's triangles in drawing order: three vertices each, and per
// triangle its texture (index = id - 1, -1 untextured), mode word and the
// clip rectangle (left, top, right, bottom) of the draw target it was
// emitted into.
struct TriangleBatch {
    BatchVertex vertices[MAX_BATCH_TRIANGLES * 3];
    i32 texture_index[MAX_BATCH_TRIANGLES];
    i32 mode[MAX_BATCH_TRIANGLES];
    i32 clip[MAX_BATCH_TRIANGLES][4];
};
extern TriangleBatch triangle_batch;
// Triangles the emitters appended this frame; the present takes it. A
// producer writes triangle r3d_triangle_count and then counts it.
extern i32 r3d_triangle_count;
// The present's start: the frame's triangle count, the batch emptied and the
// glow count back to 0, whether or not the frame is shown.
i32 r3d_take_batch();

// Finishes the triangle whose three vertices a producer wrote at
// r3d_triangle_count: its texture index, mode word and the draw target's
// clip rectangle; then counts it. Producers check for room first.
void r3d_close_batch_triangle(i32 texture_index, i32 mode);
// Two triangles of an axis-aligned quad at (x, y, w, h), the page
// coordinates (s0, t0) .. (s1, t1) across it, one colour, at the current
// depth; nothing when fewer than two triangles are free.
void r3d_append_quad(i32 texture_index, i32 mode, u32 diffuse, i32 x, i32 y, i32 w, i32 h, f32 s0, f32 t0, f32 s1,
                     f32 t1);
// The colour of sprite quads with this alpha: white, or the night tint
// while night_sprite_flag is set.
u32 r3d_sprite_colour(f32 alpha);

// The device calls the flush makes (pages go through texture_page_ops).
// They are the host's; tests point them at a recorder to see the runs
// without a device.
struct BatchDevice {
    void (*set_viewport)(i32 left, i32 top, i32 right, i32 bottom);
    void (*set_blending)();
    void (*set_depth)(i32 test_on, Gl3dDepthFunc func);
    void (*set_specular)(i32 on);
    void (*bind_page)(u32 page);
    void (*set_point_filter)(i32 on);
    void (*draw_triangles)(const Gl3dVertex* vertices, i32 triangle_count);
};
extern BatchDevice batch_device;
void r3d_use_host_batch_device();

// Appends a screen-aligned quad at (x, y, w, h) showing the texels from
// corner (tu0, tv0) to corner (tu1, tv1) of the texture; a whole w x h
// picture is (0, 0, w, h).
void r3d_emit_sprite_quad(i32 texture_id, i32 x, i32 y, i32 w, i32 h, i32 tu0, i32 tv0, i32 tu1, i32 tv1);
// The flash quad: four times the screen, centred, in one colour.
void r3d_emit_flash_quad(i32 texture_id, i32 x, i32 y, i32 w, i32 h, i32 r, i32 g, i32 b);
// A translucent glow of a light (texture 0: untextured).
void r3d_emit_glow_quad(i32 texture_id, i32 x, i32 y, i32 w, i32 h, i32 r, i32 g, i32 b);
// The texture on a w x h rectangle centred in (x, y, w, h), turned by
// `angle` (4096 a turn).
void r3d_emit_rotated_quad(i32 texture_id, i32 x, i32 y, i32 w, i32 h, i32 angle);
struct PolygonRecord;
struct Image;
// One lit triangle of a polygon, with the texture of the image.
void r3d_emit_polygon(const PolygonRecord* polygon, const Image* image);
// One shadow triangle at the given shadow level.
void r3d_emit_shadow_polygon(const PolygonRecord* polygon, i32 level, const Image* shadow_image);
// Colours the three corners of the triangle about to be appended (the model
// pipeline): a 4-bit brightness code, alpha 0..1, three corner shades each.
void r3d_shade_batch_triangle(i32 brightness_code, f32 alpha, const i32* red, const i32* green, const i32* blue);
// Glows and flashes emitted this frame (each sits a little nearer).
extern i32 glow_counter;
// Glows start just in front of the nearest model and step nearer, but never
// as near as the HUD's depth marks (1 of 65535): past about fifty glows in
// a frame they all sit here, still behind the HUD and in front of the near
// plane.
constexpr f32 GLOW_DEPTH_START = 0.0003f;
constexpr f32 GLOW_DEPTH_STEP = 0.000005f;
constexpr f32 GLOW_DEPTH_FLOOR = 2.0f / 65535.0f;
// Set while the objects of a night mission are drawn: their triangles are tinted.
extern i32 night_sprite_flag;
// The fade counter + 1 while the flash quad is emitted, 0 otherwise.
extern i32 screen_fade_level;
// Depth of what is drawn next. Every drawn object moves it one step nearer,
// so the drawing order (back to front) becomes the depth order: the batch
// reads depth_bias (0 near .. 1 far), the software fills depth_bias_int.
extern f32 depth_step;
extern i32 depth_bias_int;
// A frame has room for about 400 steps; past that the depth stops at these
// floors instead of running through the near plane (hardware) or below 0,
// where every software depth test would pass.
constexpr f32 HARDWARE_DEPTH_FLOOR = 0.001f;
constexpr i32 SOFTWARE_DEPTH_FLOOR = 1024;
constexpr f32 HARDWARE_DEPTH_START = 0.95f;
constexpr f32 HARDWARE_DEPTH_STEP = 0.002375f;
constexpr f32 SOFTWARE_DEPTH_START = 32685.082f;
constexpr f32 SOFTWARE_DEPTH_STEP = 81.9175f;
void r3d_set_depth_bias(f32 bias);
void r3d_set_depth_step(f32 step);
// Moves the depth of the next object one step nearer (not past the floors).
void r3d_step_depth_bias();

// Depth-bias start and step of the frame, before the batch is drawn: with
// depth-buffered drawing off the software depth buffer goes; with it on, the
// hardware or software start and step, and the software buffer (the size of
// the software target) is cleared to far.
void r3d_begin_frame_depth();
// In this order, when the frame holds triangles: the 2D depth image into the
// Z-buffer, the batch, the 2D depth image back to far.
void r3d_upload_2d_depth();
// Draws the first `triangle_count` triangles: all but the late ones, then
// the late ones, each run of equal mode, texture and clip with one draw
// call, and a state only set when it differs from the run before.
void r3d_flush_batch(i32 triangle_count);
void r3d_clear_2d_depth_image();
