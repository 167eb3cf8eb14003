// The blitters against a per-pixel model: for every target pixel the model
// asks "does the drawn rectangle cover it, is it inside the bounds, which
// source pixel lands here, what does the mode write", with no clipping
// arithmetic of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "media/blit.h"
#include "media/blit_wide.h"
#include "media/draw_target.h"
#include "media/image.h"
#include "media/shade.h"

namespace blit_test_cpp {

namespace {

constexpr i32 TW = 16;
constexpr i32 TH = 12;

// Fills a buffer with repeatable noise, so that a wrongly written or skipped pixel stands out, and
// makes it the global draw target. The clip is set last because it is held to the width and height
// set just before.
struct Target {
    std::vector<u16> pixels;
    explicit Target(i32 w = TW, i32 h = TH) : pixels(static_cast<size_t>(w) * h) {
        u32 seed = 12345;
        for (u16& p : pixels) {
            seed = seed * 214013 + 2531011;
            p = static_cast<u16>(seed >> 16);
        }
        draw_target = DrawTarget{};
        draw_target.image_pixels = draw_target.text_pixels = pixels.data();
        draw_target.width = w;
        draw_target.height = h;
        img_set_clip_rect(0, 0, w, h);
    }
    // The global target points into this object's vector, so it is cleared before the vector is
    // freed.
    ~Target() { draw_target = DrawTarget{}; }
};

// A 6 x 5 source with key pixels, zero pixels and bit-15 pixels mixed in.
struct Source {
    std::vector<u16> pixels;
    std::vector<u16> map;
    Image image{};
    // The map runs parallel to the pixels, one entry for each. A generator with a fixed start
    // keeps every run the same.
    explicit Source(u32 seed = 777) : pixels(30), map(30) {
        for (size_t i = 0; i < pixels.size(); ++i) {
            seed = seed * 214013 + 2531011;
            const u16 r = static_cast<u16>(seed >> 16);
            // The tests are made in order, so index 14, which fits the first two, is a key pixel.
            // Besides the plain key there are pixels equal to the key but for bit 15, which some
            // modes treat as the key and others draw.
            pixels[i] = i % 7 == 0 ? 0x7C1F : i % 11 == 3 ? 0 : i % 5 == 2 ? (0x7C1F | 0x8000) : r;
            seed = seed * 214013 + 2531011;
            // The map is 0 down the whole of column 4, the value that leaves the target pixel
            // alone.
            map[i] = i % 6 == 4 ? 0 : static_cast<u16>(seed >> 16) & 0x7FFF;
        }
        image.pixels = pixels.data();
        image.width = 6;
        image.height = 5;
        image.colour_key = 0x7C1F;
    }
};

enum class Mode {
    Blit,
    BlitClipped,
    Keyed,
    KeyedClipped,
    Translucent,
    Scaled,
    ScaledKeyed,
    ScaledTranslucent,
    ScaledTranslucentClipped,
    ScaledKeyedClipped,
    ScaledClipped,
};

bool mode_clipped(Mode m) {
    return m == Mode::BlitClipped || m == Mode::KeyedClipped || m == Mode::ScaledTranslucentClipped ||
           m == Mode::ScaledKeyedClipped || m == Mode::ScaledClipped;
}
// Relies on the order of the enum: every mode from Scaled on is a scaled one, so a new unscaled
// mode has to go before it.
bool mode_scaled(Mode m) { return m >= Mode::Scaled; }
// The number of fraction bits a mode steps through the source with. The two bits of rounding
// behaviour differ, so a model using 8 bits for a 12-bit mode would pick other source pixels.
int mode_shift(Mode m) { return m == Mode::ScaledKeyedClipped || m == Mode::ScaledClipped ? 12 : 8; }

// Channel 0 is red in the top five bits, 1 is green and 2 is blue; bit 15 is ignored.
i32 ch(u16 p, int c) { return c == 0 ? (p >> 10) & 31 : c == 1 ? (p >> 5) & 31 : p & 31; }
u16 rgb(i32 r, i32 g, i32 b) { return static_cast<u16>(r << 10 | g << 5 | b); }
i32 lim(i32 v) { return v > 31 ? 31 : v; }

// What one mode writes for source s (map pixel m or none) over target t;
// returns t when the pixel is skipped.
u16 model_pixel(Mode mode, u16 s, const u16* m, u16 key, bool skips_key, u16 t) {
    switch (mode) {
    case Mode::Blit:
    case Mode::BlitClipped:
    case Mode::Scaled:
    case Mode::ScaledClipped: return s;
    case Mode::Keyed:
    case Mode::KeyedClipped:
    case Mode::ScaledKeyed: return s == key ? t : s;
    case Mode::ScaledKeyedClipped: return (s & 0x7FFF) == key ? t : static_cast<u16>(s & 0x7FFF);
    default: break;
    }
    const bool clipped = mode == Mode::ScaledTranslucentClipped;
    const bool is_key = clipped ? (s & 0x7FFF) == (key & 0x7FFF) : s == key;
    // Without a map the result is the average of source and target, and source pixels that are 0
    // or the key are skipped whatever skips_key says.
    if (!m) {
        if (s == 0 || is_key) return t;
        return rgb((ch(s, 0) + ch(t, 0)) / 2, (ch(s, 1) + ch(t, 1)) / 2, (ch(s, 2) + ch(t, 2)) / 2);
    }
    if (*m == 0 || (skips_key && is_key)) return t;
    i32 out[3];
    for (int c = 0; c < 3; ++c) {
        const i32 a = ch(*m, c), sc = ch(s, c), tc = ch(t, c);
        // The clipped form divides once, the other divides each part and loses both remainders.
        // With map 31, source 20 and target 31 the first gives (32 * 20 + 31) / 32 = 20, the
        // second 0 + 19 = 19.
        out[c] = clipped ? lim(((a + 1) * sc + tc * (32 - a)) / 32) : lim(tc * (32 - a) / 32 + a * sc / 32);
    }
    return rgb(out[0], out[1], out[2]);
}

struct Clip {
    i32 x, y, w, h;
};

// The target is taken by value: it comes in as it was before the blit, and pixels that are not
// covered go back unchanged, so stray writes are caught as well.
std::vector<u16> model_blit(Mode mode, const Source& src, bool with_map, bool skips_key, i32 x, i32 y, i32 w, i32 h,
                            const Clip& clip, std::vector<u16> t, i32 tw = TW, i32 th = TH) {
    const Image& im = src.image;
    // Unscaled modes take their size from the picture, so the width and height passed in have no
    // effect on them.
    if (!mode_scaled(mode)) {
        w = im.width;
        h = im.height;
    }
    if (w <= 0 || h <= 0) return t;
    const int shift = mode_shift(mode);
    // The step is rounded down, which keeps the last column inside the source: 6 columns drawn 7
    // wide step by 1536 / 7 = 219, and column 6 reads 6 * 219 >> 8 = 5.
    const i64 step_x = (static_cast<i64>(im.width) << shift) / w;
    const i64 step_y = (static_cast<i64>(im.height) << shift) / h;
    for (i32 ty = 0; ty < th; ++ty)
        for (i32 tx = 0; tx < tw; ++tx) {
            if (tx < x || tx >= x + w || ty < y || ty >= y + h) continue;
            if (mode_clipped(mode) && (tx < clip.x || tx >= clip.x + clip.w || ty < clip.y || ty >= clip.y + clip.h))
                continue;
            // Source positions count from the drawn rectangle's own corner, even when that corner
            // is off the target; clipping must not shift the picture.
            i64 sx = tx - x, sy = ty - y;
            if (mode_scaled(mode)) {
                sx = (sx * step_x) >> shift;
                sy = (sy * step_y) >> shift;
            }
            const size_t si = static_cast<size_t>(sy * im.width + sx);
            u16& d = t[static_cast<size_t>(ty * tw + tx)];
            d = model_pixel(mode, src.pixels[si], with_map ? &src.map[si] : nullptr,
                            static_cast<u16>(im.colour_key), skips_key, d);
        }
    return t;
}

void run_blit(Mode mode, Image* im, const u16* map, i32 x, i32 y, i32 w, i32 h) {
    switch (mode) {
    case Mode::Blit: img_blit(im, x, y); break;
    case Mode::BlitClipped: img_blit_clipped(im, x, y); break;
    case Mode::Keyed: img_blit_keyed(im, x, y); break;
    case Mode::KeyedClipped: img_blit_keyed_clipped(im, x, y); break;
    case Mode::Translucent: img_blit_translucent(im, map, x, y); break;
    case Mode::Scaled: img_blit_scaled(im, x, y, w, h); break;
    case Mode::ScaledKeyed: img_blit_scaled_keyed(im, x, y, w, h); break;
    case Mode::ScaledTranslucent: img_blit_scaled_translucent(im, map, x, y, w, h); break;
    case Mode::ScaledTranslucentClipped: img_blit_scaled_translucent_clipped(im, map, x, y, w, h); break;
    case Mode::ScaledKeyedClipped: img_blit_scaled_keyed_clipped(im, x, y, w, h); break;
    case Mode::ScaledClipped: img_blit_scaled_clipped(im, x, y, w, h); break;
    }
}

// Works for targets of the standard TW x TH size, as it turns an index back into column and row
// with TW.
std::string diff(const std::vector<u16>& got, const std::vector<u16>& want) {
    std::string out;
    for (i32 i = 0; i < TW * TH; ++i)
        if (got[i] != want[i]) {
            char line[80];
            std::snprintf(line, sizeof line, " (%d,%d) got %04x want %04x", i % TW, i / TW, got[i], want[i]);
            out += line;
            // Enough to see the pattern of a failure without printing every pixel of a wrong
            // picture.
            if (out.size() > 400) break;
        }
    return out;
}

struct Placement {
    i32 x, y, w, h;
};

// Inside, across each edge and corner, wholly outside; for scaled members
// also enlarged, shrunk, odd sizes, a single pixel and empty sizes.
const Placement placements[] = {
    {3, 2, 6, 5},    {-4, 3, 6, 5},  {12, 4, 6, 5},  {5, -3, 6, 5},   {5, 9, 6, 5},  {-3, -2, 6, 5},
    {13, 10, 6, 5},  {20, 3, 6, 5},  {-10, 3, 6, 5}, {2, 1, 12, 10},  {-5, -4, 12, 10}, {4, 3, 3, 2},
    {1, 1, 7, 3},    {0, 0, 16, 12}, {6, 6, 1, 1},   {2, 2, 0, 4},    {2, 2, 4, -1},  {-20, -20, 40, 30},
};
// The whole target, a part of it, and a rectangle of no width, through which the clipped modes
// must draw nothing.
const Clip clips[] = {{0, 0, TW, TH}, {3, 2, 8, 7}, {5, 5, 0, 3}};
const Mode modes[] = {Mode::Blit,        Mode::BlitClipped, Mode::Keyed,
                      Mode::KeyedClipped, Mode::Translucent, Mode::Scaled,
                      Mode::ScaledKeyed, Mode::ScaledTranslucent, Mode::ScaledTranslucentClipped,
                      Mode::ScaledKeyedClipped, Mode::ScaledClipped};

// The row kernels the blitters can run on this machine: the plain loops
// always, the wide ones where the processor has them. A choice holds while
// it lives.
std::vector<i32> kernel_choices() {
    std::vector<i32> choices{0};
    if (blit_wide_supported()) choices.push_back(1);
    return choices;
}
struct KernelChoice {
    // Switches the global kernel choice and remembers the former one, which the destructor puts
    // back even when a failed ASSERT leaves the test early.
    explicit KernelChoice(i32 wide) : saved(blit_wide_on) { blit_wide_on = wide; }
    ~KernelChoice() { blit_wide_on = saved; }
    // A copy would put the saved value back a second time, at the end of its own life.
    KernelChoice(const KernelChoice&) = delete;
    KernelChoice& operator=(const KernelChoice&) = delete;
    i32 saved;
};

// For these modes a null map is a case of its own, so the main test runs them three times.
bool mode_takes_map(Mode m) {
    return m == Mode::Translucent || m == Mode::ScaledTranslucent || m == Mode::ScaledTranslucentClipped;
}

}  // namespace

TEST(Blitters, EveryModeMatchesThePerPixelModel) {
    for (const i32 wide_on : kernel_choices()) {
        const KernelChoice kernels(wide_on);
        SCOPED_TRACE(wide_on ? "wide kernels" : "plain loops");
        for (Mode mode : modes)
            for (const Placement& p : placements)
                for (const Clip& c : clips)
                    for (int variant = 0; variant < (mode_takes_map(mode) ? 3 : 1); ++variant) {
                        // Variant 0 has no map, 1 has a map, and 2 has a map and skips key pixels
                        // as well.
                        const bool with_map = variant > 0;
                        const bool skips_key = variant == 2;
                        Target target;
                        // Must follow the Target, whose constructor opens the clip to the whole
                        // buffer.
                        img_set_clip_rect(c.x, c.y, c.w, c.h);
                        Source src;
                        // Worked out before the blit, while the target still holds its first
                        // contents.
                        const std::vector<u16> want =
                            model_blit(mode, src, with_map, skips_key, p.x, p.y, p.w, p.h, c, target.pixels);
                        // A global switch, set just around the call so that it can't affect the
                        // next combination.
                        img_translucent_skips_key = skips_key;
                        run_blit(mode, &src.image, with_map ? src.map.data() : nullptr, p.x, p.y, p.w, p.h);
                        img_translucent_skips_key = 0;
                        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode) << " at " << p.x << ","
                                                        << p.y << " " << p.w << "x" << p.h << " clip " << c.x << ","
                                                        << c.y << " " << c.w << "x" << c.h << " variant " << variant);
                        EXPECT_EQ(target.pixels, want) << diff(target.pixels, want);
                        // A blit notes its position in the image even when nothing of it is
                        // visible or its size is empty.
                        EXPECT_EQ(src.image.x, p.x);
                        EXPECT_EQ(src.image.y, p.y);
                    }
    }
}

