// Packed TGC reader: any blob must unpack or be refused without writing past
// the picture.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "media/image.h"
#include "platform/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20)) return 0;
    // Honest pictures can be large for their stream; keep each run quick.
    if (size >= 4 && static_cast<u32>(data[0] | data[1] << 8) * static_cast<u32>(data[2] | data[3] << 8) > (1u << 20))
        return 0;
    u16 room[300];
    img_rle_unpack(data, static_cast<u32>(size), room, 300);

    u8* blob = static_cast<u8*>(plat_alloc(static_cast<i32>(size)));
    std::memcpy(blob, data, size);
    Image image{};
    if (img_unpack_tgc(blob, static_cast<u32>(size), &image)) {
        volatile u16 last = image.pixels[static_cast<i64>(image.width) * image.height - 1];
        (void)last;
        plat_free_ptr(image.pixels);
    }
    return 0;
}
