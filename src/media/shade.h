#pragma once
// Drawers that change the target's colours instead of only copying them:
// shadows and tints under a shape, additive glows, alpha blending of alpha
// images, darkening through the shade table, and the lit, colour-mapped draw
// that tiles camouflage patterns into textures. They draw into the current
// draw target; "clipped" members keep to its clip rectangle, the others to
// the whole target. Scaled members step through the source in 8.8 fixed point.
#include "host/types.h"
#include "media/image.h"

constexpr i32 SHADE_LEVELS = 16;
constexpr i32 COLOUR_COUNT = 32768;  // every 15-bit colour

// Colour tables, built at start-up and checked after every screen-mode
// change (they depend on nothing but the colour, so only a missing one is
// built again).
// Level n of the shade table holds every colour with 2n + 2 taken off each
// channel (never below 0).
extern u16* shade_table;
// The offset in shade_table of a colour's grey level block (level x 32768);
// the level is the average of the upper four bits of the channels.
extern i32* grey_level_table;
// (red + green + blue) / 6 of a colour in all three channels.
extern u16* half_grey_table;

// [a][b] = a x b / 31: the weight-a share of a 5-bit channel b. Built once on
// first use by every alpha drawer.
extern u32 blend_table[32][32];

void img_build_colour_tables();  // allocates the tables that are missing
void img_build_shade_tables();
void img_build_grey_table();     // the grey level and half-grey tables
void img_free_colour_tables();
void img_build_blend_table();    // only the first call builds

// The magenta family that marks empty pixels in blended art.
i32 img_is_key_colour(u32 colour);

// Under every source pixel that is not the key, each channel of the target
// gets delta added (held to 0..31).
void img_blit_scaled_shadow(Image* image, i32 x, i32 y, i32 w, i32 h, i32 delta);
void img_blit_scaled_shadow_clipped(Image* image, i32 x, i32 y, i32 w, i32 h, i32 delta);
// An additive glow drawn wider and flatter than the box (x, y, w, h) and
// centred on it; r, g and b weigh what each source channel adds. Clipped.
void img_blit_scaled_wide(Image* image, i32 x, i32 y, i32 w, i32 h, i32 r, i32 g, i32 b);
// The source itself with deltas added to its channels (held to 0..31);
// pixels are compared with the key without bit 15. Clipped.
void img_blit_scaled_tinted_clipped(Image* image, i32 x, i32 y, i32 w, i32 h, i32 dr, i32 dg, i32 db);
// Darkens what lies under the shape by the grey level of each source pixel. Clipped.
void img_blit_darken(Image* image, i32 x, i32 y);

// Blend an alpha image (pixels followed by their alpha plane) over the
// target, clipped, recording x and y. With hardware 3D and a texture the
// image goes to the triangle batch instead. While img_translucent_skips_key
// is set, pixels of the image's key colour are skipped whatever their alpha.
void img_draw_alpha(Image* image, i32 x, i32 y);
void img_draw_alpha_scaled(Image* image, i32 x, i32 y, i32 w, i32 h);

// The lit, colour-mapped draw of camouflage: each drawn pixel is tinted by a
// colour of the 32-colour table and mixed with the target, weighed by the
// alpha map (a pixel array of the image's size, or null for the image
// itself). Target pixels equal to skip_colour are kept. Clipped.
void img_blit_scaled_remap(const Image* image, const u16* alpha_map, i32 x, i32 y, i32 w, i32 h,
                           const u16* colour_table, u32 skip_colour);
// Tiles the pattern (first row: its 32-colour table; the rest: its picture)
// over the image, lit by the light image (of the image's size) and weighed by
// the alpha image (its rows after the first); either may be empty. Returns 0
// when the image or the pattern has no pixels, else 1.
i32 img_tile_pattern(Image* image, const Image* light_image, const Image* pattern, const Image* alpha_image);
