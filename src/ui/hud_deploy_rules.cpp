// The deploy rules: what a producer may order from its build list this frame,
// and where a building may go. The panel asks them every frame, the command
// scripts for their build and deploy checks.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ai/arrival_queue.h"
#include "ai/arrivals.h"
#include "ai/construction.h"
#include "ai/supply.h"
#include "ai/terrain_probes.h"
#include "ai/unit_state.h"
#include "map/fog.h"
#include "map/terrain_classes.h"
#include "net/net_state.h"
#include "script/roe.h"
#include "sim/armour_classes.h"
#include "sim/map_bounds.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/type_codes.h"
#include "ui/hud_deploy.h"
#include "ui/hud_panels.h"
#include "ui/order_lines.h"
#include "ui/package_table.h"
#include "ui/packages.h"
#include "ui/view_requests.h"

// Judges the rows of a producer's build list and turns an ordered row into a queued arrival.
// hud_count_deployable runs each row of the list through evaluate, which stores refusals, met
// requirements and remaining counts in deploy_checks. hud_deploy_type_allowed answers from those
// results, so it has to come afterwards, as it does in hud_can_deploy_another. The table is
// indexed by build row and not by producer, so a row shared by two producers holds the answer for
// the one evaluated last.
DeployCheck deploy_checks[BUILD_ROW_MAX];
// Set by hud_deploy_type_allowed to the smallest number still free among the limits of the entry
// it last judged. It stays -1 when the entry has no limit or was turned down before its limits
// were read.
i32 deploy_limit_left = -1;

