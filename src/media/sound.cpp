/*
 * Turns sound files held in memory into playing effects on the mixer's channels, and keeps the
 * channel table that the stream rows share. Loading lays a file out behind a fixed header in one
 * block; playing decodes that block whole into fresh mixer buffers, places them by pan, volume and
 * pitch, and starts them. A finished effect keeps its buffers until snd_reclaim_channels or the
 * next start on that channel releases them, so the reclaim has to run regularly. A channel's state
 * decides which calls act on it: the setters and the play calls pass over an idle one.
 */
#include "media/sound.h"

#include <cstring>

#include "media/stream.h"

#include "platform/files.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/startup.h"

u8 sound_on;
SoundChannel sound_channel_table[SND_CHANNEL_COUNT];
SoundImage* sound_sample_table[SND_SAMPLE_COUNT];

namespace {

// ADPCM bytes decoded per write into an effect's buffers.
constexpr u32 DECODE_CHUNK = 2048;
// Largest file an image can hold: the tracked allocator takes an i32 size.
constexpr u32 MAX_IMAGE_FILE = 0x7FFFFFFFu - SND_IMAGE_SLACK;

// Pan runs from -10000, where only the left is heard, to 10000, where only the right is.
constexpr i32 PAN_LIMIT = 10000;

bool valid_channel(i32 channel) { return channel >= 0 && channel < SND_CHANNEL_COUNT; }

// Needed once the stereo spread is added: a full right pan of 10000 plus 1000 comes back to 10000.
i32 limit_pan(i32 pan) { return pan < -PAN_LIMIT ? -PAN_LIMIT : (pan > PAN_LIMIT ? PAN_LIMIT : pan); }

// Stores the value low byte first whatever the host's byte order: 0x11223344 becomes 44 33 22 11.
void put_u32(u8* p, u32 v) {
    for (i32 i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

// The block holds the file at byte 14 (and 16 spare bytes in all). A "QVAG"
// file moves to the front unchanged; anything else gets a made-up header in
// front of its whole contents. Either way the header's data size ends up no
// larger than the bytes present.
SoundImage* finish_image(u8* block, u32 size) {
    u8* file = block + VAG_HEADER_SIZE;
    VagHeader header{};
    u32 data_offset = 0;
    snd_describe_sound_file(file, size, &header, &data_offset);
    if (data_offset == VAG_HEADER_SIZE) {
        // Source and target overlap, the file starting only 14 bytes into the block, so memcpy
        // would not do here.
        std::memmove(block, file, size);
    } else if (data_offset == 0) {
        // Going through a zeroed copy keeps a file of fewer than four bytes from bringing in bytes
        // beyond its end.
        u8 head[4] = {};
        std::memcpy(head, file, size < 4 ? size : 4);
        std::memcpy(block, head, 4);
    } else {
        std::memcpy(block, VAG_MAGIC, 4);
    }
    // Must follow the move above, which would otherwise put the file's own size field back over
    // this one.
    put_u32(block + 4, header.data_bytes);
    // Clears the rate and the remaining header fields of a made-up header; the zero rate later
    // makes snd_play_image choose SND_DEFAULT_EFFECT_RATE.
    if (data_offset != VAG_HEADER_SIZE) std::memset(block + 8, 0, VAG_HEADER_SIZE - 8);
    return reinterpret_cast<SoundImage*>(block);
}

// Callers check size against MAX_IMAGE_FILE first; that keeps the sum within an i32, the largest
// case being exactly 0x7FFFFFFF.
u8* allocate_image_block(u32 size) {
    void* block = plat_alloc(static_cast<i32>(size + SND_IMAGE_SLACK));
    if (block == nullptr) plat_fatal("Could not Malloc Adpcm Sound Buffer.");
    return static_cast<u8*>(block);
}

// A buffer whose status can't be read is already gone from the mixer; its
// handle is dropped all the same, so it can never reach a reused slot.
void release_buffer(HostAudioBuffer** buffer) {
    if (*buffer == nullptr) return;
    u32 status = 0;
    if (host_audio_get_status(*buffer, &status) == HOST_AUDIO_OK) {
        host_audio_stop(*buffer);
        host_audio_release_buffer(buffer);
    }
    *buffer = nullptr;
}

// Decodes the whole image into the channel's fresh buffers, a chunk at a time.
void decode_into_channel(const SoundChannel& ch, const u8* data, const VagHeader& header) {
    // Sized for the mono case, where each ADPCM byte gives two samples: 2048 bytes become 4096
    // samples, or 8192 bytes written. In stereo the same 2048 bytes give 2048 samples, or 4096
    // bytes, to each side.
    i16 first[2 * DECODE_CHUNK];
    i16 second[DECODE_CHUNK];
    u32 out_offset = 0;
    // The caller resets the decoder state once before this loop; it is not reset between chunks,
    // since they are consecutive pieces of one sound.
    for (u32 done = 0; done < header.data_bytes;) {
        const u32 n = header.data_bytes - done < DECODE_CHUNK ? header.data_bytes - done : DECODE_CHUNK;
        if (header.stereo) {
            snd_adpcm_decode_stereo(data + done, n, first, second);
            host_audio_write(ch.first_buffer, out_offset, first, n * 2);
            host_audio_write(ch.second_buffer, out_offset, second, n * 2);
            out_offset += n * 2;
        } else {
            snd_adpcm_decode_mono(data + done, n, first);
            host_audio_write(ch.first_buffer, out_offset, first, n * 4);
            out_offset += n * 4;
        }
        done += n;
    }
}

void play_channel(i32 channel, i32 looping) {
    if (!sound_on || !valid_channel(channel)) return;
    SoundChannel& ch = sound_channel_table[channel];
    if (ch.state == SND_CHANNEL_IDLE) return;
    host_audio_play(ch.first_buffer, looping);
    if (ch.second_buffer) host_audio_play(ch.second_buffer, looping);
}

// Scales the rate by pitch / 1024, so SND_PITCH_NORMAL leaves it unchanged; 11025 at pitch 1044
// gives 11240.33, cut to 11240.
u32 pitched_frequency(u32 rate, i32 pitch) {
    const f64 f = rate * (pitch * 0.0009765625);
    // 0 asks the mixer for the buffer's own rate.
    if (!(f > 0.0)) return 0;
    // Converting a double that doesn't fit a u32 is undefined in C++, so large results are capped
    // before the cast.
    if (f >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<u32>(f);
}

}  // namespace

VagHeader snd_image_header(const SoundImage* image) {
    VagHeader header{};
    snd_read_vag_fields(image->header, &header);
    if (header.stereo > 1) header.stereo = 1;
    return header;
}

const u8* snd_image_data(const SoundImage* image) { return image->header + VAG_HEADER_SIZE; }

// The table is cleared without releasing anything, so no channel may still hold buffers when this
// runs. sound_on is set last, once the tables are ready.
void snd_init() {
    sound_on = 0;
    if (!host_audio_open()) {
        plat_show_message("Sound System Not Initialized");
        return;
    }
    std::memset(sound_channel_table, 0, sizeof sound_channel_table);
    // Both stream rows start stopped, with nothing of an earlier run (row n
    // plays on channel 16 + n, which SND_STREAM_CHANNEL_FIRST fixes).
    for (SoundStream& s : sound_stream_table) s = SoundStream{};
    sound_on = 1;
}

// The mixer is closed only after the buffers are released. The pass over all 18 channels covers
// the stream channels too and does no harm to those already empty.
void snd_shutdown() {
    if (!sound_on) return;
    snd_stop_all_streams();
    snd_stop_all_effects();
    snd_release_streams();
    for (i32 ch = 0; ch < SND_CHANNEL_COUNT; ++ch) snd_stop_channel(ch);
    host_audio_close();
    sound_on = 0;
}

// Copies the bytes, so the caller keeps its own buffer and also owns the returned block.
SoundImage* snd_make_sound_image(const u8* file, u32 size) {
    if (file == nullptr || size == 0 || size > MAX_IMAGE_FILE) return nullptr;
    u8* block = allocate_image_block(size);
    std::memcpy(block + VAG_HEADER_SIZE, file, size);
    return finish_image(block, size);
}

SoundImage* snd_load_sound_image(const char* path) {
    if (!sound_on) return nullptr;
    const u32 size = plat_data_file_size(path);
    if (size == 0 || size > MAX_IMAGE_FILE) return nullptr;
    u8* block = allocate_image_block(size);
    // A file that shrank since its size was taken would leave a header
    // promising data that never arrived.
    if (plat_read_data_file(path, block + VAG_HEADER_SIZE) != size) {
        void* p = block;
        plat_free(&p);
        return nullptr;
    }
    return finish_image(block, size);
}

// Returns 0 both when the sound starts and when it is passed over because sound is off, the window
// is inactive or there is no image. A busy channel gives 1, so a result other than 0 is not always
// a mixer error.
i32 snd_play_image(const SoundImage* image, i32 channel, i32 right, i32 left, i32 pitch, i32 loop) {
    if (!sound_on || !plat_is_window_active() || image == nullptr) return 0;
    // Also the range check: an invalid channel reports busy, so the table below is never indexed
    // with one.
    const i32 busy = snd_is_channel_playing(channel);
    if (busy) return busy;
    SoundChannel& ch = sound_channel_table[channel];
    // A sound that has ended still owns its buffers; without this stop the new handles would
    // overwrite the old ones and leak them.
    if (ch.state != SND_CHANNEL_IDLE) snd_stop_channel(channel);
    snd_reset_decoder_state();

    const VagHeader header = snd_image_header(image);
    const u32 rate = header.sample_rate == 0 ? SND_DEFAULT_EFFECT_RATE : header.sample_rate;
    // In 64 bits: four PCM bytes per ADPCM byte can't fit a u32 for a large n.
    const u64 bytes = snd_vag_samples_per_side(header) * 2;
    // Checked while still 64 bits wide, so the casts to u32 below can't cut a large size down to a
    // small one.
    if (bytes > HOST_AUDIO_MAX_BUFFER_BYTES) return HOST_AUDIO_ERR_INVALID;
    i32 err = host_audio_create_buffer(static_cast<u32>(bytes), rate, &ch.first_buffer);
    if (err != HOST_AUDIO_OK) return err;
    if (header.stereo) {
        err = host_audio_create_buffer(static_cast<u32>(bytes), rate, &ch.second_buffer);
        if (err != HOST_AUDIO_OK) {
            // Half a stereo pair is not kept: the first side is given back and the channel stays
            // idle.
            host_audio_release_buffer(&ch.first_buffer);
            return err;
        }
    }
    decode_into_channel(ch, snd_image_data(image), header);

    // Has to come before the calls below, which ignore an idle channel; the pitch also needs
    // sample_rate.
    ch.state = SND_CHANNEL_PLAYING;
    ch.sample_rate = rate;
    snd_set_channel_pan(right, left, channel);
    snd_set_channel_volume(right, left, channel);
    snd_set_channel_pitch(pitch, channel);
    if (loop) snd_play_channel_looping(channel);
    else snd_play_channel_once(channel);
    return 0;
}

// Answers 1 when sound is off or the channel is invalid, so searches for a free channel pass it
// by. If the status can't be read it stays 0, which counts as not playing.
i32 snd_is_channel_playing(i32 channel) {
    if (!sound_on || !valid_channel(channel)) return 1;
    const SoundChannel& ch = sound_channel_table[channel];
    if (ch.state == SND_CHANNEL_IDLE || ch.first_buffer == nullptr) return 0;
    u32 status = 0;
    host_audio_get_status(ch.first_buffer, &status);
    return (status & HOST_AUDIO_PLAYING) ? 1 : 0;
}

void snd_play_channel_once(i32 channel) { play_channel(channel, 0); }

void snd_play_channel_looping(i32 channel) { play_channel(channel, 1); }

// Doesn't look at sound_on, and may be repeated: buffers already released are null and skipped.
void snd_stop_channel(i32 channel) {
    if (!valid_channel(channel)) return;
    SoundChannel& ch = sound_channel_table[channel];
    release_buffer(&ch.first_buffer);
    release_buffer(&ch.second_buffer);
    ch.state = SND_CHANNEL_IDLE;
}

void snd_stop_all_effects() {
    for (i32 ch = 0; ch < SND_EFFECT_CHANNEL_COUNT; ++ch) {
        if (sound_channel_table[ch].state != SND_CHANNEL_IDLE) snd_stop_channel(ch);
    }
}

// Takes back channels in the playing state whose sound has ended. While the window is inactive it
// also stops those still sounding, and they are not resumed later. Channels marked
// SND_CHANNEL_LOADED are left alone.
void snd_reclaim_channels() {
    if (!sound_on) return;
    const bool active = plat_is_window_active() != 0;
    for (i32 i = 0; i < SND_CHANNEL_COUNT; ++i) {
        SoundChannel& ch = sound_channel_table[i];
        if (ch.state != SND_CHANNEL_PLAYING) continue;
        u32 status = 0;
        if (host_audio_get_status(ch.first_buffer, &status) != HOST_AUDIO_OK) {
            // The mixer no longer knows this buffer, so the handle is dropped without a release
            // call.
            ch.first_buffer = nullptr;
            if (i < SND_EFFECT_CHANNEL_COUNT) release_buffer(&ch.second_buffer);
            ch.state = SND_CHANNEL_IDLE;
            continue;
        }
        if ((status & HOST_AUDIO_PLAYING) && active) continue;
        host_audio_stop(ch.first_buffer);
        if (ch.second_buffer) host_audio_stop(ch.second_buffer);
        // Only effect channels give up their buffers here; the stream channels keep theirs for
        // reuse.
        if (i < SND_EFFECT_CHANNEL_COUNT) {
            host_audio_release_buffer(&ch.first_buffer);
            host_audio_release_buffer(&ch.second_buffer);
        }
        ch.state = SND_CHANNEL_IDLE;
    }
}

// Falls in a straight line from 0 at full level: 8192 gives 8192 * 2500 / 4096 = 5000, returned as
// -5000. Level 0 would reach 10000 and is held at 9998.
i32 snd_volume_to_attenuation(i32 level) {
    i64 a = (16384 - static_cast<i64>(level)) * 2500 / 4096;
    if (a >= 10000) a = 9998;
    return static_cast<i32>(-a);
}

// Pans by the quieter side as a percentage t of the louder, as 100000 / t. Right 16384 and left
// 8192 give t = 50 and a pan of 2000; swapped, -2000. Below t = 10 the quotient passes 10000 and
// is clamped.
i32 snd_levels_to_pan(i32 right, i32 left) {
    // Comes first so that two zero levels give the centre, not a full pan.
    if (right == left) return 0;
    if (right == 0) return -PAN_LIMIT;
    if (left == 0) return PAN_LIMIT;
    i64 pan = 0;
    if (left > right) {
        const i64 t = static_cast<i64>(right) * 100 / left;
        pan = t == 0 ? -PAN_LIMIT : -(100000 / t);
    } else {
        const i64 t = static_cast<i64>(left) * 100 / right;
        pan = t == 0 ? PAN_LIMIT : 100000 / t;
    }
    return static_cast<i32>(pan < -PAN_LIMIT ? -PAN_LIMIT : (pan > PAN_LIMIT ? PAN_LIMIT : pan));
}

// Equal levels (pan 0) put the two stereo sides at 1000 and -1000. Without split only the first
// buffer is panned, by the value as given.
void snd_apply_channel_pan(i32 channel, i32 pan, i32 split) {
    if (!valid_channel(channel)) return;
    SoundChannel& ch = sound_channel_table[channel];
    if (split && ch.second_buffer) {
        host_audio_set_pan(ch.first_buffer, limit_pan(pan + SND_STEREO_SPREAD));
        host_audio_set_pan(ch.second_buffer, limit_pan(pan - SND_STEREO_SPREAD));
    } else {
        host_audio_set_pan(ch.first_buffer, pan);
    }
}

void snd_apply_channel_volume(i32 channel, i32 attenuation) {
    if (!valid_channel(channel)) return;
    SoundChannel& ch = sound_channel_table[channel];
    host_audio_set_volume(ch.first_buffer, attenuation);
    if (ch.second_buffer) host_audio_set_volume(ch.second_buffer, attenuation);
}

void snd_set_channel_pan(i32 right, i32 left, i32 channel) {
    if (!valid_channel(channel) || sound_channel_table[channel].state == SND_CHANNEL_IDLE) return;
    snd_apply_channel_pan(channel, snd_levels_to_pan(right, left), 1);
}

void snd_set_channel_volume(i32 right, i32 left, i32 channel) {
    if (!valid_channel(channel) || sound_channel_table[channel].state == SND_CHANNEL_IDLE) return;
    // The louder side sets the volume and the pan alone carries the balance: 16384 and 8192 play
    // without attenuation at pan 2000.
    snd_apply_channel_volume(channel, snd_volume_to_attenuation(right > left ? right : left));
}

void snd_set_channel_pitch(i32 pitch, i32 channel) {
    if (!valid_channel(channel) || sound_channel_table[channel].state == SND_CHANNEL_IDLE) return;
    SoundChannel& ch = sound_channel_table[channel];
    // Starts from the stored rate, not the current frequency, so repeated calls don't add up.
    const u32 f = pitched_frequency(ch.sample_rate, pitch);
    host_audio_set_frequency(ch.first_buffer, f);
    if (ch.second_buffer) host_audio_set_frequency(ch.second_buffer, f);
}
