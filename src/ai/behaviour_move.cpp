#include "ai/behaviour_move.h"

#include <cmath>
#include <cstddef>
#include <initializer_list>

#include "ai/auto_engage.h"
#include "ai/behaviour_patrol.h"
#include "ai/behaviour_wait.h"
#include "ai/ground_movement.h"
#include "ai/launchers.h"
#include "ai/manoeuvres.h"
#include "ai/movement_internal.h"
#include "ai/object_bounds.h"
#include "ai/orders.h"
#include "ai/process_tests.h"
#include "ai/sight.h"
#include "ai/terrain_probes.h"
#include "ai/unit_state.h"
#include "ai/weapon_reach.h"
#include "map/passability.h"
#include "media/sound_fx.h"
#include "map/path_requests.h"
#include "map/terrain_classes.h"
#include "net/net_state.h"
#include "ai/air_parks.h"
#include "ai/behaviour_aircraft.h"
#include "ai/behaviour_mines.h"
#include "ai/behaviour_transport.h"
#include "ui/formations.h"
#include "ui/package_table.h"
#include "ui/packages.h"
#include "sim/armour_classes.h"
#include "sim/command_lists.h"
#include "sim/map_bounds.h"
#include "sim/motion.h"
#include "sim/position_index.h"
#include "sim/queued_orders.h"
#include "sim/resource_defs.h"
#include "sim/rotation.h"
#include "sim/sim_step.h"
#include "sim/type_codes.h"
#include "sim/unit_voice.h"
#include "sim/weapons.h"

namespace {

// The go-to state reads the first flag bits its own way: the unit was told
// to build, drop or pick up there, or it goes to the followed object (its
// target).
constexpr u32 GOTO_TOLD = STATEF_CIRCLE;
constexpr u32 GOTO_FOLLOWED = STATEF_RECON;

bool on_ground(const PlacementRecord& p) { return p.altitude <= 1; }

// The arrival shared by the move handlers: settle on the ground and wait in
// the state that fits the unit's kind of movement. A package's leader that
// has come down to the ground calls its members up to their places round it.
void arrive_and_settle(i32 row) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    o.state_flags &= ~STATEF_HOLD;
    o.state_counter = 0;
    if (p.altitude <= 0) {
        o.move_flags = 1;
        p.altitude = 0;
    }
    o.vel_z = 0.0f;
    ai_arrive(row);
    p.initial_state = o.mode_byte;
    if (group_role(o) == PACKAGE_ROLE_PRIMARY && on_ground(p)) hud_formation_position(row);
    ai_stop(row);
}

// Velocity along the heading; a ground unit not yet facing its goal uses
// the same formula from its heading alone.
void drive_on(i32 row) {
    ai_set_velocity_from_heading(row);
    if (on_ground(placement_table[row])) object_table[row].vel_z = 0.0f;
}

i32 weapon_reach(const ObjectRecord& o) { return o.weapon_p4; }

}  // namespace

void ai_aim_heading_at(i32 row, f64 x, f64 y) {
    const PlacementRecord& p = placement_table[row];
    const f32 dx = static_cast<f32>(x - p.x);
    const f32 dy = static_cast<f32>(y - p.y);
    if (dx != 0.0f || dy != 0.0f) obj_turn_toward_vector(row, dx, dy);
}

void ai_arrive(i32 row) {
    ObjectRecord& o = object_table[row];
    o.state_counter = 0;
    o.process = wpn_run_next_order;
    if (placement_table[row].altitude <= 1) o.move_flags = 1;
}

// --- Homes and destinations ---------------------------------------------------------

void ai_reset_destination_to_home(i32 row) {
    if (!obj_row_in_table(row)) return;
    ObjectRecord& o = object_table[row];
    o.aim_x = o.dest_x = o.home_x;
    o.aim_y = o.dest_y = o.home_y;
}

i32 ai_state_set_old_base(i32 row) {
    if (!obj_row_in_table(row)) return 1;
    ai_reset_destination_to_home(row);
    object_table[row].state_counter = 0;
    object_table[row].process = wpn_run_next_order;
    return 1;
}

i32 ai_state_to_base_2(i32 row) {
    if (!obj_row_in_table(row)) return 1;
    ObjectRecord& o = object_table[row];
    ai_restore_saved_destination(row);
    if (ai_take_path_allowance(row) && path_start_move(row, o.dest_x, o.dest_y)) return 1;
    o.target = -1;
    return ai_move_to_point_step(row);
}

// --- The move step -----------------------------------------------------------------

namespace {

// An aircraft with nowhere to land circles where it is, unless its package
// decides: a member of a package of three or more follows its leader, and a
// leader waits while one of its members is still taking off or landing.
bool patrols_alone(i32 row) {
    const ObjectRecord& o = object_table[row];
    const i32 leader = group_id(o) != 0 ? hud_group_leader_of(row) : 0;
    if (leader <= 0) return true;
    i32 members = 0;
    bool busy = false;
    for (i32 r = leader, n = 0; r > 0 && n < GROUP_CHAIN_LIMIT && obj_row_in_table(r); r = group_next_row(object_table[r]), ++n) {
        ++members;
        if (r != leader && ai_is_aircraft_in_transition(r)) busy = true;
        if (group_next_row(object_table[r]) == leader) break;
    }
    if (members > 2 && leader != row) return false;
    return !(leader == row && busy);
}

}  // namespace

