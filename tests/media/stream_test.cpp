// Stream rows over the null device: what comes out of the mixer must be one
// continuous decode of the file, across refills and the buffer's loop point,
// and the row must stop at the end instead of looping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound_fx_support.h"

namespace stream_test_cpp {

using namespace sound_fx_test;

namespace {

// A step is 4096 bytes of 16-bit samples, an eighth of a 32 KiB half, so the service runs several
// times before playback crosses into the other half.
constexpr u32 FRAMES_PER_STEP = 2048;  // well inside one half of a buffer

// What one run of a row produced: the mixed samples in order, and the point in them where the row
// was found stopped.
struct RowRun {
    std::vector<i16> out;
    i32 stopped_after = -1;  // samples mixed when the row was first seen stopped
};

// Drives a row the way the game does and compares the mixer's output with a separate decode of the
// same data.
class Streams : public SoundFolder {
protected:
    // One service and one stretch of mixing per game frame.
    RowRun run(i32 row, i32 steps) {
        RowRun r;
        for (i32 i = 0; i < steps; ++i) {
            // The service comes before the mixing, because it is the call that begins playback of
            // a started row and later refills the half already played.
            snd_service();
            if (r.stopped_after < 0 && sound_stream_table[row].state == SND_STREAM_STOPPED &&
                !(snd_stream_mask() & (1 << row)))
                r.stopped_after = static_cast<i32>(r.out.size());
            // Mixed after the state was read, so stopped_after counts the samples that were out
            // before this step.
            const std::vector<i16> part = mix_left(FRAMES_PER_STEP);
            r.out.insert(r.out.end(), part.begin(), part.end());
        }
        return r;
    }

