#include "host/memory.h"

#include <sys/mman.h>
#include <sys/sysinfo.h>

void* host_alloc_large(std::size_t size) {
    if (size == 0) return nullptr;
    // Anonymous mappings arrive zeroed and leave the heap unfragmented.
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

bool host_free_large(void* block, std::size_t size) {
    if (!block || size == 0) return false;
    return munmap(block, size) == 0;
}

bool host_memory_status(HostMemoryStatus* out) {
    if (!out) return false;
    *out = HostMemoryStatus{};
    struct sysinfo info{};
    if (sysinfo(&info) != 0) return false;
    const u64 unit = info.mem_unit ? info.mem_unit : 1;
    out->total_bytes = static_cast<u64>(info.totalram) * unit;
    out->available_bytes = (static_cast<u64>(info.freeram) + static_cast<u64>(info.bufferram)) * unit;
    if (out->available_bytes > out->total_bytes) out->available_bytes = out->total_bytes;
    return true;
}
