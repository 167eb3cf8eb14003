// The fog of war: the grids, reveals, decay over simulation steps, the edge
// mask, and the drawing over the map view and the mini-map.
#include "map/fog.h"

#include <string>

#include "draw_fixture.h"
#include "media/shade.h"
#include "platform/display.h"
#include "render3d/batch.h"
#include "render3d/textures.h"
#include "sim/rotation.h"
#include "sim/sequences.h"
#include "support/harness.h"

namespace fog_test_cpp {

namespace {

class Fog : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        map_set_size(4, 3);  // 1280 x 960 world units
        fog_mode = FOG_MODE_ON;
        fog_init_grids();
    }
    static u8 side1(i32 cx, i32 cy) { return fog_grid[(cy * fog_grid_columns + cx) * 2]; }
    static u8 side2(i32 cx, i32 cy) { return fog_grid[(cy * fog_grid_columns + cx) * 2 + 1]; }
    static i32 seen_cells(i32 side) {
        i32 n = 0;
        for (i32 i = 0; i < fog_grid_columns * fog_grid_rows; ++i) n += fog_grid[i * 2 + side] != 0;
        return n;
    }
    static void steps(i32 n) {
        for (i32 i = 0; i < n; ++i) fog_update_tick();
    }
};

TEST_F(Fog, GridsAreSizedFromTheMapAndStartFogged) {
    EXPECT_EQ(fog_grid_columns, 4 * 10 + 10);
    EXPECT_EQ(fog_grid_rows, 3 * 10 + 10);
    ASSERT_NE(fog_grid, nullptr);
    EXPECT_EQ(seen_cells(0) + seen_cells(1), 0);
    EXPECT_EQ(fog_visibility_at(100, 100), 0);
    EXPECT_NE(object_grid, nullptr);
    EXPECT_EQ(object_grid_columns, (4 * 320 + 320) / 160);
    EXPECT_EQ(object_grid_rows, (3 * 320 + 320) / 160);

    fog_free_grids();
    EXPECT_EQ(fog_grid, nullptr);
    EXPECT_EQ(object_grid, nullptr);
    EXPECT_EQ(fog_visibility_at(100, 100), 1);

    // With fog off only the object grid is made, and every query sees.
    fog_mode = FOG_MODE_OFF;
    EXPECT_EQ(fog_init_grids(), 1);
    EXPECT_EQ(fog_grid, nullptr);
    EXPECT_NE(object_grid, nullptr);
    fog_reveal_circle(100, 100, FOG_SEEN_VALUE, 200);
    for (auto query : {fog_visibility_at, fog_second_layer_at, fog_visibility_if_layered})
        EXPECT_EQ(query(100, 100), 1);
    EXPECT_EQ(fog_edge_mask(100, 100), 511);
}

TEST_F(Fog, QueriesOutsideTheMapSee) {
    for (auto [x, y] : {std::pair{-1, 10}, {10, -1}, {1280, 10}, {10, 960}, {1 << 30, 5}})
        EXPECT_EQ(fog_visibility_at(x, y), 1) << x << "," << y;
    EXPECT_EQ(fog_visibility_at(1279, 959), 0);
}

TEST_F(Fog, RevealsMarkACircleForOneSide) {
    // Radius 100 reaches 100 + 50 + 32 = 182 units from the point to a cell's corner.
    fog_reveal_circle(1014, 512, FOG_SEEN_VALUE, 100);
    EXPECT_EQ(side1(26, 16), FOG_SEEN_VALUE);  // corner (832, 512): 182 away
    EXPECT_EQ(side1(25, 16), 0);               // 214 away
    EXPECT_EQ(side1(31, 16), FOG_SEEN_VALUE);
    EXPECT_EQ(seen_cells(1), 0);
    EXPECT_EQ(fog_visibility_at(1014, 512), FOG_SEEN_VALUE);
    EXPECT_EQ(fog_second_layer_at(1014, 512), 0);

    fog_init_grids();
    fog_reveal_circle(1015, 512, FOG_SEEN_VALUE, 100);  // the corner is now 183 away
    EXPECT_EQ(side1(26, 16), 0);
    EXPECT_EQ(side1(27, 16), FOG_SEEN_VALUE);

    // Side 2 writes the second byte and leaves the first alone.
    fog_reveal_circle(300, 300, -FOG_SEEN_VALUE, 60);
    EXPECT_EQ(side2(9, 9), FOG_SEEN_VALUE);
    EXPECT_EQ(side1(9, 9), 0);
    EXPECT_EQ(fog_second_layer_at(300, 300), FOG_SEEN_VALUE);

    // Nothing for radius 1 or less, or for a point off the map.
    const i32 before = seen_cells(0) + seen_cells(1);
    fog_reveal_circle(600, 600, FOG_SEEN_VALUE, 1);
    fog_reveal_circle(600, 600, FOG_SEEN_VALUE, -50);
    fog_reveal_circle(-5, 600, FOG_SEEN_VALUE, 100);
    fog_reveal_circle(600, 960, FOG_SEEN_VALUE, 100);
    EXPECT_EQ(seen_cells(0) + seen_cells(1), before);
}

