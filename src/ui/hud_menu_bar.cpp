/*
 * Draws the fixed frame of the mission screen and runs the two parts that slide on it, the lower
 * side panel and the drop-down sheet. Each slide is a global offset stepped once per call. The art
 * has to be loaded before the layout, since picture heights enter its sums; hud_draw_menu_bar
 * loads it on demand, then lays out, draws and registers click rectangles. hud_auto_side_panel and
 * hud_toggle_side_panel pick a direction and give the first push from rest, while
 * hud_slide_side_panel does the moving. The remaining functions are small and independent of the
 * slides.
 */
#include "ui/hud_menu_bar.h"

#include <cmath>

#include "ai/weapon_reach.h"
#include "host/keys.h"
#include "map/passability.h"
#include "media/blit.h"
#include "media/font.h"
#include "media/sound_fx.h"
#include "net/chat.h"
#include "net/net_state.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/display.h"
#include "render3d/depth_image.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "ui/hot_rects.h"
#include "ui/selection.h"

i32 panel_x = 0;
i32 panel_y = 0;
i32 side_panel_button_y = 0;
i32 side_panel_offset = 0;
// Not applied while the offset is 0; the routines that start a slide put plus or minus
// SIDE_PANEL_STEP here first.
i32 side_panel_step = 1;
i32 side_panel_auto = 0;
i32 side_panel_auto_opening = 0;
i32 drop_down_offset = 0;
Image menu_bar_images[MENU_ART_COUNT];
i32 menu_bar_images_loaded = 0;
i32 attribute_panel_x = 0;
i32 attribute_panel_y = 0;

namespace {

// Indexed by MENU_ART_*, so the order must match that enum; the fifth item's highlight comes after
// the border in both.
const char* const menu_bar_files[MENU_ART_COUNT] = {
    "data\\tgas\\jmenu1.tga",  "data\\tgas\\jmenu1c.tga", "data\\tgas\\jmenu2d.tga", "data\\tgas\\jpopdwn.tga",
    "data\\tgas\\jmenuH2.tga", "data\\tgas\\jmenuH1.tga", "data\\tgas\\popdwn1.tga", "data\\tgas\\popdwn2.tga",
    "data\\tgas\\popdwn3.tga", "data\\tgas\\popdwn4.tga", "data\\tgas\\bordert.tga", "data\\tgas\\popdwn5.tga",
};

// The lower panels are laid out for an 800 x 600 screen from a corner left
// of the screen's edge, and keep to the lower left on larger ones.
constexpr i32 PANEL_ORIGIN_X = -156;
constexpr i32 PANEL_LAYOUT_HEIGHT = 600;
// The strip of the lower panel that keeps clicks off the view.
constexpr i32 PANEL_HOT_HEIGHT = 143;
constexpr i32 MENU_TOP = 28;  // the sheet hangs below the top border
constexpr i32 SHEET_STEP = 32;

Image& art(i32 k) { return menu_bar_images[k]; }

// One entry of the sheet: its rectangle in screen coordinates, valid only for the fully open
// sheet, the MENU_ITEM_* it yields and the art drawn under the mouse.
struct MenuItem {
    i32 x0, y0, x1, y1;
    i32 result;
    i32 highlight;
};
// In the order they are tested; the network game stops after the first two.
constexpr MenuItem menu_items[] = {
    {8, 35, 60, 49, MENU_ITEM_STAND_DOWN, MENU_ART_ITEM_1}, {8, 119, 60, 133, MENU_ITEM_EXIT, MENU_ART_ITEM_5},
    {8, 53, 60, 79, MENU_ITEM_SAVE_LOAD, MENU_ART_ITEM_2},  {8, 83, 60, 97, MENU_ITEM_SETTINGS, MENU_ART_ITEM_3},
    {8, 101, 60, 115, MENU_ITEM_HELP, MENU_ART_ITEM_4},
};
// Counts from the front of menu_items, so reordering that table changes what a network game
// offers: now stand down and exit.
constexpr i32 NETWORK_MENU_ITEMS = 2;

}  // namespace

