// The test of every condition code a trigger record can hold. A record is
// met ("satisfied") when its word 13 becomes 1; some codes set it back to 0
// while their condition does not hold, the others stay met once they are.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "ai/behaviour_wait.h"
#include "map/terrain.h"
#include "script/trigger_counts.h"
#include "script/trigger_events.h"
#include "script/triggers.h"
#include "sim/kind_codes.h"
#include "sim/map_bounds.h"
#include "sim/mission_state.h"
#include "sim/object_flags.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/type_codes.h"

namespace {

constexpr i32 SAT = TRIGGER_WORD_SATISFIED;
// Words of an object list: the event tests look at four, the area and
// selection tests at up to seven.
constexpr i32 LIST_FIRST = 1;
constexpr i32 LIST_SHORT = 4;
constexpr i32 LIST_LONG = 7;
// The map widened by this much still counts as inside for lodged units.
constexpr i32 LODGED_MARGIN = 1;
constexpr i32 PERCENT = 100;

i32 sat(TriggerRecord& r) {
    r.word[SAT] = 1;
    return 1;
}
i32 assign(TriggerRecord& r, bool met) {
    r.word[SAT] = met ? 1 : 0;
    return met ? 1 : 0;
}
bool met(const TriggerRecord& r) { return r.word[SAT] != 0; }

// Whether one of words first..last holds the id; an empty word never matches.
bool lists_id(const TriggerRecord& r, i32 first, i32 last, i32 id) {
    if (id == 0) return false;
    for (i32 k = first; k <= last; ++k)
        if (r.word[k] == id) return true;
    return false;
}

// The row in use holding the id, -1 when there is none.
i32 row_of(i32 id) {
    const i32 row = obj_find_by_id(id);
    return row > 0 && obj_live_row(row) ? row : -1;
}

i32 pos_x(i32 row) { return obj_truncate_coordinate(placement_table[row].x); }
i32 pos_y(i32 row) { return obj_truncate_coordinate(placement_table[row].y); }
// A word minus a coordinate (or the other way round), truncated.
i64 offset(f32 coordinate, i32 word) { return obj_truncate_coordinate(static_cast<f64>(coordinate) - word); }

i32 map_far_x() { return map_width_cells * MAP_CELL_SIZE; }
i32 map_far_y() { return map_height_cells * MAP_CELL_SIZE; }

bool boarding(i32 row) { return row >= 0 && object_table[row].boarding_carrier != 0; }
bool aboard(i32 row) { return row >= 0 && object_table[row].carrier != 0; }

// ATTACKED, DESTROYED and JAMMED: with W5 = 0 any listed object will do,
// otherwise every listed object has to be hit (each word is emptied as its
// object is).
i32 listed_object_hit(TriggerRecord& r, i32 id) {
    if (met(r)) return 1;
    if (r.word[5] == 0) return lists_id(r, LIST_FIRST, LIST_SHORT, id) ? sat(r) : 0;
    for (i32 k = LIST_FIRST; k <= LIST_SHORT; ++k)
        if (id != 0 && r.word[k] == id) r.word[k] = 0;
    for (i32 k = LIST_FIRST; k <= LIST_SHORT; ++k)
        if (r.word[k] != 0) return 0;
    return sat(r);
}

// The TYPE of the definition of whatever hit the row last, -1 unless that is
// a dynamic row in use (0 is no attacker).
i32 attacker_type(i32 row) {
    const i32 a = object_table[row].attacker;
    if (a <= 0 || a < static_object_count || !obj_live_row(a) || object_table[a].def < 1) return -1;
    const ResourceDef* d = def_of_row(a);
    return d ? d->type : -1;
}

// ..._ALS: some listed object (Wk) hit by a unit of the TYPE beside it (Wk+4).
i32 hit_by_type(TriggerRecord& r, i32 row, i32 id) {
    if (met(r)) return 1;
    const i32 type = attacker_type(row);
    if (type < 0) return 0;
    for (i32 k = LIST_FIRST; k <= LIST_SHORT; ++k)
        if (r.word[k] != 0 && r.word[k + 4] == type && r.word[k] == id) return sat(r);
    return 0;
}

// ..._ALSINORDER: the listed objects have to be hit in their order; an
// emptied word is done with.
i32 hit_by_type_in_order(TriggerRecord& r, i32 row, i32 id) {
    const i32 type = attacker_type(row);
    if (type < 0) return 0;
    i32 done = 0;
    for (i32 k = LIST_FIRST; k <= LIST_SHORT; ++k, ++done) {
        if (r.word[k] == 0) continue;
        if (r.word[k + 4] != type || r.word[k] != id) break;
        r.word[k] = 0;
    }
    return done == LIST_SHORT ? sat(r) : 0;
}

// KEYTARGET and RECONTARGET: a listed object whose building-group bit is set
// (W5 = 0) or clear (otherwise).
i32 key_target(TriggerRecord& r, i32 row, i32 id) {
    if (met(r)) return 1;
    if (!lists_id(r, LIST_FIRST, LIST_SHORT, id)) return 0;
    const bool flagged = (object_table[row].flags & OBJF_GROUP_ACTIVE) != 0;
    return flagged == (r.word[5] == 0) ? sat(r) : 0;
}

i32 picked_up(TriggerRecord& r, i32 id) {
    if (met(r)) return 0;
    for (i32 k = LIST_FIRST; k <= LIST_LONG; ++k)
        if (id != 0 && r.word[k] == id) r.word[k] = 0;
    for (i32 k = LIST_FIRST; k <= LIST_LONG; ++k)
        if (r.word[k] != 0) return 0;
    return sat(r);
}

i32 location(TriggerRecord& r, i32 row, i32 id) {
    if (met(r) || id == 0 || id != r.word[1]) return 0;
    const PlacementRecord& p = placement_table[row];
    const i64 reach = r.word[4];
    if (std::llabs(offset(p.x, r.word[2])) <= reach && std::llabs(offset(p.y, r.word[3])) <= reach) return sat(r);
    return 0;
}

// PATROL_IN_AREA and UNITS_IN_AREA: one of W5..W7 inside [W1, W3] x [W2, W4],
// not riding a carrier, and for a patrol waiting there to defend.
i32 unit_in_area(TriggerRecord& r, bool patrol) {
    if (met(r)) return 0;
    bool found = false;
    for (i32 k = 5; k <= LIST_LONG && !found; ++k) {
        const i32 row = row_of(r.word[k]);
        if (row < 0 || aboard(row)) continue;
        const i32 x = pos_x(row), y = pos_y(row);
        if (x < r.word[1] || x > r.word[3] || y < r.word[2] || y > r.word[4]) continue;
        if (patrol && object_table[row].process != ai_state_wait_and_defend) continue;
        found = true;
    }
    return assign(r, found);
}

// UNITS_ARE_LODGED and SELECTED look at those of W1..W7 that exist: all of
// them must pass. A list none of whose objects exists is not met: read
// literally, "all of none" would hold, so losing every unit the trigger names
// would count as having lodged or selected them (a lost mission reported as
// won), and a list of units still to arrive would be met at the start.
template <class Test>
void all_listed(TriggerRecord& r, Test test) {
    i32 found = 0;
    bool all = true;
    for (i32 k = LIST_FIRST; k <= LIST_LONG; ++k) {
        const i32 row = row_of(r.word[k]);
        if (row < 0) continue;
        ++found;
        if (!test(row)) all = false;
    }
    r.word[SAT] = found > 0 && all ? 1 : 0;
}

// BASEINAREA: bases (placement kind 4) in [W1, W3) x [W2, W4).
i32 bases_in_area(TriggerRecord& r) {
    if (met(r)) return 0;
    const i32 x1 = r.word[3] != 0 ? r.word[3] : map_far_x();
    const i32 y1 = r.word[4] != 0 ? r.word[4] : map_far_y();
    i32 found[LIST_SHORT] = {};
    i32 count = 0;
    for (i32 row = 1; row < obj_used_rows(); ++row) {
        if (!obj_live_row(row) || placement_table[row].kind != PLACE_KIND_LODGE_4) continue;
        const i32 x = pos_x(row), y = pos_y(row);
        if (x < r.word[1] || x >= x1 || y < r.word[2] || y >= y1) continue;
        if (count < LIST_SHORT) found[count] = row;
        ++count;
    }
    if (count == 0) return assign(r, false);
    if (r.word[6] != 0) {
        // The bases found are kept to be hit one by one (below); W6 stays as
        // it is, W5 counts the bases still to be hit.
        r.word[TRIGGER_WORD_CODE] = TRIGGER_BASES_FOUND;
        for (i32 k = 0; k < LIST_SHORT; ++k) r.word[LIST_FIRST + k] = found[k];
        r.word[5] = std::min(count, LIST_SHORT);
        return 0;
    }
    if (r.word[7] != 0) {
        --r.word[7];
        return 0;
    }
    return sat(r);
}

// Nothing in the game raises the base event; our choice: each base kept by
// BASEINAREA counts once when the event comes for its row, and the record is
// met when none is left.
i32 base_hit(TriggerRecord& r, i32 row) {
    if (met(r) || row == 0) return 0;
    for (i32 k = LIST_FIRST; k <= LIST_SHORT; ++k)
        if (r.word[k] == row) {
            r.word[k] = 0;
            --r.word[5];
        }
    return assign(r, r.word[5] < 1);
}

// CAPTURE and ECAPTURE: the square of side W3 around W2's object is laid out
// once, then the record waits in its armed form. In a network game the pair
// is turned round when W2 is the other side's.
i32 arm_capture(TriggerRecord& r, i32 armed_code) {
    i32 first = r.word[1], second = r.word[2];
    i32 row = row_of(second);
    if (row < 0) return 0;
    if (mission_started_networked && placement_table[row].side == SIDE_OTHER) {
        std::swap(first, second);
        row = row_of(second);
        if (row < 0) return 0;
    }
    r.word[1] = first;
    r.word[2] = second;
    const i32 half = r.word[3] / 2;
    r.word[4] = obj_truncate_coordinate(static_cast<f64>(placement_table[row].x) - half);
    r.word[5] = obj_truncate_coordinate(static_cast<f64>(placement_table[row].y) - half);
    r.word[TRIGGER_WORD_CODE] = armed_code;
    return 0;
}

// The armed form: neither object riding (CAPTURE: boarding, ECAPTURE: aboard
// a carrier), and W2's object inside the square.
i32 captured(TriggerRecord& r, bool (*riding)(i32)) {
    const i32 first = row_of(r.word[1]), second = row_of(r.word[2]);
    if (riding(first) || riding(second) || second < 0) return 0;
    const PlacementRecord& p = placement_table[second];
    const i64 dx = offset(p.x, r.word[4]), dy = offset(p.y, r.word[5]);
    if (dx >= 0 && dx <= r.word[3] && dy >= 0 && dy <= r.word[3]) return sat(r);
    return 0;
}

i32 psyops(TriggerRecord& r, i32 row, i32 record) {
    if (record < 0 || record >= TRIGGER_TABLE_SIZE || phase_trigger_kind[record] == PHASE_KIND_SCORING) return 0;
    if (trigger_context_side != r.word[1]) return 0;
    i32* counter = trig_psyops_counter(r.word[1]);
    if (!counter) return 0;
    trigger_context_side = -1;
    ++*counter;
    r.word[5] = row;
    r.word[4] = *counter;
    return assign(r, trig_psyops_count_due(*counter, r.word[2]) != 0);
}

i32 trap(TriggerRecord& r, i32 row, i32 extra) {
    if (row != 1 && placement_table[row].side != SIDE_OWN) return 0;
    if (extra == 1) ++r.word[5];
    if (extra == 2 && r.word[5] != 0) ++r.word[6];
    if (r.word[5] == 0) return 0;
    return r.word[1] <= static_cast<i64>(r.word[6]) * PERCENT / r.word[5] ? sat(r) : 0;
}

i32 air_defence_in_area(TriggerRecord& r) {
    if (met(r)) return 0;
    const i64 n = trig_count_side_in_rect(r.word[3], r.word[4], r.word[5], r.word[6], r.word[1]);
    const i64 want = r.word[2];
    return (want < 0 ? n <= -want : n >= want) ? sat(r) : 0;
}

// The air-and-fire codes, MORALTARGET and INTERDICT's event test: nothing in
// the game raises their events or fills the event words they were meant to
// read. Our choice keeps them usable from a file: an event about an object
// listed in W1..W4 meets the record (INTERDICT, whose W1..W4 are timers, is
// met by any such event once its first timer has run out).
i32 event_about_listed(TriggerRecord& r, i32 id) {
    if (met(r)) return 1;
    return id != 0 && lists_id(r, LIST_FIRST, LIST_SHORT, id) ? sat(r) : 0;
}

// MORALTARGET, by the same choice: an event about the object in W1 or W2; the
// row is kept in W3 for the message that names the target.
i32 moral_target(TriggerRecord& r, i32 row, i32 id) {
    if (met(r) || !lists_id(r, LIST_FIRST, 2, id)) return 0;
    r.word[3] = row;
    return sat(r);
}

}  // namespace

