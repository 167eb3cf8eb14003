/*
 * Plays long ADPCM sounds by decoding them piece by piece into a looping buffer. Starting a row
 * closes its old source, opens a preloaded image or a file, and decodes the first fill, but the
 * playback itself begins at the next refill call. From then on each refill call compares the play
 * position with the row's phase and renews the half that is not being played, until the data runs
 * out. Decoder state is kept per row and swapped through the shared snd_decoder_state around each
 * block, so rows can take turns. The refill has to be called more often than a half buffer lasts.
 */
#include "media/stream.h"

#include <cstring>

#include "platform/files.h"
#include "platform/memory.h"

// Static storage starts zeroed, so before its first start a row is stopped and has no source.
SoundStream sound_stream_table[SND_STREAM_ROW_COUNT];

namespace {

// Each row decodes into its own two staging areas (first side, second side)
// and then writes the whole area into the buffer.
i16 staging[SND_STREAM_ROW_COUNT][2][SND_STREAM_BUFFER_BYTES / 2];

// ADPCM bytes read from the source per decode step.
constexpr u32 MONO_PIECE = 32;
// The larger of the two pieces; it also sizes the scratch buffer in snd_decode_stream_block.
constexpr u32 STEREO_PIECE = 64;

bool valid_row(i32 row) { return row >= 0 && row < SND_STREAM_ROW_COUNT; }

// Does no range check: the row must have passed valid_row or come from a loop over the table.
SoundChannel& channel_of(i32 row) { return sound_channel_table[SND_STREAM_CHANNEL_FIRST + row]; }

void stop_if_known(HostAudioBuffer* buffer) {
    u32 status = 0;
    if (buffer && host_audio_get_status(buffer, &status) == HOST_AUDIO_OK) host_audio_stop(buffer);
}

// Clears the staging area only; the audio buffer keeps its old sound until the area is written to
// it.
void clear_staging(i32 row, i32 side) { std::memset(staging[row][side], 0, sizeof staging[row][side]); }

// The second buffer gets its staging area only when the row is stereo: a
// mono row leaves it silent.
void write_staging(i32 row) {
    SoundChannel& ch = channel_of(row);
    if (ch.first_buffer) host_audio_write(ch.first_buffer, 0, staging[row][0], SND_STREAM_BUFFER_BYTES);
    if (sound_stream_table[row].stereo && ch.second_buffer)
        host_audio_write(ch.second_buffer, 0, staging[row][1], SND_STREAM_BUFFER_BYTES);
}

void set_positions_to_start(i32 row) {
    SoundChannel& ch = channel_of(row);
    if (ch.first_buffer) host_audio_set_position(ch.first_buffer, 0);
    if (sound_stream_table[row].stereo && ch.second_buffer) host_audio_set_position(ch.second_buffer, 0);
}

// Stops the second buffer whatever the row's stereo flag says, unlike set_positions_to_start,
// which leaves it alone on a mono row.
void stop_buffers(i32 row) {
    SoundChannel& ch = channel_of(row);
    if (ch.first_buffer) host_audio_stop(ch.first_buffer);
    if (ch.second_buffer) host_audio_stop(ch.second_buffer);
}

// The pointer is cleared because snd_stream_mask reads it as a sign of activity, and so that a
// second close does nothing.
void close_file_source(SoundStream& s) {
    if (!s.file) return;
    plat_close_data_file(s.file);
    s.file = nullptr;
}

// PCM bytes one ADPCM byte gives on the first side.
u32 pcm_bytes_per_adpcm_byte(const SoundStream& s) { return s.stereo ? 2 : 4; }

// Samples per side start at the half: mono packs two samples a byte, so its
// halves are indexed by samples just as a stereo side is.
void fill_half(i32 row, u32 half_offset) {
    SoundStream& s = sound_stream_table[row];
    // From bytes to 16-bit samples: the second half, at byte 32768, starts at sample 16384.
    const u32 at = half_offset / 2;
    const u32 fill = static_cast<u32>(s.bytes_per_fill);
    // Strictly less: a fill that uses up the data exactly takes the other branch, so that
    // end_position gets set.
    if (s.consumed + fill < s.data_size) {
        s.consumed += snd_decode_stream_block(row, staging[row][0] + at, staging[row][1] + at, fill);
    } else {
        // Silence goes in first because the rest may cover only part of the half, or nothing once
        // the data has run out.
        std::memset(staging[row][0] + at, 0, SND_STREAM_HALF_BYTES);
        std::memset(staging[row][1] + at, 0, SND_STREAM_HALF_BYTES);
        const u32 rest = s.data_size - s.consumed;
        snd_decode_stream_block(row, staging[row][0] + at, staging[row][1] + at, rest);
        // A mono sound of 20000 bytes has 16384 consumed when its last 3616 go into the first
        // half, so the end lies at 3616 x 4 = 14464.
        s.end_position = half_offset + rest * pcm_bytes_per_adpcm_byte(s);
        s.consumed = s.data_size;
    }
    // Writes both halves, though one has changed: the half being played gets the same bytes it
    // already holds.
    write_staging(row);
}

// Reads the header of a file-mode source. A headerless file is mono data
// from its first byte. The header's size is only a claim: the data can't run
// past the file.
bool open_file_source(i32 row, const char* name, u32 file_size) {
    SoundStream& s = sound_stream_table[row];
    s.file = plat_open_data_file(name, "rb");
    if (!s.file) return false;
    // The sound begins wherever the handle stands after opening, so a headerless file is rewound
    // to this position and not to 0.
    const long start = std::ftell(s.file);
    u8 head[VAG_HEADER_SIZE] = {};
    const size_t got = std::fread(head, 1, 4, s.file);
    if (got == 4 && std::memcmp(head, VAG_MAGIC, 4) == 0 && file_size >= VAG_HEADER_SIZE) {
        // A failure leaves the file open; snd_start_stream closes it through
        // snd_close_stream_source. After a full header the handle stands at the first data byte,
        // where decoding goes on.
        if (std::fread(head + 4, 1, VAG_HEADER_SIZE - 4, s.file) != VAG_HEADER_SIZE - 4) return false;
        VagHeader header{};
        snd_decode_vag_header(head, VAG_HEADER_SIZE, &header);
        const u32 present = file_size - VAG_HEADER_SIZE;
        s.data_size = header.data_bytes < present ? header.data_bytes : present;
        s.stereo = header.stereo ? 1 : 0;
        snd_create_stream_buffers(row, header.sample_rate, s.stereo);
        return true;
    }
    if (start < 0 || std::fseek(s.file, start, SEEK_SET) != 0) return false;
    s.stereo = 0;
    // Kept at the channel's rate; the refresh silences what an earlier
    // sound left in the buffers and makes an idle channel playable again.
    snd_create_stream_buffers(row, channel_of(row).sample_rate, 0);
    return true;
}

}  // namespace

