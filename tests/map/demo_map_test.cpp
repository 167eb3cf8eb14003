// The demo data set's map: it loads through its project, its terrain answers
// with the classes painted, its tileset holds every kind of ground a player
// should tell apart, its water and surf animate, its bridge is one chain,
// and the whole map exports as a picture with the features where they belong.
#include "project_fixture.h"

#include <algorithm>
#include <array>

#include "map/map_export.h"
#include "map/mission_load.h"
#include "map/res_reader.h"
#include "script/triggers.h"
#include "platform/memory.h"
#include "media/image.h"
#include "media/image_file.h"

namespace demo_map_test_cpp {

namespace {

using DemoMap = ProjectTest;

// Centre of tile (tx, ty) in world units.
i32 at(i32 t) { return t * MAP_TILE_SIZE + MAP_TILE_SIZE / 2; }

// The class the terrain queries read at a world point: the tile's class
// word, its half chosen by the pixel's bit 15, ocean beach read as ocean.
i32 painted_class(i32 x, i32 y) {
    const i32 cell = map_cell_grid[(y / MAP_CELL_SIZE) * map_width_cells + x / MAP_CELL_SIZE];
    const u16* tiles = map_sector_table[cell].tiles;
    const TerrainTile& t = terrain_tile_table[tiles[((y / 32) % 10) * 10 + (x / 32) % 10]];
    const u16 pixel = t.pixels[(y % 32) * 32 + x % 32];
    const i32 c = (pixel & TILE_PIXEL_HALF) ? (t.class_word >> 8) & 15 : t.class_word & 15;
    return c == 9 ? 10 : c;
}

const TerrainTile& tile_under(i32 tx, i32 ty) {
    const i32 cell = map_cell_grid[(ty / 10) * map_width_cells + tx / 10];
    return terrain_tile_table[map_sector_table[cell].tiles[(ty % 10) * 10 + tx % 10] & TILE_INDEX_MASK];
}

TEST_F(DemoMap, LoadsWithEveryFeature) {
    ASSERT_TRUE(copy_demo_data(folder.root()));
    map_load_project("data\\maps\\demo.prj");
    EXPECT_EQ(host_dialog_count(), 0);
    ASSERT_EQ(map_width_cells, 16);
    ASSERT_EQ(map_height_cells, 16);
    EXPECT_STREQ(building_name_table[0], "Depot");
    EXPECT_EQ(static_object_count, 15);
    EXPECT_GE(map_overlay_count, 6);

    struct Probe {
        const char* what;
        i32 x, y, expected_class;
    } probes[] = {
        {"open ground", at(5), at(5), 6},
        {"road", at(20), at(80), 3},
        {"river", at(61), at(20), 11},
        {"bridge", at(61), at(81), 3},
        {"dry sand", at(135), at(50), 8},
        {"dry half of the beach", at(138) - 8, at(50), 8},
        {"wet half of the beach reads as ocean", at(138) + 8, at(50), 10},
        {"ocean", at(150), at(50), 10},
        {"cliff", at(100), at(30), 15},
        {"reef out in the ocean", at(148), at(40), 5},
        {"sea between the reef and the beach", at(143), at(40), 10},
        {"slope", at(40), at(120), 6},
    };
    for (const Probe& p : probes) EXPECT_EQ(painted_class(p.x, p.y), p.expected_class) << p.what;

    // The slope climbs eastward.
    EXPECT_EQ(height_map[120 * 160 + 10], 0);
    EXPECT_LT(height_map[120 * 160 + 20], height_map[120 * 160 + 40]);
    EXPECT_GT(height_map[120 * 160 + 40], 80);

    // The bridge planks are one destructible chain ending in river.
    const TerrainTile& plank = tile_under(61, 80);
    EXPECT_EQ(tile_animate_mode(plank), TILE_ANIMATE_ON_DESTROY);
    EXPECT_NE(plank.link_group, 0);
    const TerrainTile& broken = terrain_tile_table[plank.next_tile & TILE_NEXT_INDEX];
    EXPECT_EQ(broken.class_word & TILE_CLASS_LOW, 11);
    EXPECT_EQ(&tile_under(60, 81), &plank);

    // The radar dish overlay turns through its frames.
    const u32 radar = lodgement_table[2].graphic;
    ASSERT_LT(radar, static_cast<u32>(map_overlay_count));
    EXPECT_EQ(map_overlay_table[radar].animate_mode, TILE_ANIMATE_ON_DESTROY);
    EXPECT_NE(map_overlay_table[radar].next_overlay, static_cast<i16>(radar));
}

// The sea's swell runs through four frames, one every 100 ms, and comes back
// to the first; the ground does not move.
TEST_F(DemoMap, OceanAnimatesEveryHundredMilliseconds) {
    ASSERT_TRUE(copy_demo_data(folder.root()));
    FakeClock clock(1000);
    map_load_project("data\\maps\\demo.prj");
    const TerrainTile* first = &tile_under(150, 50);
    const TerrainTile* ground = &tile_under(5, 5);
    tile_animation_last_step = 1000;
    map_animate_tiles();
    EXPECT_EQ(&tile_under(150, 50), first);
    std::vector<const TerrainTile*> seen{first};
    for (i32 step = 1; step < 4; ++step) {
        clock.advance(100);
        map_animate_tiles();
        const TerrainTile* now = &tile_under(150, 50);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), now), 0) << "step " << step;
        EXPECT_EQ(now->class_word & TILE_CLASS_LOW, 10) << "step " << step;
        seen.push_back(now);
    }
    clock.advance(100);
    map_animate_tiles();
    EXPECT_EQ(&tile_under(150, 50), first);
    EXPECT_EQ(&tile_under(5, 5), ground);
}

