/*
 * Adjusts speed, velocity, tilt and course for one object at a time in object_table and
 * placement_table, ignoring rows outside the table. Braking and accelerating set speed, the
 * velocity setters combine speed with heading, and the slope code scales the velocity handed to
 * it. Steering needs the stored velocity and aim point first; it then waits through stun, records
 * a blocker, or swaps process for path_follow_handler. Two small corrections shift a standing ship
 * or an overlapping unit directly.
 */
#include "ai/ground_movement.h"

#include <cmath>

#include "ai/behaviour_aircraft.h"
#include "ai/behaviour_move.h"
#include "ai/behaviour_transport.h"
#include "ai/manoeuvres.h"
#include "ai/movement_internal.h"
#include "ai/object_bounds.h"
#include "ai/terrain_probes.h"
#include "ai/unit_state.h"
#include "ai/weapon_reach.h"
#include "map/passability.h"
#include "map/path_requests.h"
#include "map/terrain_classes.h"
#include "net/net_state.h"
#include "sim/armour_classes.h"
#include "sim/map_bounds.h"
#include "sim/motion.h"
#include "sim/objects.h"
#include "sim/particles.h"
#include "sim/position_index.h"
#include "sim/queued_orders.h"
#include "sim/resource_defs.h"
#include "sim/rotation.h"
#include "ui/formations.h"

namespace {

i32 on_water(i32 terrain) { return terrain >= 10 && terrain <= 12; }

}  // namespace

// Rates are in heading units, 4096 to a turn. In the air at speed 5 a helicopter turns 80 with a
// bank step of 16, anything else 30 with 31. On the ground at speed 2 the general rate is 25, and
// 10 on water.
i32 ai_get_turn_rate(i32 row, i32* bank) {
    if (bank) *bank = 0;
    if (!obj_row_in_table(row)) return 0;
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    const f32 s = o.speed;
    const ResourceDef* d = def_of_row(row);
    if (p.altitude > 0) {
        if (o.mode_byte == MODE_HELICOPTER) {
            if (bank) *bank = static_cast<i32>(3.0f * s + 1.0f);
            return static_cast<i32>(4.0f * s + 60.0f);
        }
        if (bank) *bank = static_cast<i32>(6.0f * s + 1.0f);
        return static_cast<i32>(4.0f * s + 10.0f);
    }
    if (s > 1.0f) {
        if (d && d->armor_class == ARMOR_SLOW_TURNER) {
            if (bank) *bank = 40;
            return 10;
        }
        if (on_water(o.terrain)) return static_cast<i32>(4.85f * s + 0.7f);
        return static_cast<i32>(12.0f * s + 1.0f);
    }
    // At speed 1 or below, an object with ROTATE_LINK_TURRET and a valid first part keeps its
    // heading. Part row 0 counts as none.
    const i32 part = o.part_rows[0];
    if (d && d->rotate_link == ROTATE_LINK_TURRET && part > 0 && part < OBJ_TABLE_ROWS) return 0;
    return 20;
}

void ai_brake_on_approach(i32 row, f32 distance) {
    if (!obj_row_in_table(row)) return;
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    // Ground objects with a nonzero id are not braked, so the ground-level ramps below serve only
    // rows whose id is 0.
    if (p.altitude < 1 && o.id != 0) {
        o.speed = o.max_speed;
        return;
    }
    // Landing at a base brings its own approach.
    if (def_is_infantry(row) || o.mode_byte == MODE_PLANE || o.process == ai_state_land_at_base) return;
    if ((o.state_flags & STATEF_HOLD) && o.speed <= 1.5f) return;
    // Each call takes off 5 percent. The floor of 0.001 keeps a movable object off zero, from
    // which growth by a factor could not lift it.
    if (distance < 0.0f) {
        o.speed = std::fmin(o.speed * 0.95f, o.max_speed);
        if (o.speed <= 0.001f && o.max_speed > 0.0f) o.speed = 0.001f;
    } else if (distance < 96.0f && p.altitude < 1 && o.move_mode == 2) {
        // The factor is 1/95.5: distance 47 gives about half of max_speed, and full speed is
        // reached just inside the 96 limit.
        o.speed = std::fmax(std::fmin((distance + 1.0f) * 0.010471204f * o.max_speed, o.max_speed), 0.001f);
        o.seq_state[0] = 2;
    } else if (distance < 64.0f) {
        // The factor is 1/62, so distance 30 gives half speed. A helicopter at 24 gets 0.5 of
        // max_speed, or 0.625 with an order waiting.
        if (p.altitude < 1) o.speed = std::fmin((distance + 1.0f) * 0.016129032f * o.max_speed, o.max_speed);
        else if (o.mode_byte == MODE_HELICOPTER)
            // With an order waiting it keeps a little more way on.
            o.speed = std::fmin((distance + 1.0f) * (obj_has_queued_order(row) ? 0.025f : 0.02f) * o.max_speed,
                                o.max_speed);
    }
}

