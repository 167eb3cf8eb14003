/*
 * Eases the position, heading and altitude used for drawing toward the simulated ones, and holds
 * other display work: wading sequences and wakes, the distance to the aim point, the pulsing box,
 * the patrol route and the screen flash. In the smoothing pass each used row has its old drawn
 * altitude stored and is then either snapped or eased. Position is eased first, because the length
 * it moved sets how quickly the heading follows. The pulse and the flash advance once per draw
 * call rather than by a clock, so their pace follows the calls.
 */
#include "ai/display_smoothing.h"

#include <cmath>

#include "ai/behaviour_aircraft.h"
#include "ai/launchers.h"
#include "ai/wrecks_drones.h"
#include "map/editor_state.h"
#include "map/terrain_classes.h"
#include "media/blit.h"
#include "media/image.h"
#include "media/shade.h"
#include "platform/display.h"
#include "render3d/batch.h"
#include "sim/blast.h"
#include "sim/effects.h"
#include "sim/map_bounds.h"
#include "sim/motion.h"
#include "sim/particles.h"
#include "sim/projectiles.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/spawn.h"
#include "ui/hud_clocks.h"
#include "ui/patrol_paths.h"

// Filled by ai_smooth_all_display_positions just before each row is smoothed; smoothing a single
// row directly does not update it.
i32 previous_drawn_altitude[OBJ_TABLE_ROWS];

