/*
 * Deals area damage to the objects around a blast and takes dying objects through debris, smoke
 * and removal. Both blast functions walk the object grid, filter the rows and pass each hit to
 * deliver, which decides by network role whether it is applied here and reported to other
 * machines. wpn_run_destruction_sequence plays one step of a definition's damage list per call,
 * with units_lost as its place in that list. A step can start a script or a burning state, or hand
 * the row to wpn_state_death. Dead rows are put on the neutral side, which makes later blasts pass
 * over them.
 */
#include "sim/blast.h"

#include <cmath>
#include <cstdlib>

#include "ai/damage.h"
#include "ai/process_tests.h"
#include "ai/unit_state.h"
#include "ai/unit_statistics.h"
#include "ai/weapon_reach.h"
#include "ai/wrecks_drones.h"
#include "map/res_graphics.h"
#include "map/terrain_classes.h"
#include "media/sound_fx.h"
#include "net/net_state.h"
#include "media/sound.h"
#include "render3d/lights.h"
#include "script/trigger_events.h"
#include "sim/effects.h"
#include "sim/map_bounds.h"
#include "sim/mission_state.h"
#include "sim/motion.h"
#include "sim/objects.h"
#include "sim/particle_scripts.h"
#include "sim/particles.h"
#include "sim/random.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/spawn.h"

// Any value but 0 switches off the height test in wpn_blast_around_object; the value also travels
// in the host's damage event.
i32 area_blast_kind = 0;
i32 depth_charge_blast = 0;