i32 trig_evaluate_trigger(TriggerRecord* record, i32 code, i32 row, i32 extra) {
    if (!record) return 0;
    TriggerRecord& r = *record;
    if (r.word[TRIGGER_WORD_CODE] == 0 || r.word[TRIGGER_WORD_CODE] != code) return 0;
    // The event row comes from the simulation; an id of 0 is no object.
    if (row != 0 && (!obj_row_in_table(row) || object_table[row].id == 0)) return 0;
    const i32 id = row != 0 ? object_table[row].id : 0;
    const bool object = row != 0;
    i32* w = r.word;

    switch (code) {
    case TRIGGER_ATTACKED:
    case TRIGGER_DESTROYED:
    case TRIGGER_JAMMED:
        return object ? listed_object_hit(r, id) : 0;
    case TRIGGER_LOCATION:
        return object ? location(r, row, id) : 0;
    case TRIGGER_DESTROYED_IN_LOCATION:
        if (trig_count_units_in_rect(extra, w[1], w[2], w[3], w[4], 0) == 0) return sat(r);
        return assign(r, false);
    case TRIGGER_KEYTARGET:
    case TRIGGER_RECONTARGET:
        return object ? key_target(r, row, id) : 0;
    case TRIGGER_ENEMYFORCES:
        return assign(r, trig_count_units_in_rect(SIDE_OTHER, w[2], w[3], w[4], w[5], w[6]) >= w[1]);
    case TRIGGER_FRIENDLYFORCES:
        return assign(r, trig_count_units_in_rect(SIDE_OWN, w[2], w[3], w[4], w[5], w[6]) >= w[1]);
    case TRIGGER_ATTACKED_ALS:
    case TRIGGER_DESTROYED_ALS:
        return object ? hit_by_type(r, row, id) : 0;
    case TRIGGER_ATTACKED_ALSINORDER:
    case TRIGGER_DESTROYED_ALSINORDER:
        return object ? hit_by_type_in_order(r, row, id) : 0;
    case TRIGGER_PICKEDUP:
        return object ? picked_up(r, id) : 0;
    case TRIGGER_ALSFORCES:
        if (trig_count_units_in_rect(w[2], w[4], w[5], w[6], w[7], w[1]) <= w[3]) return sat(r);
        return assign(r, false);
    case TRIGGER_AIRATTACKAIRDEF:
    case TRIGGER_JOINTFIRE:
    case TRIGGER_SATELLITE_MOVE:
    case TRIGGER_WRONG_TARGET:
    case TRIGGER_TARGET_FORCE_IN_AREA:
    case TRIGGER_TARGET_UNIT:
        return object ? event_about_listed(r, id) : 0;
    case TRIGGER_INTERDICT:
        if (met(r)) return 1;
        return object && w[1] == 0 ? sat(r) : 0;
    case TRIGGER_PSYOPS:
        return object ? psyops(r, row, extra) : 0;
    case TRIGGER_PSYOPS_COUNT: {
        const i32* counter = trig_psyops_counter(w[1]);
        if (!met(r) && counter && *counter >= w[2]) w[SAT] = 1;
        return 0;
    }
    case TRIGGER_MORALTARGET:
        return object ? moral_target(r, row, id) : 0;
    case TRIGGER_MPW:
        return met(r) ? 0 : sat(r);
    case TRIGGER_TIMER:
        return w[1] == 0 ? sat(r) : 0;
    case TRIGGER_PATROL_IN_AREA:
        return unit_in_area(r, true);
    case TRIGGER_UNITS_IN_AREA:
        return unit_in_area(r, false);
    case TRIGGER_UNITS_ARE_LODGED:
        if (!met(r))
            all_listed(r, [](i32 u) { return !obj_is_outside_map(u, LODGED_MARGIN) && !boarding(u); });
        return 0;
    case TRIGGER_MAINCLOCKAT:
        return met(r) ? 0 : assign(r, main_clock <= w[1]);
    case TRIGGER_BASES_FOUND:
        return object ? base_hit(r, row) : 0;
    case TRIGGER_BASEINAREA:
        return bases_in_area(r);
    case TRIGGER_CAPTURE:
        return arm_capture(r, TRIGGER_CAPTURE_ARMED);
    case TRIGGER_CAPTURE_ARMED:
        return captured(r, boarding);
    case TRIGGER_BRIDGE_IN_AREA:
        return assign(r, trig_count_units_in_rect(w[1], w[2], w[3], w[4], w[5], DEF_TYPE_BRIDGE) != 0);
    case TRIGGER_ECAPTURE:
        return arm_capture(r, TRIGGER_ECAPTURE_ARMED);
    case TRIGGER_ECAPTURE_ARMED:
        return captured(r, aboard);
    case TRIGGER_SELECTED:
        all_listed(r, [](i32 u) { return object_table[u].selection != 0; });
        return 0;
    case TRIGGER_NOOP:
        return assign(r, false);
    case TRIGGER_TRAP:
        return object ? trap(r, row, extra) : 0;
    case TRIGGER_AIRDEFENSEINAREA:
        return air_defence_in_area(r);
    case TRIGGER_FLAGSOWNED:
        return assign(r, trig_count_flags_owned(w[1], w[3], w[4], w[5]) >= w[2]);
    default:
        // COORDINATEFIRELINES, FRATRISIDE and the codes no file can name are
        // never met.
        return 0;
    }
}
