/*
 * Hands out tracked blocks from a fixed table whose live slots record pointer, tag and size.
 * Allocation takes the first free slot, stamps it with the current tag and adds to the running
 * byte total; frees of tracked blocks share one release step that undoes this. Size alone decides
 * whether a block belongs to the C heap or the host's large allocator. Beside the table stand
 * plain heap blocks and routines that copy or fill words.
 */
#include "platform/memory.h"

#include <cstdlib>
#include <cstring>

#include "host/memory.h"
#include "platform/startup.h"

MemoryBlock memory_block_table[MEMORY_BLOCK_SLOTS];
i64 memory_tracked_total = 0;

namespace {
i32 current_alloc_tag = ALLOC_TAG_DEFAULT;

bool is_large(u32 size) { return size >= MEMORY_LARGE_BLOCK; }

// The recorded size picks the matching free function and is subtracted from the total, so the slot
// is cleared last; once cleared it can be taken by the next allocation.
void release_slot(MemoryBlock& slot) {
    if (is_large(slot.size)) {
        if (!host_free_large(slot.pointer, slot.size)) plat_show_message("Virtual Free Failed");
    } else {
        std::free(slot.pointer);
    }
    memory_tracked_total -= slot.size;
    slot = MemoryBlock{};
}
}  // namespace

namespace {
// A tracked block; zeroed unless the caller fills every byte itself.
void* alloc_tracked(i32 size, bool zeroed) {
    if (size == 0) plat_fatal("Trying to Allocate 0 Bytes.");
    MemoryBlock* slot = nullptr;
    for (MemoryBlock& b : memory_block_table) {
        if (!b.pointer) {
            slot = &b;
            break;
        }
    }
    if (!slot) plat_fatal("No Memory Buffers Left For Allocation.");

    // A negative size reads as a huge unsigned one, which the system refuses.
    const u32 bytes = static_cast<u32>(size);
    void* p = nullptr;
    if (!is_large(bytes)) {
        p = zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
    } else {
        if (size > 0) p = host_alloc_large(bytes);
        if (!p) plat_show_message("Virtual Alloc Failed..");
    }
    // The slot is still untouched here, so the shutdown that plat_fatal runs finds no half-made
    // entry to free.
    if (!p) plat_fatal("No Memory left For Allocation.");

    *slot = MemoryBlock{p, current_alloc_tag, bytes};
    memory_tracked_total += bytes;
    return p;
}
}  // namespace

void* plat_alloc(i32 size) { return alloc_tracked(size, true); }

void* plat_alloc_copy(const void* bytes, i32 size) {
    void* p = alloc_tracked(size, false);
    std::memcpy(p, bytes, static_cast<size_t>(size));
    return p;
}

void plat_free(void** address_of_pointer) {
    // Free slots hold null too, so a null pointer let through would match the first of them.
    if (!address_of_pointer || !*address_of_pointer) return;
    for (MemoryBlock& b : memory_block_table) {
        if (b.pointer == *address_of_pointer) {
            release_slot(b);
            *address_of_pointer = nullptr;
            return;
        }
    }
}

void plat_free_all() {
    for (MemoryBlock& b : memory_block_table)
        if (b.pointer) release_slot(b);
}

// A cleared slot also carries tag 0, so the pointer test keeps a call with ALLOC_TAG_DEFAULT to
// live blocks. Callers' own pointers to the freed blocks are not nulled.
void plat_free_tagged(i32 tag) {
    for (MemoryBlock& b : memory_block_table)
        if (b.pointer && b.tag == tag) release_slot(b);
}

i32 plat_share_bytes(const void* bytes, u32 size) { return host_shared_bytes_make(bytes, size); }

void plat_unshare_bytes(i32 shared) { host_shared_bytes_free(shared); }

bool plat_lay_shared_bytes(void* block, i32 shared, u32 size) {
    if (!block || shared < 0 || size == 0) return false;
    for (const MemoryBlock& b : memory_block_table)
        if (b.pointer == block)
            return is_large(b.size) && size <= b.size && host_shared_bytes_lay_over(shared, size, block, b.size);
    return false;
}

// Returns the new tag, not the one it replaces, so save the old one with plat_get_alloc_tag first.
i32 plat_set_alloc_tag(i32 tag) {
    current_alloc_tag = tag;
    return tag;
}

i32 plat_get_alloc_tag() { return current_alloc_tag; }

void plat_reset_allocator() {
    for (MemoryBlock& b : memory_block_table) b = MemoryBlock{};
    memory_tracked_total = 0;
}

// The block is not entered in the table: plat_free ignores it and plat_free_all leaves it, so
// release it with plat_free_plain.
void* plat_malloc_checked(i32 size) {
    if (size <= 0) {
        plat_show_message("Tried to allocate 0 bytes.");
        size = 1;  // still a block the caller can free
    }
    void* p = std::calloc(1, static_cast<std::size_t>(size));
    if (!p) plat_fatal("No Memory left For Allocation.");
    return p;
}

void plat_free_plain(void* pointer) { std::free(pointer); }

u64 plat_available_memory() {
    HostMemoryStatus status{};
    host_memory_status(&status);
    return status.total_bytes - status.available_bytes;
}

void plat_mark_memory_map() {}
void plat_open_memory_map() {}
void plat_close_memory_map() {}
void plat_log_memory_map(const char*) {}

void plat_copy_dwords(void* destination, const void* source, i32 count) {
    if (count <= 0) return;
    std::memmove(destination, source, static_cast<std::size_t>(count) * 4u);
}

namespace {
// Fills count units of unit_size bytes with the unit: one byte repeated is a
// memset, anything else is copied from the part already filled, doubling
// each time. A frame clear is one call either way, not a loop a pixel.
void fill_units(void* destination, const void* unit, std::size_t unit_size, i32 count) {
    if (count <= 0) return;
    auto* d = static_cast<u8*>(destination);
    const auto* u = static_cast<const u8*>(unit);
    const std::size_t total = static_cast<std::size_t>(count) * unit_size;
    // Comparing the unit with itself one byte on succeeds only when all its bytes are equal:
    // 0x20202020 passes, 0x00FF00FF does not.
    if (std::memcmp(u, u + 1, unit_size - 1) == 0) {
        std::memset(d, u[0], total);
        return;
    }
    std::memcpy(d, u, unit_size);
    for (std::size_t done = unit_size; done < total;) {
        // The copy never exceeds what is already filled, so source and destination cannot overlap.
        // Five dwords (20 bytes) grow from 4 to 8 to 16, then a last copy adds 4.
        const std::size_t n = done < total - done ? done : total - done;
        std::memcpy(d + done, d, n);
        done += n;
    }
}
}  // namespace

void plat_fill_dwords(void* destination, u32 value, i32 count) { fill_units(destination, &value, 4, count); }

void plat_fill_words(void* destination, u32 value, i32 count) {
    const u16 word = static_cast<u16>(value);
    fill_units(destination, &word, 2, count);
}
