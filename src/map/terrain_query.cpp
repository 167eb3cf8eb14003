// The class questions with their object overrides. A structure standing on
// the map (bridge, building, base, barrier) answers for the ground under its
// collision mask; for a unit that asks, other units in its way answer too.
// Objects are found through the nine object-grid cells around the point.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ai/behaviour_patrol.h"
#include "ai/construction.h"
#include "map/res_graphics.h"
#include "map/res_reader.h"
#include "map/terrain_query.h"
#include "map/terrain_query_internal.h"
#include "net/net_state.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"

i32 terrain_query_mode = TERRAIN_QUERY_NORMAL;
i32 terrain_outside_is_nopass = 0;
i32 terrain_ignored_row = 0;
i32 terrain_asking_row = 0;
i32 terrain_hit_flag = 0;
i32 terrain_hit_row = 0;

TerrainQueryScope::TerrainQueryScope(i32 mode, i32 ignored_row, i32 asking_row, i32 outside_is_nopass)
    : mode_(terrain_query_mode),
      ignored_row_(terrain_ignored_row),
      asking_row_(terrain_asking_row),
      outside_is_nopass_(terrain_outside_is_nopass) {
    terrain_query_mode = mode;
    terrain_ignored_row = ignored_row;
    terrain_asking_row = asking_row;
    terrain_outside_is_nopass = outside_is_nopass;
}

TerrainQueryScope::~TerrainQueryScope() {
    terrain_query_mode = mode_;
    terrain_ignored_row = ignored_row_;
    terrain_asking_row = asking_row_;
    terrain_outside_is_nopass = outside_is_nopass_;
}

