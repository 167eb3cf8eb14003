/*
 * Moves units on and off carriers, runs a launcher's raise and reload cycle, and starts the
 * reactions a unit is told to make. The functions share two tables indexed by the same row:
 * object_table for behaviour, links and orders, placement_table for position and attitude. A
 * carrier link holds the carrier's row plus one, with 0 for none. Reactions swap the row's process
 * pointer and keep the old behaviour in saved_process or, when engaging, as a code in reaction.
 * Each direct write of a unit's x and y is followed by obj_index_moved, so that the position index
 * agrees with the table.
 */
#include "ai/launchers.h"

#include <cstring>

#include "ai/auto_engage.h"
#include "ai/behaviour_transport.h"
#include "ai/behaviour_wait.h"
#include "ai/carrier_links.h"
#include "ai/manoeuvres.h"
#include "ai/object_bounds.h"
#include "ai/orders.h"
#include "ai/pad_claims.h"
#include "ai/process_tests.h"
#include "ai/supply.h"
#include "map/path_requests.h"
#include "map/terrain_classes.h"
#include "net/net_state.h"
#include "sim/blast.h"
#include "sim/command_lists.h"
#include "sim/effects.h"
#include "sim/motion.h"
#include "sim/objects.h"
#include "sim/position_index.h"
#include "sim/queued_orders.h"
#include "sim/resource_defs.h"
#include "sim/rotation.h"
#include "sim/spawn.h"
#include "sim/weapons.h"
#include "ui/package_table.h"
#include "ui/packages.h"
#include "ui/selection.h"

// Row k serves the passenger at index k, so the order here is the order of the passenger list.
// Slots run 15 apart in x and alternate between y -7 and 7: index 2 stands at x 120, y -7.
const f32 deck_slot_table[DECK_SLOTS][3] = {
    {150, -7, -30}, {135, 7, -30}, {120, -7, -30}, {105, 7, -30},
    {90, -7, -30},  {75, 7, -30},  {60, -7, -30},  {45, 7, -30},
};

namespace {

// A unit leaving a carrier that cannot go anywhere sends the carrier this
// far back along its own heading.
constexpr i32 BACK_OFF_DISTANCE = 64;
// The released unit waits and defends; its order list restarts from there.
constexpr i32 RELEASED_RESUME_STATE = 15;
// Added only for carriers larger than the margin itself: size 40 puts the door 72 ahead, size 30
// leaves it at 30.
constexpr i32 HQ_DOOR_MARGIN = 32;
// While the launcher's countdown is above this the missile still rises.
constexpr i32 LAUNCH_RAISE_STEPS = 22;
// One thirtieth of a turn per step, in 4096ths.
constexpr f64 LAUNCH_ROLL_STEP = 136.5333;
constexpr f32 LAUNCH_ARM_SPEED = 6.5f;
constexpr i32 LAUNCH_ARM_RISE = 20;
constexpr i32 LAUNCHER_ARM_ALTITUDE = 90;
constexpr f32 LAUNCH_PUFF_ZOOM = 2.5f;
constexpr f32 DECK_ZOOM = 0.225f;
// Break turns: a target flying head-on (heading difference below this) is
// passed on the left, one flying away (above the second) on the right.
constexpr i32 BREAK_HEAD_ON = 682;
// Differences from 682 to 819 count as neither head-on nor away, and the row's parity then picks
// the side.
constexpr i32 BREAK_AWAY = 819;
constexpr i32 AIRBORNE_ABOVE = 9;

bool live(i32 row) { return row > 0 && obj_live_row(row); }

bool is_aircraft(const ObjectRecord& o) { return o.mode_byte == MODE_PLANE || o.mode_byte == MODE_HELICOPTER; }

// The behaviour a reaction puts aside: the one under path following when
// the unit follows a path.
ObjectProcess underlying_process(const ObjectRecord& o) {
    return o.process == path_follow_handler ? o.saved_process : o.process;
}

// While a unit follows a path, saved_process already holds the behaviour underneath. Overwriting
// it with the path handler would lose that behaviour.
void save_process_unless_following(ObjectRecord& o) {
    if (o.process != path_follow_handler) o.saved_process = o.process;
}

// Smallest angle between two headings, 0 to half a turn. For 3000 and 0 the raw difference 3000 is
// over 2048, so the result is 4096 - 3000 = 1096.
i32 angle_difference(i32 a, i32 b) {
    const i32 d = obj_normalise_angle(a - b);
    return d > ANGLE_HALF_TURN ? ANGLE_FULL_TURN - d : d;
}

// Does nothing when the unit already engages this way; a second pass would overwrite the stored
// aim point and old target with those of the engagement itself. The old behaviour has to be read
// before process is replaced.
void engage(i32 row, i32 target, ObjectProcess how) {
    ObjectRecord& o = object_table[row];
    if (o.process == how) return;
    o.engage_x = o.aim_x;
    o.engage_y = o.aim_y;
    o.reaction = ai_state_index_or_minus_one(underlying_process(o)) + 1;
    o.process = how;
    o.engage_target = o.target;
    o.target = target;
    // A running engage_timer is one of the things flee_test and computer_plane look for before a
    // unit answers an attack.
    if (live(target)) object_table[target].engage_timer = 1;
    o.state_data_1 = 10;
}

void manoeuvre(i32 row, ObjectProcess how) {
    ObjectRecord& o = object_table[row];
    o.engage_data += REACTION_COOLDOWN;
    save_process_unless_following(o);
    o.process = how;
    // The dive and loop handlers do their set-up when they see a counter of 0, so it has to be
    // cleared here.
    o.state_counter = 0;
    o.engage_timer = 0;
    o.fire_target = 0;
}

void point_ahead_of(i32 row, f32 distance, f32* x, f32* y) {
    f32 dx = 0.0f, dy = 0.0f;
    wpn_direction(placement_table[row].heading, &dx, &dy);
    *x = placement_table[row].x + distance * dx;
    *y = placement_table[row].y + distance * dy;
}

}  // namespace

