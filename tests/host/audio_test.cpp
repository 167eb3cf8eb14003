// The mixer on the null device: the test moves time by mixing frames.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/audio.h"

namespace audio_test_cpp {

namespace {

// Checks the software mixer's sample arithmetic, buffer bookkeeping and device handling with exact
// expected values. Fixture tests open a null output at a fixed rate, fill mono 16-bit buffers,
// start them, and then pull interleaved stereo frames, so play positions move only by the number
// of frames asked for. Positions and sizes are in bytes, two per sample, while mixed output is
// indexed by frame, with the left channel at 2 * i. The device must be selected before the mixer
// is opened, and buffers the tests leave behind go when it is closed. The last two tests choose
// their own device and so do without the fixture.
constexpr u32 RATE = 22050;

class Mixer : public ::testing::Test {
protected:
    void SetUp() override {
        host_audio_select_device(HOST_AUDIO_DEVICE_NULL, RATE);
        ASSERT_EQ(host_audio_open(), 1);
    }
    void TearDown() override {
        // Also runs after a test that has already closed the mixer, so a second close has to be
        // harmless. The SDL device is selected again because the choice outlives the fixture.
        host_audio_close();
        host_audio_select_device(HOST_AUDIO_DEVICE_SDL);
    }

    // A buffer at the output rate holding the given samples.
    HostAudioBuffer* make(const std::vector<i16>& pcm, u32 frequency = RATE) {
        HostAudioBuffer* b = nullptr;
        // Two bytes per sample: ten samples make a 20-byte buffer.
        EXPECT_EQ(host_audio_create_buffer(static_cast<u32>(pcm.size() * 2), frequency, &b), HOST_AUDIO_OK);
        EXPECT_EQ(host_audio_write(b, 0, pcm.data(), static_cast<u32>(pcm.size() * 2)), HOST_AUDIO_OK);
        return b;
    }
    std::vector<i16> mix(u32 frames) {
        // The non-zero fill makes silence provable: a zero in the result was written by the mixer,
        // not left over from the vector.
        std::vector<i16> out(2 * frames, 0x5555);
        host_audio_mix(out.data(), frames);
        return out;
    }
    u32 position(HostAudioBuffer* b) {
        // Starts from a value no small test buffer can report, so a call that leaves it unset
        // shows up in the comparison.
        u32 p = 0xFFFFFFFF;
        EXPECT_EQ(host_audio_get_position(b, &p), HOST_AUDIO_OK);
        return p;
    }
    u32 status(HostAudioBuffer* b) {
        u32 s = 0xFFFFFFFF;
        EXPECT_EQ(host_audio_get_status(b, &s), HOST_AUDIO_OK);
        return s;
    }
};

std::vector<i16> ramp(u32 n, i16 start = 100, i16 step = 100) {
    std::vector<i16> v(n);
    // The sum is done in 32 bits and then narrowed, so callers keep start + step * (n - 1) within
    // 16 bits; the largest ramp here, 1000 samples by 100, passes 32767 and wraps from sample 328
    // on.
    for (u32 i = 0; i < n; ++i) v[i] = static_cast<i16>(start + step * static_cast<i32>(i));
    return v;
}

}  // namespace

TEST_F(Mixer, PlaysSamplesUnchangedAtFullVolumeCentred) {
    // Runs from -400 to 300, so negative, zero and positive samples are covered. Volume and pan
    // are left as a new buffer has them.
    const std::vector<i16> pcm = ramp(8, -400);
    HostAudioBuffer* b = make(pcm);
    ASSERT_EQ(host_audio_play(b, 0), HOST_AUDIO_OK);
    const std::vector<i16> out = mix(8);
    for (u32 i = 0; i < 8; ++i) {
        EXPECT_EQ(out[2 * i], pcm[i]);
        EXPECT_EQ(out[2 * i + 1], pcm[i]);
    }
}

TEST_F(Mixer, AttenuationAndPan) {
    struct Case {
        i32 volume, pan;
        f64 left, right;  // expected gains
    } cases[] = {
        {0, 0, 1, 1},
        {-2000, 0, 0.1, 0.1},
        {-600, 0, 0.501, 0.501},
        {-10000, 0, 0, 0},
        {-20000, 0, 0, 0},       // limited to silence
        {500, 0, 1, 1},          // limited to full
        {0, 10000, 0, 1},        // positive pan silences the left
        {0, -10000, 1, 0},
        {0, 2000, 0.1, 1},
        {0, -2000, 1, 0.1},
        {0, 30000, 0, 1},
        {-2000, 2000, 0.01, 0.1},
        {-9000, -2000, 0.0000316, 0},
    };
    // A constant signal lets one mixed frame show the gain directly.
    HostAudioBuffer* b = make(std::vector<i16>(4, 20000));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.volume << " " << c.pan);
        ASSERT_EQ(host_audio_set_volume(b, c.volume), HOST_AUDIO_OK);
        ASSERT_EQ(host_audio_set_pan(b, c.pan), HOST_AUDIO_OK);
        host_audio_set_position(b, 0);
        host_audio_play(b, 1);
        const std::vector<i16> out = mix(1);
        // The tolerance is 41 steps at this amplitude, which leaves room for rounding in the gain.
        EXPECT_NEAR(out[0], 20000 * c.left, 20000 * 0.002 + 1);
        EXPECT_NEAR(out[1], 20000 * c.right, 20000 * 0.002 + 1);
        // Out-of-range requests succeed, but the values read back must lie within the limits.
        i32 v = 1, p = 1;
        host_audio_get_volume(b, &v);
        host_audio_get_pan(b, &p);
        EXPECT_GE(v, HOST_AUDIO_VOLUME_MIN);
        EXPECT_LE(v, HOST_AUDIO_VOLUME_MAX);
        EXPECT_GE(p, HOST_AUDIO_PAN_LEFT);
        EXPECT_LE(p, HOST_AUDIO_PAN_RIGHT);
    }
}

