/*
 * Resamples, scales and sums the playing mono buffers into one 16-bit stereo stream. Callers work
 * on slots of a fixed table through the host_audio_* functions, while the SDL callback reads the
 * same table through host_audio_mix, so both sides take the mixer's lock. Opening begins with a
 * close, which frees every buffer, and buffers can be created only while an output is open. Most
 * calls on a buffer go through with_buffer, and mix_buffer moves the play position and stops
 * finished one-shot sounds.
 */
#include "host/audio.h"

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

// One slot of the mixer's table. A value-initialised slot is free and stopped, and a slot in use
// holds at least one sample, so the remainders taken by its length never divide by zero. The slot
// owns pcm.
struct HostAudioBuffer {
    i16* pcm;
    u32 samples;
    u32 created_frequency;
    u32 frequency;
    u64 position;  // in samples, 32.32 fixed point
    i32 volume;
    i32 pan;
    // Derived from volume and pan by update_gains, so a change to either must be followed by that
    // call.
    i32 gain_left;  // Q15
    i32 gain_right;
    bool in_use;
    bool playing;
    bool looping;
};

namespace {

constexpr i32 GAIN_ONE = 1 << 15;
constexpr u32 SDL_OUTPUT_RATE = 44100;
constexpr u16 SDL_OUTPUT_FRAMES = 1024;

// The audio subsystem and the open device, closed in the reverse order.
class SdlAudioOutput {
public:
    SdlAudioOutput() = default;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;
    ~SdlAudioOutput() { close(); }

    bool open(SDL_AudioCallback callback, u32* rate) {
        close();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        subsystem_ = true;
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(SDL_OUTPUT_RATE);
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = SDL_OUTPUT_FRAMES;
        want.callback = callback;
        SDL_AudioSpec have{};
        // Only the rate may differ from the request; SDL converts the format and channels itself.
        // The device opens paused, so the mixer can be set up before start.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device_ == 0 || have.freq <= 0) {
            close();
            return false;
        }
        *rate = static_cast<u32>(have.freq);
        return true;
    }
    void start() {
        if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
    }
    // Closing waits for a callback that is running, so the caller must not
    // hold the mixer lock here.
    void close() {
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        device_ = 0;
        if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }

private:
    bool subsystem_ = false;
    SDL_AudioDeviceID device_ = 0;
};

struct Mixer {
    std::mutex lock;  // everything below is shared with the callback
    HostAudioBuffer buffers[HOST_AUDIO_MAX_BUFFERS];
    bool open = false;
    u32 output_rate = 0;
    // The sum of one chunk: 4096 stereo frames, two entries each. An i32 holds even 64 full-scale
    // buffers, about 2 million, before clipping.
    i32 scratch[2 * 4096];
};

Mixer mixer;
// Defined after the mixer, so at exit it is destroyed first and the callback has ended before the
// mixer goes.
SdlAudioOutput sdl_output;
HostAudioDevice selected_device = HOST_AUDIO_DEVICE_SDL;
u32 selected_null_rate = 22050;

// Turns an attenuation into a Q15 factor, with 2000 hundredths for each factor of ten: -600 gives
// 32768 x 0.5012 = 16423. The bottom of the range becomes exact silence, and values above 0 are
// held at full gain.
i32 decibels_to_gain(i32 hundredths_db) {
    if (hundredths_db <= HOST_AUDIO_VOLUME_MIN) return 0;
    if (hundredths_db >= 0) return GAIN_ONE;
    return static_cast<i32>(std::lround(GAIN_ONE * std::pow(10.0, hundredths_db / 2000.0)));
}