i32 snd_create_stream_buffers(i32 row, u32 rate, i32) {
    if (!valid_row(row)) return HOST_AUDIO_ERR_INVALID;
    SoundChannel& ch = channel_of(row);
    if (rate == 0) rate = SND_DEFAULT_STREAM_RATE;
    // With buffers present this is a refresh: they are stopped, set to the new rate and
    // overwritten with silence. The staging areas are cleared too, so this has to come before the
    // first fill is decoded.
    if (ch.first_buffer) {
        stop_if_known(ch.first_buffer);
        host_audio_set_frequency(ch.first_buffer, rate);
        clear_staging(row, 0);
        host_audio_write(ch.first_buffer, 0, staging[row][0], SND_STREAM_BUFFER_BYTES);
        if (ch.second_buffer) {
            stop_if_known(ch.second_buffer);
            host_audio_set_frequency(ch.second_buffer, rate);
            clear_staging(row, 1);
            host_audio_write(ch.second_buffer, 0, staging[row][1], SND_STREAM_BUFFER_BYTES);
        }
        // Set before the volume call, since snd_set_stream_volume ignores an idle channel.
        ch.state = SND_CHANNEL_LOADED;
        ch.sample_rate = rate;
        snd_set_stream_volume(SND_VOLUME_FULL, SND_VOLUME_FULL, row);
        return HOST_AUDIO_OK;
    }
    // Idle until the first buffer exists, so a failure there leaves the channel idle. If only the
    // second one fails, the row stays loaded with one buffer, which is why the second is tested
    // for null elsewhere.
    ch.state = SND_CHANNEL_IDLE;
    i32 err = host_audio_create_buffer(SND_STREAM_BUFFER_BYTES, rate, &ch.first_buffer);
    if (err != HOST_AUDIO_OK) return err;
    ch.state = SND_CHANNEL_LOADED;
    ch.sample_rate = rate;
    return host_audio_create_buffer(SND_STREAM_BUFFER_BYTES, rate, &ch.second_buffer);
}