void ai_accelerate_to_cruise(i32 row, f32* vx, f32* vy) {
    if (!obj_row_in_table(row)) return;
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    if ((p.altitude < 1 && o.id != 0) || def_is_infantry(row)) {
        o.speed = o.max_speed;
        return;
    }
    if (o.mode_byte == MODE_PLANE) return;
    // A zero max_speed must leave here, because the velocity is divided by it below.
    if (p.kind != PLACE_KIND_OBJECT || p.side == SIDE_NEUTRAL || o.max_speed == 0.0f) return;
    const f32 v = std::sqrt(*vx * *vx + *vy * *vy);
    // Above 1, speed restarts from the velocity's length if that is over 0.1 short of max_speed:
    // length 4 with max_speed 6 gives 4, then 4.6 after the growth below. At 1 or less, speed
    // restarts at 1 and a full-speed velocity is cut to length 1.
    if (o.speed_step > 1.0f && v < o.max_speed - 0.1f) {
        o.speed = v;
        o.speed_step = v;
    } else if (o.speed_step <= 1.0f) {
        o.speed = 1.0f;
        *vx /= o.max_speed;
        *vy /= o.max_speed;
    }
    if (o.speed < o.max_speed) o.speed *= 1.15f;
    if (o.speed > o.max_speed) o.speed = o.max_speed;
}

void ai_apply_slope_to_speed(i32 row, f32* vx, f32* vy) {
    if (!obj_row_in_table(row)) return;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    if (p.altitude > 0 || p.side == SIDE_NEUTRAL || o.process == fx_run_script) return;
    ai_update_ground_level(row);
    const i32 e = map_height_at(static_cast<i32>(p.x + 48.0 * obj_angle_cos(p.heading)),
                                static_cast<i32>(p.y - 48.0 * obj_angle_sin(p.heading)));
    const i32 f = o.ground_height;
    const i32 h = (f - e) / -3;
    // Only a height difference of 1 to 47 over the 48 units ahead counts as a slope; level ground
    // and taller steps leave the velocity alone. Infantry on a slope keep their old roll.
    if ((f - e > 0 && f - e <= 47) || (e - f > 0 && e - f < 48)) {
        const ResourceDef* d = def_of_row(row);
        if (!(d && d->armor_class == ARMOR_INFANTRY)) p.roll = static_cast<i16>(r3d_angle_of_vector(48, h));
        // Climbing 16 leaves 111/127 of the velocity, about 0.87; descending 16 gives 143/127,
        // about 1.13. The limit of 47 keeps the factor positive.
        const f32 k = static_cast<f32>(f - e + 127) / 127.0f;
        *vx *= k;
        *vy *= k;
    } else {
        p.roll = 0;
    }
    // A quarter turn gives the sideways slope, which goes into pitch, while roll carries the slope
    // along the heading. Whole-number division by 4 makes differences below 4 come out level.
    const i32 s = p.heading + 1024;
    const i32 t = map_height_at(static_cast<i32>(p.x + 48.0 * obj_angle_cos(s)), static_cast<i32>(p.y - 48.0 * obj_angle_sin(s)));
    const i32 side = t > f ? t - f : f - t;
    p.pitch = static_cast<i16>(side >= 1 && side <= 47 ? r3d_angle_of_vector(48, (f - t) / -4) : 0);
}

