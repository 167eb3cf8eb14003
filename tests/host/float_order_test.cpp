#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "host/float_order.h"

namespace float_order_test_cpp {

f32 from_bits(u32 bits) { return std::bit_cast<f32>(bits); }

// The library's own answers, through a pointer so that no compiler folds or
// inlines them.
f32 (*volatile library_fmin)(f32, f32) = ::fminf;
f32 (*volatile library_fmax)(f32, f32) = ::fmaxf;

f32 plain_min(f32 a, f32 b) { return a < b ? a : b; }
f32 plain_max(f32 a, f32 b) { return a > b ? a : b; }

// Every kind of value a box can hold: zeros of both signs, the smallest
// subnormals, ordinary numbers, the largest and infinities, quiet and
// signalling NaNs of both signs with payloads.
std::vector<f32> special_values() {
    std::vector<f32> v = {0.0f, -0.0f, 1.0f, -1.0f, 1.5f, -1.5f, 0.001f, -0.001f, 10240.0f, -10240.0f, 1e-30f};
    v.push_back(std::numeric_limits<f32>::denorm_min());
    v.push_back(-std::numeric_limits<f32>::denorm_min());
    v.push_back(std::numeric_limits<f32>::min());
    v.push_back(std::numeric_limits<f32>::max());
    v.push_back(-std::numeric_limits<f32>::max());
    v.push_back(std::numeric_limits<f32>::infinity());
    v.push_back(-std::numeric_limits<f32>::infinity());
    for (const u32 bits : {0x7fc00000u, 0xffc00000u, 0x7fc00123u, 0x7f800001u, 0xff800001u, 0x7fa00000u})
        v.push_back(from_bits(bits));
    return v;
}

u32 bits(f32 v) { return std::bit_cast<u32>(v); }

TEST(FloatOrder, OnlyNumbersOtherThanZeroArePlain) {
    for (const f32 v : special_values()) {
        SCOPED_TRACE(testing::Message() << std::hex << bits(v));
        EXPECT_EQ(host_plain_for_min_max(v), !std::isnan(v) && v != 0.0f);
    }
}

TEST(FloatOrder, PlainValuesCompareToTheBitsOfTheLibrarysMinAndMax) {
    const std::vector<f32> values = special_values();
    for (const f32 a : values)
        for (const f32 b : values) {
            if (!host_plain_for_min_max(a) || !host_plain_for_min_max(b)) continue;
            SCOPED_TRACE(testing::Message() << std::hex << bits(a) << " " << bits(b));
            // Either order of the comparison gives the library's answer.
            EXPECT_EQ(bits(plain_min(a, b)), bits(library_fmin(a, b)));
            EXPECT_EQ(bits(plain_min(b, a)), bits(library_fmin(a, b)));
            EXPECT_EQ(bits(plain_max(a, b)), bits(library_fmax(a, b)));
            EXPECT_EQ(bits(plain_max(b, a)), bits(library_fmax(a, b)));
            EXPECT_EQ(bits(plain_min(a, b)), bits(std::fmin(a, b)));
            EXPECT_EQ(bits(plain_max(a, b)), bits(std::fmax(a, b)));
        }
}

TEST(FloatOrder, CornersOfBoxesCompareToTheBitsOfTheLibrarysMinAndMax) {
    // Corners as a box computes them: positions on a map plus a turned
    // length, many of them equal (a unit along an axis) or near each other.
    std::mt19937 random(67);
    std::uniform_real_distribution<f32> position(0.0f, 20000.0f), offset(-40.0f, 40.0f);
    for (i32 i = 0; i < 200000; ++i) {
        const f32 centre = position(random);
        const f32 a = centre + offset(random);
        const f32 b = i % 4 == 0 ? a : i % 4 == 1 ? centre - (a - centre) : centre + offset(random);
        if (!host_plain_for_min_max(a) || !host_plain_for_min_max(b)) continue;
        ASSERT_EQ(bits(plain_min(a, b)), bits(library_fmin(a, b))) << a << " " << b;
        ASSERT_EQ(bits(plain_max(a, b)), bits(library_fmax(a, b))) << a << " " << b;
    }
}

}  // namespace float_order_test_cpp
