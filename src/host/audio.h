#pragma once
// Sound output: our own mixer running in the SDL audio callback.
//
// The game thinks in sound buffers: a block of 16-bit mono PCM with its own
// frequency, pan and volume that plays once or loops and has a play position
// in bytes. Everything here speaks those terms; the callback mixes every
// playing buffer into the device's stereo output.
//
// Levels are in hundredths of a decibel: volume 0 is full loudness and -10000
// is silence; pan +10000 silences the left output, -10000 the right.
//
// Functions that can fail return 0 or a negative HOST_AUDIO_ERR_* code.
#include "host/types.h"

constexpr i32 HOST_AUDIO_OK = 0;
constexpr i32 HOST_AUDIO_ERR_NO_DEVICE = -1;      // the output is not open
constexpr i32 HOST_AUDIO_ERR_INVALID = -2;        // no buffer, or a size the mixer can't hold
constexpr i32 HOST_AUDIO_ERR_OUT_OF_BUFFERS = -3; // every buffer slot is in use

constexpr i32 HOST_AUDIO_MAX_BUFFERS = 64;
// Largest buffer the mixer accepts (bytes of 16-bit PCM).
constexpr u32 HOST_AUDIO_MAX_BUFFER_BYTES = 0x40000000u;

constexpr i32 HOST_AUDIO_VOLUME_MIN = -10000;
constexpr i32 HOST_AUDIO_VOLUME_MAX = 0;
constexpr i32 HOST_AUDIO_PAN_LEFT = -10000;
constexpr i32 HOST_AUDIO_PAN_RIGHT = 10000;
// Frequencies the mixer resamples from; others are pulled into this range.
constexpr u32 HOST_AUDIO_FREQUENCY_MIN = 100;
constexpr u32 HOST_AUDIO_FREQUENCY_MAX = 200000;

// Status bits.
constexpr u32 HOST_AUDIO_PLAYING = 1;
constexpr u32 HOST_AUDIO_LOOPING = 4;

// Which output host_audio_open uses.
enum HostAudioDevice : i32 {
    HOST_AUDIO_DEVICE_SDL = 0,  // the default SDL output (the dummy driver too)
    HOST_AUDIO_DEVICE_NULL = 1, // no thread: positions move only when host_audio_mix runs
    HOST_AUDIO_DEVICE_NONE = 2, // opening fails, as on a machine without sound
};

struct HostAudioBuffer;  // owned by the mixer; valid until released

// Chooses the device for the next host_audio_open (tests pick NULL or NONE).
// output_rate is the mixing rate of the null device; the SDL device takes
// what the hardware offers.
void host_audio_select_device(HostAudioDevice device, u32 output_rate = 22050);

// Opens the chosen output; 1 when it is open, 0 when there is none.
i32 host_audio_open();
// Releases every buffer and closes the output.
void host_audio_close();
i32 host_audio_is_open();
u32 host_audio_output_rate();

// A silent buffer of `bytes` bytes (whole 16-bit samples) at `frequency` Hz,
// stopped at position 0, full volume, centred.
i32 host_audio_create_buffer(u32 bytes, u32 frequency, HostAudioBuffer** out);
// Stops and frees the buffer and clears the pointer; null is ignored.
void host_audio_release_buffer(HostAudioBuffer** buffer);
u32 host_audio_buffer_bytes(const HostAudioBuffer* buffer);

// Copies PCM into the buffer at a byte offset; a write that runs past the end
// wraps to the start, as on a looping buffer. Safe while the buffer plays.
i32 host_audio_write(HostAudioBuffer* buffer, u32 offset, const void* data, u32 bytes);

// Starts from the current position, once or looping. A one-shot buffer that
// reaches its end stops and goes back to position 0.
i32 host_audio_play(HostAudioBuffer* buffer, i32 looping);
// Stops; the position stays where it was.
i32 host_audio_stop(HostAudioBuffer* buffer);
// HOST_AUDIO_PLAYING (and HOST_AUDIO_LOOPING) bits.
i32 host_audio_get_status(const HostAudioBuffer* buffer, u32* status);
// Play position in bytes (always even).
i32 host_audio_get_position(const HostAudioBuffer* buffer, u32* position);
// Positions past the end wrap; odd positions round down to a sample.
i32 host_audio_set_position(HostAudioBuffer* buffer, u32 position);

// Values outside the ranges above are limited to them. Frequency 0 restores
// the rate the buffer was created with.
i32 host_audio_set_volume(HostAudioBuffer* buffer, i32 hundredths_db);
i32 host_audio_set_pan(HostAudioBuffer* buffer, i32 hundredths_db);
i32 host_audio_set_frequency(HostAudioBuffer* buffer, u32 frequency);
i32 host_audio_get_frequency(const HostAudioBuffer* buffer, u32* frequency);
i32 host_audio_get_volume(const HostAudioBuffer* buffer, i32* hundredths_db);
i32 host_audio_get_pan(const HostAudioBuffer* buffer, i32* hundredths_db);

// Mixes `frames` stereo frames (left, right interleaved) of every playing
// buffer into out and advances their positions. The SDL callback runs it;
// with the null device tests call it to move time on.
void host_audio_mix(i16* out, u32 frames);