void hud_load_menu_bar_images() {
    AllocTagScope tag(ALLOC_TAG_DEFAULT);
    // Loading again first releases the pictures held, so repeated calls do not pile up copies.
    hud_free_menu_bar_images();
    // The bar is laid out on every display-mode change, the menu screens'
    // too: a picture that is not there leaves its piece undrawn.
    for (i32 k = 0; k < MENU_ART_COUNT; ++k)
        if (img_image_exists(menu_bar_files[k])) img_load_image(menu_bar_files[k], &menu_bar_images[k]);
    menu_bar_images_loaded = 1;
    drop_down_offset = 0;
}

void hud_free_menu_bar_images() {
    for (Image& image : menu_bar_images)
        if (image.pixels) plat_free_ptr(image.pixels);
    menu_bar_images_loaded = 0;
}

void hud_lay_out_panels() {
    panel_x = PANEL_ORIGIN_X;
    // On a 600 high view the origin is 0 with the panel shown and 260 with it hidden; a 768 high
    // view adds 168 to both.
    panel_y = side_panel_offset + view_height - PANEL_LAYOUT_HEIGHT;
    // Seven pixels below the top of the bar as hud_draw_menu_bar places it, so the button rides
    // along with the sliding art.
    side_panel_button_y =
        side_panel_offset + view_height - art(MENU_ART_BAR).height - art(MENU_ART_PANEL_FRAME).height + 8;
}

void hud_reset_side_panel() {
    side_panel_offset = 0;
    side_panel_step = 1;
    side_panel_auto = 0;
    side_panel_auto_opening = 0;
    drop_down_offset = 0;
    hud_lay_out_panels();
}

i32 hud_draw_menu_bar(i32 draw) {
    // Freeing the art clears this flag, so the next call loads it again before any height is read.
    if (!menu_bar_images_loaded) hud_load_menu_bar_images();
    const Image& frame = art(MENU_ART_PANEL_FRAME);
    const Image& bar = art(MENU_ART_BAR);
    hud_lay_out_panels();
    // With draw 0 the layout and the click rectangles below are still brought up to date.
    if (draw) {
        const i32 w = draw_target.width;
        img_set_clip_rect(0, 0, w, draw_target.height);
        // With hardware 3D the frame art also stands in front of the models.
        const auto keyed = [](Image* image, i32 x, i32 y) {
            if (hardware_3d_on)
                r3d_blit_image_keyed(image, x, y);
            else
                img_blit_keyed_clipped(image, x, y);
        };
        keyed(&art(MENU_ART_CORNER), 0, 0);
        // A border picture without width would never get along the edge.
        const i32 step = art(MENU_ART_BORDER).width;
        if (step > 0 && art(MENU_ART_BORDER).pixels)
            for (i32 x = art(MENU_ART_CORNER).width; x < w; x += step) {
                if (hardware_3d_on)
                    r3d_blit_image(&art(MENU_ART_BORDER), x, 0);
                else
                    img_blit_clipped(&art(MENU_ART_BORDER), x, 0);
            }
        keyed(&art(MENU_ART_PANEL_FRAME), 0, side_panel_offset + view_height - frame.height);
        // The extra pixel lets the bar's last row overlap the first row of the panel frame,
        // leaving no gap.
        keyed(&art(MENU_ART_BAR), 0, side_panel_offset + view_height - bar.height - frame.height + 1);
    }
    ui_add_hot_rect(0, 0, 4, view_height);
    // Follows the slide: on a 600 high view it spans 457 to 600 when shown and 717 to 860, below
    // the view, when hidden.
    ui_add_hot_rect(0, view_height + side_panel_offset - PANEL_HOT_HEIGHT, panel_x + frame.width,
                    view_height + side_panel_offset);
    return 0;
}

void hud_register_menu_bar_hot_rects() {
    const i32 sheet_w = art(MENU_ART_SHEET).width;
    ui_add_hot_rect(0, side_panel_button_y, 16, side_panel_button_y + 16);
    ui_add_hot_rect(0, 0, sheet_w, MENU_TOP);
    // Covers what is left of a closing sheet: an offset of 96 gives y 28 to 124. While the sheet
    // opens the offset is negative and hud_run_drop_down_menu registers the visible part itself.
    ui_add_hot_rect(0, MENU_TOP, sheet_w, drop_down_offset + MENU_TOP);
}

