// The demo's campaign missions and skirmish map as the mission loader reads
// them: each loads without a message; campaign missions 10 and 12 are won
// when a U.S. land unit reaches their objective and lost with the U.S.
// headquarters, 10 leading on to 11 and 12 ending the campaign with its
// closing page (mission 11, held against waves, is tried with the others'
// briefings in campaign_missions_test.cpp); the skirmish map gives each side a headquarters at one of its
// two sites and the computer its script runners, whose scripts and the
// attackers' compile whole and set the computer to work.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ai/damage.h"
#include "ai/state_codes.h"
#include "map/mission_load.h"
#include "map/res_reader.h"
#include "media/image.h"
#include "platform/memory.h"
#include "script/phase_plan.h"
#include "script/popup.h"
#include "script/script_compiler.h"
#include "script/script_slots.h"
#include "script/trigger_counts.h"
#include "script/trigger_events.h"
#include "script/triggers.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/type_codes.h"
#include "support/harness.h"
#include "skirmish_world.h"
#include "support/scenario.h"

namespace campaign_test_cpp {

namespace {

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The live dynamic rows of the definition with that name and side.
std::vector<i32> rows_of(const char* resource, i32 side) {
    std::vector<i32> rows;
    const i32 def = def_find_by_name(resource);
    for (i32 r = static_object_count; r < object_count; ++r)
        if (obj_live_row(r) && object_table[r].def == def && placement_table[r].side == side) rows.push_back(r);
    return rows;
}

// The first of them, -1 when none.
i32 row_of(const char* resource, i32 side) {
    const std::vector<i32> rows = rows_of(resource, side);
    return rows.empty() ? -1 : rows[0];
}

// Polls the triggers as the mission loop does, a step each, until the
// mission is decided or the steps run out; 0 when undecided.
i32 play_until_decided(Scenario& world, i32 steps) {
    trigger_end_countdown = TRIGGER_END_COUNTDOWN;
    for (i32 i = 0; i < steps; ++i) {
        trig_tick_timers();
        world.run(1);
        if (const i32 answer = trig_handle_event(0, TRIGGER_EVENT_POLL)) return answer;
    }
    return 0;
}

struct CampaignCase {
    i32 number;
    const char* title;
    i32 next;
    i32 hq_id;
    // The objective's rectangle as the trigger gives it.
    i32 x0, y0, x1, y1;
};

const CampaignCase campaign[] = {
    {10, "First Command", 11, 0x800101, 1600, 2400, 1915, 2800},
    {12, "Over the River", -2, 0x800301, 400, 1250, 1000, 1750},
};

// The phase messages (the briefing first) are taken without their modal popup.
void take_phase_message(const char*) {}

class DemoCampaign : public testing::TestWithParam<CampaignCase> {
protected:
    void SetUp() override { phase_plan_show_modal = take_phase_message; }
    void TearDown() override {
        phase_plan_show_modal = popup_show_modal;
        trig_free_objective_lines();
        trig_reset_mission_tables();
    }
    // Loads the case's mission; the loader's messages go to stderr.
    void load(Scenario& world) {
        testing::internal::CaptureStderr();
        const bool loaded = world.load_demo_mission(GetParam().number);
        const std::string messages = testing::internal::GetCapturedStderr();
        if (!loaded) GTEST_SKIP() << "no demo data set";
        EXPECT_EQ(messages, "") << "mission " << GetParam().number;
    }
};

TEST_P(DemoCampaign, LoadsWithItsTitleAndTheTriggersAsWritten) {
    const CampaignCase& c = GetParam();
    Scenario world(3);
    load(world);
    if (IsSkipped()) return;
    // The campaign page shows the first quoted text of the header.
    EXPECT_NE(std::strstr(mission_description, (std::string("\"") + c.title + "\"").c_str()), nullptr)
        << mission_description;
    EXPECT_EQ(next_mission_number, c.next);
    EXPECT_GT(trigger_check_on, 0);
    ASSERT_EQ(win_trigger_count, 1);
    EXPECT_EQ(win_trigger_table[0].word[TRIGGER_WORD_CODE], TRIGGER_FRIENDLYFORCES);
    EXPECT_EQ(win_group_size[0], 1);
    // One U.S. land unit in the objective's rectangle.
    const i32* w = win_trigger_table[0].word;
    EXPECT_EQ(w[1], 1);
    EXPECT_EQ(w[2], c.x0);
    EXPECT_EQ(w[3], c.y0);
    EXPECT_EQ(w[4], c.x1);
    EXPECT_EQ(w[5], c.y1);
    EXPECT_EQ(w[6], DEF_TYPE_LAND);
    ASSERT_EQ(lose_trigger_count, 1);
    EXPECT_EQ(lose_trigger_table[0].word[TRIGGER_WORD_CODE], TRIGGER_DESTROYED);
    // The lose trigger names the U.S. headquarters the mission places.
    const i32 hq = row_of("US_Headquarters", SIDE_OWN);
    ASSERT_GT(hq, 0);
    EXPECT_EQ(object_table[hq].id, c.hq_id);
    EXPECT_EQ(lose_trigger_table[0].word[1], c.hq_id);
    // No headquarters sites: the loader places no headquarters of its own.
    EXPECT_EQ(rows_of("US_Headquarters", SIDE_OWN).size(), 1u);
    EXPECT_EQ(rows_of("ILA_Headquarters", SIDE_OTHER).size(), 1u);
    // The objective is still to reach, and the pause screen has its lines.
    EXPECT_EQ(trig_count_units_in_rect(SIDE_OWN, c.x0, c.y0, c.x1, c.y1, DEF_TYPE_LAND), 0);
    EXPECT_GE(objective_line_count, 2);
}

TEST_P(DemoCampaign, ReachingTheObjectiveWins) {
    const CampaignCase& c = GetParam();
    Scenario world(5);
    load(world);
    if (IsSkipped()) return;
    // The U.S. tanks arrive at the objective.
    const std::vector<i32> tanks = rows_of("Tank", SIDE_OWN);
    ASSERT_GE(tanks.size(), 2u);
    for (size_t k = 0; k < tanks.size(); ++k) {
        placement_table[tanks[k]].x = static_cast<f32>((c.x0 + c.x1) / 2);
        placement_table[tanks[k]].y = static_cast<f32>(c.y0 + 100 + 120 * static_cast<i32>(k));
    }
    EXPECT_EQ(play_until_decided(world, 2 * TRIGGER_END_COUNTDOWN), TRIGGER_RESULT_WON);
}

TEST_P(DemoCampaign, LosingTheHeadquartersLoses) {
    Scenario world(9);
    load(world);
    if (IsSkipped()) return;
    // Left alone nothing decides it...
    EXPECT_EQ(play_until_decided(world, 100), 0);
    // ...until the headquarters goes.
    const i32 hq = row_of("US_Headquarters", SIDE_OWN);
    ASSERT_GT(hq, 0);
    ai_apply_damage(hq, 1000000, 0);
    EXPECT_EQ(play_until_decided(world, 2 * TRIGGER_END_COUNTDOWN), TRIGGER_RESULT_LOST);
}

INSTANTIATE_TEST_SUITE_P(Campaign, DemoCampaign, testing::ValuesIn(campaign),
                         [](const testing::TestParamInfo<CampaignCase>& info) {
                             return "Mission" + std::to_string(info.param.number);
                         });

TEST(DemoCampaignEnd, TheLastMissionNamesItsClosingPageWhichExists) {
    Scenario world(2);
    if (!world.load_demo_mission(12)) GTEST_SKIP() << "no demo data set";
    EXPECT_STREQ(trigger_switches.win_scripts_name, "gamesel\\campend.pgs");
    EXPECT_FALSE(read_text(demo_data_folder() + "/data/mnc/gamesel/campend.pgs").empty());
    trig_free_objective_lines();
    trig_reset_mission_tables();
}

// --- The skirmish map ---------------------------------------------------------

// The four headquarters sites, in the order a network game hands them out.
constexpr i32 SITES[4][2] = {{400, 2560}, {4200, 2560}, {1200, 700}, {3800, 4400}};

struct SkirmishGame {
    SkirmishGame() { skirmish_active = 1; }
    ~SkirmishGame() {
        skirmish_active = 0;
        scr_free_all_scripts();
        trig_reset_mission_tables();
    }
};

TEST(DemoSkirmishMap, LoadsWithAHeadquartersForEachSideAndTheScriptRunners) {
    SkirmishGame skirmish;
    Scenario world(11);
    testing::internal::CaptureStderr();
    const bool loaded = world.load_demo_mission(50);
    const std::string messages = testing::internal::GetCapturedStderr();
    if (!loaded) GTEST_SKIP() << "no demo data set";
    EXPECT_EQ(messages, "");
    // The map list's title and picture: the quoted text and the word after it.
    const std::string line = mission_description;
    ASSERT_NE(line.find("\"Twin Banks\""), std::string::npos) << line;
    char picture[256] = "";
    ASSERT_EQ(std::sscanf(line.c_str() + line.rfind('"') + 1, "%255s", picture), 1);
    Image image{};
    ASSERT_NE(img_load_image(picture, &image), nullptr) << picture;
    EXPECT_GE(image.width, 80);
    EXPECT_GE(image.height, 70);
    plat_free_ptr(image.pixels);

    // One headquarters a side, each at a site of its own.
    std::vector<i32> sites_taken;
    for (const i32 side : {SIDE_OWN, SIDE_OTHER}) {
        SCOPED_TRACE(side);
        std::vector<i32> hqs = rows_of("US_Headquarters", side);
        for (i32 r : rows_of("ILA_Headquarters", side)) hqs.push_back(r);
        ASSERT_EQ(hqs.size(), 1u);
        const PlacementRecord& p = placement_table[hqs[0]];
        for (i32 k = 0; k < 4; ++k)
            if (static_cast<i32>(p.x) == SITES[k][0] && static_cast<i32>(p.y) == SITES[k][1]) sites_taken.push_back(k);
    }
    ASSERT_EQ(sites_taken.size(), 2u) << "a headquarters off every site";
    EXPECT_NE(sites_taken[0], sites_taken[1]);
    // Each side starts with its headquarters alone (what it fields is its
    // army's, trained there), and the computer has its four script runners.
    for (const char* kind : {"Tank", "ILA_Tank", "Infantry", "ILA_Infantry"})
        for (const i32 side : {SIDE_OWN, SIDE_OTHER}) EXPECT_TRUE(rows_of(kind, side).empty()) << kind;
    EXPECT_EQ(def_side_has_scripted_objects(SIDE_OTHER), 1);
    i32 runners = 0;
    for (i32 r : rows_of("Dummy", SIDE_OTHER)) {
        EXPECT_NE(object_table[r].script_flags & SCRIPT_FLAG_SKIRMISH_MAIN, 0);
        EXPECT_EQ(object_table[r].script_number, ++runners);
    }
    EXPECT_EQ(runners, 4);
}

TEST(DemoSkirmishMap, EveryScriptTheComputerRunsCompilesWhole) {
    const std::string& root = demo_data_folder();
    ASSERT_FALSE(root.empty());
    // The runners' four in MAIN; the attackers' in each side folder the demo fills.
    std::vector<std::string> files;
    for (i32 n = 1; n <= 4; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "/data/sbms/skirmish/main/cbms%04d.qws", n);
        files.push_back(name);
    }
    for (const char* folder : {"standard", "seaoffa"}) files.push_back(std::string("/data/sbms/skirmish/") + folder + "/cbms0001.qws");
    // The scripts name what the headquarters train: their build list must be
    // read for the BUILD lines to compile.
    SkirmishGame skirmish;
    Scenario world(4);
    if (!world.load_demo_mission(50)) GTEST_SKIP() << "no demo data set";
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        const std::string text = read_text(root + name);
        ASSERT_FALSE(text.empty());
        const i32 length = scr_compile_text(0, text.data(), static_cast<i32>(text.size()), -1);
        EXPECT_GT(length, 1);
        EXPECT_EQ(script_compile_dropped_lines, 0);
        const i32* code = script_slot_table[0].code;
        for (i32 at = 0; at < length - 1; at += scr_opcode_words(code[at])) {
            ASSERT_GT(scr_opcode_words(code[at]), 0);
            if (code[at] == SOP_GOTO || code[at] == SOP_GOSUB) {
                EXPECT_GE(code[at + 1], 0) << "a jump to no label";
            }
        }
    }
}