TEST_F(Mixer, FrequencyMovesThePositionAndInterpolates) {
    // At half the output rate each frame advances half a sample, so every second output value is
    // the midpoint of two neighbours, such as 50 between 0 and 100.
    HostAudioBuffer* b = make(ramp(1000, 0, 100), RATE / 2);
    host_audio_play(b, 0);
    const std::vector<i16> out = mix(6);
    const i16 expected[] = {0, 50, 100, 150, 200, 250};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[2 * i], expected[i]);
    EXPECT_EQ(position(b), 6u);  // three samples in

    // Expected bytes are 100 frames * rate / RATE * 2, counted in whole samples. Double rate
    // passes 200 samples, or 400 bytes; the minimum rate does not complete even one. The maximum
    // passes 907 samples, still inside the 1000-sample buffer, so the one-shot does not end and
    // rewind.
    struct Case {
        u32 set, got;
        u32 bytes_after_100_frames;
    } cases[] = {
        {RATE * 2, RATE * 2, 400},
        {RATE, RATE, 200},
        {0, RATE / 2, 100},  // 0 asks for the rate the buffer was made with
        {1, HOST_AUDIO_FREQUENCY_MIN, 0},
        {10000000, HOST_AUDIO_FREQUENCY_MAX, 1814},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        host_audio_set_position(b, 0);
        host_audio_play(b, 0);
        // Set after play, so the new rate has to apply to a buffer that is already running.
        ASSERT_EQ(host_audio_set_frequency(b, c.set), HOST_AUDIO_OK);
        u32 f = 0;
        host_audio_get_frequency(b, &f);
        EXPECT_EQ(f, c.got);
        mix(100);
        EXPECT_EQ(position(b), c.bytes_after_100_frames);
    }
}