i32 hud_run_drop_down_menu(i32 draw) {
    Image& sheet = art(MENU_ART_SHEET);
    if (draw && plat_mouse_in_rect(0, 2, 56, 26)) img_blit(&art(MENU_ART_BUTTON_HOVER), 8, 8);
    if (plat_mouse_clicked_in_rect(8, 2, 64, 26, MOUSE_LEFT)) {
        // Starts the sheet wholly above MENU_TOP. A sheet without height gives 0, which counts as
        // closed, so nothing opens.
        drop_down_offset = -sheet.height;
        snd_play_centred(SFX_MENU_DOWN);
    }
    if (drop_down_offset == 0) return MENU_ITEM_NONE;
    if (draw) img_blit(&art(MENU_ART_BUTTON_OPEN), 8, 8);
    // Cuts the sheet off at the top border so that it seems to come out from under it. The clip is
    // not put back here.
    img_set_clip_rect(0, MENU_TOP, draw_target.width, draw_target.height - MENU_TOP);
    if (drop_down_offset > 0) {
        drop_down_offset -= SHEET_STEP;
        if (drop_down_offset <= 0) drop_down_offset = 0;
        if (draw) img_blit_keyed_clipped(&sheet, 0, drop_down_offset - sheet.height + MENU_TOP);
        return MENU_ITEM_NONE;
    }
    if (drop_down_offset < -1) {
        // Stops at -1 rather than 0, because 0 means closed. A sheet 200 high goes -200, -168, and
        // so on to -8, then -1.
        drop_down_offset += SHEET_STEP;
        if (drop_down_offset > -1) drop_down_offset = -1;
    }
    if (draw) img_blit_keyed_clipped(&sheet, 0, drop_down_offset + MENU_TOP);
    const i32 bottom = drop_down_offset + sheet.height + MENU_TOP;
    ui_add_hot_rect(0, drop_down_offset + MENU_TOP, sheet.width, bottom);
    if (!plat_mouse_in_rect(0, 0, sheet.width, bottom)) {
        // The closing branch draws at offset minus height, so adding the height keeps the sheet
        // where it stands: -1 becomes 199 for a height of 200, and the next call moves it up.
        drop_down_offset += sheet.height;  // closes from where it is
        return MENU_ITEM_NONE;
    }
    // The item rectangles do not move with the sheet, so they count only once it is fully open.
    if (drop_down_offset != -1) return MENU_ITEM_NONE;
    i32 result = MENU_ITEM_NONE;
    i32 tested = 0;
    for (const MenuItem& item : menu_items) {
        // Returns result, not MENU_ITEM_NONE, so a click on one of the first two items still gets
        // through in a network game.
        if (tested++ == NETWORK_MENU_ITEMS && net_state != NET_STATE_OFF) return result;
        if (plat_mouse_clicked_in_rect(item.x0, item.y0, item.x1, item.y1, MOUSE_LEFT)) {
            result = item.result;
            if (result == MENU_ITEM_HELP) return result;
        } else if (draw && plat_mouse_in_rect(item.x0, item.y0, item.x1, item.y1)) {
            img_blit_keyed_clipped(&art(item.highlight), item.x0, item.y0);
        }
    }
    return result;
}

// --- The side panel ----------------------------------------------------------------------

i32 hud_auto_side_panel() {
    // Cleared on each call, so the flag describes this call alone.
    side_panel_auto_opening = 0;
    if (!side_panel_auto) return 0;
    const i32 row = hud_selected_unit;
    if (row != -1 && obj_live_row(row)) {
        const i32 def = object_table[row].def;
        const ResourceDef* d = def >= 0 && def < resource_def_count ? &resource_def_table[def] : nullptr;
        if (d && (d->primary_command == CMD_BUILDER || d->building_list >= 0)) {
            side_panel_step = -SIDE_PANEL_STEP;
            // Sounds only when the panel is hidden or within one step of it, at offset 228 or
            // more, not all the way in.
            if (side_panel_offset >= SIDE_PANEL_HIDDEN - SIDE_PANEL_STEP) snd_play_centred(SFX_CONTROL_DOWN);
            side_panel_auto_opening = 1;
            return 1;
        }
    }
    side_panel_step = SIDE_PANEL_STEP;
    // hud_slide_side_panel ignores offset 0, so a panel at rest needs this first push to start
    // moving out.
    if (side_panel_offset <= 0) {
        snd_play_centred(SFX_CONTROL_UP);
        side_panel_offset = SIDE_PANEL_STEP;
    }
    return 0;
}

