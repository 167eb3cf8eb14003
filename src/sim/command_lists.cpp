/*
 * Plays lists of orders step by step: on each call obj_run_command_lists counts down a list's
 * delay, then starts step 0 through run_first_step or the following step through run_next_step.
 * Both first see to launches and waiting unloads, then pass the step's live entries to
 * obj_execute_command_entry. That resolves ids to rows, resets the unit's order state and lets
 * give_order write a sequence of states into the unit's order_list, which wpn_run_next_order
 * starts. Entries name units by object id and are resolved on every use, so a unit that has gone
 * simply drops out. The list_ arrays run parallel to command_list_table.
 */
#include "sim/command_lists.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "ai/arrivals.h"
#include "ai/behaviour_move.h"
#include "ai/behaviour_transport.h"
#include "ai/carrier_links.h"
#include "ai/display_smoothing.h"
#include "ai/group_approach.h"
#include "ai/launchers.h"
#include "ai/orders.h"
#include "ai/process_tests.h"
#include "ai/state_codes.h"
#include "ai/terrain_probes.h"
#include "ai/unit_state.h"
#include "ai/weapon_reach.h"
#include "map/packages.h"
#include "map/passability.h"
#include "net/net_state.h"
#include "sim/command_classes.h"
#include "sim/map_bounds.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/rotation.h"
#include "sim/spawn.h"
#include "sim/weapons.h"

CommandList command_list_table[CMD_LIST_COUNT];
// Number of the step to run next, so the step under way is list_step - 1. 0 is a list ready to
// start; the runner passes over CMD_STEP_IDLE.
i32 list_step[CMD_LIST_COUNT];
// Calls of obj_run_command_lists to wait. The countdown comes before the test, so 1 means the very
// next call, the same as 0.
i32 list_delay[CMD_LIST_COUNT];
// Id of the object whose script receives list_script_link when the list ends; 0 when no script
// waits for it.
i32 list_owner_id[CMD_LIST_COUNT];
i32 list_script_link[CMD_LIST_COUNT];
// Id of an object that a non-builder given ORDER_GO_BUILD heads for; it is read only while
// list_owner_id is set.
i32 list_helper_id[CMD_LIST_COUNT];
u8 list_mark[CMD_LIST_COUNT];

// Row that last got an entry with a positive speed_or_view, the one the camera mode was set for.
i32 command_list_camera_row = 0;
// 1 only while run_first_step executes step 0; give_move then turns transports and unloading units
// to their goal at once.
i32 command_list_first_step = 0;

