#include "shell/camera.h"

#include <cmath>

#include "host/clock.h"
#include "host/keys.h"
#include "map/terrain.h"
#include "media/draw_target.h"
#include "media/sound_fx.h"
#include "platform/input.h"
#include "render3d/shadow_params.h"
#include "shell/mission_loop.h"
#include "shell/modal.h"
#include "shell/shell_words.h"
#include "sim/command_lists.h"
#include "sim/map_bounds.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "ui/hud_menu_bar.h"
#include "ui/hud_view_input.h"
#include "ui/minimap.h"
#include "ui/selection.h"

i32 camera_tracked_id = 0;
i32 camera_locate_count = 0;
f32 camera_scroll_speed_x = 0.0f, camera_scroll_speed_y = 0.0f;
i32 view_hold_flag = 0;
i32 view_clicked = 0;
i32 camera_view_left = 0, camera_view_top = 0;

namespace {

constexpr f32 ZOOM_EASE_STEP = 0.08f;
constexpr i32 EDGE_SCROLL_UNITS = 32;
constexpr i32 CURSOR_MARGIN = 12;
constexpr i32 SIDE_PANEL_GRIP = 10;
constexpr f32 SCROLL_ACCEL = 4.0f;
constexpr f32 SCROLL_BRAKE = 8.0f;
constexpr f32 SCROLL_MAX = 64.0f;
// The arrow keys' speeds are counted in frames of the pace the game was tuned
// at, one frame a simulation step; the loop draws several frames a step now,
// so each frame takes its share of a step by the time it took. A frame held
// up longer than a slow frame counts as a slow frame, so that a stall does
// not throw the view across the map.
constexpr f32 SCROLL_PACE_MS = static_cast<f32>(MISSION_STEP_MS);
constexpr u32 SCROLL_LONGEST_FRAME_MS = MISSION_SLOW_FRAME_MS;
constexpr i32 LOCATE_CALLS = 40;
constexpr i32 DRAG_FRAMES = 3;
// Zoom the overview of camera mode 3 aims for, times the map's width.
constexpr f32 OVERVIEW_SPAN = 2400.0f;

// The screen position of the last mouse press, and of the mouse during an Alt-drag.
i32 press_screen_x = 0, press_screen_y = 0;
i32 drag_countdown = 0;
i32 drag_last_x = 0, drag_last_y = 0;

// The arrow keys' clock: when the last frame scrolled, and when each arrow
// last went down (a tap shorter than a frame still holds for a whole pace
// frame, as it did when a frame lasted that long).
u32 arrow_frame_ms = 0;
struct ArrowKey {
    u32 vk;
    u32 down_ms;
    bool tapped;
};
ArrowKey arrow_keys[4] = {{VK_UP, 0, false}, {VK_DOWN, 0, false}, {VK_LEFT, 0, false}, {VK_RIGHT, 0, false}};
// What is left of a move below a whole world unit, carried to the next frame.
f32 arrow_left_x = 0.0f, arrow_left_y = 0.0f;

bool something_hovered() { return hud_hovered_object != 0 || hovered_target != 0; }

i32 map_width_units() { return map_width_cells * MAP_CELL_SIZE; }
i32 map_height_units() { return map_height_cells * MAP_CELL_SIZE; }

// The camera can start anywhere a trigger file puts it; moves are held to the
// world so that a view at its edge never wraps to the other side.
void move_camera(i32* c, i64 by) { *c = obj_hold_coordinate(static_cast<i64>(*c) + by); }
i32 screen_to_units(f32 pixels) { return obj_truncate_coordinate(pixels / camera_zoom); }

// The frame the mouse moves over; the view when nothing is drawn yet.
i32 frame_width() { return draw_target.width > 0 ? draw_target.width : view_width; }
i32 frame_height() { return draw_target.height > 0 ? draw_target.height : view_height; }

bool key_held(u32 vk) { return plat_key_down(static_cast<i32>(vk)) != 0; }

bool row_in_use(i32 row) { return row >= 0 && row < object_count && object_table[row].def >= 0; }

bool row_selected(i32 row) { return row == hud_selected_unit || object_table[row].selection > 0; }

// The camera point that shows the row: its position, lifted as the drawers
// lift a thing at its altitude at this zoom, so that an aircraft is followed
// where it is drawn rather than where its shadow falls.
void camera_on_row(i32 row, i32* x, i32* y) {
    const PlacementRecord& p = placement_table[row];
    r3d_set_shadow_params(p.altitude, camera_zoom, object_table[row].ground_height);
    *x = obj_truncate_coordinate(p.x);
    *y = obj_hold_coordinate(static_cast<i64>(obj_truncate_coordinate(p.y)) -
                             screen_to_units(static_cast<f32>(altitude_lift)));
}

void follow_tracked_object(i32* x, i32* y) {
    if (hud_selected_unit >= 0 && hud_selected_unit < object_count) camera_tracked_id = object_table[hud_selected_unit].id;
    const i32 found = obj_find_dynamic_by_id(camera_tracked_id);
    // An object that is gone leaves the camera free rather than stuck on its last place.
    if (found == 0) {
        camera_tracked_id = 0;
        return;
    }
    camera_on_row(found - 1, x, y);
}

void follow_locate(i32* x, i32* y) {
    const i32 row = camera_followed_row;
    if (camera_locate_count == 0 && row_in_use(row)) {
        const ObjectRecord& o = object_table[row];
        if (o.screen_x < 1 || o.screen_y < 1) camera_on_row(row, x, y);
    }
    if (hud_selected_unit != -1 && ++camera_locate_count < LOCATE_CALLS) return;
    camera_follow_mode = CAMERA_FREE;
    camera_locate_count = 0;
}

void follow_overview() {
    const i32 w = map_width_units();
    if (w <= 0) return;
    const f32 overview = OVERVIEW_SPAN / static_cast<f32>(w);
    if (camera_zoom_target > overview) camera_zoom_target = overview;
    if (camera_zoom <= camera_zoom_target) {
        camera_zoom_target = 1.0f;
        camera_follow_mode = CAMERA_FOLLOW;
        // The overview was asked for by a command list on behalf of one unit:
        // that unit is the one to follow afterwards.
        if (command_list_camera_row > 0 && row_in_use(command_list_camera_row)) camera_followed_row = command_list_camera_row;
    }
}

void ease_zoom() {
    if (camera_zoom < camera_zoom_target) {
        camera_zoom += ZOOM_EASE_STEP;
        if (camera_zoom > camera_zoom_target) camera_zoom = camera_zoom_target;
    } else if (camera_zoom > camera_zoom_target) {
        camera_zoom -= ZOOM_EASE_STEP;
        if (camera_zoom < camera_zoom_target) camera_zoom = camera_zoom_target;
    }
    hud_snap_zoom_to_32nds(&camera_zoom);
}

// A map that does not fill the menu area at this zoom is shown exactly as
// wide (or high) as the area instead.
void limit_zoom() {
    const i32 w = map_width_units(), h = map_height_units();
    if (w > 0 && static_cast<f32>(w) <= static_cast<f32>(menu_area_width) / camera_zoom)
        camera_zoom = camera_zoom_target = static_cast<f32>(menu_area_width) / static_cast<f32>(w);
    if (h > 0 && static_cast<f32>(h) <= static_cast<f32>(menu_area_height) / camera_zoom)
        camera_zoom = camera_zoom_target = static_cast<f32>(menu_area_height) / static_cast<f32>(h);
}

void scroll_at_edges() {
    const i32 fw = frame_width(), fh = frame_height();
    if (!plat_mouse_held_in_rect(0, 0, view_width, view_height, MOUSE_RIGHT)) {
        // A pointer that went out of a window rests on its edge: that is no
        // wish to scroll.
        if (!mouse_in_window) return;
        const i32 step = screen_to_units(static_cast<f32>(EDGE_SCROLL_UNITS));
        if (mouse_x <= 1) move_camera(&camera_x, -static_cast<i64>(step));
        if (mouse_x >= fw - 2) move_camera(&camera_x, step);
        if (mouse_y <= 1) move_camera(&camera_y, -static_cast<i64>(step));
        if (mouse_y >= fh - 2) move_camera(&camera_y, step);
        return;
    }
    if (mouse_y >= fh - SIDE_PANEL_GRIP) {
        hud_toggle_side_panel();
        // One toggle per hold: the panel would flap every frame otherwise.
        while (mouse_buttons_held & MOUSE_RIGHT) {
            plat_pump_frame();
            host_sleep_ms(10);
        }
        return;
    }
    // Keeps the cursor off the edges so that the right-button hold never scrolls.
    i32 cx = mouse_x, cy = mouse_y;
    if (cx < CURSOR_MARGIN) cx = CURSOR_MARGIN;
    if (cx > fw - CURSOR_MARGIN) cx = fw - CURSOR_MARGIN;
    if (cy < CURSOR_MARGIN) cy = CURSOR_MARGIN;
    if (cy > fh - CURSOR_MARGIN) cy = fh - CURSOR_MARGIN;
    if (cx != mouse_x || cy != mouse_y) plat_set_cursor_pos(cx, cy);
}

// One axis of the arrow keys over a share of a pace frame: accelerates while
// a key is held, brakes to a stop when neither is.
f32 scroll_speed(f32 speed, bool back, bool forward, f32 share) {
    if (back) speed -= SCROLL_ACCEL * share;
    if (forward) speed += SCROLL_ACCEL * share;
    if (!back && !forward) {
        const f32 brake = SCROLL_BRAKE * share;
        if (speed > 0.0f) speed = speed > brake ? speed - brake : 0.0f;
        if (speed < 0.0f) speed = speed < -brake ? speed + brake : 0.0f;
    }
    if (speed > SCROLL_MAX) speed = SCROLL_MAX;
    if (speed < -SCROLL_MAX) speed = -SCROLL_MAX;
    return speed;
}

// Down now, or tapped less than a pace frame ago.
bool arrow_held(ArrowKey& k, u32 now) {
    const i32 vk = static_cast<i32>(k.vk);
    if (plat_key_pressed(vk)) {
        k.down_ms = now;
        k.tapped = true;
    }
    if (k.tapped && static_cast<f32>(now - k.down_ms) >= SCROLL_PACE_MS) k.tapped = false;
    return key_held(k.vk) || k.tapped;
}

// Moves one camera word by speed x share, keeping the part of a unit left over.
void scroll_camera(i32* c, f32 speed, f32 share, f32* left) {
    const f32 move = speed * share + *left;
    const f32 whole = move < 0.0f ? std::ceil(move) : std::floor(move);
    *left = speed == 0.0f ? 0.0f : move - whole;
    move_camera(c, static_cast<i64>(whole));
}

i32 screen_to_world(i32 camera, i32 screen, i32 offset, i32 extent) {
    return obj_hold_coordinate(static_cast<i64>(camera) +
                               screen_to_units(static_cast<f32>(static_cast<i64>(screen) - offset - extent / 2)));
}

void alt_drag() {
    if (key_held(VK_MENU) && plat_mouse_held_in_rect(0, 0, view_width, view_height, MOUSE_RIGHT) &&
        !hud_minimap_being_dragged()) {
        if (drag_countdown > 0) {
            move_camera(&camera_x, screen_to_units(static_cast<f32>(drag_last_x - mouse_x)));
            move_camera(&camera_y, screen_to_units(static_cast<f32>(drag_last_y - mouse_y)));
            camera_follow_mode = CAMERA_FREE;
        }
        drag_countdown = DRAG_FRAMES;
        drag_last_x = mouse_x;
        drag_last_y = mouse_y;
    }
}

}  // namespace

