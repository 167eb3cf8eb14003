/*
 * Turns one entry of the light table into a filter picture on the screen, sized and coloured by
 * the level and colour that the lights' update stored for this frame. The public call narrows the
 * clip rectangle around the drawing and puts it back. The helper projects the light, claims a
 * place in the glow grid and picks the hardware or the software path.
 */
#include "render3d/light_glow.h"

#include "map/res_reader.h"
#include "map/terrain_draw.h"
#include "media/draw_target.h"
#include "media/shade.h"
#include "platform/display.h"
#include "render3d/batch.h"
#include "render3d/shadow_params.h"
#include "sim/mission_state.h"
#include "ui/hud_clocks.h"

namespace {

// Glows this far off the target are not drawn.
constexpr i32 GLOW_MARGIN = 100;

struct SavedClip {
    i32 left, top, right, bottom;
};

void draw_glow(i32 slot, f32 scale) {
    if (slot < 1 || slot >= LIGHT_SLOTS) return;
    const i32* s = light_table[slot];
    if (s[LIGHT_WORD_KIND] <= 0) return;
    const i32 height = s[LIGHT_WORD_HEIGHT];
    r3d_set_shadow_params(height, camera_zoom, 0);
    const TerrainViewOrigin& o = terrain_view_origin;
    i32 sx = o.screen_x + static_cast<i32>(static_cast<f32>(s[LIGHT_WORD_X] - o.world_x) * camera_zoom);
    i32 sy = o.screen_y + static_cast<i32>(static_cast<f32>(s[LIGHT_WORD_Y] - o.world_y) * camera_zoom);
    // The place is claimed at the ground point, before the lift for height. It is not given back
    // if the margin test below then drops the glow.
    if (!r3d_light_grid_take(sx, sy)) return;
    if (height > 0) sy -= altitude_lift;
    // With view_zoom 1 and scale 1, a level of 40 gives h = 40, and on the ground w = 40 + 10 =
    // 50.
    const i32 size = static_cast<i32>(static_cast<f32>(s[LIGHT_WORD_CUR_LEVEL]) * view_zoom);
    const i32 h = static_cast<i32>(static_cast<f32>(size) * scale);
    // On the ground a glow spreads wider than it is deep.
    const i32 w = height > 0 ? h : static_cast<i32>(static_cast<f32>(size + (size >> 2)) * scale);
    if (sx < -GLOW_MARGIN || sx >= draw_target.width + GLOW_MARGIN || sy < -GLOW_MARGIN ||
        sy >= draw_target.height + GLOW_MARGIN)
        return;
    const i32 x = sx - (w >> 1), y = sy - (h >> 1);
    const i32 r = s[LIGHT_WORD_CUR_RED], g = s[LIGHT_WORD_CUR_GREEN], b = s[LIGHT_WORD_CUR_BLUE];
    if (hardware_3d_on) {
        const i32 texture = hud_light_filter_night.texture_id;
        if (texture > 0) r3d_emit_glow_quad(texture, x, y, w, h, r, g, b);
        return;
    }
    Image* filter = night_mission ? &hud_light_filter_night : &hud_light_filter_day;
    if (filter->pixels) img_blit_scaled_wide(filter, x, y, w, h, r, g, b);
}

}  // namespace

void r3d_draw_light_glow(i32 slot, f32 scale) {
    if (r3d_light_grid_columns() == 0 || !dynamic_lights_on) return;
    // draw_glow has several early returns. Saving and restoring out here gives the caller its clip
    // back whichever one is taken.
    const SavedClip saved{draw_target.clip_left, draw_target.clip_top, draw_target.clip_right, draw_target.clip_bottom};
    img_set_clip_rect(hud_offset_x, hud_offset_y, menu_area_width, menu_area_height - MENU_BAR_HEIGHT);
    draw_glow(slot, scale);
    draw_target.clip_left = saved.left;
    draw_target.clip_top = saved.top;
    draw_target.clip_right = saved.right;
    draw_target.clip_bottom = saved.bottom;
}
