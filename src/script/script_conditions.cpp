#include "script/script_conditions.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "ai/behaviour_transport.h"
#include "map/passability.h"
#include "map/path_requests.h"
#include "map/path_search.h"
#include "map/terrain.h"
#include "net/net_state.h"
#include "platform/input.h"
#include "script/command_script.h"
#include "script/script_slots.h"
#include "script/trigger_counts.h"
#include "script/triggers.h"
#include "sim/map_bounds.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"

namespace {

// How far outside the map an object may stand and still count as in it.
constexpr i32 INMAP_MARGIN = 32;
// At this height or above a unit is taken to fly over whatever lies between.
constexpr i32 PATH_TEST_ALTITUDE = 10;
// Keys are looked up in a table of 256 virtual keys.
constexpr i32 KEY_COUNT = 256;
constexpr i32 KEY_DOWN_BIT = 0x8000;
constexpr i32 SIDE_MASK = 3;
constexpr u32 FORCES_FILTER_MASK = 0x1FFFFFFFu;

bool dead(i32 row) { return placement_table[row].side == SIDE_NEUTRAL; }
i32 pos_x(i32 row) { return obj_truncate_coordinate(placement_table[row].x); }
i32 pos_y(i32 row) { return obj_truncate_coordinate(placement_table[row].y); }

// An operand that is only ever an object id, or -1 for the found id.
i32 row_of_id(i32 slot, i32 operand) {
    if (operand == -1) return scr_resolve_object(slot, -1);
    const i32 row = obj_find_by_id(operand);
    return row > 0 ? row : 0;
}

i32 found_row(i32 slot) { return scr_resolve_object(slot, -1); }

// A coordinate plus or minus a size, worked out wide and held to what the
// counts take.
i32 offset(i32 v, i32 d) {
    const i64 w = static_cast<i64>(v) + d;
    return static_cast<i32>(std::clamp<i64>(w, std::numeric_limits<i32>::min(), std::numeric_limits<i32>::max()));
}

i32 count_square(i32 side, i32 x, i32 y, i32 half, i32 type) {
    return trig_count_units_in_rect(side, offset(x, -half), offset(y, -half), offset(x, half), offset(y, half), type);
}

bool in_area(const i32* p) {
    i32 side = p[0], type = 0;
    if (side >= 4) {
        type = side >> 2;
        side &= SIDE_MASK;
    }
    return count_square(side, p[2], p[3], p[4], type) >= p[1];
}

// The object lies in [x0, x1) x [y0, y1) (the whole map for four zeros) and
// is not on its way aboard a carrier.
bool unit_in_area(i32 row, const i32* p) {
    i32 x0 = p[1], y0 = p[2], x1 = p[3], y1 = p[4];
    if (x0 == 0 && y0 == 0 && x1 == 0 && y1 == 0) {
        x1 = map_width_cells * MAP_CELL_SIZE;
        y1 = map_height_cells * MAP_CELL_SIZE;
    }
    const i32 x = pos_x(row), y = pos_y(row);
    const bool inside = x0 <= x && x < x1 && y0 <= y && y < y1;
    return inside && object_table[row].boarding_carrier == 0;
}

// Dynamic objects of the same definition name as `row` on the scripted
// object's side.
i32 count_same_type(i32 row) {
    const ResourceDef* d = row > 0 ? def_of_row(row) : nullptr;
    const i32 self = script_object_row;
    if (!d || !obj_row_in_table(self)) return 0;
    const u8 side = placement_table[self].side;
    i32 count = 0;
    for (i32 r = std::max(static_object_count, 0); r < obj_used_rows(); ++r) {
        if (obj_row_is_free(r) || object_table[r].def < 1) continue;
        const ResourceDef* other = def_of_row(r);
        if (other && placement_table[r].side == side && std::strcmp(other->name, d->name) == 0) ++count;
    }
    return count;
}

// COUNT_GREATER / LESS / EQUAL: a is what is counted (or the phase), b what
// the script compares it with.
bool count_condition(i32 slot, const i32* p, i32 code) {
    i32 a = 0, b = 0;
    switch (p[2]) {
    case SCOUNT_SAME_TYPE:
        a = count_same_type(scr_resolve_object(slot, p[0]));
        b = p[1];
        break;
    case SCOUNT_PHASE:
        a = phase_plan.current_phase;
        b = p[0];
        break;
    default:
        // POWER is marked by the compiler but compares nothing: it reads as
        // the main clock test.
        return main_clock <= p[0];
    }
    if (code == SCOND_COUNT_GREATER) return b < a;
    if (code == SCOND_COUNT_LESS) return a < b;
    return a == b;
}

bool path_ok(i32 slot, const i32* p) {
    const i32 row = scr_resolve_object(slot, p[0]);
    if (row < 1) return false;
    const ScriptSlot& s = script_slot_table[slot];
    const i32 gx = p[1] == -1 ? s.point_x : p[1];
    const i32 gy = p[1] == -1 ? s.point_y : p[2];
    const i32 self = script_object_row;
    if (obj_row_in_table(self)) {
        const u8 mode = object_table[self].mode_byte;
        if (mode == MODE_PLANE || mode == MODE_HELICOPTER || placement_table[self].altitude >= PATH_TEST_ALTITUDE)
            return true;
    }
    // The test must not leave a path request behind.
    const i32 saved = path_no_request;
    path_no_request = 1;
    const PlacementRecord& at = placement_table[row];
    bool ok = path_line_blocked(at.x, at.y, static_cast<f32>(gx), static_cast<f32>(gy)) == 0;
    if (!ok) {
        f32 nx = 0.0f, ny = 0.0f;
        ok = path_plan_move(row, at.x, at.y, static_cast<f32>(gx), static_cast<f32>(gy), &nx, &ny, 0) != 0;
    }
    path_no_request = saved;
    return ok;
}

bool forces_in_area(i32 slot, const i32* p) {
    i32 cx = p[0], cy = p[1];
    if (p[0] == -1) {
        const i32 row = found_row(slot);
        if (row < 1) return false;
        cx = pos_x(row);
        cy = pos_y(row);
    } else if (p[0] == -2) {
        const i32 self = script_object_row;
        if (!obj_row_in_table(self)) return false;
        cx = pos_x(self);
        cy = pos_y(self);
    }
    const i32 half = p[2];
    const u32 what = static_cast<u32>(p[3]);
    if ((what & SCRIPT_FORCES_TYPED) == 0) return count_square(p[3], cx, cy, half, 0) >= p[4];
    const i32 filter = static_cast<i32>((what >> 2) & FORCES_FILTER_MASK);
    return trig_count_units_in_rect_by_type(static_cast<i32>(what & SIDE_MASK), offset(cx, -half), offset(cy, -half),
                                            offset(cx, half), offset(cy, half), filter) >= p[4];
}

// KILLED_RESOURCE and NOTKILLED_RESOURCE take the entry they find out of the ring.
bool take_killed(i32 definition) {
    const i32 at = scr_find_killed_type(definition);
    if (at == 0) return false;
    destroyed_building_ring[at - 1] = 0;
    return true;
}

}  // namespace

