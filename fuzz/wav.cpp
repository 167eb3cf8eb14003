// Wave files: the chunk walker and the converter into a sound file image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "media/vag.h"
#include "media/vag_encode.h"
#include "media/wav.h"

// Reads the input as a wave file and, once the reader accepts it, holds the rest to that: data
// inside the input, one or two 16-bit channels, and an encoded image whose header counts its bytes
// exactly; a miss aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x100000) return 0;
    const u32 n = static_cast<u32>(size);
    WavInfo info{};
    if (!tool_read_wav(data, n, &info)) return 0;
    if (static_cast<u64>(info.data_offset) + info.data_bytes > n) std::abort();
    if (info.channels < 1 || info.channels > 2 || info.bits_per_sample != 16) std::abort();
    std::vector<u8> image;
    if (!tool_encode_wav_image(data, n, &image)) std::abort();
    VagHeader h{};
    if (!snd_decode_vag_header(image.data(), static_cast<u32>(image.size()), &h)) std::abort();
    if (VAG_HEADER_SIZE + h.data_bytes != image.size()) std::abort();
    return 0;
}
