// The demo mission with its tanks drawn as 3D models in software, as the
// mission view draws it: terrain, then the three object passes, at two
// zooms, against golden frames (within a tolerance). Each side's tanks carry
// their own colours and a patterned top; one of them flies, so its shadow
// lies on the ground below it. Shadows off takes away only the shadow.
// Then the south-west corner, where the demo's own models stand as the demo
// generator wrote them.
//
// The front's meshes are built here; after a deliberate change to the drawing, look
// at the frames (DUNMERE_FRAME_DUMP) and write them again
// (DUNMERE_REGENERATE_GOLDENS=1, see support/golden_frames.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "map/res_graphics.h"
#include "map/terrain_draw.h"
#include "media/draw_target.h"
#include "media/shade.h"
#include "platform/display.h"
#include "render3d/batch.h"
#include "render3d/depth_image.h"
#include "render3d/model_draw.h"
#include "render3d/view_switches.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/rotation.h"
#include "support/scenario.h"
#include "frame_checks.h"
#include "model_crowd.h"
#include "ui/world_draw.h"

namespace mission_models_test_cpp {

namespace {

constexpr i32 W = 480, H = 360;
constexpr i32 FLYING_ALTITUDE = 300;
constexpr Rgb OWN_HULL{96, 128, 64}, OTHER_HULL{184, 152, 96};

struct View {
    const char* name;
    f32 zoom;
};
constexpr View VIEWS[] = {{"models_front_zoom075", 0.75f}, {"models_front_zoom05", 0.5f}};
// The southern front: two armour troops facing each other.
constexpr f32 CENTRE_X = 3000, CENTRE_Y = 4650;

// A stripe pattern of the side's colours for the top of its tanks.
void give_pattern(i32 row, u16 a, u16 b) {
    ModelRecord& m = model_table[row];
    Image& im = m.textures[0].image;
    im = Image{block<u16>(128 * 32), 128, 32, 0, 0, 0, 0};
    for (i32 y = 0; y < 32; ++y)
        for (i32 x = 0; x < 128; ++x) im.pixels[y * 128 + x] = ((x + y) / 12) % 2 ? a : b;
    m.mesh.texture_pixels = im.pixels;
    m.mesh.texture_width = 128;
    m.mesh.texture_height = 32;
    const f32 uv[2][6] = {{0, 0, 1, 0, 1, 1}, {0, 0, 1, 1, 0, 1}};
    for (i32 f = 0; f < 2; ++f) {
        m.mesh.face_flags[f] = FACE_TEXTURED;
        for (i32 i = 0; i < 6; ++i) m.mesh.face_uvs[f * 6 + i] = uv[f][i];
    }
}

u64 frame_digest(const std::vector<u16>& frame) {
    u64 digest = 14695981039346656037ull;
    for (u16 p : frame) digest = ((digest ^ (p & 0xFF)) * 1099511628211ull ^ (p >> 8)) * 1099511628211ull;
    return digest;
}

// The demo mission loaded and drawn in software into a W x H frame, as the
// mission view draws it.
class MissionView : public ::testing::Test {
protected:
    Scenario scenario;
    std::vector<u16> frame = std::vector<u16>(static_cast<size_t>(W) * H, 0);
    i32 saved_display_height = 0;

    void SetUp() override {
        ASSERT_TRUE(scenario.load_demo_mission());
        saved_display_height = display_height;
        display_height = H;
        r3d_build_rotation_tables();
        img_build_shade_tables();
        Scenario::draw_where_placed();
        draw_target.image_pixels = draw_target.text_pixels = frame.data();
        draw_target.width = W;
        draw_target.height = H;
        img_set_clip_rect(0, 0, W, H);
        r3d_set_software_target(frame.data(), W, H);
        hardware_3d_on = 0;
        r3d_set_depth_buffering(1);
        r3d_set_shadows_enabled(1);
    }

    void TearDown() override {
        mdl_reset_all();
        r3d_set_depth_buffering(0);
        r3d_free_software_depth_buffer();
        r3d_set_software_target(nullptr, 0, 0);
        map_free_terrain_cache();
        display_height = saved_display_height;
        draw_target = {};
    }

