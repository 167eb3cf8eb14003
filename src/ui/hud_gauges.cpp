// The gauges of the top bar (supply, air power), the countdown bars over
// units, the arrow toward a tracked unit off screen and the unit icon every
// panel draws.
#include <cstdio>
#include <cstdlib>

#include "ai/process_tests.h"
#include "host/clock.h"
#include "map/terrain.h"
#include "media/blit.h"
#include "media/font.h"
#include "media/shade.h"
#include "media/sound_fx.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "render3d/depth_image.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/type_codes.h"
#include "ui/hud_art.h"
#include "ui/hud_menu_bar.h"
#include "ui/hud_view_input.h"
#include "ui/package_table.h"
#include "ui/packages.h"
#include "ui/selection.h"

// Draws the top bar's gauges and other small HUD pictures into the draw target, mostly through
// copy_columns and the image blitters. The values here carry the animation from one call to the
// next, so the gauges move by a fixed step per drawn frame and not by elapsed time.
// hud_draw_gauges draws air power before supply, and that order counts: a power shortage sets the
// supply warning's counter back just before the supply gauge reads it. The bars, the edge arrow
// and the unit icon take their state from the object tables on each call.
i32 supply_shown = 0;
i32 low_supply_counter = 0;
// 1 after a low supply warning, 2 while power is short. The gauges set it but don't clear it.
i32 supply_warning_word = 0;
i32 air_needle = 0;
i32 air_spark_counter = 0;
i32 low_power_counter = 0;

namespace {

// Supply per icon. The factor 0.002f further down is one divided by this, so the two have to
// change together.
constexpr i32 SUPPLY_ICON_VALUE = 500;
constexpr i32 SUPPLY_LOW = 250;
constexpr i32 SUPPLY_WARNING_FRAMES = 1640;
constexpr i32 POWER_WARNING_FRAMES = 320;
constexpr i32 GAUGE_LEFT = 74;
constexpr i32 GAUGE_TOP = 4;

Image& picture(i32 slot) { return hud_art[slot]; }

// Columns c0 .. c0 + cols - 1 of the picture's first rows, copied straight
// into the draw target at (x, y), cut at its edges; keyed skips the pixels
// equal to the picture's first one. Asked for columns or rows the picture
// does not have, it copies only those it has. With mark_depth every copied
// pixel also gets HUD depth (inside the 2D depth target).
void copy_columns(const Image& image, i32 c0, i32 cols, i32 rows, i32 x, i32 y, bool keyed, bool mark_depth = false) {
    if (!image.pixels || !draw_target.image_pixels) return;
    if (c0 < 0) {
        // Skipped columns also move the target: c0 = -3 with 10 columns at x = 50 becomes 7
        // columns at x = 53, so the remaining ones land where they would have anyway.
        cols += c0;
        x -= c0;
        c0 = 0;
    }
    if (c0 + cols > image.width) cols = image.width - c0;
    if (rows > image.height) rows = image.height;
    // Taken from the top left of the whole picture, so a part copied from its middle uses the same
    // key.
    const u16 key = image.pixels[0];
    const i32 tw = draw_target.width, th = draw_target.height;
    for (i32 r = 0; r < rows; ++r) {
        const i32 ty = y + r;
        if (ty < 0 || ty >= th) continue;
        // Rows are taken as packed, with the picture's width as the stride, and the offset is
        // computed as size_t so that a large picture can't overflow it.
        const u16* src = image.pixels + static_cast<size_t>(r) * image.width + c0;
        u16* dst = draw_target.image_pixels + static_cast<size_t>(ty) * tw;
        // The pointer is to column 0 of the row, so it takes the same index as the pixels. When it
        // is null the row is drawn without depth.
        u16* depth = mark_depth ? r3d_2d_depth_at(0, ty) : nullptr;
        for (i32 c = 0; c < cols; ++c) {
            const i32 tx = x + c;
            if (tx < 0 || tx >= tw) continue;
            if (keyed && src[c] == key) continue;
            dst[tx] = src[c];
            if (depth) depth[tx] = DEPTH_2D_HUD;
        }
    }
}

// The strip pair (filled, empty) at (x, y), filled up to `fill` of its width.
void draw_strip(const Image& filled, const Image& empty, i32 fill, i32 x, i32 y, bool mark_depth) {
    const i32 bw = filled.width;
    // A negative fill (damage past the maximum, a record from a save) is an
    // empty bar, not a full one.
    if (fill < 0) fill = 0;
    // At least one empty column stays at the right: a strip 32 wide shows at most 31 filled. For a
    // width of 0 this gives -1, which is why the width test follows before anything is drawn.
    if (fill > bw - 1) fill = bw - 1;
    if (bw <= 0) return;
    copy_columns(filled, 0, fill, filled.height, x, y, false, mark_depth);
    copy_columns(empty, fill, bw - fill, filled.height, x + fill, y, false, mark_depth);
}

bool countdown_bar(i32 row, i32 x, i32 y, bool with_second_strip) {
    if (!obj_row_in_table(row)) return false;
    if (x < 0 || x >= draw_target.width - 20 || y < 0 || y >= draw_target.height - 16) return false;
    const ObjectRecord& o = object_table[row];
    const Image& filled = picture(HUD_ART_STATUS_1);
    const i32 bw = filled.width;
    // Health is that of the whole group. With a strip 32 wide, maximum 400, one unit of 100 lost
    // and 20 damage on the current one, 280 is left and the fill is 32 * 280 / 400 = 22.
    const i64 lost = static_cast<i64>(o.units_lost) * o.unit_health;
    i64 fill = 0;
    // Guards the division. With a maximum of 0 the other branch gives 0 or less for any damage,
    // which draws as an empty bar.
    if (o.max_health != 0)
        fill = static_cast<i64>(bw) * (o.max_health - lost - o.unit_damage) / o.max_health;
    else
        fill = -(static_cast<i64>(bw) * (o.unit_damage + lost));
    // Clamped while still 64 bits wide, so the cast to i32 below can't wrap a huge value into a
    // plausible fill.
    if (fill > bw) fill = bw;
    if (fill < -1) fill = -1;
    // The bar alone (over the world) stands in front of the models.
    draw_strip(filled, picture(HUD_ART_STATUS_1 + 1), static_cast<i32>(fill), x, y, !with_second_strip);
    if (!with_second_strip || row < static_object_count) return true;
    const i32 def = o.def;
    if (def < 0 || def >= resource_def_count) return true;
    const i32 type = resource_def_table[def].type;
    if (type != DEF_TYPE_LAND && type != DEF_TYPE_SEA && type != DEF_TYPE_AIR && type != DEF_TYPE_SPECOPS) return true;
    // The step counts in eighths of the strip: step 4 of a strip 32 wide fills 16. Steps of 8 and
    // more are cut by draw_strip.
    const i32 fill2 = static_cast<i32>((static_cast<i64>(o.countdown_step) * bw) >> 3);
    draw_strip(picture(HUD_ART_STATUS_1 + 4), picture(HUD_ART_STATUS_1 + 5), fill2, x, y + 12, false);
    return true;
}

}  // namespace

