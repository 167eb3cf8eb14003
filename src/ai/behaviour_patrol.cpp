/*
 * Steers units that patrol, either along a numbered path of up to 16 points or circling where they
 * are. The mode-setting behaviours run each step, fix the unit's mode byte and pass on to one of
 * two common routines. The path routine keeps its place in patrol_route and patrol_point, and
 * copies the current point into patrol_2, which later serves as the centre to circle. A patrol may
 * break off to engage a target or go home. The angle helpers work in 4096ths of a turn.
 */
#include "ai/behaviour_patrol.h"

#include "ai/behaviour_move.h"
#include "ai/behaviour_wait.h"
#include "ai/manoeuvres.h"
#include "ai/movement_internal.h"
#include "ai/unit_state.h"
#include "ai/ground_movement.h"
#include "sim/armour_classes.h"
#include "sim/map_bounds.h"
#include "sim/motion.h"
#include "sim/position_index.h"
#include "sim/resource_defs.h"
#include "sim/rotation.h"
#include "ui/patrol_paths.h"

// --- Angles ------------------------------------------------------------------------

namespace {

// Into 0..4096: a negative angle becomes 4096 less its magnitude modulo a
// turn, so that a whole negative number of turns comes out as 4096.
i32 wrap_angle(i32 a) {
    // The magnitude is taken in 64 bits because negating the smallest i32 would overflow.
    if (a >= 0) return a % ANGLE_FULL_TURN;
    return ANGLE_FULL_TURN - static_cast<i32>((-static_cast<i64>(a)) % ANGLE_FULL_TURN);
}

}  // namespace

i32 ai_angle_difference(i32 a, i32 b) {
    // The raw difference can be almost a full turn, so it is folded to the shorter way round: from
    // 4000 to 100 gives -3900, and adding 4096 makes it 196.
    i32 d = wrap_angle(b) - wrap_angle(a);
    if (d > ANGLE_HALF_TURN) d -= ANGLE_FULL_TURN;
    if (d < -ANGLE_HALF_TURN) d += ANGLE_FULL_TURN;
    return d;
}

i32 ai_unwrap_angle_toward(i32* angle, i32 reference) {
    i32 p = wrap_angle(*angle);
    const i32 a = wrap_angle(reference);
    // Shifting the angle by one turn may take it out of 0..4096 on purpose, so that it can be
    // stepped toward the reference without a jump. With *angle at 4000 and a reference of 100 it
    // becomes -96, and 196 is returned.
    if (a - p > ANGLE_HALF_TURN) p += ANGLE_FULL_TURN;
    else if (p - a > ANGLE_HALF_TURN) p -= ANGLE_FULL_TURN;
    *angle = p;
    return a - p;
}

void ai_turn_steps_by_distance(i32 row, i32 distance) {
    if (!obj_row_in_table(row)) return;
    const PlacementRecord& p = placement_table[row];
    const f32 s = object_table[row].speed;
    i32 steps = 1;
    // Low units turn harder the nearer the goal is, so that they don't orbit it. At speed 4, a
    // distance of 20 gives 6 turn steps, 24 gives 4, 28 gives 3, 32 gives 2 and anything farther
    // 1. From altitude 10 up it is one step at any distance.
    if (p.altitude < 10) {
        if (distance <= 2.0f * s && p.altitude < 1) {
            // Turn until facing the goal; a unit that cannot turn stops trying
            // as soon as a step changes nothing.
            for (i32 guard = 0; guard < ANGLE_FULL_TURN && p.heading != p.target_heading; ++guard) {
                const i16 before = p.heading;
                obj_turn_step(row);
                if (p.heading == before) break;
            }
            return;
        }
        if (distance <= 5.0f * s) steps = 6;
        else if (distance <= 6.0f * s) steps = 4;
        else if (distance <= 7.0f * s) steps = 3;
        else if (distance <= 8.0f * s) steps = 2;
    }
    for (i32 i = 0; i < steps; ++i) obj_turn_step(row);
}

