/*
 * Flies shells, bullets, torpedoes, floating charges and guided missiles, one call per row per
 * step, and produces the effects of their impact. The two state functions steer a row by writing
 * its velocity, heading, roll and altitude, then decide whether the flight is over. A flight that
 * ends runs in a fixed order: blast, impact effects, row freed, so nothing may touch the row
 * afterwards. The fields state_counter and state_step carry the progress between calls, and their
 * meaning changes with the phase and the weapon. Code here that writes x or y calls
 * obj_index_moved before any blast, because the searches in the same step rely on the position
 * index.
 */
#include "sim/projectiles.h"

#include <cmath>

#include "ai/damage.h"
#include "ai/behaviour_mines.h"
#include "ai/object_bounds.h"
#include "ai/process_tests.h"
#include "ai/weapon_reach.h"
#include "ai/wrecks_drones.h"
#include "media/sound_fx.h"
#include "map/terrain_classes.h"
#include "net/net_state.h"
#include "platform/timers.h"
#include "render3d/lights.h"
#include "sim/blast.h"
#include "sim/effects.h"
#include "sim/map_bounds.h"
#include "sim/mission_state.h"
#include "sim/motion.h"
#include "sim/objects.h"
#include "sim/particles.h"
#include "sim/position_index.h"
#include "sim/resource_defs.h"
#include "sim/rotation.h"
#include "sim/sequences.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/weapons.h"

namespace {

constexpr i32 LAUNCH_STEPS = 15;      // a launch phase lasts this many steps
constexpr i32 LAUNCH_DESCENT = 5;     // per step while above the launch ceiling
constexpr i32 LAUNCH_CEILING = 19;
constexpr f32 LAUNCH_CREEP = 2.0f;    // speed during a launch without a shooter
constexpr i32 LOB_HOLD_STEPS = 40;    // a lobbed shell keeps climbing while this far out
constexpr i32 CONTACT_CEILING = 15;
constexpr i32 CONTACT_BLAST = 32;
constexpr i32 TORPEDO_DROP = 32;
constexpr f32 TORPEDO_AIR_SPEED = 4.0f;
constexpr i32 CHARGE_DWELL = 49;      // a floating charge blasts after floating this long
constexpr i32 CHARGE_RADIUS = 400;
constexpr i32 CHARGE_DAMAGE = 75;
constexpr f32 CHARGE_SINK = 0.05f;
constexpr i32 SUB_SHOT_EVERY = 7;
constexpr f32 FAST_BULLET = 25.0f;
constexpr f32 SLOW_FLIGHT = 2.0f;
constexpr f32 VERTICAL_LAUNCH_END = -4.0f;
constexpr f32 VERTICAL_CLIMB = 10.0f;
constexpr i32 ROLL_STRAIGHT_UP = -1024;
constexpr i32 GROUND_MARK_CLEARANCE = 8;
constexpr i32 EXPLOSION_CLEARANCE = 64;
constexpr f32 SLOW_MACHINE = 400.0f;
constexpr f32 EXPLOSION_DRIFT = 0.125f;
constexpr i32 TERRAIN_NO_MARK = 1;  // ground that takes no crater

i32 ix(i32 row) { return obj_truncate_coordinate(placement_table[row].x); }
i32 iy(i32 row) { return obj_truncate_coordinate(placement_table[row].y); }

// Sets the velocity only; the row's position is not changed here.
void fly(i32 row, f32 speed) {
    f32 dx = 0.0f, dy = 0.0f;
    wpn_direction(placement_table[row].heading, &dx, &dy);
    object_table[row].vel_x = speed * dx;
    object_table[row].vel_y = speed * dy;
}

// Measured on the ground plane in truncated coordinates; the height difference plays no part.
f32 aim_distance(i32 row) {
    const ObjectRecord& o = object_table[row];
    const f32 dx = static_cast<f32>(o.aim_x - ix(row)), dy = static_cast<f32>(o.aim_y - iy(row));
    return std::sqrt(dx * dx + dy * dy);
}

void face_aim(i32 row) {
    const ObjectRecord& o = object_table[row];
    placement_table[row].heading = static_cast<i16>(r3d_angle_of_vector(o.aim_x - ix(row), o.aim_y - iy(row)));
}

// A target that turns neutral, dies, or starts diving or looping is no longer followed, so the aim
// point stays where follow_target last put it.
bool live_target(i32 row) {
    const i32 t = object_table[row].target;
    return t >= 0 && obj_live_row(t) && placement_table[t].side != SIDE_NEUTRAL && !ai_is_diving_or_looping(t);
}

void follow_target(i32 row) {
    ObjectRecord& o = object_table[row];
    const i32 t = o.target;
    o.aim_x = ix(t);
    o.aim_y = iy(t);
    o.aim_altitude = placement_table[t].altitude;
}

// The end of every flight: the blast, the impact effects, the row freed.
i32 burst(i32 row) {
    // Both calls read the row, so they must come before obj_kill. weapon_p4 is passed as the
    // radius and weapon_p2 as the damage.
    wpn_blast_around_object(row, object_table[row].weapon_p4, object_table[row].weapon_p2);
    wpn_impact(row);
    return obj_kill(row);
}

// Used when less than one step of travel is left: the row is put exactly on its aim point, so the
// blast is centred there and not up to a step short.
i32 burst_on_aim(i32 row) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    p.x = static_cast<f32>(o.aim_x);
    p.y = static_cast<f32>(o.aim_y);
    obj_index_moved(row);
    p.altitude = static_cast<i16>(o.aim_altitude);
    return burst(row);
}

