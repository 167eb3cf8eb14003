#include "media/timing_overlay.h"

#include <cstdio>
#include <initializer_list>

#include "media/font.h"
#include "platform/display.h"
#include "platform/timers.h"

namespace {

// Lines stand 8 pixels apart, or a line of the font apart when it is taller:
// closer, each line would be drawn into the one before.
constexpr i32 OVERLAY_LINE_SPACING = 8;

i32 line_spacing() {
    i32 line_height = 0;
    img_get_font_state(nullptr, nullptr, nullptr, nullptr, &line_height);
    return line_height > OVERLAY_LINE_SPACING ? line_height : OVERLAY_LINE_SPACING;
}

void draw_overlay_line(i32* y, const char* text) {
    img_draw_text(text, 0, *y);
    *y += line_spacing();
}

}  // namespace

void plat_draw_timing_overlay() {
    // Plain white lines, without the shadow or smoothing a screen may have on;
    // the screen then goes on with its own font, colours, shadow and smoothing.
    const TextState saved = text_state;
    img_select_font(0, 255, 255, 255);
    img_set_text_shadow(0, 0, 0);
    text_state.smoothing = 0;
    i32 y = line_spacing();
    for (i32 t : {33, 32})
        if (plat_get_timer_value(t)) draw_overlay_line(&y, plat_format_timer_line(t));
    for (i32 t = 0; t < 32; ++t) {
        if (plat_timer_average(t)) draw_overlay_line(&y, plat_format_timer_line(t));
        plat_reset_timer(t);
    }
    blits_per_second = plat_next_blits_per_second(blits_per_second, display_blit_time);
    char line[64];
    std::snprintf(line, sizeof line, "Blit Tick Counts = %d Blits Per Second", blits_per_second);
    draw_overlay_line(&y, line);
    text_state = saved;
}
