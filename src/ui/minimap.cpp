/*
 * Draws the mini-map window, its camera outline and the HUD buttons around it, and turns mouse
 * input there into camera moves, zoom changes and orders. The terrain picture is rendered once
 * into minimap_image and reused until that buffer is freed; units, fog and the outline are drawn
 * over it afresh. hud_draw_minimap handles input first, where a slider or wheel change, a camera
 * move, an order and a window drag are tried in that order and the first to act shuts out the
 * rest, and it draws only for a positive mode. Window position, slider value and the pending
 * attack request are globals kept between calls.
 */
#include "ui/minimap.h"

#include <algorithm>

#include "ai/orders.h"
#include "map/fog.h"
#include "map/terrain.h"
#include "map/terrain_draw.h"
#include "media/blit.h"
#include "media/draw_target.h"
#include "media/sound_fx.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "render3d/depth_image.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/order_codes.h"
#include "sim/resource_defs.h"
#include "sim/type_codes.h"
#include "ui/group_orders.h"
#include "ui/hot_rects.h"
#include "ui/hud_art.h"
#include "ui/hud_menu_bar.h"
#include "ui/hud_panels.h"
#include "ui/hud_view_input.h"
#include "ui/minimap_dots.h"
#include "ui/selection.h"
#include "ui/static_objects.h"
#include "host/keys.h"

// Knob position in pixels from the slider's left end; the maximum stands for zoom 1.
i32 hud_zoom_slider = HUD_ZOOM_SLIDER_MAX;
i32 minimap_x = 10;
// -1 means not placed yet: hud_draw_minimap then puts the window 8 pixels above the bottom of the
// view.
i32 minimap_y = -1;
i32 minimap_shown = 1;
// One-shot request: the next hud_draw_minimap moves the window to its standard place for the
// screen width and clears this.
i32 minimap_reposition = 0;
i32 minimap_mouse_over = 0;
// An attack asked for with nothing selected. It waits until a land, sea or air unit or a group is
// selected; hud_draw_minimap_toggle then opens the attack command and clears it.
i32 sticky_attack_request = 0;
// Null pixels mean the picture has yet to be rendered, which hud_draw_minimap does on its next
// call.
Image minimap_image = {};

