// The triangle batch: the shading rule, what each emitter appends, the room
// it needs, and the runs and states the flush hands to the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "batch_recorder.h"
#include "map/res_reader.h"
#include "media/image.h"
#include "platform/display.h"
#include "platform/draw_target.h"
#include "render3d/batch.h"
#include "render3d/device.h"
#include "render3d/model.h"
#include "render3d/raster.h"
#include "render3d/textures.h"
#include "sim/rotation.h"

namespace batch_test_cpp {

namespace {

using Calls = std::vector<std::string>;

// Each test gets a fresh recorder and a known set of globals: an empty batch, daylight, no fade, a
// depth buffer and a 640 x 480 screen. The renderer keeps its state in globals, so a value left
// changed here would leak into the next test.
class Batch : public ::testing::Test {
protected:
    void SetUp() override {
        // Built once at start-up by the shell; turning quads read them.
        r3d_build_rotation_tables();
        // Empties whatever an earlier test left in the batch. Taking it also sets glow_counter
        // back to 0, on which the glow depths depend.
        r3d_take_batch();
        night_sprite_flag = 0;
        night_mission = 0;
        screen_fade_level = 0;
        // Emitted vertices at polygon depth 0 get exactly this z, which is where the 0.5 in the
        // expectations comes from.
        depth_bias = 0.5f;
        zbuffer_present = 1;
        saved_width = display_width;
        saved_height = display_height;
        display_width = 640;
        display_height = 480;
        draw_target = DrawTarget{nullptr, nullptr, 640, 480, 0, 0, 640, 480};
    }
    void TearDown() override {
        // The recorder is a member of the fixture and is destroyed after TearDown, so it is still
        // current here and takes the releases.
        forget_test_textures();
        r3d_take_batch();
        zbuffer_present = 0;
        night_sprite_flag = 0;
        night_mission = 0;
        screen_fade_level = 0;
        display_width = saved_width;
        display_height = saved_height;
        draw_target = DrawTarget{};
    }
    // A texture record as the table keeps one: id `id`, a page of pw x ph
    // for an image of iw x ih.
    void give_texture(i32 id, i32 iw, i32 ih, i32 pw, i32 ph, const u16* pixels = nullptr) {
        // Ids count from 1 and table slots from 0, so texture 3 sits in slot 2 and the tests
        // expect index 2 in the batch.
        TextureRecord& r = texture_table[id - 1];
        r = TextureRecord{};
        r.source_pixels = pixels;
        r.image_width = iw;
        r.image_height = ih;
        r.page_width = pw;
        r.page_height = ph;
        // A made-up handle that no create call gave out, chosen to be easy to read in the log:
        // texture 1 shows up as "bind 101". The recorder holds no texels for it.
        r.page = static_cast<u32>(100 + id);
    }
    // Vertices lie in one flat array, three to a triangle, so corner 2 of triangle 1 is entry 5.
    const BatchVertex& vertex(i32 triangle, i32 corner) const { return triangle_batch.vertices[triangle * 3 + corner]; }

