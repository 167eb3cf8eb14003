#include "ai/auto_engage.h"

#include <cmath>
#include <cstdint>

#include "ai/arrivals.h"
#include "ai/behaviour_move.h"
#include "ai/manoeuvres.h"
#include "ai/movement_internal.h"
#include "ai/orders.h"
#include "ai/process_tests.h"
#include "ai/state_codes.h"
#include "ai/unit_state.h"
#include "ai/weapon_reach.h"
#include "map/passability.h"
#include "map/path_requests.h"
#include "net/net_state.h"
#include "sim/armour_classes.h"
#include "sim/command_classes.h"
#include "sim/command_lists.h"
#include "sim/kind_codes.h"
#include "sim/map_bounds.h"
#include "sim/motion.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "ui/group_orders.h"

namespace {

constexpr i32 SLOT_AIR_TO_AIR = 0;
constexpr i32 SLOT_GROUND_TO_AIR = 2;

// The enemy scan looks two grid cells each way, the defend scan four.
constexpr i32 ENGAGE_SCAN_HALF = 2 * OBJ_GRID_CELL_SIZE;
constexpr i32 DEFEND_SCAN_HALF = 4 * OBJ_GRID_CELL_SIZE;
// A friend and its attacker count only this close along either axis.
constexpr i32 DEFEND_AXIS_LIMIT = 640;
// Below these health percents a unit keeps out of fights.
constexpr i32 ENGAGE_MIN_HEALTH = 20;
constexpr i32 DEFEND_MIN_HEALTH = 10;
// Steps of standing still after a find before the unit closes in.
constexpr i32 ENGAGE_FOUND_COUNT = 10;
constexpr i32 ENGAGE_CHASE_FROM = 20;
constexpr i32 DEFEND_CHASE_AFTER = 9;
// An aircraft this low stays out of the enemy scan.
constexpr i32 ENGAGE_AIRCRAFT_FLOOR = 20;
constexpr i32 MAP_WIDENING = 20;
// An aircraft at this altitude or below stands on the ground.
constexpr i32 AIRCRAFT_GROUNDED = 10;
// The mark a re-targeted enemy gets in place of a selection.
constexpr i32 RETARGET_MARK = -128;

struct Scan {
    bool defend;
    ObjectProcess self;   // the scan's own process
    ObjectProcess other;  // the other scan's: never interrupted
};
constexpr Scan ENGAGE{false, ai_auto_engage, ai_auto_engage_2};
constexpr Scan DEFEND{true, ai_auto_engage_2, ai_auto_engage};

bool is_aircraft(const ObjectRecord& o) { return o.mode_byte == MODE_PLANE || o.mode_byte == MODE_HELICOPTER; }

bool is_dead(i32 row) {
    return object_table[row].process == obj_state_end || placement_table[row].side == SIDE_NEUTRAL;
}

bool on_ground(i32 row) { return placement_table[row].altitude < 1; }

// Another side, or in a network game another player's army on the same side.
bool enemies(i32 a, i32 b) {
    if (placement_table[a].side != placement_table[b].side) return true;
    return net_state != NET_STATE_OFF && object_table[a].owner != object_table[b].owner;
}

bool friends(i32 a, i32 b) {
    if (placement_table[a].side != placement_table[b].side) return false;
    return net_state == NET_STATE_OFF || object_table[a].owner == object_table[b].owner;
}

// A row in the dynamic part of the table that takes part in fights.
bool fighting_row(i32 r, i32 row) {
    return r != row && r >= static_object_count && def_of_row(r) && placement_table[r].kind == PLACE_KIND_OBJECT;
}

// The scans' refusals, checked before anything else unless the scan already
// runs the unit.
bool refuses(i32 row, const Scan& scan) {
    if (net_state == NET_STATE_CLIENT) return true;
    const ResourceDef* d = def_of_row(row);
    if (!d) return true;
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    if (d->armor_class == ARMOR_LAUNCHER || d->type == DEF_TYPE_SUPPLY) return true;
    if (o.state_flags & (STATEF_COUPLED | STATEF_RECON)) return true;
    if (obj_is_commanded(row) && !def_is_land_with_slot2_flag(row)) return true;
    if (scan.defend && o.launch_countdown > 0) return true;
    if (ai_is_aircraft_in_transition(row)) return true;
    if (o.process == ai_state_slide_to_point || o.process == scan.other) return true;
    if (!scan.defend && is_aircraft(o) && p.altitude <= ENGAGE_AIRCRAFT_FLOOR) return true;
    if (o.primary_command == CMD_BUILDER || o.primary_command == CMD_DROP) return true;
    if (is_dead(row) || obj_is_outside_map(row, MAP_WIDENING)) return true;
    if (ai_is_idle(row) && o.max_speed > 0.0f) return true;
    if (ai_engage_cooldown_active(row)) return true;
    return ai_below_health_percent(row, scan.defend ? DEFEND_MIN_HEALTH : ENGAGE_MIN_HEALTH) != 0;
}

i64 rounded_distance(i32 a, i32 b) {
    const f64 dx = static_cast<f64>(placement_table[b].x) - placement_table[a].x;
    const f64 dy = static_cast<f64>(placement_table[b].y) - placement_table[a].y;
    return std::llround(std::sqrt(dx * dx + dy * dy));
}

// Walks the chains of the grid cells under a square of points 160 apart
// around the unit, rows of points from the lowest y; the first row `take`
// accepts (given with the point its cell was reached from) ends the walk.
template <class Take>
i32 scan_cells(i32 row, i32 half, Take&& take) {
    const PlacementRecord& p = placement_table[row];
    const i64 cx = std::llround(static_cast<f64>(p.x));
    const i64 cy = std::llround(static_cast<f64>(p.y));
    const i32 used = obj_used_rows();
    for (i64 y = cy - half; y <= cy + half; y += OBJ_GRID_CELL_SIZE) {
        for (i64 x = cx - half; x <= cx + half; x += OBJ_GRID_CELL_SIZE) {
            if (x < 0 || y < 0 || x > INT32_MAX || y > INT32_MAX) continue;
            const i32 head = obj_grid_head_at(static_cast<i32>(x), static_cast<i32>(y));
            if (head <= 0) continue;
            // A chain is never longer than the table; a broken one ends there.
            i32 r = head;
            for (i32 n = 0; r >= 0 && r < used && n < OBJ_TABLE_ROWS; ++n, r = object_table[r].next_in_cell)
                if (take(r, static_cast<i32>(x), static_cast<i32>(y))) return r;
        }
    }
    return -1;
}

// An enemy in the unit's sight that its weapon answers, seen along open ground.
bool takes_enemy(i32 row, i32 c, i32 x, i32 y) {
    if (!fighting_row(c, row) || !enemies(row, c)) return false;
    const PlacementRecord& cp = placement_table[c];
    if (cp.side != SIDE_OWN && cp.side != SIDE_OTHER) return false;
    if (!def_is_unit_or_land_barrier(c) || def_is_satellite(c)) return false;
    const ObjectRecord& o = object_table[row];
    const bool air_defence = def_is_land_with_slot2_flag(row) != 0;
    i64 d = rounded_distance(row, c);
    const i32 stealth = object_table[c].stealth;
    if (stealth != 0) d = d * 100 / stealth;
    if (air_defence ? d > o.sight : 2 * d >= o.sight) return false;
    if (ai_weapon_range_if_in_range(row, c) <= 0) return false;
    if (air_defence || def_armor_of_row(row) == ARMOR_CARRIER) return true;
    return !path_unit_line_blocked(row, static_cast<f32>(x), static_cast<f32>(y), cp.x, cp.y);
}

// Whom the friend fights: the row it fired at, else its last attacker.
i32 attacker_of(i32 friend_row) {
    const ObjectRecord& f = object_table[friend_row];
    return f.fire_target > 0 ? static_cast<i32>(f.fire_target) : static_cast<i32>(f.attacker);
}

bool axis_near(f64 a, f64 b, f64 scale) { return std::fabs(a - b) * scale < DEFEND_AXIS_LIMIT; }

// A friend of the unit's kind under attack, whose attacker the unit answers:
// the attacker, or -1.
i32 defended_attacker(i32 row, i32 f) {
    const ObjectRecord& o = object_table[row];
    const bool any_mode = is_aircraft(o);
    if (!fighting_row(f, row) || !friends(row, f)) return -1;
    if (!any_mode && object_table[f].move_mode != o.move_mode) return -1;
    const i32 a = attacker_of(f);
    // Rows out of the table or free come from saved games and peers.
    if (a <= 0 || !obj_live_row(a) || a == row) return -1;
    const ObjectRecord& ao = object_table[a];
    const PlacementRecord& ap = placement_table[a];
    if (!any_mode && ao.move_mode != o.move_mode) return -1;
    if (!def_of_row(a) || is_dead(a) || ao.id == 0 || ap.kind != PLACE_KIND_OBJECT) return -1;
    if (!enemies(row, a) || def_is_satellite(a) || ap.side == SIDE_BRIDGE || ap.side == SIDE_NEUTRAL) return -1;
    if (!def_is_unit_building_or_barrier(a)) return -1;
    const PlacementRecord& p = placement_table[row];
    const PlacementRecord& fp = placement_table[f];
    // A building's attacker may stand farther off: its own size is in the way.
    const f64 scale = def_is_building_or_silo(f) ? 0.5 : 1.0;
    if (!axis_near(p.x, fp.x, 1.0) || !axis_near(p.y, fp.y, 1.0)) return -1;
    if (!axis_near(fp.x, ap.x, scale) || !axis_near(fp.y, ap.y, scale)) return -1;
    return ai_weapon_range_if_in_range(row, a) > 0 ? a : -1;
}

bool target_alive(i32 t, const Scan& scan) {
    if (t <= 0 || !obj_live_row(t) || is_dead(t)) return false;
    return !scan.defend || object_table[t].def != DEF_NONE;
}

// The unit's own behaviour is parked in `reaction` (as its state code + 1)
// while the scan's process fights.
void take_over(i32 row, const Scan& scan) {
    ObjectRecord& o = object_table[row];
    if (o.reaction != 0 || o.process == scan.self) return;
    o.engage_x = o.aim_x;
    o.engage_y = o.aim_y;
    const ObjectProcess own = o.process == path_follow_handler ? o.saved_process : o.process;
    o.reaction = ai_state_index_or_minus_one(own) + 1;
    o.process = scan.self;
}

// The fight is over: the unit's behaviour, aim and target come back.
void hand_back(i32 row) {
    ObjectRecord& o = object_table[row];
    o.engage_data = ENGAGE_COOLDOWN_STEPS;
    o.aim_x = o.engage_x;
    o.aim_y = o.engage_y;
    // A reaction word from a saved game that names no state sends the unit
    // back to waiting for orders.
    const i32 code = ai_resume_state_code(o.reaction);
    o.process = ai_state_handler_of(code < 0 ? STATE_WAIT_FOR_ORDERS : code);
    o.target = o.engage_target;
    o.reaction = 0;
    o.state_data_1 = 0;
    o.avoid_count = 0;
    o.avoid_side = 0;
    o.avoid_hold = 0;
    o.blocked_steps = 0;
    o.engage_row = 0;
    o.attacker = 0;
    o.fire_target = 0;
    o.defend_row = 0;
    if (net_state != NET_STATE_OFF && on_ground(row)) ai_stop(row);
    o.state_data_2 = 1;
}

i32 engagement(i32 row, const Scan& scan) {
    if (!obj_live_row(row)) return 0;
    ObjectRecord& o = object_table[row];
    const bool engaging = o.process == scan.self;
    if (!engaging && refuses(row, scan)) return 0;
    if (engaging) o.speed = o.max_speed;

    bool found = false;
    if (o.target <= 0 && !engaging) {
        i32 t = -1;
        if (scan.defend) {
            scan_cells(row, DEFEND_SCAN_HALF, [&](i32 f, i32, i32) {
                t = defended_attacker(row, f);
                return t > 0;
            });
        } else {
            t = scan_cells(row, ENGAGE_SCAN_HALF, [&](i32 c, i32 x, i32 y) { return takes_enemy(row, c, x, y); });
        }
        if (t <= 0) return 1;
        if (scan.defend && is_aircraft(o) && placement_table[row].altitude <= AIRCRAFT_GROUNDED) {
            const PlacementRecord& tp = placement_table[t];
            ai_give_order(row, ai_rounded(tp.x), ai_rounded(tp.y), t, ORDER_ATTACK, ORDER_NOW);
            return 0;
        }
        if (net_state != NET_STATE_OFF)
            net_queue_object_event(row, t, scan.defend ? OBJECT_EVENT_DEFEND : OBJECT_EVENT_ENGAGE);
        o.engage_target = o.target;
        o.target = t;
        object_table[t].engage_timer = 1;
        o.state_data_1 = ENGAGE_FOUND_COUNT;
        o.reaction = 0;
        found = true;
    }
    if (!engaging && !found) return 1;

    if (target_alive(o.target, scan)) {
        obj_relax_bank(row);
        take_over(row, scan);
        const bool chase = scan.defend ? o.state_data_1 > DEFEND_CHASE_AFTER : o.state_data_1 >= ENGAGE_CHASE_FROM;
        if (chase) {
            if (o.engage_row <= 0) o.engage_row = ENGAGE_CHASE_STEPS;
            ai_follow_target_step(row);
        } else if (on_ground(row)) {
            ai_stop(row);
        }
        ++o.state_data_1;
        return 1;
    }
    hand_back(row);
    return 1;
}

}  // namespace