namespace {

// World units along one side of a map cell.
constexpr i32 CELL_UNITS = 320;
constexpr u16 OUTLINE_COLOUR = 0x7000;
constexpr i32 ATTACK_COMMAND_MODE = 20;
constexpr i32 PATROL_COMMAND_MODE = 4;
constexpr i32 MOVE_COMMAND_MODE = 5;
constexpr i32 HANDLE = 8;  // the handle's square above the window's corner

Image handle_image = {};
i32 dragging = 0;
// Pointer position at the last drag step; the window moves by the difference, so a second call
// with the pointer unmoved shifts nothing.
i32 drag_last_x = 0, drag_last_y = 0;

// The first three are looks of a button; BUTTON_BLEND holds the weights draw_button applies to
// whichever look is shown. The values also index button_files, so the two must keep the same
// order.
enum : i32 { BUTTON_PLAIN = 0, BUTTON_OVER = 1, BUTTON_ON = 2, BUTTON_BLEND = 3, BUTTON_RECORDS = 16 };
ImageRecord buttons[BUTTON_RECORDS];
i32 buttons_loaded = 0;
const char* const button_files[] = {"data\\tgas\\but1.tga", "data\\tgas\\buts3.tga", "data\\tgas\\buts1.tga",
                                    "data\\tgas\\buts2.tga"};

bool alt_held() { return plat_key_down(VK_MENU) != 0; }

void draw_button(i32 which, i32 x, i32 y) {
    Image& image = buttons[which].image;
    const Image& blend = buttons[BUTTON_BLEND].image;
    if (!image.pixels) return;
    // The blend image weighs the button's pixels; one of another size would be read past its end.
    const bool fits = blend.pixels && blend.width == image.width && blend.height >= image.height;
    img_blit_translucent(&image, fits ? blend.pixels : nullptr, x, y);
}

// The window stays 12 pixels inside the screen.
void clamp_window(i32 mw, i32 mh) {
    const i32 w = draw_target.width, h = draw_target.height;
    // On each axis the far edge is tested last, so it wins when the screen is too small for both
    // margins. On a screen 800 wide, a window 128 wide stops at x = 660.
    if (minimap_x < 12) minimap_x = 12;
    if (minimap_x + mw + 12 >= w) minimap_x = w - mw - 12;
    if (minimap_y < 12) minimap_y = 12;
    if (minimap_y + mh + 12 >= h) minimap_y = h - mh - 12;
}

// Renders the whole map at scale l into minimap_image by pointing the draw target at its pixels
// and running the normal terrain drawing. Dynamic things are left out, since the picture is kept
// and reused.
void render_map(f32 l, i32 mw, i32 mh) {
    {
        // Both outlive the mission's blocks, which the shell frees in bulk
        // between missions: the handle is freed here the next time, by its
        // owner, and a block freed twice would take whatever lives there now.
        AllocTagScope tag(ALLOC_TAG_DEFAULT);
        if (handle_image.pixels) plat_free_ptr(handle_image.pixels);
        if (img_image_exists("data\\tgas\\handle.tga")) img_load_image("data\\tgas\\handle.tga", &handle_image);
        // Room for the full square at two bytes a pixel, whatever the map's shape; width and
        // height below describe only the part in use.
        minimap_image.pixels = static_cast<u16*>(plat_alloc(MINIMAP_SIZE * MINIMAP_SIZE * 2));
    }
    minimap_image.width = mw;
    minimap_image.height = mh;
    minimap_image.colour_key = 0;
    // Fog, terrain cache and water are switched off for this one drawing and put back afterwards.
    // Fog in particular must stay out of the kept picture, because hud_draw_minimap lays the
    // current fog over it each time.
    const i32 saved_fog = fog_mode, saved_cache = terrain_cache_enabled, saved_water = water_effect_enabled;
    fog_mode = FOG_MODE_OFF;
    terrain_cache_enabled = 0;
    water_effect_enabled = 0;
    img_push_target();
    draw_target.image_pixels = draw_target.text_pixels = minimap_image.pixels;
    draw_target.width = mw;
    draw_target.height = mh;
    img_set_clip_rect(0, 0, mw, mh);
    map_draw_terrain_zoomed(0, 0, 0, 0, mw, mh, l);
    view_draw_minimap_static_objects(0, 0, mw, mh, 0, 0, l);
    img_pop_target();
    // Must follow the pop: the clip rectangle is still the small picture's, and draw_target has
    // its screen size again only now.
    img_set_clip_rect(0, 0, draw_target.width, draw_target.height);
    terrain_cache_enabled = saved_cache;
    water_effect_enabled = saved_water;
    fog_mode = saved_fog;
    dragging = 0;
}

// A left click on the map is the location of the open command (a move when
// none is open): the panel that owns the command gives it at that point, as
// it would for a click in the view.
void order_at(i32 wx, i32 wy) {
    if (hud_command_mode == 0) hud_command_mode = MOVE_COMMAND_MODE;
    // The panel reads the point from these words during the call below. The flag is dropped right
    // after it, so that the click is not taken as a location a second time.
    location_chosen = 1;
    chosen_x = wx;
    chosen_y = wy;
    if (hud_multi_selection_count)
        hud_draw_task_force_panel(0);
    else
        hud_draw_selected_unit_panel(0);
    location_chosen = 0;
}

// The camera's outline in the window, cut to the window and the screen.
void draw_outline(i32 x, i32 y, f32 l, f32 zoom, i32 cam_x, i32 cam_y) {
    // Zoom is a divisor below.
    if (zoom <= 0.0f) return;
    // The visible world shrinks as zoom grows: with a view 800 wide and l = 0.01 the outline is
    // about 8 pixels wide at zoom 1 and about 16 at zoom 0.5.
    i32 cw = static_cast<i32>(static_cast<f32>(view_width) / zoom * l);
    i32 ch = static_cast<i32>(static_cast<f32>(view_height - MENU_BAR_HEIGHT) / zoom * l);
    i32 left = x + static_cast<i32>(static_cast<f32>(cam_x) * l) - (cw >> 1);
    i32 top = y + static_cast<i32>(static_cast<f32>(cam_y) * l) - (ch >> 1);
    // Trims a span to low..high. A start of 5 with extent 20 and low 10 becomes start 10, extent
    // 15. A span wholly outside ends with an extent below 1, which the test after the cuts
    // rejects.
    const auto cut = [](i32* start, i32* extent, i32 low, i32 high) {
        if (*start <= low) {
            *extent -= low - *start;
            *start = low;
        }
        if (*start + *extent >= high) *extent = high - *start;
    };
    cut(&left, &cw, x, x + MINIMAP_SIZE);
    cut(&top, &ch, y, y + MINIMAP_SIZE);
    cut(&left, &cw, 0, draw_target.width);
    cut(&top, &ch, 0, draw_target.height);
    if (ch < 1 || cw < 1 || !draw_target.image_pixels) return;
    // These writes go straight to the pixels and ignore the clip rectangle, so the cuts above are
    // what keeps them inside the buffer.
    u16* px = draw_target.image_pixels;
    const i32 pitch = draw_target.width;
    for (i32 i = 0; i < cw; ++i) {
        px[static_cast<size_t>(top) * pitch + left + i] = OUTLINE_COLOUR;
        px[static_cast<size_t>(top + ch - 1) * pitch + left + i] = OUTLINE_COLOUR;
    }
    for (i32 j = 0; j < ch; ++j) {
        px[static_cast<size_t>(top + j) * pitch + left] = OUTLINE_COLOUR;
        px[static_cast<size_t>(top + j) * pitch + left + cw - 1] = OUTLINE_COLOUR;
    }
}

}  // namespace