// Counts state_step up to LAUNCH_STEPS and only then gives full speed. Above the ceiling the row
// sinks 5 a step, so 30 goes to 25, 20, 15 and stays there.
void launch_step(i32 row) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    if (p.altitude > LAUNCH_CEILING) p.altitude = static_cast<i16>(p.altitude - LAUNCH_DESCENT);
    ++o.state_step;
    face_aim(row);
    if (o.state_step < LAUNCH_STEPS) {
        const bool has_shooter = o.shooter > 0 && obj_live_row(o.shooter);
        // The division is between integers: with a shooter at speed 10, step 7 gives 10 - 2 = 8.
        // The projectile thus falls slowly behind whoever released it.
        fly(row, has_shooter ? object_table[o.shooter].speed - o.state_step / 3 : LAUNCH_CREEP);
    } else {
        fly(row, o.speed);
    }
    o.vel_z = 0.0f;
}

// Height comes from the climb rate kept in FX_REG_ALT_DELTA, which FX_REG_ALT_RATE changes, so
// vel_z stays zero. While lobbed, state_step is no step count but the altitude at which the shell
// lands.
void lob_step(i32 row, i32 altitude_at_entry) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    o.vel_z = 0.0f;
    const f32 t = o.speed != 0.0f ? aim_distance(row) / o.speed : 0.0f;
    f32 vs = fx_register_f(row, FX_REG_ALT_DELTA);
    // Once the climb is spent, a shell 40 or more steps out holds its height, and the rate moves
    // again when it comes nearer. At speed 5, a distance of 300 is 60 steps (level), while 195 is
    // 39 steps (falling again).
    if (vs > 0.0f || t < LOB_HOLD_STEPS) {
        p.altitude = static_cast<i16>(p.altitude + static_cast<i32>(vs));
        vs += fx_register_f(row, FX_REG_ALT_RATE);
        fx_set_register_f(row, FX_REG_ALT_DELTA, vs);
    }
    if (p.altitude <= o.state_step) {
        // An altitude of -1 tells fx_state_projectile that the shell has landed; it sets it back
        // to 0 before the blast.
        p.altitude = -1;
        // The landing height in state_step is about to be read as floating time by
        // floating_charge_step. Without this reset, a height above CHARGE_DWELL would set the
        // charge off on landing.
        if (def_armor_of_row(row) == ARMOR_BARRIER_LAYER && altitude_at_entry > 0) o.state_step = 1;
    }
    p.roll = static_cast<i16>(r3d_angle_of_vector_scaled(o.speed, vs * (vs > 0.0f ? 1.0f / 3.0f : 0.25f)));
}

