/*
 * Gives planes their air parks and brings aircraft down to landing sites. A park's `parked` field
 * names the row standing on it, 0 when free, and the assigning, releasing and renumbering
 * functions keep that link true. ai_seek_landing_site runs the landing: it asks
 * ai_find_landing_site_near for a site, claims the pad, takes a park for a plane at a land base,
 * lays the approach points and switches the process to ai_state_land_at_base. Calls made in that
 * process skip the search and go on to the descent.
 */
#include "ai/air_parks.h"

#include <cmath>
#include <cstdlib>

#include "ai/behaviour_aircraft.h"
#include "ai/behaviour_mines.h"
#include "ai/behaviour_transport.h"
#include "ai/carrier_links.h"
#include "ai/ground_movement.h"
#include "ai/movement_internal.h"
#include "ai/object_bounds.h"
#include "ai/pad_claims.h"
#include "ai/process_tests.h"
#include "sim/position_index.h"
#include "map/mission_globals.h"
#include "map/terrain_classes.h"
#include "script/triggers.h"
#include "sim/armour_classes.h"
#include "sim/command_classes.h"
#include "sim/map_bounds.h"
#include "sim/motion.h"
#include "sim/objects.h"
#include "sim/queued_orders.h"
#include "sim/resource_defs.h"
#include "sim/rotation.h"
#include "sim/type_codes.h"

// Nonzero makes ai_find_landing_site_near try the aircraft's own carrier, or the one it is
// boarding, before other sites.
i32 landing_search_for_base = 0;

namespace {

// An air park: a marker of ARMOR class 16 standing below the ground.
bool is_air_park(i32 r) { return def_armor_of_row(r) == ARMOR_AIR_PARK && placement_table[r].altitude < 0; }

}  // namespace

void ai_release_air_park(i32 row) {
    // A free park holds 0, so row 0 would match the free ones.
    if (row <= 0) return;
    for (i32 r = static_object_count < 0 ? 0 : static_object_count, used = obj_used_rows(); r < used; ++r)
        if (object_table[r].parked == row && !obj_row_is_free(r) && is_air_park(r)) object_table[r].parked = 0;
}

// Follows the removal of a row, which moves the higher rows down by one: with 40 removed, a park
// holding 40 becomes free, one holding 41 now holds 40, and one holding 12 is left alone.
void ai_renumber_air_parks(i32 removed) {
    for (i32 r = 0; r < obj_used_rows(); ++r) {
        if (obj_row_is_free(r) || !is_air_park(r)) continue;
        RowRef& parked = object_table[r].parked;
        if (parked == removed) parked = 0;
        else if (parked > removed) --parked;
    }
}

// Returns a park's row or -1. A park that already holds this row within AIR_PARK_REACH wins at
// once, even over a nearer free one; parks held by other rows are passed over.
i32 ai_find_nearest_air_park(i32 row, i32 x, i32 y) {
    if (!obj_row_in_table(row)) return -1;
    const i32 side = placement_table[row].side;
    i32 best = -1;
    f32 best_d = 0.0f;
    for (i32 r = static_object_count < 0 ? 0 : static_object_count; r < obj_used_rows(); ++r) {
        if (obj_row_is_free(r) || !is_air_park(r)) continue;
        const PlacementRecord& p = placement_table[r];
        if (p.side != side && p.side != 0) continue;
        const f32 dx = p.x - static_cast<f32>(x), dy = p.y - static_cast<f32>(y);
        const f32 d = std::sqrt(dx * dx + dy * dy);
        const i32 parked = object_table[r].parked;
        if (parked == row && d < AIR_PARK_REACH) return r;
        // At equal distance the later park wins.
        if (parked <= 0 && d <= AIR_PARK_REACH && (best < 0 || d <= best_d)) {
            best = r;
            best_d = d;
        }
    }
    return best;
}