i32 ai_move_to_point_step(i32 row) {
    if (!obj_row_in_table(row)) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    ai_restore_saved_destination(row);
    ai_aim_heading_at(row, o.dest_x, o.dest_y);
    ai_turn_turret(row, 0);
    if (ai_is_aircraft(o) && !(o.state_flags & STATEF_HOLD)) ai_smooth_altitude(row);
    const i32 d = ai_distance_to(row, o.dest_x, o.dest_y);
    o.goal_distance = static_cast<f32>(d);

    // Ground and sea units stop short of an occupied goal.
    if (!ai_is_aircraft(o)) {
        const bool jammed = o.blocked_steps != 0 && d <= 2.0f * o.size;
        const bool occupied = d < 128 && p.altitude <= 0 && o.process != ai_state_move_from_parent &&
                              ai_find_object_near_point(o.dest_x, o.dest_y, static_cast<i32>(2.0f * o.size), row) != 0;
        if (jammed || occupied) {
            arrive_and_settle(row);
            return 1;
        }
    }

    if (p.altitude <= 0 &&
        ((d <= 2.0f * o.speed && o.speed > 2.0f) || d <= 4 || ai_step_toward_destination(row) || o.max_speed <= 0.01f)) {
        p.altitude = 0;
        o.state_flags &= ~STATEF_HOLD;
        o.state_counter = 0;
        o.move_flags = 1;
        if (o.move_mode == MOVE_MODE_NAVAL && o.primary_command == CMD_TRANSPORT) {
            const PlacementRecord& q = placement_table[row];
            const f64 a = o.build_row * ANGLE_TO_RADIANS;
            const i32 ax = static_cast<i32>(q.x + 32.0 * std::cos(a));
            const i32 ay = static_cast<i32>(q.y - 32.0 * std::sin(a));
            if (ai_probe_terrain_ahead(row, o.build_row, ax, ay) != TERRAIN_OCEAN) {
                ai_stop(row);
                p.target_heading = o.build_row;
                if (o.drawn_heading != p.target_heading) {
                    obj_turn_step(row);
                    return 1;
                }
            }
        }
        o.vel_z = 0.0f;
        arrive_and_settle(row);
        return 1;
    }

    obj_turn_step(row);
    if (d < 128) ai_brake_on_approach(row, static_cast<f32>(d));
    if (d < 64 && d >= 2.0f * o.speed && p.altitude < 2) {
        obj_turn_step(row);
        p.heading = static_cast<i16>(p.target_heading);
    }
    o.state_counter = 0;

    const bool far = d > p.altitude / 10.0f * o.speed;
    if (p.altitude <= 0 || (far && !(o.state_flags & STATEF_HOLD))) {
        o.state_flags &= ~STATEF_HOLD;
        const ResourceDef* def = def_of_row(row);
        if (o.move_mode == MOVE_MODE_NAVAL && p.altitude <= 0 && def && o.terrain >= 0 && o.terrain < 16 &&
            def->terrain_speed[o.terrain] <= 0.5f && !(o.terrain >= TERRAIN_OCEAN && o.terrain <= TERRAIN_STREAM) &&
            !path_line_blocked(p.x, p.y, static_cast<f32>(o.dest_x), static_cast<f32>(o.dest_y))) {
            o.dest_x = static_cast<i32>(p.x);
            o.dest_y = static_cast<i32>(p.y);
        }
        drive_on(row);
        if (d <= o.speed && o.mode_byte != MODE_PLANE) {
            p.x = static_cast<f32>(o.dest_x);
            p.y = static_cast<f32>(o.dest_y);
            obj_index_moved(row);
            ai_stop(row);
        }
        ai_manoeuvre_and_engage(row);
        return 1;
    }

    // An aircraft near its goal.
    if (o.turn_delta == 0 && !obj_has_queued_order(row)) ai_seek_landing_site(row, d);
    ai_set_velocity_from_heading(row);
    o.vel_z = 0.0f;
    if (d <= o.speed && o.mode_byte != MODE_PLANE) ai_stop(row);
    if (obj_has_queued_order(row) && (d <= o.speed || d <= 48)) {
        o.state_flags &= ~STATEF_HOLD;
        o.state_counter = 0;
        o.order_position = 0;
        return 1;
    }
    if (!(o.state_flags & STATEF_HOLD)) {
        if (o.turn_delta == 0) {
            if (o.carry_state == CARRY_AWAITING_ORDER || o.carry_state == CARRY_NOT_LISTED) {
                o.state_flags &= ~STATEF_HOLD;
                o.order_position = 1;
            } else if (d <= 2.0f * o.speed && obj_has_queued_order(row)) {
                o.order_position = 0;
            }
        } else if (o.turn_delta >= 1 && o.turn_delta <= 4 && p.altitude > 1 && o.carry_state != CARRY_AWAITING_ORDER &&
                   o.carry_state != CARRY_NOT_LISTED && !obj_has_queued_order(row) &&
                   !ai_find_landing_site_near(row, o.dest_x, o.dest_y, 640) && patrols_alone(row)) {
            // A patrol's x names a drawn path; 0 circles where the unit is.
            ai_give_order_checked(row, 0, 0, 0, ORDER_PATROL);
        }
    }
    return 1;
}

// --- Go to a point ------------------------------------------------------------------

namespace {

// A staging escort looks for somewhere to land once its leader has stood
// this many steps.
constexpr i32 STAGE_LANDING_AFTER = 32;

// Step 5.3 of the plain move, shared with the staging move. A staging unit
// keeps its count of the steps its leader has stood, which decides when it
// looks for a landing site, and runs the engagement checks in the air too.
i32 go_on_toward_aim(i32 row, i32 d, bool staging = false) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    obj_turn_step(row);
    if (!staging) o.state_counter = 0;
    const bool far = d > p.altitude / 10.0f * o.speed;
    if (p.altitude <= 0 || far || (o.state_flags & GOTO_TOLD)) {
        if (ai_is_aircraft(o)) ai_smooth_altitude(row);
        o.state_flags &= ~STATEF_HOLD;
        drive_on(row);
        o.vel_z = 0.0f;
        if (!(o.state_flags & (STATEF_HOLD | STATEF_COUPLED))) ai_manoeuvre_and_engage(row);
        return 1;
    }
    // Still circling from an earlier search it looks again, as a site may
    // have come free. With an order waiting it looks for none: the search
    // finds none for it, and each miss would set it circling anew short of
    // its point, so that it might never reach it.
    if (!obj_has_queued_order(row) && (!staging || o.state_counter >= STAGE_LANDING_AFTER))
        ai_seek_landing_site(row, d);
    ai_set_velocity_from_heading(row);
    if (d <= o.speed && o.mode_byte != MODE_PLANE) ai_stop(row);
    if (staging) ai_manoeuvre_and_engage(row);
    return 1;
}

bool has_weapon(const ObjectRecord& o) { return o.weapon_def >= 0; }

}  // namespace

