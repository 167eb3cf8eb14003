// The settings screen on the demo's art, driven with injected clicks and
// keys: what each control stores through Apply, the Cancel question, the 3D
// switch locked during a mission, and a golden frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/files.h"
#include "host/keys.h"
#include "net/net_state.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/input.h"
#include "render3d/lights.h"
#include "render3d/model_draw.h"
#include "render3d/view_switches.h"
#include "script/screens_fixture.h"
#include "shell/config.h"
#include "shell/settings_screen.h"
#include "shell/shell_words.h"
#include "sim/mission_state.h"
#include "sim/sim_step.h"
#include "ui/hotkeys.h"
#include "ui/modal_frame.h"

namespace settings_screen_test_cpp {

using screens_test::Presents;

namespace {

// Where the controls are (inside their rows).
constexpr i32 APPLY_X = 600, APPLY_Y = 565, CANCEL_X = 600, CANCEL_Y = 520;
constexpr i32 SWITCH_X = 628;
constexpr i32 SHADOWS_Y = 120, LIGHTS_Y = 141, THREE_D_Y = 98;
constexpr i32 BAR_X = 589, MUSIC_Y = 347, SPEECH_Y = 390;
constexpr i32 RES_X = 500, RES_800_Y = 268, RES_1024_Y = 290;
// The screen pumps three times as it opens, then once a frame.
constexpr i32 FIRST_FRAME_PUMP = 4;

class SettingsScreen : public testing::Test {
protected:
    TempFolder folder;
    FakeClock clock{1000};
    ExitGuard exits;
    MainWindow window;
    bool ready = false;