// Returns the row itself when it is no live plane at altitude 10 or less without a carrier;
// otherwise the park found, or -1. Such a plane is set on the ground even when there is no park
// for it.
i32 ai_assign_air_park(i32 row) {
    if (!obj_live_row(row) || def_of_row(row) == nullptr) return row;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    if (o.mode_byte != MODE_PLANE || p.altitude > 10 || o.carrier != 0) return row;
    p.altitude = 0;
    const i32 park = ai_find_nearest_air_park(row, ai_rounded(p.x), ai_rounded(p.y));
    // A park that already holds this plane leaves it where it stands. For a new one the old link
    // is released first; released afterwards, the new link would be cleared too.
    if (park >= 0 && object_table[park].parked <= 0) {
        ai_release_air_park(row);
        object_table[park].parked = row;
        p.x = placement_table[park].x;
        p.y = placement_table[park].y;
        obj_index_moved(row);
    }
    o.dest_x = o.home_x = ai_rounded(p.x);
    o.dest_y = o.home_y = ai_rounded(p.y);
    return park;
}

// Parks go out in row order: one taken by a lower row is no longer free for a higher one.
void ai_assign_all_air_parks() {
    // A row lodged ahead (carrying state 3 or more) heads a chain of rows; they
    // are dynamic rows too, so one pass meets them all.
    for (i32 r = static_object_count < 0 ? 0 : static_object_count; r < obj_used_rows(); ++r)
        if (!obj_row_is_free(r)) ai_assign_air_park(r);
}