TEST_F(Mixer, OneShotStopsAtItsEndAndRewinds) {
    const std::vector<i16> pcm = ramp(10);
    HostAudioBuffer* b = make(pcm);
    host_audio_play(b, 0);
    EXPECT_EQ(status(b), HOST_AUDIO_PLAYING);
    const std::vector<i16> out = mix(25);
    EXPECT_EQ(out[2 * 9], pcm[9]);
    for (u32 i = 10; i < 25; ++i) EXPECT_EQ(out[2 * i], 0) << i;
    EXPECT_EQ(status(b), 0u);
    EXPECT_EQ(position(b), 0u);
}

TEST_F(Mixer, LoopWrapsAndKeepsPlaying) {
    const std::vector<i16> pcm = ramp(10);
    HostAudioBuffer* b = make(pcm);
    host_audio_play(b, 1);
    const std::vector<i16> out = mix(25);
    for (u32 i = 0; i < 25; ++i) EXPECT_EQ(out[2 * i], pcm[i % 10]) << i;
    EXPECT_EQ(status(b), HOST_AUDIO_PLAYING | HOST_AUDIO_LOOPING);
    // 25 frames over 10 samples are two full rounds and 5 samples more, hence byte 10.
    EXPECT_EQ(position(b), 10u);
}

TEST_F(Mixer, StopKeepsThePositionAndPlayResumesThere) {
    const std::vector<i16> pcm = ramp(10);
    HostAudioBuffer* b = make(pcm);
    host_audio_play(b, 0);
    mix(4);
    ASSERT_EQ(host_audio_stop(b), HOST_AUDIO_OK);
    // Four samples of two bytes; the silent mix below must not move this.
    EXPECT_EQ(position(b), 8u);
    const std::vector<i16> silent = mix(5);
    EXPECT_EQ(silent[0], 0);
    EXPECT_EQ(position(b), 8u);
    host_audio_play(b, 0);
    EXPECT_EQ(mix(1)[0], pcm[4]);
}

TEST_F(Mixer, PositionAndWritesWrap) {
    HostAudioBuffer* b = make(std::vector<i16>(10, 0));
    struct Case {
        u32 set, got;
    } cases[] = {{0, 0}, {7, 6}, {18, 18}, {20, 0}, {26, 6}, {0xFFFFFFFF, 14}};
    for (const Case& c : cases) {
        ASSERT_EQ(host_audio_set_position(b, c.set), HOST_AUDIO_OK);
        EXPECT_EQ(position(b), c.got) << c.set;
    }
    const i16 data[4] = {1, 2, 3, 4};
    ASSERT_EQ(host_audio_write(b, 16, data, 8), HOST_AUDIO_OK);  // samples 8, 9, 0, 1
    host_audio_set_position(b, 0);
    host_audio_play(b, 1);
    const std::vector<i16> out = mix(10);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[2], 4);
    EXPECT_EQ(out[16], 1);
    EXPECT_EQ(out[18], 2);
    // The size must be refused before any copying, as data holds only 8 bytes.
    EXPECT_EQ(host_audio_write(b, 0, data, 22), HOST_AUDIO_ERR_INVALID);  // more than the buffer
}

TEST_F(Mixer, VoicesAddAndClip) {
    HostAudioBuffer* a = make(std::vector<i16>(4, 30000));
    HostAudioBuffer* b = make(std::vector<i16>(4, 30000));
    HostAudioBuffer* c = make(std::vector<i16>(4, -30000));
    host_audio_play(a, 1);
    host_audio_play(b, 1);
    EXPECT_EQ(mix(1)[0], 32767);
    host_audio_play(c, 1);
    host_audio_set_pan(b, HOST_AUDIO_PAN_RIGHT);
    const std::vector<i16> out = mix(1);
    // Left is 30000 - 30000, with b panned away. Right is 30000 + 30000 - 30000, which comes out
    // as 30000 only if clipping waits for the full sum; clipping after two voices would give 2767.
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 30000);
    host_audio_stop(a);
    host_audio_stop(b);
    EXPECT_EQ(mix(1)[0], -30000);
    c = nullptr;
    EXPECT_EQ(host_audio_play(c, 0), HOST_AUDIO_ERR_INVALID);
}

