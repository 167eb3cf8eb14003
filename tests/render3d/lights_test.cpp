// Dynamic lights: slots, the fade and flicker animation, the glow grid and
// the glows the software path blends into the frame.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "map/res_reader.h"
#include "map/terrain_draw.h"
#include "media/draw_target.h"
#include "platform/display.h"
#include "platform/present_random.h"
#include "render3d/light_glow.h"
#include "render3d/lights.h"
#include "sim/mission_state.h"
#include "sim/random.h"
#include "ui/hud_clocks.h"

namespace lights_test_cpp {

namespace {

constexpr i32 W = 256, H = 192;

class LightsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_target_ = draw_target;
        std::memset(light_table, 0, sizeof light_table);
        frame_.assign(W * H, 0);
        draw_target = {frame_.data(), frame_.data(), W, H, 0, 0, W, H};
        dynamic_lights_on = 1;
        hardware_3d_on = 0;
        camera_zoom = 1.0f;
        night_mission = 0;
        terrain_view_origin = {};
        hud_offset_x = 0;
        hud_offset_y = 0;
        menu_area_width = W;
        menu_area_height = H + MENU_BAR_HEIGHT;
        filter_.assign(8 * 8, img_pixel(16, 16, 16));
        hud_light_filter_day = {filter_.data(), 8, 8, 0, 0, 0, 0};
        r3d_free_light_grid();
    }
    void TearDown() override {
        r3d_free_light_grid();
        std::memset(light_table, 0, sizeof light_table);
        hud_light_filter_day = {};
        draw_target = saved_target_;
        dynamic_lights_on = 1;
        shell_reset_mission_state();
    }

    static i32 word(i32 slot, i32 w) { return light_table[slot][w]; }
    // The current level after each of n updates (-1 once the slot is free).
    static std::vector<i32> levels(i32 slot, i32 n) {
        std::vector<i32> out;
        for (i32 i = 0; i < n; ++i) {
            r3d_update_lights(0);
            out.push_back(word(slot, LIGHT_WORD_KIND) == 0 ? -1 : word(slot, LIGHT_WORD_CUR_LEVEL));
        }
        return out;
    }

    std::vector<u16> frame_;
    std::vector<u16> filter_;
    DrawTarget saved_target_{};
};

}  // namespace

TEST_F(LightsTest, SlotsAreClaimedFirstFreeAndTheLastIsOverwritten) {
    std::vector<i32> got;
    for (i32 i = 0; i < 258; ++i) got.push_back(r3d_add_light(i, 0, LIGHT_STEADY, 1, 1, 1, 10, 0));
    for (i32 i = 0; i < 254; ++i) ASSERT_EQ(got[static_cast<size_t>(i)], i + 1);
    for (i32 i = 254; i < 258; ++i) EXPECT_EQ(got[static_cast<size_t>(i)], LIGHT_LAST_SLOT);
    EXPECT_EQ(word(255, LIGHT_WORD_X), 257);  // the last request holds it
    // A freed slot is the first handed out again.
    light_table[7][LIGHT_WORD_KIND] = 0;
    EXPECT_EQ(r3d_add_light(0, 0, LIGHT_STEADY, 1, 1, 1, 10, 0), 7);

    dynamic_lights_on = 0;
    light_table[9][LIGHT_WORD_KIND] = 0;
    EXPECT_EQ(r3d_add_light(0, 0, LIGHT_STEADY, 1, 1, 1, 10, 0), 0);
    EXPECT_EQ(word(9, LIGHT_WORD_KIND), 0);
}