// A torpedo runs at its target on the surface, or falls toward the water.
// Returns true when it ended.
bool torpedo_step(i32 row, i32* result) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    // With no live target the torpedo ends at once, at any height, and with ai_spawn_impact_effect
    // in place of wpn_impact.
    if (o.target < 0 || !obj_live_row(o.target)) {
        wpn_blast_around_object(row, o.weapon_p4, o.weapon_p2);
        ai_spawn_impact_effect(row);
        *result = obj_kill(row);
        return true;
    }
    o.aim_x = ix(o.target);
    o.aim_y = iy(o.target);
    o.aim_altitude = 0;
    // Below 2 it counts as running in the water: full speed, with the heading turned to the target
    // again on each step.
    if (p.altitude < 2) {
        o.speed = o.max_speed;
        face_aim(row);
        fly(row, o.speed);
        return false;
    }
    p.altitude = static_cast<i16>(p.altitude > TORPEDO_DROP ? p.altitude - TORPEDO_DROP : 0);
    o.speed = TORPEDO_AIR_SPEED;
    fly(row, o.speed);
    // The caller leaves the counter alone while the torpedo is at altitude 2 or more, so falling
    // lengthens the run by a step each time. On the step that reaches 0, this and the caller's
    // countdown cancel out.
    ++o.state_counter;
    // Reached with altitude 0 only on the step that ends the fall, since later steps leave through
    // the branch above; the splash therefore comes once.
    if (p.altitude == 0 && wpn_is_water_at(ix(row), iy(row))) {
        const i32 s = wpn_spawn_named_effect("Splash", ix(row), iy(row), 0, fx_state_anim_once_successor, -2,
                                             SIDE_NEUTRAL);
        if (s > 0) placement_table[s].kind = PLACE_KIND_SMOKE;
        snd_play_at(SFX_SPLASH, ix(row), iy(row));
    }
    return false;
}

// A floating charge floats for a while on the water, then blasts whatever
// lies submerged around it.
i32 floating_charge_step(i32 row, i32 altitude_at_entry) {
    ObjectRecord& o = object_table[row];
    // The landing step leaves state_step at 1 and each later step adds one, so the test first
    // holds on the fiftieth step after landing.
    if (o.state_step > CHARGE_DWELL) {
        // A global that is raised for this one blast; it must be down again before any other blast
        // runs.
        depth_charge_blast = 1;
        wpn_blast_around_object(row, CHARGE_RADIUS, CHARGE_DAMAGE);
        depth_charge_blast = 0;
        o.flags &= ~OBJF_LOBBED;  // the impact makes no crater for it
        wpn_impact(row);
        return obj_kill(row);
    }
    // Still above zero when the step began means the charge has landed just now, so this runs once
    // per charge.
    if (altitude_at_entry > 0) {
        const i32 s = wpn_spawn_named_effect("Splash", ix(row), iy(row), 0, fx_state_anim_once_successor, -2,
                                             SIDE_NEUTRAL);
        if (s > 0) placement_table[s].kind = PLACE_KIND_SMOKE;
        snd_play_at(SFX_SPLASH, ix(row), iy(row));
        o.state_step = 0;
    }
    o.vel_x = o.vel_y = o.vel_z = 0.0f;
    o.speed = 0.0f;
    // lob_step still runs before this on each floating step and adds the rate to the register;
    // clearing it keeps that from building up into movement.
    fx_set_register_f(row, FX_REG_ALT_DELTA, 0.0f);
    o.zoom -= CHARGE_SINK;
    ++o.state_step;
    return 1;
}

