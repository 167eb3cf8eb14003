/*
 * Loads a named fixture's raw bytes, recording a test failure when it cannot be opened, and turns
 * such bytes into samples for comparison.
 */
#pragma once
// Reading the sound fixtures made by fixtures/make_sound_fixtures.sh.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/types.h"

inline std::vector<u8> read_fixture(const std::string& name) {
    std::ifstream in(std::string(DUNMERE_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::vector<u8>(std::istreambuf_iterator<char>(in), {});
}

// Little-endian 16-bit samples.
inline std::vector<i16> as_samples(const std::vector<u8>& bytes) {
    // Halving drops an odd last byte, so 5 bytes give 2 samples.
    std::vector<i16> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<i16>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return out;
}
