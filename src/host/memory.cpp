/*
 * Takes large blocks from the kernel as private anonymous mappings and reads the machine's memory
 * figures. Bytes to be shared are written once into a memfd, whose descriptor is the handle;
 * laying them over a block maps that file across the block's first pages. Sizes are rounded up
 * there because mappings cover whole pages.
 */
#include "host/memory.h"

#include <sys/mman.h>
#include <sys/sysinfo.h>
#include <unistd.h>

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

namespace {
std::size_t whole_pages(std::size_t size) {
    const long page = sysconf(_SC_PAGESIZE);
    const std::size_t p = page > 0 ? static_cast<std::size_t>(page) : 4096;
    // With 4096-byte pages, 5000 becomes 8192 and 4096 stays 4096.
    return (size + p - 1) / p * p;
}
}  // namespace

i32 host_shared_bytes_make(const void* bytes, std::size_t size) {
    if (size == 0) return -1;
    const int fd = memfd_create("dunmere-kept", MFD_CLOEXEC);
    if (fd < 0) return -1;
    // The file runs to a whole page, zeros after the bytes, as the block it
    // lies over does.
    bool ok = ftruncate(fd, static_cast<off_t>(whole_pages(size))) == 0;
    const char* at = static_cast<const char*>(bytes);
    for (std::size_t done = 0; ok && done < size;) {
        // pwrite may take fewer bytes than asked, so each pass resumes at done; zero or an error
        // ends the loop as a failure.
        const ssize_t n = pwrite(fd, at + done, size - done, static_cast<off_t>(done));
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    if (!ok) {
        close(fd);
        return -1;
    }
    return fd;
}

void host_shared_bytes_free(i32 handle) {
    // Blocks already laid over keep their contents, since a mapping outlives its descriptor.
    if (handle >= 0) close(handle);
}

bool host_shared_bytes_lay_over(i32 handle, std::size_t size, void* block, std::size_t block_size) {
    // MAP_FIXED replaces whatever is mapped in its range, so without this bound it could wipe out
    // mappings past the block.
    if (handle < 0 || !block || size == 0 || whole_pages(size) > whole_pages(block_size)) return false;
    void* p = mmap(block, whole_pages(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, handle, 0);
    return p == block;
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