// --- Patrols -----------------------------------------------------------------------

namespace {

// A patrol engaging what the defensive scan found (shared with the wait
// handlers' step 3 rules). 1 when the scan found something.
i32 engage_found_target(i32 row, bool may_go_home) {
    // Row 0 counts as no target here, just like a negative answer. Going home takes precedence
    // over fighting back, but just for units of SIDE_OWN.
    const i32 t = ai_find_target_in_range(row);
    if (t <= 0) return 0;
    if (may_go_home && placement_table[row].side == SIDE_OWN && ai_return_unit_to_home(row)) return 1;
    ai_defend_against(row, t);
    return 1;
}

// The index is tested first, so the path is not read past its 16 entries. A point at 0,0 ends a
// shorter path.
bool point_is_end(const i32 (*path)[2], i32 i) { return i > 15 || (path[i][0] == 0 && path[i][1] == 0); }

}  // namespace

i32 ai_state_patrol_around(i32 row) {
    if (!obj_row_in_table(row)) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    const bool air = p.altitude >= 1;
    if (ai_is_aircraft(o)) {
        ai_smooth_altitude(row);
        obj_relax_bank(row);
    }
    const ResourceDef* d = def_of_row(row);
    const i32 armor = d ? d->armor_class : 0;
    if (armor == ARMOR_SATELLITE) {
        ai_stop(row);
        o.process = ai_state_wait_with_radar;
        return 1;
    }
    const bool circling = (o.state_flags & STATEF_CIRCLE) != 0;
    // Steps flown straight before the next correction when there is no path to follow.
    const i32 n = circling ? (air ? 15 : 10) : 20;
    // A negative state_data_1 is a delay: the unit keeps turning, and an airborne one flying,
    // until the count reaches 0. It looks for no targets meanwhile.
    if (o.state_data_1 < 0) {
        if (++o.state_data_1 == 0) o.state_counter = 0;
        ai_turn_turret(row, 0);
        obj_turn_step(row);
        if (air) ai_set_velocity_from_heading(row);
        o.order_position = 0;
        return 1;
    }
    ++o.state_data_1;
    // The scan starts at the 40th step and then runs on each step, as the count is not reset here.
    if (o.state_data_1 >= 40 && engage_found_target(row, true)) return 1;
    if ((o.mode_byte == MODE_PLANE && air) || armor == ARMOR_FLAT_HULL) {
        if (ai_try_air_manoeuvre(row)) return 1;
    }
    o.order_position = 0;

    // A path number from a script, a saved game or a peer names a path only
    // within the history; anything else circles where the unit is.
    const i32(*path)[2] = o.patrol_route >= 1 ? hud_patrol_path(o.patrol_route) : nullptr;
    if (o.patrol_route >= 1 && !path) {
        o.patrol_route = 0;
        o.patrol_point = 0;
    }
    if (!path) {
        ++o.state_counter;
        ai_turn_turret(row, 0);
        if (o.state_counter < n && o.speed > 0.0f) {
            obj_turn_step(row);
            if (def_is_land_with_slot2_flag(row)) {
                ai_stop(row);
            } else {
                ai_set_velocity_from_heading(row);
                if (!air) {
                    o.vel_x *= 0.5f;
                    o.vel_y *= 0.5f;
                }
            }
            return 1;
        }
        if (o.speed <= 0.0f) return 1;
        // Without a centre the unit turns by 256, a sixteenth of a turn, after every 20 steps, so
        // sixteen legs bring it round to its first heading.
        if (!circling) {
            p.target_heading = obj_normalise_angle(p.heading + 256);
            obj_turn_step(row);
            ai_set_velocity_from_heading(row);
            o.state_counter = 0;
            return 1;
        }
        const i32 dist = ai_distance_to(row, o.patrol_2_x, o.patrol_2_y);
        // Close enough to the centre, it keeps its velocity. The counter stays at or above n, so
        // the distance is tested again on the next step.
        if (dist < 100 && (p.altitude > 1 || dist < 48)) return 1;
        p.target_heading = r3d_angle_of_vector_scaled(static_cast<f32>(o.patrol_2_x - p.x),
                                                      static_cast<f32>(o.patrol_2_y - p.y));
        // The negative start gives the unit time to fly back before the next check: for an
        // aircraft n is 15, so the count runs from -30 to 15, which is 45 steps.
        o.state_counter = -2 * n;
        obj_turn_step(row);
        ai_set_velocity_from_heading(row);
        return 1;
    }

    if (o.patrol_point < 0 || o.patrol_point > 15) o.patrol_point = 0;
    const i32 px = path[o.patrol_point][0];
    const i32 py = path[o.patrol_point][1];
    // patrol_2 keeps the last point aimed at, so a unit whose path ends has a centre to circle.
    o.aim_x = o.patrol_2_x = px;
    o.aim_y = o.patrol_2_y = py;
    if (!obj_point_inside_map(px, py)) {
        ai_set_velocity_from_heading(row);
        o.patrol_route = 0;
        o.patrol_point = 0;
        return 1;
    }
    ai_aim_heading_at(row, px, py);
    ai_turn_turret(row, 0);
    const i32 dist = ai_distance_to(row, px, py);
    ai_turn_steps_by_distance(row, dist);
    // A point is reached when one step would cover the distance left. The unit is put exactly on
    // it, and the position index has to be told of the jump.
    if (o.speed >= dist || dist <= 8) {
        p.x = static_cast<f32>(px);
        p.y = static_cast<f32>(py);
        obj_index_moved(row);
        ++o.patrol_point;
        if (point_is_end(path, o.patrol_point)) {
            // Reaching the end at index 1 means the path has a single point: the route is dropped
            // and the unit circles that point. Longer paths start over at point 0.
            if (o.patrol_point == 1) o.patrol_route = 0;
            o.patrol_point = 0;
        }
        if (o.patrol_route >= 1) {
            ai_aim_heading_at(row, path[o.patrol_point][0], path[o.patrol_point][1]);
            ai_turn_turret(row, 0);
        } else {
            o.state_counter = 0;
            o.state_flags |= STATEF_CIRCLE;
        }
    }
    ai_set_velocity_from_heading(row);
    return 1;
}