i32 ai_state_go_to_location(i32 row) {
    if (!obj_row_in_table(row)) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    const bool told = (o.state_flags & GOTO_TOLD) != 0;
    const ResourceDef* weapon = has_weapon(o) ? def_at(o.weapon_def) : nullptr;
    const bool barrier_weapon = weapon && (weapon->type == DEF_TYPE_BARRIER || weapon->type == DEF_TYPE_MORALE ||
                                           weapon->armor_class == ARMOR_BARRIER_LAYER);
    bool then_path = false;
    if (o.primary_command == CMD_BUILDER && told) {
        if (has_weapon(o)) {
            o.process = ai_state_engineer_build;
            return 1;
        }
    } else if (o.primary_command == CMD_DROP && told && weapon && !barrier_weapon) {
        o.process = ai_state_attack_ground_point;
        then_path = true;
    } else if (o.primary_command == CMD_TRANSPORT && told && o.passenger_count > 0) {
        const i32 first = ai_checked_row(o.passengers[0]);
        if (first > 0) {
            OrderScope keep(ORDER_FLAG_KEEP_QUEUE);
            ai_give_order_unqueued(first, o.aim_x, o.aim_y, 0, ORDER_MOVE);
        }
        return 1;
    } else if (barrier_weapon && (o.state_flags & (GOTO_TOLD | GOTO_FOLLOWED))) {
        o.state_step = 0;
        o.process = ai_state_lay_barriers;
        then_path = true;
    }
    if (then_path) {
        if (ai_take_path_allowance(row)) path_start_move(row, o.aim_x, o.aim_y);
        return 1;
    }

    const bool to_followed = (o.state_flags & GOTO_FOLLOWED) != 0;
    const i32 followed = ai_checked_row(o.target);
    if (to_followed && followed > 0) {
        o.aim_x = static_cast<i32>(placement_table[followed].x);
        o.aim_y = static_cast<i32>(placement_table[followed].y);
    }
    if (!obj_point_outside_map(o.aim_x, o.aim_y, -32) && ai_take_path_allowance(row) &&
        path_start_move(row, o.aim_x, o.aim_y))
        return 1;
    ai_turn_turret(row, 0);
    ai_aim_heading_at(row, o.aim_x, o.aim_y);
    i32 d = ai_distance_to(row, o.aim_x, o.aim_y);
    ai_brake_on_approach(row, static_cast<f32>(d));

    if (to_followed && followed > 0) {
        bool reached = d < 33;
        if (!reached && d < object_table[followed].size) {
            TerrainQueryScope objects(TERRAIN_QUERY_NORMAL);
            map_terrain_class_at(static_cast<i32>(p.x), static_cast<i32>(p.y));
            reached = terrain_hit_flag && terrain_hit_row == followed;
        }
        if (reached) {
            ai_spot_enemies(row);
            if (d < 33) o.stun = 0;
            if (!obj_has_queued_order(row)) {
                ai_reset_destination_to_home(row);
                o.state_counter = 0;
                obj_remove_from_command_lists(row);
                if (net_state == NET_STATE_OFF || p.side == SIDE_OWN) {
                    if (p.altitude <= 1) ai_stop(row);
                    p.x = static_cast<f32>(o.drawn_x);
                    p.y = static_cast<f32>(o.drawn_y);
                    obj_index_moved(row);
                    ai_give_order_if_own(row, o.dest_x, o.dest_y, 0, ORDER_RETURN_TO_BASE);
                }
                return 1;
            }
            d = 0;
        }
    }

    if (d < 2.0f * o.size && p.altitude <= 0 && !to_followed && ai_find_object_near_point(o.aim_x, o.aim_y, 64, row)) {
        o.state_counter = 0;
        o.process = wpn_run_next_order;
        o.move_flags = 1;
        ai_stop(row);
        return 1;
    }
    if (d <= o.speed || (o.blocker != 0 && ((d < 97 && !to_followed) || ai_step_toward_destination(row)))) {
        if (!(o.state_flags & STATEF_HOLD)) {
            o.state_counter = 0;
            o.process = wpn_run_next_order;
            if (p.altitude < 2) o.move_flags = 1;
        }
    }
    return go_on_toward_aim(row, d);
}

i32 ai_state_stage_to_location(i32 row) {
    if (!obj_row_in_table(row)) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    ai_turn_turret(row, 0);
    const i32 package_leader = group_id(o) != 0 ? hud_group_leader_of(row) : 0;
    const i32 leader = o.protect_target > 0 ? ai_checked_row(o.protect_target) : -1;
    if (package_leader > 0 && group_role(o) != PACKAGE_ROLE_PRIMARY) {
        // A package member keeps its place on the fan behind its leader; a
        // protector fights for it on the way.
        ++o.state_data_1;
        if (group_role(o) == PACKAGE_ROLE_PROTECTOR) {
            o.protect_target = package_leader;
            if (o.state_data_1 >= 40) {
                const i32 t = ai_find_target_in_range(row);
                if (t > 0) return ai_defend_against(row, t);
            }
        }
        hud_leader_anchor_position(row);
        if (ai_take_path_allowance(row) && path_start_move(row, o.aim_x, o.aim_y)) return 1;
    } else if (leader > 0) {
        o.aim_x = static_cast<i32>(placement_table[leader].x);
        o.aim_y = static_cast<i32>(placement_table[leader].y);
        const ObjectRecord& l = object_table[leader];
        if (l.vel_x != 0.0f || l.vel_y != 0.0f) o.state_counter = 0;
        else ++o.state_counter;
        if (ai_take_path_allowance(row) && path_start_move(row, o.aim_x, o.aim_y)) return 1;
    }
    ai_aim_heading_at(row, o.aim_x, o.aim_y);
    const i32 d = ai_distance_to(row, o.aim_x, o.aim_y);
    if (d <= o.stage_distance || ai_step_toward_destination(row)) {
        ai_arrive(row);
        o.state_flags &= ~STATEF_HOLD;
        if (o.mode_byte != MODE_PLANE) {
            ai_stop(row);
            if (p.altitude <= 1 && o.mode_byte != MODE_HELICOPTER) p.altitude = 0;
        }
        return 1;
    }
    return go_on_toward_aim(row, d, true);
}

