#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/process.h"
#include "platform/memory.h"

namespace memory_test_cpp {

namespace {

struct ExitCaught {
    int code;
};
[[noreturn]] void throw_on_exit(int code) {
    throw ExitCaught{code};
}

// Every test starts and ends with an empty table and catches the fatal exit.
class TrackedMemory : public ::testing::Test {
  protected:
    void SetUp() override {
        plat_free_all();
        plat_set_alloc_tag(ALLOC_TAG_DEFAULT);
        host_process_set_exit_hook(throw_on_exit);
    }
    void TearDown() override {
        plat_free_all();
        plat_set_alloc_tag(ALLOC_TAG_DEFAULT);
        host_process_set_exit_hook(nullptr);
    }

    // Runs f, expecting the program to end; returns what it printed.
    template <typename F> std::string expect_fatal(F f) {
        ::testing::internal::CaptureStderr();
        bool exited = false;
        try {
            f();
        } catch (const ExitCaught&) {
            exited = true;
        }
        std::string text = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(exited) << "the program went on";
        return text;
    }
};

i32 used_slots() {
    i32 n = 0;
    for (const MemoryBlock& b : memory_block_table)
        n += b.pointer != nullptr;
    return n;
}

TEST_F(TrackedMemory, BlocksComeBackZeroedAndAreCounted) {
    // Dirty a block first so a reused heap chunk would show old bytes.
    u8* dirty = static_cast<u8*>(plat_alloc(4096));
    std::memset(dirty, 0xAB, 4096);
    plat_free_ptr(dirty);
    EXPECT_EQ(dirty, nullptr);

    for (i32 size : {1, 7, 4096, 100000}) {
        u8* p = static_cast<u8*>(plat_alloc(size));
        ASSERT_NE(p, nullptr);
        std::vector<u8> zeros(static_cast<std::size_t>(size), 0);
        EXPECT_EQ(std::memcmp(p, zeros.data(), zeros.size()), 0) << "size " << size;
    }
    EXPECT_EQ(used_slots(), 4);
    EXPECT_EQ(memory_tracked_total, 1 + 7 + 4096 + 100000);
}

// A block given a copy is tracked, tagged, counted and freed as any other,
// from the heap or the system, and holds exactly the bytes.
TEST_F(TrackedMemory, CopiedBlocksHoldTheBytesAndAreTrackedAsAnyOther) {
    const i32 large = static_cast<i32>(MEMORY_LARGE_BLOCK);
    // Dirty a heap block first so a reused chunk would show through.
    u8* dirty = static_cast<u8*>(plat_alloc(4096));
    std::memset(dirty, 0xAB, 4096);
    plat_free_ptr(dirty);

    plat_set_alloc_tag(ALLOC_TAG_SHELL);
    i64 total = 0;
    for (const i32 size : {1, 4096, 100000, large}) {
        SCOPED_TRACE(size);
        std::vector<u8> bytes(static_cast<size_t>(size));
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<u8>(i * 7 + 3);
        const u8* p = static_cast<const u8*>(plat_alloc_copy(bytes.data(), size));
        total += size;
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(std::memcmp(p, bytes.data(), bytes.size()), 0);
        EXPECT_EQ(memory_tracked_total, total);
        const auto slot = std::find_if(std::begin(memory_block_table), std::end(memory_block_table),
                                       [p](const MemoryBlock& b) { return b.pointer == p; });
        ASSERT_NE(slot, std::end(memory_block_table));
        EXPECT_EQ(slot->tag, ALLOC_TAG_SHELL);
        EXPECT_EQ(slot->size, static_cast<u32>(size));
    }
    plat_free_tagged(ALLOC_TAG_SHELL);
    EXPECT_EQ(used_slots(), 0);
    EXPECT_EQ(memory_tracked_total, 0);
    expect_fatal([] { plat_alloc_copy("", 0); });
}

TEST_F(TrackedMemory, LargeBlocksStartAtTheThreshold) {
    const i32 large = static_cast<i32>(MEMORY_LARGE_BLOCK);
    u8* below = static_cast<u8*>(plat_alloc(large - 1));
    u8* at = static_cast<u8*>(plat_alloc(large));
    // System blocks are whole pages, zeroed, and writable to the last byte.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(at) % 4096u, 0u);
    EXPECT_EQ(at[0], 0);
    EXPECT_EQ(at[large - 1], 0);
    at[large - 1] = 1;
    below[large - 2] = 1;
    EXPECT_EQ(memory_tracked_total, 2 * static_cast<i64>(large) - 1);

    plat_free_ptr(at);
    EXPECT_EQ(at, nullptr);
    EXPECT_EQ(memory_tracked_total, large - 1);
    plat_free_ptr(below);
    EXPECT_EQ(memory_tracked_total, 0);
}

// Shared bytes go copy-on-write over a large block that holds them: the block
// reads them (zeros after them to the end of their page, the rest as it
// was), a write to one block reaches neither the bytes nor the next block
// given them, and a block too small or from the heap is left for a copy.
TEST_F(TrackedMemory, SharedBytesLieOverLargeBlocksCopyOnWrite) {
    const u32 large = MEMORY_LARGE_BLOCK;
    std::vector<u8> bytes(3u * 4096u + 100u);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<u8>(i * 7 + 1);
    const i32 shared = plat_share_bytes(bytes.data(), static_cast<u32>(bytes.size()));
    ASSERT_GE(shared, 0);
    const u32 n = static_cast<u32>(bytes.size());

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        u8* block = static_cast<u8*>(plat_alloc(static_cast<i32>(large)));
        block[4u * 4096u + 5u] = 9;  // past the bytes' last page
        block[large - 1] = 3;
        ASSERT_TRUE(plat_lay_shared_bytes(block, shared, n));
        EXPECT_EQ(std::memcmp(block, bytes.data(), n), 0);
        for (u32 i = n; i < 4u * 4096u; ++i) ASSERT_EQ(block[i], 0) << i;
        EXPECT_EQ(block[4u * 4096u + 5u], 9);
        EXPECT_EQ(block[large - 1], 3);
        // Written over: the next block still gets the bytes as they were.
        std::memset(block, 0xEE, 2u * 4096u);
        plat_free_ptr(block);
    }

