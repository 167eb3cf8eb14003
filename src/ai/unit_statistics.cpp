/*
 * Keeps built and lost counts per asset class and side, passes a removal or damage on to linked
 * objects, moves references from one object id to another, tests for boarding, and polls whether a
 * game is won or lost. Linked objects are the rows whose group key equals the object's id; an air
 * park's aircraft is handled separately. The game-end answers rest on one test per row,
 * counts_for_side, which may itself order an aircraft home, so polling is not a pure read. The
 * statistics play no part in that decision.
 */
#include "ai/unit_statistics.h"

#include <cstring>

#include "ai/arrival_queue.h"
#include "ai/behaviour_transport.h"
#include "ai/damage.h"
#include "ai/process_tests.h"
#include "ai/unit_state.h"
#include "net/lockstep.h"
#include "net/net_state.h"
#include "sim/map_bounds.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"

i32 mission_statistics[STATS_TABLES][STATS_WORDS] = {};

namespace {

// The game-end test looks at the world every 20th call; a skirmish also
// looks at the player's own side on the 10th.
constexpr i32 GAME_END_CYCLE = 20;
constexpr i32 GAME_END_OWN_CHECK = 10;
// A network game is not decided in its first steps, while units still arrive.
constexpr i32 GAME_END_NET_GRACE_TICKS = 100;

i32 game_end_poll_counter = 0;

// The table accessors put every side other than 1 into the same word, so a third side let through
// here would be added to side 2's counts.
bool counts_side(i32 side) { return side == SIDE_OWN || side == SIDE_OTHER; }

bool dead(i32 row) { return placement_table[row].side == SIDE_NEUTRAL; }

// An air park's aircraft is taken along only while it stands or is in
// take-off, landing or a manoeuvre.
bool parked_aircraft_exposed(i32 aircraft) {
    return placement_table[aircraft].altitude < 1 || ai_is_aircraft_in_transition(aircraft) ||
           ai_is_taking_off_or_manoeuvring(aircraft) || ai_is_manoeuvring(aircraft);
}

i32 parked_aircraft_of(i32 row) {
    const ResourceDef* d = def_of_row(row);
    if (!d || d->armor_class != ARMOR_AIR_PARK) return 0;
    const i32 a = object_table[row].parked;
    // Row 0 stands for no aircraft. A park that names itself is refused, or the callers would turn
    // on the park's own row.
    return a > 0 && a != row && obj_live_row(a) && parked_aircraft_exposed(a) ? a : 0;
}

// The dynamic rows linked to the row by their group key, in row order.
template <class Fn>
void each_linked(i32 row, Fn fn) {
    const i32 id = object_table[row].id;
    // Unlinked rows have group key 0, so an id of 0 would match them all.
    if (id == 0) return;
    // The key first: it drops nearly every row with one read, on each removal.
    for (i32 r = static_object_count, used = obj_used_rows(); r < used; ++r) {
        if (object_table[r].group_key != id || r == row || !obj_live_row(r)) continue;
        fn(r);
    }
}

bool counts_for_side(i32 row, i32 side) {
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    const ResourceDef* d = def_of_row(row);
    if (!d || o.id == 0 || p.kind != PLACE_KIND_OBJECT || p.side != side) return false;
    if (!obj_point_inside_map(static_cast<i32>(p.x), static_cast<i32>(p.y))) return false;
    const bool fighting_type = d->type == DEF_TYPE_LAND || d->type == DEF_TYPE_SEA || d->type == DEF_TYPE_AIR;
    // Buildings and special forces do not keep a side in the game, but a builder of whatever type
    // does.
    if (!fighting_type && o.primary_command != CMD_BUILDER) return false;
    // The call below drops an aircraft's orders and sends it home, so it stays the last test: rows
    // that fail on side, map or type must not get that order.
    if (p.altitude < 1 || o.mode_byte == MODE_HELICOPTER) return true;
    // An aircraft out of ammunition is sent home and counts; one that can
    // still fire does not hold the game open.
    return ai_return_unit_to_home(row) != 0;
}

bool side_has_unit(i32 side) {
    for (i32 r = 0; r < obj_used_rows(); ++r)
        if (!obj_row_is_free(r) && counts_for_side(r, side)) return true;
    return false;
}

// A unit of a player still in the game, other than `except` (an owner,
// 0 none), that holds the game open: with `side` 0 whatever side it is on
// this machine.
bool player_unit_remains(i32 side, i32 except) {
    for (i32 r = 0; r < obj_used_rows(); ++r) {
        if (obj_row_is_free(r)) continue;
        const i32 owner = object_table[r].owner;
        if (owner < 1 || owner > NET_MAX_PLAYERS || net_player_id_table[owner - 1] == 0 || owner == except) continue;
        // With `side` 0 the row's own side is passed in, so the side test in counts_for_side holds
        // for it.
        if (counts_for_side(r, side != 0 ? side : placement_table[r].side)) return true;
    }
    return false;
}

bool network_enemy_remains() { return player_unit_remains(SIDE_OTHER, 0); }

}  // namespace

