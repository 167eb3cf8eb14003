#include "media/adpcm.h"

constexpr i16 adpcm_step_table[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

constexpr i8 adpcm_index_table[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

AdpcmState snd_decoder_state[2];
AdpcmState tool_adpcm_state;

namespace {

constexpr i32 clamp(i32 v, i32 lo, i32 hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The decoder and the encoder move the predictor by the same quantised
// difference, so an encoder run and a decode of its output stay in step.
void advance(AdpcmState* state, u32 nibble, i32 diff) {
    const i32 p = (nibble & 8) ? state->predictor - diff : state->predictor + diff;
    state->predictor = static_cast<i16>(clamp(p, -32768, 32767));
    state->step_index = static_cast<i8>(clamp(state->step_index + adpcm_index_table[nibble & 15], 0, 88));
}

}  // namespace

void snd_reset_decoder_state() {
    snd_decoder_state[0] = AdpcmState{};
    snd_decoder_state[1] = AdpcmState{};
}

namespace {

// Every step and nibble's signed difference and next index, worked out once
// so the decoder's inner loop has no branches. A nibble's entry holds both:
// the difference times ENTRY_SPAN plus where the next index's row begins.
constexpr i32 ENTRY_SPAN = 2048;
constexpr i32 difference(i32 entry) { return entry >> 11; }
constexpr i32 row_of(i32 entry) { return entry & (ENTRY_SPAN - 1); }
static_assert(ENTRY_SPAN == 1 << 11 && 88 * 16 < ENTRY_SPAN);

struct DecodeTables {
    i32 nibble[89 * 16] = {};  // row index x 16, column nibble
    // The index after a whole byte's two nibbles, byte-major so that the
    // index the chain carries is the last thing added to the address.
    u8 after_byte[256][89] = {};

    constexpr DecodeTables() {
        for (i32 index = 0; index < 89; ++index) {
            const i32 step = adpcm_step_table[index];
            for (i32 n = 0; n < 16; ++n) {
                i32 diff = step >> 3;
                if (n & 4) diff += step;
                if (n & 2) diff += step >> 1;
                if (n & 1) diff += step >> 2;
                nibble[index * 16 + n] =
                    ((n & 8) ? -diff : diff) * ENTRY_SPAN + clamp(index + adpcm_index_table[n], 0, 88) * 16;
            }
        }
        for (i32 byte = 0; byte < 256; ++byte)
            for (i32 index = 0; index < 89; ++index) {
                const i32 middle = row_of(nibble[index * 16 + (byte >> 4)]);
                after_byte[byte][index] = static_cast<u8>(row_of(nibble[middle + (byte & 15)]) / 16);
            }
    }
};

constexpr DecodeTables tables;

// The decoder working on locals: the output buffers are i16 like the state,
// so decoding through the state itself would reload it after every store.
struct Decoder {
    i32 predictor;
    i32 index;

    explicit Decoder(const AdpcmState& s) : predictor(s.predictor), index(clamp(s.step_index, 0, 88)) {}
    void save(AdpcmState* s) const {
        s->predictor = static_cast<i16>(predictor);
        s->step_index = static_cast<i8>(index);
    }
    i16 next(u32 n) {
        const i32 entry = tables.nibble[index * 16 + static_cast<i32>(n)];
        predictor = clamp(predictor + difference(entry), -32768, 32767);
        index = row_of(entry) / 16;
        return static_cast<i16>(predictor);
    }
};

// Mono bytes a run at a time. Each sample hangs on the one before through
// the predictor's clamp and the step index's table look-up; both chains are
// cut short. The index moves a byte per look-up. The predictor is summed
// without its clamp, which leaves it unchanged as long as it never leaves
// the 16-bit range (no sum, offset by 32768, has a bit above the low 16): a
// run where it does is decoded again nibble by nibble.
constexpr u32 RUN_BYTES = 32;

void decode_mono_runs(Decoder* d, const u8* data, u32 bytes, i16* out) {
    for (u32 at = 0; at < bytes; at += RUN_BYTES) {
        const u8* const end = data + (bytes - at < RUN_BYTES ? bytes : at + RUN_BYTES);
        i32 predictor = d->predictor, index = d->index;
        u32 outside = 0;
        i16* o = out + 2 * at;
        for (const u8* b = data + at; b != end; ++b, o += 2) {
            const u32 byte = *b;
            const i32 first = tables.nibble[index * 16 + static_cast<i32>(byte >> 4)];
            const i32 second = tables.nibble[row_of(first) + static_cast<i32>(byte & 15)];
            index = tables.after_byte[byte][index];
            predictor += difference(first);
            o[0] = static_cast<i16>(predictor);
            outside |= static_cast<u32>(predictor + 32768);
            predictor += difference(second);
            o[1] = static_cast<i16>(predictor);
            outside |= static_cast<u32>(predictor + 32768);
        }
        if (outside <= 0xFFFF) {
            d->predictor = predictor;
            d->index = index;
            continue;
        }
        o = out + 2 * at;
        for (const u8* b = data + at; b != end; ++b, o += 2) {
            o[0] = d->next(*b >> 4);
            o[1] = d->next(*b & 15);
        }
    }
}

}  // namespace

i16 snd_adpcm_decode_nibble(AdpcmState* state, u32 nibble) {
    Decoder d(*state);
    const i16 out = d.next(nibble & 15);
    d.save(state);
    return out;
}

void snd_adpcm_decode_mono(const u8* data, u32 bytes, i16* out) {
    Decoder d(snd_decoder_state[0]);
    decode_mono_runs(&d, data, bytes, out);
    d.save(&snd_decoder_state[0]);
}

void snd_adpcm_decode_stereo(const u8* data, u32 bytes, i16* first, i16* second) {
    Decoder right(snd_decoder_state[0]);
    Decoder left(snd_decoder_state[1]);
    for (u32 i = 0; i < bytes; ++i) {
        first[i] = right.next(data[i] >> 4);
        second[i] = left.next(data[i] & 15);
    }
    right.save(&snd_decoder_state[0]);
    left.save(&snd_decoder_state[1]);
}

void tool_adpcm_reset() { tool_adpcm_state = AdpcmState{}; }

u32 tool_adpcm_encode_nibble(AdpcmState* state, i16 sample) {
    i32 step = adpcm_step_table[clamp(state->step_index, 0, 88)];
    i32 delta = sample - state->predictor;
    u32 nibble = delta < 0 ? 8 : 0;
    if (delta < 0) delta = -delta;
    const i32 full = delta;
    if (delta >= step) {
        nibble |= 4;
        delta -= step;
    }
    step >>= 1;
    if (delta >= step) {
        nibble |= 2;
        delta -= step;
    }
    step >>= 1;
    if (delta >= step) {
        nibble |= 1;
        delta -= step;
    }
    // step >> 3 of the original step plus the parts taken above.
    advance(state, nibble, (adpcm_step_table[clamp(state->step_index, 0, 88)] >> 3) + full - delta);
    return nibble;
}

i32 tool_adpcm_encode(const i16* samples, u8* out, i32 count) {
    i32 written = 0;
    for (i32 i = 0; i + 1 < count; i += 2) {
        const u32 hi = tool_adpcm_encode_nibble(&tool_adpcm_state, samples[i]);
        const u32 lo = tool_adpcm_encode_nibble(&tool_adpcm_state, samples[i + 1]);
        out[written++] = static_cast<u8>(hi << 4 | lo);
    }
    return written;
}