// Rounds down to a multiple of 1/32: 0.81 becomes 25 / 32 = 0.78125.
void hud_snap_zoom_to_32nds(f32* zoom) {
    // Truncation toward zero: a zoom is never negative.
    *zoom = static_cast<f32>(static_cast<i32>(*zoom * 32.0f)) * 0.03125f;
}

void hud_reset_zoom_slider(f32* zoom) {
    *zoom = 1.0f;
    hud_zoom_slider = HUD_ZOOM_SLIDER_MAX;
}

// Fits the longer side of the map to MINIMAP_SIZE. Returns 0 and leaves the outputs untouched when
// the map has no cells, so callers must test the result first.
i32 hud_minimap_scale(f32* scale, i32* width, i32* height) {
    const i64 w = static_cast<i64>(map_width_cells) * CELL_UNITS, h = static_cast<i64>(map_height_cells) * CELL_UNITS;
    if (w <= 0 || h <= 0) return 0;
    const f32 l = static_cast<f32>(MINIMAP_SIZE) / static_cast<f32>(std::max(w, h));
    // The float scale is multiplied out in double: 40 x 20 cells give a
    // 127 x 63 picture, where single precision would round up to 128.
    *scale = l;
    *width = static_cast<i32>(static_cast<f64>(w) * static_cast<f64>(l));
    *height = static_cast<i32>(static_cast<f64>(h) * static_cast<f64>(l));
    return 1;
}

void hud_set_minimap_position(i32 x, i32 y) {
    minimap_x = x;
    minimap_y = y;
}

i32 hud_minimap_being_dragged() { return dragging; }