namespace {

// The script word that receives a finished list's link value.
constexpr i32 SCRIPT_LINK_WORD = 3;
// Wait after a first step held back by an unload, and after a step whose units have all gone.
constexpr i32 PLAIN_LIST_DELAY = 100;
constexpr i32 UNLOAD_HOVER_DELAY = 10;
// An order raises engage_data by ENGAGE_HOLD_STEP while it is below this limit: from 0 it goes
// 120, 240, 360 and stays, but 359 still becomes 479.
constexpr i32 ENGAGE_HOLD_LIMIT = 360;
constexpr i32 ENGAGE_HOLD_STEP = 120;
constexpr i32 PICKUP_WAIT_RANGE = 199;
constexpr i32 HOME_MARGIN = 100;
// Added to a ship's size to place the probed point just beyond the bow.
constexpr i32 BOW_CLEARANCE = 8;

constexpr i32 STATE_PATROL_FIRST = STATE_PATROL_AROUND;

// A row that holds the object with this id, or 0.
i32 row_of_id(i32 id) {
    // Row 0 stands for "none" here, so an object in row 0 is never found and callers can test the
    // result as a plain condition.
    if (id == 0) return 0;
    const i32 r = obj_find_by_id(id);
    if (r <= 0 || r >= OBJ_TABLE_ROWS || obj_row_is_free(r)) return 0;
    return r;
}

bool is_aircraft(i32 row) {
    const u8 m = object_table[row].mode_byte;
    return m == MODE_PLANE || m == MODE_HELICOPTER;
}

// Aircraft at this altitude or below stand on the ground.
bool aircraft_on_ground(i32 row) { return is_aircraft(row) && placement_table[row].altitude <= 10; }

i32 armor_of(i32 row) {
    const ResourceDef* d = def_of_row(row);
    return d ? d->armor_class : 0;
}

bool is_damaged(const ObjectRecord& o) { return o.unit_damage != 0 || o.units_lost != 0; }

// A carrier in the air that cannot drop by parachute holds an unload back.
bool unload_must_wait(const CommandListEntry& e) {
    // A unit with no linked carrier, or whose carrier is at altitude 0, need not wait. Planes are
    // let through because move_group_first_state gives their passengers the parachute state.
    if (e.order_code != ORDER_UNLOAD) return false;
    const i32 a = row_of_id(e.actor_id);
    if (!a) return false;
    const i32 c = obj_linked_row(object_table[a].carrier);
    return c >= 0 && placement_table[c].altitude > 0 && object_table[c].mode_byte != MODE_PLANE;
}

// Tells only that the entry is filled in; whether the actor still exists is a separate test with
// row_of_id.
bool entry_has_order(const CommandListEntry& e) { return e.actor_id != 0 && e.order_code != 0; }

// A unit getting out of a transport that stands on the ground: its unload
// entry stays in the list while it waits its turn at the door, so that the
// steps after it (its own order, the transport going home) wait until it
// is out instead of pulling it out where the transport floats.
bool unload_under_way(i32 row, i32 code) {
    // Meant to be asked after the order was given: it looks at the process the unload has started
    // and at the carrier link, which give_move keeps for an unload on the ground.
    if (code != ORDER_UNLOAD || !row || object_table[row].process != ai_state_move_from_parent) return false;
    const i32 c = obj_linked_row(object_table[row].carrier);
    return c >= 0 && object_table[c].primary_command == CMD_TRANSPORT && placement_table[c].altitude < 1;
}

void empty_entry(CommandListEntry& e) {
    // Clearing id and code is what makes entry_has_order fail; point, helper and speed stay behind
    // and no longer count.
    e.actor_id = 0;
    e.order_code = 0;
    e.target_id = 0;
}

void end_list(i32 list) {
    // The owner may have died since the list was started; then the link value is dropped. Clearing
    // the owner id makes a second call for the same list write nothing.
    const i32 owner = row_of_id(list_owner_id[list]);
    if (owner) object_table[owner].script_state[SCRIPT_LINK_WORD] = list_script_link[list];
    list_owner_id[list] = 0;
    list_script_link[list] = 0;
    list_helper_id[list] = 0;
    list_mark[list] = 0;
}

// Also true for a list that still waits at step 0.
bool list_active(i32 list) { return list_step[list] >= 0 && list_step[list] < CMD_LIST_STEPS; }

// Starts the missile launches of a step's attacks; 1 while one still counts down.
bool launches_pending(i32 list, i32 step, i32* waiting) {
    *waiting = 0;
    // The callers come back on later calls while launches are pending, so these starts are
    // repeated for the same units on each retry.
    for (CommandListEntry& e : command_list_table[list].entries[step]) {
        if (e.order_code != ORDER_ATTACK) continue;
        const i32 a = row_of_id(e.actor_id);
        if (a) ai_start_missile_launch_at(a, e.target_id);
    }
    for (const CommandListEntry& e : command_list_table[list].entries[step]) {
        const i32 a = row_of_id(e.actor_id);
        if (a && ai_is_launch_countdown_done(a)) *waiting += 1;
    }
    return *waiting > 0;
}

void execute_step(i32 list, i32 step) {
    // Entries whose actor no longer exists are passed over and stay in the table as they are.
    for (i32 e = 0; e < CMD_LIST_ENTRIES; ++e)
        if (row_of_id(command_list_table[list].entries[step][e].actor_id))
            obj_execute_command_entry(list, step, e);
}

void run_first_step(i32 list) {
    // A list that shares a unit with a running list is given up as a whole, not postponed.
    // end_list still hands the link to the owner, so its script is not left waiting.
    if (obj_command_lists_conflict(list)) {
        list_step[list] = CMD_STEP_ABORT;
        list_delay[list] = 0;
        list_mark[list] = 0;
        end_list(list);
        return;
    }
    // Set before the checks because the unload check below returns with this delay in place; the
    // other ways out overwrite it.
    list_delay[list] = PLAIN_LIST_DELAY;
    CommandListEntry* first = command_list_table[list].entries[0];
    for (i32 e = 0; e < CMD_LIST_ENTRIES; ++e) {
        const i32 a = row_of_id(first[e].actor_id);
        if (a && ai_parent_launch_window_open(a)) {
            list_delay[list] = 1;
            return;
        }
    }
    i32 waiting = 0;
    if (launches_pending(list, 0, &waiting)) {
        list_delay[list] = 1;
        return;
    }
    // One unload that must wait holds back the entire step, so that its entries start together.
    // The list stays at step 0 and all checks, the conflict test included, are made again later.
    for (i32 e = 0; e < CMD_LIST_ENTRIES; ++e)
        if (unload_must_wait(first[e])) return;
    // Must be cleared right after the step, or units of later steps would also be turned on the
    // spot by give_move.
    command_list_first_step = 1;
    execute_step(list, 0);
    command_list_first_step = 0;
    list_delay[list] = 0;
    list_step[list] = 1;
}

bool step_has_live_actor(i32 list, i32 step) {
    // An entry counts only with both an order and a living actor; used to find the next step worth
    // stopping at.
    for (const CommandListEntry& e : command_list_table[list].entries[step])
        if (entry_has_order(e) && row_of_id(e.actor_id)) return true;
    return false;
}

void run_next_step(i32 list, i32 next) {
    // Entries are paired by index: entry i of the next step is taken as the successor of entry i
    // of the running one. Steps after the first are emptied as they are executed, except for
    // unloads under way, so such a step holds up the next one only through units still getting
    // out.
    CommandListEntry* running = command_list_table[list].entries[next - 1];
    CommandListEntry* successors = command_list_table[list].entries[next];
    bool any_entry = false;
    bool any_live = false;
    for (i32 i = 0; i < CMD_LIST_ENTRIES; ++i) {
        if (!entry_has_order(running[i])) continue;
        any_entry = true;
        const i32 a = row_of_id(running[i].actor_id);
        // A unit that has gone holds nothing up, and its successor entry is not checked either.
        if (!a) continue;
        any_live = true;
        const i32 s = row_of_id(successors[i].actor_id);
        // A nonzero order_position means the unit is still working through its order_list. The
        // successor's actor can be another unit, and it too must be out of a transition or launch
        // window. Delay 0 asks again on the next call.
        if (object_table[a].order_position != 0 ||
            (s && (ai_is_aircraft_in_transition(s) || ai_parent_launch_window_open(s)))) {
            list_delay[list] = 0;
            return;
        }
        // The carrier is still in the air; looking again every 10 calls is enough.
        if (unload_must_wait(successors[i])) {
            list_delay[list] = UNLOAD_HOVER_DELAY;
            return;
        }
    }
    if (any_entry && !any_live) {
        // Everyone of the running step is gone: skip ahead past the empty
        // steps and the first step someone could still run, without running it.
        list_delay[list] = PLAIN_LIST_DELAY;
        // With next 1, nobody left in step 1 and a living actor in step 2, s stops at 2 and
        // list_step becomes 3. After 100 calls step 2 is then treated as the running step and step
        // 3 as its successor.
        i32 s = next;
        while (s < CMD_LIST_STEPS && !step_has_live_actor(list, s)) ++s;
        if (s < CMD_LIST_STEPS) ++s;
        list_step[list] = s;
        if (s >= CMD_LIST_STEPS) {
            list_step[list] = CMD_STEP_IDLE;
            list_delay[list] = 0;
            end_list(list);
        }
        return;
    }
    i32 waiting = 0;
    if (launches_pending(list, next, &waiting)) {
        // The wait grows with the number of units counted: a count of 2 looks again on the second
        // call from now.
        list_delay[list] = waiting;
        return;
    }
    execute_step(list, next);
    list_step[list] = next + 1;
    // After the last step the list ends as soon as the orders are given, so the owner's script
    // gets its link before those orders are carried out.
    if (list_step[list] >= CMD_LIST_STEPS) {
        list_step[list] = CMD_STEP_IDLE;
        end_list(list);
    }
}

void set_aim_and_dest(ObjectRecord& o, i32 x, i32 y) {
    o.aim_x = x;
    o.aim_y = y;
    o.dest_x = x;
    o.dest_y = y;
}

void stop_unit(ObjectRecord& o) {
    o.speed = 0.0f;
    o.vel_x = 0.0f;
    o.vel_y = 0.0f;
}

void face_point(i32 row, i32 x, i32 y) {
    PlacementRecord& p = placement_table[row];
    // Both headings are set, so the unit faces the point immediately instead of turning towards
    // it.
    const i32 a = r3d_angle_of_vector(x - static_cast<i32>(p.x), y - static_cast<i32>(p.y));
    p.target_heading = a;
    p.heading = static_cast<i16>(a);
}

// The DROP unit's first weapon becomes its current one again.
void take_first_weapon(ObjectRecord& o) {
    // The weapon_ fields are a working copy of one slot, so all of them must be taken from the
    // same slot as weapon_slot names.
    o.weapon_slot = 0;
    o.weapon_def = o.slot_weapon[0];
    o.weapon_flags = o.slot_flags[0];
    o.weapon_p4 = o.slot_p4[0];
    o.weapon_p3 = o.slot_p3[0];
    o.weapon_p2 = o.slot_p2[0];
    o.weapon_p5 = o.slot_p5[0];
    o.weapon_shots = o.slot_shots[0];
}

void reset_for_order(ObjectRecord& o) {
    // Clears what an earlier order left behind, such as avoidance, a blocker, a path or an
    // engagement. The target, order_list and order_position are not touched; give_order sets those
    // as the order requires.
    o.state_step = 0;
    o.avoid_count = 0;
    o.avoid_side = 0;
    o.blocker = 0;
    o.blocked_steps = 0;
    o.path_data = 0;
    o.saved_process = nullptr;
    o.avoid_hold = 0;
    o.engage_row = 0;
    o.attacker = 0;
    o.fire_target = 0;
    o.defend_row = 0;
    o.state_data_1 = 0;
}

// A ship whose bow stands on land backs off before it sets out.
bool must_back_up(i32 row) {
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    // Only an undamaged ship on the surface, inside the map and not carried is probed; any other
    // unit sets out directly.
    if (o.move_mode != MOVE_MODE_NAVAL || p.altitude >= 1 || o.carrier != 0) return false;
    if (obj_is_outside_map(row, 0) || is_damaged(o)) return false;
    // The probed point lies reach ahead along the heading. With size 20 at x 500, y 300 and
    // heading 1024, a quarter turn, it is 28 up the map: 500, 272. The sine is subtracted because
    // y grows downward.
    const f32 reach = o.size + BOW_CLEARANCE;
    const f32 a = static_cast<f32>(p.heading) * (2.0f * 3.14159265f / 4096.0f);
    const i32 bx = static_cast<i32>(p.x + reach * std::cos(a));
    const i32 by = static_cast<i32>(p.y - reach * std::sin(a));
    const i32 cls = ai_probe_terrain_ahead_c(row, p.heading, bx, by);
    return cls < 10 || cls > 12;
}

void release_if_carried(i32 row) {
    // Units of class ARMOR_PASSENGER_WEAPON belong to their carrier and stay aboard whatever the
    // order.
    if (object_table[row].carrier != 0 && armor_of(row) != ARMOR_PASSENGER_WEAPON)
        ai_release_from_carrier(row);
}

// Writes states from p on; the list ends at the first 0.
void put_states(ObjectRecord& o, i32 p, std::initializer_list<i32> states) {
    for (i32 s : states) {
        // States that do not fit are cut off without telling the caller. Slots past the written
        // ones keep their old states, so each sequence has to bring its own end mark.
        if (p >= OBJ_ORDER_LIST_SIZE) return;
        o.order_list[p++] = s;
    }
}

bool already_attacking(const ObjectRecord& o, i32 target, i32 p) {
    // A repeated attack on the same target must not restart the approach. Slot p is compared
    // because a take-off or back-up state ahead of it shifts the attack sequence. An attack
    // without a target matches as -1.
    if (o.target != target || p >= OBJ_ORDER_LIST_SIZE || o.order_list[p] != STATE_MOVE_TO_TARGET) return false;
    return o.process == ai_state_move_to_target || o.process == wpn_state_fire_ordnance ||
           o.process == ai_state_continue_motion;
}

i32 move_group_first_state(i32 code, i32 row) {
    switch (code) {
    case ORDER_UNLOAD: {
        // Reads the carrier link, so it has to be called before the unit is released.
        const i32 c = obj_linked_row(object_table[row].carrier);
        return c >= 0 && object_table[c].mode_byte == MODE_PLANE ? STATE_PARACHUTE_DROP
                                                                 : STATE_MOVE_FROM_PARENT;
    }
    case ORDER_CARRIER_MOVE: return STATE_MOVE_PARENT;
    case ORDER_CLOSE_IN: return STATE_TRAVEL_TO_STAGE;
    case ORDER_FOLLOW: return STATE_FOLLOW_TO_LOCATION;
    case ORDER_STAGE: return STATE_STAGE_TO_LOCATION;
    case ORDER_TRANSPORT: return STATE_TRAVEL_TRANS;
    default: return STATE_TO_BASE_2;
    }
}

bool is_move_group(i32 code) {
    return code == ORDER_MOVE || code == ORDER_UNLOAD || code == ORDER_CARRIER_MOVE || code == ORDER_CLOSE_IN ||
           code == ORDER_FOLLOW || code == ORDER_STAGE || code == ORDER_TRANSPORT;
}

void give_move(i32 a, i32 code, i32 x, i32 y, i32 t, i32 p) {
    ObjectRecord& o = object_table[a];
    PlacementRecord& pl = placement_table[a];
    const ResourceDef* d = def_of_row(a);
    // The altitude tested is that of the unit being moved. t is the target's row, 0 for none, and
    // p the first free slot of order_list.
    if (code == ORDER_MOVE && t > 0 && pl.altitude < 1) {
        // Onto a unit on the ground: board it.
        if (o.boarding_carrier != 0 && o.carrier == 0) ai_leave_carrier(a);
        // Stored as row plus one, which leaves 0 free for "none"; row 7 is kept as 8.
        o.pad = t + 1;
        o.carrier = 0;
        o.target = -1;
        set_aim_and_dest(o, static_cast<i32>(placement_table[t].x), static_cast<i32>(placement_table[t].y));
        put_states(o, p, {STATE_BOARD_CARRIER, 0});
        pl.initial_state = STATE_PATROL_FIRST;
        return;
    }
    // Supply carriers keep their current target and home, since this branch leaves before those
    // are set.
    if (code == ORDER_MOVE && (o.flags & OBJF_SUPPLY_CARRIER)) {
        set_aim_and_dest(o, x, y);
        o.protect_target = t;
        put_states(o, p, {STATE_TRAVEL_TO_SUPPLY, 0});
        return;
    }
    set_aim_and_dest(o, x, y);
    // Closing in goes on towards the target the unit already has; the other moves drop it.
    if (code != ORDER_CLOSE_IN) o.target = -1;
    // Only when nothing comes before the move: with p above 0 a take-off or back-up state runs
    // first.
    if ((code == ORDER_TRANSPORT || code == ORDER_UNLOAD) && command_list_first_step && p == 0) face_point(a, x, y);
    if (o.primary_command == CMD_SUPPLY && code == ORDER_MOVE && o.boarding_carrier != 0 && o.carrier == 0)
        ai_leave_carrier(a);
    const bool boarding = o.boarding_carrier != 0;
    const bool lodge_transport = d && d->type == DEF_TYPE_LODGETRANSPORT;
    // The unload point becomes the unit's home, which ORDER_RETURN_TO_BASE later goes back to. So
    // does a goal outside the map by the margin test, except for planes, lodge transports and
    // units with a boarding carrier.
    if (code == ORDER_UNLOAD ||
        (obj_point_outside_map(x, y, HOME_MARGIN) && !boarding && !lodge_transport && o.mode_byte != MODE_PLANE)) {
        o.home_x = x;
        o.home_y = y;
    }
    if (code == ORDER_FOLLOW || code == ORDER_STAGE) o.protect_target = t;
    if (code == ORDER_FOLLOW && pl.altitude < 1) stop_unit(o);
    i32 second = STATE_WAIT_FOR_ORDERS_2;
    if (o.mode_byte == MODE_PLANE)
        second = STATE_CLOSE_PATROL;
    else if (o.mode_byte != MODE_HELICOPTER && (code == ORDER_CLOSE_IN || code == ORDER_STAGE))
        second = STATE_WAIT_NEXT_COMMAND;
    // Written before the release below, because the first state of an unload depends on the
    // carrier the unit is still linked to.
    put_states(o, p, {move_group_first_state(code, a), second, 0});
    if (o.carrier != 0) {
        const i32 c = obj_linked_row(o.carrier);
        stop_unit(o);
        // A unit unloading from a carrier on the ground keeps its link: it walks out by
        // STATE_MOVE_FROM_PARENT, and unload_under_way needs the link to see that it is still
        // getting out.
        const bool unloading_on_ground = code == ORDER_UNLOAD && c >= 0 && placement_table[c].altitude < 1;
        if (!unloading_on_ground && (!d || d->armor_class != ARMOR_PASSENGER_WEAPON))
            ai_release_from_carrier(a);
    }
}

// The order of the entry given to row a; false when the entry is to be
// emptied and nothing else changes.
bool give_order(i32 list, i32 a, const CommandListEntry& e, i32 t, i32 h, i32 p) {
    // t and h are the rows of target and helper, 0 for none; p is the first slot of order_list
    // after any take-off, back-up or slide state.
    ObjectRecord& o = object_table[a];
    PlacementRecord& pl = placement_table[a];
    const i32 code = e.order_code;
    const i32 x = e.x;
    const i32 y = e.y;
    const i32 armor = armor_of(a);
    switch (code) {
    case ORDER_ATTACK: {
        if (already_attacking(o, t > 0 ? t : -1, p)) return false;
        o.flags |= OBJF_ATTACK_ORDER;
        if (pl.side == SIDE_OWN || pl.side == SIDE_OTHER) ai_start_alarm_timer();
        o.target = t > 0 ? t : -1;
        // Such a weapon fires at once from where it sits, so no states are written and its
        // order_list is not started.
        if (armor == ARMOR_PASSENGER_WEAPON) {
            ai_select_weapon_for_target(a);
            wpn_fire(a);
            return true;
        }
        if (ai_is_coupled_kind47(a) || (o.state_flags & STATEF_COUPLED) ||
            (armor == ARMOR_INFANTRY_COUPLED && !def_is_infantry(a))) {
            put_states(o, p, {STATE_TRAVEL_AT_TARGET, 0});
            // The passengers take the leader's id as their group key; rows of 0 or out of range
            // are skipped.
            const i32 n = obj_passenger_count(o);
            for (i32 k = 0; k < n; ++k) {
                const i32 pr = o.passengers[k];
                if (pr > 0 && pr < OBJ_TABLE_ROWS) object_table[pr].group_key = o.id;
            }
        } else {
            put_states(o, p, {STATE_MOVE_TO_TARGET, STATE_FIRE_ORDINANCE, STATE_CONTINUE_MOTION, -1});
            pl.initial_state = STATE_PATROL_FIRST;
        }
        break;
    }
    case ORDER_PATROL:
    case ORDER_PATROL_HERE: {
        const i32 px = static_cast<i32>(pl.x);
        const i32 py = static_cast<i32>(pl.y);
        // For patrols the entry's x is a route number, not a coordinate. Route 0 means no route:
        // the unit circles the place where it stands now.
        o.patrol_route = x;
        o.patrol_point = 0;
        o.target = -1;
        o.dest_x = 0;
        o.dest_y = 0;
        if (x == 0) {
            o.patrol_2_x = px;
            o.patrol_2_y = py;
            o.state_flags |= STATEF_CIRCLE;
        }
        // Home and destination become the present position, replacing the zeros written above.
        if (code == ORDER_PATROL_HERE) {
            o.boarding_carrier = 0;
            o.dest_x = o.home_x = px;
            o.dest_y = o.home_y = py;
        }
        // The commander marks its units once and then counts as an attacker, so a later patrol
        // order does not mark them again.
        if (o.primary_command == CMD_COMMANDER) {
            ai_mark_units_commanded_by(a);
            o.primary_command = CMD_ATTACK;
        }
        put_states(o, p, {STATE_PATROL_AROUND, 0});
        pl.initial_state = STATE_PATROL_FIRST;
        break;
    }
    case ORDER_RECON:
    case ORDER_RECON_REBASE:
        // Assigned rather than added, so the other state flags end with this order. The target is
        // 0 here when there is none, not -1.
        o.state_flags = STATEF_RECON;
        o.target = t;
        set_aim_and_dest(o, x, y);
        pl.initial_state = STATE_PATROL_FIRST;
        if (code == ORDER_RECON_REBASE)
            put_states(o, p, {STATE_GO_TO_LOCATION, STATE_SET_OLD_BASE, STATE_TO_BASE, 0});
        else
            put_states(o, p, {STATE_GO_TO_LOCATION, STATE_TO_BASE, 0});
        break;
    case ORDER_RETURN_TO_BASE:
        o.target = -1;
        // A home of 0, 0 without a boarding carrier means there is no base to go to, so the unit
        // patrols where it is.
        if (o.home_x != 0 || o.home_y != 0 || o.boarding_carrier != 0) {
            set_aim_and_dest(o, o.home_x, o.home_y);
            put_states(o, p, {STATE_TO_BASE, 0});
        } else {
            put_states(o, p, {STATE_PATROL_AROUND, 0});
        }
        pl.initial_state = STATE_PATROL_FIRST;
        ai_play_start_sound(a);
        break;
    case ORDER_PROTECT:
        if (t > 0) {
            o.protect_target = t;
            put_states(o, p, {STATE_PROTECT_AND_DEFEND, 0});
            pl.initial_state = STATE_PROTECT_AND_DEFEND;
        } else {
            // With nobody to protect, the sequence is ended at slot p and the unit gets no new
            // state from this order.
            put_states(o, p, {0});
        }
        break;
    case ORDER_GO_BUILD:
        // For a builder the entry's target_id is a row of build_row_table and not an object id, so
        // t is 0 here. An invalid row gets the entry emptied.
        if (o.primary_command == CMD_BUILDER) {
            // The build row arrives from saves and other machines as it is.
            if (!ai_build_row_valid(e.target_id)) return false;
            const BuildRow& r = build_row_table[e.target_id];
            o.weapon_def = r.resolved_unit;
            o.weapon_p5 = r.value;
            // The site is the point ordered, unless it rises beside a helper;
            // without this the builder would set off for whatever it last aimed at.
            o.aim_x = x;
            o.aim_y = y;
            if (h) {
                o.target = h;
                o.aim_x = static_cast<i32>(placement_table[h].x);
                o.aim_y = static_cast<i32>(placement_table[h].y);
            }
            o.state_flags |= STATEF_CIRCLE;
            put_states(o, p, {STATE_ENGINEER_BUILD, 0});
            break;
        }
        {
            // A unit that is no builder heads for the list's helper with the same states as an
            // attack; without one it just goes to the point.
            const i32 helper = list_owner_id[list] ? row_of_id(list_helper_id[list]) : 0;
            if (helper) {
                o.target = helper;
                put_states(o, p, {STATE_MOVE_TO_TARGET, STATE_FIRE_ORDINANCE, STATE_CONTINUE_MOTION, -1});
                pl.initial_state = STATE_PATROL_FIRST;
                break;
            }
        }
        put_states(o, p, {STATE_GO_TO_LOCATION, 0});
        pl.initial_state = 0;
        o.target = t;
        o.aim_x = o.patrol_2_x = x;
        o.aim_y = o.patrol_2_y = y;
        break;
    case ORDER_PICK_UP:
        o.target = t > 0 ? t : -1;
        // Aircraft need a take-off state between the pickup and the flight home.
        if (is_aircraft(a))
            put_states(o, p, {STATE_TRAVEL_TO_PICKUP, STATE_PICKUP_TARGET, ai_take_off_state_of(o.mode_byte),
                              STATE_TO_BASE, 0});
        else
            put_states(o, p, {STATE_TRAVEL_TO_PICKUP, STATE_PICKUP_TARGET, STATE_TO_BASE, 0});
        pl.initial_state = STATE_PATROL_FIRST;
        break;
    case ORDER_LAND_SUPPLY:
        o.target = t > 0 ? t : -1;
        // Written from slot 0 rather than p, so a take-off or back-up state placed there before is
        // replaced.
        put_states(o, 0, {STATE_LAND_SUPPLY, STATE_TO_BASE, 0});
        break;
    case ORDER_STOP:
        std::memset(o.order_list, 0, sizeof o.order_list);
        break;
    case ORDER_PICK_UP_OR_WAIT: {
        o.target = t > 0 ? t : -1;
        // An aircraft near its target with a clear line waits for it instead of travelling.
        // Offsets of 120 and 150 give 36900, within 199 squared (39601), so it waits; 150 and 150
        // give 45000, so it travels.
        bool go = !is_aircraft(a) || t <= 0;
        if (!go) {
            const PlacementRecord& tp = placement_table[t];
            const i32 dx = static_cast<i32>(tp.x) - static_cast<i32>(pl.x);
            const i32 dy = static_cast<i32>(tp.y) - static_cast<i32>(pl.y);
            go = path_unit_line_blocked(a, pl.x, pl.y, tp.x, tp.y) || dx * dx + dy * dy > PICKUP_WAIT_RANGE * PICKUP_WAIT_RANGE;
        }
        if (go)
            put_states(o, p, {STATE_TRAVEL_TO_PICKUP, STATE_PICKUP_TARGET, 0});
        else
            put_states(o, 0, {STATE_WAIT_TO_PICKUP, STATE_PICKUP_TARGET, 0});
        // Leaves the mode as the initial state, from which the next order's take-off state is
        // looked up.
        pl.initial_state = o.mode_byte;
        break;
    }
    case ORDER_ROE_ENGAGE:
        o.target = t;
        set_aim_and_dest(o, x, y);
        // The group's tally reads the goal distances before the step measures
        // them again: without this a unit would count at its old goal, and the
        // faster ones would not wait on the first step.
        ai_update_goal_distance(a);
        put_states(o, 0, {STATE_CLOSE_ON_TARGET_BY_ROE, 0});
        break;
    default:
        if (!is_move_group(code)) return true;  // 11, 12, 18 and unknown codes change nothing
        give_move(a, code, x, y, t, p);
        o.order_position = 0;
        wpn_run_next_order(a);
        return true;
    }
    // The new sequence has to be complete and the position back at 0 before wpn_run_next_order
    // picks its first state.
    o.order_position = 0;
    wpn_run_next_order(a);
    // These orders also take a carried unit off its carrier, after they have been started. Moves
    // handle this in give_move; the remaining orders leave the unit aboard.
    switch (code) {
    case ORDER_PATROL:
    case ORDER_PATROL_HERE:
    case ORDER_RECON:
    case ORDER_RECON_REBASE:
    case ORDER_PROTECT:
    case ORDER_GO_BUILD:
    case ORDER_PICK_UP:
    case ORDER_LAND_SUPPLY:
    case ORDER_PICK_UP_OR_WAIT: release_if_carried(a); break;
    default: break;
    }
    return true;
}

// Lists start idle, before any mission resets them.
const struct IdleAtStart {
    // Zeroed memory would read as step 0, a list ready to start, so the steps must be idle before
    // the first run.
    IdleAtStart() {
        for (i32& s : list_step) s = CMD_STEP_IDLE;
    }
} idle_at_start;

}  // namespace