namespace {

constexpr i32 GRID_CELL = 160;  // the object grid's cell side

// Armour classes of structures that stand in the terrain's place.
bool armour_overrides_terrain(i32 armour) {
    return armour == ARMOR_NONE || armour == ARMOR_SUNKEN || armour == ARMOR_POWER_PLANT ||
           armour == ARMOR_SUNKEN_DEEP;
}
bool is_water(i32 c) { return c == TERRAIN_OCEAN || c == TERRAIN_RIVER || c == TERRAIN_STREAM; }

// Open line scopes (see TerrainLineScope).
i32 line_scope_depth = 0;

// The tile the last point read inside a line scope, with what it reads
// there: a line's points fall on one tile a few at a time, and nothing is
// painted anew while the scope lives.
struct LastTile {
    bool valid = false;
    i32 tx = 0, ty = 0;
    const TerrainTile* tile = nullptr;
    const u16* pixels = nullptr;
};
LastTile last_tile;

// The tile under a point on the map and the pixels it reads (a tile without
// pixels reads the blank tile's); a null tile off the map or without one.
void tile_under(i32 x, i32 y, const TerrainTile** tile, const u16** pixels) {
    const u16* word = terrain_sector_word_at(map_cell_grid, x, y);
    const TerrainTile* t = word ? terrain_tile_of(*word) : nullptr;
    *tile = t;
    *pixels = t ? (t->pixels ? t->pixels : terrain_tile_table[0].pixels) : nullptr;
}

// The painted class at a point on the map: the pixel's bit 15 picks the half
// of the class word. A tile without pixels reads the blank tile's.
i32 tile_class_at(i32 x, i32 y) {
    const TerrainTile* t = nullptr;
    const u16* pixels = nullptr;
    if (line_scope_depth > 0 && x >= 0 && y >= 0) {
        const i32 tx = x / MAP_TILE_SIZE, ty = y / MAP_TILE_SIZE;
        if (!last_tile.valid || last_tile.tx != tx || last_tile.ty != ty) {
            tile_under(x, y, &last_tile.tile, &last_tile.pixels);
            last_tile.valid = true;
            last_tile.tx = tx;
            last_tile.ty = ty;
        }
        t = last_tile.tile;
        pixels = last_tile.pixels;
    } else {
        tile_under(x, y, &t, &pixels);
    }
    if (!t) return TERRAIN_PASSABLE;
    if (!pixels) return TERRAIN_PASSABLE;
    const u16 pixel = pixels[(y % MAP_TILE_SIZE) * MAP_TILE_SIZE + x % MAP_TILE_SIZE];
    const i32 raw = (pixel & TILE_PIXEL_HALF) ? (t->class_word & TILE_CLASS_HIGH) >> TILE_CLASS_HIGH_SHIFT
                                              : t->class_word & TILE_CLASS_LOW;
    return terrain_reported_class(raw);
}

// The object-grid cell column (or row) of a world coordinate, rounding down,
// so that -1..-159 fall in column -1.
i64 grid_cell_floor(i64 v) { return v >= 0 ? v / GRID_CELL : -((-v + GRID_CELL - 1) / GRID_CELL); }

// Visits the objects of the grid cells holding the nine points (x + i*160,
// y + j*160), rows of cells first, each cell's chain in order, until visit
// returns true. Those are the cells around the point's own, the ones outside
// the grid left out. A chain that names a row outside the table ends there.
template <class Visit>
void visit_objects_near(i32 x, i32 y, Visit&& visit) {
    if (!object_grid) return;
    const i64 cx = grid_cell_floor(x), cy = grid_cell_floor(y);
    for (i64 gy = cy - 1; gy <= cy + 1; ++gy) {
        if (gy < 0 || gy >= object_grid_rows) continue;
        for (i64 gx = cx - 1; gx <= cx + 1; ++gx) {
            if (gx < 0 || gx >= object_grid_columns) continue;
            const u16 head = object_grid[gx + gy * object_grid_columns];
            if (head == OBJ_GRID_EMPTY) continue;
            i32 row = head;
            for (i32 steps = 0; row >= 0 && row < OBJ_TABLE_ROWS && steps < OBJ_TABLE_ROWS; ++steps) {
                if (visit(row)) return;
                row = obj_hot_table[row].next_in_cell;
            }
        }
    }
}

bool being_built(const ObjectRecord& o) { return o.process == ai_state_build_building; }

bool has_direction_graphic(i32 def) { return def_graphics_table[def].directions[0].count > 0; }

// Truncates toward zero; a position no i32 can hold covers nothing.
bool truncate_position(f32 v, i64* out) {
    if (!(v > -2147483648.0f && v < 2147483648.0f)) return false;
    *out = static_cast<i64>(v);
    return true;
}

// The box [x0, x1) x [y0, y1) a definition's footprint (its main picture)
// covers placed at the object's position.
bool footprint_box(const ResourceDef& d, const PlacementRecord& p, i64* box) {
    const i32 w = d.link_image[0].width, h = d.link_image[0].height;
    if (w <= 0 || h <= 0) return false;
    i32 cx = d.center_x, cy = d.center_y;
    if (cx == 0 && cy == 0) {
        cx = w / 2;
        cy = h / 2;
    }
    i64 left = 0, top = 0;
    if (!truncate_position(p.x - static_cast<f32>(cx), &left) || !truncate_position(p.y - static_cast<f32>(cy), &top))
        return false;
    box[0] = left;
    box[1] = top;
    box[2] = left + w;
    box[3] = top + h;
    return true;
}

bool inside(const i64* box, i32 x, i32 y) { return x >= box[0] && x < box[2] && y >= box[1] && y < box[3]; }

// Where the footprint covers (x, y): the pixel (u, v) of the picture.
bool footprint_pixel(const ResourceDef& d, const PlacementRecord& p, i32 x, i32 y, i32* u, i32* v) {
    i64 box[4];
    if (!footprint_box(d, p, box) || !inside(box, x, y)) return false;
    *u = static_cast<i32>(x - box[0]);
    *v = static_cast<i32>(y - box[1]);
    return true;
}

// The collision masks at a footprint pixel. The main mask is the footprint
// picture itself; the second mask has its own size, and where it does not
// reach it reads as its key (nothing there).
struct MaskPixels {
    bool has_main;
    bool main_solid;    // the main mask differs from its key
    bool has_second;
    bool second_keyed;  // the second mask equals its key
    u16 second;
};

MaskPixels mask_pixels(const ResourceDef& d, i32 u, i32 v) {
    MaskPixels m{};
    const Image& main = d.link_image[0];
    if (main.pixels) {
        m.has_main = true;
        m.main_solid = main.pixels[static_cast<i64>(v) * main.width + u] != static_cast<u16>(main.colour_key);
    }
    const Image& second = d.link_image[1];
    if (second.pixels) {
        m.has_second = true;
        const u16 key = static_cast<u16>(second.colour_key);
        m.second = u < second.width && v < second.height ? second.pixels[static_cast<i64>(v) * second.width + u] : key;
        m.second_keyed = m.second == key;
    }
    return m;
}

// Mode 2 reads a construction site through the definition its build state
// names; a value that names no definition leaves the object's own.
const ResourceDef* query_definition(i32 row, i32* def) {
    *def = obj_hot_table[row].def;
    if (terrain_query_mode == TERRAIN_QUERY_BUILD_SITE) {
        const i32 site = object_table[row].build_state;
        if (site != 0 && def_at(site)) *def = site;
    }
    return def_at(*def);
}

// The class a structure answers at (x, y), 0 when it leaves the point alone.
i32 structure_answer(i32 row, i32 x, i32 y, i32 tile_class) {
    if (obj_hot_table[row].def == DEF_NONE) return 0;
    if (terrain_ignored_row >= 1 && row == terrain_ignored_row) return 0;
    i32 def = 0;
    const ResourceDef* d = query_definition(row, &def);
    // The definition answers first: most objects near a point are units, and
    // what it says is read without touching the rest of the record.
    if (!d || !armour_overrides_terrain(d->armor_class)) return 0;
    const bool bridge = d->type == DEF_TYPE_BRIDGE;
    if (bridge ? !(is_water(tile_class) || tile_class == TERRAIN_NOPASS)
               : !(d->type == DEF_TYPE_LANDBARRIER || d->type == DEF_TYPE_BUILDING || d->type == DEF_TYPE_LANDBASE))
        return 0;
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    if (o.self_destruct != 0 || p.side == SIDE_NEUTRAL) return 0;
    const bool site_mode = terrain_query_mode == TERRAIN_QUERY_BUILD_SITE;
    const bool site = being_built(o);
    if (!site_mode && site) return 0;
    if (!(p.kind == PLACE_KIND_OBJECT || d->type == DEF_TYPE_LANDBARRIER || (site_mode && site))) return 0;
    if (!((p.graphic & GFX_IMAGE) || has_direction_graphic(def) || (site_mode && site))) return 0;
    i32 u = 0, v = 0;
    if (!footprint_pixel(*d, p, x, y, &u, &v)) return 0;
    if (bridge) return TERRAIN_ROAD;
    const MaskPixels m = mask_pixels(*d, u, v);
    if (!m.has_main) return 0;
    if (m.main_solid && (!site_mode || !m.has_second || m.second_keyed)) {
        if (tile_class == TERRAIN_OCEAN) return TERRAIN_NOPASS;
        return mission_tileset == 2 ? TERRAIN_HARD_SNOW : TERRAIN_HARD_DIRT;
    }
    if (m.has_second && ((m.second & 0x8000) || (site_mode && !m.second_keyed))) return TERRAIN_NOPASS;
    return 0;
}

bool moving(const ObjectRecord& o) { return o.vel_x != 0.0f || o.vel_y != 0.0f; }

// The box, widened by the asking unit's size, outside which unit v never
// stands in its way: x0 <= x < x1, y0 <= y < y1.
struct WayBox {
    f32 x0, y0, x1, y1;
};
WayBox way_box(i32 v, i32 asking) {
    const ObjHot& o = obj_hot_table[v];
    const f32 r = obj_hot_table[asking].size;
    return {o.bounds[0] - r, o.bounds[1] - r, o.bounds[2] + r, o.bounds[3] + r};
}
bool inside(const WayBox& b, i32 x, i32 y) {
    const f32 fx = static_cast<f32>(x), fy = static_cast<f32>(y);
    return fx >= b.x0 && fx < b.x1 && fy >= b.y0 && fy < b.y1;
}

bool unit_in_the_way(i32 v, i32 asking, i32 x, i32 y) {
    // Where the point is, first: most units near it are not over it, and the
    // other tests only read.
    if (!inside(way_box(v, asking), x, y)) return false;
    const ObjectRecord& o = object_table[v];
    const ObjectRecord& a = object_table[asking];
    if (o.def == DEF_NONE || v == asking) return false;
    // The carrier it boards or leaves never blocks it.
    if (a.boarding_carrier >= 1 && v == a.boarding_carrier - 1) return false;
    if (def_is_infantry(asking) && def_is_infantry(v)) return false;
    if (placement_table[v].altitude != 0) return false;
    const bool v_moving = moving(o);
    if (net_state != NET_STATE_OFF && v_moving && o.owner == a.owner) return false;
    if ((o.flags & OBJF_SUBMERGED) && o.smoke == 0) return false;
    if (o.self_destruct != 0 || o.carrier != 0) return false;
    if (v == a.target || v == a.target_2) return false;
    // Signed on purpose: a unit turning the other way by any amount counts
    // as going the same way.
    if (v_moving && ai_angle_difference(placement_table[v].heading, placement_table[asking].heading) <= 32) return false;
    return def_is_unit_or_land_barrier(v);
}

// The asking row when it names a live object, else 0.
i32 live_asking_row() {
    const i32 a = terrain_asking_row;
    return a >= 1 && a < OBJ_TABLE_ROWS && object_table[a].def != DEF_NONE ? a : 0;
}

// Whether an object's footprint makes the path class at (x, y) what it says:
// a bridge road, any solid pixel of either mask blocked.
i32 path_answer(const ResourceDef& d, const PlacementRecord& p, i32 x, i32 y) {
    i32 u = 0, v = 0;
    if (!footprint_pixel(d, p, x, y, &u, &v)) return 0;
    if (d.type == DEF_TYPE_BRIDGE) return TERRAIN_ROAD;
    const MaskPixels m = mask_pixels(d, u, v);
    if (!m.has_main) return 0;
    return m.main_solid || (m.has_second && !m.second_keyed) ? TERRAIN_NOPASS : 0;
}

i64 distance_floor(i64 dx, i64 dy) {
    using u128 = unsigned __int128;
    const u64 ax = static_cast<u64>(dx < 0 ? -dx : dx), ay = static_cast<u64>(dy < 0 ? -dy : dy);
    const u128 sq = static_cast<u128>(ax) * ax + static_cast<u128>(ay) * ay;
    u64 l = static_cast<u64>(std::sqrt(static_cast<double>(sq)));
    while (l > 0 && static_cast<u128>(l) * l > sq) --l;
    while (static_cast<u128>(l + 1) * (l + 1) <= sq) ++l;
    return static_cast<i64>(l);
}

// --- Points along a line ----------------------------------------------------------
//
// The points a line test asks about mostly share their nine cells, and
// nothing moves while it asks. Inside a TerrainLineScope the objects of the
// nine cells are gathered once, in the order the walk visits them, each with
// the boxes outside which it answers nothing (as a structure, its footprint;
// as a unit in the way, its bounds widened by the asker's size); a point then
// runs the full tests only on the objects whose box holds it.

struct NearObject {
    i32 row;
    bool structure, unit;
    i64 footprint[4];
    WayBox way;
};

// More than this many objects round a point is no line's usual case: such
// points walk the cells as a lone point does.
constexpr i32 NEAR_OBJECTS_MAX = 256;

struct NearObjects {
    bool valid = false, overflow = false;
    i64 cx = 0, cy = 0;
    i32 mode = 0, ignored = 0, asking = 0;
    i32 count = 0;
    // What the footprints cover together, and the boxes of the units that
    // may be in the way: a point outside both meets none of the objects.
    i64 footprints[4] = {0, 0, 0, 0};
    WayBox ways{0, 0, 0, 0};
    NearObject objects[NEAR_OBJECTS_MAX];