void hud_draw_minimap(i32 mode, f32* zoom_target, i32* camera_x_out, i32* camera_y_out, f32* zoom_step) {
    f32 l = 0.0f;
    i32 mw = 0, mh = 0;
    // A map without cells has nothing to show.
    if (!hud_minimap_scale(&l, &mw, &mh)) return;
    const i32 W = draw_target.width, H = draw_target.height;
    // Also catches a window left hanging below the view, for instance after the view became
    // shorter.
    if (minimap_y == -1 || view_height < mh + minimap_y) minimap_y = view_height - mh - 8;
    if (minimap_reposition) {
        if (W >= 800)
            hud_set_minimap_position(788 - mw, H - mh - 24);
        else
            hud_set_minimap_position(34, H - mh - 176);
        minimap_reposition = 0;
    }
    // Rendered on demand. Later changes to terrain or static objects do not show until
    // hud_free_minimap_buffers drops the picture.
    if (!minimap_image.pixels) {
        render_map(l, mw, mh);
        clamp_window(mw, mh);
    }
    // References to the globals, so the drag below moves the window itself and the drawing uses
    // the new place in the same call.
    i32& x = minimap_x;
    i32& y = minimap_y;
    if (minimap_shown) ui_add_hot_rect(x, y, x + mw, y + mh);
    if (plat_mouse_in_rect(x, y, x + mw, y + mh)) minimap_mouse_over = 1;

    // Set once an input has taken this call; the later input steps are then skipped.
    bool to_drawing = false;
    if (!drag_active) {
        if (plat_mouse_held_in_rect(panel_x + 346, panel_y + 469, panel_x + 408, panel_y + 481, MOUSE_LEFT)) {
            hud_zoom_slider = mouse_x - panel_x - 346;
            to_drawing = true;
        } else if (mouse_wheel_delta != 0 && !map_editor_active && !mission_editor_active) {
            // The division comes first and is whole: a delta of 120 moves the knob 5, 240 moves it
            // 10, and anything under 120 moves it nothing.
            hud_zoom_slider = mouse_wheel_delta / 120 * 5 + hud_zoom_slider;
            to_drawing = true;
        }
        if (to_drawing) {
            if (hud_zoom_slider <= 0) hud_zoom_slider = 0;
            if (hud_zoom_slider > HUD_ZOOM_SLIDER_MAX - 1) hud_zoom_slider = HUD_ZOOM_SLIDER_MAX;
        }
    }
    const i32 wx1 = x + MINIMAP_SIZE, wy1 = y + MINIMAP_SIZE;
    // Clicks count on the map's picture only: the rest of the square shows nothing.
    const bool on_map = plat_mouse_in_rect(x, y, x + mw - 1, y + mh - 1) != 0;
    // Inverse of the drawing scale: on a map 40 cells wide (l = 0.01), pixel 64 of the window
    // gives world x 6400.
    const auto world_point = [&](i32* wx, i32* wy) {
        *wx = static_cast<i32>(static_cast<f64>(mouse_x - x) / static_cast<f64>(l));
        *wy = static_cast<i32>(static_cast<f64>(mouse_y - y) / static_cast<f64>(l));
    };
    if (!to_drawing && minimap_shown && !drag_active) {
        // Held, not clicked, so the camera follows the pointer across the map. Alt is left out
        // because Alt with the right button drags the window, and a drag under way must not move
        // the camera as well. The empty part of the square still takes the input without effect.
        if (plat_mouse_held_in_rect(x, y, wx1, wy1, MOUSE_RIGHT) && !alt_held() && !dragging) {
            if (on_map) {
                camera_follow_mode = CAMERA_FREE;
                i32 wx = 0, wy = 0;
                world_point(&wx, &wy);
                if (camera_x_out) *camera_x_out = wx;
                if (camera_y_out) *camera_y_out = wy;
            }
            dragging = 0;
            to_drawing = true;
        }
    }
    if (!to_drawing && minimap_shown) {
        const bool left_click = plat_mouse_clicked_in_rect(x, y, wx1, wy1, MOUSE_LEFT) != 0;
        const bool has_selection = hud_selected_unit != -1 || hud_multi_selection_count != 0;
        // Only the -1 pass gives orders, and only when a command is open or something is selected
        // to receive a move.
        if (mode == -1 && !map_editor_active && !drag_active && left_click && (hud_command_mode != 0 || has_selection)) {
            if (on_map) {
                i32 wx = 0, wy = 0;
                world_point(&wx, &wy);
                order_at(wx, wy);
                // A patrol stays open after the click, so the next click on the map goes to the
                // same command.
                if (hud_command_mode != PATROL_COMMAND_MODE) hud_command_mode = 0;
                snd_play_centred(SFX_CONTROL_BUTTON);
            }
            dragging = 0;
            to_drawing = true;
        }
    }
    if (!to_drawing && minimap_shown) {
        // The drag is tested against the whole screen, whatever its size.
        if (mouse_buttons_held & MOUSE_RIGHT && plat_mouse_in_rect(0, 0, W, H)) {
            if (!dragging && mode == -1) {
                const bool alt = alt_held();
                // With Alt the window can be grabbed anywhere in its square; without it only by
                // the handle, as a plain right press inside moves the camera.
                if ((alt && plat_mouse_clicked_in_rect(x, y, wx1, wy1, MOUSE_RIGHT)) ||
                    (!alt && plat_mouse_clicked_in_rect(x - HANDLE, y - HANDLE, x, y, MOUSE_RIGHT))) {
                    dragging = 1;
                    drag_last_x = mouse_x;
                    drag_last_y = mouse_y;
                    to_drawing = true;
                }
            }
            if (!to_drawing && dragging) {
                x += mouse_x - drag_last_x;
                y += mouse_y - drag_last_y;
                clamp_window(mw, mh);
                drag_last_x = mouse_x;
                drag_last_y = mouse_y;
            }
        } else {
            // Releasing the button, or leaving the screen, ends the drag.
            dragging = 0;
        }
    }

    // Zero and negative modes handle input only.
    if (mode <= 0) return;
    if (zoom_step) *zoom_step = 0.05f;
    // Below 54 each slider pixel takes 0.0095 off the zoom; from 54 up it is exactly 1. The
    // overview camera is left with its own zoom.
    if (zoom_target && camera_follow_mode != CAMERA_OVERVIEW) {
        *zoom_target = hud_zoom_slider < 54 ? 1.0f - static_cast<f32>(HUD_ZOOM_SLIDER_MAX - hud_zoom_slider) * 0.0095f
                                           : 1.0f;
        hud_snap_zoom_to_32nds(zoom_target);
    }
    Image& knob = hud_art[HUD_ART_NAV_SLIDER];
    if (knob.pixels) img_blit_keyed(&knob, panel_x + 346 + hud_zoom_slider - knob.width / 2, panel_y + 461);
    if (!minimap_shown) return;
    img_set_clip_rect(x, y, MINIMAP_SIZE, MINIMAP_SIZE);
    // The window's art stands in front of the models (with hardware 3D).
    r3d_draw_border(x, y, mw, mh);
    if (handle_image.pixels && plat_mouse_in_rect(x - HANDLE, y - HANDLE, x, y)) {
        r3d_blit_image_keyed(&handle_image, x - 10, y - 9);
        ui_add_hot_rect(x - HANDLE, y - HANDLE, x, y);
    }
    r3d_blit_image(&minimap_image, x, y);
    // Units go over the kept picture and fog over the units; the outline comes last so that
    // nothing hides it.
    view_draw_minimap_units(x, y, mw, mh, 0, 0, l);
    if (fog_mode != FOG_MODE_OFF) fog_draw(x, y, mw, mh, l, FOG_DRAW_MINIMAP);
    img_set_clip_rect(0, 0, W, H);
    // Null pointers fall back to the live camera, so the outline can be drawn without a target to
    // write to.
    draw_outline(x, y, l, zoom_target ? *zoom_target : camera_zoom, camera_x_out ? *camera_x_out : camera_x,
                 camera_y_out ? *camera_y_out : camera_y);
}