void obj_reset_command_lists() {
    // Unlike end_list, this drops pending link values without handing them to their owners.
    std::memset(command_list_table, 0, sizeof command_list_table);
    for (i32 l = 0; l < CMD_LIST_COUNT; ++l) {
        list_step[l] = CMD_STEP_IDLE;
        list_delay[l] = 0;
        list_owner_id[l] = 0;
        list_script_link[l] = 0;
        list_helper_id[l] = 0;
        list_mark[l] = 0;
    }
    command_list_camera_row = 0;
    command_list_first_step = 0;
}

void obj_clear_command_lists_for_project() {
    obj_reset_command_lists();
    for (i32& s : list_step) s = CMD_STEP_UNSET;
}

void obj_run_command_lists() {
    for (i32 l = 0; l < CMD_LIST_COUNT; ++l) {
        // A step outside the valid range ends the list here: the owner gets its link value and the
        // list becomes idle.
        if (list_step[l] < 0 || list_step[l] > CMD_STEP_IDLE) {
            end_list(l);
            list_delay[l] = 0;
            list_step[l] = CMD_STEP_IDLE;
        }
        if (list_delay[l] > 0) list_delay[l] -= 1;
        // Lists are worked in index order, so one started earlier in this call already counts as
        // running when a later list is checked for conflicts.
        if (list_step[l] >= CMD_STEP_IDLE || list_delay[l] >= 1) continue;
        list_delay[l] = 0;
        if (list_step[l] == 0)
            run_first_step(l);
        else
            run_next_step(l, list_step[l]);
    }
}

