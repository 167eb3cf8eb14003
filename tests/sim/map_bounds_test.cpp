/*
 * Checks the questions asked about places on the map: whether a point or object lies outside its
 * edges, whether something stands near a point or blocks a building site, and where the nearest
 * free spot is. The fixture builds a small map of land, stream and sea and puts one searching unit
 * in a corner; the tests then add objects around a point and compare the answers. The searches
 * build on the simpler questions, as a spot must be inside the map, clear of other objects and,
 * for some searches, on the right terrain. Several tests empty the object world between cases,
 * after which the rows and definitions made earlier must not be used.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "object_world.h"
#include "placed_objects.h"
#include "script/command_script.h"
#include "sim/map_bounds.h"

namespace map_bounds_test_cpp {

namespace {


// A map of 4 x 3 cells (1280 x 960): cells of columns 0 and 1 are land,
// columns 2 and 3 open sea, with one cell of stream at (1, 2).
struct MapBounds : ObjectWorld {
    i32 jeep = 0, row = 0;
    // The order matters: tiles must exist before the sectors made of them, and sectors before the
    // grid that holds their numbers. The definition and the unit come last, once the map is in
    // place.
    void SetUp() override {
        ObjectWorld::SetUp();
        script_build_test_flag = 0;
        map_set_size(4, 3);
        map_reset_tiles(1);
        const i32 land = tile_of_class(TERRAIN_ROCKS, 0x0101);
        const i32 ocean = tile_of_class(TERRAIN_OCEAN, 0x0202);
        const i32 water = tile_of_class(TERRAIN_STREAM, 0x0303);
        map_reset_sectors(1);
        const i32 land_sector = sector_of(land);
        const i32 ocean_sector = sector_of(ocean);
        const i32 water_sector = sector_of(water);
        // The grid is stored row by row, 4 cells to a row, and a cell is 320 units wide. The shore
        // between columns 1 and 2 is therefore at x 640.
        for (i32 cy = 0; cy < 3; ++cy)
            for (i32 cx = 0; cx < 4; ++cx) map_cell_grid[cx + cy * 4] = cx < 2 ? land_sector : ocean_sector;
        // This must follow the loop, which would otherwise put land back here. The stream covers x
        // 320 to 639 and y 640 to 959.
        map_cell_grid[1 + 2 * 4] = water_sector;
        jeep = add_def("Jeep", DEF_TYPE_LAND);
        row = place(jeep, 10, 10);  // the unit looking for a spot; far from the spots tested
        // A size of 10 gives the smallest clearance, 36, on which the distances expected below
        // depend.
        object_table[row].size = 10;
    }
    void TearDown() override {
        script_build_test_flag = 0;
        map_reset_terrain_store();
        ObjectWorld::TearDown();
    }
    static i32 tile_of_class(i32 cls, u16 colour) {
        std::vector<u16> pixels(TILE_PIXELS, colour);
        const i32 t = map_add_tile(pixels.data());
        // The class goes into the table entry that map_add_tile has just handed out, so the tile
        // has to be added first.
        terrain_tile_table[t].class_word = static_cast<u16>(cls);
        return t;
    }
    static i32 sector_of(i32 tile) {
        // Filling the whole sector with one tile gives a cell the same terrain class at every
        // point, so a test needs to know only the cell.
        std::vector<u16> tiles(MAP_SECTOR_TILES, static_cast<u16>(tile));
        return map_add_sector(tiles.data());
    }
    // An object on the ground at (x, y) in the next row.
    static i32 place(i32 def, f32 x, f32 y) { return place_object(def, x, y); }
    // An object with a box of half size hw x hh around (x, y).
    static i32 boxed(i32 def, i32 x, i32 y, i32 hw, i32 hh) {
        i32 r = place(def, static_cast<f32>(x), static_cast<f32>(y));
        // The box is stored as left, top, right, bottom. It is written by hand, so moving the
        // object afterwards would leave the box behind.
        f32* b = object_table[r].bounds;
        b[0] = static_cast<f32>(x - hw);
        b[1] = static_cast<f32>(y - hh);
        b[2] = static_cast<f32>(x + hw);
        b[3] = static_cast<f32>(y + hh);
        return r;
    }
    struct Spot {
        i32 x, y;
        bool operator==(const Spot&) const = default;
    };
    template <typename F> static Spot spot(F search, i32 x, i32 y, i32 who) {
        // No search should answer (-1, -1), so a search that writes nothing shows up as a wrong
        // spot.
        Spot s{-1, -1};
        search(x, y, who, &s.x, &s.y);
        return s;
    }
    static Spot near(i32 x, i32 y, i32 who) { return spot(obj_find_free_spot_near, x, y, who); }
    static Spot near_static(i32 x, i32 y, i32 who) { return spot(obj_find_free_spot_near_static, x, y, who); }
    static Spot sea(i32 x, i32 y, i32 who) { return spot(obj_find_free_sea_spot_near, x, y, who); }
};

// GoogleTest finds this function through the namespace of Spot, so it has to stay in the same one;
// failures then show coordinates instead of raw bytes.
void PrintTo(const MapBounds::Spot& s, std::ostream* os) { *os << "(" << s.x << ", " << s.y << ")"; }

// --- Bounds ---------------------------------------------------------------------

TEST_F(MapBounds, PointsAgainstTheMapEdges) {
    struct Case {
        i32 x, y, margin, outside;
    };
    // A point is outside when it is at or beyond an edge moved outwards by the margin. With margin
    // 36 the limits in x are -36 and 1316, so -35 and 1315 are still inside; with -36 they are 36
    // and 1244.
    const Case cases[] = {
        {0, 100, 0, 1},     {1, 1, 0, 0},       {1279, 959, 0, 0},  {1280, 100, 0, 1},
        {100, 960, 0, 1},   {-35, 100, 36, 0},  {-36, 100, 36, 1},  {1315, 100, 36, 0},
        {1316, 100, 36, 1}, {100, 995, 36, 0},  {100, 996, 36, 1},  {36, 100, -36, 1},
        {37, 100, -36, 0},  {1243, 100, -36, 0}, {1244, 100, -36, 1}, {100, 924, -36, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(obj_point_outside_map(c.x, c.y, c.margin), c.outside) << c.x << "," << c.y << " margin " << c.margin;

    struct Inside {
        i32 x, y, inside;
    };
    // This is the opposite question with no margin: both edges themselves count as not inside, so
    // x runs from 1 to 1279.
    const Inside strict[] = {{0, 100, 0},    {100, 0, 0},  {1, 1, 1},      {1279, 959, 1},
                             {1280, 100, 0}, {100, 960, 0}, {-5, 100, 0}};
    for (const Inside& c : strict) EXPECT_EQ(obj_point_inside_map(c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST_F(MapBounds, ObjectsAgainstTheMapEdges) {
    struct Case {
        f32 x, y;
        i32 margin, outside;
    };
    // The position is compared as a fraction. At x 0.5 the object is inside, whereas cutting it to
    // 0 first would put it on the edge and so outside.
    const Case cases[] = {
        {20, 480, -36, 1},      // a ship 20 from the edge, kept out of the border band
        {1260, 480, -36, 1},
        {640, 940, -36, 1},
        {640, 480, -36, 0},
        {-0.5f, 480, 0, 1},
        {0.5f, 480, 0, 0},
        {1279.5f, 480, 0, 0},
        {1280, 480, 0, 1},
        {-100, 480, 120, 0},
    };
    for (const Case& c : cases) {
        placement_table[row].x = c.x;
        placement_table[row].y = c.y;
        EXPECT_EQ(obj_is_outside_map(row, c.margin), c.outside) << c.x << "," << c.y << " margin " << c.margin;
    }
}

TEST_F(MapBounds, DestinationAndHomeCountTheFarEdgeAsInside) {
    struct Case {
        i32 x, y, margin, outside;
    };
    // Only the far edge differs from the rule for points: 1280 is inside and 1281 is not, and with
    // margin 20 the last inside value is 1300. The near edge is still outside, at 0 or at -20 with
    // that margin.
    const Case cases[] = {
        {1280, 960, 0, 0}, {1281, 500, 0, 1}, {500, 961, 0, 1}, {0, 500, 0, 1},   {1, 1, 0, 0},
        {1300, 500, 20, 0}, {1301, 500, 20, 1}, {-19, 500, 20, 0}, {-20, 500, 20, 1},
    };
    ObjectRecord& o = object_table[row];
    for (const Case& c : cases) {
        o.dest_x = c.x;
        o.dest_y = c.y;
        o.home_x = c.x;
        o.home_y = c.y;
        EXPECT_EQ(obj_dest_outside_map(row, c.margin), c.outside) << c.x << "," << c.y;
        EXPECT_EQ(obj_second_point_outside_map(row, c.margin), c.outside) << c.x << "," << c.y;
    }
    // Until now both points held the same values. Setting them apart shows that each function
    // reads its own pair.
    o.dest_x = o.dest_y = 100;
    o.home_x = 5000;
    EXPECT_EQ(obj_dest_outside_map(row, 0), 0);
    EXPECT_EQ(obj_second_point_outside_map(row, 0), 1);
}

// --- Occupied spots ----------------------------------------------------------------

TEST_F(MapBounds, WhatStandsNearAPoint) {
    struct Case {
        const char* what;
        i32 dx, dy;
        void (*setup)(i32 row);
        i32 near;
    };
    // The distance is cut to a whole number before it is compared with the radius of 50. Offsets
    // 31 and 40 give 50.6, which counts as 50 and is near; 33 and 40 give 51.9, which counts as 51
    // and is not.
    const Case cases[] = {
        {"a unit exactly at the radius", 30, 40, [](i32) {}, 1},
        {"a unit 50.6 away: truncated to 50", 31, 40, [](i32) {}, 1},
        {"a unit 51.9 away", 33, 40, [](i32) {}, 0},
        {"an aircraft overhead", 0, 0, [](i32 r) { placement_table[r].altitude = 50; }, 0},
        {"a passenger inside its carrier", 0, 0, [](i32 r) { object_table[r].carrier = 2; }, 0},
        {"a passenger set down",
         0,
         0,
         [](i32 r) {
             object_table[r].carrier = 2;
             // A passenger is normally left out, but a ground level above zero makes it count
             // although its carrier is still set.
             object_table[r].ground_level = 1.0f;
         },
         1},
        {"a stowed object", 0, 0, [](i32 r) { object_table[r].carry_state = 3; }, 0},
        {"a part row", 0, 0, [](i32 r) { object_table[r].def = DEF_NONE; }, 0},
        {"a row of definition 0", 0, 0, [](i32 r) { object_table[r].def = 0; }, 0},
        {"a pad", 0, 0, [](i32 r) { resource_def_table[object_table[r].def].armor_class = ARMOR_AIR_PARK; }, 0},
        {"a base pad", 0, 0, [](i32 r) { resource_def_table[object_table[r].def].armor_class = ARMOR_PAD; }, 0},
        {"flat art", 0, 0, [](i32 r) { resource_def_table[object_table[r].def].armor_class = ARMOR_MARKER; }, 0},
        {"flat art 2", 0, 0, [](i32 r) { resource_def_table[object_table[r].def].armor_class = ARMOR_PARK_MARKER; }, 0},
        {"a moving unit", 0, 0, [](i32 r) { object_table[r].vel_x = 2; }, 1},
    };
    for (const Case& c : cases) {
        // Some setups change the definition and not just the row, so each case starts with an
        // empty world and a new definition.
        reset_object_world();
        i32 def = add_def("Thing", DEF_TYPE_LAND);
        i32 r = place(def, static_cast<f32>(500 + c.dx), static_cast<f32>(500 + c.dy));
        c.setup(r);
        EXPECT_EQ(obj_any_object_near(500, 500, 50, 0), c.near) << c.what;
        // Passing the object's own row leaves it out, so the answer is 0 even in the cases where
        // it counts above.
        EXPECT_EQ(obj_any_object_near(500, 500, 50, r), 0) << c.what << " (excluded)";
    }
}

TEST_F(MapBounds, ArtMarkedAsIgnoredDoesNotCount) {
    MapOverlay art{};
    art.width = 40;
    art.height = 40;
    map_add_overlay(&art);
    map_add_overlay(&art);
    // The same art is registered twice, and this value marks only the second entry as one to be
    // ignored.
    map_overlay_table[1].target = 4;
    // Rows 0 and 1 are the map's static objects, showing art 0 and art 1.
    for (i32 r = 0; r < 2; ++r) {
        object_table[r].def = jeep;
        placement_table[r].graphic = static_cast<u32>(r);
        placement_table[r].x = 500;
        placement_table[r].y = 500;
    }
    static_object_count = 2;
    // Row 99 is neither of the two, so nothing is left out and row 0, with the ordinary art, is
    // found.
    EXPECT_EQ(obj_any_object_near(500, 500, 10, 99), 1);
    EXPECT_EQ(obj_any_object_near(500, 500, 10, 0), 0);  // only the ignored art is left
}

TEST_F(MapBounds, BuildSites) {
    const i32 hut = add_def("Hut", DEF_TYPE_BUILDING);
    const i32 bridge = add_def("Bridge", DEF_TYPE_BRIDGE);
    const i32 base = add_def("Base", DEF_TYPE_LANDBASE);
    const i32 pad = add_def("Pad", DEF_TYPE_LAND, ARMOR_AIR_PARK);
    const i32 pad_2 = add_def("Pad2", DEF_TYPE_LAND, ARMOR_PAD);
    const i32 flat = add_def("Flat", DEF_TYPE_LAND, ARMOR_MARKER);
    const i32 flat_2 = add_def("Flat2", DEF_TYPE_LAND, ARMOR_PARK_MARKER);
    const i32 mark = add_def("Mark", DEF_TYPE_LAND, ARMOR_INERT);
    // Both builders stand far from the site, which covers 480 to 520, so they cannot block it
    // themselves.
    const i32 builder = place(jeep, 900, 900);
    const i32 engineer = place(jeep, 900, 900);
    object_table[engineer].primary_command = CMD_BUILDER;

    struct Case {
        const char* what;
        i32 def, x;
        i32 flags;
        i32 by;  // builder row
        i32 script_test;
        i32 blocked;
    };
    // The site is the square of half size 20 around (500, 500); each box has
    // half size 20, so a centre 40 away just touches it.
    const Case cases[] = {
        {"a unit touching the site", jeep, 540, 0, builder, 0, 1},
        {"a unit one unit off", jeep, 541, 0, builder, 0, 0},
        {"a unit on the site", jeep, 500, 0, builder, 0, 1},
        {"a building next to it", hut, 530, 0, builder, 0, 0},
        {"a building, script test", hut, 530, 0, builder, 1, 1},
        {"a bridge", bridge, 530, 0, builder, 0, 0},
        {"a bridge, script test", bridge, 530, 0, builder, 1, 1},
        {"a base", base, 530, 0, builder, 0, 0},
        {"a pad", pad, 530, 0, builder, 0, 0},
        {"a pad, for an engineer", pad, 530, 0, engineer, 0, 1},
        {"a base pad, for an engineer", pad_2, 530, 0, engineer, 0, 1},
        {"flat art", flat, 530, 0, engineer, 0, 0},
        {"flat art 2", flat_2, 530, 0, engineer, 0, 0},
        {"an area mark", mark, 530, 0, engineer, 1, 0},
        {"a satellite", jeep, 530, 0x2, builder, 0, 0},
    };
    for (const Case& c : cases) {
        // The cases share the definitions and the two builders, so the world is not reset. Instead
        // the row is wiped and the count put back, or the object of one case would still block the
        // site in the next.
        const i32 saved = object_count;
        const i32 r = boxed(c.def, c.x, 500, 20, 20);
        object_table[r].flags = static_cast<u32>(c.flags);
        script_build_test_flag = c.script_test;
        EXPECT_EQ(obj_area_blocked(500, 500, 20, c.by), c.blocked) << c.what;
        script_build_test_flag = 0;
        object_table[r] = ObjectRecord{};
        object_table[r].def = DEF_NONE;
        placement_table[r].graphic = GFX_FREE;
        object_count = saved;
    }
}

TEST_F(MapBounds, ThingsABuildSiteIgnores) {
    struct Case {
        const char* what;
        void (*setup)(i32 row);
    };
    // Each box lies squarely on the site, so an answer of 0 can come only from what the setup
    // changed or, in the first case, from the builder row.
    const Case cases[] = {
        {"the builder itself", [](i32) {}},
        {"an aircraft", [](i32 r) { placement_table[r].altitude = 30; }},
        {"a passenger", [](i32 r) { object_table[r].carrier = 1; }},
        {"a stowed object", [](i32 r) { object_table[r].carry_state = 3; }},
        {"a kind 10 placement", [](i32 r) { placement_table[r].kind = 10; }},
        {"a row without definition", [](i32 r) { object_table[r].def = DEF_NONE; }},
    };
    for (const Case& c : cases) {
        reset_object_world();
        const i32 def = add_def("Thing", DEF_TYPE_LAND);
        const i32 r = boxed(def, 500, 500, 20, 20);
        c.setup(r);
        // The first case is picked out by its text, so the string here has to change together with
        // the one in the table. The other cases name row 0 as the builder.
        const i32 by = std::string(c.what) == "the builder itself" ? r : 0;
        EXPECT_EQ(obj_area_blocked(500, 500, 20, by), 0) << c.what;
    }
}

TEST_F(MapBounds, AStaticObjectsBoxStartsBelowTheTopOfItsArt) {
    MapOverlay art{};
    map_add_overlay(&art);
    map_overlay_table[0].height_byte = 20;
    reset_object_world();
    const i32 def = add_def("Rock", DEF_TYPE_LAND);
    const i32 r = boxed(def, 500, 420, 20, 20);  // box 400..440
    // As a dynamic object the box reaches a site at y 385 (half size 20).
    EXPECT_EQ(obj_area_blocked(500, 385, 20, 0), 1);
    // As map art its box starts 20 lower, at 420.
    static_object_count = r + 1;
    // Graphic 0 selects the art whose height is 20, which moves the top of the box from 400 to
    // 420.
    placement_table[r].graphic = 0;
    // The site at 385 ends at 405 and no longer reaches the box. The one at 400 ends exactly at
    // 420, and touching is enough to block.
    EXPECT_EQ(obj_area_blocked(500, 385, 20, 0), 0);
    EXPECT_EQ(obj_area_blocked(500, 400, 20, 0), 1);
}

// --- Free-spot searches ------------------------------------------------------------

TEST_F(MapBounds, AFreePointIsItsOwnSpot) {
    EXPECT_EQ(near(500, 500, row), (Spot{500, 500}));
    EXPECT_EQ(near_static(500, 500, row), (Spot{500, 500}));
    EXPECT_EQ(near(500, 500, 0), (Spot{500, 500}));
}

TEST_F(MapBounds, ASpotKeepsTwiceTheClearanceFromOthers) {
    place(jeep, 500, 500);
    // Clearance 36 for a small unit: the first spot more than 72 away is on
    // the sixth ring, straight along heading 0.
    EXPECT_EQ(near(500, 500, row), (Spot{580, 500}));
    // The other unit stands still, so leaving out where units are heading makes no difference
    // here.
    EXPECT_EQ(near_static(500, 500, row), (Spot{580, 500}));
}

TEST_F(MapBounds, ClearanceGrowsWithTheUnit) {
    struct Case {
        const char* what;
        f32 size, size_2;
        u8 mode;
        i32 searcher;  // 0: the unit's row, else that row
        bool moved;
    };
    // Another unit stands 100 away: clearances above 50 must move on.
    const Case cases[] = {
        {"small", 10, 0, 0, 0, false},
        {"size 30: clearance 46", 30, 0, 0, 0, false},
        {"size 40: clearance 56", 40, 0, 0, 0, true},
        {"wide", 5, 40, 0, 0, true},
        {"small helicopter", 10, 0, 2, 0, true},
        {"no row", 0, 0, 0, -1, true},
    };
    place(jeep, 600, 500);
    for (const Case& c : cases) {
        ObjectRecord& o = object_table[row];
        o.size = c.size;
        o.size_2 = c.size_2;
        o.mode_byte = c.mode;
        const i32 who = c.searcher ? c.searcher : row;
        EXPECT_EQ(near(500, 500, who) != (Spot{500, 500}), c.moved) << c.what;
    }
}

TEST_F(MapBounds, WhereMovingUnitsHeadCountsUnlessTheSearchIsStatic) {
    const i32 truck = place(jeep, 1000, 200);
    // The truck itself is almost 600 away, so only the point it is driving to can push the spot
    // along.
    object_table[truck].vel_x = 1.5f;
    object_table[truck].aim_x = 500;
    object_table[truck].aim_y = 500;
    EXPECT_NE(near(500, 500, row), (Spot{500, 500}));
    EXPECT_EQ(near_static(500, 500, row), (Spot{500, 500}));
    // The search leaves the aim points out of later questions.
    EXPECT_EQ(obj_any_object_near(500, 500, 50, row), 0);
}

TEST_F(MapBounds, SpotsStayTenInsideTheMap) {
    const Spot corners[] = {near(0, 0, row), near(5, 5, row), near(1279, 959, row), near(1275, 0, row)};
    for (const Spot& s : corners) {
        // Ten units are kept free along each edge, so results run from 10 to 1269 in x and from 10
        // to 949 in y, even when the search starts on the edge.
        EXPECT_GT(s.x, 9);
        EXPECT_GT(s.y, 9);
        EXPECT_LT(s.x, 1270);
        EXPECT_LT(s.y, 950);
    }
}

TEST_F(MapBounds, ACrowdedAreaLeavesThePointUnchanged) {
    // Units every 50 units over the whole map: no spot is 72 clear of them all.
    for (i32 y = 25; y < 960; y += 50)
        for (i32 x = 25; x < 1280; x += 50) place(jeep, static_cast<f32>(x), static_cast<f32>(y));
    // With units 50 apart no allowed spot is more than about 36 from one of them. The search then
    // gives back the starting point, so the coordinates alone do not tell a failed search from a
    // free point.
    EXPECT_EQ(near(600, 450, row), (Spot{600, 450}));
    EXPECT_EQ(near_static(600, 450, row), (Spot{600, 450}));
    EXPECT_EQ(sea(600, 450, row), (Spot{600, 450}));
}

TEST_F(MapBounds, ASeaSpotIsOnOpenSea) {
    // From the land, the first ring that reaches the sea along heading 0.
    EXPECT_EQ(sea(300, 480, row), (Spot{652, 480}));
    // The sea starts at x 640, so this point already qualifies and is returned as it is.
    EXPECT_EQ(sea(900, 480, row), (Spot{900, 480}));
    // A ship in the way pushes the spot along.
    place(jeep, 900, 480);
    const Spot s = sea(900, 480, row);
    EXPECT_EQ(map_terrain_class_at(s.x, s.y), TERRAIN_OCEAN);
    // The spot must lie beyond twice the smallest clearance of 36. The direction is left open,
    // since only the distance and the terrain matter.
    EXPECT_GT(std::hypot(s.x - 900.0, s.y - 480.0), 72.0);
}

// --- The spot ahead ----------------------------------------------------------------

struct SpotAhead : MapBounds {
    i32 carrier = 0, passenger = 0;
    void SetUp() override {
        MapBounds::SetUp();
        carrier = place(jeep, 200, 480);
        passenger = place(jeep, 200, 480);
        // The field holds the carrier's row plus one, which leaves 0 to mean that the unit is not
        // being carried.
        object_table[passenger].carrier = carrier + 1;
    }
    Spot ahead(i32 x, i32 y, i32 who, i32 distance, i32 heading) {
        Spot s{-1, -1};
        obj_find_free_spot_ahead(x, y, who, distance, heading, &s.x, &s.y);
        return s;
    }
};

TEST_F(SpotAhead, UnitsNotLeavingACarrierGoStraightAhead) {
    EXPECT_EQ(ahead(200, 480, row, 50, 0), (Spot{250, 480}));
    EXPECT_EQ(ahead(600, 480, row, 100, 0), (Spot{700, 480}));    // even onto the sea
    // This makes row 0 one of the map's static objects. It is then the one asked about, with
    // heading 2048, half a circle, so the spot is 200 - 50 = 150.
    static_object_count = 1;
    EXPECT_EQ(ahead(200, 480, 0, 50, 2048), (Spot{150, 480}));
}

TEST_F(SpotAhead, APassengerFirstTriesAHundredAhead) {
    // The given distance of 50 is not used for the first try: the spot is 200 + 100 = 300.
    EXPECT_EQ(ahead(200, 480, passenger, 50, 0), (Spot{300, 480}));
}

TEST_F(SpotAhead, APassengerOfAStowedCarrierStepsBackFromTheGivenDistance) {
    // With the carrier itself stowed, the first try at a hundred is skipped and the given distance
    // of 50 leads to 250.
    object_table[carrier].carry_state = 3;
    EXPECT_EQ(ahead(200, 480, passenger, 50, 0), (Spot{250, 480}));
}

TEST_F(SpotAhead, APassengerIsNotPutIntoTheSea) {
    // A hundred ahead of x 600 is sea: the search turns until it meets land.
    const Spot s = ahead(600, 480, passenger, 64, 0);
    // Straight ahead both 700 and 664 are past the shore at 640, so only a turned heading can give
    // land.
    EXPECT_EQ(map_terrain_class_at(s.x, s.y), TERRAIN_ROCKS);
    const f64 d = std::hypot(s.x - 600.0, s.y - 480.0);
    EXPECT_GT(d, 32.0);
    // The distance asked for is 64; the extra unit allows for rounding to whole coordinates.
    EXPECT_LE(d, 65.0);
}

TEST_F(SpotAhead, TheTurningSearchAlsoTakesAStream) {
    // A stream begins at x 320 in the bottom row of cells: the first
    // try, 100 ahead, lands in it and is refused; the turning search, 90
    // ahead, takes it.
    const Spot s = ahead(250, 800, passenger, 90, 0);
    EXPECT_EQ(s, (Spot{340, 800}));
    EXPECT_EQ(map_terrain_class_at(s.x, s.y), TERRAIN_STREAM);
}

TEST_F(SpotAhead, NoLandAnywhereLeavesTheStraightSpot) {
    // Deep in the sea with nothing but ocean around.
    EXPECT_EQ(ahead(1100, 480, passenger, 64, 0), (Spot{1164, 480}));
}

}  // namespace

}  // namespace map_bounds_test_cpp
