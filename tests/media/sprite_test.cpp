// Sprite files: the checks on every header and frame kind, loading with the
// companion and camouflage, frame drawing, alpha conversion and tints.
#include "media/sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "media/draw_target.h"
#include "media/sprite_writer.h"
#include "media/texture_hooks.h"
#include "platform/display.h"
#include "platform/memory.h"
#include "render3d/textures.h"
#include "support/harness.h"

namespace sprite_test_cpp {

namespace {

using Bytes = std::vector<u8>;

// Shifts the value out low byte first, so the test files hold the same little-endian bytes
// whatever the host's own byte order.
void put32(Bytes& b, u32 v) {
    for (i32 i = 0; i < 4; ++i) b.push_back(static_cast<u8>(v >> (8 * i)));
}
// Takes a u32 so that sizes can be passed directly; the casts drop whatever lies above bit 15.
void put16(Bytes& b, u32 v) {
    b.push_back(static_cast<u8>(v));
    b.push_back(static_cast<u8>(v >> 8));
}
// Overwrites four bytes in place and doesn't check the range, so at + 4 must not exceed the size.
// In a file from hand_file the offset of frame i sits at 4 + 4 x i: byte 4 for frame 0, byte 8 for
// frame 1.
void set32(Bytes& b, size_t at, u32 v) {
    for (i32 i = 0; i < 4; ++i) b[at + i] = static_cast<u8>(v >> (8 * i));
}

// A file laid out by hand: header, offsets, then each frame's bytes as given.
Bytes hand_file(u32 header, const std::vector<Bytes>& frames) {
    // The header is written as given and not compared with the number of frames, which lets a test
    // claim a count the file doesn't have.
    Bytes b;
    put32(b, header);
    // Offsets count from the start of the file, so the first frame follows the header word and one
    // word per frame: with two frames it starts at 4 + 8 = 12. An empty Bytes{} adds an offset but
    // no data, for a test to repoint with set32.
    u32 offset = 4 + 4 * static_cast<u32>(frames.size());
    for (const Bytes& f : frames) {
        put32(b, offset);
        offset += static_cast<u32>(f.size());
    }
    for (const Bytes& f : frames) b.insert(b.end(), f.begin(), f.end());
    return b;
}

// The number of pixels isn't held to w x h; the tests rely on that to build frames that are cut
// short.
Bytes plain_frame(u32 w, u32 h, const std::vector<u16>& pixels) {
    Bytes b;
    put32(b, w);
    put32(b, h);
    for (u16 p : pixels) put16(b, p);
    return b;
}

// A packed frame is laid out as a plain one: the stream's words follow the size.
Bytes packed_frame(u32 w, u32 h, const std::vector<u16>& stream) { return plain_frame(w, h, stream); }

// Layout: width, height, a 16-bit palette count at byte 8, the palette, then the index bytes and
// the alpha bytes. A 1 x 1 frame with one colour takes 4 + 4 + 2 + 2 + 1 + 1 = 14 bytes, a figure
// the overlap cases depend on.
Bytes palettised_frame(u32 w, u32 h, const std::vector<u16>& palette, const std::vector<u8>& indices,
                       const std::vector<u8>& alpha) {
    Bytes b;
    put32(b, w);
    put32(b, h);
    put16(b, static_cast<u32>(palette.size()));
    for (u16 c : palette) put16(b, c);
    b.insert(b.end(), indices.begin(), indices.end());
    b.insert(b.end(), alpha.begin(), alpha.end());
    return b;
}

// A frame of one colour (its first pixel, the key, differs) so draws show which frame it was.
Bytes solid_frame(u32 w, u32 h, u16 colour) {
    // w x h must be at least 1, as the first pixel is written below. In a 1 x 1 frame that pixel
    // is the whole picture, so it shows 0x7C1F and not the colour asked for.
    std::vector<u16> px(w * h, colour);
    px[0] = 0x7C1F;
    return plain_frame(w, h, px);
}

// A sprite in a tracked block as the loader leaves it.
struct Sprite {
    // Width and height stay 0, which sets a sprite file apart from a plain picture; the drawer
    // refuses to read an image with a size of its own as a frame table.
    Image image{};
    // Checks the file, then copies it into a plat_alloc block, because the destructor gives the
    // block back with plat_free_ptr and a vector's storage can't go that way. The check is an
    // EXPECT, so a bad file is reported but still copied.
    explicit Sprite(const Bytes& b) {
        EXPECT_EQ(img_check_sprite(b.data(), static_cast<u32>(b.size())), 1);
        u8* block = static_cast<u8*>(plat_alloc(static_cast<i32>(b.size())));
        std::memcpy(block, b.data(), b.size());
        image.pixels = reinterpret_cast<u16*>(block);
    }
    // Takes over a block made elsewhere, such as a converter's result, without checking it. From
    // here on this object frees it, so no other Sprite may hold the same block, and a Sprite must
    // not be copied.
    explicit Sprite(u8* block) { image.pixels = reinterpret_cast<u16*>(block); }
    ~Sprite() { plat_free_ptr(image.pixels); }
    const u8* bytes() const { return reinterpret_cast<const u8*>(image.pixels); }
};

// A 32 x 32 target filled with one colour.
struct Target {
    std::vector<u16> px;
    // Member initialisers run before the constructor's body, so this keeps the previous target
    // before the body replaces it. Nested targets must end in reverse order of creation, as locals
    // do, for the right one to come back.
    DrawTarget saved = draw_target;
    explicit Target(u16 fill = 0x0421, i32 w = 32, i32 h = 32) : px(static_cast<size_t>(w) * h, fill) {
        draw_target = {px.data(), px.data(), w, h, 0, 0, w, h};
    }
    // Also clears the anchor and the key switch, so a test can set these globals while its target
    // lives and the next one starts from the defaults.
    ~Target() {
        draw_target = saved;
        img_sprite_anchor_offset[0] = img_sprite_anchor_offset[1] = 0;
        img_sprite_keyed = 0;
    }
    // The row length comes from the global draw_target, not from this object. While two targets
    // are alive, the older one reads correctly only if both have the same width.
    u16 at(i32 x, i32 y) const { return px[static_cast<size_t>(y) * draw_target.width + x]; }
    // The bounding box of pixels that differ from fill.
    void changed(u16 fill, i32* x0, i32* y0, i32* x1, i32* y1) const {
        *x0 = *y0 = 1 << 20;
        *x1 = *y1 = -1;
        // If nothing differs, x1 and y1 stay at -1, which tests use as the sign of an empty draw.
        // A drawn pixel that happens to equal fill isn't noticed, so the frame's colours must
        // differ from it.
        for (i32 y = 0; y < draw_target.height; ++y)
            for (i32 x = 0; x < draw_target.width; ++x)
                if (at(x, y) != fill) {
                    *x0 = std::min(*x0, x);
                    *y0 = std::min(*y0, y);
                    *x1 = std::max(*x1, x);
                    *y1 = std::max(*y1, y);
                }
    }
};

TEST(SpriteCheck, AcceptsEveryKindAndRefusesDamagedFiles) {
    const Bytes plain = hand_file(1, {solid_frame(2, 2, 0x1234)});
    // 0x0004 is a run of four of the pixel after it, which fills the 2 x 2 frame, and 0xFFFF
    // closes the stream. The refused case with 0x0003 yields three pixels where four are needed.
    const Bytes packed = hand_file(SPRITE_PACKED | 1, {packed_frame(2, 2, {0x0004, 0x1234, 0xFFFF})});
    const Bytes palettised =
        hand_file(SPRITE_PALETTISED | 1, {palettised_frame(2, 1, {0x7FFF, 0x001F}, {0, 1}, {31, 16})});
    // The file is 24 bytes with its frame at 8. Grown to 25, it still has 16 bytes from offset 9
    // on, as many as the frame had before.
    Bytes odd_offset = plain;
    odd_offset.push_back(0);
    set32(odd_offset, 4, 9);
    Bytes offset_past_end = plain;
    // Offset 20 of 24 lies inside the file but leaves 4 bytes, less than the 8 that width and
    // height take.
    set32(offset_past_end, 4, static_cast<u32>(plain.size()) - 4);
    // One row per kind of damage, with the verdict expected: 1 for a sound file, 0 for a refused
    // one. Where the count is 2 but one offset was written, the second table entry is really the
    // frame's width, 2, which points back into the header.
    const struct {
        const char* what;
        Bytes file;
        i32 sound;
    } cases[] = {
        {"plain", plain, 1},
        {"packed", packed, 1},
        {"palettised", palettised, 1},
        {"both flags: palettised layout", hand_file(SPRITE_PALETTISED | SPRITE_PACKED | 1,
                                                    {palettised_frame(1, 1, {0x7FFF}, {0}, {31})}), 1},
        {"fewer than 4 bytes", Bytes{1, 0, 0}, 0},
        {"frame count 0", hand_file(0, {}), 0},
        {"frame count past the offset table", hand_file(2, {solid_frame(2, 2, 1)}), 0},
        // Bits 28 and 29 belong to the count: read with a narrower mask this
        // would be a sound 1-frame file.
        {"count bit 28 set", hand_file(0x10000001, {solid_frame(2, 2, 1)}), 0},
        {"offset past the end", offset_past_end, 0},
        {"odd offset", odd_offset, 0},
        {"width 0", hand_file(1, {plain_frame(0, 2, {})}), 0},
        {"height past the limit", hand_file(1, {plain_frame(1, SPRITE_MAX_SIDE + 1, {})}), 0},
        {"plain pixels cut short", hand_file(1, {plain_frame(2, 2, {1, 2, 3})}), 0},
        {"packed stream cannot fill", hand_file(SPRITE_PACKED | 1, {packed_frame(2, 2, {0x0003, 0x1234, 0xFFFF})}), 0},
        {"packed run without its pixel", hand_file(SPRITE_PACKED | 1, {packed_frame(2, 2, {0x0004})}), 0},
        {"huge packed frame from a few bytes", hand_file(SPRITE_PACKED | 1, {packed_frame(0xFFFF, 0xFFFF, {0x7FFF, 1})}), 0},
        {"palette cut short", hand_file(SPRITE_PALETTISED | 1, {palettised_frame(1, 1, {}, {}, {})}), 0},
        {"palette count past the bytes", [] {
             Bytes f = palettised_frame(1, 1, {0x7FFF}, {0}, {31});
             // Byte 8 is the low byte of the palette count, after width and height. Nine colours
             // need 18 bytes, while 4 bytes follow the count in this 14-byte frame.
             f[8] = 9;
             return hand_file(SPRITE_PALETTISED | 1, {f});
         }(), 0},
        {"alpha values cut short", hand_file(SPRITE_PALETTISED | 1, {palettised_frame(2, 1, {1}, {0, 0}, {31})}), 0},
    };
    // Palettes are tinted in place: palettised frames may share an offset but
    // must not overlap each other or the offset table.
    Bytes shared = hand_file(SPRITE_PALETTISED | 2, {palettised_frame(1, 1, {0x7FFF}, {0}, {31}), Bytes{}});
    // Moves the second offset from 26, where the empty frame was placed, to 12, where the first
    // frame begins.
    set32(shared, 8, 12);
    Bytes overlapping = hand_file(SPRITE_PALETTISED | 2, {palettised_frame(1, 1, {0x7FFF}, {0}, {31}),
                                                          palettised_frame(1, 1, {0x7FFF}, {0}, {31})});
    // The first frame covers bytes 12 to 25, so a second one at 14 starts inside it.
    set32(overlapping, 8, 14);
    Bytes over_table = hand_file(SPRITE_PALETTISED | 2, {palettised_frame(1, 1, {0x7FFF}, {0}, {31}), Bytes{}});
    // Byte 4 is the first table entry. A frame read there would take the offsets 12 and 4 for its
    // width and height.
    set32(over_table, 8, 4);
    const struct {
        const char* what;
        Bytes file;
        i32 sound;
    } layouts[] = {{"shared offset", shared, 1}, {"overlapping", overlapping, 0}, {"over the table", over_table, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(img_check_sprite(c.file.data(), static_cast<u32>(c.file.size())), c.sound) << c.what;
    for (const auto& c : layouts)
        EXPECT_EQ(img_check_sprite(c.file.data(), static_cast<u32>(c.file.size())), c.sound) << c.what;
    // A null pointer is refused even with a length that could hold a header and an offset.
    EXPECT_EQ(img_check_sprite(nullptr, 8), 0);
}

TEST(SpriteDraw, FramesWrapAndTheLastOneIsReported) {
    const u16 colours[] = {0x0011, 0x0022, 0x0033, 0x0044};
    std::vector<Bytes> frames;
    for (u16 c : colours) frames.push_back(solid_frame(4, 4, c));
    Sprite s(hand_file(4, frames));
    // A frame number past the end wraps by the count: 5 of 4 shows frame 1, and 7 shows frame 3,
    // the last, so the call returns 1. A negative number isn't wrapped: -3 shows frame 0.
    const struct {
        i32 frame;
        u16 shown;
        i32 last;
    } cases[] = {{0, 0x0011, 0}, {3, 0x0044, 1}, {5, 0x0022, 0}, {7, 0x0044, 1}, {-3, 0x0011, 0}};
    for (const auto& c : cases) {
        Target t;
        EXPECT_EQ(img_draw_sprite_frame_simple(&s.image, 16, 16, c.frame, 1.0f, 0), c.last) << c.frame;
        // A 4 x 4 frame centred on (16, 16) starts at (14, 14), where its differing first pixel
        // lies. (15, 15) is past that pixel and shows the frame's own colour.
        EXPECT_EQ(t.at(15, 15), c.shown) << c.frame;
    }
}

// A damaged definition can link a plain picture where a sprite belongs. Its
// pixels are no frame table: read as one, its words send the drawer far
// outside the picture. A picture with a size of its own is drawn as nothing.
TEST(SpriteDraw, APictureWithASizeIsNotReadAsASpriteFile) {
    std::vector<u16> pixels(8 * 8, 0xFFFF);  // frame count 0x7FFF.., offsets 0xFFFFFFFF
    // Read as a little-endian header, these two pixels give a count of 4, so frame 2 would be in
    // range and its offset would be 0xFFFFFFFF.
    pixels[0] = 0x0004;
    pixels[1] = 0x0000;
    Image picture{pixels.data(), 8, 8, 0, 0, 0, 0};
    Target t;
    // The result is 1, as for a last frame, so a caller that waits for the animation to finish
    // isn't kept waiting by a picture that can't be drawn.
    EXPECT_EQ(img_draw_sprite_frame(&picture, 16, 16, 2, 1.0f, 0, 0), 1);
    EXPECT_EQ(t.at(16, 16), 0x0421) << "nothing drawn";
}

TEST(SpriteDraw, ScaledFramesAreCentredOrHungFromTheAnchor) {
    // The odd height shows the rounding: half of 7 is 3.5 and becomes 3. Centring rounds down as
    // well, stepping back 5 / 2 = 2 and 3 / 2 = 1 from the position.
    Sprite s(hand_file(1, {solid_frame(10, 7, 0x0300)}));
    {
        Target t;
        img_draw_sprite_frame_simple(&s.image, 16, 16, 0, 0.5f, 0);
        i32 x0, y0, x1, y1;
        t.changed(0x0421, &x0, &y0, &x1, &y1);
        EXPECT_EQ(x0, 14);  // 5 x 3 pixels, top-left at (x - 2, y - 1)
        EXPECT_EQ(y0, 15);
        EXPECT_EQ(x1, 18);
        EXPECT_EQ(y1, 17);
        EXPECT_EQ(img_sprite_last_size[0], 5);
        EXPECT_EQ(img_sprite_last_size[1], 3);
    }
    {
        Target t;
        // An anchor other than 0, 0 replaces the centring: its offset times the scale is taken
        // from the position. Centred, this 20 x 14 frame would start at (6, 9) instead.
        img_sprite_anchor_offset[0] = 4;
        img_sprite_anchor_offset[1] = 2;
        img_draw_sprite_frame_simple(&s.image, 16, 16, 0, 2.0f, 0);
        i32 x0, y0, x1, y1;
        t.changed(0x0421, &x0, &y0, &x1, &y1);
        EXPECT_EQ(x0, 8);  // 16 - 2 x 4
        EXPECT_EQ(y0, 12);
        EXPECT_EQ(x1, 27);  // 20 x 14 pixels
        EXPECT_EQ(y1, 25);
    }
    // Scales that leave no pixel must draw nothing: 0.05 makes the width 0.5, which is cut to 0.
    // NaN is listed because each ordered comparison with it is false, so a test like scale <= 0
    // alone would let it through.
    for (f32 scale : {0.0f, 0.05f, -1.0f, std::numeric_limits<f32>::quiet_NaN()}) {
        Target t;
        img_draw_sprite_frame_simple(&s.image, 16, 16, 0, scale, 0);
        i32 x0, y0, x1, y1;
        t.changed(0x0421, &x0, &y0, &x1, &y1);
        EXPECT_EQ(x1, -1) << scale;
    }
}

TEST(SpriteDraw, KeyedWhileAsked) {
    Sprite s(hand_file(1, {solid_frame(4, 4, 0x0300)}));
    Target plain;
    img_draw_sprite_frame_simple(&s.image, 16, 16, 0, 1.0f, 0);
    EXPECT_EQ(plain.at(14, 14), 0x7C1F);  // the key pixel copied
    // From here draws go to the second target, while the first keeps its pixels. Both are 32 wide,
    // so at() works for either.
    Target keyed;
    img_sprite_keyed = 1;
    img_draw_sprite_frame_simple(&s.image, 16, 16, 0, 1.0f, 0);
    // With the switch on, the key pixel leaves the background standing, while its neighbour is
    // drawn as before.
    EXPECT_EQ(keyed.at(14, 14), 0x0421);
    EXPECT_EQ(keyed.at(15, 14), 0x0300);
}

TEST(SpriteDraw, PackedFramesDrawAsPlainOnesWithoutNewBlocks) {
    std::vector<u16> pixels(36);
    // Twelve equal pixels followed by 24 that all differ, so the packed stream has to carry both a
    // run and single pixels.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<u16>(i < 12 ? 0x0007 : 0x1000 + i);
    const SpriteFrameSource src{6, 6, pixels.data(), nullptr, 0, nullptr, nullptr};
    // Asks for the size first, then builds into a buffer of exactly that size; the builder must
    // report the same number of bytes.
    const auto build = [&](SpriteFileKind kind) {
        Bytes b(img_sprite_file_size(kind, &src, 1));
        EXPECT_EQ(img_build_sprite_file(kind, &src, 1, b.data(), static_cast<u32>(b.size())), b.size());
        return b;
    };
    Sprite plain(build(SPRITE_FILE_PLAIN)), packed(build(SPRITE_FILE_PACKED));
    // Byte 3 holds the header's top eight bits, so the packed flag is bit 31 and no other bit is
    // set up there.
    EXPECT_EQ(packed.bytes()[3], 0x80);
    Target a;
    img_draw_sprite_frame_simple(&plain.image, 10, 10, 0, 1.5f, 0);
    const std::vector<u16> expected = a.px;
    Target b;
    img_draw_sprite_frame_simple(&packed.image, 10, 10, 0, 1.5f, 0);
    // Measured after a first packed draw, so working memory kept from that draw doesn't count. The
    // 50 draws that follow must leave the total where it was.
    const i64 before = memory_tracked_total;
    for (i32 i = 0; i < 50; ++i) img_draw_sprite_frame_simple(&packed.image, 10, 10, 0, 1.5f, 0);
    EXPECT_EQ(memory_tracked_total, before);
    EXPECT_EQ(b.px, expected);
}

TEST(SpriteDraw, PalettisedFramesBlendOrKeyByTheirAlpha) {
    // Four pixels: opaque red, half blue, transparent, and an index past the palette.
    Sprite s(hand_file(SPRITE_PALETTISED | 1,
                       {palettised_frame(4, 1, {0x7C00, 0x001F}, {0, 1, 0, 7}, {31, 16, 0, 31})}));
    // The frame is 4 wide and centred on x = 4, so its pixels land on x = 2 to 5 of a black row.
    Target blended(0x0000, 8, 1);
    img_draw_sprite_frame_simple(&s.image, 4, 0, 0, 1.0f, 2);
    EXPECT_EQ(blended.at(2, 0), 0x7C00);
    // Alpha runs from 0 to 31. Blue 31 at alpha 16 over black gives 16 x 31 / 31 = 16.
    EXPECT_EQ(blended.at(3, 0), img_pixel(0, 0, 16 * 31 / 31));
    EXPECT_EQ(blended.at(4, 0), 0x0000);
    // Index 7 has no entry in the two-colour palette. Its pixel is skipped although its alpha says
    // opaque.
    EXPECT_EQ(blended.at(5, 0), 0x0000);
    Target keyed(0x0421, 8, 1);
    // In mode 0 alpha acts as a switch: the half-opaque blue is drawn at full strength, and the
    // pixel with alpha 0 is left out.
    img_draw_sprite_frame_simple(&s.image, 4, 0, 0, 1.0f, 0);
    EXPECT_EQ(keyed.at(2, 0), 0x7C00);
    EXPECT_EQ(keyed.at(3, 0), 0x001F);
    EXPECT_EQ(keyed.at(4, 0), 0x0421);
    EXPECT_EQ(keyed.at(5, 0), 0x0421);
}

TEST(SpriteDraw, AlphaAboveRangeCountsAsOpaque) {
    // 255 is far above 31; used as a weight without a limit it would count the colour about eight
    // times. The red target would show any share of background left in the green.
    Sprite s(hand_file(SPRITE_PALETTISED | 1, {palettised_frame(1, 1, {0x03E0}, {0}, {255})}));
    Target t(0x7C00, 4, 1);
    img_draw_sprite_frame_simple(&s.image, 2, 0, 0, 1.0f, 1);
    EXPECT_EQ(t.at(2, 0), 0x03E0);
}

TEST(SpriteConvert, PairsPicturesWithMasksByMode) {
    std::vector<Bytes> frames;
    // Even frames are pictures, 0x0100, 0x0300 and 0x0500, and odd frames are white masks.
    for (u16 i = 0; i < 6; ++i) frames.push_back(solid_frame(3, 3, static_cast<u16>(i % 2 ? 0x7FFF : 0x0100 * (i + 1))));
    Sprite s(hand_file(6, frames));
    // Mode 2 joins neighbours, so six frames make three. Mode 3 sets frame 0 against each of the
    // other five. Modes 1 and -1 keep all six.
    const struct {
        i32 mode;
        u32 count;
    } cases[] = {{2, 3}, {3, 5}, {1, 6}, {-1, 6}};
    for (const auto& c : cases) {
        // Both s and out free what they hold, so the conversion has to return a block of its own,
        // even in the modes that keep the frames as they are.
        Sprite out(img_convert_sprite(s.bytes(), c.mode));
        ASSERT_NE(out.bytes(), nullptr);
        EXPECT_EQ(img_sprite_frame_count(out.bytes()), c.count) << c.mode;
    }
    // Mode 3: every frame is frame 0's picture under the next frame's mask;
    // under the white masks (frames 1, 3, 5) it shows whole.
    Sprite three(img_convert_sprite(s.bytes(), 3));
    // Results 0, 2 and 4 use the masks from frames 1, 3 and 5. The point (4, 4) is the middle of
    // the 3 x 3 frame, away from its differing corner.
    for (i32 f = 0; f < 5; f += 2) {
        Target t(0x0000, 8, 8);
        img_draw_sprite_frame_simple(&three.image, 4, 4, f, 1.0f, 1);
        EXPECT_EQ(t.at(4, 4), 0x0100) << f;
    }
}

TEST(SpriteConvert, OddPixelCountsAndMasksOfAnotherSize) {
    // A 3 x 1 picture whose 1 x 1 mask is white: only the first pixel shows.
    Sprite s(hand_file(2, {plain_frame(3, 1, {0x0011, 0x0022, 0x0033}), plain_frame(1, 1, {0x7FFF})}));
    Sprite alpha(img_convert_sprite(s.bytes(), 2));
    ASSERT_EQ(img_sprite_frame_count(alpha.bytes()), 1u);
    Target t(0x0000, 5, 1);
    img_draw_sprite_frame_simple(&alpha.image, 2, 0, 0, 1.0f, 2);
    // The frame starts at x = 2 - 1 = 1. Picture pixels that lie beyond the 1 x 1 mask have no
    // mask value and come out transparent.
    EXPECT_EQ(t.at(1, 0), 0x0011);
    EXPECT_EQ(t.at(2, 0), 0x0000);
    EXPECT_EQ(t.at(3, 0), 0x0000);
}

TEST(SpriteConvert, NoFramesLeftDrawsNothingAndEndsTheAnimation) {
    Sprite s(hand_file(1, {solid_frame(2, 2, 0x0300)}));
    // Mode 2 needs a pair and mode 3 needs a mask after frame 0, so a single frame gives neither
    // anything to build.
    for (i32 mode : {2, 3}) {
        Sprite empty(img_convert_sprite(s.bytes(), mode));
        ASSERT_NE(empty.bytes(), nullptr);
        // img_check_sprite refuses a count of 0, but a conversion may produce one. The block
        // constructor of Sprite makes no check, so it can hold this file.
        EXPECT_EQ(img_sprite_frame_count(empty.bytes()), 0u);
        Target t;
        // Wrapping frame 3 by a count of 0 would be a division by zero, so the drawer has to
        // settle this case first.
        EXPECT_EQ(img_draw_sprite_frame_simple(&empty.image, 16, 16, 3, 1.0f, mode), 1);
        EXPECT_EQ(t.at(16, 16), 0x0421);
    }
    Image none{};
    EXPECT_EQ(img_draw_sprite_frame_simple(&none, 0, 0, 0, 1.0f, 0), 1);
}

// Camouflage colour T = pixel 1 of the pair's first image.
struct Camouflage {
    // The pair's image points into this vector, so a copy of the struct would still refer to the
    // original's pixels.
    std::vector<u16> px;
    ImageRecord pair[2] = {};
    explicit Camouflage(u16 t) : px{0, t} { pair[0].image = {px.data(), 2, 1, 0, 0, 0, 0}; }
};

TEST(SpriteTint, TheRule) {
    // grey = (8 + 16 + 24) / 3 = 16; each channel gains 16 x T / 32.
    EXPECT_EQ(img_camouflage_tint(img_pixel(8, 16, 24), img_pixel(31, 0, 2)), img_pixel(8 + 15, 16, 24 + 1));
    // White tinted with white would reach 31 + 30 = 61, so this shows that a channel stops at 31.
    EXPECT_EQ(img_camouflage_tint(img_pixel(31, 31, 31), img_pixel(31, 31, 31)), img_pixel(31, 31, 31));
}

TEST(SpriteTint, RecolourTintsEveryModeThFrameAndEndsForMode0) {
    const u16 c = img_pixel(8, 16, 24);
    const u16 tinted = img_camouflage_tint(c, img_pixel(31, 0, 2));
    Camouflage cam(img_pixel(31, 0, 2));
    // Tinted frames are those whose number divides by the mode: 0 and 2 for mode 2, 0 and 3 for
    // mode 3. Mode 0 can't be a divisor and tints all four.
    const struct {
        i32 mode;
        std::vector<bool> tinted;
    } cases[] = {{2, {true, false, true, false}}, {3, {true, false, false, true}}, {0, {true, true, true, true}}};
    for (const auto& k : cases) {
        std::vector<u16> px(4, c);
        const SpriteFrameSource src{2, 2, px.data(), nullptr, 0, nullptr, nullptr};
        const SpriteFrameSource four[] = {src, src, src, src};
        Bytes b(img_sprite_file_size(SPRITE_FILE_PACKED, four, 4));
        img_build_sprite_file(SPRITE_FILE_PACKED, four, 4, b.data(), static_cast<u32>(b.size()));
        // The block is handed to the recolouring and not used or freed here afterwards; out owns
        // whatever block comes back.
        u8* block = static_cast<u8*>(plat_alloc(static_cast<i32>(b.size())));
        std::memcpy(block, b.data(), b.size());
        Sprite out(img_recolour_sprite(block, cam.pair, k.mode));
        // Packed frames come out plain, and the header holds the count only.
        ASSERT_EQ(img_check_sprite(out.bytes(), 4 + 16 + 4 * (8 + 8)), 1);
        EXPECT_EQ(out.bytes()[3], 0);
        for (i32 f = 0; f < 4; ++f) {
            Target t(0, 4, 4);
            img_draw_sprite_frame_simple(&out.image, 2, 2, f, 1.0f, 0);
            EXPECT_EQ(t.at(2, 2), k.tinted[f] ? tinted : c) << k.mode << " frame " << f;
        }
    }
}

TEST(SpriteTint, PalettesOfPalettisedFiles) {
    const u16 c = img_pixel(8, 16, 24), t = img_pixel(0, 31, 0);
    // The second frame points at entry 1 of its palette, so the tint has to reach past the first
    // colour and past the first frame.
    Sprite s(hand_file(SPRITE_PALETTISED | 2, {palettised_frame(1, 1, {c}, {0}, {31}),
                                               palettised_frame(1, 1, {c, c}, {1}, {31})}));
    std::vector<u16> px{0, t};
    const Image colour{px.data(), 2, 1, 0, 0, 0, 0};
    // The same pointer comes back because the palettes are changed in place, so s remains the one
    // owner of the block.
    EXPECT_EQ(img_tint_sprite(const_cast<u8*>(s.bytes()), &colour), s.bytes());
    for (i32 f = 0; f < 2; ++f) {
        Target tg(0, 2, 2);
        img_draw_sprite_frame_simple(&s.image, 1, 1, f, 1.0f, 0);
        EXPECT_EQ(tg.at(1, 1), img_camouflage_tint(c, t));
    }
    // A frame shown twice is tinted once.
    Bytes twice = hand_file(SPRITE_PALETTISED | 2, {palettised_frame(1, 1, {c}, {0}, {31}), Bytes{}});
    // Points frame 1 at frame 0, so both numbers show one palette.
    set32(twice, 8, 12);
    Sprite shared(twice);
    img_tint_sprite(const_cast<u8*>(shared.bytes()), &colour);
    Target tg(0, 2, 2);
    img_draw_sprite_frame_simple(&shared.image, 1, 1, 1, 1.0f, 0);
    EXPECT_EQ(tg.at(1, 1), img_camouflage_tint(c, t));
    // Without a colour nothing changes.
    ImageRecord no_pair[2] = {};
    // Both images of the pair are empty, so there is no colour to take and the block is returned
    // as it came.
    EXPECT_EQ(img_recolour_sprite(const_cast<u8*>(s.bytes()), no_pair, 2), s.bytes());
}

struct SpriteFiles : ::testing::Test {
    TempFolder folder;
    ExitGuard exits;
    std::vector<u16> camouflage;
    // Runs before the fixture's members are destroyed, so the global table doesn't keep a pointer
    // into the camouflage vector after that memory is gone.
    void TearDown() override {
        current_cammo_slot = -1;
        cammo_image_table[0][0].image = Image{};
    }
    // Built from the iterators, so zero bytes inside the file are kept. Tests write with forward
    // slashes and load the same file with backslashes.
    void write(const std::string& name, const Bytes& b) { folder.write(name, std::string(b.begin(), b.end())); }
    void select_camouflage(u16 t) {
        // The vector is filled before its address is taken, since the assignment may move its
        // storage.
        camouflage = {0, t};
        cammo_image_table[0][0].image = {camouflage.data(), 2, 1, 0, 0, 0, 0};
        current_cammo_slot = 0;
    }
    // Loads with load_mode and returns what each frame draws (1 x 1 frames).
    std::vector<u16> drawn(const char* path, i32 load_mode, i32 draw_mode) {
        Image image{};
        img_load_sprite(path, &image, 0, load_mode);
        std::vector<u16> out;
        const u32 count = img_sprite_frame_count(reinterpret_cast<const u8*>(image.pixels));
        for (u32 f = 0; f < count; ++f) {
            // A fresh black target for each frame, so a frame that draws nothing returns 0 and not
            // the colour of the one before.
            Target t(0, 2, 2);
            img_draw_sprite_frame_simple(&image, 1, 1, static_cast<i32>(f), 1.0f, draw_mode);
            out.push_back(t.at(1, 1));
        }
        plat_free_ptr(image.pixels);
        return out;
    }
};

TEST_F(SpriteFiles, MissingFileIsFatalAndADamagedOneLeavesTheImageEmpty) {
    Image image{};
    EXPECT_EQ(exit_code_of([&] { img_load_sprite_plain("data\\anims\\none.spr", &image); }), 1);
    // The header claims three frames but one is written. Unlike a missing file, this doesn't end
    // the program.
    write("data/anims/bad.spr", hand_file(3, {solid_frame(2, 2, 1)}));
    img_load_sprite_plain("data\\anims\\bad.spr", &image);
    EXPECT_EQ(image.pixels, nullptr);
    Target t;
    EXPECT_EQ(img_draw_sprite_frame_simple(&image, 4, 4, 0, 1.0f, 0), 1);
}

TEST_F(SpriteFiles, WithHardware3DASpriteWithoutATextureStillDrawsInSoftware) {
    write("data/anims/fire.spr", hand_file(1, {solid_frame(1, 1, 0x0011)}));
    const TextureHooks saved = texture_hooks;
    hardware_3d_on = 1;
    struct Case {
        const char* what;
        i32 (*build)(const u8*, i32);
        i32 texture_id;
        u32 frames_kept;  // the frame count of what the image holds
    };
    const Case cases[] = {
        {"a texture is made: only the count is kept", [](const u8*, i32) { return 7; }, 7, 5},
        {"none can be made: the file is kept", [](const u8*, i32) { return 0; }, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        texture_hooks.build_sprite = c.build;
        // Five differs from the file's own single frame, so the count read back tells whether the
        // image holds the texture's count or the file itself.
        texture_hooks.sprite_frame_count = [](i32 id) { return id ? 5 : 0; };
        Image image{};
        img_load_sprite("data\\anims\\fire.spr", &image, 1, 0);
        EXPECT_EQ(image.texture_id, c.texture_id);
        ASSERT_NE(image.pixels, nullptr);
        EXPECT_EQ(img_sprite_frame_count(reinterpret_cast<const u8*>(image.pixels)), c.frames_kept);
        if (c.texture_id == 0) {
            Target t(0, 2, 2);
            img_draw_sprite_frame(&image, 1, 1, 0, 1.0f, 0, image.texture_id);
            EXPECT_EQ(t.at(1, 1), 0x7C1F);  // the frame's one pixel
        }
        plat_free_ptr(image.pixels);
    }
    hardware_3d_on = 0;
    texture_hooks = saved;
}

TEST_F(SpriteFiles, TheCompanionIsPreferredAndTintedByItsPalette) {
    write("data/anims/glow.spr", hand_file(1, {solid_frame(1, 1, 0x0011)}));
    write("data/anims/glow.S16", hand_file(SPRITE_PALETTISED | 1, {palettised_frame(1, 1, {0x0200}, {0}, {31})}));
    // Load mode 2 would pair up the frames of a plain file, and glow.spr has one, so it could
    // yield nothing. The single 0x0200 must therefore come from the companion, which isn't paired.
    EXPECT_EQ(drawn("data\\anims\\glow.spr", 2, 2), std::vector<u16>{0x0200});
    select_camouflage(img_pixel(31, 0, 0));
    EXPECT_EQ(drawn("data\\anims\\glow.spr", 2, 0), std::vector<u16>{img_camouflage_tint(0x0200, img_pixel(31, 0, 0))});
}

TEST_F(SpriteFiles, TheCompanionSitsBesideTheFileInADottedFolder) {
    write("data/v1.2/glow.spr", hand_file(1, {solid_frame(1, 1, 0x0011)}));
    write("data/v1.2/glow.S16", hand_file(SPRITE_PALETTISED | 1, {palettised_frame(1, 1, {0x0200}, {0}, {31})}));
    // A stray file where the folder's dot would have cut the name.
    write("data/v1.S16", hand_file(SPRITE_PALETTISED | 1, {palettised_frame(1, 1, {0x0300}, {0}, {31})}));
    // The two .S16 files hold different colours, so 0x0200 shows that the ending was replaced at
    // the last dot of the path and not at the first.
    EXPECT_EQ(drawn("data\\v1.2\\glow.spr", 2, 2), std::vector<u16>{0x0200});
}

TEST_F(SpriteFiles, LoadConvertsAndTintsPlainFiles) {
    const u16 c = img_pixel(8, 16, 24);
    // There is no smoke.S16 here, so the loader has to fall back on the plain file and convert
    // that.
    write("data/anims/smoke.spr", hand_file(2, {plain_frame(1, 1, {c}), plain_frame(1, 1, {0x7FFF})}));
    // Picture and mask make one alpha frame.
    EXPECT_EQ(drawn("data\\anims\\smoke.spr", 2, 2), std::vector<u16>{c});
    // Tinted on load: the picture frames, not the masks after them.
    select_camouflage(img_pixel(0, 0, 31));
    // Load mode 0 doesn't pair the frames, so picture and mask both remain and two colours are
    // returned.
    EXPECT_EQ(drawn("data\\anims\\smoke.spr", 0, 0),
              (std::vector<u16>{img_camouflage_tint(c, img_pixel(0, 0, 31)), 0x7FFF}));
}

TEST(SpriteWriter, RunLengthStreamsUnpackToTheirPixels) {
    // From a single pixel to 70000 of them. The last two pictures are longer than a 16-bit count
    // can express, one as a single run and one without repeats, so the packer has to split them.
    const std::vector<std::vector<u16>> pictures = {
        {1},
        {5, 5, 5, 5},
        {1, 2, 3, 4, 4, 4, 5, 6, 6},
        std::vector<u16>(70000, 9),
        [] {
            std::vector<u16> v(70000);
            // Neighbours differ by 7, so no run forms. As 7 is odd and i passes 65536 values, each
            // 16-bit value occurs, including 0xFFFF, which as a pixel must not be taken for the
            // end of the stream.
            for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<u16>(i * 7);
            return v;
        }(),
    };
    for (const auto& p : pictures) {
        const i32 n = static_cast<i32>(p.size());
        // With no output buffer the packer returns the size in bytes, and the second call must
        // write exactly that many.
        Bytes stream(img_rle_pack(p.data(), n, nullptr));
        EXPECT_EQ(img_rle_pack(p.data(), n, stream.data()), stream.size());
        EXPECT_EQ(stream[stream.size() - 1], 0xFF);
        // One pixel more than needed: getting n back from room for n + 1 shows that the stream's
        // own end stopped the unpacking, not a full buffer.
        std::vector<u16> out(p.size() + 1, 0xBEEF);
        EXPECT_EQ(img_rle_unpack(stream.data(), static_cast<u32>(stream.size()), out.data(), n + 1), n);
        out.pop_back();
        EXPECT_EQ(out, p);
    }
}

}  // namespace

}  // namespace sprite_test_cpp