void ai_set_velocity_from_heading(i32 row) {
    if (!obj_row_in_table(row)) return;
    ObjectRecord& o = object_table[row];
    const i32 a = placement_table[row].heading;
    o.vel_x = static_cast<f32>(o.speed * obj_angle_cos(a));
    o.vel_y = static_cast<f32>(-o.speed * obj_angle_sin(a));
}

void ai_set_velocity_at(i32 row, f32 v) {
    if (!obj_row_in_table(row)) return;
    ObjectRecord& o = object_table[row];
    const i32 a = obj_normalise_angle(placement_table[row].heading);
    o.vel_x = static_cast<f32>(v * obj_angle_cos(a));
    o.vel_y = static_cast<f32>(-v * obj_angle_sin(a));
}

namespace {

f64 dist2(f64 x0, f64 y0, f64 x1, f64 y1) { return (x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0); }

// Foot soldiers of the other side do not stop a vehicle or a land barrier:
// it drives on.
bool drives_through(i32 row, i32 b) {
    return def_is_infantry(b) && placement_table[b].side != placement_table[row].side && !def_is_infantry(row) &&
           def_is_unit_or_land_barrier(row);
}

}  // namespace

i32 ai_steer_around_blockers(i32 row) {
    if (!obj_row_in_table(row) || net_state != NET_STATE_OFF || !obj_live_row(row)) return 0;
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    const ResourceDef* d = def_of_row(row);
    if (!d) return 0;
    if (d->armor_class == ARMOR_SUBMERGED && o.smoke <= 0) return 0;
    const bool leaving_parent = o.process == ai_state_move_from_parent;
    if (leaving_parent && o.state_counter < 12) return 0;
    // While stun counts down, one per call, no look-ahead takes place.
    if (o.stun > 0) {
        --o.stun;
        return 0;
    }
    if (p.altitude > 0 || (p.side != SIDE_OWN && p.side != SIDE_OTHER) || p.kind != PLACE_KIND_OBJECT) return 0;
    if (o.vel_x == 0.0f && o.vel_y == 0.0f) return 0;

    const i32 to_aim = r3d_angle_of_vector_scaled(static_cast<f32>(o.aim_x - p.x), static_cast<f32>(o.aim_y - p.y));
    // Folding the difference into half a turn either way keeps the halfway heading on the shorter
    // side: heading 4000 and bearing 200 differ by -3800, which becomes 296, so the look goes
    // along 4148.
    i32 half = to_aim - p.heading;
    while (half > 2048) half -= 4096;
    while (half < -2048) half += 4096;
    const i32 a = p.heading + half / 2;
    f32 look = static_cast<f32>(std::sqrt(dist2(p.x, p.y, o.aim_x, o.aim_y)));
    // The look ends at the aim point or at this cap, whose lower bound is 64: max_speed 5 gives
    // 30, raised to 64, while a ship with 10 gets 80.
    const f32 cap = o.max_speed * (o.move_mode == MOVE_MODE_NAVAL ? 8.0f : 6.0f);
    if (look > cap) look = cap < 64.0f ? 64.0f : cap;

    const f32 ex = static_cast<f32>(p.x + (look + o.size) * obj_angle_cos(a));
    const f32 ey = static_cast<f32>(p.y - (look + o.size) * obj_angle_sin(a));
    i32 b = 0;
    {
        // Other units count as obstacles for this one while the line is tested.
        TerrainQueryScope units(TERRAIN_QUERY_NORMAL, 0, row);
        if (!path_unit_line_blocked(row, p.x, p.y, ex, ey) || !terrain_hit_flag) return 0;
        b = terrain_hit_row;
    }
    if (b == row || !obj_live_row(b) || drives_through(row, b) || o.pad == b + 1) return 0;
    if (placement_table[b].side == p.side && hud_in_same_formation(row, b)) return 0;

    const ObjectRecord& q = object_table[b];
    const bool b_still = q.vel_x == 0.0f && q.vel_y == 0.0f && q.stun == 0;
    if (b_still && !leaving_parent) {
        // Recorded negated, as the move step expects of a blocker found
        // before it: it turns it back into row + 1 for the next step's
        // handler, which then stops short of a goal this unit holds.
        o.blocker = -(b + 1);
        const PlacementRecord& bp = placement_table[b];
        if (dist2(p.x + o.vel_x, p.y + o.vel_y, bp.x, bp.y) > dist2(p.x, p.y, bp.x, bp.y)) o.stun = 0;
        return 0;
    }
    // Of two moving units the lower row pauses for 10 calls and the higher one searches for a way
    // round, so they do not both stop for each other.
    if (!b_still && q.stun == 0 && b > row) {
        ai_stop(row);
        o.stun = 10;
        return 1;
    }
    const f32 reach = 1.5f * look + o.size;
    // Every heading is tried from the same point while nothing moves: the
    // objects round it are gathered once for all of them, in a box that
    // holds every line tried (and a unit more for rounding).
    const f32 around = reach + 1.0f;
    TerrainSegmentScope still(p.x - around, p.y - around, p.x + around, p.y + around);
    // Fans out from the look heading by 32 at a time, plus before minus, so the smallest deviation
    // wins. Step 64 is 2048, half a turn, which completes the circle.
    for (i32 k = 1; k <= 64; ++k) {
        for (i32 sgn = 1; sgn >= -1; sgn -= 2) {
            const i32 h = a + sgn * 32 * k;
            const f32 tx = static_cast<f32>(p.x + reach * obj_angle_cos(h));
            const f32 ty = static_cast<f32>(p.y - reach * obj_angle_sin(h));
            if (!path_line_too_slow(row, p.x, p.y, tx, ty)) {
                ai_start_obstacle_avoidance(row, static_cast<i32>(tx), static_cast<i32>(ty));
                return 1;
            }
        }
    }
    // No heading is open: the next 20 calls only count down before the search runs afresh.
    o.stun = 20;
    return 1;
}