TEST_F(Fog, HugeRevealsStayInsideTheGrid) {
    // An enemy that sees everything reveals with a radius of 100000.
    fog_reveal_circle(5, 5, -FOG_SEEN_VALUE, 100000);
    EXPECT_EQ(seen_cells(1), fog_grid_columns * fog_grid_rows);
    fog_reveal_circle(1279, 959, FOG_SEEN_VALUE, 0x7FFFFFFF);
    EXPECT_EQ(seen_cells(0), fog_grid_columns * fog_grid_rows);
}

TEST_F(Fog, SeenCellsFogAgainAfterTheirDecays) {
    struct Case {
        const char* what;
        i32 power_produced, power_margin;
        i32 side1_visible_steps;  // steps after which side 1 still sees
    } cases[] = {
        // Decays come on the first step and then every 32nd: the 254th on step 8097.
        {"with power", 5, 1, 254 * 32 - 32},
        {"balance exactly -1", -2, 1, 254 * 32 - 32},
        // 254, 204, 154, 104, 54, 4, 0: the 6th decay, on step 161.
        {"power failed", -3, 1, 5 * 32},
    };
    for (const Case& c : cases) {
        fog_init_grids();
        fog_decay_counter = 0;
        side_power_produced[0] = c.power_produced;
        side_power_margin[0] = c.power_margin;
        fog_reveal_circle(500, 500, FOG_SEEN_VALUE, 50);
        fog_reveal_circle(500, 500, -FOG_SEEN_VALUE, 50);
        steps(c.side1_visible_steps);
        EXPECT_NE(fog_visibility_at(500, 500), 0) << c.what;
        steps(1);
        EXPECT_EQ(fog_visibility_at(500, 500), 0) << c.what;
        EXPECT_EQ(seen_cells(0), 0) << c.what;
        // Side 2 always loses one a period.
        EXPECT_EQ(fog_second_layer_at(500, 500), 254 - (c.side1_visible_steps / 32 + 1)) << c.what;
    }
    steps(254 * 32);
    EXPECT_EQ(seen_cells(1), 0);
}

TEST_F(Fog, NothingDecaysWhilePausedOrWithoutFog) {
    fog_reveal_circle(500, 500, FOG_SEEN_VALUE, 50);
    simulation_paused = 1;
    steps(100);
    EXPECT_EQ(fog_visibility_at(500, 500), FOG_SEEN_VALUE);
    EXPECT_EQ(fog_decay_counter, 0);
    simulation_paused = 0;
    steps(1);
    EXPECT_EQ(fog_visibility_at(500, 500), FOG_SEEN_VALUE - 1);
    fog_mode = FOG_MODE_OFF;
    steps(100);
    fog_mode = FOG_MODE_ON;
    EXPECT_EQ(fog_visibility_at(500, 500), FOG_SEEN_VALUE - 1);
}

TEST_F(Fog, OnlyTheLayeredModeAnswersLayeredQueriesFromTheGrid) {
    EXPECT_EQ(fog_visibility_at(500, 500), 0);
    EXPECT_EQ(fog_visibility_if_layered(500, 500), 1);
    fog_mode = FOG_MODE_LAYERED;
    EXPECT_EQ(fog_visibility_if_layered(500, 500), 0);
    fog_reveal_circle(500, 500, FOG_SEEN_VALUE, 50);
    EXPECT_EQ(fog_visibility_if_layered(500, 500), FOG_SEEN_VALUE);
}

TEST_F(Fog, EdgeMaskShowsWhichNeighboursAreSeen) {
    auto see = [](i32 cx, i32 cy) { fog_grid[(cy * fog_grid_columns + cx) * 2] = 10; };
    // Window of the point (320, 320): cells 9..11 both ways.
    EXPECT_EQ(fog_edge_mask(320, 320), 0);
    see(10, 10);
    EXPECT_EQ(fog_edge_mask(320, 320), 16);  // the centre alone
    see(10, 9);
    see(9, 10);
    EXPECT_EQ(fog_edge_mask(320, 320), 16 | 2 | 8);
    see(9, 9);  // a corner does not count
    EXPECT_EQ(fog_edge_mask(320, 320), 16 | 2 | 8);
    for (i32 cy = 9; cy <= 11; ++cy)
        for (i32 cx = 9; cx <= 11; ++cx) see(cx, cy);
    EXPECT_EQ(fog_edge_mask(320, 320), 186);  // seen all round

    // At the top-left corner the window is held inside the grid, starting at
    // cell 0: the corner cell is the window's first, not its centre.
    see(0, 0);
    EXPECT_EQ(fog_edge_mask(0, 0), 0);
    see(1, 0);
    EXPECT_EQ(fog_edge_mask(0, 0), 2);
    // Past the grid's last row nothing is left of the window.
    EXPECT_EQ(fog_edge_mask(320, fog_grid_rows * 32), 186);
    EXPECT_EQ(fog_edge_mask(320, fog_grid_rows * 32 + 5000), 186);
}