u32 channel_sum(const TerrainTile& t) {
    u32 sum = 0;
    for (i32 i = 0; i < TILE_PIXELS; ++i) {
        const u16 p = t.pixels[i];
        sum += ((p >> 10) & 31) + ((p >> 5) & 31) + (p & 31);
    }
    return sum;
}

// Mean red minus mean green over a tile, in 32nds of a step.
i32 redder_than_green(const TerrainTile& t) {
    i32 d = 0;
    for (i32 i = 0; i < TILE_PIXELS; ++i) d += ((t.pixels[i] >> 10) & 31) - ((t.pixels[i] >> 5) & 31);
    return d / 32;
}

bool any_masked_pixel(i32 tile) {
    const u32* rows = map_tile_mask(tile);
    for (i32 r = 0; r < 32; ++r)
        if (rows[r]) return true;
    return false;
}

i32 tile_index(i32 tx, i32 ty) { return static_cast<i32>(&tile_under(tx, ty) - terrain_tile_table); }

// The tileset has the kinds of ground a player tells apart, each with the
// class units move by: grass, dirt, woods whose crowns hide what passes
// under them, shell holes in the grass and in the road, sand, rock, shallow
// and deep sea, the beach, the road and its bridge with the broken bridge
// it turns into, and the cliff; the land runs over into the water across
// the tile edges instead of stopping at a straight line.
TEST_F(DemoMap, TilesetHoldsEveryKindOfGround) {
    ASSERT_TRUE(copy_demo_data(folder.root()));
    map_load_project("data\\maps\\demo.prj");
    ASSERT_EQ(host_dialog_count(), 0);

    const TerrainTile& grass = tile_under(5, 5);
    EXPECT_EQ(grass.class_word & TILE_CLASS_LOW, 6);
    EXPECT_LT(redder_than_green(grass), 0);

    // Somewhere on the open ground lies bare dirt, browner than the grass.
    bool dirt = false;
    for (i32 ty = 0; ty < 160 && !dirt; ++ty)
        for (i32 tx = 0; tx < 134 && !dirt; ++tx) {
            const TerrainTile& t = tile_under(tx, ty);
            dirt = (t.class_word & 0x0F0F) == 6 && redder_than_green(t) > 0 && channel_sum(t) > channel_sum(grass);
        }
    EXPECT_TRUE(dirt);

    // Woods: grass whose tree crowns go over the units.
    const TerrainTile& wood = tile_under(13, 10);
    EXPECT_EQ(wood.class_word & TILE_CLASS_LOW, 6);
    EXPECT_NE(wood.class_word & TILE_CLASS_MASKED, 0);
    EXPECT_TRUE(any_masked_pixel(tile_index(13, 10)));
    EXPECT_EQ(grass.class_word & TILE_CLASS_MASKED, 0);

    // Shell holes darken the grass and the road without changing how units cross them.
    for (auto [tx, ty, cls, plain_x] : {std::array<i32, 4>{52, 74, 6, 5}, std::array<i32, 4>{44, 80, 3, 20}}) {
        const TerrainTile& hole = tile_under(tx, ty);
        EXPECT_EQ(hole.class_word & TILE_CLASS_LOW, cls) << tx;
        EXPECT_LT(channel_sum(hole), channel_sum(tile_under(plain_x, ty))) << tx;
    }

    struct Probe {
        const char* what;
        i32 tx, ty, cls;
    } probes[] = {{"sand", 135, 50, 8}, {"rock of the reef", 148, 40, 5}, {"shallow sea", 141, 50, 10},
                  {"deep sea", 155, 50, 10}, {"road", 20, 80, 3}, {"bridge", 61, 80, 3}, {"cliff", 100, 30, 15}};
    for (const Probe& p : probes) EXPECT_EQ(tile_under(p.tx, p.ty).class_word & TILE_CLASS_LOW, p.cls) << p.what;
    // Shallow water is lighter than the deep.
    EXPECT_GT(channel_sum(tile_under(141, 50)), channel_sum(tile_under(155, 50)) + 4 * 1024);
    // The destroyed bridge is a tile of its own, river to move by.
    const TerrainTile& broken = terrain_tile_table[tile_under(61, 80).next_tile & TILE_NEXT_INDEX];
    EXPECT_EQ(broken.class_word & TILE_CLASS_LOW, 11);
    EXPECT_NE(&broken, &tile_under(61, 20));

    // The bank of the river: the river tile shows land along its west edge
    // and water in its middle, the land tile beside it none.
    const TerrainTile& bank = tile_under(60, 20);
    i32 green_edge = 0, blue_middle = 0;
    for (i32 y = 0; y < 32; ++y) {
        const u16 edge = bank.pixels[y * 32], middle = bank.pixels[y * 32 + 20];
        green_edge += ((edge >> 5) & 31) > (edge & 31);
        blue_middle += (middle & 31) > ((middle >> 5) & 31);
    }
    EXPECT_GT(green_edge, 16);
    EXPECT_EQ(blue_middle, 32);

    // The cliff stands at the edge of higher ground, and the hills rise
    // away from where the missions place their units.
    EXPECT_GT(height_map[29 * 160 + 100], height_map[33 * 160 + 100] + 20);
    EXPECT_GE(height_map[9 * 160 + 74], 50);
    EXPECT_GE(height_map[126 * 160 + 121], 50);
    EXPECT_EQ(height_map[80 * 160 + 61], 0);  // the bridge lies level
}