namespace {

// A plane coming down or going up stays quick to follow while it is low.
constexpr i32 LOW_TRANSITION_ALTITUDE = 100;
// Altitudes below this ease in only when the other one is higher.
constexpr i32 ALTITUDE_EASE_FLOOR = 10;
constexpr f32 ALTITUDE_SNAP_BAND = 5.0f;

// Wading sequences and the terrain that starts them.
constexpr i32 SEQ_REST = 0;
constexpr i32 SEQ_SWIM_4 = 4;
constexpr i32 SEQ_SWIM = 5;
constexpr i32 SEQ_WADE = 6;
constexpr i32 SEQ_LEAVE_WATER = 9;
constexpr i32 SEQ_CLIMB_10 = 10;
constexpr i32 SEQ_CLIMB_11 = 11;
constexpr i32 WAKE_EVERY_STEPS = 8;
constexpr i32 WAKE_EVERY_STEPS_SLOW = 32;
constexpr f32 WAKE_ZOOM = 0.1f;

i32 armor_of_row(i32 row) {
    const ResourceDef* d = def_of_row(row);
    return d ? d->armor_class : 0;
}

// Flight, ramming, wrecks and particle objects jump too far between steps to
// be eased: they are drawn where they are.
bool drawn_where_it_is(const ObjectRecord& o) {
    return o.process == fx_state_projectile || o.process == fx_state_guided_missile ||
           o.process == ai_state_travel_at_target || o.process == ai_state_wreck || o.process == fx_run_script;
}

// Puts the drawn values straight onto the simulated ones. The added half rounds the position to
// the nearest unit instead of cutting it off.
void snap(ObjectRecord& o, const PlacementRecord& p) {
    o.drawn_x = obj_truncate_coordinate(p.x + 0.5f);
    o.drawn_y = obj_truncate_coordinate(p.y + 0.5f);
    o.drawn_heading = p.heading;
    o.drawn_roll = p.roll;
    o.drawn_pitch = p.pitch;
    o.drawn_altitude = p.altitude;
}

// Lets a plane on the runway or just above it keep the quicker aircraft pace, though its altitude
// alone would make it a ground object.
bool plane_low_in_transition(const ObjectRecord& o) {
    return o.mode_byte == MODE_PLANE && o.drawn_altitude <= LOW_TRANSITION_ALTITUDE &&
           (o.process == ai_state_plane_take_off || o.process == ai_state_land_at_base);
}

// Moves the drawn point toward the position; the length moved.
f32 ease_position(ObjectRecord& o, const PlacementRecord& p) {
    const f32 dx = p.x + 0.5f - static_cast<f32>(o.drawn_x);
    const f32 dy = p.y + 0.5f - static_cast<f32>(o.drawn_y);
    const f32 d = std::sqrt(dx * dx + dy * dy);
    // Less than one unit away the drawn point rests. Written as a negated test, it also catches a
    // distance that is not a number.
    if (!(d >= 1.0f)) return 0.0f;
    f32 step;
    // Ships and what stands on the ground follow more slowly than aircraft.
    if (o.move_mode == MOVE_MODE_NAVAL || (p.altitude < 1 && !plane_low_in_transition(o))) {
        // Far gaps close faster than near ones: 30 units away moves 6 here and 7 in the aircraft
        // case.
        step = d / 6.0f + 1.0f;
    } else {
        step = d / 5.0f + 1.0f;
    }
    // The added 1 would overshoot a short gap: at 1.1 units the step comes to about 1.18 and is
    // cut to 1.1.
    if (step > d) step = d;
    // A position far off the world moves the drawn point no further than the
    // world's edge instead of wrapping it.
    o.drawn_x = obj_truncate_coordinate(static_cast<f64>(o.drawn_x) + obj_truncate_coordinate(step * dx / d));
    o.drawn_y = obj_truncate_coordinate(static_cast<f64>(o.drawn_y) + obj_truncate_coordinate(step * dy / d));
    return step;
}

void ease_altitude(ObjectRecord& o, const PlacementRecord& p) {
    const i32 a = p.altitude;
    const i32 b = o.drawn_altitude;
    const f32 gap = static_cast<f32>(a) + 0.5f - static_cast<f32>(b);
    const bool high = a > ALTITUDE_EASE_FLOOR || b > ALTITUDE_EASE_FLOOR;
    if (high && std::fabs(gap) > ALTITUDE_SNAP_BAND) {
        // Moves a fifth of the gap: drawn at 20 with a real altitude of 40, it goes to 24. Past
        // the band the fifth is always more than 1, so the climb cannot stall.
        o.drawn_altitude = b + static_cast<i32>(0.2f * gap);
    } else {
        o.drawn_altitude = a;
    }
}

void ease_heading(ObjectRecord& o, const PlacementRecord& p, f32 step) {
    const bool naval = o.move_mode == MOVE_MODE_NAVAL;
    const bool on_ground = p.altitude < 1;
    // A faster object turns more slowly on screen: a step of 6 on the ground gives divisor 4, so a
    // 400 difference closes by 100. At rest the step is 0 and the divisor 1, which takes the
    // heading over at once.
    const f32 land_divisor = on_ground ? step * 0.5f + 1.0f : step * 0.25f + 1.0f;
    f32 divisor;
    if (!naval && o.drawn_altitude <= 0) {
        divisor = land_divisor;
    } else if (naval && on_ground) {
        divisor = (step + 1.0f) * 1.5f;
    } else {
        // Helicopters in the air turn by an eighth of the difference whatever their speed.
        divisor = o.mode_byte == MODE_HELICOPTER ? 8.0f : land_divisor;
    }
    // The short way round: the drawn heading first goes within half a turn
    // of the heading, however many turns either has wound up.
    const i32 heading = p.heading;
    while (o.drawn_heading - heading > ANGLE_HALF_TURN) o.drawn_heading -= ANGLE_FULL_TURN;
    while (heading - o.drawn_heading > ANGLE_HALF_TURN) o.drawn_heading += ANGLE_FULL_TURN;
    // The divisor is never below 1, so the drawn heading cannot swing past the real one.
    o.drawn_heading += static_cast<i32>(static_cast<f32>(heading - o.drawn_heading) / divisor);
}

}  // namespace

void ai_smooth_display_position(i32 row) {
    if (!obj_row_in_table(row)) return;
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    if (obj_row_is_free(row)) return;
    // Both drawn coordinates at -1 mark a row not yet placed on screen; easing from there would
    // slide it in from the map's corner.
    const bool not_drawn_yet = o.drawn_x == -1 && o.drawn_y == -1;
    if (not_drawn_yet || p.kind != PLACE_KIND_OBJECT || drawn_where_it_is(o) || mission_editor_active) {
        snap(o, p);
    } else {
        const f32 step = ease_position(o, p);
        ease_altitude(o, p);
        ease_heading(o, p, step);
        o.drawn_roll = p.roll;
        o.drawn_pitch = p.pitch;
    }
    // Comes last, once the carrier's own drawn values for this step are settled.
    if (armor_of_row(row) == ARMOR_DECK_CARRIER) ai_place_carried_units(row);
}

