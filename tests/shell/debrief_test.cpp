// The debrief as the player meets it: a real (hidden) window, the fake clock,
// small art whose colours tell its parts apart, and keys, clicks and the
// wheel injected as window events at chosen pumps.
#include "shell/debrief.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ai/unit_statistics.h"
#include "host/clock.h"
#include "host/keys.h"
#include "host/window.h"
#include "media/font.h"
#include "media/image.h"
#include "media/sound_fx_support.h"
#include "media/sprite.h"
#include "media/sprite_writer.h"
#include "net/lockstep.h"
#include "net/net_state.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "script/triggers.h"
#include "shell/config.h"
#include "shell/credits.h"
#include "shell/modal.h"
#include "shell/shell.h"
#include "shell/shell_words.h"
#include "sim/objects.h"
#include "support/golden_frames.h"
#include "support/harness.h"
#include "support/popup_art_fixture.h"

namespace debrief_test_cpp {

namespace {

using popup_art_fixture::tga;

constexpr u16 KEY = popup_art_fixture::KEY;
// Tests tell what was drawn at a point by comparing one pixel exactly, so the background, the
// snapshot and the nine button looks need colours that differ from each other.
constexpr u16 BACKGROUND = img_pixel(4, 6, 10);
constexpr u16 SHOT = img_pixel(6, 20, 6);
// The buttons' plain, lit and pressed looks.
constexpr u16 LOOKS[3][3] = {
    {img_pixel(0, 0, 20), img_pixel(0, 0, 28), img_pixel(0, 0, 12)},     // Continue
    {img_pixel(20, 0, 20), img_pixel(28, 0, 28), img_pixel(12, 0, 12)},  // Replay
    {img_pixel(20, 20, 0), img_pixel(28, 28, 0), img_pixel(12, 12, 0)},  // Main menu
};
constexpr i32 BUTTON_W = 150, BUTTON_H = 22;
struct Place {
    i32 x, y;
};
// Button centres, used both to click and to sample the frame. Half of 150 by 22 is 75 by 11, so
// Continue, placed at (416, 554), is hit and read at (491, 565).
constexpr Place CONTINUE{416 + 75, 554 + 11}, REPLAY{416 + 75, 578 + 11}, MAIN_MENU{75, 578 + 11};

// Builds a sprite file in memory from plain 8 by 8 frames, each with one KEY pixel in its corner.
// The sources keep raw pointers into the pixel vectors, so those must stay alive and unresized
// until the file is built.
std::string sprite_file(i32 frames, u16 colour) {
    std::vector<std::vector<u16>> pixels(frames, std::vector<u16>(8 * 8, colour));
    std::vector<SpriteFrameSource> sources;
    // Taken by reference, because the pointer stored below must lead into the long-lived vector; a
    // copy would be gone after its pass of the loop.
    for (auto& p : pixels) {
        p[0] = KEY;
        sources.push_back({8, 8, p.data(), nullptr, 0, nullptr, nullptr});
    }
    // The size is asked for first with the same kind, sources and frame count, since the builder
    // writes into a buffer the caller has already sized.
    const u32 size = img_sprite_file_size(SPRITE_FILE_PLAIN, sources.data(), frames);
    std::string bytes(size, '\0');
    img_build_sprite_file(SPRITE_FILE_PLAIN, sources.data(), frames, reinterpret_cast<u8*>(bytes.data()), size);
    return bytes;
}

// The runner hooks are plain function pointers and carry no context, so the recorders leave their
// results in these globals. SetUp clears them for each test.
std::vector<std::string> pages_run;
i32 credits_run = 0;
void record_page(const char* name) { pages_run.emplace_back(name); }
void record_credits() { ++credits_run; }

// Runs the real debrief loop against a temporary data folder, a hidden window and a fake clock. A
// test sets the game's globals, queues input for chosen pumps, calls shell_run_debrief, which
// returns when a button ends the screen, and then reads the globals and the last frame. Those
// globals outlive a test, so SetUp puts the ones it relies on back to a known start, and tests
// that touch others restore them themselves.
struct Debrief : ::testing::Test {
    TempFolder folder;
    FakeClock clock{1000};
    ExitGuard exits;
    MainWindow window;
    // Read when the fixture is constructed, before SetUp installs the recorder, so TearDown has
    // the real runner to put back even if SetUp stops at a failed assertion.
    void (*saved_page_runner)(const char*) = shell_page_runner;