// Brings a hidden or departing panel in and stops following the selection, so that it stays.
// Otherwise it sends the panel out and turns following on, so a selected builder can bring it
// back.
void hud_toggle_side_panel() {
    if (side_panel_offset > 0) {
        if (side_panel_step > 0) {
            snd_play_centred(SFX_CONTROL_DOWN);
            side_panel_step = -SIDE_PANEL_STEP;
            side_panel_auto = 0;
        } else if (side_panel_step < 0) {
            side_panel_auto = 1;
            side_panel_step = SIDE_PANEL_STEP;
        }
        return;
    }
    snd_play_centred(SFX_CONTROL_UP);
    side_panel_auto = 1;
    side_panel_step = SIDE_PANEL_STEP;
    side_panel_offset = SIDE_PANEL_STEP;
}

// Clamps both ends, as 260 is no multiple of 32: going out, 256 becomes 260 instead of 288; coming
// in, 4 becomes 0 instead of -28, which ends the slide.
void hud_slide_side_panel() {
    if (side_panel_offset == 0) return;
    side_panel_offset += side_panel_step;
    if (side_panel_offset < 0) side_panel_offset = 0;
    if (side_panel_offset > SIDE_PANEL_HIDDEN) side_panel_offset = SIDE_PANEL_HIDDEN;
}

// --- Small tests --------------------------------------------------------------------------

i32 hud_object_off_screen(i32 row) {
    if (!obj_row_in_table(row)) return 1;
    const ObjectRecord& o = object_table[row];
    return o.screen_x < 0 || o.screen_y < MENU_BAR_HEIGHT || o.screen_x > view_width || o.screen_y > view_height;
}

void hud_cap_selection_on_release() {
    if (hud_multi_selection_count == 0) return;
    // The whole screen, whatever its size.
    const i32 x1 = draw_target.width > 0 ? draw_target.width : view_width;
    const i32 y1 = draw_target.height > 0 ? draw_target.height : view_height;
    if (!plat_mouse_clicked_in_rect(0, 0, x1, y1, MOUSE_LEFT | MOUSE_RIGHT)) return;
    hud_cap_selection();
}

i32 hud_moving_unit_speed_factor(i32 row) {
    if (!obj_row_in_table(row)) return 0;
    const ObjectRecord& o = object_table[row];
    if (o.vel_x == 0.0f && o.vel_y == 0.0f) return 0;
    // Truncated, so a speed of 5 gives 2 and a speed of 7 gives 3.
    return static_cast<i32>(o.speed * 0.33333334f + 1.0f);
}

i32 hud_key_down_without_ctrl(i32 key) {
    if (plat_key_down(VK_CONTROL) || net_chat_open) return 0;
    // The result is 0x8000 or 0, not 1, so test it for nonzero.
    return plat_key_down(key) & 0x8000;
}

i32 hud_has_multi_selection() { return hud_multi_selection_count > 0; }

i32 hud_point_unreachable(i32 row, i32 x, i32 y) {
    if (!obj_row_in_table(row)) return 1;
    i32 fx = 0, fy = 0;
    if (!ai_find_free_water_near(x, y, &fx, &fy)) return 1;
    const PlacementRecord& p = placement_table[row];
    const f64 dx = static_cast<f64>(fx) - p.x, dy = static_cast<f64>(fy) - p.y;
    // Measured to the water point found, not to the point asked for, and truncated: offsets of 100
    // and 80 give 128.06, which still passes.
    if (static_cast<i32>(std::sqrt(dx * dx + dy * dy)) > 128) return 1;
    // The last condition is on the unit's own position: only when path_tile_blocked_at holds there
    // does the point count as reachable.
    if (path_tile_blocked_at(static_cast<i32>(p.x), static_cast<i32>(p.y))) return 0;
    return 1;
}

void hud_draw_panel_text(const char* text, i32 dx, i32 dy) {
    img_draw_text(text, attribute_panel_x + dx, attribute_panel_y + dy);
}
