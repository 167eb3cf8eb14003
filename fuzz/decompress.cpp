// The expander reads bundles straight off the network: whatever arrives, it
// must stay inside its buffer and come back. The first two bytes choose the
// output capacity; the rest is the stream. Small inputs also go the other way
// round, to hold the compressor to its bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/compress.h"

namespace {
constexpr std::size_t ROUND_TRIP_LIMIT = 4096;  // the match search is quadratic

void round_trip(const u8* data, i32 n) {
    std::vector<u8> packed(static_cast<std::size_t>(plat_compress_bound(n)));
    const i32 size = plat_compress(data, packed.data(), n);
    if (size < 2 || size > plat_compress_bound(n)) std::abort();
    std::vector<u8> back(static_cast<std::size_t>(n));
    if (plat_decompress(packed.data(), size, back.data(), n) != n) std::abort();
    if (n > 0 && std::memcmp(back.data(), data, static_cast<std::size_t>(n)) != 0) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const i32 capacity = data[0] | (data[1] << 8);
    const i32 length = static_cast<i32>(size - 2);
    // Exactly capacity bytes on the heap, so any write past them is caught.
    u8* out = static_cast<u8*>(std::malloc(static_cast<std::size_t>(capacity > 0 ? capacity : 1)));
    const i32 n = plat_decompress(data + 2, length, out, capacity);
    std::free(out);
    if (n < -1 || n > capacity) std::abort();

    if (size <= ROUND_TRIP_LIMIT) round_trip(data, static_cast<i32>(size));
    return 0;
}
