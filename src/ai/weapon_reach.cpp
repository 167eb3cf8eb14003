#include "ai/weapon_reach.h"

#include <cmath>

#include "ai/object_bounds.h"
#include "map/mission_load.h"
#include "map/passability.h"
#include "map/terrain_classes.h"
#include "platform/draw_target.h"
#include "sim/armour_classes.h"
#include "sim/blast.h"
#include "sim/map_bounds.h"
#include "sim/object_flags.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/type_codes.h"

i32 water_search_count = 0;
i32 water_search_through_nopass = 0;

namespace {

// An aircraft counts as this high when the reach is measured for real.
constexpr i32 AIRBORNE_ALTITUDE = 10;
// Below this a target counts as on the ground for an airborne shooter.
constexpr i32 LOW_TARGET_ALTITUDE = 4;
// A large missile can be shot down only this high, and only from the ground.
constexpr i32 MISSILE_INTERCEPT_ALTITUDE = 200;
// Against hidden art a weapon reaches this much further.
constexpr i32 HIDDEN_ART_REACH_BONUS = 96;
// A unit with nothing in the target's slot still claims this much reach.
constexpr i32 MIN_FALLBACK_REACH = 160;
// A launch is not started again while the countdown is under way.
constexpr i32 LAUNCH_RESTART_LIMIT = -100;
// A surfacing carrier's `smoke` while carried units may launch.
constexpr i32 LAUNCH_WINDOW_LIMIT = 50;
constexpr i32 LAUNCH_WINDOW_OPEN = 30;

// The ray search for water.
constexpr i32 RAY_COUNT = 32;
constexpr i32 RAY_ANGLE_STEP = 128;
constexpr i32 RAY_STEP = 24;
constexpr i32 RAY_LENGTH = 4096;
constexpr i32 WATER_CLEARANCE = 64;
// The walk back from the water to the shore.
constexpr i32 SHORE_STEP = 4;
constexpr i32 SHORE_WALK = 96;
constexpr i32 SHORE_INLAND = 48;

// The two rules that settle the category differently.
enum class Rule { choice, reach, reach_in_range };

bool is_aircraft(i32 row) {
    const u8 m = object_table[row].mode_byte;
    return m == MODE_PLANE || m == MODE_HELICOPTER;
}
bool is_naval(i32 row) { return object_table[row].move_mode == MOVE_MODE_NAVAL; }
i32 altitude(i32 row) { return placement_table[row].altitude; }

// A target row the queries may read; rows from saved games and peers that
// lie outside the table count as no target.
bool has_target(i32 target) { return target >= 1 && obj_row_in_table(target); }

// A launcher stripped of what it launches has nothing to fire.
bool empty_launcher(i32 row) {
    const i32 a = def_armor_of_row(row);
    return (a == ARMOR_SILO || a == ARMOR_CARRIER || a == ARMOR_LAUNCHER) && object_table[row].passenger_count == 0;
}

// Units of these classes are fought as ground targets whatever height they
// stand at; the map's own objects of the classes are not.
bool ground_only_target(i32 target) {
    if (target < static_object_count) return false;
    const i32 a = def_armor_of_row(target);
    return a == ARMOR_UNLISTED_SILENT || a == ARMOR_SILENT;
}

i32 category(i32 row, i32 target, Rule rule) {
    const i32 own = rule == Rule::reach_in_range && is_aircraft(row) ? AIRBORNE_ALTITUDE : altitude(row);
    if (!has_target(target)) return own > 0 ? ENGAGE_AIR_TO_AIR : ENGAGE_GROUND_TO_GROUND;
    const i32 other = altitude(target);
    if (rule == Rule::choice) {
        if (ground_only_target(target)) return ENGAGE_GROUND_TO_GROUND;
        if (own > 0 && other > 0) return ENGAGE_AIR_TO_AIR;
    } else {
        if (own > 0 && other > 0) return ENGAGE_AIR_TO_AIR;
        if (ground_only_target(target)) return ENGAGE_GROUND_TO_GROUND;
    }
    if (other < LOW_TARGET_ALTITUDE && own > 0) return ENGAGE_AIR_TO_GROUND;
    if (other > 0 && own <= 0) return ENGAGE_GROUND_TO_AIR;
    if (is_naval(row) && is_naval(target) && object_table[row].slot_weapon[ENGAGE_AIR_TO_GROUND] >= 1)
        return ENGAGE_AIR_TO_GROUND;
    return ENGAGE_GROUND_TO_GROUND;
}

// Whether the unit's weapons can hit what the category aims at: a current
// weapon that hits both air and ground can, else the slot must say so.
bool capable(const ObjectRecord& o, i32 cat) {
    const i32 both = WEAPON_HITS_GROUND | WEAPON_HITS_AIR;
    if ((o.weapon_flags & both) == both) return true;
    const i32 needs = cat == ENGAGE_AIR_TO_AIR || cat == ENGAGE_GROUND_TO_AIR ? WEAPON_HITS_AIR : WEAPON_HITS_GROUND;
    return (o.slot_flags[cat] & needs) != 0;
}

bool infantry_pairing(i32 target, i32 cat) {
    return has_target(target) && def_armor_of_row(target) == ARMOR_INFANTRY &&
           (cat == ENGAGE_AIR_TO_GROUND || cat == ENGAGE_GROUND_TO_GROUND);
}

// A torpedo in the slot can only reach something afloat.
bool torpedo_against_land(i32 row, i32 target, i32 cat) {
    if (has_target(target) && is_naval(target)) return false;
    const ResourceDef* w = def_at(object_table[row].slot_weapon[cat]);
    return object_table[row].slot_weapon[cat] >= 1 && w && w->armor_class == ARMOR_TORPEDO;
}

void clear_weapon(ObjectRecord& o) {
    o.weapon_def = -1;
    o.weapon_p4 = 0;
}

void load_slot(ObjectRecord& o, const ObjectRecord& from, i32 slot) {
    o.weapon_def = from.slot_weapon[slot];
    o.weapon_p4 = from.slot_p4[slot];
    o.weapon_flags = from.slot_flags[slot];
    o.weapon_p3 = from.slot_p3[slot];
    o.weapon_p2 = from.slot_p2[slot];
    o.weapon_p5 = from.slot_p5[slot];
    o.weapon_shots = from.slot_shots[slot];
}

}  // namespace