namespace {

// A producer this far outside the map passes every requirement: it is on
// its way in and has nothing around it to need.
constexpr i32 OUTSIDE_MAP_MARGIN = 10;
// Requirement numbers: 1..5 build at the required building when it stands
// within 6; 6..10 are met anywhere while the panel counts; 1..10 list the
// buildings as candidate sites.
constexpr i32 AT_BUILDING_LAST = 5;
constexpr i32 AT_BUILDING_REACH = 6;
constexpr i32 COUNTED_ANYWHERE_FIRST = 6;
constexpr i32 CANDIDATE_LAST = 10;
// Deliveries into a producer: one of the bulky classes fills it alone.
constexpr i32 INSIDE_LIMIT = 7;
constexpr i32 INSIDE_LIMIT_BULKY = 1;
constexpr i32 FLAT_TOLERANCE = 32;
constexpr i32 NEAR_UNIT_REACH = 32;

bool networked() { return net_state != NET_STATE_OFF; }

// BUILD_ROW_MAX is also the size of deploy_checks, so the second upper bound holds the index
// inside that array even if build_row_count were larger.
bool entry_valid(i32 entry) { return entry >= 0 && entry < build_row_count && entry < BUILD_ROW_MAX; }

bool package_word(i32 resolved) { return (resolved & BUILD_PACKAGE_BIT) != 0; }
i32 package_of(i32 resolved) { return resolved & (BUILD_PACKAGE_BIT - 1); }
bool package_valid(i32 p) { return p >= PACKAGE_RESERVED && p < package_count && p < PACKAGE_MAX; }
// A resolved word the tables hold: a definition above 0, or a package.
bool resolved_valid(i32 resolved) {
    // Zero and negative words go first: a negative number has its high bits set and could
    // otherwise pass the flag test as a package.
    if (resolved <= 0) return false;
    return package_word(resolved) ? package_valid(package_of(resolved)) : def_at(resolved) && resolved < resource_def_count;
}

i32 armour_of(i32 row) { return def_armor_of_row(row); }

// The first unit a package delivers, or the definition itself.
i32 unit_of(i32 resolved) {
    if (!package_word(resolved)) return resolved;
    const i32 p = package_of(resolved);
    if (!package_valid(p) || package_table[p].entry_count < 1) return 0;
    return package_table[p].entries[0].def;
}

// The liveness test stands before the read of object_table. Rows below static_object_count never
// qualify, which is why the scans in this file start at that row.
bool dynamic_row(i32 r) { return r >= static_object_count && obj_live_row(r) && object_table[r].def > 0; }

// An arrival the queue is still counting down.
bool running(const PendingArrival& a) { return a.def_word != 0 && a.countdown > 0; }

i32 running_arrivals_of_side(i32 side) {
    i32 n = 0;
    for (const PendingArrival& a : arrival_queue)
        if (running(a) && a.side == side) ++n;
    return n;
}

// Running package arrivals of the side whose first entry comes by plane.
i32 package_arrivals_by_plane(i32 side) {
    i32 n = 0;
    for (const PendingArrival& a : arrival_queue) {
        if (!running(a) || a.side != side || !(a.def_word & ARRIVAL_PACKAGE_BIT)) continue;
        // Queue words carry their own package flag, so they are unpacked with ARRIVAL_PACKAGE_BIT
        // here and not through package_of, which expects a build-list word.
        const i32 p = a.def_word & (ARRIVAL_PACKAGE_BIT - 1);
        if (package_valid(p) && package_table[p].entry_count > 0 && package_table[p].entries[0].transport == PACKAGE_BY_PLANE)
            ++n;
    }
    return n;
}

// A pad holding nothing (its parked word names no row).
bool pad_empty(i32 r) { return object_table[r].parked < 1; }
// A building already raising something is busy for another requirement.
bool busy(i32 r) { return object_table[r].process == ai_state_build_building; }

i32 side_pads_empty(i32 side) {
    i32 n = 0;
    for (i32 r = static_object_count, used = obj_used_rows(); r < used; ++r)
        if (dynamic_row(r) && placement_table[r].side == side && armour_of(r) == ARMOR_AIR_PARK && pad_empty(r)) ++n;
    return n;
}

// How many of D the side has, queued and being raised included.
i32 count_of(i32 resolved, i32 player, i32 side) {
    return package_word(resolved) ? hud_count_units_of_class(package_of(resolved), player, side)
                                  : hud_count_units_of_type(resolved, player, side);
}

// A count limit counts the next requirement's definition too when that is a
// limit as well; the last requirement has no next.
i32 limit_count(const BuildRow& row, i32 k, i32 player, i32 side) {
    // With pairs A -4 and B -2 and the side holding one A and two B, the A limit counts 1 + 2 = 3
    // and leaves one free. The B limit, with no limit after it, counts 2 and is full.
    i32 g = count_of(row.pairs[k].resolved, player, side);
    if (k + 1 < BUILD_PAIRS) {
        const BuildPair& next = row.pairs[k + 1];
        if (next.value < 0 && resolved_valid(next.resolved)) g += count_of(next.resolved, player, side);
    }
    return g;
}

bool matches_building(i32 r, i32 d, bool by_main_building) {
    const i32 def = object_table[r].def;
    if (def == d) return true;
    // The second way to match: a row of another definition counts when its mapped production
    // building is d. Both callers switch this off for BUILD_KIND_REPLACE, where the definition
    // itself has to stand there.
    return by_main_building && ai_map_secondary_production_building(def, r) == d;
}

struct Producer {
    i32 row;
    i32 side;
    i32 player;
};
Producer producer_of(i32 row) { return Producer{row, placement_table[row].side, object_table[row].owner}; }

// The counting pass's test of one row for a building requirement.
bool qualifies_for_count(i32 r, const Producer& p, i32 d, i32 kind) {
    // Looser than qualifies_at_point: an inert row counts wherever it stands and whoever owns it,
    // and a building already raising something still counts. Passing here is therefore not enough,
    // and evaluate follows it with the point test.
    if (!dynamic_row(r) || !matches_building(r, d, kind != BUILD_KIND_REPLACE)) return false;
    const i32 armour = armour_of(r);
    const PlacementRecord& pl = placement_table[r];
    const bool inert = armour == ARMOR_INERT;
    // A row whose placement says side 0 still belongs to the producer when its army does. In a
    // network game the owner must match as well, so two players on one side don't use each other's
    // buildings.
    const bool own = pl.side == p.side || (object_table[r].army == p.side && pl.side == 0);
    if (!inert && !own) return false;
    if (networked() && !inert && object_table[r].owner != p.player) return false;
    return armour != ARMOR_AIR_PARK || pad_empty(r);
}

// The point test's scan for a building requirement.
bool qualifies_at_point(i32 r, const Producer& p, i32 d, i32 kind, i32 n) {
    // A requirement of distance 0 accepts only the exact definition; the mapped production
    // building counts from distance 1 up.
    if (!dynamic_row(r) || !matches_building(r, d, kind != BUILD_KIND_REPLACE && n > 0)) return false;
    const i32 armour = armour_of(r);
    const PlacementRecord& pl = placement_table[r];
    const i32 x = static_cast<i32>(pl.x), y = static_cast<i32>(pl.y);
    // The mask keeps the terrain class within the table's first 16 entries. Inert rows pass for
    // any side here, but only where they stand on water.
    const bool inert_on_water = armour == ARMOR_INERT && terrain_category_table[map_terrain_class_at(x, y) & 15] == TERRAIN_CAT_WATER;
    const bool own = pl.side == p.side || (object_table[r].army == p.side && armour == ARMOR_AIR_PARK);
    if (!inert_on_water && !own) return false;
    if (networked() && !inert_on_water && object_table[r].owner != p.player) return false;
    if (busy(r)) return false;
    return armour != ARMOR_AIR_PARK || pad_empty(r);
}

// Appends without looking for duplicates and drops sites once the list is full. Nothing here
// resets the count, so repeated point tests list the same building again unless the count is set
// back in between.
void add_candidate(i32 x, i32 y) {
    PlacementPreview& pv = placement_preview;
    if (pv.candidate_count < 0) pv.candidate_count = 0;
    if (pv.candidate_count >= PREVIEW_CANDIDATES_MAX) return;
    pv.candidates[pv.candidate_count][0] = x;
    pv.candidates[pv.candidate_count][1] = y;
    ++pv.candidate_count;
}

bool kind_delivers_inside(i32 kind) { return kind == BUILD_KIND_C_SPAWNED || kind == BUILD_KIND_P_SPAWNED; }

// Refusals that come before the requirements; 1 refused.
bool refused_up_front(const BuildRow& row, const Producer& p) {
    const bool package = package_word(row.resolved_unit);
    if (p.side == SIDE_OWN && networked() && row.kind != BUILD_KIND_REPAIR) {
        // Arrivals still counting down are added to the units that exist, so several orders placed
        // in quick succession can't pass the cap together. A package has to pass both the unit cap
        // and the package limit.
        const i32 queued = running_arrivals_of_side(p.side);
        const bool counted = package || def_type_is_unit_building_or_barrier(row.resolved_unit);
        if (counted && player_unit_count + queued > NET_UNIT_CAP - 1) return true;
        if (package && player_combat_unit_count + queued >= net_package_limit) return true;
    }
    // Repair is settled here, before the rule name and the room inside are looked at: refused in a
    // network game, otherwise free of every later requirement.
    if (row.kind == BUILD_KIND_REPAIR) return networked();
    char name[BUILD_NAME_SIZE];
    hud_deploy_rule_name(row, name);
    if (!roe_rule_allows(name, hud_deploy_category(row))) return true;
    if (kind_delivers_inside(row.kind)) {
        const ResourceDef* u = def_at(unit_of(row.resolved_unit));
        const bool bulky = u && (u->armor_class == ARMOR_FILLS_PRODUCER || u->armor_class == ARMOR_FILLS_PRODUCER_2);
        // Room is taken by passengers aboard and by deliveries under way: four aboard and three
        // coming make 7, and the next is refused. For a bulky unit a single one of either kind is
        // enough to refuse.
        const i32 inside = hud_count_units_with_order(p.row) + obj_passenger_count(object_table[p.row]);
        if (inside >= (bulky ? INSIDE_LIMIT_BULKY : INSIDE_LIMIT)) return true;
    }
    return false;
}

void evaluate(i32 entry, const Producer& p) {
    const BuildRow& row = build_row_table[entry];
    DeployCheck& c = deploy_checks[entry];
    // Starts from a fresh record, so nothing of an earlier frame or another producer remains when
    // the row is refused or a requirement is skipped.
    c = DeployCheck{};
    if (refused_up_front(row, p)) {
        c.refused = 1;
        return;
    }
    if (row.kind == BUILD_KIND_REPAIR) {
        for (i32& m : c.met) m = 1;
        return;
    }
    // The point test judges the whole entry and not one pair, so a single answer serves all
    // building requirements of the row. If one of them or a limit fails there, each building
    // requirement of the row is left unmet.
    i32 point_test = -1;  // the counting test at the producer, run once when needed
    for (i32 k = 0; k < BUILD_PAIRS; ++k) {
        const BuildPair& pair = row.pairs[k];
        if (!resolved_valid(pair.resolved)) {
            c.met[k] = 1;
            continue;
        }
        const i32 d = pair.resolved;
        if (pair.value < 0) {
            const i32 g = limit_count(row, k, p.player, p.side);
            // Can fall below 0 when the side already holds more than the limit;
            // hud_deploy_type_allowed raises it to 0. A limit of -4 with 3 counted leaves 1.
            c.left[k] = -pair.value - g;
            c.met[k] = g < -pair.value ? 1 : 0;
            continue;
        }
        if (package_word(d)) continue;  // a package is never a building
        bool found = false, pad = false;
        for (i32 r = static_object_count, used = obj_used_rows(); r < used && !found; ++r)
            if (qualifies_for_count(r, p, d, row.kind)) {
                found = true;
                pad = armour_of(r) == ARMOR_AIR_PARK;
            }
        // Each package on its way by plane is set against one empty pad: two empty pads and two
        // such packages leave none for this order.
        if (found && pad) found = side_pads_empty(p.side) > package_arrivals_by_plane(p.side);
        if (!found) continue;
        if (point_test < 0) {
            const PlacementRecord& pl = placement_table[p.row];
            // Tested at the producer's own position with counting on, so no candidate sites are
            // added and distances 6 to 10 are met anywhere.
            point_test = hud_deploy_from_slot(p.row, entry, static_cast<i32>(pl.x), static_cast<i32>(pl.y), 1);
        }
        c.met[k] = point_test != 0 ? 1 : 0;
    }
}

}  // namespace

