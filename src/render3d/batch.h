#pragma once
// The per-frame triangle batch that the 3D device draws over the 2D frame;
// 2D art handed to it sorts with the models.
#include "host/types.h"

// Triangles the emitters appended this frame; the present takes it.
extern i32 r3d_triangle_count;

// Appends a screen-aligned quad at (x, y, w, h) showing the source rectangle
// (u, v, source_width, source_height) of the texture.
void r3d_emit_sprite_quad(i32 texture_id, i32 x, i32 y, i32 w, i32 h, i32 u, i32 v, i32 source_width,
                          i32 source_height);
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
void r3d_flush_batch(i32 triangle_count);
void r3d_clear_2d_depth_image();
