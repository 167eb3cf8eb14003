// MPEG-1 video streams through our decoder: whatever the bytes, opening
// either fails or gives pictures of the described size until the end, in
// full colour or in 5:5:5, and reading stays within the stream (the bytes
// after it belong to someone else: a marker the decoder must never reach).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "media/mpeg_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x40000) return 0;
    FILE* file = std::tmpfile();
    if (!file) return 0;
    static const uint8_t after[] = {0x00, 0x00, 0x01, 0xB3, 0xFF, 0xFF, 0xFF, 0xFF};
    if (size) std::fwrite(data, 1, size, file);
    std::fwrite(after, 1, sizeof after, file);
    std::rewind(file);
    mpeg_set_option(MPEG_OPTION_DITHER, MPEG_DITHER_FULL_COLOUR);
    VideoInfo info{};
    if (mpeg_open(file, static_cast<u32>(size), &info)) {
        if (info.width <= 0 || info.height <= 0 || info.width % 16 || info.height % 16) std::abort();
        const size_t pixels = static_cast<size_t>(info.width) * info.height;
        // The player's way in as well: pictures straight into 5:5:5 words,
        // where the sanitizer sees a word written past the picture.
        u16* words = new u16[pixels];
        volatile u32 sink = 0;
        for (int i = 0; i < 16; ++i) {
            if (i % 2) {
                if (!mpeg_next_picture_555(words)) break;
                sink = sink + words[0] + words[pixels - 1];
                continue;
            }
            const u32* p = mpeg_next_picture();
            if (!p) break;
            sink = sink + p[0] + p[pixels - 1];
        }
        delete[] words;
        if (std::ftell(file) > static_cast<long>(size)) std::abort();
        mpeg_close();
    }
    std::fclose(file);
    return 0;
}
