/*
 * Checks the tinting of 15-bit pixels from the single-pixel rule up to whole sets of loaded art,
 * and the mapping of headings to eight directions. The pixel cases fix the arithmetic: a step is
 * added to each channel, the result is held to 0..31 and bit 15 is carried through. The art tests
 * then tint pictures in place and check what the pixel rule alone can't show: that shared pixels
 * are tinted once and that colour keys keep their meaning. The pictures hang on global tables, so
 * the fixture clears these before and after each test.
 */
#include "map/tint.h"

#include <gtest/gtest.h>

#include "map/res_graphics.h"
#include "map/terrain.h"
#include "platform/memory.h"
#include "render3d/model.h"
#include "sim/resource_defs.h"

namespace tint_test_cpp {

namespace {

// Steps for red, green and blue in that order: white (31, 31, 31) becomes (19, 21, 27) at night.
constexpr i32 NIGHT[3] = {-12, -10, -4};
constexpr i32 DUSK[3] = {-3, -2, -2};

TEST(Tint, Pixels) {
    struct Case {
        u16 in;
        const i32* d;
        u16 out;
    };
    const Case cases[] = {
        {img_pixel(31, 31, 31), NIGHT, img_pixel(19, 21, 27)},
        {img_pixel(31, 31, 31), DUSK, img_pixel(28, 29, 29)},
        {static_cast<u16>(0x8000 | img_pixel(31, 31, 31)), NIGHT, static_cast<u16>(0x8000 | img_pixel(19, 21, 27))},
        {img_pixel(2, 3, 1), NIGHT, 0},  // clamped at 0
        {0x8000, NIGHT, 0x8000},
    };
    for (const Case& c : cases) EXPECT_EQ(map_tint_pixel(c.in, c.d[0], c.d[1], c.d[2]), c.out) << std::hex << c.in;
    // The upper limit: 30 + 5 is held at 31 and does not spill into the next channel.
    EXPECT_EQ(map_tint_pixel(img_pixel(30, 30, 30), 5, 5, 5), img_pixel(31, 31, 31));
}

TEST(Tint, HeadingToDirection) {
    // Pairs of heading and direction, taken on both sides of each border. The upper border belongs
    // to the lower direction (256 gives 0, 257 gives 1), the steps are not equally wide, and
    // headings outside the circle give 0.
    const i32 cases[][2] = {{0, 0},    {256, 0},  {257, 1},  {768, 1},  {769, 2},  {1842, 3}, {1843, 4},
                            {2254, 4}, {2255, 5}, {2856, 5}, {2857, 6}, {3328, 6}, {3329, 7}, {3890, 7},
                            {3891, 0}, {4096, 0}, {5000, 0}, {-1, 0}};
    for (const auto& c : cases) EXPECT_EQ(map_heading_to_direction8(c[0]), c[1]) << c[0];
}

// One definition with a keyed picture, a direction frame sharing it and one of
// its own, a copy that shares them, and a model with a texture.
class TintPictures : public ::testing::Test {
  protected:
    // Red 0, green 9, blue 3. The pixel (5, 19, 7) is chosen to land exactly here at night: 5 - 12
    // is held at 0, 19 - 10 = 9 and 7 - 4 = 3.
    static constexpr u16 KEY = 0x0123;
    void SetUp() override {
        def_graphics_release_all();
        def_unload_all();
        mdl_reset_all();
        resource_def_count = 3;
        ResourceDef& d = resource_def_table[1];
        d = ResourceDef{};
        d.graphic = GFX_IMAGE;
        main_px = picture(d.link_image[0], {KEY, img_pixel(31, 31, 31), img_pixel(5, 19, 7), 0x0124});
        DirectionFrames& f = def_graphics_table[1].directions[0];
        // Copies the pixel pointer, not the pixels, so this frame and the main picture are one
        // buffer. The copied definition below shares it too.
        f.frames[0] = d.link_image[0];
        frame_px = picture(f.frames[1], {KEY, img_pixel(31, 31, 31), 0, 0});
        f.owned = 2;
        f.count = 2;
        resource_def_table[2] = d;
        resource_def_table[2].linked_def = 2;
        def_graphics_copy(2, 1);
        ModelRecord& m = model_table[1];
        m.in_use = 1;
        texture_px = picture(m.textures[0].image, {0, img_pixel(31, 31, 31), img_pixel(12, 10, 4), 0});
        // Replaces the key set by picture(), so that 0 is the see-through value for this texture.
        m.textures[0].image.colour_key = 0;
    }
    void TearDown() override {
        // The texture is freed while the model record still points to it; the reset below comes
        // after.
        plat_free_ptr(model_table[1].textures[0].image.pixels);
        def_graphics_release_all();
        def_unload_all();
        mdl_reset_all();
    }
    static u16* picture(Image& image, std::initializer_list<u16> px) {
        image = Image{};
        // Eight bytes hold the four pixels of a 2 x 2 picture, so a list may have at most four
        // values.
        image.pixels = static_cast<u16*>(plat_alloc(8));
        image.width = 2;
        image.height = 2;
        image.colour_key = KEY;
        i32 i = 0;
        for (u16 p : px) image.pixels[i++] = p;
        return image.pixels;
    }
    u16* main_px = nullptr;
    u16* frame_px = nullptr;
    u16* texture_px = nullptr;
};

TEST_F(TintPictures, EachPictureOnceKeyAndZeroKept) {
    r3d_art_changed = 0;
    map_tint_pixels(NIGHT[0], NIGHT[1], NIGHT[2]);
    EXPECT_EQ(r3d_art_changed, 1);
    // Shared by the main picture, direction 0 and the copy: tinted once.
    EXPECT_EQ(main_px[0], KEY);
    // Tinting the shared buffer a second time would give (7, 11, 23) here.
    EXPECT_EQ(main_px[1], img_pixel(19, 21, 27));
    EXPECT_EQ(main_px[2], KEY + 1) << "a pixel that tints to the key is raised by one";
    EXPECT_EQ(frame_px[1], img_pixel(19, 21, 27));
    EXPECT_EQ(frame_px[2], 0);
    // Model textures: the key stays, a pixel that tints to 0 becomes 1.
    EXPECT_EQ(texture_px[0], 0);
    EXPECT_EQ(texture_px[1], img_pixel(19, 21, 27));
    // (12, 10, 4) tints to exactly 0, which is this texture's key and would turn the pixel into a
    // hole.
    EXPECT_EQ(texture_px[2], 1);
}

TEST(TintTerrain, TilesTakeEveryPixelOverlaysKeepTheirKey) {
    map_reset_tiles(0);
    map_free_overlays();
    map_alloc_tile_library_sized(4);
    u16 picture[TILE_PIXELS];
    for (u16& p : picture) p = img_pixel(31, 31, 31);
    // The same value as the overlay's key below, to show that a tile treats it as an ordinary
    // colour.
    picture[0] = 0x0123;
    const i32 tile = map_add_tile(picture);
    ASSERT_GE(tile, 0);
    MapOverlay o{};
    o.width = 2;
    o.height = 1;
    o.colour_key = 0x0123;
    o.pixels = static_cast<u16*>(plat_alloc(4));
    o.pixels[0] = 0x0123;
    o.pixels[1] = img_pixel(5, 19, 7);  // tints to the key
    const i32 overlay = map_add_overlay(&o);

    map_tint_terrain(NIGHT[0], NIGHT[1], NIGHT[2]);
    const u16* t = terrain_tile_table[tile].pixels;
    EXPECT_EQ(t[0], map_tint_pixel(0x0123, NIGHT[0], NIGHT[1], NIGHT[2])) << "tiles have no key";
    EXPECT_EQ(t[1], img_pixel(19, 21, 27));
    EXPECT_EQ(map_overlay_table[overlay].pixels[0], 0x0123);
    EXPECT_EQ(map_overlay_table[overlay].pixels[1], 0x0124);
    map_free_overlays();
    map_reset_tiles(0);
}

}  // namespace

}  // namespace tint_test_cpp