i32 snd_start_stream(const char* name, i32 preload, i32 row) {
    if (!sound_on || !valid_row(row) || name == nullptr) return 0;
    SoundStream& s = sound_stream_table[row];
    // Has to come before the source fields are overwritten, or the old file or image would be lost
    // while still held.
    snd_close_stream_source(row);
    s.state = SND_STREAM_STOPPED;

    SoundChannel& ch = channel_of(row);
    if (ch.first_buffer) {
        stop_if_known(ch.first_buffer);
        if (ch.second_buffer) host_audio_stop(ch.second_buffer);
    } else {
        snd_create_stream_buffers(row, SND_DEFAULT_STREAM_RATE, 0);
    }

    const u32 file_size = plat_data_file_size(name);
    // Provisional: it stands for a headerless file, while a header or a preloaded image replaces
    // it below.
    s.data_size = file_size;
    if (preload && file_size != 0) {
        s.image = snd_load_sound_image(name);
        s.file = nullptr;
        if (s.image) {
            const VagHeader header = snd_image_header(s.image);
            s.read_position = snd_image_data(s.image);
            s.data_size = header.data_bytes;
            s.stereo = header.stereo ? 1 : 0;
            snd_create_stream_buffers(row, header.sample_rate, s.stereo);
        } else {
            s.data_size = 0;
        }
    }
    // Catches a missing or empty file and a preload that gave no image, before anything is
    // decoded.
    if (s.data_size == 0) {
        snd_close_stream_source(row);
        return 0;
    }
    // One past the last buffer position, so it can't be reached before fill_half sets the real
    // end.
    s.end_position = SND_STREAM_BUFFER_BYTES;
    if (!preload && !open_file_source(row, name, file_size)) {
        snd_close_stream_source(row);
        return 0;
    }

    set_positions_to_start(row);
    // Each sound decodes from a zero step index and predictor; values left by the previous one
    // would distort its start.
    s.first_step_index = s.first_predictor = 0;
    s.second_step_index = s.second_predictor = 0;
    // Either way a fill gives half a buffer per side: 8192 mono bytes make 2 samples each, 16384
    // stereo bytes make 1 sample per side each, so 16384 samples or 32768 bytes.
    s.bytes_per_fill = (s.stereo + 1) * SND_STREAM_FILL_BYTES;

    // A mono sound of 8192 bytes still plays once; one of 8193 loops.
    if (static_cast<u32>(s.bytes_per_fill) < s.data_size) {
        s.consumed = snd_decode_stream_block(row, staging[row][0], staging[row][1], static_cast<u32>(s.bytes_per_fill));
        write_staging(row);
        // Nothing is heard yet: the phase tells the next snd_refill_stream to start the buffers.
        s.state = SND_STREAM_PLAYING;
        s.phase = SND_PHASE_BEGIN_LOOP;
        s.looping = 1;
        return 1;
    }
    // Both sides: a buffer made fresh for this row has never been cleared.
    clear_staging(row, 0);
    clear_staging(row, 1);
    s.consumed = snd_decode_stream_block(row, staging[row][0], staging[row][1], s.data_size);
    write_staging(row);
    s.state = SND_STREAM_PLAYING;
    s.phase = SND_PHASE_BEGIN_ONCE;
    s.looping = 0;
    return 1;
}

i32 snd_restart_stream(const char* name, i32 preload, i32 row) {
    if (!valid_row(row)) return 0;
    // Closes the source even when sound is off, a case in which snd_start_stream returns before it
    // gets that far.
    snd_close_stream_source(row);
    return snd_start_stream(name, preload, row);
}