void ai_load_weapon_slot(i32 row, i32 slot) {
    if (!obj_row_in_table(row) || slot < 0 || slot >= OBJ_WEAPON_SLOTS) return;
    ObjectRecord& o = object_table[row];
    load_slot(o, o, slot);
    o.weapon_slot = slot;
}

namespace {

i32 select_weapon(i32 row, i32 target, bool check_capability) {
    if (!obj_row_in_table(row)) return 0;
    ObjectRecord& o = object_table[row];
    if (empty_launcher(row)) return 0;
    if (is_aircraft(row) && altitude(row) <= AIRBORNE_ALTITUDE) return 0;
    if (def_is_kind37_on_water(row)) {
        clear_weapon(o);
        return 0;
    }
    i32 cat = category(row, target, Rule::choice);
    if (cat == ENGAGE_GROUND_TO_GROUND) {
        const i32 p = ai_weapon_passenger(row);
        if (p >= 0) {
            load_slot(o, object_table[p], ENGAGE_GROUND_TO_GROUND);
            o.weapon_slot = static_cast<i32>(WEAPON_LENT_BY_ROW | static_cast<u32>(p));
            return 1;
        }
    }
    if (check_capability && !capable(o, cat)) {
        clear_weapon(o);
        return 0;
    }
    if (infantry_pairing(target, cat)) {
        if (o.slot_weapon[ENGAGE_INFANTRY] < 1) {
            clear_weapon(o);
            return 0;
        }
        cat = ENGAGE_INFANTRY;
    }
    if (o.slot_weapon[cat] < 1) {
        clear_weapon(o);
        o.weapon_p5 = 0;
        return 0;
    }
    load_slot(o, o, cat);
    if (has_target(target) && def_armor_of_row(target) == ARMOR_HIDDEN_ART) o.weapon_p4 += HIDDEN_ART_REACH_BONUS;
    return 1;
}

// What the three reach queries share once the category is known; `empty`
// gives the reach of an empty category slot, `filled` that of a filled one.
template <class Empty, class Filled>
i32 reach_by_slot(i32 row, i32 target, i32 cat, bool lend, Empty&& empty, Filled&& filled) {
    const ObjectRecord& o = object_table[row];
    if (torpedo_against_land(row, target, cat)) return 0;
    if (lend && cat == ENGAGE_GROUND_TO_GROUND) {
        const i32 p = ai_weapon_passenger(row);
        if (p >= 0) return object_table[p].slot_p4[ENGAGE_GROUND_TO_GROUND];
    }
    if (!capable(o, cat)) return 0;
    if (infantry_pairing(target, cat)) return o.slot_p4[ENGAGE_INFANTRY];
    if (o.slot_weapon[cat] < 1) return empty(o.weapon_p4);
    return filled(o.slot_p4[cat]);
}

i32 fallback_reach(i32 current) { return current > MIN_FALLBACK_REACH ? current : MIN_FALLBACK_REACH; }

i32 reach(i32 row, i32 target, bool lend) {
    if (!obj_row_in_table(row) || empty_launcher(row)) return 0;
    const i32 cat = category(row, target, Rule::reach);
    return reach_by_slot(row, target, cat, lend, fallback_reach, [](i32 r) { return r; });
}

i64 truncated_distance(i64 dx, i64 dy) { return static_cast<i64>(std::sqrt(static_cast<f64>(dx * dx + dy * dy))); }

// The point `distance` along the ray at `angle` from (x, y); a start from a
// peer far outside the world stays within the coordinate range.
void ray_point(i32 x, i32 y, i32 angle, i32 distance, i32* px, i32* py) {
    f32 dx = 0.0f, dy = 0.0f;
    wpn_direction(angle, &dx, &dy);
    *px = obj_hold_coordinate(static_cast<i64>(x) + static_cast<i32>(static_cast<f32>(distance) * dx));
    *py = obj_hold_coordinate(static_cast<i64>(y) + static_cast<i32>(static_cast<f32>(distance) * dy));
}

bool open_ocean(i32 x, i32 y, bool clear_of_objects) {
    i32 c0 = 0, c1 = 0;
    map_tile_classes_at(x, y, &c0, &c1);
    if (c0 != TERRAIN_OCEAN || c1 != TERRAIN_OCEAN || path_tile_blocked_at(x, y)) return false;
    return !clear_of_objects || !ai_any_other_object_within_radius(x, y, WATER_CLEARANCE, -1);
}

bool impassable_tile(i32 x, i32 y) {
    i32 c0 = 0, c1 = 0;
    map_tile_classes_at(x, y, &c0, &c1);
    return c0 == TERRAIN_NOPASS || c1 == TERRAIN_NOPASS;
}

struct RayHit {
    i32 angle, distance, x, y;
};

// The nearest open ocean along the 32 rays: a later ray wins only when it is
// strictly nearer, so among equals the lowest angle stays.
bool nearest_water(i32 x, i32 y, bool clear_of_objects, RayHit* hit) {
    bool found = false;
    i32 best = RAY_LENGTH + 1;
    for (i32 ray = 0; ray < RAY_COUNT; ++ray) {
        const i32 angle = ray * RAY_ANGLE_STEP;
        for (i32 d = 0; d <= RAY_LENGTH && d < best; d += RAY_STEP) {
            i32 px = 0, py = 0;
            ray_point(x, y, angle, d, &px, &py);
            if (!water_search_through_nopass && impassable_tile(px, py)) break;
            if (open_ocean(px, py, clear_of_objects)) {
                *hit = {angle, d, px, py};
                best = d;
                found = true;
                break;
            }
        }
    }
    return found;
}

// The searches read points off the map as plain ground, not as impassable,
// whatever the caller had set; the rest of the query state stays its own.
struct OffMapAsGround : TerrainQueryScope {
    OffMapAsGround() : TerrainQueryScope(terrain_query_mode, terrain_ignored_row, terrain_asking_row, 0) {}
};

}  // namespace

