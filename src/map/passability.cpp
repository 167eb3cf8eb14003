/*
 * Keeps one byte per map tile whose bits say in which of eight directions the tile can be left,
 * and answers questions about tiles and straight lines for path finding. Creating the grid sizes
 * it from the map, computes every tile, then places and links the waypoints and prepares the
 * searches. Later rebuilds recompute tiles in place and report the touched tiles to the path
 * regions. The visited and waypoint bitsets take their size from the grid, so they are allocated
 * and freed with it. The line tests do not read the grid: they sample the terrain along the
 * segment, two of them against one unit's speed factors and two against fixed classes or
 * categories.
 */
#include "map/passability.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "ai/state_codes.h"
#include "map/path_requests.h"
#include "map/path_store.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "map/terrain_query.h"
#include "map/path_regions.h"
#include "map/waypoints.h"
#include "media/blit.h"
#include "platform/memory.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"

// Index d in both tables is bit d of a grid byte. Opposite directions lie four apart: 1 is (1, -1)
// and 5 is (-1, 1), so reordering one table alone breaks every stored byte.
const i32 direction_dx_table[PATH_DIRECTIONS] = {1, 1, 0, -1, -1, -1, 0, 1};
const i32 direction_dy_table[PATH_DIRECTIONS] = {0, -1, -1, -1, 0, 1, 1, 1};

// Row by row, one byte per tile; 0 means closed. Null while no grid exists, which the functions
// that index it check first.
u8* passability_grid = nullptr;
i32 passability_grid_width = 0;
i32 passability_grid_rows = 0;
// Bytes per row of the bitsets, not of the grid, which uses a whole byte per tile.
i32 path_bitset_row_bytes = 0;
u8* path_visited_bits = nullptr;
u8* path_request_visited_bits = nullptr;
u8* waypoint_tile_bits = nullptr;
i32 path_plan_skip_line_test = 0;
// One arrow per direction bit; a null entry is not drawn.
Image* path_arrow_images[PATH_DIRECTIONS] = {};

namespace {

// A terrain factor this low means the unit cannot enter the class at all.
constexpr f32 IMPASSABLE_FACTOR = 0.05f;

i32 map_extent_x() { return map_width_cells * MAP_CELL_SIZE; }
i32 map_extent_y() { return map_height_cells * MAP_CELL_SIZE; }

// A class outside the table becomes TERRAIN_CAT_NONE instead of an index past its end.
i32 category_of(i32 terrain_class) {
    if (terrain_class < 0 || terrain_class >= TERRAIN_CLASS_COUNT) return TERRAIN_CAT_NONE;
    return terrain_category_table[terrain_class];
}

// The two helpers ask different queries, the path class and the terrain class of a point, so they
// are not interchangeable.
i32 path_category_at(i32 x, i32 y) { return category_of(map_path_class_at(x, y)); }
i32 terrain_category_at(i32 x, i32 y) { return category_of(map_terrain_class_at(x, y)); }

bool both_categories_are(i32 x, i32 y, i32 category) {
    i32 c0 = 0, c1 = 0;
    map_tile_categories_at(x, y, &c0, &c1);
    return c0 == category && c1 == category;
}

i32 bitset_bytes() { return path_bitset_row_bytes * passability_grid_rows; }

// A segment sampled along its unit direction; positions are truncated to the
// integer world points the terrain queries take.
struct Segment {
    // The parameter t is a distance in world units, not a fraction. From (0, 0) to (30, 40) the
    // length is 50 and the direction (0.6, 0.8), so t = 25 gives (15, 20). With zero length the
    // direction stays zero and every t gives the start.
    f32 x0, y0, ux, uy, length;
    Segment(f32 ax, f32 ay, f32 bx, f32 by) : x0(ax), y0(ay), ux(0), uy(0) {
        const f32 dx = bx - ax, dy = by - ay;
        length = std::sqrt(dx * dx + dy * dy);
        if (length > 0) {
            ux = dx / length;
            uy = dy / length;
        }
    }
    i32 x_at(f32 t) const { return static_cast<i32>(x0 + ux * t); }
    i32 y_at(f32 t) const { return static_cast<i32>(y0 + uy * t); }
};

// The unit's definition, or null for a row that has none.
const ResourceDef* unit_def(i32 row) {
    // Both the row and its definition number are range-checked, and definition 0 counts as none.
    // The line tests take null to mean that nothing blocks.
    if (row < 0 || row >= OBJ_TABLE_ROWS) return nullptr;
    const i32 def = object_table[row].def;
    if (def <= 0 || def >= RESOURCE_DEF_MAX) return nullptr;
    return &resource_def_table[def];
}

// Class 0 and classes beyond the table do not block here; a factor of exactly 0.05 does.
bool impassable_for(const ResourceDef* d, i32 terrain_class) {
    return terrain_class >= 1 && terrain_class < TERRAIN_CLASS_COUNT &&
           d->terrain_speed[terrain_class] <= IMPASSABLE_FACTOR;
}

void free_blocks() {
    plat_free_ptr(passability_grid);
    plat_free_ptr(path_visited_bits);
    plat_free_ptr(path_request_visited_bits);
    plat_free_ptr(waypoint_tile_bits);
    path_regions_free();
    // With the sizes at zero, bitset_bytes gives 0 until a new grid is made.
    passability_grid_width = passability_grid_rows = path_bitset_row_bytes = 0;
}

// Compares sizes alone, so another map of equal size reuses the blocks and has its tiles
// recomputed.
bool grid_matches_map() {
    return passability_grid && passability_grid_width == map_width_cells * MAP_SECTOR_SIDE &&
           passability_grid_rows == map_height_cells * MAP_SECTOR_SIDE;
}

}  // namespace

