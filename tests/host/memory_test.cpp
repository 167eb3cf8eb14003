/*
 * Checks that large blocks come page-aligned, zeroed and writable to the last byte, and that the
 * memory figures agree with each other.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "host/memory.h"

namespace memory_test_cpp {

TEST(HostMemory, LargeBlocksAreZeroedPages) {
    // Three bytes past 1280 pages of 4096, so the last byte lies in a partly used page.
    const std::size_t size = 5u * 1024u * 1024u + 3u;
    auto* p = static_cast<u8*>(host_alloc_large(size));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 4096u, 0u);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[size - 1], 0);
    p[size - 1] = 7;
    EXPECT_TRUE(host_free_large(p, size));
    EXPECT_EQ(host_alloc_large(0), nullptr);
    EXPECT_FALSE(host_free_large(nullptr, 10));
}

TEST(HostMemory, StatusFigures) {
    HostMemoryStatus s{};
    ASSERT_TRUE(host_memory_status(&s));
    EXPECT_GT(s.total_bytes, 0u);
    EXPECT_LE(s.available_bytes, s.total_bytes);
    EXPECT_FALSE(host_memory_status(nullptr));
}

}  // namespace memory_test_cpp