// Rows below static_object_count are hit whatever their side. Others are spared if they share the
// side of a live shooter; once the shooter is gone there is no side to compare, and they can be
// hit too.
bool contact_candidate(i32 row, i32 t) {
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& tp = placement_table[t];
    if (t == row || t == o.shooter || obj_row_is_free(t)) return false;
    if (tp.kind != PLACE_KIND_OBJECT || tp.side == SIDE_NEUTRAL) return false;
    if (tp.altitude < 0 || tp.altitude >= CONTACT_CEILING || def_is_barrier_or_morale(t)) return false;
    if (t < static_object_count) return true;
    const i32 shooter = o.shooter;
    return !(shooter >= 0 && obj_live_row(shooter)) || placement_table[shooter].side != tp.side;
}

// In single play a low projectile bursts on the first object whose box it
// enters. Returns true when it did.
bool contact(i32 row, i32* result) {
    const f32 x = placement_table[row].x, y = placement_table[row].y;
    // Bounds the walk, so a chain that loops back on itself still ends.
    i32 guard = 0;
    for (i32 t = obj_grid_head_at(ix(row), iy(row)); t >= 0 && t < OBJ_TABLE_ROWS && guard < OBJ_TABLE_ROWS;
         t = object_table[t].next_in_cell, ++guard) {
        if (!contact_candidate(row, t)) continue;
        f32 b[4];
        ai_copy_position_block(t, b);
        if (x < b[0] || y < b[1] || x > b[2] || y > b[3]) continue;
        PlacementRecord& p = placement_table[row];
        // The row is moved onto the object it hit, so that the small contact blast is centred on
        // it, and put back before it is freed. Both moves are announced to the index.
        p.x = placement_table[t].x;
        p.y = placement_table[t].y;
        obj_index_moved(row);
        wpn_blast_around_object(row, CONTACT_BLAST, object_table[row].weapon_p2);
        wpn_impact(row);
        p.x = x;
        p.y = y;
        obj_index_moved(row);
        *result = obj_kill(row);
        return true;
    }
    return false;
}

// The projectile itself fires, but only while its shooter lives and has a target. If not,
// weapon_shots is kept and the next due step tries again; after firing it is zero, which stops
// both callers from asking again.
void fire_sub_shot(i32 row, i32 t0) {
    ObjectRecord& o = object_table[row];
    const i32 shooter = o.shooter;
    if (shooter < 0 || !obj_live_row(shooter) || object_table[shooter].target < 0) return;
    wpn_fire(row);
    o.weapon_shots = 0;
    if (o.state_counter == t0) ++o.state_counter;
}

}  // namespace