i32 clamp_i32(i32 v, i32 lo, i32 hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Positive pan attenuates the left side, negative the right; the volume
// attenuates both.
void update_gains(HostAudioBuffer* b) {
    // With volume -1000 and pan 500, left gets -1500 and right stays at -1000. The sums can fall
    // below the minimum, which decibels_to_gain treats as silence.
    i32 left_db = b->volume;
    i32 right_db = b->volume;
    if (b->pan > 0) left_db -= b->pan;
    if (b->pan < 0) right_db += b->pan;
    b->gain_left = decibels_to_gain(left_db);
    b->gain_right = decibels_to_gain(right_db);
}

u32 limit_frequency(u32 f) {
    if (f < HOST_AUDIO_FREQUENCY_MIN) return HOST_AUDIO_FREQUENCY_MIN;
    if (f > HOST_AUDIO_FREQUENCY_MAX) return HOST_AUDIO_FREQUENCY_MAX;
    return f;
}

// Adds one buffer into the accumulator; stops a one-shot buffer at its end.
void mix_buffer(HostAudioBuffer* b, i32* acc, u32 frames, u32 output_rate) {
    const u64 whole = static_cast<u64>(b->samples) << 32;
    // Samples to advance per output frame, in 32.32: 22050 Hz into 44100 gives 0x80000000, half a
    // sample.
    const u64 step = (static_cast<u64>(b->frequency) << 32) / output_rate;
    const i32 gl = b->gain_left;
    const i32 gr = b->gain_right;
    u64 pos = b->position;
    for (u32 f = 0; f < frames; ++f) {
        const u32 index = static_cast<u32>(pos >> 32);
        // The top 15 bits of the fraction, used as a Q15 weight between s0 and s1.
        const i32 frac = static_cast<i32>((pos >> 17) & 0x7FFF);
        const i32 s0 = b->pcm[index];
        i32 s1 = 0;
        // The last sample has no successor: a looping buffer blends towards its first sample to
        // join the seam, and a one-shot blends towards 0.
        if (index + 1 < b->samples) s1 = b->pcm[index + 1];
        else if (b->looping) s1 = b->pcm[0];
        // |s1 - s0| < 2^16 and frac < 2^15: the product stays inside an i32.
        const i32 s = s0 + (((s1 - s0) * frac) >> 15);
        acc[2 * f] += (s * gl) >> 15;
        acc[2 * f + 1] += (s * gr) >> 15;
        pos += step;
        if (pos >= whole) {
            if (b->looping) {
                // A remainder rather than one subtraction, because a step can be longer than a
                // short buffer: 200000 Hz into 44100 moves about 4.5 samples, which passes the end
                // of a 2-sample loop twice.
                pos %= whole;
            } else {
                b->playing = false;
                pos = 0;
                break;
            }
        }
    }
    b->position = pos;
}

// The caller holds the mixer lock. Works in chunks that fit scratch, so 10000 frames go as 4096,
// 4096 and 1808; with the mixer closed the output is still filled, with zeros.
void mix_locked(i16* out, u32 frames) {
    while (frames > 0) {
        const u32 n = frames < 4096 ? frames : 4096;
        std::memset(mixer.scratch, 0, sizeof(i32) * 2 * n);
        if (mixer.open && mixer.output_rate > 0) {
            for (HostAudioBuffer& b : mixer.buffers) {
                if (b.in_use && b.playing && b.samples > 0) mix_buffer(&b, mixer.scratch, n, mixer.output_rate);
            }
        }
        // Clipping comes after all buffers are summed: two samples of 20000 make 40000 and leave
        // as 32767.
        for (u32 i = 0; i < 2 * n; ++i) out[i] = static_cast<i16>(clamp_i32(mixer.scratch[i], -32768, 32767));
        out += 2 * n;
        frames -= n;
    }
}

// Runs fn on a live buffer under the lock; fn returns the result code.
template <typename Buffer, typename Fn> i32 with_buffer(Buffer* buffer, Fn fn) {
    // The lock is not recursive, so fn must not call a public function that takes it. Slots are
    // reused, so callers must drop their pointer once the buffer is released.
    if (buffer == nullptr) return HOST_AUDIO_ERR_INVALID;
    std::lock_guard<std::mutex> guard(mixer.lock);
    if (!buffer->in_use) return HOST_AUDIO_ERR_INVALID;
    return fn(*buffer);
}

void sdl_callback(void*, Uint8* stream, int len) {
    if (len <= 0) return;
    host_audio_mix(reinterpret_cast<i16*>(stream), static_cast<u32>(len) / 4);
}

}  // namespace

void host_audio_select_device(HostAudioDevice device, u32 output_rate) {
    selected_device = device;
    selected_null_rate = output_rate > 0 ? output_rate : 22050;
}