// Rows far wider than the small target above, so that a scaled row is
// stepped in several pieces: it must step on where the last piece ended.
TEST(Blitters, WideScaledRowsMatchThePerPixelModel) {
    for (const i32 wide_on : kernel_choices()) {
        const KernelChoice kernels(wide_on);
        SCOPED_TRACE(wide_on ? "wide kernels" : "plain loops");
        constexpr i32 WIDE = 1500, ROWS = 4;
        // At full width the 8-bit step is 1536 / 1500 = 1, so each source column covers 256 target
        // columns and a piece that restarts in the wrong place shows. The others start left of the
        // target, end exactly at its right edge, or are small.
        const Placement wide[] = {{0, 0, WIDE, ROWS}, {-333, 1, 1401, 2}, {211, -1, 1289, 7}, {17, 0, 6, 5}};
        const Clip clip{5, 1, 1300, 2};
        for (Mode mode : modes) {
            if (!mode_scaled(mode)) continue;
            for (const Placement& p : wide) {
                Target target(WIDE, ROWS);
                img_set_clip_rect(clip.x, clip.y, clip.w, clip.h);
                Source src;
                const std::vector<u16> want =
                    model_blit(mode, src, false, false, p.x, p.y, p.w, p.h, clip, target.pixels, WIDE, ROWS);
                run_blit(mode, &src.image, nullptr, p.x, p.y, p.w, p.h);
                EXPECT_TRUE(target.pixels == want) << "mode " << static_cast<int>(mode) << " at " << p.x << "," << p.y
                                                    << " " << p.w << "x" << p.h;
            }
        }
    }
}

