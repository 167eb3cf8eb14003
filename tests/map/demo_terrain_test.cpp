// The demo map drawn as the mission view draws it: two frames compared with
// golden frames (within a tolerance), and every zoom drawn into the real
// display, presented and read back from the window.
//
// The golden frames are small compressed files beside this test; after a
// deliberate change to the drawing, look at the frames (see
// fixtures/make_terrain_goldens.sh) and write them again with it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "draw_fixture.h"
#include "host/display.h"
#include "media/blit.h"
#include "media/cursor.h"
#include "platform/compress.h"
#include "platform/display.h"
#include "platform/startup.h"
#include "project_fixture.h"
#include "support/golden_frames.h"

namespace demo_terrain_test_cpp {

namespace {

constexpr u16 NEVER_DRAWN = 0x7C1F;  // magenta: no demo tile holds it

struct Golden {
    const char* name;
    i32 width, height;
    i32 x, y;    // world corner of the view
    f32 zoom;
    i32 water;   // water effect
    u16 under;   // what the frame held before
};

// The bridge where the road crosses the river; and the cliff, the beach and
// the ocean, zoomed out, with the water see-through over a dark frame. Frames
// of a quarter of the smallest mission view keep the files small.
constexpr Golden GOLDENS[] = {
    {"terrain_bridge_zoom1", 320, 240, 1800, 2450, 1.0f, 0, 0},
    {"terrain_coast_zoom075", 320, 240, 4100, 780, 0.75f, 1, 0x0842},
};

class DemoTerrain : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        reset_draw_state();
        ASSERT_TRUE(copy_demo_data(folder.root()));
        map_load_project("data\\maps\\demo.prj");
        ASSERT_EQ(map_width_cells, 16);
        mission_tileset = 1;
    }
    void TearDown() override {
        reset_draw_state();
        ProjectTest::TearDown();
    }
};

void draw_view(i32 x, i32 y, i32 w, i32 h, f32 zoom) {
    if (zoom == 1.0f)
        map_draw_terrain(x, y, 0, 0, w, h);
    else
        map_draw_terrain_zoomed(x, y, 0, 0, w, h, zoom);
}

TEST_F(DemoTerrain, FramesMatchTheGoldenFrames) {
    for (const Golden& g : GOLDENS) {
        TestFrame frame(g.width, g.height, g.under);
        water_effect_enabled = g.water;
        draw_view(g.x, g.y, g.width, g.height, g.zoom);
        std::vector<u16> drawn = frame.pixels;
        for (u16& p : drawn) p &= 0x7FFF;
        golden_dump_frame(g.name, drawn);
        const std::string path = golden_path(DUNMERE_FIXTURES, g.name);
        if (golden_regenerating()) {
            ASSERT_TRUE(golden_write(path, g.width, g.height, drawn));
        }
        const std::vector<u16> golden = golden_read(path, g.width, g.height);
        ASSERT_EQ(golden.size(), drawn.size()) << g.name << ": no golden frame";
        // Within a step per channel everywhere but a handful of pixels.
        EXPECT_LE(golden_differing_pixels(drawn, golden), g.width * g.height / 1000) << g.name;
    }
}

// The tile pixel at a world point of the demo map, read from the store.
u16 world_pixel(i32 x, i32 y) {
    const i32 cell = map_cell_grid[(y / MAP_CELL_SIZE) * map_width_cells + x / MAP_CELL_SIZE];
    const u16* tiles = map_sector_table[cell].tiles;
    const TerrainTile& t = terrain_tile_table[tiles[((y / 32) % 10) * 10 + (x / 32) % 10]];
    return t.pixels[(y % 32) * 32 + x % 32] & 0x7FFF;
}

