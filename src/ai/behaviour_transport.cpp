/*
 * Carries units: a carrier fetches them or they walk to it, it travels with them aboard, and they
 * get out on the ground or drop by parachute. Each behaviour runs once per step as the row's
 * process and hands over by storing another process, often wpn_run_next_order. The carrier's
 * passenger list holds plain rows, while the links carrier, boarding_carrier, pad and blocker hold
 * row + 1, with 0 for none. On leaving, carrier is cleared first and boarding_carrier still names
 * the transport until the unit is out. Step counters such as state_step time the waits and are
 * reused with other meanings between behaviours.
 */
#include "ai/behaviour_transport.h"

#include <cmath>

#include "ai/air_parks.h"
#include "ai/behaviour_aircraft.h"
#include "ai/behaviour_move.h"
#include "ai/behaviour_wait.h"
#include "ai/carrier_links.h"
#include "ai/construction.h"
#include "ai/ground_movement.h"
#include "ai/manoeuvres.h"
#include "ai/movement_internal.h"
#include "ai/unit_state.h"
#include "ai/unit_statistics.h"
#include "ai/orders.h"
#include "ai/weapon_reach.h"
#include "ai/wrecks_drones.h"
#include "map/passability.h"
#include "map/path_requests.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "media/sound_fx.h"
#include "net/net_state.h"
#include "platform/present_random.h"
#include "script/trigger_events.h"
#include "sim/armour_classes.h"
#include "sim/command_classes.h"
#include "sim/command_lists.h"
#include "sim/effects.h"
#include "sim/map_bounds.h"
#include "sim/motion.h"
#include "sim/objects.h"
#include "sim/position_index.h"
#include "sim/queued_orders.h"
#include "sim/resource_defs.h"
#include "sim/rotation.h"
#include "sim/sequences.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "sim/weapons.h"
#include "ui/packages.h"

namespace {

constexpr i32 PARACHUTE_SEQUENCE = 7;
constexpr f32 UNLOADED_ZOOM = 0.1f;
constexpr f32 WAITING_ZOOM = 0.005f;
// Applies to the low map edges; the far edges in ai_state_move_parent use 32.
constexpr i32 MAP_EDGE_MARGIN = 33;
// A falling unit's vertical speed and its change per step, in quarters of a
// unit: it leaves the aircraft rising by 1 and falls ever faster.
constexpr i32 FALL_QUARTERS = 4;
constexpr i32 FALL_START_SPEED = 4;
constexpr i32 FALL_ACCELERATION = -1;

bool single_play() { return net_state == NET_STATE_OFF; }

// Altitude 1 still counts as standing on the ground.
bool on_ground(const PlacementRecord& p) { return p.altitude <= 1; }

bool is_ship(i32 row) { return object_table[row].move_mode == MOVE_MODE_NAVAL; }

// A row that is already running obj_state_end is still occupied, but must not be fetched or waited
// for.
bool alive(i32 row) { return obj_live_row(row) && object_table[row].process != obj_state_end; }

void clear_order_list(ObjectRecord& o) {
    o.order_position = 0;
    o.order_list[0] = OBJ_ORDER_LIST_END;
}

// The order list takes over again, back to the unit's waiting state at its end.
void run_orders_again(i32 row) {
    ObjectRecord& o = object_table[row];
    clear_order_list(o);
    placement_table[row].initial_state = o.mode_byte;
    o.state_counter = 0;
    o.process = wpn_run_next_order;
}

void along(f32 x, f32 y, i32 angle, f32 distance, f32* ox, f32* oy) {
    // ai_point_along answers in whole map units, so the results carry no fraction.
    i32 ix, iy;
    ai_point_along(x, y, angle, distance, &ix, &iy);
    *ox = static_cast<f32>(ix);
    *oy = static_cast<f32>(iy);
}

// The class at a point, standing structures included.
i32 class_at(i32 x, i32 y) {
    TerrainQueryScope plain(TERRAIN_QUERY_NORMAL);
    return map_terrain_class_at(x, y);
}

// The unit's terrain speed factor at a point of the painted terrain.
f32 terrain_factor_at(i32 row, i32 x, i32 y, i32* cls_out = nullptr) {
    const ResourceDef* d = def_of_row(row);
    i32 cls;
    {
        // The inner block ends the scope object's life, so the tiles-only mode covers just this
        // lookup.
        TerrainQueryScope tiles(TERRAIN_QUERY_TILES_ONLY);
        cls = map_terrain_class_at(x, y);
    }
    // The class is stored before the range check, so callers have it even when the factor comes
    // out as 0.
    if (cls_out) *cls_out = cls;
    // A row without a definition or a class outside the table counts as impassable:
    // find_exit_point walks past such a point, and a parachutist landing there is lost.
    if (!d || cls < 0 || cls >= DEF_TERRAIN_CLASSES) return 0.0f;
    return d->terrain_speed[cls];
}

// The carrier T stands by for a unit: re-ordered to come to where the unit
// is, once, unless it is there already.
void call_carrier_to(i32 t, i32 x, i32 y, bool keep_queue) {
    ObjectRecord& c = object_table[t];
    // Callers come here on every step. Without this test the unit's queue would be dropped and its
    // motion restarted each time.
    if (c.dest_x == x && c.dest_y == y) return;
    if (!keep_queue) obj_drop_queued_orders_of(t);
    c.aim_x = c.dest_x = x;
    c.aim_y = c.dest_y = y;
    c.process = ai_state_go_to_location;
    c.state_counter = 0;
}

// Counts two units as having met when one stands in the other's way, or when row is held up by a
// member of the group that t leads. Both may then be unable to come any nearer, and the plain
// distance test of the pick-up behaviours would not be met.
bool blocker_rules_hold(i32 row, i32 t) {
    const ObjectRecord& o = object_table[row];
    const ObjectRecord& to = object_table[t];
    if (o.blocker == t + 1 || to.blocker == row + 1) return true;
    const i32 b = obj_linked_row(o.blocker);
    if (b < 0) return false;
    const i32 leader = hud_group_leader_of(b);
    return leader == t && group_id(object_table[b]) != 0 && group_id(to) != 0;
}

// The target the carrier goes for or waits for; when it is gone the carrier
// is sent home and the answer is -1.
i32 target_or_home(i32 row) {
    // Callers must return at once on -1, because the order given here has already replaced what
    // the carrier was doing.
    ObjectRecord& o = object_table[row];
    const i32 t = ai_checked_row(o.target);
    if (t >= 0 && alive(t)) return t;
    o.dest_x = o.home_x;
    o.dest_y = o.home_y;
    o.state_counter = 0;
    obj_remove_from_command_lists(row);
    OrderScope ai(ORDER_FLAG_AI);
    ai_give_order_unqueued(row, o.home_x, o.home_y, 0, ORDER_RETURN_TO_BASE);
    return -1;
}

void leave_and_forget(i32 row) {
    // The link in boarding_carrier is cleared after ai_leave_carrier, the same order as in
    // unload_from and the parachute drop.
    ObjectRecord& o = object_table[row];
    if (group_role(o) == 1) hud_formation_position_alt(row);
    ai_leave_carrier(row);
    o.boarding_carrier = 0;
}

}  // namespace

