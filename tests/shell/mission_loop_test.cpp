// The mission loop: its pacing rules on their own, then the demo's first
// mission run frame by frame on the fake clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ai/state_codes.h"
#include "host/clock.h"
#include "host/audio.h"
#include "host/files.h"
#include "host/keys.h"
#include "host/window.h"
#include "net/game_execute.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/present_random.h"
#include "platform/startup.h"
#include "render3d/shadow_params.h"
#include "render3d/textures.h"
#include "script/popup.h"
#include "script/triggers.h"
#include "shell/camera.h"
#include "shell/config.h"
#include "shell/mission_loop.h"
#include "shell/mission_loop_internal.h"
#include "shell/modal.h"
#include "shell/shell_words.h"
#include "sim/blast.h"
#include "sim/mission_state.h"
#include "sim/kind_codes.h"
#include "sim/objects.h"
#include "sim/projectiles.h"
#include "sim/random.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "support/game_harness.h"
#include "support/harness.h"
#include "support/scenario.h"
#include "ui/hud_art.h"
#include "ui/hud_panels.h"
#include "ui/hud_view_input.h"
#include "ui/order_lines.h"
#include "ui/group_orders.h"
#include "ui/selection.h"
#include "media/font.h"
#include "media/sound.h"
#include "media/sound_fx.h"

