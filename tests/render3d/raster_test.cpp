// The software fills against a tiny reference rasterizer written here from
// the rules (edges, spans, blends), and the pixel rules as tables.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "media/image.h"
#include "media/shade.h"
#include "platform/draw_target.h"
#include "render3d/batch.h"
#include "render3d/device.h"
#include "render3d/raster.h"

namespace raster_test_cpp {

namespace {

constexpr i32 W = 64, H = 48;
constexpr u16 BACKGROUND = img_pixel(12, 20, 6) | 0x8000;

using FillFn = void (*)(const PolygonRecord*, i32);

struct Corner {
    f32 x, y;  // screen pixels (not relative to the centre)
};

class Raster : public ::testing::Test {
protected:
    void SetUp() override {
        frame.assign(W * H, BACKGROUND);
        draw_target = DrawTarget{frame.data(), frame.data(), W, H, 0, 0, W, H};
        r3d_set_software_target(frame.data(), W, H);
        img_build_shade_tables();
        r3d_set_depth_bias(0.0f);
        r3d_free_software_depth_buffer();
        texture.assign(128 * 16, 0);
        for (i32 v = 0; v < 16; ++v)
            for (i32 u = 0; u < 128; ++u) texture[v * 128 + u] = img_pixel(u / 4, v * 2, 1);
    }
    void TearDown() override {
        r3d_free_software_depth_buffer();
        draw_target = DrawTarget{};
        r3d_set_software_target(nullptr, 0, 0);
    }

    PolygonRecord polygon(Corner a, Corner b, Corner c, u16 colour = 255) const {
        PolygonRecord p{};
        p.corners = 3;
        const Corner cs[3] = {a, b, c};
        for (i32 k = 0; k < 3; ++k) {
            p.screen_x[k] = cs[k].x - W / 2;
            p.screen_y[k] = cs[k].y - H / 2;
            p.red[k] = p.green[k] = p.blue[k] = colour;
        }
        return p;
    }
    void texture_on(PolygonRecord* p) const {
        p->textured = POLY_TEXTURED;
        p->texture_pixels = const_cast<u16*>(texture.data());
        p->texture_width = 128;
        p->texture_height = 16;
        p->texture_pitch = 128;
    }
    i32 drawn() const {
        i32 n = 0;
        for (u16 px : frame) n += px != BACKGROUND;
        return n;
    }

