// Turning pictures about their centre.
#include <gtest/gtest.h>

#include <vector>

#include "media/image.h"
#include "platform/memory.h"
#include "render3d/image_rotate.h"
#include "sim/rotation.h"

namespace image_rotate_test_cpp {

namespace {

Image make_image(i32 w, i32 h) {
    Image im{static_cast<u16*>(plat_alloc(w * h * 2)), w, h, 0, 0, 0, 0};
    for (i32 i = 0; i < w * h; ++i) im.pixels[i] = static_cast<u16>(i + 1);
    return im;
}

}  // namespace

TEST(ImageRotate, NoTurnAtScaleOneCopiesAndEnlargingZoomsOnTheCentre) {
    r3d_build_rotation_tables();
    Image src = make_image(7, 5);
    Image dst{};
    img_rotate_image(&src, &dst, 0, 1.0f);
    ASSERT_NE(dst.pixels, nullptr);
    ASSERT_EQ(dst.width, 7);
    ASSERT_EQ(dst.height, 5);
    EXPECT_EQ(std::vector<u16>(dst.pixels, dst.pixels + 35), std::vector<u16>(src.pixels, src.pixels + 35));

    // A full turn is no turn; the destination block is reused at the same size.
    u16* kept = dst.pixels;
    img_rotate_image(&src, &dst, 4096, 2.0f);
    EXPECT_EQ(dst.pixels, kept);
    for (i32 i = 0; i < 5; ++i)
        for (i32 j = 0; j < 7; ++j) {
            // trunc((j - 3) / 2) + 3, trunc((i - 2) / 2) + 2
            const i32 sc = (j - 3) / 2 + 3, sr = (i - 2) / 2 + 2;
            EXPECT_EQ(dst.pixels[i * 7 + j], src.pixels[sr * 7 + sc]) << j << "," << i;
        }
    plat_free_ptr(src.pixels);
    plat_free_ptr(dst.pixels);
}

TEST(ImageRotate, AQuarterTurnTakesTheRightEndOfABarToTheTop) {
    r3d_build_rotation_tables();
    Image src{static_cast<u16*>(plat_alloc(9 * 9 * 2)), 9, 9, 0, 0, 0, 0};
    for (i32 j = 0; j < 9; ++j) src.pixels[4 * 9 + j] = 1;  // bar along the middle row
    src.pixels[4 * 9 + 8] = 2;                               // its right end
    Image dst{static_cast<u16*>(plat_alloc(2)), 1, 1, 0, 0, 0, 0};  // wrong size: replaced
    img_rotate_image(&src, &dst, 1024, 1.0f);
    ASSERT_EQ(dst.width, 9);
    ASSERT_EQ(dst.height, 9);
    EXPECT_EQ(dst.pixels[0 * 9 + 4], 2);
    for (i32 i = 1; i < 9; ++i) EXPECT_EQ(dst.pixels[i * 9 + 4], 1) << i;
    EXPECT_EQ(dst.pixels[4 * 9 + 0], 0);
    EXPECT_EQ(dst.pixels[4 * 9 + 8], 0);

    // A scale of 0 sends every position to infinity: held to the edges.
    img_rotate_image(&src, &dst, 300, 0.0f);
    plat_free_ptr(src.pixels);
    plat_free_ptr(dst.pixels);
}

}  // namespace image_rotate_test_cpp