    void SetUp() override {
        ASSERT_TRUE(window.ok());
        hardware_3d_on = 0;
        // The frame is 800 by 600 like the background art, so the fixed coordinates in the tests
        // are frame pixels.
        ASSERT_EQ(plat_open_windowed_display(800, 600, 16), 1);
        img_load_font(4, nullptr);
        write_art();
        // The debrief's settings file and the snapshot picture both live in this folder.
        std::filesystem::create_directories(folder.root() + "/data/gamesave");
        ai_reset_unit_statistics();
        config_block = ConfigBlock{};
        // A campaign mission with a successor, so a won debrief offers Continue unless a test
        // changes the setting.
        current_mission_number = 11;
        next_mission_number = 12;
        skirmish_active = 0;
        net_state = NET_STATE_OFF;
        net_winner_slot = 0;
        mission_started_networked = 0;
        launch_network_start = NETWORK_START_MENU;
        net_role_switch = 0;
        network_role = 0;
        shell_request = SHELL_REQUEST_NONE;
        trigger_switches = TriggerSwitches{};
        std::memset(net_statistics_received, 0, sizeof net_statistics_received);
        pages_run.clear();
        credits_run = 0;
        // With the recorders in place a campaign's end only leaves a trace, and no page or credits
        // roll takes over the window and the queued input.
        shell_page_runner = record_page;
        debrief_credits_runner = record_credits;
    }
    void TearDown() override {
        shell_free_debrief_art();
        shell_page_runner = saved_page_runner;
        debrief_credits_runner = shell_run_credits;
        net_state = NET_STATE_OFF;
        skirmish_active = 0;
        img_free_all_fonts();
        plat_close_display();
    }

    void write_art() const {
        folder.write("data/tgas/blnkback.tga", tga(800, 600, BACKGROUND));
        // Stems follow the rows of LOOKS and suffixes its columns: no suffix is the plain look, 2
        // the lit one and h the pressed one. Reordering either list alone would give buttons the
        // wrong colours.
        const char* stems[3] = {"cntbutt", "repbutt", "bmbutt"};
        const char* suffixes[3] = {"", "2", "h"};
        for (i32 b = 0; b < 3; ++b)
            for (i32 l = 0; l < 3; ++l)
                folder.write(std::string("data/mnc/buttons/") + stems[b] + suffixes[l] + ".tga",
                             tga(BUTTON_W, BUTTON_H, LOOKS[b][l]));
        folder.write("data/tgas/arrowup.tga", tga(15, 15, img_pixel(20, 24, 30)));
        folder.write("data/tgas/arrowdn.tga", tga(15, 15, img_pixel(20, 24, 30)));
        folder.write("data/tgas/arrowups.tga", tga(15, 15, img_pixel(31, 28, 10)));
        folder.write("data/tgas/arrowdns.tga", tga(15, 15, img_pixel(31, 28, 10)));
        folder.write("data/mnc/mnd/spts/animis.spt", sprite_file(3, img_pixel(24, 24, 24)));
        folder.write("data/mnc/mnd/spts/anismk2.spt", sprite_file(2, img_pixel(16, 16, 16)));
        folder.write("data/explodes/bigbomb.spt", sprite_file(3, img_pixel(31, 16, 0)));
    }
    // Left out of SetUp on purpose of the page tests: the statistics page is taller with a picture
    // than without, so each test that needs one calls this before the page is built.
    void write_snapshot(i32 w = DEBRIEF_SNAPSHOT_WIDTH, i32 h = DEBRIEF_SNAPSHOT_HEIGHT) const {
        folder.write("data/gamesave/scrnshot.tga", tga(w, h, SHOT));
    }