    bool may_hold(i32 x, i32 y) const { return inside(footprints, x, y) || inside(ways, x, y); }
};

// A line that crosses a cell border goes back and forth between the cells on
// either side (it samples its middle, then goes back to its start), so the
// objects of two cells are kept; the one read less lately gives way to a third.
NearObjects near_objects[2];
i32 near_latest = 0;

void forget_near_objects() {
    near_objects[0].valid = false;
    near_objects[1].valid = false;
}

bool may_answer_as_structure(i32 row, i64* footprint) {
    if (obj_hot_table[row].def == DEF_NONE || (terrain_ignored_row >= 1 && row == terrain_ignored_row)) return false;
    i32 def = 0;
    const ResourceDef* d = query_definition(row, &def);
    return d && armour_overrides_terrain(d->armor_class) && footprint_box(*d, placement_table[row], footprint);
}

// The objects round the cell (cx, cy) for the query state now set.
const NearObjects& gather_near_objects(i32 x, i32 y, i32 asking) {
    const i64 cx = grid_cell_floor(x), cy = grid_cell_floor(y);
    const auto holds = [&](const NearObjects& k) {
        return k.valid && k.cx == cx && k.cy == cy && k.mode == terrain_query_mode && k.ignored == terrain_ignored_row &&
               k.asking == asking;
    };
    if (holds(near_objects[near_latest])) return near_objects[near_latest];
    near_latest ^= 1;
    NearObjects& n = near_objects[near_latest];
    if (holds(n)) return n;
    n.valid = true;
    n.overflow = false;
    n.cx = cx;
    n.cy = cy;
    n.mode = terrain_query_mode;
    n.ignored = terrain_ignored_row;
    n.asking = asking;
    n.count = 0;
    bool any_footprint = false, any_way = false;
    NearObject spare;
    visit_objects_near(x, y, [&](i32 row) {
        // Filled where it is kept; a box is read only under its flag.
        NearObject& c = n.count < NEAR_OBJECTS_MAX ? n.objects[n.count] : spare;
        c.row = row;
        c.structure = may_answer_as_structure(row, c.footprint);
        c.unit = asking && obj_hot_table[row].def != DEF_NONE && row != asking;
        if (c.unit) c.way = way_box(row, asking);
        if (!c.structure && !c.unit) return false;
        if (n.count == NEAR_OBJECTS_MAX) {
            n.overflow = true;
            return true;
        }
        ++n.count;
        // A box that holds no point (empty, or with a bound that is not a
        // number) widens nothing.
        if (c.structure && c.footprint[0] < c.footprint[2] && c.footprint[1] < c.footprint[3]) {
            for (i32 i = 0; i < 2; ++i) {
                n.footprints[i] = any_footprint ? std::min(n.footprints[i], c.footprint[i]) : c.footprint[i];
                n.footprints[i + 2] = any_footprint ? std::max(n.footprints[i + 2], c.footprint[i + 2]) : c.footprint[i + 2];
            }
            any_footprint = true;
        }
        if (c.unit && c.way.x0 < c.way.x1 && c.way.y0 < c.way.y1) {
            n.ways = any_way ? WayBox{std::min(n.ways.x0, c.way.x0), std::min(n.ways.y0, c.way.y0),
                                      std::max(n.ways.x1, c.way.x1), std::max(n.ways.y1, c.way.y1)}
                             : c.way;
            any_way = true;
        }
        return false;
    });
    if (!any_footprint) std::fill(n.footprints, n.footprints + 4, 0);
    if (!any_way) n.ways = WayBox{0, 0, 0, 0};
    return n;
}

// --- Points of one segment -------------------------------------------------------
//
// A segment scope knows the box its points fall in. The objects that could
// answer anywhere in the box are those of the cells round it whose footprint
// (as a structure) or widened bounds (as a unit in the way) meet the box;
// each point's own nine cells lie among those cells. A point in the box that
// none of their boxes holds meets no object that answers: its tile decides.

constexpr i32 SEGMENT_DEPTH_MAX = 4;      // deeper scopes ask as line scopes do
constexpr i32 SEGMENT_OBJECTS_MAX = 16;   // more is a crowd: its points ask in full
constexpr i64 SEGMENT_CELLS_MAX = 49;     // object-grid cells a box may span, its margin included
constexpr f32 SEGMENT_COORD_LIMIT = 16777216.0f;  // below it an f32 holds every integer

struct SegmentBox {
    bool active = false;
    i32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // inclusive
    bool ready = false, crowded = false;
    i32 mode = 0, ignored = 0, asking = 0;
    i32 footprint_count = 0, way_count = 0;
    i64 footprints[SEGMENT_OBJECTS_MAX][4];
    WayBox ways[SEGMENT_OBJECTS_MAX];
};
SegmentBox segment_boxes[SEGMENT_DEPTH_MAX];
i32 segment_depth = 0;

// Lists the objects that may answer in the box for the query state now set.
void fill_segment(SegmentBox& s, i32 asking) {
    s.ready = true;
    s.crowded = false;
    s.mode = terrain_query_mode;
    s.ignored = terrain_ignored_row;
    s.asking = asking;
    s.footprint_count = s.way_count = 0;
    if (!object_grid) return;
    // Inside the box of the segment round it, listed for the same state,
    // the objects are among those of that list. One round a search that
    // asks many segments from one place is listed for the first of them.
    if (&s != segment_boxes) {
        SegmentBox& outer = *(&s - 1);
        const bool holds = outer.active && outer.x0 <= s.x0 && outer.y0 <= s.y0 && outer.x1 >= s.x1 && outer.y1 >= s.y1;
        if (holds && !outer.ready) fill_segment(outer, asking);
        if (holds && !outer.crowded && outer.mode == s.mode && outer.ignored == s.ignored && outer.asking == asking) {
            const f32 fx0 = static_cast<f32>(s.x0), fy0 = static_cast<f32>(s.y0);
            const f32 fx1 = static_cast<f32>(s.x1), fy1 = static_cast<f32>(s.y1);
            for (i32 k = 0; k < outer.footprint_count; ++k) {
                const i64* f = outer.footprints[k];
                if (f[0] <= s.x1 && f[2] > s.x0 && f[1] <= s.y1 && f[3] > s.y0)
                    std::copy(f, f + 4, s.footprints[s.footprint_count++]);
            }
            for (i32 k = 0; k < outer.way_count; ++k) {
                const WayBox& w = outer.ways[k];
                if (w.x0 <= fx1 && w.x1 > fx0 && w.y0 <= fy1 && w.y1 > fy0) s.ways[s.way_count++] = w;
            }
            return;
        }
    }
    const i64 gx0 = std::max<i64>(grid_cell_floor(s.x0) - 1, 0);
    const i64 gy0 = std::max<i64>(grid_cell_floor(s.y0) - 1, 0);
    const i64 gx1 = std::min<i64>(grid_cell_floor(s.x1) + 1, object_grid_columns - 1);
    const i64 gy1 = std::min<i64>(grid_cell_floor(s.y1) + 1, object_grid_rows - 1);
    // The chains to walk, gathered first: most cells hold none, and a count
    // that steps on past a full one costs no guess at which.
    u16 heads[SEGMENT_CELLS_MAX];
    i32 chains = 0;
    for (i64 gy = gy0; gy <= gy1; ++gy) {
        const u16* line = object_grid + gy * object_grid_columns;
        for (i64 gx = gx0; gx <= gx1; ++gx) {
            const u16 head = line[gx];
            heads[chains] = head;
            chains += head != OBJ_GRID_EMPTY;
        }
    }
    const f32 fx0 = static_cast<f32>(s.x0), fy0 = static_cast<f32>(s.y0);
    const f32 fx1 = static_cast<f32>(s.x1), fy1 = static_cast<f32>(s.y1);
    // What way_box widens every unit's bounds by.
    const f32 r = asking ? obj_hot_table[asking].size : 0.0f;
    for (i32 c = 0; c < chains; ++c) {
        i32 row = heads[c];
        for (i32 steps = 0; row >= 0 && row < OBJ_TABLE_ROWS && steps < OBJ_TABLE_ROWS; ++steps) {
            const ObjHot& h = obj_hot_table[row];
            const i32 next = h.next_in_cell;
            // A free row answers neither as a structure nor as a unit.
            if (h.def != DEF_NONE) {
                i64 footprint[4];
                if (may_answer_as_structure(row, footprint) && footprint[0] <= s.x1 && footprint[2] > s.x0 &&
                    footprint[1] <= s.y1 && footprint[3] > s.y0) {
                    if (s.footprint_count == SEGMENT_OBJECTS_MAX) {
                        s.crowded = true;
                        return;
                    }
                    std::copy(footprint, footprint + 4, s.footprints[s.footprint_count++]);
                }
                if (asking && row != asking) {
                    // A bound that is not a number meets nothing, as it holds no point.
                    const WayBox w{h.bounds[0] - r, h.bounds[1] - r, h.bounds[2] + r, h.bounds[3] + r};
                    if (w.x0 <= fx1 && w.x1 > fx0 && w.y0 <= fy1 && w.y1 > fy0) {
                        if (s.way_count == SEGMENT_OBJECTS_MAX) {
                            s.crowded = true;
                            return;
                        }
                        s.ways[s.way_count++] = w;
                    }
                }
            }
            row = next;
        }
    }
}

// Whether the tile alone answers at a point on the map, for the query state
// now set: the point lies in the innermost segment's box and in no box of its
// objects.
bool segment_leaves_to_tile(i32 x, i32 y, i32 asking) {
    if (segment_depth <= 0 || segment_depth > SEGMENT_DEPTH_MAX) return false;
    SegmentBox& s = segment_boxes[segment_depth - 1];
    if (!s.active || x < s.x0 || x > s.x1 || y < s.y0 || y > s.y1) return false;
    if (!s.ready || s.mode != terrain_query_mode || s.ignored != terrain_ignored_row || s.asking != asking)
        fill_segment(s, asking);
    if (s.crowded) return false;
    for (i32 k = 0; k < s.footprint_count; ++k)
        if (inside(s.footprints[k], x, y)) return false;
    for (i32 k = 0; k < s.way_count; ++k)
        if (inside(s.ways[k], x, y)) return false;
    return true;
}

// The painted answers of tiles, remembered while a line scope lives (nothing
// is painted anew meanwhile): per tile its two categories and the category of
// its path class, unless the pixel decides that.
constexpr u16 PAINTED_PATH_BY_PIXEL = 0x200;

struct PaintedTiles {
    u32 generation = 0;
    i64 width = 0, tiles = 0;
    std::vector<u32> stamp;  // generation when the tile was read
    std::vector<u16> answers;
    // Per picture of the tile library: the half of the class word that every
    // one of its pixels picks (PICTURE_*), read once a scope.
    std::vector<u32> picture_stamp;
    std::vector<i8> picture_half;
};
constexpr i8 PICTURE_LOW = 0, PICTURE_HIGH = 1, PICTURE_MIXED = -1;
PaintedTiles painted_tiles;

void forget_painted_tiles() {
    PaintedTiles& p = painted_tiles;
    p.width = static_cast<i64>(map_width_cells > 0 ? map_width_cells : 0) * MAP_SECTOR_SIDE;
    p.tiles = p.width * (map_height_cells > 0 ? map_height_cells : 0) * MAP_SECTOR_SIDE;
    if (static_cast<i64>(p.stamp.size()) < p.tiles) {
        p.stamp.assign(static_cast<size_t>(p.tiles), 0);
        p.answers.assign(static_cast<size_t>(p.tiles), 0);
        p.generation = 0;
    }
    if (++p.generation == 0) {
        std::fill(p.stamp.begin(), p.stamp.end(), 0);
        std::fill(p.picture_stamp.begin(), p.picture_stamp.end(), 0);
        p.generation = 1;
    }
}

// The half of the class word every pixel of the tile's picture picks, or
// PICTURE_MIXED; remembered per picture while the scope lives. A tile with
// no pixels of its own reads the blank tile's.
i8 picture_half_of(const TerrainTile* t) {
    PaintedTiles& p = painted_tiles;
    const auto index = static_cast<size_t>(t - terrain_tile_table);
    if (index >= p.picture_stamp.size()) {
        const size_t size = std::max(index + 1, static_cast<size_t>(std::max(terrain_tile_count, 0)));
        p.picture_stamp.resize(size, 0);
        p.picture_half.resize(size, PICTURE_MIXED);
    }
    if (p.picture_stamp[index] == p.generation) return p.picture_half[index];
    const u16* pixels = t->pixels ? t->pixels : terrain_tile_table[0].pixels;
    u16 any = 0, all = 0xFFFF;
    for (i32 i = 0; i < TILE_PIXELS; ++i) {
        any |= pixels[i];
        all &= pixels[i];
    }
    const i8 half = !(any & TILE_PIXEL_HALF) ? PICTURE_LOW : (all & TILE_PIXEL_HALF) ? PICTURE_HIGH : PICTURE_MIXED;
    p.picture_stamp[index] = p.generation;
    p.picture_half[index] = half;
    return half;
}

i32 category_or_none(i32 c) { return c >= 0 && c < TERRAIN_CLASS_COUNT ? terrain_category_table[c] : TERRAIN_CAT_NONE; }

// The painted answers of the tile under a point on the map: category 0 in bits
// 0-2, category 1 in bits 3-5, and the path category in bits 6-8 when no pixel
// can change it (both halves of the class word read one category, or there
// are no pixels to read), else PAINTED_PATH_BY_PIXEL. Inside a line scope a
// picture whose pixels all pick one half answers for the whole tile too: most
// tiles are painted in one class, whatever the other half of their word says.
u16 read_painted(i32 x, i32 y) {
    i32 c0 = 0, c1 = 0;
    terrain_tile_classes_at(x, y, TERRAIN_PASSABLE, &c0, &c1);
    u16 answers = static_cast<u16>(terrain_category_table[c0] | terrain_category_table[c1] << 3);
    const u16* word = terrain_sector_word_at(map_cell_grid, x, y);
    const TerrainTile* t = word ? terrain_tile_of(*word) : nullptr;
    i32 path = TERRAIN_CAT_NONE;  // the class of a tile with nothing to read
    if (t && (t->pixels || terrain_tile_table[0].pixels)) {
        path = category_or_none(terrain_reported_class(t->class_word & TILE_CLASS_LOW));
        const i32 high = category_or_none(terrain_reported_class((t->class_word & TILE_CLASS_HIGH) >> TILE_CLASS_HIGH_SHIFT));
        if (high != path) {
            const i8 half = line_scope_depth > 0 ? picture_half_of(t) : PICTURE_MIXED;
            if (half == PICTURE_MIXED) return answers | PAINTED_PATH_BY_PIXEL;
            if (half == PICTURE_HIGH) path = high;
        }
    }
    return static_cast<u16>(answers | path << 6);
}

u16 painted_answers(i32 x, i32 y) {
    PaintedTiles& p = painted_tiles;
    const i64 at = static_cast<i64>(y / MAP_TILE_SIZE) * p.width + x / MAP_TILE_SIZE;
    if (line_scope_depth == 0 || x / MAP_TILE_SIZE >= p.width || at >= p.tiles) return read_painted(x, y);
    const size_t i = static_cast<size_t>(at);
    if (p.stamp[i] != p.generation) {
        p.stamp[i] = p.generation;
        p.answers[i] = read_painted(x, y);
    }
    return p.answers[i];
}

}  // namespace