// The surf on the beach washes in and out: the sea half of the beach tile
// runs through frames like the sea beside it, every frame keeping the
// tile's two classes on the same pixels, so units move the same whatever
// the frame.
TEST_F(DemoMap, ShoreTilesAnimate) {
    ASSERT_TRUE(copy_demo_data(folder.root()));
    FakeClock clock(1000);
    map_load_project("data\\maps\\demo.prj");
    for (i32 ty : {0, 50, 81, 159}) {
        const TerrainTile& shore = tile_under(139, ty);
        ASSERT_EQ(tile_animate_mode(shore), TILE_ANIMATE_ALWAYS) << ty;
        const TerrainTile* frame = &shore;
        i32 frames = 0;
        do {
            EXPECT_EQ(frame->class_word & 0x0F0F, (9 << 8) | 8) << ty;
            for (i32 i = 0; i < TILE_PIXELS; ++i)
                ASSERT_EQ(frame->pixels[i] & TILE_PIXEL_HALF, i % 32 >= 16 ? TILE_PIXEL_HALF : 0) << ty;
            const TerrainTile* next = &terrain_tile_table[frame->next_tile & TILE_NEXT_INDEX];
            EXPECT_NE(map_tiles_equal(frame->pixels, next->pixels), 0) << ty;
            frame = next;
        } while (frame != &shore && ++frames < 16);
        EXPECT_EQ(frame, &shore) << ty;
        EXPECT_EQ(frames + 1, 4) << ty;
    }
    // In play the surf moves on with the sea.
    const TerrainTile* before = &tile_under(139, 50);
    tile_animation_last_step = 1000;
    clock.advance(100);
    map_animate_tiles();
    EXPECT_NE(&tile_under(139, 50), before);
    EXPECT_EQ(&tile_under(139, 50), &terrain_tile_table[before->next_tile & TILE_NEXT_INDEX]);
}