// --- Links ------------------------------------------------------------------------------

i32 ai_passenger_count(i32 carrier) {
    if (!obj_row_in_table(carrier)) return 0;
    return obj_passenger_count(object_table[carrier]);
}

// Appends the unit to the carrier's list: with three aboard it takes slot 3 and the count becomes
// 4. A full carrier, a dead one or the unit itself is refused silently, with nothing changed. The
// list is not searched for an earlier entry of the same unit.
void ai_board_carrier(i32 row, i32 carrier) {
    if (!obj_row_in_table(row) || !obj_live_row(carrier) || row == carrier) return;
    ObjectRecord& c = object_table[carrier];
    const i32 n = ai_passenger_count(carrier);
    if (n >= OBJ_PASSENGER_MAX) return;
    c.passengers[n] = row;
    c.passenger_count = static_cast<u8>(n + 1);
    ObjectRecord& o = object_table[row];
    o.carrier = o.boarding_carrier = carrier + 1;
    o.parent_id = c.id;
    // Unloading counts its wait from here.
    o.state_step = 0;
}

// --- Pick-up ----------------------------------------------------------------------------

i32 ai_state_pickup_target(i32 row) {
    // Takes the target aboard in a single step, then lets the carrier go on to its next order. It
    // runs once the carrier and the target have met. A target that has died meanwhile is simply
    // forgotten.
    if (!obj_live_row(row)) return 1;
    ObjectRecord& o = object_table[row];
    // A full carrier gives up its orders rather than keep trying to load.
    if (ai_passenger_count(row) >= PICKUP_PASSENGER_LIMIT) {
        obj_remove_from_command_lists(row);
        run_orders_again(row);
        return 1;
    }
    ai_reset_destination_to_home(row);
    const i32 t = ai_checked_row(o.target);
    if (t >= 0 && alive(t)) {
        ObjectRecord& to = object_table[t];
        trig_handle_event(t, TRIGGER_EVENT_PICKED_UP);
        // An older link has to go first, since ai_board_carrier only appends and overwrites the
        // unit's carrier fields.
        if (to.carrier != 0 || to.boarding_carrier != 0) ai_leave_carrier(t);
        if (o.carry_state != CARRY_PASSES_CLICKS) obj_drop_queued_orders_of(t);
        // A member of a group brings the whole group aboard, through the group's own routine.
        if (group_id(to) != 0) {
            hud_board_group_into_carrier(t, row);
        } else {
            // The passenger takes over the carrier's home point, and its destination becomes the
            // place where the carrier stands.
            to.home_x = o.home_x;
            to.home_y = o.home_y;
            to.dest_x = static_cast<i32>(placement_table[row].x);
            to.dest_y = static_cast<i32>(placement_table[row].y);
            to.ground_level = 0.0f;
            if (def_armor_of_row(t) == ARMOR_UNLISTED)
                obj_kill(t);
            else
                ai_board_carrier(t, row);
        }
        clear_order_list(to);
        to.state_counter = 0;
        // A unit that is ending keeps its process so that it can finish. Others are left without
        // one, as passengers do nothing by themselves.
        if (to.process != obj_state_end) to.process = nullptr;
    }
    o.target = -1;
    o.state_counter = 0;
    // With a queued order the old list is emptied, so that the queue comes next. Without one, a
    // ship first backs away from the shore, while other carriers go straight on with their list.
    if (obj_has_queued_order(row)) {
        clear_order_list(o);
        placement_table[row].initial_state = o.mode_byte;
    } else if (is_ship(row)) {
        o.process = ai_state_backup_first;
        return 1;
    }
    o.process = wpn_run_next_order;
    return 1;
}