void ai_start_obstacle_avoidance(i32 row, i32 x, i32 y) {
    if (!obj_row_in_table(row)) return;
    ObjectRecord& o = object_table[row];
    o.avoid_x = x;
    o.avoid_y = y;
    o.path_id = 0;
    o.avoid_count = 0;
    o.avoid_side = 0;
    o.path_data = 0;
    o.avoid_hold = 0;
    // saved_process holds the behaviour from before the avoidance. Saving path_follow_handler over
    // it when an avoidance restarts would lose that behaviour; the two retreat states are not
    // saved either.
    if (o.process != path_follow_handler && o.process != ai_state_move_away && o.process != ai_state_run_away)
        o.saved_process = o.process;
    o.process = path_follow_handler;
}

namespace {

// Moves the row `step` units from (fx, fy) straight away from it, when its
// definition may stand on the ground there.
void step_away_from(i32 row, f64 fx, f64 fy, f32 step) {
    PlacementRecord& p = placement_table[row];
    const ResourceDef* d = def_of_row(row);
    const f64 dx = p.x - fx, dy = p.y - fy;
    // An object exactly on the point has no direction to leave in, and the length is divided by
    // below. An offset of (3, 4) with step 6 moves it by (3.6, 4.8).
    const f64 len = std::sqrt(dx * dx + dy * dy);
    if (!d || len <= 0.0) return;
    const f32 nx = static_cast<f32>(p.x + step * dx / len);
    const f32 ny = static_cast<f32>(p.y + step * dy / len);
    const i32 cls = map_terrain_class_at(static_cast<i32>(nx), static_cast<i32>(ny));
    // The class is checked against the table bounds before it indexes terrain_speed; a speed of 0
    // or less keeps the object where it is.
    if (cls < 0 || cls >= TERRAIN_CLASS_COUNT || d->terrain_speed[cls] <= 0.0f) return;
    p.x = nx;
    p.y = ny;
    // The position index must learn of the move, or it would go on holding the old place.
    obj_index_moved(row);
}

bool moving(const ObjectRecord& o) { return o.vel_x != 0.0f || o.vel_y != 0.0f; }

}  // namespace