// Chooses one way of moving for this step (launch, lob or direct flight), counts down, then tests
// for the end, for contact and for a sub-shot, in that order. t0 and z0 hold the counter and
// altitude from before the step changed them.
i32 fx_state_projectile(i32 row) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    const i32 t0 = o.state_counter;
    const i32 z0 = p.altitude;
    const i32 armor = def_armor_of_row(row);
    const bool lobbed = (o.flags & OBJF_LOBBED) != 0;
    i32 result = 1;
    if ((o.flags & OBJF_LAUNCH_PHASE) && o.state_step < LAUNCH_STEPS) {
        launch_step(row);
    } else if (lobbed) {
        lob_step(row, z0);
    } else {
        // Spreads the remaining height over the remaining steps: 40 to climb with 20 steps left
        // gives 2 a step. The test on t0 prevents a division by zero.
        if (o.aim_altitude != p.altitude && t0 != 0)
            o.vel_z = static_cast<f32>(o.aim_altitude - p.altitude) / static_cast<f32>(t0);
        // When this returns true the row has already been freed, so the function must leave at
        // once.
        if (armor == ARMOR_TORPEDO && torpedo_step(row, &result)) return result;
        if (aim_distance(row) <= o.speed) return burst_on_aim(row);
    }
    if (!(armor == ARMOR_TORPEDO && p.altitude >= 2)) --o.state_counter;

    const bool still_lobbed = (o.flags & OBJF_LOBBED) != 0;
    // A lobbed shell ends by reaching the ground whatever its counter says; the others end when
    // the counter runs out.
    if ((!still_lobbed && o.state_counter < 1) || (still_lobbed && p.altitude < 1)) {
        if (p.altitude < 0) p.altitude = 0;
        o.state_counter = 0;
        if (armor != ARMOR_BARRIER_LAYER) return burst(row);
        return floating_charge_step(row, z0);
    }

    // A climbing projectile skips the contact test, so a shot fired from low down is not stopped
    // by objects beside its start.
    const bool rising = o.vel_z > 0.0f || fx_register_f(row, FX_REG_ALT_DELTA) > 0.0f;
    if (net_state == NET_STATE_OFF && p.altitude < CONTACT_CEILING && armor != ARMOR_BARRIER_LAYER && !rising &&
        contact(row, &result))
        return result;

    if (o.weapon_shots > 0) {
        const ResourceDef* d = def_of_row(row);
        const bool fast_bullet = d && d->type == DEF_TYPE_SMALLBULLET && o.speed >= FAST_BULLET;
        // Outside the slow-flight case, a sub-shot is due when the counter is a multiple of 7,
        // such as 21, 14 or 7. Fast small bullets do not wait for that.
        const bool due = o.state_counter % SUB_SHOT_EVERY == 0 || (o.speed < SLOW_FLIGHT && p.altitude > 1);
        if (fast_bullet || due) fire_sub_shot(row, t0);
    }
    return 1;
}

// Runs a vertical or an ordinary launch first, then homes: each step it takes the live target's
// position anew, or keeps the last aim point. Launch steps do not use up flight time, since they
// return before the countdown.
i32 fx_state_guided_missile(i32 row) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    const i32 t0 = o.state_counter;
    if ((o.flags & OBJF_VERTICAL_LAUNCH) && o.state_step < LAUNCH_STEPS) {
        ++o.state_counter;
        f32 vs = fx_register_f(row, FX_REG_ALT_DELTA);
        if (vs >= VERTICAL_LAUNCH_END) p.altitude = static_cast<i16>(p.altitude + static_cast<i32>(vs));
        vs += fx_register_f(row, FX_REG_ALT_RATE);
        fx_set_register_f(row, FX_REG_ALT_DELTA, vs);
        o.zoom = 1.0f;
        // The climb rate, not a step count, ends this phase. Starting at 12 with a rate of -2,
        // nine calls move the altitude by 12, 10 and so on down to -4, 36 in all; the rate is then
        // -6 and state_step jumps to the end.
        if (vs < VERTICAL_LAUNCH_END) o.state_step = LAUNCH_STEPS;
        i32 roll = vs >= VERTICAL_CLIMB ? ROLL_STRAIGHT_UP : r3d_angle_of_vector_scaled(VERTICAL_CLIMB, -vs);
        // Brings the angle into the signed half-turn range before it is narrowed to i16.
        if (roll > ANGLE_UNITS / 2) roll -= ANGLE_UNITS;
        p.roll = static_cast<i16>(roll);
        face_aim(row);
        if (o.state_step < LAUNCH_STEPS) {
            fly(row, LAUNCH_CREEP);
        } else {
            fly(row, o.speed);
            // Without a target, live_target fails from here on, so the missile flies to the fixed
            // aim point and does not chase.
            o.target = -1;
        }
        return 1;
    }
    if ((o.flags & OBJF_LAUNCH_PHASE) && o.state_step < LAUNCH_STEPS) {
        launch_step(row);
        if (o.state_step >= LAUNCH_STEPS) {
            if (live_target(row)) follow_target(row);
            ++o.state_counter;
        }
        return 1;
    }
    --o.state_counter;
    // A counter of 0 still flies; the missile bursts where it is on the step after that.
    if (o.state_counter < 0) return burst(row);
    if (live_target(row)) follow_target(row);
    const f32 dx = static_cast<f32>(o.aim_x - ix(row)), dy = static_cast<f32>(o.aim_y - iy(row));
    const f32 dist = std::sqrt(dx * dx + dy * dy);
    const f32 dz = static_cast<f32>(o.aim_altitude - p.altitude);
    p.heading = static_cast<i16>(r3d_angle_of_vector_scaled(dx, dy));
    p.roll = static_cast<i16>(r3d_angle_of_vector_scaled(dist, dz * 0.25f));
    const f32 steps = o.speed != 0.0f ? dist / o.speed : 0.0f;
    // Makes height and distance run out together: 200 away at speed 10 is 20 steps, so 40 of
    // height gives 2 a step. Zero speed or zero distance gives no vertical speed.
    o.vel_z = steps != 0.0f ? dz / steps : 0.0f;
    const bool launched = (o.flags & (OBJF_LAUNCH_PHASE | OBJF_VERTICAL_LAUNCH)) != 0;
    // Ends within one step of the aim, or when a missile that had a launch phase is down at
    // altitude 0; in both cases the burst is placed on the aim point.
    if (!(dist > o.speed && (!launched || p.altitude > 0))) return burst_on_aim(row);
    fly(row, o.speed);
    if (!(o.flags & OBJF_VERTICAL_LAUNCH) && o.state_counter % SUB_SHOT_EVERY == 0 && o.weapon_shots > 1)
        fire_sub_shot(row, t0);
    return 1;
}