// --- Supply --------------------------------------------------------------------------------

void hud_draw_supply_gauge() {
    const i32 supply = side_supply_table[0];
    const i32 cap = side_supply_cap_table[0] > 0 ? side_supply_cap_table[0] : 0;
    const i32 n = cap / SUPPLY_ICON_VALUE;
    i32 s = supply < 0 ? 0 : supply > cap ? cap : supply;
    // Only whole icons count towards capacity: 2300 gives four icons, and supply above 2000
    // doesn't show in them. A capacity under 500 gives no icon and s = 0, which counts as low
    // whatever the supply is.
    if (s > n * SUPPLY_ICON_VALUE) s = n * SUPPLY_ICON_VALUE;
    if (s <= SUPPLY_LOW) {
        // The pause switch as the player left it this frame, not as the
        // simulation took it when the frame began.
        if (low_supply_counter % SUPPLY_WARNING_FRAMES == 0 && !pause_switch) {
            snd_play_centred(SFX_LOW_SUPPLY);
            ai_note_low_supply_warning();
            supply_warning_word = 1;
            // Moves the counter off 0, and the increment below makes it 2, so the next warning
            // waits until it reaches 1640. The counter isn't reset when supply recovers; a later
            // shortage goes on from where it stood.
            low_supply_counter = 1;
        }
        ++low_supply_counter;
    }
    // The shown value follows in steps of one icon per call, with a sound for each full step. From
    // 0 to 1200 it goes 500, 1000 and then 1200, the last step being cut short and silent.
    if (s > supply_shown) {
        supply_shown += SUPPLY_ICON_VALUE;
        if (supply_shown <= s)
            snd_play_centred(SFX_BUTTON_6);
        else
            supply_shown = s;
    } else if (s < supply_shown) {
        supply_shown -= SUPPLY_ICON_VALUE;
        if (supply_shown >= s)
            snd_play_centred(SFX_BUTTON);
        else
            supply_shown = s;
    }
    Image& full = picture(HUD_ART_SUPPLY_GAUGE);
    Image& empty = picture(HUD_ART_SUPPLY_GAUGE_RED);
    const i32 w = empty.width, fw = full.width;
    // However large the capacity, the icons end at the screen's edge.
    for (i32 i = 0; i < n && w > 0 && GAUGE_LEFT + i * w < draw_target.width; ++i)
        copy_columns(empty, 0, w, full.height, GAUGE_LEFT + i * w, GAUGE_TOP, true);
    img_set_text_shadow(1, 1, 1);
    img_select_font(0, 230, 230, 230);
    char text[32];
    // The text uses the real supply and not the value the icons are moving through, and may exceed
    // the capacity. A supply of 1000 reads 200.
    std::snprintf(text, sizeof text, " = %d", static_cast<i32>(static_cast<f32>(supply) * 0.002f * 100.0f));
    img_draw_text(text, GAUGE_LEFT + n * w + 2, 12);
    const i32 whole = supply_shown / SUPPLY_ICON_VALUE;
    for (i32 i = 0; i < whole && fw > 0 && GAUGE_LEFT + i * fw < draw_target.width; ++i)
        copy_columns(full, 0, fw, full.height, GAUGE_LEFT + i * fw, GAUGE_TOP, true);
    const i32 part = supply_shown % SUPPLY_ICON_VALUE;
    if (part != 0 && fw > 0) {
        // The remainder as a share of one icon: an icon 40 wide with 125 left over shows 10
        // columns. The minimum of 1 keeps a small remainder visible.
        i32 c = static_cast<i32>(static_cast<f32>(fw) * 0.002f * static_cast<f32>(part));
        if (c < 1) c = 1;
        copy_columns(full, 0, c, full.height, GAUGE_LEFT + whole * fw, GAUGE_TOP, true);
    }
    if (timing_overlay_on) {
        img_select_font(0, 240, 1, 1);
        img_set_text_shadow(1, 1, 1);
        std::snprintf(text, sizeof text, "F=%d, E=%d", side_supply_table[0], side_supply_table[1]);
        img_draw_text(text, 400, 80);
    }
}

