#pragma once
// The sound system: 18 output channels over the host mixer. Channels 0..15
// play effects, each decoded whole into its own buffers when it starts;
// channels 16 and 17 carry the two stream rows.
//
// Levels run 0..SND_VOLUME_FULL; a sound is placed by a right and a left
// level. A pitch of SND_PITCH_NORMAL plays a sound at its own rate.
#include "host/audio.h"
#include "host/types.h"
#include "media/adpcm.h"
#include "media/vag.h"

constexpr i32 SND_CHANNEL_COUNT = 18;
constexpr i32 SND_EFFECT_CHANNEL_COUNT = 16;
constexpr i32 SND_STREAM_ROW_COUNT = 2;
constexpr i32 SND_STREAM_CHANNEL_FIRST = 16;  // row n plays on channel 16 + n

constexpr i32 SND_VOLUME_FULL = 0x4000;
constexpr i32 SND_PITCH_NORMAL = 1024;
constexpr u32 SND_DEFAULT_EFFECT_RATE = 11025;
constexpr u32 SND_DEFAULT_STREAM_RATE = 22050;

// Extra bytes a sound image carries beyond its file.
constexpr u32 SND_IMAGE_SLACK = 16;
// Pan offset that spreads the two sides of a stereo sound.
constexpr i32 SND_STEREO_SPREAD = 1000;

constexpr i32 SND_SAMPLE_COUNT = 258;
constexpr i32 SND_SAMPLE_TAUNT = 255;

enum : u8 {
    SND_CHANNEL_IDLE = 0,
    SND_CHANNEL_LOADED = 1,   // stream channels once their buffers exist
    SND_CHANNEL_PLAYING = 2,  // an effect started by snd_play_image
};

// A sound held in memory: the 14-byte "QVAG" header followed by the ADPCM
// data, in one tracked block. A file without the magic gets a made-up header
// (its first four bytes, its size, rate 0, mono) in front of its whole
// contents; a header that claims more data than the file holds is cut down
// to what is there, so the image never promises bytes it lacks.
struct SoundImage {
    u8 header[VAG_HEADER_SIZE];
};

struct SoundChannel {
    HostAudioBuffer* first_buffer;   // mono, or the right side of a stereo sound
    HostAudioBuffer* second_buffer;  // the left side; stream channels always have one
    u8 state;
    u32 sample_rate;  // the rate the buffers were made for
};

extern u8 sound_on;
extern SoundChannel sound_channel_table[SND_CHANNEL_COUNT];
// Loaded sounds by sample index; 0 is never loaded.
extern SoundImage* sound_sample_table[SND_SAMPLE_COUNT];

// The header and the data of an image.
VagHeader snd_image_header(const SoundImage* image);
const u8* snd_image_data(const SoundImage* image);

// Start-up and shutdown. Without an output device the system stays off for
// the whole run: every operation returns at once, loaders return none and
// every channel reports busy.
void snd_init();
void snd_shutdown();

SoundImage* snd_load_sound_image(const char* path);
// Builds an image from a sound file's bytes (tracked block); none when the
// file is empty or too large to hold.
SoundImage* snd_make_sound_image(const u8* file, u32 size);

// 0, or the mixer's error when a buffer could not be made.
i32 snd_play_image(const SoundImage* image, i32 channel, i32 right, i32 left, i32 pitch, i32 loop);
i32 snd_is_channel_playing(i32 channel);
void snd_play_channel_once(i32 channel);
void snd_play_channel_looping(i32 channel);
void snd_stop_channel(i32 channel);
void snd_stop_all_effects();
void snd_reclaim_channels();

void snd_set_channel_pan(i32 right, i32 left, i32 channel);
void snd_set_channel_volume(i32 right, i32 left, i32 channel);
void snd_set_channel_pitch(i32 pitch, i32 channel);

// Level rules shared with the stream rows.
i32 snd_volume_to_attenuation(i32 level);
i32 snd_levels_to_pan(i32 right, i32 left);
// Pans the channel's buffers; with split and a second buffer the first gets
// pan + 1000 and the second pan - 1000.
void snd_apply_channel_pan(i32 channel, i32 pan, i32 split);
// Sets the attenuation on both of the channel's buffers.
void snd_apply_channel_volume(i32 channel, i32 attenuation);

// Stream rows: defined with the stream code; the shutdown needs these two.
void snd_stop_all_streams();
void snd_release_streams();