    BatchRecorder device;
    i32 saved_width = 0, saved_height = 0;
};

// Channel 0 is red, 1 green and 2 blue: the shift is 16, 8 or 0 bits. The top byte, alpha, is out
// of its reach, so tests shift by 24 for that.
u32 byte_of(u32 colour, i32 channel) { return colour >> (16 - 8 * channel) & 0xFF; }

// A triangle of the model pipeline: vertices written at the count, then shaded.
void shade_one(i32 code, f32 alpha, i32 shade) {
    // The same three values serve as red, green and blue, so any difference between the channels
    // in the result comes from the night tint.
    const i32 s[3] = {shade, shade, shade};
    r3d_shade_batch_triangle(code, alpha, s, s, s);
}

// A right-angled triangle with corners (10, 5), (30, 5) and (10, 25). Its depths stay 0 from the
// initialiser, so a test sets just the ones it cares about.
PolygonRecord polygon(u16 flags = 0, u16* texture = nullptr) {
    PolygonRecord p{};
    p.corners = 3;
    p.flags = flags;
    p.textured = texture ? POLY_TEXTURED : 0;
    p.texture_pixels = texture;
    const f32 xs[3] = {10.0f, 30.0f, 10.0f}, ys[3] = {5.0f, 5.0f, 25.0f};
    for (i32 k = 0; k < 3; ++k) {
        p.screen_x[k] = xs[k];
        p.screen_y[k] = ys[k];
        // Corner k samples texel (4k, 2k), so corner 2 is at (8, 4). Different steps for u and v
        // would show up a swap of the two.
        p.texel_u[k] = 4 * k;
        p.texel_v[k] = 2 * k;
        // 280 is full brightness on the shade scale and comes out as a colour byte of 255.
        p.red[k] = p.green[k] = p.blue[k] = 280;
    }
    return p;
}

void fill_batch(i32 triangles) {
    // Closing a triangle raises the count without writing vertices, so this makes a batch of a
    // given length whose corners are stale. Use it where the count or the runs matter, not the
    // geometry.
    for (i32 t = 0; t < triangles; ++t) r3d_close_batch_triangle(-1, BATCH_MODE_NORMAL);
}

}  // namespace

// Shades run on a scale where 280 is full, so 140 gives 127.5 and is cut to 127. At 420 the excess
// is 140; two thirds of it is 93, and 93 / 280 of 255 is 84.7, cut to 84. Three steps move a
// channel by 60, from 127 up to 187 or down to 67.
TEST_F(Batch, ShadesFollowTheRuleWithHighlightsAboveFull) {
    struct Case {
        const char* what;
        i32 code, shade, night;
        u32 red, green, blue, specular_red;
    };
    const Case cases[] = {
        {"full", 0, 280, 0, 255, 255, 255, 0},
        {"half", 0, 140, 0, 127, 127, 127, 0},
        {"above full: two thirds of the excess as highlight", 0, 420, 0, 255, 255, 255, 84},
        {"below nothing", 0, -10, 0, 0, 0, 0, 0},
        {"far above full: the highlight is held to a byte", 0, 30000, 0, 255, 255, 255, 255},
        {"brighter by 3 steps", 0x0B, 140, 0, 187, 187, 187, 0},
        {"darker by 3 steps", 0x03, 140, 0, 67, 67, 67, 0},
        {"night takes red, green and a little blue", 0, 280, 1, 101, 153, 229, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        night_sprite_flag = c.night;
        shade_one(c.code, 0.5f, c.shade);
        for (i32 k = 0; k < 3; ++k) {
            // Shading leaves the count at 0, so each case writes over triangle 0 and needs no
            // reset of the batch in between.
            const BatchVertex& v = vertex(0, k);
            // Alpha is cut like the colours: 0.5 x 255 = 127.5 becomes 127.
            EXPECT_EQ(v.diffuse >> 24, 127u);
            EXPECT_EQ(byte_of(v.diffuse, 0), c.red);
            EXPECT_EQ(byte_of(v.diffuse, 1), c.green);
            EXPECT_EQ(byte_of(v.diffuse, 2), c.blue);
            EXPECT_EQ(byte_of(v.specular, 0), c.specular_red);
            EXPECT_EQ(v.specular >> 24, 0u);
        }
        EXPECT_EQ(r3d_triangle_count, 0) << "shading does not count the triangle";
    }
}

// An emitter that lacks room adds nothing at all, so a quad is never left with one of its two
// triangles. The turning quad wants one entry more than the two it fills, which is why two free
// entries are refused.
TEST_F(Batch, EachEmitterNeedsItsRoom) {
    // A polygon needs one free triangle, a sprite quad two, a turning quad three.
    enum Emitter { POLYGON, SPRITE_QUAD, TURNING_QUAD };
    struct Case {
        const char* what;
        i32 held;
        Emitter emitter;
        i32 added;
    };
    const Case cases[] = {
        {"polygon into the last entry", MAX_BATCH_TRIANGLES - 1, POLYGON, 1},
        {"polygon into a full batch", MAX_BATCH_TRIANGLES, POLYGON, 0},
        {"sprite quad with one entry free", MAX_BATCH_TRIANGLES - 1, SPRITE_QUAD, 0},
        {"sprite quad with two free", MAX_BATCH_TRIANGLES - 2, SPRITE_QUAD, 2},
        {"turning quad with two free", MAX_BATCH_TRIANGLES - 2, TURNING_QUAD, 0},
        {"turning quad with three free", MAX_BATCH_TRIANGLES - 3, TURNING_QUAD, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The emptying comes first because fill_batch adds to the present count. Without it the
        // second case would start from the first one's triangles.
        r3d_take_batch();
        fill_batch(c.held);
        const PolygonRecord p = polygon();
        if (c.emitter == POLYGON) r3d_emit_polygon(&p, nullptr);
        if (c.emitter == SPRITE_QUAD) r3d_emit_sprite_quad(0, 0, 0, 8, 8, 0, 0, 8, 8);
        if (c.emitter == TURNING_QUAD) r3d_emit_rotated_quad(0, 0, 0, 8, 8, 0);
        EXPECT_EQ(r3d_triangle_count, c.held + c.added);
    }
}

// Alpha is a share of 255 cut to a whole number: 0.4 gives 102, 0.15 gives 38 and 0.8 gives 204. A
// screen fade changes both the mode and the alpha, while the masked flag changes the alpha alone.
TEST_F(Batch, PolygonsTakeTheirDepthTexelsModeAndAlpha) {
    std::vector<u16> pixels(64 * 32, 0x1234);
    give_texture(3, 64, 32, 128, 128, pixels.data());
    Image image{};
    image.pixels = pixels.data();
    image.width = 64;
    image.height = 32;
    image.texture_id = 3;
    struct Case {
        const char* what;
        u16 flags;
        bool textured;
        i32 fade;
        i32 index, mode;
        u32 alpha;
    };
    const Case cases[] = {
        {"a glow", 0, true, 0, 2, BATCH_MODE_LATE, 102},
        {"a faint glow", POLY_MASK_BLEND, true, 0, 2, BATCH_MODE_LATE, 38},
        {"unfiltered", POLY_UNFILTERED, true, 0, 2, BATCH_MODE_LATE | BATCH_POINT_FILTER, 102},
        {"no texture pixels: untextured", 0, false, 0, -1, BATCH_MODE_LATE, 102},
        {"during a screen fade", 0, true, 4, 2, BATCH_MODE_OVERLAY, 204},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r3d_take_batch();
        screen_fade_level = c.fade;
        // The image is passed in every case; leaving out the polygon's own texel pointer is what
        // makes it untextured.
        PolygonRecord p = polygon(c.flags, c.textured ? pixels.data() : nullptr);
        // Depth is scaled by 1 / 32768 and added to the bias: 16384 gives 0.5, so corner 1 ends at
        // z = 1.0 while corner 0 stays at the bias of 0.5.
        p.depth[1] = 16384.0f;
        r3d_emit_polygon(&p, &image);
        ASSERT_EQ(r3d_triangle_count, 1);
        EXPECT_EQ(triangle_batch.texture_index[0], c.index);
        EXPECT_EQ(triangle_batch.mode[0], c.mode);
        EXPECT_FLOAT_EQ(vertex(0, 0).z, 0.5f);
        EXPECT_FLOAT_EQ(vertex(0, 1).z, 1.0f);
        EXPECT_FLOAT_EQ(vertex(0, 1).x, 30.0f);
        EXPECT_FLOAT_EQ(vertex(0, 2).y, 25.0f);
        EXPECT_FLOAT_EQ(vertex(0, 1).rhw, 1.0f);
        // Corner 2 samples texel 8, moved half a texel in and divided by the page width less one:
        // 8.5 / 127. The page size counts here, not the 64 texels of the image.
        EXPECT_FLOAT_EQ(vertex(0, 2).u, c.textured ? 8.5f / 127.0f : 0.0f);
        EXPECT_FLOAT_EQ(vertex(0, 2).v, c.textured ? 4.5f / 127.0f : 0.0f);
        EXPECT_EQ(vertex(0, 0).diffuse, c.alpha << 24 | 0xFFFFFF);
    }
}

// The polygon arrives with full shade in each channel, yet the result is a fixed dark grey with no
// highlight. Just the alpha follows the level, and a lower level is darker: -2 gives 45 and -14
// gives 168.
TEST_F(Batch, ShadowsAreGreyWithTheirLevelsAlpha) {
    std::vector<u16> shadow_pixels(32 * 32, 0x0421), other(16, 0x0421);
    give_texture(5, 32, 32, 128, 128, shadow_pixels.data());
    give_texture(6, 4, 4, 128, 128, other.data());
    Image shadow{};
    shadow.pixels = shadow_pixels.data();
    shadow.texture_id = 5;
    struct Case {
        const char* what;
        u16* pixels;
        i32 level;
        i32 index;
        u32 alpha;
    };
    // Built after both give_texture calls, since one row searches the texture table while the
    // array is being filled.
    const Case cases[] = {
        {"the shadow image, palest", shadow_pixels.data(), -2, 4, 45},
        {"the shadow image, darkest", shadow_pixels.data(), -14, 4, 168},
        {"another image, as the table finds it", other.data(), -2, r3d_find_texture_by_pixels(other.data()), 45},
        {"untextured", nullptr, -2, -1, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r3d_take_batch();
        const PolygonRecord p = polygon(POLY_UNFILTERED, c.pixels);
        r3d_emit_shadow_polygon(&p, c.level, &shadow);
        ASSERT_EQ(r3d_triangle_count, 1);
        EXPECT_EQ(triangle_batch.texture_index[0], c.index);
        EXPECT_EQ(triangle_batch.mode[0], BATCH_MODE_OVERLAY | BATCH_POINT_FILTER);
        for (i32 k = 0; k < 3; ++k) {
            EXPECT_EQ(vertex(0, k).diffuse, c.alpha << 24 | 0x3F3F3Fu);
            EXPECT_EQ(vertex(0, k).specular, 0u);
        }
    }
}

// Unlike the model polygons, sprites use whole texel edges: the right side of a 40 texel picture
// is 40 / 127, not 39.5 / 127. They also ask for the point filter.
TEST_F(Batch, SpriteQuadsMapTexelCornersWithoutHalfTexels) {
    give_texture(2, 40, 30, 128, 128);
    // Two clip edges are moved off the screen's own so that the check below can tell a copied clip
    // from a default one.
    draw_target.clip_left = 4;
    draw_target.clip_bottom = 300;
    for (const i32 night : {0, 1}) {
        SCOPED_TRACE(night ? "night" : "day");
        r3d_take_batch();
        night_sprite_flag = night;
        r3d_emit_sprite_quad(2, 100, 50, 40, 30, 0, 0, 40, 30);
        ASSERT_EQ(r3d_triangle_count, 2);
        // Each row is x, y and the texel u, v. Both triangles start at the top left and share the
        // diagonal to the bottom right.
        const f32 corners[6][4] = {{100, 50, 0, 0},   {100, 80, 0, 30},   {140, 80, 40, 30},
                                   {100, 50, 0, 0},   {140, 80, 40, 30},  {140, 50, 40, 0}};
        for (i32 i = 0; i < 6; ++i) {
            const BatchVertex& v = triangle_batch.vertices[i];
            EXPECT_FLOAT_EQ(v.x, corners[i][0]);
            EXPECT_FLOAT_EQ(v.y, corners[i][1]);
            EXPECT_FLOAT_EQ(v.u, corners[i][2] / 127.0f);
            EXPECT_FLOAT_EQ(v.v, corners[i][3] / 127.0f);
            EXPECT_FLOAT_EQ(v.z, 0.5f);
            // Both triangles carry the same colour, tinted at night.
            EXPECT_EQ(v.diffuse, night ? 0xFF6699E5u : 0xFFFFFFFFu);
        }
        for (i32 t = 0; t < 2; ++t) {
            EXPECT_EQ(triangle_batch.texture_index[t], 1);
            EXPECT_EQ(triangle_batch.mode[t], BATCH_MODE_NORMAL | BATCH_POINT_FILTER);
            EXPECT_EQ(triangle_batch.clip[t][0], 4);
            EXPECT_EQ(triangle_batch.clip[t][3], 300);
        }
    }
}

// Angles count 4096 to the full turn, so 1024 is a quarter and 2048 a half. The centre is the
// rectangle's middle: 100 + 40 / 2 = 120 across and 34 + 32 / 2 = 50 down.
TEST_F(Batch, TurningQuadsTurnAboutTheirCentre) {
    give_texture(7, 64, 32, 128, 128);
    struct Case {
        const char* what;
        i32 angle;
        f32 half_w, half_h;  // of the turned quad's bounds about the centre (120, 50)
    };
    const Case cases[] = {
        {"unturned", 0, 20.0f, 16.0f},
        {"a quarter turn swaps width and height", 1024, 16.0f, 20.0f},
        {"a half turn", 2048, 20.0f, 16.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r3d_take_batch();
        // Centre (120, 50); offsets -20..20 across and -16..16 down.
        r3d_emit_rotated_quad(7, 100, 34, 40, 32, c.angle);
        ASSERT_EQ(r3d_triangle_count, 2);
        f32 low_x = 1e9f, high_x = -1e9f, low_y = 1e9f, high_y = -1e9f;
        for (i32 i = 0; i < 6; ++i) {
            const BatchVertex& v = triangle_batch.vertices[i];
            low_x = std::min(low_x, v.x), high_x = std::max(high_x, v.x);
            low_y = std::min(low_y, v.y), high_y = std::max(high_y, v.y);
            EXPECT_EQ(v.diffuse, 0xFFFFFFFFu);
        }
        // A pixel of slack, because turned corners are cut to whole pixels. The exact positions
        // are checked for the unturned quad at the end.
        EXPECT_NEAR(low_x, 120.0f - c.half_w, 1.0f);
        EXPECT_NEAR(high_x, 120.0f + c.half_w, 1.0f);
        EXPECT_NEAR(low_y, 50.0f - c.half_h, 1.0f);
        EXPECT_NEAR(high_y, 50.0f + c.half_h, 1.0f);
        // The two triangles share their diagonal.
        EXPECT_EQ(vertex(0, 0).x, vertex(1, 0).x);
        // Triangle 0 is left bottom, right bottom, right top and triangle 1 is left bottom, right
        // top, left top. If the shared corners differed, a crack would show along the diagonal.
        EXPECT_EQ(vertex(0, 2).x, vertex(1, 1).x);
        EXPECT_EQ(vertex(0, 2).y, vertex(1, 1).y);
        for (i32 t = 0; t < 2; ++t) {
            EXPECT_EQ(triangle_batch.mode[t], BATCH_MODE_LATE);
            EXPECT_EQ(triangle_batch.texture_index[t], 6);
        }
        // Texels are taken half a texel in from the picture's edges.
        EXPECT_FLOAT_EQ(vertex(0, 0).u, 63.5f / 127.0f);
        // The picture is laid on with both axes reversed: the quad's left bottom corner takes the
        // picture's right top texel. For a 64 x 32 image that is 63.5 across and 0.5 down.
        EXPECT_FLOAT_EQ(vertex(0, 0).v, 0.5f / 127.0f);
        EXPECT_FLOAT_EQ(vertex(0, 1).u, 0.5f / 127.0f);
        EXPECT_FLOAT_EQ(vertex(1, 2).v, 31.5f / 127.0f);
    }
    r3d_take_batch();
    r3d_emit_rotated_quad(7, 100, 34, 40, 32, 0);
    // Unturned, every corner sits exactly on the rectangle: (left, bottom),
    // (right, bottom), (right, top), then (left, top) last.
    EXPECT_EQ(vertex(0, 0).x, 100.0f);
    EXPECT_EQ(vertex(0, 0).y, 66.0f);
    EXPECT_EQ(vertex(0, 1).x, 140.0f);
    EXPECT_EQ(vertex(0, 2).y, 34.0f);
    EXPECT_EQ(vertex(1, 2).x, 100.0f);
    EXPECT_EQ(vertex(1, 2).y, 34.0f);
}

// Turning goes through the rotation tables, where whole turns either way are
// the unturned entry: the corners land exactly where the unturned ones do,
// even about the screen's corner, where a turn worked out afresh would be a
// hair short of the full turn and truncate a pixel short.
TEST_F(Batch, WholeTurnsEitherWayDrawAsUnturned) {
    give_texture(7, 64, 32, 128, 128);
    r3d_emit_rotated_quad(7, -20, -16, 40, 32, 0);
    ASSERT_EQ(r3d_triangle_count, 2);
    BatchVertex unturned[6];
    // Kept as a copy because the next emit writes over the same entries.
    std::copy_n(triangle_batch.vertices, 6, unturned);
    for (const i32 angle : {4096, -4096, 8192, -8192}) {
        SCOPED_TRACE(angle);
        r3d_take_batch();
        r3d_emit_rotated_quad(7, -20, -16, 40, 32, angle);
        ASSERT_EQ(r3d_triangle_count, 2);
        for (i32 i = 0; i < 6; ++i) {
            // Compared for equality, with no slack, since a corner that is one pixel short is just
            // what the test has to catch.
            EXPECT_EQ(triangle_batch.vertices[i].x, unturned[i].x) << "corner " << i;
            EXPECT_EQ(triangle_batch.vertices[i].y, unturned[i].y) << "corner " << i;
        }
    }
}

// A glow is four triangles around a bright middle. Here the red of 10 is multiplied by 64 to 640,
// far above the full shade of 280, so the centre is held at 255 by day and by night.
TEST_F(Batch, GlowsFanFromTheCentreAndDoubleAtNight) {
    std::vector<u16> glow(16 * 16, 0x7FFF);
    give_texture(9, 16, 16, 128, 128, glow.data());
    struct Case {
        const char* what;
        i32 night;
        f32 left, top, right, bottom;
        u32 centre_red;  // shade r x 64 (84 at night), with 2 / 280 = 0.5 ...
        i32 mode;
        u32 alpha;
    };
    const Case cases[] = {
        {"day: the rectangle, faint", 0, 100, 100, 120, 110, 255, BATCH_MODE_LATE, 38},
        {"night: twice the rectangle about its centre", 1, 90, 95, 130, 115, 255, BATCH_MODE_LATE, 102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r3d_take_batch();
        // Glows follow night_mission, not the night_sprite_flag that tints sprites. At night the
        // 20 x 10 rectangle grows to 40 x 20 about (110, 105), giving 90 to 130 across and 95 to
        // 115 down.
        night_mission = c.night;
        r3d_emit_glow_quad(9, 100, 100, 20, 10, 10, 2, 0);
        ASSERT_EQ(r3d_triangle_count, 4);
        // Triangle 0 is (centre, top right, top left).
        EXPECT_FLOAT_EQ(vertex(0, 0).x, (c.left + c.right) / 2);
        EXPECT_FLOAT_EQ(vertex(0, 0).y, (c.top + c.bottom) / 2);
        EXPECT_FLOAT_EQ(vertex(0, 1).x, c.right);
        EXPECT_FLOAT_EQ(vertex(0, 2).x, c.left);
        EXPECT_FLOAT_EQ(vertex(0, 2).y, c.top);
        EXPECT_FLOAT_EQ(vertex(1, 1).y, c.bottom);
        EXPECT_EQ(byte_of(vertex(0, 0).diffuse, 0), c.centre_red);
        EXPECT_EQ(vertex(0, 0).diffuse >> 24, c.alpha);
        // The centre samples the middle of the 16 texel picture, 8 + 0.5, and the right edge half
        // a texel inside it, 16 - 0.5.
        EXPECT_FLOAT_EQ(vertex(0, 0).u, 8.5f / 127.0f);
        EXPECT_FLOAT_EQ(vertex(0, 1).u, 15.5f / 127.0f);
        for (i32 t = 0; t < 4; ++t) EXPECT_EQ(triangle_batch.mode[t], c.mode);
        // A glow is drawn at its own depth, so the shared bias must be back at its old value or
        // whatever is emitted next would land at the glow's depth.
        EXPECT_FLOAT_EQ(depth_bias, 0.5f) << "the bias comes back";
    }
}

TEST_F(Batch, SixtyOneGlowsAllStayBehindTheHudAndInFrontOfTheNearPlane) {
    // The HUD marks its pixels with depth 1 of 65535; a glow at or before
    // that depth would cover the HUD, one below 0 would not be drawn at all.
    const f32 hud = 1.0f / 65535.0f;
    f32 last = 1.0f;
    for (i32 g = 0; g < 61; ++g) {
        r3d_emit_glow_quad(0, 10 * g, 10, 8, 8, 200, 200, 200);
        // The last triangle belongs to the glow just emitted, and its corner 0 is that glow's
        // centre.
        const f32 z = vertex(r3d_triangle_count - 1, 0).z;
        SCOPED_TRACE(g);
        EXPECT_GT(z, hud);
        EXPECT_LE(z, last);
        // Each step towards the viewer is checked strictly for the first 50 glows. Later ones may
        // share a depth but must not move back.
        if (g < 50) EXPECT_LT(z, last) << "each glow sits a little nearer";
        last = z;
    }
    EXPECT_EQ(glow_counter, 61);
    EXPECT_FLOAT_EQ(vertex(0, 0).z, GLOW_DEPTH_START);
    // The next present starts the count again, whatever became of the frame.
    EXPECT_EQ(r3d_take_batch(), 61 * 4);
    EXPECT_EQ(glow_counter, 0);
    r3d_emit_glow_quad(0, 10, 10, 8, 8, 200, 200, 200);
    EXPECT_FLOAT_EQ(vertex(0, 0).z, GLOW_DEPTH_START);
}

// Flashes go through the same four triangle fan and count as glows, so they use up the same row of
// depths. Id 0 means no texture and is stored as -1.
TEST_F(Batch, FlashesAreOverlaysWhileTheScreenFades) {
    screen_fade_level = 3;
    // The rectangle is four times the screen each way and reaches from -320 to 2240 across, so it
    // covers the whole 640 x 480 view.
    r3d_emit_flash_quad(0, -320, -240, 2560, 1920, 3, 3, 3);
    ASSERT_EQ(r3d_triangle_count, 4);
    for (i32 t = 0; t < 4; ++t) {
        EXPECT_EQ(triangle_batch.mode[t], BATCH_MODE_OVERLAY);
        EXPECT_EQ(triangle_batch.texture_index[t], -1);
        EXPECT_EQ(vertex(t, 0).diffuse >> 24, 204u);
    }
    EXPECT_EQ(glow_counter, 1);
}

// Not even the viewport is set, so a frame without triangles leaves the device as it was.
TEST_F(Batch, AnEmptyBatchIsNotDrawn) {
    r3d_flush_batch(0);
    EXPECT_TRUE(device.calls.empty());
}

// Neighbouring triangles with the same texture and mode join into one run, so the two shadows with
// texture 1 become a single "draw 2". A new texture starts another run.
TEST_F(Batch, ShadowRunsTestLessOrEqualAndModelsSwitchBackToLess) {
    std::vector<u16> a(16), b(16);
    give_texture(1, 4, 4, 128, 128, a.data());
    give_texture(2, 4, 4, 128, 128, b.data());
    const PolygonRecord shadow_a = polygon(0, a.data()), shadow_b = polygon(0, b.data());
    Image image_a{}, image_b{};
    image_a.pixels = a.data();
    image_a.texture_id = 1;
    image_b.pixels = b.data();
    image_b.texture_id = 2;
    r3d_emit_shadow_polygon(&shadow_a, -2, &image_a);
    r3d_emit_shadow_polygon(&shadow_a, -2, &image_a);
    r3d_emit_shadow_polygon(&shadow_b, -2, &image_b);
    // Two model triangles, untextured.
    shade_one(0, 1.0f, 280);
    r3d_close_batch_triangle(-1, BATCH_MODE_NORMAL);
    shade_one(0, 1.0f, 280);
    r3d_close_batch_triangle(-1, BATCH_MODE_NORMAL);
    r3d_flush_batch(r3d_triangle_count);
    // Blending is set for each run, the other states just when needed. The second run keeps the
    // mode, so depth, specular and filter are not sent again. The third changes mode and sends
    // depth and specular, but the filter is still linear and stays out.
    const Calls expected = {
        "viewport 0 0 640 480",
        "blend", "depth on LESSEQUAL", "specular on", "bind 101", "linear", "draw 2",
        "blend", "bind 102", "draw 1",
        "blend", "depth on LESS", "specular on", "bind 0", "draw 2",
    };
    EXPECT_EQ(device.draw_calls(), expected);
}

// The flush goes over the batch twice and leaves late triangles for the second pass, so glows
// blend over models that were emitted after them.
TEST_F(Batch, GlowsEmittedBeforeModelsAreDrawnAfterThem) {
    r3d_emit_glow_quad(0, 10, 10, 8, 8, 100, 100, 100);
    r3d_emit_sprite_quad(0, 0, 0, 8, 8, 0, 0, 8, 8);
    r3d_emit_rotated_quad(0, 0, 0, 8, 8, 100);
    r3d_flush_batch(r3d_triangle_count);
    // Both late runs are untextured and share a mode, yet they stay apart as draws of 4 and 2.
    // Page 0 is still bound from pass one, so no second bind appears.
    const Calls expected = {
        "viewport 0 0 640 480",
        // Pass one: the sprite quad.
        "blend", "depth on LESS", "specular on", "bind 0", "point", "draw 2",
        // Pass two: the glow's four faint triangles, then the turning quad.
        "blend", "depth on LESSEQUAL", "specular on", "linear", "draw 4",
        "blend", "draw 2",
    };
    EXPECT_EQ(device.draw_calls(), expected);
    // The flush also resets the bias, so the next frame's depths start from the same place.
    EXPECT_FLOAT_EQ(depth_bias, HARDWARE_DEPTH_START);
}

// Without a depth buffer the test is switched off for sprites, shadows and glows alike, but the
// compare function is still passed as usual.
TEST_F(Batch, WithoutADepthBufferNoRunAsksForTheDepthTest) {
    zbuffer_present = 0;
    r3d_emit_sprite_quad(0, 0, 0, 8, 8, 0, 0, 8, 8);
    PolygonRecord shadow = polygon(0, nullptr);
    r3d_emit_shadow_polygon(&shadow, -2, nullptr);
    r3d_emit_glow_quad(0, 10, 10, 8, 8, 100, 100, 100);
    r3d_flush_batch(r3d_triangle_count);
    const Calls expected = {
        "viewport 0 0 640 480",
        "blend", "depth off LESS", "specular on", "bind 0", "point", "draw 2",
        "blend", "depth off LESSEQUAL", "specular on", "linear", "draw 1",
        "blend", "depth off LESSEQUAL", "specular on", "draw 4",
    };
    EXPECT_EQ(device.draw_calls(), expected);
}

// The clip is stored with each triangle when it is emitted, so changing draw_target before the
// flush does not move earlier sprites. Just the viewport changes between these runs; page, depth
// and filter carry over.
TEST_F(Batch, AClipChangeStartsARunWithItsOwnViewport) {
    r3d_emit_sprite_quad(0, 0, 0, 8, 8, 0, 0, 8, 8);
    draw_target.clip_left = 10;
    draw_target.clip_top = 20;
    draw_target.clip_right = 110;
    draw_target.clip_bottom = 220;
    r3d_emit_sprite_quad(0, 0, 0, 8, 8, 0, 0, 8, 8);
    // Back to the full screen, so the third sprite has the first one's clip. It still gets its own
    // run, because the flush keeps the order and does not gather equal clips.
    draw_target = DrawTarget{nullptr, nullptr, 640, 480, 0, 0, 640, 480};
    r3d_emit_sprite_quad(0, 0, 0, 8, 8, 0, 0, 8, 8);
    r3d_flush_batch(r3d_triangle_count);
    const Calls expected = {
        "viewport 0 0 640 480",
        "blend", "depth on LESS", "specular on", "bind 0", "point", "draw 2",
        "viewport 10 20 110 220", "blend", "draw 2",
        "viewport 0 0 640 480", "blend", "draw 2",
    };
    EXPECT_EQ(device.draw_calls(), expected);
}

// The count passed in is held to the batch's size, so asking for five too many cannot read past
// the arrays. The triangles are all alike and form one run, whose draw is the last call.
TEST_F(Batch, AFlushDrawsNoMoreThanTheBatchHolds) {
    fill_batch(MAX_BATCH_TRIANGLES);
    r3d_flush_batch(MAX_BATCH_TRIANGLES + 5);
    EXPECT_EQ(device.draw_calls().back(), "draw " + std::to_string(MAX_BATCH_TRIANGLES));
}

}  // namespace batch_test_cpp