// --- Weapon choice -----------------------------------------------------------------------

i32 ai_select_weapon_for_target(i32 row) {
    if (!obj_row_in_table(row)) return 0;
    return select_weapon(row, object_table[row].target, true);
}

i32 ai_select_weapon_for_row(i32 row, i32 target_row) { return select_weapon(row, target_row, false); }

// --- Reach ------------------------------------------------------------------------------------

i32 ai_weapon_range_if_in_range(i32 row, i32 target_row) {
    if (!obj_row_in_table(row) || empty_launcher(row)) return 0;
    if (!has_target(target_row) || !obj_live_row(target_row)) return 0;
    const i32 cat = category(row, target_row, Rule::reach_in_range);
    if (def_type_of_row(target_row) == DEF_TYPE_LARGEMISSILE &&
        (altitude(target_row) < MISSILE_INTERCEPT_ALTITUDE || altitude(row) > 0 || is_aircraft(row)))
        return 0;
    const auto within = [&](i32 r) { return ai_target_ground_within(row, target_row, r) ? r : 0; };
    return reach_by_slot(row, target_row, cat, true, within, within);
}

i32 ai_weapon_range_with_passengers(i32 row, i32 target_row) { return reach(row, target_row, true); }

i32 ai_weapon_range_against(i32 row, i32 target_row) { return reach(row, target_row, false); }