namespace {

// A class not listed is refused, so a new terrain class takes no landings until it is added here.
bool landable_open_ground(i32 cls) {
    switch (cls) {
    case TERRAIN_PASSABLE:
    case TERRAIN_ROAD:
    case TERRAIN_HARD_DIRT:
    case TERRAIN_SOFT_DIRT:
    case TERRAIN_SOFT_SAND:
    case TERRAIN_HARD_SNOW:
    case TERRAIN_SOFT_SNOW: return true;
    default: return false;
    }
}

i32 frag_of(i32 row) {
    const ResourceDef* d = def_of_row(row);
    return d ? d->frag_flags : 0;
}

bool stands_still(i32 row) { return object_table[row].vel_x == 0.0f && object_table[row].vel_y == 0.0f; }

// The nearest site the test accepts among the dynamic objects in the grid
// cells within r of (x, y), by the Manhattan distance between their cells;
// only one nearer than `best` counts. -1 none.
template <class Accept>
i32 nearest_site(i32 x, i32 y, i32 r, i64 best, Accept&& accept) {
    i32 found = -1;
    const i64 cx = x / OBJ_GRID_CELL_SIZE, cy = y / OBJ_GRID_CELL_SIZE;
    // The corners are worked out in 64 bits, as x + r could overflow an i32 near the end of its
    // range.
    ai_walk_grid_square(static_cast<i64>(x) - r, static_cast<i64>(y) - r, static_cast<i64>(x) + r,
                        static_cast<i64>(y) + r, [&](i32 s) {
                            if (s < static_object_count || placement_table[s].kind != PLACE_KIND_OBJECT ||
                                object_table[s].def == DEF_NONE || !accept(s))
                                return false;
                            const PlacementRecord& sp = placement_table[s];
                            // Distance counts whole cells: a site two cells across and one up
                            // scores 3 * OBJ_GRID_CELL_SIZE. Sites in the same cell tie, and the
                            // strict comparison below keeps the first one met.
                            const i64 d = (std::llabs(static_cast<i64>(sp.x) / OBJ_GRID_CELL_SIZE - cx) +
                                           std::llabs(static_cast<i64>(sp.y) / OBJ_GRID_CELL_SIZE - cy)) *
                                          OBJ_GRID_CELL_SIZE;
                            if (d < best) {
                                best = d;
                                found = s;
                            }
                            return false;
                        });
    return found;
}

// The site's point at a model offset, turned by its attitude.
void site_offset(i32 site, f32 dx, f32 dy, f32 dz, i32* ox, i32* oy) {
    const PlacementRecord& sp = placement_table[site];
    // The offsets are by-value copies, so they can be turned in place. The turned dz is dropped,
    // but the dz passed in still shifts x and y when the site is rolled or pitched.
    r3d_transform_object_point(&dx, &dy, &dz, sp.roll, sp.heading, sp.pitch);
    *ox = static_cast<i32>(sp.x + dx);
    *oy = static_cast<i32>(sp.y + dy);
}

// The approach points of an aircraft heading for site s from altitude a.
void set_approach(i32 row, i32 s) {
    ObjectRecord& o = object_table[row];
    const PlacementRecord& sp = placement_table[s];
    const i32 a = placement_table[row].altitude;
    const i32 h = sp.heading;
    if (o.mode_byte == MODE_HELICOPTER) {
        site_offset(s, 60.0f, 10.0f, -30.0f, &o.carrier_goal_x, &o.carrier_goal_y);
        ai_point_along(sp.x, sp.y, h + 512, 50.0f, &o.base_x, &o.base_y);
        ai_point_along(sp.x, sp.y, h + 2048, 80.0f, &o.dest_x, &o.dest_y);
        o.state_step = -1;
        return;
    }
    // Must come before dest is overwritten below. For a plane just given an air park, dest is the
    // park's position, so base keeps the way to it.
    o.base_x = o.dest_x;
    o.base_y = o.dest_y;
    // The run-in grows with altitude: at 100, a sea site puts dest 300 out and avoid 200 out,
    // other sites 400 and 300.
    if (def_type_of_row(s) == DEF_TYPE_SEA) {
        site_offset(s, 60.0f, -10.0f, -30.0f, &o.carrier_goal_x, &o.carrier_goal_y);
        ai_point_along(sp.x, sp.y, h + 2048, 3.0f * a, &o.dest_x, &o.dest_y);
        ai_point_along(sp.x, sp.y, h + 2560, 2.0f * a, &o.avoid_x, &o.avoid_y);
    } else {
        site_offset(s, 80.0f, 0.0f, 0.0f, &o.carrier_goal_x, &o.carrier_goal_y);
        ai_point_along(sp.x, sp.y, h + 2048, 4.0f * a, &o.dest_x, &o.dest_y);
        ai_point_along(sp.x, sp.y, h + 2048, 3.0f * a, &o.avoid_x, &o.avoid_y);
    }
    o.state_step = -2;
}

// Step 3 of the search: the aircraft comes down one step toward its goal.
void descend(i32 row, i32 d) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    // Set anew on each step and let go by the step that ends the drop; a plane still turning onto
    // its heading or a helicopter still far off keeps it.
    o.state_flags |= STATEF_HOLD;
    if (o.mode_byte == MODE_PLANE) {
        if (obj_heading_error(row) > 32) return;
        // A plane at a standstill has no steps left: it comes down at once.
        const i32 steps = o.speed > 0.0f ? static_cast<i32>(static_cast<f32>(d) / o.speed) : 0;
        // The height is spread over the steps left: altitude 200, d 100 and speed 10 leave 10
        // steps, so this one drops 20. With fewer than 2 steps, or below altitude 11, all of it
        // goes at once.
        if (steps < 2 || p.altitude < 11) {
            o.vel_z = -static_cast<f32>(p.altitude);
            o.state_flags &= ~STATEF_HOLD;
        } else {
            o.vel_z = -static_cast<f32>(p.altitude / steps);
            // The integer division gives 0 when steps outnumber the altitude, as with 15 over 20;
            // the height then stays as it is for this step.
            if (o.vel_z == 0.0f) o.state_flags &= ~STATEF_HOLD;
        }
        p.altitude = static_cast<i16>(p.altitude + static_cast<i32>(o.vel_z));
        obj_relax_bank(row);
        ai_set_velocity_from_heading(row);
        return;
    }
    if (d > 6.0f * o.max_speed + 1.0f) {
        // Not down to it yet: it flies on toward the goal. Left with the
        // velocity of an older heading, a helicopter that had started to hold
        // its height here would drift off and never come back.
        ai_set_velocity_from_heading(row);
        return;
    }
    obj_relax_bank(row);
    // Speed falls with the distance: with max_speed 8, d from 16 to 49 gives 4, from 4 to 15 gives
    // 2, and below 4 gives d - 1, or 0 once d is no more than LANDING_OVER_GOAL.
    f32 v = 0.0f;
    if (d >= 2.0f * o.max_speed) {
        v = o.max_speed / 2.0f;
    } else if (d >= o.max_speed / 2.0f) {
        v = o.max_speed / 4.0f;
        obj_turn_step(row);
    } else if (d > LANDING_OVER_GOAL) {
        v = static_cast<f32>(d - 1);
    }
    o.speed = v;
    ai_set_velocity_from_heading(row);
    o.vel_z = 0.0f;
    // With no weather, altitude 23 goes to 13, 3 and then 0; the clamp keeps the last step from
    // going below zero.
    const i32 drop = mission_weather != 0 ? 5 : 10;
    p.altitude = static_cast<i16>(p.altitude > drop ? p.altitude - drop : 0);
    if (p.altitude == 0) o.state_flags &= ~STATEF_HOLD;
}

}  // namespace

