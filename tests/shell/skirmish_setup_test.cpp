// The skirmish set-up as a player meets it: a real (hidden) window, the fake
// clock, clicks and keys injected as window events; the screen's own loop
// for Start, Back and Esc, single passes of its controls for the rest; and
// the quick skirmish's draws.
//
// After a deliberate change to the drawing, look at the frame and write the
// golden again: tests/support/make_goldens.sh test_shell 'SkirmishSetup.*'
// /tmp/skirmish_frames 800x600.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/keys.h"
#include "host/window.h"
#include "map/skirmish.h"
#include "media/blit.h"
#include "media/sound_fx.h"
#include "net/map_list.h"
#include "net/net_state.h"
#include "platform/startup.h"
#include "platform/timers.h"
#include "platform/translate.h"
#include "script/roe.h"
#include "script/screens_fixture.h"
#include "script/script_slots.h"
#include "shell/skirmish_setup.h"
#include "shell/shell_words.h"
#include "sim/random.h"

namespace skirmish_setup_test_cpp {

namespace {

using screens_test::Presents;
using screens_test::SCREEN_W;
using screens_test::tga;

constexpr i32 START_X = 400, BACK_X = 0, BUTTON_Y = 578;
constexpr i32 ILA_Y = 382, ARMY_X = 362;
constexpr i32 DIFF_X = 659, DIFF_Y = 308;

i32 swatch_x(i32 d) { return 543 + 39 * d; }

// Pattern i of the test's list: a colour of its own, easy to tell apart.
u16 pattern_colour(i32 i) { return img_pixel(8 + i, 20 - i, 12 + (i % 3) * 4); }

class SkirmishSetup : public screens_test::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        for (NetPlayerRecord& r : net_player_table) r = NetPlayerRecord{};
        skirmish_difficulty = 0;
        write_patterns(9);
        // The rules panel's art, which it needs.
        for (const char* name : {"arrowup", "arrowdn", "arrowups", "arrowdns", "splysld"})
            write(std::string("data/tgas/") + name + ".tga", tga(10, 12, [](i32, i32) { return img_pixel(20, 20, 20); }));
        write("data/missions/miss50.mis", "MISSION_DESC \"Twin_Rivers\"\n");
        write("data/missions/miss53.mis", "; none\n");
        inject_focus(true);
        plat_pump_frame();
    }
    void TearDown() override {
        close_screen();
        for (NetPlayerRecord& r : net_player_table) r = NetPlayerRecord{};
        skirmish_active = 0;
        skirmish_difficulty = 0;
        skirmish_folder_index = 0;
        current_mission_number = 0;
        start_map_number = 0;
        shell_request = 0;
        player_side_flag = 0;
        roe_reset_defaults();
        ScreenFixture::TearDown();
    }

    // Pattern i's file under the data root.
    static std::string pattern_file(i32 i) {
        char name[IMAGE_PATH_SIZE];
        net_camouflage_file(i, 0, name, sizeof name);
        std::string relative = name;
        for (char& c : relative)
            if (c == '\\') c = '/';
        return relative;
    }
    void write_patterns(i32 count) const {
        for (i32 i = 0; i < count; ++i) {
            const u16 colour = pattern_colour(i);
            write(pattern_file(i), tga(8, 8, [colour](i32, i32) { return colour; }));
        }
    }
    // What the screen loads before its first frame, for single passes.
    static void open_screen() {
        net_load_camouflage_textures();
        shell_load_skirmish_art();
        roe_load_panel_images(510, 118);
        net_build_map_list(430, 100);
    }
    static void close_screen() {
        roe_free_panel_images();
        net_free_map_list();
        shell_free_skirmish_art();
        net_free_camouflage_textures();
    }
    // One pass of the controls with the mouse at (x, y), a button pressed.
    static void pass(i32 x, i32 y, i32 button = 0) {
        inject_mouse_move(x, y);
        if (button) inject_mouse_button(button, true);
        plat_pump_frame();
        shell_draw_skirmish_setup();
        if (button) {
            inject_mouse_button(button, false);
            plat_pump_frame();
        }
    }
    static u16 pixel(i32 x, i32 y) { return display_frame_buffer[y * SCREEN_W + x] & 0x7FFF; }
    static u16 tinted(u16 c, i32 dr, i32 dg, i32 db) {
        auto ch = [](i32 v) { return v < 0 ? 0 : v > 31 ? 31 : v; };
        return img_pixel(ch(img_red(c) + dr), ch(img_green(c) + dg), ch(img_blue(c) + db));
    }
};