// The arm moves only when the launcher has exactly one part and the countdown is above 22; below
// that only the smoke goes on. Each raising step adds 20 to the altitude and another 6.5 of speed
// against the heading, so the arm accelerates backwards.
i32 ai_spawn_launch_smoke(i32 row) {
    if (!obj_live_row(row)) return 1;
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    f32 dx = 0.0f, dy = 0.0f;
    wpn_direction(p.heading, &dx, &dy);
    const i32 arm = o.part_count == 1 ? o.part_rows[0] : -1;
    if (obj_live_row(arm) && o.launch_countdown > LAUNCH_RAISE_STEPS) {
        PlacementRecord& ap = placement_table[arm];
        // The cast drops the fraction toward zero, so from 0 the roll goes to -136, -272, -408.
        ap.roll = static_cast<i16>(static_cast<i32>(ap.roll - LAUNCH_ROLL_STEP));
        object_table[arm].vel_x -= LAUNCH_ARM_SPEED * dx;
        object_table[arm].vel_y -= LAUNCH_ARM_SPEED * dy;
        ap.altitude = static_cast<i16>(ap.altitude + LAUNCH_ARM_RISE);
    }
    // One puff for every fourth value of the countdown, set size_3 ahead of the drawn position.
    if (o.launch_countdown % 4 != 0) return 1;
    const i32 puff = wpn_spawn_named_effect("SmokePuf", static_cast<i32>(o.drawn_x + o.size_3 * dx),
                                            static_cast<i32>(o.drawn_y + o.size_3 * dy), o.drawn_heading,
                                            fx_state_smoke_puff, o.drawn_altitude, SIDE_NEUTRAL);
    if (puff > 0) {
        placement_table[puff].kind = PLACE_KIND_SMOKE;
        wpn_hold_still(puff);
        object_table[puff].zoom = LAUNCH_PUFF_ZOOM;
    }
    return 1;
}

// Undoes what ai_spawn_launch_smoke did to the arm: altitude, roll and velocity go back to rest. A
// new missile is made only outside network play, for SIDE_OTHER, and when nothing is aboard, so an
// unfired one is not doubled.
void ai_spawn_launcher_projectile(i32 row) {
    if (!obj_live_row(row) || def_armor_of_row(row) != ARMOR_LAUNCHER) return;
    ObjectRecord& o = object_table[row];
    const i32 arm = o.part_count == 1 ? o.part_rows[0] : -1;
    if (!obj_live_row(arm)) return;
    const PlacementRecord& p = placement_table[row];
    if (net_state == NET_STATE_OFF && p.side == SIDE_OTHER && o.passenger_count == 0) {
        const i32 def = def_find_by_name("ScudShooter");
        const i32 missile = def > 0 ? obj_spawn(def, o.drawn_x, o.drawn_y, static_cast<i16>(p.target_heading),
                                                 nullptr, static_cast<i16>(o.drawn_altitude), SIDE_NEUTRAL)
                                    : 0;
        if (missile > 0) ai_board_carrier(missile, row);
    }
    placement_table[arm].altitude = LAUNCHER_ARM_ALTITUDE;
    placement_table[arm].roll = 0;
    ObjectRecord& a = object_table[arm];
    a.vel_x = a.vel_y = a.vel_z = 0.0f;
}

