#pragma once
// Sound files: a 14-byte "QVAG" header (little-endian) then IMA ADPCM data.
// A file without the magic is headerless mono ADPCM from its first byte.
#include "host/types.h"

constexpr u32 VAG_HEADER_SIZE = 14;
constexpr char VAG_MAGIC[4] = {'Q', 'V', 'A', 'G'};

struct VagHeader {
    u32 data_bytes;   // ADPCM bytes after the header
    u32 sample_rate;  // 0 = the player's default
    u16 stereo;       // channels - 1
};

i32 snd_is_vag_header(const u8* file, u32 size);  // 1 when the magic is there
// Reads the 14 header bytes; 0 without the magic.
i32 snd_decode_vag_header(const u8* in, u32 size, VagHeader* out);
// The three fields of 14 header bytes, whatever the first four hold (a sound
// image made from a headerless file keeps that file's first bytes there).
void snd_read_vag_fields(const u8* in, VagHeader* out);
void snd_encode_vag_header(const VagHeader& header, u8* out);

// What a sound file holds, whichever kind it is: the header (made up for a
// headerless file) with the data size cut to the bytes present, and where the
// data starts. A stereo flag other than 0 or 1 reads as stereo; the magic
// with a cut-off header holds no data.
void snd_describe_sound_file(const u8* file, u32 size, VagHeader* out, u32* data_offset);

// 16-bit PCM samples a decode of the data gives per side (mono: two per byte,
// stereo: one per byte), as a 64-bit count so a huge size can't wrap.
u64 snd_vag_samples_per_side(const VagHeader& header);