namespace {

// Has to match the cell size of the object grid: a larger step in walk_cells would skip cells, a
// smaller one would visit a cell twice and deal its damage twice.
constexpr i32 GRID_CELL = 160;
// The blast reaches objects within 100 of its height, 200 for a blast high up.
constexpr i32 BLAST_HEIGHT_WINDOW = 100;
constexpr i32 BLAST_HEIGHT_WINDOW_HIGH = 200;
constexpr i32 HIGH_BLAST = 300;
constexpr i32 AIR_BLAST = 50;  // from here up the ground is out of reach
// A submerged object is hidden from blasts until it has surfaced this far.
constexpr i32 SURFACED_SMOKE = 10;
// The first altitude out of reach of wpn_blast_at_point: an object at 10 is hit, one at 11 is not.
constexpr i32 POINT_BLAST_CEILING = 11;

constexpr i32 WRECK_BURN_STEPS = 180;
constexpr i32 WRECK_SMOKE_STEPS = 120;
constexpr i32 WRECK_LIGHT_STEPS = 100;
constexpr i32 BURN_SMOKE_STEPS = 300;
constexpr i32 BURN_LIGHT_STEPS = 250;
constexpr i32 SMOKE_EVERY = 8;
constexpr i32 BILLOW_HEADING = 1024;
constexpr f32 BILLOW_ZOOM = 0.1f;
constexpr i32 FIRE_LIGHT_KIND = 2;
constexpr i32 DEBRIS_ALTITUDE = -2;
constexpr i32 COUNTDOWN_KILL_STEPS = 10;
constexpr i32 EXPLOSION_CLEARANCE = 64;
// The threshold a draw from 0 to 99 must exceed, not the chance itself: only 91 to 99 scream,
// about 9 deaths in 100.
constexpr i32 SCREAM_CHANCE = 90;

i32 frag_of(i32 row) {
    const ResourceDef* d = def_of_row(row);
    return d ? d->frag_flags : 0;
}

i32 px(i32 row) { return obj_truncate_coordinate(placement_table[row].x); }
i32 py(i32 row) { return obj_truncate_coordinate(placement_table[row].y); }

// Rows below static_object_count are the fixed ones. Row 0 is refused as well, because 0 stands
// for no object in fields such as shooter.
bool is_dynamic_row(i32 row) { return row >= static_object_count && row >= 1 && row < object_count; }

// Objects a blast around a source never touches.
bool spared(i32 source, i32 t, i32 z) {
    const ObjectRecord& s = object_table[source];
    const ObjectRecord& o = object_table[t];
    const PlacementRecord& p = placement_table[t];
    // A source that has self_destruct set to 0 or more does not hit itself; with a negative value
    // it can be among its own targets.
    if (t == source && s.self_destruct >= 0) return true;
    if (obj_row_is_free(t)) return true;
    // Neither the shooter nor anything else that came from the same shooter is hurt, so shots of
    // one salvo do not destroy each other.
    if (s.shooter > 0 && (t == s.shooter || o.shooter == s.shooter)) return true;
    if (net_state == NET_STATE_CLIENT && o.id != 0) return true;
    if (ai_is_diving_or_looping(t)) return true;
    const i32 armor = def_armor_of_row(t);
    if (armor == ARMOR_SUPPLY_STATION || armor == ARMOR_PAD || armor == ARMOR_AIR_PARK || armor == ARMOR_PARK_MARKER)
        return true;
    const i32 source_armor = def_armor_of_row(source);
    const bool submerged = (o.flags & OBJF_SUBMERGED) != 0;
    // Together with the next test this sorts targets by depth: a barrier layer's charge hits
    // submerged objects only, a torpedo hits both kinds, and other sources reach a submerged
    // object only once its smoke value is above 10.
    if (source_armor == ARMOR_BARRIER_LAYER && !submerged) return true;
    if (submerged && o.smoke <= SURFACED_SMOKE && source_armor != ARMOR_BARRIER_LAYER &&
        source_armor != ARMOR_TORPEDO)
        return true;
    // Applies on top of the height window: a blast at 80 is within 100 of an object at altitude 0,
    // yet leaves it alone.
    if (z >= AIR_BLAST && p.altitude <= 0) return true;
    return o.process == obj_state_end || p.side == SIDE_NEUTRAL;
}

// The damage of one hit: the host tells the others about objects with an id,
// and every machine that may applies it.
void deliver(i32 t, i32 damage, i32 shooter, i32 x, i32 y) {
    ObjectRecord& o = object_table[t];
    // The event carries the attacker fields as they stand, so a caller that names an attacker must
    // fill them in before this call. A client gets past the second test only for rows with id 0.
    if (net_state == NET_STATE_HOST && o.id != 0)
        net_send_damage_event(t, damage, area_blast_kind, o.attacker_id, o.attacker, x, y);
    if (net_state == NET_STATE_OFF || net_state == NET_STATE_HOST || o.id == 0) {
        ai_damage_linked_units(t, damage, shooter);
        ai_apply_damage(t, damage, shooter);
    }
}

// Calls fn(row) for every object chained in the grid cells that cover the
// square of half side radius around (x, y), one cell beyond on every side;
// fn returns false to stop the walk.
template <class Fn>
void walk_cells(i32 x, i32 y, i32 radius, Fn fn) {
    // The extra cell makes the samples reach past the far edge. With x 500 and radius 100 they
    // fall at 240, 400, 560 and 720, which covers 400 to 600 wherever the cell borders lie.
    const i32 reach = radius + GRID_CELL;
    for (i32 cy = y - reach; cy <= y + reach; cy += GRID_CELL) {
        for (i32 cx = x - reach; cx <= x + reach; cx += GRID_CELL) {
            i32 guard = 0;
            // The guard ends the walk after as many links as the table has rows, so a chain that
            // loops back on itself cannot hang the game.
            for (i32 t = obj_grid_head_at(cx, cy); t >= 0 && t < OBJ_TABLE_ROWS && guard < OBJ_TABLE_ROWS;
                 t = object_table[t].next_in_cell, ++guard) {
                // Leaves the whole walk, not just this cell.
                if (!fn(t)) return;
            }
        }
    }
}

void destroyed(i32 row) {
    ai_release_supply_carrier(row);
    trig_handle_event(row, TRIGGER_EVENT_DESTROYED);
}

// The neutral side takes the row out of later blasts, and the cleared carrier lets wpn_state_death
// show its explosion. Code that still needs the object's own side must run before this.
void set_dead(i32 row) {
    placement_table[row].side = SIDE_NEUTRAL;
    object_table[row].carrier = 0;
}

// The particle-script end of a destruction sequence.
void start_final_script(i32 row, i32 script) {
    ai_release_supply_carrier(row);
    fx_start_script(row, script);
    fx_run_script(row);
    set_dead(row);
    trig_handle_event(row, TRIGGER_EVENT_DESTROYED);
}

}  // namespace

void wpn_make_nuclear_blast(i32 blast, i32 from) {
    ObjectRecord& b = object_table[blast];
    const ObjectRecord& o = object_table[from];
    b.process = fx_state_nuclear_explosion;
    b.state_counter = 0;
    b.zoom = 2.0f;
    b.weapon_p2 = o.weapon_p2;
    b.weapon_p4 = o.weapon_p4;
    // The side is read from the dying object here, so this must be called before set_dead turns
    // that object neutral.
    b.army = placement_table[from].side;
    b.owner = o.owner;
}

