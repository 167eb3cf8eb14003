// Drawing one model: the transform cache, culling, the depth buckets, the
// altitude rule with the shadow quad, lighting and frame interpolation.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "media/shade.h"
#include "platform/display.h"
#include "platform/draw_target.h"
#include "platform/memory.h"
#include "render3d/batch.h"
#include "render3d/depth_image.h"
#include "render3d/model_draw.h"
#include "render3d/shadow_params.h"
#include "render3d/view_switches.h"
#include "sim/rotation.h"
#include "test_models.h"

namespace model_draw_test_cpp {

namespace {

// Every frame starts filled with this colour, so a pixel that differs from it has been drawn on.
// Its red of 10 and green of 18 also keep it out of the counts of nearly pure red or green pixels
// in the culling test.
constexpr u16 GROUND = img_pixel(10, 18, 8);

// A flat square of half-size r on the model's ground plane, as two faces.
i32 make_square(f32 r, Rgb colour, f32 z = 0.0f) {
    // Both faces share the diagonal from corner 0 to corner 2 and are wound the same way, so
    // culling treats them alike. The first covers the half with corner 1, the second the half with
    // corner 3.
    return make_model({{-r, -r, z}, {r, -r, z}, {r, r, z}, {-r, r, z}}, {{0, 2, 1}, {0, 3, 2}}, {colour});
}

// Fixture that gives each test a small software frame and puts the renderer's global switches into
// a known state. Several tests call SetUp again inside a loop, so it has to undo whatever the last
// round left in those globals. That also empties the model table, so rows and pointers taken from
// an earlier round must not be used after it.
class ModelDraw : public ::testing::Test {
protected:
    void SetUp() override { open_frame(160, 120); }
    // Sets up a frame of w by h pixels. Tests that need more room than the default 160 by 120 call
    // it again from their body.
    void open_frame(i32 w, i32 h) {
        mdl_reset_all();
        r3d_build_rotation_tables();
        img_build_shade_tables();
        width = w;
        height = h;
        // The frame is sized before its address is handed to the two targets below, because
        // resizing a vector can move its storage. Later refills with the same size keep the
        // address, so the targets stay valid.
        frame.assign(static_cast<size_t>(w) * h, GROUND);
        draw_target = DrawTarget{frame.data(), frame.data(), w, h, 0, 0, w, h};
        r3d_set_software_target(frame.data(), w, h);
        hardware_3d_on = 0;
        r3d_set_depth_buffering(0);
        r3d_free_software_depth_buffer();
        r3d_set_depth_bias(SOFTWARE_DEPTH_START);
        r3d_set_depth_step(SOFTWARE_DEPTH_STEP);
        backface_culling_on = 0;
        force_retransform = 0;
        object_draw_scale = 1.0f;
        object_shadow_allowed = 0;
        model_fade_level = 0;
        r3d_set_shadows_enabled(1);
        shadow_textures_loaded = 1;  // no shadow files here: the tests hand in their own
    }
    // The targets are globals that point into this fixture's frame, so they are cleared before the
    // frame is destroyed.
    void TearDown() override {
        mdl_reset_all();
        r3d_set_depth_buffering(0);
        r3d_free_software_depth_buffer();
        draw_target = DrawTarget{};
        r3d_set_software_target(nullptr, 0, 0);
    }
    // Reads one pixel of the frame. There is no bounds check: x and y must lie inside the current
    // width and height.
    u16 at(i32 x, i32 y) const { return frame[static_cast<size_t>(y) * width + x]; }
    void give_shadow(i32 row) {
        give_test_shadow(0);
        model_table[row].shadow_image = 0;
    }

