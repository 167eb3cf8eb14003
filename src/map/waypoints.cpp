#include "map/waypoints.h"

#include <cmath>

#include "map/passability.h"
#include "map/path_search.h"
#include "map/terrain_classes.h"
#include "sim/random.h"

Waypoint waypoint_table[WAYPOINT_MAX];
i32 waypoint_count = 0;

namespace {

// Road waypoints keep this many tiles apart.
constexpr i32 ROAD_SPACING = 3;
// A causeway: at most this many water samples above it, then a strip of
// land this many samples high (4 units a sample), then water again.
constexpr i32 CAUSEWAY_SAMPLE_STEP = 4;
constexpr i32 CAUSEWAY_MAX_WATER_RUN = 30;
constexpr i32 CAUSEWAY_MIN_STRIP = 4;
constexpr i32 CAUSEWAY_MAX_STRIP = 20;  // exclusive
constexpr i32 ROAD_LINK_RADIUS = 5;
constexpr i32 OPEN_LINK_RADIUS = 14;
constexpr i32 ROAD_JOIN_RADIUS = 2;  // land waypoints link to roads this near

i32 tile_distance(i32 dx, i32 dy) {
    return static_cast<i32>(std::sqrt(static_cast<f64>(dx) * dx + static_cast<f64>(dy) * dy));
}

bool add_waypoint(i32 tx, i32 ty, i32 kind) {
    if (waypoint_count >= WAYPOINT_MAX) return false;
    Waypoint& w = waypoint_table[waypoint_count++];
    w = Waypoint{};
    w.tx = tx;
    w.ty = ty;
    w.kind = kind;
    path_bit_set(waypoint_tile_bits, tx, ty);
    return true;
}

bool has_road(i32 x, i32 y) {
    i32 c0 = 0, c1 = 0;
    map_tile_classes_at(x, y, &c0, &c1);
    return c0 == TERRAIN_ROAD || c1 == TERRAIN_ROAD;
}

// The centre and the eight points half a tile out all lie on road.
bool tile_all_road(i32 tx, i32 ty) {
    static constexpr i32 offsets[9][2] = {{0, 0},   {-16, -16}, {0, -16}, {16, -16}, {-16, 0},
                                          {16, 0}, {-16, 16},  {0, 16},  {16, 16}};
    i32 cx = path_tile_centre(tx), cy = path_tile_centre(ty);
    for (const auto& o : offsets)
        if (!has_road(cx + o[0], cy + o[1])) return false;
    return true;
}

// Only road waypoints exist while roads are placed, and every one marks its
// tile, so the marks answer "is one nearer than the spacing".
bool waypoint_near(i32 tx, i32 ty) {
    for (i32 dy = -(ROAD_SPACING - 1); dy < ROAD_SPACING; ++dy)
        for (i32 dx = -(ROAD_SPACING - 1); dx < ROAD_SPACING; ++dx)
            if (tile_distance(dx, dy) < ROAD_SPACING && path_bit_test(waypoint_tile_bits, tx + dx, ty + dy))
                return true;
    return false;
}

void place_road_waypoints() {
    for (i32 ty = 1; ty <= passability_grid_rows - 2; ++ty)
        for (i32 tx = 1; tx <= passability_grid_width - 2; ++tx)
            if (tile_all_road(tx, ty) && !waypoint_near(tx, ty) && !add_waypoint(tx, ty, WAYPOINT_ROAD)) return;
}

bool water_or_blocked(i32 category) { return category == TERRAIN_CAT_WATER || category == TERRAIN_CAT_BLOCKED; }

i32 path_category_at(i32 x, i32 y) {
    i32 c = map_path_class_at(x, y);
    return (c >= 0 && c < TERRAIN_CLASS_COUNT) ? terrain_category_table[c] : TERRAIN_CAT_BLOCKED;
}

// Looking down from the corner of tile (tx, ty): water, a thin strip of road
// across it, water again, with land on one side of the strip's top edge and
// water on the other. The road tile in the middle of the strip; -1 none.
i32 causeway_tile_row(i32 tx, i32 ty) {
    const i32 x = tx * 32;
    const i32 bottom = passability_grid_rows * 32;
    i32 y = ty * 32;
    i32 water = 0;
    while (y < bottom && water_or_blocked(path_category_at(x, y))) {
        if (++water > CAUSEWAY_MAX_WATER_RUN) return -1;
        y += CAUSEWAY_SAMPLE_STEP;
    }
    if (water == 0) return -1;
    const i32 strip_top = y;
    i32 strip = 0;
    while (y < bottom && !water_or_blocked(path_category_at(x, y))) {
        if (++strip >= CAUSEWAY_MAX_STRIP) return -1;
        y += CAUSEWAY_SAMPLE_STEP;
    }
    if (y >= bottom || strip < CAUSEWAY_MIN_STRIP) return -1;
    const i32 middle_row = (strip_top + (strip / 2) * CAUSEWAY_SAMPLE_STEP) / 32;
    if (map_path_class_at(path_tile_centre(tx), path_tile_centre(middle_row)) != TERRAIN_ROAD) return -1;
    const i32 left = path_category_at(x - 32, strip_top);
    const i32 right = path_category_at(x + 32, strip_top);
    const bool shore = (water_or_blocked(left) && right == TERRAIN_CAT_LAND) ||
                       (water_or_blocked(right) && left == TERRAIN_CAT_LAND);
    return shore ? middle_row : -1;
}

void place_causeway_waypoints() {
    for (i32 ty = 0; ty < passability_grid_rows; ++ty)
        for (i32 tx = 0; tx < passability_grid_width; ++tx) {
            i32 row = causeway_tile_row(tx, ty);
            if (row < 0 || path_bit_test(waypoint_tile_bits, tx, row)) continue;
            if (!add_waypoint(tx, row, WAYPOINT_ROAD)) return;
        }
}

bool cell_fully_open(i32 cx, i32 cy) {
    for (i32 ty = cy * 10; ty < cy * 10 + 10; ++ty)
        for (i32 tx = cx * 10; tx < cx * 10 + 10; ++tx)
            if (path_tile_byte(tx, ty) != PASSABILITY_ALL) return false;
    return true;
}

void place_cell_waypoints() {
    for (i32 cy = 0; cy * 10 < passability_grid_rows; ++cy)
        for (i32 cx = 0; cx * 10 < passability_grid_width; ++cx) {
            if (!cell_fully_open(cx, cy)) continue;
            const i32 tx = cx * 10 + 5, ty = cy * 10 + 5;
            const i32 c = map_terrain_class_at(path_tile_centre(tx), path_tile_centre(ty));
            const bool water = c >= 0 && c < TERRAIN_CLASS_COUNT && terrain_category_table[c] == TERRAIN_CAT_WATER;
            if (!add_waypoint(tx, ty, water ? WAYPOINT_WATER : WAYPOINT_LAND)) return;
        }
}

bool clear_between(const Waypoint& a, const Waypoint& b) {
    return path_line_blocked(static_cast<f32>(path_tile_centre(a.tx)), static_cast<f32>(path_tile_centre(a.ty)),
                             static_cast<f32>(path_tile_centre(b.tx)), static_cast<f32>(path_tile_centre(b.ty))) == 0;
}

// Links w to the waypoints of one kind within the radius, in table order,
// while it has room.
void link_kind(i32 i, i32 kind, i32 radius) {
    Waypoint& w = waypoint_table[i];
    for (i32 j = 0; j < waypoint_count && w.link_count < WAYPOINT_LINKS; ++j) {
        const Waypoint& o = waypoint_table[j];
        if (j == i || o.kind != kind) continue;
        if (tile_distance(o.tx - w.tx, o.ty - w.ty) > radius || !clear_between(w, o)) continue;
        w.links[w.link_count++] = j;
    }
}

}  // namespace