i32 ai_state_travel_to_pickup(i32 row) {
    if (!obj_live_row(row)) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    // The target is looked up anew on each step, and the aim point is worked out from its present
    // place and heading, so the carrier follows a unit that moves.
    const i32 t = target_or_home(row);
    if (t < 0) return 1;
    const PlacementRecord& tp = placement_table[t];
    f32 ax, ay;
    // The meeting point lies ahead of the target, clear of its body: for a size of 16 it is 48
    // units along its heading.
    along(tp.x, tp.y, tp.heading, 32.0f + object_table[t].size, &ax, &ay);
    o.aim_x = o.dest_x = static_cast<i32>(ax);
    o.aim_y = o.dest_y = static_cast<i32>(ay);
    if (on_ground(p) && ai_take_path_allowance(row) && path_start_move(row, o.aim_x, o.aim_y)) return 1;
    bool waiting_at_shore = false;
    // A ship can't follow the target inland. Once it stands on something other than ocean or
    // river, it stops there and calls the target over, provided the target is able to move.
    if (is_ship(row) && on_ground(p) && object_table[t].max_speed > 0.0f) {
        const i32 cls = class_at(static_cast<i32>(p.x), static_cast<i32>(p.y));
        if (cls != TERRAIN_OCEAN && cls != TERRAIN_RIVER) {
            const ObjectRecord& to = object_table[t];
            // The target is sent again only if it is heading somewhere else, and the count of
            // waiting steps then starts afresh.
            if (to.dest_x != static_cast<i32>(p.x) || to.dest_y != static_cast<i32>(p.y)) {
                call_carrier_to(t, static_cast<i32>(p.x), static_cast<i32>(p.y), o.carry_state == CARRY_PASSES_CLICKS);
                o.state_step = 0;
            }
            o.state_step += 1;
            ai_stop(row);
            waiting_at_shore = true;
        }
    }
    const i32 d = ai_distance_to(row, o.aim_x, o.aim_y);
    // The carrier has arrived when it is down and within 32 units of the meeting point, or when
    // the two block each other. The next order in the list then does the loading.
    if (p.altitude <= 1 && (d <= 32 || blocker_rules_hold(row, t))) {
        o.state_flags &= ~STATEF_HOLD;
        o.state_counter = 0;
        if (on_ground(p)) {
            o.move_flags = 1;
            p.altitude = 0;
        }
        o.vel_z = 0.0f;
        o.process = wpn_run_next_order;
        p.initial_state = o.mode_byte;
        return 1;
    }
    ai_aim_heading_at(row, o.aim_x, o.aim_y);
    obj_turn_step(row);
    // Close to the goal the heading is set outright, so a slow turn can't make the carrier circle
    // the meeting point.
    if (d < 64 && on_ground(p)) p.heading = static_cast<i16>(p.target_heading);
    // The landing approach starts earlier for faster aircraft: at speed 6 it begins within 124
    // units.
    if (ai_is_aircraft(o) && p.altitude > 1 && d < 10.0f * o.speed + 64) {
        ai_seek_landing_site(row, d);
        ai_set_velocity_from_heading(row);
        return 1;
    }
    // A ship waiting at the shore must keep the stop made above, so its velocity is not set again.
    if (!waiting_at_shore) {
        o.state_flags &= ~STATEF_HOLD;
        ai_set_velocity_from_heading(row);
    }
    return 1;
}

i32 ai_state_wait_to_pickup(i32 row) {
    if (!obj_live_row(row)) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    const i32 t = target_or_home(row);
    if (t < 0) return 1;
    // Here the carrier stays put and the unit comes to it, the reverse of
    // ai_state_travel_to_pickup. The distance is therefore measured to the unit itself, not to a
    // point ahead of it.
    call_carrier_to(t, static_cast<i32>(p.x), static_cast<i32>(p.y), o.carry_state == CARRY_PASSES_CLICKS);
    ai_stop(row);
    if (p.altitude <= 1 && (ai_distance_to(row, placement_table[t].x, placement_table[t].y) <= 32 ||
                            blocker_rules_hold(row, t))) {
        o.state_flags &= ~STATEF_HOLD;
        o.state_counter = 0;
        o.process = wpn_run_next_order;
        p.initial_state = o.mode_byte;
    }
    return 1;
}

// --- Boarding ---------------------------------------------------------------------------

