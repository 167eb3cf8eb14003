#include "ai/wrecks_drones.h"

#include <algorithm>

#include <cmath>
#include <cstdio>

#include "ai/behaviour_aircraft.h"
#include "ai/auto_engage.h"
#include "ai/behaviour_mines.h"
#include "ai/behaviour_wait.h"
#include "ai/construction.h"
#include "ai/behaviour_move.h"
#include "ai/unit_statistics.h"
#include "ai/ground_movement.h"
#include "ai/movement_internal.h"
#include "ai/object_bounds.h"
#include "ai/orders.h"
#include "ai/weapon_reach.h"
#include "ai/behaviour_patrol.h"
#include "map/passability.h"
#include "map/path_requests.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "media/sound_fx.h"
#include "net/net_state.h"
#include "sim/armour_classes.h"
#include "sim/blast.h"
#include "sim/effects.h"
#include "sim/kind_codes.h"
#include "sim/map_bounds.h"
#include "sim/mission_state.h"
#include "sim/motion.h"
#include "sim/objects.h"
#include "sim/order_codes.h"
#include "sim/particle_scripts.h"
#include "sim/particles.h"
#include "sim/projectiles.h"
#include "sim/command_lists.h"
#include "sim/random.h"
#include "sim/position_index.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "script/trigger_events.h"
#include "sim/type_codes.h"

namespace {

i32 ix(i32 row) { return obj_truncate_coordinate(placement_table[row].x); }
i32 iy(i32 row) { return obj_truncate_coordinate(placement_table[row].y); }

}  // namespace

namespace {

constexpr i32 DRONE_LAUNCH_EVERY = 640;
constexpr i32 DRONE_LAUNCHES = 8;
constexpr i32 DRONE_ALTITUDE = 20;
// Drones keep this far inside the map's edges.
constexpr i32 DRONE_EDGE = 480;

// A coordinate along one axis of the map, away from its edges. On a map too
// narrow for that (three cells or less) the drone goes to the middle.
i32 drone_goal(i32 cells) {
    const i32 span = cells * MAP_CELL_SIZE - 2 * DRONE_EDGE;
    const i32 draw = sim_random();
    return span > 0 ? DRONE_EDGE + draw % span : cells * MAP_CELL_SIZE / 2;
}

}  // namespace

i32 ai_state_drone_spawner(i32 row) {
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    if (++o.state_counter < DRONE_LAUNCH_EVERY) return 1;
    if (o.process == obj_state_end || o.state_step >= DRONE_LAUNCHES) return 1;
    o.state_counter = 0;
    ++o.state_step;
    const i32 def = def_find_by_name("Drone");
    if (def <= 0) return 1;
    const i32 x = ai_rounded(p.x), y = ai_rounded(p.y);
    const i32 drone = obj_spawn(def, x, y, p.target_heading, ai_state_plane_waiting, DRONE_ALTITUDE, p.side);
    if (drone <= 0) return 1;
    ObjectRecord& d = object_table[drone];
    placement_table[drone].initial_state = STATE_PLANE_WAITING;
    d.mode_byte = MODE_PLANE;
    d.home_x = d.dest_x = x;
    d.home_y = d.dest_y = y;
    // Drawn in this order, x first: every machine draws the same pair.
    const i32 gx = drone_goal(map_width_cells);
    const i32 gy = drone_goal(map_height_cells);
    ai_give_order(drone, gx, gy, 0, ORDER_MOVE, ORDER_NOW);
    return 1;
}

namespace {

constexpr i32 RAM_DAMAGE = 400;
constexpr i32 RAM_TARGET_GROUNDED = 2;  // a target below this altitude is on the ground
constexpr f32 RAM_DIVE_SPEEDUP = 0.5f;
constexpr i32 RAM_DIVE_ROLL = 10;
constexpr i32 RAM_DIVE_FLOOR = 10;  // at or below this the diving rammer hits
constexpr i32 RAM_CONTACT = 16;
constexpr i32 RAM_BLOCKED_LIMIT = 21;

bool alive(i32 row) { return row >= 0 && obj_live_row(row) && object_table[row].process != obj_state_end; }

i32 ram_explode(i32 row, i32 radius) {
    wpn_blast_around_object(row, radius, RAM_DAMAGE);
    ai_kill_linked_units(row);
    obj_release_carried(row);
    ai_spawn_impact_effect(row);
    wpn_impact(row);
    return obj_kill(row);
}

// The rammer gives up its target and every list it is in, then blows up
// where it stands.
i32 ram_abort(i32 row, i32 radius) {
    ObjectRecord& o = object_table[row];
    o.target = -1;
    o.state_counter = 0;
    obj_remove_from_command_lists(row);
    return ram_explode(row, radius);
}

}  // namespace