    // Terrain, then the three object passes, round the world point (cx, cy).
    void draw_view(f32 cx, f32 cy, f32 zoom) {
        const i32 x = static_cast<i32>(cx - W / 2 / zoom), y = static_cast<i32>(cy - H / 2 / zoom);
        std::fill(frame.begin(), frame.end(), 0);
        r3d_begin_frame_depth();
        if (zoom == 1.0f)
            map_draw_terrain(x, y, 0, 0, W, H);
        else
            map_draw_terrain_zoomed(x, y, 0, 0, W, H, zoom);
        view_draw_object_layer_a(0, 0, W, H, x, y, zoom);
        view_draw_world_objects(0, 0, W, H, x, y, zoom);
        view_draw_object_layer_b(0, 0, W, H, x, y, zoom);
        for (u16& p : frame) p &= 0x7FFF;
    }
};

// The southern front's tanks drawn from meshes built here.
class DemoModels : public MissionView {
protected:
    // Each army's tank: the U.S. "Tank" and the I.L.A.'s own.
    i32 tanks[2] = {0, 0};
    i32 saved_directions[2] = {0, 0};
    i32 flyer = -1;

    void SetUp() override {
        MissionView::SetUp();
        if (HasFatalFailure()) return;
        tanks[0] = def_find_by_name("Tank");
        tanks[1] = def_find_by_name("ILA_Tank");
        ASSERT_GT(tanks[0], 0);
        ASSERT_GT(tanks[1], 0);
        const i32 own = make_box(14, 9, 8, OWN_HULL, {60, 84, 40});
        const i32 other = make_box(14, 9, 8, OTHER_HULL, {140, 112, 64});
        give_pattern(own, img_pixel(8, 12, 5), img_pixel(13, 15, 7));
        give_pattern(other, img_pixel(22, 18, 11), img_pixel(17, 12, 7));
        // A plane: a long thin fuselage crossed by the wings.
        const i32 plane = make_model({{-18, -2, 0}, {18, -2, 0}, {18, 2, 0}, {-18, 2, 0},
                                      {-3, -20, 0}, {3, -20, 0}, {3, 20, 0}, {-3, 20, 0}},
                                     {{0, 2, 1}, {0, 3, 2}, {4, 6, 5}, {4, 7, 6}}, {{220, 220, 230}});
        give_test_shadow(1);
        for (i32 m : {own, other, plane}) model_table[m].shadow_image = 1;
        for (i32 k = 0; k < 2; ++k) {
            DirectionFrames& dirs = def_graphics_table[tanks[k]].directions[0];
            saved_directions[k] = dirs.count;
            dirs.count = 0;  // a definition drawn from a model has no direction pictures
        }
        const auto is_tank = [&](i32 r) {
            const i32 d = object_table[r].def & 0x7FFF;
            return d == tanks[0] || d == tanks[1];
        };
        // The own tank closest to an enemy one flies.
        f32 best = 1e30f;
        i32 a = -1;
        for (i32 r = 0; r < object_count; ++r)
            for (i32 q = 0; q < object_count; ++q) {
                if (!is_tank(r) || !is_tank(q)) continue;
                if (placement_table[r].side != SIDE_OWN || placement_table[q].side != SIDE_OTHER) continue;
                const f32 dx = placement_table[r].x - placement_table[q].x, dy = placement_table[r].y - placement_table[q].y;
                if (dx * dx + dy * dy < best) {
                    best = dx * dx + dy * dy;
                    a = r;
                }
            }
        ASSERT_GE(a, 0) << "the demo has tanks on both sides";
        for (i32 r = 0; r < object_count; ++r) {
            if (!is_tank(r)) continue;
            placement_table[r].graphic = GFX_MODEL | static_cast<u32>(placement_table[r].side == SIDE_OTHER ? other : own);
        }
        flyer = a;
        placement_table[a].graphic = GFX_MODEL | static_cast<u32>(plane);
        object_table[a].drawn_altitude = FLYING_ALTITUDE;
    }

    void TearDown() override {
        for (i32 k = 0; k < 2; ++k)
            if (tanks[k] > 0) def_graphics_table[tanks[k]].directions[0].count = saved_directions[k];
        MissionView::TearDown();
    }