i32 ai_state_board_carrier(i32 row) {
    // Runs on the unit that boards, with the carrier named by its pad link. It walks up to the
    // carrier, or to the shore when that is a ship, and puts itself on the list once in reach.
    if (!obj_live_row(row)) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    o.state_flags &= ~(STATEF_CIRCLE | STATEF_RECON);
    const i32 c = obj_linked_row(o.pad);
    // Already aboard, the unit just rests. With its carrier gone, or if the link names the unit
    // itself, it goes on with its orders.
    if (o.carrier != 0 || c < 0 || c == row) {
        clear_order_list(o);
        if (on_ground(p)) o.move_flags = 1;
        p.initial_state = o.mode_byte;
        o.process = o.carrier != 0 ? ai_state_do_nothing : wpn_run_next_order;
        return 1;
    }
    const ObjectRecord& co = object_table[c];
    const PlacementRecord& cp = placement_table[c];
    const bool ship = is_ship(c);
    // For a ship, the first pass picks a free shore point near the unit, or the ship's own
    // position if none is found. Setting the counter to 10 keeps this search from being repeated.
    if (ship && o.state_counter < 10) {
        o.state_counter = 10;
        o.aim_x = static_cast<i32>(cp.x);
        o.aim_y = static_cast<i32>(cp.y);
        i32 sx, sy;
        if (ai_find_free_shore_near(static_cast<i32>(p.x), static_cast<i32>(p.y), &sx, &sy)) {
            o.aim_x = sx;
            o.aim_y = sy;
        }
    } else if (!ship || (ai_is_idle(c) && o.state_counter >= 25)) {
        f32 ax = cp.x, ay = cp.y;
        if (ship) along(cp.x, cp.y, cp.heading, co.size + 24.0f, &ax, &ay);
        o.aim_x = static_cast<i32>(ax);
        o.aim_y = static_cast<i32>(ay);
        o.state_counter = 15;
    }
    o.dest_x = o.aim_x;
    o.dest_y = o.aim_y;
    if (ai_take_path_allowance(row) && path_start_move(row, o.dest_x, o.dest_y)) return 1;
    if (ai_is_idle(c)) o.state_counter += 1;
    ai_aim_heading_at(row, o.aim_x, o.aim_y);
    ai_turn_turret(row, 0);

    // The reach grows with both sizes and doubles the carrier's part for ships. A unit of size 10
    // and a carrier of size 20 give 25 + 28 = 53, or 25 + 56 = 81 for a ship.
    const f32 reach = 2.5f * o.size + (co.size + 8.0f) * (ship ? 2.0f : 1.0f);
    // Bumping into the carrier also counts as reaching it. Aircraft don't board this way.
    if (!ai_is_aircraft(o) && p.altitude <= 0 &&
        (ai_distance_to(row, cp.x, cp.y) <= reach || o.blocker == c + 1)) {
        p.altitude = 0;
        o.state_flags &= ~STATEF_HOLD;
        o.state_counter = 0;
        o.order_position = 0;
        o.process = ai_state_do_nothing;
        ai_board_carrier(row, c);
        o.pad = 0;
        o.ground_level = 0.0f;
        // The carrier's current list is dropped as well, and both rows get the same group_order
        // tick.
        ObjectRecord& cw = object_table[c];
        clear_order_list(cw);
        cw.state_counter = 0;
        o.group_order = cw.group_order = simulation_tick;
        ai_stop(row);
        return 1;
    }
    // Within one step's travel of the aim but not yet in reach of the carrier, the unit stops and
    // waits for it to come.
    if (on_ground(p) && ai_distance_to(row, o.aim_x, o.aim_y) <= o.max_speed) {
        ai_stop(row);
        return 1;
    }
    obj_turn_step(row);
    if (ai_is_aircraft(o)) ai_smooth_altitude(row);
    // With nothing in the way a ground unit faces its goal at once; while something blocks it, it
    // turns by the normal step.
    if (on_ground(p) && o.blocker == 0) p.heading = static_cast<i16>(p.target_heading);
    ai_set_velocity_from_heading(row);
    ai_manoeuvre_and_engage(row);
    return 1;
}

// --- Travelling with a load -------------------------------------------------------------

i32 ai_state_travel_trans(i32 row) {
    if (!obj_live_row(row)) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    // The saved destination is restored before the path request, which would otherwise use
    // whatever point was left in dest.
    ai_restore_saved_destination(row);
    if (ai_take_path_allowance(row) && path_start_move(row, o.dest_x, o.dest_y)) return 1;
    o.target = -1;
    ai_move_to_point_step(row);
    // The movement step may have ended the journey and stored another process. The shore test
    // below is just for ships still under way.
    if (o.process != ai_state_travel_trans || !is_ship(row) || !on_ground(p)) return 1;
    i32 cls;
    // Looks one step ahead, at the tile the ship is about to enter, so it can stop before running
    // onto land.
    const f32 factor = terrain_factor_at(row, static_cast<i32>(p.x + o.vel_x), static_cast<i32>(p.y + o.vel_y), &cls);
    if (cls == TERRAIN_NOPASS || (cls >= TERRAIN_OCEAN && cls <= TERRAIN_STREAM)) return 1;
    // The destination is moved to where the ship is now, so the second movement step finds it
    // already at its goal and can finish the move.
    if (factor < 0.15f) {
        // Its bow reaches the shore: it lands here.
        o.dest_x = o.aim_x = static_cast<i32>(p.x);
        o.dest_y = o.aim_y = static_cast<i32>(p.y);
        ai_move_to_point_step(row);
    }
    return 1;
}

