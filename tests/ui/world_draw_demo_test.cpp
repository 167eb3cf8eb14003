// The demo mission drawn as the mission view draws it: terrain, then the
// three object passes, at two zooms, compared with golden frames within a
// tolerance. The tanks are given a ground shadow here (the demo art has
// none) so that shadows are in the picture too.
//
// The golden frames are small compressed files beside this test; after a
// deliberate change to the drawing, look at the frames (see
// fixtures/make_world_goldens.sh) and write them again with it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "map/terrain_draw.h"
#include "media/draw_target.h"
#include "media/image.h"
#include "platform/compress.h"
#include "platform/display.h"
#include "support/golden_frames.h"
#include "support/scenario.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "ui/world_draw.h"

namespace world_draw_demo_test_cpp {

namespace {

struct Golden {
    const char* name;
    i32 x, y;  // world corner of the view
    f32 zoom;
};

constexpr i32 W = 480;
constexpr i32 H = 360;
// The US bank by the bridge: both tanks, a building and the radar; and the
// whole US bank zoomed out.
constexpr Golden GOLDENS[] = {
    {"world_us_bank_zoom1", 860, 2180, 1.0f},
    {"world_us_bank_zoom05", 360, 1900, 0.5f},
};

class DemoWorld : public ::testing::Test {
protected:
    Scenario scenario;
    std::vector<u16> frame = std::vector<u16>(static_cast<size_t>(W) * H, 0);
    std::vector<u16> shadow = std::vector<u16>(48 * 20, img_pixel(31, 31, 31));
    i32 tank = 0;
    i32 saved_display_height = 0;

    void SetUp() override {
        ASSERT_TRUE(scenario.load_demo_mission());
        saved_display_height = display_height;
        display_height = H;
        tank = def_find_by_name("Tank");
        ASSERT_GT(tank, 0);
        // A flat oval under the hull, offset down and right like late light.
        for (i32 y = 0; y < 20; ++y)
            for (i32 x = 0; x < 48; ++x) {
                const f32 dx = (static_cast<f32>(x) - 23.5f) / 24.0f, dy = (static_cast<f32>(y) - 9.5f) / 10.0f;
                if (dx * dx + dy * dy > 1.0f) shadow[static_cast<size_t>(y) * 48 + x] = 0;
            }
        resource_def_table[tank].shadow_image = Image{shadow.data(), 48, 20, 0, 0, 0, 0};
        Scenario::draw_where_placed();
        draw_target.image_pixels = draw_target.text_pixels = frame.data();
        draw_target.width = W;
        draw_target.height = H;
        img_set_clip_rect(0, 0, W, H);
    }

    void TearDown() override {
        resource_def_table[tank].shadow_image = Image{};
        map_free_terrain_cache();
        display_height = saved_display_height;
        draw_target = {};
    }

    void draw_view(const Golden& g) {
        std::fill(frame.begin(), frame.end(), 0);
        if (g.zoom == 1.0f)
            map_draw_terrain(g.x, g.y, 0, 0, W, H);
        else
            map_draw_terrain_zoomed(g.x, g.y, 0, 0, W, H, g.zoom);
        view_draw_object_layer_a(0, 0, W, H, g.x, g.y, g.zoom);
        view_draw_world_objects(0, 0, W, H, g.x, g.y, g.zoom);
        view_draw_object_layer_b(0, 0, W, H, g.x, g.y, g.zoom);
    }
};

TEST_F(DemoWorld, FramesMatchTheGoldenFrames) {
    for (const Golden& g : GOLDENS) {
        draw_view(g);
        std::vector<u16> drawn = frame;
        for (u16& p : drawn) p &= 0x7FFF;
        golden_dump_frame(g.name, drawn);
        const std::string path = golden_path(DUNMERE_FIXTURES, g.name);
        if (golden_regenerating()) {
            ASSERT_TRUE(golden_write(path, W, H, drawn));
        }
        const std::vector<u16> golden = golden_read(path, W, H);
        ASSERT_EQ(golden.size(), drawn.size()) << g.name << ": no golden frame";
        // Within a step per channel everywhere but a handful of pixels.
        EXPECT_LE(golden_differing_pixels(drawn, golden), W * H / 1000) << g.name;
    }
}

// The same views to the last bit: drawing made faster must draw the same.
TEST_F(DemoWorld, FramesAreExactlyTheSameAsBefore) {
    const u64 expected[] = {5804261954390580881ull, 15001500913066407758ull};
    for (size_t k = 0; k < std::size(GOLDENS); ++k) {
        draw_view(GOLDENS[k]);
        u64 digest = 14695981039346656037ull;
        for (u16 p : frame) digest = ((digest ^ (p & 0xFF)) * 1099511628211ull ^ (p >> 8)) * 1099511628211ull;
        EXPECT_EQ(digest, expected[k]) << GOLDENS[k].name;
    }
}

// Every unit and static object of the view is drawn where its screen
// rectangle says, and the rectangle holds picture pixels.
TEST_F(DemoWorld, DrawnRowsStandWhereTheirRectanglesSay) {
    const Golden& g = GOLDENS[1];
    draw_view(g);
    std::vector<u16> terrain_only = frame;
    std::fill(terrain_only.begin(), terrain_only.end(), 0);
    map_draw_terrain_zoomed(g.x, g.y, 0, 0, W, H, g.zoom);
    std::swap(frame, terrain_only);  // frame: the terrain; terrain_only: the full picture
    i32 drawn_rows = 0;
    for (i32 row = 0; row < object_count; ++row) {
        const ObjectRecord& o = object_table[row];
        if (o.screen_x == SCREEN_OFF || o.screen_w <= 1 || placement_table[row].graphic == GFX_FREE) continue;
        const i32 x0 = std::max(0, o.screen_x - o.screen_w / 2), y0 = std::max(0, o.screen_y - o.screen_h / 2);
        const i32 x1 = std::min(W, o.screen_x - o.screen_w / 2 + o.screen_w);
        const i32 y1 = std::min(H, o.screen_y - o.screen_h / 2 + o.screen_h);
        if (x0 >= x1 || y0 >= y1) continue;  // drawn in the margin below or beside the view
        i32 changed = 0;
        for (i32 y = y0; y < y1; ++y)
            for (i32 x = x0; x < x1; ++x) changed += frame[static_cast<size_t>(y) * W + x] != terrain_only[static_cast<size_t>(y) * W + x];
        EXPECT_GT(changed, 0) << "row " << row << " at " << o.screen_x << "," << o.screen_y;
        ++drawn_rows;
    }
    // Units of the US bank and the static art among them.
    EXPECT_GE(drawn_rows, 8);
}

}  // namespace

}  // namespace world_draw_demo_test_cpp