void path_place_waypoints() {
    waypoint_count = 0;
    if (waypoint_tile_bits) path_bits_clear(waypoint_tile_bits);
    if (!passability_grid) return;
    place_road_waypoints();
    place_causeway_waypoints();
    place_cell_waypoints();
}

void path_link_waypoints() {
    for (i32 i = 0; i < waypoint_count; ++i) {
        Waypoint& w = waypoint_table[i];
        w.link_count = 0;
        if (w.kind == WAYPOINT_DISABLED) continue;
        link_kind(i, w.kind, w.kind == WAYPOINT_ROAD ? ROAD_LINK_RADIUS : OPEN_LINK_RADIUS);
        if (w.kind == WAYPOINT_LAND) link_kind(i, WAYPOINT_ROAD, ROAD_JOIN_RADIUS);
    }
}

i32 path_random_waypoint(i32 kind, i32* x, i32* y) {
    if (waypoint_count <= 0) return -1;
    const i32 i = sim_random() % waypoint_count;
    const Waypoint& w = waypoint_table[i];
    if (kind != -1 && w.kind != kind) return -1;
    *x = path_tile_centre(w.tx);
    *y = path_tile_centre(w.ty);
    return i;
}

void path_remove_waypoint_at(i32 tx, i32 ty) {
    for (i32 i = 0; i < waypoint_count; ++i) {
        if (waypoint_table[i].tx == tx && waypoint_table[i].ty == ty) {
            waypoint_table[i].kind = WAYPOINT_DISABLED;
            return;
        }
    }
}