i32 obj_execute_command_entry(i32 list, i32 step, i32 entry) {
    // Indexes out of range are ignored; the result is 1 in every case.
    if (list < 0 || list >= CMD_LIST_COUNT || step < 0 || step >= CMD_LIST_STEPS || entry < 0 ||
        entry >= CMD_LIST_ENTRIES)
        return 1;
    CommandListEntry& e = command_list_table[list].entries[step][entry];
    list_delay[list] = 0;
    i32 a = row_of_id(e.actor_id);
    const i32 code = e.order_code;
    // A builder's target_id must not be resolved as an object id, as it could match an unrelated
    // object.
    const bool build_row = code == ORDER_GO_BUILD && a && object_table[a].primary_command == CMD_BUILDER;
    const i32 t = build_row ? 0 : row_of_id(e.target_id);
    const i32 h = row_of_id(e.helper_id);
    bool keep = a != 0;
    if (a) {
        ObjectRecord& o = object_table[a];
        if (placement_table[a].side == SIDE_OWN || net_state != NET_STATE_OFF)
            if (o.engage_data < ENGAGE_HOLD_LIMIT) o.engage_data += ENGAGE_HOLD_STEP;
        if (net_state == NET_STATE_OFF) o.turn_flags = 1;
    }
    if (a && code == ORDER_ATTACK) {
        // The weapon choice starts from the first slot and comes before the reset because it may
        // pass the order to another row; after this a need not be the entry's actor.
        object_table[a].weapon_slot = 0;
        ai_select_weapon_for_row(a, t);
        const i32 taker = ai_attack_taker_row(a);
        if (taker != a) {
            // The order goes to the row the weapon choice named; a row that
            // is out of range or unused takes nothing.
            a = taker > 0 ? taker : 0;
            if (a) object_table[a].weapon_slot = 0;
        }
    }
    if (a) {
        ObjectRecord& o = object_table[a];
        PlacementRecord& pl = placement_table[a];
        reset_for_order(o);
        // Neutral objects and those already ending are reset but get no order, and their entry is
        // emptied.
        const bool dead = pl.side == SIDE_NEUTRAL || o.process == obj_state_end;
        if (dead) {
            // An open silo never gets a state sequence; an attack only sets its target, and other
            // orders leave it unchanged apart from the reset.
            keep = false;
        } else if (o.mode_byte == MODE_OPEN_SILO) {
            if (code == ORDER_ATTACK) o.target = t;
        } else {
            o.state_data_2 = 1;
            // An aircraft at altitude 10 or below takes its mode as initial state, from which the
            // take-off state follows. That state fills slot 0 and the order itself starts at slot
            // 1.
            if (aircraft_on_ground(a)) pl.initial_state = o.mode_byte;
            i32 p = 0;
            const i32 take_off = ai_take_off_state_of(pl.initial_state);
            if (take_off > 0) {
                pl.initial_state = take_off;
                o.order_list[0] = take_off;
                p = 1;
            }
            // One field with three uses: above 0 it is a camera mode and the speed stays as it is;
            // below 0 it is a speed in hundredths, so -250 gives 2.5; 0 means full speed.
            if (e.speed_or_view > 0) {
                camera_follow_mode = e.speed_or_view;
                command_list_camera_row = a;
            } else if (e.speed_or_view < 0) {
                o.speed = static_cast<f32>(-e.speed_or_view) * 0.01f;
            } else {
                o.speed = o.max_speed;
            }
            if (must_back_up(a)) {
                o.state_counter = 0;
                o.dest_x = e.x;
                o.dest_y = e.y;
                o.order_list[p] = STATE_BACKUP_FIRST;
                // For a rally point p is not advanced, so the slide state below takes the place of
                // the back-up state.
                if (code != ORDER_TO_RALLY_POINT) ++p;
            }
            if ((code >= ORDER_ATTACK && code <= ORDER_GO_BUILD) || code == ORDER_BUILD || code == ORDER_DROP)
                o.queue_draw = code;
            else if (code == ORDER_PICK_UP || code == ORDER_PICK_UP_OR_WAIT)
                o.queue_draw = ORDER_PICK_UP;
            else
                o.queue_draw = 0;
            if (o.primary_command == CMD_DROP && (code == ORDER_GO_BUILD || code == ORDER_DROP)) take_first_weapon(o);
            // Worked on as a copy, because a rally order is changed into a move and the entry in
            // the table must keep its own code.
            CommandListEntry given = e;
            if (code == ORDER_TO_RALLY_POINT) {
                o.order_position = 0;
                o.order_list[p++] = STATE_SLIDE_TO_POINT;
                // The rally point becomes both goal and home; the states of the plain move follow
                // the slide.
                set_aim_and_dest(o, e.x, e.y);
                o.home_x = e.x;
                o.home_y = e.y;
                given.order_code = ORDER_MOVE;
            }
            o.flags &= ~OBJF_ATTACK_ORDER;
            keep = give_order(list, a, given, t, h, p);
        }
    }
    // Entries of step 0 stay after execution so that run_next_step can watch their units. Later
    // entries are emptied, except an unload under way, which must go on holding up the steps after
    // it.
    if (!keep || (step > 0 && !unload_under_way(a, code))) empty_entry(e);
    return 1;
}