    std::vector<u16> frame;
    std::vector<u16> texture;
};

// The reference: per row, where the three edges cross it (in double), the
// pixels from the rounded left crossing to the rounded right one, spans of
// one pixel left out.
struct RefSpan {
    i32 left = 0, right = -1;
};
std::vector<RefSpan> reference_spans(const Corner (&c)[3]) {
    std::vector<RefSpan> rows(H);
    for (i32 r = 0; r < H; ++r) {
        double lo = 1e9, hi = -1e9;
        for (i32 e = 0; e < 3; ++e) {
            Corner a = c[e], b = c[(e + 1) % 3];
            if (a.y > b.y) std::swap(a, b);
            if (r < a.y || r > b.y) continue;
            const double x = a.y == b.y ? a.x : a.x + (b.x - a.x) * (r - a.y) / (b.y - a.y);
            lo = std::min({lo, x, a.y == b.y ? static_cast<double>(b.x) : x});
            hi = std::max({hi, x, a.y == b.y ? static_cast<double>(b.x) : x});
        }
        if (hi < lo) continue;
        const i32 l = static_cast<i32>(std::floor(lo + 0.5)), rr = static_cast<i32>(std::floor(hi + 0.5));
        if (rr > l) rows[r] = {l, rr};
    }
    return rows;
}

// Barycentric weights of pixel (x, y) in the triangle.
void weights(const Corner (&c)[3], double x, double y, double w[3]) {
    const double d = (c[1].y - c[2].y) * (c[0].x - c[2].x) + (c[2].x - c[1].x) * (c[0].y - c[2].y);
    w[0] = ((c[1].y - c[2].y) * (x - c[2].x) + (c[2].x - c[1].x) * (y - c[2].y)) / d;
    w[1] = ((c[2].y - c[0].y) * (x - c[2].x) + (c[0].x - c[2].x) * (y - c[2].y)) / d;
    w[2] = 1.0 - w[0] - w[1];
}

const Corner SHAPES[][3] = {
    {{10, 4}, {50, 12}, {20, 40}},    // general, clockwise
    {{20, 40}, {50, 12}, {10, 4}},    // the same the other way round
    {{5, 5}, {60, 5}, {30, 44}},      // flat top
    {{30, 3}, {58, 40}, {2, 40}},     // flat bottom
    {{-20, -10}, {90, 20}, {10, 70}}, // past every side of the clip
};

}  // namespace

// A span's steps come from one reciprocal instead of a division per value:
// the product truncated must be the quotient truncated, for every span
// length and every difference the span tables can hold, at the ends of
// both ranges, on both sides of each multiple of n, and over a seeded spread.
TEST(SpanSteps, TheReciprocalGivesTheTruncatedQuotient) {
    const i64 limit = i64{1} << 31;
    std::vector<i64> lengths = {2, 3, 5, 7, 10, 641, 1023, 1024, 1025, 4095, 65537, 1 << 20, (1 << 21) - 1, 1 << 21};
    for (i64 n = 2; n <= 1030; ++n) lengths.push_back(n);
    u64 seed = 12345;
    auto next = [&] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return seed >> 11;
    };
    for (const i64 n : lengths) {
        const f64 inverse = r3d_span_inverse(n);
        std::vector<i64> ds = {0, 1, -1, n - 1, n, n + 1, limit - 1, limit, -limit, -(limit - 1)};
        for (const i64 q : {limit / n, limit / n - 1, i64{1}, i64{1000}})
            for (const i64 r : {i64{-1}, i64{0}, i64{1}}) ds.push_back(q * n + r);
        for (i32 k = 0; k < 200; ++k) ds.push_back(static_cast<i64>(next() % (2 * limit + 1)) - limit);
        for (const i64 d : ds) {
            if (d < -limit || d > limit) continue;
            ASSERT_EQ(static_cast<i64>(static_cast<f64>(d) * inverse), d / n) << d << " / " << n;
        }
    }
}

TEST_F(Raster, EveryFillCoversTheReferenceSpansWithinAPixelAtEachEnd) {
    const FillFn fills[] = {r3d_fill_flat, r3d_fill_flat_depth, r3d_fill_gouraud, r3d_fill_gouraud_depth,
                            r3d_fill_textured, r3d_fill_textured_depth, r3d_fill_textured_shaded,
                            r3d_fill_textured_shaded_depth};
    for (const auto& shape : SHAPES) {
        const std::vector<RefSpan> ref = reference_spans(shape);
        for (i32 f = 0; f < 8; ++f) {
            SetUp();
            PolygonRecord p = polygon(shape[0], shape[1], shape[2], 200);
            p.red[1] = 90;  // gouraud stays gouraud
            if (f >= 4) texture_on(&p);
            fills[f](&p, 0);
            for (i32 r = 0; r < H; ++r) {
                i32 mismatched = 0;
                for (i32 x = 0; x < W; ++x) {
                    const bool in_ref = x >= ref[r].left && x <= ref[r].right;
                    mismatched += in_ref != (frame[r * W + x] != BACKGROUND);
                }
                EXPECT_LE(mismatched, 2) << "fill " << f << " row " << r << " shape " << shape[0].x;
            }
            // The tables are empty again after every call.
            for (i32 r = 0; r < SPAN_ROWS; ++r) ASSERT_EQ(span_left[r][0], -1) << r;
            for (i32 r = 0; r < SPAN_ROWS; ++r) ASSERT_EQ(span_right[r][0], -1) << r;
        }
    }
}

