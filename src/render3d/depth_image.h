#pragma once
// Depth of the 2D art. With hardware 3D on, the 3D batch is drawn over the
// finished 2D frame at the present; so that models do not cover HUD panels
// and other art that stands in front, the 2D drawers also write a depth per
// written pixel into a screen-sized image, which the present loads into the
// depth buffer before the batch. HUD art writes 1 (nearest); world images
// write the current depth_bias, so that models drawn after them (nearer)
// cover them and models drawn before do not.
#include "host/types.h"

struct Image;

// Depth buffering of the software model drawing: on, 2D art and models sort
// in one software depth buffer.
extern i32 depth_buffering_on;
void r3d_set_depth_buffering(i32 on);

// --- The depth image ---------------------------------------------------------

constexpr u16 DEPTH_2D_FAR = 0xFFFF;  // nothing drawn there
constexpr u16 DEPTH_2D_HUD = 1;       // in front of every triangle

// Screen width x height values, one row per screen row (pitch = width).
// Exists only while hardware 3D is on with a depth buffer.
struct DepthImage2D {
    u16* values;
    i32 width, height;
};
extern DepthImage2D depth_image_2d;

// (Re)made far at the given size when the depth buffer is attached; freed
// with the device.
void r3d_create_2d_depth_image(i32 width, i32 height);
void r3d_free_2d_depth_image();

// The one depth target every 2D drawer of a frame writes through. The base
// is null when no depth is written.
struct DepthTarget2D {
    u16* base;
    u16* row;
    i32 pitch;
    i32 active;
};
extern DepthTarget2D depth_target_2d;

// Points the target at the depth image when hardware 3D is on and the image
// exists (nothing when already active); else depth writes are off.
void r3d_begin_2d_depth();
void r3d_end_2d_depth();
// The depth value of draw-target pixel (x, y), or null when no depth is
// written there: the target has no depth, or the draw target is not the
// frame (an image being composed lies elsewhere on the screen).
u16* r3d_2d_depth_at(i32 x, i32 y);
// depth_bias as a 16-bit depth value (scale 65535 or 65536 as the caller
// asks), held to 0..65535.
u16 r3d_depth_bias_value(f32 scale);

// --- The present (r3d_upload_2d_depth and r3d_clear_2d_depth_image are
// declared with the batch in render3d/batch.h) ---------------------------------

// --- The depth-writing blits -------------------------------------------------
// All draw into the current draw target; the unscaled ones clip to the whole
// target, the scaled ones to the clip rectangle.

// Opaque copy; depth 1 for every copied pixel.
void r3d_blit_image(Image* image, i32 x, i32 y);
// Keyed copy; depth 1 for exactly the drawn pixels.
void r3d_blit_image_keyed(Image* image, i32 x, i32 y);
// Keyed copy scaled to w x h; drawn pixels get the current depth_bias.
void r3d_blit_image_scaled(Image* image, i32 x, i32 y, u32 w, u32 h);
// As the scaled one with the offsets added to each drawn pixel's channels
// (held to 0..31). Leaves the image's last position alone.
void r3d_blit_image_scaled_tinted(Image* image, i32 x, i32 y, u32 w, u32 h, i32 red, i32 green, i32 blue);
// The border frame around (x, y, w, h), each drawn pixel at depth 1.
void r3d_draw_border(i32 x, i32 y, i32 w, i32 h);
// Depth 1 over a rectangle (held to the draw target) without drawing.
void r3d_mark_2d_depth_rect(i32 x, i32 y, i32 w, i32 h);
