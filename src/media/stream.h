#pragma once
// The two stream rows: long sounds (music, speech, soundtracks) decoded by
// halves into a 64 KiB looping buffer while they play, so a sound of any
// length needs only fixed staging memory. Row n plays on channel 16 + n. A
// sound that fits in one fill is written whole and played once.
#include <cstdio>

#include "host/types.h"
#include "media/sound.h"

constexpr u32 SND_STREAM_BUFFER_BYTES = 65536;
constexpr u32 SND_STREAM_HALF_BYTES = SND_STREAM_BUFFER_BYTES / 2;
// ADPCM bytes decoded per fill for a mono row; a stereo row takes twice this.
constexpr i32 SND_STREAM_FILL_BYTES = 8192;

enum : i32 {
    SND_STREAM_STOPPED = 0,
    SND_STREAM_PLAYING = 1,
    SND_STREAM_PAUSED = 2,
};

enum : i32 {
    SND_PHASE_FILL_FIRST = 0,   // the first half is filled next
    SND_PHASE_FILL_SECOND = 1,  // the second half is filled next
    SND_PHASE_BEGIN_LOOP = 3,   // the first fill is written; looping playback begins
    SND_PHASE_BEGIN_ONCE = 4,   // the whole sound is written; one-shot playback begins
};

struct SoundStream {
    i32 state;
    i32 phase;
    i32 looping;        // 1 when the sound is longer than one fill
    u32 consumed;       // ADPCM bytes decoded so far
    u32 data_size;      // ADPCM bytes of the sound
    u32 end_position;   // buffer position at which the row stops after its last fill
    FILE* file;         // file mode
    SoundImage* image;  // preload mode
    const u8* read_position;
    i32 stereo;
    i32 first_step_index, first_predictor;
    i32 second_step_index, second_predictor;
    i32 bytes_per_fill;
};

extern SoundStream sound_stream_table[SND_STREAM_ROW_COUNT];

// Creates or refreshes the row's two buffers at a rate (0 = 22,050 Hz);
// a refresh silences them and puts the row at full volume. 0, or the
// mixer's error. The third argument is not used.
i32 snd_create_stream_buffers(i32 row, u32 rate, i32 stereo);

// Starts a sound file on a row, preloaded whole (preload 1) or read block by
// block from the file (preload 0). Non-zero when the row was started; a
// missing file leaves it stopped.
i32 snd_start_stream(const char* name, i32 preload, i32 row);
i32 snd_restart_stream(const char* name, i32 preload, i32 row);

// The row's state machine; runs once a frame through snd_service_stream.
void snd_refill_stream(i32 row);
void snd_service_stream(i32 row);
// Decodes the next count bytes of the row's source into the staging halves,
// with the row's own decoder state; returns the bytes consumed.
u32 snd_decode_stream_block(i32 row, i16* first_side, i16* second_side, u32 count);

// Bit n: row n has its buffers and is not stopped, or has a file open.
i32 snd_stream_mask();

void snd_pause_stream(i32 row);
void snd_pause_all_streams();
void snd_resume_stream(i32 row);
void snd_resume_all_streams();
i32 snd_stop_stream(i32 row);
// snd_stop_all_streams and snd_release_streams are declared with the channels.
void snd_close_stream_source(i32 row);

void snd_set_stream_pan(i32 right, i32 left, i32 row);
void snd_set_stream_volume(i32 right, i32 left, i32 row);