// The map view after a terrain draw of the whole 4 x 3 cell map at zoom 1.
class FogDrawing : public Fog {
protected:
    void SetUp() override {
        Fog::SetUp();
        start_library();
        map_set_size(4, 3);
        const TilePicture pic = flat_picture(GROUND);
        u16 indices[100];
        std::fill(std::begin(indices), std::end(indices), static_cast<u16>(map_add_tile(pic.data())));
        one_sector_map(4, 3, indices);
        fog_mode = FOG_MODE_LAYERED;
        fog_setting = 1;
        fog_init_grids();
        fog_reveal_circle(200, 200, FOG_SEEN_VALUE, 60);  // cells within 122 units
    }
    static constexpr u16 GROUND = img_pixel(12, 20, 8);
    static constexpr u16 EMPTY = img_pixel(31, 0, 31);
};

TEST_F(FogDrawing, LayeredFogBlacksOutUnseenCellsOfTheMapView) {
    TestFrame frame(320, 240, EMPTY);
    map_draw_terrain(0, 0, 0, 0, 320, 240);
    fog_draw(0, 0, 320, 240, 1.0f, FOG_DRAW_MAP_VIEW);
    EXPECT_EQ(frame.at(200, 200), GROUND);
    EXPECT_EQ(frame.at(300, 20), 1);
    EXPECT_EQ(frame.at(10, 230), 1);
    // Without art no edges are drawn: every pixel is ground or black.
    i32 other = 0;
    for (u16 p : frame.pixels) other += p != GROUND && p != 1;
    EXPECT_EQ(other, 0);

    // Scrolled by half a tile and zoomed out, the cells follow the terrain.
    frame.fill(EMPTY);
    map_draw_terrain_zoomed(16, 16, 0, 0, 320, 240, 0.5f);
    fog_draw(0, 0, 320, 240, 0.5f, FOG_DRAW_MAP_VIEW);
    EXPECT_EQ(frame.at((200 - 16) / 2, (200 - 16) / 2), GROUND);
    EXPECT_EQ(frame.at(250, 10), 1);

    // Only the layered mode blacks out; a zero setting draws nothing.
    for (auto [mode, setting] : {std::pair{FOG_MODE_ON, 1}, {FOG_MODE_LAYERED, 0}}) {
        fog_mode = mode;
        fog_setting = setting;
        frame.fill(GROUND);
        fog_draw(0, 0, 320, 240, 1.0f, FOG_DRAW_MAP_VIEW);
        EXPECT_EQ(frame.at(300, 20), GROUND) << mode << " " << setting;
    }
}

TEST_F(FogDrawing, EdgeArtDarkensTheBorderOfTheSeenGround) {
    TempFolder folder;
    r3d_build_rotation_tables();
    img_build_colour_tables();
    // Bright art darkens a lot; its key (the first pixel) not at all.
    std::vector<u16> art(16 * 16, img_pixel(31, 31, 31));
    art[0] = 0;
    folder.write("data/tgas/.keep", "");
    ASSERT_EQ(img_write_tga("data/tgas/fow1.tga", art.data(), 16, 16), 1);
    ASSERT_EQ(img_write_tga("data/tgas/fow2.tga", art.data(), 16, 16), 1);
    fog_init_grids();
    fog_reveal_circle(200, 200, FOG_SEEN_VALUE, 60);
    ASSERT_NE(fog_edge_rotated_a.pixels, nullptr);
    ASSERT_NE(fog_edge_rotated_b.pixels, nullptr);

    TestFrame frame(320, 240, EMPTY);
    map_draw_terrain(0, 0, 0, 0, 320, 240);
    fog_draw(0, 0, 320, 240, 1.0f, FOG_DRAW_MAP_VIEW);
    i32 darkened = 0;
    for (u16 p : frame.pixels) darkened += p != GROUND && p != 1 && p != EMPTY;
    EXPECT_GT(darkened, 0);
    // Deep inside the seen ground nothing is edged.
    EXPECT_EQ(frame.at(200, 200), GROUND);

    // The art turns every 20 steps, by the view zoom.
    const i32 a = fog_angle_a, b = fog_angle_b;
    fog_update_tick();
    EXPECT_EQ(fog_angle_a, (a - 2) & 4095);
    EXPECT_EQ(fog_angle_b, (b + 4) & 4095);
    for (i32 i = 0; i < 19; ++i) fog_update_tick();
    EXPECT_EQ(fog_angle_a, (a - 2) & 4095);
    fog_update_tick();
    EXPECT_EQ(fog_angle_a, (a - 4) & 4095);
    fog_free_grids();
    EXPECT_EQ(fog_edge_image_a.pixels, nullptr);
    EXPECT_EQ(fog_edge_rotated_b.pixels, nullptr);
    img_free_colour_tables();
}

