/*
 * Answers trigger and script conditions by counting dynamic object rows of one side in a
 * rectangle, around an object or around a point. Each count scans afresh from the first dynamic
 * row to the end of the used rows, drops free rows and rows without a definition through
 * dynamic_def, then applies its own filters. Nothing is kept between calls. The two unit counts
 * share a closed rectangle test, while the armed-unit counts use half-open bounds held to the map.
 */
#include "script/trigger_counts.h"

#include <algorithm>
#include <cmath>

#include "ai/auto_engage.h"
#include "map/terrain.h"
#include "sim/armour_classes.h"
#include "sim/map_bounds.h"
#include "sim/object_flags.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/type_codes.h"

namespace {

// Filter bit of the typed count: the rest is a package number, not a definition.
constexpr i32 FILTER_PACKAGE = 0x8000;
constexpr i32 FILTER_PACKAGE_MASK = 0x7FFF;

i32 map_far_x() { return map_width_cells * MAP_CELL_SIZE; }
i32 map_far_y() { return map_height_cells * MAP_CELL_SIZE; }

struct Rect {
    i32 x0, y0, x1, y1;
};

// All four bounds 0 stand for the whole map.
Rect whole_map_if_unset(i32 x0, i32 y0, i32 x1, i32 y1) {
    // One nonzero bound is enough for the rectangle to be taken literally, so (0, 0, 0, 500) is a
    // strip one unit wide, not the whole map.
    if (x0 == 0 && y0 == 0 && x1 == 0 && y1 == 0) return {0, 0, map_far_x(), map_far_y()};
    return {x0, y0, x1, y1};
}

i32 pos_x(i32 row) { return obj_truncate_coordinate(placement_table[row].x); }
i32 pos_y(i32 row) { return obj_truncate_coordinate(placement_table[row].y); }

// Both edges belong to the rectangle, so a row on the border shared by two adjoining rectangles is
// counted in each.
bool inside_closed(const Rect& r, i32 row) {
    const i32 x = pos_x(row), y = pos_y(row);
    return r.x0 <= x && x <= r.x1 && r.y0 <= y && y <= r.y1;
}

// A dynamic row standing for something: a definition of its own and in use.
const ResourceDef* dynamic_def(i32 row) {
    if (obj_row_is_free(row) || object_table[row].def < 1) return nullptr;
    return def_of_row(row);
}

i32 first_dynamic_row() { return std::max(static_object_count, 0); }

}  // namespace

i32 trig_count_units_in_rect(i32 side, i32 x0, i32 y0, i32 x1, i32 y1, i32 type) {
    const Rect r = whole_map_if_unset(x0, y0, x1, y1);
    i32 count = 0;
    for (i32 row = first_dynamic_row(); row < obj_used_rows(); ++row) {
        const ResourceDef* d = dynamic_def(row);
        if (!d) continue;
        const PlacementRecord& p = placement_table[row];
        if (p.side != side || p.kind != PLACE_KIND_OBJECT) continue;
        // Bridges lie below the ground line and still count as bridges.
        if (p.altitude < 0 && type != DEF_TYPE_BRIDGE) continue;
        if (!inside_closed(r, row)) continue;
        if (type != 0 && d->type != type) continue;
        // Applied even when the type was asked for: a query for DEF_TYPE_BARRIER passes the type
        // test above and still ends with 0.
        if (d->type == DEF_TYPE_SATELLITE || d->type == DEF_TYPE_BARRIER) continue;
        if (object_table[row].flags & OBJF_SATELLITE) continue;
        ++count;
    }
    return count;
}

i32 trig_count_units_in_rect_by_type(i32 side, i32 x0, i32 y0, i32 x1, i32 y1, i32 filter) {
    const Rect r = whole_map_if_unset(x0, y0, x1, y1);
    i32 count = 0;
    for (i32 row = first_dynamic_row(); row < obj_used_rows(); ++row) {
        if (!dynamic_def(row)) continue;
        const PlacementRecord& p = placement_table[row];
        if (p.side != side || p.kind != PLACE_KIND_OBJECT || !inside_closed(r, row)) continue;
        // Filter 0x8005 matches package number 5, plain 5 matches definition 5. Unlike the count
        // above, this one does not drop rows for altitude, satellites or barriers.
        if (filter != 0) {
            const ObjectRecord& o = object_table[row];
            const bool match = (filter & FILTER_PACKAGE) ? o.package_data == (filter & FILTER_PACKAGE_MASK)
                                                         : o.def == filter;
            if (!match) continue;
        }
        ++count;
    }
    return count;
}

i32 trig_count_side_in_rect(i32 x0, i32 y0, i32 x1, i32 y1, i32 side) {
    // Four zero bounds are not the whole map here: they leave an empty range and the count is 0.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, map_far_x());
    y1 = std::min(y1, map_far_y());
    i32 count = 0;
    for (i32 row = first_dynamic_row(); row < obj_used_rows(); ++row) {
        if (!dynamic_def(row) || placement_table[row].side != side) continue;
        const i32 x = pos_x(row), y = pos_y(row);
        if (x < x0 || x >= x1 || y < y0 || y >= y1) continue;
        if (ai_has_usable_weapon(row)) ++count;
    }
    return count;
}

i32 trig_count_side_near_object(i32 row, i32 side, i32 half) {
    if (!obj_row_in_table(row) || obj_row_is_free(row)) return 0;
    // Widened to 64 bits so that adding or subtracting a large half size cannot overflow. With x =
    // 100 and half = 300 the left edge -200 is held to 0.
    const i64 x = pos_x(row), y = pos_y(row);
    // Held to the map first, so the corners fit whatever the half size.
    const auto held = [](i64 v, i32 far) { return static_cast<i32>(std::clamp<i64>(v, 0, far)); };
    return trig_count_side_in_rect(held(x - half, map_far_x()), held(y - half, map_far_y()),
                                   held(x + half, map_far_x()), held(y + half, map_far_y()), side);
}

i32 trig_count_flags_owned(i32 side, i32 x, i32 y, i32 radius) {
    i32 count = 0;
    for (i32 row = first_dynamic_row(); row < obj_used_rows(); ++row) {
        const ResourceDef* d = dynamic_def(row);
        if (!d || d->armor_class != ARMOR_SUPPLY_STATION || placement_table[row].side != side) continue;
        if (radius != 0) {
            const i64 dx = static_cast<i64>(pos_x(row)) - x, dy = static_cast<i64>(pos_y(row)) - y;
            // The fraction is cut before comparing: dx = 10, dy = 4 gives 10.77, taken as 10,
            // which is within radius 10.
            const i64 distance = static_cast<i64>(std::sqrt(static_cast<f64>(dx * dx + dy * dy)));
            if (distance > radius) continue;
        }
        ++count;
    }
    return count;
}