i32 host_audio_open() {
    host_audio_close();
    u32 rate = 0;
    switch (selected_device) {
    case HOST_AUDIO_DEVICE_NONE:
        return 0;
    case HOST_AUDIO_DEVICE_NULL:
        rate = selected_null_rate;
        break;
    case HOST_AUDIO_DEVICE_SDL:
        if (!sdl_output.open(sdl_callback, &rate)) return 0;
        break;
    }
    {
        std::lock_guard<std::mutex> guard(mixer.lock);
        mixer.open = true;
        mixer.output_rate = rate;
    }
    // Started only after the rate is in place; with the null device no SDL device is open and this
    // does nothing.
    sdl_output.start();
    return 1;
}

void host_audio_close() {
    // Done before taking the lock: the callback needs the same lock, so closing while holding it
    // could wait forever.
    sdl_output.close();
    std::lock_guard<std::mutex> guard(mixer.lock);
    for (HostAudioBuffer& b : mixer.buffers) {
        delete[] b.pcm;
        b = HostAudioBuffer{};
    }
    mixer.open = false;
    mixer.output_rate = 0;
}

i32 host_audio_is_open() {
    std::lock_guard<std::mutex> guard(mixer.lock);
    return mixer.open ? 1 : 0;
}

u32 host_audio_output_rate() {
    std::lock_guard<std::mutex> guard(mixer.lock);
    return mixer.output_rate;
}

i32 host_audio_create_buffer(u32 bytes, u32 frequency, HostAudioBuffer** out) {
    if (out == nullptr) return HOST_AUDIO_ERR_INVALID;
    *out = nullptr;
    // At least one whole sample is needed; an odd count loses its last byte, so 5 bytes make 2
    // samples. The upper limit keeps the length in 32.32 form within a u64.
    if (bytes < 2 || bytes > HOST_AUDIO_MAX_BUFFER_BYTES) return HOST_AUDIO_ERR_INVALID;
    if (!host_audio_is_open()) return HOST_AUDIO_ERR_NO_DEVICE;
    // Allocated outside the lock so a large sound never stalls the callback.
    const u32 samples = bytes / 2;
    i16* pcm = new (std::nothrow) i16[samples]();
    if (pcm == nullptr) return HOST_AUDIO_ERR_INVALID;
    std::lock_guard<std::mutex> guard(mixer.lock);
    for (HostAudioBuffer& b : mixer.buffers) {
        if (b.in_use) continue;
        b = HostAudioBuffer{};
        b.pcm = pcm;
        b.samples = samples;
        b.created_frequency = limit_frequency(frequency);
        b.frequency = b.created_frequency;
        b.in_use = true;
        // The fresh slot has zero gains, so without this call it would stay silent at full volume.
        update_gains(&b);
        *out = &b;
        return HOST_AUDIO_OK;
    }
    delete[] pcm;
    return HOST_AUDIO_ERR_OUT_OF_BUFFERS;
}

void host_audio_release_buffer(HostAudioBuffer** buffer) {
    if (buffer == nullptr || *buffer == nullptr) return;
    i16* pcm = nullptr;
    {
        // The slot is cleared under the lock, so the callback has stopped using the samples before
        // they are freed outside it.
        std::lock_guard<std::mutex> guard(mixer.lock);
        HostAudioBuffer* b = *buffer;
        pcm = b->pcm;
        *b = HostAudioBuffer{};
    }
    delete[] pcm;
    *buffer = nullptr;
}

u32 host_audio_buffer_bytes(const HostAudioBuffer* buffer) {
    if (buffer == nullptr) return 0;
    std::lock_guard<std::mutex> guard(mixer.lock);
    return buffer->samples * 2;
}

i32 host_audio_write(HostAudioBuffer* buffer, u32 offset, const void* data, u32 bytes) {
    if (data == nullptr && bytes > 0) return HOST_AUDIO_ERR_INVALID;
    return with_buffer(buffer, [&](HostAudioBuffer& b) {
        const u32 size = b.samples * 2;
        if (bytes > size) return HOST_AUDIO_ERR_INVALID;
        u8* dst = reinterpret_cast<u8*>(b.pcm);
        const u8* src = static_cast<const u8*>(data);
        offset %= size;
        // A 10-byte buffer written with 6 bytes at offset 8 takes 2 at the end and 4 at the start.
        // As bytes is at most size, the wrapped part never overlaps the first.
        const u32 first = bytes < size - offset ? bytes : size - offset;
        std::memcpy(dst + offset, src, first);
        std::memcpy(dst, src + first, bytes - first);
        return HOST_AUDIO_OK;
    });
}

