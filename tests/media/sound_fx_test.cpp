// The sample table, interface and world sounds, voices, taunts and the
// mission music over the null device.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "media/vag_encode.h"
#include "media/wav_writer.h"
#include "platform/memory.h"
#include "platform/present_random.h"
#include "sound_fx_support.h"

namespace sound_fx_test_cpp {

using namespace sound_fx_test;

namespace {

// Adds to the sound folder the means to create a sample in a chosen slot and to read back what a
// channel's buffer was really told, so the tests judge the device's settings and not just the
// sound table.
class Effects : public SoundFolder {
protected:
    // A short mono sound whose rate tells which file was played.
    void write_sound(const std::string& relative, u32 rate, u32 bytes = 400) {
        // The rate also seeds the data, so files with different rates hold different bytes too.
        write(relative, vag_file(adpcm_bytes(bytes, rate), rate, 0));
    }

    // Writes the file and loads it into the slot of the same number. A rate of 0 leaves the choice
    // to the player, which then uses 11025. The assertion ends only this helper, so the calling
    // test runs on after a failure.
    void load(i32 index, u32 rate, u32 bytes = 400) {
        char name[64];
        std::snprintf(name, sizeof name, "data/sounds/s%d.vag", index);
        write_sound(name, rate, bytes);
        // The file was written under a forward-slash name, but the sound code is given the
        // backslash form that the built-in effect list also uses.
        std::snprintf(name, sizeof name, "data\\sounds\\s%d.vag", index);
        snd_load_sample(name, index);
        ASSERT_NE(sound_sample_table[index], nullptr);
    }

