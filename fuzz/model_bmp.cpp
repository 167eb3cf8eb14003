// Model texture bitmaps: any bytes must decode to a 128-wide picture or be
// refused without reading outside the file.
#include <cstddef>
#include <cstdint>

#include "platform/memory.h"
#include "render3d/model_texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    Image image{};
    if (tex_decode_model_bmp(data, static_cast<u32>(size), &image)) {
        volatile u16 last = image.pixels[static_cast<i64>(image.width) * image.height - 1];
        (void)last;
        plat_free_ptr(image.pixels);
    }
    return 0;
}