TerrainLineScope::TerrainLineScope() {
    if (line_scope_depth++ == 0) {
        forget_near_objects();
        forget_painted_tiles();
        last_tile.valid = false;
    }
}

TerrainLineScope::~TerrainLineScope() {
    if (--line_scope_depth == 0) forget_near_objects();
}

TerrainSegmentScope::TerrainSegmentScope(f32 x0, f32 y0, f32 x1, f32 y1) {
    if (segment_depth++ >= SEGMENT_DEPTH_MAX) return;
    SegmentBox& s = segment_boxes[segment_depth - 1];
    s.active = false;
    s.ready = false;
    const f32 lo_x = std::min(x0, x1), hi_x = std::max(x0, x1);
    const f32 lo_y = std::min(y0, y1), hi_y = std::max(y0, y1);
    // Points off the map ask in full anyway; a box not within it (or not a
    // number) is left unused.
    if (!(lo_x >= 0.0f && lo_y >= 0.0f && hi_x < SEGMENT_COORD_LIMIT && hi_y < SEGMENT_COORD_LIMIT)) return;
    // A point is its position truncated: a unit of margin round the box
    // takes in what rounding along the line adds.
    s.x0 = static_cast<i32>(lo_x) - 1;
    s.y0 = static_cast<i32>(lo_y) - 1;
    s.x1 = static_cast<i32>(hi_x) + 1;
    s.y1 = static_cast<i32>(hi_y) + 1;
    const i64 columns = grid_cell_floor(s.x1) - grid_cell_floor(s.x0) + 3;
    const i64 rows = grid_cell_floor(s.y1) - grid_cell_floor(s.y0) + 3;
    s.active = columns * rows <= SEGMENT_CELLS_MAX;
}