// Puts the unit at the carrier's front edge, or at the carrier's own position when that edge is
// impassable. Aircraft and units already taking off or manoeuvring are left alone with result 0.
i32 ai_release_from_carrier(i32 row) {
    if (!obj_live_row(row)) return 0;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    const i32 c = obj_linked_row(o.carrier);
    if (c < 0 || is_aircraft(o) || ai_is_taking_off_or_manoeuvring(row)) return 0;
    ObjectRecord& co = object_table[c];
    const PlacementRecord& cp = placement_table[c];
    o.carrier = 0;
    f32 x = 0.0f, y = 0.0f;
    point_ahead_of(c, co.size, &x, &y);
    if (map_terrain_class_at(static_cast<i32>(x), static_cast<i32>(y)) == TERRAIN_NOPASS) {
        x = cp.x;
        y = cp.y;
    }
    p.x = x;
    p.y = y;
    obj_index_moved(row);
    if (o.speed == 0.0f) {
        const bool unit_queued = obj_has_queued_order(row) != 0;
        // A unit with speed 0 would stay in the exit. If neither side has a queued order, the
        // carrier backs off 64 and the unit waits; if the unit has one, it goes back aboard. A
        // queued order on the carrier alone changes nothing, and the release goes on.
        if (!unit_queued && !obj_has_queued_order(c)) {
            obj_remove_from_command_lists(c);
            f32 bx = 0.0f, by = 0.0f;
            wpn_direction(cp.heading + ANGLE_HALF_TURN, &bx, &by);
            ai_give_order_if_own(c, static_cast<i32>(cp.x + BACK_OFF_DISTANCE * bx),
                                 static_cast<i32>(cp.y + BACK_OFF_DISTANCE * by), 0, ORDER_MOVE);
            o.process = ai_state_wait_and_defend;
            o.resume_state = RELEASED_RESUME_STATE;
            p.initial_state = STATE_WAIT_AND_DEFEND;
        } else if (unit_queued) {
            // The link cleared above is restored from boarding_carrier, which the release left
            // untouched. Both order lists are emptied at their first entry.
            o.carrier = o.boarding_carrier;
            o.order_position = co.order_position = 0;
            o.order_list[0] = co.order_list[0] = OBJ_ORDER_LIST_END;
            obj_remove_from_command_lists(row);
            obj_remove_from_command_lists(c);
            return 1;
        }
    }
    if (p.altitude != 0) p.altitude = -1;
    const i32 count = obj_passenger_count(o);
    for (i32 k = 0; k < count; ++k) {
        const i32 q = o.passengers[k];
        // Units riding on the released unit move with it, but only those whose own carrier link
        // still points back to this row.
        if (!live(q) || object_table[q].carrier != row + 1) continue;
        placement_table[q].x = p.x;
        placement_table[q].y = p.y;
        obj_index_moved(q);
    }
    ai_update_ground_level(row);
    return 0;
}

// Acts only while both the unit and the carrier are on the ground. The goal is set in dest, home
// and aim alike, so that the unit has no other place to return to.
i32 ai_assign_hq_engineers(i32 row) {
    if (!obj_live_row(row)) return 1;
    ObjectRecord& o = object_table[row];
    const i32 c = obj_linked_row(o.boarding_carrier);
    if (c < 0 || is_aircraft(o) || placement_table[row].altitude > 0 || placement_table[c].altitude > 0) return 1;
    ObjectRecord& co = object_table[c];
    const ResourceDef* cd = def_of_row(c);
    if (co.primary_command == CMD_BUILDER && cd && std::strcmp(cd->name, "HQEngineers") == 0) {
        if (hud_selected_unit == row || hud_selected_unit == c) hud_selected_unit = -1;
        o.selection = co.selection = 0;
        obj_drop_queued_orders_of(c);
        o.sight = co.sight = 0;
        co.aim_x = co.aim_y = 0;
        co.state_counter = 0;
        // The list needs its end mark and a position of 0 before wpn_run_next_order starts it with
        // the take-off.
        co.order_position = 0;
        co.order_list[0] = STATE_HELI_TAKE_OFF;
        co.order_list[1] = STATE_ANIMATE_ALWAYS;
        co.order_list[2] = OBJ_ORDER_LIST_END;
        placement_table[c].kind = PLACE_KIND_LIFTED;
        wpn_run_next_order(c);
    }
    const f32 r = co.size > HQ_DOOR_MARGIN ? co.size + HQ_DOOR_MARGIN : co.size;
    f32 x = 0.0f, y = 0.0f;
    point_ahead_of(c, r, &x, &y);
    o.dest_x = o.home_x = o.aim_x = static_cast<i32>(x);
    o.dest_y = o.home_y = o.aim_y = static_cast<i32>(y);
    return 1;
}

