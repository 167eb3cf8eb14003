// Sound files: the header reader, the image builder, the decoder and the
// effect player over the null output.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host/audio.h"
#include "media/adpcm.h"
#include "media/sound.h"
#include "media/vag.h"
#include "platform/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = [] {
        host_audio_select_device(HOST_AUDIO_DEVICE_NULL, 11025);
        snd_init();
        return true;
    }();
    (void)started;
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

    SoundImage* image = snd_make_sound_image(data, n);
    if (image == nullptr) return 0;
    if (snd_image_header(image).data_bytes > n) std::abort();
    snd_play_image(image, 0, SND_VOLUME_FULL, 8192, SND_PITCH_NORMAL, 0);
    i16 out[2 * 256];
    host_audio_mix(out, 256);
    snd_stop_channel(0);
    plat_free_ptr(image);
    return 0;
}