i32 ai_state_travel_at_target(i32 row) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    const i32 t = o.target;
    const bool has_target = alive(t);
    // A target that is dying still widens the blast it drew the rammer into.
    const bool target_row = t >= 0 && obj_live_row(t);
    const i32 radius = ai_rounded(o.size + (target_row ? object_table[t].size : 0.0f));
    if (!alive(row) || !has_target) return ram_abort(row, radius);
    const PlacementRecord& tp = placement_table[t];
    o.aim_x = ai_rounded(tp.x);
    o.aim_y = ai_rounded(tp.y);
    o.state_data_4 = tp.altitude;
    if (ai_take_path_allowance(row) && path_start_move(row, o.aim_x, o.aim_y)) return 1;
    if (def_armor_of_row(t) != ARMOR_HIDDEN_ART && p.altitude <= 0 && !ai_is_aircraft(o) &&
        path_line_blocked_for_ground(p.x, p.y, static_cast<f32>(o.aim_x), static_cast<f32>(o.aim_y))) {
        ai_stop(row);
        return ram_abort(row, radius);
    }
    ai_aim_heading_at(row, o.aim_x, o.aim_y);
    const i32 d = ai_distance_to(row, o.aim_x, o.aim_y);
    if (p.altitude > 0 && d <= p.altitude && tp.altitude < RAM_TARGET_GROUNDED) {
        // The dive: faster and steeper each step, to reach the ground as it
        // reaches the target.
        o.speed += RAM_DIVE_SPEEDUP;
        o.base_speed += RAM_DIVE_SPEEDUP;
        o.max_speed += RAM_DIVE_SPEEDUP;
        p.roll = static_cast<i16>(p.roll + RAM_DIVE_ROLL);
        // A rammer that cannot move (speed 0 or below) closes in one step.
        f32 steps = o.speed > 0.0f ? static_cast<f32>(d) / o.speed : 1.0f;
        if (steps < 1.0f) steps = 1.0f;
        p.altitude = static_cast<i16>(p.altitude - static_cast<i32>(static_cast<f32>(p.altitude - tp.altitude) / steps));
        if (p.altitude > RAM_DIVE_FLOOR) return 1;
        p.altitude = 0;
        return ram_explode(row, radius);
    }
    if (d > RAM_CONTACT && o.blocked_steps < RAM_BLOCKED_LIMIT) {
        obj_turn_step(row);
        ai_turn_turret(row, 1);
        ai_set_velocity_from_heading(row);
        return 1;
    }
    return ram_explode(row, radius);
}

namespace {

// A wreck still turning this far one way rolls over that way.
constexpr i32 WRECK_FLIP_TURN = 64;
constexpr i32 WRECK_FLIP_LEFT_ABOVE = 50;  // of 100: the share of even flips that go left
constexpr i32 WRECK_SMOKE_EVERY = 8;
constexpr i32 WRECK_BILLOW_DY = 4;
constexpr i32 WRECK_BILLOW_HEADING = 1024;
constexpr f32 WRECK_BILLOW_ZOOM = 0.25f;

const char* wreck_script_name(i32 row, const ResourceDef* d) {
    if (!d || !(d->frag_flags & DEF_FRAG_FLIPS)) return "BlowOut";
    const PlacementRecord& p = placement_table[row];
    const i32 turn = ai_angle_difference(p.heading, p.target_heading);
    if (turn >= WRECK_FLIP_TURN) return "FlipRight";
    if (turn <= -WRECK_FLIP_TURN) return "FlipLeft";
    // The world's draw: the roll's script decides how long the wreck lies
    // there (and, when one of the two is missing, whether it stays at all).
    return sim_random() % 100 > WRECK_FLIP_LEFT_ABOVE ? "FlipLeft" : "FlipRight";
}

void wreck_billow(i32 row) {
    const PlacementRecord& p = placement_table[row];
    const i32 b = wpn_spawn_named_effect("BigBillow", ix(row), iy(row) + WRECK_BILLOW_DY, WRECK_BILLOW_HEADING,
                                         fx_state_rising_debris, p.altitude, SIDE_NEUTRAL);
    if (b <= 0) return;
    wpn_hold_still(b);
    object_table[b].zoom = WRECK_BILLOW_ZOOM;
    object_table[b].visible = 0;
}

}  // namespace