void ai_reset_unit_statistics() {
    std::memset(mission_statistics, 0, sizeof mission_statistics);
    game_end_poll_counter = 0;
}

i32 ai_asset_class_of(i32 def) {
    const ResourceDef* d = def > 0 && def < resource_def_count ? def_at(def) : nullptr;
    if (!d) return ASSET_NONE;
    switch (d->type) {
    case DEF_TYPE_AIR: return ASSET_AIR;
    case DEF_TYPE_LAND: return ASSET_LAND;
    case DEF_TYPE_SEA: return ASSET_SEA;
    case DEF_TYPE_SPECOPS: return ASSET_SPECOPS;
    case DEF_TYPE_BUILDING:
    case DEF_TYPE_LANDBASE: return ASSET_BUILT;
    default: return ASSET_NONE;
    }
}

i32 ai_count_unit_class(i32 def, i32 side) {
    const i32 asset = ai_asset_class_of(def);
    if (asset != ASSET_NONE && counts_side(side)) ++stats_built(asset, side);
    return asset;
}

i32 ai_uncount_unit_class(i32 def, i32 side) {
    const i32 asset = ai_asset_class_of(def);
    if (asset != ASSET_NONE && counts_side(side)) --stats_built(asset, side);
    return asset;
}

// A lost land unit (class 2) of side 1 goes to table 5 + 2 - 1 = 6, word 1; the lost tables hold
// the two sides the other way round from the built ones.
i32 ai_unit_class_count(i32 def, i32 army) {
    const i32 asset = ai_asset_class_of(def);
    if (asset != ASSET_NONE && counts_side(army)) ++stats_lost(asset, army);
    return asset;
}

void ai_count_unit_class_ordered(i32 row) {
    if (!obj_live_row(row) || object_table[row].counted != 0) return;
    ai_count_unit_class(object_table[row].def, placement_table[row].side);
    // Set even when the class or side is not one that is counted, so the row is looked at once.
    object_table[row].counted = 1;
}

void ai_kill_linked_units(i32 row) {
    if (!obj_live_row(row)) return;
    // In a network game an object removed without having died leaves its supply carriers alive; in
    // single play, or once it is dead, they go with it.
    const bool spare_supply = net_state != NET_STATE_OFF && !dead(row);
    each_linked(row, [&](i32 r) {
        if (spare_supply && def_is_supply(r)) return;
        obj_kill(r);
    });
    // The kills above may have emptied this row too, so its id is read again before its parked
    // aircraft is looked up.
    if (object_table[row].id == 0) return;
    const i32 aircraft = parked_aircraft_of(row);
    if (aircraft) obj_kill(aircraft);
}