void ai_smooth_all_display_positions() {
    const i32 used = obj_used_rows();
    for (i32 row = 0; row < used; ++row) {
        previous_drawn_altitude[row] = object_table[row].drawn_altitude;
        ai_smooth_display_position(row);
    }
}

// --- Wading ------------------------------------------------------------------

namespace {

// Asking for the sequence already playing changes nothing, so callers may ask every step without
// restarting it. A new one begins at frame 0 with its blend reset.
void change_sequence(ObjectRecord& o, i32 n) {
    if (o.seq_state[SEQ_PLAYING] == n) return;
    o.seq_state[SEQ_PLAYING] = n;
    o.seq_state[SEQ_BLEND_LAST] = n;
    o.seq_state[SEQ_BLEND_COUNT] = 0;
    o.frame = 0;
}

void spawn_wake(i32 row, const ResourceDef* d) {
    const ObjectRecord& o = object_table[row];
    const i32 wake = def_of_trail_word(d->wake_trail);
    if (placement_table[row].side != SIDE_OWN || wake == 0) return;
    spawn_context.effect_flag = SPAWN_EFFECT;
    // Laid at the drawn position, so the wake sits under the soldier as seen on screen.
    const i32 w = obj_spawn(wake, o.drawn_x, o.drawn_y, placement_table[row].heading,
                            fx_state_wreck_anim, -1, SIDE_NEUTRAL);
    if (w <= 0 || w >= OBJ_TABLE_ROWS || obj_row_is_free(w)) return;
    ObjectRecord& e = object_table[w];
    e.move_mode = MOVE_MODE_NAVAL;
    e.vel_x = e.vel_y = e.vel_z = 0.0f;
    e.speed = 0.0f;
    e.zoom = WAKE_ZOOM;
    // As it is no longer an ordinary object, smoothing snaps it into place and the goal distance
    // skips it.
    placement_table[w].kind = PLACE_KIND_SMOKE;
}

// Out of the water: wading turns into climbing out, which (like the other
// climbs) plays to its end before the soldier stands normally again.
void leave_water(i32 row) {
    ObjectRecord& o = object_table[row];
    const i32 seq = o.seq_state[SEQ_PLAYING];
    if (seq == SEQ_WADE) {
        change_sequence(o, SEQ_LEAVE_WATER);
    } else if (seq == SEQ_LEAVE_WATER || seq == SEQ_CLIMB_10 || seq == SEQ_CLIMB_11) {
        // The climb goes on for as long as stepping the sequence returns nonzero.
        if (!obj_step_sequence(row, seq)) change_sequence(o, SEQ_REST);
    } else {
        change_sequence(o, SEQ_REST);
    }
}

void update_wading(i32 row, bool slow) {
    if (!obj_row_in_table(row)) return;
    const ResourceDef* d = def_of_row(row);
    if (!d) return;
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    // Both are reset on every call, so each terrain case has to set seq_def again or the row falls
    // back to 0.
    o.seq_def = 0;
    o.zoom = 1.0f;
    const i32 cls = map_terrain_class_at(obj_truncate_coordinate(p.x), obj_truncate_coordinate(p.y));
    const i32 seq = o.seq_state[SEQ_PLAYING];
    if (cls == TERRAIN_CLIFF) {
        o.seq_def = d->swimmer_def;
        // The slow form takes the swimmer definition but leaves the playing sequence alone.
        if (!slow) change_sequence(o, SEQ_SWIM);
    } else if (cls == TERRAIN_OCEAN || cls == TERRAIN_RIVER) {
        // Swimming and climbing sequences are not cut short by wading; they return before the wake
        // count, with seq_def left at 0.
        if (seq == SEQ_SWIM_4 || seq == SEQ_SWIM || seq == SEQ_CLIMB_10 || seq == SEQ_CLIMB_11) return;
        o.seq_def = d->climber_def;
        change_sequence(o, SEQ_WADE);
        o.move_count += 1;
        // move_count grows only in the wading case, so a wake comes on every 8th such step, or
        // every 32nd for the slow form.
        if (o.move_count % (slow ? WAKE_EVERY_STEPS_SLOW : WAKE_EVERY_STEPS) == 0) spawn_wake(row, d);
    } else {
        leave_water(row);
    }
}

}  // namespace

