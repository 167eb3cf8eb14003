#include "ai/wrecks_drones.h"

#include <algorithm>

#include <cstdio>

#include "ai/behaviour_aircraft.h"
#include "ai/behaviour_mines.h"
#include "ai/construction.h"
#include "ai/movement_internal.h"
#include "ai/object_bounds.h"
#include "ai/orders.h"
#include "ai/weapon_reach.h"
#include "ai/behaviour_patrol.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "platform/present_random.h"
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
#include "sim/random.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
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

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_travel_at_target(i32) { return 1; }

namespace {

constexpr i32 FRAG_FLIPS = 0x200;  // the wreck rolls over instead of blowing apart
// A wreck still turning this far one way rolls over that way.
constexpr i32 WRECK_FLIP_TURN = 64;
constexpr i32 WRECK_FLIP_LEFT_ABOVE = 50;  // of 100: the share of even flips that go left
constexpr i32 WRECK_SMOKE_EVERY = 8;
constexpr i32 WRECK_BILLOW_DY = 4;
constexpr i32 WRECK_BILLOW_HEADING = 1024;
constexpr f32 WRECK_BILLOW_ZOOM = 0.25f;

const char* wreck_script_name(i32 row, const ResourceDef* d) {
    if (!d || !(d->frag_flags & FRAG_FLIPS)) return "BlowOut";
    const PlacementRecord& p = placement_table[row];
    const i32 turn = ai_angle_difference(p.heading, p.target_heading);
    if (turn >= WRECK_FLIP_TURN) return "FlipRight";
    if (turn <= -WRECK_FLIP_TURN) return "FlipLeft";
    // Which way it rolls is only seen, never simulated further apart.
    return plat_present_random() % 100 > WRECK_FLIP_LEFT_ABOVE ? "FlipLeft" : "FlipRight";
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

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_attached_follow(i32) { return 1; }

// stand-in: nobody is jammed.
void ai_jam_nearby_units(i32) {}

// stand-in: nothing is drawn.
void ai_spawn_jam_marker(i32) {}
namespace {

// FRAGFLAGS bits that let a blast mark the ground: 4 when the shot's own flag
// word asks for it (lobbed fire), 8 for any mover.
constexpr i32 FRAG_GROUND_MARK = 0x4;
constexpr i32 FRAG_ALWAYS_MARK = 0x8;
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
    if (!(d.frag_flags & (FRAG_GROUND_MARK | FRAG_ALWAYS_MARK)) || !free_standing || cls == TERRAIN_NOPASS) return false;
    const i32 x = ix(row), y = iy(row);
    const bool water = is_water_class(cls);
    if (water) snd_play_at(SFX_SPLASH, x, y);
    const i32 mark = def_find_by_name(water ? "Splash" : "Crater");
    const ResourceDef* md = mark > 0 ? def_at(mark) : nullptr;
    if (!md || !on_map) return false;
    if (!((o.flags & OBJF_LOBBED) || (d.frag_flags & FRAG_ALWAYS_MARK))) return false;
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

// A successor that carries on a building starts its command script no earlier
// than a building raised on a site does.
constexpr i32 SUCCESSOR_SCRIPT_MODE_MIN = 2;

// A shore building's units leave off the corner its orientation faces.
void set_shore_rally_point(i32 row, i32 orientation) {
    static constexpr i32 corner[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    const i32 q = orientation >= 0 && orientation <= 3 ? orientation : 0;
    const PlacementRecord& p = placement_table[row];
    object_table[row].rally_x = ai_rounded(p.x) + corner[q][0] * SITE_SHORE_RALLY;
    object_table[row].rally_y = ai_rounded(p.y) + corner[q][1] * SITE_SHORE_RALLY;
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
                if (next->build_terrain == BUILD_TERRAIN_SHORE) set_shore_rally_point(s, o.build_row);
                so.army = o.army;
                placement_table[s].side = p.side;
                placement_table[s].kind = PLACE_KIND_OBJECT;
                so.script_mode = std::max(o.script_mode, SUCCESSOR_SCRIPT_MODE_MIN);
            }
        }
    }
    o.linked_row = 0;
    return obj_kill(row);
}