i32 ai_state_move_parent(i32 row) {
    // Brings a loaded carrier to its aim point, stands there for twelve steps and then releases
    // its order list. A ship whose point lies off the ocean goes to nearby water instead and turns
    // its bow to the point.
    if (!obj_live_row(row)) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    if (ai_is_aircraft(o)) ai_smooth_altitude(row);
    obj_relax_bank(row);
    const i32 far_x = map_width_cells * MAP_CELL_SIZE - 32;
    const i32 far_y = map_height_cells * MAP_CELL_SIZE - 32;
    // A point too close to the map edge is refused: the carrier and its passengers lose their
    // orders, and the carrier is ordered to the spot where it already is.
    if (o.aim_x < MAP_EDGE_MARGIN || o.aim_y < MAP_EDGE_MARGIN || o.aim_x >= far_x || o.aim_y >= far_y) {
        obj_remove_from_command_lists(row);
        for (i32 k = 0; k < ai_passenger_count(row); ++k)
            if (obj_live_row(o.passengers[k])) obj_remove_from_command_lists(o.passengers[k]);
        OrderScope ai(ORDER_FLAG_AI);
        ai_give_order_unqueued(row, static_cast<i32>(p.x), static_cast<i32>(p.y), 0, ORDER_MOVE);
        return 1;
    }
    // This part runs once per journey; the counter marks it as done.
    if (o.state_counter < 1) {
        o.state_counter += 1;
        o.state_step = 0;
        if (is_ship(row)) {
            const i32 cls = class_at(o.aim_x, o.aim_y);
            if (cls != TERRAIN_OCEAN) {
                i32 wx, wy;
                if (ai_find_free_water_near(o.aim_x, o.aim_y, &wx, &wy)) {
                    // build_row is borrowed to hold the direction from the water to the original
                    // point, and state_data_2 set to 2 marks it as valid for the turn on arrival.
                    o.build_row = r3d_angle_of_vector(o.aim_x - wx, o.aim_y - wy);
                    o.aim_x = o.dest_x = wx;
                    o.aim_y = o.dest_y = wy;
                    o.state_data_2 = 2;
                } else {
                    // No open water within reach of the point: the ship stops
                    // where it is and takes its next order.
                    o.aim_x = o.dest_x = static_cast<i32>(p.x);
                    o.aim_y = o.dest_y = static_cast<i32>(p.y);
                    ai_stop(row);
                    run_orders_again(row);
                    return 1;
                }
            }
        }
    }
    const i32 d = ai_distance_to(row, o.aim_x, o.aim_y);
    const bool ship_close = is_ship(row) && d <= 64;
    // Within 64 units a ship steers straight for its point and asks for no path.
    if (!ship_close && on_ground(p) && ai_take_path_allowance(row) && path_start_move(row, o.aim_x, o.aim_y)) return 1;
    // Nearly on top of the point its direction swings wildly, so the last heading is kept.
    if (d > o.size + o.max_speed) ai_aim_heading_at(row, o.aim_x, o.aim_y);
    if ((on_ground(p) || o.speed >= 1.0f) && d < 64) ai_brake_on_approach(row, static_cast<f32>(d));

    const bool airborne = p.altitude > 1;
    // Once state_step has begun to count, a landed unit no longer sets off again, even if it is
    // pushed off its point. An airborne unit that is not a plane keeps travelling until it is
    // down.
    const bool travelling = (d > o.size / 2.0f + o.max_speed && o.state_step == 0) || (airborne && o.mode_byte != MODE_PLANE);
    if (travelling) {
        obj_turn_step(row);
        ai_turn_turret(row, 0);
        if (airborne && o.mode_byte != MODE_PLANE && (d < 10.0f * o.speed || (o.state_flags & STATEF_HOLD))) {
            ai_seek_landing_site(row, d);
            ai_set_velocity_from_heading(row);
            return 1;
        }
        o.state_flags &= ~STATEF_HOLD;
        if (is_ship(row) && on_ground(p)) {
            const i32 cls = class_at(static_cast<i32>(p.x), static_cast<i32>(p.y));
            // A ship that has left the water classes with a clear line to its goal takes its
            // present position as the goal, which counts as arrival on the next step.
            if ((cls < TERRAIN_OCEAN || cls > TERRAIN_STREAM) &&
                !path_line_blocked(p.x, p.y, static_cast<f32>(o.aim_x), static_cast<f32>(o.aim_y))) {
                o.aim_x = o.dest_x = static_cast<i32>(p.x);
                o.aim_y = o.dest_y = static_cast<i32>(p.y);
            }
        }
        ai_set_velocity_from_heading(row);
        // While it still has to turn by more than 16, a ground unit moves at a third of its
        // velocity, which keeps the curve tight.
        if (on_ground(p) && obj_heading_error(row) > 16) {
            o.vel_x /= 3.0f;
            o.vel_y /= 3.0f;
        }
        o.vel_z = 0.0f;
        return 1;
    }
    o.state_flags &= ~STATEF_HOLD;
    if (p.altitude < 3) {
        ai_stop(row);
        // The carrier is placed exactly on the point, so the distance is 0 on later steps and it
        // doesn't start travelling again.
        if (d <= o.max_speed + o.size) {
            p.x = static_cast<f32>(o.aim_x);
            p.y = static_cast<f32>(o.aim_y);
            obj_index_moved(row);
        }
        // The return holds back the twelve-step wait until the bow points the right way.
        if (is_ship(row) && o.state_data_2 == 2 && p.heading != obj_normalise_angle(o.build_row)) {
            p.target_heading = obj_normalise_angle(o.build_row);
            obj_turn_step(row);
            return 1;
        }
    }
    o.state_step += 1;
    if (o.state_step < 12) return 1;
    o.vel_z = 0.0f;
    // The process stored by this call is replaced below. What remains of it is the emptied list,
    // the initial state and the counter at 0.
    run_orders_again(row);
    if (ai_is_aircraft(o)) {
        // An aircraft below altitude 11 is taken as landed and waits here. A higher one has merely
        // flown over the point and returns to base.
        if (p.altitude < 11) {
            p.altitude = 0;
            o.process = o.mode_byte == MODE_HELICOPTER ? ai_state_heli_waiting : ai_state_plane_waiting;
        } else {
            ai_reset_destination_to_home(row);
            o.process = ai_state_to_base;
        }
    } else {
        o.process = ai_state_wait_for_orders_2;
    }
    return 1;
}

// --- Leaving ----------------------------------------------------------------------------

