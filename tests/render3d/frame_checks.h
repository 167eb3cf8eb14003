#pragma once
// The frame checks the model tests share.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/golden_frames.h"
#include "test_models.h"

// Pixels within two steps per channel of an 8-bit colour.
inline i32 count_near(const std::vector<u16>& frame, Rgb c) {
    const u16 want = img_pixel_from_rgb8(c.r, c.g, c.b);
    i32 n = 0;
    for (u16 p : frame)
        n += std::abs(img_red(p) - img_red(want)) <= 2 && std::abs(img_green(p) - img_green(want)) <= 2 &&
             std::abs(img_blue(p) - img_blue(want)) <= 2;
    return n;
}

// The frame against golden frame `name` of this test folder (written anew
// when regenerating): within a step per channel but for a handful of pixels.
inline void expect_golden(const char* name, const std::vector<u16>& frame, i32 w, i32 h) {
    golden_dump_frame(name, frame);
    const std::string path = golden_path(DUNMERE_FIXTURES, name);
    if (golden_regenerating()) {
        ASSERT_TRUE(golden_write(path, w, h, frame));
    }
    const std::vector<u16> golden = golden_read(path, w, h);
    ASSERT_EQ(golden.size(), frame.size()) << name << ": no golden frame";
    EXPECT_LE(golden_differing_pixels(frame, golden), w * h / 1000) << name;
}
