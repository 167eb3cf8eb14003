/*
 * Runs the supply round trip as per-step processes over the shared object and placement tables. A
 * source short of carriers spawns one at a depot. The carrier waits there, gets a move order to a
 * pick-up point, and on arrival credits its load to its side's pool and is ordered home. The two
 * are tied by the source's id in the carrier's group_key, looked up again on each waiting step.
 * Stations stand outside this loop: they count the units around them and change side and model to
 * match. While a net game runs, spawning, setting out and crediting happen just for rows of
 * SIDE_OWN.
 */
#include "ai/supply.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "ai/air_parks.h"
#include "ai/behaviour_move.h"
#include "ai/behaviour_patrol.h"
#include "ai/ground_movement.h"
#include "ai/movement_internal.h"
#include "ai/orders.h"
#include "ai/state_codes.h"
#include "map/path_requests.h"
#include "map/terrain_classes.h"
#include "media/sound_fx.h"
#include "net/net_state.h"
#include "script/roe.h"
#include "sim/armour_classes.h"
#include "sim/command_lists.h"
#include "sim/map_bounds.h"
#include "sim/mission_state.h"
#include "sim/motion.h"
#include "sim/rotation.h"
#include "sim/sequences.h"
#include "sim/type_codes.h"
#include "sim/objects.h"
#include "sim/position_index.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"

namespace {

// Integer squared distance between two rows' rounded positions.
i64 squared_distance(i32 a, i32 b) {
    // Widened to 64 bits before squaring, so distances across a large map do not overflow.
    const i64 dx = ai_rounded(placement_table[a].x) - ai_rounded(placement_table[b].x);
    const i64 dy = ai_rounded(placement_table[a].y) - ai_rounded(placement_table[b].y);
    return dx * dx + dy * dy;
}

// The depot of this class an arrival of the row uses; -1 none.
i32 arrival_depot(i32 row, i32 armor) {
    const i32 side = placement_table[row].side;
    i32 chosen = -1;
    i64 kept = 0;
    // Rows below static_object_count are skipped; a negative count is treated as 0 so that the
    // scan starts on a valid row.
    for (i32 r = static_object_count < 0 ? 0 : static_object_count; r < obj_used_rows(); ++r) {
        if (obj_row_is_free(r) || def_armor_of_row(r) != armor) continue;
        const i32 s = placement_table[r].side;
        if (s == side) {
            chosen = r;
            // With 1 kept here, a later neutral depot replaces this one just at squared distance
            // 0, while a later depot of the row's own side replaces it regardless of distance.
            kept = 1;
        } else if (s == 0) {
            const i64 d = squared_distance(row, r);
            if (chosen < 0 || d < kept) {
                chosen = r;
                kept = d;
            }
        }
    }
    return chosen;
}

}  // namespace