// --- Home to base -------------------------------------------------------------------

i32 ai_state_to_base(i32 row) {
    if (!obj_row_in_table(row)) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    o.target = -1;
    o.state_flags &= ~(STATEF_CIRCLE | STATEF_RECON);
    if (obj_has_queued_order(row)) {
        o.order_position = 0;
        o.order_list[0] = 0;
    }
    const i32 carrier = obj_linked_row(o.boarding_carrier);
    if (carrier >= 0) {
        o.aim_x = o.dest_x = static_cast<i32>(placement_table[carrier].x);
        o.aim_y = o.dest_y = static_cast<i32>(placement_table[carrier].y);
        ai_assign_hq_engineers(row);
        if (ai_take_path_allowance(row) && path_start_move(row, o.dest_x, o.dest_y)) return 1;
    } else {
        if (ai_take_path_allowance(row) && path_start_move(row, o.dest_x, o.dest_y)) return 1;
        ai_restore_saved_destination(row);
    }
    ai_aim_heading_at(row, o.aim_x, o.aim_y);
    ai_turn_turret(row, 0);
    const i32 d = ai_distance_to(row, o.aim_x, o.aim_y);

    const bool crowded = !ai_is_aircraft(o) && d < 128 && p.altitude <= 0 &&
                         ai_find_object_near_point(o.dest_x, o.dest_y, 64, row) != 0;
    const bool by_carrier = carrier >= 0 && o.blocker == carrier + 1;
    const bool close = p.altitude < 1 && (d <= 40 || (carrier < 0 && ai_step_toward_destination(row)) || by_carrier);
    if (crowded || close) {
        o.state_counter = 0;
        o.process = ai_state_handler_of(o.mode_byte);
        o.order_position = 0;
        p.initial_state = o.mode_byte;
        o.state_flags &= ~STATEF_HOLD;
        o.move_flags = 1;
        p.altitude = 0;
        if (carrier >= 0) o.carrier = o.boarding_carrier;
        if (group_role(o) == PACKAGE_ROLE_PRIMARY) {
            // Home again: the package breaks up and its members go back to
            // their own homes.
            hud_formation_position_alt(row);
            hud_disband_group(row);
        }
        if (crowded) {
            ai_stop(row);
            return 1;
        }
        if (o.carrier != 0) return 1;
    }
    obj_turn_step(row);
    o.state_counter = 0;
    // Near the goal: within ten steps at its pace, or right over it, where a
    // helicopter coming down has no pace left and must still come down.
    if (ai_is_aircraft(o) && p.altitude > 0 && (d < 10 * o.speed || d <= LANDING_OVER_GOAL)) {
        if (o.turn_delta == 0 && !obj_has_queued_order(row)) {
            LandingSearchForBaseScope home;
            ai_seek_landing_site(row, d);
        }
        ai_set_velocity_from_heading(row);
        return 1;
    }
    if (p.altitude <= 0 && o.blocker == 0) p.heading = static_cast<i16>(p.target_heading);
    drive_on(row);
    ai_manoeuvre_and_engage(row);
    return 1;
}

// --- Pursuit -------------------------------------------------------------------------

namespace {

bool target_gone(i32 t) {
    return t <= 0 || !obj_live_row(t) || object_table[t].def < 0 || placement_table[t].side == SIDE_NEUTRAL;
}

bool flies(i32 t, i32 aim_altitude) {
    const u8 m = object_table[t].mode_byte;
    return aim_altitude >= 10 || m == MODE_PLANE || m == MODE_HELICOPTER;
}

bool heading_home_or_away(i32 t) {
    const ObjectRecord& o = object_table[t];
    const ObjectProcess pr = o.process == path_follow_handler ? o.saved_process : o.process;
    return pr == ai_state_to_base || pr == ai_state_run_away;
}

// F2, F3 or F4 held now, on this machine. Not the latch of the last step:
// the manoeuvre itself starts only on the first step a key is down, when the
// latch is still clear.
bool manoeuvre_keys_held() { return obj_manoeuvre_keys_now() != 0; }

}  // namespace

