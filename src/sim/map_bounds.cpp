/*
 * Answers where things may stand: whether a point lies on the map, whether a spot or building site
 * is taken, and which free place to use instead. The occupancy tests walk the object table, skip
 * rows that do not take up ground, and compare distances or bounding boxes. The free-spot searches
 * write a fallback point first, then try candidates in a fixed order and take the first that
 * passes, so their outputs are set even when nothing is free. The ring searches steer
 * obj_any_object_near through the shared count_destinations, which they must leave at 0.
 */
#include "sim/map_bounds.h"

#include <cmath>

#include "ai/object_bounds.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "script/command_script.h"
#include "sim/motion.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/rotation.h"

namespace {

constexpr u8 OVERLAY_TARGET_IGNORED = 4;  // art the proximity questions look through

constexpr i32 FREE_SPOT_RING_STEP = 16;
constexpr i32 FREE_SPOT_FARTHEST = 640;
constexpr i32 FREE_SPOT_DIRECTION_STEP = 128;  // 32 directions
constexpr i32 FREE_SPOT_EDGE = 10;
constexpr i32 FREE_SPOT_SMALLEST = 36;
constexpr i32 FREE_SPOT_WIDE = 64;  // no row to measure, or a helicopter's rotor

constexpr i32 AHEAD_FIRST_TRY = 100;
constexpr i32 AHEAD_CLEARANCE = 64;
constexpr i32 AHEAD_DISTANCE_STEP = 32;
constexpr i32 AHEAD_OFFSET_STEP = 10;
constexpr i32 AHEAD_OFFSET_END = 1800;

// While set, the free-spot searches also count where moving objects are
// heading and objects in the air.
i32 count_destinations = 0;

// The product is taken in i64 so that neither it nor a margin added by a caller can overflow.
i64 map_extent_x() { return static_cast<i64>(map_width_cells) * MAP_CELL_SIZE; }
i64 map_extent_y() { return static_cast<i64>(map_height_cells) * MAP_CELL_SIZE; }

// The map art of a static row, or null.
const MapOverlay* overlay_of_row(i32 row) {
    // Map art belongs to the static rows at the start of the table only. The low 15 bits of the
    // graphic are the index, checked against the loaded count before use.
    if (row < 0 || row >= static_object_count || !map_overlay_table) return nullptr;
    const u32 graphic = placement_table[row].graphic;
    if (graphic > GFX_OVERLAY_MAX) return nullptr;
    const i32 index = static_cast<i32>(graphic & 0x7FFF);
    return index < map_overlay_count ? &map_overlay_table[index] : nullptr;
}

bool art_is_ignored(i32 row) {
    const MapOverlay* art = overlay_of_row(row);
    return art && art->target == OVERLAY_TARGET_IGNORED;
}

// A passenger riding inside its carrier, not one set down beside it.
bool rides_in_carrier(const ObjectRecord& o) { return o.carrier != 0 && o.ground_level == 0.0f; }

// The definition of a row, or null for a row without one.
const ResourceDef* def_of(const ObjectRecord& o) { return o.def >= 1 ? def_at(o.def) : nullptr; }

// Distances are integer square roots over truncated differences: the root
// of d2, rounded down, is at most r exactly when d2 < (r + 1)^2.
bool within(i64 dx, i64 dy, i32 r) {
    // Needed because squaring would hide the sign: r = -3 would otherwise give a limit of 4 and
    // accept near points.
    if (r < 0) return false;
    // With r = 5, an offset of (4, 4) gives 32, which is below 36, so it counts as near although
    // the true distance is about 5.66.
    const i64 limit = static_cast<i64>(r) + 1;
    return dx * dx + dy * dy < limit * limit;
}

// The point `distance` along heading from (x, y), truncated; headings grow
// counter-clockwise with y down the screen.
void point_along(i32 x, i32 y, i32 distance, i32 heading, i32* out_x, i32* out_y) {
    const f64 radians = static_cast<f32>(heading * ANGLE_TO_RADIANS);
    *out_x = obj_truncate_coordinate(x + distance * std::cos(radians));
    *out_y = obj_truncate_coordinate(y - distance * std::sin(radians));
}

bool inside_by(i32 x, i32 y, i32 low_x, i32 low_y) {
    // All four limits are exclusive: with a low bound of 9 on a map 1000 units wide, x may run
    // from 10 to 989.
    return x > low_x && y > low_y && x < map_extent_x() - FREE_SPOT_EDGE && y < map_extent_y() - FREE_SPOT_EDGE;
}

// Points the units aim for: the far edges themselves still count as inside.
i32 point_beyond_edges(i32 x, i32 y, i32 margin) {
    // On a map 1000 units wide with margin 0, x = 1000 is still inside here but outside for
    // obj_point_outside_map; x = 0 is outside for both.
    const i64 low = -static_cast<i64>(margin);
    return x <= low || y <= low || x > map_extent_x() + margin || y > map_extent_y() + margin;
}

// Room a unit needs around it: its larger size plus 16, at least 36.
i32 clearance_of(i32 row) {
    if (row < 1 || !obj_row_in_table(row)) return FREE_SPOT_WIDE;
    const ObjectRecord& o = object_table[row];
    if (o.mode_byte == MODE_HELICOPTER) return FREE_SPOT_WIDE;
    const f32 larger = o.size > o.size_2 ? o.size : o.size_2;
    // Sizes 40 and 30 give 56; a unit of size 12 would get 28 and is raised to 36.
    const i32 c = obj_truncate_coordinate(larger + static_cast<f32>(FREE_SPOT_RING_STEP));
    return c > FREE_SPOT_SMALLEST ? c : FREE_SPOT_SMALLEST;
}

// The rings around (x, y), nearest first; `accept` may veto a spot that is
// free of objects (the sea search wants open water).
template <typename Accept>
void search_rings(i32 x, i32 y, i32 row, i32 clearance, i32* out_x, i32* out_y, Accept accept) {
    *out_x = x;
    *out_y = y;
    // Distance 0 comes first, so the requested point itself wins when it is free. After 640
    // without a hit the outputs keep that point, occupied or not, and the caller gets no sign of
    // it.
    for (i32 d = 0; d <= FREE_SPOT_FARTHEST; d += FREE_SPOT_RING_STEP) {
        for (i32 a = 0; a < ANGLE_UNITS; a += FREE_SPOT_DIRECTION_STEP) {
            i32 cx = 0, cy = 0;
            point_along(x, y, d, a, &cx, &cy);
            if (!inside_by(cx, cy, FREE_SPOT_EDGE - 1, FREE_SPOT_EDGE - 1)) continue;
            // The veto runs before the object test, which saves a walk over the table for
            // unsuitable ground. The radius is twice the clearance because it is measured to the
            // other object's position, not to its edge: a clearance of 56 asks for more than 112.
            if (!accept(cx, cy) || obj_any_object_near(cx, cy, 2 * clearance, row)) continue;
            *out_x = cx;
            *out_y = cy;
            return;
        }
    }
}

// Ground a unit may be set down on; the turning search also takes streams.
bool ahead_class_ok(i32 terrain, bool with_streams) {
    // A range test, so it depends on the numeric order of the terrain codes: a class added between
    // these two would be accepted as well.
    if (terrain >= TERRAIN_ICEPACK && terrain <= TERRAIN_SOFT_SAND) return true;
    if (terrain == TERRAIN_HARD_SNOW || terrain == TERRAIN_SOFT_SNOW) return true;
    return with_streams && terrain == TERRAIN_STREAM;
}

}  // namespace