    void draw_view(const View& v) { MissionView::draw_view(CENTRE_X, CENTRE_Y, v.zoom); }
};

TEST_F(DemoModels, FramesMatchTheGoldenFrames) {
    for (const View& v : VIEWS) {
        draw_view(v);
        expect_golden(v.name, frame, W, H);
    }
}

// The same views to the last bit: drawing made faster must draw the same.
TEST_F(DemoModels, FramesAreExactlyTheSameAsBefore) {
    const u64 expected[] = {7874979652014132695ull, 4553342095401641255ull};
    for (size_t k = 0; k < std::size(VIEWS); ++k) {
        draw_view(VIEWS[k]);
        EXPECT_EQ(frame_digest(frame), expected[k]) << VIEWS[k].name;
    }
}

TEST_F(DemoModels, EachSideShowsItsOwnColoursAndTheFlyerIsLifted) {
    draw_view(VIEWS[0]);
    EXPECT_GT(count_near(frame, OWN_HULL), 40);
    EXPECT_GT(count_near(frame, OTHER_HULL), 40);
    // The flyer is drawn higher than the point it stands on; its screen
    // rectangle says so and holds the model's pixels.
    const ObjectRecord& o = object_table[flyer];
    EXPECT_LT(o.screen_y, H / 2 - 40);
    EXPECT_GT(o.screen_w, 20);
    EXPECT_GT(count_near(frame, {220, 220, 230}), 30);
}

TEST_F(DemoModels, ShadowsOffTakesAwayOnlyTheShadows) {
    for (const View& v : VIEWS) {
        r3d_set_shadows_enabled(1);
        draw_view(v);
        const std::vector<u16> with = frame;
        r3d_set_shadows_enabled(0);
        draw_view(v);
        i32 darker = 0;
        for (size_t i = 0; i < frame.size(); ++i) {
            if (frame[i] == with[i]) continue;
            // Where they differ, the shadow only darkened the ground.
            ASSERT_LE(img_red(with[i]), img_red(frame[i])) << v.name << " pixel " << i;
            ASSERT_LE(img_green(with[i]), img_green(frame[i])) << v.name << " pixel " << i;
            ASSERT_LE(img_blue(with[i]), img_blue(frame[i])) << v.name << " pixel " << i;
            ++darker;
        }
        EXPECT_GT(darker, 50) << v.name;
    }
}

// --- The demo's own models ------------------------------------------------------

// The south-west corner of the demo map, where the demo's models stand: each
// side's armoured car in its camouflage, the jet overhead with its shadow on
// the ground, the hangar in its bitmap and the windmill.
constexpr f32 CORNER_X = 880, CORNER_Y = 4670;
constexpr View CORNER_VIEWS[] = {{"demo_models_zoom1", 1.0f}, {"demo_models_zoom05", 0.5f}};

class DemoOwnModels : public MissionView {
protected:
    void draw_view(const View& v) { MissionView::draw_view(CORNER_X, CORNER_Y, v.zoom); }
    static i32 row_of(const char* def) {
        const i32 d = def_find_by_name(def);
        for (i32 r = 0; r < object_count; ++r)
            if (d > 0 && (object_table[r].def & 0x7FFF) == d) return r;
        return -1;
    }
    // The pixels of the frame inside an object's screen rectangle.
    std::vector<u16> pixels_of(i32 row) const {
        const ObjectRecord& o = object_table[row];
        std::vector<u16> out;
        for (i32 y = std::max(0, o.screen_y - o.screen_h / 2); y < std::min(H, o.screen_y + o.screen_h / 2); ++y)
            for (i32 x = std::max(0, o.screen_x - o.screen_w / 2); x < std::min(W, o.screen_x + o.screen_w / 2); ++x)
                out.push_back(frame[static_cast<size_t>(y) * W + x]);
        return out;
    }
};

TEST_F(DemoOwnModels, FramesMatchTheGoldenFrames) {
    for (const View& v : CORNER_VIEWS) {
        draw_view(v);
        expect_golden(v.name, frame, W, H);
    }
}

// The same views to the last bit (see DemoModels.FramesAreExactlyTheSameAsBefore).
TEST_F(DemoOwnModels, FramesAreExactlyTheSameAsBefore) {
    const u64 expected[] = {9990552022634732207ull, 1392087337423539160ull};
    for (size_t k = 0; k < std::size(CORNER_VIEWS); ++k) {
        draw_view(CORNER_VIEWS[k]);
        EXPECT_EQ(frame_digest(frame), expected[k]) << CORNER_VIEWS[k].name;
    }
}

// A graphic word comes from saved games and peers: one naming a model row
// past the table, or a free one, draws nothing where the car stood.
TEST_F(DemoOwnModels, AGraphicWordNamingNoModelDrawsNothing) {
    const i32 car = row_of("Armour_US");
    ASSERT_GE(car, 0);
    r3d_set_shadows_enabled(0);
    const View& v = CORNER_VIEWS[0];
    const i32 x = object_table[car].drawn_x;
    object_table[car].drawn_x = -10000;
    draw_view(v);
    const std::vector<u16> without = frame;
    object_table[car].drawn_x = x;
    const u32 word = placement_table[car].graphic;
    i32 free_row = 0;
    while (free_row < MODEL_TABLE_SIZE && model_table[free_row].in_use) ++free_row;
    ASSERT_LT(free_row, MODEL_TABLE_SIZE);
    for (u32 handle : {static_cast<u32>(MODEL_TABLE_SIZE), GFX_MODEL_HANDLE_MASK, static_cast<u32>(free_row)}) {
        placement_table[car].graphic = GFX_MODEL | handle;
        draw_view(v);
        EXPECT_TRUE(frame == without) << "model handle " << handle;
    }
    placement_table[car].graphic = word;
}

// The armoured cars load one model file under two patterns: the US car is
// painted more green than red, the I.L.A. car more red than green. A car's
// pixels are those that change when it is taken away (shadows off, so that
// only the model counts).
TEST_F(DemoOwnModels, EachSideWearsItsOwnCamouflage) {
    const i32 cars[2] = {row_of("Armour_US"), row_of("Armour_ILA")};
    ASSERT_GE(cars[0], 0);
    ASSERT_GE(cars[1], 0);
    r3d_set_shadows_enabled(0);
    for (const View& v : CORNER_VIEWS) {
        draw_view(v);
        const std::vector<u16> both = frame;
        for (i32 k = 0; k < 2; ++k) {
            ObjectRecord& car = object_table[cars[k]];
            const i32 x = car.drawn_x;
            car.drawn_x = -10000;
            draw_view(v);
            car.drawn_x = x;
            i32 green = 0, red = 0, changed = 0;
            for (size_t i = 0; i < frame.size(); ++i) {
                if (frame[i] == both[i]) continue;
                ++changed;
                green += img_green(both[i]) > img_red(both[i]);
                red += img_red(both[i]) > img_green(both[i]);
            }
            SCOPED_TRACE(std::string(v.name) + (k ? " I.L.A." : " US"));
            EXPECT_GT(changed, static_cast<i32>(300 * v.zoom * v.zoom));
            // Dark plates, grey seams and tracks count for neither.
            if (k == 0) {
                EXPECT_GT(green, red);
                EXPECT_GT(green, changed / 5);
            } else {
                EXPECT_GT(red, changed / 3);
                EXPECT_LT(green, changed / 20);
            }
        }
    }
}

// Shadows off takes away the jet's shadow, which lies on the ground below
// it, and the buildings' shadows; the models themselves, the cars and the
// ground elsewhere stay exactly as they were.
TEST_F(DemoOwnModels, ShadowsOffTakesAwayOnlyTheShadows) {
    const i32 jet = row_of("Jet");
    ASSERT_GE(jet, 0);
    for (const View& v : CORNER_VIEWS) {
        r3d_set_shadows_enabled(1);
        draw_view(v);
        const std::vector<u16> with = frame;
        const ObjectRecord lifted = object_table[jet];
        r3d_set_shadows_enabled(0);
        draw_view(v);
        // The jet's ground point: where the shadow falls, below the lifted model.
        const i32 gx = static_cast<i32>(W / 2 + (object_table[jet].drawn_x - CORNER_X) * v.zoom);
        const i32 gy = static_cast<i32>(H / 2 + (object_table[jet].drawn_y - CORNER_Y) * v.zoom);
        EXPECT_LT(lifted.screen_y + lifted.screen_h / 2, gy) << v.name << ": the jet is drawn above its shadow";
        i32 darker = 0, under_jet = 0;
        for (i32 y = 0; y < H; ++y)
            for (i32 x = 0; x < W; ++x) {
                const size_t i = static_cast<size_t>(y) * W + x;
                if (frame[i] == with[i]) continue;
                ASSERT_LE(img_red(with[i]), img_red(frame[i])) << v.name << " at " << x << ", " << y;
                ASSERT_LE(img_green(with[i]), img_green(frame[i])) << v.name << " at " << x << ", " << y;
                ASSERT_LE(img_blue(with[i]), img_blue(frame[i])) << v.name << " at " << x << ", " << y;
                ++darker;
                const f32 reach = 30 * 1.35f * v.zoom;
                under_jet += std::abs(x - gx) <= reach && std::abs(y - gy) <= reach;
            }
        EXPECT_GT(under_jet, static_cast<i32>(40 * v.zoom * v.zoom)) << v.name;
        EXPECT_GT(darker, under_jet) << v.name << ": the buildings cast shadows too";
    }
}

// A crowd of the demo's models, strewn by a seeded generator over the corner
// (both sides' cars in their camouflage, jets in the air with their shadows,
// hangars and windmills), at three zooms, with the depth buffer and with the
// painter's order, each face lit as its model says: to the last bit, and
// again with the poses kept from the first time. Drawing made faster must
// draw exactly these frames.
TEST_F(DemoOwnModels, ACrowdOfModelsDrawsExactlyAsBefore) {
    // Over twice the widest view, so that the smaller zooms see more of them.
    ASSERT_TRUE(strew_model_crowd(120, static_cast<i32>(CORNER_X) - W, static_cast<i32>(CORNER_Y) - H, 2 * W, 2 * H, 23))
        << "the demo has its cars, jet, hangar and windmill, and room for 120 more objects";
    struct Case {
        f32 zoom;
        i32 depth_buffer;
        u64 digest;
    };
    const Case cases[] = {
        {1.0f, 1, 13101075441472363728ull}, {0.75f, 1, 1196809837314304596ull}, {0.5f, 1, 5054913416772382234ull},
        {1.0f, 0, 16217166830157165179ull}, {0.75f, 0, 3830884034506689140ull}, {0.5f, 0, 9386803976583629926ull},
    };
    // The second time round the copies find the poses the first one turned.
    for (const char* round : {"", ", drawn again"})
        for (const Case& c : cases) {
            r3d_set_depth_buffering(c.depth_buffer);
            MissionView::draw_view(CORNER_X, CORNER_Y, c.zoom);
            EXPECT_EQ(frame_digest(frame), c.digest)
                << "zoom " << c.zoom << (c.depth_buffer ? ", depth buffer" : ", painter's order") << round;
        }
}


// --- Both armies'' landing craft and power plants ---------------------------------

// Each side's landing craft and power plant set down in the corner, drawn
// from the demo's files: one model a kind, worn in each side's camouflage,
// so the U.S. one shows more green and the I.L.A. one more sand.
TEST_F(DemoOwnModels, EachSidesLandingCraftAndPowerPlantWearItsCamouflage) {
    struct Pair {
        const char* us;
        const char* ila;
        f32 dy;
    } pairs[] = {{"US_Landing_Craft", "ILA_Landing_Craft", -110}, {"US_Power_Plant", "ILA_Power_Plant", 110}};
    std::vector<std::pair<i32, bool>> placed;  // row, true for the U.S. one
    for (const Pair& p : pairs)
        for (const bool us : {true, false}) {
            const i32 def = def_find_by_name(us ? p.us : p.ila);
            ASSERT_GT(def, 0) << (us ? p.us : p.ila);
            const i32 row = scenario.spawn(def, CORNER_X + (us ? -90.0f : 90.0f), CORNER_Y + p.dy, 0, us ? 1 : 2);
            ASSERT_GT(row, 0);
            placed.push_back({row, us});
        }
    Scenario::draw_where_placed();
    r3d_set_shadows_enabled(0);
    const View v = CORNER_VIEWS[0];
    draw_view(v);
    golden_dump_frame("roster_models_zoom1", frame);
    const std::vector<u16> all = frame;
    for (const auto& [row, us] : placed) {
        SCOPED_TRACE(std::string(resource_def_table[object_table[row].def & 0x7FFF].name));
        ObjectRecord& o = object_table[row];
        const i32 x = o.drawn_x;
        o.drawn_x = -10000;
        draw_view(v);
        o.drawn_x = x;
        i32 green = 0, sand = 0, changed = 0;
        for (size_t i = 0; i < frame.size(); ++i) {
            if (frame[i] == all[i]) continue;
            ++changed;
            green += img_green(all[i]) > img_red(all[i]);
            sand += img_red(all[i]) > img_green(all[i]);
        }
        EXPECT_GT(changed, 300) << "drawn";
        if (us)
            EXPECT_GT(green, sand);
        else
            EXPECT_GT(sand, green);
    }
}

}  // namespace

}  // namespace mission_models_test_cpp