// Turns each slot from model space by the carrier's drawn attitude and adds the drawn position, so
// parked aircraft stick to the deck as it is shown. Skipped passengers leave their slot empty,
// because k counts list entries and not parked aircraft.
void ai_place_carried_units(i32 row) {
    if (!obj_live_row(row)) return;
    const ObjectRecord& c = object_table[row];
    const i32 count = obj_passenger_count(c);
    for (i32 k = 0; k < count; ++k) {
        const i32 q = c.passengers[k];
        if (!live(q)) continue;
        ObjectRecord& o = object_table[q];
        if (!is_aircraft(o) || o.carrier != row + 1) continue;
        // A package shows only its lead on the deck; the rest ride below.
        if (group_id(o) != 0 && group_role(o) != PACKAGE_ROLE_PRIMARY) continue;
        // Once an aircraft that is taking off gets its pad claim, it is no longer pinned to the
        // deck here.
        if (ai_is_taking_off_or_manoeuvring(q) && ai_claim_pad(q, row)) continue;
        f32 x = deck_slot_table[k][0], y = deck_slot_table[k][1], z = deck_slot_table[k][2];
        r3d_transform_object_point(&x, &y, &z, c.drawn_roll, c.drawn_heading, c.drawn_pitch);
        PlacementRecord& p = placement_table[q];
        // The added half makes the later cast to i32 round for positive positions: 100 + 0.5 +
        // 12.7 is 113.2, drawn at 113.
        p.x = static_cast<f32>(c.drawn_x) + 0.5f + x;
        p.y = static_cast<f32>(c.drawn_y) + 0.5f + y;
        obj_index_moved(q);
        o.drawn_x = static_cast<i32>(p.x);
        o.drawn_y = static_cast<i32>(p.y);
        o.ground_level = 1.0f;
        p.altitude = 1;
        o.drawn_altitude = 1;
        p.heading = static_cast<i16>(c.drawn_heading);
        o.drawn_heading = c.drawn_heading;
        o.zoom = DECK_ZOOM;
    }
}

// Compares the own heading with the target's reversed heading. Headings 0 and 2048 give a
// difference of 0, head-on, so left; headings 0 and 0 give 2048, flying away, so right. A target
// already veering right swaps either choice. With no airborne target, odd rows go left and even
// rows right.
void ai_choose_break_turn(i32 row) {
    if (!obj_live_row(row) || ai_is_aircraft_in_transition(row)) return;
    ObjectRecord& o = object_table[row];
    const i32 t = o.target;
    const bool airborne = live(t) && placement_table[t].altitude > AIRBORNE_ABOVE;
    bool left = (row & 1) != 0;
    if (airborne) {
        const bool target_veers_right = object_table[t].process == ai_state_plane_veer_right;
        const i32 d = angle_difference(placement_table[row].heading, placement_table[t].heading + ANGLE_HALF_TURN);
        if (d < BREAK_HEAD_ON) left = !target_veers_right;
        else if (d > BREAK_AWAY) left = target_veers_right;
    }
    o.process = left ? ai_state_plane_veer_left : ai_state_plane_veer_right;
}

void ai_apply_unit_reaction(i32 row, i32 target, i32 reaction) {
    if (!obj_live_row(row)) return;
    ObjectRecord& o = object_table[row];
    switch (reaction) {
    case REACTION_ENGAGE:
    case REACTION_DEFEND:
        engage(row, target, ai_auto_engage);
        break;
    case REACTION_ENGAGE_2:
        engage(row, target, ai_auto_engage_2);
        break;
    case REACTION_DIVE:
        manoeuvre(row, ai_state_looping);
        break;
    case REACTION_LOOP:
        manoeuvre(row, ai_state_loop_and_follow);
        break;
    case REACTION_DECOY:
        // A side with exactly 50 supply gets no decoy, and then neither the cooldown nor the
        // attacker fields change.
        if (ai_side_supply(row) <= DECOY_COST) break;
        ai_spend_supply(row, DECOY_COST);
        o.engage_data += REACTION_COOLDOWN;
        ai_launch_decoy(row);
        o.engage_timer = 0;
        o.fire_target = 0;
        break;
    default:
        break;
    }
}