// --- Grid lifetime ------------------------------------------------------------

i32 path_create_grid() {
    // Paths, requests and blocks of the old grid go first, even when there is no map to build a
    // new one for.
    path_free_grid();
    if (map_width_cells <= 0 || map_height_cells <= 0) return 0;
    AllocTagScope tag(0);
    // The three sizes must be set before the allocations, because bitset_bytes reads two of them.
    passability_grid_width = map_width_cells * MAP_SECTOR_SIDE;
    passability_grid_rows = map_height_cells * MAP_SECTOR_SIDE;
    // A row of 100 tiles takes 13 bytes. A width divisible by 8 gets one spare byte: 64 tiles take
    // 9.
    path_bitset_row_bytes = (passability_grid_width >> 3) + 1;
    passability_grid = static_cast<u8*>(plat_alloc(passability_grid_width * passability_grid_rows));
    path_visited_bits = static_cast<u8*>(plat_alloc(bitset_bytes()));
    path_request_visited_bits = static_cast<u8*>(plat_alloc(bitset_bytes()));
    waypoint_tile_bits = static_cast<u8*>(plat_alloc(bitset_bytes()));
    path_rebuild_area(MAP_TILE_SIZE / 2, MAP_TILE_SIZE / 2, map_extent_x(), map_extent_y());
    path_place_waypoints();
    path_link_waypoints();
    path_region_count();  // the regions are made now rather than in the first search
    path_prepare_searches();
    return 1;
}

void path_rebuild_grid() {
    if (map_width_cells <= 0 || map_height_cells <= 0) return;
    // A grid of another size would be walked with the new map's extent.
    if (!grid_matches_map()) {
        path_create_grid();
        return;
    }
    // A grid of the right size is refilled where it is, without placing or linking waypoints
    // again, while the requests are cleared.
    path_rebuild_area(MAP_TILE_SIZE / 2, MAP_TILE_SIZE / 2, map_extent_x(), map_extent_y());
    path_clear_requests();
    path_region_count();
    path_prepare_searches();
}

// The start should be a tile centre, because the loop steps by whole tiles and hands these points
// on as they are. The far bounds are exclusive.
void path_rebuild_area(i32 x0, i32 y0, i32 x1, i32 y1) {
    if (x0 >= x1 || y0 >= y1) return;
    for (i32 y = y0; y < y1; y += MAP_TILE_SIZE)
        for (i32 x = x0; x < x1; x += MAP_TILE_SIZE) path_compute_tile_bits(x, y);
    path_regions_touch(x0 / MAP_TILE_SIZE, y0 / MAP_TILE_SIZE, (x1 - 1) / MAP_TILE_SIZE, (y1 - 1) / MAP_TILE_SIZE);
}

void path_rebuild_rect(i32 x0, i32 y0, i32 x1, i32 y1) {
    if (!passability_grid || map_width_cells <= 0 || map_height_cells <= 0) return;
    // Clamps a coordinate to the map and moves it to the centre of its tile: with 32-unit tiles 70
    // becomes 64, then 80. The masking needs a tile size that is a power of two.
    auto snap = [](i32 v, i32 extent) {
        if (v < 0) v = 0;
        if (v >= extent) v = extent - 1;
        return (v & ~(MAP_TILE_SIZE - 1)) | (MAP_TILE_SIZE / 2);
    };
    path_rebuild_area(snap(x0, map_extent_x()), snap(y0, map_extent_y()), snap(x1, map_extent_x()),
                      snap(y1, map_extent_y()));
}