void obj_mark_commanded() {
    // Only sets the flag; it is taken away again in obj_remove_id_from_command_lists. Steps
    // already executed count as long as their entries are still filled.
    for (i32 l = 0; l < CMD_LIST_COUNT; ++l) {
        if (!list_active(l)) continue;
        for (auto& step : command_list_table[l].entries)
            for (const CommandListEntry& e : step) {
                if (e.order_code <= 0) continue;
                const i32 a = row_of_id(e.actor_id);
                if (!a) continue;
                // An attack whose target has gone no longer makes its unit commanded.
                if (e.order_code == ORDER_ATTACK && !row_of_id(e.target_id)) continue;
                object_table[a].flags |= OBJF_COMMANDED;
            }
    }
}

i32 obj_is_commanded(i32 row) {
    if (row < 0 || row >= OBJ_TABLE_ROWS) return 0;
    return (object_table[row].flags & OBJF_COMMANDED) ? 1 : 0;
}

void obj_remove_id_from_command_lists(i32 row) {
    if (row < 0 || row >= OBJ_TABLE_ROWS) return;
    ObjectRecord& o = object_table[row];
    // Entries are matched by id, so this has to run while the row still holds the object's id.
    if (o.id == 0) return;
    o.flags &= ~OBJF_COMMANDED;
    for (i32 l = 0; l < CMD_LIST_COUNT; ++l) {
        if (!list_active(l)) continue;
        for (auto& step : command_list_table[l].entries)
            for (CommandListEntry& e : step)
                if (e.actor_id == o.id) {
                    e.actor_id = 0;
                    e.order_code = 0;
                }
    }
}

