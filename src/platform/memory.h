#pragma once
// Tracked memory: every long-lived block carries a tag so a group can be freed
// at once, and everything left is freed at shutdown. Running out of memory or
// of table slots is fatal, so callers never see a null block.
#include "host/types.h"

constexpr i32 MEMORY_BLOCK_SLOTS = 8192;
// Blocks of this size and more come straight from the system, not the heap.
constexpr u32 MEMORY_LARGE_BLOCK = 4u * 1024u * 1024u;

// Allocation tags: callers save the current tag, set theirs and restore it.
constexpr i32 ALLOC_TAG_DEFAULT = 0;             // long-lived data
constexpr i32 ALLOC_TAG_SHELL = 128;             // screen data freed in bulk by the shell
constexpr i32 ALLOC_TAG_GLOBAL_RESOURCES = 152;  // the editor's global resource list

struct MemoryBlock {
    void* pointer;  // null marks a free slot
    i32 tag;        // the tag current when the block was allocated
    u32 size;       // bytes asked for
};

extern MemoryBlock memory_block_table[MEMORY_BLOCK_SLOTS];
// Bytes held by tracked blocks. Wide so that many large blocks cannot wrap it.
extern i64 memory_tracked_total;

void* plat_alloc(i32 size);  // zeroed; never null (failure is fatal)
// A tracked block holding a copy of the bytes, as plat_alloc and a copy would
// leave it, without zeroing it first.
void* plat_alloc_copy(const void* bytes, i32 size);
// Frees a tracked block and nulls the caller's pointer. A null pointer or one
// the table does not hold is left alone.
void plat_free(void** address_of_pointer);
void plat_free_all();
void plat_free_tagged(i32 tag);
i32 plat_set_alloc_tag(i32 tag);
i32 plat_get_alloc_tag();
// Forgets every block without freeing it (start-up only).
void plat_reset_allocator();

// While one is alive, allocations carry the given tag; the caller's tag comes
// back when it ends. Long-lived tables use it with ALLOC_TAG_DEFAULT so that a
// screen freeing its own blocks in bulk cannot take them.
class AllocTagScope {
public:
    explicit AllocTagScope(i32 tag) : saved_(plat_get_alloc_tag()) { plat_set_alloc_tag(tag); }
    ~AllocTagScope() { plat_set_alloc_tag(saved_); }
    AllocTagScope(const AllocTagScope&) = delete;
    AllocTagScope& operator=(const AllocTagScope&) = delete;

private:
    i32 saved_;
};

// For a harness that fills many blocks from the same bytes: the bytes kept
// once (-1 when the system cannot), and laid over the start of a tracked
// block copy-on-write when the block is a large one that holds them (the
// rest of their last page then reads as zeros). False, with the block
// untouched, when the block must be given a copy instead.
i32 plat_share_bytes(const void* bytes, u32 size);
void plat_unshare_bytes(i32 shared);
bool plat_lay_shared_bytes(void* block, i32 shared, u32 size);

// Typed convenience over plat_free for any pointer type.
template <typename T> inline void plat_free_ptr(T*& p) {
    void* v = p;
    plat_free(&v);
    p = static_cast<T*>(v);
}

// Untracked zeroed heap block. A size of 0 or below is reported (not fatal)
// and gives a one-byte block; running out of memory is fatal.
void* plat_malloc_checked(i32 size);
void plat_free_plain(void* pointer);

// Physical memory in use, in bytes (total minus available).
u64 plat_available_memory();

// Hooks the loaders call at the phases of a load; they record nothing.
void plat_mark_memory_map();
void plat_open_memory_map();
void plat_close_memory_map();
void plat_log_memory_map(const char* label);

// Word primitives of the display and image code; a count of 0 or below does nothing.
void plat_copy_dwords(void* destination, const void* source, i32 count);
void plat_fill_dwords(void* destination, u32 value, i32 count);
void plat_fill_words(void* destination, u32 value, i32 count);  // low 16 bits of value