i32 ai_follow_target_step(i32 row) {
    if (!obj_row_in_table(row)) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    const bool mine = net_state == NET_STATE_OFF || p.side == SIDE_OWN;
    if (o.selection > 0 && p.altitude > 0 && (o.mode_byte == MODE_PLANE || def_armor_of_row(row) == ARMOR_FLAT_HULL) &&
        o.max_speed > 0.0f && mine && manoeuvre_keys_held() && ai_try_air_manoeuvre(row))
        return 1;
    if (ai_is_aircraft(o)) ai_smooth_altitude(row);
    if (p.altitude < 1) o.engage_row = 110;
    const i32 t = ai_checked_row(o.target);
    if (t < 0 || target_gone(t)) {
        o.target = -1;
        o.state_data_1 = 0;
        return 1;
    }
    const PlacementRecord& tp = placement_table[t];
    o.aim_x = static_cast<i32>(tp.x);
    o.aim_y = static_cast<i32>(tp.y);
    o.aim_altitude = tp.altitude;
    o.turn_delta = 0;
    i32 h = obj_turn_toward_vector(row, tp.x - p.x, tp.y - p.y);
    const ResourceDef* d = def_of_row(row);
    const bool turret_link = d && d->rotate_link == ROTATE_LINK_TURRET;
    if (p.altitude < 2 && o.move_mode != MOVE_MODE_NAVAL && o.vel_x == 0.0f && o.vel_y == 0.0f &&
        o.max_speed <= 1.0f && !turret_link) {
        p.heading = static_cast<i16>(p.target_heading);
        h = 0;
    }
    ai_select_weapon_for_target(row);
    const i32 dist = ai_distance_to(row, tp.x, tp.y);
    const i32 reach = weapon_reach(o);
    const bool turret_fire = (o.weapon_flags & WEAPON_TURRET_FIRE) != 0;
    bool may_fire;
    if (p.altitude < 2) {
        may_fire = dist <= reach && (h <= 16 || turret_fire);
    } else if (reach > 63 && dist < 9 && tp.altitude < 1) {
        may_fire = false;
        o.state_data_1 = -20;
    } else {
        may_fire = dist <= reach && (h <= 16 || turret_fire || dist <= 16);
    }
    const i32 turning = ai_turn_turret(row, 1) | ai_turn_turret(row, 1);
    if (!turning && may_fire) {
        o.state_counter = 0;
        if (p.altitude < 2) {
            ai_stop(row);
            o.state_data_1 = 0;
        } else {
            ai_set_velocity_from_heading(row);
            o.state_data_1 = -60;
        }
        const ObjectProcess pr = o.process;
        if (net_state == NET_STATE_OFF && def_armor_of_row(row) != ARMOR_CARRIER && pr != ai_state_go_to_location &&
            pr != path_follow_handler && pr != ai_auto_engage && !(o.state_flags & STATEF_CIRCLE)) {
            o.saved_process = pr;
            o.process = wpn_state_fire_once;
        } else {
            // A shot at a large missile is the host's to tell: the others
            // would not see the same interception.
            const i32 t = ai_checked_row(o.target);
            if (net_state == NET_STATE_HOST && t > 0 && object_table[t].id != 0 &&
                def_type_of_row(t) == DEF_TYPE_LARGEMISSILE)
                net_send_aimed_fire(row);
            wpn_fire(row);
        }
        if (p.altitude <= 0) ai_stop(row);
        return 1;
    }
    obj_turn_step(row);
    const bool ground = p.altitude < 2 || def_is_land_with_slot2_flag(row);
    if (dist <= reach && p.altitude < 2) {
        ai_stop(row);
        return 1;
    }
    if (ground && flies(t, o.aim_altitude)) {
        ai_stop(row);
        const bool keep = def_is_land_with_slot2_flag(row) ? (tp.altitude >= 10 || dist <= 1.2f * reach)
                                                           : dist <= 3 * reach;
        if (!keep) {
            o.engage_row = 0;
            o.target = -1;
        }
        return 1;
    }
    if (ground && tp.altitude < 1 && heading_home_or_away(t)) {
        o.target = -1;
        return 1;
    }
    ai_set_velocity_from_heading(row);
    return 1;
}

namespace {

// The order list takes over from the pursuit.
void fire_from_here(i32 row) {
    object_table[row].state_counter = 0;
    object_table[row].process = wpn_run_next_order;
    if (placement_table[row].altitude <= 1) ai_stop(row);
}

void start_order_list(i32 row) {
    object_table[row].process = wpn_run_next_order;
    wpn_run_next_order(row);
}

void move_away(i32 row, i32 steps) {
    ObjectRecord& o = object_table[row];
    if (o.process != ai_state_run_away && o.process != ai_state_move_away && o.process != path_follow_handler)
        o.saved_process = o.process;
    o.process = ai_state_move_away;
    o.state_step = steps;
}

void break_away(i32 row, i32 counter) {
    ObjectRecord& o = object_table[row];
    o.saved_process = wpn_run_next_order;
    o.state_counter = counter;
    o.state_step = 1365;
    ai_choose_break_turn(row);
}

// The target is in reach. In single play a flier too close for its weapon
// loops or breaks away to come round again, and a ground unit backs off
// from a target inside the short end of its reach; in network games a
// roll-and-fire vehicle keeps rolling at a ground target.
void in_reach(i32 row, i32 t, i32 d, i32 reach) {
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    if (net_state != NET_STATE_OFF) {
        if (def_armor_of_row(row) == ARMOR_ROLL_AND_FIRE && placement_table[t].altitude < 1) {
            wpn_run_next_order(row);
            o.process = ai_state_roll_and_fire;
            o.saved_process = nullptr;
            o.state_counter = o.state_step = 0;
            return;
        }
        fire_from_here(row);
        return;
    }
    const f32 df = static_cast<f32>(d), rf = static_cast<f32>(reach);
    const f32 too_close = o.mode_byte == MODE_HELICOPTER ? rf / 6.0f : rf / 5.0f;
    if (p.altitude > 10 && o.speed > 0.0f && reach > 50 && df < too_close) {
        start_order_list(row);
        if (o.mode_byte == MODE_PLANE && def_armor_of_row(row) != ARMOR_SEAPLANE && o.aim_altitude < 11) {
            o.process = ai_state_loop_and_follow;
            o.saved_process = wpn_run_next_order;
            o.state_counter = 0;
        } else if (o.mode_byte == MODE_HELICOPTER) {
            break_away(row, -1);
        } else if (o.aim_altitude >= 10) {
            break_away(row, 0);
        }
        return;
    }
    const ResourceDef* w = o.weapon_def >= 1 ? def_at(o.weapon_def) : nullptr;
    const bool missile = w && w->type == DEF_TYPE_LARGEMISSILE;
    const bool may_back_off = p.altitude <= 10 && reach < 2000 && !(o.flags & OBJF_SUBMERGED) && !missile && o.speed > 0.0f;
    if (may_back_off && ai_ground_weapon_class(row) != 0 && df < rf / 6.0f) {
        move_away(row, reach / 5);
        return;
    }
    const bool rifle = w && w->armor_class == ARMOR_INFANTRY;
    if (may_back_off && o.aim_altitude <= 10 && !rifle && df < rf / 8.0f) {
        move_away(row, reach / 7);
        return;
    }
    fire_from_here(row);
}

}  // namespace