    u8* small = static_cast<u8*>(plat_alloc(static_cast<i32>(large - 1)));
    EXPECT_FALSE(plat_lay_shared_bytes(small, shared, n));
    EXPECT_EQ(small[0], 0);
    u8* exact = static_cast<u8*>(plat_alloc(static_cast<i32>(large)));
    EXPECT_FALSE(plat_lay_shared_bytes(exact, shared, large + 1));
    int local = 0;
    EXPECT_FALSE(plat_lay_shared_bytes(&local, shared, 4));
    EXPECT_FALSE(plat_lay_shared_bytes(exact, -1, n));
    EXPECT_EQ(exact[0], 0);
    plat_unshare_bytes(shared);
    EXPECT_EQ(plat_share_bytes(bytes.data(), 0), -1);
}

TEST_F(TrackedMemory, FreeLeavesUntrackedAndNullPointersAlone) {
    int local = 5;
    void* untracked = &local;
    plat_free(&untracked);
    EXPECT_EQ(untracked, &local);

    void* heap = plat_malloc_checked(16);
    void* copy = heap;
    plat_free(&heap); // not the tracker's: neither freed nor nulled
    EXPECT_EQ(heap, copy);
    plat_free_plain(heap);

    void* null = nullptr;
    plat_free(&null);
    plat_free(nullptr);

    void* tracked = plat_alloc(40);
    plat_free(&tracked);
    EXPECT_EQ(tracked, nullptr);
    EXPECT_EQ(memory_tracked_total, 0);
    EXPECT_EQ(used_slots(), 0);
}

TEST_F(TrackedMemory, FreeTaggedTakesExactlyThatTag) {
    void* a = plat_alloc(10);
    const i32 saved = plat_get_alloc_tag();
    EXPECT_EQ(plat_set_alloc_tag(ALLOC_TAG_SHELL), ALLOC_TAG_SHELL);
    void* b = plat_alloc(20);
    void* c = plat_alloc(30);
    plat_set_alloc_tag(ALLOC_TAG_GLOBAL_RESOURCES);
    void* d = plat_alloc(40);
    plat_set_alloc_tag(saved);
    void* e = plat_alloc(50);
    EXPECT_EQ(plat_get_alloc_tag(), ALLOC_TAG_DEFAULT);

    plat_free_tagged(ALLOC_TAG_SHELL);
    EXPECT_EQ(used_slots(), 3);
    EXPECT_EQ(memory_tracked_total, 10 + 40 + 50);
    for (const MemoryBlock& blk : memory_block_table) {
        if (!blk.pointer) continue;
        EXPECT_NE(blk.tag, ALLOC_TAG_SHELL);
        EXPECT_TRUE(blk.pointer == a || blk.pointer == d || blk.pointer == e);
    }
    // The bulk free cannot null the callers' pointers; the table has forgotten them.
    void* stale = b;
    plat_free(&b);
    EXPECT_EQ(b, stale);
    EXPECT_NE(c, nullptr);

    plat_free_all();
    EXPECT_EQ(used_slots(), 0);
    EXPECT_EQ(memory_tracked_total, 0);
}

TEST_F(TrackedMemory, FreedSlotsAreReusedInOrder) {
    void* a = plat_alloc(8);
    void* b = plat_alloc(8);
    EXPECT_EQ(memory_block_table[0].pointer, a);
    EXPECT_EQ(memory_block_table[1].pointer, b);
    plat_free(&a);
    void* c = plat_alloc(8);
    EXPECT_EQ(memory_block_table[0].pointer, c);
    EXPECT_EQ(memory_block_table[0].size, 8u);
}

TEST_F(TrackedMemory, ResetForgetsWithoutFreeing) {
    void* p = plat_alloc(64);
    plat_reset_allocator();
    EXPECT_EQ(used_slots(), 0);
    EXPECT_EQ(memory_tracked_total, 0);
    void* q = p;
    plat_free(&q); // no longer tracked
    EXPECT_EQ(q, p);
    std::free(p);
}

TEST_F(TrackedMemory, ZeroSizeIsFatal) {
    const std::string text = expect_fatal([] { plat_alloc(0); });
    EXPECT_NE(text.find("Trying to Allocate 0 Bytes."), std::string::npos) << text;
}

TEST_F(TrackedMemory, RunningOutOfSlotsIsFatal) {
    for (i32 i = 0; i < MEMORY_BLOCK_SLOTS; ++i)
        plat_alloc(1);
    EXPECT_EQ(used_slots(), MEMORY_BLOCK_SLOTS);
    const std::string text = expect_fatal([] { plat_alloc(1); });
    EXPECT_NE(text.find("No Memory Buffers Left For Allocation."), std::string::npos) << text;
}

TEST_F(TrackedMemory, NegativeSizeIsOutOfMemory) {
    const std::string text = expect_fatal([] { plat_alloc(-1); });
    EXPECT_NE(text.find("Virtual Alloc Failed.."), std::string::npos) << text;
    EXPECT_NE(text.find("No Memory left For Allocation."), std::string::npos) << text;
    EXPECT_EQ(used_slots(), 0);
}

TEST_F(TrackedMemory, CheckedMallocReportsZeroButCarriesOn) {
    for (i32 size : {0, -3}) {
        ::testing::internal::CaptureStderr();
        u8* p = static_cast<u8*>(plat_malloc_checked(size));
        const std::string text = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(text.find("Tried to allocate 0 bytes."), std::string::npos) << text;
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p[0], 0);
        plat_free_plain(p);
    }
    u8* p = static_cast<u8*>(plat_malloc_checked(5000));
    EXPECT_EQ(p[4999], 0);
    EXPECT_EQ(used_slots(), 0); // untracked
    plat_free_plain(p);
    plat_free_plain(nullptr);
}