TEST_F(SkirmishSetup, StartTwiceWithinNineFramesCancels) {
    // A click made at pump n lands on the screen's frame n: the first comes
    // on frame 3, the countdown's first; its ninth is frame 11.
    const struct {
        const char* what;
        std::vector<i32> click_pumps;
        i32 result;
        i32 presents;
    } cases[] = {
        {"one click starts after nine frames", {3}, 1, 11},
        {"a second click soon after", {3, 6}, 0, 0},
        {"a second click on the ninth frame", {3, 11}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Presents::count = 0;
        for (i32 p : c.click_pumps) inject_click_at(p, START_X + 20, BUTTON_Y + 10);
        if (c.result == 0) inject_key_tap_at(16, VK_ESCAPE);
        EXPECT_EQ(shell_run_skirmish_setup(), c.result);
        EXPECT_EQ(skirmish_active, c.result);
        if (c.result == 1) {
            EXPECT_EQ(Presents::count, c.presents);
            EXPECT_EQ(current_mission_number, 50);
            EXPECT_EQ(start_map_number, 51);
        } else {
            EXPECT_EQ(shell_request, SHELL_REQUEST_MAIN_MENU);
        }
        // Everything the screen loaded is freed either way.
        EXPECT_EQ(net_map_list.count, 0);
        EXPECT_EQ(net_camouflage.count, 0);
        shell_request = 0;
        skirmish_active = 0;
    }
}

TEST_F(SkirmishSetup, StartGivesEachSideItsArmyAndTheChosenMap) {
    // The player takes I.L.A., the computer the other pattern, the second map.
    inject_click_at(3, ARMY_X + 20, ILA_Y + 5);
    inject_click_at(6, 260, 75 + 16 + 18 - 6);
    inject_click_at(9, START_X + 20, BUTTON_Y + 10);
    skirmish_folder_index = 4;
    net_unit_state_batch_limit = 10;
    ASSERT_EQ(shell_run_skirmish_setup(), 1);
    EXPECT_EQ(shell_get_player_slot_flag(0), 0);  // ILA
    EXPECT_EQ(shell_get_player_slot_flag(1), 1);  // US
    EXPECT_EQ(skirmish_opponent_army, 1);
    EXPECT_EQ(player_side_flag, 1);
    EXPECT_EQ(current_mission_number, 53);
    EXPECT_EQ(start_map_number, 54);
    EXPECT_EQ(skirmish_folder_index, 0);
    EXPECT_EQ(net_player_table[0].camouflage, 0);
    EXPECT_EQ(net_player_table[1].camouflage, 1);
    EXPECT_EQ(net_unit_state_batch_limit, 128);
    EXPECT_EQ(net_packet_budget, 256);
}

TEST_F(SkirmishSetup, OpeningAgainKeepsTheArmyButNotTheColours) {
    inject_click_at(3, ARMY_X + 20, ILA_Y + 5);
    inject_key_tap_at(7, VK_ESCAPE);
    EXPECT_EQ(shell_run_skirmish_setup(), 0);
    EXPECT_EQ(shell_get_player_slot_flag(1), 1);
    net_player_table[0].camouflage = 4;
    net_player_table[1].camouflage = 5;

    inject_key_tap_at(3, VK_ESCAPE);
    EXPECT_EQ(shell_run_skirmish_setup(), 0);
    EXPECT_EQ(shell_get_player_slot_flag(1), 1);  // still the computer's army: the player stays ILA
    EXPECT_EQ(net_player_table[0].camouflage, 0);
    EXPECT_EQ(net_player_table[1].camouflage, 1);
    EXPECT_EQ(skirmish_active, 0);
    EXPECT_EQ(shell_request, SHELL_REQUEST_MAIN_MENU);
}

TEST_F(SkirmishSetup, BackLeavesForTheMainMenu) {
    inject_click_at(3, BACK_X + 20, BUTTON_Y + 10);
    skirmish_active = 1;
    EXPECT_EQ(shell_run_skirmish_setup(), 0);
    EXPECT_EQ(skirmish_active, 0);
    EXPECT_EQ(net_state, NET_STATE_OFF);
    EXPECT_EQ(shell_request, SHELL_REQUEST_MAIN_MENU);
}

TEST_F(SkirmishSetup, WithoutAMapStartDoesNothing) {
    for (const char* name : {"data/missions/miss50.mis", "data/missions/miss53.mis"})
        std::remove((folder.root() + "/" + name).c_str());
    host_files_forget_listings();
    inject_click_at(3, START_X + 20, BUTTON_Y + 10);
    inject_key_tap_at(16, VK_ESCAPE);
    EXPECT_EQ(shell_run_skirmish_setup(), 0);
    EXPECT_EQ(skirmish_active, 0);
    EXPECT_EQ(current_mission_number, 0);
}

TEST_F(SkirmishSetup, TheDifficultyZonesNarrowestFirst) {
    const struct {
        i32 dx, dy;
        i32 before, after;
    } cases[] = {
        {10, 20, 2, 0}, {31, 20, 2, 0}, {32, 20, 0, 1}, {82, 20, 0, 1}, {83, 20, 0, 2}, {108, 20, 0, 2},
        {9, 20, 1, 1},  {109, 20, 1, 1}, {50, 7, 0, 0},  {50, 33, 2, 2},  {50, 8, 0, 1},  {50, 32, 2, 1},
    };
    shell_load_skirmish_art();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "at +" << c.dx << ", +" << c.dy);
        skirmish_difficulty = c.before;
        inject_mouse_move(DIFF_X + c.dx, DIFF_Y + c.dy);
        inject_mouse_button(HOST_BUTTON_LEFT, true);
        plat_pump_frame();
        shell_run_difficulty_widget(DIFF_X, DIFF_Y);
        EXPECT_EQ(skirmish_difficulty, c.after);
        inject_mouse_button(HOST_BUTTON_LEFT, false);
        plat_pump_frame();
    }
    // Hovering alone changes nothing.
    skirmish_difficulty = 0;
    inject_mouse_move(DIFF_X + 100, DIFF_Y + 20);
    plat_pump_frame();
    shell_run_difficulty_widget(DIFF_X, DIFF_Y);
    EXPECT_EQ(skirmish_difficulty, 0);
}