TEST_F(Raster, GouraudAndTexelValuesFollowTheReferenceInsideTheSpans) {
    // Span steps divide by the pixel count, so a span reaches its right-end
    // value one pixel late: two 5-bit steps of slack against the plane.
    const Corner c[3] = {{6, 3}, {58, 14}, {18, 44}};
    for (bool depth : {false, true}) {
        SetUp();
        PolygonRecord p = polygon(c[0], c[1], c[2]);
        const u16 reds[3] = {0, 255, 120}, greens[3] = {200, 40, 0}, blues[3] = {16, 16, 240};
        for (i32 k = 0; k < 3; ++k) p.red[k] = reds[k], p.green[k] = greens[k], p.blue[k] = blues[k];
        (depth ? r3d_fill_gouraud_depth : r3d_fill_gouraud)(&p, 0);
        const std::vector<RefSpan> ref = reference_spans(c);
        i32 checked = 0;
        for (i32 r = 0; r < H; ++r)
            for (i32 x = ref[r].left + 1; x < ref[r].right; ++x) {
                double w[3];
                weights(c, x, r, w);
                const u16 px = frame[r * W + x];
                const double er = (w[0] * reds[0] + w[1] * reds[1] + w[2] * reds[2]) / 8;
                const double eg = (w[0] * greens[0] + w[1] * greens[1] + w[2] * greens[2]) / 8;
                const double eb = (w[0] * blues[0] + w[1] * blues[1] + w[2] * blues[2]) / 8;
                EXPECT_NEAR(img_red(px), er, 2.0) << x << "," << r;
                EXPECT_NEAR(img_green(px), eg, 2.0) << x << "," << r;
                EXPECT_NEAR(img_blue(px), eb, 2.0) << x << "," << r;
                ++checked;
            }
        EXPECT_GT(checked, 600);
    }
    // Texel coordinates follow the same plane.
    SetUp();
    PolygonRecord p = polygon(c[0], c[1], c[2]);
    texture_on(&p);
    const i32 us[3] = {0, 120, 40}, vs[3] = {0, 6, 14};
    for (i32 k = 0; k < 3; ++k) p.texel_u[k] = us[k], p.texel_v[k] = vs[k];
    r3d_fill_textured(&p, 0);
    const std::vector<RefSpan> ref = reference_spans(c);
    for (i32 r = 0; r < H; ++r)
        for (i32 x = ref[r].left + 1; x < ref[r].right; ++x) {
            double w[3];
            weights(c, x, r, w);
            const double u = w[0] * us[0] + w[1] * us[1] + w[2] * us[2];
            const double v = w[0] * vs[0] + w[1] * vs[1] + w[2] * vs[2];
            const u16 px = frame[r * W + x];
            EXPECT_NEAR(img_red(px), u / 4, 2.0) << x << "," << r;
            EXPECT_NEAR(img_green(px) / 2, v, 2.0) << x << "," << r;
        }
}

// One pixel in the middle of a large triangle, over a known frame colour.
struct PixelCase {
    const char* what;
    FillFn fill;
    bool textured;
    u16 flags;
    u8 shade;      // bits 3..6 of corners
    u16 colour;    // every corner, every channel
    u16 expected;  // with texel (10, 20, 30) and frame (12, 20, 6) | bit 15
};