TerrainSegmentScope::~TerrainSegmentScope() { --segment_depth; }

i32 map_terrain_class_at(i32 x, i32 y) {
    terrain_hit_flag = 0;
    if (!terrain_point_on_map(x, y)) return terrain_outside_is_nopass ? TERRAIN_NOPASS : TERRAIN_PASSABLE;
    const i32 tile_class = tile_class_at(x, y);
    if (terrain_query_mode != TERRAIN_QUERY_NORMAL && terrain_query_mode != TERRAIN_QUERY_BUILD_SITE)
        return tile_class;
    const i32 asking = live_asking_row();
    if (segment_leaves_to_tile(x, y, asking)) return tile_class;
    i32 answer = 0, row_hit = 0;
    const NearObjects* near = line_scope_depth > 0 ? &gather_near_objects(x, y, asking) : nullptr;
    if (near && !near->overflow) {
        for (i32 k = 0, count = near->may_hold(x, y) ? near->count : 0; k < count && !answer; ++k) {
            const NearObject& c = near->objects[k];
            if (c.structure && inside(c.footprint, x, y)) answer = structure_answer(c.row, x, y, tile_class);
            if (!answer && c.unit && inside(c.way, x, y) && unit_in_the_way(c.row, asking, x, y))
                answer = TERRAIN_NOPASS;
            row_hit = c.row;
        }
    } else {
        visit_objects_near(x, y, [&](i32 row) {
            answer = structure_answer(row, x, y, tile_class);
            if (!answer && asking && unit_in_the_way(row, asking, x, y)) answer = TERRAIN_NOPASS;
            row_hit = row;
            return answer != 0;
        });
    }
    if (!answer) return tile_class;
    terrain_hit_flag = 1;
    terrain_hit_row = row_hit;
    return answer;
}