u32 snd_decode_stream_block(i32 row, i16* first_side, i16* second_side, u32 count) {
    if (!valid_row(row)) return 0;
    SoundStream& s = sound_stream_table[row];
    // The decoder works on shared state, so the row's values are loaded here and stored back after
    // the loop. Without this, two rows playing together would continue from each other's samples.
    snd_decoder_state[0].step_index = static_cast<i8>(s.first_step_index);
    snd_decoder_state[0].predictor = static_cast<i16>(s.first_predictor);
    snd_decoder_state[1].step_index = static_cast<i8>(s.second_step_index);
    snd_decoder_state[1].predictor = static_cast<i16>(s.second_predictor);

    const u32 piece = s.stereo ? STEREO_PIECE : MONO_PIECE;
    const u8* image_end = nullptr;
    // Bounds the reads below: a piece that doesn't fit whole before this end is replaced by
    // silence.
    if (s.image) image_end = snd_image_data(s.image) + snd_image_header(s.image).data_bytes;
    u8 scratch[STEREO_PIECE];
    for (u32 done = 0; done < count;) {
        const u32 n = count - done < piece ? count - done : piece;
        const u8* bytes = scratch;
        if (s.file) {
            // A read that comes up short decodes the zeroed rest.
            std::memset(scratch, 0, sizeof scratch);
            std::fread(scratch, 1, n, s.file);
        } else if (s.read_position && image_end && n <= static_cast<u32>(image_end - s.read_position)) {
            bytes = s.read_position;
            s.read_position += n;
        } else {
            // Past the end of the sound: silence rather than whatever follows.
            std::memset(scratch, 0, sizeof scratch);
        }
        if (s.stereo) {
            snd_adpcm_decode_stereo(bytes, n, first_side + done, second_side + done);
        } else {
            // A mono byte gives two samples, so after 32 bytes the next piece lands at sample 64;
            // a stereo byte gives one per side and uses the byte count as it is.
            snd_adpcm_decode_mono(bytes, n, first_side + 2 * done);
        }
        done += n;
    }

    s.first_step_index = snd_decoder_state[0].step_index;
    s.first_predictor = snd_decoder_state[0].predictor;
    s.second_step_index = snd_decoder_state[1].step_index;
    s.second_predictor = snd_decoder_state[1].predictor;
    // The requested count, even where silence stood in for missing data, so that consumed still
    // moves on and the sound comes to its end.
    return count;
}

void snd_refill_stream(i32 row) {
    if (!sound_on || !valid_row(row)) return;
    SoundStream& s = sound_stream_table[row];
    if (s.state != SND_STREAM_PLAYING) return;
    const i32 channel = SND_STREAM_CHANNEL_FIRST + row;

    if (s.phase == SND_PHASE_BEGIN_LOOP) {
        set_positions_to_start(row);
        snd_play_channel_looping(channel);
        // The first half already holds the opening fill, so the second is next, while the first is
        // playing.
        s.phase = SND_PHASE_FILL_SECOND;
        return;
    }
    if (s.phase == SND_PHASE_BEGIN_ONCE) {
        set_positions_to_start(row);
        s.phase = SND_PHASE_FILL_FIRST;
        // The whole sound is in the buffer, so the row counts as stopped from here on: later
        // refill, pause and stop calls pass it by, and its file can be closed.
        s.state = SND_STREAM_STOPPED;
        snd_play_channel_once(channel);
        close_file_source(s);
        return;
    }

    u32 p = 0;
    // The first buffer's position stands for both sides.
    if (host_audio_get_position(channel_of(row).first_buffer, &p) != HOST_AUDIO_OK) return;
    // The phase names the half filled next, so the end was written into the other one, and the row
    // stops only once playback is inside that half and past the end. If a call finds it there but
    // short of the end, the code below fills the next half with silence and moves end_position to
    // that half's start, so the row stops on entering it.
    if (s.consumed == s.data_size) {
        const bool past_end = p >= s.end_position;
        if ((s.phase == SND_PHASE_FILL_SECOND && past_end && p < SND_STREAM_HALF_BYTES) ||
            (s.phase == SND_PHASE_FILL_FIRST && past_end && p >= SND_STREAM_HALF_BYTES)) {
            s.state = SND_STREAM_STOPPED;
            stop_buffers(row);
            close_file_source(s);
            return;
        }
    }
    // Fills at most one half per call, and only the one not being played. At 22,050 Hz a half
    // lasts 16384 / 22050, about 0.74 seconds; calls further apart than that let old sound be
    // heard again.
    if (p >= SND_STREAM_HALF_BYTES && s.phase == SND_PHASE_FILL_FIRST) {
        fill_half(row, 0);
        s.phase = SND_PHASE_FILL_SECOND;
    } else if (p < SND_STREAM_HALF_BYTES && s.phase == SND_PHASE_FILL_SECOND) {
        fill_half(row, SND_STREAM_HALF_BYTES);
        s.phase = SND_PHASE_FILL_FIRST;
    }
}

void snd_service_stream(i32 row) {
    if (sound_on) snd_refill_stream(row);
}

i32 snd_stream_mask() {
    i32 mask = 0;
    for (i32 row = 0; row < SND_STREAM_ROW_COUNT; ++row) {
        const SoundStream& s = sound_stream_table[row];
        // A paused row counts as active, since its state is not stopped. With only row 1 active
        // the mask is 2.
        if (channel_of(row).first_buffer && (s.state != SND_STREAM_STOPPED || s.file)) mask |= 1 << row;
    }
    return mask;
}