TEST_F(Raster, PixelRulesOfEveryFillAndBlendKind) {
    constexpr u16 T = img_pixel(10, 20, 30);
    const u16 F = BACKGROUND;
    const u16 page2_of_t = img_pixel(10 - 6, 20 - 6, 30 - 6);  // page n takes 2n + 2
    const PixelCase cases[] = {
        {"textured plain", r3d_fill_textured, true, 0, 0, 255, T},
        {"textured darker", r3d_fill_textured, true, 0, 2 << 3, 255, page2_of_t},
        {"textured brighter", r3d_fill_textured, true, 0, (8 | 3) << 3, 255, img_pixel(16, 26, 31)},
        {"textured half", r3d_fill_textured, true, POLY_HALF_BLEND, 0, 255, img_pixel(11, 20, 18)},
        {"textured mask", r3d_fill_textured, true, POLY_MASK_BLEND, 0, 255, static_cast<u16>(F & 0x7FFF)},
        {"textured half wins", r3d_fill_textured, true, POLY_HALF_BLEND | POLY_MASK_BLEND, 0, 255,
         img_pixel(11, 20, 18)},
        {"shaded plain", r3d_fill_textured_shaded, true, 0, 0, 128, img_pixel(5, 10, 15)},
        {"shaded darker", r3d_fill_textured_shaded, true, 0, 1 << 3, 128, img_pixel(4, 9, 14)},
        {"shaded half", r3d_fill_textured_shaded, true, POLY_HALF_BLEND, 0, 128, img_pixel(5, 10, 9)},
        {"shaded mask", r3d_fill_textured_shaded, true, POLY_MASK_BLEND, 0, 128, img_pixel(6, 10, 3)},
        {"gouraud plain", r3d_fill_gouraud, false, 0, 0, 80, img_pixel(10, 10, 10)},
        {"gouraud brighter", r3d_fill_gouraud, false, 0, (8 | 2) << 3, 80, img_pixel(14, 14, 14)},
        {"gouraud darker", r3d_fill_gouraud, false, 0, 6 << 3, 80, img_pixel(0, 0, 0)},
        {"gouraud half", r3d_fill_gouraud, false, POLY_HALF_BLEND, 0, 80, img_pixel(11, 15, 8)},
        {"gouraud mask", r3d_fill_gouraud, false, POLY_MASK_BLEND, 0, 80, static_cast<u16>(F & 0x7FFF)},
        {"flat full", r3d_fill_flat, false, 0, 0, 300, img_pixel(31, 31, 31)},
        {"flat darker", r3d_fill_flat, false, 0, 1 << 3, 255, img_pixel(29, 29, 29)},
        {"flat half", r3d_fill_flat, false, POLY_HALF_BLEND, 0, 160, img_pixel(16, 20, 13)},
        {"flat mask", r3d_fill_flat, false, POLY_MASK_BLEND, 0, 160, static_cast<u16>(F & 0x7FFF)},
    };
    for (const PixelCase& c : cases) {
        for (bool with_depth : {false, true}) {
            SetUp();
            texture.assign(128 * 16, T);
            PolygonRecord p = polygon({0, 0}, {63, 0}, {32, 47}, c.colour);
            p.flags = c.flags;
            p.corners = static_cast<u8>(3 | c.shade);
            if (c.textured) texture_on(&p);
            FillFn fill = c.fill;
            if (with_depth) {
                if (fill == r3d_fill_textured) fill = r3d_fill_textured_depth;
                else if (fill == r3d_fill_textured_shaded) fill = r3d_fill_textured_shaded_depth;
                else if (fill == r3d_fill_gouraud) fill = r3d_fill_gouraud_depth;
                else fill = r3d_fill_flat_depth;
            }
            fill(&p, 0);
            EXPECT_EQ(frame[10 * W + 32], c.expected) << c.what << (with_depth ? " (depth)" : "");
        }
    }
}

TEST_F(Raster, HandOversAndEmptyShapes) {
    // One corner at 254 sends a textured face to the shaded routine, which
    // scales the texel channels down.
    texture.assign(128 * 16, img_pixel(31, 31, 31));
    PolygonRecord p = polygon({0, 0}, {63, 0}, {32, 47});
    texture_on(&p);
    r3d_fill_textured(&p, 0);
    EXPECT_EQ(frame[10 * W + 32], img_pixel(31, 31, 31));
    SetUp();
    texture.assign(128 * 16, img_pixel(31, 31, 31));
    p.red[2] = 254;
    r3d_fill_textured(&p, 0);
    EXPECT_EQ(img_green(frame[10 * W + 32]), 30);

    struct Empty {
        const char* what;
        Corner a, b, c;
    };
    const Empty empties[] = {
        {"one row", {4, 10}, {60, 10}, {30, 10}},
        {"one pixel wide", {20, 2}, {20, 40}, {20.4f, 20}},
        {"above the clip", {4, -40}, {60, -30}, {30, -20}},
        {"below the clip", {4, 50}, {60, 60}, {30, 90}},
        {"far below the tables", {4, 5000}, {60, 5100}, {30, 9000}},
    };
    for (const Empty& e : empties)
        for (FillFn f : {r3d_fill_flat, r3d_fill_gouraud_depth, r3d_fill_textured_depth}) {
            SetUp();
            PolygonRecord q = polygon(e.a, e.b, e.c);
            texture_on(&q);
            f(&q, 0);
            EXPECT_EQ(drawn(), 0) << e.what;
        }
}