namespace mission_loop_test_cpp {

namespace {

// --- Pacing rules -------------------------------------------------------------

TEST(MissionPacing, StepDecision) {
    struct Case {
        u32 elapsed;
        i32 networked;
        u32 min_network_ms;
        i32 timing;
        i32 expected;
    } cases[] = {
        {0, 0, 0, 0, STEP_NONE},            {49, 0, 0, 0, STEP_NONE},
        {50, 0, 0, 0, STEP_TAKE},           {500, 0, 0, 0, STEP_TAKE},
        {10, 0, 0, 1, STEP_TAKE},           // the timing switch steps every frame in single play
        {10, 1, 0, 1, STEP_NETWORK_ONLY},   // but not in a network game
        {49, 1, 0, 0, STEP_NETWORK_ONLY},   {50, 1, 0, 0, STEP_TAKE},
        {60, 1, 80, 0, STEP_NETWORK_ONLY},  // the slowest machine holds the others back
        {80, 1, 80, 0, STEP_TAKE},
        {0xFFFFFFF0u, 0, 0, 0, STEP_TAKE},  // a tick count that wrapped still counts as time gone by
    };
    for (const Case& c : cases)
        EXPECT_EQ(shell_step_decision(c.elapsed, c.networked, c.min_network_ms, c.timing), c.expected)
            << c.elapsed << " ms, networked " << c.networked << ", timing " << c.timing;
}

TEST(MissionPacing, DrawSkipFromDrawCost) {
    struct Case {
        u32 cost;
        i32 skip;
    } cases[] = {{0, 0}, {54, 0}, {55, 1}, {110, 2}, {439, 7}, {440, 8}, {495, 8}, {100000, 8}};
    for (const Case& c : cases) EXPECT_EQ(shell_draw_skip_after(c.cost), c.skip) << c.cost << " ms";
}

TEST(MissionPacing, NeverMoreThanSixtyFramesASecond) {
    FakeClock clock(5000);
    FramePacer pacer;
    const u32 start = host_tick_ms();
    for (i32 i = 0; i < 600; ++i) shell_pace_frame(&pacer);
    // 600 frames need ten seconds; the first starts at once.
    const u32 elapsed = host_tick_ms() - start;
    EXPECT_GE(elapsed, 9983u);
    EXPECT_LE(elapsed, 10000u);
}

TEST(MissionPacing, ASlowFrameIsNotMadeUpWithABurst) {
    FakeClock clock(0);
    FramePacer pacer;
    shell_pace_frame(&pacer);
    clock.advance(500);  // a full-screen menu ran
    const u32 before = host_tick_ms();
    shell_pace_frame(&pacer);
    EXPECT_EQ(host_tick_ms(), before);  // this frame starts at once...
    shell_pace_frame(&pacer);
    EXPECT_GE(host_tick_ms() - before, 16u);  // ...and the next one waits its turn
}

TEST(MissionEnd, FourthNonZeroGameEndAnswerEndsTheGame) {
    struct Case {
        const char* name;
        std::vector<i32> answers;
        i32 end;
    } cases[] = {
        {"three wins are not enough", {1, 1, 1}, MISSION_END_RUNNING},
        {"the fourth win ends it", {1, 1, 1, 1}, MISSION_END_VICTORY_WON},
        {"zeros do not count", {0, 1, 0, 1, 0, 1, 0}, MISSION_END_RUNNING},
        {"the fourth answer decides", {1, 1, 1, 2}, MISSION_END_VICTORY_LOST},
        {"mixed, then a loss", {2, 0, 1, 2, 2}, MISSION_END_VICTORY_LOST},
    };
    for (const Case& c : cases) {
        game_end_answer_count = 0;
        mission_end_state = MISSION_END_RUNNING;
        for (i32 a : c.answers) mission_count_game_end_answer(a);
        EXPECT_EQ(mission_end_state, c.end) << c.name;
    }
    game_end_answer_count = 0;
    mission_end_state = MISSION_END_RUNNING;
}

TEST(MissionEnd, ResultPopupKind) {
    struct Case {
        i32 mission, end, kind;
    } cases[] = {
        {12, MISSION_END_WON, 2},         {11, MISSION_END_WON, 1},
        {1, MISSION_END_WON, 1},          {12, MISSION_END_VICTORY_WON, 1},
        {12, MISSION_END_LOST, 0},        {3, MISSION_END_VICTORY_LOST, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shell_result_popup_kind(c.mission, c.end), c.kind) << "mission " << c.mission << " end " << c.end;
}

// --- The demo mission ------------------------------------------------------------

class DemoMission : public ::testing::Test {
protected:
    void SetUp() override {
        if (!game.ok()) GTEST_SKIP() << "no demo data set or window";
        ASSERT_TRUE(game.load_mission(1));
    }
    GameHarness game;
};

TEST_F(DemoMission, StartedAgainAfterItsTeardownItRunsAsTheFirstTime) {
    const auto play = [&] {
        std::vector<u64> digests;
        sim_seed_random(1);
        game.run_mission([&](i32) { digests.push_back(Scenario::digest()); }, 80);
        return digests;
    };
    const std::vector<u64> first = play();
    ASSERT_EQ(object_count, 0) << "the teardown emptied the world";
    ASSERT_TRUE(game.load_mission(1));
    const std::vector<u64> second = play();
    ASSERT_EQ(second.size(), first.size());
    EXPECT_EQ(second, first);
}

// A harness that loads mission after mission lets the file layer trust its
// listings, keep what each name resolved to and keep the bytes it read: the
// mission loads and runs to the same world and the same frames as with every
// folder checked and every file read, the first time on trusted listings and
// again on what was kept.
TEST_F(DemoMission, OnKeptFilesItRunsAsOnFilesReadAgain) {
    const auto play = [&] {
        std::vector<u64> seen;
        sim_seed_random(1);
        plat_seed_present_random(1);
        game.run_mission(
            [&](i32) {
                seen.push_back(Scenario::digest());
                u64 h = 1469598103934665603ull;
                for (const u16 p : GameHarness::frame()) h = (h ^ p) * 1099511628211ull;
                seen.push_back(h);
            },
            40);
        return seen;
    };
    const std::vector<u64> checked = play();
    struct Kept {
        Kept() {
            host_files_trust_listings(true);
            plat_keep_data_files(true);
        }
        ~Kept() {
            plat_keep_data_files(false);
            host_files_trust_listings(false);
        }
    } kept;
    for (const char* pass : {"trusted", "kept"}) {
        ASSERT_TRUE(game.load_mission(1)) << pass;
        EXPECT_EQ(play(), checked) << pass;
    }
}

// The panels' backings are the mission's art: there while it runs, let go
// with the rest of it at its end, so that nothing keeps a picture the shell
// frees between missions.
TEST_F(DemoMission, ThePanelBackingsComeAndGoWithTheMissionArt) {
    for (i32 pass = 0; pass < 2; ++pass) {
        bool loaded = true;
        game.run_mission(
            [&](i32) {
                loaded = loaded && hud_art[HUD_ART_INFO_BOX].pixels && hud_art[HUD_ART_PANEL_PLATE].pixels;
            },
            3);
        EXPECT_TRUE(loaded) << "pass " << pass;
        EXPECT_EQ(hud_art[HUD_ART_INFO_BOX].pixels, nullptr) << "pass " << pass;
        EXPECT_EQ(hud_art[HUD_ART_PANEL_PLATE].pixels, nullptr) << "pass " << pass;
        if (pass == 0) {
            ASSERT_TRUE(game.load_mission(1));
        }
    }
}

// World sounds are heard once a mission has started: an explosion at the
// view centre takes an effect channel. Before the first mission nothing plays.
TEST_F(DemoMission, WorldSoundsAreHeardOnceTheMissionHasStarted) {
    // Sound on the null device, the built-in effects loaded into it.
    struct NullSound {
        NullSound() {
            host_audio_select_device(HOST_AUDIO_DEVICE_NULL, 22050);
            snd_init();
            snd_load_effect_table();
        }
        ~NullSound() {
            for (i32 i = 0; i < SND_SAMPLE_COUNT; ++i) snd_free_sample(i);
            snd_shutdown();
            host_audio_select_device(HOST_AUDIO_DEVICE_SDL);
        }
    } sound;
    ASSERT_EQ(sound_on, 1);
    ASSERT_NE(sound_sample_table[SFX_SMALL_EXPLOSION], nullptr);
    const auto playing = [] {
        i32 n = 0;
        for (i32 ch = 0; ch < SND_EFFECT_CHANNEL_COUNT; ++ch) n += snd_is_channel_playing(ch) ? 1 : 0;
        return n;
    };
    world_sounds_enabled = 0;  // as the program starts (an earlier test's mission left it on)
    snd_play_at(SFX_SMALL_EXPLOSION, camera_x, camera_y);
    EXPECT_EQ(playing(), 0) << "no mission yet";
    i32 heard = -1;
    game.run_mission(
        [&](i32 frame) {
            if (frame != 3) return;
            snd_stop_all_effects();
            snd_play_at(SFX_SMALL_EXPLOSION, camera_x, camera_y);
            heard = playing();
        },
        5);
    EXPECT_EQ(heard, 1);
    snd_stop_all_effects();
}

TEST_F(DemoMission, StepsEveryFiftyMillisecondsAtSixtyFramesASecond) {
    u32 start = 0, end = 0;
    i32 first_step = 0, objects = 0;
    const i32 result = game.run_mission(
        [&](i32 frame) {
            if (frame == 0) {
                start = game.now();
                first_step = mission_step_count;
                objects = object_count;
            }
            end = game.now();
        },
        301);
    EXPECT_EQ(result, -2);
    EXPECT_GT(objects, 0) << "the mission's objects were placed";
    const u32 elapsed = end - start;  // 300 frames
    EXPECT_GE(elapsed, 4983u) << "at most sixty frames a second";
    const i32 steps = mission_step_count - first_step;
    EXPECT_GE(steps, static_cast<i32>(elapsed / 50) - 1);
    EXPECT_LE(steps, static_cast<i32>(elapsed / 50) + 1);
}

TEST_F(DemoMission, TimingSwitchStepsEveryFrame) {
    timing_overlay_on = 1;
    i32 first_step = 0;
    game.run_mission(
        [&](i32 frame) {
            if (frame == 5) first_step = mission_step_count;
        },
        66);
    timing_overlay_on = 0;
    EXPECT_EQ(mission_step_count - first_step, 60);
}

TEST_F(DemoMission, SlowFrameThinsEffectsAndSkipsDrawing) {
    std::vector<i32> skip_seen, drawn;
    game.run_mission(
        [&](i32 frame) {
            skip_seen.push_back(effects_skip_frames);
            drawn.push_back(mission_frame_drawn);
            if (frame == 20) game.advance_clock(110);  // drawing frame 20 took 110 ms
            if (frame == 25) game.advance_clock(170);  // and frame 25 170 ms
        },
        40);
    ASSERT_GE(skip_seen.size(), 40u);
    // 110 ms is no gap for the effects...
    EXPECT_EQ(skip_seen[21], 0);
    // ...but 170 ms is: ten frames with fewer effects, counting down.
    EXPECT_EQ(skip_seen[26], MISSION_EFFECTS_SKIP - 1);
    EXPECT_EQ(skip_seen[27], MISSION_EFFECTS_SKIP - 2);
    EXPECT_EQ(skip_seen[35], 0);
    const std::vector<i32> expected = {1, 0, 1, 1, 1, 1, 0, 0, 1, 1};  // frames 20..29
    EXPECT_EQ(std::vector<i32>(drawn.begin() + 20, drawn.begin() + 30), expected);
}

TEST_F(DemoMission, PausedGameTakesNoSteps) {
    i32 steps_at_pause = -1, steps_at_resume = -1, clock_at_pause = -1;
    game.run_mission(
        [&](i32 frame) {
            if (frame == 10) {
                main_clock = 500;
                // A message popup keeps the pause screen from running.
                popup_message_state = 2;
                pause_switch = 1;
            }
            if (frame == 12) {
                steps_at_pause = mission_step_count;
                clock_at_pause = main_clock;
            }
            if (frame == 60) {
                EXPECT_EQ(simulation_paused, 1);
                EXPECT_EQ(mission_step_count, steps_at_pause);
                EXPECT_EQ(main_clock, clock_at_pause);
                // The pause screen comes up, and Enter on it resumes the game.
                popup_message_state = 0;
                game.press(VK_RETURN);
            }
            if (frame == 62) steps_at_resume = mission_step_count;
        },
        120);
    EXPECT_EQ(pause_switch, 0);
    EXPECT_GT(mission_step_count, steps_at_resume);
    EXPECT_GT(steps_at_pause, 0);
}

// A script's message that holds the game stops the steps while it is shown;
// F1 resumes the game and closes it.
TEST_F(DemoMission, AHoldingMessageStopsTheGameUntilF1ResumesAndClosesIt) {
    i32 steps_held = -1;
    std::vector<i32> state;
    game.run_mission(
        [&](i32 frame) {
            if (frame == 10) {
                // What the script's INACTIVE_POPUP does.
                popup_request.message_active = 1;
                popup_request.holds_game = 1;
                popup_show_message("The convoy waits at the ford.", 0);
            }
            if (frame == 12) steps_held = mission_step_count;
            if (frame == 40) {
                EXPECT_EQ(mission_step_count, steps_held) << "no step while the message holds the game";
                game.press(VK_F1);
            }
            state.push_back(popup_message_state);
        },
        60);
    ASSERT_EQ(state.size(), 60u);
    EXPECT_EQ(state[11], POPUP_MESSAGE_HOLDING);
    EXPECT_EQ(state[55], POPUP_MESSAGE_NONE) << "F1 closed the message";
    EXPECT_EQ(pause_switch, 0);
    EXPECT_GT(mission_step_count, steps_held);
}

TEST_F(DemoMission, EscDuringTheStartGateOnlyOpensIt) {
    current_mission_number = 10;  // a campaign mission opens behind the gate
    std::vector<i32> paused;
    game.run_mission(
        [&](i32 frame) {
            paused.push_back(pause_switch);
            // The first Esc only opens the gate: the briefing stays up and
            // nobody is asked to stand down. The second, with the game
            // paused, resumes it.
            if (frame == 2 || frame == 10) game.press(VK_ESCAPE);
        },
        20);
    EXPECT_TRUE(game.stopped_by_limit());
    EXPECT_STREQ(popup_last_text, "") << "no stand-down question";
    EXPECT_EQ(config_block.losses[1], 0);
    ASSERT_EQ(paused.size(), 20u);
    EXPECT_EQ(paused[5], 1);
    EXPECT_EQ(paused[9], 1);
    EXPECT_EQ(paused[13], 0);
}

// A campaign mission (numbered from 10) opens paused behind the pause screen
// as its briefing until the player resumes; the missions before it start at
// once.
TEST_F(DemoMission, OnlyCampaignMissionsOpenBehindThePauseScreen) {
    for (const i32 mission : {1, 10}) {
        if (mission != 1) ASSERT_TRUE(game.load_mission(1));
        current_mission_number = mission;
        std::vector<i32> paused;
        game.run_mission(
            [&](i32 frame) {
                paused.push_back(pause_switch);
                if (frame == 30) game.press(VK_RETURN);
            },
            40);
        ASSERT_EQ(paused.size(), 40u);
        if (mission == 1) {
            EXPECT_EQ(paused[1] + paused[30], 0) << "mission 1 plays from its first frame";
        } else {
            EXPECT_EQ(paused[1], 1) << "the briefing holds the game";
            EXPECT_EQ(paused[30], 1);
            EXPECT_EQ(paused[33], 0) << "Enter on the pause screen resumed it";
        }
    }
}

// Esc asks in the game's own question box whether to stand down; a No goes
// on to the exit question, and a No there too plays on.
TEST(StandDown, EscAsksInTheQuestionBox) {
    struct Key {
        u32 vk;
        i32 down, up;  // pumps after the Esc
    };
    struct Case {
        const char* what;
        std::vector<Key> keys;
        bool stood_down;
    };
    // A key held since before the box opened answers it as it opens; Enter
    // must have been up first. The exit question opens once the answer to the
    // first is let go.
    const Case cases[] = {
        {"Yes stands down", {{'Y', 1, 30}}, true},
        {"Enter does not", {{VK_RETURN, 20, 24}, {'N', 40, 44}}, false},
        {"No, then No to the exit question, plays on", {{'N', 1, 30}, {'N', 40, 44}}, false},
    };
    for (const Case& c : cases) {
        GameHarness run;
        if (!run.ok()) GTEST_SKIP() << "no demo data set or window";
        ASSERT_TRUE(run.load_mission(1));
        const i32 losses = config_block.losses[1];
        popup_last_text[0] = '\0';
        run.run_mission(
            [&](i32 frame) {
                if (frame != 10) return;
                inject_key_held(VK_ESCAPE, 2);
                for (const Key& k : c.keys) {
                    inject_key(k.vk, true);
                    host_inject_defer_last(k.down);
                    inject_key(k.vk, false);
                    host_inject_defer_last(k.up);
                }
            },
            40);
        // A no to standing down asks whether to leave the program next.
        EXPECT_NE(std::strstr(popup_last_text, c.stood_down ? "Stand Down?" : "Exit Program?"), nullptr)
            << c.what << ": " << popup_last_text;
        EXPECT_EQ(run.stopped_by_limit(), !c.stood_down) << c.what;
        EXPECT_EQ(config_block.losses[1], losses + (c.stood_down ? 1 : 0)) << c.what;
        if (c.stood_down) {
            EXPECT_EQ(object_count, 0) << c.what << ": the teardown emptied the world";
        }
    }
}

TEST_F(DemoMission, WinningCountsAWinAndTearsDown) {
    const i32 wins = config_block.wins[1];
    const i32 result = game.run_mission(
        [&](i32 frame) {
            if (frame == 8) {
                mission_end_state = MISSION_END_WON;
                inject_key_held(VK_RETURN, 4);  // closes the result popup
            }
        },
        40);
    EXPECT_EQ(result, -2);
    EXPECT_EQ(game.frames_run(), 9);
    EXPECT_EQ(config_block.wins[1], wins + 1);
    EXPECT_EQ(result_popup_state, 1);
    EXPECT_EQ(object_count, 0);
    EXPECT_EQ(simulation_enabled, 0);
}

TEST_F(DemoMission, VictoryWonCountsAsAWinToo) {
    game.run_mission(
        [&](i32 frame) {
            if (frame == 3) {
                mission_end_state = MISSION_END_VICTORY_WON;
                inject_key_held(VK_RETURN, 4);
            }
        },
        40);
    EXPECT_EQ(config_block.wins[1], 1);
    EXPECT_EQ(config_block.losses[1], 0);
}

TEST_F(DemoMission, StartMapMissionEndsWithoutCountingOrDebrief) {
    start_map_number = 2;
    game.run_mission(
        [&](i32 frame) {
            if (frame == 3) mission_end_state = MISSION_END_WON;
        },
        40);
    start_map_number = 0;
    EXPECT_EQ(config_block.wins[1], 0);
    EXPECT_EQ(result_popup_state, 0);
    EXPECT_EQ(object_count, 0);
}

TEST_F(DemoMission, SaveLoadInAMissionStartedNetworkedOnlyPauses) {
    game.run_mission(
        [&](i32 frame) {
            if (frame == 5) {
                mission_started_networked = 1;  // the session has since ended
                mission_menu_requests.save_load = 1;
            }
            if (frame == 7) {
                EXPECT_EQ(pause_switch, 1);
                EXPECT_STREQ(popup_last_text, "This feature is not available in multiplayer mode.");
                EXPECT_EQ(mission_menu_requests.save_load, 0);
            }
        },
        8);
}

// The timing switch's debug block: the unit under the mouse or selected,
// else the mission's counters, with the painted terrain under the mouse.
TEST_F(DemoMission, TheDebugBlockNamesTheUnitOrTheCounters) {
    const std::vector<std::string> terrain_names = {"Passable", "Non Passable", "Air Passable", "Road",
                                                    "Ice Pack", "Rocks", "Hard Dirt", "Soft Dirt", "Soft Sand",
                                                    "Ocean Beach", "Ocean", "River", "Stream", "Hard Snow",
                                                    "Soft Snow", "Cliff"};
    const auto is_terrain = [&](const std::string& t) {
        return std::find(terrain_names.begin(), terrain_names.end(), t) != terrain_names.end();
    };
    i32 unit = -1, unit_lines = 0, counter_lines = 0;
    std::string unit_line, unit_state, terrain_line, counters, unit_def, expected_state;
    i32 defs = 0, steps = 0, tick = 0;
    game.run_mission(
        [&](i32 frame) {
            if (frame != 4) return;
            char lines[DEBUG_BLOCK_LINES][DEBUG_BLOCK_LINE_SIZE];
            hud_hovered_object = 0;
            hud_selected_unit = -1;
            counter_lines = shell_debug_block(lines);
            terrain_line = lines[0];
            counters = lines[2];
            defs = resource_def_count;
            steps = mission_step_count;
            tick = simulation_tick;
            for (i32 r = static_object_count; r < object_count && unit < 0; ++r)
                if (object_table[r].def >= 0 && placement_table[r].side == SIDE_OWN) unit = r;
            if (unit < 0) return;
            hud_selected_unit = unit;
            unit_lines = shell_debug_block(lines);
            unit_line = lines[0];
            unit_state = lines[1];
            unit_def = std::to_string(object_table[unit].def) + " ";
            expected_state = std::to_string(ai_state_index_or_minus_one(object_table[unit].process)) + " " +
                             std::to_string(object_table[unit].state_byte);
            hud_selected_unit = -1;
        },
        6);
    EXPECT_EQ(counter_lines, 3);
    EXPECT_TRUE(is_terrain(terrain_line)) << terrain_line;
    EXPECT_EQ(counters, std::to_string(defs) + " " + std::to_string(steps) + " " + std::to_string(tick));
    ASSERT_GE(unit, 0);
    EXPECT_EQ(unit_lines, 2);
    ASSERT_EQ(unit_line.substr(0, unit_def.size()), unit_def) << unit_line;
    EXPECT_TRUE(is_terrain(unit_line.substr(unit_def.size()))) << unit_line;
    EXPECT_EQ(unit_state, expected_state);
}

// The timing switch's status line counts the bytes of the live texture
// pages: a page made during the mission shows in the next line.
TEST_F(DemoMission, TheStatusLineCountsTheTexturePages) {
    const TexturePageOps saved = texture_page_ops;
    texture_page_ops.create = [](Gl3dPageFormat, i32, i32, const u16*) -> u32 { return 0x7777; };
    texture_page_ops.release = [](u32) {};
    const std::vector<u16> pixels(64 * 64, 0x7FFF);
    i32 id = 0, bytes_before = 0, bytes_after = 0;
    long long shown = -1;
    i32 objects = 0;
    game.run_mission(
        [&](i32 frame) {
            if (frame != 3) return;
            bytes_before = tex_total_bytes();
            id = tex_create("probe", pixels.data(), 64, 64, 0);
            bytes_after = tex_total_bytes();
            char line[128];
            shell_status_line(line, sizeof line);
            i32 defs = 0;
            long long memory = 0;
            EXPECT_EQ(std::sscanf(line, "%d %lld %d %lld", &objects, &memory, &defs, &shown), 4) << line;
            EXPECT_EQ(objects, object_count);
            if (id > 0) tex_release(id);
        },
        5);
    texture_page_ops = saved;
    ASSERT_GT(id, 0);
    EXPECT_GT(bytes_after, bytes_before);
    EXPECT_EQ(shown, bytes_after);
}

// The pixels of the lower panel's name line, where the caption shows too.
std::vector<u16> name_line_pixels() {
    i32 w = 0, h = 0;
    plat_get_frame_buffer(&w, &h);
    const std::vector<u16> all = GameHarness::frame();
    std::vector<u16> out;
    for (i32 y = hud_offset_y + 560; y < hud_offset_y + 600 && y < h; ++y)
        for (i32 x = hud_offset_x + 514; x < hud_offset_x + 764 && x < w; ++x)
            out.push_back(all[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]);
    return out;
}

// While the player picks a target, the one under the attack cursor is named
// in the lower panel's name line: what the attack click names is drawn in
// the same frame.
// The rows under the mini-map of the last frame presented.
std::vector<u16> presented_clock_rows;
i32 (*present_begin_before)() = nullptr;

i32 present_and_keep_clock_rows() {
    i32 w = 0, h = 0;
    const u16* f = plat_get_frame_buffer(&w, &h);
    presented_clock_rows.clear();
    for (i32 y = h - 20; f && y < h; ++y)
        for (i32 x = hud_offset_x + 734; x < std::min(w, hud_offset_x + 800); ++x)
            presented_clock_rows.push_back(static_cast<u16>(f[y * w + x] & 0x7FFF));
    return present_begin_before ? present_begin_before() : 0;
}

// The mission clock stands under the mini-map, inside the frame: at 800 x 600
// its place from the HUD offset would put it below the bottom edge.
TEST_F(DemoMission, TheMissionClockShowsInsideTheFrame) {
    // The program's start loads the built-in font the frame ends in.
    const bool font_was_loaded = img_font_loaded(0) != 0;
    ASSERT_TRUE(font_was_loaded || img_load_font(0, nullptr));
    present_begin_before = display_hooks.present_begin;
    display_hooks.present_begin = present_and_keep_clock_rows;
    std::vector<u16> without, with;
    game.run_mission(
        [&](i32 frame) {
            if (frame == 3) main_clock = 0;
            if (frame == 5) {
                without = presented_clock_rows;
                main_clock = 20 * 60 * 12;  // twelve minutes
            }
            if (frame == 6) with = presented_clock_rows;
        },
        8);
    display_hooks.present_begin = present_begin_before;
    if (!font_was_loaded) img_free_font(0);
    ASSERT_FALSE(without.empty());
    ASSERT_EQ(without.size(), with.size());
    EXPECT_NE(without, with) << "the clock was not drawn inside the frame";
}

TEST_F(DemoMission, TheAttackCursorsTargetIsNamedInTheNameLine) {
    i32 unit = -1, enemy = -1, left_over = -1, font_loaded = 0;
    bool font_was_loaded = false;
    bool drawn = true;
    std::vector<u16> before, named_frame;
    char text[2 * HOVER_TEXT_SIZE + 4] = "";
    game.run_mission(
        [&](i32 frame) {
            if (frame == 3) {
                for (i32 r = static_object_count; r < object_count; ++r) {
                    if (obj_row_is_free(r) || object_table[r].def <= 0) continue;
                    if (placement_table[r].side == SIDE_OWN && unit < 0) unit = r;
                    if (placement_table[r].side == SIDE_OTHER && enemy < 0) enemy = r;
                }
                if (unit < 0 || enemy < 0) return;
                hud_select_only(unit);
                attack_mode = 1;
                // The side colours of the name line select the panel font.
                font_was_loaded = img_font_loaded(4) != 0;
                font_loaded = font_was_loaded ? 1 : img_load_font(4, "data\\fonts\\fontk16.tga");
                inject_mouse_move(hud_offset_x + 400, hud_offset_y + 240);  // over the open view
            }
            if (unit < 0 || enemy < 0) return;
            if (frame == 5) {
                before = name_line_pixels();
                drawn = drawn && mission_frame_drawn;
                // What the hover search leaves for the next frame's attack click
                // when the cursor rests on the enemy.
                hovered_target = enemy + 1;
            }
            if (frame == 6) {
                named_frame = name_line_pixels();
                drawn = drawn && mission_frame_drawn;
                left_over = attack_hover_target;
                hud_object_name_line(enemy, text, sizeof text);
            }
        },
        8);
    if (!font_was_loaded) img_free_font(4);  // later screens keep the font they loaded
    ASSERT_GT(font_loaded, 0) << "no panel font in the demo data set";
    ASSERT_GE(unit, 0) << "no unit of the player's in the demo mission";
    ASSERT_GE(enemy, 0) << "no enemy in the demo mission";
    ASSERT_TRUE(drawn);
    ASSERT_FALSE(before.empty());
    EXPECT_NE(before, named_frame) << "the name line was not drawn";
    EXPECT_EQ(left_over, 0);  // named afresh in every frame
    // The enemy's name behind the enemy colour, then the colon.
    EXPECT_EQ(std::string(text).substr(0, 4), std::string("\x84\xe8\x40\x40"));
    EXPECT_EQ(text[std::strlen(text) - 1], ':');
}

// The name of what the pointer rests on is the panel's caption, drawn in
// the name line's place: resting on one of the player's units names it
// there in the frame the hover search finds it.
TEST_F(DemoMission, TheUnitUnderThePointerIsNamedInTheCaption) {
    i32 unit = -1, hovered = 0, font_loaded = 0;
    bool font_was_loaded = false, drawn = true;
    std::vector<u16> before, named_frame;
    std::string caption, name;
    game.run_mission(
        [&](i32 frame) {
            if (frame == 2) {
                font_was_loaded = img_font_loaded(4) != 0;
                font_loaded = font_was_loaded ? 1 : img_load_font(4, "data\\fonts\\fontk16.tga");
                inject_mouse_move(2, 40);  // over the edge of the view, where nothing stands
            }
            if (frame == 4) {
                before = name_line_pixels();
                drawn = drawn && mission_frame_drawn;
                // One of the player's units in the open view, above the panels.
                for (i32 r = static_object_count; r < object_count && unit < 0; ++r) {
                    if (obj_row_is_free(r) || object_table[r].def <= 0 || placement_table[r].side != SIDE_OWN) continue;
                    const ObjectRecord& o = object_table[r];
                    if (o.screen_x > 40 && o.screen_x < view_width - 40 && o.screen_y > 60 && o.screen_y < view_height - 200)
                        unit = r;
                }
                if (unit >= 0) inject_mouse_move(object_table[unit].screen_x, object_table[unit].screen_y);
            }
            if (frame == 6 && unit >= 0) {
                named_frame = name_line_pixels();
                drawn = drawn && mission_frame_drawn;
                hovered = hud_hovered_object;
                caption = hover_text;
                name = hud_object_name(unit);
            }
        },
        8);
    if (!font_was_loaded) img_free_font(4);
    ASSERT_GT(font_loaded, 0) << "no panel font in the demo data set";
    ASSERT_GE(unit, 0) << "no unit of the player's in the demo mission's first view";
    ASSERT_TRUE(drawn);
    EXPECT_EQ(hovered, unit + 1);
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(caption, std::string("\x84\x18\x80\xc0") + name);
    ASSERT_FALSE(before.empty());
    EXPECT_NE(before, named_frame) << "the caption was not drawn";
}

// The selected unit turns in the information box: the box asks for its
// portrait each frame and the end of the frame draws it, four steps of the
// rotation word a drawn frame; with nothing selected it stands.
TEST_F(DemoMission, TheSelectedUnitTurnsInTheInformationBox) {
    i32 unit = -1;
    std::vector<i32> turns;
    std::vector<bool> drawn;
    game.run_mission(
        [&](i32 frame) {
            if (frame == 3) {
                for (i32 r = static_object_count; r < object_count && unit < 0; ++r)
                    if (!obj_row_is_free(r) && object_table[r].def > 0 && placement_table[r].side == SIDE_OWN &&
                        resource_def_table[object_table[r].def].building_list < 0)
                        unit = r;
                if (unit >= 0) hud_select_only(unit);
            }
            if (frame >= 3) {
                turns.push_back(portrait_rotation);
                drawn.push_back(mission_frame_drawn != 0);
                EXPECT_EQ(hud_portrait_request.def_plus_one, 0) << "asked for anew in every frame";
            }
            if (frame == 8) {
                hud_selected_unit = -1;
                hud_clear_selection_mark(MARK_SELECTED);
            }
        },
        12);
    ASSERT_GE(unit, 0) << "no unit of the player's without a build list in the demo mission";
    ASSERT_EQ(turns.size(), 9u);  // frames 3 to 11
    // Frames 4 to 8 draw the portrait (the selection of frame 3 shows from frame 4).
    ASSERT_GE(std::count(drawn.begin() + 1, drawn.begin() + 6, true), 3);
    for (size_t i = 1; i <= 5; ++i)
        if (drawn[i]) EXPECT_EQ(turns[i] - turns[i - 1], 4) << "frame " << i + 3;
    EXPECT_EQ(turns[8], turns[5]) << "nothing selected: nothing turns";
}

TEST_F(DemoMission, TTogglesTheTargetPanelView) {
    std::vector<i32> seen;
    game.run_mission(
        [&](i32 frame) {
            seen.push_back(target_panel_view);
            if (frame == 4 || frame == 8) game.press('T');
        },
        12);
    EXPECT_EQ(seen[4], 0);
    EXPECT_EQ(seen[6], 1);
    EXPECT_EQ(seen[10], 0);
}

// Several units selected have the task force's panel, whose letter keys
// open its commands: Ctrl+A, then P and a click on open ground set every
// land unit of the player's on patrol there.
TEST_F(DemoMission, CtrlAThenPAndAClickSetEveryLandUnitOnPatrol) {
    struct Unit {
        i32 row, patrol_route, initial_state;
    };
    std::vector<Unit> selected;
    i32 multi = 0, single = 0;
    game.run_mission(
        [&](i32 frame) {
            if (frame == 3) game.hold(VK_CONTROL, true);
            if (frame == 5) game.press('A');
            if (frame == 8) game.hold(VK_CONTROL, false);
            if (frame == 10) {
                multi = hud_multi_selection_count;
                single = hud_selected_unit;
                // One still being put out by its carrier takes the order
                // once it stands on the ground.
                for (i32 r = static_object_count; r < object_count; ++r)
                    if (!obj_row_is_free(r) && multi != 0 && object_table[r].selection == multi &&
                        placement_table[r].initial_state != STATE_MOVE_FROM_PARENT)
                        selected.push_back(Unit{r, 0, 0});
                game.press('P');
            }
            if (frame == 13) inject_mouse_move(hud_offset_x + 400, hud_offset_y + 240);
            if (frame == 14) inject_mouse_button(HOST_BUTTON_LEFT, true);
            if (frame == 16) inject_mouse_button(HOST_BUTTON_LEFT, false);
            // A few steps later every order has been carried out.
            if (frame == 40)
                for (Unit& u : selected) {
                    u.patrol_route = object_table[u.row].patrol_route;
                    u.initial_state = placement_table[u.row].initial_state;
                }
        },
        41);
    ASSERT_NE(multi, 0) << "Ctrl+A selected nothing";
    EXPECT_EQ(single, -1);
    ASSERT_GE(selected.size(), 2u) << "the demo mission has too few land units of the player's";
    for (const Unit& u : selected) {
        SCOPED_TRACE(testing::Message() << "row " << u.row);
        EXPECT_GT(u.patrol_route, 0) << "not on a patrol path";
        EXPECT_EQ(u.initial_state, STATE_PATROL_AROUND) << "does not go on patrolling";
    }
}

// A new selection of several units moves the group-order serial on, so that
// their next group order is told apart from the last; the same selection
// chosen again does not.
TEST_F(DemoMission, ANewSelectionOfSeveralUnitsMovesTheGroupOrderSerialOn) {
    i32 before = 0, after_first = 0, after_second = 0, multi = 0;
    game.run_mission(
        [&](i32 frame) {
            if (frame == 3) {
                before = attack_serial;
                game.hold(VK_CONTROL, true);
            }
            if (frame == 5) game.press('A');
            if (frame == 8) {
                multi = hud_multi_selection_count;
                after_first = attack_serial;
            }
            if (frame == 10) game.press('A');
            if (frame == 13) {
                game.hold(VK_CONTROL, false);
                after_second = attack_serial;
            }
        },
        14);
    ASSERT_NE(multi, 0) << "Ctrl+A selected nothing";
    EXPECT_EQ(after_first, (before + 1) & 0xFFFFFF);
    EXPECT_EQ(after_second, after_first);
}

// What a sender handed on, and whether the target was already hurt then.
std::vector<i32> dev_key_sent;
bool dev_key_hurt_when_sent = false;
i32 dev_key_target = -1;

bool dev_key_hurt(i32 r) {
    return placement_table[r].side == SIDE_NEUTRAL || object_table[r].unit_damage != 0 || object_table[r].units_lost != 0;
}

TEST_F(DemoMission, DeveloperKeyDamagesInSinglePlayAndForTheHostWhoTellsTheOthersFirst) {
    // The key deals 1000: enough to destroy a unit outright.
    std::vector<i32> rows;
    bool single = false;
    struct Networked {
        i32 state;
        bool hurt;
        std::vector<i32> sent;
        bool hurt_when_sent;
    };
    std::vector<Networked> networked;
    dev_key_sent.clear();
    game.run_mission(
        [&](i32 frame) {
            if (frame == 3) {
                for (i32 r = static_object_count; r < object_count && rows.size() < 3; ++r) {
                    if (object_table[r].def <= 0 || placement_table[r].side != SIDE_OWN || dev_key_hurt(r)) continue;
                    rows.push_back(r);
                }
                if (rows.size() < 3) return;
                game.hold('K', true);
            }
            if (rows.size() == 3 && frame <= 4) hud_hovered_object = rows[0] + 1;
            if (frame == 4 && rows.size() == 3) {
                single = dev_key_hurt(rows[0]);  // the loop's own key block
                net_sent_observer = [](i32, i32, i32 type) {
                    dev_key_sent.push_back(type);
                    dev_key_hurt_when_sent = dev_key_hurt(dev_key_target);
                };
                for (const auto& [state, row] : {std::pair{NET_STATE_HOST, rows[1]}, {NET_STATE_CLIENT, rows[2]}}) {
                    dev_key_sent.clear();
                    dev_key_hurt_when_sent = false;
                    dev_key_target = row;
                    if (object_table[row].id == 0) object_table[row].id = placement_table[row].object_id = 0x01000100 + row;
                    hud_hovered_object = row + 1;
                    net_state = state;
                    mission_developer_keys();
                    net_state = NET_STATE_OFF;
                    networked.push_back({state, dev_key_hurt(row), dev_key_sent, dev_key_hurt_when_sent});
                }
                net_sent_observer = nullptr;
                net_transport_reset();  // nobody is there to take the message
                hud_hovered_object = 0;
                game.hold('K', false);
            }
        },
        6);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(single);
    ASSERT_EQ(networked.size(), 2u);
    // The host's blow lands, and the others heard of it before it did.
    EXPECT_TRUE(networked[0].hurt);
    EXPECT_EQ(networked[0].sent, std::vector<i32>{NET_MSG_DAMAGE});
    EXPECT_FALSE(networked[0].hurt_when_sent);
    // A client's would be refused by the others: it neither lands nor goes out.
    EXPECT_FALSE(networked[1].hurt);
    EXPECT_TRUE(networked[1].sent.empty());
}

// A lobbed shell of `def` over the middle of the view, landing at the next
// step with a blast of 100 (a shake of 16 at full size).
i32 lob_shell_at_camera(i32 def) {
    spawn_context.effect_flag = SPAWN_EFFECT;
    const i32 x = static_cast<i32>(camera_x), y = static_cast<i32>(camera_y);
    const i32 shell = obj_spawn(def, x, y, 0, fx_state_projectile, 0, SIDE_NEUTRAL);
    ObjectRecord& o = object_table[shell];
    placement_table[shell].kind = PLACE_KIND_PROJECTILE;
    o.aim_x = x;
    o.aim_y = y;
    o.aim_altitude = 0;
    o.state_counter = 1;  // it lands at the next step
    o.speed = o.max_speed = 10.0f;
    o.target = -1;
    o.shooter = 0;
    o.weapon_def = def;
    o.weapon_p2 = 30;
    o.weapon_p4 = 100;
    o.flags = OBJF_LOBBED;
    return shell;
}

// A shell that lands in the middle of the view shakes the screen; the loop
// lets the shake die away by five a frame until it rests at 0, also from a
// value that is no multiple of five.
TEST_F(DemoMission, AShellLandingInViewShakesTheScreenUntilItSettles) {
    const i32 blast = def_find_by_name("GrndBomb");
    ASSERT_GT(blast, 0);
    i32 shell = -1;
    std::vector<i32> shake;
    game.run_mission(
        [&](i32 frame) {
            if (frame == 3) {
                screen_shake = 0;
                shell = lob_shell_at_camera(blast);
            }
            if (frame >= 3) shake.push_back(screen_shake);
        },
        20);
    ASSERT_GT(shell, 0);
    // From the frame of the landing on: 16, then five less a frame, and 0 stays.
    const auto landed = std::find_if(shake.begin(), shake.end(), [](i32 v) { return v != 0; });
    ASSERT_NE(landed, shake.end()) << "the landing shook nothing";
    const std::vector<i32> expected = {16, 11, 6, 1, 0, 0, 0};
    ASSERT_GE(shake.end() - landed, static_cast<std::ptrdiff_t>(expected.size()));
    EXPECT_EQ(std::vector<i32>(landed, landed + static_cast<std::ptrdiff_t>(expected.size())), expected);
}

// The shake of a blast in view goes by the player's zoom, not by the scale
// the renderer last drew something at: a shell landing shakes by a sixth of
// its blast times the zoom, a building blowing up by 8 over the zoom. The
// renderer is left at twice the camera's scale before every step (as a
// high-flying model leaves it), and the camera held at its zoom.
TEST_F(DemoMission, TheShakeOfABlastInViewGoesByTheCamerasZoom) {
    enum class What { SHELL, BUILDING };
    const struct Case {
        What what;
        f32 zoom;
        i32 shake;
    } cases[] = {
        {What::SHELL, 1.0f, 16},
        {What::SHELL, 0.5f, 8},
        {What::BUILDING, 1.0f, 8},
        {What::BUILDING, 0.5f, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.what == What::SHELL ? "shell" : "building") << " at zoom " << c.zoom);
        ASSERT_TRUE(game.load_mission(1));
        sim_seed_random(1);
        const i32 def = def_find_by_name(c.what == What::SHELL ? "GrndBomb" : "Barracks");
        ASSERT_GT(def, 0);
        const i32 frag = resource_def_table[def].frag_flags;
        if (c.what == What::BUILDING) resource_def_table[def].frag_flags = frag | DEF_FRAG_EXPLODES;
        i32 row = -1;
        i32 first = 0;
        game.run_mission(
            [&](i32 frame) {
                if (frame < 3) return;
                camera_zoom = camera_zoom_target = c.zoom;
                if (frame == 3) {
                    screen_shake = 0;
                    row = c.what == What::SHELL ? lob_shell_at_camera(def)
                                                : obj_spawn(def, static_cast<i32>(camera_x),
                                                            static_cast<i32>(camera_y), 0, nullptr, 0, SIDE_NEUTRAL);
                } else if (first == 0) {
                    first = screen_shake;
                    // Drawn once: the building now dies in view.
                    if (c.what == What::BUILDING && frame == 4) object_table[row].process = wpn_state_death;
                }
                view_zoom = 2.0f * c.zoom;
            },
            12);
        resource_def_table[def].frag_flags = frag;
        ASSERT_GT(row, 0);
        EXPECT_EQ(first, c.shake);
    }
}

// The camera of the last mission does not carry over: a mission ended while
// the overview zoomed out starts free at full size.
TEST_F(DemoMission, TheCameraStartsFreeAndAtFullSize) {
    camera_follow_mode = CAMERA_OVERVIEW;
    camera_zoom = camera_zoom_target = 0.25f;
    i32 mode = -1;
    f32 target = 0.0f;
    game.run_mission(
        [&](i32 frame) {
            if (frame != 0) return;
            mode = camera_follow_mode;
            target = camera_zoom_target;
        },
        2);
    EXPECT_EQ(mode, CAMERA_FREE);
    EXPECT_EQ(target, 1.0f);
}

TEST_F(DemoMission, DebriefPicturesAreCountedPerMission) {
    debrief_snapshot.count = 5;  // left over from an earlier mission
    explosion_counter = 9;
    i32 at_start = -1;
    game.run_mission(
        [&](i32 frame) {
            if (frame == 0) at_start = debrief_snapshot.count;
        },
        2);
    EXPECT_EQ(at_start, 0);
}

}  // namespace

}  // namespace mission_loop_test_cpp
