// A skirmish on the demo's skirmish map, saved after seeded steps and loaded
// the way the saved-games menu loads it: the slot pending, the skirmish flag
// from the file's header, the mission loaded and started as the front end
// does. The loaded world is the saved one, the set-up's choices come back,
// and a damaged file says so once while the mission plays on.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/keys.h"
#include "map/skirmish.h"
#include "map/terrain.h"
#include "net/net_state.h"
#include "script/popup.h"
#include "script/script_slots.h"
#include "shell/mission_loop.h"
#include "shell/save_file.h"
#include "save_fixture.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/random.h"
#include "sim/resource_defs.h"
#include "support/game_harness.h"
#include "support/harness.h"
#include "support/scenario.h"

namespace skirmish_load_test_cpp {

namespace {

constexpr i32 SKIRMISH_MAP = 50;
constexpr i32 SLOT = 4;
constexpr i32 SAVE_AT_FRAME = 120;
constexpr u32 FRAME_MS = 50;

struct Choices {
    i32 difficulty, folder;
    i32 army[2], camouflage[2];
    bool operator==(const Choices&) const = default;
};

Choices choices_now() {
    return {skirmish_difficulty,
            skirmish_folder_index,
            {net_player_table[SKIRMISH_PLAYER].side, net_player_table[SKIRMISH_COMPUTER].side},
            {net_player_table[SKIRMISH_PLAYER].camouflage, net_player_table[SKIRMISH_COMPUTER].camouflage}};
}

// What the set-up screen leaves: the player US in pattern 2, the computer
// ILA in pattern 3, a hard opponent.
void choose_sides() {
    skirmish_active = 1;
    skirmish_difficulty = 2;
    net_player_table[SKIRMISH_PLAYER].side = ARMY_US;
    net_player_table[SKIRMISH_PLAYER].camouflage = 2;
    net_player_table[SKIRMISH_COMPUTER].side = ARMY_ILA;
    net_player_table[SKIRMISH_COMPUTER].camouflage = 3;
}

// A program started afresh knows none of them.
void forget_choices() {
    skirmish_active = 0;
    skirmish_difficulty = 0;
    skirmish_folder_index = SKIRMISH_FOLDER_STANDARD;
    for (NetPlayerRecord& r : net_player_table) r = NetPlayerRecord{};
}

// A skirmish opens behind its briefing, paused: Esc lets it go. (Esc in a
// running game asks to leave, so it is pressed only while paused.)
void let_go_when_paused(GameHarness& game, i32 frame) {
    if (pause_switch && frame % 4 == 1) game.press(VK_ESCAPE);
}


std::vector<u8> slot_file() {
    std::ifstream in("data/gamesave/game05.sav", std::ios::binary);
    return std::vector<u8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Saved {
    SaveHeader header{};
    std::vector<u8> bytes;
    u64 digest = 0;
    Choices choices{};
    i32 objects = 0;
    i32 sided_scripts = 0;  // running scripts that hold the side of what they found
};

class SkirmishLoad : public ::testing::Test {
protected:
    void SetUp() override {
        if (!game_.ok()) GTEST_SKIP() << "no demo data set or window";
        std::filesystem::create_directories("data/gamesave");
    }
    void TearDown() override {
        forget_choices();
        pending_load_slot = 0;
    }

    // The skirmish played from its start for a few seconds, then saved into
    // the slot from the mission as its menu does.
    Saved play_and_save() {
        Saved s;
        sim_seed_random(11);
        current_mission_number = SKIRMISH_MAP;
        choose_sides();
        EXPECT_TRUE(game_.load_mission(SKIRMISH_MAP));
        game_.run_mission(
            [&](i32 frame) {
                game_.advance_clock(FRAME_MS);
                let_go_when_paused(game_, frame);
                if (frame < SAVE_AT_FRAME) return;
                s.header = save_header_named("Twin Banks");
                EXPECT_EQ(save_write_game(SLOT, s.header), 1);
                s.bytes = save_encode_game(s.header);
                s.digest = Scenario::digest();
                s.choices = choices_now();
                s.objects = object_count;
                for (const ScriptSlot& sl : script_slot_table) s.sided_scripts += sl.code && sl.found_side != 0;
                mission_end_state = GameHarness::STOPPED_BY_HARNESS;
            },
            SAVE_AT_FRAME + 10);
        EXPECT_GT(mission_step_count, 0);
        EXPECT_EQ(slot_file(), s.bytes);
        return s;
    }

    // The program starts again: nothing of the last mission is left, and
    // the menu's load sets the slot, the skirmish flag and the mission from
    // the file's header before the mission is loaded and started.
    void load_as_the_menu_does(const SaveHeader& h) {
        unload_mission_world();
        resource_def_count = 0;
        forget_choices();
        pending_load_slot = SLOT + 2;
        skirmish_active = h.skirmish;
        current_mission_number = h.mission;
        popup_message_state = POPUP_MESSAGE_NONE;
        popup_last_text[0] = '\0';
        sim_seed_random(99);
        ASSERT_TRUE(game_.load_mission(h.mission));
    }

    GameHarness game_;
};

// The places objects are drawn at (x, y and heading) follow the world each
// frame: the frame the test looks in has moved those of moving units once
// more since the save. A save's bytes without them.
std::vector<u8> without_drawn_places(std::vector<u8> bytes) {
    constexpr size_t DRAWN_PLACE = 12, DRAWN_PLACE_BYTES = 12;  // drawn x, y, heading
    const size_t records = SAVE_HEADER_SIZE + 16;
    u32 count = 0;
    std::memcpy(&count, bytes.data() + SAVE_HEADER_SIZE + 12, 4);
    for (u32 r = 0; r < count; ++r) {
        const size_t at = records + r * SAVE_OBJECT_RECORD_SIZE + SAVE_TYPE_NAME_SIZE + PLACEMENT_RECORD_SIZE + DRAWN_PLACE;
        if (at + DRAWN_PLACE_BYTES <= bytes.size()) std::memset(bytes.data() + at, 0, DRAWN_PLACE_BYTES);
    }
    return bytes;
}

TEST_F(SkirmishLoad, ASavedSkirmishLoadsAsItWasSavedAndPlaysOn) {
    const Saved saved = play_and_save();
    ASSERT_FALSE(saved.bytes.empty());
    ASSERT_EQ(saved.header.skirmish, 1);
    // The opponent's scripts hold the side of what they found: compiling
    // them again after the load must not lose it.
    EXPECT_GT(saved.sided_scripts, 0);

    load_as_the_menu_does(saved.header);
    // The sides are placed with the saved armies and patterns; the loader
    // says nothing yet.
    EXPECT_EQ(skirmish_difficulty, saved.choices.difficulty);
    EXPECT_EQ(net_player_table[SKIRMISH_PLAYER].side, saved.choices.army[0]);
    EXPECT_EQ(net_player_table[SKIRMISH_COMPUTER].side, saved.choices.army[1]);
    EXPECT_EQ(net_player_table[SKIRMISH_PLAYER].camouflage, saved.choices.camouflage[0]);
    EXPECT_EQ(net_player_table[SKIRMISH_COMPUTER].camouflage, saved.choices.camouflage[1]);
    EXPECT_EQ(popup_message_state, POPUP_MESSAGE_NONE);
    EXPECT_EQ(pending_load_slot, SLOT + 2) << "the world is read at mission start";

    bool looked = false;
    i32 steps_at_load = -1;
    // Animated tiles and overlays step with the clock, not with the world, as
    // a frame is drawn: held for the first frame, the world is looked at as
    // the load left it.
    tile_animation_last_step = game_.now();
    game_.run_mission(
        [&](i32 frame) {
            if (frame == 0) {
                looked = true;
                EXPECT_EQ(pending_load_slot, 0);
                EXPECT_EQ(object_count, saved.objects);
                EXPECT_EQ(Scenario::digest(), saved.digest);
                const Choices now = choices_now();
                EXPECT_EQ(now.difficulty, saved.choices.difficulty);
                EXPECT_EQ(now.folder, saved.choices.folder);
                EXPECT_TRUE(now == saved.choices);
                // This frame is counted already as one played.
                --mission_unpaused_frames;
                const std::vector<u8> again = save_encode_game(saved.header);
                ++mission_unpaused_frames;
                EXPECT_EQ(again.size(), saved.bytes.size());
                EXPECT_TRUE(without_drawn_places(again) == without_drawn_places(saved.bytes))
                    << "a save of the loaded world differs from the file";
                EXPECT_NE(std::string(popup_last_text), SAVE_BAD_FILE_TEXT);
                steps_at_load = mission_step_count;
            }
            game_.advance_clock(FRAME_MS);
            let_go_when_paused(game_, frame);
            if (frame >= 40) mission_end_state = GameHarness::STOPPED_BY_HARNESS;
        },
        60);
    ASSERT_TRUE(looked);
    EXPECT_GT(mission_step_count, steps_at_load) << "the loaded skirmish plays on";
    EXPECT_NE(Scenario::digest(), saved.digest);
}

TEST_F(SkirmishLoad, ADamagedFileSaysSoOnceAndTheSkirmishStartsAfresh) {
    const Saved saved = play_and_save();
    ASSERT_FALSE(saved.bytes.empty());
    // A tag the reader does not know, in place of the queued orders'.
    std::vector<u8> bad = saved.bytes;
    const size_t comd = SAVE_HEADER_SIZE + 8 + (bad[SAVE_HEADER_SIZE + 4] | bad[SAVE_HEADER_SIZE + 5] << 8 |
                                                bad[SAVE_HEADER_SIZE + 6] << 16 | bad[SAVE_HEADER_SIZE + 7] << 24);
    ASSERT_EQ(std::memcmp(bad.data() + comd, "COMD", 4), 0);
    std::memcpy(bad.data() + comd, "CMDX", 4);
    {
        std::ofstream out("data/gamesave/game05.sav", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bad.data()), static_cast<std::streamsize>(bad.size()));
    }

    load_as_the_menu_does(saved.header);
    EXPECT_EQ(popup_message_state, POPUP_MESSAGE_NONE) << "the loader takes nothing from the file and says nothing";
    EXPECT_EQ(skirmish_difficulty, 0);

    i32 steps_at_start = -1;
    game_.run_mission(
        [&](i32 frame) {
            if (frame == 0) {
                EXPECT_EQ(pending_load_slot, 0);
                EXPECT_EQ(std::string(popup_last_text), SAVE_BAD_FILE_TEXT);
                EXPECT_GT(object_count, static_object_count) << "the mission's own objects stand";
                steps_at_start = mission_step_count;
            }
            game_.advance_clock(FRAME_MS);
            let_go_when_paused(game_, frame);
            if (frame >= 40) mission_end_state = GameHarness::STOPPED_BY_HARNESS;
        },
        60);
    EXPECT_GT(mission_step_count, steps_at_start) << "the mission plays on";
    EXPECT_EQ(mission_end_state, GameHarness::STOPPED_BY_HARNESS);
}

}  // namespace

}  // namespace skirmish_load_test_cpp
