/*
 * Moves the units of a group up to a target and holds their fire until the group is in place.
 * ai_tally_roe_groups first rebuilds a shared table of who is still closing in and how far off
 * they are; the object processes then read that snapshot during the step. A travelling unit that
 * reaches its stand-off switches to the attack state, which waits for the counts to drop to zero
 * and then orders the attack. The closing state instead holds a faster class back for slower ones
 * before ordering it in. Losing the target sends a unit back to its order list.
 */
#include "ai/group_approach.h"

#include <cmath>
#include <cstring>

#include "ai/behaviour_move.h"
#include "ai/behaviour_patrol.h"
#include "ai/ground_movement.h"
#include "ai/movement_internal.h"
#include "ai/orders.h"
#include "ai/weapon_reach.h"
#include "map/path_requests.h"
#include "sim/armour_classes.h"
#include "sim/motion.h"
#include "sim/object_flags.h"
#include "sim/objects.h"
#include "sim/order_codes.h"
#include "sim/resource_defs.h"
#include "sim/type_codes.h"
#include "sim/weapons.h"

RoeGroupTally roe_group_tally_table;

namespace {

// Near the stand-off a unit brakes; nearer still a ground unit faces its goal.
constexpr f32 BRAKE_SPAN = 96.0f;
constexpr f32 SNAP_HEADING_SPAN = 64.0f;
constexpr f32 BRAKE_MIN_SPEED = 1.0f;
// Below this altitude a unit counts as on the ground here.
constexpr i32 GROUND_ALTITUDE = 2;

// saved_process is tested too, so a unit whose process was swapped for path_follow_handler on the
// way still counts as closing in.
bool runs(const ObjectRecord& o, ObjectProcess state) {
    return o.process == state || o.saved_process == state;
}

bool closing_in(const ObjectRecord& o) {
    return runs(o, ai_state_travel_to_stage) || runs(o, ai_state_close_on_target_by_roe);
}

// The row of the key, taking the next free row for a new group; -1 when all are taken.
i32 find_or_add_group(i32 key) {
    RoeGroupTally& t = roe_group_tally_table;
    const i32 r = ai_roe_group_row(key);
    if (r >= 0) return r;
    if (t.rows_used >= ROE_GROUP_ROWS) return -1;
    t.count[t.rows_used][0] = key;
    return t.rows_used++;
}

bool on_ground(i32 row) {
    return placement_table[row].altitude < GROUND_ALTITUDE;
}

// The target is gone: back to the order list.
void back_to_orders(i32 row, bool drop_saved) {
    ObjectRecord& o = object_table[row];
    // Without this, closing_in would still match through saved_process and the unit would keep
    // being tallied for a target it has lost.
    if (drop_saved) o.saved_process = nullptr;
    o.order_position = 0;
    o.order_list[0] = 0;
    o.state_counter = 0;
    o.process = wpn_run_next_order;
    placement_table[row].initial_state = o.mode_byte;
}

i32 rounded_x(i32 row) {
    return ai_rounded(placement_table[row].x);
}
i32 rounded_y(i32 row) {
    return ai_rounded(placement_table[row].y);
}

} // namespace

i32 ai_roe_group_row(i32 key) {
    const RoeGroupTally& t = roe_group_tally_table;
    for (i32 r = 0; r < t.rows_used; ++r)
        if (t.count[r][0] == key) return r;
    return -1;
}

i32 ai_roe_target_class(i32 row) {
    if (!obj_live_row(row)) return ROE_CLASS_NONE;
    const ObjectRecord& o = object_table[row];
    // The weapon is tested before the mode, so a helicopter carrying a large missile is in the
    // missile class. An unarmed object reaches a class by its mode, its infantry armour or the
    // land type.
    if (o.weapon_def >= 0) {
        if (o.weapon_def & PASSENGER_WEAPON) return ROE_CLASS_MISSILE;
        const ResourceDef* w = def_at(o.weapon_def);
        if (w && w->type == DEF_TYPE_LARGEMISSILE) return ROE_CLASS_MISSILE;
    }
    if (o.mode_byte == MODE_HELICOPTER) return ROE_CLASS_HELICOPTER;
    if (o.mode_byte == MODE_PLANE) return ROE_CLASS_PLANE;
    const i32 armor = def_armor_of_row(row);
    if (armor == ARMOR_INFANTRY || armor == ARMOR_INFANTRY_WADER || armor == ARMOR_INFANTRY_COUPLED)
        return ROE_CLASS_FOOT;
    if (o.weapon_def >= 0) return ROE_CLASS_GROUND;
    if (def_type_of_row(row) == DEF_TYPE_LAND) return ROE_CLASS_GROUND;
    return ROE_CLASS_NONE;
}