// Paths and requests are dropped before the blocks they were made for.
void path_free_grid() {
    path_free_all();
    path_clear_requests();
    free_blocks();
}

// The byte depends on the neighbouring tiles as well as on this one, so a terrain change can alter
// the bytes of the tiles around it. The point passed should be the tile's centre.
void path_compute_tile_bits(i32 x, i32 y) {
    if (!passability_grid || x < 0 || y < 0) return;
    const i32 tx = x / MAP_TILE_SIZE, ty = y / MAP_TILE_SIZE;
    if (tx >= passability_grid_width || ty >= passability_grid_rows) return;
    u8& cell = passability_grid[ty * passability_grid_width + tx];
    // Closed first, so each early return below leaves the tile closed.
    cell = 0;
    const i32 c = map_path_class_at(x, y);
    if (c == 11) return;  // rivers are closed even where their second class is land
    // This class is open in all directions without a look at the neighbours.
    if (c == 3) {
        cell = PASSABILITY_ALL;
        return;
    }
    i32 cat0 = 0, cat1 = 0;
    map_tile_categories_at(x, y, &cat0, &cat1);
    u8 bits = 0;
    // A tile that is part water and part something else is closed. Pure water opens towards pure
    // water, so water and land tiles do not lead into each other.
    if (cat0 == TERRAIN_CAT_WATER) {
        if (cat1 != TERRAIN_CAT_WATER) return;
        for (i32 d = PATH_DIRECTIONS - 1; d >= 0; --d)
            if (both_categories_are(x + MAP_TILE_SIZE * direction_dx_table[d], y + MAP_TILE_SIZE * direction_dy_table[d],
                                    TERRAIN_CAT_WATER))
                bits |= static_cast<u8>(1u << d);
    } else {
        if (cat1 == TERRAIN_CAT_WATER || cat0 == TERRAIN_CAT_BLOCKED || cat1 == TERRAIN_CAT_BLOCKED) return;
        for (i32 d = PATH_DIRECTIONS - 1; d >= 0; --d) {
            const i32 dx = direction_dx_table[d], dy = direction_dy_table[d];
            // Two samples per direction: from a centre at 16 the first lands at 28, still in this
            // tile near its edge, and the second in the next tile. Both must be land, so a barrier
            // along the edge closes the direction.
            if (path_category_at(x + 12 * dx, y + 12 * dy) == TERRAIN_CAT_LAND &&
                path_category_at(x + MAP_TILE_SIZE * dx, y + MAP_TILE_SIZE * dy) == TERRAIN_CAT_LAND)
                bits |= static_cast<u8>(1u << d);
        }
    }
    cell = bits;
}

// --- Tile questions -------------------------------------------------------------

i32 path_tile_blocked_at(i32 x, i32 y) {
    // Without a grid no tile counts as blocked.
    if (!passability_grid) return 0;
    // The outermost ring of tiles is blocked whatever its bytes say: in a grid 100 tiles wide,
    // columns 1 to 98 can be open.
    if (x <= MAP_TILE_SIZE - 1 || y <= MAP_TILE_SIZE - 1) return 1;
    const i32 tx = x >> 5, ty = y >> 5;
    if (tx >= passability_grid_width - 1 || ty >= passability_grid_rows - 1) return 1;
    return passability_grid[ty * passability_grid_width + tx] == 0;
}