    static void counts(i32 built, i32 lost) {
        // Spread over the classes: the score sums them all.
        stats_built(ASSET_LAND, SIDE_OWN) = built / 2;
        // The second half is found by subtraction so that odd totals stay whole: 3 built becomes 1
        // land and 2 air. Only these four cells are written, so earlier counts elsewhere stay
        // until ai_reset_unit_statistics.
        stats_built(ASSET_AIR, SIDE_OWN) = built - built / 2;
        stats_lost(ASSET_SEA, SIDE_OWN) = lost / 2;
        stats_lost(ASSET_BUILT, SIDE_OWN) = lost - lost / 2;
    }
    // Reads the frame buffer as the debrief left it, so after a run it shows the final frame. The
    // width is the row stride, and the coordinates are not checked against the frame.
    static u16 pixel(i32 x, i32 y) {
        i32 w = 0, h = 0;
        const u16* f = plat_get_frame_buffer(&w, &h);
        return f[y * w + x];
    }
    static u16 at(Place p) { return pixel(p.x, p.y); }
    // Runs the debrief until Enter arrives at the given pump.
    static void run_until_enter(i32 result, i32 pump = 60) {
        // The key has to be queued before the call, since shell_run_debrief does not return until
        // something ends the screen.
        inject_key_tap_at(pump, VK_RETURN);
        shell_run_debrief(result);
    }
};

// --- The score ---------------------------------------------------------------------------

TEST_F(Debrief, ScoreIsTheShareOfFriendlyAssetsKeptHeldToZeroToHundred) {
    // The score is the kept share rounded to the nearest percent: 10 built and 3 lost give 70, 3
    // and 1 give 66.7 and so 67. More lost than built is held at 0. With nothing built there is no
    // share to take, and the score is 100 whatever was lost.
    const struct {
        i32 built, lost, score;
    } cases[] = {{10, 3, 70}, {3, 1, 67}, {0, 0, 100}, {0, 4, 100}, {3, 5, 0}, {10, 10, 0}, {1, 0, 100}};
    for (const auto& c : cases) {
        ai_reset_unit_statistics();
        counts(c.built, c.lost);
        stats_built(ASSET_LAND, SIDE_OTHER) = 50;  // the enemy's counts do not score
        stats_lost(ASSET_LAND, SIDE_OTHER) = 50;
        EXPECT_EQ(shell_debrief_score(), c.score) << c.built << " built, " << c.lost << " lost";
    }
}

TEST_F(Debrief, ResultScoreBestScoreAndTheContinueButton) {
    struct Case {
        const char* what;
        i32 result, built, lost, best_before;
        i32 score, best_after;
        bool continue_shown;
    };
    // The best score only rises: a 67 leaves a best of 90 alone, a 70 replaces 50. A result other
    // than won scores 0 whatever the counts. Continue depends on the win and not on the score, so
    // the win that scores 0 still shows it.
    const Case cases[] = {
        {"won, 10 built 3 lost", DEBRIEF_RESULT_WON, 10, 3, 50, 70, 70, true},
        {"won below the best", DEBRIEF_RESULT_WON, 3, 1, 90, 67, 90, true},
        {"won, nothing built", DEBRIEF_RESULT_WON, 0, 0, 0, 100, 100, true},
        {"won, more lost than built", DEBRIEF_RESULT_WON, 2, 5, 40, 0, 40, true},
        {"lost", DEBRIEF_RESULT_LOST, 10, 3, 60, 0, 60, false},
        {"stood down", DEBRIEF_RESULT_STOOD_DOWN, 10, 3, 60, 0, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ai_reset_unit_statistics();
        counts(c.built, c.lost);
        current_mission_number = 11;
        // Set before the run, because the debrief compares its score with this entry and saves the
        // settings while it runs.
        config_block.best_score[11] = c.best_before;
        run_until_enter(c.result);
        EXPECT_EQ(debrief_score, c.score);
        EXPECT_EQ(config_block.best_score[11], c.best_after);
        // Where a button is not offered nothing is drawn, so its centre still shows the
        // background.
        EXPECT_EQ(at(CONTINUE), c.continue_shown ? LOOKS[0][0] : BACKGROUND);
        EXPECT_EQ(at(REPLAY), LOOKS[1][0]);
        EXPECT_EQ(at(MAIN_MENU), LOOKS[2][0]);
        // Enter is the Main menu button.
        EXPECT_EQ(shell_request, SHELL_REQUEST_MAIN_MENU);
        // The record is in the settings file.
        std::ifstream file(folder.root() + "/data/gamesave/config.gam", std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // cfg_decode is given a pointer and no length, so a short file has to stop the test here.
        ASSERT_EQ(bytes.size(), static_cast<size_t>(CONFIG_BLOCK_SIZE));
        ConfigBlock stored{};
        cfg_decode(reinterpret_cast<const u8*>(bytes.data()), &stored);
        EXPECT_EQ(stored.best_score[11], c.best_after);
    }
}

// The three entries are land, air and sea in that order. The other side's 9 ships are there to
// show up if the sides were summed, and mission 14 shows that the row follows the current mission.
TEST_F(Debrief, LastStatisticsAreTheFriendlyLandAirAndSeaBuilt) {
    stats_built(ASSET_LAND, SIDE_OWN) = 4;
    stats_built(ASSET_AIR, SIDE_OWN) = 2;
    stats_built(ASSET_SEA, SIDE_OWN) = 7;
    stats_built(ASSET_SEA, SIDE_OTHER) = 9;
    current_mission_number = 14;
    run_until_enter(DEBRIEF_RESULT_WON);
    EXPECT_EQ(config_block.last_stats[14][0], 4);
    EXPECT_EQ(config_block.last_stats[14][1], 2);
    EXPECT_EQ(config_block.last_stats[14][2], 7);
}

// --- Buttons -----------------------------------------------------------------------------

TEST_F(Debrief, SkirmishAndNetworkGamesShowOnlyTheMainMenuButton) {
    // Each row is debriefed as a win, so a missing Continue comes from the kind of game and not
    // from the result.
    const struct {
        const char* what;
        i32 skirmish, net;
        i32 mission;
    } cases[] = {
        {"skirmish", 1, NET_STATE_OFF, 11},
        {"network game", 0, NET_STATE_HOST, 11},
        {"no mission number", 0, NET_STATE_OFF, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All three are set on each pass, because the exit of the pass before has cleared the
        // skirmish flag and the network state.
        skirmish_active = c.skirmish;
        net_state = c.net;
        current_mission_number = c.mission;
        run_until_enter(DEBRIEF_RESULT_WON);
        EXPECT_EQ(at(CONTINUE), BACKGROUND);
        EXPECT_EQ(at(REPLAY), BACKGROUND);
        EXPECT_EQ(at(MAIN_MENU), LOOKS[2][0]);
        // The main-menu exit leaves the skirmish and, in the menu program
        // without an S switch, the network game.
        EXPECT_EQ(skirmish_active, 0);
        EXPECT_EQ(net_state, NET_STATE_OFF);
    }
}

TEST_F(Debrief, ContinueTakesTheNextMissionAndReplayTheSameOne) {
    const struct {
        const char* what;
        Place button;
        i32 mission_after;
    } cases[] = {{"Continue", CONTINUE, 12}, {"Replay", REPLAY, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Continue has moved this on to 12 in the first pass; Replay must start from 11 again to
        // show that it leaves the number alone.
        current_mission_number = 11;
        counts(10, 3);
        inject_click_at(20, c.button.x, c.button.y);
        shell_run_debrief(DEBRIEF_RESULT_WON);
        EXPECT_EQ(shell_request, SHELL_REQUEST_PLAY);
        EXPECT_EQ(current_mission_number, c.mission_after);
        // The clicked button is shown pressed as the screen ends.
        EXPECT_EQ(at(c.button), c.button.y == CONTINUE.y ? LOOKS[0][2] : LOOKS[1][2]);
        // Takes the pointer off the button and pumps once so the move is handled now; otherwise
        // the next run would open with the pointer still over it.
        inject_mouse_move(300, 20);
        plat_pump_frame();
    }
}

TEST_F(Debrief, TheMainMenuExitFollowsTheProgram) {
    // A joining program goes back to role -1 and switch 1 even after it has hosted, and its
    // network state is kept. A menu program without a switch drops to NET_STATE_OFF, while one
    // with switch 2 keeps role, switch and state. The winner slot and the skirmish flag are
    // cleared in all four rows.
    const struct {
        const char* what;
        i32 start, role_switch, role;
        i32 net_before;
        i32 role_after, switch_after, net_after;
    } cases[] = {
        {"joining program", NETWORK_START_JOIN, 1, -1, NET_STATE_CLIENT, -1, 1, NET_STATE_CLIENT},
        {"joining program after hosting", NETWORK_START_JOIN, 2, -2, NET_STATE_HOST, -1, 1, NET_STATE_HOST},
        {"menu program", NETWORK_START_MENU, 0, 0, NET_STATE_HOST, 0, 0, NET_STATE_OFF},
        {"menu program with an S switch", NETWORK_START_MENU, 2, -2, NET_STATE_HOST, -2, 2, NET_STATE_HOST},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        launch_network_start = c.start;
        net_role_switch = c.role_switch;
        network_role = c.role;
        net_state = c.net_before;
        // Nonzero beforehand, so the zeroes expected below can only come from the exit.
        net_winner_slot = 2;
        skirmish_active = 1;
        inject_click_at(20, MAIN_MENU.x, MAIN_MENU.y);
        shell_run_debrief(DEBRIEF_RESULT_LOST);
        EXPECT_EQ(shell_request, SHELL_REQUEST_MAIN_MENU);
        EXPECT_EQ(network_role, c.role_after);
        EXPECT_EQ(net_role_switch, c.switch_after);
        EXPECT_EQ(net_state, c.net_after);
        EXPECT_EQ(net_winner_slot, 0);
        EXPECT_EQ(skirmish_active, 0);
        inject_mouse_move(300, 20);
        plat_pump_frame();
    }
}

// --- The campaign record --------------------------------------------------------------------

TEST_F(Debrief, CampaignProgressFollowsTheNextMissionOfAWin) {
    // The next mission is stored as progress if it lies in its campaign's range: 12 and 32 are
    // kept, 22 and 42 are not. A next mission of -2 is the campaign's end and sets progress to 0,
    // and the mission just played picks the campaign: 22 the U.S. one, 42 the I.L.A. one.
    const struct {
        const char* what;
        i32 result, mission, next;
        i32 us_after, ila_after;
    } cases[] = {
        {"U.S. mission 11 leads to 12", DEBRIEF_RESULT_WON, 11, 12, 12, 5},
        {"22 is past the stored range", DEBRIEF_RESULT_WON, 11, 22, 7, 5},
        {"I.L.A. mission 31 leads to 32", DEBRIEF_RESULT_WON, 31, 32, 7, 32},
        {"42 is past the stored range", DEBRIEF_RESULT_WON, 31, 42, 7, 5},
        {"a loss stores nothing", DEBRIEF_RESULT_LOST, 11, 12, 7, 5},
        {"standing down stores nothing", DEBRIEF_RESULT_STOOD_DOWN, 11, 12, 7, 5},
        {"the U.S. campaign's end starts it again", DEBRIEF_RESULT_WON, 22, -2, 0, 5},
        {"the I.L.A. campaign's end starts it again", DEBRIEF_RESULT_WON, 42, -2, 7, 0},
        {"a mission of neither campaign", DEBRIEF_RESULT_WON, 3, 4, 7, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Two different values that no row expects as a new result, so a change shows which
        // campaign was written and a 7 or 5 left over means it was not touched. They are set again
        // for each row.
        config_block.us_campaign_progress = 7;
        config_block.ila_campaign_progress = 5;
        current_mission_number = c.mission;
        next_mission_number = c.next;
        run_until_enter(c.result);
        EXPECT_EQ(config_block.us_campaign_progress, c.us_after);
        EXPECT_EQ(config_block.ila_campaign_progress, c.ila_after);
    }
}

TEST_F(Debrief, TheCampaignsEndRunsItsClosingPageThenTheCredits) {
    // This name stays set for all three runs, so the later empty page lists come from the loss and
    // from the next mission, not from a missing name.
    std::snprintf(trigger_switches.win_scripts_name, TRIGGER_NAME_SIZE, "gamesel\\closing.pgs");
    current_mission_number = 22;
    next_mission_number = -2;
    counts(4, 1);
    run_until_enter(DEBRIEF_RESULT_WON);
    EXPECT_EQ(pages_run, std::vector<std::string>{"gamesel\\closing.pgs"});
    EXPECT_EQ(credits_run, 1);
    EXPECT_EQ(config_block.us_campaign_progress, 0);

    // Lost at the end: no closing page.
    pages_run.clear();
    credits_run = 0;
    run_until_enter(DEBRIEF_RESULT_LOST);
    EXPECT_TRUE(pages_run.empty());

    // Not the end: neither.
    next_mission_number = 13;
    credits_run = 0;
    run_until_enter(DEBRIEF_RESULT_WON);
    EXPECT_TRUE(pages_run.empty());
    EXPECT_EQ(credits_run, 0);
}

// The missile, its explosion and the score's bang play at full strength,
// even with the effects turned down.
TEST_F(Debrief, TheStrikeIsHeardAtFullStrengthWhateverTheEffectsLevel) {
    inject_focus(true);
    host_audio_select_device(HOST_AUDIO_DEVICE_NULL, 22050);
    snd_init();
    ASSERT_EQ(sound_on, 1);
    // A channel does not say which sample it holds, so each sample is made at its own rate and its
    // file is named after that rate. The channel's frequency then identifies the sound.
    const struct {
        i32 index;
        u32 rate;  // tells the sounds apart on their channels
    } samples[] = {{SFX_EXPLODE, 4003}, {SFX_BIG_EXPLOSION, 4006}, {SFX_MISSILE, 4037}};
    for (const auto& sample : samples) {
        const std::vector<u8> vag = sound_fx_test::vag_file(sound_fx_test::adpcm_bytes(400, sample.rate), sample.rate, 0);
        folder.write("data/sfx/" + std::to_string(sample.rate) + ".vag", std::string(vag.begin(), vag.end()));
        host_files_forget_listings();
        snd_load_sample(("data\\sfx\\" + std::to_string(sample.rate) + ".vag").c_str(), sample.index);
        ASSERT_NE(sound_sample_table[sample.index], nullptr);
    }
    const i32 effects = sound_effect_level;
    // At a quarter of full level, a sound scaled by the effects setting would end with another
    // attenuation than the full one checked below.
    sound_effect_level = SND_VOLUME_FULL / 4;
    // The default 60 pumps would cut the sequence short; the run has to last until the missile,
    // the explosion and the bang have all started.
    run_until_enter(DEBRIEF_RESULT_WON, 400);
    // Put back before the checks, so that a failed assertion below does not leave the lowered
    // level to later tests.
    sound_effect_level = effects;

    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.index);
        i32 played = 0;
        // Channels without a buffer or with another rate are passed over. Exactly one match is
        // wanted per sample: none means the sound was not played, two that it was started twice.
        for (const SoundChannel& channel : sound_channel_table) {
            u32 rate = 0;
            if (!channel.first_buffer || host_audio_get_frequency(channel.first_buffer, &rate) != HOST_AUDIO_OK ||
                rate != sample.rate)
                continue;
            ++played;
            i32 volume = 0;
            ASSERT_EQ(host_audio_get_volume(channel.first_buffer, &volume), HOST_AUDIO_OK);
            EXPECT_EQ(volume, snd_volume_to_attenuation(SND_VOLUME_FULL));
        }
        EXPECT_EQ(played, 1);
    }
    // Playback is stopped before the samples are freed, and the SDL device is selected again only
    // after the sound system is shut down.
    snd_stop_all_effects();
    for (const auto& sample : samples) snd_free_sample(sample.index);
    snd_shutdown();
    host_audio_select_device(HOST_AUDIO_DEVICE_SDL);
}

TEST_F(Debrief, TheEmblemRunsTheCreditsAndTheScreenStays) {
    // The click on the emblem comes 40 pumps before Enter. The main menu request can therefore
    // only be there if the screen was still taking input after the credits returned.
    inject_click_at(20, 120, 240);
    run_until_enter(DEBRIEF_RESULT_WON, 60);
    EXPECT_EQ(credits_run, 1);
    EXPECT_EQ(shell_request, SHELL_REQUEST_MAIN_MENU);
}

TEST_F(Debrief, MissionNumbersOutsideTheTablesKeepNoRecord) {
    counts(10, 3);
    // The first index past the table, one far past it, and one before it. The score is still
    // worked out as 70, but it must not be used to write at these indexes.
    for (const i32 mission : {CONFIG_MISSION_IDS, 500, -1}) {
        SCOPED_TRACE(mission);
        config_block = ConfigBlock{};
        current_mission_number = mission;
        next_mission_number = 0;
        run_until_enter(DEBRIEF_RESULT_WON);
        EXPECT_EQ(debrief_score, 70);
        const ConfigBlock empty{};
        EXPECT_EQ(std::memcmp(&config_block, &empty, sizeof empty), 0) << "nothing is written anywhere";
    }
}

// --- The animation clock -----------------------------------------------------------------

TEST_F(Debrief, SpritesStepOnlyOnceTheClockHasMoved33Ms) {
    folder.write("data/four.spt", sprite_file(4, img_pixel(9, 9, 9)));
    Image sprite{};
    img_load_sprite("data\\four.spt", &sprite, 0, 0);
    ASSERT_NE(sprite.pixels, nullptr);
    // The clock starts with the screen: run one that ends at once.
    run_until_enter(DEBRIEF_RESULT_WON, 20);
    const u32 start = host_tick_ms();
    i32 frame = 0;
    // The fake clock moves only when told to, so the one millisecond added in each pass is what
    // ends this loop.
    while (host_tick_ms() - start < 33) {
        EXPECT_EQ(shell_step_sprite_animation(&sprite, &frame), 0);
        clock.advance(1);
    }
    EXPECT_EQ(frame, 0) << "nothing moves within 33 ms";
    clock.advance(200);
    // After one jump of 200 ms, four calls in a row each step with no further advance. Three
    // answer 0; the fourth passes the last of the four frames, goes back to frame 0 and answers
    // the frame count, 4.
    const i32 answers[] = {0, 0, 0, 4};
    for (const i32 expected : answers) EXPECT_EQ(shell_step_sprite_animation(&sprite, &frame), expected);
    EXPECT_EQ(frame, 0) << "back at the start after the last";
    Image empty{};
    EXPECT_EQ(shell_step_sprite_animation(&empty, &frame), 1) << "a sprite without frames ends at once";
    plat_free_ptr(sprite.pixels);
}

TEST_F(Debrief, FramesAreSleptOnTheHostClock) {
    const u32 start = host_tick_ms();
    // Window collections stand in for pumps. The check allows up to four pumps a frame: 40 pumps
    // are at least 10 frames, so at least 340 ms must have passed on the clock.
    const i32 pumps_before = host_window_collections();
    run_until_enter(DEBRIEF_RESULT_WON, 40);
    const i32 pumps = host_window_collections() - pumps_before;
    const u32 spent = host_tick_ms() - start;
    // Each frame takes at least 34 ms of sleep, however many pumps it makes.
    EXPECT_GE(spent, 34u * static_cast<u32>(pumps / 4));
}

// --- The statistics page ----------------------------------------------------------------

TEST_F(Debrief, PageHeightFollowsTheBlocksShownAndThePictureIsClipped) {
    write_snapshot();
    // Heights add up from the blocks: single play is 340 + 10 + 256 = 606, and two players are 200
    // + 2 * 180 + 10 + 256 = 826. Four players would need 1186, which is held to the page height.
    // Slots 0 and 2 leave a gap, so the height must follow the number of blocks and not the
    // highest slot.
    const struct {
        const char* what;
        i32 net;
        std::vector<i32> received;
        i32 content_height;
    } cases[] = {
        {"single play", NET_STATE_OFF, {}, 340 + 10 + DEBRIEF_SNAPSHOT_HEIGHT},
        {"two players in", NET_STATE_HOST, {0, 2}, 200 + 2 * 180 + 10 + DEBRIEF_SNAPSHOT_HEIGHT},
        {"four players: the picture is cut at the page's end", NET_STATE_HOST, {0, 1, 2, 3}, DEBRIEF_PAGE_HEIGHT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        net_state = c.net;
        std::memset(net_statistics_received, 0, sizeof net_statistics_received);
        for (const i32 s : c.received) net_statistics_received[s] = 1;
        shell_build_statistics_page();
        EXPECT_EQ(debrief_page.content_height, c.content_height);
        ASSERT_NE(debrief_page.image.pixels, nullptr);
        const i32 top = c.content_height - DEBRIEF_SNAPSHOT_HEIGHT;
        // When the page is cut, the content height no longer tells where the picture starts, so
        // its pixel is looked up only on the uncut pages.
        if (c.content_height < DEBRIEF_PAGE_HEIGHT)
            EXPECT_EQ(debrief_page.image.pixels[(top + 5) * DEBRIEF_PAGE_WIDTH + 20], SHOT);
    }
    // The picture is read at each build, so with the file gone the next build leaves 340 + 10.
    std::filesystem::remove(folder.root() + "/data/gamesave/scrnshot.tga");
    net_state = NET_STATE_OFF;
    shell_build_statistics_page();
    EXPECT_EQ(debrief_page.content_height, 350) << "without a picture";
}

// A network game's result lines, as each machine shows them: the winner
// reads how much of his force he lost and, above it, that he has won; the
// loser reads, in the same place, who has won: the same line, and nothing
// under it.
TEST_F(Debrief, ANetworkGamesWinnerAndLoserEachReadTheirOwnResult) {
    constexpr i32 HOST_ID = 1000, JOINER_ID = 1001;
    // Copies a strip 22 rows high from the middle of the frame, wide enough for a centred line, so
    // that two runs can be compared pixel by pixel.
    const auto band = [](i32 top) {
        std::vector<u16> pixels;
        for (i32 y = top; y < top + 22; ++y)
            for (i32 x = 240; x < 560; ++x) pixels.push_back(pixel(x, y));
        return pixels;
    };
    const auto ink = [](const std::vector<u16>& pixels) {
        return std::count_if(pixels.begin(), pixels.end(), [](u16 p) { return p != BACKGROUND; });
    };
    // The first index is won, as in the loop below, and the second is the line: 0 for the upper, 1
    // for the lower.
    std::vector<u16> bands[2][2];
    for (const i32 won : {1, 0}) {
        SCOPED_TRACE(won ? "the host, who won" : "the joiner, who lost");
        ai_reset_unit_statistics();
        counts(10, 3);
        net_state = won ? NET_STATE_HOST : NET_STATE_CLIENT;
        mission_started_networked = 1;
        net_player_id_table[0] = HOST_ID;
        net_player_id_table[1] = JOINER_ID;
        std::snprintf(net_player_name_table[0], NET_PLAYER_NAME_SIZE, "Ann");
        std::snprintf(net_player_name_table[1], NET_PLAYER_NAME_SIZE, "Ben");
        net_local_player_id = won ? HOST_ID : JOINER_ID;
        // The host's game-won message named him at the joiner's machine.
        net_winner_slot = won ? 0 : 1;
        run_until_enter(won ? DEBRIEF_RESULT_WON : DEBRIEF_RESULT_LOST, 260);
        // The lines stand at y 80 and 104, their letters above that.
        bands[won][0] = band(70);
        bands[won][1] = band(94);
        EXPECT_GT(ink(bands[won][0]), 40);
        if (won) EXPECT_GT(ink(bands[won][1]), 40) << "how much was lost";
        else EXPECT_EQ(ink(bands[won][1]), 0);
    }
    // Equal pixels mean the same words at the same place, although the two runs differ in result,
    // local player and network state.
    EXPECT_EQ(bands[1][0], bands[0][0]) << "both name the host as the winner";
    // TearDown does not clear the player tables or the local id, so the names would otherwise stay
    // for later tests.
    net_reset_player_tables();
    net_local_player_id = 0;
    mission_started_networked = 0;
}

TEST_F(Debrief, ThePlayersCountsStandAtTheirSlotsWords) {
    // Slot 1's friendly built count is [2 + 2] of the built tables, its lost
    // count [3 + 2] of the lost ones: drawn, they make ink on the page.
    net_state = NET_STATE_HOST;
    net_statistics_received[1] = 1;
    std::snprintf(net_player_name_table[1], NET_PLAYER_NAME_SIZE, "Ridge");
    shell_build_statistics_page();
    // Counts the nonzero pixels of the page image in a box whose right and lower edges are left
    // out. It reads the page itself and not the frame, so no screen run is needed.
    const auto ink_in = [](i32 x0, i32 x1, i32 y0, i32 y1) {
        i32 ink = 0;
        for (i32 y = y0; y < y1; ++y)
            for (i32 x = x0; x < x1; ++x) ink += debrief_page.image.pixels[y * DEBRIEF_PAGE_WIDTH + x] != 0;
        return ink;
    };
    // The Land row of slot 1's block is y 200 + 60; the numbers end at x 200 and 300.
    const i32 zero_built = ink_in(150, 200, 245, 262), zero_lost = ink_in(250, 300, 245, 262);
    // Zeroes already leave some ink, so the test compares with that: 888 has three full digits,
    // which fill more of the 50 columns before each number's right end.
    mission_statistics[STATS_BUILT_FIRST + ASSET_LAND - 1][4] = 888;
    mission_statistics[STATS_LOST_FIRST + ASSET_LAND - 1][5] = 888;
    // The figures are drawn into the page image when it is built, so changed counts show only
    // after another build.
    shell_build_statistics_page();
    EXPECT_GT(ink_in(150, 200, 245, 262), zero_built);
    EXPECT_GT(ink_in(250, 300, 245, 262), zero_lost);
    net_player_name_table[1][0] = '\0';
}

// The wheel takes the page down to its end (150 - 360); then the up arrow,
// held, brings it back 2 a frame and lets go at the top.
TEST_F(Debrief, TheHeldUpArrowScrollsBackAndStopsAtTheTop) {
    write_snapshot();
    // The way back is 360 pixels, or 180 frames at 2 a frame. Holding for 100 pumps is too short
    // even at one pump a frame, while 1000 pumps are 250 frames even at four pumps each.
    const struct {
        i32 held_pumps;
        bool at_top;
    } cases[] = {{100, false}, {1000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held_pumps);
        i32 pump = 30;
        // 45 notches are more than the 36 steps to the end, so the page is at its lowest before
        // the arrow is pressed.
        for (i32 n = 0; n < 45; ++n, pump += 6) {
            host_inject_mouse_wheel(-1);
            // The deferral applies to the event injected just before it, so each injection must be
            // followed at once by its own.
            host_inject_defer_last(pump);
        }
        inject_mouse_move(737, 167);
        host_inject_defer_last(pump + 10);
        inject_mouse_button(HOST_BUTTON_LEFT, true);
        host_inject_defer_last(pump + 12);
        inject_mouse_button(HOST_BUTTON_LEFT, false);
        host_inject_defer_last(pump + 12 + c.held_pumps);
        // Enter comes 8 pumps after the button is let go, so the release is handled while the
        // screen is still running.
        inject_key_tap_at(pump + 20 + c.held_pumps, VK_RETURN);
        shell_run_debrief(DEBRIEF_RESULT_WON);
        if (c.at_top) {
            EXPECT_EQ(debrief_page.position, 150);
        } else {
            EXPECT_GT(debrief_page.position, 150 - 360);
            EXPECT_LT(debrief_page.position, 150);
            // From 150 - 360 upwards in steps of 2, the distance to the top stays even.
            EXPECT_EQ((debrief_page.position - 150) % 2, 0);
        }
        inject_mouse_move(300, 20);
        plat_pump_frame();
    }
}

// With the picture the content is 606 high. After 35 steps its end is at 150 - 350 + 606 = 406,
// still below 400; the 36th brings it to 396, and the other 9 notches must do nothing.
TEST_F(Debrief, TheWheelStopsAtThePagesEnd) {
    write_snapshot();
    i32 pump = 30;
    for (i32 n = 0; n < 45; ++n, pump += 6) {
        host_inject_mouse_wheel(-1);
        host_inject_defer_last(pump);
    }
    inject_key_tap_at(pump + 10, VK_RETURN);
    shell_run_debrief(DEBRIEF_RESULT_WON);
    // Down in steps of 10 until the content's end (350 + 256) is at 400 or above.
    EXPECT_EQ(debrief_page.position, 150 - 10 * 36);
    // The picture at the page's foot is in the window now.
    EXPECT_EQ(pixel(420, 150 - 360 + 350 + 100), SHOT);
}

TEST_F(Debrief, WonScreenMatchesTheGolden) {
    write_snapshot();
    counts(10, 3);
    stats_built(ASSET_SEA, SIDE_OTHER) = 12;
    stats_lost(ASSET_SEA, SIDE_OTHER) = 5;
    run_until_enter(DEBRIEF_RESULT_WON, 260);
    i32 w = 0, h = 0;
    const u16* f = plat_get_frame_buffer(&w, &h);
    // A copy, because the next step changes the pixels and must not touch the display's own
    // buffer.
    std::vector<u16> shot(f, f + w * h);
    // Drops the top bit, which is no part of the 15-bit colour, so that it cannot count as a
    // difference from the golden.
    for (u16& p : shot) p &= 0x7FFF;
    // Dumped before the comparison, so the frame can be looked at when the test fails.
    golden_dump_frame("debrief_won", shot);
    const std::string path = golden_path(DUNMERE_FIXTURES, "debrief_won");
    // Regenerating does not end the test: the file just written is read back and compared as
    // usual, which also checks the round trip.
    if (golden_regenerating()) {
        ASSERT_TRUE(golden_write(path, w, h, shot));
    }
    const std::vector<u16> golden = golden_read(path, w, h);
    ASSERT_EQ(golden.size(), shot.size()) << "no golden frame debrief_won";
    // One pixel in a thousand may differ, which is 480 of the 480000 in an 800 by 600 frame.
    EXPECT_LE(golden_differing_pixels(shot, golden), w * h / 1000);
    // The statistics window is up, darkened over the background.
    EXPECT_NE(pixel(420, 440), BACKGROUND);
}

}  // namespace

}  // namespace debrief_test_cpp
