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

struct HostMemoryStatus {
    u64 total_bytes;      // physical memory
    u64 available_bytes;  // free for new allocations (free plus buffers)
};
// False (and zeros) when the figures cannot be read.
bool host_memory_status(HostMemoryStatus* out);
