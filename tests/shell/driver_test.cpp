// The game driver: the decisions it takes (mission numbers, the machine
// rating, display modes), the settings block and its file, and the front
// end run pass by pass on the demo data with pages and missions recorded.
#include <gtest/gtest.h>

#include <cstdint>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/dialog.h"
#include "host/keys.h"
#include "host/session.h"
#include "map/fog.h"
#include "script/triggers.h"
#include "render3d/depth_image.h"
#include "render3d/lights.h"
#include "render3d/model.h"
#include "render3d/model_draw.h"
#include "render3d/test_models.h"
#include "sim/rotation.h"
#include "sim/mission_state.h"
#include "map/terrain_draw.h"
#include "media/font.h"
#include "media/loading_screen.h"
#include "media/stream.h"
#include "net/lobby.h"
#include "net/net_screens.h"
#include "net/net_state.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/timers.h"
#include "platform/startup.h"
#include "script/popup.h"
#include "shell/camera.h"
#include "shell/config.h"
#include "shell/mission_loop.h"
#include "shell/pages.h"
#include "shell/shell.h"
#include "shell/shell_words.h"
#include "sim/particle_scripts.h"
#include "support/game_harness.h"
#include "support/harness.h"
#include "ui/minimap.h"

namespace driver_test_cpp {

namespace {

// --- Decisions ------------------------------------------------------------------------

TEST(DriverMissionNumber, IndirectionsFollowTheCampaignProgress) {
    struct Case {
        i32 n, us, ila, expected;
    };
    const Case cases[] = {
        {110, 0, 0, 10},  {130, 0, 0, 30},  {115, 0, 0, 15},  {110, 13, 0, 13}, {130, 0, 35, 35},
        {130, 13, 0, 30},  // the US progress does not lead the ILA campaign
        {110, 0, 35, 10},  {101, 0, 0, 1},  {100, 13, 35, 100}, {2, 13, 35, 2},   {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        config_block.us_campaign_progress = c.us;
        config_block.ila_campaign_progress = c.ila;
        EXPECT_EQ(shell_resolve_mission_number(c.n), c.expected) << c.n << " us " << c.us << " ila " << c.ila;
    }
    config_block = ConfigBlock{};
}

TEST(DriverCpuRating, CountsBecomeRatingsUpToTheCeiling) {
    struct Case {
        u64 count;
        u32 elapsed_ms;
        f32 expected;
    };
    const Case cases[] = {
        {4150000, 1000, 400.0f},  // exactly the threshold
        {2759750, 1000, 266.0f},  {6225000, 1000, 600.0f},
        {2075000, 500, 400.0f},    // a shorter measurement is scaled to the second
        {0, 1000, 0.0f},
        {10375ull * 5000, 1000, CPU_RATING_CEILING},
        {10375ull * 1000, 0, CPU_RATING_CEILING},  // a clock that never moved
        // Counts an i32 cannot hold stay correct.
        {0x100000000ull, 1000000, 0x100000000ull / 1000.0f / 10375.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(shell_cpu_rating_from_count(c.count, c.elapsed_ms), c.expected, 0.01f) << c.count;
}

TEST(DriverCpuRating, ThresholdsChooseResolutionAndParticleScript) {
    struct Case {
        f32 rating;
        i32 bits;
        const char* script;
    };
    const Case cases[] = {
        {0.0f, 1, "data\\maps\\lowpart.sct"},
        {400.0f, 1, "data\\maps\\lowpart.sct"},  // exactly 400 keeps the small ones
        {400.5f, 2, "data\\maps\\particle.sct"},
        {CPU_RATING_CEILING, 2, "data\\maps\\particle.sct"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shell_default_resolution_bits(c.rating), c.bits) << c.rating;
        EXPECT_STREQ(shell_particle_script_for(c.rating), c.script) << c.rating;
    }
}

TEST(DriverCpuRating, MeasurementEndsWhenTheClockStandsStill) {
    FakeClock clock(5000);
    EXPECT_EQ(shell_measure_cpu_speed(), static_cast<i32>(CPU_RATING_CEILING));
    EXPECT_EQ(cpu_rating, CPU_RATING_CEILING);
}

TEST(DriverScreenMode, ResolutionBitsChooseTheMissionView) {
    struct Case {
        i32 bits, w, h;
    };
    const Case cases[] = {
        {0, 640, 480},    {1, 640, 480},   {2, 800, 600},  {4, 1024, 768}, {8, 1280, 960},
        {6, 800, 600},    // 800 x 600 is tested first
        {12, 1024, 768},  {16, 640, 480},  {-1, 800, 600},
    };
    for (const Case& c : cases) {
        i32 w = 0, h = 0;
        shell_mission_view_size(c.bits, &w, &h);
        EXPECT_EQ(w, c.w) << c.bits;
        EXPECT_EQ(h, c.h) << c.bits;
    }
}

TEST(DriverScreenMode, WindowedViewKeepsTheWindowAndLaysOutTheMenuArea) {
    TempFolder folder;
    MainWindow window;
    ASSERT_TRUE(window.ok());
    shell_open_menu_display();
    config_block.resolution_bits = CFG_RESOLUTION_1024;
    view_width = 640;
    view_height = 480;
    shell_apply_screen_mode();
    EXPECT_EQ(display_width, 800);
    EXPECT_EQ(view_width, 800);
    EXPECT_EQ(view_height, 600);
    EXPECT_EQ(menu_area_width, 800);
    EXPECT_EQ(menu_area_height, 582);
    EXPECT_EQ(hud_offset_x, 0);
    EXPECT_EQ(hud_offset_y, 18);
    EXPECT_EQ(popup_request.x, 240);
    EXPECT_EQ(popup_request.y, 160);
    plat_close_display();
    config_block = ConfigBlock{};
}

// A model seen again unchanged keeps its transform, but that transform holds
// the target's origin and depth scale: after a mode change every model is
// turned again, and a mission frame's object passes end the request.
TEST(DriverScreenMode, AModeChangeTurnsEveryModelAgainUntilTheObjectsAreDrawn) {
    TempFolder folder;
    MainWindow window;
    ASSERT_TRUE(window.ok());
    shell_open_menu_display();
    mdl_reset_all();
    r3d_build_rotation_tables();
    hardware_3d_on = 0;
    force_retransform = 0;
    const i32 row = make_model({{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}}, {{0, 2, 1}, {0, 3, 2}},
                               {{200, 40, 40}});
    ASSERT_GE(row, 0);
    // Drawn with the depth buffer: depths at the model's own scale.
    r3d_set_depth_buffering(1);
    r3d_draw_model(row, 400, 300, 0, 0, 0, 1.0f, 0, 0);
    const f32 buffered_z = model_table[row].mesh.transformed[2];
    ASSERT_NE(buffered_z, 0.0f);
    // The menus draw without it (painter's order, depths a thousand times
    // larger); the mission view opens again at the same size.
    r3d_set_depth_buffering(0);
    shell_apply_screen_mode();
    EXPECT_EQ(force_retransform, 1);
    r3d_draw_model(row, 400, 300, 0, 0, 0, 1.0f, 0, 0);
    EXPECT_FLOAT_EQ(model_table[row].mesh.transformed[2], buffered_z * 1000.0f)
        << "the model kept a transform made for the other depth scale";
    mdl_reset_all();
    r3d_free_software_depth_buffer();
    plat_close_display();
    config_block = ConfigBlock{};
    force_retransform = 0;
}

TEST(DriverScreenMode, TheNextDrawnFrameEndsTheRequestToTurnEveryModelAgain) {
    GameHarness game;
    if (!game.ok()) GTEST_SKIP() << "no demo data set or window";
    ASSERT_TRUE(game.load_mission(1));
    std::vector<i32> after_draw;
    bool changed = false;
    game.run_mission(
        [&](i32 frame) {
            if (!mission_frame_drawn) return;
            after_draw.push_back(force_retransform);
            // As after a full-screen menu in the mission.
            if (frame >= 2 && !changed) {
                shell_apply_screen_mode();
                changed = true;
                EXPECT_EQ(force_retransform, 1);
            }
        },
        8);
    ASSERT_GE(after_draw.size(), 3u) << "the mission drew too few frames";
    for (size_t k = 0; k < after_draw.size(); ++k) EXPECT_EQ(after_draw[k], 0) << "drawn frame " << k;
}

// --- Settings ---------------------------------------------------------------------------

i32 word_at(const u8* image, i32 offset) {
    i32 v = 0;
    std::memcpy(&v, image + offset, 4);
    return v;
}

TEST(DriverSettings, DefaultsSitAtTheirOffsets) {
    cfg_set_defaults(2, 1);
    u8 image[CONFIG_BLOCK_SIZE];
    cfg_encode(config_block, image);
    struct Case {
        i32 offset, value;
    };
    const Case cases[] = {
        {CFG_OFF_EFFECTS_VOLUME, 1024}, {CFG_OFF_SPEECH_VOLUME, 1024}, {CFG_OFF_MUSIC_VOLUME, 625},
        {CFG_OFF_LIGHTS_ON, 0},         {CFG_OFF_TRAILS_ON, 1},        {CFG_OFF_RESERVED_614, 0},
        {CFG_OFF_RESERVED_618, 0},      {CFG_OFF_RESOLUTION_BITS, 2},  {CFG_OFF_PHASE_MESSAGES_ON, 0},
        {CFG_OFF_HARDWARE_3D, 1},       {CFG_OFF_SHADOWS_ON, 1},       {CFG_OFF_EFFECTS_ON, 0},
        {CFG_OFF_FOG_BITS, 1},          {CFG_OFF_EFFECTS_ON_COPY, 0},  {CFG_OFF_US_CAMPAIGN_PROGRESS, 0},
        {CFG_OFF_ILA_CAMPAIGN_PROGRESS, 0}, {CFG_OFF_WINS + 4 * 12, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(word_at(image, c.offset), c.value) << std::hex << c.offset;
    EXPECT_EQ(image[CFG_OFF_HOTKEYS], 0);  // the defaults come with the load
    EXPECT_EQ(image[CFG_OFF_PLAYER_NAME], 0);
    config_block = ConfigBlock{};
}

TEST(DriverSettings, EveryFieldSurvivesTheFileImage) {
    ConfigBlock a{};
    a.best_score[127] = 99;
    a.wins[10] = 3;
    a.losses[41] = -7;
    a.fog_bits = 0x12345678;
    a.hotkeys[22][1] = 'C';
    a.padding[1] = 0xEE;
    a.last_stats[127][2] = 42;
    a.ila_campaign_progress = 31;
    std::strcpy(a.player_name, "Ann");
    u8 image[CONFIG_BLOCK_SIZE];
    cfg_encode(a, image);
    EXPECT_EQ(word_at(image, CFG_OFF_LAST_STATS + (127 * 3 + 2) * 4), 42);
    EXPECT_EQ(image[CFG_OFF_PADDING + 1], 0xEE);
    ConfigBlock b{};
    cfg_decode(image, &b);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

TEST(DriverSettings, FileIsReadOverTheDefaults) {
    struct Case {
        const char* what;
        size_t size;             // bytes in the file; 0 = no file
        u8 fill;                 // every byte of the file
        bool loaded;
        i32 expected_music;      // 0x608
        i32 expected_ila;        // 0xC6C, past a short file
        bool hotkeys_defaulted;  // the first pair was empty
    };
    const Case cases[] = {
        {"no file", 0, 0, false, 625, 0, true},
        // Volumes past 1024 in the file are held to 1024.
        {"whole file", CONFIG_BLOCK_SIZE, 1, true, 1024, 0x01010101, false},
        {"short file", 0x60C, 2, true, 1024, 0, true},
        {"long file", CONFIG_BLOCK_SIZE + 500, 3, true, 1024, 0x03030303, false},
        {"zero file", CONFIG_BLOCK_SIZE, 0, true, 0, 0, true},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        if (c.size) folder.write("data/gamesave/config.gam", std::string(c.size, static_cast<char>(c.fill)));
        cfg_set_defaults(1, 0);
        EXPECT_EQ(cfg_load_file(), c.loaded ? 1 : 0) << c.what;
        EXPECT_EQ(config_block.music_volume, c.expected_music) << c.what;
        EXPECT_EQ(config_block.ila_campaign_progress, c.expected_ila) << c.what;
        // A name without its terminator from the file still ends inside the block.
        EXPECT_LT(std::strlen(config_block.player_name), static_cast<size_t>(CONFIG_PLAYER_NAME_SIZE)) << c.what;
        EXPECT_EQ(cfg_ensure_default_hotkeys(), c.hotkeys_defaulted ? 1 : 0) << c.what;
        EXPECT_EQ(current_hotkeys, &config_block.hotkeys[0][0]);
        if (c.hotkeys_defaulted) {
            EXPECT_EQ(std::memcmp(current_hotkeys, default_hotkey_table, CONFIG_HOTKEY_BYTES), 0);
        }
    }
    config_block = ConfigBlock{};
}

TEST(DriverSettings, DefaultHotKeysAreTheDocumentedPairs) {
    struct Case {
        i32 pair;
        u8 first, second;
    };
    const Case cases[] = {{0, 0x11, 'H'}, {1, 0x11, '1'}, {8, 0x11, '8'}, {9, '1', '1'},  {16, '8', '8'},
                          {17, 0x1B, 0x1B}, {18, 0x70, 0x70}, {19, 'L', 'L'}, {21, 'T', 'T'}, {22, 0x12, 'C'}};
    for (const Case& c : cases) {
        EXPECT_EQ(default_hotkey_table[2 * c.pair], c.first) << c.pair;
        EXPECT_EQ(default_hotkey_table[2 * c.pair + 1], c.second) << c.pair;
    }
}

TEST(DriverSettings, SavedFileReadsBackTheSame) {
    TempFolder folder;
    folder.write("data/gamesave/keep", "");
    cfg_set_defaults(2, 0);
    config_block.best_score[20] = 80;
    std::strcpy(config_block.player_name, "Sergeant");
    shell_save_config();
    const ConfigBlock saved = config_block;
    std::ifstream in(folder.root() + "/data/gamesave/config.gam", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str().size(), static_cast<size_t>(CONFIG_BLOCK_SIZE));
    config_block = ConfigBlock{};
    ASSERT_EQ(cfg_load_file(), 1);
    EXPECT_EQ(std::memcmp(&config_block, &saved, sizeof saved), 0);
    config_block = ConfigBlock{};
}

TEST(DriverSettings, WinsAndLossesCountOnlyForKnownMissions) {
    config_block = ConfigBlock{};
    cfg_count_mission_result(12, 1);
    cfg_count_mission_result(12, 1);
    cfg_count_mission_result(12, 0);
    cfg_count_mission_result(127, 0);
    cfg_count_mission_result(-1, 1);
    cfg_count_mission_result(128, 1);
    EXPECT_EQ(config_block.wins[12], 2);
    EXPECT_EQ(config_block.losses[12], 1);
    EXPECT_EQ(config_block.losses[127], 1);
    ConfigBlock only_those{};
    only_those.wins[12] = 2;
    only_those.losses[12] = 1;
    only_those.losses[127] = 1;
    EXPECT_EQ(std::memcmp(&config_block, &only_those, sizeof only_those), 0);
    config_block = ConfigBlock{};
}

TEST(DriverSettings, ACountReadFullFromTheFileStaysFull) {
    config_block = ConfigBlock{};
    config_block.wins[3] = INT32_MAX;
    config_block.losses[3] = INT32_MAX;
    cfg_count_mission_result(3, 1);
    cfg_count_mission_result(3, 0);
    EXPECT_EQ(config_block.wins[3], INT32_MAX);
    EXPECT_EQ(config_block.losses[3], INT32_MAX);
    config_block = ConfigBlock{};
}

TEST(DriverSettings, LiveSwitchesFollowTheFileOrTheStartUpChoices) {
    // fog: the fog the settings give; a mission whose trigger file did not
    // turn its fog of war on has none whatever they give.
    struct Case {
        i32 loaded, fog_bits, display_on, trails, effects, mission_fog;
        i32 fog, live_trails, live_water;
    };
    const Case cases[] = {
        {1, 0, 1, 0, 1, 1, FOG_MODE_ON, 0, 1},
        {1, 1, 1, 1, 0, 1, FOG_MODE_LAYERED, 1, 0},
        {1, 3, 0, 1, 0, 1, FOG_MODE_OFF, 1, 0},  // the display switch wins
        {0, 1, 1, 0, 1, 1, FOG_MODE_LAYERED, 1, 0},  // no file: trails on, water off
        {1, 1, 1, 1, 0, 0, FOG_MODE_LAYERED, 1, 0},  // a mission without fog of war
    };
    for (const Case& c : cases) {
        cfg_set_defaults(1, 0);
        config_block.fog_bits = c.fog_bits;
        config_block.trails_on = c.trails;
        config_block.effects_on = c.effects;
        fog_display_on = c.display_on;
        trigger_switches.fog_mode = c.mission_fog;
        shell_apply_live_settings(c.loaded);
        EXPECT_EQ(fog_setting, c.fog);
        EXPECT_EQ(fog_mode, c.mission_fog ? c.fog : FOG_MODE_OFF);
        EXPECT_EQ(trail_effects_on, c.live_trails);
        EXPECT_EQ(water_effect_enabled, c.live_water);
        EXPECT_EQ(smoke_effects_on, c.live_water);
        if (c.loaded) {
            EXPECT_EQ(config_block.effects_on_copy, c.effects);
        } else {
            // Without a file the lights are on, and the block says so too.
            EXPECT_EQ(dynamic_lights_on, 1);
            EXPECT_EQ(config_block.lights_on, 1);
        }
    }
    fog_display_on = 1;
    fog_mode = FOG_MODE_OFF;
    fog_setting = 0;
    trigger_switches.fog_mode = 0;
    config_block = ConfigBlock{};
}

// --- The front end on the demo data ----------------------------------------------------

std::vector<std::string> pages_run;
std::vector<i32> missions_run;
// What a page does when it runs: the recorder looks the page up here.
struct PageAction {
    std::string page;
    i32 request;      // shell_request the page leaves; -999 leaves it alone
    i32 mission;      // current_mission_number it chooses; -1 none
    i32 exit_asked;   // the player left the page with Esc
    i32 times;        // how many runs act (later runs do nothing)
};
std::vector<PageAction> page_actions;
i32 in_mission_seen = -1;
i32 game_end_answers_seen = -1;

void record_page(const char* name) {
    pages_run.push_back(name);
    for (PageAction& a : page_actions) {
        if (a.page != name || a.times == 0) continue;
        --a.times;
        if (a.request != -999) shell_request = a.request;
        if (a.mission >= 0) current_mission_number = a.mission;
        page_exit_asked = a.exit_asked;
    }
}

i32 record_mission() {
    missions_run.push_back(current_mission_number);
    in_mission_seen = in_mission;
    game_end_answers_seen = game_end_answer_count;
    return -2;
}

class FrontEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(copy_demo_data(folder_.root()));
        plat_set_alloc_tag(ALLOC_TAG_DEFAULT);
        plat_parse_command_line("dunmere2", NETWORK_START_MENU);
        window_ = std::make_unique<MainWindow>();
        ASSERT_TRUE(window_->ok());
        host_dialog_reset();
        pages_run.clear();
        missions_run.clear();
        page_actions.clear();
        in_mission_seen = -1;
        shell_page_runner = record_page;
        shell_mission_runner = record_mission;
        ASSERT_EQ(shell_start_up(), 0);
        EXPECT_EQ(shell_show_menus, 1);
    }
    void TearDown() override {
        shell_page_runner = page_run_script;
        shell_mission_runner = shell_run_mission;
        if (exited_) {
            // The shutdown freed every block already.
            plat_reset_archive();
        } else {
            snd_stop_all_streams();
            shell_shutdown();
            plat_close_display();
        }
        shell_request = SHELL_REQUEST_NONE;
        start_map_number = 0;
        network_role = net_role_switch = 0;
        current_mission_number = 0;
        config_block = ConfigBlock{};
        host_dialog_reset();
        plat_set_alloc_tag(ALLOC_TAG_DEFAULT);
    }
    // Writes mission n as a copy of the demo mission with its own menu page.
    void add_mission_with_page(i32 n, const char* page) {
        for (const char* ext : {"mis", "fis", "trg"}) {
            std::ifstream in(folder_.root() + "/data/missions/miss01." + ext, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            std::string body = text.str();
            if (std::string(ext) != "trg") body = std::string("MENUPAGE ") + page + "\r\n" + body;
            char name[64];
            std::snprintf(name, sizeof name, "data/missions/miss%02d.%s", n, ext);
            folder_.write(name, body);
        }
    }
    // The exit code a pass ended the program with; -1 when it returned.
    int pass_exit_code() {
        const int code = exit_code_of([] { shell_front_end_pass(); });
        if (code != -1) exited_ = true;
        return code;
    }
    bool exited_ = false;
    TempFolder folder_;
    FakeClock clock_{1000};
    std::unique_ptr<MainWindow> window_;
    ExitGuard exit_guard_;
};

TEST_F(FrontEnd, RequestsLeftByTheLastMissionOrPage) {
    struct Case {
        i32 request;
        std::vector<std::string> pages;
        i32 request_after;  // play stays asked for until the debrief answers it
    };
    const Case cases[] = {
        {SHELL_REQUEST_SKIP_PAGES_ONCE, {}, SHELL_REQUEST_NONE},
        {SHELL_REQUEST_PLAY, {}, SHELL_REQUEST_PLAY},
        {SHELL_REQUEST_MAIN_MENU, {"gamesel\\page1b.pgs"}, SHELL_REQUEST_NONE},
        {SHELL_REQUEST_LOAD_GAME, {}, SHELL_REQUEST_NONE},
        {SHELL_REQUEST_NONE, {"gamesel\\page1.pgs"}, SHELL_REQUEST_NONE},
    };
    for (const Case& c : cases) {
        pages_run.clear();
        missions_run.clear();
        current_mission_number = 1;
        shell_show_menus = 1;
        shell_request = c.request;
        shell_front_end_pass();
        EXPECT_EQ(pages_run, c.pages) << c.request;
        EXPECT_EQ(missions_run, std::vector<i32>{1}) << c.request;
        EXPECT_EQ(shell_request, c.request_after) << c.request;
        EXPECT_EQ(shell_show_menus, 1) << "the menus come back after a mission, request " << c.request;
        EXPECT_EQ(in_mission_seen, 1);
        EXPECT_EQ(in_mission, 0);
    }
}

TEST_F(FrontEnd, SavedGameChosenOnTheMainPageStartsWithoutMissionPage) {
    add_mission_with_page(3, "gamesel\\brief3.pgs");
    page_actions.push_back({"gamesel\\page1.pgs", SHELL_REQUEST_LOAD_GAME, 3, 0, 1});
    shell_front_end_pass();
    EXPECT_EQ(pages_run, std::vector<std::string>{"gamesel\\page1.pgs"});
    EXPECT_EQ(missions_run, std::vector<i32>{3});
}

TEST_F(FrontEnd, LeavingTheMissionPageFreesItAndShowsTheFrontPage) {
    add_mission_with_page(3, "gamesel\\brief3.pgs");
    page_actions.push_back({"gamesel\\page1.pgs", SHELL_REQUEST_PLAY, 3, 0, 1});
    page_actions.push_back({"gamesel\\brief3.pgs", SHELL_REQUEST_LEAVE_MISSION_PAGE, -1, 0, 1});
    shell_front_end_pass();
    const std::vector<std::string> expected = {"gamesel\\page1.pgs", "gamesel\\brief3.pgs", "gamesel\\page1a.pgs",
                                               "gamesel\\brief3.pgs"};
    EXPECT_EQ(pages_run, expected);
    EXPECT_EQ(missions_run, std::vector<i32>{3});
}

TEST_F(FrontEnd, TutorialAnswerOpensTheTutorialPageOnce) {
    popup_request.mode = 3;
    shell_front_end_pass();
    shell_front_end_pass();
    EXPECT_EQ(pages_run, (std::vector<std::string>{"gamesel\\tutst.pgs", "gamesel\\page1.pgs"}));
    EXPECT_EQ(popup_request.mode, 0);
}

TEST_F(FrontEnd, StartMapSkipsTheMenusAndStartsTheMissionAgainAfterIt) {
    start_map_number = 2;
    shell_front_end_pass();
    shell_front_end_pass();
    EXPECT_TRUE(pages_run.empty());
    EXPECT_EQ(missions_run, (std::vector<i32>{1, 1}));
}

TEST_F(FrontEnd, NoMissionToLoadBringsTheMenusBackAtTheirPace) {
    struct Case {
        i32 start_map;
        std::vector<std::string> pages;
        const char* message;
    };
    const Case cases[] = {
        {0, {"gamesel\\page1.pgs"}, nullptr},  // the pages chose nothing
        {10, {}, "data\\missions\\miss09.mis Was Not Found.\nThe Mission Cannot Start: The Switch -M10 Names It."},
        // The largest switch names a campaign-indirected file: the message says which switch.
        {2147483647, {}, "data\\missions\\miss2147483546.mis Was Not Found.\nThe Mission Cannot Start: The Switch -M2147483647"},
        {3, {}, "data\\missions\\miss02.mis Is Damaged:\nThe File Is Empty."},  // one that is empty
    };
    folder_.write("data/missions/miss02.mis", "");
    for (const Case& c : cases) {
        pages_run.clear();
        start_map_number = c.start_map;
        current_mission_number = 0;
        const u32 before = host_tick_ms();
        host_dialog_reset();
        shell_front_end_pass();
        EXPECT_EQ(pages_run, c.pages) << c.start_map;
        // A mission the player asked for that cannot load says so before the menus.
        EXPECT_EQ(host_dialog_count(), c.message ? 1 : 0) << c.start_map;
        if (c.message)
            EXPECT_EQ(std::string(host_dialog_last_text()).rfind(c.message, 0), 0u) << host_dialog_last_text();
        EXPECT_TRUE(missions_run.empty()) << c.start_map;
        EXPECT_GE(host_tick_ms() - before, 1000u / 24) << "the pass waits a menu frame";
        EXPECT_EQ(start_map_number, 0);
        EXPECT_EQ(shell_show_menus, 1);
    }
    shell_front_end_pass();
    EXPECT_EQ(pages_run.back(), "gamesel\\page1.pgs");
}

TEST_F(FrontEnd, ExitQuestionOnTheMainPage) {
    page_actions.push_back({"gamesel\\page1.pgs", -999, -1, 1, 1});
    inject_key_held('N', 6);
    shell_front_end_pass();
    EXPECT_EQ(pages_run, (std::vector<std::string>{"gamesel\\page1.pgs", "gamesel\\page1b.pgs"}));
    EXPECT_EQ(host_dialog_count(), 0) << "asked in the game's own box";

    page_actions.push_back({"gamesel\\page1.pgs", -999, -1, 1, 1});
    plat_show_loading_screen("");
    ASSERT_NE(loading_screen.background.pixels, nullptr);
    img_load_font_lookup();
    ASSERT_NE(img_font_lookup(nullptr), img_builtin_font_lookup()) << "the demo set has its own table";
    inject_key_held('Y', 6);
    EXPECT_EQ(pass_exit_code(), EXIT_CODE_QUIT);
    // Nothing keeps pointing into the blocks the shutdown freed.
    EXPECT_EQ(loading_screen.background.pixels, nullptr);
    EXPECT_EQ(loading_screen.loaded, 0);
    EXPECT_EQ(img_font_lookup(nullptr), img_builtin_font_lookup());
}

TEST_F(FrontEnd, FailedNetworkStartUnderAnSwitchEndsTheProgram) {
    network_role = -1;
    net_role_switch = 1;
    // The session stays on this machine; the host address is none.
    host_session_set_local("127.0.0.1", 0);
    net_host_address[0] = '\0';
    EXPECT_EQ(pass_exit_code(), EXIT_CODE_FAILURE);
    EXPECT_EQ(network_role, 0);
    host_session_set_local(nullptr, 0);
}

TEST_F(FrontEnd, FailedNetworkStartWithoutSwitchOpensTheMenus) {
    network_role = -2;
    net_role_switch = 0;
    // The host's screens are left with Esc: without an S switch the menus open.
    host_session_set_local("127.0.0.1", 0);
    // Held as a player holds it, once the lobby is up: its chat line takes
    // the typed keys, and the lobby looks for Esc held.
    net_screen_hooks.frame = [] {
        if (net_lobby.frame > 0) inject_key_held(VK_ESCAPE, 12);
    };
    shell_front_end_pass();
    net_screen_hooks.frame = nullptr;
    EXPECT_EQ(network_role, 1);
    EXPECT_EQ(net_state, NET_STATE_OFF);
    EXPECT_EQ(pages_run, std::vector<std::string>{"gamesel\\page1.pgs"});
    host_session_set_local(nullptr, 0);
}

TEST_F(FrontEnd, ParticleScriptAndMissionWordsPerPass) {
    cpu_rating = 400.0f;
    current_mission_number = 1;
    shell_request = SHELL_REQUEST_PLAY;
    camera_zoom_target = 0.25f;
    hud_zoom_slider = 3;
    game_end_answer_count = 3;
    shell_front_end_pass();
    EXPECT_EQ(game_end_answers_seen, 0) << "the game-end answers count per mission";
    EXPECT_STREQ(fx_script_path, "data\\maps\\lowpart.sct");
    EXPECT_EQ(mission_started_networked, 0);
    // Every mission starts unzoomed.
    EXPECT_EQ(camera_zoom_target, 1.0f);
    EXPECT_EQ(hud_zoom_slider, HUD_ZOOM_SLIDER_MAX);
    cpu_rating = 401.0f;
    shell_front_end_pass();
    EXPECT_STREQ(fx_script_path, "data\\maps\\particle.sct");
}

// A tool's switch runs that tool, once the fonts and sounds are in, on the
// whole 800 x 600 view with depth buffering on and no model left loaded; the
// data folder stays where it is while it runs, and the start-up then says
// the program is to end.
struct ToolSeen {
    i32 ran = 0;
    i32 view_width = 0, view_height = 0;
    i32 depth_buffering = 0;
    i32 tool_running = 0;
    i32 models_in_use = 0;
};
ToolSeen viewer_seen, sound_tool_seen;
ToolSeen seen_now() {
    ToolSeen t;
    t.ran = 1;
    t.view_width = view_width;
    t.view_height = view_height;
    t.depth_buffering = depth_buffering_on;
    t.tool_running = tool_running;
    for (const ModelRecord& m : model_table) t.models_in_use += m.in_use;
    return t;
}

TEST(DriverTools, EachToolSwitchRunsItsToolAndEndsTheStartUp) {
    const struct {
        const char* command_line;
        const ToolSeen* ran;
        const ToolSeen* not_ran;
    } cases[] = {
        {"dunmere2 -G1 -L1", &viewer_seen, &sound_tool_seen},
        {"dunmere2 -G1 -V1", &sound_tool_seen, &viewer_seen},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        FakeClock clock{1000};
        ASSERT_TRUE(copy_demo_data(folder.root()));
        plat_parse_command_line(c.command_line, NETWORK_START_MENU);
        MainWindow window;
        ASSERT_TRUE(window.ok());
        viewer_seen = sound_tool_seen = ToolSeen{};
        shell_model_viewer = [] { viewer_seen = seen_now(); };
        shell_sound_tool = [] { sound_tool_seen = seen_now(); };
        model_table[7].in_use = 1;  // left over from before: freed first
        EXPECT_EQ(shell_start_up(), 1) << c.command_line;
        EXPECT_EQ(c.ran->ran, 1) << c.command_line;
        EXPECT_EQ(c.not_ran->ran, 0) << c.command_line;
        EXPECT_EQ(c.ran->view_width, 800) << c.command_line;
        EXPECT_EQ(c.ran->view_height, 600) << c.command_line;
        EXPECT_EQ(c.ran->depth_buffering, 1) << c.command_line;
        EXPECT_EQ(c.ran->tool_running, 1) << c.command_line;
        EXPECT_EQ(c.ran->models_in_use, 0) << c.command_line;
        EXPECT_EQ(tool_running, 0) << c.command_line;
        shell_model_viewer = shell_sound_tool = nullptr;
        r3d_set_depth_buffering(0);
        snd_stop_all_streams();
        shell_shutdown();
        plat_close_display();
        plat_parse_command_line("dunmere2", NETWORK_START_MENU);
        host_dialog_reset();
    }
}

}  // namespace

}  // namespace driver_test_cpp