TEST_F(Raster, TexelAddressesWrapWithoutReadingOutsideTheTexture) {
    // Row v = height reads row 0; negative coordinates wrap downwards.
    struct Case {
        i32 u, v;
        u16 expected;
    };
    const Case cases[] = {
        {0, 16, img_pixel(0, 0, 1)},        {5 * 4, 3, img_pixel(5, 6, 1)},    {128, 0, img_pixel(0, 0, 1)},
        {-4, -1, img_pixel(31, 30, 1)},     {-128 * 7 - 8, -33, img_pixel(30, 30, 1)},
    };
    for (const Case& c : cases) {
        SetUp();
        PolygonRecord p = polygon({0, 0}, {63, 0}, {32, 47});
        texture_on(&p);
        for (i32 k = 0; k < 3; ++k) p.texel_u[k] = c.u, p.texel_v[k] = c.v;
        r3d_fill_textured(&p, 0);
        EXPECT_EQ(frame[10 * W + 32], c.expected) << c.u << "," << c.v;
    }
    // A texture of height 0 is no texture: the face is filled in its colour.
    SetUp();
    PolygonRecord p = polygon({0, 0}, {63, 0}, {32, 47}, 80);
    texture_on(&p);
    p.texture_height = 0;
    r3d_fill_textured_depth(&p, 0);
    EXPECT_EQ(frame[10 * W + 32], img_pixel(10, 10, 10));
    // ... and a shadow without one draws nothing.
    SetUp();
    r3d_fill_textured(&p, -14);
    EXPECT_EQ(drawn(), 0);
}

TEST_F(Raster, HugeAndNonFiniteCoordinatesStayInsideTheTarget) {
    const f32 inf = std::numeric_limits<f32>::infinity(), nan = std::numeric_limits<f32>::quiet_NaN();
    const Corner bad[][3] = {
        {{nan, 0}, {60, 10}, {30, 40}},
        {{-inf, -inf}, {inf, 10}, {30, inf}},
        {{-3e9f, 5}, {3e9f, 6}, {0, 3e9f}},
        {{10, nan}, {nan, nan}, {30, 40}},
    };
    for (const auto& b : bad)
        for (FillFn f : {r3d_fill_flat_depth, r3d_fill_gouraud, r3d_fill_textured_depth, r3d_fill_textured_shaded}) {
            SetUp();
            PolygonRecord p = polygon(b[0], b[1], b[2], 100);
            p.red[0] = 200;
            texture_on(&p);
            p.texel_u[1] = std::numeric_limits<i32>::max();
            p.texel_v[2] = std::numeric_limits<i32>::min();
            p.depth[0] = inf;
            p.depth[1] = -inf;
            f(&p, 0);
            for (i32 r = 0; r < SPAN_ROWS; ++r) ASSERT_EQ(span_left[r][0], -1);
        }
}

TEST_F(Raster, ShadowsDarkenOnceWithTheDepthBufferAndTwiceWithout) {
    // Shade levels -14 .. -2 pick shade pages 3, 2, 1, 1 ...
    struct Level {
        i32 level, page;
    };
    const Level levels[] = {{-14, 3}, {-10, 2}, {-6, 1}, {-2, 1}, {-64, 15}};
    for (const Level& l : levels)
        for (bool depth : {false, true}) {
            SetUp();
            PolygonRecord a = polygon({0, 0}, {63, 0}, {0, 47});
            PolygonRecord b = polygon({0, 0}, {63, 0}, {63, 47});
            texture_on(&a);
            texture_on(&b);
            const FillFn f = depth ? r3d_fill_textured_depth : r3d_fill_textured;
            f(&a, l.level);
            f(&b, l.level);
            const u16 once = shade_table[l.page * COLOUR_COUNT + (BACKGROUND & 0x7FFF)];
            const u16 twice = shade_table[l.page * COLOUR_COUNT + once];
            EXPECT_EQ(frame[5 * W + 32], depth ? once : twice) << l.level;
            if (depth) {
                EXPECT_EQ(software_depth_buffer[5 * W + 32], SHADOW_DEPTH_MARK);
            }
        }
}