void shell_clamp_camera(i32* x, i32* y, f32 zoom) {
    if (!(zoom > 0.0f)) return;
    const i64 half_w = obj_truncate_coordinate(static_cast<f32>(menu_area_width) / zoom) / 2;
    const i64 half_h = obj_truncate_coordinate(static_cast<f32>(menu_area_height) / zoom) / 2;
    i64 cx = *x, cy = *y;
    if (cx - half_w < 0) cx = half_w;
    if (cy - half_h < 0) cy = half_h;
    if (cx + half_w > map_width_units()) cx = map_width_units() - half_w;
    if (cy + half_h > map_height_units()) cy = map_height_units() - half_h;
    *x = obj_hold_coordinate(cx);
    *y = obj_hold_coordinate(cy);
}

void shell_update_camera_follow(i32* x, i32* y) {
    if (camera_tracked_id != 0) follow_tracked_object(x, y);
    switch (camera_follow_mode) {
    case CAMERA_LOCATE:
        follow_locate(x, y);
        break;
    case CAMERA_OVERVIEW:
        follow_overview();
        break;
    case CAMERA_FOLLOW:
        if (row_in_use(camera_followed_row) && row_selected(camera_followed_row))
            camera_on_row(camera_followed_row, x, y);
        else
            camera_follow_mode = CAMERA_FREE;
        break;
    default:
        break;
    }
}

