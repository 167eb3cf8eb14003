#pragma once
// Large zeroed blocks straight from the system, and the machine's memory
// figures. Small blocks come from the C heap; the tracked allocator decides
// which is which.
#include "host/types.h"

// Zeroed, page-aligned block of size bytes; null when the system refuses.
void* host_alloc_large(std::size_t size);
// Returns a block from host_alloc_large; size must be the size it was asked
// for. False when the system reports a failure.
bool host_free_large(void* block, std::size_t size);

// Bytes kept once in a memory file, to be laid over large blocks
// copy-on-write: a block shares the file's pages until it writes to one, so
// many blocks can start from the same bytes without copying them. The handle
// is -1 when the system cannot make the file.
i32 host_shared_bytes_make(const void* bytes, std::size_t size);
void host_shared_bytes_free(i32 handle);
// Lays the bytes (size as made) over the start of a block from
// host_alloc_large of block_size bytes; the rest of their last page reads
// as zeros and the rest of the block is left as it was. False, with the
// block untouched, when they do not fit or the system refuses. The block is
// returned with host_free_large as before.
bool host_shared_bytes_lay_over(i32 handle, std::size_t size, void* block, std::size_t block_size);

struct HostMemoryStatus {
    u64 total_bytes;      // physical memory
    u64 available_bytes;  // free for new allocations (free plus buffers)
};
// False (and zeros) when the figures cannot be read.
bool host_memory_status(HostMemoryStatus* out);
