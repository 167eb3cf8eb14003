#pragma once
// Wave files: 16-bit PCM in a RIFF container, mono or stereo.
#include "host/types.h"

constexpr u16 WAV_FORMAT_PCM = 1;
constexpr u16 WAV_FORMAT_EXTENSIBLE = 0xFFFE;

struct WavInfo {
    u16 channels;         // 1 or 2
    u32 sample_rate;
    u16 bits_per_sample;  // 16
    u32 data_offset;      // of the first sample in the file
    u32 data_bytes;       // whole frames that are present
};

// Walks the chunks of a wave file in memory (other chunks such as "LIST" may
// come anywhere) and returns 1 when it is a wave we can play: PCM, 16 bits,
// one or two channels. No size in the file is trusted past its end.
i32 tool_read_wav(const u8* file, u32 size, WavInfo* out);