i32 path_find_free_neighbour(i32 rx, i32 ry, i32* x, i32* y) {
    struct Candidate {
        i32 dx, dy;              // in tiles
        i32 ax, ay, bx, by;      // the tiles that must be open, relative
        bool one_tile;           // the far diagonals need only one
    };
    static constexpr Candidate candidates[] = {
        {1, 0, 1, 0, 2, 0, false},     {-1, 0, -1, 0, -2, 0, false},  {0, -1, 0, -1, 0, -2, false},
        {0, 1, 0, 1, 0, 2, false},     {2, 0, 2, 0, 3, 0, false},     {-2, 0, -2, 0, -3, 0, false},
        {0, -2, 0, -2, 0, -3, false},  {0, 2, 0, 2, 0, 3, false},     {1, 1, 1, 1, 2, 2, false},
        {-1, 1, -1, 1, -2, 2, false},  {1, -1, 1, -1, 2, -2, false},  {-1, -1, -1, -1, -2, -2, false},
        {2, 2, 2, 2, 0, 0, true},      {-2, 2, -2, 2, 0, 0, true},    {2, -2, 2, -2, 0, 0, true},
        {-2, -2, -2, -2, 0, 0, true},
    };
    // The new spot must share the category of the reference point (rx, ry), which keeps the search
    // from crossing, say, from water to land.
    const i32 k = terrain_category_at(rx, ry);
    const i32 tx = *x >> 5, ty = *y >> 5;
    // The first fit wins, so the order is the preference: one tile straight, two tiles straight,
    // one diagonal, two diagonal. The entry for two tiles east tests tiles 2 and 3 but not tile 1.
    for (const Candidate& c : candidates) {
        if (!path_tile_byte(tx + c.ax, ty + c.ay)) continue;
        if (!c.one_tile && !path_tile_byte(tx + c.bx, ty + c.by)) continue;
        // Whole tiles are added, so the position inside the tile is kept. When no candidate fits,
        // x and y stay as they came.
        const i32 px = *x + c.dx * MAP_TILE_SIZE, py = *y + c.dy * MAP_TILE_SIZE;
        if (terrain_category_at(px, py) != k) continue;
        *x = px;
        *y = py;
        return 1;
    }
    return 0;
}

void path_draw_tile_bits(i32 x, i32 y, i32 sx, i32 sy, i32 w, i32 h) {
    const u8 bits = path_tile_byte(x >> 5, y >> 5);
    // The arrows of all set bits are drawn over one another in the same rectangle.
    for (i32 d = 0; d < PATH_DIRECTIONS; ++d)
        if ((bits >> d & 1) && path_arrow_images[d])
            img_blit_scaled_translucent_clipped(path_arrow_images[d], nullptr, sx, sy, w, h);
}

// The length comes from the current grid, so this must be given one of the bitsets allocated with
// it.
void path_bits_clear(u8* bits) {
    if (bits) std::memset(bits, 0, static_cast<size_t>(bitset_bytes()));
}

// --- Segment tests -----------------------------------------------------------------

i32 path_unit_line_blocked(i32 row, f32 x0, f32 y0, f32 x1, f32 y1) {
    TerrainSegmentScope line(x0, y0, x1, y1);
    const ResourceDef* d = unit_def(row);
    if (!d || placement_table[row].altitude > 10) return 0;
    const ObjectRecord& o = object_table[row];
    // A unit closing on its target must not be stopped by the target's own footprint.
    const bool ignore_target =
        o.process == state_handler_table[STATE_TRAVEL_AT_TARGET] || (o.state_flags & STATEF_RECON);
    // This is a global that changes later terrain queries, so every return from here on must go
    // through answer, which sets it back to 0.
    if (ignore_target) terrain_ignored_row = o.target;
    auto answer = [&](i32 blocked) {
        if (ignore_target) terrain_ignored_row = 0;
        return blocked;
    };
    const Segment s(x0, y0, x1, y1);
    // Moves shorter than a tile are let through without a look at the terrain.
    if (s.length < MAP_TILE_SIZE) return answer(0);
    const i32 c0 = map_terrain_class_at(static_cast<i32>(x0), static_cast<i32>(y0));
    // A unit standing where its speed is zero may leave: closed samples are forgiven until the
    // first open one, and from then on a closed sample blocks.
    bool stuck = c0 >= 1 && c0 < TERRAIN_CLASS_COUNT && !(d->terrain_speed[c0] > 0);
    const i32 n = static_cast<i32>(s.length);
    // Three probes before the full walk reject many blocked lines early: for n = 100 they lie at
    // 50, 75 and 25. They block even a stuck unit.
    for (f32 t : {static_cast<f32>(n / 2), static_cast<f32>(n / 2 + n / 4), static_cast<f32>(n / 4)})
        if (impassable_for(d, map_terrain_class_at(s.x_at(t), s.y_at(t)))) return answer(1);
    // A step below one unit would never move the count along.
    const f32 step = o.size >= 1.0f ? o.size : 1.0f;
    const i32 count_step = static_cast<i32>(step);
    f32 t = 1.0f;
    for (i32 travelled = 0; travelled < n; travelled += count_step, t += step) {
        const i32 c = map_terrain_class_at(s.x_at(t), s.y_at(t));
        if (!impassable_for(d, c))
            stuck = false;
        else if (!stuck)
            return answer(1);
    }
    // Still stuck means that no sample was open, so the line does not lead out.
    return answer(stuck ? 1 : 0);
}

