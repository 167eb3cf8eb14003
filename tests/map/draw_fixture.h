#pragma once
// A frame of our own as the draw target, and a clean terrain drawing state
// (cache on, water effect on, no fog, no editor views) around each test.
#include <vector>

#include "map/fog.h"
#include "map/res_reader.h"
#include "map/terrain_draw.h"
#include "map/terrain_query.h"
#include "media/draw_target.h"
#include "sim/mission_state.h"
#include "sim/sim_step.h"
#include "terrain_fixture.h"

struct TestFrame {
    i32 width, height;
    std::vector<u16> pixels;
    TestFrame(i32 w, i32 h, u16 fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) { target(); }
    // Points the draw target (and its whole clip rectangle) at this frame.
    void target() {
        draw_target.image_pixels = draw_target.text_pixels = pixels.data();
        draw_target.width = width;
        draw_target.height = height;
        img_set_clip_rect(0, 0, width, height);
    }
    u16 at(i32 x, i32 y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    void fill(u16 v) { std::fill(pixels.begin(), pixels.end(), v); }
};

inline void reset_draw_state() {
    map_free_terrain_cache();
    fog_mode = FOG_MODE_OFF;
    fog_free_grids();
    fog_decay_counter = fog_scroll_counter = 0;
    fog_angle_a = fog_angle_b = 0;
    fog_setting = 0;
    simulation_paused = 0;
    terrain_cache_enabled = 1;
    water_effect_enabled = 1;
    terrain_blit_mode = TERRAIN_BLIT_COPY;
    terrain_mask_rows = nullptr;
    mission_tileset = 1;
    editor_class_view = editor_height_view = 0;
    mission_editor_active = 0;
    side_power_produced[0] = side_power_margin[0] = 1;
    draw_target = {};
}

class DrawTest : public TerrainTest {
protected:
    void SetUp() override {
        TerrainTest::SetUp();
        reset_draw_state();
    }
    void TearDown() override {
        reset_draw_state();
        TerrainTest::TearDown();
    }
};

// A map of w x h cells whose every cell shows one sector of the given 100
// tile indices (a fresh library with the blank tile 0, sector 0 empty).
inline i32 one_sector_map(i32 w, i32 h, const u16* indices) {
    map_set_size(w, h);
    const i32 s = map_add_sector(indices);
    for (i32 i = 0; i < w * h; ++i) map_cell_grid[i] = s;
    return s;
}

inline void start_library() {
    map_reset_tiles(1);
    map_reset_sectors(1);
}