    // Compares sample by sample, then demands exact zeros to the end. That tail is what reveals a
    // buffer that loops back into old sound. A failed ASSERT leaves this helper but not the test
    // that called it.
    static void expect_sound_then_silence(const std::vector<i16>& out, const std::vector<i16>& expected) {
        ASSERT_GE(out.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(out[i], expected[i]) << "sample " << i;
        for (size_t i = expected.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0) << "sample " << i;
    }

    u32 first_buffer_frequency(i32 row) {
        u32 f = 0;
        EXPECT_EQ(host_audio_get_frequency(sound_channel_table[SND_STREAM_CHANNEL_FIRST + row].first_buffer, &f),
                  HOST_AUDIO_OK);
        return f;
    }

    bool first_buffer_playing(i32 row) {
        // Starts at 0, so a query that fills in nothing reads as not playing.
        u32 status = 0;
        host_audio_get_status(sound_channel_table[SND_STREAM_CHANNEL_FIRST + row].first_buffer, &status);
        return (status & HOST_AUDIO_PLAYING) != 0;
    }
};

// Which side of a stereo sound is kept audible: a nibble of 0 from the start
// keeps that side's decoder at 0 for good, so the mix is the other side alone.
enum class Sides { mono, stereo_first, stereo_second };

std::vector<u8> sound_data(Sides sides, u32 bytes, u32 seed) {
    std::vector<u8> data = adpcm_bytes(bytes, seed);
    // The high nibble belongs to the first side and the low one to the second. Mono data passes
    // unchanged, since both nibbles are samples of the same sound.
    for (u8& b : data) {
        if (sides == Sides::stereo_first) b &= 0xF0;
        if (sides == Sides::stereo_second) b &= 0x0F;
    }
    return data;
}

// Decodes the whole sound in one go, with no refills, to give the reference the streamed output
// must match.
std::vector<i16> expected_output(Sides sides, const std::vector<u8>& data) {
    if (sides == Sides::mono) return decode_mono(data);
    std::vector<i16> first, second;
    decode_stereo(data, &first, &second);
    return sides == Sides::stereo_first ? first : second;
}

}  // namespace

TEST_F(Streams, LongSoundsPlayContinuouslyAcrossRefillsAndStopAtTheirEnd) {
    // A mono fill takes 8192 bytes and a stereo one 16384; either gives 16384 samples a side, one
    // half of the buffer. Fills alternate between the halves, so two end exactly on the second
    // half and three on the first. With 4 x 8192 + 1 bytes, a fifth fill carries a single byte.
    struct Case {
        const char* what;
        Sides sides;
        u32 bytes;
        i32 preload;
        i32 row;
    } cases[] = {
        {"mono, last fill partial", Sides::mono, 3 * 8192 + 1000, 1, 0},
        {"mono, last fill fills the second half", Sides::mono, 2 * 8192, 1, 1},
        {"mono, last fill fills the first half", Sides::mono, 3 * 8192, 0, 0},
        {"mono, one byte past four fills", Sides::mono, 4 * 8192 + 1, 0, 1},
        {"stereo, first side", Sides::stereo_first, 2 * 16384 + 500, 1, 0},
        {"stereo, second side", Sides::stereo_second, 2 * 16384 + 500, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<u8> data = sound_data(c.sides, c.bytes, c.bytes);
        write("data/sounds/long.vag", vag_file(data, 22050, c.sides == Sides::mono ? 0 : 1));
        ASSERT_EQ(snd_start_stream("data\\sounds\\long.vag", c.preload, c.row), 1);
        EXPECT_EQ(sound_stream_table[c.row].looping, 1);
        const std::vector<i16> expected = expected_output(c.sides, data);
        // The 20 extra steps mix 40960 samples, more than the 32768 a whole buffer holds, so a
        // sound that wrongly looped would show up in the tail.
        const i32 steps = static_cast<i32>(expected.size() / FRAMES_PER_STEP) + 20;
        const RowRun r = run(c.row, steps);
        expect_sound_then_silence(r.out, expected);
        // Stopped once the position passed the data or entered the cleared
        // half after it (within a frame), and never looped back.
        const u32 half = SND_STREAM_HALF_BYTES / 2;
        // Rounds the length up to a whole half. For 3 x 8192 + 1000 bytes there are 51152 samples,
        // which gives 4 x 16384 = 65536. A length that already ends on a half stays as it is.
        const u32 next_half = (static_cast<u32>(expected.size()) + half - 1) / half * half;
        // The lower bound guards against cutting off the end of the sound. The upper one allows a
        // single step of delay, as the row is looked at once per step.
        ASSERT_GE(r.stopped_after, static_cast<i32>(expected.size()));
        EXPECT_LE(r.stopped_after, static_cast<i32>(next_half + FRAMES_PER_STEP));
        EXPECT_FALSE(first_buffer_playing(c.row));
        EXPECT_EQ(sound_stream_table[c.row].file, nullptr);
    }
}

TEST_F(Streams, ShortSoundPlaysOnceAndCountsAsStoppedAtOnce) {
    // 5000 bytes decode to 10000 samples, 20000 bytes of sound, so it fits in the buffer and needs
    // no refill.
    const std::vector<u8> data = adpcm_bytes(5000, 7);
    write("data/sounds/short.vag", vag_file(data, 22050, 0));
    for (i32 preload : {1, 0}) {
        SCOPED_TRACE(preload);
        ASSERT_EQ(snd_start_stream("data\\sounds\\short.vag", preload, 0), 1);
        EXPECT_EQ(sound_stream_table[0].looping, 0);
        // Between the start and the first service the row counts as active, although its buffer
        // hasn't begun to play.
        EXPECT_EQ(snd_stream_mask() & 1, 1);
        snd_service();
        // Playback has begun: the row is stopped, the sound goes on.
        EXPECT_EQ(sound_stream_table[0].state, SND_STREAM_STOPPED);
        EXPECT_EQ(snd_stream_mask() & 1, 0);
        EXPECT_TRUE(first_buffer_playing(0));
        // The whole sound is in the buffer by now, so the file has no further use and is closed.
        EXPECT_EQ(sound_stream_table[0].file, nullptr);
        // The whole 64 KiB buffer plays once: the sound, silence, then nothing.
        std::vector<i16> out = mix_left(SND_STREAM_BUFFER_BYTES / 2);
        // 8192 samples beyond the full pass, where a looping buffer would have begun the sound
        // again.
        const std::vector<i16> later = mix_left(8192);
        out.insert(out.end(), later.begin(), later.end());
        expect_sound_then_silence(out, decode_mono(data));
        EXPECT_FALSE(first_buffer_playing(0));
    }
}

// A rate of 0 in the header stands for 22050; other rates are taken as they are. Both the device
// buffer and the channel table must agree on the result.
TEST_F(Streams, BuffersRunAtTheSoundsRate) {
    struct Case {
        u32 header_rate;
        u32 expected;
    } cases[] = {{0, 22050}, {11025, 11025}, {44100, 44100}};
    for (const Case& c : cases) {
        write("data/sounds/rate.vag", vag_file(adpcm_bytes(20000, 3), c.header_rate, 0));
        ASSERT_EQ(snd_start_stream("data\\sounds\\rate.vag", 1, 1), 1);
        EXPECT_EQ(first_buffer_frequency(1), c.expected) << c.header_rate;
        EXPECT_EQ(sound_channel_table[SND_STREAM_CHANNEL_FIRST + 1].sample_rate, c.expected);
    }
}

TEST_F(Streams, HeaderlessFileIsMonoDataFromItsFirstByte) {
    const std::vector<u8> data = adpcm_bytes(9000, 11);
    // Written without vag_file, so no header precedes the data. The size must come out as the full
    // 9000, with none of the first bytes taken for a header.
    write("data/sounds/raw.vag", data);
    for (i32 preload : {1, 0}) {
        SCOPED_TRACE(preload);
        ASSERT_EQ(snd_start_stream("data\\sounds\\raw.vag", preload, 0), 1);
        EXPECT_EQ(sound_stream_table[0].stereo, 0);
        EXPECT_EQ(sound_stream_table[0].data_size, 9000u);
        EXPECT_EQ(first_buffer_frequency(0), 22050u);
        // 16 steps mix 32768 samples, one whole buffer, against the 18000 this sound decodes to.
        const RowRun r = run(0, 16);
        expect_sound_then_silence(r.out, decode_mono(data));
    }
}

TEST_F(Streams, HeaderClaimingMoreThanTheFileHoldsPlaysWhatIsThere) {
    const std::vector<u8> data = adpcm_bytes(20000, 5);
    std::vector<u8> file = vag_file(data, 22050, 0);
    // Replaces the header in place with one that claims 1000000 bytes. The stream has to limit
    // itself to the 20000 behind it, or it would go on waiting for data that never comes.
    VagHeader lie{1000000, 22050, 0};
    snd_encode_vag_header(lie, file.data());
    write("data/sounds/cut.vag", file);
    for (i32 preload : {1, 0}) {
        SCOPED_TRACE(preload);
        ASSERT_EQ(snd_start_stream("data\\sounds\\cut.vag", preload, 0), 1);
        EXPECT_EQ(sound_stream_table[0].data_size, 20000u);
        const RowRun r = run(0, 30);
        expect_sound_then_silence(r.out, decode_mono(data));
        EXPECT_GE(r.stopped_after, 0);
    }
}

TEST_F(Streams, MissingFileLeavesTheRowStopped) {
    // A missing file makes the start return 0 with either preload setting, and the row must not be
    // left looking active.
    for (i32 preload : {1, 0}) {
        EXPECT_EQ(snd_start_stream("data\\sounds\\none.vag", preload, 0), 0);
        EXPECT_EQ(sound_stream_table[0].state, SND_STREAM_STOPPED);
        EXPECT_EQ(snd_stream_mask() & 1, 0);
    }
}

TEST_F(Streams, PauseBeforePlaybackBeginsLeavesTheRowRunning) {
    write("data/sounds/long.vag", vag_file(adpcm_bytes(40000, 9), 22050, 0));
    ASSERT_EQ(snd_start_stream("data\\sounds\\long.vag", 1, 1), 1);
    // Playback begins in the first service, so there is nothing to pause yet. The request is
    // dropped and the sound starts as usual.
    snd_pause_stream(1);
    EXPECT_EQ(sound_stream_table[1].state, SND_STREAM_PLAYING);
    snd_service();
    EXPECT_TRUE(first_buffer_playing(1));
}

TEST_F(Streams, PauseAndResumeContinueWhereTheSoundWas) {
    const std::vector<u8> data = adpcm_bytes(3 * 8192 + 300, 21);
    write("data/sounds/long.vag", vag_file(data, 22050, 0));
    ASSERT_EQ(snd_start_stream("data\\sounds\\long.vag", 1, 0), 1);
    // Five steps are 10240 samples, so the pause falls inside the first half and not on a refill.
    RowRun before = run(0, 5);

    snd_pause_all_streams();
    EXPECT_EQ(sound_stream_table[0].state, SND_STREAM_PAUSED);
    // A paused row still counts as active in the mask, unlike a stopped one.
    EXPECT_EQ(snd_stream_mask() & 1, 1);
    // While paused nothing plays and nothing is refilled.
    const RowRun paused = run(0, 20);
    for (i16 s : paused.out) ASSERT_EQ(s, 0);

    snd_resume_all_streams();
    EXPECT_EQ(sound_stream_table[0].state, SND_STREAM_PLAYING);
    const RowRun after = run(0, 40);
    // The paused stretch is left out, so the two parts must join without a lost or repeated
    // sample.
    before.out.insert(before.out.end(), after.out.begin(), after.out.end());
    expect_sound_then_silence(before.out, decode_mono(data));
}

TEST_F(Streams, StoppedRowStaysSilentUntilStartedAgain) {
    const std::vector<u8> data = adpcm_bytes(30000, 13);
    write("data/sounds/long.vag", vag_file(data, 22050, 0));
    ASSERT_EQ(snd_start_stream("data\\sounds\\long.vag", 0, 0), 1);
    run(0, 3);
    EXPECT_EQ(snd_stop_stream(0), 1);
    // The result tells whether there was something to stop: 1 the first time, 0 for a row already
    // stopped.
    EXPECT_EQ(snd_stop_stream(0), 0);
    EXPECT_EQ(sound_stream_table[0].file, nullptr);
    EXPECT_EQ(snd_stream_mask() & 1, 0);
    EXPECT_EQ(sound_channel_table[SND_STREAM_CHANNEL_FIRST].state, SND_CHANNEL_IDLE);
    // Playing the channel directly must not bring back what the stopped row left in its buffers.
    snd_play_channel_once(SND_STREAM_CHANNEL_FIRST);
    EXPECT_FALSE(first_buffer_playing(0));

    // A new start refreshes the buffers and plays from the top.
    ASSERT_EQ(snd_restart_stream("data\\sounds\\long.vag", 1, 0), 1);
    const RowRun r = run(0, 40);
    expect_sound_then_silence(r.out, decode_mono(data));
}

TEST_F(Streams, StreamVolumeUsesTheMeanAndPanSplitsOnlyStereo) {
    write("data/sounds/mono.vag", vag_file(adpcm_bytes(20000, 1), 22050, 0));
    write("data/sounds/stereo.vag", vag_file(adpcm_bytes(40000, 2), 22050, 1));
    // An idle channel takes nothing.
    snd_set_stream_volume(16384, 0, 0);
    snd_set_stream_pan(16384, 0, 0);
    ASSERT_EQ(snd_start_stream("data\\sounds\\mono.vag", 1, 0), 1);
    ASSERT_EQ(snd_start_stream("data\\sounds\\stereo.vag", 1, 1), 1);
    // For mono the second buffer stays at 0 and the first takes the pan whole. For stereo the 2000
    // becomes 2000 + 1000 and 2000 - 1000.
    struct Expect {
        i32 row;
        i32 first_pan, second_pan;
    } expects[] = {{0, 2000, 0}, {1, 3000, 1000}};
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.row);
        const SoundChannel& ch = sound_channel_table[SND_STREAM_CHANNEL_FIRST + e.row];
        // A start leaves the row at full volume.
        i32 v = 1, p = 1;
        // v starts at 1, so reading 0 proves that the query wrote a value.
        host_audio_get_volume(ch.first_buffer, &v);
        EXPECT_EQ(v, 0);
        // The mean of 16384 and 0 is 8192: -50 dB on both buffers.
        snd_set_stream_volume(16384, 0, e.row);
        host_audio_get_volume(ch.first_buffer, &v);
        EXPECT_EQ(v, -5000);
        host_audio_get_volume(ch.second_buffer, &v);
        EXPECT_EQ(v, -5000);
        // Right 16384, left 8192 pans +2000, split by 1000 each way only for stereo.
        snd_set_stream_pan(16384, 8192, e.row);
        host_audio_get_pan(ch.first_buffer, &p);
        EXPECT_EQ(p, e.first_pan);
        host_audio_get_pan(ch.second_buffer, &p);
        EXPECT_EQ(p, e.second_pan);
    }
}

TEST_F(Streams, ReleaseForgetsTheBuffersAndSources) {
    write("data/sounds/long.vag", vag_file(adpcm_bytes(30000, 4), 22050, 0));
    // Released in mid-play, with a file still to be read, so the release has to close that file as
    // well as drop both buffers.
    ASSERT_EQ(snd_start_stream("data\\sounds\\long.vag", 0, 1), 1);
    snd_release_streams();
    const SoundChannel& ch = sound_channel_table[SND_STREAM_CHANNEL_FIRST + 1];
    EXPECT_EQ(ch.first_buffer, nullptr);
    EXPECT_EQ(ch.second_buffer, nullptr);
    EXPECT_EQ(ch.state, SND_CHANNEL_IDLE);
    EXPECT_EQ(sound_stream_table[1].file, nullptr);
    EXPECT_EQ(snd_stream_mask(), 0);
}

// A new start-up of the sound system begins with both rows cleared: a row
// that last played a stereo sound must not pan the next run's buffers as if
// it still did.
TEST_F(Streams, StartUpClearsTheRowsOfAnEarlierRun) {
    write("data/sounds/stereo.vag", vag_file(adpcm_bytes(40000, 2), 22050, 1));
    ASSERT_EQ(snd_start_stream("data\\sounds\\stereo.vag", 1, 0), 1);
    snd_shutdown();
    snd_init();
    ASSERT_EQ(sound_on, 1);
    const SoundStream& s = sound_stream_table[0];
    EXPECT_EQ(s.state, SND_STREAM_STOPPED);
    EXPECT_EQ(s.stereo, 0);
    EXPECT_EQ(s.looping, 0);
    // Creates the buffers without starting a sound, since a start would set the row's stereo field
    // itself and hide a value left from before.
    ASSERT_EQ(snd_create_stream_buffers(0, 22050, 0), HOST_AUDIO_OK);
    // Equal sides pan to 0. A row that still counted as stereo would put its first buffer at
    // +1000.
    snd_set_stream_pan(16384, 16384, 0);
    i32 p = 1;
    host_audio_get_pan(sound_channel_table[SND_STREAM_CHANNEL_FIRST].first_buffer, &p);
    EXPECT_EQ(p, 0);
}

// A plain TEST without the Streams fixture, as it selects its own device before the start-up.
TEST(StreamsOff, NothingStartsWithoutSound) {
    host_audio_select_device(HOST_AUDIO_DEVICE_NONE);
    snd_init();
    EXPECT_EQ(sound_on, 0);
    EXPECT_EQ(snd_start_stream("data\\sounds\\mull1.vag", 1, 0), 0);
    snd_service();
    EXPECT_EQ(snd_stream_mask(), 0);
    // Selects a device again, so that the choice of none doesn't carry over to tests run after
    // this one.
    host_audio_select_device(HOST_AUDIO_DEVICE_SDL);
}

}  // namespace stream_test_cpp
