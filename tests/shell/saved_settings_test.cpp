// What a saved game brings back of the settings record: the volumes,
// switches, hot keys, last statistics and player name it was saved with,
// while the running program keeps its scores, wins, losses, campaign
// progress, 3D switch and resolution.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "shell/config.h"
#include "shell/save_file.h"
#include "save_fixture.h"
#include "sim/mission_state.h"
#include "support/scenario.h"

namespace saved_settings_test_cpp {

namespace {

// One value when the game is saved, another in the program that loads it.
void saved_values(ConfigBlock& b) {
    // Each field set here gets a different value in running_values, so a check against one set can
    // never pass by accident with the other's value.
    b.best_score[12] = 40;
    b.wins[12] = 1;
    b.losses[31] = 2;
    b.us_campaign_progress = 13;
    b.ila_campaign_progress = 32;
    b.hardware_3d = 0;
    b.resolution_bits = 2;
    // Three different volumes, all within 0..1024: a load that swaps two of them fails, and the
    // range limit leaves them as they are.
    b.music_volume = 110;
    b.effects_volume = 220;
    b.speech_volume = 330;
    b.lights_on = 0;
    b.trails_on = 0;
    b.shadows_on = 0;
    // In both sets effects_on is the opposite of the other four switches, so a load that gives one
    // value to all of them is caught.
    b.effects_on = 1;
    b.fog_bits = 0;
    b.hotkeys[19][0] = b.hotkeys[19][1] = 'K';
    b.last_stats[12][1] = 6;
    std::snprintf(b.player_name, sizeof b.player_name, "%s", "Saver");
}
// This must set the same fields as saved_values. A field set in only one of them would have
// nothing to be told apart by, and its case in the test would prove little.
void running_values(ConfigBlock& b) {
    b.best_score[12] = 90;
    b.wins[12] = 5;
    b.losses[31] = 7;
    b.us_campaign_progress = 17;
    b.ila_campaign_progress = 36;
    b.hardware_3d = 1;
    b.resolution_bits = 8;
    b.music_volume = 1024;
    b.effects_volume = 1024;
    b.speech_volume = 1024;
    b.lights_on = 1;
    b.trails_on = 1;
    b.shadows_on = 1;
    b.effects_on = 0;
    b.fog_bits = 1;
    b.hotkeys[19][0] = b.hotkeys[19][1] = 'L';
    b.last_stats[12][1] = 9;
    std::snprintf(b.player_name, sizeof b.player_name, "%s", "Loader");
}

TEST(SavedSettings, ALoadKeepsTheRunningRecordAndTakesTheSavedSettings) {
    Scenario scenario;
    if (!scenario.load_demo_mission()) GTEST_SKIP() << "no demo data set";
    scenario.run(20);
    cfg_set_defaults(1, 0);
    cfg_install_default_hotkeys();
    saved_values(config_block);
    // The order matters: the file is encoded while the saved values are in the block, and the
    // running values then cover them before the load. A saved value seen afterwards can only have
    // come out of the file's bytes.
    const std::vector<u8> file = save_encode_game(save_header_named("Settings"));
    running_values(config_block);
    ASSERT_EQ(save_load_game(file), 1);

    // Both expected blocks start as copies of the loaded one, so they differ from it only in
    // fields the two helpers write. A field that neither helper sets compares equal whatever the
    // load did with it.
    ConfigBlock saved = config_block, running = config_block;
    saved_values(saved);
    running_values(running);
    struct Case {
        const char* what;
        std::function<bool(const ConfigBlock&, const ConfigBlock&)> same;
        bool kept; // the running program's value stays
    };
    // Each case compares only its own fields, so a failure names the setting that went wrong. The
    // flag at its end picks which of the two expected blocks the loaded one must match.
    const Case cases[] = {
        {"best scores",
         [](const ConfigBlock& a, const ConfigBlock& b) { return a.best_score[12] == b.best_score[12]; },
         true},
        {"wins", [](const ConfigBlock& a, const ConfigBlock& b) { return a.wins[12] == b.wins[12]; }, true},
        {"losses", [](const ConfigBlock& a, const ConfigBlock& b) { return a.losses[31] == b.losses[31]; },
         true},
        {"U.S. campaign progress",
         [](const ConfigBlock& a, const ConfigBlock& b) {
             return a.us_campaign_progress == b.us_campaign_progress;
         },
         true},
        {"I.L.A. campaign progress",
         [](const ConfigBlock& a, const ConfigBlock& b) {
             return a.ila_campaign_progress == b.ila_campaign_progress;
         },
         true},
        {"3D switch",
         [](const ConfigBlock& a, const ConfigBlock& b) { return a.hardware_3d == b.hardware_3d; }, true},
        {"resolution",
         [](const ConfigBlock& a, const ConfigBlock& b) { return a.resolution_bits == b.resolution_bits; },
         true},
        {"volumes",
         [](const ConfigBlock& a, const ConfigBlock& b) {
             return a.music_volume == b.music_volume && a.effects_volume == b.effects_volume &&
                    a.speech_volume == b.speech_volume;
         },
         false},
        {"switches",
         [](const ConfigBlock& a, const ConfigBlock& b) {
             return a.lights_on == b.lights_on && a.trails_on == b.trails_on &&
                    a.shadows_on == b.shadows_on && a.effects_on == b.effects_on && a.fog_bits == b.fog_bits;
         },
         false},
        {"hot keys",
         [](const ConfigBlock& a, const ConfigBlock& b) {
             // The whole table is compared, but only pair 19 can differ, as the other pairs were
             // copied from the loaded block itself. It must hold 'K' from the save, not 'L'.
             return std::memcmp(a.hotkeys, b.hotkeys, sizeof a.hotkeys) == 0;
         },
         false},
        {"last statistics",
         [](const ConfigBlock& a, const ConfigBlock& b) {
             return a.last_stats[12][1] == b.last_stats[12][1];
         },
         false},
        {"player name",
         [](const ConfigBlock& a, const ConfigBlock& b) {
             // The comparison stops at the terminating zero, so bytes left behind the shorter name
             // do not count.
             return std::strcmp(a.player_name, b.player_name) == 0;
         },
         false},
    };
    // For example, best_score[12] is checked against running and must still be 90, while
    // music_volume is checked against saved and must be 110 again.
    for (const Case& c : cases)
        EXPECT_TRUE(c.same(config_block, c.kept ? running : saved)) << c.what;
    // The block is a global that other tests in the process share, so it is emptied here and the
    // live hot key pointer is set to the start of its table.
    config_block = ConfigBlock{};
    current_hotkeys = &config_block.hotkeys[0][0];
}

// A saved game is a file too: volumes it holds outside 0..1024 come back
// held to that range.
TEST(SavedSettings, VolumesOutsideTheirRangeInASaveAreHeld) {
    Scenario scenario;
    if (!scenario.load_demo_mission()) GTEST_SKIP() << "no demo data set";
    cfg_set_defaults(1, 0);
    cfg_install_default_hotkeys();
    // One volume above the range, one below and one inside: 5000 must come back as the maximum, -7
    // as 0, and 300 unchanged.
    config_block.music_volume = 5000;
    config_block.effects_volume = -7;
    config_block.speech_volume = 300;
    // The block is not reset between save and load, so a load that left the volumes alone would
    // leave 5000 and -7 there and fail the checks below.
    const std::vector<u8> file = save_encode_game(save_header_named("Loud"));
    ASSERT_EQ(save_load_game(file), 1);
    EXPECT_EQ(config_block.music_volume, CFG_VOLUME_MAX);
    EXPECT_EQ(config_block.effects_volume, 0);
    EXPECT_EQ(config_block.speech_volume, 300);
    config_block = ConfigBlock{};
    current_hotkeys = &config_block.hotkeys[0][0];
}

} // namespace

}  // namespace saved_settings_test_cpp