void ai_point_along(f32 x, f32 y, i32 angle, f32 distance, i32* out_x, i32* out_y) {
    // The sine is subtracted, so angles turn from +x toward smaller y. Angle 0 and distance 50
    // from (100, 100) give (150, 100).
    const f64 a = obj_normalise_angle(angle) * ANGLE_TO_RADIANS;
    *out_x = static_cast<i32>(x + distance * std::cos(a));
    *out_y = static_cast<i32>(y - distance * std::sin(a));
}

// Returns a site's row, LANDING_SITE_NOT_NEEDED when the aircraft can go on without one, or
// LANDING_SITE_NONE. The general search runs around x and y for a plane, but around its own
// destination for a helicopter.
i32 ai_find_landing_site_near(i32 row, i32 x, i32 y, i32 r) {
    if (!obj_live_row(row)) return LANDING_SITE_NONE;
    const ObjectRecord& o = object_table[row];
    if (!(ai_is_taking_off_or_manoeuvring(row) || o.primary_command == CMD_TRANSPORT || !obj_has_queued_order(row)))
        return LANDING_SITE_NONE;
    // Leaves room for the corners of the search square: with r 1000 a corner is 2000 away by
    // Manhattan distance, within the limit of 3000.
    const i64 best = 3LL * r;
    const u8 side = placement_table[row].side;
    // A linked base in range settles the answer: if it is moving the result is none, and no other
    // site is tried. A base out of range, or no base, leaves it to the search below.
    if (landing_search_for_base) {
        const i32 base = obj_linked_row(o.carrier != 0 ? o.carrier : o.boarding_carrier);
        if (base >= 0 && std::llabs(static_cast<i64>(placement_table[base].x) - x) +
                                 std::llabs(static_cast<i64>(placement_table[base].y) - y) <= best)
            return stands_still(base) ? base : LANDING_SITE_NONE;
    }
    if (o.mode_byte == MODE_HELICOPTER) {
        i32 cls;
        {
            TerrainQueryScope plain(TERRAIN_QUERY_NORMAL);
            cls = (o.flags & OBJF_SUPPLY_CARRIER) ? TERRAIN_ROAD : map_terrain_class_at(o.dest_x, o.dest_y);
        }
        // Open ground needs no pad, but another object within 16 of the destination blocks it,
        // except for a supply carrier or a helicopter that is boarding a carrier.
        if (landable_open_ground(cls)) {
            const bool open = (o.flags & OBJF_SUPPLY_CARRIER) || o.boarding_carrier != 0 ||
                              ai_find_object_near_point(o.dest_x, o.dest_y, 16, row) == 0;
            return open ? LANDING_SITE_NOT_NEEDED : LANDING_SITE_NONE;
        }
        if (obj_point_outside_map(o.dest_x, o.dest_y, 0)) return LANDING_SITE_NOT_NEEDED;
        const i32 s = nearest_site(o.dest_x, o.dest_y, r, best, [&](i32 k) {
            return placement_table[k].side == side && (frag_of(k) & (DEF_FRAG_RUNWAY | DEF_FRAG_HELIPAD));
        });
        return s < 0 ? LANDING_SITE_NONE : s;
    }
    if (obj_point_outside_map(x, y, 0) && obj_second_point_outside_map(row, 0))
        return LANDING_SITE_NOT_NEEDED;
    const bool seaplane = def_armor_of_row(row) == ARMOR_SEAPLANE;
    const i32 s = nearest_site(x, y, r, best, [&](i32 k) {
        const PlacementRecord& kp = placement_table[k];
        // A site of side 0 counts as ours while its army is our side. A seaplane also needs the
        // site to lie below altitude 0.
        const bool ours = kp.side == side || (kp.side == 0 && object_table[k].army == side);
        return ours && (frag_of(k) & DEF_FRAG_RUNWAY) && (!seaplane || kp.altitude < 0);
    });
    // When the nearest site is moving the answer is none; the next nearest is not tried.
    return s >= 0 && stands_still(s) ? s : LANDING_SITE_NONE;
}