void ai_update_wading_state(i32 row) { update_wading(row, false); }
void ai_update_wading_state_slow(i32 row) { update_wading(row, true); }

// --- Goal distance -------------------------------------------------------------

namespace {

bool runs_an_effect(ObjectProcess process) {
    static const ObjectProcess effects[] = {
        fx_run_script,         wpn_state_death,           fx_state_animate_always,  fx_state_spawn_particles,
        fx_state_smoke_puff,   fx_state_smoke_column,     fx_state_burning,         fx_state_anim_once_successor,
        fx_state_anim_once_half, fx_state_anim_once_quarter, fx_state_particle_cloud, fx_state_anim_fast,
        fx_state_nuclear_explosion, fx_state_rising_debris, fx_advance_frame,       fx_state_loop_anim,
        fx_step_script_anim,   fx_state_anim_successor_hold, fx_state_linger_fade,  fx_state_anim_fast_fade,
        fx_state_wreck_anim,   fx_state_anim_once,
    };
    for (ObjectProcess e : effects)
        if (process == e) return true;
    return false;
}

}  // namespace

void ai_update_goal_distance(i32 row) {
    if (!obj_row_in_table(row)) return;
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    const u8 k = p.kind;
    if (k == PLACE_KIND_PROJECTILE || k == PLACE_KIND_SMOKE || k == PLACE_KIND_FLAT || k == PLACE_KIND_GROUND)
        return;
    // Rows skipped here and above keep the goal_distance they had.
    if (runs_an_effect(o.process)) return;
    const f32 dx = static_cast<f32>(o.aim_x) - p.x;
    const f32 dy = static_cast<f32>(o.aim_y) - p.y;
    o.goal_distance = std::sqrt(dx * dx + dy * dy);
}

// --- Drawers ---------------------------------------------------------------------

namespace {

constexpr i32 PULSE_PHASES = 16;
// Shared by every box drawn, so several boxes in one frame advance the pulse faster than one.
i32 pulse_phase = 0;
i32 pulse_calls = 0;

// The route is drawn in a colour of its own: bright yellow reads on every tileset.
constexpr u16 ROUTE_COLOUR = img_pixel(31, 31, 0);
constexpr i32 ROUTE_MARKER_W = 32;
constexpr i32 ROUTE_MARKER_H = 24;
constexpr i32 ROUTE_DASH = 10;
constexpr i32 ROUTE_DASH_GAP = 4;  // step indices 0..4 of every ten are left out

constexpr i32 FLASH_START = 1600;
constexpr i32 FLASH_SLOW_FROM = 1599;
constexpr i32 FLASH_FAST_STEP = 40;

// One dotted segment in 1/256 fixed point, kept inside the clip rectangle.
void dotted_line(i32 x0, i32 y0, i32 x1, i32 y1) {
    const i32 left = draw_target.clip_left, top = draw_target.clip_top;
    const i32 right = draw_target.clip_right, bottom = draw_target.clip_bottom;
    if (!draw_target.image_pixels || left >= right || top >= bottom) return;
    const i32 dx = x1 - x0, dy = y1 - y0;
    const i32 adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const i32 n = adx > ady ? adx : ady;
    if (n == 0) return;
    const i64 sx = static_cast<i64>(dx) * 256 / n, sy = static_cast<i64>(dy) * 256 / n;
    i64 fx = static_cast<i64>(x0) * 256, fy = static_cast<i64>(y0) * 256;
    for (i32 j = 0; j <= n; ++j, fx += sx, fy += sy) {
        if (j % ROUTE_DASH <= ROUTE_DASH_GAP) continue;
        // The shift rounds down for negative values as well, so a point just left of 0 is not
        // pulled onto column 0.
        const i64 px = fx >> 8, py = fy >> 8;
        if (px < left || px >= right || py < top || py >= bottom) continue;
        draw_target.image_pixels[py * draw_target.width + px] = ROUTE_COLOUR;
    }
}

}  // namespace