namespace {

// What a depot process writes into its carrier's flight mode and initial state.
constexpr i32 DEPOT_MODE_HELICOPTER = MODE_HELICOPTER;
constexpr i32 DEPOT_MODE_PLANE = MODE_PLANE;

constexpr i32 DEPOT_CLASSES = 4;  // 80..83
// Turns an armour class into an index for the depot arrays. Other classes fall outside 0..3, so
// callers holding an arbitrary class must test the range first.
i32 depot_index(i32 armor) { return armor - ARMOR_DEPOT; }

// The depot process a carrier made at a depot of this class runs.
ObjectProcess depot_process(i32 armor) {
    switch (armor) {
    case ARMOR_LARGE_AIR_DEPOT: return ai_state_large_air_supply;
    case ARMOR_SEA_DEPOT: return ai_state_sea_supply;
    default: return ai_state_air_supply;
    }
}

// With networking off both sides are simulated here; otherwise a row of another side takes no
// decisions in the processes that ask this.
bool acts_here(const PlacementRecord& p) { return net_state == NET_STATE_OFF || p.side == SIDE_OWN; }

// The nearest depot of each class for the source (ties: the first in row order).
void nearest_depots(i32 source, i32 (&depot)[DEPOT_CLASSES]) {
    i64 kept[DEPOT_CLASSES] = {};
    for (i32& d : depot) d = -1;
    const i32 side = placement_table[source].side;
    for (i32 r = static_object_count < 0 ? 0 : static_object_count; r < obj_used_rows(); ++r) {
        if (obj_row_is_free(r)) continue;
        const i32 s = placement_table[r].side;
        // Neutral depots compete with the source's own on distance alone; here, unlike in
        // arrival_depot, ownership gives no preference.
        if (s != 0 && s != side) continue;
        const i32 k = depot_index(def_armor_of_row(r));
        if (k < 0 || k >= DEPOT_CLASSES) continue;
        const i64 d = squared_distance(source, r);
        // A kept distance of 0 counts as no choice yet.
        if (kept[k] == 0 || d < kept[k]) {
            depot[k] = r;
            kept[k] = d;
        }
    }
}

// The depot and carrier a source of this mode uses; false when it has none.
bool choose_depot(const ResourceDef& sd, const i32 (&depot)[DEPOT_CLASSES], i32* row, i32* carrier) {
    const i32 a = sd.supply_line[SUPPLYLINE_CARRIER_A], b = sd.supply_line[SUPPLYLINE_CARRIER_B];
    const auto at = [&](i32 armor) { return depot[depot_index(armor)]; };
    i32 r = -1, c = b;
    switch (sd.supply_line[SUPPLYLINE_DEPOT_MODE]) {
    case SUPPLY_MODE_AIR: r = at(ARMOR_AIR_DEPOT) >= 0 ? at(ARMOR_AIR_DEPOT) : at(ARMOR_DEPOT); break;
    case SUPPLY_MODE_LARGE_AIR:
    case SUPPLY_MODE_SEA: {
        const i32 main = sd.supply_line[SUPPLYLINE_DEPOT_MODE] == SUPPLY_MODE_SEA ? ARMOR_SEA_DEPOT : ARMOR_LARGE_AIR_DEPOT;
        if (at(main) >= 0) {
            r = at(main);
        } else {
            r = at(ARMOR_AIR_DEPOT);
            c = a;
        }
        break;
    }
    default: r = at(ARMOR_DEPOT) >= 0 ? at(ARMOR_DEPOT) : at(ARMOR_AIR_DEPOT); break;
    }
    if (r < 0 || c <= 0) return false;
    *row = r;
    *carrier = c;
    return true;
}

// Every early return leaves supply_source unchanged. The caller has already cleared its counter,
// so a failed attempt is repeated after another full interval rather than on the next step.
void make_carrier(i32 source, const ResourceDef& sd) {
    i32 depot[DEPOT_CLASSES];
    nearest_depots(source, depot);
    i32 dr = -1, carrier_def = 0;
    if (!choose_depot(sd, depot, &dr, &carrier_def)) return;
    ObjectRecord& so = object_table[source];
    const PlacementRecord& sp = placement_table[source];
    const i32 armor = def_armor_of_row(dr);
    const i32 x = ai_rounded(placement_table[dr].x), y = ai_rounded(placement_table[dr].y);
    // The spawn context is global state read by the spawn, so it has to be filled in before
    // obj_spawn is called.
    spawn_context.net_mode = SPAWN_NORMAL;
    spawn_context.effect_flag = 0;
    spawn_context.group_key = so.id;
    const i32 row = obj_spawn(carrier_def, x, y, 0, depot_process(armor), 0, sp.side);
    if (row <= 0 || !obj_live_row(row)) return;
    ObjectRecord& c = object_table[row];
    if (armor == ARMOR_SEA_DEPOT) c.move_mode = MOVE_MODE_NAVAL;
    // This key is how wait_at_depot finds the source again; a carrier whose key leads to no live
    // source is killed.
    c.group_key = so.id;
    c.state_counter = 1;
    c.vel_x = c.vel_y = 0.0f;
    // Home is the depot's rounded position, which is where the return order after a delivery
    // leads.
    c.dest_x = c.base_x = c.home_x = x;
    c.dest_y = c.base_y = c.home_y = y;
    placement_table[row].side = sp.side;
    c.flags |= OBJF_SUPPLY_CARRIER;
    // Counts the new carrier against the source's maximum, so it is reached just after a
    // successful spawn.
    ++so.supply_source;
}

// A water point beside the source for a sea carrier: the offset turned by
// the source's quarter turn, else the first quarter that lands on open sea.
void sea_pickup_point(i32 source, i32* x, i32* y) {
    const PlacementRecord& sp = placement_table[source];
    // Rotates the fixed offset about axis 2 and adds it to the source's position; a full turn is
    // 4096, so quarter 2 means angle 2048.
    const auto point = [&](i32 angle, i32* px, i32* py) {
        Matrix3 m;
        r3d_get_rotation_matrix(&m, 2, angle);
        f32 ox = SEA_PICKUP_OFFSET_X, oy = SEA_PICKUP_OFFSET_Y, oz = 0.0f;
        r3d_rotate_vector(&m, &ox, &oy, &oz);
        *px = ai_rounded(sp.x + ox);
        *py = ai_rounded(sp.y + oy);
    };
    const auto sea = [&](i32 px, i32 py) {
        TerrainQueryScope tiles(TERRAIN_QUERY_NORMAL);
        return map_terrain_class_at(px, py) == TERRAIN_OCEAN;
    };
    const i32 quarter = object_table[source].build_row;
    // A build_row outside 0..3 is no valid quarter and is taken as angle 0.
    point(quarter >= 0 && quarter <= 3 ? quarter * 1024 : 0, x, y);
    if (sea(*x, *y)) return;
    for (i32 a = 0; a < 4096; a += 1024) {
        point(a, x, y);
        if (sea(*x, *y)) return;
    }
    // No quarter touches ocean: the unturned point is handed out anyway, so callers get
    // coordinates that may lie on land.
    point(0, x, y);
}

// The carrier waits at its depot, then sets out for its source.
i32 wait_at_depot(i32 row, i32 mode_value, bool sea) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    o.mode_byte = static_cast<u8>(mode_value);
    p.initial_state = mode_value;
    o.flags |= OBJF_SUPPLY_CARRIER;
    ++o.state_counter;
    // The source is looked up by id on each step because it may die during the wait; its carrier
    // is then removed with it.
    i32 source = obj_find_by_id(o.group_key);
    if (source <= 0 || !obj_live_row(source)) {
        obj_kill(row);
        return 1;
    }
    // The counter has already gone up, so a row that may not act keeps counting but is never sent
    // off from here.
    if (!acts_here(p) || o.state_counter < SUPPLY_DEPOT_WAIT) return 1;
    i32 x = 0, y = 0;
    if (sea) {
        // A source that itself belongs to a live parent object uses the parent's position and
        // quarter turn for the sea point; otherwise its own are used.
        const i32 parent = object_table[source].group_key != 0 ? obj_find_by_id(object_table[source].group_key) : 0;
        if (parent > 0 && obj_live_row(parent)) source = parent;
        sea_pickup_point(source, &x, &y);
        o.move_mode = MOVE_MODE_NAVAL;
    } else {
        // The pick-up offset comes from the source's definition, not the carrier's; without a
        // definition the carrier heads for the source's centre.
        const ResourceDef* sd = def_of_row(source);
        x = ai_rounded(placement_table[source].x + static_cast<f32>(sd ? sd->supply_line[SUPPLYLINE_PICKUP_X] : 0));
        y = ai_rounded(placement_table[source].y + static_cast<f32>(sd ? sd->supply_line[SUPPLYLINE_PICKUP_Y] : 0));
    }
    ai_give_order(row, x, y, 0, ORDER_MOVE, ORDER_NOW);
    // Starts the count afresh, so a carrier that runs this process again waits the full time
    // before its next order.
    o.state_counter = 0;
    return 1;
}