i32 obj_truncate_coordinate(f64 v) {
    // Casting a value outside the i32 range is undefined, so such values are clamped. The negated
    // test also catches NaN, which ends up as the lowest i32.
    if (!(v > -2147483648.0 && v < 2147483648.0)) return v > 0 ? 2147483647 : -2147483647 - 1;
    return static_cast<i32>(v);
}

i32 obj_hold_coordinate(i64 v) {
    return static_cast<i32>(v < -OBJ_COORD_LIMIT ? -OBJ_COORD_LIMIT : v > OBJ_COORD_LIMIT ? OBJ_COORD_LIMIT : v);
}

i32 obj_position_acceptable(f64 x, f64 y) { return obj_position_acceptable_on_map(x, y, map_width_cells, map_height_cells); }

i32 obj_position_acceptable_on_map(f64 x, f64 y, i32 width_cells, i32 height_cells) {
    const f64 limit = OBJ_COORD_LIMIT;
    // Written as a negated "inside" test so that NaN is refused as well.
    if (!(x >= -limit && x <= limit && y >= -limit && y <= limit)) return 0;
    // Without map dimensions only the coordinate limit can be checked.
    if (width_cells <= 0 || height_cells <= 0) return 1;
    const f64 margin = OBJ_ENTRY_MARGIN;
    return x >= -margin && y >= -margin && x <= static_cast<f64>(static_cast<i64>(width_cells) * MAP_CELL_SIZE) + margin &&
                   y <= static_cast<f64>(static_cast<i64>(height_cells) * MAP_CELL_SIZE) + margin
               ? 1
               : 0;
}