i32 ai_draw_pulsing_box(i32 x, i32 y, i32 w, i32 h, i32 mode) {
    if (pulse_phase < 0 || pulse_phase >= PULSE_PHASES) pulse_phase = 0;
    // Mode 2 takes less from green than from red and blue; the other modes raise red and lower the
    // rest.
    const i32 dr = mode == 2 ? -4 : 3;
    const i32 dg = mode == 2 ? -2 : -6;
    const i32 db = mode == 2 ? -4 : -6;
    img_tint_rect_clipped(x - w / 2, y - h / 2, w, h, dr, dg, db);
    // The inner box grows for 8 phases and shrinks for 8: phase 12 gives 4, half the size. The
    // division by 8 comes first, so a box under 8 wide or high gets no inner box.
    const i32 k = pulse_phase < PULSE_PHASES / 2 ? pulse_phase : PULSE_PHASES - pulse_phase;
    const i32 iw = w / 8 * k, ih = h / 8 * k;
    if (iw > 1 && ih > 1) img_tint_rect_clipped(x - iw / 2, y - ih / 2, iw, ih, dr, dg, db);
    pulse_calls += 1;
    // The phase moves on every second call, so a full pulse takes 32 calls.
    if (pulse_calls % 2 == 0) pulse_phase += 1;
    return 1;
}

void ai_draw_patrol_route(i32 view_x, i32 view_y, i32 view_w, i32 view_h, i32 camera_x, i32 camera_y, f32 scale) {
    i32 count = patrol_marker_count;
    if (count <= 0) return;
    // Keeps the count within the two fixed arrays below.
    if (count > PATROL_MARKER_MAX) count = PATROL_MARKER_MAX;
    i32 sx[PATROL_MARKER_MAX], sy[PATROL_MARKER_MAX];
    for (i32 i = 0; i < count; ++i) {
        sx[i] = view_x + static_cast<i32>(scale * static_cast<f32>(hud_patrol_marker_list[i][0] - camera_x));
        sy[i] = view_y + static_cast<i32>(scale * static_cast<f32>(hud_patrol_marker_list[i][1] - camera_y));
    }
    img_set_clip_rect(view_x, view_y, view_w, view_h);
    for (i32 i = 0; i < count; ++i) {
        // The last marker joins back to the first, closing the loop. A single marker joins to
        // itself, and dotted_line draws nothing for it.
        const i32 next = (i + 1) % count;
        dotted_line(sx[i], sy[i], sx[next], sy[next]);
        img_draw_bracket_frame(sx[i] - ROUTE_MARKER_W / 2, sy[i] - ROUTE_MARKER_H / 2, ROUTE_MARKER_W, ROUTE_MARKER_H,
                               img_red(ROUTE_COLOUR), img_green(ROUTE_COLOUR), img_blue(ROUTE_COLOUR));
    }
}

void ai_fade_screen_overlay() {
    const i32 w = draw_target.width, h = draw_target.height;
    // Set before the early return, so the clip rectangle covers the whole target after each call,
    // flash or not.
    img_set_clip_rect(0, 0, w, h);
    const i32 old = screen_flash;
    if (old == 0) return;
    // From 1600 the count goes 1599, 1598 and then down by 40 a call, reaching 0 after 42 calls.
    i32 c = old < FLASH_SLOW_FROM ? old - FLASH_FAST_STEP : old - 1;
    if (c < 0) c = 0;
    screen_flash = c;
    // Brightness follows the count from before this call: 280 at 1600, down to 20 at the last
    // value, 38.
    const i32 v = 280 - (FLASH_START - old) / 6;
    // A picture four times the screen in each direction, centred on it: at width 800 it runs from
    // -1200 to 2000.
    const i32 x = w / 2 - 2 * w, y = h / 2 - 2 * h;
    if (hardware_3d_on) {
        // Raised only around the quad and put back to 0 after it. The added 1 keeps it above 0 on
        // the last call, when c is 0.
        screen_fade_level = c + 1;
        r3d_emit_flash_quad(hud_light_filter_night.texture_id, x, y, 4 * w, 4 * h, v, v, v);
        screen_fade_level = 0;
    } else if (hud_light_filter_day.pixels) {
        img_blit_scaled_wide(&hud_light_filter_day, x, y, 4 * w, 4 * h, v, v, v);
    }
}

void ai_reset_display_state() {
    pulse_phase = 0;
    pulse_calls = 0;
}