// One run's load into the side's pool, never past its capacity.
void credit(i32 side, i32 load) {
    i32& pool = side_supply_table[side - 1];
    const i32 cap = side_supply_cap_table[side - 1];
    if (pool < cap) pool += load;
    if (pool > cap) pool = cap;
}

}  // namespace

// The four processes differ in the mode they write and in whether the pick-up point is sought on
// water. depot_process hands out the air, large air and sea ones by depot class.
i32 ai_state_land_supply(i32 row) { return wait_at_depot(row, STATE_LAND_SUPPLY, false); }
i32 ai_state_air_supply(i32 row) { return wait_at_depot(row, DEPOT_MODE_HELICOPTER, false); }
i32 ai_state_large_air_supply(i32 row) { return wait_at_depot(row, DEPOT_MODE_PLANE, false); }
i32 ai_state_sea_supply(i32 row) { return wait_at_depot(row, STATE_SEA_SUPPLY, true); }

i32 ai_state_supply_source(i32 row) {
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    if (!acts_here(p)) return 1;
    const ResourceDef* d = def_of_row(row);
    if (!d) return 1;
    const i32 max = d->supply_line[SUPPLYLINE_MAX_CARRIERS];
    // The counter stands still while the fleet is full, so time already counted is kept and
    // continues once supply_source falls below the maximum.
    if (o.supply_source < max) ++o.state_counter;
    if (o.state_counter < SUPPLY_CARRIER_INTERVAL) return 1;
    // Cleared before the fleet check and the spawn, so either outcome starts a new interval.
    o.state_counter = 0;
    if (o.supply_source >= max) return 1;
    make_carrier(row, *d);
    return 1;
}

