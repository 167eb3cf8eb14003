// The sound system's channels and effects over the null output device.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/audio.h"
#include "media/sound.h"
#include "media/vag_encode.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "support/harness.h"
#include "sound_fixtures.h"

namespace sound_test_cpp {

namespace {

// Runs the sound system against the null output device so that tests can pull mixed samples
// themselves and compare them exactly. SetUp needs an active window before it starts sound at
// 11025 Hz, because effects are refused without focus. Tests build images through image or
// fixture, start them on numbered channels, then check sound_channel_table, the mixer's buffer
// settings or the output of mix. Images go into images_, which TearDown frees. The channel table
// is shared by the whole process, so each test has to end with snd_shutdown.
class SoundSystem : public ::testing::Test {
protected:
    // Effects play only while the game's window has the focus.
    FakeClock clock_;
    ExitGuard exits_;
    MainWindow window_;

    // The device and its rate must be chosen before snd_init, which opens the output. A test that
    // needs another rate calls snd_shutdown first and then start again. ASSERT_EQ only compiles in
    // a function returning void, and a failure here leaves start, not its caller.
    void start(u32 output_rate) {
        host_audio_select_device(HOST_AUDIO_DEVICE_NULL, output_rate);
        snd_init();
        ASSERT_EQ(sound_on, 1);
    }
    void SetUp() override {
        ASSERT_TRUE(window_.ok());
        ASSERT_EQ(plat_is_window_active(), 1);
        start(11025);
    }
    void TearDown() override {
        // Images can be freed while channels still hold buffers, since those buffers contain
        // decoded 16-bit samples and not the image's ADPCM data.
        for (SoundImage*& image : images_) plat_free_ptr(image);
        snd_shutdown();
        // The device choice outlives the fixture, so it is put back for whichever test runs next
        // in the process.
        host_audio_select_device(HOST_AUDIO_DEVICE_SDL);
    }
    // The returned pointer belongs to images_: tests must not free it, and it stays valid until
    // TearDown.
    SoundImage* image(const std::vector<u8>& file) {
        images_.push_back(snd_make_sound_image(file.data(), static_cast<u32>(file.size())));
        return images_.back();
    }
    SoundImage* fixture(const char* name) { return image(read_fixture(name)); }
    // Returns interleaved 16-bit stereo: frame i has its left sample at 2 * i and its right at 2 *
    // i + 1. Playback moves forward by exactly the frames asked for, which lets tests place a
    // channel just at, before or past its end.
    std::vector<i16> mix(u32 frames) {
        std::vector<i16> out(2 * frames);
        host_audio_mix(out.data(), frames);
        return out;
    }
    i32 pan_of(HostAudioBuffer* b) {
        // The starting value lies outside the pan range of -10000 to 10000, so a getter that
        // succeeds without storing anything can't pass for a real setting.
        i32 p = 12345;
        EXPECT_EQ(host_audio_get_pan(b, &p), HOST_AUDIO_OK);
        return p;
    }
    i32 volume_of(HostAudioBuffer* b) {
        i32 v = 12345;
        EXPECT_EQ(host_audio_get_volume(b, &v), HOST_AUDIO_OK);
        return v;
    }
    u32 frequency_of(HostAudioBuffer* b) {
        u32 f = 0;
        EXPECT_EQ(host_audio_get_frequency(b, &f), HOST_AUDIO_OK);
        return f;
    }