// The scaled members that step whole rows (and the shadows), against the form
// that steps every pixel through the source on its own, over random pictures (sizes, keys
// with and without bit 15, key pixels in runs and alone), drawn shrunk,
// stretched, at their own width or height only, across the target's edges
// and clipped: the rows' columns worked out once and repeated source rows
// reused must land exactly the same pixels.
TEST(Blitters, RowSteppedScalingMatchesPixelSteppingOnRandomPictures) {
    for (const i32 wide_on : kernel_choices()) {
        const KernelChoice kernels(wide_on);
        SCOPED_TRACE(wide_on ? "wide kernels" : "plain loops");
        constexpr i32 W = 160, H = 120;
        u32 seed = 2024;
        // Gives 0 to n - 1 from the upper bits of the generator, so n must be above 0. The seed
        // starts again for each kernel choice, which gives both the same pictures.
        auto next = [&seed](i32 n) {
            seed = seed * 214013u + 2531011u;
            return static_cast<i32>((seed >> 16) & 0x7FFF) % n;
        };
        const Mode rowed[] = {Mode::Scaled, Mode::ScaledKeyed, Mode::ScaledKeyedClipped, Mode::ScaledClipped};
        for (i32 round = 0; round < 400; ++round) {
            Source src;
            const i32 iw = 1 + next(40), ih = 1 + next(40);
            // About one key in four has bit 15 set, since the modes differ in how they compare it.
            const u16 key = static_cast<u16>(next(0x8000) | (next(4) == 0 ? 0x8000 : 0));
            src.pixels.assign(static_cast<size_t>(iw) * ih, 0);
            for (size_t i = 0; i < src.pixels.size(); ++i) {
                const i32 kind = next(6);
                // About a sixth of the pixels are the key and a sixth the key with bit 15 flipped;
                // random values alone would hardly ever hit either.
                src.pixels[i] = kind == 0 ? key : kind == 1 ? static_cast<u16>(key ^ 0x8000) : static_cast<u16>(next(0x8000) | next(2) << 15);
            }
            // The assign above may have moved the buffer, so the image has to be pointed at it
            // again.
            src.image.pixels = src.pixels.data();
            src.image.width = iw;
            src.image.height = ih;
            src.image.colour_key = key;
            const i32 shape = next(4);
            // Shape 1 keeps the picture's own width and shape 2 its own height; otherwise the size
            // is free, up to 240 x 120.
            const i32 w = shape == 1 ? iw : 1 + next(3 * W / 2);
            const i32 h = shape == 2 ? ih : 1 + next(H);
            // x runs from -w - 4 to W + 3, so pictures fall inside, across either edge, or just
            // wholly outside.
            const i32 x = next(W + w) - w + next(9) - 4, y = next(H + h) - h + next(9) - 4;
            // The rectangle may be empty or reach past the target.
            const Clip clip{next(W / 2), next(H / 2), next(W), next(H)};
            for (Mode mode : rowed) {
                Target target(W, H);
                img_set_clip_rect(clip.x, clip.y, clip.w, clip.h);
                const std::vector<u16> want = model_blit(mode, src, false, false, x, y, w, h, clip, target.pixels, W, H);
                run_blit(mode, &src.image, nullptr, x, y, w, h);
                ASSERT_TRUE(target.pixels == want) << "round " << round << " mode " << static_cast<int>(mode) << ": "
                                                   << iw << "x" << ih << " key " << key << " drawn at " << x << ","
                                                   << y << " " << w << "x" << h;
            }
            // Shadows step 8.8 as well and move every channel of the target
            // under a non-key pixel by the same amount, held to 0..31.
            const i32 delta = next(81) - 40;
            for (const bool clipped : {false, true}) {
                Target target(W, H);
                img_set_clip_rect(clip.x, clip.y, clip.w, clip.h);
                std::vector<u16> want = target.pixels;
                const i64 step_x = (static_cast<i64>(iw) << 8) / w, step_y = (static_cast<i64>(ih) << 8) / h;
                for (i32 ty = std::max(0, y); ty < std::min(H, y + h); ++ty)
                    for (i32 tx = std::max(0, x); tx < std::min(W, x + w); ++tx) {
                        if (clipped && (tx < clip.x || tx >= clip.x + clip.w || ty < clip.y || ty >= clip.y + clip.h))
                            continue;
                        const u16 sp = src.pixels[static_cast<size_t>(((ty - y) * step_y >> 8) * iw + ((tx - x) * step_x >> 8))];
                        u16& d = want[static_cast<size_t>(ty * W + tx)];
                        // The whole word is compared, so a pixel that differs from the key in bit
                        // 15 does cast a shadow.
                        if (sp == key) continue;
                        const auto move = [delta](i32 c) { return std::clamp(c + delta, 0, 31); };
                        // The new pixel is put together from its three channels, so bit 15 of the
                        // target is cleared.
                        d = rgb(move(ch(d, 0)), move(ch(d, 1)), move(ch(d, 2)));
                    }
                if (clipped)
                    img_blit_scaled_shadow_clipped(&src.image, x, y, w, h, delta);
                else
                    img_blit_scaled_shadow(&src.image, x, y, w, h, delta);
                ASSERT_TRUE(target.pixels == want) << "round " << round << " shadow " << delta << (clipped ? " clipped" : "")
                                                   << ": " << iw << "x" << ih << " drawn at " << x << "," << y << " " << w
                                                   << "x" << h;
            }
        }
    }
}