    static HostAudioBuffer* buffer(i32 channel) { return sound_channel_table[channel].first_buffer; }
    static i32 volume(i32 channel) {
        // Full volume reads as 0, so starting from 1 keeps a call that wrote nothing from passing
        // for full volume.
        i32 v = 1;
        EXPECT_EQ(host_audio_get_volume(buffer(channel), &v), HOST_AUDIO_OK);
        return v;
    }
    static i32 pan(i32 channel) {
        i32 p = 0;
        EXPECT_EQ(host_audio_get_pan(buffer(channel), &p), HOST_AUDIO_OK);
        return p;
    }
    static u32 frequency(i32 channel) {
        u32 f = 0;
        EXPECT_EQ(host_audio_get_frequency(buffer(channel), &f), HOST_AUDIO_OK);
        return f;
    }
    // Counts effect channels only; streams sit in channels of their own and do not show up here.
    static i32 busy_channels() {
        i32 n = 0;
        for (i32 ch = 0; ch < SND_EFFECT_CHANNEL_COUNT; ++ch) n += snd_is_channel_playing(ch);
        return n;
    }
};

}  // namespace

TEST_F(Effects, PlacementAgainstTheView) {
    // The expected levels start from 16184 at the centre and lose 7/4 of the distance, fraction
    // dropped: 551 below costs 964 and leaves 15220. To the side, the far ear loses the distance
    // once more, up to 300: 100 to the right gives 16009 and 15909, 400 gives 15484 and 15184.
    // Zooming out to 0.5 costs a further 400 at the centre.
    struct Case {
        const char* what;
        f32 camera_x, camera_y, zoom;
        i32 x, y;
        // Pitch 1024 is normal. It shifts by 20 beyond 350 rows and by 40 beyond 550, lower below
        // the view and higher above it. Rows are scaled by the zoom, so 276 at zoom 2 counts as
        // 552 and gives 984, while the level still uses the unscaled 276. In the edge rows a
        // quieter side of 4097 is heard and one of 4096 is not.
        i32 right, left, pitch, audible;
    } cases[] = {
        {"at the view centre", 1000, 1000, 1.0f, 1000, 1000, 16184, 16184, 1024, 1},
        {"at the centre zoomed out", 1000, 1000, 0.5f, 1000, 1000, 15784, 15784, 1024, 1},
        {"zoomed in loses nothing more", 1000, 1000, 2.0f, 1000, 1000, 16184, 16184, 1024, 1},
        {"400 to the right", 1000, 1000, 1.0f, 1400, 1000, 15484, 15184, 1024, 1},
        {"400 to the left", 1000, 1000, 1.0f, 600, 1000, 15184, 15484, 1024, 1},
        {"100 to the right", 1000, 1000, 1.0f, 1100, 1000, 16009, 15909, 1024, 1},
        {"551 below", 0, 0, 1.0f, 0, 551, 15220, 15220, 984, 1},
        {"550 below is near", 0, 0, 1.0f, 0, 550, 15222, 15222, 1004, 1},
        {"351 below", 0, 0, 1.0f, 0, 351, 15570, 15570, 1004, 1},
        {"350 below is level", 0, 0, 1.0f, 0, 350, 15572, 15572, 1024, 1},
        {"551 above", 0, 0, 1.0f, 0, -551, 15220, 15220, 1064, 1},
        {"351 above", 0, 0, 1.0f, 0, -351, 15570, 15570, 1044, 1},
        {"zoom 2 halves the pitch rows", 0, 0, 2.0f, 0, 276, 15701, 15701, 984, 1},
        {"camera truncated toward zero", -10.7f, -10.7f, 1.0f, -10, -10, 16184, 16184, 1024, 1},
        {"last audible row below", 0, 0, 1.0f, 0, 6907, 4097, 4097, 984, 1},
        {"first silent row below", 0, 0, 1.0f, 0, 6908, 0, 0, 984, 0},
        {"last audible column to the side", 0, 0, 1.0f, 6735, 0, 4398, 4098, 1024, 1},
        {"first silent column to the side", 0, 0, 1.0f, 6736, 0, 0, 0, 1024, 0},
        {"far off the map", 0, 0, 1.0f, 2000000000, -2000000000, 0, 0, 1064, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cast drops the fraction toward zero, so -10.7 becomes -10 and a sound at -10 is
        // exactly central; rounding down would put it one unit off.
        camera_x = static_cast<i32>(c.camera_x);
        camera_y = static_cast<i32>(c.camera_y);
        camera_zoom = c.zoom;
        const SoundPlacement p = snd_place_sound(SND_VOLUME_FULL, SND_VOLUME_FULL, c.x, c.y);
        EXPECT_EQ(p.audible, c.audible);
        EXPECT_EQ(p.pitch, c.pitch);
        // For a silent placement only the pitch and the flag are compared; the zero levels in
        // those rows are placeholders.
        if (c.audible) {
            EXPECT_EQ(p.right, c.right);
            EXPECT_EQ(p.left, c.left);
        }
    }
}

TEST_F(Effects, WorldSoundReachesTheChannelWithItsLevelsPanAndPitch) {
    load(9, 0);
    world_sounds_enabled = 1;
    camera_x = 1000;
    camera_y = 1000;
    // The volumes fit a straight line from 0 at level 16384 to -10000 at level 0, so 15484 gives
    // -549. 600 below leaves 15134, hence -762, and its pitch of 984 turns 11025 into 11025 x 984
    // / 1024 = 10594.
    struct Case {
        const char* what;
        i32 x, y;
        i32 volume, pan;
        u32 frequency;
    } cases[] = {
        // Far away and centred: the effect level, no pan, the default rate.
        {"no position", SND_NO_POSITION, SND_NO_POSITION, 0, 0, 11025},
        // 15484 right, 15184 left: the louder side sets the volume.
        {"400 to the right", 1400, 1000, -549, 1020, 11025},
        {"400 to the left", 600, 1000, -549, -1020, 11025},
        {"far below plays slower", 1000, 1600, -762, 0, 10594},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        snd_play_at(9, c.x, c.y);
        ASSERT_EQ(snd_is_channel_playing(0), 1);
        EXPECT_EQ(volume(0), c.volume);
        EXPECT_EQ(pan(0), c.pan);
        EXPECT_EQ(frequency(0), c.frequency);
        // Stopping the sound frees channel 0, so the next case lands there again and the checks
        // can name the channel.
        snd_stop_channel(0);
    }
}

TEST_F(Effects, WorldSoundsWaitForTheMission) {
    load(9, 0);
    // The switch holds back world sounds with and without a position, while snd_play does not
    // consult it.
    world_sounds_enabled = 0;
    snd_play_at(9, SND_NO_POSITION, SND_NO_POSITION);
    snd_play_at(9, 0, 0);
    EXPECT_EQ(busy_channels(), 0);
    // Interface sounds play regardless.
    snd_play(9, sound_effect_level, sound_effect_level);
    EXPECT_EQ(busy_channels(), 1);
}

TEST_F(Effects, EmptyOrUnknownSamplesPlayNothing) {
    world_sounds_enabled = 1;
    // Slots 0 and 100 lie inside the table but are empty; the other three lie outside it, one just
    // below, one just past the end and one far off.
    for (i32 index : {0, 100, -1, SND_SAMPLE_COUNT, 1 << 30}) {
        snd_play(index, SND_VOLUME_FULL, SND_VOLUME_FULL);
        snd_play_at(index, SND_NO_POSITION, SND_NO_POSITION);
    }
    // An index outside the table is refused before the file is looked for.
    snd_load_sample("data\\sounds\\none.vag", -1);
    snd_load_sample("data\\sounds\\none.vag", SND_SAMPLE_COUNT);
    EXPECT_EQ(busy_channels(), 0);
}

TEST_F(Effects, FinishedChannelsAreReclaimedWhenEveryChannelWasBusy) {
    load(9, 0, 2000);  // 4000 samples at 11,025 Hz
    world_sounds_enabled = 1;
    for (i32 i = 0; i < SND_EFFECT_CHANNEL_COUNT; ++i) snd_play(9, SND_VOLUME_FULL, SND_VOLUME_FULL);
    EXPECT_EQ(busy_channels(), SND_EFFECT_CHANNEL_COUNT);
    // The search also answers 0 when no channel is free, so 0 by itself does not prove that
    // channel 0 can be used.
    EXPECT_EQ(snd_find_free_channel(), 0);
    // With nothing free, more sounds are dropped and nothing is disturbed.
    HostAudioBuffer* before[SND_EFFECT_CHANNEL_COUNT];
    // The buffers are remembered because a count alone would not reveal that a new sound had
    // replaced a running one.
    for (i32 ch = 0; ch < SND_EFFECT_CHANNEL_COUNT; ++ch) before[ch] = buffer(ch);
    snd_play(9, SND_VOLUME_FULL, SND_VOLUME_FULL);
    snd_play_at(9, SND_NO_POSITION, SND_NO_POSITION);
    for (i32 ch = 0; ch < SND_EFFECT_CHANNEL_COUNT; ++ch) EXPECT_EQ(buffer(ch), before[ch]);

    // Play them out: the buffers stop, the next service makes the channels idle.
    mix_left(10000);
    EXPECT_EQ(busy_channels(), 0);
    // A finished buffer does not change the channel's state by itself: it still says playing, and
    // the buffer stays attached, until snd_service collects it.
    EXPECT_EQ(sound_channel_table[5].state, SND_CHANNEL_PLAYING);
    snd_service();
    for (i32 ch = 0; ch < SND_EFFECT_CHANNEL_COUNT; ++ch) {
        EXPECT_EQ(sound_channel_table[ch].state, SND_CHANNEL_IDLE);
        EXPECT_EQ(buffer(ch), nullptr);
    }
    snd_play(9, SND_VOLUME_FULL, SND_VOLUME_FULL);
    EXPECT_EQ(snd_is_channel_playing(0), 1);
    EXPECT_EQ(snd_find_free_channel(), 1);
}

// Losing the focus silences effects at the next frame's service; the music
// rows play on and keep being refilled.
TEST_F(Effects, LosingTheFocusCutsEffectsButNotTheMusic) {
    // 4000 bytes are 8000 samples, or 16000 output frames, so both effects are still sounding
    // after the 1024 frames mixed before the focus goes.
    load(9, 0, 4000);
    world_sounds_enabled = 1;
    // The stream plays one sample per output frame, and its 120000 samples outlast the roughly
    // 42000 frames mixed here, so it cannot stop merely by running out.
    write("data/sounds/mull1.vag", vag_file(adpcm_bytes(60000, 8), 22050, 0));
    ASSERT_EQ(snd_start_stream("data\\sounds\\mull1.vag", 1, 0), 1);
    snd_play(9, SND_VOLUME_FULL, SND_VOLUME_FULL);
    snd_play_at(9, SND_NO_POSITION, SND_NO_POSITION);
    snd_service();
    mix_left(1024);
    snd_service();
    EXPECT_EQ(busy_channels(), 2);

    inject_focus(false);
    // The injected change is picked up when the frame is pumped, which is why the window's state
    // is checked only after this call.
    plat_pump_frame();
    ASSERT_EQ(plat_is_window_active(), 0);
    // A playing state alone would not show that the stream is still being fed; the consumed count
    // grows only when more of the file is taken.
    const u32 consumed = sound_stream_table[0].consumed;
    for (i32 i = 0; i < 20; ++i) {
        snd_service();
        mix_left(2048);
    }
    for (i32 ch = 0; ch < SND_EFFECT_CHANNEL_COUNT; ++ch) {
        EXPECT_EQ(sound_channel_table[ch].state, SND_CHANNEL_IDLE) << ch;
        EXPECT_EQ(buffer(ch), nullptr) << ch;
    }
    // Sounds requested without the focus are dropped, not queued: after the focus returns, only
    // the one new request is heard.
    snd_play(9, SND_VOLUME_FULL, SND_VOLUME_FULL);
    snd_play_at(9, SND_NO_POSITION, SND_NO_POSITION);
    EXPECT_EQ(busy_channels(), 0);
    EXPECT_EQ(sound_stream_table[0].state, SND_STREAM_PLAYING);
    EXPECT_GT(sound_stream_table[0].consumed, consumed);

    inject_focus(true);
    plat_pump_frame();
    snd_play(9, SND_VOLUME_FULL, SND_VOLUME_FULL);
    EXPECT_EQ(busy_channels(), 1);
}

TEST_F(Effects, EffectTableLoadsEveryBuiltInSample) {
    EXPECT_STREQ(sound_effect_list[0], "data\\sounds\\ttype.vag");
    // Two entries share one file, so the loop below writes that name twice and the later bytes
    // stand.
    EXPECT_STREQ(sound_effect_list[55], sound_effect_list[54]);
    EXPECT_STREQ(sound_effect_list[SND_BUILTIN_EFFECT_COUNT], "$");
    for (i32 i = 0; i < SND_BUILTIN_EFFECT_COUNT; ++i) {
        std::string name = sound_effect_list[i];
        for (char& ch : name)
            if (ch == '\\') ch = '/';
        write(name, vag_file(adpcm_bytes(64, static_cast<u32>(i)), 0, 0));
    }
    // This extra sample and the odd levels set next are leftovers on purpose: loading the table
    // has to empty the other slots, put the levels back to full and mark the music as not started.
    load(200, 0);
    sound_effect_level = sound_music_setting = 3;
    music_started = 1;
    snd_load_effect_table();
    // Slot 0 stays empty, which lets index 0 mean no sound; the built-in effects fill the slots
    // from 1 to SND_BUILTIN_EFFECT_COUNT.
    EXPECT_EQ(sound_sample_table[0], nullptr);
    for (i32 i = 1; i <= SND_BUILTIN_EFFECT_COUNT; ++i) EXPECT_NE(sound_sample_table[i], nullptr) << i;
    EXPECT_EQ(sound_sample_table[SND_BUILTIN_EFFECT_COUNT + 1], nullptr);
    EXPECT_EQ(sound_sample_table[200], nullptr);
    EXPECT_EQ(sound_effect_level, SND_VOLUME_FULL);
    EXPECT_EQ(sound_music_setting, SND_VOLUME_FULL);
    EXPECT_EQ(music_started, 0);
    // The table's blocks live with the long-lived data.
    i32 tagged = 0;
    for (const MemoryBlock& b : memory_block_table)
        if (b.pointer == sound_sample_table[SFX_BUTTON]) tagged = 1 + b.tag;
    EXPECT_EQ(tagged, 1 + ALLOC_TAG_DEFAULT);
}

TEST_F(Effects, MissingBuiltInSampleIsFatal) {
    testing::internal::CaptureStderr();
    // A result of -1 stands for code that returned without exiting. With no files written, the
    // very first name in the list is the one reported.
    EXPECT_NE(exit_code_of([] { snd_load_effect_table(); }), -1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Sound File data\\sounds\\ttype.vag Not There.."), std::string::npos) << said;
}

TEST_F(Effects, EmptySampleIsNamedAsDamagedAndStaysSilent) {
    write("data/sounds/cut.vag", std::vector<u8>{});
    testing::internal::CaptureStderr();
    // Unlike a missing file, an empty one does not end the program: the message is printed, the
    // call returns and the slot stays empty.
    EXPECT_EQ(exit_code_of([] { snd_load_sample("data\\sounds\\cut.vag", 5); }), -1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("data\\sounds\\cut.vag Is Damaged:\nThe File Is Empty."), std::string::npos) << said;
    EXPECT_EQ(said.find("Not There"), std::string::npos) << said;
    EXPECT_EQ(sound_sample_table[5], nullptr);
}

TEST_F(Effects, TauntsPlayQuieterFromSoundFilesOrWaves) {
    // 1000 as a sound file, 1001 as a PCM wave, 1002 as a wave name holding
    // raw ADPCM, 1003 as a wave we cannot play, 1004 not at all.
    write("data/taunts/1000.vag", vag_file(adpcm_bytes(300, 1), 8000, 0));
    std::vector<i16> pcm(1000);
    // A sawtooth of 50 samples running from -15000 to 14400, so the cast loses nothing.
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<i16>((i % 50) * 600 - 15000);
    const std::vector<u8> wave = tool_make_wav(2, 16000, pcm);
    write("data/taunts/1001.wav", wave);
    write("data/taunts/1002.wav", adpcm_bytes(300, 2));
    // 999 samples are 333 whole frames of three channels, so the channel count is what makes this
    // wave unplayable and not a broken last frame.
    write("data/taunts/1003.wav", tool_make_wav(3, 16000, std::vector<i16>(pcm.begin(), pcm.begin() + 999)));

    EXPECT_EQ(snd_play_taunt(1000, 2000), 1);
    EXPECT_EQ(snd_image_header(sound_sample_table[SND_SAMPLE_TAUNT]).sample_rate, 8000u);
    // The second argument is taken off the full level before it is turned into the device's
    // volume.
    EXPECT_EQ(volume(0), snd_volume_to_attenuation(SND_VOLUME_FULL - 2000));
    snd_stop_all_effects();

    // The wave becomes the same sound file the converter makes of it.
    EXPECT_EQ(snd_play_taunt(1001, 0), 1);
    std::vector<u8> converted;
    ASSERT_EQ(tool_encode_wav_image(wave.data(), static_cast<u32>(wave.size()), &converted), 1);
    const SoundImage* taunt = sound_sample_table[SND_SAMPLE_TAUNT];
    ASSERT_NE(taunt, nullptr);
    // The comparison starts at the header and covers the whole converted size, so it relies on the
    // sample data following the header directly in the loaded image.
    EXPECT_EQ(std::memcmp(taunt->header, converted.data(), converted.size()), 0);
    EXPECT_EQ(snd_image_header(taunt).stereo, 1);
    EXPECT_EQ(frequency(0), 16000u);
    // A stereo sample plays through a pair of buffers, so the second must exist here.
    ASSERT_NE(sound_channel_table[0].second_buffer, nullptr);
    snd_stop_all_effects();

    EXPECT_EQ(snd_play_taunt(1002, 0), 1);
    // The content decides and not the name: without a wave header all 300 bytes are taken as ADPCM
    // data.
    EXPECT_EQ(snd_image_header(sound_sample_table[SND_SAMPLE_TAUNT]).data_bytes, 300u);
    snd_stop_all_effects();

    EXPECT_EQ(snd_play_taunt(1003, 0), 0);
    // A taunt that cannot be played leaves the slot empty, so the previous one cannot be heard in
    // its place.
    EXPECT_EQ(sound_sample_table[SND_SAMPLE_TAUNT], nullptr);
    EXPECT_EQ(snd_play_taunt(1004, 0), 0);
    EXPECT_EQ(busy_channels(), 0);
}

TEST_F(Effects, RandomTauntsComeFromTheRowAndOnlyForTheUSSide) {
    // The rate is 7000 plus the file's number, so 1006 plays at 8006 and the loaded header tells
    // which file was chosen.
    for (i32 n = 1006; n <= 1009; ++n) write_sound("data/taunts/" + std::to_string(n) + ".vag", 7000 + n);
    plat_seed_present_random(77);
    player_side_flag = 1;
    snd_play_random_taunt(1);
    EXPECT_EQ(busy_channels(), 0);
    EXPECT_EQ(sound_sample_table[SND_SAMPLE_TAUNT], nullptr);

    // No draw was taken above: the next one is the seed's first.
    plat_seed_present_random(77);
    const i32 draw = plat_present_random();
    // The peek above used up the first draw, so the seed is set again to let the call take that
    // same value.
    plat_seed_present_random(77);
    player_side_flag = 0;
    snd_play_random_taunt(1);
    const u32 expected = 7000 + static_cast<u32>(taunt_table[1][draw % 6]);
    ASSERT_NE(sound_sample_table[SND_SAMPLE_TAUNT], nullptr);
    EXPECT_EQ(snd_image_header(sound_sample_table[SND_SAMPLE_TAUNT]).sample_rate, expected);
    // Row numbers just outside the table on both sides have to be ignored, not used as an index.
    snd_play_random_taunt(-1);
    snd_play_random_taunt(TAUNT_ROW_COUNT);
}

TEST_F(Effects, UnitVoicesPickALineOfTheirClassAndCategory) {
    for (i32 i = 0; i < 3; ++i) load(80 + i, 9000 + static_cast<u32>(i));
    UnitVoiceEntry& entry = unit_voice_table[3][VOICE_ATTACK_RESPONSE];
    // The entry is the number of lines followed by their sample slots; the draw picks among the
    // first three, and the fourth place is unused.
    entry = UnitVoiceEntry{3, {80, 81, 82, 0}};
    world_sounds_enabled = 1;

    // The first two draws are noted and the seed set again. If one of the silent calls below took
    // a draw, the line picked later and the last check would both move on by one.
    plat_seed_present_random(5);
    const i32 draw = plat_present_random();
    const i32 after = plat_present_random();
    plat_seed_present_random(5);
    // Army 2, no definition, an unknown class, an empty category: silent, no draw.
    snd_play_voice_line(2, 10, 3, 0, 0, VOICE_ATTACK_RESPONSE);
    snd_play_voice_line(1, 0, 3, 0, 0, VOICE_ATTACK_RESPONSE);
    snd_play_voice_line(1, 10, -1, 0, 0, VOICE_ATTACK_RESPONSE);
    snd_play_voice_line(1, 10, 3, 0, 0, VOICE_EVADE);
    snd_play_voice_line(1, 10, 3, 0, 0, VOICE_CATEGORY_COUNT);
    EXPECT_EQ(busy_channels(), 0);

    snd_play_voice_line(1, 10, 3, 0.9f, -0.9f, VOICE_ATTACK_RESPONSE);
    ASSERT_EQ(snd_is_channel_playing(0), 1);
    EXPECT_EQ(frequency(0), 9000u + static_cast<u32>(draw % 3));
    // Getting the second draw here proves that choosing the line took exactly one.
    EXPECT_EQ(plat_present_random(), after);
    // The voice table is shared by the whole program, so the entry is cleared for the tests that
    // follow.
    entry = UnitVoiceEntry{};
}

TEST_F(Effects, FileOnStreamStartsOnceThenFollowsTheSpeechLevel) {
    write("data/sounds/credits.vag", vag_file(adpcm_bytes(40000, 3), 22050, 1));
    // A missing file starts no stream here and does not end the program.
    snd_play_file_on_stream("data\\sounds\\nothing.vag", 0);
    EXPECT_EQ(snd_stream_mask(), 0);
    // The first call starts the stream at full volume whatever the speech level is. Only a later
    // call, finding the stream running, applies it: 8192 is half of full and becomes -5000.
    sound_speech_level = 8192;
    snd_play_file_on_stream("data\\sounds\\credits.vag", 0);
    EXPECT_EQ(snd_stream_mask(), 1);
    HostAudioBuffer* first = sound_channel_table[SND_STREAM_CHANNEL_FIRST].first_buffer;
    i32 v = 1;
    host_audio_get_volume(first, &v);
    EXPECT_EQ(v, 0);
    snd_service();
    snd_play_file_on_stream("data\\sounds\\credits.vag", 0);
    host_audio_get_volume(first, &v);
    EXPECT_EQ(v, -5000);
    EXPECT_EQ(sound_stream_table[0].phase, SND_PHASE_FILL_SECOND);
}

TEST_F(Effects, VolumeSettingsBecomeTheLiveLevels) {
    // Three different values show up a setting copied to the wrong level.
    sound_effect_setting = 100;
    sound_speech_setting = 200;
    sound_music_setting = 300;
    snd_apply_volume_settings();
    EXPECT_EQ(sound_effect_level, 100);
    EXPECT_EQ(sound_speech_level, 200);
    EXPECT_EQ(sound_music_level, 300);
}

// Puts four short tracks on disk, two for each side, and clears the music state, which is global
// and would otherwise carry a running track or fade over from another test.
class Music : public Effects {
protected:
    void SetUp() override {
        // The rates come out as 11000 for mull1, 11001 for attk1, 11002 for mull2 and 11003 for
        // attk2.
        Effects::SetUp();
        // Long enough for the looping path; the rate tells the tracks apart.
        const char* names[] = {"mull1", "attk1", "mull2", "attk2"};
        for (i32 i = 0; i < 4; ++i)
            write(std::string("data/sounds/") + names[i] + ".vag",
                  vag_file(adpcm_bytes(20000, static_cast<u32>(i)), 11000 + static_cast<u32>(i), 0));
        music_started = 0;
        music_mood = music_fade_in = music_fade_out = music_fade_level = 0;
    }
    static u32 row_rate(i32 row) { return sound_channel_table[SND_STREAM_CHANNEL_FIRST + row].sample_rate; }
    static i32 row_volume(i32 row) {
        i32 v = 1;
        host_audio_get_volume(sound_channel_table[SND_STREAM_CHANNEL_FIRST + row].first_buffer, &v);
        return v;
    }
};

TEST_F(Music, TheSidesPairStartsSilentOnBothRows) {
    player_side_flag = 1;
    // The pair has to be chosen before the start, which takes its file names from it: pair 1 puts
    // mull2 on row 0 and attk2 on row 1.
    snd_choose_music();
    EXPECT_EQ(music_pair, 1);
    snd_start_music();
    EXPECT_STREQ(music_track_names[0], "data\\sounds\\mull2.vag");
    EXPECT_STREQ(music_track_names[1], "data\\sounds\\attk2.vag");
    EXPECT_EQ(music_started, 1);
    EXPECT_EQ(row_rate(0), 11002u);
    EXPECT_EQ(row_rate(1), 11003u);
    for (i32 row : {0, 1}) {
        EXPECT_EQ(sound_stream_table[row].state, SND_STREAM_PLAYING) << row;
        // Both rows run from the beginning but next to inaudibly; the fades are what bring one of
        // them up.
        EXPECT_EQ(row_volume(row), -9998) << row;
    }
}

TEST_F(Music, TheMoodsRowPlaysAndTheOtherIsHeldOnceFadesAreDone) {
    struct Case {
        i32 mood;
        i32 playing_row;
    } cases[] = {{MUSIC_MOOD_CALM, 0}, {MUSIC_MOOD_ATTACK, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mood);
        // Clearing the flag makes the next update start both tracks afresh, so the row paused by
        // the previous case does not carry over.
        music_started = 0;
        music_mood = c.mood;
        music_fade_in = 8000;
        snd_update_music();  // starts both tracks
        snd_service();
        snd_update_music();
        // A fade still under way keeps both rows running.
        EXPECT_EQ(sound_stream_table[0].state, SND_STREAM_PLAYING);
        EXPECT_EQ(sound_stream_table[1].state, SND_STREAM_PLAYING);
        // The fade is ended by hand instead of being played out; the next update then pauses the
        // row that the mood does not use.
        music_fade_in = 0;
        snd_update_music();
        EXPECT_EQ(sound_stream_table[c.playing_row].state, SND_STREAM_PLAYING);
        EXPECT_EQ(sound_stream_table[1 - c.playing_row].state, SND_STREAM_PAUSED);
    }
}

TEST_F(Music, ATrackThatEndsStartsAgainAtTheMusicLevel) {
    sound_music_level = 8192;
    music_mood = MUSIC_MOOD_CALM;
    snd_update_music();
    bool ended = false;
    // 20000 bytes are 40000 samples at 11000 Hz, about 80200 output frames or 40 passes of 2048,
    // so 200 passes leave ample room and still end the loop if the track does not stop.
    for (i32 i = 0; i < 200 && !ended; ++i) {
        snd_service();
        // The mask is read between the two calls because the service ends the row and the update
        // starts it again in the same pass; read later, the end would go unnoticed.
        ended = !(snd_stream_mask() & 1);
        snd_update_music();
        mix_left(2048);
    }
    ASSERT_TRUE(ended);
    // Row 0 ran to its end within the loop and was started again at once.
    EXPECT_EQ(sound_stream_table[0].state, SND_STREAM_PLAYING);
    EXPECT_EQ(sound_stream_table[0].phase, SND_PHASE_FILL_SECOND);
    // A restarted track comes back at the music level, not near silence as at the first start.
    EXPECT_EQ(row_volume(0), snd_volume_to_attenuation(8192));
    EXPECT_EQ(music_fade_level, 8192);
    // One fill's worth consumed means the file is being read from its beginning again. The loop
    // leaves before another service could refill it.
    EXPECT_EQ(sound_stream_table[0].consumed, static_cast<u32>(SND_STREAM_FILL_BYTES));
}

}  // namespace sound_fx_test_cpp