i32 ai_state_wreck(i32 row) {
    ObjectRecord& o = object_table[row];
    if (o.state_counter == 0) {
        o.state_counter = 1;
        const i32 script = fx_find_script(wreck_script_name(row, def_of_row(row)));
        if (script <= 0) return obj_kill(row);
        // The script runs under this process, which keeps the smoke going.
        fx_start_script(row, script);
        o.process = ai_state_wreck;
        placement_table[row].altitude = 0;
        return 1;
    }
    ++o.state_counter;
    if (smoke_effects_on && o.state_counter % WRECK_SMOKE_EVERY == 0 && ai_is_on_screen(row)) wreck_billow(row);
    return fx_run_script(row);
}

namespace {

constexpr i32 FOLLOW_OFFSET_Y = 20;  // rides this far north of its parent
constexpr i32 FOLLOW_SETTLE_RATE = 4;  // on the ground it sinks onto the parent one unit per 4 steps

}  // namespace

i32 ai_state_attached_follow(i32 row) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    const i32 parent = o.group_key != 0 ? obj_find_dynamic_by_id(o.group_key) - 1 : -1;
    if (parent < 0 || parent == row) return obj_kill(row);
    const PlacementRecord& pp = placement_table[parent];
    p.altitude = pp.altitude;
    p.x = pp.x;
    if (pp.altitude > 0) {
        p.y = pp.y - static_cast<f32>(FOLLOW_OFFSET_Y);
        o.state_counter = 0;
        // Aloft the sequence plays once and then holds its last frame.
        const i32 frame = o.seq_frame_2;
        if (!obj_step_sequence(row, 0)) o.seq_frame_2 = frame;
    } else {
        p.y = pp.y - static_cast<f32>(FOLLOW_OFFSET_Y - o.state_counter / FOLLOW_SETTLE_RATE);
        ++o.state_counter;
        if (!obj_step_sequence(row, 0)) {
            obj_index_moved(row);
            return obj_kill(row);
        }
    }
    obj_index_moved(row);
    return 1;
}

namespace {

// A unit jammed this recently (timer 132 or more) is left alone.
constexpr i32 JAM_RENEW_BELOW = 132;
constexpr i32 JAM_MARKER_DY = 1;

bool is_unit_type(i32 type) { return type >= DEF_TYPE_LAND && type <= DEF_TYPE_SPECOPS; }

// Jammers, passenger weapons, carriers and supply stations have nothing to jam.
bool jam_proof_class(i32 armor) {
    return armor == ARMOR_JAMMER || armor == ARMOR_PASSENGER_WEAPON || armor == ARMOR_CARRIER ||
           armor == ARMOR_SUPPLY_STATION;
}

bool jam_enemy(i32 jammer, i32 row) {
    const PlacementRecord& a = placement_table[jammer];
    const PlacementRecord& b = placement_table[row];
    if (a.side != b.side) return true;
    return net_state != NET_STATE_OFF && object_table[jammer].owner != object_table[row].owner;
}

bool jammable(i32 jammer, i32 row) {
    const ResourceDef* d = def_of_row(row);
    if (!d || !is_unit_type(d->type) || row == jammer) return false;
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    if (p.altitude > 0 || ai_is_aircraft(o) || p.kind != PLACE_KIND_OBJECT || !alive(row)) return false;
    if (o.jam_count >= JAM_RENEW_BELOW || !jam_enemy(jammer, row)) return false;
    if (!(ai_has_usable_weapon(row) || d->armor_class == ARMOR_RADAR)) return false;
    return !def_is_satellite(row) && !(o.flags & OBJF_SUBMERGED) && !jam_proof_class(d->armor_class);
}

}  // namespace

void ai_jam_nearby_units(i32 row) {
    if (net_state == NET_STATE_CLIENT || !obj_row_in_table(row)) return;
    const PlacementRecord& jp = placement_table[row];
    const i32 reach = object_table[row].sight;
    // The jammed area lies ahead of the jammer, its own sight away.
    f32 dx = 0.0f, dy = 0.0f;
    wpn_direction(jp.heading, &dx, &dy);
    const f64 cx = jp.x + static_cast<f32>(reach) * dx;
    const f64 cy = jp.y + static_cast<f32>(reach) * dy;
    for (i32 r = static_object_count; r < object_count; ++r) {
        if (obj_row_is_free(r) || !jammable(row, r)) continue;
        const PlacementRecord& p = placement_table[r];
        const f64 ex = p.x - cx, ey = p.y - cy;
        if (std::lround(std::sqrt(ex * ex + ey * ey)) > reach) continue;
        trig_handle_event(r, TRIGGER_EVENT_JAMMED);
        ObjectRecord& o = object_table[r];
        o.jam_count = o.jam_count > 0 ? JAM_STEPS - 1 : JAM_STEPS;
        ai_spawn_jam_marker(r);
        if (net_state == NET_STATE_HOST) net_send_object_state(r);
    }
}