// Pictures as wide as map art, drawn at their own width (rows longer than
// one vector), halved, shrunk so far that a vector's columns reach past two
// vectors of source, and stretched, under each kernel: the rows and their
// tails land the model's pixels, and the shadows move what their model moves.
TEST(Blitters, LargePicturesMatchThePerPixelModelUnderEachKernel) {
    constexpr i32 W = 300, H = 90;
    u32 seed = 4242;
    auto next = [&seed](i32 n) {
        seed = seed * 214013u + 2531011u;
        return static_cast<i32>((seed >> 16) & 0x7FFF) % n;
    };
    const Mode rowed[] = {Mode::Scaled, Mode::ScaledKeyed, Mode::ScaledKeyedClipped, Mode::ScaledClipped};
    for (i32 round = 0; round < 120; ++round) {
        Source src;
        const i32 iw = 1 + next(130), ih = 1 + next(40);
        const u16 key = static_cast<u16>(next(0x8000) | (next(4) == 0 ? 0x8000 : 0));
        src.pixels.assign(static_cast<size_t>(iw) * ih, 0);
        for (u16& px : src.pixels) {
            const i32 kind = next(5);
            px = kind == 0 ? key : kind == 1 ? static_cast<u16>(key ^ 0x8000) : static_cast<u16>(next(0x8000) | next(2) << 15);
        }
        src.image.pixels = src.pixels.data();
        src.image.width = iw;
        src.image.height = ih;
        src.image.colour_key = key;
        // Goes round five shapes in turn: own size, half width, a third of the width, and two
        // rounds of free width. Each gets 24 of the 120 rounds.
        const i32 shape = round % 5;
        const i32 w = shape == 0 ? iw : shape == 1 ? std::max(1, iw / 2) : shape == 2 ? std::max(1, iw / 3) : 1 + next(W);
        const i32 h = shape == 0 ? ih : 1 + next(H);
        const i32 x = next(W + w) - w, y = next(H + h) - h;
        // At least half the target each way, so that long rows survive the clipping and the wide
        // kernels get full vectors as well as tails.
        const Clip clip{next(W / 3), next(H / 3), W / 2 + next(W / 2), H / 2 + next(H / 2)};
        const i32 delta = next(81) - 40;
        const i64 step_x = (static_cast<i64>(iw) << 8) / w, step_y = (static_cast<i64>(ih) << 8) / h;
        // The picture, placement and clip are drawn before this loop, so both kernels are given
        // the same work.
        for (const i32 wide_on : kernel_choices()) {
            const KernelChoice kernels(wide_on);
            for (Mode mode : rowed) {
                Target target(W, H);
                img_set_clip_rect(clip.x, clip.y, clip.w, clip.h);
                const std::vector<u16> want = model_blit(mode, src, false, false, x, y, w, h, clip, target.pixels, W, H);
                run_blit(mode, &src.image, nullptr, x, y, w, h);
                ASSERT_TRUE(target.pixels == want) << "round " << round << (wide_on ? " wide" : " plain") << " mode "
                                                   << static_cast<int>(mode) << ": " << iw << "x" << ih << " at " << x
                                                   << "," << y << " " << w << "x" << h;
            }
            Target target(W, H);
            img_set_clip_rect(clip.x, clip.y, clip.w, clip.h);
            std::vector<u16> want = target.pixels;
            // The target, the drawn rectangle and the clip are folded into the loop bounds, so no
            // test is needed for each pixel.
            for (i32 ty = std::max({0, y, clip.y}); ty < std::min({H, y + h, clip.y + clip.h}); ++ty)
                for (i32 tx = std::max({0, x, clip.x}); tx < std::min({W, x + w, clip.x + clip.w}); ++tx) {
                    const u16 sp = src.pixels[static_cast<size_t>(((ty - y) * step_y >> 8) * iw + ((tx - x) * step_x >> 8))];
                    if (sp == key) continue;
                    u16& d = want[static_cast<size_t>(ty * W + tx)];
                    const auto move = [delta](i32 c) { return std::clamp(c + delta, 0, 31); };
                    d = rgb(move(ch(d, 0)), move(ch(d, 1)), move(ch(d, 2)));
                }
            img_blit_scaled_shadow_clipped(&src.image, x, y, w, h, delta);
            ASSERT_TRUE(target.pixels == want) << "round " << round << (wide_on ? " wide" : " plain") << " shadow "
                                               << delta << ": " << iw << "x" << ih << " at " << x << "," << y << " "
                                               << w << "x" << h;
        }
    }
}