namespace {

// The first passable point from p toward the destination within the walk
// limit; false when there is none.
bool find_exit_point(i32 row, f32 px, f32 py, f32 dx, f32 dy, f32* ox, f32* oy) {
    // Walks the line in steps of one unit. For a length of 50.7 it tests k from 0 to 50, unless
    // the walk limit ends it sooner. With both points equal the direction is 0 and just the
    // starting point is tested. On failure the outputs are left untouched.
    const f32 len = std::sqrt((dx - px) * (dx - px) + (dy - py) * (dy - py));
    const f32 ux = len > 0.0f ? (dx - px) / len : 0.0f;
    const f32 uy = len > 0.0f ? (dy - py) / len : 0.0f;
    const i32 limit = static_cast<i32>(len);
    for (i32 k = 0; k <= limit; ++k) {
        if (k > UNLOAD_WALK_LIMIT) return false;
        const f32 x = px + ux * static_cast<f32>(k);
        const f32 y = py + uy * static_cast<f32>(k);
        if (terrain_factor_at(row, static_cast<i32>(x), static_cast<i32>(y)) > 0.0f) {
            *ox = x;
            *oy = y;
            return true;
        }
    }
    return false;
}

// The unit goes back aboard: it cannot get out here.
void stay_aboard(i32 row, i32 c) {
    // The passenger list was not touched yet, so restoring the carrier link from boarding_carrier
    // is enough to make the unit a passenger again. The empty process also tells
    // ai_state_move_from_parent not to forget that link.
    ObjectRecord& o = object_table[row];
    obj_remove_from_command_lists(row);
    clear_order_list(o);
    o.state_counter = 0;
    o.process = nullptr;
    placement_table[row].x = placement_table[c].x;
    placement_table[row].y = placement_table[c].y;
    obj_index_moved(row);
    o.carrier = o.boarding_carrier;
    ai_stop(row);
}

void free_spot_as_goal(i32 row, i32 from_x, i32 from_y, i32 heading) {
    ObjectRecord& o = object_table[row];
    i32 fx, fy;
    // The goal, home and aim are all set to the same free spot, so that the unit stays there after
    // arriving.
    obj_find_free_spot_ahead(from_x, from_y, row, static_cast<i32>(2.0f * o.size), heading, &fx, &fy);
    o.dest_x = o.home_x = o.aim_x = fx;
    o.dest_y = o.home_y = o.aim_y = fy;
}

void mark_unloaded(ObjectRecord& o) {
    o.pad = 0;
    o.zoom = UNLOADED_ZOOM;
    o.flags |= OBJF_FADING_IN;
}

// Exit angle k (1, 2, ...) around heading h: -64, +128, -192, +256 ...
i32 exit_angle(i32 h, i32 k) { return obj_normalise_angle(h + (k % 2 ? -64 * k : 64 * k)); }

// Puts one unit out beside its transport and sends the others aboard after it. The exit point is
// found before anybody is moved, so a failure leaves the whole load aboard. The unit that got the
// order stays on the list until last, because the loop over the others skips it.
void unload_from(i32 row, i32 c) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    ObjectRecord& co = object_table[c];
    const PlacementRecord& cp = placement_table[c];
    // The transport and the others aboard drop what they were told; the
    // unit getting out keeps the steps after its unload (its own order).
    obj_remove_id_from_command_lists(c);
    for (i32 j = 0; j < ai_passenger_count(c); ++j)
        if (co.passengers[j] != row && obj_live_row(co.passengers[j]))
            obj_remove_id_from_command_lists(co.passengers[j]);
    // The unload order's point is the aim; the destination of a rider is
    // wherever its transport happens to be. A unit a mission puts aboard
    // already getting out has no point of its own and steps out ahead of
    // the transport.
    if (o.aim_x != 0 || o.aim_y != 0) {
        o.dest_x = o.aim_x;
        o.dest_y = o.aim_y;
    } else {
        ai_restore_saved_destination(row);
    }
    f32 dx = static_cast<f32>(o.dest_x), dy = static_cast<f32>(o.dest_y);
    // A destination on top of the transport gives no direction to leave in, so a point ahead of
    // the transport is used.
    if (ai_int_distance(cp.x, cp.y, dx, dy) <= 4) {
        along(cp.x, cp.y, cp.heading, co.size + 32.0f, &dx, &dy);
        o.dest_x = static_cast<i32>(dx);
        o.dest_y = static_cast<i32>(dy);
    }
    const i32 angle = r3d_angle_of_vector(static_cast<i32>(dx - cp.x), static_cast<i32>(dy - cp.y));
    p.heading = static_cast<i16>(angle);
    p.target_heading = angle;
    f32 ex, ey;
    // The search starts 8 units outside the transport's body, so that the unit doesn't appear
    // inside it.
    along(cp.x, cp.y, angle, co.size + 8.0f, &ex, &ey);
    f32 ox, oy;
    if (!find_exit_point(row, ex, ey, dx, dy, &ox, &oy)) {
        stay_aboard(row, c);
        return;
    }
    clear_order_list(co);
    co.state_counter = 0;
    placement_table[c].initial_state = co.mode_byte;
    clear_order_list(o);
    o.state_counter = 0;
    p.initial_state = o.mode_byte;
    o.home_x = o.dest_x;
    o.home_y = o.dest_y;
    mark_unloaded(o);
    p.x = ox;
    p.y = oy;
    obj_index_moved(row);
    // Everybody else aboard follows, fanned out and coming out one by one.
    i32 k = 0;
    // The count is read anew in each round because ai_leave_carrier changes the list. The guard
    // bounds the loop even if an entry stays behind.
    for (i32 guard = 0; guard < OBJ_PASSENGER_MAX; ++guard) {
        const i32 n = ai_passenger_count(c);
        i32 other = -1;
        for (i32 j = 0; j < n; ++j)
            if (co.passengers[j] != row && obj_live_row(co.passengers[j])) {
                other = co.passengers[j];
                break;
            }
        if (other < 0) break;
        ++k;
        ObjectRecord& q = object_table[other];
        PlacementRecord& qp = placement_table[other];
        const i32 a = exit_angle(p.heading, k);
        qp.x = ox;
        qp.y = oy;
        obj_index_moved(other);
        qp.heading = static_cast<i16>(a);
        qp.target_heading = a;
        // Each follower gets its own free spot near the leader's destination, at its own angle, so
        // they don't all head for one place.
        free_spot_as_goal(other, o.dest_x, o.dest_y, a);
        ai_leave_carrier(other);
        q.boarding_carrier = 0;
        q.carrier = 0;
        q.state_data_2 = -8;
        // With its link cleared, the follower takes the branch without a carrier in
        // ai_state_move_from_parent and simply walks to its goal.
        q.process = ai_state_move_from_parent;
        mark_unloaded(q);
        // The negative start makes later units wait longer: the third one starts at -3 *
        // UNLOAD_SPACING. They share one exit point and would otherwise come out on top of each
        // other. The wait itself applies in single play.
        q.state_step = -UNLOAD_SPACING * k;
        clear_order_list(q);
        qp.initial_state = q.mode_byte;
    }
    // Links to rows that are gone go with them.
    const i32 left = ai_passenger_count(c);
    bool still_listed = false;
    for (i32 j = 0; j < left; ++j) {
        // The slot is compared before it is zeroed, to learn whether the unit is still listed. If
        // so, it is put back alone in slot 0 for ai_leave_carrier to remove.
        still_listed = still_listed || co.passengers[j] == row;
        co.passengers[j] = 0;
    }
    if (still_listed) co.passengers[0] = row;
    co.passenger_count = still_listed ? 1 : 0;
    free_spot_as_goal(row, o.dest_x, o.dest_y, p.heading);
    ai_leave_carrier(row);
}

}  // namespace

