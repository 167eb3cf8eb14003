#pragma once
// The HUD art the world drawing draws over units: the progress clocks, the
// rank markers of selected units and the light filters of ground blobs.
#include "host/types.h"
#include "media/image.h"

// "clocka" (0), "clock1" .. "clock17" (1..17), "clocka1" (18), "clocka2" (19).
constexpr i32 HUD_CLOCK_IMAGES = 20;
extern ImageRecord hud_clock_images[HUD_CLOCK_IMAGES];

// Ranks 0, 1, 2 and the blinking target mark, each an alpha image.
constexpr i32 RANK_MARKERS = 4;
constexpr i32 RANK_MARKER_BLINK = 3;
extern Image rank_marker[RANK_MARKERS];

extern Image hud_light_filter_night;  // "lgtfilt"
extern Image hud_light_filter_day;    // "lgtfilta"
// With hardware 3D these two become one texture held by the night filter.
extern Image hud_light_glow_colour;  // "lgtfilth"
extern Image hud_light_glow_alpha;   // "lgtfiltb"

// Per mission.
void hud_load_light_filter();
void hud_free_light_filter();
void hud_load_clock_images();
void hud_free_clock_images();

// Progress step n (0..16; more counts as 16, below 0 draws nothing) centred
// on (x, y) at the scale; the three differ in how the clock is blended.
void hud_draw_clock_image(i32 n, i32 x, i32 y, f32 scale);
void hud_draw_clock_image_alt(i32 n, i32 x, i32 y, f32 scale);
void hud_draw_clock_image_blended(i32 n, i32 x, i32 y, f32 scale);