i32 ai_state_move_to_target(i32 row) {
    if (!obj_row_in_table(row)) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    if (ai_is_aircraft(o)) ai_smooth_altitude(row);
    if (ai_return_unit_to_home(row)) o.target = -1;
    if (p.side == SIDE_NEUTRAL) {
        o.target = -1;
        if (p.altitude <= 1) ai_stop(row);
        return 1;
    }
    i32 t = ai_checked_row(o.target);
    if (t < 0 || target_gone(t)) {
        o.target = -1;
        if (ai_find_target_group_enemy(row) > 0) {
            if (p.altitude <= 1) ai_stop(row);
            return 1;
        }
        if (obj_has_queued_order(row)) {
            o.order_position = 0;
            o.order_list[0] = 0;
            return 1;
        }
        o.order_position = 0;
        o.state_counter = 0;
        if (o.protect_target > 0) {
            o.process = ai_state_protect_and_defend;
            p.initial_state = STATE_PROTECT_AND_DEFEND;
        } else if (o.state_flags & STATEF_CIRCLE) {
            p.initial_state = STATE_PATROL_AROUND;
            ai_give_order_unqueued(row, 0, 0, 0, ORDER_PATROL);
        } else if (p.altitude > 1) {
            ai_reset_destination_to_home(row);
            if (o.boarding_carrier != 0 || o.home_x != 1 || o.home_y != 1) {
                ai_give_order_unqueued(row, o.dest_x, o.dest_y, 0, ORDER_RETURN_TO_BASE);
            } else {
                p.initial_state = STATE_PATROL_AROUND;
                ai_give_order_unqueued(row, 0, 0, 0, ORDER_PATROL);
            }
        } else {
            const i32 resume = ai_resume_state_code(o.resume_state);
            if (resume >= 0) o.process = ai_state_handler_of(resume);
            else {
                const ResourceDef* d = def_of_row(row);
                o.process = (d && d->type == DEF_TYPE_LARGEMISSILE) ? ai_state_wait_for_orders_2 : ai_state_wait_and_defend;
            }
            ai_stop(row);
            p.altitude = 0;
            if (o.move_mode != MOVE_MODE_NAVAL && ai_distance_to(row, o.aim_x, o.aim_y) > 1.5f * weapon_reach(o))
                ai_give_order_unqueued(row, o.aim_x, o.aim_y, 0, ORDER_MOVE);
        }
        return 1;
    }
    const PlacementRecord& tp = placement_table[t];
    o.aim_x = static_cast<i32>(tp.x);
    o.aim_y = static_cast<i32>(tp.y);
    o.aim_altitude = tp.altitude;
    ai_select_weapon_for_target(row);
    const i32 reach = weapon_reach(o);
    if (p.altitude < 1 && !ai_is_aircraft(o) && (o.weapon_def < 0 || reach < 1)) {
        o.target = -1;
        ai_stop(row);
        return 1;
    }
    const i32 d = ai_distance_to(row, tp.x, tp.y);
    if (d > reach && ai_take_path_allowance(row)) {
        const f64 k = d > 0 ? static_cast<f64>(d - reach) / d : 0.0;
        const i32 sx = static_cast<i32>(p.x + (tp.x - p.x) * k);
        const i32 sy = static_cast<i32>(p.y + (tp.y - p.y) * k);
        // A target built of two linked parts is closed on over the painted
        // ground alone: the objects standing round it do not count.
        const ResourceDef* td = def_of_row(t);
        const bool two_links = td && td->link_count > 0;
        i32 blocked = 0;
        {
            TerrainQueryScope tiles(two_links ? TERRAIN_QUERY_TILES_ONLY : terrain_query_mode, terrain_ignored_row,
                                    terrain_asking_row, terrain_outside_is_nopass);
            blocked = path_unit_line_blocked(row, p.x, p.y, static_cast<f32>(sx), static_cast<f32>(sy));
        }
        if (blocked) {
            if (path_start_move(row, sx, sy) || path_start_move(row, o.aim_x, o.aim_y)) return 1;
        }
    }
    const i32 h = obj_turn_toward_vector(row, tp.x - p.x, tp.y - p.y);
    if (p.altitude >= 1 && d < 5.0f * o.speed) ++o.state_step;
    else o.state_step = 0;
    // One turn of the turret an update: whether it is still coming round is
    // this turn's answer, not a second turn.
    const bool turret_turning = ai_turn_turret(row, 1) != 0;
    const bool turret_fire = (o.weapon_flags & WEAPON_TURRET_FIRE) != 0;
    const bool blocker_is_target = o.blocker == t + 1;
    if ((d > reach && !blocker_is_target) || (h > 50 && !turret_fire && (reach > 29 || p.altitude < 10))) {
        const ResourceDef* def = def_of_row(row);
        const bool turret_unit = def && def->rotate_link == ROTATE_LINK_TURRET;
        if (o.state_step < 20 && !(turret_unit && d <= reach)) obj_turn_step(row);
        ai_turn_turret(row, 0);
        o.state_counter = 0;
        ai_set_velocity_from_heading(row);
        if (p.altitude < 2 && d <= 0.75f * reach && o.aim_altitude < 11) ai_stop(row);
        if (!(o.flags & OBJF_ATTACK_ORDER) && (p.altitude <= 1 || def_is_land_with_slot2_flag(row)) &&
            flies(t, o.aim_altitude)) {
            ai_stop(row);
            if (d > 3 * reach || (def_is_land_with_slot2_flag(row) && o.aim_altitude <= 10)) o.target = -1;
            return 1;
        }
        if (ai_is_aircraft(o)) ai_try_air_manoeuvre(row);
        return 1;
    }
    if (turret_fire && p.altitude < 1 && turret_turning) {
        ai_stop(row);
        return 1;
    }
    in_reach(row, t, d, reach);
    return 1;
}

namespace {

// The run after an attack with its target still about: break away when the
// target threatens, else carry on until the run has taken the unit far
// enough to come round again.
void continue_after_target(i32 row, i32 t, i32 n) {
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    const PlacementRecord& tp = placement_table[t];
    const i32 d = ai_distance_to(row, tp.x, tp.y);
    i32 a = ai_angle_difference(p.heading, tp.heading);
    if (a < 0) a = 0;
    const i32 reach = weapon_reach(o);
    const bool threatened = tp.altitude >= 10 || ai_weapon_range_if_in_range(t, row) != 0;
    if (o.state_counter >= 20 && p.altitude > 10 && threatened && d <= reach + reach / 4 &&
        !(a > 512 && o.state_counter < 1.2f * n)) {
        o.process = wpn_run_next_order;
        o.state_counter = o.mode_byte == MODE_HELICOPTER ? -1 : 0;
        o.state_step = 1365;
        ai_choose_break_turn(row);
    } else if (p.altitude <= 10) {
        if (!(d < reach && o.state_counter < 80)) {
            if (p.altitude <= 1) ai_stop(row);
            o.process = wpn_run_next_order;
        }
    } else {
        const bool done = o.mode_byte == MODE_HELICOPTER ? d >= reach / 3 : d >= reach;
        if (done) o.process = wpn_run_next_order;
    }
    // The crew calls the run while its order is still the pursuit.
    if (o.order_list[o.order_position % OBJ_ORDER_LIST_SIZE] == STATE_MOVE_TO_TARGET)
        snd_play_unit_voice(row, VOICE_TACTICAL);
}

}  // namespace