// --- Air power -------------------------------------------------------------------------------

void hud_draw_air_gauge() {
    Image& gauge = picture(HUD_ART_AIR_GAUGE);
    Image& spark = picture(HUD_ART_AIR_GAUGE_RED);
    const i32 w = gauge.width, h = gauge.height;
    const i32 half = static_cast<i32>(static_cast<u32>(w) >> 1);
    const i32 centre = draw_target.width - half - 16;
    // A used power below 0 (a save can hold -1) counts as none used.
    const i32 used = side_power_used[0] > 0 ? side_power_used[0] : 0;
    // The added 1 keeps the division below valid when no power is used.
    const i64 u = static_cast<i64>(used) + 1;
    const i64 p = side_power_produced[0] < 0 ? 0 : side_power_produced[0] > u ? u : side_power_produced[0];
    // The needle's target in pixels from the centre. With a gauge 200 wide and 99 used, u is 100:
    // 50 produced gives 0, 25 gives -50, and 100 or more gives 100.
    const i32 d = static_cast<i32>(static_cast<f32>(p) / static_cast<f32>(u) * static_cast<f32>(w) - static_cast<f32>(half));
    // A shortage starts more than 5 pixels left of the centre. The counter is back at 0 after each
    // recovery, so a new shortage sounds at once and then every 320 calls; while paused it counts
    // on in silence.
    if (d < -5) {
        if (low_power_counter % POWER_WARNING_FRAMES == 0 && !simulation_paused) snd_play_centred(SFX_LOW_POWER);
        ++low_power_counter;
        supply_warning_word = 2;
        // Repeated on every call, so the supply counter can't reach its next warning while power
        // is short.
        low_supply_counter = 1;
    } else {
        low_power_counter = 0;
    }
    // Moves at most 2 pixels per call and stops exactly on the target, so the needle doesn't swing
    // around it.
    if (air_needle < d)
        air_needle = air_needle + 2 > d ? d : air_needle + 2;
    else if (air_needle > d)
        air_needle = air_needle - 2 < d ? d : air_needle - 2;
    const i32 n = air_needle;
    // Only the part between needle and centre is drawn: with half = 100 and n = -30, columns 70 to
    // 99. The 8 columns at the centre are drawn in any case, so a balanced gauge isn't blank.
    if (n < 0) copy_columns(gauge, half + n, -n, h, centre + n, 5, true);
    if (n > 0) copy_columns(gauge, half, n, h, centre, 5, true);
    copy_columns(gauge, half - 4, 8, h, centre - 4, 5, true);

    // The spark runs faster the further the needle stands out: n = 48 gives a step of 4. It rests
    // on half for one call at the end of its run and then starts again from 0.
    const i32 step = std::abs(n) / 16 + 1;
    air_spark_counter += step;
    if (air_spark_counter >= half + step)
        air_spark_counter = 0;
    else if (air_spark_counter >= half)
        air_spark_counter = half;
    const i32 c = air_spark_counter;
    const bool rising = n > 0 && c <= n, falling = n <= 0 && c <= -n;
    if (!rising && !falling) return;
    // True only on the first call after the counter was at 0, so the sound plays once per run.
    if (c == step) {
        if (rising)
            snd_play(SFX_POWER_UP, sound_effect_level / 2, 0);
        else
            snd_play(SFX_POWER_DOWN, 0, sound_effect_level / 2);
    }
    const i32 k = c / 36;
    // The spark grows by a quarter of its size every 36 pixels: at c = 72 it is half size. Below
    // 36 the size would be 0, and 2 is used so that there is something to draw.
    i32 sw = spark.width / 4 * k, sh = spark.height / 4 * k;
    if (sw < 1) sw = 2;
    if (sh < 1) sh = 2;
    // Stands after the counter and the sounds, so both keep running when the picture isn't loaded.
    if (!spark.pixels) return;
    if (rising)
        img_blit_scaled_shadow(&spark, centre + c - sw / 2, spark.height / 2 - sh / 2 + 5, sw, sh, c / 12 + 4);
    else
        img_blit_scaled_shadow(&spark, centre - sw / 2 - c, spark.height / 2 - sh / 2 + 6, sw, sh, c / 12 + 4);
}