void hud_deploy_rule_name(const BuildRow& row, char out[BUILD_NAME_SIZE]) {
    std::memcpy(out, row.unit, BUILD_NAME_SIZE);
    // The copy takes the full field whether or not it is terminated. Setting the last byte keeps
    // the loop below inside the buffer, at the cost of the last character of a name that fills it.
    // "HEAVY TANK" becomes "HEAVY_TANK".
    out[BUILD_NAME_SIZE - 1] = '\0';
    for (i32 i = 0; out[i]; ++i)
        if (out[i] == ' ') out[i] = '_';
}

i32 hud_deploy_category(const BuildRow& row) {
    const i32 r = row.resolved_unit;
    if (package_word(r)) return package_valid(package_of(r)) ? package_table[package_of(r)].package_class : -1;
    const ResourceDef* d = r > 0 && r < resource_def_count ? def_at(r) : nullptr;
    if (!d) return -1;
    // A deploy class of 0 means none is set, and the definition's type stands in for it. The
    // result -1 means that the row resolves to nothing the tables hold.
    return d->deploy_class != 0 ? d->deploy_class : d->type;
}

const BuildList* hud_build_list_of(i32 producer) {
    if (!dynamic_row(producer)) return nullptr;
    const ResourceDef* d = def_of_row(producer);
    if (!d || d->building_list < 0 || d->building_list >= build_list_count || d->building_list >= BUILD_LIST_MAX)
        return nullptr;
    const BuildList& list = build_list_table[d->building_list];
    // The rows come from the mission files: a list is used only where all of
    // it lies inside the row table.
    if (list.first_row < 0 || list.row_count < 0 || list.first_row + list.row_count > build_row_count) return nullptr;
    return &list;
}

