/*
 * Runs the step-by-step behaviour of units that wait for orders, defend a spot or guard another
 * unit, and picks the enemies they answer. A waiting state changes behaviour by overwriting the
 * row's process, which takes effect on a later call. The two defending states count steps in
 * state_data_1, then ask ai_find_target_in_range for a row and pass it to ai_defend_against, which
 * engages it or, for some targets in a net game, leaves that to the host. One row number indexes
 * both object_table and placement_table, and 0 stands for no target.
 */
#include "ai/behaviour_wait.h"

#include <cmath>
#include <cstdlib>

#include "ai/auto_engage.h"
#include "ai/behaviour_aircraft.h"
#include "ai/behaviour_mines.h"
#include "ai/behaviour_move.h"
#include "ai/ground_movement.h"
#include "ai/launchers.h"
#include "ai/manoeuvres.h"
#include "ai/movement_internal.h"
#include "ai/orders.h"
#include "ai/process_tests.h"
#include "ai/sight.h"
#include "ai/unit_state.h"
#include "ai/weapon_reach.h"
#include "net/net_state.h"
#include "sim/armour_classes.h"
#include "sim/command_classes.h"
#include "sim/command_lists.h"
#include "sim/map_bounds.h"
#include "sim/motion.h"
#include "sim/particles.h"
#include "sim/position_index.h"
#include "sim/queued_orders.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/type_codes.h"
#include "sim/weapons.h"
#include "ui/package_table.h"
#include "ui/packages.h"

namespace {

constexpr i32 SLOT_GROUND_TO_AIR = 2;
constexpr i32 DEFENCE_SETTLE = 40;  // steps without a target before the next scan
constexpr i32 SPOTTED_STEPS = 100;

// Barriers and morale objects with a charge become mines on their first step.
bool becomes_mine(i32 row) {
    if (!def_is_barrier_or_morale(row)) return false;
    const i32 armor = def_armor_of_row(row);
    // These three armour classes qualify without a weapon; any other barrier or morale object
    // needs a weapon_def of at least 1.
    const bool mine = armor == ARMOR_MINE_WAKER || armor == ARMOR_SENSOR || armor == ARMOR_BARRIER_LAYER
                          ? true
                          : object_table[row].weapon_def >= 1;
    // Replaces the process that is running now, so callers return at once when this function says
    // true and do no more waiting work on the row.
    if (mine) object_table[row].process = ai_state_mine;
    return mine;
}

bool has_ground_to_air(const ObjectRecord& o) { return o.slot_weapon[SLOT_GROUND_TO_AIR] >= 0; }

void become_defender(i32 row) {
    object_table[row].process = ai_state_wait_and_defend;
    // resume_state holds the state code plus one, while initial_state below holds the plain code.
    // Keep the two forms apart when copying between them.
    object_table[row].resume_state = STATE_WAIT_AND_DEFEND + 1;
    placement_table[row].initial_state = STATE_WAIT_AND_DEFEND;
}

// A defender in a package leaves a ground target it found to its leader
// when the leader can reach it: the package fights as one. Protectors keep
// to their charge.
bool hand_to_leader(i32 row, i32 t) {
    const ObjectRecord& o = object_table[row];
    // Ground against ground only: both rows must be at altitude 0, and a target with a nonzero id
    // stays with the defender that found it.
    if (placement_table[row].altitude != 0 || placement_table[t].altitude != 0 || object_table[t].id != 0) return false;
    if (o.max_speed == 0.0f || group_id(o) == 0 || group_role(o) == PACKAGE_ROLE_PROTECTOR) return false;
    const i32 leader = hud_group_leader_of(row);
    if (leader <= 0 || !ai_weapon_range_if_in_range(leader, t)) return false;
    obj_remove_from_command_lists(leader);
    // A named local, so it lives until the function returns and covers the ai_give_order call; an
    // unnamed temporary would be gone before it.
    OrderScope keep(ORDER_FLAG_KEEP_QUEUE);
    ai_give_order(leader, static_cast<i32>(placement_table[t].x), static_cast<i32>(placement_table[t].y), t, ORDER_ATTACK,
                  ORDER_NOW);
    return true;
}

void settle_on_ground(i32 row) {
    ObjectRecord& o = object_table[row];
    ai_stop(row);
    o.vel_z = 0.0f;
    o.state_flags &= ~STATEF_HOLD;
    ai_turn_turret(row, 0);
}

}  // namespace

// --- Engaging what the scan found ---------------------------------------------------