TEST(Blitters, NothingHappensWithoutATargetOrPixels) {
    Source src;
    // Cleared before any Target exists, so the first round runs with no pixels to draw to. The
    // second round has a target but gives an image without pixels, and then no image at all.
    draw_target = DrawTarget{};
    for (Mode mode : modes) run_blit(mode, &src.image, nullptr, 0, 0, 6, 5);  // no target: must not crash
    Target target;
    const std::vector<u16> before = target.pixels;
    Image empty{};
    for (Mode mode : modes) {
        run_blit(mode, &empty, nullptr, 1, 1, 4, 4);
        run_blit(mode, nullptr, nullptr, 1, 1, 4, 4);
    }
    EXPECT_EQ(target.pixels, before);
}

TEST(Blitters, OpaqueBlitAcrossTheTopLeftCornerDrawsTheLowerRightQuarter) {
    Target target;
    std::vector<u16> px(100);
    for (i32 i = 0; i < 100; ++i) px[i] = static_cast<u16>(i + 1);
    Image im{px.data(), 10, 10, 0, 0, 0, 0};
    img_blit(&im, -5, -5);
    EXPECT_EQ(im.x, -5);
    EXPECT_EQ(im.y, -5);
    // Target pixel (0, 0) must show source pixel (5, 5), which is px[55].
    for (i32 y = 0; y < 5; ++y)
        for (i32 x = 0; x < 5; ++x) EXPECT_EQ(target.pixels[y * TW + x], px[(y + 5) * 10 + x + 5]);
    // px[60] starts the next source row; it would appear here if a row were copied one pixel too
    // long.
    EXPECT_NE(target.pixels[5], px[60]);  // column 5 untouched
}

