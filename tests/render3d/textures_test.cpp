/*
 * Checks the texture table against a fake device that keeps its pages in a map. An image goes in
 * through tex_create or tex_create_alpha, reaches the fake through texture_page_ops, and is
 * compared there texel by texel. The fixture swaps the operations in and puts the old ones back,
 * and the tests share the map and the refusal switch, so they cannot run side by side. Display
 * changes follow a fixed order: save the texels, release the pages, restore them under the same
 * ids.
 */
#include "render3d/textures.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "host/dialog.h"
#include "platform/display.h"
#include "render3d/batch.h"
#include "render3d/device.h"

namespace textures_test_cpp {

namespace {

// The device's pages kept in memory, so every texel the table hands over can
// be looked at.
struct FakePage {
    Gl3dPageFormat format;
    i32 width, height;
    // Row by row without padding. The length is fixed when the page is made, and later updates and
    // reads go by it.
    std::vector<u16> texels;
};
// Ordered by page number, so begin() is the oldest page still held.
std::map<u32, FakePage> pages;
// Starts at 1 because 0 means no page. It is not reset between tests, so a number is not handed
// out twice and tests should not expect a particular one.
u32 next_page = 1;
bool refuse_pages = false;

u32 fake_create(Gl3dPageFormat format, i32 w, i32 h, const u16* texels) {
    // Returning 0 is how a device reports failure to the table.
    if (refuse_pages) return 0;
    pages[next_page] = {format, w, h, std::vector<u16>(texels, texels + static_cast<std::size_t>(w) * h)};
    return next_page++;
}
void fake_update(u32 page, const u16* texels) {
    // An unknown page throws and fails the test. The caller must hand over a full page, since as
    // many texels are read as the page was made with.
    FakePage& p = pages.at(page);
    p.texels.assign(texels, texels + p.texels.size());
}
void fake_release(u32 page) { pages.erase(page); }
// texels must have room for the whole page; a page that is gone gives false and leaves the buffer
// alone.
bool fake_read(u32 page, u16* texels) {
    auto it = pages.find(page);
    if (it == pages.end()) return false;
    std::copy(it->second.texels.begin(), it->second.texels.end(), texels);
    return true;
}

// Takes an id, which is one more than the record's index, and throws if the record has no page.
const FakePage& page_of(i32 id) { return pages.at(texture_table[id - 1].page); }

// The channels are not masked, so they must be 0 to 31.
u16 rgb(i32 r, i32 g, i32 b) { return static_cast<u16>(r << 10 | g << 5 | b); }

// The low bit is set so that no pixel is black, and bit 15 is clear. The values depend on the
// position alone: two patterns of one size are equal in content and differ just in address.
std::vector<u16> pattern(i32 w, i32 h) {
    std::vector<u16> p(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<u16>((i * 2654435761u >> 7) & 0x7FFF) | 1;
    return p;
}

struct Textures : ::testing::Test {
    // Taken when the fixture is built, before SetUp puts in the fake operations.
    TexturePageOps saved_ops = texture_page_ops;
    void SetUp() override {
        texture_page_ops = {fake_create, fake_update, fake_release, fake_read};
        texture_format = TEXTURE_FORMAT_1555;
        // With these limits a 100 x 40 image gets a 128 x 128 page and a 300 x 300 one a page of
        // 128 x 256.
        texture_page_width = 128;
        texture_page_max_height = 256;
        texture_page_min_width = texture_page_min_height = 128;
        // tex_save_all does nothing without 3D, so the display change tests need it on.
        hardware_3d_on = 1;
        refuse_pages = false;
        host_dialog_force_headless(true);
        host_dialog_reset();
    }
    void TearDown() override {
        // Must come before the old operations return, so that the pages are released by the fake
        // that made them.
        tex_release_all();
        tex_save_pending = 0;
        pages.clear();
        texture_page_ops = saved_ops;
        hardware_3d_on = 0;
        texture_format = 0;
        host_dialog_reset();
    }
};

TEST_F(Textures, SmallImagesSitTopLeftOnABlackPageAndLargeOnesAreSampledDown) {
    const std::vector<u16> small = pattern(100, 40);
    const i32 a = tex_create("small", small.data(), 100, 40, 0);
    ASSERT_EQ(a, 1);
    const FakePage& p = page_of(a);
    EXPECT_EQ(p.format, GL3D_PAGE_1555);
    ASSERT_EQ(p.width, 128);
    ASSERT_EQ(p.height, 128);
    for (i32 y = 0; y < 128; ++y)
        for (i32 x = 0; x < 128; ++x)
            ASSERT_EQ(p.texels[y * 128 + x], x < 100 && y < 40 ? small[y * 100 + x] : 0) << x << "," << y;

    // The step across is 300 x 256 / 128 = 600, so the last texel, 127, takes source column 127 x
    // 600 / 256 = 297.
    const std::vector<u16> large = pattern(300, 300);
    const i32 b = tex_create("large", large.data(), 300, 300, 0);
    const FakePage& q = page_of(b);
    ASSERT_EQ(q.width, 128);
    ASSERT_EQ(q.height, 256);
    // The record keeps the size of the source image, not that of the page.
    EXPECT_EQ(texture_table[b - 1].image_width, 300);
    // Steps of 600 across and 300 down, in 8.8 fixed point.
    for (i32 y = 0; y < 256; ++y)
        for (i32 x = 0; x < 128; ++x)
            ASSERT_EQ(q.texels[y * 128 + x], large[(y * 300 / 256) * 300 + x * 600 / 256]) << x << "," << y;
}

TEST_F(Textures, ADeviceWithoutOneFiveFiveFiveGetsFiveSixFive) {
    texture_format = TEXTURE_FORMAT_565;
    // Not a real conversion: the odd mapping shows that the texels went through the table, black
    // included, which becomes 0x5A5A.
    for (u32 p = 0; p < 65536; ++p) rgb555_to_565_table[p] = static_cast<u16>(p ^ 0x5A5A);
    const u16 pixels[4] = {rgb(31, 0, 0), rgb(0, 31, 0), rgb(0, 0, 31), 0};
    const i32 id = tex_create("x", pixels, 2, 2, 0);
    const FakePage& p = page_of(id);
    EXPECT_EQ(p.format, GL3D_PAGE_565);
    for (i32 i = 0; i < 4; ++i) EXPECT_EQ(p.texels[(i / 2) * 128 + i % 2], pixels[i] ^ 0x5A5A);
}

TEST_F(Textures, AlphaComesFromTheBrightnessOfTheSecondImage) {
    struct Case {
        u16 colour, alpha, want;
        const char* what;
    };
    // Channels are halved to four bits: (30, 16, 2) gives F, 8, 1. The alpha is the halved mean of
    // the second image's channels: (31, 0, 0) has mean 10 and gives 5, while (1, 0, 0) comes to 0
    // and is raised to 1 because the pixel is not black.
    const Case cases[] = {
        {rgb(31, 31, 31), rgb(31, 31, 31), 0xFFFF, "full white"},
        {rgb(30, 16, 2), rgb(1, 0, 0), 0x1F81, "a dim alpha is raised to 1"},
        {rgb(31, 31, 31), 0, 0, "a black alpha pixel is see-through whatever the colour"},
        {0, rgb(12, 12, 12), 0x6001, "black under a visible alpha is colour 1, not the key"},
        {rgb(1, 1, 1), rgb(31, 0, 0), 0x5001, "colours below one step of four bits are black too"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const i32 id = tex_create_alpha(&c.colour, &c.alpha, 1, 1, 0);
        ASSERT_GT(id, 0);
        const FakePage& p = page_of(id);
        EXPECT_EQ(p.format, GL3D_PAGE_4444);
        EXPECT_EQ(texture_table[id - 1].alpha_format, 1);
        EXPECT_EQ(p.texels[0], c.want);
        // Frees the record and its page before the next case.
        tex_release(id);
    }
}

TEST_F(Textures, TheTableHoldsTwoThousandAndFortyEightAndSaysWhenItIsFull) {
    const u16 pixel = rgb(3, 4, 5);
    // Free records are taken from the front, so the ids come out as 1, 2, 3 and so on. The same
    // pixels may be used for many textures.
    for (i32 i = 1; i <= MAX_TEXTURES; ++i) ASSERT_EQ(tex_create("t", &pixel, 1, 1, 0), i);
    EXPECT_EQ(host_dialog_count(), 0);
    EXPECT_EQ(tex_create("t", &pixel, 1, 1, 0), 0);
    EXPECT_STREQ(host_dialog_last_text(), "No more Texture pages available.");
    EXPECT_EQ(tex_create_alpha(&pixel, &pixel, 1, 1, 0), 0);
    // A released record is the next one taken.
    tex_release(700);
    EXPECT_EQ(tex_create("t", &pixel, 1, 1, 0), 700);
    // Counted by page, not by image: a 1 x 1 image still costs 128 x 128 texels of two bytes.
    EXPECT_EQ(tex_total_bytes(), MAX_TEXTURES * 128 * 128 * 2);
}

// A page the device refuses leaves the record free and gives no id: before,
// the id of a record without a page came back as if it had been made.
TEST_F(Textures, APageTheDeviceRefusesGivesNoTexture) {
    const u16 pixel = rgb(3, 4, 5);
    refuse_pages = true;
    EXPECT_EQ(tex_create("tank.bmp", &pixel, 1, 1, 0), 0);
    EXPECT_STREQ(host_dialog_last_text(), "could not create tank.bmp texture..");
    EXPECT_EQ(tex_create_alpha(&pixel, &pixel, 1, 1, 0), 0);
    EXPECT_STREQ(host_dialog_last_text(), "could not create alpha object texture..");
    // The failed calls must not leave the pixel pointer behind, or a later search would find a
    // record without a page.
    EXPECT_EQ(r3d_find_texture_by_pixels(&pixel), -1);
    refuse_pages = false;
    // Id 1 shows that the refused calls used up no record.
    EXPECT_EQ(tex_create("tank.bmp", &pixel, 1, 1, 0), 1);
}

TEST_F(Textures, APositiveIdFillsItsOwnPageAgain) {
    const std::vector<u16> first = pattern(64, 64), second = pattern(200, 10);
    const i32 id = tex_create("a", first.data(), 64, 64, 0);
    const u32 page = texture_table[id - 1].page;
    // A last argument of 0 asks for a new record; a positive id refills that one.
    EXPECT_EQ(tex_create("a", second.data(), 200, 10, id), id);
    EXPECT_EQ(texture_table[id - 1].page, page);
    EXPECT_EQ(pages.size(), 1u);
    const FakePage& p = page_of(id);
    // 200 columns on a page 128 wide: texel 5 takes source column 5 x 200 / 128 = 7.
    EXPECT_EQ(p.texels[5], second[5 * 200 / 128]);  // the page keeps its size
    // Row 20 was covered by the first image and lies below the ten rows of the second, so the old
    // texels must have been cleared.
    EXPECT_EQ(p.texels[20 * 128], 0);
}

TEST_F(Textures, FindByPixelsGivesTheLastRecordMadeFromThem) {
    // Equal contents at two addresses: the search goes by the pointer, not by the pixels.
    const std::vector<u16> shadow = pattern(8, 8), other = pattern(8, 8);
    EXPECT_EQ(r3d_find_texture_by_pixels(shadow.data()), -1);
    tex_create("a", shadow.data(), 8, 8, 0);
    tex_create("b", other.data(), 8, 8, 0);
    const i32 third = tex_create("c", shadow.data(), 8, 8, 0);
    // The search gives a 0-based index and -1 for nothing, while tex_create gives an id from 1 and
    // 0 for failure.
    EXPECT_EQ(r3d_find_texture_by_pixels(shadow.data()), third - 1);
    tex_release(third);
    EXPECT_EQ(r3d_find_texture_by_pixels(shadow.data()), 0);
    EXPECT_EQ(r3d_find_texture_by_pixels(nullptr), -1);
}

TEST_F(Textures, ReleaseFreesTheRecordWithItsTiles) {
    const u16 pixel = rgb(1, 2, 3);
    // Ids outside the table are ignored.
    tex_release(0);
    tex_release(-5);
    tex_release(MAX_TEXTURES + 1);
    const i32 first = tex_create("a", &pixel, 1, 1, 0);
    const i32 tile = tex_create("b", &pixel, 1, 1, 0);
    const i32 apart = tex_create("c", &pixel, 1, 1, 0);
    // Makes a two-page atlas by hand. tiles holds indices, hence tile - 1; the third texture is
    // not listed and must outlive the release.
    texture_table[first - 1].tile_columns = 2;
    texture_table[first - 1].tile_rows = 1;
    texture_table[first - 1].tiles[1] = tile - 1;
    tex_release(first);
    EXPECT_EQ(texture_table[first - 1].page, 0u);
    EXPECT_EQ(texture_table[tile - 1].page, 0u);
    EXPECT_NE(texture_table[apart - 1].page, 0u);
    EXPECT_EQ(pages.size(), 1u);
    EXPECT_EQ(tex_total_bytes(), 128 * 128 * 2);
}

// A display change: the pages' texels go to memory, the device's pages go
// with the old display, and the same ids come back with the same texels.
TEST_F(Textures, TexturesSurviveADisplayChangeUnderTheSameIds) {
    const std::vector<u16> colour = pattern(50, 50), alpha = pattern(50, 50);
    const i32 plain = tex_create("a", colour.data(), 50, 50, 0);
    const i32 translucent = tex_create_alpha(colour.data(), alpha.data(), 50, 50, 0);
    const std::vector<u16> plain_texels = page_of(plain).texels, alpha_texels = page_of(translucent).texels;

    r3d_triangle_count = 5;  // triangles of the old display's frame go with it
    tex_save_all();
    EXPECT_EQ(r3d_triangle_count, 0);
    ASSERT_EQ(tex_save_pending, 1);
    // Kept to show that a second save leaves the first copy in place.
    u16* const saved = texture_table[plain - 1].saved_pixels;
    ASSERT_NE(saved, nullptr);
    tex_save_all();  // already pending: saved once
    EXPECT_EQ(texture_table[plain - 1].saved_pixels, saved);
    tex_release_all_surfaces();  // the old display closes
    EXPECT_TRUE(pages.empty());
    tex_restore_all();
    EXPECT_EQ(tex_save_pending, 0);
    EXPECT_EQ(texture_table[plain - 1].saved_pixels, nullptr);
    ASSERT_NE(texture_table[plain - 1].page, 0u);
    EXPECT_EQ(page_of(plain).texels, plain_texels);
    EXPECT_EQ(page_of(translucent).format, GL3D_PAGE_4444);
    EXPECT_EQ(page_of(translucent).texels, alpha_texels);

    // Nothing pending: nothing changes.
    const std::map<u32, FakePage> before = pages;
    tex_restore_all();
    EXPECT_EQ(pages.size(), before.size());
    // The plain texture was restored first and so has the lowest page number; it must still have
    // the same one.
    EXPECT_EQ(texture_table[plain - 1].page, before.begin()->first);
}

// A page the new display cannot make again: the player is told, and the
// texture is gone rather than left pointing at nothing.
TEST_F(Textures, APageThatCannotBeMadeAgainIsToldAndLeavesNoTexture) {
    const std::vector<u16> colour = pattern(20, 20);
    const i32 id = tex_create("a", colour.data(), 20, 20, 0);
    tex_save_all();
    tex_release_all_surfaces();
    // Set after the save, so that the copies exist and just the making of new pages fails.
    refuse_pages = true;
    tex_restore_all();
    EXPECT_STREQ(host_dialog_last_text(), "could not create object texture..");
    EXPECT_EQ(texture_table[id - 1].page, 0u);
    EXPECT_EQ(texture_table[id - 1].saved_pixels, nullptr);
    EXPECT_EQ(r3d_find_texture_by_pixels(colour.data()), -1);
    EXPECT_EQ(tex_save_pending, 0);
}

// Closing the device: with 3D on only the pages go (a display change keeps
// its copies to make them again); without, every texture goes. The batch is
// emptied either way.
TEST_F(Textures, ShuttingTheDeviceDownReleasesPagesAndEmptiesTheBatch) {
    const std::vector<u16> colour = pattern(20, 20);
    const i32 id = tex_create("a", colour.data(), 20, 20, 0);
    const std::vector<u16> texels = page_of(id).texels;
    tex_save_all();
    r3d_triangle_count = 7;
    // With 3D on the saved copies outlast the shutdown, and tex_restore_all can make the page
    // again from them.
    r3d_shutdown(nullptr);
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(r3d_triangle_count, 0);
    ASSERT_NE(texture_table[id - 1].saved_pixels, nullptr);
    tex_restore_all();
    EXPECT_EQ(page_of(id).texels, texels);

    // Now the shutdown drops the records too, so the search no longer finds the pixels.
    hardware_3d_on = 0;
    r3d_triangle_count = 7;
    r3d_shutdown(nullptr);
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(r3d_triangle_count, 0);
    EXPECT_EQ(r3d_find_texture_by_pixels(colour.data()), -1);
}

TEST_F(Textures, WithoutThreeDNothingIsSavedAndPendingCopiesOnlyGo) {
    const u16 pixel = rgb(9, 9, 9);
    const i32 id = tex_create("a", &pixel, 1, 1, 0);
    hardware_3d_on = 0;
    tex_save_all();
    EXPECT_EQ(tex_save_pending, 0);
    hardware_3d_on = 1;
    tex_save_all();
    tex_release_all_surfaces();
    hardware_3d_on = 0;  // the new display could not make the device
    // With 3D off there is no device to make pages on: the copies are freed and the textures leave
    // the table.
    tex_restore_all();
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(texture_table[id - 1].saved_pixels, nullptr);
    EXPECT_EQ(r3d_find_texture_by_pixels(&pixel), -1);
}

}  // namespace

}  // namespace textures_test_cpp