void hud_draw_gauges(i32 draw) {
    hud_draw_air_gauge();
    hud_draw_supply_gauge();
    // The hover words hold row + 1 with 0 for none. With nothing hovered row becomes -1, which the
    // table check below rejects.
    const i32 hovered = hud_hovered_object ? hud_hovered_object : hovered_neutral ? hovered_neutral : hovered_target;
    const i32 row = hovered - 1;
    if (draw && obj_row_in_table(row) && object_table[row].selection <= 0)
        hud_draw_countdown_bar_depth(row, mouse_x - 16, mouse_y - 24);
}

// --- Countdown bars -------------------------------------------------------------------------

void hud_draw_countdown_bar(i32 row, i32 x, i32 y) { countdown_bar(row, x, y, true); }

// The 2D depth image keeps 3D models from drawing over 2D art; it is only
// filled while hardware 3D draws the models, so in software the bar is all.
void hud_draw_countdown_bar_depth(i32 row, i32 x, i32 y) {
    // Begin and end have to stay paired around the bar. countdown_bar leaves early by returning,
    // so the end is reached for a rejected row or position too.
    r3d_begin_2d_depth();
    countdown_bar(row, x, y, false);
    r3d_end_2d_depth();
}

// --- The arrow toward the tracked unit -------------------------------------------------------