TEST_F(FogDrawing, WithHardware3DEdgesAreTurningQuadsOfTheEdgeTexture) {
    r3d_build_rotation_tables();
    // The texture made from the two edge pictures, as the table keeps it.
    TextureRecord& record = texture_table[2];
    record = TextureRecord{};
    record.image_width = record.image_height = 64;
    record.page_width = record.page_height = 128;
    hardware_3d_on = 1;
    fog_edge_texture = 3;
    r3d_take_batch();
    TestFrame frame(320, 240, EMPTY);
    map_draw_terrain(0, 0, 0, 0, 320, 240);

    struct Case {
        const char* what;
        i32 angle_a, angle_b;
        bool some_turned, some_unturned;
    };
    const Case cases[] = {
        {"both angles 0", 0, 0, false, true},
        {"odd cells turned a quarter", 1024, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r3d_take_batch();
        fog_angle_a = c.angle_a;
        fog_angle_b = c.angle_b;
        fog_draw(0, 0, 320, 240, 1.0f, FOG_DRAW_MAP_VIEW);
        const i32 n = r3d_triangle_count;
        ASSERT_GT(n, 0);
        ASSERT_EQ(n % 2, 0);
        bool turned = false, unturned = false;
        for (i32 q = 0; q < n / 2; ++q) {
            const BatchVertex* v = &triangle_batch.vertices[q * 6];
            EXPECT_EQ(triangle_batch.mode[q * 2], BATCH_MODE_LATE);
            EXPECT_EQ(triangle_batch.texture_index[q * 2], 2);
            // Corner 0 is the quad's (left, bottom) offset, (-99, 99) from
            // the centre for the 198-pixel quad of 32-pixel cells; corner 2
            // of the first triangle is the opposite one.
            const f32 centre_x = (v[0].x + v[2].x) / 2, centre_y = (v[0].y + v[2].y) / 2;
            if (v[0].x != centre_x - 99 || v[0].y != centre_y + 99) {
                turned = true;
                continue;
            }
            unturned = true;
            // Edges lie on cell corners, or half a cell down for two shapes.
            EXPECT_EQ(static_cast<i32>(centre_x) % 32, 0) << centre_x;
            EXPECT_EQ(static_cast<i32>(centre_y) % 16, 0) << centre_y;
        }
        EXPECT_EQ(turned, c.some_turned);
        EXPECT_EQ(unturned, c.some_unturned);
        // Nothing of the edges is drawn into the frame itself.
        i32 other = 0;
        for (u16 p : frame.pixels) other += p != GROUND && p != 1;
        EXPECT_EQ(other, 0);
    }

    // Without an edge texture (and no pictures to make one from) no quad is made.
    fog_edge_texture = 0;
    r3d_take_batch();
    fog_draw(0, 0, 320, 240, 1.0f, FOG_DRAW_MAP_VIEW);
    EXPECT_EQ(r3d_triangle_count, 0);
    hardware_3d_on = 0;
    record = TextureRecord{};
}

TEST_F(FogDrawing, TheMiniMapDarkensUnseenGround) {
    // A 160 x 120 picture of the 1280 x 960 map: one pixel per 8 world units.
    TestFrame frame(170, 125, GROUND);
    fog_draw(4, 2, 160, 120, 0.125f, FOG_DRAW_MINIMAP);
    const u16 dark = img_pixel(0, 20 - 16, 0);  // 16 off each channel
    EXPECT_EQ(frame.at(4 + 25, 2 + 25), GROUND);  // world (200, 200)
    EXPECT_EQ(frame.at(4 + 130, 2 + 100), dark);
    EXPECT_EQ(frame.at(3, 50), GROUND);  // outside the picture
    EXPECT_EQ(frame.at(4 + 160, 50), GROUND);
    // The image module's shade table gives the same colour.
    img_build_colour_tables();
    frame.fill(GROUND);
    fog_draw(4, 2, 160, 120, 0.125f, FOG_DRAW_MINIMAP);
    EXPECT_EQ(frame.at(4 + 130, 2 + 100), dark);
    img_free_colour_tables();
}

}  // namespace

}  // namespace fog_test_cpp