TEST_F(SkirmishSetup, SwatchClicksChooseTheComputersWithTheLeftAndThePlayersWithTheRight) {
    open_screen();
    net_player_table[0].camouflage = 0;
    net_player_table[1].camouflage = 1;
    const i32 y = 420;
    pass(swatch_x(3) + 10, y, HOST_BUTTON_LEFT);
    EXPECT_EQ(net_player_table[1].camouflage, 3);
    pass(swatch_x(4) + 10, y, HOST_BUTTON_RIGHT);
    EXPECT_EQ(net_player_table[0].camouflage, 4);
    // A chosen swatch does not answer: neither side takes the other's.
    pass(swatch_x(3) + 10, y, HOST_BUTTON_RIGHT);
    pass(swatch_x(4) + 10, y, HOST_BUTTON_LEFT);
    EXPECT_EQ(net_player_table[0].camouflage, 4);
    EXPECT_EQ(net_player_table[1].camouflage, 3);
    // Past the shown six, nothing.
    pass(swatch_x(6) + 10, y, HOST_BUTTON_LEFT);
    EXPECT_EQ(net_player_table[1].camouflage, 3);
}

TEST_F(SkirmishSetup, SwatchFramesAndTints) {
    const u16 computer_frame = img_pixel(27, 27, 16), player_frame = img_pixel(31, 6, 6), hover_frame = img_pixel(0, 12, 21);
    const struct {
        const char* what;
        i32 patterns;
        i32 player, computer;
        i32 top;  // the frames' top row
    } cases[] = {
        {"nine patterns", 9, 2, 0, 410},
        {"the same pattern shows the computer's frame alone", 9, 0, 0, 410},
        {"six patterns sit lower", 6, 2, 0, 412},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        close_screen();
        for (i32 i = c.patterns; i < 9; ++i) std::remove((folder.root() + "/" + pattern_file(i)).c_str());
        host_files_forget_listings();
        open_screen();
        ASSERT_EQ(net_camouflage.count, c.patterns);
        net_player_table[0].camouflage = c.player;
        net_player_table[1].camouflage = c.computer;
        plat_clear_frame_buffer();
        pass(swatch_x(5) + 10, c.top + 10);  // hovering the last swatch
        EXPECT_EQ(pixel(swatch_x(c.computer), c.top), computer_frame);
        EXPECT_EQ(pixel(swatch_x(c.computer) + 5, c.top + 5), pattern_colour(c.computer)) << "the computer's is not tinted";
        if (c.player != c.computer) {
            EXPECT_EQ(pixel(swatch_x(c.player), c.top), player_frame);
            EXPECT_EQ(pixel(swatch_x(c.player) + 5, c.top + 5), tinted(pattern_colour(c.player), -2, -12, -12));
        }
        EXPECT_EQ(pixel(swatch_x(5), c.top), hover_frame);
        EXPECT_EQ(pixel(swatch_x(5) + 5, c.top + 5), pattern_colour(5));
        // Neither chosen nor hovered: darkened, without a frame.
        EXPECT_EQ(pixel(swatch_x(3) + 5, c.top + 5), tinted(pattern_colour(3), -8, -8, -8));
        EXPECT_EQ(pixel(swatch_x(3), c.top), 0);
        // Above the frames nothing is drawn.
        EXPECT_EQ(pixel(swatch_x(c.computer), c.top - 1), 0);
    }
    close_screen();
}