// Drives a carrier to its aim point, by the path finder where that takes over and by direct
// steering otherwise, then credits the load and sends it home. Each call does one step; until
// arrival it just adjusts heading, speed and landing.
i32 ai_state_travel_to_supply(i32 row) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    o.speed = o.max_speed;
    o.flags |= OBJF_SUPPLY_CARRIER;
    o.dest_x = o.aim_x;
    o.dest_y = o.aim_y;
    const i32 dx = o.aim_x - ai_rounded(p.x), dy = o.aim_y - ai_rounded(p.y);
    const i64 d2 = static_cast<i64>(dx) * dx + static_cast<i64>(dy) * dy;
    // The tests run left to right: the path allowance is asked for first, and a path is requested
    // just for a row inside the map and at least 32 from its aim. If any test fails, the code
    // below steers straight at the aim.
    if (ai_take_path_allowance(row) && !obj_is_outside_map(row, 0) && d2 >= 32 * 32 &&
        path_start_move(row, o.aim_x, o.aim_y))
        return 1;
    // A zero vector has no direction, so the heading is left alone when the carrier is exactly on
    // its aim.
    if (dx != 0 || dy != 0) obj_turn_toward_vector(row, static_cast<f32>(dx), static_cast<f32>(dy));
    const i32 d = static_cast<i32>(std::lround(std::sqrt(static_cast<f64>(d2))));
    ++o.state_counter;
    // Only a carrier on the ground arrives; one in the air flies on and sets down first.
    const bool arrived = p.altitude <= 0 && (d <= SUPPLY_ARRIVAL_RADIUS || d2 == static_cast<i64>(o.blocker) - 1);
    if (!arrived) {
        ai_turn_steps_by_distance(row, d);
        ai_brake_on_approach(row, static_cast<f32>(d));
        // An airborne carrier looks for a landing site once altitude / 4 steps at its speed would
        // cover the remaining distance: at altitude 80 and speed 6 that is from 120 out.
        if (p.altitude > 0 && static_cast<f32>(p.altitude / 4) * o.speed >= static_cast<f32>(d)) {
            ai_seek_landing_site(row, d);
        } else {
            o.state_flags &= ~STATEF_HOLD;
            ai_set_velocity_from_heading(row);
        }
        // Within one step of the aim the carrier halts instead of overshooting; a plane is exempt
        // and keeps its velocity.
        if (o.mode_byte != MODE_PLANE && static_cast<f32>(d) <= o.speed) ai_stop(row);
        return 1;
    }
    // While networking is on, a carrier of another side just stops here, without credit or return
    // order.
    if (net_state != NET_STATE_OFF && p.side != SIDE_OWN) {
        ai_stop(row);
        return 1;
    }
    const ResourceDef* d_def = def_of_row(row);
    // The rules setting is a step above the single load: supplies of 100 with a setting of 2 bring
    // 300. A row without a definition brings 0.
    const i32 load = (d_def ? d_def->supplies : 0) * (roe_supply_amount + 1);
    if (p.side == SIDE_OWN) credit(SIDE_OWN, load);
    else if (p.side == SIDE_OTHER && net_state == NET_STATE_OFF) credit(SIDE_OTHER, load);
    obj_remove_from_command_lists(row);
    // Must precede the return order, which takes its target from dest_x and dest_y. The old
    // process is cleared before that order too, so that clearing cannot wipe out anything the
    // order sets.
    ai_reset_destination_to_home(row);
    o.state_counter = 0;
    o.process = nullptr;
    ai_give_order_unqueued(row, o.dest_x, o.dest_y, 0, ORDER_RETURN_TO_BASE);
    ai_stop(row);
    return 1;
}