TEST(Blitters, TranslucentRuleExamples) {
    Target target;
    // Full red over full blue: each channel is halved, 31 / 2 = 15, giving (15, 0, 15) or 0x3C0F.
    u16 s = 0x7C00;
    Image im{&s, 1, 1, 0x1234, 0, 0, 0};
    target.pixels[0] = 0x001F;
    img_blit_translucent(&im, nullptr, 0, 0);
    EXPECT_EQ(target.pixels[0], 0x3C0F);

    // A full map gives about the source whatever the target.
    s = rgb(20, 10, 5);
    // Weight 31 in every channel. The target still has a share of one part in 32 and the division
    // rounds down, hence the tolerance of 1.
    const u16 full = 0x7FFF;
    for (u16 t : {u16(0), u16(0x7FFF), u16(0x1234)}) {
        target.pixels[0] = t;
        img_blit_translucent(&im, &full, 0, 0);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(ch(target.pixels[0], c), ch(s, c), 1);
        // The blit above has changed the target, so its starting value is put back for the second
        // member.
        target.pixels[0] = t;
        img_blit_scaled_translucent_clipped(&im, &full, 0, 0, 1, 1);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(ch(target.pixels[0], c), ch(s, c), 1);
    }
}

TEST(Blitters, ScaledDoublingRepeatsEachSourcePixel) {
    Target target;
    std::vector<u16> px(16);
    for (i32 i = 0; i < 16; ++i) px[i] = static_cast<u16>(0x100 + i);
    Image im{px.data(), 4, 4, 0, 0, 0, 0};
    // Both step by exactly half a source pixel, with 8 or 12 fraction bits, so they must agree:
    // target column 3 reads source column 1.
    for (auto blit : {img_blit_scaled, img_blit_scaled_clipped}) {
        blit(&im, 1, 2, 8, 8);
        for (i32 y = 0; y < 8; ++y)
            for (i32 x = 0; x < 8; ++x) EXPECT_EQ(target.pixels[(y + 2) * TW + x + 1], px[(y / 2) * 4 + x / 2]);
    }
}