i32 host_audio_play(HostAudioBuffer* buffer, i32 looping) {
    return with_buffer(buffer, [&](HostAudioBuffer& b) {
        b.playing = true;
        b.looping = looping != 0;
        return HOST_AUDIO_OK;
    });
}

i32 host_audio_stop(HostAudioBuffer* buffer) {
    return with_buffer(buffer, [&](HostAudioBuffer& b) {
        b.playing = false;
        return HOST_AUDIO_OK;
    });
}

i32 host_audio_get_status(const HostAudioBuffer* buffer, u32* status) {
    if (status == nullptr) return HOST_AUDIO_ERR_INVALID;
    return with_buffer(buffer, [&](const HostAudioBuffer& b) {
        *status = 0;
        // A stopped buffer reports no bits at all, even if it last played looping.
        if (b.playing) *status |= HOST_AUDIO_PLAYING | (b.looping ? HOST_AUDIO_LOOPING : 0);
        return HOST_AUDIO_OK;
    });
}

i32 host_audio_get_position(const HostAudioBuffer* buffer, u32* position) {
    if (position == nullptr) return HOST_AUDIO_ERR_INVALID;
    return with_buffer(buffer, [&](const HostAudioBuffer& b) {
        *position = static_cast<u32>(b.position >> 32) * 2;
        return HOST_AUDIO_OK;
    });
}

i32 host_audio_set_position(HostAudioBuffer* buffer, u32 position) {
    return with_buffer(buffer, [&](HostAudioBuffer& b) {
        // With 100 samples, byte 205 becomes sample 102 and wraps to 2, so host_audio_get_position
        // then gives 4.
        b.position = static_cast<u64>((position / 2) % b.samples) << 32;
        return HOST_AUDIO_OK;
    });
}

i32 host_audio_set_volume(HostAudioBuffer* buffer, i32 hundredths_db) {
    return with_buffer(buffer, [&](HostAudioBuffer& b) {
        b.volume = clamp_i32(hundredths_db, HOST_AUDIO_VOLUME_MIN, HOST_AUDIO_VOLUME_MAX);
        update_gains(&b);
        return HOST_AUDIO_OK;
    });
}

i32 host_audio_set_pan(HostAudioBuffer* buffer, i32 hundredths_db) {
    return with_buffer(buffer, [&](HostAudioBuffer& b) {
        b.pan = clamp_i32(hundredths_db, HOST_AUDIO_PAN_LEFT, HOST_AUDIO_PAN_RIGHT);
        update_gains(&b);
        return HOST_AUDIO_OK;
    });
}

i32 host_audio_set_frequency(HostAudioBuffer* buffer, u32 frequency) {
    return with_buffer(buffer, [&](HostAudioBuffer& b) {
        b.frequency = frequency == 0 ? b.created_frequency : limit_frequency(frequency);
        return HOST_AUDIO_OK;
    });
}

i32 host_audio_get_frequency(const HostAudioBuffer* buffer, u32* frequency) {
    if (frequency == nullptr) return HOST_AUDIO_ERR_INVALID;
    return with_buffer(buffer, [&](const HostAudioBuffer& b) {
        *frequency = b.frequency;
        return HOST_AUDIO_OK;
    });
}

i32 host_audio_get_volume(const HostAudioBuffer* buffer, i32* hundredths_db) {
    if (hundredths_db == nullptr) return HOST_AUDIO_ERR_INVALID;
    return with_buffer(buffer, [&](const HostAudioBuffer& b) {
        *hundredths_db = b.volume;
        return HOST_AUDIO_OK;
    });
}

i32 host_audio_get_pan(const HostAudioBuffer* buffer, i32* hundredths_db) {
    if (hundredths_db == nullptr) return HOST_AUDIO_ERR_INVALID;
    return with_buffer(buffer, [&](const HostAudioBuffer& b) {
        *hundredths_db = b.pan;
        return HOST_AUDIO_OK;
    });
}

void host_audio_mix(i16* out, u32 frames) {
    if (out == nullptr) return;
    // Held for the whole mix, so a setter called meanwhile waits and its change lands between two
    // mixes, not inside one.
    std::lock_guard<std::mutex> guard(mixer.lock);
    mix_locked(out, frames);
}
