/*
 * Reads and writes the 14-byte sound header one byte at a time, so neither host byte order nor
 * struct padding matters. Describing a file tries the full header first, then tells a truncated
 * header from headerless data.
 */
#include "media/vag.h"

#include <cstring>

namespace {

// The top byte is cast before its shift because 0x80 or more shifted by 24 would not fit a signed
// int.
u32 get_u32(const u8* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24; }
u16 get_u16(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }
void put_u32(u8* p, u32 v) {
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
    p[2] = static_cast<u8>(v >> 16);
    p[3] = static_cast<u8>(v >> 24);
}
void put_u16(u8* p, u16 v) {
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
}

}  // namespace

i32 snd_is_vag_header(const u8* file, u32 size) {
    return size >= 4 && std::memcmp(file, VAG_MAGIC, 4) == 0 ? 1 : 0;
}

void snd_read_vag_fields(const u8* in, VagHeader* out) {
    out->data_bytes = get_u32(in + 4);
    out->sample_rate = get_u32(in + 8);
    out->stereo = get_u16(in + 12);
}

// On 0 the output is left untouched.
i32 snd_decode_vag_header(const u8* in, u32 size, VagHeader* out) {
    if (size < VAG_HEADER_SIZE || !snd_is_vag_header(in, size)) return 0;
    snd_read_vag_fields(in, out);
    return 1;
}

void snd_encode_vag_header(const VagHeader& header, u8* out) {
    std::memcpy(out, VAG_MAGIC, 4);
    put_u32(out + 4, header.data_bytes);
    put_u32(out + 8, header.sample_rate);
    put_u16(out + 12, header.stereo);
}

void snd_describe_sound_file(const u8* file, u32 size, VagHeader* out, u32* data_offset) {
    if (snd_decode_vag_header(file, size, out)) {
        // The header's size is only a claim; the file ends where it ends.
        const u32 present = size - VAG_HEADER_SIZE;
        // A 100-byte file claiming 500 data bytes is cut to 86.
        if (out->data_bytes > present) out->data_bytes = present;
        if (out->stereo > 1) out->stereo = 1;
        *data_offset = VAG_HEADER_SIZE;
        return;
    }
    *out = VagHeader{};
    // Reached with the magic only when the size is 4 to 13; the cleared header keeps data_bytes at
    // 0.
    if (snd_is_vag_header(file, size)) {
        // The magic with a cut-off header: nothing playable follows.
        *data_offset = size;
        return;
    }
    out->data_bytes = size;
    *data_offset = 0;
}

// 100 data bytes give 200 samples in mono, 100 in stereo.
u64 snd_vag_samples_per_side(const VagHeader& header) {
    return header.stereo ? static_cast<u64>(header.data_bytes) : static_cast<u64>(header.data_bytes) * 2;
}