void shell_camera_frame(i32 frame_counter) {
    shell_update_camera_follow(&camera_x, &camera_y);
    if (frame_counter >= 2) ease_zoom();
    limit_zoom();
    if (key_held(VK_MENU) && plat_key_pressed('1')) {
        hud_reset_zoom_slider(&camera_zoom);
        camera_zoom_target = camera_zoom;
    }
    if (camera_tracked_id == 0) scroll_at_edges();
}

void shell_camera_arrow_keys() {
    const u32 now = host_tick_ms();
    u32 elapsed = now - arrow_frame_ms;
    if (elapsed > SCROLL_LONGEST_FRAME_MS) elapsed = SCROLL_LONGEST_FRAME_MS;
    arrow_frame_ms = now;
    const f32 share = static_cast<f32>(elapsed) / SCROLL_PACE_MS;
    const bool up = arrow_held(arrow_keys[0], now), down = arrow_held(arrow_keys[1], now);
    const bool left = arrow_held(arrow_keys[2], now), right = arrow_held(arrow_keys[3], now);
    camera_scroll_speed_y = scroll_speed(camera_scroll_speed_y, up, down, share);
    camera_scroll_speed_x = scroll_speed(camera_scroll_speed_x, left, right, share);
    scroll_camera(&camera_y, camera_scroll_speed_y, share, &arrow_left_y);
    scroll_camera(&camera_x, camera_scroll_speed_x, share, &arrow_left_x);
    if (up || down || left || right) camera_follow_mode = CAMERA_FREE;
}