i32 ai_defend_against(i32 row, i32 t) {
    ObjectRecord& o = object_table[row];
    ObjectRecord& to = object_table[t];
    // In a net game a target with a nonzero id is not engaged here. The host applies the reaction
    // and queues the event, but only when t is not already the row's target; a client changes
    // nothing. Both still return 1, so the caller treats the step as handled.
    if (to.id != 0 && net_state != NET_STATE_OFF) {
        if (net_state == NET_STATE_HOST && o.target != t) {
            ai_apply_unit_reaction(row, t, 0);
            net_queue_object_event(row, t, 0);
        }
        return 1;
    }
    to.engage_timer = 1;
    o.target = t;
    o.defend_row = t;
    ai_follow_target_step(row);
    return 1;
}

// --- Waiting -----------------------------------------------------------------------

i32 ai_state_wait_for_orders(i32 row) {
    // Returns 1 even for a bad row, since a negative result would tell the caller that the row had
    // been freed.
    if (!obj_row_in_table(row)) return 1;
    ObjectRecord& o = object_table[row];
    if (becomes_mine(row)) return 1;
    if (o.move_mode == MOVE_MODE_NAVAL && has_ground_to_air(o)) {
        become_defender(row);
        return 1;
    }
    // Altitude 0 and 1 both count as standing on the ground here; anything higher is not stopped.
    if (placement_table[row].altitude <= 1) {
        ai_turn_turret(row, 0);
        ai_stop(row);
    }
    if (def_is_land_sea_air(row)) ai_manoeuvre_and_engage(row);
    return 1;
}

i32 ai_state_wait_with_radar(i32 row) {
    if (!obj_row_in_table(row)) return 1;
    ObjectRecord& o = object_table[row];
    ai_spot_enemies(row);
    if (placement_table[row].altitude <= 1) {
        ai_stop(row);
        o.vel_z = 0.0f;
        o.state_flags &= ~STATEF_HOLD;
    }
    o.order_position = 0;
    return 1;
}

i32 ai_state_wait_next_command(i32 row) {
    if (!obj_row_in_table(row)) return 1;
    object_table[row].order_position = 0;
    if (becomes_mine(row)) return 1;
    if (placement_table[row].altitude <= 1) ai_stop(row);
    return 1;
}

i32 ai_state_wait_for_orders_2(i32 row) {
    if (!obj_row_in_table(row)) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    o.order_position = 0;
    if (becomes_mine(row)) return 1;
    const bool aircraft = ai_is_aircraft(o);
    // Ground units and aircraft in flight may resume an earlier state; an aircraft at altitude 0
    // or 1 goes to the else branch and is handed to its own waiting state.
    if (!aircraft || p.altitude > 1) {
        // resume_state comes from saved games and peers: outside the table it
        // counts as none.
        const i32 resume = ai_resume_state_code(o.resume_state);
        if (resume >= 0 && !obj_is_commanded(row)) {
            i32 k = 0;
            // Read from initial_state before that field is overwritten below. With a take-off
            // state the list becomes take-off, resume, 0; without one it is resume, 0, the 0
            // marking the end.
            const i32 take_off = ai_take_off_state_of(p.initial_state);
            if (take_off > 0) o.order_list[k++] = take_off;
            o.order_list[k++] = resume;
            o.order_list[k] = 0;
            o.order_position = 0;
            o.process = wpn_run_next_order;
            p.initial_state = resume;
            return 1;
        }
        if ((o.move_mode == MOVE_MODE_NAVAL || def_armor_of_row(row) == ARMOR_EMPLACEMENT) && has_ground_to_air(o)) {
            become_defender(row);
            return 1;
        }
    } else {
        // The new process starts with the next call; the rest of this function still runs for the
        // aircraft in this step and settles it on the ground.
        o.process = o.mode_byte == MODE_HELICOPTER ? ai_state_heli_waiting : ai_state_plane_waiting;
    }
    if (p.altitude <= 1) settle_on_ground(row);
    o.order_position = 0;
    if (def_is_land_sea_air(row)) ai_manoeuvre_and_engage(row);
    return 1;
}

// --- Defending ---------------------------------------------------------------------