i32 hud_current_deploy_entry(i32 producer) {
    const BuildList* list = hud_build_list_of(producer);
    if (!list || list->row_count == 0) return -1;
    // The cursor counts from the start of the list, while the result is a row of the whole table:
    // with first row 40 and six rows, cursor 2 gives 42 and cursor 9 gives 40.
    const i32 cursor = object_table[producer].build_slot;
    // The cursor comes with saved games: one outside the list is the first entry.
    return list->first_row + (cursor >= 0 && cursor < list->row_count ? cursor : 0);
}

i32 hud_count_deployable(i32 producer) {
    const BuildList* list = hud_build_list_of(producer);
    if (!list) return 0;
    const Producer p = producer_of(producer);
    const i32 end = list->first_row + list->row_count;
    for (i32 e = list->first_row; e < end; ++e) evaluate(e, p);
    // This is the table row just past the list and not a number of deployable entries: first row
    // 40 with six rows gives 46. Without a usable list it is 0 and deploy_checks is left as it
    // was.
    return end;
}

i32 hud_deploy_type_allowed(i32 entry) {
    deploy_limit_left = -1;
    if (!entry_valid(entry)) return 0;
    const BuildRow& row = build_row_table[entry];
    const DeployCheck& c = deploy_checks[entry];
    if (c.refused) return 0;
    char name[BUILD_NAME_SIZE];
    hud_deploy_rule_name(row, name);
    // The rule is asked again although evaluate asked it, so a rule changed since the last
    // evaluation takes effect at once.
    if (row.kind != BUILD_KIND_REPAIR && !roe_rule_allows(name, hud_deploy_category(row))) return 0;
    // A failed requirement only clears the flag and the loop goes on, so deploy_limit_left covers
    // all limits of the row even when the answer is no.
    i32 allowed = 1;
    for (i32 k = 0; k < BUILD_PAIRS; ++k) {
        if (!resolved_valid(row.pairs[k].resolved)) continue;
        if (!c.met[k]) allowed = 0;
        if (row.pairs[k].value < 0) {
            // Raised to 0 because a negative value means no limit seen yet. Limits with 3 and 1
            // left give 1.
            const i32 left = std::max(0, c.left[k]);
            if (deploy_limit_left < 0 || left < deploy_limit_left) deploy_limit_left = left;
        }
    }
    return allowed;
}