namespace {

// The final object of a destruction sequence takes the object's place.
void spawn_final_object(i32 row, i32 def) {
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    spawn_context.net_mode = SPAWN_NORMAL;
    const i32 n = wpn_spawn_effect(def, o.drawn_x, o.drawn_y, p.heading, o.process, o.drawn_altitude, p.side);
    if (n > 0) {
        // This sets state_counter to 1, so the reset to 0 has to come after it.
        wpn_hold_still(n);
        object_table[n].state_counter = 0;
        object_table[n].carrier = 0;
        object_table[n].zoom = 1.0f;
        placement_table[n].side = SIDE_NEUTRAL;
        placement_table[n].kind = PLACE_KIND_SMOKE;
        if (def_armor_of_row(n) == ARMOR_NUCLEAR) {
            wpn_make_nuclear_blast(n, row);
            ai_count_area_weapon_for_side(row);
        }
    }
    ai_release_supply_carrier(row);
    // Happens even when the spawn failed, so the old object still goes on to its death.
    o.process = wpn_state_death;
    set_dead(row);
    trig_handle_event(row, TRIGGER_EVENT_DESTROYED);
}

// The end of the steps: the final link, if the definition has one.
void run_final_link(i32 row, u32 link, bool count_all_steps) {
    if (link == 0) return;
    // One flag bit tells the two kinds of link apart: with it set, the remaining bits are a script
    // number; without it, the whole value is a definition index.
    if (link & DEF_DAMAGE_LINK_SCRIPT) {
        if (count_all_steps) object_table[row].units_lost = def_of_row(row)->damage_link_count;
        start_final_script(row, static_cast<i32>(link & ~DEF_DAMAGE_LINK_SCRIPT));
    } else {
        spawn_final_object(row, static_cast<i32>(link));
    }
}

void spawn_smoke_column(i32 row, i32 def, i32 x, i32 y) {
    // The key is given to the spawn context before the spawn and written to the new record
    // afterwards, which ties the column to the burning object's id.
    spawn_context.group_key = object_table[row].id;
    const i32 c = wpn_spawn_effect(def, x, y, 0, fx_state_smoke_column, 1, SIDE_NEUTRAL);
    if (c <= 0) return;
    placement_table[c].kind = PLACE_KIND_SMOKE;
    object_table[c].zoom = 1.0f;
    object_table[c].group_key = object_table[row].id;
    object_table[c].light_slot = r3d_add_light(x, y, FIRE_LIGHT_KIND, 10, 2, 2, 20, -1);
}

void fire_step(i32 row, i32 def, const FireDamage& step) {
    ObjectRecord& o = object_table[row];
    const i32 x = o.drawn_x, y = o.drawn_y;
    const bool pair_a = step.smoke_a_x != 0 || step.smoke_a_y != 0;
    const bool pair_b = step.smoke_b_x != 0 || step.smoke_b_y != 0;
    // An offset of (0, 0) means no column. With a at (0, 0) and b at (12, -8), one column rises at
    // x + 12, y - 8 and the object stays as it is; with both at (0, 0) the object itself collapses
    // and burns.
    if (!pair_a && !pair_b) {
        const i32 f = wpn_spawn_effect(def, x, y + 1, 0, fx_state_anim_once_half, DEBRIS_ALTITUDE, SIDE_NEUTRAL);
        if (f > 0) object_table[f].zoom = 4.0f;
        destroyed(row);
        o.state_counter = 0;
        o.saved_process = nullptr;
        o.process = fx_state_burning;
        placement_table[row].altitude = DEBRIS_ALTITUDE;
        set_dead(row);
    }
    if (pair_a) spawn_smoke_column(row, def, x + step.smoke_a_x, y + step.smoke_a_y);
    if (pair_b) spawn_smoke_column(row, def, x + step.smoke_b_x, y + step.smoke_b_y);
}

void billow(i32 row, i32 light_attachment, bool with_light) {
    const PlacementRecord& p = placement_table[row];
    const i32 b = wpn_spawn_named_effect("BigBillow", px(row), py(row), BILLOW_HEADING, fx_state_rising_debris,
                                         p.altitude, SIDE_NEUTRAL);
    if (b <= 0) return;
    object_table[b].zoom = BILLOW_ZOOM;
    wpn_hold_still(b);
    if (with_light)
        object_table[b].light_slot =
            r3d_add_light(px(row), py(row), FIRE_LIGHT_KIND, 10, 2, 2, 140, light_attachment);
}

bool smoke_due(i32 row, i32 limit) {
    // Due at counts 0, 8, 16 and so on below the limit. A limit of 120 gives up to 15 puffs, the
    // last at 112, and puffs that fall due off screen are dropped, not made up later.
    const i32 c = object_table[row].state_counter;
    return smoke_effects_on && c < limit && c % SMOKE_EVERY == 0 && ai_is_on_screen(row);
}

void still_puff(i32 n) {
    wpn_hold_still(n);
    placement_table[n].side = SIDE_NEUTRAL;
    placement_table[n].kind = PLACE_KIND_PROJECTILE;
}

void explode(i32 row) {
    const PlacementRecord& p = placement_table[row];
    const i32 x = px(row), y = py(row);
    const bool on_screen = ai_is_on_screen(row) != 0;
    const bool grounded = p.altitude < 2;
    snd_play_at(SFX_SMALL_EXPLOSION, x, y);
    // The burst and the shake are for the player's view only, while the sound above is played in
    // any case. The shake grows as the view zooms out: 4 at zoom 2, 16 at zoom 0.5, and none at
    // zoom 0, which would divide by zero.
    if (on_screen && !ai_any_marked_object_near_point(x, y, EXPLOSION_CLEARANCE)) {
        // The shake goes by the player's zoom, not by the scale the renderer
        // last drew something at.
        if (grounded && camera_zoom != 0.0f) screen_shake = static_cast<i32>(8 / camera_zoom);
        const i32 b = wpn_spawn_named_effect(grounded ? "GrndBomb" : "Bomb", x, y, p.heading, fx_state_smoke_puff,
                                             p.altitude, SIDE_NEUTRAL);
        if (b > 0) {
            still_puff(b);
            object_table[b].flags = OBJF_EXPLOSION;
            object_table[b].light_slot = wpn_light_from_def(b, x, y, p.altitude);
        }
    }
    const bool submerged = (object_table[row].flags & OBJF_SUBMERGED) != 0;
    // Off screen, only submerged objects and definitions with the splash flag go on to the splash.
    if (!on_screen && !(frag_of(row) & DEF_FRAG_SPLASH_OFF_SCREEN) && !submerged) return;
    const char* splash = nullptr;
    // These get the large splash without a look at the terrain; other objects need water under
    // them, and on land there is none.
    if (submerged || def_armor_of_row(row) == ARMOR_DECK_CARRIER)
        splash = "LargeSplash";
    else if (wpn_is_water_at(x, y))
        splash = "MediumSplash";
    if (!splash) return;
    const i32 s = wpn_spawn_named_effect(splash, x, y, 0, fx_state_smoke_puff, p.altitude, SIDE_NEUTRAL);
    if (s <= 0) return;
    snd_play_at(SFX_SPLASH, x, y);
    still_puff(s);
}

// Impacts not listed give null, upon which wpn_state_death removes the soldier without a script.
const char* infantry_death_script(i32 impact) {
    switch (impact) {
    case 50: return "RunUpHuman";
    case 40: return "BlowUpHuman";
    case 60: return "ThrowUpHuman";
    case 12: return "ShootUpHuman";
    default: return nullptr;
    }
}

}  // namespace