i32 ai_state_wait_and_defend(i32 row) {
    if (!obj_row_in_table(row)) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    if (p.altitude < 1) {
        ai_turn_turret(row, 0);
    } else if (!obj_has_queued_order(row)) {
        // A unit in the air with nothing queued is given work instead of hovering: back to base if
        // it has a boarding carrier, otherwise a patrol.
        if (o.boarding_carrier != 0) ai_give_order_if_own(row, o.dest_x, o.dest_y, 0, ORDER_RETURN_TO_BASE);
        else ai_give_order_if_own(row, 0, 0, 0, ORDER_PATROL);
    }
    o.order_position = 0;
    o.vel_z = 0.0f;
    o.state_flags &= ~STATEF_HOLD;
    // From 0, the first 40 steps only count up and the scan starts on the next. The counter is not
    // reset here, so from then on the row asks for a target on every step.
    if (o.state_data_1 >= DEFENCE_SETTLE) {
        const i32 t = ai_find_target_in_range(row);
        // The leader is tried first. If it takes the target, this row does not engage it in this
        // step.
        if (t > 0 && hand_to_leader(row, t)) return 1;
        if (t > 0) return ai_defend_against(row, t);
    }
    if (p.altitude < 1) ai_stop(row);
    ai_try_air_manoeuvre(row);
    ai_auto_engage_2(row);
    ++o.state_data_1;
    return 1;
}

i32 ai_state_protect_and_defend(i32 row) {
    if (!obj_row_in_table(row)) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    if (ai_is_aircraft(o) && p.altitude != o.state_data_4) ai_smooth_altitude(row);
    if (ai_return_unit_to_home(row)) {
        o.protect_target = 0;
        return 1;
    }
    // A charge that no longer passes the row check ends the guard duty. The destination is reset
    // to home first, because the return order below reads dest_x and dest_y.
    const i32 guarded = ai_checked_row(o.protect_target);
    if (guarded < 0) {
        o.protect_target = 0;
        ai_reset_destination_to_home(row);
        o.state_counter = 0;
        obj_remove_from_command_lists(row);
        ai_give_order_unqueued(row, o.dest_x, o.dest_y, 0, ORDER_RETURN_TO_BASE);
        return 1;
    }
    o.aim_x = static_cast<i32>(placement_table[guarded].x);
    o.aim_y = static_cast<i32>(placement_table[guarded].y);
    if (o.state_data_1 > DEFENCE_SETTLE - 1) {
        const i32 t = ai_find_target_in_range(row);
        if (t > 0) return ai_defend_against(row, t);
    }
    ++o.state_data_1;
    const i32 d = ai_distance_to(row, o.aim_x, o.aim_y);
    // Helicopters keep closer to their charge than others: with a sight of 500 they stop within
    // 100, any other unit within 500.
    const i32 near = o.mode_byte == MODE_HELICOPTER ? o.sight / 5 : o.sight;
    // blocker holds a row plus one, so being blocked by guarded row 7 reads as 8. Bumping into the
    // charge counts as having arrived, or the unit would go on pushing against it.
    if (d <= near || o.blocker == guarded + 1) {
        o.state_counter = 0;
        o.order_position = 0;
        o.order_list[0] = 0;
        if (p.altitude <= 1) ai_stop(row);
        return 1;
    }
    // state_counter returns to 0 whenever the unit is near, so the first 20 steps of a new chase
    // (0 to 19) keep the old heading aim, and only then is the heading pointed at the charge.
    if (o.state_counter > 19) ai_aim_heading_at(row, o.aim_x, o.aim_y);
    obj_turn_step(row);
    ai_turn_turret(row, 0);
    ai_set_velocity_from_heading(row);
    // Free manoeuvring is left to single play, and to times when the charge has no valid attacker.
    if (net_state == NET_STATE_OFF && ai_checked_row(object_table[guarded].attacker) < 0) {
        ai_try_air_manoeuvre(row);
        ai_auto_engage_2(row);
    }
    ++o.state_counter;
    return 1;
}

// --- The defensive scan ------------------------------------------------------------