// Share of sampled screen pixels showing the ground that lies under them:
// the tile pixel at the matching world point, or one within a screen pixel
// of it (tiles start at truncated positions).
f64 matching_share(const std::vector<u16>& screen, i32 w, i32 h, i32 x, i32 y, f32 zoom) {
    const i32 slack = static_cast<i32>(std::ceil(1.0f / zoom)) + 1;
    const i32 extent = map_width_cells * MAP_CELL_SIZE;
    i32 samples = 0, matches = 0;
    for (i32 py = 3; py < h; py += 7)
        for (i32 px = 3; px < w; px += 7) {
            const i32 wx = x + static_cast<i32>(px / zoom), wy = y + static_cast<i32>(py / zoom);
            const u16 p = screen[static_cast<size_t>(py) * w + px];
            ++samples;
            bool found = false;
            for (i32 dy = -slack; dy <= slack && !found; ++dy)
                for (i32 dx = -slack; dx <= slack && !found; ++dx) {
                    const i32 sx = wx + dx, sy = wy + dy;
                    found = sx >= 0 && sy >= 0 && sx < extent && sy < extent && world_pixel(sx, sy) == p;
                }
            matches += found;
        }
    return static_cast<f64>(matches) / samples;
}

TEST_F(DemoTerrain, DrawsIntoTheWindowAtEveryZoom) {
    FakeClock clock;
    ExitGuard exits;
    MainWindow window;
    ASSERT_TRUE(window.ok());
    hardware_3d_on = 0;
    display_force_reset = 0;
    timing_overlay_on = 0;
    plat_enable_software_cursor(0);  // the window shows the frame alone
    water_effect_enabled = 0;  // opaque water, so every pixel is ground

    struct Mode {
        i32 width, height;
        std::vector<i32> zooms;  // in 32nds
    };
    // The view's zooms run in 32nds, down to 14/32 at the slider's end; the
    // offset table takes tiles up to zoom 2.
    std::vector<i32> every_zoom;
    for (i32 k = 14; k <= 64; ++k) every_zoom.push_back(k);
    const Mode modes[] = {{640, 480, every_zoom},
                          {800, 600, {14, 24, 32, 48}},
                          {1024, 768, {14, 32, 45}},
                          {1280, 960, {14, 31, 32, 64}}};
    // Views turn between the bridge, the cliff and coast, and the slope.
    const i32 centres[][2] = {{1950, 2590}, {4100, 1000}, {1000, 3800}, {2560, 2560}};
    i32 view = 0;
    for (const Mode& m : modes) {
        ASSERT_EQ(plat_open_windowed_display(m.width, m.height, 16), 1);
        std::vector<u16> screen(static_cast<size_t>(m.width) * m.height);
        for (i32 k : m.zooms) {
            const f32 zoom = static_cast<f32>(k) / 32.0f;
            // Held inside the map, so the view is ground from edge to edge.
            const i32 seen_w = static_cast<i32>(m.width / zoom) + 1, seen_h = static_cast<i32>(m.height / zoom) + 1;
            const i32* c = centres[view++ % 4];
            const i32 x = std::clamp(c[0] - seen_w / 2, 0, 5120 - seen_w);
            const i32 y = std::clamp(c[1] - seen_h / 2, 0, 5120 - seen_h);
            img_fill_rect(0, 0, m.width, m.height, NEVER_DRAWN);
            draw_view(x, y, m.width, m.height, zoom);
            plat_present_frame();
            ASSERT_TRUE(host_display_read_back(screen.data(), m.width, m.height));
            i32 gaps = 0, unlike_frame = 0;
            for (size_t i = 0; i < screen.size(); ++i) {
                gaps += screen[i] == NEVER_DRAWN;
                unlike_frame += screen[i] != (display_frame_buffer[i] & 0x7FFF);
            }
            EXPECT_EQ(gaps, 0) << m.width << " zoom " << k << "/32";
            EXPECT_EQ(unlike_frame, 0) << m.width << " zoom " << k << "/32";
            EXPECT_GE(matching_share(screen, m.width, m.height, x, y, zoom), 0.99) << m.width << " zoom " << k << "/32";
            if (m.width == 640 && (k == 14 || k == 24 || k == 32 || k == 45 || k == 64))
                golden_dump_frame("window_640_zoom" + std::to_string(k), screen);
        }
        plat_close_display();
    }
}

}  // namespace

}  // namespace demo_terrain_test_cpp
