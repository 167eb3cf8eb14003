#pragma once
// IMA ADPCM as our sound files use it: no block headers, each side starts at
// predictor 0 and step index 0 and runs through the whole sound.
#include "host/types.h"

struct AdpcmState {
    i16 predictor;
    i8 step_index;  // 0..88
};

extern const i16 adpcm_step_table[89];
extern const i8 adpcm_index_table[16];

// The one decoder state every decode uses: [0] the first side (mono, or the
// right side of a stereo sound), [1] the second side (the left). Stream rows
// save and restore it around each fill.
extern AdpcmState snd_decoder_state[2];
void snd_reset_decoder_state();

i16 snd_adpcm_decode_nibble(AdpcmState* state, u32 nibble);
// Mono: two samples a byte, the high nibble first; out takes bytes x 2 samples.
void snd_adpcm_decode_mono(const u8* data, u32 bytes, i16* out);
// Stereo: one frame a byte, the high nibble through state [0] into first
// (right), the low nibble through state [1] into second (left).
void snd_adpcm_decode_stereo(const u8* data, u32 bytes, i16* first, i16* second);

// The encoder's carried state; the writer swaps a pair in per channel.
extern AdpcmState tool_adpcm_state;
void tool_adpcm_reset();
u32 tool_adpcm_encode_nibble(AdpcmState* state, i16 sample);
// Encodes count samples with the carried state into count / 2 bytes, the
// earlier sample in the high nibble; an odd last sample is not encoded.
i32 tool_adpcm_encode(const i16* samples, u8* out, i32 count);