TEST_F(Mixer, BufferSlotsRunOutAndComeBack) {
    std::vector<HostAudioBuffer*> all;
    for (i32 i = 0; i < HOST_AUDIO_MAX_BUFFERS; ++i) {
        HostAudioBuffer* b = nullptr;
        ASSERT_EQ(host_audio_create_buffer(64, RATE, &b), HOST_AUDIO_OK);
        all.push_back(b);
    }
    // A non-null start value proves that the failed create clears the pointer.
    HostAudioBuffer* extra = reinterpret_cast<HostAudioBuffer*>(1);
    EXPECT_EQ(host_audio_create_buffer(64, RATE, &extra), HOST_AUDIO_ERR_OUT_OF_BUFFERS);
    EXPECT_EQ(extra, nullptr);
    host_audio_release_buffer(&all[5]);
    EXPECT_EQ(all[5], nullptr);
    EXPECT_EQ(host_audio_create_buffer(64, RATE, &extra), HOST_AUDIO_OK);
    EXPECT_EQ(host_audio_buffer_bytes(extra), 64u);
}

// A buffer needs at least one whole 16-bit sample, so 1 byte is refused while an odd 3 is
// accepted.
TEST_F(Mixer, RefusesSizesItCannotHold) {
    struct Case {
        u32 bytes;
        i32 result;
    } cases[] = {{0, HOST_AUDIO_ERR_INVALID}, {1, HOST_AUDIO_ERR_INVALID}, {2, HOST_AUDIO_OK},
                 {3, HOST_AUDIO_OK}, {HOST_AUDIO_MAX_BUFFER_BYTES + 2, HOST_AUDIO_ERR_INVALID},
                 {0xFFFFFFFF, HOST_AUDIO_ERR_INVALID}};
    for (const Case& c : cases) {
        HostAudioBuffer* b = nullptr;
        EXPECT_EQ(host_audio_create_buffer(c.bytes, RATE, &b), c.result) << c.bytes;
        EXPECT_EQ(b != nullptr, c.result == HOST_AUDIO_OK);
        // Also reached with a null b after a refused size, which release has to accept.
        host_audio_release_buffer(&b);
    }
}

TEST_F(Mixer, ClosingDropsEveryBuffer) {
    HostAudioBuffer* b = make(ramp(4));
    host_audio_play(b, 1);
    host_audio_close();
    EXPECT_EQ(host_audio_is_open(), 0);
    u32 s = 0;
    // The old handle must be recognised as dead, and mixing on a closed mixer must still write
    // silence.
    EXPECT_EQ(host_audio_get_status(b, &s), HOST_AUDIO_ERR_INVALID);
    EXPECT_EQ(mix(2)[0], 0);
    HostAudioBuffer* c = nullptr;
    EXPECT_EQ(host_audio_create_buffer(64, RATE, &c), HOST_AUDIO_ERR_NO_DEVICE);
}

TEST(MixerDevice, NoDeviceMeansNoOutput) {
    host_audio_select_device(HOST_AUDIO_DEVICE_NONE);
    EXPECT_EQ(host_audio_open(), 0);
    EXPECT_EQ(host_audio_is_open(), 0);
    host_audio_select_device(HOST_AUDIO_DEVICE_SDL);
}

// Under the test environment SDL's dummy driver stands in for a sound card.
TEST(MixerDevice, OpensAndClosesTheSdlOutput) {
    host_audio_select_device(HOST_AUDIO_DEVICE_SDL);
    ASSERT_EQ(host_audio_open(), 1);
    EXPECT_GT(host_audio_output_rate(), 0u);
    HostAudioBuffer* b = nullptr;
    ASSERT_EQ(host_audio_create_buffer(4096, 11025, &b), HOST_AUDIO_OK);
    EXPECT_EQ(host_audio_play(b, 1), HOST_AUDIO_OK);
    // Closes while the looping buffer is still playing, without stopping or releasing it first.
    host_audio_close();
    EXPECT_EQ(host_audio_is_open(), 0);
}

}  // namespace audio_test_cpp
