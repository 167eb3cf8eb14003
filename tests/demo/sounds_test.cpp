// The demo data set's sounds load and play the way the game uses them: the
// built-in effects, the music, every weapon's own sound, the crews' voice
// lines of each side and the taunts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "map/res_graphics.h"
#include "map/res_reader.h"
#include "media/sound_fx_support.h"
#include "net/net_state.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "sim/resource_defs.h"
#include "support/harness.h"
#include "ui/package_table.h"

namespace sounds_test_cpp {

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
        hud_reset_package_tables();
        def_graphics_release_all();
        def_unload_all();
        plat_reset_archive();
        SoundFolder::TearDown();
    }
    // The definitions and sound lines of a resource or mission file, as a
    // mission load reads them, with what the reader complained about.
    std::string load(const char* path) {
        net_state = NET_STATE_OFF;
        def_unload_all();
        def_graphics_release_all();
        hud_reset_package_tables();
        ::testing::internal::CaptureStderr();
        def_parse_file(path, 0);
        return ::testing::internal::GetCapturedStderr();
    }
};

// A loaded sample's sound, decoded whole: its samples per second and its
// 16-bit samples (mono).
struct Decoded {
    u32 rate = 0;
    std::vector<i16> pcm;
    i32 peak() const {
        i32 p = 0;
        for (i16 v : pcm) p = std::max(p, std::abs(static_cast<i32>(v)));
        return p;
    }
    double seconds() const { return rate ? static_cast<double>(pcm.size()) / rate : 0.0; }
};

Decoded decode_sample(const SoundImage* image) {
    Decoded d;
    if (!image) return d;
    const VagHeader h = snd_image_header(image);
    d.rate = h.sample_rate ? h.sample_rate : SND_DEFAULT_EFFECT_RATE;
    d.pcm = decode_mono(std::vector<u8>(snd_image_data(image), snd_image_data(image) + h.data_bytes));
    return d;
}

// A sound a player hears: long enough, well above the noise floor and
// short of clipping all the way through.
void expect_audible(const Decoded& d, double at_least_seconds, const std::string& what) {
    EXPECT_GE(d.seconds(), at_least_seconds) << what;
    EXPECT_GT(d.peak(), 6000) << what;
    size_t clipped = 0;
    for (i16 v : d.pcm) clipped += v >= 32700 || v <= -32700;
    EXPECT_LT(clipped, d.pcm.size() / 50 + 1) << what;
}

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

TEST_F(DemoSounds, TauntsPlay) {
    for (i32 taunt : {1000, 1001, 12, 2012}) {
        EXPECT_EQ(snd_play_taunt(taunt, 0), 1) << taunt;
        EXPECT_EQ(snd_is_channel_playing(0), 1) << taunt;
        snd_stop_all_effects();
    }
}

// Every weapon a unit, a building or a mine can hit something with fires
// with a sample of its own, which the mission's sound lines load; a
// missile, whose launch always sounds alike, bursts with its own instead.
// The weapons the demo's roster is known to carry must be among them.
TEST_F(DemoSounds, EveryWeaponHasItsOwnSoundThatDecodes) {
    ASSERT_EQ(load("data\\missions\\miss01.mis"), "");
    std::map<i32, i32> sample_of;  // weapon definition -> its sample
    for (i32 d = 1; d < resource_def_count; ++d) {
        const ResourceDef& unit = resource_def_table[d];
        for (i32 slot = 0; slot < DEF_ORDNANCE_SLOTS; ++slot) {
            const i32 w = unit.linked_defs[slot];
            if (w < 1 || unit.slot_flags[slot] == 0) continue;
            SCOPED_TRACE(std::string(unit.name) + " fires " + resource_def_table[w].name);
            EXPECT_GT(unit.slot_p3[slot], 0);
            const auto [at, added] = sample_of.emplace(w, unit.slot_p3[slot]);
            EXPECT_EQ(at->second, unit.slot_p3[slot]) << "one weapon, one sound";
        }
    }
    std::set<std::string> names;
    for (const auto& [w, sample] : sample_of) names.insert(resource_def_table[w].name);
    for (const char* known : {"TankShell", "Bullet", "GrndBomb", "SiloMissile"})
        EXPECT_EQ(names.count(known), 1u) << known << " is no longer a weapon of the demo";

    std::map<i32, std::string> weapon_of_sample;
    std::vector<std::vector<i16>> heard;
    for (const auto& [w, sample] : sample_of) {
        const ResourceDef& weapon = resource_def_table[w];
        SCOPED_TRACE(weapon.name);
        ASSERT_GT(sample, SND_BUILTIN_EFFECT_COUNT) << "a sample of its own, not a built-in effect";
        ASSERT_LT(sample, SND_SAMPLE_TAUNT);
        EXPECT_TRUE(weapon_of_sample.emplace(sample, weapon.name).second) << "shares its sample with "
                                                                          << weapon_of_sample[sample];
        if (weapon.type == DEF_TYPE_LARGEMISSILE || weapon.type == DEF_TYPE_GUIDEDMISSILE) {
            EXPECT_EQ(weapon.slot_p3[0], sample) << "a missile bursts with its own sound";
        }
        ASSERT_NE(sound_sample_table[sample], nullptr) << "no sound line loads sample " << sample;
        const Decoded d = decode_sample(sound_sample_table[sample]);
        expect_audible(d, 0.1, weapon.name);
        for (const std::vector<i16>& other : heard) EXPECT_NE(d.pcm, other) << "sounds like another weapon";
        heard.push_back(d.pcm);
    }
}

