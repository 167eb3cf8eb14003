#include "ui/order_lines.h"

#include <cmath>

#include "ai/behaviour_mines.h"
#include "host/keys.h"
#include "map/terrain.h"
#include "media/draw_target.h"
#include "media/sound_fx.h"
#include "platform/draw_target.h"
#include "platform/input.h"
#include "platform/timers.h"
#include "render3d/shadow_params.h"
#include "sim/command_classes.h"
#include "sim/objects.h"
#include "sim/order_codes.h"
#include "sim/queued_orders.h"
#include "sim/sim_step.h"

i32 order_line_phase = 0;

namespace {

constexpr i32 TIMER_SHOW_COMMANDS = 3;
constexpr i32 PHASE_STEP = 8;
constexpr i32 PHASE_WRAP = 0x3FFFFFFF;  // the phase stays positive; only its residues matter
constexpr i32 DASH_PERIOD = 10;
constexpr i32 DASH_GAP = 5;  // pixels 0..4 of every ten are left out
constexpr i32 ICON_W = 32, ICON_H = 24;
constexpr i32 PATROL_STEP = 12;

struct LineKey {
    i32 k[4];
};
LineKey line_cache[HUD_LINE_CACHE_MAX];
i32 line_cache_count = 0;
i32 point_cache[HUD_LINE_CACHE_MAX][2];
i32 point_cache_count = 0;
// The tick the removal click last sounded in.
i32 removal_sound_tick = -1;

bool key_held(i32 vk) { return plat_key_down(vk) != 0; }

// The dash colour at index o of a line n pixels long: yellow at the phase
// point fading to blue behind it.
u16 dash_colour(i32 o, i32 n) {
    const i32 kr = static_cast<i32>(-44544.0f / static_cast<f32>(n));
    const i32 kg = static_cast<i32>(-16640.0f / static_cast<f32>(n));
    const i32 kb = static_cast<i32>(40448.0f / static_cast<f32>(n));
    auto level = [](i32 v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    const i32 r = level(198 + o * kr / 256), g = level(180 + o * kg / 256), b = level(40 + o * kb / 256);
    return img_pixel_from_rgb8(static_cast<u32>(r), static_cast<u32>(g), static_cast<u32>(b));
}

i32 clamp(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// The screen point of a world point, lifted by `lift` pixels.
struct ScreenPoint {
    i32 x, y, lift;
};
struct PathView {
    i32 view_x, view_y, view_w, view_h, camera_x, camera_y;
    f32 zoom;
    ScreenPoint at(f32 wx, f32 wy, i32 lift) const {
        const i32 sx = static_cast<i32>(static_cast<f32>(view_x) + (wx - static_cast<f32>(camera_x)) * zoom);
        const i32 base = static_cast<i32>(zoom * (wy - static_cast<f32>(camera_y)) + static_cast<f32>(view_y));
        return {sx, base - lift, lift};
    }
    void segment(const ScreenPoint& a, const ScreenPoint& b) const {
        hud_draw_order_segment(a.x, a.y, b.x, b.y, view_x, view_y, view_w, view_h);
    }
};

// The lift of a thing at altitude over its ground, at the view's zoom.
i32 lift_of(i32 row, f32 zoom) {
    r3d_set_shadow_params(placement_table[row].altitude, zoom, object_table[row].ground_height);
    return altitude_lift;
}

bool live(i32 row) { return row > 0 && row < obj_used_rows() && !obj_row_is_free(row); }

// A queued icon under a held Delete and left button is taken back; the click
// sounds once a tick however many frames the button stays down.
bool removal_pressed(const ScreenPoint& end) {
    if (!key_held(VK_DELETE) || !(mouse_buttons_held & MOUSE_LEFT)) return false;
    if (!plat_mouse_in_rect(end.x - ICON_W / 2, end.y - ICON_H / 2, end.x + ICON_W / 2, end.y + ICON_H / 2))
        return false;
    if (removal_sound_tick != simulation_tick) {
        snd_play(SFX_BUTTON, sound_effect_level, sound_effect_level);
        removal_sound_tick = simulation_tick;
    }
    return true;
}

bool line_cached(i32 x0, i32 y0, i32 x1, i32 y1) {
    for (i32 i = 0; i < line_cache_count; ++i) {
        const i32* k = line_cache[i].k;
        if (k[0] == x0 && k[1] == y0 && k[2] == x1 && k[3] == y1) return true;
    }
    return false;
}

void draw_icon_at(i32 code, i32 row, const ScreenPoint& end) {
    hud_draw_command_icon(code, row, end.x - ICON_W / 2, end.y - ICON_H / 2, ICON_W, ICON_H);
}

}  // namespace

void hud_advance_order_line_phase() { order_line_phase = (order_line_phase + PHASE_STEP) & PHASE_WRAP; }

void hud_reset_order_line_caches() {
    line_cache_count = 0;
    point_cache_count = 0;
}

i32 hud_order_line_already_drawn(i32 x0, i32 y0, i32 x1, i32 y1) {
    if (line_cached(x0, y0, x1, y1)) return 1;
    if (line_cache_count < HUD_LINE_CACHE_MAX) line_cache[line_cache_count++] = LineKey{{x0, y0, x1, y1}};
    return 0;
}

i32 hud_order_point_already_drawn(i32 x, i32 y) {
    for (i32 i = 0; i < point_cache_count; ++i)
        if (point_cache[i][0] == x && point_cache[i][1] == y) return 1;
    if (point_cache_count < HUD_LINE_CACHE_MAX) {
        point_cache[point_cache_count][0] = x;
        point_cache[point_cache_count][1] = y;
        ++point_cache_count;
    }
    return 0;
}

void hud_draw_order_segment(i32 x0, i32 y0, i32 x1, i32 y1, i32 view_x, i32 view_y, i32 view_w, i32 view_h) {
    if (hud_order_line_already_drawn(x0, y0, x1, y1)) return;
    if (!draw_target.image_pixels) return;
    // The ends are held to the map's extent, far wider than the screen: a
    // line to a point off the screen keeps its way, and only the pixels
    // inside the view are written.
    const i32 sw = draw_target.width, sh = draw_target.height;
    const i32 mw = map_width_cells * MAP_CELL_SIZE, mh = map_height_cells * MAP_CELL_SIZE;
    if ((x0 < 0 && x1 < 0) || (y0 < 0 && y1 < 0) || (x0 >= mw && x1 >= mw) || (y0 >= mh && y1 >= mh)) return;
    x0 = clamp(x0, 0, mw - 1);
    x1 = clamp(x1, 0, mw - 1);
    y0 = clamp(y0, 0, mh - 1);
    y1 = clamp(y1, 0, mh - 1);
    const f32 ddx = static_cast<f32>(x1 - x0), ddy = static_cast<f32>(y1 - y0);
    const i32 n = static_cast<i32>(std::sqrt(ddy * ddy + ddx * ddx));
    if (n <= 0) return;
    const f32 dx = ddx * 256.0f / static_cast<f32>(n), dy = ddy * 256.0f / static_cast<f32>(n);
    const f32 fx0 = static_cast<f32>(x0 * 256), fy0 = static_cast<f32>(y0 * 256);
    const i32 left = view_x < 0 ? 0 : view_x, top = view_y < 0 ? 0 : view_y;
    const i32 right = view_x + view_w < sw ? view_x + view_w : sw;
    const i32 bottom = view_y + view_h < sh ? view_y + view_h : sh;
    i32 o = order_line_phase % n;
    for (i32 i = 0; i <= n; ++i, --o) {
        if (o < 0) o = n;
        if (i < n && i % DASH_PERIOD < DASH_GAP) continue;
        const i32 px = static_cast<i32>((fx0 + static_cast<f32>(i) * dx) / 256.0f);
        const i32 py = static_cast<i32>((fy0 + static_cast<f32>(i) * dy) / 256.0f);
        if (px < left || px >= right || py < top || py >= bottom) continue;
        draw_target.image_pixels[static_cast<size_t>(py) * static_cast<size_t>(sw) + static_cast<size_t>(px)] =
            i == n ? 0 : dash_colour(o, n);
    }
}

void hud_draw_queued_command_paths(i32 row, i32 view_x, i32 view_y, i32 view_w, i32 view_h, i32 camera_x,
                                   i32 camera_y, f32 zoom) {
    altitude_lift = 0;
    if (!live(row) || object_table[row].selection <= 0) return;
    i32 u = row;
    const ObjectRecord& r = object_table[row];
    // A carrier that shows its first passenger shows that passenger's orders;
    // the passenger list comes from saves and peers, so its row is checked.
    if (obj_passenger_count(r) > 0 && r.carry_state != 0 && live(r.passengers[0])) u = r.passengers[0];
    if (!obj_has_queued_order(u) && !ai_is_engineer_building(u) && !key_held(VK_SHIFT)) return;
    plat_timer_start(TIMER_SHOW_COMMANDS, "Show Multi-Com");
    const PathView v{view_x, view_y, view_w, view_h, camera_x, camera_y, zoom};
    const ObjectRecord& o = object_table[u];
    const PlacementRecord& p = placement_table[u];
    const i32 start_lift = lift_of(u, zoom);
    altitude_lift = 0;
    if (o.id == 0 || o.primary_command == CMD_BUILDER) {
        plat_timer_stop(TIMER_SHOW_COMMANDS);
        return;
    }
    // The current order point: the target when there is one, else where the
    // unit was sent (a carried unit keeps its own goal).
    ScreenPoint prev{};
    const bool has_target = live(o.target);
    if (has_target) {
        prev = v.at(placement_table[o.target].x, placement_table[o.target].y, lift_of(o.target, zoom));
    } else if (u == row && o.carrier <= 0) {
        prev = v.at(static_cast<f32>(o.dest_x), static_cast<f32>(o.dest_y), 0);
    } else {
        prev = v.at(static_cast<f32>(o.carrier_goal_x), static_cast<f32>(o.carrier_goal_y), 0);
    }
    if (o.queue_draw == ORDER_ATTACK && !has_target) {
        prev = v.at(p.x, p.y, start_lift);
    } else {
        v.segment(v.at(p.x, p.y, start_lift), prev);
        if (!hud_order_point_already_drawn(prev.x - ICON_W / 2, prev.y - ICON_W / 2)) draw_icon_at(o.queue_draw, u, prev);
    }
    for (i32 i = 0; i < queued_order_count; ++i) {
        const QueuedOrder q = queued_order_list[i];
        if (q.actor_id != o.id) continue;
        altitude_lift = 0;
        ScreenPoint end{};
        if ((q.order_code == ORDER_ATTACK || q.order_code == ORDER_PROTECT) && q.target_id != 0) {
            const i32 t = obj_find_by_id(q.target_id);
            // A target that is gone ends the segment where the last one did.
            end = t > 0 ? v.at(placement_table[t].x, placement_table[t].y, lift_of(t, zoom)) : prev;
        } else if (q.order_code == ORDER_PATROL) {
            end = {prev.x + PATROL_STEP, prev.y + PATROL_STEP, prev.lift};
        } else if (q.order_code == ORDER_RETURN_TO_BASE) {
            const i32 c = obj_linked_row(o.boarding_carrier);
            end = c >= 0 ? v.at(placement_table[c].x, placement_table[c].y, 0)
                         : v.at(static_cast<f32>(o.home_x), static_cast<f32>(o.home_y), 0);
        } else {
            end = v.at(static_cast<f32>(q.x), static_cast<f32>(q.y), 0);
        }
        const bool seen = line_cached(prev.x, prev.y, end.x, end.y);
        v.segment(prev, end);
        if (!seen) draw_icon_at(q.order_code, u, end);
        if (removal_pressed(end)) {
            obj_remove_queued_order(i);
            --i;
            continue;
        }
        prev = end;
    }
    plat_timer_stop(TIMER_SHOW_COMMANDS);
}