i32 ai_state_move_from_parent(i32 row) {
    if (!obj_live_row(row)) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    // Counts up from the start value set by ai_board_carrier or unload_from, so both the first
    // unit and its followers wait here for their turn.
    o.state_step += 1;
    if (single_play() && o.state_step < UNLOAD_FIRST_DELAY) {
        o.zoom = WAITING_ZOOM;
        return 1;
    }
    // Just the carrier link is cut here; boarding_carrier still leads to the transport, and
    // stay_aboard needs it to undo this.
    o.carrier = 0;
    o.target = -1;
    const i32 c = obj_linked_row(o.boarding_carrier);
    if (c < 0) {
        o.boarding_carrier = 0;
        ai_move_to_point_step(row);
        // A selected unit gets its present position as its destination.
        if (o.selection > 0) {
            o.dest_x = static_cast<i32>(p.x);
            o.dest_y = static_cast<i32>(p.y);
        }
    } else {
        o.state_data_2 = -8;
        if (object_table[c].primary_command == CMD_TRANSPORT) unload_from(row, c);
    }
    // A process other than this one means that the walk has ended, so the tie to the carrier is
    // cut. No process at all means stay_aboard put the unit back, and the link has to survive.
    if (o.process != ai_state_move_from_parent && o.process != nullptr) leave_and_forget(row);
    return 1;
}

