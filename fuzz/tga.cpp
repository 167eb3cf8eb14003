// TGA reader: any bytes must decode or be refused without reading or writing
// outside the file and the picture.
#include <cstddef>
#include <cstdint>

#include "media/image.h"
#include "media/image_file.h"
#include "platform/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const u32 n = static_cast<u32>(size);
    i32 width = 0, height = 0, not_type_2 = 0;
    u16* pixels = img_decode_tga(data, n, &width, &height, &not_type_2);
    if (pixels) {
        volatile u16 last = pixels[static_cast<i64>(width) * height - 1];
        (void)last;
        plat_free_ptr(pixels);
    }
    Image image{};
    if (img_load_image_from_memory(data, n, &image)) plat_free_ptr(image.pixels);
    return 0;
}
