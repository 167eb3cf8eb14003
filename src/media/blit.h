#pragma once
// Blitters that copy images into the current draw target, rectangle fills and
// tints, and the frame and grid drawers. Everything is clipped: to the whole
// target, or for the members named clipped to its clip rectangle. Each blitter
// records the position it was asked to draw at in the image's x and y.
#include "host/types.h"
#include "media/draw_target.h"
#include "media/image.h"

// While set, translucent blitters given an alpha map still skip key pixels.
extern i32 img_translucent_skips_key;

// Unscaled: opaque, keyed (key pixels skipped), translucent. An alpha map is a
// pixel array of the image's size whose channels weigh the mix, or null to
// mix non-key, non-zero pixels half and half with the target.
void img_blit(Image* image, i32 x, i32 y);
void img_blit_clipped(Image* image, i32 x, i32 y);
void img_blit_keyed(Image* image, i32 x, i32 y);
void img_blit_keyed_clipped(Image* image, i32 x, i32 y);
void img_blit_translucent(Image* image, const u16* alpha_map, i32 x, i32 y);

// Scaled to w x h at (x, y), stepping through the source in fixed point.
void img_blit_scaled(Image* image, i32 x, i32 y, i32 w, i32 h);
void img_blit_scaled_keyed(Image* image, i32 x, i32 y, i32 w, i32 h);
void img_blit_scaled_translucent(Image* image, const u16* alpha_map, i32 x, i32 y, i32 w, i32 h);
// The key is compared without bit 15.
void img_blit_scaled_translucent_clipped(Image* image, const u16* alpha_map, i32 x, i32 y, i32 w, i32 h);
// Writes source pixels with bit 15 cleared, skipping those equal to the key.
void img_blit_scaled_keyed_clipped(Image* image, i32 x, i32 y, i32 w, i32 h);
void img_blit_scaled_clipped(Image* image, i32 x, i32 y, i32 w, i32 h);

// Rectangles, limited to the target.
void img_clear_rect(i32 x, i32 y, i32 w, i32 h);
void img_fill_rect(i32 x, i32 y, i32 w, i32 h, u16 colour);
// Copies the rectangle (x, y, w, h) of the current draw target into the
// record's pixels, which must already hold w x h pixels; the parts outside
// the target are left as they were. The record keeps the position and size.
void img_capture_rect(ImageRecord* record, i32 x, i32 y, i32 w, i32 h);
// Adds signed deltas to each 5-bit channel, results held to 0..31.
void img_tint_rect(i32 x, i32 y, i32 w, i32 h, i32 dr, i32 dg, i32 db);
void img_tint_rect_clipped(i32 x, i32 y, i32 w, i32 h, i32 dr, i32 dg, i32 db);

// Grid lines every dx columns and dy rows (from the first multiple), in 8-bit
// colour components.
void img_draw_grid(i32 dx, i32 dy, i32 r, i32 g, i32 b);
// A w x h box centred on (x, y), in 5-bit components.
void img_draw_box(i32 w, i32 h, i32 x, i32 y, i32 r, i32 g, i32 b);
// Selection brackets around (x, y, w, h) in 5-bit components with a dark
// shadow, inside the clip rectangle.
void img_draw_bracket_frame(i32 x, i32 y, i32 w, i32 h, i32 r, i32 g, i32 b);
// A frame around the rectangle built from "data\tgas\border.tga" (loaded on
// first use).
void img_draw_border_frame(i32 x, i32 y, i32 w, i32 h);
void img_draw_border_frame_at(i32 x, i32 y, i32 w, i32 h);
// The 3D layer's frame: the same pieces, but its top and bottom edges stop
// where the right-hand corners start; each drawn pixel also writes `value`
// into a depth plane laid over the target (`depth_pitch` values a row; null:
// none).
void img_draw_border_frame_depth(i32 x, i32 y, i32 w, i32 h, u16* depth, i32 depth_pitch, u16 value);
void img_free_border();