i32 obj_point_outside_map(i32 x, i32 y, i32 margin) {
    // The edges count as outside: with margin 0 this is the exact opposite of
    // obj_point_inside_map. A negative margin moves the limits inward.
    const i64 low = -static_cast<i64>(margin);
    return x <= low || y <= low || x >= map_extent_x() + margin || y >= map_extent_y() + margin;
}

i32 obj_is_outside_map(i32 row, i32 margin) {
    // A row outside the table is reported as not outside the map.
    if (!obj_row_in_table(row)) return 0;
    const PlacementRecord& p = placement_table[row];
    const f64 low = -static_cast<f64>(margin);
    const f64 x = p.x, y = p.y;
    return x <= low || y <= low || x >= static_cast<f64>(map_extent_x() + margin) ||
           y >= static_cast<f64>(map_extent_y() + margin);
}

i32 obj_point_inside_map(i32 x, i32 y) { return x > 0 && y > 0 && x < map_extent_x() && y < map_extent_y(); }

i32 obj_dest_outside_map(i32 row, i32 margin) {
    if (!obj_row_in_table(row)) return 0;
    return point_beyond_edges(object_table[row].dest_x, object_table[row].dest_y, margin);
}

i32 obj_second_point_outside_map(i32 row, i32 margin) {
    if (!obj_row_in_table(row)) return 0;
    return point_beyond_edges(object_table[row].home_x, object_table[row].home_y, margin);
}

i32 obj_any_object_near(i32 x, i32 y, i32 radius, i32 exclude) {
    const i32 count = object_count < OBJ_TABLE_ROWS ? object_count : OBJ_TABLE_ROWS;
    for (i32 row = 0; row < count; ++row) {
        if (row == exclude) continue;
        const ObjectRecord& o = object_table[row];
        const PlacementRecord& p = placement_table[row];
        if (rides_in_carrier(o)) continue;
        const bool airborne = p.altitude > 0;
        // An object in the air can only count through the point it is heading for, so it is
        // skipped when destinations are not asked for, and one hovering without velocity blocks
        // nothing.
        if (airborne && !count_destinations) continue;
        if (art_is_ignored(row)) continue;
        const ResourceDef* d = def_of(o);
        if (!d) continue;
        const i32 armor = d->armor_class;
        if (armor == ARMOR_AIR_PARK || armor == ARMOR_PAD || armor == ARMOR_MARKER ||
            armor == ARMOR_PARK_MARKER)
            continue;
        if (o.carry_state == CARRY_NOT_LISTED) continue;
        // A moving object on the ground is tested twice: here by its aim point and below by where
        // it is now.
        if (count_destinations && (o.vel_x != 0.0f || o.vel_y != 0.0f) &&
            within(static_cast<i64>(o.aim_x) - x, static_cast<i64>(o.aim_y) - y, radius))
            return 1;
        if (!airborne && within(static_cast<i64>(obj_truncate_coordinate(p.x)) - x,
                                static_cast<i64>(obj_truncate_coordinate(p.y)) - y, radius))
            return 1;
    }
    return 0;
}

i32 obj_area_blocked(i32 x, i32 y, i32 h, i32 builder) {
    const bool construction_unit =
        obj_row_in_table(builder) && object_table[builder].primary_command == CMD_BUILDER;
    const i32 count = object_count < OBJ_TABLE_ROWS ? object_count : OBJ_TABLE_ROWS;
    for (i32 row = 0; row < count; ++row) {
        if (row == builder) continue;
        const ObjectRecord& o = object_table[row];
        const PlacementRecord& p = placement_table[row];
        if (rides_in_carrier(o) || p.altitude > 0 || art_is_ignored(row)) continue;
        // The site is a square reaching h to each side of (x, y); from here on, rows that never
        // stand in a builder's way are dropped.
        if (o.flags & OBJF_SATELLITE) continue;
        const ResourceDef* d = def_of(o);
        if (!d || p.kind == PLACE_KIND_FLAT) continue;
        const i32 armor = d->armor_class;
        if (armor == ARMOR_MARKER || armor == ARMOR_PARK_MARKER || armor == ARMOR_INERT) continue;
        // Air parks and pads block the site only when the builder's primary command is
        // CMD_BUILDER.
        if ((armor == ARMOR_AIR_PARK || armor == ARMOR_PAD) && !construction_unit) continue;
        if (o.carry_state == CARRY_NOT_LISTED) continue;
        // A new building may stand right against the others; only the
        // script's own site test keeps a gap to them.
        if (!script_build_test_flag &&
            (d->type == DEF_TYPE_BUILDING || d->type == DEF_TYPE_BRIDGE || d->type == DEF_TYPE_LANDBASE))
            continue;

        const i64 x0 = obj_truncate_coordinate(o.bounds[0]);
        i64 y0 = obj_truncate_coordinate(o.bounds[1]);
        const i64 x1 = obj_truncate_coordinate(o.bounds[2]);
        const i64 y1 = obj_truncate_coordinate(o.bounds[3]);
        // Moves the top edge of map art down, so the uppermost height_byte units of its box do not
        // block.
        if (const MapOverlay* art = overlay_of_row(row)) y0 += art->height_byte;
        const i64 hw = (x1 - x0) / 2;
        const i64 hh = (y1 - y0) / 2;
        const i64 dx = x - (x0 + hw);
        const i64 dy = y - (y0 + hh);
        // Compares centre distance with the sum of the half sizes, and touching counts as blocked:
        // with h = 32 and a box from 100 to 140, x = 172 is blocked and 173 is free.
        if ((dx < 0 ? -dx : dx) <= h + hw && (dy < 0 ? -dy : dy) <= h + hh) return 1;
    }
    return 0;
}