    i32 width = 0, height = 0;
    std::vector<u16> frame;
};

}  // namespace

// Draws a base pose, spoils one cached vertex, then draws again with a single thing changed. If
// the spoilt value is still there the cache was used; if it is gone the vertices were transformed
// again.
TEST_F(ModelDraw, AModelSeenAgainUnchangedIsNotTransformedAgain) {
    struct Draw {
        const char* what;
        i32 x, roll, heading, pitch;
        f32 zoom;
        i32 altitude, ground;
        // The first flag sets the global force_retransform, the second the model's own
        // transform_dirty; either must be enough to defeat the cache.
        bool force, dirty;
        bool transformed;
        bool resized = false;  // the software target changes size in between
    };
    // The pose of the first draw in each round, and also the first case.
    const Draw base{"same again", 80, 0, 0, 0, 1.0f, 0, 0, false, false, false};
    // Each further case differs from the base in one respect, so a failure names the input that
    // the cache handles wrongly. Moving on screen keeps the cached vertices, and heading 4096
    // counts as heading 0 because a full turn has 4096 steps.
    const Draw cases[] = {
        base,
        {"moved on screen", 90, 0, 0, 0, 1.0f, 0, 0, false, false, false},
        {"rolled", 80, 30, 0, 0, 1.0f, 0, 0, false, false, true},
        {"turned", 80, 0, 300, 0, 1.0f, 0, 0, false, false, true},
        {"pitched", 80, 0, 0, 40, 1.0f, 0, 0, false, false, true},
        {"zoomed", 80, 0, 0, 0, 2.0f, 0, 0, false, false, true},
        {"higher", 80, 0, 0, 0, 1.0f, 20, 0, false, false, true},
        {"on higher ground", 80, 0, 0, 0, 1.0f, 0, 600, false, false, true},
        {"forced", 80, 0, 0, 0, 1.0f, 0, 0, true, false, true},
        {"marked dirty", 80, 0, 0, 0, 1.0f, 0, 0, false, true, true},
        {"a full turn is no turn", 80, 0, 4096, 0, 1.0f, 0, 0, false, false, false},
        {"a target of another size", 80, 0, 0, 0, 1.0f, 0, 0, false, false, true, true},
    };
    for (const Draw& c : cases) {
        SetUp();
        const i32 row = make_square(10, {200, 40, 40});
        r3d_draw_model(row, base.x, 60, base.roll, base.heading, base.pitch, base.zoom, base.altitude, base.ground);
        Mesh& mesh = model_table[row].mesh;
        ASSERT_NE(mesh.transformed, nullptr);
        // No transform of this small square gives this value, so it serves as the mark that tells
        // a kept vertex from a fresh one.
        mesh.transformed[0] = 12345.0f;
        force_retransform = c.force;
        model_table[row].transform_dirty = c.dirty;
        // Holds 200 by 100 pixels for the resized case and must live until the second draw is
        // done.
        std::vector<u16> other(200 * 100);
        if (c.resized) r3d_set_software_target(other.data(), 200, 100);
        r3d_draw_model(row, c.x, 60, c.roll, c.heading, c.pitch, c.zoom, c.altitude, c.ground);
        EXPECT_EQ(mesh.transformed[0] != 12345.0f, c.transformed) << c.what;
        // Holds for each case: a draw leaves the dirty mark cleared, whether or not it had to
        // transform.
        EXPECT_EQ(model_table[row].transform_dirty, 0) << c.what;
    }
}

// Copies of one model standing at different headings share its mesh: a pose
// drawn before is put back exactly as turning it again would give it (the
// turned vertices, the lit face normals, the shadow outline, the pixels),
// with either depth rule, and never once the vertices have moved.
TEST_F(ModelDraw, PosesDrawnBeforeComeBackExactlyAndNotOnceTheMeshMoves) {
    // Each round covers one depth rule, first painter's order with its buckets, then the depth
    // buffer.
    for (const i32 depth_buffer : {0, 1}) {
        SetUp();
        r3d_set_depth_buffering(depth_buffer);
        const i32 row = make_box(14, 9, 8, {96, 128, 64}, {60, 84, 40});
        ModelRecord& m = model_table[row];
        m.light_mode = MODEL_LIGHT_FACE;
        give_shadow(row);
        object_shadow_allowed = 1;
        Mesh& mesh = m.mesh;
        // Copies all that a transform writes for this model into one flat list. The lists are
        // compared for exact equality, as a pose put back should be the same bits and not merely
        // close.
        const auto pose = [&] {
            std::vector<f32> v(mesh.transformed, mesh.transformed + mesh.vertex_count * 3);
            v.insert(v.end(), mesh.rotated_face_normals, mesh.rotated_face_normals + mesh.face_count * 3);
            for (i32 c = 0; c < 4; ++c) v.insert(v.end(), {m.shadow_x[c], m.shadow_y[c], m.shadow_z[c]});
            return v;
        };
        // One draw of the model at `heading` onto clear ground; turned afresh when forced.
        const auto draw = [&](i32 heading, bool forced) {
            // Filled in place, so the software target keeps pointing at the same pixels.
            std::fill(frame.begin(), frame.end(), GROUND);
            // Depths left by the previous draw would otherwise take part in deciding which pixels
            // of this one show.
            if (depth_buffer) r3d_clear_software_depth_buffer();
            force_retransform = forced;
            r3d_draw_model(row, 80, 60, 0, heading, 300, 1.0f, 40, 0);
            force_retransform = 0;
            return std::make_pair(pose(), frame);
        };
        // Of 4096 steps to the turn, 700 is about 62 degrees and 2100 about 185, so the two poses
        // differ plainly.
        constexpr i32 A = 700, B = 2100;
        // The forced draws give the reference results that the poses put back are held against.
        const auto turned_a = draw(A, true), turned_b = draw(B, true);
        draw(A, false);  // turned and kept
        draw(B, false);
        // B was drawn in between, so the model's current transform is not A's and the earlier pose
        // has to be fetched or worked out again.
        EXPECT_EQ(draw(A, false), turned_a) << depth_buffer;  // put back
        EXPECT_EQ(draw(B, false), turned_b) << depth_buffer;
        EXPECT_EQ(draw(B, false), turned_b) << depth_buffer << ": the same pose twice";

        // An animation frame moves the vertices: the pose kept for A is
        // turned afresh, not put back.
        std::vector<f32> moved(mesh.vertices, mesh.vertices + mesh.vertex_count * 3);
        // Half as large again, so a stale pose cannot pass for the new one.
        for (f32& c : moved) c *= 1.5f;
        // With one frame and no steps between frames this copies the moved vertices into the mesh
        // as they are.
        mdl_interpolate_frame(&mesh, moved.data(), 1, 0, 1, 0, 0, 0);
        const auto moved_a = draw(A, false);
        // The unforced draw ran first, so it had only the outdated pose to fall back on; the
        // forced one then shows what it should have produced.
        EXPECT_EQ(moved_a, draw(A, true)) << depth_buffer;
        EXPECT_NE(moved_a.first, turned_a.first) << depth_buffer;
    }
}

// Headings are taken modulo 4096, negative ones included: -1 becomes 4095, and 4096 + 512 becomes
// 512. The cache keeps the value from the heading table rather than the heading passed in, which
// is why the expectation goes through the table.
TEST_F(ModelDraw, HeadingsWrapIntoTheHeadingTable) {
    const i32 row = make_square(10, {200, 40, 40});
    r3d_build_heading_table();
    const i32 headings[][2] = {{-4096, 0}, {-1, 4095}, {4096 + 512, 512}, {8191, 4095}};
    for (const auto& h : headings) {
        r3d_draw_model(row, 80, 60, 0, h[0], 0, 1.0f, 0, 0);
        EXPECT_EQ(model_table[row].cache_heading, heading_table[h[1]]) << h[0];
    }
}

TEST_F(ModelDraw, FacesBeyondTheLastBucketAreDrawnInReverseMeshOrder) {
    // In painter's order the depths are a thousand times larger: both faces,
    // high above the ground plane, land in the last bucket.
    const std::vector<Vertex> v{{-20, -20, 60}, {20, -20, 60}, {20, 20, 60}, {-20, 20, 60}};
    // Both faces use the same three corners, so they cover the same pixels and the colour left on
    // screen tells which was drawn last.
    const i32 row = make_model(v, {{0, 2, 1}, {0, 2, 1}}, {{255, 0, 0}, {0, 0, 255}});
    r3d_draw_model(row, 80, 60, 0, 0, 0, 1.0f, 0, 0);
    // They stand 60 units up: on screen about 50 pixels below the origin.
    EXPECT_EQ(at(90, 108), img_pixel(31, 0, 0));  // the first face went last
    // A bucket holding -1 is empty. Both sets must be empty again after a draw, or faces of this
    // model would still be listed when the next one is sorted.
    for (i32 b = 0; b < FACE_BUCKETS; ++b) ASSERT_EQ(face_depth_buckets[0][b], -1);
    for (i32 b = 0; b < FACE_BUCKETS; ++b) ASSERT_EQ(face_depth_buckets[1][b], -1);
}

TEST_F(ModelDraw, CullingSkipsFacesTurnedAwayAndLeavesTheirNormals) {
    // Two halves of a square, wound opposite ways on screen.
    const std::vector<Vertex> v{{-30, -30, 0}, {30, -30, 0}, {-30, 30, 0}, {30, 30, 0}};
    // The round without culling proves that the first face is visible at all, so its absence in
    // the other round is due to the culling.
    for (bool culling : {false, true}) {
        SetUp();
        const i32 row = make_model(v, {{0, 1, 2}, {1, 2, 3}}, {{255, 0, 0}, {0, 255, 0}});
        // Face lighting is what makes the draw turn the face normals, which this test inspects.
        model_table[row].light_mode = MODEL_LIGHT_FACE;
        r3d_draw_model(row, 80, 60, 0, 0, 0, 1.0f, 0, 0);
        Mesh& mesh = model_table[row].mesh;
        ASSERT_NE(mesh.rotated_face_normals, nullptr);
        // Marks the three components of both faces' normals; a face that is skipped keeps its
        // marks.
        for (i32 i = 0; i < 6; ++i) mesh.rotated_face_normals[i] = 999.0f;
        frame.assign(frame.size(), GROUND);
        backface_culling_on = culling;
        // The pose is the same as in the first draw, so without this the cached transform would be
        // used and no normal would be rewritten.
        force_retransform = 1;
        r3d_draw_model(row, 80, 60, 0, 0, 0, 1.0f, 0, 0);
        // Counts nearly pure red pixels for the first face and nearly pure green ones for the
        // second.
        std::array<i32, 2> seen{};
        for (u16 px : frame) {
            seen[0] += img_red(px) > 25 && img_green(px) < 5;
            seen[1] += img_green(px) > 25 && img_red(px) < 5;
        }
        // The first face runs clockwise on screen: culled.
        EXPECT_EQ(seen[0] > 0, !culling);
        EXPECT_GT(seen[1], 100);
        EXPECT_EQ(mesh.rotated_face_normals[0] == 999.0f, culling);
        EXPECT_NE(mesh.rotated_face_normals[3], 999.0f);
    }
}

TEST_F(ModelDraw, AFlyingModelIsLiftedAndItsShadowStaysOnTheGround) {
    // The model is drawn 158 pixels above its ground point at y 220, so the default height of 120
    // could not hold both it and its shadow.
    open_frame(160, 260);
    r3d_set_depth_buffering(1);
    r3d_begin_frame_depth();
    const i32 row = make_square(12, {255, 255, 255});
    give_shadow(row);
    object_shadow_allowed = 1;
    r3d_draw_model(row, 80, 220, 0, 0, 0, 1.0f, 500, 0);
    // At altitude 500 the model is drawn about 1.27 times its size, as well as lifted.
    EXPECT_FLOAT_EQ(view_zoom, 1.0f + 8.0f / 30.0f);
    EXPECT_EQ(altitude_lift, 158);
    EXPECT_EQ(shadow_level, -2);
    // A shadowed pixel is the ground colour looked up in row 1 of the shade table, where each row
    // has COLOUR_COUNT entries.
    const u16 shaded = shade_table[1 * COLOUR_COUNT + GROUND];
    EXPECT_EQ(at(80, 220 - 158), img_pixel(31, 31, 31));
    EXPECT_EQ(at(80, 220), shaded);
    // The model lies round y 62 and the shadow round y 220; half their size is about 15 pixels, so
    // y 190 lies in the gap between them.
    EXPECT_EQ(at(80, 190), GROUND);

    // Shadows off: the model is the same, only its shadow has gone.
    std::vector<u16> with_shadow = frame;
    frame.assign(frame.size(), GROUND);
    // The depths of the first picture are dropped, so they cannot hide pixels of the second.
    r3d_begin_frame_depth();
    r3d_set_shadows_enabled(0);
    r3d_draw_model(row, 80, 220, 0, 0, 0, 1.0f, 500, 0);
    i32 changed = 0;
    for (size_t i = 0; i < frame.size(); ++i)
        if (frame[i] != with_shadow[i]) {
            // Wherever the two pictures differ, the first must show shaded ground and the second
            // bare ground. A difference in the model itself would fail here.
            ++changed;
            ASSERT_EQ(with_shadow[i], shaded);
            ASSERT_EQ(frame[i], GROUND);
        }
    EXPECT_GT(changed, 100);
    // ... and so does an object the world drawing does not let cast one.
    r3d_set_shadows_enabled(1);
    object_shadow_allowed = 0;
    frame.assign(frame.size(), GROUND);
    r3d_begin_frame_depth();
    r3d_draw_model(row, 80, 220, 0, 0, 0, 1.0f, 500, 0);
    EXPECT_EQ(at(80, 220), GROUND);
}

// A cached transform has to carry a valid shadow outline even when it was made while no shadow was
// drawn. Otherwise the shadow would appear in the wrong place once it is switched on, as nothing
// about the pose prompts a new transform.
TEST_F(ModelDraw, AShadowSwitchedOnLaterLiesWhereItWouldHaveFromTheStart) {
    std::vector<u16> expected;
    for (bool later : {false, true}) {
        SetUp();
        const i32 row = make_square(12, {255, 255, 255});
        give_shadow(row);
        if (later) {
            // First seen without a shadow; nothing about the model changes after.
            r3d_set_shadows_enabled(0);
            // Here both the global switch and the object's permission are off; in the next draw
            // only the global switch is.
            r3d_draw_model(row, 80, 100, 0, 0, 0, 1.0f, 300, 0);
            object_shadow_allowed = 1;
            r3d_draw_model(row, 80, 100, 0, 0, 0, 1.0f, 300, 0);
            r3d_set_shadows_enabled(1);
            frame.assign(frame.size(), GROUND);
        }
        object_shadow_allowed = 1;
        r3d_draw_model(row, 80, 100, 0, 0, 0, 1.0f, 300, 0);
        // The first round draws with the shadow from the start and sets the reference; the frame
        // left after the loop is that of the second round.
        if (!later) expected = frame;
    }
    EXPECT_EQ(frame, expected);
    EXPECT_NE(at(80, 100), GROUND);  // the shadow under the flying model
}

TEST_F(ModelDraw, BelowGroundOnlyAModelAllowedToCastsALargerShadow) {
    struct Case {
        f32 below_ground;
        bool shadow_past_the_model;
    };
    for (const Case c : {Case{0.0f, false}, Case{1.0f, true}}) {
        SetUp();
        const i32 row = make_square(40, {255, 255, 255});
        give_shadow(row);
        model_table[row].below_ground_shadow = c.below_ground;
        object_shadow_allowed = 1;
        // An altitude of -100 puts the model below ground, where the shadow depends on
        // below_ground_shadow.
        r3d_draw_model(row, 80, 60, 0, 0, 0, 1.0f, -100, 0);
        // The model reaches x +- 40; its shadow, 1.1 times larger, +- 44.
        EXPECT_EQ(at(80 + 42, 60) != GROUND, c.shadow_past_the_model) << c.below_ground;
        // Three pixels past the edge of even the larger shadow, so both cases must leave the
        // ground bare here.
        EXPECT_EQ(at(80 + 47, 60), GROUND);
        if (c.shadow_past_the_model) {
            const ModelRecord& m = model_table[row];
            // The outline's first two corners span the shadow's full width: 2 * 40 * 1.1 = 88.
            EXPECT_NEAR(m.shadow_x[1] - m.shadow_x[0], 88.0f, 0.01f);
        }
    }
}

// A draw must ignore a row that is out of range or free, and must leave out a face whose offsets
// do not point at vertices while still drawing the rest of the mesh.
TEST_F(ModelDraw, RowsThatHoldNoModelDrawNothing) {
    const i32 row = make_square(10, {255, 255, 255});
    // Offsets count floats, three to a vertex, so the four vertices start at 0, 3, 6 and 9.
    model_table[row].mesh.faces[1].vertex_offset[2] = 3 * 4;  // one past the mesh
    model_table[row].mesh.faces[1].vertex_offset[1] = 4;      // not a vertex start
    const i32 free_row = row + 1;
    for (i32 r : {-1, MODEL_TABLE_SIZE, MODEL_TABLE_SIZE + 7, free_row, 0x7FFFF}) {
        // A draw that goes ahead overwrites this width, so finding 77 afterwards shows that the
        // call returned early.
        model_screen_width = 77;
        r3d_draw_model(r, 80, 60, 0, 0, 0, 1.0f, 0, 0);
        EXPECT_EQ(model_screen_width, 77) << r;
    }
    for (u16 px : frame) ASSERT_EQ(px, GROUND);
    // The damaged face is left out; the good one is drawn.
    r3d_draw_model(row, 80, 60, 0, 0, 0, 1.0f, 0, 0);
    i32 drawn = 0;
    for (u16 px : frame) drawn += px != GROUND;
    EXPECT_GT(drawn, 20);
    EXPECT_LT(drawn, 20 * 11);
}

TEST_F(ModelDraw, ScreenAndPreviewExtents) {
    const i32 row = make_square(10, {255, 255, 255});
    r3d_draw_model(row, 80, 60, 0, 0, 0, 1.0f, 0, 0);
    // The square is 20 pixels wide, and the draw reports twice the span plus 2, so 42.
    EXPECT_EQ(model_screen_width, 2 * 20 + 2);
    r3d_measure_model_extent(row, 0, 0, 0, 1.0f);
    // The preview measure reports the span plus 1 instead: 20 + 1 here, and 40 + 1 at zoom 2
    // below.
    EXPECT_EQ(model_extent_width, 21);
    const i32 narrow = model_extent_height;
    EXPECT_LT(narrow, 21);  // the camera looks down at a slant
    r3d_measure_model_extent(row, 0, 0, 0, 2.0f);
    EXPECT_EQ(model_extent_width, 41);
    r3d_measure_model_extent(-3, 0, 0, 0, 1.0f);
    // Skip
    EXPECT_EQ(model_extent_width, 0);

    // A model without faces is measured by its polygons' first three
    // corners: the fourth, far off, does not count.
    {
        PolygonRecord poly{};
        poly.corners = 4;
        // Counting the fourth corner would give a width of 511 instead of 21.
        const f32 xs[4] = {-10, 10, 10, 500}, ys[4] = {0, 0, 0, 0}, zs[4] = {0, 0, 0, 0};
        for (i32 c = 0; c < 4; ++c) {
            poly.model_x[c] = xs[c];
            poly.model_y[c] = ys[c];
            poly.model_z[c] = zs[c];
        }
        PolygonList list{1, &poly};
        // The row after the square's is still free and is filled in by hand, with polygons but no
        // mesh.
        const i32 raw = row + 1;
        ASSERT_FALSE(model_table[raw].in_use);
        model_table[raw] = ModelRecord{};
        model_table[raw].in_use = 1;
        model_table[raw].lod_polygons[0] = &list;
        r3d_measure_model_extent(raw, 0, 0, 0, 1.0f);
        EXPECT_EQ(model_extent_width, 21);
        model_table[raw].lod_polygons[0] = nullptr;
        r3d_measure_model_extent(raw, 0, 0, 0, 1.0f);
        EXPECT_EQ(model_extent_width, 0);  // nothing to measure
        // The row points at nothing local any more, but it is still marked in use; it is emptied
        // so that the draws and the clean-up below do not meet a half-filled model.
        model_table[raw] = ModelRecord{};
    }

    // Corners far off or not numbers count as the fills hold them: at the
    // coordinate limit, and as 0.
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const f32 odd[][3] = {{1e9f, 0, 0}, {-1e9f, 5, 0}, {nan, 0, 0}, {0, nan, 0}};
    for (const auto& v : odd) {
        const i32 r = make_model({{0, 0, 0}, {v[0], v[1], v[2]}, {0, 10, 0}}, {{0, 1, 2}}, {{255, 255, 255}});
        r3d_draw_model(r, 80, 60, 0, 0, 0, 1.0f, 0, 0);
        const Mesh& mesh = model_table[r].mesh;
        // The lows start at the upper coordinate limit and the highs at the lower one, so the
        // first value read replaces both.
        i32 lo[2] = {16384, 16384}, hi[2] = {-16384, -16384};
        for (i32 i = 0; i < 9; ++i) {
            // Uses the fills' own conversion to whole numbers, so huge values are held at the
            // limit and a value that is not a number becomes 0.
            const i32 c = r3d_saturate_int(mesh.transformed[i]);
            // The third value of each vertex is its depth, which has no part in the extent on
            // screen.
            if (i % 3 == 2) continue;
            lo[i % 3] = std::min(lo[i % 3], c);
            hi[i % 3] = std::max(hi[i % 3], c);
        }
        EXPECT_EQ(model_screen_width, 2 * (hi[0] - lo[0]) + 2) << v[0] << ", " << v[1];
        EXPECT_EQ(model_screen_height, 2 * (hi[1] - lo[1]) + 2) << v[0] << ", " << v[1];
    }
}

TEST_F(ModelDraw, FadedAndSeeThroughFacesPickTheirBlend) {
    struct Case {
        i32 fade;
        u32 face_flags;
        u16 expected_flags;
    };
    // The cases without a fade show the face flags alone. The others pin the limits of the fade
    // steps: 8 is the last level with the mask blend, 9 to 16 use the half blend, and 17 has no
    // blend.
    const Case cases[] = {
        {0, 0, 0},
        {0, FACE_ALPHA_60, POLY_HALF_BLEND},
        {0, FACE_ALPHA_35, POLY_MASK_BLEND},
        {0, FACE_UNFILTERED, POLY_UNFILTERED},
        {3, 0, POLY_MASK_BLEND},
        {8, 0, POLY_MASK_BLEND},
        {9, 0, POLY_HALF_BLEND},
        {16, 0, POLY_HALF_BLEND},
        {17, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        const i32 row = make_model({{-10, -10, 0}, {10, -10, 0}, {-10, 10, 0}}, {{0, 2, 1}}, {{90, 90, 90}});
        model_table[row].mesh.face_flags[0] = c.face_flags;
        model_fade_level = c.fade;
        r3d_draw_model(row, 80, 60, 0, 0, 0, 1.0f, 0, 0);
        // The mesh has a single face, so the polygon left behind by the draw is that face.
        EXPECT_EQ(software_polygon.flags, c.expected_flags) << c.fade << " " << c.face_flags;
    }
}

TEST(ModelLighting, FaceShadesAndVertexLightBands) {
    struct Face {
        f32 nx, ny;
        i32 shade;
    };
    // With whole-number division, a is |ny + 120| / 42 held to at most 6, b is (256 - nx) / 24,
    // and the shade is a - b but not below 0.
    const Face faces[] = {
        {0, -256, 0},    // toward the light: |(-120 + 256)| / 42 = 3, less (256 - 0) / 24 = 10
        {0, 256, 0},     // a = 376 / 42 = 8 -> 6, b = 10
        {256, 256, 6},   // b = 0
        {200, 200, 4},   // a = 320 / 42 = 7 -> 6, b = 56 / 24 = 2
        {-256, -120, 0}, // a = 0
    };
    for (const Face& f : faces) {
        const f32 n[3] = {f.nx, f.ny, 0};
        EXPECT_EQ(r3d_face_shade(n), f.shade) << f.nx << "," << f.ny;
    }
    const f32 bands[3] = {512, 400, 640};
    struct Light {
        f32 ny, light;
    };
    // The light is ny + 256 over a divisor chosen by that sum: the second for bright vertices, the
    // first in the middle and the third below 256, half the middle divisor. For ny = -10 the sum
    // is 246, so 246 / 640 is expected.
    const Light lights[] = {
        {200, 456.0f / 400},  // above the upper threshold
        {100, 356.0f / 512},  // at least half the middle divisor
        {0, 256.0f / 512},
        {-10, 246.0f / 640},  // below it
        {-300, 0.0f},         // negative counts as 0
    };
    for (const Light& l : lights) EXPECT_FLOAT_EQ(r3d_vertex_light(l.ny, bands), l.light) << l.ny;
}

TEST_F(ModelDraw, FaceAndVertexLightingReachThePolygon) {
    const i32 row = make_model({{-10, -10, 0}, {10, -10, 0}, {-10, 10, 0}}, {{0, 2, 1}}, {{200, 100, 50}});
    ModelRecord& m = model_table[row];
    m.light_mode = MODEL_LIGHT_VERTEX;
    // Only red is halved, so the red and green checks below tell whether each channel gets its own
    // factor.
    m.light_colour[0] = 0.5f;
    r3d_draw_model(row, 80, 60, 0, 0, 0, 1.0f, 0, 0);
    // Index 1 is the y component of vertex 0, which is also the face's first corner and so the one
    // behind red[0] and green[0].
    const f32 l = r3d_vertex_light(m.mesh.rotated_vertex_normals[1], m.light_bands);
    EXPECT_EQ(software_polygon.red[0], static_cast<u16>(200 * 0.5f * l));
    EXPECT_EQ(software_polygon.green[0], static_cast<u16>(100 * l));
    model_fade_level = 4;
    r3d_draw_model(row, 80, 60, 0, 0, 0, 1.0f, 0, 0);
    // While fading, the corner gets a fixed 250 in place of the lit face colour.
    EXPECT_EQ(software_polygon.red[2], 250);
    model_fade_level = 0;
    m.light_mode = MODEL_LIGHT_FACE;
    // The pose has not changed since the last draw, so the transform is forced to run under the
    // new light mode.
    force_retransform = 1;
    r3d_draw_model(row, 80, 60, 0, 0, 0, 1.0f, 0, 0);
    // The low three bits of corners hold the corner count and the next four the face shade: a
    // triangle of shade 6 would be 6 * 8 + 3 = 51.
    EXPECT_EQ((software_polygon.corners >> 3) & 15, r3d_face_shade(m.mesh.rotated_face_normals));
    EXPECT_EQ(software_polygon.corners & 7, 3);
}

TEST_F(ModelDraw, FrameInterpolation) {
    const i32 row = make_model({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {{1, 1, 1}});
    Mesh& mesh = model_table[row].mesh;
    constexpr i32 FRAMES = 5;
    std::vector<f32> frames(FRAMES * 9);
    // Neighbouring frames lie 100 apart in every value, so a blend from the wrong frame or with
    // the wrong weight shows at once.
    for (i32 f = 0; f < FRAMES; ++f)
        for (i32 i = 0; i < 9; ++i) frames[f * 9 + i] = static_cast<f32>(100 * f + i * 7 % 5);
    const auto frame_value = [&](i32 f, i32 i) { return frames[f * 9 + i]; };
    struct Case {
        const char* what;
        i32 position, count, steps, wrap, previous;
        i32 from, to, t, d;  // expected: from + t (to - from) / d; d 0 = copy of `from`
    };
    // A frame lasts steps + 1 positions. Position 6 with 3 steps is 6 / 4 = frame 1, remainder 2,
    // so the first value is 100 + 2 * 100 / 4 = 150. Position 13 falls in frame 3, the last of the
    // four, and blends toward frame 0: 300 - 300 / 4 = 225.
    const Case cases[] = {
        {"no steps copies the frame", 2, 4, 0, 0, 0, 2, 2, 0, 0},
        {"between frames", 6, 4, 3, 0, 0, 1, 2, 2, 4},
        {"capped, blending toward the wrap frame", 13, 4, 3, 0, 0, 3, 0, 1, 4},
        {"from a held pose", 4, 1, 3, 0, 2, 1, 4, 3, 4},
    };
    for (const Case& c : cases) {
        mdl_interpolate_frame(&mesh, frames.data(), FRAMES, c.position, c.count, c.steps, c.wrap, c.previous);
        for (i32 i = 0; i < 9; ++i) {
            const f32 a = frame_value(c.from, i), b = frame_value(c.to, i);
            const f32 want = c.d == 0 ? a : a + static_cast<f32>(c.t) * (b - a) / static_cast<f32>(c.d);
            EXPECT_FLOAT_EQ(mesh.vertices[i], want) << c.what << " " << i;
        }
    }
    // Frame numbers past the frames change nothing.
    const std::vector<f32> before(mesh.vertices, mesh.vertices + 9);
    // With no steps the position is the frame itself, and there is no frame 9 among five. In the
    // next call 9 / 2 gives frame 4, the last, whose wrap frame 7 does not exist. In the third,
    // steps of -1 would make the divisor 0.
    mdl_interpolate_frame(&mesh, frames.data(), FRAMES, 9, 4, 0, 0, 0);
    mdl_interpolate_frame(&mesh, frames.data(), FRAMES, 9, 5, 1, 7, 0);
    mdl_interpolate_frame(&mesh, frames.data(), FRAMES, 3, 2, -1, 0, 1);
    EXPECT_EQ(std::vector<f32>(mesh.vertices, mesh.vertices + 9), before);
}

}  // namespace model_draw_test_cpp