void hud_draw_edge_arrow() {
    if (camera_follow_mode != CAMERA_FOLLOW && camera_follow_mode != CAMERA_LOCATE) return;
    i32 row = camera_followed_row;
    if (!obj_live_row(row)) return;
    // Up to the outermost carrier; a loop of carriers (a save can hold one)
    // ends after as many steps as the table has rows.
    for (i32 steps = 0; steps < OBJ_TABLE_ROWS; ++steps) {
        const i32 carrier = obj_linked_row(object_table[row].carrier);
        if (carrier < 0) break;
        row = carrier;
    }
    const ObjectRecord& o = object_table[row];
    // Tested on the outermost carrier, whose position also gives the direction below, so a carried
    // unit is pointed to by what carries it.
    if (o.screen_x >= 0 && o.screen_y >= 0 && o.screen_x <= view_width && o.screen_y <= view_height) return;
    const i32 ox = static_cast<i32>(placement_table[row].x), oy = static_cast<i32>(placement_table[row].y);
    const i32 sx = ox > camera_x ? 1 : ox < camera_x ? -1 : 0;
    const i32 sy = oy > camera_y ? 1 : oy < camera_y ? -1 : 0;
    // With neither direction set the index would be 4, the unused 0 in the middle of the table.
    if (sx == 0 && sy == 0) return;
    // Indexed by (sx + 1) * 3 + (sy + 1).
    constexpr i32 arrows[9] = {HUD_ART_ARROW_NW, HUD_ART_ARROW_W, HUD_ART_ARROW_SW, HUD_ART_ARROW_N, 0,
                               HUD_ART_ARROW_S,  HUD_ART_ARROW_NE, HUD_ART_ARROW_E, HUD_ART_ARROW_SE};
    // Right and up, sx = 1 and sy = -1, gives 2 * 3 + 0 = 6, the north-east arrow.
    Image& arrow = picture(arrows[(sx + 1) * 3 + sy + 1]);
    if (!arrow.pixels) return;
    const i32 w = arrow.width, h = arrow.height;
    // The middle of the area under the menu bar, not of the whole view: a view 600 high with a bar
    // of 40 gives 320.
    const i32 middle = (view_height - MENU_BAR_HEIGHT) / 2 + MENU_BAR_HEIGHT;
    const i32 x = sx < 0 ? 0 : sx > 0 ? view_width - w : view_width / 2 - w / 2;
    const i32 y = sy < 0 ? MENU_BAR_HEIGHT : sy > 0 ? view_height - h : middle;
    img_blit_keyed(&arrow, x, y);
}

// --- Unit icons -------------------------------------------------------------------------------

void hud_draw_unit_icon(i32 definition, i32 row, i32 x, i32 y, i32 w, i32 h) {
    i32 font = 0, r = 0, g = 0, b = 0;
    // Saved because the branch with the selection count changes the font; that branch puts it back
    // before it returns.
    img_get_font_state(&font, &r, &g, &b, nullptr);
    Image& question = picture(HUD_ART_COMMAND_ICON);
    const bool known_def = definition >= 0 && definition < resource_def_count;
    // Rows of static objects take their picture from the map's overlays and ignore the definition.
    // The overlay number is checked against both limits before it indexes the table.
    if (row >= 0 && row < static_object_count) {
        if (w < 1 || h < 1) return;
        const u32 overlay = placement_table[row].graphic;
        if (overlay > GFX_OVERLAY_MAX || static_cast<i32>(overlay) >= map_overlay_count || !map_overlay_table) return;
        const MapOverlay& m = map_overlay_table[overlay];
        if (!m.pixels) return;
        Image art{m.pixels, m.width, m.height, m.colour_key, 0, 0, 0};
        img_blit_scaled_keyed(&art, x, y, w, h);
        return;
    }
    // Negative rows select what the definition means: with -2 it is a package number, with -3 a
    // definition drawn at its own size, where w and h are ignored.
    if (row == -2 && definition > 0 && definition < package_count && package_table[definition].icon.image.pixels) {
        img_blit_scaled(&package_table[definition].icon.image, x, y, w, h);
        return;
    }
    if (row == -3 && definition > 0 && known_def && resource_def_table[definition].link_image[0].pixels) {
        img_blit(&resource_def_table[definition].link_image[0], x, y);
        return;
    }
    // Definition 0 stands for a selection of several units: the command icon with their number
    // under its right corner.
    if (definition == 0 && question.pixels) {
        img_blit_scaled(&question, x, y, w, h);
        char count[16];
        std::snprintf(count, sizeof count, "%2d", hud_multi_selection_count);
        img_select_font(10, 230, 230, 230);
        img_draw_text(count, x + w - 12, y + h + 2);
        img_select_font(font, r, g, b);
        return;
    }
    if (row >= 0 && obj_live_row(row)) {
        // A unit that belongs to a package group shows the package's icon in place of its own.
        // Package numbers below 3, or a package without a picture, fall through to the definition.
        const i32 package = group_package(object_table[row]);
        if (package >= 3 && package < package_count && package_table[package].icon.image.pixels) {
            img_blit_scaled(&package_table[package].icon.image, x, y, w, h);
            return;
        }
    }
    if (definition < 1 || !known_def) return;
    Image& main = resource_def_table[definition].link_image[0];
    if (!main.pixels) {
        // A definition without a picture of its own gets the command icon, so its place isn't left
        // empty.
        if (question.pixels) img_blit_scaled(&question, x, y, w, h);
    } else if (main.width == w && main.height == h) {
        img_blit(&main, x, y);
    } else {
        img_blit_scaled(&main, x, y, w, h);
    }
}