i32 scr_is_object_selected(i32 row) { return row > 0 && obj_row_in_table(row) && object_table[row].selection > 0; }

i32 scr_is_object_targeted(i32 row) { return row > 0 && obj_row_in_table(row) && object_table[row].selection < 0; }

i32 scr_find_killed_type(i32 definition) {
    if (definition < 1) return 0;
    // Only what was written is searched: the rest of the ring holds no kill.
    const u32 written = std::min<u32>(destroyed_building_count, DESTROYED_RING_SIZE);
    for (u32 k = 0; k < written; ++k) {
        const u32 at = (destroyed_building_count - 1 - k) % DESTROYED_RING_SIZE;
        if (destroyed_building_ring[at] == definition) return static_cast<i32>(at) + 1;
    }
    return 0;
}

i32 scr_evaluate_condition(i32 slot, const i32* instr) {
    if (slot < 0 || slot >= SCRIPT_SLOTS || !instr) return 1;
    ScriptSlot& s = script_slot_table[slot];
    const i32 code = instr[1];
    const i32* p = instr + 2;
    switch (code) {
    case SCOND_DESTROYED: {
        const i32 row = row_of_id(slot, p[0]);
        return row < 1 || dead(row);
    }
    case SCOND_NOT_DESTROYED: {
        const i32 row = row_of_id(slot, p[0]);
        return row > 0 && !dead(row);
    }
    case SCOND_IN_AREA:
        return in_area(p);
    case SCOND_NOTIN_AREA:
        return count_square(p[0], p[2], p[3], p[4], 0) < p[1];
    case SCOND_ATTACKED: {
        const i32 row = scr_resolve_object(slot, p[0]);
        if (row < 1) return 1;
        const ObjectRecord& o = object_table[row];
        return static_cast<i64>(o.units_lost) + o.unit_damage >= 1 || o.attacker >= 1 || dead(row);
    }
    case SCOND_WON_BY:
        if (trigger_result != TRIGGER_RESULT_WON || trigger_won_by_group != p[0]) return 0;
        trigger_result = 0;
        trigger_won_by_group = -1;
        return 1;
    case SCOND_LOSE_BY:
        if (trigger_result != TRIGGER_RESULT_LOST || trigger_lost_by_group != p[0]) return 0;
        trigger_result = 0;
        return 1;
    case SCOND_MAIN_CLOCK_AT:
        return main_clock <= p[0];
    case SCOND_KEY_PRESSED:
        return p[0] >= 0 && p[0] < KEY_COUNT && (plat_key_down(p[0]) & KEY_DOWN_BIT) != 0;
    case SCOND_SHOT_DOWN: {
        const i32 row = scr_resolve_object(slot, p[0]);
        return row < 1 || placement_table[row].kind == PLACE_KIND_PROJECTILE || dead(row);
    }
    // Nothing found is no resource, whatever the static count: read as row 0
    // it would pass for a found dynamic object on a map without statics.
    case SCOND_NOT_RESOURCE:
        return found_row(slot) < 1 || found_row(slot) < static_object_count;
    case SCOND_FOUND_RESOURCE:
        return found_row(slot) > 0 && found_row(slot) >= static_object_count;
    case SCOND_NOT_TARGET:
        return scr_second_row(slot) == 0;
    case SCOND_FLAG_OWNER:
    case SCOND_NOT_FLAG_OWNER: {
        const i32 row = scr_resolve_object(slot, p[0]);
        if (row < 1 || row < static_object_count) return 1;
        const bool owns = placement_table[row].side == p[1];
        return code == SCOND_FLAG_OWNER ? !owns : owns;
    }
    case SCOND_INMAP: {
        // A missing object is nowhere on the map (row 0 belongs to some
        // other object, whose place says nothing about this one).
        const i32 row = scr_resolve_object(slot, p[0]);
        return row < 1 || obj_is_outside_map(row, INMAP_MARGIN);
    }
    case SCOND_NOTONPARENT: {
        const i32 row = scr_resolve_object(slot, p[0]);
        return row < 1 || object_table[row].carrier == 0;
    }
    case SCOND_MFP: {
        const i32 row = scr_resolve_object(slot, p[0]);
        return row > 0 && object_table[row].process == ai_state_move_from_parent;
    }
    case SCOND_NOTMFP: {
        const i32 row = scr_resolve_object(slot, p[0]);
        return row < 1 || object_table[row].process != ai_state_move_from_parent;
    }
    case SCOND_JAMMED: {
        const i32 row = scr_resolve_object(slot, p[0]);
        return row < 1 || object_table[row].jam_count > 0;
    }
    case SCOND_COUNT_GREATER:
    case SCOND_COUNT_LESS:
    case SCOND_COUNT_EQUAL:
        return count_condition(slot, p, code);
    case SCOND_SELECTED:
        return scr_is_object_selected(obj_find_by_id(p[0]));
    case SCOND_NOT_SELECTED:
        return !scr_is_object_selected(obj_find_by_id(p[0]));
    case SCOND_TARGETED:
        return scr_is_object_targeted(obj_find_by_id(p[0]));
    case SCOND_NOT_TARGETED:
        return !scr_is_object_targeted(obj_find_by_id(p[0]));
    case SCOND_RECONNED:
    case SCOND_NOT_RECONNED: {
        // The countdown a designator starts on its target.
        const i32 row = scr_resolve_object(slot, p[0]);
        if (row < 1) return 1;
        const bool marked = object_table[row].self_destruct > 0;
        return code == SCOND_RECONNED ? marked : object_table[row].self_destruct == 0;
    }
    case SCOND_NOT_BUILDLAST:
    case SCOND_BUILDLAST:
        return 0;
    case SCOND_UNIT_IN_AREA: {
        const i32 row = scr_resolve_object(slot, p[0]);
        return row > 0 && unit_in_area(row, p);
    }
    case SCOND_UNIT_NOTIN_AREA: {
        const i32 row = scr_resolve_object(slot, p[0]);
        return row > 0 && !unit_in_area(row, p);
    }
    case SCOND_HEADTOHEAD:
        return net_state != NET_STATE_OFF;
    case SCOND_BUILDING_OK:
        return (s.flags & SCRIPT_SLOT_SITE_FOUND) != 0;
    case SCOND_BUILDING_NOT_OK:
        return (s.flags & SCRIPT_SLOT_SITE_FOUND) == 0;
    case SCOND_ENEMY_SUPPLY_LESS:
        script_supply_threshold = p[0];
        return side_supply_table[SIDE_OTHER - 1] < p[0];
    case SCOND_FRIENDLY_SUPPLY_LESS:
        return side_supply_table[SIDE_OWN - 1] < p[0];
    case SCOND_LOOPCOUNT_LESSEQUAL:
        return s.loop_count <= p[0];
    case SCOND_LOOPCOUNT_GREATER:
        return s.loop_count > p[0];
    case SCOND_LOOPCOUNT_EQUAL:
        return s.loop_count == p[0];
    case SCOND_PATHOK:
        return path_ok(slot, p);
    case SCOND_FORCESINAREA:
        return forces_in_area(slot, p);
    case SCOND_PATROLREADY:
        return s.patrol_kind >= 1 && s.patrol_kind <= 3 && s.patrol_collecting != 0;
    case SCOND_NOT_PATROLREADY:
        return s.patrol_kind == 4 || s.patrol_kind < 1 || s.patrol_collecting == 0;
    case SCOND_CLOCK_GREATER:
        return p[0] < mission_step_count;
    case SCOND_CLOCK_LESS:
        return mission_step_count < p[0];
    case SCOND_NOT_ENEMYISBUILDING:
        return script_enemy_building == 0;
    case SCOND_ENEMYISBUILDING:
        return script_enemy_building != 0;
    case SCOND_KILLED_RESOURCE:
        return take_killed(p[0]);
    case SCOND_NOTKILLED_RESOURCE:
        return !take_killed(p[0]);
    case SCOND_SKIRMISH_DIFFICULTY:
        return skirmish_difficulty == p[0];
    case SCOND_NOT_SKIRMISH_DIFFICULTY:
        return skirmish_difficulty != p[0];
    default:
        // VALUE, and whatever no condition word produces, holds.
        return 1;
    }
}