// Stricter than path_unit_line_blocked: it samples every unit of length including both ends,
// forgives no closed start and has no exemption for short lines.
i32 path_line_too_slow(i32 row, f32 x0, f32 y0, f32 x1, f32 y1) {
    TerrainSegmentScope line(x0, y0, x1, y1);
    const ResourceDef* d = unit_def(row);
    if (!d || placement_table[row].altitude > 10) return 0;
    const Segment s(x0, y0, x1, y1);
    const i32 n = static_cast<i32>(s.length);
    for (i32 t = 0; t <= n; ++t)
        if (impassable_for(d, map_terrain_class_at(s.x_at(static_cast<f32>(t)), s.y_at(static_cast<f32>(t))))) return 1;
    return 0;
}

i32 path_line_blocked_for_ground(f32 x0, f32 y0, f32 x1, f32 y1) {
    TerrainSegmentScope line(x0, y0, x1, y1);
    const Segment s(x0, y0, x1, y1);
    if (s.length < MAP_TILE_SIZE) return 0;
    const i32 n = static_cast<i32>(s.length);
    // Both ends are left out, so a unit may start or finish on one of the listed classes.
    for (i32 t = 1; t < n; ++t) {
        const i32 c = map_terrain_class_at(s.x_at(static_cast<f32>(t)), s.y_at(static_cast<f32>(t)));
        if (c == 0 || c == 1 || c == 10 || c == 11 || c == 12) return 1;
    }
    return 0;
}

i32 path_line_blocked(f32 x0, f32 y0, f32 x1, f32 y1) {
    const bool water = terrain_category_at(static_cast<i32>(x0), static_cast<i32>(y0)) == TERRAIN_CAT_WATER;
    const i32 end = terrain_category_at(static_cast<i32>(x1), static_cast<i32>(y1));
    if (end == TERRAIN_CAT_CLIFF || end == TERRAIN_CAT_BLOCKED) return 1;
    // One end on water and the other off it blocks at once, before any sampling.
    if (water != (end == TERRAIN_CAT_WATER)) return 1;
    auto blocks = [water](i32 cat) {
        if (water) return cat != TERRAIN_CAT_WATER;
        return cat == TERRAIN_CAT_BLOCKED || cat == TERRAIN_CAT_WATER || cat == TERRAIN_CAT_CLIFF;
    };
    const Segment s(x0, y0, x1, y1);
    const i32 n = static_cast<i32>(s.length);
    // Several samples fall on each tile; those on a tile already read are
    // answered again without the lookups.
    LineCategories line;
    // Short lines are sampled every 2 units by path category, longer ones every 8 units. The wider
    // step is paired with a check of both categories of the tile: a line of 200 takes 24 samples,
    // from 8 to 192.
    if (n <= 128) {
        for (i32 t = 2; t < n; t += 2)
            if (blocks(line.path_category_at(s.x_at(static_cast<f32>(t)), s.y_at(static_cast<f32>(t))))) return 1;
        return 0;
    }
    for (i32 t = 8; t < n; t += 8) {
        i32 c0 = 0, c1 = 0;
        line.tile_categories_at(s.x_at(static_cast<f32>(t)), s.y_at(static_cast<f32>(t)), c0, c1);
        if (blocks(c0) || blocks(c1)) return 1;
    }
    return 0;
}

// Grows a square around the point by 64 units a side per ring and returns the first ring that
// meets a change, from 1 to 31, or 32 if none does.
i32 path_distance_to_terrain_change(i32 x, i32 y) {
    if (terrain_tile_count < 2) return 1;
    auto is_water = [](i32 c) { return c >= 10 && c <= 12; };
    const bool on_water = is_water(map_terrain_class_at(x, y));
    for (i32 ring = 1; ring <= 31; ++ring) {
        const i32 r = 64 * ring;
        for (i32 py = y - r; py < y + r; py += MAP_TILE_SIZE)
            for (i32 px = x - r; px < x + r; px += MAP_TILE_SIZE) {
                // The map's edge counts as a change: for x = 100, ring 2 starts at -28 and returns
                // 2 at its first point.
                if (px <= 0 || px >= map_extent_x() || py <= 0 || py >= map_extent_y()) return ring;
                const i32 c = map_terrain_class_at(px, py);
                // From water, the first class that is not water is a change; from anywhere else,
                // water or class 1 is.
                if (on_water ? !is_water(c) : (c == 1 || is_water(c))) return ring;
            }
    }
    return 32;
}
