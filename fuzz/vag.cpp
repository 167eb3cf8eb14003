// Sound files: the header reader, the image builder and the decoder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "media/adpcm.h"
#include "media/sound.h"
#include "media/vag.h"
#include "platform/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x100000) return 0;
    const u32 n = static_cast<u32>(size);

    VagHeader h{};
    u32 offset = 0;
    snd_describe_sound_file(data, n, &h, &offset);
    if (static_cast<u64>(offset) + h.data_bytes > n) std::abort();
    snd_reset_decoder_state();
    std::vector<i16> first(snd_vag_samples_per_side(h) + 1), second(h.data_bytes + 1);
    if (h.stereo) snd_adpcm_decode_stereo(data + offset, h.data_bytes, first.data(), second.data());
    else snd_adpcm_decode_mono(data + offset, h.data_bytes, first.data());

    // The image must never promise more than it holds: playing it decodes
    // exactly the bytes its header counts.
    SoundImage* image = snd_make_sound_image(data, n);
    if (image == nullptr) return 0;
    const VagHeader ih = snd_image_header(image);
    if (ih.data_bytes != h.data_bytes || ih.stereo != h.stereo) std::abort();
    snd_reset_decoder_state();
    if (ih.stereo) snd_adpcm_decode_stereo(snd_image_data(image), ih.data_bytes, first.data(), second.data());
    else snd_adpcm_decode_mono(snd_image_data(image), ih.data_bytes, first.data());
    plat_free_ptr(image);
    return 0;
}