i32 map_query_terrain_class(i32 x, i32 y) { return map_terrain_class_at(x, y); }

i32 map_path_class_at(i32 x, i32 y) {
    if (!terrain_point_on_map(x, y)) return TERRAIN_PASSABLE;
    i32 answer = tile_class_at(x, y);
    visit_objects_near(x - 1, y - 1, [&](i32 row) {
        const ObjectRecord& o = object_table[row];
        const PlacementRecord& p = placement_table[row];
        const ResourceDef* d = def_at(o.def);
        if (o.def == DEF_NONE || !d || p.side == SIDE_NEUTRAL) return false;
        if (d->armor_class == ARMOR_SUBMERGED || d->armor_class == ARMOR_HIDDEN_ART ||
            d->armor_class == ARMOR_INERT)
            return false;
        if (p.kind != PLACE_KIND_OBJECT && !being_built(o)) return false;
        if (const i32 c = path_answer(*d, p, x, y)) answer = c;
        return false;
    });
    return answer;
}

void map_tile_categories_at(i32 x, i32 y, i32* cat0, i32* cat1) {
    i32 c0 = 0, c1 = 0;
    if (terrain_point_on_map(x, y)) {
        terrain_tile_classes_at(x, y, TERRAIN_PASSABLE, &c0, &c1);
        const bool on_water = is_water(c0) || is_water(c1);
        visit_objects_near(x - 1, y - 1, [&](i32 row) {
            const ObjectRecord& o = object_table[row];
            const PlacementRecord& p = placement_table[row];
            const ResourceDef* d = def_at(o.def);
            if (o.def == DEF_NONE || !d || p.side == SIDE_NEUTRAL) return false;
            if (d->type == DEF_TYPE_SATELLITE || d->armor_class == ARMOR_INERT) return false;
            const bool site = being_built(o);
            if (!(p.kind == PLACE_KIND_OBJECT || d->type == DEF_TYPE_LANDBARRIER || site)) return false;
            const bool counts = d->type == DEF_TYPE_BRIDGE
                                    ? !site && on_water
                                    : d->type == DEF_TYPE_BUILDING || d->type == DEF_TYPE_LANDBASE ||
                                          d->type == DEF_TYPE_LANDBARRIER;
            if (!counts) return false;
            if (const i32 c = path_answer(*d, p, x, y)) c0 = c1 = c;
            return false;
        });
        c0 = terrain_category_table[c0];
        c1 = terrain_category_table[c1];
    }
    if (cat0) *cat0 = c0;
    if (cat1) *cat1 = c1;
}