void hud_load_minimap_button_images() {
    AllocTagScope tag(ALLOC_TAG_DEFAULT);
    // Drops any earlier set first, so that loading again does not leak it.
    hud_free_minimap_button_images();
    for (i32 i = 0; i < 4; ++i) img_load_image(button_files[i], &buttons[i].image);
    buttons_loaded = 1;
}

void hud_free_minimap_button_images() {
    for (ImageRecord& r : buttons)
        if (r.image.pixels) plat_free_ptr(r.image.pixels);
    // Makes the next hud_draw_minimap_toggle load the images again.
    buttons_loaded = 0;
}

void hud_free_minimap_buffers() {
    if (minimap_image.pixels) plat_free_ptr(minimap_image.pixels);
    // Clearing the pointer is what tells hud_draw_minimap to render the picture anew.
    minimap_image = {};
}

// draw controls only the pictures: clicks act either way, so a second call that still sees the
// same press would toggle again.
void hud_draw_minimap_toggle(i32 draw) {
    if (!buttons_loaded) hud_load_minimap_button_images();
    const auto show = [&](i32 which, i32 bx, i32 by) {
        if (draw) draw_button(which, bx, by);
    };
    const bool clicked_in_view = (mouse_buttons_pressed & MOUSE_LEFT) && plat_mouse_in_rect(0, 0, view_width, view_height);
    // The side panel's button.
    const i32 sy = side_panel_button_y;
    // While this returns 1 the button shows as on and takes no clicks.
    if (hud_auto_side_panel() == 1) {
        show(BUTTON_ON, 0, sy);
    } else if (plat_mouse_in_rect(0, sy, 16, sy + 16)) {
        if (plat_mouse_clicked_in_rect(0, sy, 16, sy + 16, MOUSE_LEFT))
            hud_toggle_side_panel();
        else
            show(BUTTON_OVER, 0, sy);
    }
    // Sticky attack.
    const i32 ax = panel_x + 766, ay = panel_y + 462;
    const bool selection = hud_selected_unit != -1 || hud_multi_selection_count != 0;
    if (plat_mouse_in_rect(ax, ay, ax + 16, ay + 16)) {
        if (clicked_in_view) {
            show(BUTTON_ON, ax, ay);
            // Flipped before the cases below. With no selection the flipped value simply stays as
            // the pending request. With a selection it is used up here: attack mode opens if it
            // was closed.
            sticky_attack_request = !sticky_attack_request;
            if (!selection) {
                snd_play_centred(sticky_attack_request ? SFX_CONTROL_BUTTON_2 : SFX_CONTROL_BUTTON_4);
            } else if (attack_mode == 0) {
                sticky_attack_request = 0;
                hud_command_mode = ATTACK_COMMAND_MODE;
                attack_mode = 1;
                snd_play_centred(SFX_CONTROL_BUTTON_4);
            } else {
                // Attack mode is already open: a request that was 0 has just become 1, so this
                // press closes the command and clears both flags.
                if (sticky_attack_request) {
                    sticky_attack_request = 0;
                    hud_command_mode = 0;
                    attack_mode = 0;
                }
                snd_play_centred(SFX_CONTROL_BUTTON_4);
            }
        } else {
            show(BUTTON_OVER, ax, ay);
        }
    } else if (sticky_attack_request || attack_mode) {
        show(BUTTON_ON, ax, ay);
    }
    // Runs on each call, not just on a click, so a request made earlier takes effect once a
    // suitable selection appears. Any other kind of object leaves it pending.
    if (sticky_attack_request) {
        i32 type = -1;
        // The row must be live and its definition in range before either table is indexed.
        if (hud_selected_unit >= 0 && obj_live_row(hud_selected_unit)) {
            const i32 def = object_table[hud_selected_unit].def;
            if (def >= 0 && def < resource_def_count) type = resource_def_table[def].type;
        }
        if (type == DEF_TYPE_LAND || type == DEF_TYPE_SEA || type == DEF_TYPE_AIR || hud_multi_selection_count != 0) {
            sticky_attack_request = 0;
            hud_command_mode = ATTACK_COMMAND_MODE;
            attack_mode = 1;
        }
    }
    // The mini-map on and off.
    const i32 mx = panel_x + 435, my = panel_y + 462;
    if (plat_mouse_in_rect(mx, my, mx + 16, my + 16)) {
        if (clicked_in_view) {
            show(BUTTON_ON, mx, my);
            // Only the flag changes; the rendered picture is kept, so showing the map again costs
            // no new rendering.
            minimap_shown = !minimap_shown;
            snd_play_centred(minimap_shown ? SFX_CONTROL_BUTTON_2 : SFX_CONTROL_BUTTON_4);
        } else {
            show(BUTTON_OVER, mx, my);
        }
    } else if (minimap_shown) {
        show(BUTTON_ON, mx, my);
    }
}
