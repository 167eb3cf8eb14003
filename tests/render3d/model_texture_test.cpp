/*
 * These tests drive the model texture code from raw bytes to the finished picture: decoding
 * bitmaps, packing palettes, loading by name, making textures 128 wide and laying camouflage over
 * them. Inputs are fixture bitmaps, copies of them with altered header fields, or small pictures
 * built in memory and written to a temporary folder. The code under test keeps its camouflage
 * slot, names and pictures in globals, so the fixture clears the slot and pictures around each
 * test. It also compares the tracked memory total before and after, which makes a texture block
 * that is not released a test failure.
 */
#include "render3d/model_texture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/files.h"
#include "media/sprite.h"
#include "platform/memory.h"
#include "render3d/cammo.h"
#include "support/harness.h"

namespace model_texture_test_cpp {

namespace {

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(DUNMERE_FIXTURES) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Stores v low byte first, overwriting four existing bytes, so s must already reach at + 3. For
// example -64 is 0xFFFFFFC0 and becomes C0 FF FF FF.
void put_i32(std::string& s, size_t at, i32 v) {
    for (i32 i = 0; i < 4; ++i) s[at + i] = static_cast<char>(static_cast<u32>(v) >> (8 * i) & 0xFF);
}

u16* decode(const std::string& bytes, Image* image) {
    return tex_decode_model_bmp(reinterpret_cast<const u8*>(bytes.data()), static_cast<u32>(bytes.size()), image);
}

class ModelTextures : public ::testing::Test {
  protected:
    void SetUp() override {
        // Patterns have to go before the total is read; freeing them later would lower the total
        // and upset the comparison in TearDown.
        drop_patterns();
        baseline = memory_tracked_total;
    }
    void TearDown() override {
        // Tests may leave pictures in cammo_image_table, so these are released before the total is
        // compared.
        drop_patterns();
        host_files_forget_listings();
        EXPECT_EQ(memory_tracked_total, baseline) << "textures left blocks behind";
    }
    // Patterns a mission load left behind would count against this test.
    static void drop_patterns() {
        current_cammo_slot = -1;
        for (auto& slot : cammo_image_table)
            for (ImageRecord& r : slot) plat_free_ptr(r.image.pixels);
    }
    i64 baseline = 0;
};

// The ImageMagick pictures: white, red, a grey too dark for 5 bits and a
// grey ramp, from the top; the top-left pixel black on palette entry 0.
TEST_F(ModelTextures, BitmapsFromImageMagickReadTopRowFirst) {
    Image reference{};
    for (const char* name : {"texture_bmp3.bmp", "texture_default.bmp"}) {
        Image image{};
        ASSERT_NE(decode(fixture(name), &image), nullptr) << name;
        EXPECT_EQ(image.width, 128) << name;
        EXPECT_EQ(image.height, 64) << name;
        EXPECT_EQ(image.colour_key, 0u) << name;
        const u16* p = image.pixels;
        EXPECT_EQ(p[0], 0) << name << ": entry 0 is see-through";
        EXPECT_EQ(p[1], 0x7FFF) << name;
        EXPECT_EQ(p[127], 0x7FFF) << name;
        EXPECT_EQ(p[16 * 128 + 5], 0x7C00) << name;
        // A colour that packs to 0 would vanish: it is kept as 1.
        EXPECT_EQ(p[32 * 128 + 5], 1) << name;
        EXPECT_EQ(p[47 * 128 + 127], 1) << name;
        const u16 ramp_left = p[63 * 128], ramp_right = p[63 * 128 + 127];
        EXPECT_EQ(img_red(ramp_left), img_blue(ramp_left)) << name;
        EXPECT_LT(img_red(ramp_left), img_red(ramp_right)) << name << ": the ramp turned, dark on the left";
        // The two header sizes hold the same picture.
        if (!reference.pixels) {
            // The copy takes over the pixel block, so the first image is not freed inside the
            // loop; the free after the loop releases it.
            reference = image;
        } else {
            EXPECT_EQ(std::memcmp(reference.pixels, image.pixels, 128 * 64 * 2), 0);
            plat_free_ptr(image.pixels);
        }
    }
    plat_free_ptr(reference.pixels);
}

TEST_F(ModelTextures, BitmapsTheRasterizersCannotUseAreRefused) {
    const std::string good = fixture("texture_bmp3.bmp");
    // Copies the good bitmap and replaces one 32-bit header field. In a BMP file offset 10 holds
    // the start of the pixels, 14 the size of the info header and 22 the height, where a negative
    // height means rows stored from the top.
    auto with = [&](size_t at, i32 v) {
        std::string s = good;
        put_i32(s, at, v);
        return s;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Two cases sit exactly on the limit. Dropping the last byte leaves the pixels one short, and
    // a pixel start of size - 8192 + 1 makes the 128 x 64 one-byte pixels end one byte past the
    // file. The 54-byte case keeps the 14-byte and 40-byte headers but no palette.
    const Case cases[] = {
        {"256 wide", fixture("too_wide.bmp")},
        {"one bit a pixel", fixture("two_colours.bmp")},
        {"run-length packed", fixture("compressed.bmp")},
        {"stored top-down", with(22, -64)},
        {"no rows", with(22, 0)},
        {"pixels cut short", good.substr(0, good.size() - 1)},
        {"pixels past the end", with(10, static_cast<i32>(good.size()) - 128 * 64 + 1)},
        {"a header larger than the file", with(14, 0x7FFFFFF0)},
        {"more rows than the file", with(22, 0x7FFFFFFF)},
        {"header only", good.substr(0, 54)},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        Image image{};
        EXPECT_EQ(decode(c.bytes, &image), nullptr) << c.what;
        // A refusal must also leave the image without pixels, since the callers here free nothing
        // after a null result.
        EXPECT_EQ(image.pixels, nullptr) << c.what;
    }
}

TEST_F(ModelTextures, ThePaletteBecomesFiveBitColours) {
    u8 palette[768] = {};
    // Each channel loses its low three bits: {8, 16, 24} becomes 1, 2, 3 and packs to 1024 + 64 +
    // 3 = 1091. Here {7, 7, 7} does become 0, unlike a dark colour in a decoded bitmap, which is
    // kept as 1.
    const u8 rgb[][3] = {{255, 255, 255}, {8, 16, 24}, {7, 7, 7}, {255, 0, 128}};
    const u16 expected[] = {0x7FFF, 1 * 1024 + 2 * 32 + 3, 0, 31 * 1024 + 16};
    for (i32 i = 0; i < 4; ++i) std::memcpy(palette + i * 3, rgb[i], 3);
    // Entry 255 shows that the conversion reaches the end of the palette: 248 >> 3 is 31.
    palette[255 * 3] = 248;
    tex_palette_to_rgb555(palette);
    for (i32 i = 0; i < 4; ++i) {
        u16 c;
        // The packed colours replace the byte triples in the same buffer, with entry i at byte 2 *
        // i. Copying the bytes out avoids reading a u8 array through a u16 pointer.
        std::memcpy(&c, palette + i * 2, 2);
        EXPECT_EQ(c, expected[i]) << i;
    }
    u16 last;
    std::memcpy(&last, palette + 255 * 2, 2);
    EXPECT_EQ(last, 31 * 1024);
}

TEST_F(ModelTextures, ABitmapTextureLoadsByItsName) {
    TempFolder folder;
    folder.write("data/models/hut.bmp", fixture("texture_default.bmp"));
    host_files_forget_listings();
    ImageRecord record{};
    ASSERT_NE(tex_load_model_image("data\\models\\hut.bmp", &record), nullptr);
    EXPECT_STREQ(record.path, "DATA\\MODELS\\HUT.BMP");
    EXPECT_EQ(record.image.width, 128);
    EXPECT_EQ(record.image.texture_id, 0);
    plat_free_ptr(record.image.pixels);
    // Both a missing bitmap and a missing TGA give null, and the memory check in TearDown covers
    // these failed loads too.
    EXPECT_EQ(tex_load_model_image("data\\models\\none.bmp", &record), nullptr);
    EXPECT_EQ(tex_load_model_image("data\\models\\none.tga", &record), nullptr);
}

TEST_F(ModelTextures, ResamplingMakesEveryTexture128Wide) {
    struct Case {
        i32 width;
        std::vector<i32> columns;  // source column of each of the first four, -1 padding
        i32 column_100;
    };
    // Wider pictures are sampled at j * width / 128, rounded down: for width 200, column 3 reads
    // 600 / 128 = 4 and column 100 reads 156. Narrower ones keep their columns at the left and are
    // padded on the right. Width 0 has no pixels at all and still yields a 128-wide blank picture.
    const Case cases[] = {
        {64, {0, 1, 2, 3}, -1},
        {128, {0, 1, 2, 3}, 100},
        {256, {0, 2, 4, 6}, 200},
        {200, {0, 1, 3, 4}, 156},
        {0, {-1, -1, -1, -1}, -1},
    };
    for (const Case& c : cases) {
        Image image{};
        image.width = c.width;
        image.height = 2;
        if (c.width > 0) {
            image.pixels = static_cast<u16*>(plat_alloc(c.width * 2 * 2));
            // Each pixel holds its column plus 1, so 0 can only mean padding, and an expected
            // column of -1 compares as 0.
            for (i32 i = 0; i < c.width * 2; ++i) image.pixels[i] = static_cast<u16>(i % c.width + 1);
        }
        ASSERT_NE(mdl_resample_image_128(&image), nullptr) << c.width;
        EXPECT_EQ(image.width, 128);
        EXPECT_EQ(image.height, 2);
        for (i32 row = 0; row < 2; ++row) {
            for (i32 j = 0; j < 4; ++j)
                EXPECT_EQ(image.pixels[row * 128 + j], c.columns[j] + 1) << c.width << " column " << j;
            EXPECT_EQ(image.pixels[row * 128 + 100], c.column_100 + 1) << c.width;
        }
        plat_free_ptr(image.pixels);
    }
}

// A texture 64 wide under a mask that shuts its left half: both are made
// 128 wide, so the mask still lines up and only the right half is dressed.
TEST_F(ModelTextures, CamouflageFollowsTheMaskOfTheTexture) {
    TempFolder folder;
    // Writing this empty file creates the folder that the TGA files below go into.
    folder.write("data/models/x", "");
    const u16 body = img_pixel(10, 10, 10);
    std::vector<u16> texture(64 * 4, body), mask(64 * 4, 0);
    for (i32 y = 0; y < 4; ++y)
        for (i32 x = 32; x < 64; ++x) mask[y * 64 + x] = img_pixel(20, 20, 20);
    ASSERT_EQ(img_write_tga("data\\models\\tank.tga", texture.data(), 64, 4), 1);
    // The mask is found by the texture's stem with a lower-case a added.
    ASSERT_EQ(img_write_tga("data\\models\\TANKa.TGA", mask.data(), 64, 4), 1);
    host_files_forget_listings();
    // Slot 1's pattern: the colour row, then the picture.
    Image& pattern = cammo_image_table[1][0].image;
    pattern = Image{};
    pattern.width = 32;
    pattern.height = 3;
    // Three rows of 32 pixels at two bytes each: row 0 is red, rows 1 and 2 are grey.
    pattern.pixels = static_cast<u16*>(plat_alloc(32 * 3 * 2));
    for (i32 i = 0; i < 32; ++i) pattern.pixels[i] = img_pixel(31, 0, 0);
    for (i32 i = 32; i < 96; ++i) pattern.pixels[i] = img_pixel(20, 20, 20);

    // Loads the texture afresh with the given slot, -1 meaning no camouflage, and returns a copy
    // of the pixels so that the block can be freed at once.
    auto load = [](i8 slot) {
        current_cammo_slot = slot;
        ImageRecord record{};
        tex_load_model_image("data\\models\\tank.tga", &record);
        std::vector<u16> px(record.image.pixels, record.image.pixels + 128 * 4);
        plat_free_ptr(record.image.pixels);
        return px;
    };
    const std::vector<u16> plain = load(-1);
    EXPECT_EQ(plain[0], body);
    // Column 64 is the first one past the 64-pixel source, so it is padding.
    EXPECT_EQ(plain[64], 0);
    const std::vector<u16> dressed = load(1);
    for (i32 y = 0; y < 4; ++y) {
        // Column 5 lies in the shut half of the mask, 40 in the open half (32 to 63) and 100 in
        // the padding.
        EXPECT_EQ(dressed[y * 128 + 5], body) << "masked off, row " << y;
        EXPECT_NE(dressed[y * 128 + 40], body) << "dressed, row " << y;
        EXPECT_EQ(dressed[y * 128 + 100], 0) << "padding stays clear, row " << y;
    }
    // Without its mask the whole texture is dressed.
    std::remove("data/models/TANKa.TGA");
    // Listings taken while the mask existed must be dropped, or the next load could still go by
    // them.
    host_files_forget_listings();
    const std::vector<u16> unmasked = load(1);
    EXPECT_NE(unmasked[5], body);
}

TEST_F(ModelTextures, CamouflageNamesFitTheirSlots) {
    TempFolder folder;
    folder.write("data/art/x", "");
    tex_set_cammo_names("data\\art\\green.tga", "data\\art\\green2.tga", 2);
    EXPECT_STREQ(cammo_names[2][0], "data\\art\\green.tga");
    EXPECT_STREQ(cammo_names[2][1], "data\\art\\green2.tga");
    // Slots outside 0..3 and names longer than the buffers change nothing.
    tex_set_cammo_names("x", "y", 4);
    tex_set_cammo_names("x", "y", -1);
    const std::string long_name(256, 'a');
    testing::internal::CaptureStderr();
    tex_set_cammo_names(long_name.c_str(), "y", 2);
    // Only the second name is too long here, yet the first must not be stored either: the pair is
    // taken whole or not at all.
    tex_set_cammo_names("x", long_name.c_str(), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("too long"), std::string::npos);
    EXPECT_STREQ(cammo_names[2][0], "data\\art\\green.tga");
    EXPECT_STREQ(cammo_names[2][1], "data\\art\\green2.tga");

    // Reloading takes what exists and leaves a missing image empty.
    const std::vector<u16> px(4, 0x1234);
    ASSERT_EQ(img_write_tga("data\\art\\green.tga", px.data(), 2, 2), 1);
    host_files_forget_listings();
    tex_reload_cammo_texture(2);
    ASSERT_NE(cammo_image_table[2][0].image.pixels, nullptr);
    // Index 3 is the last pixel of the 2 x 2 picture. A pattern therefore keeps its own width;
    // padded to 128 like a texture, it would hold 0 there.
    EXPECT_EQ(cammo_image_table[2][0].image.pixels[3], 0x1234);
    EXPECT_EQ(cammo_image_table[2][1].image.pixels, nullptr);
    // The slot already holds a picture, so reloading has to release the old block for the memory
    // check to pass.
    tex_reload_cammo_textures();
    EXPECT_NE(cammo_image_table[2][0].image.pixels, nullptr);
    // TearDown frees pictures but leaves names alone, so the slot's names are replaced here.
    tex_set_cammo_names("", "", 2);
}

}  // namespace

}  // namespace model_texture_test_cpp