TEST_F(SkirmishSetup, ArrowKeysPageThePatternsAndColoursPastTheListMatchNothing) {
    open_screen();
    net_player_table[0].camouflage = 40;  // from a record: past the nine loaded
    net_player_table[1].camouflage = -3;
    const u16 computer_frame = img_pixel(27, 27, 16), player_frame = img_pixel(31, 6, 6);
    plat_clear_frame_buffer();
    pass(10, 10);
    for (i32 d = 0; d < 6; ++d) {
        EXPECT_NE(pixel(swatch_x(d), 410), computer_frame) << d;
        EXPECT_NE(pixel(swatch_x(d), 410), player_frame) << d;
    }
    // Nine patterns: three pages to the right, then no more.
    const auto tap = [](u32 vk) {
        inject_key(vk, true);
        pass(10, 10);
        inject_key(vk, false);
        pass(10, 10);
    };
    for (i32 k = 0; k < 5; ++k) tap(VK_RIGHT);
    EXPECT_EQ(net_camouflage.scroll, 3);
    plat_clear_frame_buffer();
    pass(10, 10);
    EXPECT_EQ(pixel(swatch_x(5) + 5, 415), tinted(pattern_colour(8), -8, -8, -8));
    tap(VK_LEFT);
    EXPECT_EQ(net_camouflage.scroll, 2);
    // A click on the left arrow's band pages back too.
    pass(544 + 10, 450, HOST_BUTTON_LEFT);
    EXPECT_EQ(net_camouflage.scroll, 1);
}

TEST_F(SkirmishSetup, TheMapListChoosesByClickAndScrollsWithinItself) {
    for (i32 n = 54; n <= 62; ++n) write("data/missions/miss" + std::to_string(n) + ".mis", "");
    open_screen();
    ASSERT_EQ(net_map_list.count, 11);
    // Row i's text stands on y = 75 - scroll + 16 + 18 i.
    pass(300, 75 + 16 + 18 * 2 - 5, HOST_BUTTON_LEFT);
    EXPECT_EQ(net_selected_map_number(), 54);
    EXPECT_EQ(net_map_list.hovered, 2);
    // The wheel moves 9 pixels a notch, no further than the last row.
    for (i32 k = 0; k < 30; ++k) {
        inject_mouse_move(300, 100);
        inject_mouse_wheel(-1);
        plat_pump_frame();
        shell_draw_skirmish_setup();
    }
    EXPECT_EQ(net_map_list.scroll, 18 * 11 - 100);
    inject_mouse_wheel(1);
    plat_pump_frame();
    shell_draw_skirmish_setup();
    EXPECT_EQ(net_map_list.scroll, 18 * 11 - 100 - 9);
    // Outside the box a click chooses nothing.
    pass(300, 75 + 100 + 2, HOST_BUTTON_LEFT);
    EXPECT_EQ(net_selected_map_number(), 54);
}

TEST_F(SkirmishSetup, QuickSkirmishDrawsColourThenArmy) {
    for (u32 seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        sim_seed_random(seed);
        const i32 colour = sim_random() % 6;
        const i32 computer_army = sim_random() % 2;
        sim_seed_random(seed);
        roe_table[0].value = 0;
        ASSERT_EQ(shell_setup_random_skirmish(57), 1);
        const i32 player = net_player_table[0].camouflage, computer = net_player_table[1].camouflage;
        EXPECT_EQ(player, colour);
        EXPECT_EQ(computer, (colour + 1) % 6);
        EXPECT_NE(player, computer);
        EXPECT_LT(computer, 6);
        EXPECT_EQ(shell_get_player_slot_flag(1), computer_army);
        EXPECT_EQ(shell_get_player_slot_flag(0), 1 - computer_army);
        EXPECT_EQ(skirmish_opponent_army, computer_army);
        EXPECT_EQ(player_side_flag, computer_army);  // an ILA player when the computer is US
        EXPECT_EQ(skirmish_active, 1);
        EXPECT_EQ(current_mission_number, 57);
        EXPECT_EQ(start_map_number, 58);
        EXPECT_EQ(skirmish_folder_index, 0);
        EXPECT_EQ(roe_table[0].value, 1);  // the rules back to their defaults
    }
}

}  // namespace