i32 hud_can_deploy_another(i32 producer) {
    // Evaluated first because the check below reads deploy_checks. Supply equal to the price is
    // enough.
    hud_count_deployable(producer);
    const i32 entry = hud_current_deploy_entry(producer);
    if (entry < 0 || !hud_deploy_type_allowed(entry)) return 0;
    return ai_side_supply(producer) >= build_row_table[entry].value ? 1 : 0;
}

// Answers 0 when a requirement fails, 1 when all are met, and DEPLOY_AT_BUILDING as soon as the
// point lies at a required building, without looking at the pairs that follow. Callers that only
// want yes or no test for nonzero.
i32 hud_deploy_from_slot(i32 producer, i32 entry, i32 x, i32 y, i32 counting) {
    if (!dynamic_row(producer) || !entry_valid(entry)) return 0;
    TerrainQueryScope scope(TERRAIN_QUERY_BUILD_SITE);
    if (obj_is_outside_map(producer, OUTSIDE_MAP_MARGIN)) return 1;
    const Producer p = producer_of(producer);
    const BuildRow& row = build_row_table[entry];
    for (i32 k = 0; k < BUILD_PAIRS; ++k) {
        const BuildPair& pair = row.pairs[k];
        if (!resolved_valid(pair.resolved)) continue;
        const i32 n = pair.value, d = pair.resolved;
        if (n < 0) {
            if (limit_count(row, k, p.player, p.side) >= -n) return 0;
            continue;
        }
        if (package_word(d)) return 0;
        bool met = false;
        for (i32 r = static_object_count, used = obj_used_rows(); r < used && !met; ++r) {
            if (!qualifies_at_point(r, p, d, row.kind, n)) continue;
            // Distance 0 asks only that the building exists, so neither the point nor the
            // candidate list plays a part.
            if (n == 0) {
                met = true;
                break;
            }
            const i32 bx = static_cast<i32>(placement_table[r].x), by = static_cast<i32>(placement_table[r].y);
            // The scan ends with the first building that meets the requirement, so a met
            // requirement lists the sites up to that one and an unmet one lists all that qualify.
            if (!counting && n <= CANDIDATE_LAST) add_candidate(bx, by);
            const i64 dx = bx - x, dy = by - y;
            // Squared in 64 bits and then rounded down: offsets 3 and 5 give 5.83, so v is 5. That
            // is below the reach of 6, and a requirement of 3 is answered as at the building
            // although 5 is more than 3.
            const i64 v = static_cast<i64>(std::sqrt(static_cast<f64>(dx * dx + dy * dy)));
            if (n <= AT_BUILDING_LAST && v < AT_BUILDING_REACH) return DEPLOY_AT_BUILDING;
            if (v <= n || (counting && n >= COUNTED_ANYWHERE_FIRST && n <= CANDIDATE_LAST)) met = true;
        }
        if (!met) return 0;
    }
    return 1;
}