void ai_tally_roe_groups() {
    RoeGroupTally& t = roe_group_tally_table;
    std::memset(&t, 0, sizeof t);
    const i32 first = static_object_count < 0 ? 0 : static_object_count;
    for (i32 row = first; row < obj_used_rows(); ++row) {
        if (!obj_live_row(row) || placement_table[row].side != SIDE_OWN) continue;
        const ObjectRecord& o = object_table[row];
        if (!(o.max_speed > ROE_TALLY_MIN_SPEED)) continue;
        if (closing_in(o)) {
            const i32 g = find_or_add_group(o.group_target);
            if (g < 0) continue;
            const i32 c = ai_roe_target_class(row);
            // A unit without a class has -1, which must not be used as a column.
            if (c < ROE_CLASS_FIRST) continue;
            ++t.count[g][c];
            // The sum is rounded at each unit and the average below is cut to a whole number:
            // 100.4 and 50.6 add up to 100, then 151, and average 75.
            t.distance[g][c] =
                static_cast<i32>(std::lround(static_cast<f64>(t.distance[g][c]) + o.goal_distance));
        } else if (o.process == ai_state_attack_if_roe_allows) {
            // A waiting unit gives its group a row but adds to no count, so it does not hold the
            // others' fire.
            find_or_add_group(o.group_target);
        }
    }
    for (i32 g = 0; g < t.rows_used; ++g)
        for (i32 c = ROE_CLASS_FIRST; c <= ROE_CLASS_LAST; ++c)
            if (t.count[g][c] != 0) t.distance[g][c] /= t.count[g][c];
}

i32 ai_give_roe_engage_order(i32 row, i32 x, i32 y, i32 target_row, OrderQueueing queueing) {
    return ai_give_order(row, x, y, target_row, ORDER_ROE_ENGAGE, queueing);
}

i32 ai_state_travel_to_stage(i32 row) {
    if (!obj_row_in_table(row)) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    o.flags |= OBJF_ENGAGED;
    o.saved_process = ai_state_travel_to_stage;
    const i32 target = ai_checked_row(o.target);
    if (target < 0) {
        back_to_orders(row, true);
        return 1;
    }
    ai_turn_turret(row, 1);
    // Aim and destination are set again on each call, so the unit follows a moving target.
    o.aim_x = o.dest_x = rounded_x(target);
    o.aim_y = o.dest_y = rounded_y(target);
    const f32 stand_off = static_cast<f32>(o.stage_distance);
    const f32 d = std::hypot(static_cast<f32>(o.dest_x) - p.x, static_cast<f32>(o.dest_y) - p.y);
    // Evaluated left to right: the allowance is spent before the distance is looked at, so
    // reordering the tests would change how many plans a unit gets.
    if (ai_take_path_allowance(row) && d > stand_off && path_start_move(row, o.dest_x, o.dest_y)) return 1;

    ai_aim_heading_at(row, o.dest_x, o.dest_y);
    // With a stand-off of 200, a distance of 260 passes 60 to the braking ramp, and 180 passes
    // -20, which asks for a plain slow-down.
    if (d - stand_off <= BRAKE_SPAN && o.speed > BRAKE_MIN_SPEED) ai_brake_on_approach(row, d - stand_off);
    if (d <= stand_off && (on_ground(row) || ai_is_aircraft(o))) {
        o.state_flags &= ~STATEF_HOLD;
        o.vel_z = 0.0f;
        if (on_ground(row)) {
            p.altitude = 0;
            ai_stop(row);
        }
        if (o.mode_byte == MODE_HELICOPTER) ai_stop(row);
        // Only process changes here. saved_process still names the travel state, so the next tally
        // counts this unit as closing in once more; the attack state then overwrites it and the
        // count can fall.
        o.process = ai_state_attack_if_roe_allows;
        return 1;
    }
    obj_turn_step(row);
    // The heading is snapped before the velocity is derived from it, so the step already goes
    // straight at the target.
    if (d <= SNAP_HEADING_SPAN && on_ground(row)) p.heading = static_cast<i16>(p.target_heading);
    ai_set_velocity_from_heading(row);
    o.vel_z = 0.0f;
    o.state_flags &= ~STATEF_HOLD;
    return 1;
}