// Corner depths are held inside 0 .. 32765: a face however far away still
// draws over the cleared buffer (0x7FFF) and never stores the shadow mark, so
// a shadow falling on it later still darkens it; one in front of the eye
// stores 0.
TEST_F(Raster, CornerDepthsStayBetweenTheEyeAndTheShadowMark) {
    struct Case {
        f32 depth;
        i32 stored;
    } cases[] = {{100.0f, 100}, {32765.0f, 32765}, {32766.0f, 32765}, {40000.0f, 32765}, {1e9f, 32765}, {-500.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        SetUp();
        r3d_ensure_software_depth_buffer();
        PolygonRecord face = polygon({0, 0}, {63, 0}, {32, 47}, 255);
        for (i32 k = 0; k < 3; ++k) face.depth[k] = c.depth;
        r3d_fill_flat_depth(&face, 0);
        EXPECT_EQ(frame[10 * W + 32], img_pixel(31, 31, 31));
        EXPECT_EQ(software_depth_buffer[10 * W + 32], c.stored);
        PolygonRecord shadow = face;
        for (i32 k = 0; k < 3; ++k) shadow.depth[k] = 0.0f;
        texture_on(&shadow);
        r3d_fill_textured_depth(&shadow, -14);
        EXPECT_NE(frame[10 * W + 32], img_pixel(31, 31, 31));  // the shadow fell on it
        EXPECT_EQ(software_depth_buffer[10 * W + 32], SHADOW_DEPTH_MARK);
    }
}

TEST_F(Raster, TheNearerFaceWinsWhicheverIsDrawnFirstAndBlendsDrawOverAll) {
    for (bool near_first : {false, true}) {
        SetUp();
        r3d_ensure_software_depth_buffer();
        PolygonRecord near = polygon({0, 0}, {63, 0}, {32, 47}, 255);
        PolygonRecord far = polygon({0, 0}, {63, 0}, {32, 47}, 64);
        for (i32 k = 0; k < 3; ++k) near.depth[k] = 100, far.depth[k] = 9000;
        if (near_first) {
            r3d_fill_flat_depth(&near, 0);
            r3d_fill_flat_depth(&far, 0);
        } else {
            r3d_fill_flat_depth(&far, 0);
            r3d_fill_flat_depth(&near, 0);
        }
        EXPECT_EQ(frame[10 * W + 32], img_pixel(31, 31, 31));
        EXPECT_EQ(software_depth_buffer[10 * W + 32], 100);
        // A half-and-half face behind everything still draws, and takes its depth.
        PolygonRecord glass = far;
        glass.flags = POLY_HALF_BLEND;
        r3d_fill_flat_depth(&glass, 0);
        EXPECT_EQ(frame[10 * W + 32], img_pixel(19, 19, 19));
        EXPECT_EQ(software_depth_buffer[10 * W + 32], 9000);
    }
    // The corner depth takes the bias of the object being drawn.
    SetUp();
    r3d_set_depth_bias(5000.0f);
    PolygonRecord p = polygon({0, 0}, {63, 0}, {32, 47});
    r3d_fill_flat_depth(&p, 0);
    EXPECT_EQ(software_depth_buffer[10 * W + 32], 5000);
}

TEST_F(Raster, TheDepthBufferHasTheSizeOfTheTargetItServes) {
    r3d_ensure_software_depth_buffer();
    std::vector<u16> big(200 * 150, BACKGROUND);
    r3d_set_software_target(big.data(), 200, 150);
    EXPECT_EQ(software_pitch, 400) << "two bytes a pixel, rows the target's width";
    draw_target = DrawTarget{big.data(), big.data(), 200, 150, 0, 0, 200, 150};
    // Corners (40, 60), (160, 60), (100, 145) of the 200 x 150 target.
    PolygonRecord p = polygon({0, 0}, {63, 0}, {32, 47});
    const f32 xs[3] = {-60, 60, 0}, ys[3] = {-15, -15, 70};
    for (i32 k = 0; k < 3; ++k) p.screen_x[k] = xs[k], p.screen_y[k] = ys[k];
    r3d_fill_flat_depth(&p, 0);
    ASSERT_NE(software_depth_buffer, nullptr);
    EXPECT_EQ(software_depth_buffer[140 * 200 + 100], 0);
    EXPECT_EQ(big[140 * 200 + 100], img_pixel(31, 31, 31));
}

// A target taller than the span tables: the rows the tables hold are
// filled, the rows past them are left alone, and nothing is written outside
// the tables (the sanitizers watch that).
TEST_F(Raster, ATargetTallerThanTheSpanTablesIsFilledOnlyWithinThem) {
    constexpr i32 TW = 16, TH = SPAN_ROWS + 200;
    std::vector<u16> tall(static_cast<size_t>(TW) * TH, BACKGROUND);
    r3d_set_software_target(tall.data(), TW, TH);
    draw_target = DrawTarget{tall.data(), tall.data(), TW, TH, 0, 0, TW, TH};
    const FillFn fills[] = {r3d_fill_flat, r3d_fill_flat_depth, r3d_fill_textured_shaded_depth};
    for (i32 k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const FillFn f = fills[k];
        std::fill(tall.begin(), tall.end(), BACKGROUND);
        r3d_clear_software_depth_buffer();
        // From the top row to the bottom one, across the whole width.
        PolygonRecord p = polygon({0, 0}, {0, 0}, {0, 0}, 200);
        const f32 xs[3] = {-TW / 2 - 1, TW / 2 + 1, -TW / 2 - 1}, ys[3] = {-TH / 2, -TH / 2, TH / 2};
        for (i32 k = 0; k < 3; ++k) p.screen_x[k] = xs[k], p.screen_y[k] = ys[k];
        texture_on(&p);
        f(&p, 0);
        i32 inside = 0, past = 0;
        for (i32 y = 0; y < TH; ++y)
            for (i32 x = 0; x < TW; ++x) (y < SPAN_ROWS ? inside : past) += tall[static_cast<size_t>(y) * TW + x] != BACKGROUND;
        EXPECT_GT(inside, SPAN_ROWS * 2);
        EXPECT_EQ(past, 0);
        for (i32 r = 0; r < SPAN_ROWS; ++r) ASSERT_EQ(span_left[r][0], -1) << r;
    }
}

TEST(DepthStepping, SoftwareAndHardwareStepsAndTheirFloors) {
    r3d_set_depth_step(SOFTWARE_DEPTH_STEP);
    r3d_set_depth_bias(SOFTWARE_DEPTH_START);
    EXPECT_EQ(depth_bias_int, 32685);
    r3d_step_depth_bias();
    EXPECT_EQ(depth_bias_int, 32603);
    r3d_step_depth_bias();
    EXPECT_EQ(depth_bias_int, 32521);
    // Past about 400 objects the depth holds at the floor instead of going
    // below 0, where every depth test would pass.
    for (i32 i = 0; i < 600; ++i) r3d_step_depth_bias();
    EXPECT_EQ(depth_bias_int, SOFTWARE_DEPTH_FLOOR);

    r3d_set_depth_step(HARDWARE_DEPTH_STEP);
    r3d_set_depth_bias(HARDWARE_DEPTH_START);
    r3d_step_depth_bias();
    EXPECT_FLOAT_EQ(depth_bias, 0.95f - 0.002375f);
    for (i32 i = 0; i < 398; ++i) r3d_step_depth_bias();
    EXPECT_GT(depth_bias, 0.0f);
    for (i32 i = 0; i < 100; ++i) r3d_step_depth_bias();
    EXPECT_FLOAT_EQ(depth_bias, HARDWARE_DEPTH_FLOOR);
}

// A seeded scene of every fill, blend kind and shade, to the last bit: the
// fills made faster must draw the same. Each row of the table draws its
// scene into its clip rectangle, with a texture of its height (wrapping by
// mask or by modulo) and triangles of its size.
struct SeededScene {
    const char* name;
    i32 clip_left, clip_top, clip_right, clip_bottom;
    i16 texture_height;
    i32 spread_x, spread_y;  // corners within +-spread of the centre
    u32 seed;
    u64 digest;
};

TEST_F(Raster, ASeededSceneDrawsExactlyAsBefore) {
    const SeededScene scenes[] = {
        {"whole target, 16 rows", 0, 0, W, H, 16, 45, 35, 3, 977710679494371933ull},
        {"clipped, 24 rows", 7, 5, W - 9, H - 6, 24, 60, 50, 17, 17776305016431998978ull},
        {"clipped, 12 rows, small", 3, 9, W - 2, H - 11, 12, 20, 16, 29, 15179266403334038084ull},
        {"whole target, 64 rows, large", 0, 0, W, H, 64, 120, 90, 41, 14745962986953235205ull},
    };
    const FillFn fills[] = {r3d_fill_flat, r3d_fill_flat_depth, r3d_fill_gouraud, r3d_fill_gouraud_depth,
                            r3d_fill_textured, r3d_fill_textured_depth, r3d_fill_textured_shaded,
                            r3d_fill_textured_shaded_depth};
    const u16 flag_kinds[] = {0, POLY_HALF_BLEND, POLY_MASK_BLEND};
    for (const SeededScene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        // The first scene keeps the fixture's texture; the others get one with see-through texels.
        if (&scene != &scenes[0]) {
            texture.assign(128 * 64, 0);
            for (i32 v = 0; v < 64; ++v)
                for (i32 u = 0; u < 128; ++u)
                    texture[v * 128 + u] = (u + v) % 37 == 0 ? 0 : img_pixel(u / 4, (v * 2) % 32, v % 7);
        }
        frame.assign(W * H, BACKGROUND);
        draw_target = DrawTarget{frame.data(), frame.data(), W, H, scene.clip_left, scene.clip_top, scene.clip_right,
                                 scene.clip_bottom};
        r3d_free_software_depth_buffer();
        u32 seed = scene.seed;
        const auto next = [&seed] {
            seed = seed * 214013u + 2531011u;
            return static_cast<i32>((seed >> 16) & 0x7FFF);
        };
        u64 digest = 14695981039346656037ull;
        for (i32 t = 0; t < 400; ++t) {
            PolygonRecord p{};
            p.corners = static_cast<u8>(3 | (next() % 16) << 3);
            p.flags = flag_kinds[next() % 3];
            for (i32 k = 0; k < 3; ++k) {
                // One draw a statement: compilers order the operands of one expression differently.
                p.screen_x[k] = static_cast<f32>(next() % (2 * scene.spread_x) - scene.spread_x);
                p.screen_x[k] += static_cast<f32>(next() % 8) / 8.0f;
                p.screen_y[k] = static_cast<f32>(next() % (2 * scene.spread_y) - scene.spread_y);
                p.screen_y[k] += static_cast<f32>(next() % 8) / 8.0f;
                p.depth[k] = static_cast<f32>(next() % 30000);
                p.red[k] = static_cast<u16>(next() % 300);
                p.green[k] = static_cast<u16>(next() % 300);
                p.blue[k] = static_cast<u16>(next() % 300);
                p.texel_u[k] = next() % 400 - 200;
                p.texel_v[k] = next() % 60 - 30;
            }
            texture_on(&p);
            p.texture_height = scene.texture_height;
            const i32 level = next() % 5 == 0 ? -2 - next() % 13 : 0;
            fills[next() % 8](&p, level);
            if (t % 50 == 49) {
                for (u16 px : frame) digest = ((digest ^ (px & 0xFF)) * 1099511628211ull ^ (px >> 8)) * 1099511628211ull;
                ASSERT_NE(software_depth_buffer, nullptr);
                for (i32 i = 0; i < W * H; ++i) digest = (digest ^ software_depth_buffer[i]) * 1099511628211ull;
            }
        }
        EXPECT_EQ(digest, scene.digest);
    }
}

}  // namespace raster_test_cpp