// Walks a diamond around the point and compares every height with the one at its centre. With r =
// 6 it covers rows y - 4 to y + 5: the half width grows from 1 to 5 at row y, then shrinks to 0,
// where the last row is empty. A radius of 0 checks nothing and passes.
i32 hud_site_is_flat(i32 x, i32 y, i32 r) {
    const i32 h0 = map_height_at(x, y);
    i32 half = 1;  // the span starts two columns wide
    for (i32 i = y - r + r / 3; i <= y + r - 1; ++i) {
        for (i32 c = x - half; c <= x + half - 1; ++c)
            if (std::abs(map_height_at(c, i) - h0) > FLAT_TOLERANCE) return 0;
        half += i < y ? 1 : -1;
    }
    return 1;
}

i32 hud_can_deploy_at(i32 row, i32 x, i32 y, i32 radius, i32 default_terrain, i32 use_drop) {
    if (!obj_live_row(row)) return 0;
    i32 def = 0;
    if (use_drop) {
        def = object_table[row].build_state;  // the definition a layer drops
    } else {
        const i32 entry = hud_current_deploy_entry(row);
        if (entry >= 0) def = build_row_table[entry].resolved_unit;
    }
    // Both come with saved games: only a definition the table holds is placed.
    const ResourceDef* d = def > 0 && def < resource_def_count ? def_at(def) : nullptr;
    if (!d) return 0;
    // The other side is judged by its own fog layer, so it can't build where only the player sees.
    const u8 seen = placement_table[row].side == SIDE_OTHER ? fog_second_layer_at(x, y) : fog_visibility_at(x, y);
    if (!seen) return 0;
    // A bridge skips the flatness test. What passes both tests is still decided by
    // ai_check_build_site.
    if (d->type != DEF_TYPE_BRIDGE && !hud_site_is_flat(x, y, radius)) return 0;
    return ai_check_build_site(x, y, radius, default_terrain, def);
}

i32 hud_can_deploy_at_slot(i32 row, i32 x, i32 y, i32 radius, i32 default_terrain) {
    return hud_can_deploy_at(row, x, y, radius, default_terrain, 0);
}

