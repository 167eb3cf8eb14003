/*
 * Builds a whole wave file in a byte vector: RIFF header, 16-byte PCM fmt chunk, then one data
 * chunk.
 */
#include "media/wav_writer.h"

namespace {

// Writes the low byte first, as RIFF requires.
void put(std::vector<u8>* out, u32 v, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<u8>(v >> (8 * i)));
}

void tag(std::vector<u8>* out, const char* t) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<u8>(t[i]));
}

}  // namespace

std::vector<u8> tool_make_wav(u16 channels, u32 rate, const std::vector<i16>& samples) {
    const u32 data_bytes = static_cast<u32>(samples.size() * 2);
    std::vector<u8> out;
    // The headers take 12 + 24 + 8 = 44 bytes; the RIFF size leaves out its own first 8, hence 36.
    out.reserve(44 + data_bytes);
    tag(&out, "RIFF");
    put(&out, 36 + data_bytes, 4);
    tag(&out, "WAVE");
    tag(&out, "fmt ");
    put(&out, 16, 4);
    put(&out, 1, 2);  // PCM
    put(&out, channels, 2);
    put(&out, rate, 4);
    put(&out, rate * channels * 2, 4);
    put(&out, channels * 2u, 2);
    put(&out, 16, 2);
    tag(&out, "data");
    put(&out, data_bytes, 4);
    for (i16 s : samples) put(&out, static_cast<u16>(s), 2);
    return out;
}
