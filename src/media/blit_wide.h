#pragma once
// Row kernels of the busiest blitters in 512-bit vectors, for processors
// that have them (checked once at start-up). Each writes exactly the pixels
// the plain loop beside its caller writes; blit_wide_on chooses between them,
// and the blitter tests run both.
#include "host/types.h"

// Whether the wide kernels run: set at start-up from the processor; a test
// may turn them off (or on, where blit_wide_supported says they can run).
extern i32 blit_wide_on;
bool blit_wide_supported();

// Keyed row with bit 15 dropped: t[i] = s[i] & 0x7FFF unless that equals key.
void blit_wide_keyed_row(u16* t, const u16* s, i32 n, u16 key);
// Shadow row: every channel of t[i] under a source pixel other than key moves
// by n (0..31), up when lighten, else down, held to 0..31; bit 15 dropped.
void blit_wide_shadow_row(u16* t, const u16* s, i32 n, u16 key, i16 by, bool lighten);

// A whole keyed or shadow blit of the image stretched to (x, y, w, h), whose
// visible part is columns x0..x1 and rows y0..y1 of the target, stepping
// through the source with `shift` fraction bits as blit_scaled_rows does.
// Covers drawing at the image's own width, and scaled spans of up to 256
// columns where every 32 of them read at most 64 source pixels; false
// (nothing drawn) otherwise.
struct BlitWideRect {
    const u16* pixels;
    i32 width, height;   // the image's
    i32 x, y, w, h;      // where it is drawn
    i32 x0, y0, x1, y1;  // the visible part
    i32 shift;
};
bool blit_wide_keyed_rect(const BlitWideRect& r, u16 key);
bool blit_wide_shadow_rect(const BlitWideRect& r, u16 key, i16 by, bool lighten);

// The columns of a scaled row worked out once (blit_scaled_rows): for each
// group of 32 drawn pixels, the first source column and the others as
// offsets from it, when they lie within 64 source pixels of it.
struct BlitWideColumns {
    static constexpr i32 GROUPS = 8;  // 256 drawn pixels
    i32 count;                        // drawn pixels
    i32 base[GROUPS];
    i32 reach[GROUPS];  // source pixels from base that the group reads (1..64)
    alignas(64) u16 offset[GROUPS][32];
};
// Fills the plan from column[0..count); false when a group reaches further
// than 64 source pixels or count is past 256 (then the plain gather runs).
bool blit_wide_plan(const i32* column, i32 count, BlitWideColumns* plan);
// gathered[i] = from[column[i]] for the planned columns.
void blit_wide_gather(u16* gathered, const u16* from, const BlitWideColumns& plan);
