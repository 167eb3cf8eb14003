#pragma once
// What lies at a world point: the terrain classes and their movement
// categories, and the class questions every other part asks. Standing
// structures (bridges, buildings, bases, barriers) and, for a unit that asks,
// other units override the painted terrain; they are found through the object
// grid's nine cells around the point, never by scanning the object table.
#include "host/types.h"

// --- Classes and movement categories -----------------------------------------

constexpr i32 TERRAIN_CLASS_COUNT = 16;

constexpr i32 TERRAIN_PASSABLE = 0;
constexpr i32 TERRAIN_NOPASS = 1;
constexpr i32 TERRAIN_AIRPASS = 2;
constexpr i32 TERRAIN_ROAD = 3;
constexpr i32 TERRAIN_ICEPACK = 4;
constexpr i32 TERRAIN_ROCKS = 5;
constexpr i32 TERRAIN_HARD_DIRT = 6;
constexpr i32 TERRAIN_SOFT_DIRT = 7;
constexpr i32 TERRAIN_SOFT_SAND = 8;
constexpr i32 TERRAIN_OCEAN_BEACH = 9;  // never reported: every query answers TERRAIN_OCEAN
constexpr i32 TERRAIN_OCEAN = 10;
constexpr i32 TERRAIN_RIVER = 11;
constexpr i32 TERRAIN_STREAM = 12;
constexpr i32 TERRAIN_HARD_SNOW = 13;
constexpr i32 TERRAIN_SOFT_SNOW = 14;
constexpr i32 TERRAIN_CLIFF = 15;

constexpr i32 TERRAIN_CAT_BLOCKED = 0;
constexpr i32 TERRAIN_CAT_LAND = 1;
constexpr i32 TERRAIN_CAT_WATER = 2;
constexpr i32 TERRAIN_CAT_NONE = 3;
constexpr i32 TERRAIN_CAT_CLIFF = 4;

extern const i32 terrain_category_table[TERRAIN_CLASS_COUNT];
// The class's name as the editors and the timing overlay show it; "" past 0..15.
const char* terrain_class_name(i32 terrain_class);

// --- Query state ---------------------------------------------------------------
//
// Callers set these right before a query and put them back right after it;
// TerrainQueryScope does both. The queries are not reentrant while they are set.

constexpr i32 TERRAIN_QUERY_NORMAL = 0;     // tile class, then standing objects
constexpr i32 TERRAIN_QUERY_TILES_ONLY = 1; // painted terrain only
constexpr i32 TERRAIN_QUERY_BUILD_SITE = 2; // construction sites count, with their second mask

extern i32 terrain_query_mode;
// Points outside the map read as class 1 instead of 0 (map_terrain_class_at
// and map_tile_classes_at).
extern i32 terrain_outside_is_nopass;
// A row the structure override skips; 0 none.
extern i32 terrain_ignored_row;
// The unit for which other units count as obstacles; 0 none.
extern i32 terrain_asking_row;
// Set by map_terrain_class_at: 1 when an object decided the answer, and its row.
extern i32 terrain_hit_flag;
extern i32 terrain_hit_row;

// Sets the query state for its lifetime and puts the previous values back at
// its end, so that no early return can leave a mode behind for the next caller.
class TerrainQueryScope {
public:
    TerrainQueryScope(i32 mode, i32 ignored_row = 0, i32 asking_row = 0, i32 outside_is_nopass = 0);
    ~TerrainQueryScope();
    TerrainQueryScope(const TerrainQueryScope&) = delete;
    TerrainQueryScope& operator=(const TerrainQueryScope&) = delete;

private:
    i32 mode_, ignored_row_, asking_row_, outside_is_nopass_;
};

// While one lives, map_terrain_class_at gathers the objects round a point
// once for all the points in the same cells, instead of walking the cells
// for each, and LineCategories remembers the painted answers of every tile it
// reads: for line tests, which ask many points and move nothing while they
// ask. The answers are the same either way. Scopes nest.
class TerrainLineScope {
public:
    TerrainLineScope();
    ~TerrainLineScope();
    TerrainLineScope(const TerrainLineScope&) = delete;
    TerrainLineScope& operator=(const TerrainLineScope&) = delete;
};