void ai_nudge_stopped_ship(i32 row) {
    if (!obj_row_in_table(row) || !obj_live_row(row)) return;
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    const ResourceDef* d = def_of_row(row);
    if (!d || o.move_mode != MOVE_MODE_NAVAL || p.kind != PLACE_KIND_OBJECT || o.id == 0) return;
    if (!ai_is_idle(row) || moving(o) || d->armor_class == ARMOR_LANDING_CRAFT) return;
    TerrainQueryScope tiles(TERRAIN_QUERY_TILES_ONLY);
    // The probe must run before the step, which starts from probe_block_x and probe_block_y.
    if (ai_probe_terrain_ahead_b(row, p.heading, static_cast<i32>(p.x), static_cast<i32>(p.y)) == TERRAIN_OCEAN) return;
    step_away_from(row, probe_block_x, probe_block_y, 6.0f);
}

void ai_push_off_overlap(i32 row) {
    if (!obj_row_in_table(row) || !obj_live_row(row)) return;
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    const ResourceDef* d = def_of_row(row);
    if (!d || d->armor_class == ARMOR_SUBMERGED || o.carrier != 0 || o.max_speed <= 0.0f) return;
    if (p.altitude > 0 || o.mode_byte == MODE_PLANE || o.mode_byte == MODE_HELICOPTER) return;
    const i32 r = static_cast<i32>(3.0f * o.size);
    if (!ai_any_other_object_within_radius(static_cast<i32>(p.x), static_cast<i32>(p.y), r, row)) return;
    const i32 other = found_object_row;
    if (other == row || !obj_live_row(other) || !def_is_land_sea_air(other) || o.pad == other + 1) return;
    const ResourceDef* od = def_of_row(other);
    if (od && od->armor_class == ARMOR_SUBMERGED) return;
    // Goes on when both stand still, or when this unit moves and is not infantry. A standing unit
    // is therefore not shifted by one passing it.
    if ((moving(o) || moving(object_table[other])) && (!moving(o) || def_is_infantry(row))) return;
    step_away_from(row, placement_table[other].x, placement_table[other].y, 8.0f);
}

i32 ai_take_path_allowance(i32 row) {
    if (!obj_row_in_table(row)) return 0;
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    if (hud_is_in_formation(row)) return 0;
    // Below 0 the counter is a delay: -3 refuses three calls while climbing to 0. Above 0 it is a
    // budget, and at 0 calls are refused until it is raised elsewhere. Formation members left
    // earlier, so their delay stands still.
    if (o.state_data_2 < 0) {
        ++o.state_data_2;
        return 0;
    }
    if (obj_is_outside_map(row, 10)) return 0;
    if (p.altitude == 0 && p.kind != PLACE_KIND_LIFTED && o.mode_byte != MODE_PLANE && o.mode_byte != MODE_HELICOPTER &&
        o.blocker == 0 && o.state_data_2 > 0 && o.max_speed >= 0.5f) {
        --o.state_data_2;
        return 1;
    }
    return 0;
}

i32 ai_step_toward_destination(i32 row) {
    if (!obj_row_in_table(row)) return 0;
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    if (std::fabs(o.aim_x - p.x) > 128.0f || std::fabs(o.aim_y - p.y) > 128.0f) return 0;
    if (!ai_find_object_near_point(o.aim_x, o.aim_y, static_cast<i32>(2.0f * o.size), row)) return 0;
    i32 x = o.aim_x, y = o.aim_y;
    if (o.move_mode == MOVE_MODE_NAVAL) obj_find_free_sea_spot_near(o.aim_x, o.aim_y, row, &x, &y);
    else obj_find_free_spot_near(o.aim_x, o.aim_y, row, &x, &y);
    // The destination is compared before the aim is overwritten; one that already differs from the
    // aim is kept.
    if (o.dest_x == o.aim_x && o.dest_y == o.aim_y) {
        o.dest_x = x;
        o.dest_y = y;
    }
    o.aim_x = x;
    o.aim_y = y;
    // Clearing the blocker also matters to ai_take_path_allowance, which refuses while one is
    // recorded.
    o.blocker = 0;
    return 0;
}
