/*
 * Turns a wave file into a sound file held in memory, then writes it out in one call. The wave's
 * fields size the image and fill its header, and the channel count picks the mono or stereo
 * encoder for the codes after it.
 */
#include "media/vag_encode.h"

#include "media/adpcm.h"
#include "media/vag.h"
#include "media/wav.h"
#include "platform/files.h"

namespace {

// Even, so two-sample code bytes never straddle full blocks.
constexpr u32 MONO_BLOCK_SAMPLES = 64;

i16 sample_at(const u8* p) { return static_cast<i16>(p[0] | p[1] << 8); }

void encode_mono(const u8* pcm, u32 samples, u8* out) {
    // Reset once per file, not per block, so nothing carries over from an earlier conversion.
    tool_adpcm_reset();
    i16 block[MONO_BLOCK_SAMPLES];
    for (u32 done = 0; done < samples;) {
        const u32 n = samples - done < MONO_BLOCK_SAMPLES ? samples - done : MONO_BLOCK_SAMPLES;
        for (u32 i = 0; i < n; ++i) block[i] = sample_at(pcm + 2 * (done + i));
        out += tool_adpcm_encode(block, out, static_cast<i32>(n));
        done += n;
    }
}

// Every frame gets its byte, the last of an odd count too: a decoder reads
// both nibbles of every byte the header counts.
void encode_stereo(const u8* pcm, u32 frames, u8* out) {
    // Each side keeps its own coder state, since its codes build only on its own samples.
    AdpcmState left{};
    AdpcmState right{};
    for (u32 f = 0; f < frames; ++f) {
        const u32 l = tool_adpcm_encode_nibble(&left, sample_at(pcm + 4 * f));
        const u32 r = tool_adpcm_encode_nibble(&right, sample_at(pcm + 4 * f + 2));
        // Left code 3 and right code 10 make 0xA3.
        out[f] = static_cast<u8>(r << 4 | l);
    }
}

}  // namespace

i32 tool_encode_wav_image(const u8* wav, u32 size, std::vector<u8>* out) {
    WavInfo info;
    if (!tool_read_wav(wav, size, &info)) return 0;
    VagHeader header{};
    // One code byte per four PCM bytes in both layouts: 1000 bytes are 500 mono samples or 250
    // stereo frames, so 250 code bytes.
    header.data_bytes = info.data_bytes / 4;
    header.sample_rate = info.sample_rate;
    header.stereo = static_cast<u16>(info.channels - 1);
    out->assign(VAG_HEADER_SIZE + header.data_bytes, 0);
    snd_encode_vag_header(header, out->data());
    const u8* pcm = wav + info.data_offset;
    if (header.stereo) encode_stereo(pcm, info.data_bytes / 4, out->data() + VAG_HEADER_SIZE);
    else encode_mono(pcm, info.data_bytes / 2, out->data() + VAG_HEADER_SIZE);
    return 1;
}

// Test the result against 1: the write failure, -1, also counts as true.
i32 tool_write_vag_file(const char* wave_path, const char* vag_path) {
    const u32 size = plat_data_file_size(wave_path);
    if (size == 0) return 0;
    std::vector<u8> wav(size);
    if (plat_read_data_file(wave_path, wav.data()) != size) return 0;
    std::vector<u8> image;
    if (!tool_encode_wav_image(wav.data(), size, &image)) return 0;
    return plat_write_file(vag_path, image.data(), static_cast<u32>(image.size())) == image.size() ? 1 : -1;
}