// A line scope for the points of one segment, most of them inside the box
// [x0, x1] x [y0, y1]. The objects that could answer anywhere in the box are
// found once (for the query state set when the first point asks); a point in
// the box that none of their boxes holds takes its tile's class without the
// objects round it being walked. Points elsewhere are asked as in a line
// scope, and so are all of them when the box is too large or too crowded to
// pay. The answers are the same either way. Scopes nest.
class TerrainSegmentScope {
public:
    TerrainSegmentScope(f32 x0, f32 y0, f32 x1, f32 y1);
    ~TerrainSegmentScope();
    TerrainSegmentScope(const TerrainSegmentScope&) = delete;
    TerrainSegmentScope& operator=(const TerrainSegmentScope&) = delete;

private:
    TerrainLineScope line_;
};

// The categories of the points of one line test, asked in turn while nothing
// moves. Points on one tile read the same painted classes, so a point on the
// tile of the point answered before it takes that answer again, unless an
// object is listed in the object-grid cells round either point (a footprint
// answers pixel by pixel); inside a TerrainLineScope every line shares what
// the others read of the tiles. The answers are always those of
// map_tile_categories_at and of the category of map_path_class_at.
class LineCategories {
public:
    void tile_categories_at(i32 x, i32 y, i32& cat0, i32& cat1) {
        if (tiles_.holds(x, y)) {
            cat0 = cat0_;
            cat1 = cat1_;
            return;
        }
        read_tile_categories(x, y, cat0, cat1);
    }
    i32 path_category_at(i32 x, i32 y) { return path_.holds(x, y) ? path_cat_ : read_path_category(x, y); }

private:
    // Where a kept answer holds: [x0, x1) x [y0, y1), empty at first.
    struct Box {
        i32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool holds(i32 x, i32 y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    };
    void read_tile_categories(i32 x, i32 y, i32& cat0, i32& cat1);
    i32 read_path_category(i32 x, i32 y);
    // The part of the point's tile where no object is listed in the cells the
    // two questions read (or, with units_count false, none that can stand in
    // for ground: a bridge, building, base or barrier); false when there is
    // none at the point.
    bool painted_box(i32 x, i32 y, Box* box, bool units_count);

    bool cell_known_ = false, cell_empty_ = false, cell_no_ground_ = false;
    i64 cell_x_ = 0, cell_y_ = 0;
    Box tiles_, path_;
    i32 cat0_ = 0, cat1_ = 0, path_cat_ = 0;
};

// --- Questions -------------------------------------------------------------------

// The class at a world point after the object overrides the query state asks for.
i32 map_terrain_class_at(i32 x, i32 y);
// The same question under its second name.
i32 map_query_terrain_class(i32 x, i32 y);
// Both classes of the tile under the point, no objects; a second class of 0
// reports the first for both.
void map_tile_classes_at(i32 x, i32 y, i32* c0, i32* c1);
// The first class along the segment (sampled every 8 units) that differs from
// the class at its start; the class at its end when none does.
i32 map_first_class_change_on_line(i32 x0, i32 y0, i32 x1, i32 y1);
// The class the passability grid and the line tests use, with their own
// object override (the last object covering the point decides).
i32 map_path_class_at(i32 x, i32 y);
// Movement categories of both halves of the tile after object overrides.
void map_tile_categories_at(i32 x, i32 y, i32* cat0, i32* cat1);
// The signed height of the tile nearest the point; 0 without a height map.
i8 map_height_at(i32 x, i32 y);
// Whatever writes the height map says so here (sizing the map says so
// itself): a map whose heights are all 0 answers map_height_at without
// reading them. The second gives that word as a fresh reading would.
void map_heights_written();
bool map_heights_flat_current();