i32 ai_weapon_passenger(i32 row) {
    if (!obj_row_in_table(row)) return -1;
    const ObjectRecord& o = object_table[row];
    const i32 n = obj_passenger_count(o);
    for (i32 k = 0; k < n; ++k) {
        const i32 p = o.passengers[k];
        if (obj_live_row(p) && def_armor_of_row(p) == ARMOR_PASSENGER_WEAPON) return p;
    }
    return -1;
}

i32 ai_target_ground_within(i32 row, i32 target_row, i32 reach) {
    if (!obj_row_in_table(row) || !has_target(target_row)) return 0;
    if (!is_naval(row) || is_naval(target_row)) return 1;
    const PlacementRecord& t = placement_table[target_row];
    i32 wx = 0, wy = 0;
    // No water near the target: a ship has nowhere to shoot from.
    if (!ai_find_free_water_near(obj_truncate_coordinate(t.x), obj_truncate_coordinate(t.y), &wx, &wy)) return 0;
    const ObjectRecord& o = object_table[row];
    return truncated_distance(static_cast<i64>(o.aim_x) - wx, static_cast<i64>(o.aim_y) - wy) <= reach ? 1 : 0;
}

i32 ai_ground_weapon_class(i32 row) {
    if (!obj_row_in_table(row)) return 0;
    const i32 w = object_table[row].slot_weapon[ENGAGE_GROUND_TO_GROUND];
    const ResourceDef* d = w >= 1 ? def_at(w) : nullptr;
    if (!d || d->type == DEF_TYPE_SMALLBULLET) return 0;
    if (d->type == DEF_TYPE_LARGEMISSILE || d->type == DEF_TYPE_BARRIER || d->type == DEF_TYPE_MORALE) return 1;
    return is_aircraft(row) ? d->type : 1;
}

// --- Missile launches ------------------------------------------------------------------