namespace {

bool eligible(i32 r, i32 c) {
    // Row 0 is refused because it means no row. The negative def test comes before the def_
    // helpers that look the row up.
    if (c <= 0 || !obj_live_row(c) || object_table[c].def < 0) return false;
    const PlacementRecord& cp = placement_table[c];
    if (def_is_kind37_on_water(c) || def_is_barrier_or_morale(c) || def_is_satellite(c)) return false;
    if (object_table[c].process == fx_run_script) return false;
    if (cp.side == SIDE_BRIDGE || cp.side == SIDE_NEUTRAL) return false;
    const bool other_side = cp.side != placement_table[r].side;
    // In a net game two rows of the same side still count as enemies when their owners differ.
    const bool other_owner = net_state != NET_STATE_OFF && object_table[c].owner != object_table[r].owner;
    return other_side || other_owner;
}

// 3D distance, the height counting only where the candidate stands above R
// and R is not a foot soldier.
i64 distance_3d(i32 r, i32 c) {
    const PlacementRecord& rp = placement_table[r];
    const PlacementRecord& cp = placement_table[c];
    const i64 dx = static_cast<i64>(cp.x) - static_cast<i64>(rp.x);
    const i64 dy = static_cast<i64>(cp.y) - static_cast<i64>(rp.y);
    // With dx 30, dy 40 and a candidate 120 higher, the distance is 130; for a candidate below, or
    // a foot soldier looking up, it is 50.
    i64 dz = cp.altitude - rp.altitude;
    if (dz < 0 || def_armor_of_row(r) == ARMOR_INFANTRY) dz = 0;
    return static_cast<i64>(std::sqrt(static_cast<f64>(dx * dx + dy * dy + dz * dz)));
}

void mark_spotted(i32 c) {
    object_table[c].flags |= OBJF_SEEN;
    object_table[c].seen_timer = SPOTTED_STEPS;
}

// True when the candidate stands so far along x or y that the scan below
// could never take it: its whole-number distance would be over the limit or
// over the 4095 the scan starts below. The coordinates are truncated toward
// zero there, which moves a difference by less than 2 (less than 1 unless
// the two lie either side of 0): hence the extra 2. Cheap, and drops nearly
// every row before the tests that look up definitions.
bool beyond_reach(const PlacementRecord& rp, const PlacementRecord& cp, i64 limit) {
    const f64 bound = static_cast<f64>(limit < 4095 ? limit : 4095) + 2.0;
    const f64 dx = static_cast<f64>(cp.x) - static_cast<f64>(rp.x);
    const f64 dy = static_cast<f64>(cp.y) - static_cast<f64>(rp.y);
    return std::fabs(dx) >= bound || std::fabs(dy) >= bound;
}

// The reach of the scan below for a scanner of this sight: beyond_reach
// drops every candidate farther along x or y, whatever its stealth, for none
// is stealthier than the index's bound. One more for the rounding of the
// point the index measures from.
f64 scan_reach(i32 sight) {
    // With a bound of 120 and a sight of 500 this gives 600, returned as 603. It must not fall
    // below the bound used in beyond_reach, or the index would skip rows the scan could take.
    const i64 most = obj_index_live() ? obj_index_stealth_bound() * std::llabs(sight) / 100 : 4095;
    return static_cast<f64>(most < 4095 ? most : 4095) + 3.0;
}

bool within_sight(i32 r, i32 c, i32 sight) {
    // A higher stealth value lets a row be seen from farther away. With sight 300 and stealth 50
    // the reach is 150, doubled to 300; the full scan below uses the undoubled figure, so
    // attackers are answered from farther off than strangers are noticed.
    return distance_3d(r, c) <= 2 * (static_cast<i64>(sight) * object_table[c].stealth / 100);
}

}  // namespace