namespace {

void ground_mark(i32 row, const ResourceDef* d, bool on_screen) {
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    if (p.altitude >= 2 || !(d->frag_flags & (DEF_FRAG_GROUND_MARK | DEF_FRAG_ALWAYS_MARK)) || o.carrier != 0) return;
    const i32 x = ix(row), y = iy(row);
    const bool water = wpn_is_water_at(x, y) != 0;
    if (!water && map_terrain_class_at(x, y) == TERRAIN_NO_MARK) return;
    // The splash is heard even when the tests below leave no visible mark.
    if (water) snd_play_at(SFX_SPLASH, x, y);
    const i32 mark = def_find_by_name(water ? "Splash" : "Crater");
    if (mark <= 0 || !on_screen) return;
    // This is why floating_charge_step clears OBJF_LOBBED: only a definition with
    // DEF_FRAG_ALWAYS_MARK still leaves a mark then.
    if (!((o.flags & OBJF_LOBBED) || (d->frag_flags & DEF_FRAG_ALWAYS_MARK))) return;
    if (ai_any_other_object_within_radius(x, y, GROUND_MARK_CLEARANCE, row)) return;
    const i32 m = water ? wpn_spawn_effect(mark, o.drawn_x, o.drawn_y, 0, fx_state_anim_once_successor, -2, SIDE_NEUTRAL)
                        : wpn_spawn_effect(mark, o.drawn_x, o.drawn_y, 0, ai_state_fx_count_then_fade, -1, SIDE_NEUTRAL);
    if (m <= 0) return;
    placement_table[m].kind = PLACE_KIND_FLAT;
    object_table[m].vel_x = object_table[m].vel_y = object_table[m].vel_z = 0.0f;
}

// The definition's own sound comes first, though not for units and barriers; next weapon_p3; a
// unit or barrier with neither gets the big explosion, and anything else stays silent.
void impact_sound(i32 row, const ResourceDef* d, bool unit_or_barrier) {
    const i32 x = ix(row), y = iy(row);
    if (d->move_sound != 0 && !unit_or_barrier)
        snd_play_at(d->move_sound, x, y);
    else if (object_table[row].weapon_p3 != 0)
        snd_play_at(object_table[row].weapon_p3, x, y);
    else if (unit_or_barrier)
        snd_play_at(SFX_BIG_EXPLOSION, x, y);
}

// Turns the freshly spawned effect e into the explosion of row, which must still be in use because
// its velocity is read here. The drift is an eighth of that velocity: 16 becomes 2.
void shape_explosion(i32 e, i32 row, bool cloud, bool nuclear) {
    ObjectRecord& x = object_table[e];
    PlacementRecord& xp = placement_table[e];
    const ObjectRecord& o = object_table[row];
    if (xp.altitude < 1) xp.altitude = 1;
    x.state_counter = 1;
    xp.side = SIDE_NEUTRAL;
    xp.kind = PLACE_KIND_PROJECTILE;
    x.vel_x = o.vel_x * EXPLOSION_DRIFT;
    x.vel_y = o.vel_y * EXPLOSION_DRIFT;
    x.vel_z = o.vel_z * EXPLOSION_DRIFT;
    // Replaces whatever flags the spawn had set; it does not add to them.
    x.flags = OBJF_EXPLOSION;
    x.drawn_x = ix(e);
    x.drawn_y = iy(e);
    if (cloud) {
        x.process = fx_state_particle_cloud;
        x.alias = 1;
        x.zoom = 0.0001f;
        x.state_counter = 0;
    }
    if (nuclear) {
        wpn_make_nuclear_blast(e, row);
        ai_count_area_weapon_for_side(row);
    }
}

}  // namespace