    std::vector<SoundImage*> images_;
};

}  // namespace

// The table fits a straight line from 16384 at 0 downwards, cut toward zero: 8192 is half, so
// -5000, and 16383 gives -0.6, so 0. Levels of zero or less don't follow the line but give a fixed
// -9998, which is one step louder than the -9999 of level 1.
TEST(SoundLevels, VolumeToAttenuation) {
    struct Case {
        i32 level, attenuation;
    } cases[] = {{16384, 0}, {8192, -5000}, {4096, -7500}, {1, -9999}, {0, -9998}, {-100000, -9998}, {16383, 0}};
    for (const Case& c : cases) EXPECT_EQ(snd_volume_to_attenuation(c.level), c.attenuation) << c.level;
}

// Equal levels, even both zero, are centred. Otherwise the values fit 100000 divided by the
// quieter level as a whole percentage of the louder, capped at 10000 and negative when the left is
// louder. 100 and 50 give 50 percent, so 2000; 16384 and 16383 cut down to 99 percent, so 1010;
// 100 and 5 would give 20000 and are capped; 16384 and 1 come to 0 percent and go straight to the
// limit.
TEST(SoundLevels, LevelsToPan) {
    struct Case {
        i32 right, left, pan;
    } cases[] = {
        {100, 100, 0},   {0, 0, 0},         {100, 0, 10000}, {0, 100, -10000}, {100, 50, 2000},
        {50, 100, -2000}, {100, 99, 1010},  {99, 100, -1010}, {100, 5, 10000},  {5, 100, -10000},
        {16384, 1, 10000}, {16384, 16383, 1010}, {100, 11, 9090}, {100, 10, 10000},
    };
    for (const Case& c : cases) EXPECT_EQ(snd_levels_to_pan(c.right, c.left), c.pan) << c.right << " " << c.left;
}

TEST_F(SoundSystem, MonoEffectPlaysTheDecodedSoundAtItsRate) {
    // The fixture is at 11,025 Hz, the output rate here: samples pass unchanged.
    SoundImage* s = fixture("mono_chirp.vag");
    ASSERT_EQ(snd_play_image(s, 3, SND_VOLUME_FULL, SND_VOLUME_FULL, SND_PITCH_NORMAL, 0), 0);
    const SoundChannel& ch = sound_channel_table[3];
    EXPECT_EQ(ch.state, SND_CHANNEL_PLAYING);
    EXPECT_EQ(ch.sample_rate, 11025u);
    EXPECT_EQ(ch.second_buffer, nullptr);
    EXPECT_EQ(snd_is_channel_playing(3), 1);
    const std::vector<i16> expected = as_samples(read_fixture("mono_chirp.pcm"));
    // Mixes exactly as many frames as the sound has samples, so the one-shot effect has just run
    // out when the loop below is done. Centred pan and full volume leave both output sides equal
    // to the decoded samples.
    const std::vector<i16> out = mix(static_cast<u32>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(out[2 * i], expected[i]) << i;
        ASSERT_EQ(out[2 * i + 1], expected[i]) << i;
    }
    // The end of the sound alone makes the channel read as not playing. Its buffer and its state
    // are given up only by snd_reclaim_channels.
    EXPECT_EQ(snd_is_channel_playing(3), 0);
    snd_reclaim_channels();
    EXPECT_EQ(ch.state, SND_CHANNEL_IDLE);
    EXPECT_EQ(ch.first_buffer, nullptr);
}

// Without the magic the whole file is sound: here the stereo fixture's
// header bytes and data both play as mono ADPCM at the default rate.
TEST_F(SoundSystem, HeaderlessFilePlaysWholeAsMono) {
    std::vector<u8> file = read_fixture("stereo_odd.vag");
    std::memcpy(file.data(), "KVAG", 4);
    ASSERT_EQ(snd_play_image(image(file), 6, SND_VOLUME_FULL, SND_VOLUME_FULL, SND_PITCH_NORMAL, 0), 0);
    EXPECT_EQ(sound_channel_table[6].second_buffer, nullptr);
    // Each file byte holds two 4-bit codes, and each code decodes to a 16-bit sample, so one byte
    // becomes four.
    EXPECT_EQ(host_audio_buffer_bytes(sound_channel_table[6].first_buffer), file.size() * 4);
    AdpcmState state{};
    const std::vector<i16> out = mix(static_cast<u32>(file.size() * 2));
    for (size_t i = 0; i < file.size() * 2; ++i) {
        // The high half of a byte comes first: samples 0 and 1 are the upper and lower nibble of
        // byte 0. One decoder state runs through the whole file, so a single wrong nibble would
        // spoil what follows it.
        const u32 nibble = i & 1 ? file[i / 2] & 15 : file[i / 2] >> 4;
        ASSERT_EQ(out[2 * i], snd_adpcm_decode_nibble(&state, nibble)) << i;
    }
}

TEST_F(SoundSystem, StereoEffectSpreadsItsSidesAndDecodesEachExactly) {
    snd_shutdown();
    // The stereo fixture is at 22050 Hz. Matching the output to it avoids resampling, which the
    // exact comparison below couldn't survive.
    start(22050);
    SoundImage* s = fixture("stereo_odd.vag");
    ASSERT_EQ(snd_play_image(s, 0, SND_VOLUME_FULL, SND_VOLUME_FULL, SND_PITCH_NORMAL, 0), 0);
    SoundChannel& ch = sound_channel_table[0];
    ASSERT_NE(ch.second_buffer, nullptr);
    // With equal levels the two sides sit 1000 either way from the centre.
    EXPECT_EQ(pan_of(ch.first_buffer), 1000);
    EXPECT_EQ(pan_of(ch.second_buffer), -1000);
    EXPECT_EQ(host_audio_buffer_bytes(ch.first_buffer), 3001u * 2);

    // Hear one side at a time: the right side's buffer is the first.
    const std::vector<i16> expected = as_samples(read_fixture("stereo_odd.pcm"));
    for (int side = 0; side < 2; ++side) {
        HostAudioBuffer* heard = side == 0 ? ch.first_buffer : ch.second_buffer;
        HostAudioBuffer* muted = side == 0 ? ch.second_buffer : ch.first_buffer;
        // Panned hard left, the heard side arrives at full strength in the even output samples,
        // the only ones compared.
        host_audio_set_pan(heard, HOST_AUDIO_PAN_LEFT);
        host_audio_set_volume(muted, HOST_AUDIO_VOLUME_MIN);
        // The volume has to be set back to 0, meaning no attenuation, because the second pass
        // listens to the buffer that the first pass muted.
        host_audio_set_volume(heard, 0);
        // Both buffers are rewound, as the first pass plays them to their end; then
        // snd_play_channel_once starts the pair again.
        host_audio_set_position(heard, 0);
        host_audio_set_position(muted, 0);
        snd_play_channel_once(0);
        const std::vector<i16> out = mix(3001);
        for (u32 i = 0; i < 3001; ++i) ASSERT_EQ(out[2 * i], expected[2 * i + side]) << side << " " << i;
    }
}

TEST_F(SoundSystem, LevelsPanAndPitchReachTheBuffers) {
    SoundImage* s = fixture("stereo_odd.vag");
    // The right level comes before the left. 8192 is 50 percent of 16384, so the pan is -2000
    // toward the left, and each side adds its own 1000. Pitch 1024 is normal speed: 22050 * 984 /
    // 1024 = 21188.67, cut to 21188. The last argument asks for looping.
    ASSERT_EQ(snd_play_image(s, 5, 8192, 16384, 984, 1), 0);
    SoundChannel& ch = sound_channel_table[5];
    EXPECT_EQ(pan_of(ch.first_buffer), -2000 + 1000);
    EXPECT_EQ(pan_of(ch.second_buffer), -2000 - 1000);
    EXPECT_EQ(volume_of(ch.first_buffer), 0);  // the louder of the two levels
    EXPECT_EQ(frequency_of(ch.first_buffer), 21188u);
    u32 status = 0;
    host_audio_get_status(ch.second_buffer, &status);
    EXPECT_EQ(status, HOST_AUDIO_PLAYING | HOST_AUDIO_LOOPING);

    // 100 against 5 already reaches the limit of 10000. The first buffer would go to 11000 and is
    // held at 10000, while the second still moves down to 9000.
    snd_set_channel_pan(100, 5, 5);
    EXPECT_EQ(pan_of(ch.first_buffer), 10000);
    EXPECT_EQ(pan_of(ch.second_buffer), 9000);
    snd_set_channel_volume(4096, 0, 5);
    EXPECT_EQ(volume_of(ch.second_buffer), -7500);

    struct Pitch {
        i32 pitch;
        u32 frequency;
    } pitches[] = {{1024, 22050}, {2048, 44100}, {512, 11025}, {1, 100}, {0, 22050}, {-50, 22050}};
    for (const Pitch& p : pitches) {
        snd_set_channel_pitch(p.pitch, 5);
        EXPECT_EQ(frequency_of(ch.first_buffer), p.frequency) << p.pitch;
        EXPECT_EQ(frequency_of(ch.second_buffer), p.frequency) << p.pitch;
    }
}

TEST_F(SoundSystem, RateZeroPlaysAtTheEffectDefault) {
    std::vector<u8> file = read_fixture("mono_square.vag");
    // Bytes 8 to 11 of the header hold the sample rate. A rate of zero is replaced when the sound
    // is played, so the channel records 11025, and pitch 984 then gives 11025 * 984 / 1024 =
    // 10594.3, cut to 10594.
    std::memset(file.data() + 8, 0, 4);
    ASSERT_EQ(snd_play_image(image(file), 1, SND_VOLUME_FULL, SND_VOLUME_FULL, 984, 0), 0);
    EXPECT_EQ(sound_channel_table[1].sample_rate, 11025u);
    EXPECT_EQ(frequency_of(sound_channel_table[1].first_buffer), 10594u);
}

TEST_F(SoundSystem, ImagesOfEveryKind) {
    const std::vector<u8> vag = read_fixture("mono_square.vag");
    SoundImage* same = image(vag);
    EXPECT_EQ(std::memcmp(same->header, vag.data(), vag.size()), 0);

    std::vector<u8> lying = vag;
    const u32 claim = 0x40000001;  // x4 would wrap a u32
    std::memcpy(lying.data() + 4, &claim, 4);
    // The claimed size is cut down to the bytes that really follow the header, so later size sums
    // work from a number the file can back.
    EXPECT_EQ(snd_image_header(image(lying)).data_bytes, vag.size() - VAG_HEADER_SIZE);

    // No magic: the first four bytes, the size, six zeros, then the whole file.
    const std::vector<u8> raw(vag.begin() + VAG_HEADER_SIZE, vag.end());
    SoundImage* made = image(raw);
    const VagHeader h = snd_image_header(made);
    EXPECT_EQ(std::memcmp(made->header, raw.data(), 4), 0);
    EXPECT_EQ(h.data_bytes, raw.size());
    EXPECT_EQ(h.sample_rate, 0u);
    EXPECT_EQ(h.stereo, 0);
    // The first four bytes appear twice in such an image, once in the magic's place and once as
    // sound data, so no sound is lost.
    EXPECT_EQ(std::memcmp(snd_image_data(made), raw.data(), raw.size()), 0);

    const u8 tiny[2] = {7, 9};
    SoundImage* small = image(std::vector<u8>(tiny, tiny + 2));
    EXPECT_EQ(small->header[0], 7);
    // A file shorter than the magic has the missing bytes filled with zero.
    EXPECT_EQ(small->header[2], 0);
    EXPECT_EQ(snd_image_header(small).data_bytes, 2u);

    EXPECT_EQ(snd_make_sound_image(nullptr, 0), nullptr);
}

TEST_F(SoundSystem, ImageTooLargeForABufferIsRefused) {
    // Made by hand: a loaded image can't claim more than its file holds.
    std::vector<u8> block(VAG_HEADER_SIZE + SND_IMAGE_SLACK, 0);
    // Decoded, 0x20000001 bytes need 0x80000004, which fits a u32 but is more than a signed 32-bit
    // size can hold. The block has no such data behind it, so the refusal must come before any
    // decoding.
    snd_encode_vag_header(VagHeader{0x20000001, 0, 1}, block.data());
    const SoundImage* s = reinterpret_cast<const SoundImage*>(block.data());
    EXPECT_EQ(snd_play_image(s, 2, SND_VOLUME_FULL, SND_VOLUME_FULL, SND_PITCH_NORMAL, 0), HOST_AUDIO_ERR_INVALID);
    EXPECT_EQ(sound_channel_table[2].state, SND_CHANNEL_IDLE);
    EXPECT_EQ(sound_channel_table[2].first_buffer, nullptr);
}

TEST_F(SoundSystem, EmptySoundReportsTheBufferError) {
    // The magic is present and the remaining header bytes are zero, so the size is 0. No buffer
    // can be made for that, and the mixer's error comes back with the channel left idle.
    const u8 file[VAG_HEADER_SIZE] = {'Q', 'V', 'A', 'G'};
    SoundImage* s = image(std::vector<u8>(file, file + VAG_HEADER_SIZE));
    EXPECT_EQ(snd_play_image(s, 2, SND_VOLUME_FULL, SND_VOLUME_FULL, SND_PITCH_NORMAL, 0), HOST_AUDIO_ERR_INVALID);
    EXPECT_EQ(sound_channel_table[2].state, SND_CHANNEL_IDLE);
}

TEST_F(SoundSystem, BusyChannelIsNotRestarted) {
    SoundImage* s = fixture("mono_chirp.vag");
    ASSERT_EQ(snd_play_image(s, 7, SND_VOLUME_FULL, SND_VOLUME_FULL, SND_PITCH_NORMAL, 1), 0);
    mix(100);
    HostAudioBuffer* before = sound_channel_table[7].first_buffer;
    // A result of 1 means the channel was busy and nothing changed. The old buffer and its
    // position prove it.
    EXPECT_EQ(snd_play_image(s, 7, 0, 0, SND_PITCH_NORMAL, 0), 1);
    EXPECT_EQ(sound_channel_table[7].first_buffer, before);
    u32 pos = 0;
    host_audio_get_position(before, &pos);
    // Positions count bytes: 100 mono frames of two bytes each, with sound and output at the same
    // rate.
    EXPECT_EQ(pos, 200u);

    // A finished one-shot channel that was not reclaimed yet is restarted.
    ASSERT_EQ(snd_play_image(s, 8, SND_VOLUME_FULL, SND_VOLUME_FULL, SND_PITCH_NORMAL, 0), 0);
    snd_stop_channel(7);
    mix(5000);
    // The state alone doesn't tell whether a sound is still heard. It stays at playing after the
    // end until a reclaim, so a new play has to look at the buffer itself.
    EXPECT_EQ(sound_channel_table[8].state, SND_CHANNEL_PLAYING);
    EXPECT_EQ(snd_play_image(s, 8, SND_VOLUME_FULL, SND_VOLUME_FULL, SND_PITCH_NORMAL, 0), 0);
    EXPECT_EQ(snd_is_channel_playing(8), 1);
}

TEST_F(SoundSystem, StopReleasesAndIdleChannelsIgnoreSettings) {
    SoundImage* s = fixture("stereo_odd.vag");
    ASSERT_EQ(snd_play_image(s, 4, SND_VOLUME_FULL, SND_VOLUME_FULL, SND_PITCH_NORMAL, 1), 0);
    ASSERT_EQ(snd_play_image(s, 9, SND_VOLUME_FULL, SND_VOLUME_FULL, SND_PITCH_NORMAL, 1), 0);
    snd_stop_channel(4);
    EXPECT_EQ(sound_channel_table[4].state, SND_CHANNEL_IDLE);
    EXPECT_EQ(sound_channel_table[4].first_buffer, nullptr);
    EXPECT_EQ(sound_channel_table[4].second_buffer, nullptr);
    EXPECT_EQ(snd_is_channel_playing(4), 0);
    // Nothing to act on, and nothing breaks.
    snd_set_channel_pan(1, 2, 4);
    snd_set_channel_volume(1, 2, 4);
    snd_set_channel_pitch(10, 4);
    snd_play_channel_once(4);
    snd_play_channel_looping(4);
    EXPECT_EQ(snd_is_channel_playing(4), 0);

    snd_stop_all_effects();
    EXPECT_EQ(sound_channel_table[9].state, SND_CHANNEL_IDLE);
    EXPECT_EQ(sound_channel_table[9].first_buffer, nullptr);
}

TEST_F(SoundSystem, ChannelsOutsideTheTableAreNeverFree) {
    SoundImage* s = fixture("mono_square.vag");
    // One below the table, one just past it and one far out. They report busy, so a caller looking
    // for a free channel passes over them, and the other calls must return without touching the
    // table.
    for (i32 ch : {-1, SND_CHANNEL_COUNT, 1000}) {
        EXPECT_EQ(snd_is_channel_playing(ch), 1);
        EXPECT_EQ(snd_play_image(s, ch, 1, 1, SND_PITCH_NORMAL, 0), 1);
        snd_stop_channel(ch);
        snd_set_channel_pan(1, 1, ch);
        snd_play_channel_once(ch);
    }
}

// Doesn't use the fixture, whose SetUp insists that sound came up. With sound off, channels read
// as busy, yet playing an image returns 0, so callers don't see an error for a machine without
// sound.
TEST(SoundSystemOff, WithoutADeviceEverythingIsQuiet) {
    host_audio_select_device(HOST_AUDIO_DEVICE_NONE);
    snd_init();
    EXPECT_EQ(sound_on, 0);
    for (i32 ch = 0; ch < SND_CHANNEL_COUNT; ++ch) EXPECT_EQ(snd_is_channel_playing(ch), 1) << ch;
    EXPECT_EQ(snd_load_sound_image("data\\sounds\\any.vag"), nullptr);
    const std::vector<u8> file = read_fixture("mono_square.vag");
    SoundImage* s = snd_make_sound_image(file.data(), static_cast<u32>(file.size()));
    EXPECT_EQ(snd_play_image(s, 0, SND_VOLUME_FULL, SND_VOLUME_FULL, SND_PITCH_NORMAL, 0), 0);
    EXPECT_EQ(sound_channel_table[0].first_buffer, nullptr);
    snd_reclaim_channels();
    snd_shutdown();
    plat_free_ptr(s);
    host_audio_select_device(HOST_AUDIO_DEVICE_SDL);
}

// Losing the focus silences effects at the next frame's clean-up; the stream
// channels are left alone.
TEST_F(SoundSystem, FocusLossCutsEffects) {
    SoundImage* s = fixture("mono_chirp.vag");
    // One looping and one single-shot effect, since both kinds must be cut. The reclaim just below
    // first shows that it leaves them alone while the window is active.
    ASSERT_EQ(snd_play_image(s, 0, SND_VOLUME_FULL, SND_VOLUME_FULL, SND_PITCH_NORMAL, 1), 0);
    ASSERT_EQ(snd_play_image(s, 15, SND_VOLUME_FULL, SND_VOLUME_FULL, SND_PITCH_NORMAL, 0), 0);
    snd_reclaim_channels();
    EXPECT_EQ(sound_channel_table[0].state, SND_CHANNEL_PLAYING);

    inject_focus(false);
    plat_pump_frame();
    ASSERT_EQ(plat_is_window_active(), 0);
    // Without focus a play call reports success but starts nothing, so the caller needs no special
    // case.
    EXPECT_EQ(snd_play_image(s, 3, SND_VOLUME_FULL, SND_VOLUME_FULL, SND_PITCH_NORMAL, 0), 0);
    EXPECT_EQ(sound_channel_table[3].state, SND_CHANNEL_IDLE);
    snd_reclaim_channels();
    for (i32 ch : {0, 15}) {
        EXPECT_EQ(sound_channel_table[ch].state, SND_CHANNEL_IDLE) << ch;
        EXPECT_EQ(sound_channel_table[ch].first_buffer, nullptr) << ch;
    }
    const std::vector<i16> out = mix(64);
    EXPECT_EQ(out, std::vector<i16>(128, 0));

    inject_focus(true);
    plat_pump_frame();
    // Effects can be started again as soon as the focus is back. Those cut earlier stay gone,
    // because their buffers were released.
    EXPECT_EQ(snd_play_image(s, 3, SND_VOLUME_FULL, SND_VOLUME_FULL, SND_PITCH_NORMAL, 0), 0);
    EXPECT_EQ(sound_channel_table[3].state, SND_CHANNEL_PLAYING);
}

TEST(SoundSystemOff, SaysSoOnce) {
    host_audio_select_device(HOST_AUDIO_DEVICE_NONE);
    testing::internal::CaptureStderr();
    // Only this call runs inside the capture, so the message must come from snd_init itself.
    snd_init();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Sound System Not Initialized"), std::string::npos) << said;
    snd_shutdown();
    host_audio_select_device(HOST_AUDIO_DEVICE_SDL);
}

namespace {

std::string as_text(const std::vector<u8>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Opened in binary so that no byte is translated. A file that can't be opened gives an empty
// vector, which fails the comparison with a fixture.
std::vector<u8> read_back(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Loading through the data files, in a private data folder.
TEST_F(SoundSystem, LoadsSoundFiles) {
    TempFolder folder;
    const std::vector<u8> vag = read_fixture("mono_square.vag");
    // The header takes 14 bytes, so 100 - 14 = 86 bytes of sound remain.
    std::vector<u8> cut(vag.begin(), vag.begin() + 100);  // claims 1000 bytes, holds 86
    const std::vector<u8> raw(vag.begin() + VAG_HEADER_SIZE, vag.end());
    folder.write("data/sounds/square.vag", as_text(vag));
    folder.write("data/sounds/cut.vag", as_text(cut));
    folder.write("data/sounds/raw.wav", as_text(raw));

    // The data pointers lead into vag and raw above, which must stay unchanged while the cases
    // run. The paths use backslashes, and one uses capitals, though the files were written with
    // slashes and in lower case. The last case shows that the content, not the extension, decides
    // whether there is a header.
    struct Case {
        const char* path;
        u32 data_bytes;
        u32 rate;
        const u8* data;
    } cases[] = {
        {"data\\sounds\\square.vag", 1000, 22050, vag.data() + VAG_HEADER_SIZE},
        {"data\\sounds\\CUT.VAG", 86, 22050, vag.data() + VAG_HEADER_SIZE},
        {"data\\sounds\\raw.wav", 1000, 0, raw.data()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        SoundImage* s = snd_load_sound_image(c.path);
        ASSERT_NE(s, nullptr);
        // Handed to images_ so that TearDown frees it. The last one loaded, the headerless sound,
        // is played after the loop to show its zero rate becoming 11025.
        images_.push_back(s);
        const VagHeader h = snd_image_header(s);
        EXPECT_EQ(h.data_bytes, c.data_bytes);
        EXPECT_EQ(h.sample_rate, c.rate);
        EXPECT_EQ(std::memcmp(snd_image_data(s), c.data, c.data_bytes), 0);
    }
    EXPECT_EQ(snd_load_sound_image("data\\sounds\\missing.vag"), nullptr);
    ASSERT_EQ(snd_play_image(images_.back(), 0, SND_VOLUME_FULL, SND_VOLUME_FULL, SND_PITCH_NORMAL, 0), 0);
    EXPECT_EQ(sound_channel_table[0].sample_rate, 11025u);
}

TEST_F(SoundSystem, ConvertsWaveFiles) {
    TempFolder folder;
    for (const char* name : {"mono_chirp", "stereo_odd"}) {
        SCOPED_TRACE(name);
        folder.write(std::string("data/") + name + ".wav", as_text(read_fixture(std::string(name) + ".wav")));
        const std::string wave = std::string("data\\") + name + ".wav";
        const std::string out = std::string("data\\") + name + ".VAG";
        ASSERT_EQ(tool_write_vag_file(wave.c_str(), out.c_str()), 1);
        // The conversion must match the stored fixture byte for byte, header included.
        EXPECT_EQ(read_back(folder.root() + "/data/" + name + ".VAG"), read_fixture(std::string(name) + ".vag"));
    }
    // A wave it can't convert, or none at all, writes nothing.
    std::vector<u8> eight = read_fixture("mono_square.wav");
    // Offset 34 is the bits-per-sample field of a plain WAV header, so the file now claims 8-bit
    // sound.
    eight[34] = 8;
    folder.write("data/eight.wav", as_text(eight));
    EXPECT_EQ(tool_write_vag_file("data\\eight.wav", "data\\eight.vag"), 0);
    EXPECT_EQ(tool_write_vag_file("data\\none.wav", "data\\none.vag"), 0);
    EXPECT_FALSE(std::ifstream(folder.root() + "/data/eight.vag").good());
    EXPECT_FALSE(std::ifstream(folder.root() + "/data/none.vag").good());
    // One that converts but cannot be written says so apart from the others
    // (a file stands where its folder should be, for every user).
    folder.write("data/plain", "not a folder");
    EXPECT_EQ(tool_write_vag_file("data\\mono_chirp.wav", "data\\plain\\mono_chirp.vag"), -1);
}

// Buffers that vanish from the mixer (the output was closed behind the sound
// system's back) leave idle channels without handles.
TEST_F(SoundSystem, LostBuffersAreForgotten) {
    SoundImage* s = fixture("stereo_odd.vag");
    ASSERT_EQ(snd_play_image(s, 1, SND_VOLUME_FULL, SND_VOLUME_FULL, SND_PITCH_NORMAL, 1), 0);
    ASSERT_EQ(snd_play_image(s, 2, SND_VOLUME_FULL, SND_VOLUME_FULL, SND_PITCH_NORMAL, 1), 0);
    // Both channels loop, so neither could have ended by itself. The reclaim has to notice that
    // the buffers are gone and clear the handles, or later calls would use stale pointers.
    host_audio_close();
    snd_reclaim_channels();
    snd_stop_channel(2);
    for (i32 ch : {1, 2}) {
        EXPECT_EQ(sound_channel_table[ch].state, SND_CHANNEL_IDLE) << ch;
        EXPECT_EQ(sound_channel_table[ch].first_buffer, nullptr) << ch;
        EXPECT_EQ(sound_channel_table[ch].second_buffer, nullptr) << ch;
    }
}

}  // namespace sound_test_cpp