void ai_damage_linked_units(i32 row, i32 amount, i32 attacker) {
    if (!obj_live_row(row)) return;
    auto hit = [&](i32 r) {
        // Set before the damage, so that a unit killed by it already carries the same attacker as
        // the object it is linked to.
        object_table[r].attacker = object_table[row].attacker;
        ai_apply_damage(r, amount, attacker);
    };
    each_linked(row, [&](i32 r) {
        const ResourceDef* d = def_of_row(r);
        if (!d || d->armor_class == ARMOR_AIR_PARK || d->armor_class == ARMOR_PAD) return;
        if (object_table[r].id == 0 || dead(r) || object_table[r].process == obj_state_end) return;
        hit(r);
    });
    if (object_table[row].id == 0) return;
    const i32 aircraft = parked_aircraft_of(row);
    if (aircraft) hit(aircraft);
}

i32 ai_rekey_object_references(i32 old_id, i32 new_id) {
    if (old_id == 0 || new_id == 0) return 0;
    for (PendingArrival& a : arrival_queue) {
        if (a.def_word == 0) continue;
        if (a.producer_id == old_id) a.producer_id = new_id;
        if (a.producer_key == old_id) a.producer_key = new_id;
    }
    for (i32 r = 0; r < obj_used_rows(); ++r) {
        if (obj_row_is_free(r)) continue;
        ObjectRecord& o = object_table[r];
        // A carrier is re-keyed once: the flag keeps a later call from moving it again, and
        // ai_release_supply_carrier then leaves the new source's carrier count alone.
        if (o.group_key != old_id || !(o.flags & OBJF_SUPPLY_CARRIER) || (o.flags & OBJF_REKEYED)) continue;
        o.group_key = new_id;
        o.flags |= OBJF_REKEYED;
    }
    // The object's own id is not changed here, so it is still found under the old one. Only a row
    // of this machine's side is announced.
    const i32 row = obj_find_by_id(old_id);
    if (net_state != NET_STATE_OFF && row > 0 && placement_table[row].side == SIDE_OWN)
        return net_send_rekey_object(old_id, new_id);
    return row;
}

i32 ai_is_boarding(i32 row) {
    if (!obj_row_in_table(row) || obj_row_is_free(row)) return 0;
    const ObjectRecord& o = object_table[row];
    if (o.process == ai_state_board_carrier) return 1;
    if (placement_table[row].altitude > 0) return 0;
    const ResourceDef* d = def_of_row(row);
    const bool transport = o.primary_command == CMD_TRANSPORT || (d && d->armor_class == ARMOR_LANDING_CRAFT);
    if (!transport) return 0;
    for (i32 r = static_object_count; r < obj_used_rows(); ++r) {
        if (r == row || !def_of_row(r)) continue;
        const ObjectRecord& u = object_table[r];
        // `pad` holds the row plus one: a transport in row 41 looks for 42.
        if (u.pad != row + 1) continue;
        if (u.process == ai_state_board_carrier || u.saved_process == ai_state_board_carrier) return 1;
    }
    return 0;
}

i32 ai_network_player_has_won(i32 owner) {
    if (owner < 1 || owner > NET_MAX_PLAYERS || simulation_tick <= GAME_END_NET_GRACE_TICKS) return 0;
    // Units of empty player slots are skipped, so a player whose opponents have all left has won
    // as well.
    return player_unit_remains(0, owner) ? 0 : 1;
}

i32 ai_poll_game_end() {
    // Another player's game-won message ends this machine's game lost.
    if (net_forced_loss || net_winner_slot != 0) return 2;
    // Skirmish calls 1 to 9 give 0, call 10 checks the own side, and call 20 checks the enemy and
    // starts the cycle again. The check on call 10 leaves the counter running, or call 20 would
    // never come.
    ++game_end_poll_counter;
    if (skirmish_active && game_end_poll_counter == GAME_END_OWN_CHECK) return side_has_unit(SIDE_OWN) ? 0 : 2;
    if (game_end_poll_counter < GAME_END_CYCLE) return 0;
    game_end_poll_counter = 0;
    // A mission started as a network game keeps to the network rule even after the network state
    // has gone off.
    if (!mission_started_networked && net_state == NET_STATE_OFF) return side_has_unit(SIDE_OTHER) ? 0 : 1;
    if (simulation_tick <= GAME_END_NET_GRACE_TICKS) return 0;
    return network_enemy_remains() ? 0 : 1;
}
