// The class questions: painted terrain, structures and units standing in its
// place in each query mode, the passability grid's class and categories,
// heights, and the first change along a line.
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "map/passability.h"
#include "terrain_query_fixture.h"

namespace terrain_query_test_cpp {

namespace {

// The crowd tests' seeded draws: 0..range-1, from a generator of their own.
struct SeededDraws {
    u32 state;
    i32 operator()(i32 range) {
        state = state * 1103515245u + 12345u;
        return static_cast<i32>((state >> 16) & 0x7FFF) % range;
    }
};

class Queries : public TerrainQueryTest {
protected:
    // A seeded crowd of structures of every kind (some being built, some neutral,
    // some counting down), bridges over a river, walls and units, on a 3 x 3
    // cell map; the units' rows, and in side the map's width.
    std::vector<i32> seed_crowd(SeededDraws& next, i32& side) {
        clear_objects();
        obj_grid_free();
        make_map(3, 3);
        const i32 water = add_tile(TERRAIN_RIVER);
        for (i32 t = 0; t < 3 * MAP_SECTOR_SIDE; ++t) paint(t, 13, water);
        const i32 defs[] = {
            make_def(0, DEF_TYPE_BUILDING, 0),          make_def(1, DEF_TYPE_LANDBASE, ARMOR_POWER_PLANT, 48, 80),
            make_def(2, DEF_TYPE_LANDBARRIER, 0, 32, 32), make_def(3, DEF_TYPE_BRIDGE, ARMOR_SUNKEN, 96, 40),
            make_def(4, DEF_TYPE_BUILDING, 2),          make_def(5, DEF_TYPE_LAND, 2, 0, 0),
            make_def(6, DEF_TYPE_LAND, ARMOR_INFANTRY, 0, 0), make_def(7, DEF_TYPE_BUILDING, ARMOR_SUNKEN_DEEP, 40, 24),
        };
        second_mask(defs[0], 64, 64, 40, 0x8001);
        second_mask(defs[7], 20, 24, 10, 0x0002);
        side = 3 * MAP_SECTOR_SIDE * MAP_TILE_SIZE;
        std::vector<i32> units;
        for (i32 k = 0; k < 220; ++k) {
            const i32 def = defs[next(8)];
            const f32 x = static_cast<f32>(next(side)), y = static_cast<f32>(next(side));
            const bool unit = resource_def_table[def].type == DEF_TYPE_LAND;
            const i32 row = unit ? place_unit(def, x, y, static_cast<f32>(4 + next(12))) : place(def, x, y);
            ObjectRecord& o = object_table[row];
            PlacementRecord& p = placement_table[row];
            o.size = static_cast<f32>(4 + next(10));
            p.heading = static_cast<i16>(next(4096));
            if (next(5) == 0) o.vel_x = 1.0f;
            if (next(9) == 0) p.side = SIDE_NEUTRAL;
            if (next(9) == 0) o.self_destruct = 2;
            if (next(7) == 0) {
                o.process = ai_state_build_building;
                o.build_state = defs[next(3)];
                p.kind = 12;
            }
            if (next(8) == 0) p.graphic = 0;
            if (next(10) == 0) p.altitude = 20;
            if (unit) units.push_back(row);
        }
        rebuild_grid();
        return units;
    }
};

constexpr i32 DIRT = TERRAIN_SOFT_DIRT;

TEST_F(Queries, PointsOffTheMapReadAsNothingOrAsBlocked) {
    const i32 edge = 2 * MAP_CELL_SIZE;  // the map is 640 units a side
    struct Case {
        i32 x, y, nopass, expected;
    } cases[] = {
        {edge, 10, 0, 0},      {edge, 10, 1, 1},      {10, edge, 1, 1},
        {-1, 10, 0, 0},        {-1, 10, 1, 1},        {edge - 1, edge - 1, 1, DIRT},
    };
    for (const Case& c : cases) {
        TerrainQueryScope scope(TERRAIN_QUERY_NORMAL, 0, 0, c.nopass);
        EXPECT_EQ(map_terrain_class_at(c.x, c.y), c.expected) << c.x << "," << c.y << " nopass " << c.nopass;
        EXPECT_EQ(map_query_terrain_class(c.x, c.y), c.expected);
        i32 c0 = -1, c1 = -1;
        map_tile_classes_at(c.x, c.y, &c0, &c1);
        EXPECT_EQ(c0, c.expected);
        EXPECT_EQ(c1, c.expected);
    }
}

TEST_F(Queries, TileClassesFollowThePixelHalfAndReadBeachAsOcean) {
    const i32 beach = add_tile(class_word(TERRAIN_SOFT_SAND, TERRAIN_OCEAN_BEACH), 16);
    const i32 all_beach = add_tile(class_word(TERRAIN_OCEAN_BEACH, 0));
    const i32 shore = add_tile(class_word(TERRAIN_HARD_DIRT, TERRAIN_RIVER), 16);
    const i32 bare = map_add_tile_without_pixels();  // reads the blank tile's pixels: all low half
    ASSERT_GE(bare, 1);
    terrain_tile_table[bare].class_word = class_word(TERRAIN_ROCKS, TERRAIN_RIVER);
    paint(1, 1, beach);
    paint(2, 1, all_beach);
    paint(3, 1, shore);
    paint(4, 1, bare);
    paint(5, 1, 7999);  // past the library
    map_cell_grid[3] = 4000;  // the last cell names no sector

    struct Case {
        const char* what;
        i32 x, y, cls, c0, c1;
    } cases[] = {
        {"dry half of the beach", 32 + 4, 40, TERRAIN_SOFT_SAND, TERRAIN_SOFT_SAND, TERRAIN_OCEAN},
        {"wet half of the beach", 32 + 20, 40, TERRAIN_OCEAN, TERRAIN_SOFT_SAND, TERRAIN_OCEAN},
        {"beach with no second class", 64 + 20, 40, TERRAIN_OCEAN, TERRAIN_OCEAN, TERRAIN_OCEAN},
        {"land half of the shore", 96 + 15, 40, TERRAIN_HARD_DIRT, TERRAIN_HARD_DIRT, TERRAIN_RIVER},
        {"water half of the shore", 96 + 16, 40, TERRAIN_RIVER, TERRAIN_HARD_DIRT, TERRAIN_RIVER},
        {"tile without pixels", 128 + 20, 40, TERRAIN_ROCKS, TERRAIN_ROCKS, TERRAIN_RIVER},
        {"tile index past the library", 160 + 5, 40, 0, 0, 0},
        {"cell without a sector", 500, 500, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(map_terrain_class_at(c.x, c.y), c.cls) << c.what;
        i32 c0 = -1, c1 = -1;
        map_tile_classes_at(c.x, c.y, &c0, &c1);
        EXPECT_EQ(c0, c.c0) << c.what;
        EXPECT_EQ(c1, c.c1) << c.what;
    }
}

// A building of 64 x 64 at (160, 160): its footprint covers 128..191 on both
// axes, solid in its left half (x below 160). The tile below is soft dirt.
struct StructureCase {
    const char* what;
    std::function<void(TerrainQueryTest&, i32 row, i32 def)> setup;
    i32 mode, x, y, expected;
};

TEST_F(Queries, StructuresStandInForTheGroundUnderTheirMask) {
    const i32 ocean = add_tile(TERRAIN_OCEAN);
    const i32 river = add_tile(TERRAIN_RIVER);
    const i32 nopass = add_tile(TERRAIN_NOPASS);
    auto type = [](i32 t) { return [t](TerrainQueryTest&, i32, i32 d) { resource_def_table[d].type = t; }; };
    auto none = [](TerrainQueryTest&, i32, i32) {};
    const i32 N = TERRAIN_QUERY_NORMAL, T = TERRAIN_QUERY_TILES_ONLY, S = TERRAIN_QUERY_BUILD_SITE;
    const StructureCase cases[] = {
        {"solid pixel on dirt reads hard dirt", none, N, 140, 150, TERRAIN_HARD_DIRT},
        {"key pixel shows the tile below", none, N, 170, 150, DIRT},
        {"outside the footprint", none, N, 127, 150, DIRT},
        {"last column of the footprint", none, N, 191, 150, DIRT},
        {"first column of the footprint", none, N, 128, 128, TERRAIN_HARD_DIRT},
        {"snow maps read hard snow", [](TerrainQueryTest&, i32, i32) { mission_tileset = 2; }, N, 140, 150,
         TERRAIN_HARD_SNOW},
        {"on the ocean it blocks", [ocean](TerrainQueryTest&, i32, i32) { paint(4, 4, ocean); }, N, 140, 150,
         TERRAIN_NOPASS},
        {"neutral side", [](TerrainQueryTest&, i32 r, i32) { placement_table[r].side = SIDE_NEUTRAL; }, N, 140, 150,
         DIRT},
        {"counting down to destruction", [](TerrainQueryTest&, i32 r, i32) { object_table[r].self_destruct = 5; }, N,
         140, 150, DIRT},
        {"not placed as an object", [](TerrainQueryTest&, i32 r, i32) { placement_table[r].kind = 2; }, N, 140, 150,
         DIRT},
        {"a land barrier counts whatever its kind",
         [](TerrainQueryTest&, i32 r, i32 d) {
             placement_table[r].kind = 2;
             resource_def_table[d].type = DEF_TYPE_LANDBARRIER;
         },
         N, 140, 150, TERRAIN_HARD_DIRT},
        {"a land base", type(DEF_TYPE_LANDBASE), N, 140, 150, TERRAIN_HARD_DIRT},
        {"a unit type", type(DEF_TYPE_LAND), N, 140, 150, DIRT},
        {"the ignored row", [](TerrainQueryTest&, i32 r, i32) { terrain_ignored_row = r; }, N, 140, 150, DIRT},
        {"armour 30", [](TerrainQueryTest&, i32, i32 d) { resource_def_table[d].armor_class = ARMOR_SUNKEN; }, N, 140, 150,
         TERRAIN_HARD_DIRT},
        {"armour 5", [](TerrainQueryTest&, i32, i32 d) { resource_def_table[d].armor_class = 5; }, N, 140, 150, DIRT},
        {"no picture bit", [](TerrainQueryTest&, i32 r, i32) { placement_table[r].graphic = 3; }, N, 140, 150, DIRT},
        {"no picture bit but direction frames",
         [](TerrainQueryTest&, i32 r, i32 d) {
             placement_table[r].graphic = 3;
             def_graphics_table[d].directions[0].count = 1;
         },
         N, 140, 150, TERRAIN_HARD_DIRT},
        {"a footprint without a mask",
         [](TerrainQueryTest&, i32, i32 d) { resource_def_table[d].link_image[0].pixels = nullptr; }, N, 140, 150,
         DIRT},
        {"centre offset moves the footprint",
         [](TerrainQueryTest&, i32, i32 d) {
             resource_def_table[d].center_x = 10;
             resource_def_table[d].center_y = 10;
         },
         N, 150 + 31, 150, TERRAIN_HARD_DIRT},
        {"tile-only mode", none, T, 140, 150, DIRT},
        {"second mask bit 15 blocks a key pixel",
         [](TerrainQueryTest& t, i32, i32 d) { t.second_mask(d, 64, 64, 64, 0x8000); }, N, 170, 150, TERRAIN_NOPASS},
        {"second mask smaller than the footprint reads as key beyond it",
         [](TerrainQueryTest& t, i32, i32 d) { t.second_mask(d, 16, 16, 16, 0x8001); }, N, 170, 150, DIRT},
        {"build-site mode: second mask over a solid pixel blocks",
         [](TerrainQueryTest& t, i32, i32 d) { t.second_mask(d, 64, 64, 64, 0x0001); }, S, 140, 150, TERRAIN_NOPASS},
        {"normal mode: the same pixel reads hard dirt",
         [](TerrainQueryTest& t, i32, i32 d) { t.second_mask(d, 64, 64, 64, 0x0001); }, N, 140, 150,
         TERRAIN_HARD_DIRT},
        {"build-site mode: second mask key over a solid pixel",
         [](TerrainQueryTest& t, i32, i32 d) { t.second_mask(d, 64, 64, 0, 0x0001); }, S, 140, 150,
         TERRAIN_HARD_DIRT},
        {"a construction site is skipped in normal mode",
         [](TerrainQueryTest&, i32 r, i32) { object_table[r].process = ai_state_build_building; }, N, 140, 150, DIRT},
        {"bridge over the ocean reads as road",
         [ocean](TerrainQueryTest&, i32, i32 d) {
             resource_def_table[d].type = DEF_TYPE_BRIDGE;
             paint(4, 4, ocean);
         },
         N, 140, 150, TERRAIN_ROAD},
        {"bridge over a river reads as road even on a key pixel",
         [river](TerrainQueryTest&, i32, i32 d) {
             resource_def_table[d].type = DEF_TYPE_BRIDGE;
             paint(5, 4, river);
         },
         N, 170, 150, TERRAIN_ROAD},
        {"bridge over blocked ground reads as road",
         [nopass](TerrainQueryTest&, i32, i32 d) {
             resource_def_table[d].type = DEF_TYPE_BRIDGE;
             paint(4, 4, nopass);
         },
         N, 140, 150, TERRAIN_ROAD},
        {"bridge over land is ignored", type(DEF_TYPE_BRIDGE), N, 140, 150, DIRT},
    };
    for (const StructureCase& c : cases) {
        clear_objects();
        paint(4, 4, ground);
        paint(5, 4, ground);
        mission_tileset = 1;
        const i32 d = make_def(0, DEF_TYPE_BUILDING, 0);
        const i32 row = place(d, 160, 160);
        c.setup(*this, row, d);
        rebuild_grid();
        i32 painted = 0, got = 0;
        {
            TerrainQueryScope scope(TERRAIN_QUERY_TILES_ONLY);
            painted = map_terrain_class_at(c.x, c.y);
        }
        {
            TerrainQueryScope scope(c.mode, terrain_ignored_row);
            got = map_terrain_class_at(c.x, c.y);
        }
        terrain_ignored_row = 0;
        EXPECT_EQ(got, c.expected) << c.what;
        const bool from_object = c.expected != painted;
        EXPECT_EQ(terrain_hit_flag, from_object ? 1 : 0) << c.what;
        if (from_object) {
            EXPECT_EQ(terrain_hit_row, row) << c.what;
        }
    }
}

TEST_F(Queries, ConstructionSitesCountInBuildSiteModeThroughTheirMaskDefinition) {
    const i32 mask = make_def(0, DEF_TYPE_BUILDING, 0);
    const i32 site_def = make_def(1, DEF_TYPE_GENERIC, 7, 0, 0);
    struct Case {
        const char* what;
        i32 mode, build_state, expected;
    } cases[] = {
        {"site mode reads the mask definition", TERRAIN_QUERY_BUILD_SITE, mask, TERRAIN_HARD_DIRT},
        {"normal mode skips the site", TERRAIN_QUERY_NORMAL, mask, DIRT},
        {"site mode without a mask definition", TERRAIN_QUERY_BUILD_SITE, 0, DIRT},
        {"a build state naming no definition", TERRAIN_QUERY_BUILD_SITE, 100000, DIRT},
    };
    for (const Case& c : cases) {
        clear_objects();
        const i32 row = place(site_def, 160, 160);
        object_table[row].process = ai_state_build_building;
        object_table[row].build_state = c.build_state;
        placement_table[row].kind = 12;
        placement_table[row].graphic = 0;
        rebuild_grid();
        TerrainQueryScope scope(c.mode);
        EXPECT_EQ(map_terrain_class_at(140, 150), c.expected) << c.what;
    }
}

// The asking unit A stands at (400, 400) with radius 10, heading 0; the other
// unit v at (480, 400) with a box of 470..490, so A's radius grows it to 460..500.
TEST_F(Queries, UnitsInTheWayBlockTheAskingUnit) {
    const i32 tank = make_def(0, DEF_TYPE_LAND, 2, 0, 0);
    const i32 soldier = make_def(1, DEF_TYPE_LAND, ARMOR_INFANTRY, 0, 0);
    const i32 depot = make_def(2, DEF_TYPE_BUILDING, 0, 0, 0);
    const i32 wall = make_def(3, DEF_TYPE_LANDBARRIER, 0, 0, 0);
    struct Case {
        const char* what;
        std::function<void(i32 a, i32 v)> setup;
        i32 x, y;
        bool blocked;
    };
    auto moving = [](i32 v, i32 heading) {
        object_table[v].vel_x = 1.0f;
        placement_table[v].heading = static_cast<i16>(heading);
    };
    const Case cases[] = {
        {"a unit standing still", [](i32, i32) {}, 465, 400, true},
        {"nobody asking", [](i32, i32) { terrain_asking_row = 0; }, 465, 400, false},
        {"the grown box's right edge is outside", [](i32, i32) {}, 500, 400, false},
        {"just inside the grown box", [](i32, i32) {}, 499, 409, true},
        {"above the grown box", [](i32, i32) {}, 480, 379, false},
        {"moving the same way", [&](i32, i32 v) { moving(v, 0); }, 465, 400, false},
        {"moving 100 the other way (A - v = 100)", [&](i32, i32 v) { moving(v, 4096 - 100); }, 465, 400, true},
        {"moving -100 counts as the same way", [&](i32, i32 v) { moving(v, 100); }, 465, 400, false},
        {"moving 32 the other way", [&](i32, i32 v) { moving(v, 4096 - 32); }, 465, 400, false},
        {"moving 33 the other way", [&](i32, i32 v) { moving(v, 4096 - 33); }, 465, 400, true},
        {"moving exactly opposite (A - v = -2048)", [&](i32, i32 v) { moving(v, 2048); }, 465, 400, false},
        {"the asking unit's target", [](i32 a, i32 v) { object_table[a].target = v; }, 465, 400, false},
        {"the asking unit's second target", [](i32 a, i32 v) { object_table[a].target_2 = v; }, 465, 400, false},
        {"both foot soldiers",
         [soldier](i32 a, i32 v) { object_table[a].def = object_table[v].def = soldier; }, 465, 400, false},
        {"a foot soldier in a tank's way", [soldier](i32, i32 v) { object_table[v].def = soldier; }, 465, 400, true},
        {"in the air", [](i32, i32 v) { placement_table[v].altitude = 5; }, 465, 400, false},
        {"submerged", [](i32, i32 v) { object_table[v].flags |= OBJF_SUBMERGED; }, 465, 400, false},
        {"submerged but smoking",
         [](i32, i32 v) {
             object_table[v].flags |= OBJF_SUBMERGED;
             object_table[v].smoke = 1;
         },
         465, 400, true},
        {"counting down to destruction", [](i32, i32 v) { object_table[v].self_destruct = 3; }, 465, 400, false},
        {"carried (on the ground, so in the grid)",
         [](i32, i32 v) {
             object_table[v].carrier = 9;
             object_table[v].ground_level = 1.0f;
         },
         465, 400, false},
        {"the carrier the unit boards or leaves", [](i32 a, i32 v) { object_table[a].boarding_carrier = v + 1; }, 465,
         400, false},
        {"a building is no unit", [depot](i32, i32 v) { object_table[v].def = depot; }, 465, 400, false},
        {"a land barrier", [wall](i32, i32 v) { object_table[v].def = wall; }, 465, 400, true},
        {"the asking unit itself", [](i32, i32) {}, 400, 400, false},
        {"network game: a moving unit of the same owner",
         [&](i32, i32 v) {
             net_state = NET_STATE_HOST;
             moving(v, 4096 - 1000);
         },
         465, 400, false},
        {"network game: a moving unit of another owner",
         [&](i32, i32 v) {
             net_state = NET_STATE_HOST;
             object_table[v].owner = 2;
             moving(v, 4096 - 1000);
         },
         465, 400, true},
        {"single play: a moving unit of the same owner", [&](i32, i32 v) { moving(v, 4096 - 1000); }, 465, 400, true},
    };
    for (const Case& c : cases) {
        clear_objects();
        net_state = NET_STATE_OFF;
        const i32 a = place_unit(tank, 400, 400, 10);
        object_table[a].size = 10;
        const i32 v = place_unit(tank, 480, 400, 10);
        terrain_asking_row = a;
        c.setup(a, v);
        rebuild_grid();
        const i32 got = map_terrain_class_at(c.x, c.y);
        terrain_asking_row = 0;
        EXPECT_EQ(got, c.blocked ? TERRAIN_NOPASS : DIRT) << c.what;
        EXPECT_EQ(terrain_hit_flag, c.blocked ? 1 : 0) << c.what;
        if (c.blocked) {
            EXPECT_EQ(terrain_hit_row, v) << c.what;
        }
    }
}

// The crowd asked at every 24th point of the map in both object modes, by a
// unit and by nobody, point by point and along lines: every answer, hit flag
// and hit row is pinned, so that a faster query must answer exactly the same.
TEST_F(Queries, ASeededCrowdAnswersAsBefore) {
    SeededDraws next{11u};
    i32 side = 0;
    const std::vector<i32> units = seed_crowd(next, side);
    u64 digest = 14695981039346656037ull;
    auto mix = [&](i64 v) { digest = (digest ^ static_cast<u64>(v)) * 1099511628211ull; };
    for (const i32 mode : {TERRAIN_QUERY_NORMAL, TERRAIN_QUERY_BUILD_SITE}) {
        for (const i32 asking : {0, units[0], units[1]}) {
            TerrainQueryScope scope(mode, asking == units[1] ? units[2] : 0, asking);
            for (i32 y = 0; y < side; y += 24)
                for (i32 x = 0; x < side; x += 24) {
                    mix(map_terrain_class_at(x, y));
                    mix(terrain_hit_flag);
                    mix(terrain_hit_row);
                }
            for (i32 k = 0; k < 400; ++k) {
                const i32 x = next(side), y = next(side);
                // One draw a statement: the order of a call's arguments is the compiler's.
                const i32 y1 = y + next(80) - 40;
                const i32 x1 = x + next(80) - 40;
                mix(map_first_class_change_on_line(x, y, x1, y1));
                mix(terrain_hit_flag);
                mix(terrain_hit_row);
            }
        }
    }
    EXPECT_EQ(digest, 17937685969792051810ull);
}

// What a point answers: its class, the hit flag and, only while the flag
// is up (the hit row means nothing otherwise), the row hit.
struct Answer {
    i32 cls, flag, row;
    bool operator==(const Answer&) const = default;
};
Answer ask(i32 x, i32 y) {
    const i32 c = map_terrain_class_at(x, y);
    return Answer{c, terrain_hit_flag, terrain_hit_flag ? terrain_hit_row : 0};
}

// The first object, not among the crowd's units, that answers for the point
// it stands on: a structure a line test can skip. 0 when there is none.
i32 structure_answering_where_it_stands(const std::vector<i32>& units) {
    for (i32 row = 1; row < object_count; ++row) {
        if (std::find(units.begin(), units.end(), row) != units.end()) continue;
        const i32 x = static_cast<i32>(placement_table[row].x), y = static_cast<i32>(placement_table[row].y);
        if (ask(x, y).row == row) return row;
    }
    return 0;
}

// Inside a line scope the objects round a point are gathered once per cell:
// every point of a sweep across the crowd, in every query state a line test
// sets, answers inside the scope exactly as it does alone, hit row included.
TEST_F(Queries, PointsAlongALineAnswerAsLonePointsDo) {
    SeededDraws next{11u};
    i32 side = 0;
    const std::vector<i32> units = seed_crowd(next, side);
    // Tiles a line reads once for all its points, beside ones whose pixel
    // decides: halves of two classes, a beach, a tile without pixels (the
    // blank tile's are read) and a word past the library, strewn over the
    // rows the sweeps cross.
    const i32 split_tiles[] = {
        add_tile(class_word(TERRAIN_HARD_DIRT, TERRAIN_RIVER), 16),
        add_tile(class_word(TERRAIN_SOFT_SAND, TERRAIN_OCEAN_BEACH), 9),
        add_tile(class_word(TERRAIN_OCEAN_BEACH, TERRAIN_OCEAN), 20),
        add_tile(class_word(TERRAIN_ROCKS, TERRAIN_ROCKS), 5),
        map_add_tile_without_pixels(),
        7999,
    };
    terrain_tile_table[split_tiles[4]].class_word = class_word(TERRAIN_ROCKS, TERRAIN_RIVER);
    for (i32 ty = 0; ty < side / MAP_TILE_SIZE; ++ty)
        for (i32 tx = 0; tx < side / MAP_TILE_SIZE; ++tx)
            if (next(3) == 0) paint(tx, ty, split_tiles[next(6)]);
    i32 compared = 0, hits = 0;
    for (const i32 mode : {TERRAIN_QUERY_NORMAL, TERRAIN_QUERY_BUILD_SITE}) {
        for (const i32 asking : {0, units[0], units[1]}) {
            for (const i32 ignored : {0, units[2]}) {
                TerrainQueryScope scope(mode, ignored, asking);
                // Rows of points 3 apart, each row one line, crossing cells and footprints.
                for (i32 y = 1; y < side; y += 37) {
                    std::vector<Answer> alone;
                    for (i32 x = -20; x < side + 20; x += 3) alone.push_back(ask(x, y));
                    TerrainLineScope line;
                    size_t k = 0;
                    for (i32 x = -20; x < side + 20; x += 3, ++k) {
                        const Answer a = ask(x, y);
                        ASSERT_EQ(a, alone[k]) << "mode " << mode << " asking " << asking << " at " << x << "," << y;
                        ++compared;
                        hits += a.flag;
                    }
                }
            }
        }
    }
    EXPECT_GT(compared, 10000);
    EXPECT_GT(hits, 500) << "the sweep must cross objects that answer";
}

// A line test may go back and forth between cells (the middle first, then
// the start): points asked in any order inside one scope, round a few cells,
// answer as they do alone, hit row included.
TEST_F(Queries, PointsAskedBackAndForthInALineScopeAnswerAsLonePointsDo) {
    SeededDraws next{17u};
    i32 side = 0;
    const std::vector<i32> units = seed_crowd(next, side);
    i32 compared = 0, hits = 0;
    for (const i32 mode : {TERRAIN_QUERY_NORMAL, TERRAIN_QUERY_BUILD_SITE}) {
        for (const i32 asking : {0, units[0], units[1]}) {
            TerrainQueryScope scope(mode, asking == units[1] ? units[2] : 0, asking);
            for (i32 line = 0; line < 60; ++line) {
                const i32 cx = next(side), cy = next(side);
                std::vector<std::pair<i32, i32>> points;
                for (i32 k = 0; k < 40; ++k) {
                    // One draw a statement: the order of a call's arguments is the compiler's.
                    const i32 x = cx + next(400) - 200;
                    const i32 y = cy + next(400) - 200;
                    points.emplace_back(x, y);
                }
                std::vector<Answer> alone;
                for (const auto& [x, y] : points) alone.push_back(ask(x, y));
                TerrainLineScope scoped;
                for (size_t k = 0; k < points.size(); ++k) {
                    const Answer a = ask(points[k].first, points[k].second);
                    ASSERT_EQ(a, alone[k]) << "mode " << mode << " asking " << asking << " at " << points[k].first << ","
                                           << points[k].second;
                    ++compared;
                    hits += a.flag;
                }
            }
        }
    }
    EXPECT_GT(compared, 10000);
    EXPECT_GT(hits, 300) << "the points must meet objects that answer";
}

// Inside a segment scope a point in the segment's box that no object near
// the segment can answer for reads its tile alone: segments short and long,
// off the map and across it, in every query state (set before the scope or
// changed inside it, as a line test that skips its target does), with
// points inside and outside the box and a scope nested in another, answer
// as lone points do, hit row included.
TEST_F(Queries, PointsOfASegmentAnswerAsLonePointsDo) {
    SeededDraws next{29u};
    i32 side = 0;
    const std::vector<i32> units = seed_crowd(next, side);
    // The target a line test skips: a structure that answers where it stands.
    const i32 structure = structure_answering_where_it_stands(units);
    ASSERT_GT(structure, 0);
    struct Segment {
        f32 x0, y0, x1, y1;
    };
    auto segment = [&](i32 reach) {
        // One draw a statement: the order of a call's arguments is the compiler's.
        const f32 x0 = static_cast<f32>(next(side + 80) - 40) + static_cast<f32>(next(4)) * 0.25f;
        const f32 y0 = static_cast<f32>(next(side + 80) - 40) + static_cast<f32>(next(4)) * 0.25f;
        const f32 x1 = x0 + static_cast<f32>(next(2 * reach + 1) - reach);
        const f32 y1 = y0 + static_cast<f32>(next(2 * reach + 1) - reach);
        return Segment{x0, y0, x1, y1};
    };
    // The points a line test takes: every `step` along the segment, and a
    // few round it (outside its box too).
    auto points_of = [&](const Segment& g, i32 step) {
        std::vector<std::pair<i32, i32>> points;
        const f32 dx = g.x1 - g.x0, dy = g.y1 - g.y0;
        const f32 length = std::sqrt(dx * dx + dy * dy);
        const f32 ux = length > 0 ? dx / length : 0, uy = length > 0 ? dy / length : 0;
        for (i32 t = 0; t <= static_cast<i32>(length); t += step)
            points.emplace_back(static_cast<i32>(g.x0 + ux * static_cast<f32>(t)),
                                static_cast<i32>(g.y0 + uy * static_cast<f32>(t)));
        for (i32 k = 0; k < 4; ++k) {
            const i32 x = static_cast<i32>(g.x1) + next(61) - 30;
            const i32 y = static_cast<i32>(g.y1) + next(61) - 30;
            points.emplace_back(x, y);
        }
        return points;
    };
    i32 compared = 0, hits = 0, clear = 0;
    for (const i32 mode : {TERRAIN_QUERY_NORMAL, TERRAIN_QUERY_BUILD_SITE, TERRAIN_QUERY_TILES_ONLY}) {
        for (const i32 asking : {0, units[0], units[1]}) {
            for (i32 line = 0; line < 150; ++line) {
                // Skipped from the start and no longer, or only from the third point.
                const i32 ignored_before = line % 3 == 0 ? structure : line % 5 == 0 ? units[3] : 0;
                const i32 ignored_inside = line % 3 == 1 ? structure : 0;
                Segment g = segment(line % 4 == 3 ? side : line % 2 ? 40 : 130);
                if (line % 3 != 2) {
                    // Through the skipped structure.
                    const f32 dx = g.x1 - g.x0, dy = g.y1 - g.y0;
                    g.x0 = placement_table[structure].x - dx / 2;
                    g.y0 = placement_table[structure].y - dy / 2;
                    g.x1 = g.x0 + dx;
                    g.y1 = g.y0 + dy;
                }
                const std::vector<std::pair<i32, i32>> points = points_of(g, 1 + next(10));
                std::vector<Answer> alone;
                {
                    TerrainQueryScope lone(mode, ignored_before, asking);
                    for (size_t k = 0; k < points.size(); ++k) {
                        if (k == 2) terrain_ignored_row = ignored_inside;
                        alone.push_back(ask(points[k].first, points[k].second));
                    }
                }
                TerrainQueryScope scope(mode, ignored_before, asking);
                std::optional<TerrainSegmentScope> outer;
                // Inside another: round it, the same box or a wider one, asked first or not.
                const f32 wider = line % 2 ? 0.0f : 50.0f;
                if (line % 7 < 3)
                    outer.emplace(std::max(g.x0, g.x1) + wider, std::max(g.y0, g.y1) + wider,
                                  std::min(g.x0, g.x1) - wider, std::min(g.y0, g.y1) - wider);
                // Or round another segment, which lists other objects.
                if (line % 7 == 3) {
                    const Segment h = segment(130);
                    outer.emplace(h.x0, h.y0, h.x1, h.y1);
                    ask(static_cast<i32>(h.x0), static_cast<i32>(h.y0));
                }
                if (line % 7 == 1) ask(static_cast<i32>(g.x0), static_cast<i32>(g.y0));
                TerrainSegmentScope inner(g.x0, g.y0, g.x1, g.y1);
                for (size_t k = 0; k < points.size(); ++k) {
                    if (k == 2) terrain_ignored_row = ignored_inside;
                    const Answer a = ask(points[k].first, points[k].second);
                    ASSERT_EQ(a, alone[k]) << "mode " << mode << " asking " << asking << " at " << points[k].first
                                           << "," << points[k].second;
                    ++compared;
                    hits += a.flag;
                    clear += !a.flag;
                }
            }
        }
    }
    EXPECT_GT(compared, 30000);
    EXPECT_GT(hits, 1000) << "the segments must cross objects that answer";
    EXPECT_GT(clear, 10000);
}

// A search tries segment after segment from one point inside a scope round
// all of them, which lists its objects when the first segment asks: every
// point of every segment answers as a lone point does, hit row included,
// with the skipped row changing from one segment to the next and some
// segments reaching past the scope round them.
TEST_F(Queries, SegmentsFannedOutInsideAScopeRoundThemAnswerAsLonePointsDo) {
    SeededDraws next{41u};
    i32 side = 0;
    const std::vector<i32> units = seed_crowd(next, side);
    // A structure some searches start at and some segments skip.
    const i32 structure = structure_answering_where_it_stands(units);
    ASSERT_GT(structure, 0);
    struct Fanned {
        f32 x1, y1;
        i32 ignored, step;
    };
    auto points_of = [](f32 x0, f32 y0, const Fanned& g) {
        std::vector<std::pair<i32, i32>> points;
        const f32 dx = g.x1 - x0, dy = g.y1 - y0;
        const f32 length = std::sqrt(dx * dx + dy * dy);
        for (i32 t = 0; t <= static_cast<i32>(length); t += g.step)
            points.emplace_back(static_cast<i32>(x0 + dx * static_cast<f32>(t) / length),
                                static_cast<i32>(y0 + dy * static_cast<f32>(t) / length));
        return points;
    };
    i32 compared = 0, hits = 0, clear = 0;
    for (const i32 mode : {TERRAIN_QUERY_NORMAL, TERRAIN_QUERY_BUILD_SITE}) {
        for (const i32 asking : {0, units[0], units[1]}) {
            for (i32 search = 0; search < 60; ++search) {
                // One draw a statement: the order of a call's arguments is the compiler's.
                const bool at_structure = search % 3 == 0;
                const f32 x0 = at_structure ? placement_table[structure].x : static_cast<f32>(next(side)) + 0.5f;
                const f32 y0 = at_structure ? placement_table[structure].y : static_cast<f32>(next(side)) + 0.25f;
                const f32 reach = static_cast<f32>(20 + next(140));
                std::vector<Fanned> fan;
                for (i32 k = 0; k < 24; ++k) {
                    const f64 a = static_cast<f64>(next(4096)) * 2.0 * 3.14159265358979 / 4096.0;
                    const f32 length = k % 6 == 5 ? reach * 1.5f : reach;
                    fan.push_back(Fanned{static_cast<f32>(x0 + length * std::cos(a)),
                                         static_cast<f32>(y0 - length * std::sin(a)),
                                         k % 4 == 0 ? structure : k % 4 == 3 ? units[2] : 0,
                                         1 + next(8)});
                }
                std::vector<Answer> alone;
                {
                    TerrainQueryScope lone(mode, 0, asking);
                    for (const Fanned& g : fan) {
                        terrain_ignored_row = g.ignored;
                        for (const auto& [x, y] : points_of(x0, y0, g)) alone.push_back(ask(x, y));
                    }
                }
                TerrainQueryScope scope(mode, 0, asking);
                const f32 around = reach + 1.0f;
                TerrainSegmentScope round(x0 - around, y0 - around, x0 + around, y0 + around);
                size_t k = 0;
                for (const Fanned& g : fan) {
                    terrain_ignored_row = g.ignored;
                    TerrainSegmentScope one(x0, y0, g.x1, g.y1);
                    for (const auto& [x, y] : points_of(x0, y0, g)) {
                        const Answer a = ask(x, y);
                        ASSERT_EQ(a, alone[k++]) << "mode " << mode << " asking " << asking << " at " << x << "," << y;
                        ++compared;
                        hits += a.flag;
                        clear += !a.flag;
                    }
                }
            }
        }
    }
    EXPECT_GT(compared, 30000);
    EXPECT_GT(hits, 1000) << "the segments must cross objects that answer";
    EXPECT_GT(clear, 10000);
}

TEST_F(Queries, AnAskingRowOutsideTheTableIsIgnored) {
    const i32 tank = make_def(0, DEF_TYPE_LAND, 2, 0, 0);
    place_unit(tank, 480, 400, 10);
    rebuild_grid();
    for (i32 asking : {OBJ_TABLE_ROWS, 1 << 20, 40 /* a free row */}) {
        TerrainQueryScope scope(TERRAIN_QUERY_NORMAL, 0, asking);
        EXPECT_EQ(map_terrain_class_at(480, 400), DIRT) << asking;
    }
}

TEST_F(Queries, HitFlagIsClearedByEveryCall) {
    const i32 d = make_def(0, DEF_TYPE_BUILDING, 0);
    place(d, 160, 160);
    rebuild_grid();
    EXPECT_EQ(map_terrain_class_at(140, 150), TERRAIN_HARD_DIRT);
    EXPECT_EQ(terrain_hit_flag, 1);
    EXPECT_EQ(map_terrain_class_at(-5, 150), 0);
    EXPECT_EQ(terrain_hit_flag, 0);
    EXPECT_EQ(map_terrain_class_at(140, 150), TERRAIN_HARD_DIRT);
    EXPECT_EQ(map_terrain_class_at(170, 150), DIRT);
    EXPECT_EQ(terrain_hit_flag, 0);
}

TEST_F(Queries, WithoutAnObjectGridOnlyTheTilesAnswer) {
    const i32 d = make_def(0, DEF_TYPE_BUILDING, 0);
    place(d, 160, 160);
    obj_grid_free();
    EXPECT_EQ(map_terrain_class_at(140, 150), DIRT);
    EXPECT_EQ(map_path_class_at(140, 150), DIRT);
}

TEST_F(Queries, ScopeSetsTheQueryStateAndPutsItBack) {
    {
        TerrainQueryScope outer(TERRAIN_QUERY_BUILD_SITE, 5, 6, 1);
        EXPECT_EQ(terrain_query_mode, TERRAIN_QUERY_BUILD_SITE);
        EXPECT_EQ(terrain_ignored_row, 5);
        EXPECT_EQ(terrain_asking_row, 6);
        EXPECT_EQ(terrain_outside_is_nopass, 1);
        {
            TerrainQueryScope inner(TERRAIN_QUERY_TILES_ONLY);
            EXPECT_EQ(terrain_query_mode, TERRAIN_QUERY_TILES_ONLY);
            EXPECT_EQ(terrain_ignored_row, 0);
            EXPECT_EQ(terrain_asking_row, 0);
            EXPECT_EQ(terrain_outside_is_nopass, 0);
        }
        EXPECT_EQ(terrain_query_mode, TERRAIN_QUERY_BUILD_SITE);
        EXPECT_EQ(terrain_ignored_row, 5);
        EXPECT_EQ(terrain_asking_row, 6);
        EXPECT_EQ(terrain_outside_is_nopass, 1);
    }
    EXPECT_EQ(terrain_query_mode, 0);
    EXPECT_EQ(terrain_ignored_row, 0);
    EXPECT_EQ(terrain_asking_row, 0);
    EXPECT_EQ(terrain_outside_is_nopass, 0);
}

// The passability grid's class: structures only, the last one covering the
// point decides; a bridge is road wherever it stands.
TEST_F(Queries, PathClassTakesTheLastObjectCoveringThePoint) {
    struct Case {
        const char* what;
        std::function<void(TerrainQueryTest&, i32 row, i32 def)> setup;
        i32 x, y, expected;
    };
    const Case cases[] = {
        {"solid mask pixel", [](TerrainQueryTest&, i32, i32) {}, 140, 150, TERRAIN_NOPASS},
        {"key pixel", [](TerrainQueryTest&, i32, i32) {}, 170, 150, DIRT},
        {"a bridge over land is road", [](TerrainQueryTest&, i32, i32 d) { resource_def_table[d].type = DEF_TYPE_BRIDGE; },
         170, 150, TERRAIN_ROAD},
        {"armour 66", [](TerrainQueryTest&, i32, i32 d) { resource_def_table[d].armor_class = ARMOR_SUBMERGED; }, 140, 150, DIRT},
        {"armour 70", [](TerrainQueryTest&, i32, i32 d) { resource_def_table[d].armor_class = ARMOR_INERT; }, 140, 150, DIRT},
        {"any other armour", [](TerrainQueryTest&, i32, i32 d) { resource_def_table[d].armor_class = 5; }, 140, 150,
         TERRAIN_NOPASS},
        {"neutral side", [](TerrainQueryTest&, i32 r, i32) { placement_table[r].side = SIDE_NEUTRAL; }, 140, 150, DIRT},
        {"not placed as an object", [](TerrainQueryTest&, i32 r, i32) { placement_table[r].kind = 2; }, 140, 150, DIRT},
        {"a site being built",
         [](TerrainQueryTest&, i32 r, i32) {
             placement_table[r].kind = 12;
             object_table[r].process = ai_state_build_building;
         },
         140, 150, TERRAIN_NOPASS},
        {"second mask off its key", [](TerrainQueryTest& t, i32, i32 d) { t.second_mask(d, 64, 64, 64, 0x0002); }, 170,
         150, TERRAIN_NOPASS},
        {"second mask on its key", [](TerrainQueryTest& t, i32, i32 d) { t.second_mask(d, 64, 64, 0, 0x0002); }, 170,
         150, DIRT},
        {"on the map's first pixel", [](TerrainQueryTest&, i32 r, i32) { placement_table[r].x = placement_table[r].y = 20; },
         0, 0, TERRAIN_NOPASS},
    };
    for (const Case& c : cases) {
        clear_objects();
        const i32 d = make_def(0, DEF_TYPE_BUILDING, 0);
        const i32 row = place(d, 160, 160);
        c.setup(*this, row, d);
        rebuild_grid();
        EXPECT_EQ(map_path_class_at(c.x, c.y), c.expected) << c.what;
    }
    EXPECT_EQ(map_path_class_at(640, 10), 0);
    EXPECT_EQ(map_path_class_at(-1, 10), 0);

    // Two footprints over (150, 330): the object in the cell row above is
    // visited first, so the one below has the last word.
    const i32 building = make_def(0, DEF_TYPE_BUILDING, 0);
    const i32 bridge = make_def(1, DEF_TYPE_BRIDGE, 0);
    for (const bool bridge_above : {true, false}) {
        clear_objects();
        place(bridge_above ? bridge : building, 150, 300);
        place(bridge_above ? building : bridge, 160, 340);
        rebuild_grid();
        EXPECT_EQ(map_path_class_at(150, 330), bridge_above ? TERRAIN_NOPASS : TERRAIN_ROAD);
    }
}

TEST_F(Queries, CategoriesOfBothHalvesAfterStructures) {
    const i32 ocean = add_tile(TERRAIN_OCEAN);
    const i32 cliff = add_tile(TERRAIN_CLIFF);
    const i32 shore = add_tile(class_word(TERRAIN_SOFT_DIRT, TERRAIN_OCEAN), 16);
    struct Case {
        const char* what;
        i32 tile;
        i32 type, armour;
        std::function<void(i32 row)> setup;
        i32 x, cat0, cat1;
    };
    auto nothing = [](i32) {};
    const i32 B = DEF_TYPE_BUILDING, BR = DEF_TYPE_BRIDGE;
    const Case cases[] = {
        {"open dirt", 0, -1, 0, nothing, 140, TERRAIN_CAT_LAND, TERRAIN_CAT_LAND},
        {"ocean", ocean, -1, 0, nothing, 140, TERRAIN_CAT_WATER, TERRAIN_CAT_WATER},
        {"shore tile: both halves", shore, -1, 0, nothing, 140, TERRAIN_CAT_LAND, TERRAIN_CAT_WATER},
        {"cliff", cliff, -1, 0, nothing, 140, TERRAIN_CAT_CLIFF, TERRAIN_CAT_CLIFF},
        {"a building's solid pixel", 0, B, 0, nothing, 140, TERRAIN_CAT_BLOCKED, TERRAIN_CAT_BLOCKED},
        {"a building's key pixel", 0, B, 0, nothing, 170, TERRAIN_CAT_LAND, TERRAIN_CAT_LAND},
        {"armour 70", 0, B, 70, nothing, 140, TERRAIN_CAT_LAND, TERRAIN_CAT_LAND},
        {"a satellite", 0, DEF_TYPE_SATELLITE, 0, nothing, 140, TERRAIN_CAT_LAND, TERRAIN_CAT_LAND},
        {"a unit", 0, DEF_TYPE_LAND, 0, nothing, 140, TERRAIN_CAT_LAND, TERRAIN_CAT_LAND},
        {"bridge over the ocean", ocean, BR, 0, nothing, 140, TERRAIN_CAT_LAND, TERRAIN_CAT_LAND},
        {"bridge over one wet half", shore, BR, 0, nothing, 140, TERRAIN_CAT_LAND, TERRAIN_CAT_LAND},
        {"bridge over a cliff is ignored", cliff, BR, 0, nothing, 140, TERRAIN_CAT_CLIFF, TERRAIN_CAT_CLIFF},
        {"bridge still being built", ocean, BR, 0,
         [](i32 r) { object_table[r].process = ai_state_build_building; }, 140, TERRAIN_CAT_WATER, TERRAIN_CAT_WATER},
        {"a barrier not placed as an object", 0, DEF_TYPE_LANDBARRIER, 0, [](i32 r) { placement_table[r].kind = 2; },
         140, TERRAIN_CAT_BLOCKED, TERRAIN_CAT_BLOCKED},
        {"a building not placed as an object", 0, B, 0, [](i32 r) { placement_table[r].kind = 2; }, 140,
         TERRAIN_CAT_LAND, TERRAIN_CAT_LAND},
    };
    for (const Case& c : cases) {
        clear_objects();
        paint(4, 4, c.tile ? c.tile : ground);
        if (c.type >= 0) {
            const i32 d = make_def(0, c.type, c.armour);
            c.setup(place(d, 160, 160));
        }
        rebuild_grid();
        i32 cat0 = -1, cat1 = -1;
        map_tile_categories_at(c.x, 150, &cat0, &cat1);
        EXPECT_EQ(cat0, c.cat0) << c.what;
        EXPECT_EQ(cat1, c.cat1) << c.what;
    }
    i32 cat0 = -1, cat1 = -1;
    map_tile_categories_at(640, 0, &cat0, &cat1);
    EXPECT_EQ(cat0, 0);
    EXPECT_EQ(cat1, 0);
}

TEST_F(Queries, HeightReadsTheNearestTileCorner) {
    const i32 side = 2 * MAP_SECTOR_SIDE;  // tiles a side
    height_map[0] = 3;
    height_map[1] = 5;
    height_map[2] = 9;
    height_map[side] = -7;               // tile (0, 1)
    height_map[side * side - 1] = 42;    // the last tile
    map_heights_written();
    struct Case {
        i32 x, y, expected;
    } cases[] = {
        {48, 0, 9},    // 48 = 32 + 16: the second half of tile 1 reads tile 2
        {47, 0, 5},    {16, 0, 5},  {15, 0, 3},  {0, 0, 3},
        {-20, 0, 3},   // truncated toward zero, and the remainder is negative
        {0, 16, -7},   {0, 47, -7},
        {side * 32 - 17, side * 32 - 17, 42},
        {side * 32 - 16, 0, 0},  // rounds onto tile 20, off the map
        {0, side * 32, 0},       {-48, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(map_height_at(c.x, c.y), c.expected) << c.x << "," << c.y;

    map_set_size(0, 0);  // no map, no heights
    EXPECT_EQ(map_height_at(48, 0), 0);
}

// An ocean column covers tiles x = 10 (world 320..351) from top to bottom.
TEST_F(Queries, FirstClassChangeAlongALine) {
    const i32 ocean = add_tile(TERRAIN_OCEAN);
    for (i32 ty = 0; ty < 2 * MAP_SECTOR_SIDE; ++ty) paint(10, ty, ocean);
    const i32 wall = make_def(0, DEF_TYPE_BUILDING, 0);
    place(wall, 160, 500);  // solid at x 128..159, y 468..531
    rebuild_grid();
    struct Case {
        const char* what;
        i32 x0, y0, x1, y1, expected;
    } cases[] = {
        {"into the ocean", 100, 100, 500, 100, TERRAIN_OCEAN},
        {"out of the ocean", 330, 100, 500, 100, DIRT},
        {"length 8 reads the end", 340, 100, 348, 100, TERRAIN_OCEAN},
        {"length 5 reads the end", 100, 100, 103, 104, DIRT},
        {"no sample differs: the end decides", 100, 100, 321, 100, TERRAIN_OCEAN},
        {"all dirt", 100, 100, 300, 200, DIRT},
        {"backwards into the ocean", 600, 300, 10, 300, TERRAIN_OCEAN},
        {"diagonal", 0, 0, 639, 639, TERRAIN_OCEAN},
        {"off the map", 600, 600, 700, 600, 0},
        {"into a building", 20, 500, 300, 500, TERRAIN_HARD_DIRT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(map_first_class_change_on_line(c.x0, c.y0, c.x1, c.y1), c.expected) << c.what;
}

// A line test reads a tile once however many of its samples fall on it, and
// each point again where an object is listed near it (for the categories,
// only an object that may stand in for ground: units pass). Along seeded lines over
// tiles of one and of two classes (pixel halves of one category and of two,
// and pictures of two categories whose pixels all pick one half),
// structures, bridges and units, every sample answers as the point does
// alone, and the segment test answers as reading every sample alone does,
// line by line and with the lines of a line scope sharing the tiles read.
TEST_F(Queries, LineSamplesAnswerAsLonePointsDo) {
    SeededDraws next{23u};
    clear_objects();
    obj_grid_free();
    make_map(4, 4);
    const i32 tiles_side = 4 * MAP_SECTOR_SIDE, side = tiles_side * MAP_TILE_SIZE;
    const i32 ocean = add_tile(TERRAIN_OCEAN);
    const i32 mixed[] = {
        add_tile(TERRAIN_CLIFF),
        add_tile(TERRAIN_RIVER),
        add_tile(TERRAIN_NOPASS),
        add_tile(class_word(DIRT, TERRAIN_OCEAN), 16),             // shore: two categories
        add_tile(class_word(DIRT, 0), 12),                         // pixels of the high half read class 0
        add_tile(class_word(TERRAIN_ROAD, TERRAIN_HARD_DIRT), 20), // two classes, one category
        add_tile(class_word(TERRAIN_OCEAN, TERRAIN_RIVER), 8),
        // Halves of two categories whose pixels all pick one of them.
        add_tile(class_word(DIRT, TERRAIN_OCEAN)),
        add_tile(class_word(TERRAIN_OCEAN, DIRT), 0),
    };
    // Ground with scattered odd tiles, and a sea down the east side with a ragged shore.
    for (i32 ty = 0; ty < tiles_side; ++ty)
        for (i32 tx = 0; tx < tiles_side; ++tx) {
            const bool sea = tx >= 28 + next(3);
            if (sea)
                paint(tx, ty, next(12) == 0 ? mixed[3 + 3 * next(2)] : ocean);
            else if (next(9) == 0)
                paint(tx, ty, mixed[next(9)]);
        }
    const i32 defs[] = {make_def(0, DEF_TYPE_BUILDING, 0), make_def(1, DEF_TYPE_LANDBARRIER, 0, 32, 32),
                        make_def(2, DEF_TYPE_BRIDGE, ARMOR_SUNKEN, 96, 40), make_def(3, DEF_TYPE_LAND, 2, 0, 0)};
    second_mask(defs[0], 64, 64, 40, 0x8001);
    // Structures in the north-west and on the sea; units round the middle.
    for (i32 k = 0; k < 12; ++k) place(defs[next(2)], static_cast<f32>(next(480)), static_cast<f32>(next(480)));
    for (i32 k = 0; k < 4; ++k) place(defs[2], static_cast<f32>(930 + next(200)), static_cast<f32>(next(side)));
    for (i32 k = 0; k < 6; ++k) place_unit(defs[3], static_cast<f32>(600 + next(100)), static_cast<f32>(600 + next(100)), 8);
    rebuild_grid();

    auto lone_path_category = [](i32 x, i32 y) {
        const i32 c = map_path_class_at(x, y);
        return c >= 0 && c < TERRAIN_CLASS_COUNT ? terrain_category_table[c] : TERRAIN_CAT_NONE;
    };
    auto objects_near = [](i32 x, i32 y) {
        for (i32 dy = -1; dy <= 1; ++dy)
            for (i32 dx = -1; dx <= 1; ++dx)
                if (obj_grid_head_at(x - 1 + dx * OBJ_GRID_CELL_SIZE, y - 1 + dy * OBJ_GRID_CELL_SIZE) >= 0) return true;
        return false;
    };
    // The segment test read sample by sample, every sample alone.
    auto blocked_alone = [&](f32 x0, f32 y0, f32 x1, f32 y1) {
        auto category = [](i32 c) { return c >= 0 && c < TERRAIN_CLASS_COUNT ? terrain_category_table[c] : TERRAIN_CAT_NONE; };
        const bool water = category(map_terrain_class_at(static_cast<i32>(x0), static_cast<i32>(y0))) == TERRAIN_CAT_WATER;
        const i32 end = category(map_terrain_class_at(static_cast<i32>(x1), static_cast<i32>(y1)));
        if (end == TERRAIN_CAT_CLIFF || end == TERRAIN_CAT_BLOCKED) return 1;
        if (water != (end == TERRAIN_CAT_WATER)) return 1;
        auto blocks = [water](i32 cat) {
            if (water) return cat != TERRAIN_CAT_WATER;
            return cat == TERRAIN_CAT_BLOCKED || cat == TERRAIN_CAT_WATER || cat == TERRAIN_CAT_CLIFF;
        };
        const f32 dx = x1 - x0, dy = y1 - y0;
        const f32 length = std::sqrt(dx * dx + dy * dy);
        const f32 ux = length > 0 ? dx / length : 0, uy = length > 0 ? dy / length : 0;
        const i32 n = static_cast<i32>(length);
        auto x_at = [&](i32 t) { return static_cast<i32>(x0 + ux * static_cast<f32>(t)); };
        auto y_at = [&](i32 t) { return static_cast<i32>(y0 + uy * static_cast<f32>(t)); };
        if (n <= 128) {
            for (i32 t = 2; t < n; t += 2)
                if (blocks(lone_path_category(x_at(t), y_at(t)))) return 1;
            return 0;
        }
        for (i32 t = 8; t < n; t += 8) {
            i32 c0 = 0, c1 = 0;
            map_tile_categories_at(x_at(t), y_at(t), &c0, &c1);
            if (blocks(c0) || blocks(c1)) return 1;
        }
        return 0;
    };

    i32 near = 0, clear = 0, blocked = 0, open = 0;
    // Alone, and then inside a line scope, where the lines share what they read.
    std::optional<TerrainLineScope> scope;
    for (i32 k = 0; k < 3000; ++k) {
        if (k == 1500) scope.emplace();
        // One draw a statement: the order of a call's arguments is the compiler's.
        const f32 x0 = static_cast<f32>(next(side + 80) - 40) + static_cast<f32>(next(4)) * 0.25f;
        const f32 y0 = static_cast<f32>(next(side + 80) - 40) + static_cast<f32>(next(4)) * 0.25f;
        // Short lines as often as long ones.
        const i32 reach = k % 2 ? 130 : side;
        const f32 x1 = x0 + static_cast<f32>(next(2 * reach) - reach);
        const f32 y1 = y0 + static_cast<f32>(next(2 * reach) - reach);
        const f32 dx = x1 - x0, dy = y1 - y0;
        const f32 length = std::sqrt(dx * dx + dy * dy);
        if (!(length > 0)) continue;
        const f32 ux = dx / length, uy = dy / length;
        for (const i32 step : {2, 8}) {
            LineCategories line;
            for (i32 t = step; t < static_cast<i32>(length); t += step) {
                const i32 x = static_cast<i32>(x0 + ux * static_cast<f32>(t));
                const i32 y = static_cast<i32>(y0 + uy * static_cast<f32>(t));
                if (step == 2) {
                    ASSERT_EQ(line.path_category_at(x, y), lone_path_category(x, y)) << "at " << x << "," << y;
                } else {
                    i32 c0 = -1, c1 = -1, lone0 = -2, lone1 = -2;
                    line.tile_categories_at(x, y, c0, c1);
                    map_tile_categories_at(x, y, &lone0, &lone1);
                    ASSERT_EQ(c0, lone0) << "at " << x << "," << y;
                    ASSERT_EQ(c1, lone1) << "at " << x << "," << y;
                }
                (objects_near(x, y) ? near : clear) += 1;
            }
        }
        const i32 b = path_line_blocked(x0, y0, x1, y1);
        ASSERT_EQ(b, blocked_alone(x0, y0, x1, y1)) << "from " << x0 << "," << y0 << " to " << x1 << "," << y1;
        (b ? blocked : open) += 1;
    }
    scope.reset();

    // What one scope read is forgotten at its end: a tile painted anew
    // before the next answers as it is painted now.
    const i32 x = tile_centre(3), y = tile_centre(20);
    ASSERT_FALSE(objects_near(x, y));
    for (const i32 tile : {ground, ocean}) {
        paint(3, 20, tile);
        TerrainLineScope line_scope;
        LineCategories line;
        i32 c0 = -1, c1 = -1;
        line.tile_categories_at(x, y, c0, c1);
        const i32 expected = tile == ocean ? TERRAIN_CAT_WATER : TERRAIN_CAT_LAND;
        EXPECT_EQ(c0, expected);
        EXPECT_EQ(c1, expected);
        EXPECT_EQ(LineCategories().path_category_at(x, y), expected);
    }
    EXPECT_GT(near, 10000) << "the lines must cross cells with objects";
    EXPECT_GT(clear, 10000);
    EXPECT_GT(blocked, 400);
    EXPECT_GT(open, 400);
}

TEST_F(Queries, CategoryTableMapsEveryClass) {
    const i32 expected[TERRAIN_CLASS_COUNT] = {3, 0, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 4};
    for (i32 c = 0; c < TERRAIN_CLASS_COUNT; ++c) EXPECT_EQ(terrain_category_table[c], expected[c]) << c;
}

}  // namespace

}  // namespace terrain_query_test_cpp