i32 ai_start_missile_launch_at(i32 row, i32 target_id) {
    if (!obj_live_row(row)) return 0;
    const i32 t = obj_find_by_id(target_id);
    if (t == 0) return 0;
    ai_select_weapon_for_row(row, t);
    ObjectRecord& o = object_table[row];
    const ResourceDef* w = o.weapon_def >= 0 ? def_at(o.weapon_def) : nullptr;
    if (!w || w->type != DEF_TYPE_LARGEMISSILE) return 0;
    if (o.mode_byte == MODE_OPEN_SILO || def_armor_of_row(row) == ARMOR_LAUNCHER || o.smoke <= LAUNCH_RESTART_LIMIT)
        return 0;
    o.smoke = LAUNCH_COUNTDOWN_START;
    return 1;
}

i32 ai_is_launch_countdown_done(i32 row) {
    return obj_row_in_table(row) && object_table[row].smoke < LAUNCH_COUNTDOWN_END ? 1 : 0;
}

i32 ai_parent_launch_window_open(i32 row) {
    if (!obj_row_in_table(row)) return 0;
    const i32 c = obj_linked_row(object_table[row].carrier);
    if (c < 0) return 0;
    ObjectRecord& carrier = object_table[c];
    if (!(carrier.flags & OBJF_SUBMERGED) || carrier.smoke <= -LAUNCH_WINDOW_LIMIT ||
        carrier.smoke >= LAUNCH_WINDOW_LIMIT)
        return 0;
    if (object_table[row].terrain == TERRAIN_ICEPACK) return 1;
    if (carrier.smoke == 0) {
        // Start the carrier surfacing.
        carrier.smoke = 1;
        return 1;
    }
    return carrier.smoke > -LAUNCH_WINDOW_OPEN && carrier.smoke < LAUNCH_WINDOW_OPEN ? 1 : 0;
}

// --- Point searches ----------------------------------------------------------------------

i32 ai_find_free_water_near(i32 x, i32 y, i32* out_x, i32* out_y) {
    ++water_search_count;
    const OffMapAsGround off_map;
    RayHit hit{};
    if (!nearest_water(x, y, true, &hit)) return 0;
    if (out_x) *out_x = hit.x;
    if (out_y) *out_y = hit.y;
    return 1;
}

i32 ai_find_free_shore_near(i32 x, i32 y, i32* out_x, i32* out_y) {
    const OffMapAsGround off_map;
    RayHit hit{};
    if (!nearest_water(x, y, false, &hit)) return 0;
    for (i32 back = SHORE_STEP; back <= SHORE_WALK; back += SHORE_STEP) {
        i32 px = 0, py = 0;
        ray_point(x, y, hit.angle, hit.distance - back, &px, &py);
        if (map_terrain_class_at(px, py) == TERRAIN_OCEAN) continue;
        ray_point(x, y, hit.angle, hit.distance - back - SHORE_INLAND, &px, &py);
        if (out_x) *out_x = px;
        if (out_y) *out_y = py;
        return 1;
    }
    // Open water all the way back: no shore within the walk.
    return 0;
}

i32 ai_any_marked_object_near_point(i32 x, i32 y, i32 half_side) {
    if (half_side < 0) return 0;
    const f64 limit = static_cast<f64>(half_side) + 1.0;
    const i32 used = obj_used_rows();
    for (i32 r = mission_lodged_object_count > 0 ? mission_lodged_object_count : 0; r < used; ++r) {
        if (obj_row_is_free(r) || !(object_table[r].flags & OBJF_EXPLOSION)) continue;
        // A truncated difference is at most the half side exactly when the
        // difference itself stays below one past it.
        const f64 dx = std::fabs(static_cast<f64>(placement_table[r].x) - x);
        const f64 dy = std::fabs(static_cast<f64>(placement_table[r].y) - y);
        if (dx < limit && dy < limit) return 1;
    }
    return 0;
}

i32 ai_is_on_screen(i32 row) {
    if (!obj_row_in_table(row)) return 0;
    const ObjectRecord& o = object_table[row];
    return o.screen_x >= 0 && o.screen_x <= draw_target.width && o.screen_y >= 0 && o.screen_y <= draw_target.height
               ? 1
               : 0;
}

void ai_reset_weapon_reach() {
    water_search_count = 0;
    water_search_through_nopass = 0;
}