void shell_camera_mouse() {
    view_clicked = 0;
    view_hold_flag = 0;
    if (mouse_buttons_pressed) {
        press_screen_x = mouse_x;
        press_screen_y = mouse_y;
    }
    if (ui_hot_rect_under_mouse() == 0 || drag_active) {
        mouse_world_x = screen_to_world(camera_x, mouse_x, hud_offset_x, menu_area_width);
        mouse_world_y = screen_to_world(camera_y, mouse_y, hud_offset_y, menu_area_height);
        mouse_press_world_x = screen_to_world(camera_x, press_screen_x, hud_offset_x, menu_area_width);
        mouse_press_world_y = screen_to_world(camera_y, press_screen_y, hud_offset_y, menu_area_height);
        const i32 sel = hud_selected_unit;
        const bool base_selected = sel >= 0 && sel < object_count && def_at(object_table[sel].def) &&
                                   def_at(object_table[sel].def)->type == DEF_TYPE_LANDBASE;
        if (!something_hovered() && base_selected && plat_mouse_held_in_rect(0, 0, view_width, view_height, MOUSE_LEFT))
            view_hold_flag = 1;
        if (plat_mouse_clicked_in_rect(0, 0, view_width, view_height, MOUSE_LEFT)) {
            snd_play(SFX_CONTROL_BUTTON, sound_effect_level, sound_effect_level);
            view_clicked = 1;
        }
        alt_drag();
    }
    if (drag_countdown > 0) --drag_countdown;
}

void shell_publish_camera() {
    shell_clamp_camera(&camera_x, &camera_y, camera_zoom);
    if (!(camera_zoom > 0.0f)) return;
    camera_view_left = obj_hold_coordinate(static_cast<i64>(camera_x) - screen_to_units(static_cast<f32>(menu_area_width / 2)));
    camera_view_top = obj_hold_coordinate(static_cast<i64>(camera_y) - screen_to_units(static_cast<f32>(menu_area_height / 2)));
}

i32 shell_volume_from_setting(i32 v) {
    // The settings file is read unchecked; a wild value must not overflow the level.
    if (v > 1024) v = 1024;
    const f64 level = static_cast<f64>(v) * 3.1 + 13000.0;
    return level > 13000.0 ? static_cast<i32>(level) : 0;
}

void shell_reset_camera() {
    camera_zoom = camera_zoom_target = 1.0f;
    camera_tracked_id = 0;
    camera_follow_mode = CAMERA_FREE;
    camera_followed_row = 0;
    camera_locate_count = 0;
    camera_scroll_speed_x = camera_scroll_speed_y = 0.0f;
    arrow_frame_ms = host_tick_ms();
    for (ArrowKey& k : arrow_keys) k.tapped = false;
    arrow_left_x = arrow_left_y = 0.0f;
    mouse_world_x = mouse_world_y = 0;
    mouse_press_world_x = mouse_press_world_y = 0;
    view_hold_flag = view_clicked = 0;
    press_screen_x = press_screen_y = 0;
    drag_countdown = drag_last_x = drag_last_y = 0;
}