// Each side's crews answer with their own voice: the lines of the side the
// player commands are loaded for every voice class the demo's units speak
// with, for the responses the game plays (an order taken, an attack, coming
// under fire, a kill, heading home, a unit lost), and none for every shot.
TEST_F(DemoSounds, EachSideHasItsOwnVoiceLinesThatDecodeAndPlay) {
    const i32 heard[] = {VOICE_MOVE_RESPONSE, VOICE_ATTACK_RESPONSE, VOICE_EVADE,
                         VOICE_SUCCESS,       VOICE_RETURN_TO_BASE,  VOICE_DEATH_RESPONSE};
    std::vector<std::vector<i16>> side_lines[2];
    for (const i32 mission : {1, 30}) {
        current_mission_number = mission;  // 30..49 are the I.L.A.'s
        ASSERT_EQ(load("data\\maps\\global.res"), "");
        const i32 side = player_side_flag;
        ASSERT_EQ(side, mission == 30 ? 1 : 0);
        for (const char* voice_class : {"ARMOR", "INFANTRY", "AIR", "FIGHTER", "SEA", "LAND"}) {
            i32 c = 0;
            while (c < VOICE_CLASS_COUNT && std::string(unit_voice_class_names[c]) != voice_class) ++c;
            ASSERT_LT(c, VOICE_CLASS_COUNT);
            for (const i32 category : heard) {
                SCOPED_TRACE(std::string(voice_class) + " " + unit_voice_category_names[category] + " side " +
                             std::to_string(side));
                const UnitVoiceEntry& cell = unit_voice_table[c][category];
                ASSERT_GE(cell.count, category == VOICE_MOVE_RESPONSE ? 2 : 1);
                for (i32 k = 0; k < cell.count; ++k) {
                    const Decoded d = decode_sample(sound_sample_table[cell.samples[k]]);
                    expect_audible(d, 0.4, "voice line");
                    if (std::string(voice_class) == "ARMOR") side_lines[side].push_back(d.pcm);
                }
            }
            EXPECT_EQ(unit_voice_table[c][VOICE_SHOOTING].count, 0);
        }
        world_sounds_enabled = 1;
        const i32 tank = def_find_by_name("Tank");
        ASSERT_GT(tank, 0);
        snd_play_voice_line(1, tank, resource_def_table[tank].response, 0.0f, 0.0f, VOICE_ATTACK_RESPONSE);
        bool playing = false;
        for (i32 ch = 0; ch < SND_EFFECT_CHANNEL_COUNT; ++ch) playing = playing || snd_is_channel_playing(ch);
        EXPECT_TRUE(playing) << "side " << side;
        snd_stop_all_effects();
    }
    ASSERT_EQ(side_lines[0].size(), side_lines[1].size());
    for (size_t i = 0; i < side_lines[0].size(); ++i) EXPECT_NE(side_lines[0][i], side_lines[1][i]) << i;
    current_mission_number = 0;
}

// The campaign missions' pieces play and loop on a stream row, as a
// briefing page's menu music does, and each runs long enough not to be
// heard going round.
TEST_F(DemoSounds, CampaignMusicDecodesAndLoops) {
    for (const char* name : {"data\\sounds\\theme10.vag", "data\\sounds\\theme11.vag", "data\\sounds\\theme12.vag"}) {
        SCOPED_TRACE(name);
        SoundImage* image = snd_load_sound_image(name);
        ASSERT_NE(image, nullptr);
        const Decoded d = decode_sample(image);
        EXPECT_EQ(snd_image_header(image).stereo, 0);
        expect_audible(d, 20.0, name);
        plat_free_ptr(image);
        snd_play_file_on_stream(name, 1);
        EXPECT_EQ(sound_stream_table[1].state, SND_STREAM_PLAYING);
        EXPECT_EQ(sound_stream_table[1].looping, 1);
        snd_stop_all_streams();
    }
}

}  // namespace sounds_test_cpp