// Fills out with indices into arrival_queue, soonest first, so the caller's array needs room for
// ARRIVAL_QUEUE_MAX entries. Arrivals are matched by the producer's id and not by its row.
i32 hud_list_deploy_queue(i32 producer, i32* out) {
    if (!obj_live_row(producer) || object_table[producer].id == 0) return 0;
    const i32 id = object_table[producer].id;
    const i32 side = placement_table[producer].side;
    i32 n = 0;
    for (i32 i = 0; i < ARRIVAL_QUEUE_MAX; ++i) {
        PendingArrival& a = arrival_queue[i];
        if (!running(a) || a.producer_key != id) continue;
        // Listing also writes: an arrival follows its producer to a new side, and from then on the
        // counts of running arrivals put it there.
        if (a.side != side && side <= SIDE_OTHER) a.side = side;
        out[n++] = i;
    }
    // Stable: deliveries that end together stay in the order they were queued.
    std::stable_sort(out, out + n, [](i32 a, i32 b) { return arrival_queue[a].countdown < arrival_queue[b].countdown; });
    return n;
}

i32 hud_count_units_with_order(i32 producer) {
    return obj_live_row(producer) ? ai_count_arrivals_into(object_table[producer].id) : 0;
}

i32 hud_cancel_deploy_entry(i32 entry) { return ai_cancel_arrival(entry); }

i32 hud_find_unit_near(i32 x, i32 y, i32 except) {
    for (i32 r = static_object_count, used = obj_used_rows(); r < used; ++r) {
        if (r == except || !dynamic_row(r) || placement_table[r].altitude >= 1) continue;
        const i32 dx = static_cast<i32>(placement_table[r].x) - x, dy = static_cast<i32>(placement_table[r].y) - y;
        // The reach is a square, so a unit 32 off on both axes is still near. The first match in
        // table order is returned, which need not be the nearest; 0 stands for none.
        if (std::abs(dx) <= NEAR_UNIT_REACH && std::abs(dy) <= NEAR_UNIT_REACH) return r;
    }
    return 0;
}

i32 hud_deploy_limit_count(const BuildRow& row, i32 k, i32 player, i32 side) {
    return k >= 0 && k < BUILD_PAIRS ? limit_count(row, k, player, side) : 0;
}

// Goes below 0 when more packages are flying in than pads are empty. A result above 0 is the
// condition evaluate sets for a pad requirement.
i32 hud_free_pads(i32 side) { return side_pads_empty(side) - package_arrivals_by_plane(side); }

// Checks only that the entry and its resolved word are valid; requirements, limits and supply are
// not asked here. Kinds without a way of arriving, such as repair and replace, queue nothing and
// give 0.
i32 hud_queue_deploy_entry(i32 producer, i32 entry) {
    if (!entry_valid(entry)) return 0;
    const BuildRow& row = build_row_table[entry];
    i32 mode = -1;
    switch (row.kind) {
    case BUILD_KIND_SPAWNED: mode = ARRIVAL_FLY_IN; break;
    case BUILD_KIND_T_SPAWNED: mode = ARRIVAL_BESIDE; break;
    case BUILD_KIND_C_SPAWNED: mode = ARRIVAL_INSIDE_8; break;
    case BUILD_KIND_P_SPAWNED: mode = ARRIVAL_INSIDE_7; break;
    case BUILD_KIND_W_SPAWNED: mode = ARRIVAL_BESIDE_AT_SEA; break;
    default: return 0;
    }
    if (!resolved_valid(row.resolved_unit)) return 0;
    // The panel's button is the producer's current item: the queue marks it
    // queued, then arrived. A refused entry must not hand the index on.
    const i32 button = object_table[producer].build_slot + 1;
    deploy_button_index = button >= 1 && button <= DEPLOY_BUTTON_MAX ? button : 0;
    const i32 queued = ai_queue_arrival(producer, row.resolved_unit, row.value, mode);
    deploy_button_index = 0;
    return queued;
}