i32 ai_state_continue_motion(i32 row) {
    if (!obj_row_in_table(row)) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    // A unit that cannot move has nothing to continue: its run is over at once.
    // A speed next to nothing gives a run too long to count: held to the range.
    const i32 n = o.max_speed > 0.0f ? obj_truncate_coordinate(120.0f / o.max_speed * 1.5f) : 0;
    if (ai_is_aircraft(o)) ai_smooth_altitude(row);
    if (p.altitude > 9) obj_turn_toward_vector(row, o.vel_x, o.vel_y);
    obj_turn_step(row);
    obj_relax_bank(row);
    ++o.state_counter;
    const i32 t = ai_checked_row(o.target);
    const bool standing = o.vel_x == 0.0f && o.vel_y == 0.0f;
    if (t < 0 || standing) {
        // Without a target the run goes on for its length; the keys below
        // still steer it meanwhile.
        const i32 limit = p.altitude < 2 ? 40 : n;
        if (o.state_counter >= limit) {
            o.state_counter = 0;
            if (p.altitude <= 1) ai_stop(row);
            o.process = wpn_run_next_order;
            return 1;
        }
    } else {
        continue_after_target(row, t, n);
    }
    // Only the follow step's player may steer by the keys: the same rule on
    // every machine keeps peers in step.
    const bool mine = net_state == NET_STATE_OFF || p.side == SIDE_OWN;
    if (o.selection > 0 && p.altitude != 0 && (o.mode_byte == MODE_PLANE || def_armor_of_row(row) == ARMOR_FLAT_HULL) &&
        mine && manoeuvre_keys_held())
        ai_try_air_manoeuvre(row);
    return 1;
}

// --- Backing off the shore ---------------------------------------------------------

namespace {

bool is_water(i32 c) { return c == TERRAIN_OCEAN || c == TERRAIN_RIVER; }
bool is_soft(i32 c) { return c == TERRAIN_SOFT_SAND || c == TERRAIN_ICEPACK; }

// The heading whose ray scores best, or -1 when no ray scores at all.
i32 best_backing_heading(i32 row) {
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    i32 best = 0;
    i32 best_heading = -1;
    for (i32 k = 0; k < ANGLE_FULL_TURN; ++k) {
        const i32 h = p.heading + ANGLE_HALF_TURN + ((k & 1) ? k / 2 : -(k / 2));
        const f64 cx = obj_angle_cos(h), cy = -obj_angle_sin(h);
        const f64 x0 = p.x + o.size * cx, y0 = p.y + o.size * cy;
        i32 score = 0;
        bool met_water = false;
        for (i32 s = 0; s < 32; ++s) {
            const i32 c = map_terrain_class_at(static_cast<i32>(x0 + 16.0 * s * cx), static_cast<i32>(y0 + 16.0 * s * cy));
            if (is_water(c)) {
                ++score;
                met_water = true;
            } else if (is_soft(c) && !met_water) {
                ++score;
            }
        }
        if (score > best) {
            best = score;
            best_heading = obj_normalise_angle(h);
        }
    }
    return best_heading;
}

}  // namespace

i32 ai_state_backup_first(i32 row) {
    if (!obj_row_in_table(row)) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    if (o.state_counter <= 0) {
        const i32 h = best_backing_heading(row);
        if (h < 0) {
            ai_stop(row);
            o.process = wpn_run_next_order;
            o.state_data_2 = 12;
            return 1;
        }
        p.target_heading = obj_normalise_angle(h + ANGLE_HALF_TURN);
        o.state_counter = 1;
        return 1;
    }
    if (o.state_counter == 1) {
        if (p.heading == p.target_heading) o.state_counter = 2;
        else {
            const i16 before = p.heading;
            obj_turn_step(row);
            if (p.heading == before) o.state_counter = 2;  // a hull that cannot turn backs up as it lies
        }
        return 1;
    }
    o.state_data_2 = 12;
    const i32 c = map_terrain_class_at(static_cast<i32>(p.x), static_cast<i32>(p.y));
    if (is_water(c) || is_soft(c) || o.state_counter >= 10) ++o.state_counter;
    else o.state_counter = 2;
    if (is_soft(c) && o.state_counter >= 32) {
        o.state_counter = 0;
        return 1;
    }
    if (o.state_counter > 31) {
        p.target_heading = r3d_angle_of_vector_scaled(static_cast<f32>(o.dest_x - p.x), static_cast<f32>(o.dest_y - p.y));
        obj_turn_step(row);
        o.state_counter = 0;
        ai_stop(row);
        o.process = wpn_run_next_order;
        return 1;
    }
    const i32 back = p.heading + ANGLE_HALF_TURN;
    o.vel_x = static_cast<f32>(4.0 * obj_angle_cos(back));
    o.vel_y = static_cast<f32>(-4.0 * obj_angle_sin(back));
    return 1;
}

// --- Turret --------------------------------------------------------------------------

i32 ai_turn_turret(i32 row, i32 toward_aim) {
    if (!obj_row_in_table(row)) return 0;
    const ObjectRecord& o = object_table[row];
    const ResourceDef* d = def_of_row(row);
    if (!d || d->rotate_link != ROTATE_LINK_TURRET || o.part_count < 1) return 0;
    const i32 part = o.part_rows[0];
    if (part <= 0 || !obj_live_row(part)) return 0;
    const PlacementRecord& p = placement_table[row];
    PlacementRecord& tp = placement_table[part];
    i32 goal = p.target_heading;
    if (toward_aim) goal = r3d_angle_of_vector_scaled(static_cast<f32>(o.aim_x - p.x), static_cast<f32>(o.aim_y - p.y));
    const i32 t = ai_checked_row(o.target);
    const i32 rate = (t > 0 && placement_table[t].altitude >= 11) ? 128 : 64;
    const i32 diff = ai_angle_difference(tp.heading, goal);
    if (diff == 0) return 0;
    const i32 step = diff > 0 ? (diff < rate ? diff : rate) : (-diff < rate ? diff : -rate);
    tp.heading = static_cast<i16>(obj_normalise_angle(tp.heading + step));
    tp.target_heading = goal;
    return 1;
}