i32 ai_state_plane_patrol(i32 row) {
    if (!obj_row_in_table(row)) return 1;
    // The mode is set again on every step because the common routine reads it: MODE_PLANE lets an
    // airborne unit try air manoeuvres there.
    object_table[row].mode_byte = MODE_PLANE;
    object_table[row].state_flags &= ~STATEF_HOLD;
    return ai_state_patrol_around(row);
}

i32 ai_state_heli_patrol(i32 row) {
    if (!obj_row_in_table(row)) return 1;
    object_table[row].mode_byte = MODE_HELICOPTER;
    object_table[row].state_flags &= ~STATEF_HOLD;
    return ai_state_patrol_around(row);
}

i32 ai_state_radar_plane(i32 row) {
    if (!obj_row_in_table(row)) return 1;
    object_table[row].mode_byte = MODE_PLANE;
    object_table[row].state_flags &= ~STATEF_HOLD;
    return ai_state_close_patrol(row);
}

i32 ai_state_close_patrol(i32 row) {
    if (!obj_row_in_table(row)) return 1;
    ObjectRecord& o = object_table[row];
    o.order_position = 0;
    // Flies 70 steps with two turn steps in each, then spends one step reversing the target
    // heading, which gives a long narrow loop. A unit without speed does nothing here.
    if (o.state_counter < 70 && o.speed > 0.0f) {
        ai_set_velocity_from_heading(row);
        obj_turn_step(row);
        obj_turn_step(row);
        ++o.state_counter;
    } else if (o.speed > 0.0f) {
        o.state_counter = 0;
        placement_table[row].target_heading += ANGLE_HALF_TURN;
    }
    return 1;
}