i32 ai_state_close_on_target_by_roe(i32 row) {
    if (!obj_row_in_table(row)) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    const i32 target = ai_checked_row(o.target);
    if (target < 0) {
        back_to_orders(row, true);
        return 1;
    }
    o.flags |= OBJF_ENGAGED;
    o.saved_process = ai_state_close_on_target_by_roe;
    // The weapon is selected before ai_roe_target_class is asked below, because the class depends
    // on weapon_def.
    ai_select_weapon_for_target(row);
    o.state_flags &= ~STATEF_HOLD;
    if (!on_ground(row)) {
        if (o.mode_byte == MODE_HELICOPTER)
            ai_stop(row);
        else if (o.mode_byte == MODE_PLANE)
            ai_state_close_patrol(row);
    } else {
        ai_stop(row);
        p.altitude = 0;
    }
    o.vel_z = 0.0f;

    // A faster class waits while a slower class of its group is still well behind it.
    const i32 g = ai_roe_group_row(o.group_target);
    const i32 c = ai_roe_target_class(row);
    if (g >= 0 && c > ROE_CLASS_FOOT) {
        const RoeGroupTally& t = roe_group_tally_table;
        // If a slower class averages 100, a unit at 140 or nearer waits and one at 141 goes on.
        // Waiting leaves process alone, so the test is repeated on the next call. Foot soldiers
        // have no slower class and do not wait.
        for (i32 j = ROE_CLASS_FIRST; j < c; ++j)
            if (t.count[g][j] > 0 && o.goal_distance <= ROE_HOLD_FACTOR * t.distance[g][j]) return 1;
    }
    ai_give_order_unqueued(row, rounded_x(target), rounded_y(target), target, ORDER_CLOSE_IN);
    return 1;
}

i32 ai_state_attack_if_roe_allows(i32 row) {
    if (!obj_row_in_table(row)) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    const i32 target = ai_checked_row(o.target);
    if (target < 0) {
        o.saved_process = ai_state_attack_if_roe_allows;
        // saved_process is kept here: it names the attack state, which closing_in does not match.
        back_to_orders(row, false);
        return 1;
    }
    o.flags |= OBJF_ENGAGED;
    o.saved_process = ai_state_attack_if_roe_allows;
    o.state_flags &= ~STATEF_HOLD;
    o.state_counter = 0;
    if (on_ground(row)) {
        p.altitude = 0;
        ai_stop(row);
    }
    if (o.mode_byte == MODE_HELICOPTER) ai_stop(row);
    o.vel_z = 0.0f;

    // Nobody fires while some member of the group still travels or closes in.
    const i32 g = ai_roe_group_row(o.group_target);
    if (g >= 0) {
        const RoeGroupTally& t = roe_group_tally_table;
        i32 moving = 0;
        // The loop stops short of ROE_CLASS_MISSILE, so missile carriers still on their way do not
        // hold the others' fire.
        for (i32 j = ROE_CLASS_FIRST; j < ROE_CLASS_MISSILE; ++j)
            moving += t.count[g][j];
        if (moving > 0) return 1;
    }
    ai_give_order_unqueued(row, rounded_x(target), rounded_y(target), target, ORDER_ATTACK);
    return 1;
}