i32 wpn_spawn_effect(i32 def, i32 x, i32 y, i32 heading, ObjectProcess process, i32 altitude, i32 side) {
    // Definition 0 and indices outside the table spawn nothing and return 0, so callers take only
    // a result above 0 as a row.
    if (def <= 0 || def >= resource_def_count) return 0;
    spawn_context.effect_flag = SPAWN_EFFECT;
    return obj_spawn(def, x, y, static_cast<i16>(heading), process, static_cast<i16>(altitude), side);
}

i32 wpn_spawn_named_effect(const char* name, i32 x, i32 y, i32 heading, ObjectProcess process, i32 altitude,
                           i32 side) {
    return wpn_spawn_effect(def_find_by_name(name), x, y, heading, process, altitude, side);
}

void wpn_hold_still(i32 row) {
    ObjectRecord& o = object_table[row];
    o.vel_x = o.vel_y = o.vel_z = 0.0f;
    o.speed = 0.0f;
    // Leaves the counter at 1, not 0; a caller whose process must start from 0 has to reset it
    // afterwards.
    o.state_counter = 1;
}

i32 wpn_light_from_def(i32 row, i32 x, i32 y, i32 attachment) {
    const ResourceDef* d = def_of_row(row);
    // A fourth light value of 0 means that the definition has no light.
    if (!d || d->light[3] == 0) return 0;
    return r3d_add_light(x, y, d->light[5], d->light[0], d->light[1], d->light[2], d->light[3], attachment);
}