void obj_find_free_spot_near(i32 x, i32 y, i32 row, i32* out_x, i32* out_y) {
    // Cleared again after the search, since obj_any_object_near has other uses whose answers would
    // change if this stayed set.
    count_destinations = 1;
    search_rings(x, y, row, clearance_of(row), out_x, out_y, [](i32, i32) { return true; });
    count_destinations = 0;
}

void obj_find_free_spot_near_static(i32 x, i32 y, i32 row, i32* out_x, i32* out_y) {
    count_destinations = 0;
    search_rings(x, y, row, clearance_of(row), out_x, out_y, [](i32, i32) { return true; });
}

void obj_find_free_sea_spot_near(i32 x, i32 y, i32 row, i32* out_x, i32* out_y) {
    count_destinations = 1;
    // Only the class at the candidate point itself must be ocean; the surrounding water is not
    // checked.
    search_rings(x, y, row, clearance_of(row), out_x, out_y,
                 [](i32 cx, i32 cy) { return map_terrain_class_at(cx, cy) == TERRAIN_OCEAN; });
    count_destinations = 0;
}

void obj_find_free_spot_ahead(i32 x, i32 y, i32 row, i32 distance, i32 heading, i32* out_x, i32* out_y) {
    // This point is the fallback. Static rows, and objects neither carried nor in a carry state,
    // get it without any test of ground or neighbours.
    point_along(x, y, distance, heading, out_x, out_y);
    if (!obj_row_in_table(row) || row < static_object_count) return;
    const ObjectRecord& o = object_table[row];
    if (o.carrier == 0 && o.carry_state == 0) return;

    const i32 carrier = o.carrier - 1;
    if (o.carrier != 0 && obj_row_in_table(carrier) && object_table[carrier].carry_state != CARRY_NOT_LISTED) {
        i32 cx = 0, cy = 0;
        // First try for a unit leaving a listed carrier: a fixed 100 units ahead, whatever
        // distance was asked for, and streams are refused.
        point_along(x, y, AHEAD_FIRST_TRY, heading, &cx, &cy);
        if (inside_by(cx, cy, FREE_SPOT_EDGE - 1, FREE_SPOT_EDGE) &&
            !ai_any_object_within_radius(cx, cy, AHEAD_CLEARANCE, row) &&
            ahead_class_ok(map_terrain_class_at(cx, cy), false)) {
            *out_x = cx;
            *out_y = cy;
            return;
        }
    }

    // The distance shrinks toward the start: 100 tries 100, 68 and 36. With 32 or less the loop
    // does not run and the fallback stands.
    for (i32 d = distance; d > AHEAD_DISTANCE_STEP; d -= AHEAD_DISTANCE_STEP) {
        // Ever wider to either side in turn: +0, -5, +10, -15, ...
        for (i32 offset = 0, k = 0; offset < AHEAD_OFFSET_END; offset += AHEAD_OFFSET_STEP, ++k) {
            // The last offset, 1790, turns 895 units, about 79 degrees, so the fan never looks
            // behind the start point.
            const i32 h = k % 2 == 0 ? heading + offset / 2 : heading - offset / 2;
            i32 cx = 0, cy = 0;
            point_along(x, y, d, h, &cx, &cy);
            if (!inside_by(cx, cy, FREE_SPOT_EDGE - 1, FREE_SPOT_EDGE)) continue;
            if (ai_any_other_object_within_radius(cx, cy, AHEAD_CLEARANCE, row)) continue;
            if (!ahead_class_ok(map_terrain_class_at(cx, cy), true)) continue;
            *out_x = cx;
            *out_y = cy;
            return;
        }
    }
}