// Handles the jump, the fall, the landing and the walk to the goal in one process. The first unit
// pulls everybody else out on its first step, and each then falls on its own. dropping counts the
// steps of the fall and afterwards times the pause on the ground.
i32 ai_state_parachute_drop(i32 row) {
    if (!obj_live_row(row)) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    const i32 c = obj_linked_row(o.boarding_carrier);
    // In a network game the owner sends both states before the jump alters them. state_step is 1
    // from then on, so this happens once, and the followers start at 1 and skip it.
    if (!single_play() && o.state_step < 1 && p.side == SIDE_OWN) {
        if (c >= 0) net_send_object_state(c);
        net_send_object_state(row);
    }
    o.carrier = 0;
    o.target = -1;
    if (c >= 0 && object_table[c].primary_command == CMD_TRANSPORT) {
        ObjectRecord& co = object_table[c];
        const PlacementRecord& cp = placement_table[c];
        obj_remove_from_command_lists(c);
        p.heading = cp.heading;
        p.target_heading = cp.heading;
        clear_order_list(o);
        o.state_counter = 0;
        o.pad = 0;
        p.initial_state = o.mode_byte;
        o.home_x = o.dest_x;
        o.home_y = o.dest_y;
        // The unit leaves behind the aircraft, one body size back and 10 lower.
        along(cp.x, cp.y, cp.heading + ANGLE_HALF_TURN, co.size, &p.x, &p.y);
        obj_index_moved(row);
        p.altitude = static_cast<i16>(cp.altitude - 10);
        o.particle_registers[0] = FALL_START_SPEED;
        o.particle_registers[1] = FALL_ACCELERATION;
        ai_leave_carrier(row);
        i32 k = 0;
        // Empties the list from slot 0, since departures shift what is left. The guard keeps the
        // loop finite.
        for (i32 guard = 0; guard < OBJ_PASSENGER_MAX && ai_passenger_count(c) > 0; ++guard) {
            const i32 other = co.passengers[0];
            if (!obj_live_row(other) || other == row) {
                // A link to nothing: dropped from the list.
                for (i32 j = 0; j + 1 < ai_passenger_count(c); ++j) co.passengers[j] = co.passengers[j + 1];
                // The count is still the old one here: with four entries, slots 1 to 3 have moved
                // down and slot 3 is cleared before the count becomes 3.
                co.passengers[ai_passenger_count(c) - 1] = 0;
                co.passenger_count = static_cast<u8>(ai_passenger_count(c) - 1);
                continue;
            }
            ++k;
            ObjectRecord& q = object_table[other];
            PlacementRecord& qp = placement_table[other];
            // The followers fan out to alternate sides of the line behind the aircraft, each
            // farther out and lower. The third is turned by -768, 12 units away and 15 below.
            const i32 a = cp.heading + ANGLE_HALF_TURN + (k % 2 ? -256 * k : 256 * k);
            along(cp.x, cp.y, a, 4.0f * k, &qp.x, &qp.y);
            obj_index_moved(other);
            qp.altitude = static_cast<i16>(cp.altitude - 5 * k);
            qp.heading = cp.heading;
            free_spot_as_goal(other, static_cast<i32>(qp.x), static_cast<i32>(qp.y), qp.heading);
            q.pad = 0;
            q.process = ai_state_parachute_drop;
            q.particle_registers[0] = FALL_START_SPEED;
            q.particle_registers[1] = FALL_ACCELERATION;
            // A zero makes the follower open a parachute of its own on its next step.
            q.dropping = 0;
            q.state_step = 1;
            ai_leave_carrier(other);
            q.boarding_carrier = 0;
        }
        // With the link gone, the jump above can't run a second time.
        o.boarding_carrier = 0;
        o.dropping = 0;
    }
    o.state_step = 1;

    if (p.altitude > 0) {
        // True on the first step of the fall alone, as the count goes up right after. The
        // parachute is a separate neutral object tied to the unit by its id.
        if (o.dropping == 0) {
            const i32 def = def_find_by_name("Parachute");
            if (def > 0) {
                const i32 chute = obj_spawn(def, o.drawn_x != 0 ? o.drawn_x : static_cast<i32>(p.x),
                                            o.drawn_y != 0 ? o.drawn_y : static_cast<i32>(p.y), p.heading,
                                            ai_state_attached_follow, p.altitude, SIDE_NEUTRAL);
                if (obj_row_in_table(chute) && chute > 0 && !obj_row_is_free(chute)) {
                    object_table[chute].dropping = o.id;
                    object_table[chute].group_key = o.id;
                }
            }
            o.frame = 0;
            o.seq_state[SEQ_PLAYING] = PARACHUTE_SEQUENCE;
        }
        o.dropping += 1;
        // The speed is used before it changes: the register reads 4, 3, 2, 1 and 0 over the first
        // five steps, so the slight rise dies out before the fall begins. Every four steps add a
        // whole unit to the speed.
        p.altitude = static_cast<i16>(p.altitude + o.particle_registers[0] / FALL_QUARTERS);
        o.particle_registers[0] += o.particle_registers[1];
        obj_step_sequence(row, PARACHUTE_SEQUENCE);
        if (p.altitude > 0) {
            ai_aim_heading_at(row, o.dest_x, o.dest_y);
            obj_turn_step(row);
            // Drifts toward the destination at a fixed speed of 1, whatever the unit's own speed
            // is.
            ai_set_velocity_at(row, 1.0f);
            return 1;
        }
        // Touch-down.
        p.altitude = 0;
        ai_stop(row);
        o.frame = 0;
        o.seq_state[SEQ_PLAYING] = 0;
        i32 cls;
        const f32 factor = terrain_factor_at(row, static_cast<i32>(p.x), static_cast<i32>(p.y), &cls);
        // Ground on which the unit has no speed at all, water or otherwise, means its loss.
        if (factor <= 0.0f) {
            // Lost: the same in the world whether anybody watches or not;
            // only what is seen and heard depends on the screen. A soldier
            // sinking out of sight takes the land rule's cry too, so he
            // draws for it a second time.
            const i32 x = static_cast<i32>(p.x), y = static_cast<i32>(p.y);
            bool lost_in_sight = false;
            if (cls >= TERRAIN_OCEAN && cls <= TERRAIN_STREAM) {
                snd_play_at(SFX_SPLASH, x, y);
                if (plat_present_random() % 100 > 90) snd_play_at(SFX_SCREAM, x, y);
                lost_in_sight = ai_is_on_screen(row) != 0;
                if (lost_in_sight) ai_spawn_effect_named("MediumSplash", x, y, 0, -2, fx_state_smoke_puff, 2.0f);
            }
            if (!lost_in_sight && plat_present_random() % 100 > 90) snd_play_at(SFX_SCREAM, x, y);
            ai_unit_class_count(o.def, p.side);
            obj_kill(row);
            return 1;
        }
    }
    p.altitude = 0;
    if (o.dropping > 0) {
        // However long the fall was, the pause is the same: a count of 37 is cut to 10 and lowered
        // by 1 on each step, so the unit stands for ten steps, the landing step included.
        if (o.dropping > 10) o.dropping = 10;
        o.dropping -= 1;
        ai_stop(row);
        return 1;
    }
    ai_move_to_point_step(row);
    if (o.selection > 0) {
        o.dest_x = static_cast<i32>(p.x);
        o.dest_y = static_cast<i32>(p.y);
    }
    // The movement step has stored another process, so the walk is over. That choice is replaced
    // by the unit's next order.
    if (o.process != ai_state_parachute_drop) {
        leave_and_forget(row);
        o.state_counter = 0;
        o.process = wpn_run_next_order;
    }
    return 1;
}

// --- Docking ----------------------------------------------------------------------------

i32 ai_state_reset_to_parent(i32 row) {
    // Brings a unit back to the carrier named by boarding_carrier, which is kept while the unit is
    // away. It flies or drives to the aim point and then becomes a passenger link again.
    if (!obj_live_row(row)) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    o.target = -1;
    const i32 parent = obj_linked_row(o.boarding_carrier);
    if (parent < 0) {
        o.state_counter = 0;
        o.process = wpn_run_next_order;
        return 1;
    }
    const PlacementRecord& pp = placement_table[parent];
    ai_aim_heading_at(row, o.aim_x, o.aim_y);
    if (on_ground(p) && !ai_is_aircraft(o)) p.heading = static_cast<i16>(p.target_heading);
    const f32 v = o.speed * 1.1f;
    const i32 d = ai_distance_to(row, o.aim_x, o.aim_y);
    // The unit moves a tenth faster than its normal speed so that it can catch up. One slower than
    // 0.25 is docked at once, as it would hardly get there.
    if (d > v && o.speed >= 0.25f) {
        obj_turn_step(row);
        ai_set_velocity_at(row, v);
        const f32 product = static_cast<f32>(d) * v;
        // The climb closes the height gap to the parent: a gap of 20 at distance 50 with v at 2
        // gives 0.2.
        o.vel_z = product != 0.0f ? static_cast<f32>(pp.altitude - p.altitude) / product : 0.0f;
        return 1;
    }
    p.heading = pp.heading;
    p.target_heading = pp.heading;
    // Restores the carrier link from the one that was kept, so the unit belongs to its parent
    // again and waits for orders there.
    o.carrier = o.boarding_carrier;
    ai_stop(row);
    o.process = ai_state_wait_for_orders_2;
    return 1;
}