// --- Somebody in the way ------------------------------------------------------------

i32 ai_check_blocking_unit_ahead(i32 row) {
    if (!obj_row_in_table(row) || !obj_live_row(row)) return 0;
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    if (!obj_play_regime() || o.def < 0 || (o.flags & OBJF_SUBMERGED)) return 0;
    if (ai_is_aircraft(o) || def_is_barrier_or_morale(row) || ai_is_taking_off_or_manoeuvring(row) ||
        def_is_kind37_on_water(row))
        return 0;
    if (p.altitude != 0 || p.kind != PLACE_KIND_OBJECT) return 0;
    if (o.carrier != 0 && o.ground_level == 0.0f) return 0;
    if (o.carry_state == CARRY_NOT_LISTED || (o.vel_x == 0.0f && o.vel_y == 0.0f)) return 0;
    if (o.process == ai_state_move_from_parent || o.process == ai_state_land_at_base ||
        o.process == ai_state_plane_waiting)
        return 0;
    return ai_find_blocking_unit_ahead(row);
}

namespace {

// How far from the point ahead a unit may stand and still be in the way.
constexpr f64 BLOCKER_REACH = 480.0;

bool inside_box(const f32* b, f64 x, f64 y) { return x >= b[0] && x <= b[2] && y >= b[1] && y <= b[3]; }

bool boxes_overlap(const f32* a, const f32* b) { return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3]; }

// Starts the loads of the hot fields and the placement the tests below read,
// so that a crowd's misses overlap instead of queueing.
void warm_blocker_candidate(i32 n) {
    __builtin_prefetch(&obj_hot_table[n]);
    __builtin_prefetch(&placement_table[n]);
}

// Reads of a candidate's own record are left to the rare rows that pass the
// tests on its hot fields.
bool may_block(i32 row, i32 n) {
    const ObjectRecord& o = object_table[row];
    const ObjHot& q = obj_hot_table[n];
    const PlacementRecord& qp = placement_table[n];
    if (n == row || q.def < 0 || !obj_live_row(n) || qp.kind != PLACE_KIND_OBJECT) return false;
    if ((q.flags & OBJF_SUBMERGED) || qp.altitude != 0 || !def_is_unit_or_land_barrier(n)) return false;
    if (def_is_kind37_on_water(n) || n == o.target) return false;
    // Members of one formation keep their own spacing; another formation is in the way like anyone.
    if (hud_in_same_formation(row, n) && qp.side == placement_table[row].side) return false;
    const MapOverlay* art = ai_static_overlay_of(n);
    if (art && art->target == OVERLAY_TARGET_SHADOW) return false;
    if (o.carry_state == CARRY_NOT_LISTED && qp.side == placement_table[row].side) return false;
    if (q.move_mode == MOVE_MODE_NAVAL && o.move_mode != MOVE_MODE_NAVAL) return false;
    if (o.boarding_carrier == n + 1) return false;
    return true;
}

}  // namespace

i32 ai_find_blocking_unit_ahead(i32 row) {
    if (!obj_row_in_table(row) || def_is_infantry(row)) return 0;
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    const f32 step = o.speed > 1.5f ? o.speed : 1.5f;
    const f64 cos_a = obj_angle_cos(p.heading), sin_a = obj_angle_sin(p.heading);
    const f64 sign = o.process == ai_state_backup_first ? -1.0 : 1.0;
    const f64 px = p.x + sign * step * cos_a;
    const f64 py = p.y - sign * step * sin_a;
    f32 mine[4];
    ai_compute_object_bounds(row, mine);
    // Rows the test below turns down by reading alone. Nearly every row is
    // one; what the test writes (a row's own ground height) changes no
    // other row's answer here.
    const auto clear_of_it = [&](i32 n) {
        // Distance first: it drops nearly every row for the price of two
        // reads, before the tests that look up definitions and formations.
        const PlacementRecord& qp = placement_table[n];
        if (std::fabs(qp.x - px) > BLOCKER_REACH || std::fabs(qp.y - py) > BLOCKER_REACH) return true;
        // Most of the rows left stand clear of this one's box: the tests
        // below would only settle their ground height, so a row whose
        // height stays as it is needs none of them.
        return ai_object_bounds_surely_apart(n, mine) && ai_ground_height_settled(n);
    };
    const i32 found = obj_first_row_near(px, py, BLOCKER_REACH, [&](i32 n) {
        if (clear_of_it(n)) return false;
        const PlacementRecord& qp = placement_table[n];
        if (!may_block(row, n)) return false;
        f32 theirs[4];
        if (!ai_object_bounds_near(n, mine, theirs) || !boxes_overlap(mine, theirs)) return false;
        const f64 ahead = (qp.x - px) * (qp.x - px) + (qp.y - py) * (qp.y - py);
        const f64 now = (qp.x - p.x) * (qp.x - p.x) + (qp.y - p.y) * (qp.y - p.y);
        if (ahead >= now) return false;
        if (n < static_object_count) return true;
        // Sweep an 8 x 5 grid across the front.
        const f64 fx = cos_a, fy = -sin_a;
        const f64 sx = -fy, sy = fx;
        for (i32 i = 0; i < 8; ++i) {
            for (i32 j = 0; j < 5; ++j) {
                const f64 along = step + o.size * (i / 7.0);
                const f64 across = o.size_2 * ((j - 2) / 2.0);
                if (inside_box(theirs, p.x + along * fx + across * sx, p.y + along * fy + across * sy)) return true;
            }
        }
        return false;
    }, warm_blocker_candidate, clear_of_it);
    if (found < 0) return 0;
    o.blocker = found + 1;
    return o.blocker;
}
