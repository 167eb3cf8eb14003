/*
 * Checks the RIFF and WAVE marks, then walks the chunks until it has the first fmt and the first
 * data chunk, in either order. The format is checked as soon as it is met, and the samples are
 * reported as an offset and length into the caller's buffer, not copied.
 */
#include "media/wav.h"

#include <cstring>

namespace {

// The top byte is widened before its shift, because a value of 128 or more would not fit a signed
// int.
u32 get_u32(const u8* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24; }
u16 get_u16(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }

constexpr u32 FMT_SIZE = 16;
constexpr u32 FMT_EXTENSIBLE_SIZE = 40;

// The fields we use from a fmt chunk of at least 16 bytes; extensible formats
// count as PCM when their sub-format is.
bool read_fmt(const u8* body, u32 body_size, WavInfo* out) {
    if (body_size < FMT_SIZE) return false;
    u16 tag = get_u16(body);
    if (tag == WAV_FORMAT_EXTENSIBLE) {
        if (body_size < FMT_EXTENSIBLE_SIZE) return false;
        // The sub-format's first two bytes hold the plain format tag.
        tag = get_u16(body + 24);
    }
    if (tag != WAV_FORMAT_PCM) return false;
    out->channels = get_u16(body + 2);
    out->sample_rate = get_u32(body + 4);
    const u16 block_align = get_u16(body + 12);
    out->bits_per_sample = get_u16(body + 14);
    if (out->channels < 1 || out->channels > 2) return false;
    if (out->bits_per_sample != 16 || block_align != out->channels * 2) return false;
    return out->sample_rate != 0;
}

}  // namespace

i32 tool_read_wav(const u8* file, u32 size, WavInfo* out) {
    *out = WavInfo{};
    if (file == nullptr || size < 12) return 0;
    if (std::memcmp(file, "RIFF", 4) != 0 || std::memcmp(file + 8, "WAVE", 4) != 0) return 0;
    bool have_fmt = false;
    bool have_data = false;
    // 64 bits wide, so adding a claimed size near 4 GB cannot wrap round to an earlier chunk.
    u64 at = 12;
    // The RIFF size is ignored: writers that stream leave it wrong.
    while (at + 8 <= size && !(have_fmt && have_data)) {
        const u8* chunk = file + at;
        const u32 claimed = get_u32(chunk + 4);
        const u64 body = at + 8;
        const u32 present = static_cast<u32>(size - body < claimed ? size - body : claimed);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && !have_fmt) {
            if (!read_fmt(file + body, present, out)) return 0;
            have_fmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0 && !have_data) {
            out->data_offset = static_cast<u32>(body);
            out->data_bytes = present;
            have_data = true;
        }
        // Chunks are padded to even length: a claimed 5 bytes advance by 6.
        at = body + claimed + (claimed & 1);
    }
    if (!have_fmt || !have_data) return 0;
    // Drops a cut-off last frame: 10 stereo bytes become 8.
    out->data_bytes -= out->data_bytes % (out->channels * 2u);
    return 1;
}