TEST_F(LightsTest, ANewSlotTakesItsKindColourAndWhoDrawsIt) {
    struct Case {
        const char* what;
        i32 kind;
        i32 stored_kind, drawn, fade;
    };
    const Case cases[] = {
        {"an object's steady light", LIGHT_STEADY, LIGHT_STEADY, 1, 0},
        {"a standalone flicker", LIGHT_STANDALONE + LIGHT_FLICKER, LIGHT_FLICKER, 0, 0},
        {"a fade-out starts at its level", LIGHT_FADE_OUT, LIGHT_FADE_OUT, 1, 40},
        {"a standalone fade-in starts dark", LIGHT_STANDALONE + LIGHT_FADE_IN, LIGHT_FADE_IN, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(light_table, 0, sizeof light_table);
        light_table[1][LIGHT_WORD_FIXED] = 1;  // left over from an earlier light
        const i32 slot = r3d_add_light(300, 400, c.kind, 10, 5, 2, 40, -1);
        ASSERT_EQ(slot, 1);
        const LightSlot want = {c.stored_kind, 10, 5, 2, 40, 300, 400, -1, c.fade, c.drawn, 0, 0, 0, 0, 0};
        static_assert(sizeof(LightSlot) == 15 * sizeof(i32), "a light is fifteen words");
        const LightSlot& got = light_table[slot];
        for (i32 w = 0; w < LIGHT_SLOT_WORDS; ++w) EXPECT_EQ(got[w], want[w]) << "word " << w;
    }
}

TEST_F(LightsTest, FadesGrowAndShrinkAndEnd) {
    struct Case {
        const char* what;
        i32 kind, level;
        std::vector<i32> shown;  // current level per update, -1 once free
    };
    const Case cases[] = {
        {"a fade-in of 100 grows by 30, turns at its level, then shrinks by 10",
         LIGHT_STANDALONE + LIGHT_FADE_IN,
         100,
         {0, 30, 60, 90, 100, 130, 120, 110, 100, 90, 80, 70, 60, 50, 40, 30, 20, 10, -1, -1}},
        {"a fade-out of 50 ends on the sixth update", LIGHT_STANDALONE + LIGHT_FADE_OUT, 50, {50, 40, 30, 20, 10, -1}},
        {"a steady light stays", LIGHT_STANDALONE + LIGHT_STEADY, 12, {12, 12, 12}},
        {"a fade-out of level 0 ends at once", LIGHT_STANDALONE + LIGHT_FADE_OUT, 0, {-1}},
        {"a fade-in of level 0 turns and ends", LIGHT_STANDALONE + LIGHT_FADE_IN, 0, {0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(light_table, 0, sizeof light_table);
        const i32 slot = r3d_add_light(0, 0, c.kind, 20, 10, 0, c.level, 0);
        EXPECT_EQ(levels(slot, static_cast<i32>(c.shown.size())), c.shown);
    }
}

// An object's light that has faded stays claimed, marked finished, until the
// next update, so that the object can let go of it first.
TEST_F(LightsTest, AnObjectsFadedLightWaitsOneUpdateBeforeItIsFreed) {
    const i32 slot = r3d_add_light(0, 0, LIGHT_FADE_OUT, 20, 10, 0, 10, 0);
    r3d_update_lights(0);
    EXPECT_EQ(word(slot, LIGHT_WORD_CUR_LEVEL), 10);
    r3d_update_lights(0);
    EXPECT_EQ(word(slot, LIGHT_WORD_DRAWN), -1);
    EXPECT_EQ(word(slot, LIGHT_WORD_KIND), LIGHT_FADE_OUT);
    EXPECT_EQ(word(slot, LIGHT_WORD_CUR_LEVEL), 10);  // a finished light keeps its last look
    r3d_update_lights(0);
    EXPECT_EQ(word(slot, LIGHT_WORD_KIND), 0);
}

// Colours follow the level as c x F / L: at a level of 0 nothing divides,
// and a level below the colour does not round the divisor to 0.
TEST_F(LightsTest, FadingColoursScaleWithTheLevelWithoutDividingByZero) {
    struct Case {
        const char* what;
        i32 kind, level, colour;
        std::vector<std::pair<i32, i32>> shown;  // (current red, current level) per update
    };
    const Case cases[] = {
        {"fade-in, level below the colour", LIGHT_STANDALONE + LIGHT_FADE_IN, 4, 31, {{0, 0}, {31, 4}, {263, 34}}},
        {"fade-out, level below the colour", LIGHT_STANDALONE + LIGHT_FADE_OUT, 2, 31, {{31, 2}}},
        {"fade-in of level 0", LIGHT_STANDALONE + LIGHT_FADE_IN, 0, 31, {{0, 0}}},
        {"fade-in of 100, part of the way", LIGHT_STANDALONE + LIGHT_FADE_IN, 100, 20, {{0, 0}, {6, 30}, {12, 60}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(light_table, 0, sizeof light_table);
        const i32 slot = r3d_add_light(0, 0, c.kind, c.colour, 0, c.colour, c.level, 0);
        for (const auto& [red, level] : c.shown) {
            r3d_update_lights(0);
            EXPECT_EQ(word(slot, LIGHT_WORD_CUR_RED), red);
            EXPECT_EQ(word(slot, LIGHT_WORD_CUR_BLUE), red);
            EXPECT_EQ(word(slot, LIGHT_WORD_CUR_GREEN), 0);  // a colour of 0 stays 0
            EXPECT_EQ(word(slot, LIGHT_WORD_CUR_LEVEL), level);
        }
    }
}

// The flicker changes only what is drawn, draws from the presentation
// generator (never the simulation's) and repeats from the same seed.
TEST_F(LightsTest, FlickerIsDrawnFromThePresentationGeneratorAndKeepsTheBase) {
    const auto run = [](u32 seed) {
        std::memset(light_table, 0, sizeof light_table);
        plat_seed_present_random(seed);
        const i32 slot = r3d_add_light(0, 0, LIGHT_STANDALONE + LIGHT_FLICKER, 10, 4, 2, 20, 0);
        std::vector<i32> seen;
        for (i32 i = 0; i < 32; ++i) {
            r3d_update_lights(0);
            for (i32 w : {LIGHT_WORD_CUR_RED, LIGHT_WORD_CUR_GREEN, LIGHT_WORD_CUR_BLUE, LIGHT_WORD_CUR_LEVEL})
                seen.push_back(word(slot, w));
            EXPECT_EQ(word(slot, LIGHT_WORD_RED), 10);
            EXPECT_EQ(word(slot, LIGHT_WORD_GREEN), 4);
            EXPECT_EQ(word(slot, LIGHT_WORD_BLUE), 2);
            EXPECT_EQ(word(slot, LIGHT_WORD_LEVEL), 20);
        }
        return seen;
    };
    sim_seed_random(1234);
    const std::vector<i32> a = run(77);
    const i32 sim_next = sim_random();
    sim_seed_random(1234);
    EXPECT_EQ(sim_random(), sim_next);  // the simulation's generator was not drawn from
    EXPECT_EQ(run(77), a);
    EXPECT_NE(run(78), a);
    bool raised = false;
    for (size_t i = 0; i < a.size(); i += 4) {
        EXPECT_TRUE(a[i] == 10 || a[i] == 12);
        EXPECT_TRUE(a[i + 3] == 20 || a[i + 3] == 24);
        raised = raised || a[i + 3] == 24;
    }
    EXPECT_TRUE(raised);
}

TEST_F(LightsTest, SwitchedOffNothingAnimates) {
    const i32 slot = r3d_add_light(0, 0, LIGHT_STANDALONE + LIGHT_FADE_OUT, 20, 10, 0, 50, 0);
    dynamic_lights_on = 0;
    r3d_update_lights(1);
    r3d_update_lights(1);
    EXPECT_EQ(word(slot, LIGHT_WORD_FADE), 50);
    EXPECT_EQ(word(slot, LIGHT_WORD_CUR_LEVEL), 0);
    EXPECT_EQ(frame_, std::vector<u16>(W * H, 0));
}

TEST_F(LightsTest, TheGridTakesThreeGlowsACellAndHoldsPointsToItsEdges) {
    EXPECT_FALSE(r3d_light_grid_take(10, 10));  // no grid yet
    r3d_update_lights(0);
    ASSERT_EQ(r3d_light_grid_columns(), W / 64);
    ASSERT_EQ(r3d_light_grid_rows(), H / 64);
    for (i32 i = 0; i < 3; ++i) EXPECT_TRUE(r3d_light_grid_take(5 + i, 5));
    EXPECT_FALSE(r3d_light_grid_take(63, 63));
    // A point off the top-left corner counts against the corner cell.
    EXPECT_FALSE(r3d_light_grid_take(-90, -90));
    EXPECT_TRUE(r3d_light_grid_take(64, 0));
    for (i32 i = 0; i < 3; ++i) EXPECT_TRUE(r3d_light_grid_take(W + 50, H + 50));
    EXPECT_FALSE(r3d_light_grid_take(W - 1, H - 1));
    // Every update empties it; a new target size makes a new one.
    r3d_update_lights(0);
    EXPECT_TRUE(r3d_light_grid_take(5, 5));
    draw_target.width = 130;
    draw_target.height = 64;
    r3d_update_lights(0);
    EXPECT_EQ(r3d_light_grid_columns(), 2);
    EXPECT_EQ(r3d_light_grid_rows(), 1);
}

// Software glows: the light-filter picture added into the frame around the
// light's screen point, only on drawn frames, at most three to a cell.
TEST_F(LightsTest, SoftwareGlowsAreBlendedIntoTheFrame) {
    const auto lit = [&](i32 count, i32 draw, i32 x, i32 y) {
        std::memset(light_table, 0, sizeof light_table);
        std::fill(frame_.begin(), frame_.end(), 0);
        for (i32 i = 0; i < count; ++i) r3d_add_light(x, y, LIGHT_STANDALONE + LIGHT_STEADY, 10, 4, 2, 20, 0);
        r3d_update_lights(draw);
        return frame_;
    };
    const std::vector<u16> one = lit(1, 1, 100, 80);
    const std::vector<u16> blank(W * H, 0);
    ASSERT_NE(one, blank);
    EXPECT_NE(one[80 * W + 100], 0);
    EXPECT_EQ(one[10 * W + 10], 0);
    EXPECT_EQ(one[180 * W + 250], 0);
    EXPECT_EQ(lit(1, 0, 100, 80), blank);  // a frame that is not drawn
    EXPECT_EQ(lit(1, 1, 600, 80), blank);  // far off the screen
    const std::vector<u16> three = lit(3, 1, 100, 80);
    EXPECT_NE(three, one);
    EXPECT_EQ(lit(4, 1, 100, 80), three);  // the fourth in the cell is not drawn
    // The camera moves the glow with the world.
    terrain_view_origin.world_x = 50;
    const std::vector<u16> moved = lit(1, 1, 150, 80);
    EXPECT_EQ(moved, one);
}

// Glows of lights held by objects are drawn by the world drawing, which
// passes the object's scale; the update leaves them alone.
TEST_F(LightsTest, ObjectGlowsAreLeftToTheWorldDrawing) {
    const i32 slot = r3d_add_light(100, 80, LIGHT_STEADY, 10, 4, 2, 20, 0);
    r3d_update_lights(1);
    EXPECT_EQ(frame_, std::vector<u16>(W * H, 0));
    r3d_draw_light_glow(slot, 1.0f);
    std::vector<u16> small = frame_;
    EXPECT_NE(small, std::vector<u16>(W * H, 0));
    std::fill(frame_.begin(), frame_.end(), 0);
    r3d_draw_light_glow(slot, 3.0f);
    EXPECT_NE(frame_, small);
    // Slots outside the table are not drawn.
    std::fill(frame_.begin(), frame_.end(), 0);
    r3d_draw_light_glow(0, 1.0f);
    r3d_draw_light_glow(256, 1.0f);
    r3d_draw_light_glow(-4, 1.0f);
    EXPECT_EQ(frame_, std::vector<u16>(W * H, 0));
}

}  // namespace lights_test_cpp