void wpn_direction(i32 heading, f32* dx, f32* dy) {
    // Leaves its result in the shared angle_radians, which the next two lines read. The sine is
    // negated, so an angle of a quarter turn gives (0, -1).
    obj_set_angle(heading);
    *dx = static_cast<f32>(std::cos(angle_radians));
    *dy = static_cast<f32>(-std::sin(angle_radians));
}

i32 wpn_is_water_at(i32 x, i32 y) {
    const i32 cls = map_terrain_class_at(x, y);
    // Counts on the water classes being numbered without a gap from ocean to stream; a land class
    // put between them would pass as water.
    return cls >= TERRAIN_OCEAN && cls <= TERRAIN_STREAM ? 1 : 0;
}

void wpn_blast_around_object(i32 row, i32 radius, i32 damage) {
    if (!obj_live_row(row)) return;
    const PlacementRecord& sp = placement_table[row];
    const i32 x = px(row), y = py(row);
    // A source below ground level blasts as if at 0, so its depth does not use up part of the
    // height window.
    const i32 z = sp.altitude < 0 ? 0 : sp.altitude;
    const i32 shooter = object_table[row].shooter;
    const bool single_hit = def_armor_of_row(row) == ARMOR_TORPEDO;
    // A blast at 299 reaches altitudes 199 to 399, one at 300 reaches 100 to 500.
    const i32 window = z >= HIGH_BLAST ? BLAST_HEIGHT_WINDOW_HIGH : BLAST_HEIGHT_WINDOW;
    walk_cells(x, y, radius, [&](i32 t) {
        if (spared(row, t, z)) return true;
        const PlacementRecord& tp = placement_table[t];
        // The reach is a square, not a circle: with radius 100, an object 90 away on both axes is
        // hit although it is about 127 away.
        if (std::abs(x - px(t)) > radius || std::abs(y - py(t)) > radius) return true;
        if (area_blast_kind == 0 && std::abs(z - tp.altitude) > window) return true;
        ObjectRecord& o = object_table[t];
        // Only a shooter that is a live-range row of another side is recorded as attacker.
        // Otherwise the fields are cleared, so that an earlier attacker is not reported with this
        // hit.
        if (is_dynamic_row(shooter) && placement_table[shooter].side != tp.side) {
            o.attacker_id = object_table[shooter].id;
            o.attacker = shooter;
        } else {
            o.attacker_id = 0;
            o.attacker = 0;
        }
        const bool bridge = def_type_of_row(t) == DEF_TYPE_BRIDGE;
        deliver(t, damage, shooter, x, y);
        // A torpedo spends itself on the first object it hits. A bridge ends the walk for every
        // kind of blast, so objects later in the walk take nothing.
        return !single_hit && !bridge;
    });
}

void wpn_blast_at_point(i32 x, i32 y, i32 radius, i32 damage) {
    walk_cells(x, y, radius, [&](i32 t) {
        const PlacementRecord& tp = placement_table[t];
        if (obj_row_is_free(t) || tp.altitude >= POINT_BLAST_CEILING || tp.side == SIDE_NEUTRAL) return true;
        if (object_table[t].process == obj_state_end) return true;
        if (std::abs(x - px(t)) > radius || std::abs(y - py(t)) > radius) return true;
        if (net_state == NET_STATE_CLIENT && object_table[t].id != 0) return true;
        // There is no source object here, so the damage carries shooter 0.
        deliver(t, damage, 0, x, y);
        return true;
    });
}

i32 wpn_run_destruction_sequence(i32 row) {
    if (!obj_live_row(row)) return 0;
    ObjectRecord& o = object_table[row];
    const ResourceDef* d = def_of_row(row);
    if (!d) return 0;
    const DefGraphics& g = def_graphics_table[o.def];
    // units_lost serves as the step number, and the sign of the entry picks the step: with entries
    // 12, 15 and -20, two calls run fire steps with definitions 12 and 15, and the third spawns 20
    // as debris and ends the sequence.
    const i32 s = o.units_lost;
    // Six FIREDAMAGE lines and a DAMAGELINK make seven steps over six
    // entries: every step from the sixth on reads as the end of the list.
    const bool in_list = s >= 0 && s < DEF_FIRE_DAMAGE_MAX;
    const i32 e = in_list ? g.fire_damage[s].def : 0;
    if (e == 0) {
        run_final_link(row, g.damage_link, false);
    } else if (e < 0) {
        const i32 debris = wpn_spawn_effect(-e, o.drawn_x, o.drawn_y + 1, 0, fx_state_anim_once_half, DEBRIS_ALTITUDE,
                                            -1);
        (void)debris;
        trig_handle_event(row, TRIGGER_EVENT_DESTROYED);
        if (g.damage_link == 0) {
            ai_release_supply_carrier(row);
            o.process = wpn_state_death;
            o.units_lost = d->damage_link_count;
            set_dead(row);
            trig_handle_event(row, TRIGGER_EVENT_DESTROYED);
        } else {
            run_final_link(row, g.damage_link, true);
        }
    } else {
        fire_step(row, e, g.fire_damage[s]);
    }
    ++o.units_lost;
    return 0;
}