// Tries candidates in order and returns the first that passes: the attacker of the guarded unit,
// the row's own attacker, the present target while engage_row lasts, then a search of the
// surroundings. Returns 0 for none. Chosen rows are also marked as spotted, so calling this has
// side effects.
i32 ai_find_target_in_range(i32 r) {
    if (!obj_row_in_table(r) || !obj_live_row(r)) return 0;
    ObjectRecord& o = object_table[r];
    const PlacementRecord& rp = placement_table[r];
    if (rp.side != SIDE_OWN && rp.side != SIDE_OTHER) return 0;
    if (o.primary_command == CMD_DROP || obj_is_outside_map(r, 10) || def_armor_of_row(r) == ARMOR_LAUNCHER) return 0;
    if (ai_is_aircraft_in_transition(r) || (o.state_flags & (STATEF_COUPLED | STATEF_RECON))) return 0;

    i32 sight = o.sight;
    const i32 guarded = o.protect_target > 0 ? ai_checked_row(o.protect_target) : -1;
    if (guarded > 0) {
        const i32 a = ai_checked_row(object_table[guarded].attacker);
        if (a > 0 && eligible(r, a)) {
            const PlacementRecord& ap = placement_table[a];
            if (ap.side == SIDE_OTHER && ap.side != placement_table[guarded].side && !obj_is_outside_map(a, 10) &&
                ai_weapon_range_against(r, a) > 0) {
                // The wider sight stays in force for the attacker and present-target tests below
                // even if this attacker is refused; the full scan goes back to o.sight.
                if (object_table[guarded].sight >= 1000 && ap.altitude >= 20) sight = object_table[guarded].sight;
                if (within_sight(r, a, sight)) {
                    mark_spotted(a);
                    o.engage_row = 0;
                    return a;
                }
            }
        }
    }
    const i32 a = ai_checked_row(o.attacker);
    if (a > 0 && eligible(r, a) &&
        (object_table[a].move_mode == o.move_mode || ai_is_aircraft(o)) && !obj_is_outside_map(a, 10) &&
        ai_weapon_range_against(r, a) > 0 && within_sight(r, a, sight)) {
        mark_spotted(a);
        o.engage_row = 0;
        return a;
    }
    const i32 t = ai_checked_row(o.target);
    if (t > 0 && o.engage_row > 0) {
        --o.engage_row;
        const i64 limit = static_cast<i64>(1.25 * (static_cast<i64>(sight) * object_table[t].stealth / 100));
        // While engage_row is above 199 distance does not matter: a value of 250 holds the target
        // for 50 calls. After that it must lie within 1.25 times the scaled sight, 500 for sight
        // 400 and stealth 100. A target that fails drops the hold at once.
        if (eligible(r, t) && (distance_3d(r, t) <= limit || o.engage_row > 199)) {
            mark_spotted(t);
            return t;
        }
    }
    o.engage_row = 0;

    // The full scan runs on the host (or alone) and on this row's quarter of
    // the steps only.
    if (net_state == NET_STATE_CLIENT) return 0;
    // Row 6, for example, searches only when tick_phase is 2. On other steps 0 means not searched,
    // not that no enemy is near.
    if (r % 4 != tick_phase) return 0;
    const i32 armor = def_armor_of_row(r);
    i32 best = 0;
    // Starts one above the largest distance the scan may take; the strict comparison below keeps
    // the earlier row on a tie.
    i64 best_distance = 4096;
    const i32 first = obj_first_row_near(rp.x, rp.y, scan_reach(o.sight), [&](i32 i) {
        const ObjectRecord& c = object_table[i];
        const PlacementRecord& cp = placement_table[i];
        // Comes first because it needs only positions, stealth and sight; the definition lookups
        // and the weapon test follow for the few rows left.
        if (beyond_reach(rp, cp, static_cast<i64>(c.stealth) * o.sight / 100)) return false;
        if (i == r || i == o.shooter || !eligible(r, i)) return false;
        if (cp.kind != PLACE_KIND_OBJECT && cp.kind != PLACE_KIND_PROJECTILE) return false;
        const i32 ct = def_type_of_row(i);
        const i32 ca = def_armor_of_row(i);
        if (ct == DEF_TYPE_MORALE || (c.flags & OBJF_SATELLITE) || ca == ARMOR_PAD || ca == ARMOR_SUPPLY_STATION ||
            ca == ARMOR_UNLISTED)
            return false;
        // An emplacement ignores everything at altitude 9 or lower, so it never picks a ground
        // target in this scan.
        if (armor == ARMOR_EMPLACEMENT && cp.altitude <= 9) return false;
        // A submerged row is hidden unless its smoke value is nonzero or the scanner is itself of
        // the submerged or sensor class.
        if ((c.flags & OBJF_SUBMERGED) && c.smoke == 0 && armor != ARMOR_SUBMERGED && armor != ARMOR_SENSOR)
            return false;
        if (c.carrier != 0 || ai_weapon_range_against(r, i) <= 0 || obj_is_outside_map(i, -32)) return false;
        const i64 dx = static_cast<i64>(cp.x) - static_cast<i64>(rp.x);
        const i64 dy = static_cast<i64>(cp.y) - static_cast<i64>(rp.y);
        const i64 dist = static_cast<i64>(std::sqrt(static_cast<f64>(dx * dx + dy * dy)));
        const i64 limit = static_cast<i64>(c.stealth) * o.sight / 100;
        if (dist <= limit && dist < best_distance) {
            mark_spotted(i);
            best = i;
            best_distance = dist;
            // Returning true ends the search: with a limit of 400, the first row found within 200
            // that beats the best so far is good enough, even if a nearer one is still unvisited.
            if (dist <= limit / 2) return true;
        }
        return false;
    });
    // Without an early stop, the nearest row that passed is returned, or 0 if there was none.
    return first >= 0 ? first : best;
}