    void SetUp() override {
        if (!copy_demo_data(folder.root())) GTEST_SKIP() << "no demo data set";
        ASSERT_TRUE(window.ok());
        hardware_3d_on = 0;
        ASSERT_EQ(plat_open_windowed_display(800, 600, 16), 1);
        host_files_forget_listings();
        cfg_set_defaults(1, 0);
        cfg_ensure_default_hotkeys();
        Presents::count = 0;
        Presents::keep({});
        Presents::chained = display_hooks.present_begin;
        display_hooks.present_begin = Presents::hook;
        inject_focus(true);
        plat_pump_frame();
        ready = true;
    }
    void TearDown() override {
        if (!ready) return;
        display_hooks.present_begin = Presents::chained;
        plat_close_display();
        in_mission = 0;
        config_block = ConfigBlock{};
        current_hotkeys = &config_block.hotkeys[0][0];
        // Apply sets the live shadows switch: back to the default.
        r3d_shadows_enabled = 1;
    }
};

TEST_F(SettingsScreen, EachControlStoresThroughApply) {
    struct Case {
        const char* what;
        i32 x, y;
        std::function<void(const ConfigBlock&)> check;
    };
    const Case cases[] = {
        {"the music bar at 50 stores 550", BAR_X + 50, MUSIC_Y, [](const ConfigBlock& b) { EXPECT_EQ(b.music_volume, 550); }},
        {"the speech bar past its end stores 1024", BAR_X + 93, SPEECH_Y,
         [](const ConfigBlock& b) { EXPECT_EQ(b.speech_volume, 1024); }},
        {"the shadows switch goes off, live too", SWITCH_X, SHADOWS_Y,
         [](const ConfigBlock& b) {
             EXPECT_EQ(b.shadows_on, 0);
             // The model drawing reads the live switch: a mission under way
             // loses its shadows at once, not at the next mission.
             EXPECT_EQ(r3d_shadows_enabled, 0);
         }},
        {"the lights switch goes on, live too", SWITCH_X, LIGHTS_Y,
         [](const ConfigBlock& b) {
             EXPECT_EQ(b.lights_on, 1);
             EXPECT_EQ(dynamic_lights_on, 1);
         }},
        {"800 x 600", RES_X, RES_800_Y, [](const ConfigBlock& b) { EXPECT_EQ(b.resolution_bits, 2); }},
        {"1024 x 768", RES_X, RES_1024_Y, [](const ConfigBlock& b) { EXPECT_EQ(b.resolution_bits, 4); }},
    };
    for (const Case& c : cases) {
        cfg_set_defaults(1, 0);
        cfg_ensure_default_hotkeys();
        dynamic_lights_on = 0;
        r3d_shadows_enabled = 1;
        // A switch that is off takes a click once the mouse has been over
        // it a frame, as a player's does.
        inject_mouse_move(c.x, c.y);
        inject_click_at(FIRST_FRAME_PUMP + 2, c.x, c.y);
        inject_click_at(FIRST_FRAME_PUMP + 8, APPLY_X, APPLY_Y);
        cfg_run_settings_screen();
        c.check(config_block);
        // And the file says the same.
        ConfigBlock saved = config_block;
        config_block = ConfigBlock{};
        ASSERT_EQ(cfg_load_file(), 1) << c.what;
        EXPECT_EQ(std::memcmp(&saved, &config_block, sizeof saved), 0) << c.what;
        EXPECT_EQ(current_hotkeys, &config_block.hotkeys[0][0]) << c.what;
    }
    dynamic_lights_on = 0;
    r3d_shadows_enabled = 1;
}

// Apply asks the mission view to turn every model again on its next drawn
// frame; a screen left without Apply does not.
TEST_F(SettingsScreen, ApplyAsksForEveryModelToBeTurnedAgain) {
    force_retransform = 0;
    inject_mouse_move(APPLY_X, APPLY_Y);
    inject_click_at(FIRST_FRAME_PUMP + 2, APPLY_X, APPLY_Y);
    cfg_run_settings_screen();
    EXPECT_EQ(force_retransform, 1);
    force_retransform = 0;
}

TEST_F(SettingsScreen, CancelAsksAndYesDropsTheChanges) {
    struct Case {
        const char* what;
        u32 answer;
        i32 shadows_after;
    };
    // No stays on the screen with the change still there; Apply then keeps it.
    for (const Case c : {Case{"No keeps the change", 'N', 0}, Case{"Yes drops it", 'Y', 1}}) {
        cfg_set_defaults(1, 0);
        cfg_ensure_default_hotkeys();
        std::remove((folder.root() + "/data/gamesave/config.gam").c_str());
        host_files_forget_listings();
        inject_click_at(FIRST_FRAME_PUMP + 2, SWITCH_X, SHADOWS_Y);
        inject_click_at(FIRST_FRAME_PUMP + 6, CANCEL_X, CANCEL_Y);
        inject_key_at(FIRST_FRAME_PUMP + 12, c.answer, true);
        inject_key_at(FIRST_FRAME_PUMP + 20, c.answer, false);
        if (c.answer == 'N') inject_click_at(FIRST_FRAME_PUMP + 40, APPLY_X, APPLY_Y);
        cfg_run_settings_screen();
        EXPECT_EQ(config_block.shadows_on, c.shadows_after) << c.what;
        EXPECT_EQ(plat_data_file_exists(CONFIG_FILE_PATH), c.answer == 'N' ? 1 : 0) << c.what;
    }
}

// With nothing changed there is nothing to lose: Cancel leaves at once. Had
// it asked, the N would keep the screen up and Apply would write the file.
TEST_F(SettingsScreen, CancelWithNothingChangedLeavesWithoutAsking) {
    struct Case {
        const char* what;
        i32 switch_clicks;
    };
    for (const Case c : {Case{"untouched", 0}, Case{"a switch turned on and off again", 2}}) {
        cfg_set_defaults(1, 0);
        cfg_ensure_default_hotkeys();
        std::remove((folder.root() + "/data/gamesave/config.gam").c_str());
        host_files_forget_listings();
        for (i32 k = 0; k < c.switch_clicks; ++k) inject_click_at(FIRST_FRAME_PUMP + 2 + 4 * k, SWITCH_X, SHADOWS_Y);
        inject_click_at(FIRST_FRAME_PUMP + 12, CANCEL_X, CANCEL_Y);
        inject_key_at(FIRST_FRAME_PUMP + 18, 'N', true);
        inject_key_at(FIRST_FRAME_PUMP + 26, 'N', false);
        inject_click_at(FIRST_FRAME_PUMP + 40, APPLY_X, APPLY_Y);
        cfg_run_settings_screen();
        EXPECT_EQ(plat_data_file_exists(CONFIG_FILE_PATH), 0) << c.what;
        EXPECT_EQ(config_block.shadows_on, 1) << c.what;
        for (i32 i = 0; i < 50; ++i) plat_pump_frame();  // what was meant for a question goes
    }
}

// The resolution a file names shows as its button's current look, and Apply
// stores it back: 1 (640 x 480) shows the 640 button current and becomes 0;
// 8 (1280 x 960) has no button, shows none current and stays.
TEST_F(SettingsScreen, TheStoredResolutionShowsAndApplies) {
    struct Case {
        const char* what;
        i32 stored;
        i32 current;  // button shown in its current look, -1 none
        i32 applied;
    };
    const Case cases[] = {
        {"1 shows 640 x 480 current and applies 0", 1, 0, 0},
        {"0 is 640 x 480 too", 0, 0, 0},
        {"2 shows 800 x 600", 2, 1, 2},
        {"4 shows 1024 x 768", 4, 2, 4},
        {"8 shows none and stays", 8, -1, 8},
    };
    const char* const looks[2][3] = {{"640butt", "800butt", "102butt"}, {"640butth", "800butth", "102butth"}};
    std::vector<u16> art[2][3];
    for (i32 look = 0; look < 2; ++look)
        for (i32 b = 0; b < 3; ++b) {
            ImageRecord r{};
            ui_load_image_record(&r, (std::string("data\\config\\") + looks[look][b] + ".tga").c_str());
            ASSERT_EQ(r.image.width, 390);
            ASSERT_EQ(r.image.height, 21);
            art[look][b].assign(r.image.pixels, r.image.pixels + 390 * 21);
            ui_free_image_record(&r);
        }
    for (const Case& c : cases) {
        cfg_set_defaults(c.stored, 0);
        cfg_ensure_default_hotkeys();
        Presents::count = 0;
        Presents::keep({1});
        inject_mouse_move(10, 10);
        inject_click_at(FIRST_FRAME_PUMP + 4, APPLY_X, APPLY_Y);
        cfg_run_settings_screen();
        ASSERT_EQ(Presents::kept[0].size(), 800u * 600u) << c.what;
        for (i32 b = 0; b < 3; ++b) {
            std::vector<u16> shown;
            for (i32 y = 237 + 22 * b; y < 237 + 22 * b + 21; ++y)
                shown.insert(shown.end(), Presents::kept[0].begin() + y * 800 + 402,
                             Presents::kept[0].begin() + y * 800 + 402 + 390);
            EXPECT_EQ(shown, art[b == c.current ? 1 : 0][b]) << c.what << ", button " << b;
        }
        EXPECT_EQ(config_block.resolution_bits, c.applied) << c.what;
    }
}

// During a mission the 3D switch does not flip, and its row is darkened.
TEST_F(SettingsScreen, TheThreeDSwitchIsLockedInAMission) {
    std::vector<std::vector<u16>> frames;
    for (const i32 mission : {0, 1}) {
        cfg_set_defaults(1, 0);
        cfg_ensure_default_hotkeys();
        in_mission = mission;
        Presents::count = 0;
        Presents::keep({1});
        // Off the 3D row: the first frame has nothing hovered.
        inject_mouse_move(10, 10);
        if (mission) inject_click_at(FIRST_FRAME_PUMP + 2, SWITCH_X, THREE_D_Y);
        inject_click_at(FIRST_FRAME_PUMP + 8, APPLY_X, APPLY_Y);
        cfg_run_settings_screen();
        EXPECT_EQ(config_block.hardware_3d, 0) << mission;
        ASSERT_EQ(Presents::kept.size(), 1u);
        frames.push_back(Presents::kept[0]);
    }
    in_mission = 0;
    ASSERT_EQ(frames[0].size(), 800u * 600u);
    ASSERT_EQ(frames[1].size(), 800u * 600u);
    i32 darker = 0, other_changes = 0;
    for (i32 y = 0; y < 600; ++y)
        for (i32 x = 0; x < 800; ++x) {
            const u16 a = frames[0][y * 800 + x], b = frames[1][y * 800 + x];
            const bool in_row = x >= 383 && x < 383 + 234 && y >= 92 && y < 92 + 13;
            if (in_row && (b & 0x7FFF) < (a & 0x7FFF)) ++darker;
            if (!in_row && a != b) ++other_changes;
        }
    EXPECT_GT(darker, 234 * 13 / 2);
    EXPECT_EQ(other_changes, 0);
}

// In a network game the screen keeps reporting this machine's tick, so the
// others do not wait on a player who sits in the settings.
TEST_F(SettingsScreen, ANetworkGameHearsTheTickWhileTheScreenRuns) {
    struct Case {
        const char* what;
        i32 state, reported;
    };
    for (const Case c : {Case{"off line nothing is reported", NET_STATE_OFF, 0},
                         Case{"a client reports", NET_STATE_CLIENT, 4321},
                         Case{"the host reports", NET_STATE_HOST, 4321}}) {
        net_player_table[1] = NetPlayerRecord{};
        net_player_id_table[1] = 7;
        net_local_player_id = 7;
        net_state = c.state;
        simulation_tick = 4321;
        inject_mouse_move(10, 10);
        inject_click_at(FIRST_FRAME_PUMP + 4, APPLY_X, APPLY_Y);
        cfg_run_settings_screen();
        net_state = NET_STATE_OFF;
        EXPECT_EQ(net_player_table[1].last_tick, c.reported) << c.what;
    }
    net_reset_player_tables();
    net_local_player_id = 0;
    simulation_tick = 0;
}

// A switch that is off still shows where it is: its dark lamp in its rim,
// with the mouse far from all of them.
TEST_F(SettingsScreen, SwitchesThatAreOffAreDrawn) {
    config_block.shadows_on = config_block.lights_on = config_block.trails_on = 0;
    config_block.effects_on = config_block.fog_bits = config_block.hardware_3d = 0;
    inject_mouse_move(100, 500);
    Presents::keep({3});
    inject_click_at(FIRST_FRAME_PUMP + 6, APPLY_X, APPLY_Y);
    cfg_run_settings_screen();
    ASSERT_EQ(Presents::kept.size(), 1u);
    const std::vector<u16>& f = Presents::kept[0];
    ASSERT_EQ(f.size(), 800u * 600u);
    const u16 rim = img_pixel(12, 18, 26);
    for (const i32 y : {89, 111, 132, 153, 174, 196}) {
        i32 rim_pixels = 0;
        for (i32 x = 618; x < 618 + 35; ++x) rim_pixels += (f[y * 800 + x] & 0x7FFF) == rim;
        EXPECT_EQ(rim_pixels, 35) << "the switch at row " << y;
    }
}

TEST_F(SettingsScreen, GoldenFrame) {
    // Lights on, 800 x 600 chosen, the mouse over Apply.
    config_block.lights_on = 1;
    config_block.resolution_bits = 2;
    config_block.music_volume = 330;
    inject_mouse_move(APPLY_X, APPLY_Y);
    Presents::keep({3});
    inject_click_at(FIRST_FRAME_PUMP + 6, APPLY_X, APPLY_Y);
    cfg_run_settings_screen();
    ASSERT_EQ(Presents::kept.size(), 1u);
    ASSERT_EQ(Presents::kept[0].size(), 800u * 600u);
    screens_test::ScreenFixture::expect_golden("settings_screen", Presents::kept[0], 800, 600);
}

}  // namespace

}  // namespace settings_screen_test_cpp