namespace {

// Who stands at the station: four counters, by owner slot in a game started
// networked, else by side (swapped in a skirmish).
void tally_station(i32 row, i32 (&count)[4]) {
    const i32 x = ai_rounded(placement_table[row].x), y = ai_rounded(placement_table[row].y);
    i64 cells[4];
    i32 n = 0;
    // The four corners may share a grid cell, so visited cells are remembered and each is walked
    // once; otherwise a unit would count up to four times. A negative index means off the grid and
    // is skipped.
    for (const i32 cy : {y - SUPPLY_STATION_REACH, y + SUPPLY_STATION_REACH})
        for (const i32 cx : {x - SUPPLY_STATION_REACH, x + SUPPLY_STATION_REACH}) {
            const i64 cell = obj_grid_cell_index(cx, cy);
            bool seen = cell < 0;
            for (i32 k = 0; k < n && !seen; ++k) seen = cells[k] == cell;
            if (seen) continue;
            cells[n++] = cell;
            // The guard ends the walk after as many links as the table has rows, even if the
            // cell's chain were to loop.
            for (i32 r = obj_grid_head_at(cx, cy), guard = 0; r >= 0 && r < OBJ_TABLE_ROWS && guard < OBJ_TABLE_ROWS;
                 r = object_table[r].next_in_cell, ++guard) {
                if (r == row || r < static_object_count || obj_row_is_free(r)) continue;
                const PlacementRecord& p = placement_table[r];
                // Units count on the ground only: anything at an altitude other than 0 is passed
                // over, as are neutral rows.
                if ((p.side != SIDE_OWN && p.side != SIDE_OTHER) || p.altitude != 0 || p.kind != PLACE_KIND_OBJECT) continue;
                if (!def_is_unit_or_land_barrier(r) || def_type_of_row(r) == DEF_TYPE_SATELLITE) continue;
                if (mission_started_networked) {
                    // Only a unit of one of the four players counts.
                    const i32 owner = object_table[r].owner;
                    if (owner >= 1 && owner <= NET_MAX_PLAYERS) ++count[owner - 1];
                } else if (skirmish_active) {
                    ++count[p.side == SIDE_OWN ? 1 : 0];
                } else {
                    ++count[p.side == SIDE_OWN ? 0 : 1];
                }
            }
        }
}

// The station takes the named model; a missing one keeps the old and says so.
void take_model(i32 row, const char* name, i32 player) {
    // A negative player asks for the plain name lookup; otherwise the definition is looked up for
    // that player slot.
    const i32 def = player >= 0 ? def_find_by_name_for_player(name, player) : def_find_by_name(name);
    if (def <= 0) {
        std::fprintf(stderr, "supply station: no definition \"%s\"; it keeps its model\n", name);
        return;
    }
    object_table[row].def = def;
}

}  // namespace