void ai_spawn_jam_marker(i32 row) {
    const i32 def = def_find_by_name("JamDevice");
    if (def <= 0 || !obj_row_in_table(row)) return;
    const ObjectRecord& o = object_table[row];
    const i32 m = wpn_spawn_effect(def, o.drawn_x, o.drawn_y + JAM_MARKER_DY, 0, ai_state_wait_for_orders,
                                   placement_table[row].altitude, SIDE_NEUTRAL);
    if (m <= 0) return;
    ObjectRecord& mo = object_table[m];
    PlacementRecord& mp = placement_table[m];
    mo.state_counter = 0;
    mo.vel_x = mo.vel_y = mo.vel_z = 0.0f;
    mo.speed = 0.0f;
    mo.carrier = 0;
    mo.boarding_carrier = 0;
    mp.side = SIDE_NEUTRAL;
    mp.kind = PLACE_KIND_SMOKE;
    mo.zoom = 1.0f;
}
namespace {

constexpr i32 MARK_CLEARANCE = 8;  // no crater where another object stands this close
constexpr i32 MARK_LAND_ALTITUDE = -1;
constexpr i32 MARK_WATER_ALTITUDE = -2;
constexpr f32 PUFF_DRIFT = 0.125f;

bool is_water_class(i32 cls) { return cls >= TERRAIN_OCEAN && cls <= TERRAIN_STREAM; }

// An effect lying flat on the ground, without motion.
void lay_flat(i32 e) {
    wpn_hold_still(e);
    placement_table[e].side = SIDE_NEUTRAL;
    placement_table[e].kind = PLACE_KIND_FLAT;
}

// The splash or crater a low blast leaves; true when the mark's own sound was
// played, which then stands in for the weapon's.
bool ground_mark(i32 row, const ResourceDef& d, i32 cls, bool on_map) {
    const ObjectRecord& o = object_table[row];
    const bool free_standing = o.carrier == 0 || o.ground_level != 0.0f;
    if (!(d.frag_flags & (DEF_FRAG_GROUND_MARK | DEF_FRAG_ALWAYS_MARK)) || !free_standing || cls == TERRAIN_NOPASS) return false;
    const i32 x = ix(row), y = iy(row);
    const bool water = is_water_class(cls);
    if (water) snd_play_at(SFX_SPLASH, x, y);
    const i32 mark = def_find_by_name(water ? "Splash" : "Crater");
    const ResourceDef* md = mark > 0 ? def_at(mark) : nullptr;
    if (!md || !on_map) return false;
    if (!((o.flags & OBJF_LOBBED) || (d.frag_flags & DEF_FRAG_ALWAYS_MARK))) return false;
    if (ai_any_other_object_within_radius(x, y, MARK_CLEARANCE, row)) return false;
    const i32 m = water ? wpn_spawn_effect(mark, x, y, 0, fx_state_anim_once_successor, MARK_WATER_ALTITUDE, SIDE_NEUTRAL)
                        : wpn_spawn_effect(mark, x, y, 0, ai_state_fx_count_then_fade, MARK_LAND_ALTITUDE, SIDE_NEUTRAL);
    if (m <= 0) return false;
    lay_flat(m);
    if (md->move_sound == 0) return false;
    snd_play_at(md->move_sound, x, y);
    return true;
}

void puff(i32 row, bool on_map) {
    static bool missing_logged = false;
    const i32 pd = def_find_by_name("MultiPuff");
    const ResourceDef* pdef = pd > 0 ? def_at(pd) : nullptr;
    if (!pdef) {
        // Every blast asks for it: say so once rather than on every shot.
        if (!missing_logged) std::fprintf(stderr, "impact: no definition \"MultiPuff\"; blasts make no puff\n");
        missing_logged = true;
        return;
    }
    if (!(on_map || pdef->armor_class == ARMOR_NUCLEAR || def_armor_of_row(row) == ARMOR_CLOUD_WEAPON)) return;
    ++explosion_counter;
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    const i32 x = ix(row), y = iy(row);
    const i32 altitude = p.altitude < 1 ? 1 : p.altitude;
    const i32 e = wpn_spawn_effect(pd, x, y, p.heading, fx_state_smoke_puff, altitude, SIDE_NEUTRAL);
    if (e <= 0) return;
    ObjectRecord& eo = object_table[e];
    eo.state_counter = 1;
    eo.vel_x = o.vel_x * PUFF_DRIFT;
    eo.vel_y = o.vel_y * PUFF_DRIFT;
    eo.vel_z = o.vel_z * PUFF_DRIFT;
    placement_table[e].kind = PLACE_KIND_PROJECTILE;
    eo.flags = OBJF_EXPLOSION;
    eo.light_slot = wpn_light_from_def(e, x, y, altitude);
}

}  // namespace