TEST_F(TrackedMemory, MemoryInUseIsPlausible) {
    const u64 used = plat_available_memory();
    EXPECT_GT(used, 0u);
    plat_mark_memory_map();
    plat_open_memory_map();
    plat_log_memory_map("loaded");
    plat_close_memory_map();
}

TEST(WordPrimitives, CopyAndFill) {
    u32 src[5] = {1, 2, 0xDEADBEEF, 4, 5};
    u32 dst[6] = {};
    plat_copy_dwords(dst, src, 5);
    EXPECT_EQ(std::memcmp(dst, src, sizeof src), 0);
    EXPECT_EQ(dst[5], 0u);

    u32 fill[4] = {};
    plat_fill_dwords(fill, 0x12345678u, 3);
    EXPECT_EQ(fill[0], 0x12345678u);
    EXPECT_EQ(fill[2], 0x12345678u);
    EXPECT_EQ(fill[3], 0u);

    u16 words[5] = {};
    plat_fill_words(words, 0xABCD7FFFu, 4); // only the low half is stored
    EXPECT_EQ(words[0], 0x7FFF);
    EXPECT_EQ(words[3], 0x7FFF);
    EXPECT_EQ(words[4], 0);

    // Nothing moves for empty or negative counts.
    plat_fill_dwords(fill, 9, 0);
    plat_fill_words(words, 9, -1);
    plat_copy_dwords(dst, src, -2);
    EXPECT_EQ(fill[0], 0x12345678u);
    EXPECT_EQ(words[0], 0x7FFF);
}

// A fill is one block call, not a loop a unit: every length (odd ones, ones
// not a power of two, a whole frame) ends up unit for unit what a plain loop
// writes, and nothing past the count changes.
TEST(WordPrimitives, FillsMatchAPlainLoopAtEveryLength) {
    const i32 counts[] = {1, 2, 3, 5, 8, 13, 64, 1000, 4097, 640 * 480 / 2};
    const u32 values[] = {0u, 0xFFFFFFFFu, 0x12345678u, 0x7FFF7FFFu, 0x00010000u, 0xABAB00ABu};
    for (const i32 count : counts) {
        for (const u32 value : values) {
            SCOPED_TRACE(testing::Message() << "count " << count << " value " << std::hex << value);
            std::vector<u32> dwords(static_cast<size_t>(count) + 2, 0x5A5A5A5Au);
            plat_fill_dwords(dwords.data() + 1, value, count);
            EXPECT_EQ(dwords.front(), 0x5A5A5A5Au);
            EXPECT_EQ(dwords.back(), 0x5A5A5A5Au);
            EXPECT_EQ(std::count(dwords.begin() + 1, dwords.end() - 1, value), count);

            std::vector<u16> words(static_cast<size_t>(count) + 2, 0x5A5A);
            plat_fill_words(words.data() + 1, value, count);
            EXPECT_EQ(words.front(), 0x5A5A);
            EXPECT_EQ(words.back(), 0x5A5A);
            EXPECT_EQ(std::count(words.begin() + 1, words.end() - 1, static_cast<u16>(value)), count);
        }
    }
}

} // namespace

}  // namespace memory_test_cpp