// Returns 0 when the pad claim is refused and 1 in every other case, circling included.
i32 ai_seek_landing_site(i32 row, i32 d) {
    if (!obj_live_row(row)) return 1;
    ObjectRecord& o = object_table[row];
    if (def_armor_of_row(row) == ARMOR_SATELLITE || def_type_of_row(row) == DEF_TYPE_SATELLITE) return 1;
    const ObjectProcess pr = o.process;
    if (!obj_dest_outside_map(row, 0) && pr != ai_state_land_at_base && pr != ai_state_travel_to_pickup &&
        pr != ai_state_engineer_build && (o.carry_state == 0 || o.carry_state == CARRY_NOT_LISTED)) {
        const i32 s = ai_find_landing_site_near(row, static_cast<i32>(placement_table[row].x),
                                                static_cast<i32>(placement_table[row].y), LANDING_SEARCH_RADIUS);
        if (s == LANDING_SITE_NONE) {
            // A turn already under way is kept.
            if (o.turn_delta == 0) o.turn_delta = TURN_DELTA_CIRCLING;
            return 1;
        }
        if (s > LANDING_SITE_NOT_NEEDED) {
            if (!ai_claim_pad(row, s)) {
                o.turn_delta = TURN_DELTA_CIRCLING;
                return 0;
            }
            if (o.mode_byte == MODE_PLANE && !(o.flags & OBJF_SUPPLY_CARRIER) && o.carry_state != CARRY_NOT_LISTED &&
                def_type_of_row(s) == DEF_TYPE_LANDBASE) {
                const i32 park = ai_find_nearest_air_park(row, static_cast<i32>(placement_table[s].x),
                                                          static_cast<i32>(placement_table[s].y));
                // Without a park the plane circles, unless the site boards at once or the
                // destination fails the map test with 10; then it goes on without one.
                if (park < 0) {
                    if (!obj_dest_outside_map(row, 10) && !(frag_of(s) & DEF_FRAG_BOARDS_AT_ONCE)) {
                        o.turn_delta = TURN_DELTA_CIRCLING;
                        return 1;
                    }
                } else {
                    // The old park goes first, so the plane holds one at a time. Dest has to be
                    // set before set_approach, which copies it to base.
                    ai_release_air_park(row);
                    object_table[park].parked = row;
                    o.dest_x = o.home_x = static_cast<i32>(placement_table[park].x);
                    o.dest_y = o.home_y = static_cast<i32>(placement_table[park].y);
                }
            }
            const ObjectRecord& so = object_table[s];
            // More than 6 aboard turns an aircraft away, unless it is already boarding this site.
            // Links hold the row plus one, which leaves 0 for none.
            if (so.passenger_count > 6 && o.boarding_carrier != s + 1) {
                o.turn_delta = TURN_DELTA_CIRCLING;
                return 1;
            }
            o.process = ai_state_land_at_base;
            o.pad = s + 1;
            set_approach(row, s);
            o.state_counter = -1;
            ai_leave_carrier(row);
            const i32 frag = frag_of(s);
            if ((frag & DEF_FRAG_BOARDS_AT_ONCE) || (o.mode_byte == MODE_HELICOPTER && (frag & DEF_FRAG_HELIPAD))) {
                ai_board_carrier(row, s);
                o.carrier = 0;  // it does not stand on the site yet
                // Replaces the plane's points from set_approach: base is now the site itself, not
                // the park or old destination, and the run-in is the same at sea and on land.
                if (o.mode_byte == MODE_PLANE) {
                    const PlacementRecord& sp = placement_table[s];
                    const i32 a = placement_table[row].altitude;
                    o.base_x = static_cast<i32>(sp.x);
                    o.base_y = static_cast<i32>(sp.y);
                    ai_point_along(sp.x, sp.y, sp.heading + 1950, 130.0f, &o.carrier_goal_x, &o.carrier_goal_y);
                    ai_point_along(sp.x, sp.y, sp.heading + 2048, 3.0f * a, &o.avoid_x, &o.avoid_y);
                    ai_point_along(sp.x, sp.y, sp.heading + 2048, 4.0f * a, &o.dest_x, &o.dest_y);
                }
            }
        }
    }
    // Reached with a site taken, with none needed or with the search skipped: circling ends here.
    o.turn_delta = 0;
    if (o.state_flags & (STATEF_CIRCLE | STATEF_RECON)) return 1;
    descend(row, d);
    return 1;
}