void obj_remove_from_command_lists(i32 row) {
    if (row < 0 || row >= OBJ_TABLE_ROWS) return;
    obj_remove_id_from_command_lists(row);
    const ObjectRecord& o = object_table[row];
    // boarding_carrier holds the row plus one, so 0 gives -1, no carrier. A carrier that passes
    // clicks on loses its orders along with the unit.
    const i32 c = o.boarding_carrier - 1;
    if (c >= 0 && c < OBJ_TABLE_ROWS && object_table[c].carry_state == CARRY_PASSES_CLICKS) obj_remove_id_from_command_lists(c);
    const i32 n = obj_passenger_count(o);
    // Passenger rows are not checked here because the callee ignores rows out of range. Passengers
    // of passengers are not reached.
    for (i32 k = 0; k < n; ++k) obj_remove_id_from_command_lists(o.passengers[k]);
}

i32 obj_command_lists_conflict(i32 list) {
    if (list < 0 || list >= CMD_LIST_COUNT) return 0;
    i32 ids[CMD_LIST_STEPS * CMD_LIST_ENTRIES];
    i32 count = 0;
    // Every step of the new list counts, not just its first, since its units will be needed later
    // on.
    for (const auto& step : command_list_table[list].entries)
        for (const CommandListEntry& e : step)
            if (entry_has_order(e)) ids[count++] = e.actor_id;
    if (count == 0) return 0;
    for (i32 m = 0; m < CMD_LIST_COUNT; ++m) {
        // Lists not yet started or already idle cannot conflict.
        if (m == list || list_step[m] < 1 || list_step[m] > 9) continue;
        // Starts at the step under way and ignores finished ones: with list_step 3, steps 2 and up
        // are compared while 0 and 1 are not.
        for (i32 s = list_step[m] - 1; s < CMD_LIST_STEPS; ++s)
            for (const CommandListEntry& e : command_list_table[m].entries[s]) {
                if (!entry_has_order(e)) continue;
                for (i32 k = 0; k < count; ++k)
                    if (ids[k] == e.actor_id) return 1;
            }
    }
    return 0;
}