void ai_spawn_impact_effect(i32 row) {
    if (!obj_row_in_table(row)) return;
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    const bool on_map = ai_is_on_screen(row) != 0;
    if (on_map) ++impact_counter;
    const i32 x = ix(row), y = iy(row);
    const bool low = p.altitude <= 1;
    const i32 cls = low ? map_terrain_class_at(x, y) : TERRAIN_PASSABLE;
    if (low && is_water_class(cls)) {
        snd_play_at(SFX_SPLASH, x, y);
        snd_play_at(SFX_BIG_EXPLOSION, x, y);
        const i32 splash = def_find_by_name("LargeSplash");
        if (splash > 0 && on_map) {
            const i32 e = wpn_spawn_effect(splash, x, y, 0, fx_state_anim_once_successor, MARK_WATER_ALTITUDE, SIDE_NEUTRAL);
            if (e > 0) lay_flat(e);
        }
    }
    const ResourceDef* d = def_of_row(row);
    const bool marked_sound = low && d && ground_mark(row, *d, cls, on_map);
    if (!marked_sound && o.weapon_p3 != 0) snd_play_at(o.weapon_p3, x, y);
    obj_set_angle(p.target_heading);
    puff(row, on_map);
}

namespace {

// A shore building's units are made and gather off the corner its
// orientation faces: its deploy offset points there, its rally point further out.
void set_shore_deployment(i32 row, i32 orientation) {
    static constexpr i32 corner[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    const i32 q = orientation >= 0 && orientation <= 3 ? orientation : 0;
    const PlacementRecord& p = placement_table[row];
    ObjectRecord& o = object_table[row];
    o.def_value_884 = corner[q][0] * SITE_SHORE_DEPLOY;
    o.def_value_888 = corner[q][1] * SITE_SHORE_DEPLOY;
    o.rally_x = ai_rounded(p.x) + corner[q][0] * SITE_SHORE_RALLY;
    o.rally_y = ai_rounded(p.y) + corner[q][1] * SITE_SHORE_RALLY;
}

}  // namespace

i32 ai_replace_with_successor(i32 row) {
    const ResourceDef* d = def_of_row(row);
    const ResourceDef* next = d && d->anim_spawn > 0 ? def_at(d->anim_spawn) : nullptr;
    PlacementRecord& p = placement_table[row];
    ObjectRecord& o = object_table[row];
    if (next) {
        const bool generic = next->type == DEF_TYPE_GENERIC;
        // Only the machine that decides for the object makes its successor and
        // tells the others; what follows a neutral effect is an effect of its
        // own on every machine and is never sent.
        const bool local_effect = net_state != NET_STATE_OFF && p.side == SIDE_NEUTRAL && generic;
        if (net_state == NET_STATE_OFF || p.side == SIDE_OWN || local_effect) {
            if (local_effect) spawn_context.effect_flag = SPAWN_EFFECT;
            const i32 s = obj_spawn(d->anim_spawn, ai_rounded(p.x), ai_rounded(p.y),
                                    static_cast<i16>(p.target_heading), ai_state_do_nothing, p.altitude, p.side);
            if (s > 0 && !generic) {
                ObjectRecord& so = object_table[s];
                so.build_row = o.build_row;
                if (next->build_terrain == BUILD_TERRAIN_SHORE) set_shore_deployment(s, o.build_row);
                so.army = o.army;
                placement_table[s].side = p.side;
                placement_table[s].kind = PLACE_KIND_OBJECT;
                // It carries on the carrying state (the lodgement's transport
                // flags) of what it replaces, and waits for its order at least
                // as a part raised on a site does.
                so.carry_state = std::max(o.carry_state, CARRY_AWAITING_ORDER);
            }
        }
    }
    o.linked_row = 0;
    return obj_kill(row);
}
