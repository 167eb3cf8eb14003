// The demo data set's sounds load and play the way the game uses them.
#include <gtest/gtest.h>


#include <cstdlib>
#include <filesystem>
#include <string>

#include "media/sound_fx_support.h"
#include "platform/files.h"
#include "support/harness.h"

using namespace sound_fx_test;

namespace {

// Each test gets its own copy of the demo data set.
class DemoSounds : public SoundFolder {
protected:
    void SetUp() override {
        SoundFolder::SetUp();
        ASSERT_TRUE(copy_demo_data(root()));
        if (plat_data_file_size("data\\bigfile.dat") != 0) plat_load_archive("data\\bigfile.dat");
    }
    void TearDown() override {
        plat_reset_archive();
        SoundFolder::TearDown();
    }
};

}  // namespace

TEST_F(DemoSounds, EveryBuiltInEffectLoadsAndPlays) {
    snd_load_effect_table();
    for (i32 i = 1; i <= SND_BUILTIN_EFFECT_COUNT; ++i) {
        ASSERT_NE(sound_sample_table[i], nullptr) << sound_effect_list[i - 1];
        EXPECT_GT(snd_image_header(sound_sample_table[i]).data_bytes, 0u) << sound_effect_list[i - 1];
    }
    snd_play(SFX_BUTTON, sound_effect_level, sound_effect_level);
    EXPECT_EQ(snd_is_channel_playing(0), 1);
}

TEST_F(DemoSounds, MusicTracksAndCreditsTakeTheLoopingPath) {
    for (i32 side : {0, 1}) {
        player_side_flag = side;
        snd_choose_music();
        snd_start_music();
        for (i32 row : {0, 1}) {
            EXPECT_EQ(sound_stream_table[row].state, SND_STREAM_PLAYING) << side << row;
            EXPECT_EQ(sound_stream_table[row].looping, 1) << side << row;
        }
    }
    snd_stop_all_streams();
    ASSERT_EQ(snd_start_stream("data\\sounds\\credits.vag", 1, 0), 1);
    EXPECT_EQ(sound_stream_table[0].stereo, 1);
    EXPECT_EQ(sound_stream_table[0].looping, 1);
}

TEST_F(DemoSounds, VoicesAndTauntsPlay) {
    for (i32 c = 0; c < VOICE_CATEGORY_COUNT; ++c) {
        std::string name = std::string("data\\sounds\\voices\\") + unit_voice_category_names[c] + ".vag";
        snd_load_sample(name.c_str(), 80 + c);
        EXPECT_NE(sound_sample_table[80 + c], nullptr) << name;
    }
    for (i32 taunt : {1000, 1001}) {
        EXPECT_EQ(snd_play_taunt(taunt, 0), 1) << taunt;
        EXPECT_EQ(snd_is_channel_playing(0), 1) << taunt;
        snd_stop_all_effects();
    }
}