void snd_pause_stream(i32 row) {
    if (!valid_row(row)) return;
    SoundStream& s = sound_stream_table[row];
    SoundChannel& ch = channel_of(row);
    if (s.state == SND_STREAM_PAUSED || !ch.first_buffer) return;
    u32 status = 0;
    if (host_audio_get_status(ch.first_buffer, &status) != HOST_AUDIO_OK) return;
    // A row started but not yet begun by the refill is not playing, so it is left alone. Once
    // paused, refills skip the row, which keeps its phase and consumed count for the resume.
    if (s.state != SND_STREAM_STOPPED && (status & HOST_AUDIO_PLAYING)) {
        s.state = SND_STREAM_PAUSED;
        stop_buffers(row);
    }
}

void snd_pause_all_streams() {
    for (i32 row = 0; row < SND_STREAM_ROW_COUNT; ++row) snd_pause_stream(row);
}

void snd_resume_stream(i32 row) {
    if (!valid_row(row)) return;
    SoundStream& s = sound_stream_table[row];
    SoundChannel& ch = channel_of(row);
    if (s.state != SND_STREAM_PAUSED || !ch.first_buffer) return;
    s.state = s.looping ? SND_STREAM_PLAYING : SND_STREAM_STOPPED;
    // No position or phase is touched, so the refill carries on with the half it was about to
    // fill.
    host_audio_play(ch.first_buffer, s.looping);
    if (ch.second_buffer) host_audio_play(ch.second_buffer, s.looping);
}

void snd_resume_all_streams() {
    for (i32 row = 0; row < SND_STREAM_ROW_COUNT; ++row) snd_resume_stream(row);
}

// Keeps the buffers for the next start but makes the channel idle, so pan and volume calls are
// ignored until snd_create_stream_buffers loads it again.
i32 snd_stop_stream(i32 row) {
    if (!valid_row(row)) return 0;
    SoundStream& s = sound_stream_table[row];
    if (s.state == SND_STREAM_STOPPED) return 0;
    SoundChannel& ch = channel_of(row);
    stop_if_known(ch.first_buffer);
    if (s.stereo) stop_if_known(ch.second_buffer);
    ch.state = SND_CHANNEL_IDLE;
    snd_close_stream_source(row);
    s.state = SND_STREAM_STOPPED;
    return 1;
}

void snd_stop_all_streams() {
    for (i32 row = 0; row < SND_STREAM_ROW_COUNT; ++row) {
        if (sound_stream_table[row].state != SND_STREAM_STOPPED) snd_stop_stream(row);
    }
}

// Runs over every row whatever its state, because a sound playing once is marked stopped while its
// buffer may still be heard. Buffers are stopped before they are released.
void snd_release_streams() {
    for (i32 row = 0; row < SND_STREAM_ROW_COUNT; ++row) {
        SoundChannel& ch = channel_of(row);
        stop_if_known(ch.first_buffer);
        stop_if_known(ch.second_buffer);
        host_audio_release_buffer(&ch.first_buffer);
        host_audio_release_buffer(&ch.second_buffer);
        ch.state = SND_CHANNEL_IDLE;
        snd_close_stream_source(row);
        sound_stream_table[row].state = SND_STREAM_STOPPED;
    }
}

// Leaves the row's state and buffers alone; callers that end a sound set the state themselves.
void snd_close_stream_source(i32 row) {
    if (!valid_row(row)) return;
    SoundStream& s = sound_stream_table[row];
    if (s.file) {
        close_file_source(s);
    } else if (s.image) {
        plat_free_ptr(s.image);
    }
    // It points into the preloaded image, so it must not outlive it.
    s.read_position = nullptr;
}

void snd_set_stream_pan(i32 right, i32 left, i32 row) {
    if (!valid_row(row)) return;
    const i32 channel = SND_STREAM_CHANNEL_FIRST + row;
    if (sound_channel_table[channel].state == SND_CHANNEL_IDLE) return;
    snd_apply_channel_pan(channel, snd_levels_to_pan(right, left), sound_stream_table[row].stereo);
}

void snd_set_stream_volume(i32 right, i32 left, i32 row) {
    if (!valid_row(row)) return;
    const i32 channel = SND_STREAM_CHANNEL_FIRST + row;
    if (sound_channel_table[channel].state == SND_CHANNEL_IDLE) return;
    // In 64 bits: two levels near the top of an i32 must not wrap.
    const i64 mean = (static_cast<i64>(right) + left) / 2;
    // The row gets one volume for both sides: levels of 100 and 50 give 75. Balance is set apart,
    // by snd_set_stream_pan.
    snd_apply_channel_volume(channel, snd_volume_to_attenuation(static_cast<i32>(mean)));
}