i32 ai_auto_engage(i32 row) { return engagement(row, ENGAGE); }

i32 ai_auto_engage_2(i32 row) { return engagement(row, DEFEND); }

i32 ai_engage_cooldown_active(i32 row) {
    if (!obj_row_in_table(row) || object_table[row].engage_data <= 0) return 0;
    if (def_is_land_with_slot2_flag(row) && on_ground(row)) return 0;
    return def_armor_of_row(row) == ARMOR_EMPLACEMENT ? 0 : 1;
}

i32 ai_below_health_percent(i32 row, i32 limit) {
    if (!obj_row_in_table(row)) return 0;
    return ai_health_percent(row) < limit && !ai_is_idle(row) ? 1 : 0;
}

i32 ai_find_target_group_enemy(i32 row) {
    if (!obj_live_row(row)) return -1;
    ObjectRecord& o = object_table[row];
    const u8 side = placement_table[row].side;
    if (side == SIDE_OTHER || o.target > 0) return o.target;
    if (o.group_target > 0) {
        for (i32 r = static_object_count, used = obj_used_rows(); r < used; ++r) {
            if (!obj_live_row(r) || !fighting_row(r, row)) continue;
            const u8 s = placement_table[r].side;
            if (s == SIDE_OWN || s == SIDE_NEUTRAL || s == side) continue;
            if (object_table[r].group_target != o.group_target) continue;
            if (ai_weapon_range_if_in_range(row, r) <= 0 || !shell_is_object_commandable(row)) continue;
            const PlacementRecord& rp = placement_table[r];
            ai_give_order_if_own(row, ai_rounded(rp.x), ai_rounded(rp.y), r, ORDER_ATTACK);
            object_table[r].selection = RETARGET_MARK;
            return r;
        }
    }
    o.group_target = -1;
    return -1;
}

i32 ai_has_usable_weapon(i32 row) {
    const ResourceDef* d = def_of_row(row);
    if (!d) return 0;
    const ObjectRecord& o = object_table[row];
    if (o.primary_command == CMD_BUILDER || o.carry_state != 0) return 0;
    i32 slot = -1;
    if (d->type == DEF_TYPE_AIR) slot = SLOT_AIR_TO_AIR;
    else if (d->type == DEF_TYPE_LAND || d->type == DEF_TYPE_SEA) slot = SLOT_GROUND_TO_AIR;
    return slot >= 0 && o.slot_weapon[slot] >= 1 ? 1 : 0;
}