// --- Line categories ---------------------------------------------------------------

bool LineCategories::painted_box(i32 x, i32 y, Box* box, bool units_count) {
    const i32 tx = x / MAP_TILE_SIZE, ty = y / MAP_TILE_SIZE;
    *box = Box{tx * MAP_TILE_SIZE, ty * MAP_TILE_SIZE, (tx + 1) * MAP_TILE_SIZE, (ty + 1) * MAP_TILE_SIZE};
    if (!object_grid) return true;
    // The cells visit_objects_near reads for (x - 1, y - 1).
    const i64 cx = grid_cell_floor(static_cast<i64>(x) - 1), cy = grid_cell_floor(static_cast<i64>(y) - 1);
    if (!cell_known_ || cx != cell_x_ || cy != cell_y_) {
        bool empty = true;
        for (i64 gy = cy - 1; gy <= cy + 1 && empty; ++gy) {
            if (gy < 0 || gy >= object_grid_rows) continue;
            for (i64 gx = cx - 1; gx <= cx + 1; ++gx) {
                if (gx < 0 || gx >= object_grid_columns) continue;
                if (object_grid[gx + gy * object_grid_columns] != OBJ_GRID_EMPTY) {
                    empty = false;
                    break;
                }
            }
        }
        // Units crowd the cells far more often than structures do: the
        // categories need only know that none of the objects can count as
        // ground there (map_tile_categories_at passes over all others).
        bool no_ground = true;
        if (!empty) {
            visit_objects_near(static_cast<i32>(x - 1), static_cast<i32>(y - 1), [&](i32 row) {
                const ResourceDef* d = def_at(object_table[row].def);
                no_ground = !d || !(d->type == DEF_TYPE_BRIDGE || d->type == DEF_TYPE_BUILDING ||
                                    d->type == DEF_TYPE_LANDBASE || d->type == DEF_TYPE_LANDBARRIER);
                return !no_ground;
            });
        }
        cell_known_ = true;
        cell_x_ = cx;
        cell_y_ = cy;
        cell_empty_ = empty;
        cell_no_ground_ = no_ground;
    }
    if (units_count ? !cell_empty_ : !cell_no_ground_) return false;
    // The points whose (x - 1, y - 1) lies in the same cell.
    box->x0 = static_cast<i32>(std::max<i64>(box->x0, cx * GRID_CELL + 1));
    box->y0 = static_cast<i32>(std::max<i64>(box->y0, cy * GRID_CELL + 1));
    box->x1 = static_cast<i32>(std::min<i64>(box->x1, cx * GRID_CELL + GRID_CELL + 1));
    box->y1 = static_cast<i32>(std::min<i64>(box->y1, cy * GRID_CELL + GRID_CELL + 1));
    return true;
}