struct Picture {
    i32 width = 0, height = 0;
    std::vector<u16> pixels;
    u16 at(i32 x, i32 y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Picture export_map(const char* name, i32 size) {
    Picture p;
    if (!img_export_map_tga(name, size, size)) return p;
    const Bytes file = read_back(name);
    i32 not_type_2 = 0;
    u16* px = img_decode_tga(file.data(), static_cast<u32>(file.size()), &p.width, &p.height, &not_type_2);
    if (!px) return p;
    p.pixels.assign(px, px + static_cast<size_t>(p.width) * p.height);
    plat_free_ptr(px);
    return p;
}

i32 red(u16 p) { return (p >> 10) & 31; }
i32 green(u16 p) { return (p >> 5) & 31; }
i32 blue(u16 p) { return p & 31; }

TEST_F(DemoMap, ExportsAPictureOfTheMapAndItsNightVariant) {
    ASSERT_TRUE(copy_demo_data(folder.root()));
    map_load_project("data\\maps\\demo.prj");
    const Picture day = export_map("data/demo_day.tga", 5120);
    ASSERT_EQ(day.width, 5120);
    ASSERT_EQ(day.height, 5120);
    // Ground is green, the ocean and the river blue, the road grey, sand
    // yellow, the bridge brown.
    const u16 ground = day.at(at(5), at(5));
    EXPECT_GT(green(ground), red(ground));
    EXPECT_GT(green(ground), blue(ground));
    for (u16 w : {day.at(at(150) + 3, at(50) + 5), day.at(at(61) + 3, at(20) + 5)}) {
        EXPECT_GT(blue(w), red(w));
        EXPECT_GT(blue(w), green(w));
    }
    const u16 road = day.at(at(20) + 3, at(80) - 10);
    EXPECT_LE(std::abs(red(road) - green(road)), 2);
    EXPECT_LE(std::abs(red(road) - blue(road)), 2);
    const u16 sand = day.at(at(135), at(50));
    EXPECT_GT(red(sand), blue(sand) + 5);
    EXPECT_GT(green(sand), blue(sand) + 5);
    const u16 plank = day.at(at(61) + 3, at(81));
    EXPECT_GT(red(plank), green(plank));
    EXPECT_GT(green(plank), blue(plank));

    // The night mission's project loads the same map darkened.
    map_reset_terrain_store();
    night_mission = 1;
    static_object_count = 0;
    map_load_project("data\\maps\\demonite.prj");
    const Picture night = export_map("data/demo_night.tga", 320);
    ASSERT_EQ(night.width, 320);
    const u16 dark = night.at(at(5), at(5));
    EXPECT_EQ(red(dark), std::max(0, red(ground) - 12));
    EXPECT_EQ(green(dark), std::max(0, green(ground) - 10));
    EXPECT_EQ(blue(dark), std::max(0, blue(ground) - 4));
}

// Mission after mission over one data set, as a harness loads them: with the
// library kept, each project load ends as a load from the files would, night
// tint and all, and every load after the first takes the kept library.
TEST_F(DemoMap, ProjectLoadsOverAKeptLibraryEqualLoadsFromTheFiles) {
    ASSERT_TRUE(copy_demo_data(folder.root()));
    TileLibraryState from_files[2];
    for (const i32 night : {0, 1}) {
        night_mission = night;
        map_load_project("data\\maps\\demo.prj");
        from_files[night] = tile_library_state();
    }
    ASSERT_NE(from_files[0], from_files[1]);
    ASSERT_GT(from_files[0].count, 100);

    map_keep_tile_libraries(true);
    const i32 nights[] = {0, 1, 1, 0, 1};
    for (size_t i = 0; i < std::size(nights); ++i) {
        SCOPED_TRACE(i);
        night_mission = nights[i];
        map_load_project("data\\maps\\demo.prj");
        EXPECT_EQ(map_kept_tile_library_uses, static_cast<i32>(i));
        EXPECT_TRUE(tile_library_state() == from_files[nights[i]]);
    }
    EXPECT_EQ(host_dialog_count(), 0);
}

// Each demo mission's project, static objects, tile count and trigger
// counts, read from its files without loading them, are what loading its
// project and its trigger file gives.
TEST_F(DemoMap, MissionFactsReadWithoutLoadingAreTheOnesALoadGives) {
    ASSERT_TRUE(copy_demo_data(folder.root()));
    for (const i32 n : {1, 2, 10, 11, 12, 50, 52}) {
        SCOPED_TRACE(n);
        char project[MISSION_PATH_SIZE];
        def_read_mission_project(n, project, sizeof project);
        def_read_mission_header_by_number(n);
        EXPECT_STREQ(project, mission_project_path);
        EXPECT_NE(project[0], '\0');

        const ProjectFacts facts = map_read_project_facts(project);
        map_set_size(0, 0);
        map_free_overlays();
        map_reset_tiles(0);
        static_object_count = 0;
        map_load_project(project);
        ASSERT_EQ(static_cast<i32>(facts.statics.size()), static_object_count);
        for (i32 r = 0; r < static_object_count; ++r) {
            EXPECT_EQ(facts.statics[static_cast<size_t>(r)].x, lodgement_table[r].x);
            EXPECT_EQ(facts.statics[static_cast<size_t>(r)].y, lodgement_table[r].y);
        }
        EXPECT_EQ(facts.tiles, terrain_tile_count);
        EXPECT_GT(facts.tiles, 1);

        TriggerCounts counts;
        ASSERT_TRUE(def_count_mission_triggers(n, &counts));
        def_load_mission_header_and_triggers(n);
        EXPECT_EQ(counts.phase, phase_trigger_count);
        EXPECT_EQ(counts.lose, lose_trigger_count);
        EXPECT_EQ(counts.win, win_trigger_count);
    }
    EXPECT_EQ(host_dialog_count(), 0);
    trig_reset_mission_tables();
}

}  // namespace

}  // namespace demo_map_test_cpp