// Recounts every fourth step and gives the station to the largest group. With nobody near, it
// turns neutral again, so holding it takes a continued presence.
i32 ai_state_supply_station(i32 row) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    ai_stop(row);
    ++o.state_counter;
    if (o.state_counter % SUPPLY_STATION_PERIOD != 0) return 1;
    i32 count[4] = {};
    tally_station(row, count);
    // The strict comparison gives a tie to the lower counter: counts of 2 and 2 in the first two
    // make winner 0.
    i32 winner = -1;
    for (i32 k = 0; k < 4; ++k)
        if (count[k] > 0 && (winner < 0 || count[k] > count[winner])) winner = k;
    if (winner < 0) {
        p.side = 0;
        o.army = 0;
        take_model(row, STATION_NEUTRAL, -1);
    } else if (mission_started_networked || net_state != NET_STATE_OFF) {
        // Winner is a slot from 0 while owners count from 1, hence the shift by one in both
        // directions.
        p.side = static_cast<u8>(winner == net_local_owner() - 1 ? SIDE_OWN : SIDE_OTHER);
        o.army = p.side;
        o.owner = winner + 1;
        const bool us = net_player_table[winner].side == 0;
        take_model(row, us ? STATION_US : STATION_ILA, winner);
    } else {
        if (skirmish_active) p.side = static_cast<u8>(winner == 0 ? SIDE_OTHER : SIDE_OWN);
        else p.side = static_cast<u8>(winner == 0 ? SIDE_OWN : SIDE_OTHER);
        o.army = p.side;
        // The model follows the local player's army: side 1 is ours.
        const bool us = (p.side == SIDE_OWN) == (player_side_flag == 0);
        take_model(row, us ? STATION_US : STATION_ILA, -1);
    }
    // Read after take_model, because the image links have to point into the definition the station
    // has now.
    const ResourceDef* d = def_of_row(row);
    if (d) {
        o.link = &d->link_image[0];
        o.link_2 = &d->link_image[1];
    }
    return 1;
}

i32 ai_side_supply(i32 row) {
    if (!obj_row_in_table(row)) return 0;
    const i32 side = placement_table[row].side;
    return side == 1 || side == 2 ? side_supply_table[side - 1] : 0;
}

i32 ai_cancel_and_refund(i32 row) {
    if (!obj_live_row(row)) return 0;
    ObjectRecord& o = object_table[row];
    if (o.shooter >= 0) {
        // The builder forgets the site.
        for (i32 r = 0; r < obj_used_rows(); ++r) {
            ObjectRecord& b = object_table[r];
            // Both fields must match before they are cleared, so builders tied to another site
            // keep their work.
            if (b.target_2 == o.shooter && b.group_key == o.id) b.target_2 = b.group_key = 0;
        }
    }
    // Added directly, without the cap that credit applies; the next credit to that side trims any
    // excess. It is read before obj_kill, while the row still holds the amount.
    side_supply_table[0] += o.weapon_p5;
    return obj_kill(row);
}

void ai_nearest_air_depot_point(i32 row, i32* x, i32* y) {
    const i32 depot = arrival_depot(row, ARMOR_AIR_DEPOT);
    if (depot < 0) return;
    *x = ai_rounded(placement_table[depot].x);
    *y = ai_rounded(placement_table[depot].y);
}

void ai_move_to_nearest_sea_depot(i32 row) {
    const i32 depot = arrival_depot(row, ARMOR_SEA_DEPOT);
    if (depot < 0) return;
    // The exact position is copied unrounded, and the position index is told afterwards so that it
    // files the row under its new place.
    placement_table[row].x = placement_table[depot].x;
    placement_table[row].y = placement_table[depot].y;
    obj_index_moved(row);
}