namespace {

// The whole screen on the demo's art and fonts, with two maps of its own.
class SkirmishSetupDemo : public testing::Test {
protected:
    TempFolder folder;
    FakeClock clock{1000};
    ExitGuard exits;
    MainWindow window;
    f32 saved_rating = cpu_rating;
    bool ready = false;

    void SetUp() override {
        if (!copy_demo_data(folder.root())) GTEST_SKIP() << "no demo data set";
        ASSERT_TRUE(window.ok());
        hardware_3d_on = 0;
        cpu_rating = 400.0f;  // smoothed text, as on a player's machine
        ASSERT_EQ(plat_open_windowed_display(800, 600, 16), 1);
        plat_reset_translation();
        img_load_font(4, "data\\fonts\\fontk16.tga");
        img_load_font(5, "data\\fonts\\fontk16i.tga");
        for (NetPlayerRecord& r : net_player_table) r = NetPlayerRecord{};
        // The pattern arrows blink on the frames counted since the program
        // started: earlier screens would shift the blink of the frame kept.
        net_camouflage.frame = 0;
        folder.write("data/missions/miss50.mis", "MISSION_DESC \"Twin_Rivers\" data\\tgas\\infoimag.tga\n");
        folder.write("data/missions/miss51.mis", "; a map without a title\n");
        host_files_forget_listings();
        Presents::count = 0;
        Presents::keep({});
        Presents::chained = display_hooks.present_begin;
        display_hooks.present_begin = Presents::hook;
        inject_focus(true);
        plat_pump_frame();
        ready = true;
    }
    void TearDown() override {
        cpu_rating = saved_rating;
        if (!ready) return;
        display_hooks.present_begin = Presents::chained;
        img_free_all_fonts();
        plat_close_display();
        for (NetPlayerRecord& r : net_player_table) r = NetPlayerRecord{};
        skirmish_active = 0;
        shell_request = 0;
        roe_reset_defaults();
    }
};

TEST_F(SkirmishSetupDemo, GoldenFrame) {
    // The computer takes the third pattern with a click and plays I.L.A.;
    // the difficulty is Medium.
    net_player_table[1].side = 0;
    skirmish_difficulty = 1;
    inject_click_at(3, swatch_x(2) + 10, 420);
    Presents::keep({8});
    inject_key_tap_at(10, VK_ESCAPE);
    EXPECT_EQ(shell_run_skirmish_setup(), 0);
    ASSERT_EQ(Presents::kept.size(), 1u);
    ASSERT_EQ(Presents::kept[0].size(), 800u * 600u);
    EXPECT_EQ(net_player_table[1].camouflage, 2);
    screens_test::ScreenFixture::expect_golden("skirmish_setup", Presents::kept[0], 800, 600);
    skirmish_difficulty = 0;
}

// The screen looks the same whatever ran before it: the lobby, for one,
// leaves text smoothing and a drop shadow on, and the rules panel, drawn
// before the difficulty name in each frame, still draws its lines plain.
TEST_F(SkirmishSetupDemo, TheRulesPanelLooksTheSameWhateverScreenRanBefore) {
    const auto frame_after = [](i32 smoothing, i32 shadow) {
        img_set_text_smoothing(smoothing);
        img_set_text_shadow(shadow, 1, 1);
        net_camouflage.frame = 0;  // the arrows blink alike in both
        Presents::count = 0;
        Presents::keep({8});
        inject_key_tap_at(10, VK_ESCAPE);
        EXPECT_EQ(shell_run_skirmish_setup(), 0);
        return Presents::kept[0];
    };
    const std::vector<u16> plain = frame_after(0, 0);
    const std::vector<u16> after_lobby = frame_after(1, 1);
    ASSERT_EQ(plain.size(), 800u * 600u);
    ASSERT_EQ(after_lobby.size(), plain.size());
    i32 differing = 0;
    for (size_t i = 0; i < plain.size(); ++i) differing += plain[i] != after_lobby[i];
    EXPECT_EQ(differing, 0);
}

}  // namespace

}  // namespace skirmish_setup_test_cpp