// Makes the mark, sound, shake, explosion and light for a row, but neither deals the blast damage
// nor frees the row; the callers here do both. Without a valid weapon definition it stops before
// the mark and the sound.
i32 wpn_impact(i32 row) {
    if (!obj_row_in_table(row)) return 1;
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    const bool on_screen = ai_is_on_screen(row) != 0;
    if (on_screen && o.mode_byte != MODE_PARTICLE_SCRIPT) ++explosion_counter;
    const ResourceDef* d = def_of_row(row);
    const ResourceDef* ed = o.weapon_def > 0 ? def_at(o.weapon_def) : nullptr;
    if (!d || !ed || o.weapon_def >= resource_def_count) return 1;

    const bool unit_or_barrier = def_is_unit_or_land_barrier(row) != 0;
    ground_mark(row, d, on_screen);
    impact_sound(row, d, unit_or_barrier);

    const bool nuclear = ed->armor_class == ARMOR_NUCLEAR;
    const bool cloud = d->armor_class == ARMOR_CLOUD_WEAPON;
    const bool forced = nuclear || cloud;
    // Nuclear and cloud weapons get their explosion even off screen, and also pass the two savings
    // below, because shape_explosion starts their lasting effects from it.
    if (!((!unit_or_barrier && on_screen) || forced)) return 1;
    if (cpu_rating < SLOW_MACHINE && !forced && ai_any_marked_object_near_point(ix(row), iy(row), EXPLOSION_CLEARANCE))
        return 1;
    if (effects_skip_frames != 0 && !forced) return 1;
    ++impact_counter;
    if (p.altitude < 1 && (o.flags & (OBJF_LOBBED | OBJF_DROPPED)) && on_screen) {
        // A sixth of the blast, scaled by the player's zoom.
        const f32 shake = static_cast<f32>(o.weapon_p4 / 6);
        // The sixth is taken in integers: a radius of 100 gives 16, and a zoom of 0.5 makes it 8.
        // A zoom of zero leaves the shake unscaled.
        screen_shake = static_cast<i32>(camera_zoom != 0.0f ? shake * camera_zoom : shake);
    }
    const i32 e = wpn_spawn_effect(o.weapon_def, o.drawn_x, o.drawn_y, p.heading, fx_state_smoke_puff,
                                   o.drawn_altitude, SIDE_NEUTRAL);
    // The spawn may give no usable row, so the result is checked before it serves as an index; the
    // light is skipped along with the explosion.
    if (e >= 1 && e < OBJ_TABLE_ROWS) {
        shape_explosion(e, row, cloud, nuclear);
        if (ed->light[3] != 0)
            r3d_add_light(ix(row), iy(row), ed->light[5] + LIGHT_STANDALONE, ed->light[0], ed->light[1], ed->light[2],
                          ed->light[3], p.altitude);
    }
    return 1;
}