i32 wpn_state_burning_wreck(i32 row) {
    ObjectRecord& o = object_table[row];
    // Only a wreck on or near the ground is stopped; one at altitude 2 or higher keeps its
    // velocity.
    if (placement_table[row].altitude < 2) o.vel_x = o.vel_y = o.vel_z = 0.0f;
    if (o.state_counter < WRECK_BURN_STEPS && o.carrier == 0) {
        // Movable objects without the building flag skip the burning and go to their death on the
        // next step, with the present process kept in saved_process.
        if (row >= static_object_count && !(frag_of(row) & DEF_FRAG_BURNS_AS_BUILDING)) {
            o.saved_process = o.process;
            o.process = wpn_state_death;
            return 1;
        }
        // Counting from 0, up to 15 billows rise, and the 13 that fall due before step 100 also
        // carry a light.
        if (smoke_due(row, WRECK_SMOKE_STEPS)) billow(row, -1, o.state_counter < WRECK_LIGHT_STEPS);
    }
    ++o.state_counter;
    if (o.state_counter >= WRECK_BURN_STEPS) o.process = wpn_state_death;
    return 1;
}

i32 wpn_state_burning(i32 row) {
    ObjectRecord& o = object_table[row];
    o.vel_x = o.vel_y = o.vel_z = 0.0f;
    if (smoke_due(row, BURN_SMOKE_STEPS)) billow(row, -2, o.state_counter < BURN_LIGHT_STEPS);
    // Nothing here ends the state: the smoke stops at 300, but the row stays in this process until
    // other code changes it.
    ++o.state_counter;
    return 1;
}

i32 wpn_state_death(i32 row) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    const bool infantry = def_is_infantry(row) != 0;
    if (ai_is_on_screen(row) && !infantry && o.mode_byte != MODE_PARTICLE_SCRIPT) ++explosion_counter;
    o.vel_x = o.vel_y = o.vel_z = 0.0f;
    bool explodes = true;
    // Fixed rows skip this block, so neither their wreck nor their explosion flag is looked at and
    // they explode by default.
    if (row >= static_object_count) {
        if (infantry && sim_random() % 100 > SCREAM_CHANCE) snd_play_at(SFX_SCREAM, px(row), py(row));
        // Comes before the infantry and explosion tests, so an object that leaves a wreck neither
        // plays a death script nor explodes here.
        if (frag_of(row) & DEF_FRAG_WRECK) {
            o.process = ai_state_wreck;
            o.state_counter = 0;
            return 1;
        }
        // A soldier of kind 37 on water gets no death script and falls through to the explosion
        // flag and the removal below.
        if (infantry && !def_is_kind37_on_water(row)) {
            const char* name = infantry_death_script(o.impact);
            if (o.impact == 50) snd_play(SFX_SQUISH, SND_VOLUME_FULL, SND_VOLUME_FULL);
            const i32 script = name ? fx_find_script(name) : 0;
            if (script == 0) return obj_kill(row);
            fx_start_script(row, script);
            p.altitude = 0;
            // The row is not killed here, since the script still needs it to play on.
            return 1;
        }
        explodes = (frag_of(row) & DEF_FRAG_EXPLODES) != 0;
    }
    // An object still held by a carrier dies without an explosion of its own.
    if (explodes && o.carrier == 0) explode(row);
    if (def_is_building_or_silo(row)) {
        // Buildings and silos stay in the table for the countdown instead of being removed at
        // once; the neutral side keeps blasts off them meanwhile.
        o.state_counter = COUNTDOWN_KILL_STEPS;
        o.process = obj_state_countdown_kill;
        p.side = SIDE_NEUTRAL;
        return 1;
    }
    return obj_kill(row);
}