TEST(DrawTarget, ClipRectIsHeldToTheTarget) {
    std::vector<u16> frame(800 * 600);
    draw_target = DrawTarget{frame.data(), frame.data(), 800, 600, 0, 0, 0, 0};
    img_set_clip_rect(-10, -10, 2000, 2000);
    EXPECT_EQ(draw_target.clip_left, 0);
    EXPECT_EQ(draw_target.clip_top, 0);
    EXPECT_EQ(draw_target.clip_right, 800);
    EXPECT_EQ(draw_target.clip_bottom, 600);
    img_set_clip_rect(10, 20, 30, 40);
    // The rectangle is given as position and size but stored as edges, with the right and bottom
    // ones just past the last pixel: 10 + 30 = 40 and 20 + 40 = 60.
    EXPECT_EQ(draw_target.clip_left, 10);
    EXPECT_EQ(draw_target.clip_top, 20);
    EXPECT_EQ(draw_target.clip_right, 40);
    EXPECT_EQ(draw_target.clip_bottom, 60);
    draw_target = DrawTarget{};
}

TEST(DrawTarget, PushAndPopRestoreThePointersAndSizeButNotTheClip) {
    std::vector<u16> frame(64), image(16);
    draw_target = DrawTarget{frame.data(), frame.data(), 8, 8, 0, 0, 8, 8};
    img_push_target();
    draw_target.image_pixels = draw_target.text_pixels = image.data();
    draw_target.width = draw_target.height = 4;
    // Changes the one part of the target that is not restored. Code that draws clipped after a pop
    // has to set its own clip again.
    img_set_clip_rect(0, 0, 4, 4);
    img_pop_target();
    EXPECT_EQ(draw_target.image_pixels, frame.data());
    EXPECT_EQ(draw_target.text_pixels, frame.data());
    EXPECT_EQ(draw_target.width, 8);
    EXPECT_EQ(draw_target.height, 8);
    EXPECT_EQ(draw_target.clip_right, 4);
    draw_target = DrawTarget{};
}

// A clip rectangle set directly by other code may reach past the target; the
// clipped members must still stay inside it.
TEST(DrawTarget, ClipFieldsSetOutsideTheTargetAreHeldToIt) {
    Target target;
    // Writes the fields directly, going round img_set_clip_rect, which would have held them to the
    // target.
    draw_target.clip_left = -50;
    draw_target.clip_top = -50;
    draw_target.clip_right = 500;
    draw_target.clip_bottom = 500;
    Source src;
    img_blit_clipped(&src.image, -3, -3);
    // Starts inside the 16 x 12 target and would run to column 49 and row 47, past both far edges.
    img_blit_scaled_clipped(&src.image, 10, 8, 40, 40);
    img_tint_rect_clipped(-100, -100, 1000, 1000, 1, 1, 1);
    SUCCEED();  // the sanitizers catch a write outside the target
}

}  // namespace blit_test_cpp