void LineCategories::read_tile_categories(i32 x, i32 y, i32& cat0, i32& cat1) {
    Box box;
    if (!terrain_point_on_map(x, y) || !painted_box(x, y, &box, false)) {
        map_tile_categories_at(x, y, &cat0, &cat1);
        return;
    }
    // No object can answer here: the tile's own classes decide.
    const u16 answers = painted_answers(x, y);
    tiles_ = box;
    cat0_ = cat0 = answers & 7;
    cat1_ = cat1 = answers >> 3 & 7;
}

i32 LineCategories::read_path_category(i32 x, i32 y) {
    Box box;
    if (!terrain_point_on_map(x, y) || !painted_box(x, y, &box, true)) return category_or_none(map_path_class_at(x, y));
    // No object can answer here: the painted class decides, for the whole
    // tile unless its pixel does.
    const u16 answers = painted_answers(x, y);
    if (answers & PAINTED_PATH_BY_PIXEL) return category_or_none(tile_class_at(x, y));
    path_ = box;
    path_cat_ = answers >> 6 & 7;
    return path_cat_;
}

i32 map_first_class_change_on_line(i32 x0, i32 y0, i32 x1, i32 y1) {
    TerrainSegmentScope line(static_cast<f32>(x0), static_cast<f32>(y0), static_cast<f32>(x1), static_cast<f32>(y1));
    const i64 dx = static_cast<i64>(x1) - x0, dy = static_cast<i64>(y1) - y0;
    const i64 length = distance_floor(dx, dy);
    if (length <= 8) return map_terrain_class_at(x1, y1);
    const i32 start = map_terrain_class_at(x0, y0);
    // Positions in 8.8 fixed point.
    const i64 step_x = dx * 256 / length, step_y = dy * 256 / length;
    for (i64 offset = 8; offset < length; offset += 8) {
        const i32 px = static_cast<i32>((static_cast<i64>(x0) * 256 + step_x * offset) >> 8);
        const i32 py = static_cast<i32>((static_cast<i64>(y0) * 256 + step_y * offset) >> 8);
        const i32 c = map_terrain_class_at(px, py);
        if (c != start) return c;
    }
    return map_terrain_class_at(x1, y1);
}

void map_reset_terrain_queries() {
    terrain_query_mode = TERRAIN_QUERY_NORMAL;
    terrain_outside_is_nopass = 0;
    terrain_ignored_row = 0;
    terrain_asking_row = 0;
    terrain_hit_flag = 0;
    terrain_hit_row = 0;
    tile_destroy_group = 0;
    for (i32& b : tile_destroy_bounds) b = 0;
    drawn_ocean_point = drawn_river_point = {0, 0};
    ambient_sound_counter = 0;
}