// The computer at work: its headquarters trains, its column comes home, and
// once enough stands there a wave goes over to the attack and closes on the
// player, whichever sites the two sides were given (seeds 13 and 14
// give different draws).
class DemoSkirmishGame : public testing::TestWithParam<u32> {};

TEST_P(DemoSkirmishGame, TheComputerTrainsAndSendsItsUnitsAgainstThePlayer) {
    // At Medium: on Easy the computer sends nothing out for its first four
    // minutes (the economy tests play that level).
    SkirmishRun skirmish(1);
    Scenario world(GetParam());
    // The player took the I.L.A. on the set-up screen: the computer's units
    // are the U.S. kinds.
    net_player_table[SKIRMISH_COMPUTER].side = ARMY_US;
    skirmish_start_armies();
    if (!world.load_demo_mission(50)) GTEST_SKIP() << "no demo data set";
    const i32 tanks = static_cast<i32>(rows_of("Tank", SIDE_OTHER).size());
    const i32 infantry = static_cast<i32>(rows_of("Infantry", SIDE_OTHER).size());
    world.run(1300);
    const i32 trained = static_cast<i32>(rows_of("Tank", SIDE_OTHER).size() + rows_of("Infantry", SIDE_OTHER).size()) -
                        tanks - infantry;
    EXPECT_GT(trained, 0) << "the computer's headquarters trained nothing";
    // The attackers: the units a wave sent, with the side's script.
    auto attackers = [] {
        std::vector<i32> rows;
        for (const char* unit : {"Tank", "Infantry"})
            for (i32 r : rows_of(unit, SIDE_OTHER))
                if (object_table[r].script_flags & SCRIPT_FLAG_SKIRMISH_SIDE) rows.push_back(r);
        return rows;
    };
    for (i32 waited = 0; attackers().size() < 4 && waited < 3000; waited += 100) world.run(100);
    ASSERT_GE(attackers().size(), 4u) << "no wave went over to the attack";
    i32 compiled = 0;
    for (i32 r : attackers()) {
        ObjectRecord& o = object_table[r];
        // The attacker's script came from the folder chosen for the side.
        const i32 slot = script_slot_of(o);
        const std::string script = std::string("\\") + skirmish_folder_table[skirmish_folder_index] + "\\CBMS0001.qws";
        if ((o.script_flags & SCRIPT_FLAG_COMPILED) && slot >= 0 && slot < SCRIPT_SLOTS &&
            std::strstr(script_slot_table[slot].path, script.c_str()) && script_slot_table[slot].length > 1)
            ++compiled;
    }
    EXPECT_GT(compiled, 0) << "no attacker runs the side's script";

    // The attackers close on the player: on its headquarters, or on the units
    // it still has in the field.
    std::vector<i32> player = rows_of("US_Headquarters", SIDE_OWN);
    for (i32 r : rows_of("ILA_Headquarters", SIDE_OWN)) player.push_back(r);
    ASSERT_EQ(player.size(), 1u);
    auto mean_distance = [&] {
        std::vector<i32> targets = player;
        for (const char* unit : {"Tank", "Infantry"})
            for (i32 r : rows_of(unit, SIDE_OWN)) targets.push_back(r);
        f64 sum = 0;
        i32 n = 0;
        for (i32 a : attackers()) {
            f64 nearest = 1e9;
            for (i32 t : targets)
                nearest = std::min(nearest, static_cast<f64>(std::hypot(placement_table[t].x - placement_table[a].x,
                                                                        placement_table[t].y - placement_table[a].y)));
            sum += nearest;
            ++n;
        }
        return n ? sum / n : 0.0;
    };
    const f64 before = mean_distance();
    world.run(600);
    const f64 after = mean_distance();
    std::printf("the attackers' mean distance to the nearest of the player's %.0f, 600 steps later %.0f\n", before, after);
    EXPECT_LT(after, before - 300.0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, DemoSkirmishGame, testing::Values(13u, 14u));

}  // namespace

}  // namespace campaign_test_cpp
