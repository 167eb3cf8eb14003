#include "ui/hud_notices.h"

#include "media/blit.h"
#include "media/font.h"
#include "media/sound_fx.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "render3d/depth_image.h"
#include "render3d/textures.h"
#include "sim/mission_state.h"
#include "ui/alert.h"
#include "ui/hot_rects.h"
#include "ui/hud_clocks.h"

namespace {

constexpr i32 BANNER_FONT = 12;
constexpr i32 BANNER_TOP = 24;
constexpr i32 BANNER_DARKEN = -12;

// The banner shows four drawn frames of every eight, counted down.
constexpr i32 BLINK_MASK = 7;
constexpr i32 BLINK_SHOWN_FROM = 4;

const char* const marker_files[RANK_MARKERS][2] = {
    {"data\\tgas\\usmark.tga", "data\\tgas\\usmarka.tga"},
    {"data\\tgas\\usmark1.tga", "data\\tgas\\usmark1a.tga"},
    {"data\\tgas\\usmark2.tga", "data\\tgas\\usmark2a.tga"},
    {"data\\tgas\\ilamark.tga", "data\\tgas\\ilamarka.tga"},
};
const char* const marker_strip = "data\\tgas\\marks.tga";
const char* const marker_strip_alpha = "data\\tgas\\marksa.tga";

}  // namespace

void hud_erase_alert_notice() {
    if (hud_alert_box_width != 0) {
        // The click rectangle of the banner, not the smaller darkened one: a
        // click on its rim must not reach the view below.
        const i32 w = draw_target.width;
        ui_add_hot_rect(w - hud_alert_box_width - 20, BANNER_TOP, w - 20, 60);
    }
    hud_alert_box_width = 0;
}

void hud_draw_alert_notice(i32 draw) {
    if (hud_alert_frames <= 0) return;
    if (draw) --hud_alert_frames;
    const i32 phase = hud_alert_frames & BLINK_MASK;
    bool visible = phase >= BLINK_SHOWN_FROM;
    if (phase == BLINK_SHOWN_FROM) snd_play_centred(SFX_TARGET);
    img_select_font(BANNER_FONT, 255, 255, 255);
    const i32 w = img_text_width(hud_alert_text);
    hud_alert_box_width = w + 22;
    const i32 width = draw_target.width;
    const i32 x0 = width - w - 42, x1 = width - 20, y1 = 60;
    if (plat_mouse_in_rect(x0, BANNER_TOP, x1, y1)) {
        visible = true;
        if (hud_alert_target_x != 0 && plat_mouse_clicked_in_rect(x0, BANNER_TOP, x1, y1, MOUSE_LEFT)) {
            camera_x = hud_alert_target_x;
            camera_y = hud_alert_target_y;
        }
    }
    if (!visible || !draw || hud_alert_box_width <= 0) return;
    img_tint_rect(width - w - 41, BANNER_TOP, w + 20, 34, BANNER_DARKEN, BANNER_DARKEN, BANNER_DARKEN);
    // No model is drawn over the banner.
    r3d_mark_2d_depth_rect(width - w - 41, BANNER_TOP, w + 20, 34);
    img_select_font(BANNER_FONT, 255, 255, 255);
    img_set_text_smoothing(0);
    img_set_text_shadow(1, 1, 1);
    img_draw_text(hud_alert_text, width - w - 38, 36);
}

void hud_free_side_markers() {
    for (Image& m : rank_marker) {
        if (m.texture_id != 0) tex_release(m.texture_id);
        m.texture_id = 0;
        if (m.pixels) plat_free_ptr(m.pixels);
    }
}

void hud_load_side_markers() {
    AllocTagScope tag(ALLOC_TAG_DEFAULT);
    hud_free_side_markers();
    Image scratch = {};
    if (hardware_3d_on) {
        Image& strip = rank_marker[0];
        img_load_image(marker_strip, &strip);
        img_load_image(marker_strip_alpha, &scratch);
        if (strip.pixels && scratch.pixels && scratch.width == strip.width && scratch.height == strip.height)
            strip.texture_id = tex_create_alpha(strip.pixels, scratch.pixels, strip.width, strip.height, 0);
        plat_free_ptr(strip.pixels);
        plat_free_ptr(scratch.pixels);
        return;
    }
    for (i32 i = 0; i < RANK_MARKERS; ++i) {
        Image& marker = rank_marker[i];
        img_load_image(marker_files[i][0], &marker);
        img_load_image(marker_files[i][1], &scratch);
        // The alpha twin is read at the marker's size, and the marker drawer
        // reads the plane after the pixels: a twin of another size leaves no
        // marker rather than one read past its end.
        if (marker.pixels && scratch.pixels && scratch.width == marker.width && scratch.height == marker.height)
            img_add_alpha_plane(&marker, &scratch);
        else
            plat_free_ptr(marker.pixels);
        plat_free_ptr(scratch.pixels);
    }
}
