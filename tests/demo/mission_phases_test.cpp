// The demo mission's phase plan and rules as the mission loader reads them:
// the trigger tables, the pages and voices its phase messages open, the
// rules of engagement, the note the boat's script puts up, and the plan
// played through: the bridge phase completing into the next, and Alpha 1
// crossing too early.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "script/phase_plan.h"
#include "script/popup.h"
#include "script/roe.h"
#include "script/script_compiler.h"
#include "script/script_slots.h"
#include "script/trigger_counts.h"
#include "script/triggers.h"
#include "shell/page_fixture.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "support/harness.h"
#include "support/scenario.h"

namespace mission_phases_test_cpp {

namespace {

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A game name ("data\mnc\mnd\x.dmt") as a path under the demo folder; the
// demo writes its names in lower case.
std::string on_disk(const std::string& game_name) {
    std::string path = demo_data_folder() + "/";
    for (char c : game_name) path += c == '\\' ? '/' : c;
    return path;
}

std::vector<std::string> shown;
void record_popup(const char* text) { shown.emplace_back(text); }

class DemoMissionPhases : public testing::Test {
protected:
    void SetUp() override {
        phase_plan.current_phase = 1;
        if (!world.load_demo_mission()) GTEST_SKIP() << "no demo data set";
        shown.clear();
        phase_plan.window_start = mission_step_count;
        phase_plan.window_count = 0;
        phase_plan_show_modal = record_popup;
        phase_messages_on = 1;
    }
    void TearDown() override {
        phase_plan_show_modal = popup_show_modal;
        phase_messages_on = 0;
        popup_request = PopupRequest{};
        trig_free_objective_lines();
        trig_reset_mission_tables();
        phase_plan.current_phase = 1;
        roe_reset_defaults();
    }
    static const char* text(i32 kind, i32 record) { return trigger_message_table[kind][record]; }
    Scenario world{5};
};

TEST_F(DemoMissionPhases, TheTriggerFileGivesTwoPhasesTheirMessagesAndTheWinAndLoseGroups) {
    EXPECT_EQ(phase_plan.current_phase, 1);
    EXPECT_EQ(phase_plan.last_phase, 2);
    EXPECT_STREQ(phase_plan.names[1], "Hold the bridge");
    EXPECT_STREQ(phase_plan.names[2], "Clear the east bank");
    EXPECT_NE(std::strstr(phase_plan.texts[1], "west end of the bridge"), nullptr);
    EXPECT_NE(std::strstr(phase_plan.texts[2], "east bank"), nullptr);

    // The bridge message (Red 1 within 150 of the east end), the silent
    // trigger that completes phase 1, and phase 2's message.
    ASSERT_EQ(phase_trigger_count, 3);
    const struct {
        i32 code, w1, phase;
        bool message;
    } expected[] = {
        {TRIGGER_LOCATION, 0x80000B, 1, true},
        {TRIGGER_FRIENDLYFORCES, 1, 1, false},
        {TRIGGER_LOCATION, 0x800001, 2, true},
    };
    for (i32 i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TriggerRecord& r = phase_trigger_table[i];
        EXPECT_EQ(r.word[TRIGGER_WORD_CODE], expected[i].code);
        EXPECT_EQ(r.word[1], expected[i].w1);
        EXPECT_EQ(r.word[TRIGGER_WORD_PHASE], expected[i].phase);
        EXPECT_EQ(r.word[8], 0) << "messages show";
        EXPECT_EQ(r.word[TRIGGER_WORD_SATISFIED], 0);
        EXPECT_EQ(phase_trigger_kind[i], PHASE_KIND_DOCTRINE);
        EXPECT_EQ(text(TRIGGER_TEXT_A, i)[0] != '\0', expected[i].message);
    }
    EXPECT_EQ(phase_trigger_table[0].word[2], 2200);
    EXPECT_EQ(phase_trigger_table[0].word[3], 2450);
    EXPECT_STREQ(text(TRIGGER_TEXT_A, 0), "Enemy armour has reached\nthe east end of the bridge.\nHold the crossing!");
    EXPECT_STREQ(text(TRIGGER_TEXT_PAGE, 0), "mnd\\bridge.dmt");
    EXPECT_STREQ(text(TRIGGER_TEXT_VOICE, 0), "data\\mnc\\mnd\\sounds\\bridge.vag");
    EXPECT_EQ(trig_count_open_phase_triggers(1), 1);

    // Group 0 alone, group 1 of two: the timer and the US holding the west bank.
    ASSERT_EQ(win_trigger_count, 3);
    EXPECT_EQ(win_group_size[0], 1);
    EXPECT_EQ(win_group_size[1], 2);
    EXPECT_EQ(win_trigger_table[0].word[TRIGGER_WORD_CODE], TRIGGER_DESTROYED_IN_LOCATION);
    EXPECT_EQ(win_trigger_table[1].word[TRIGGER_WORD_CODE], TRIGGER_TIMER);
    EXPECT_EQ(win_trigger_table[2].word[TRIGGER_WORD_CODE], TRIGGER_FRIENDLYFORCES);
    ASSERT_EQ(trigger_timer_count, 1);
    EXPECT_EQ(trigger_timer_list[0], &win_trigger_table[1]);
    EXPECT_EQ(win_trigger_table[1].word[1], 5400);
    ASSERT_EQ(lose_trigger_count, 1);
    EXPECT_EQ(lose_group_size[0], 1);
}

// The areas the counting triggers name, on the map as the mission starts:
// nobody holds the west end of the bridge yet, so phase 1 is still to do,
// while the US side has land units west of the river for the timer's group.
TEST_F(DemoMissionPhases, TheCountingTriggersStartUnmetWhereThePlayerHasToAct) {
    auto count = [](const TriggerRecord& r) {
        return trig_count_units_in_rect(SIDE_OWN, r.word[2], r.word[3], r.word[4], r.word[5], r.word[6]);
    };
    const TriggerRecord& bridge_held = phase_trigger_table[1];
    const TriggerRecord& west_bank = win_trigger_table[2];
    EXPECT_LT(count(bridge_held), bridge_held.word[1]);
    EXPECT_GE(count(west_bank), west_bank.word[1]);
}

TEST_F(DemoMissionPhases, ThePagesAndVoicesTheMessagesNameExist) {
    for (const char* page : {text(TRIGGER_TEXT_PAGE, 0), "mnd\\id17p001.dmt"}) {
        SCOPED_TRACE(page);
        // What they offer is parsed below (DemoPhasePages).
        EXPECT_FALSE(read_text(on_disk(std::string("data\\mnc\\") + page)).empty());
    }
    for (const char* voice : {text(TRIGGER_TEXT_VOICE, 0), "data\\mnc\\mnd\\sounds\\ids17.vag"}) {
        SCOPED_TRACE(voice);
        EXPECT_GT(std::filesystem::file_size(on_disk(voice)), 1000u);
    }
}

TEST_F(DemoMissionPhases, TheMissionFileCarriesItsRulesOfEngagement) {
    ASSERT_GE(roe_rule_count, ROE_DEFAULT_RULES);
    EXPECT_EQ(roe_table[0].value, 1) << "land forces";
    EXPECT_EQ(roe_table[4].value, 0) << "large missiles";
    EXPECT_EQ(roe_rule_allows("NukeShooter", 1), 0);
    EXPECT_EQ(roe_rule_allows("Tank", 1), 1);
    EXPECT_EQ(roe_supply_amount, 0);
    EXPECT_EQ(roe_supply_damage, 25);
}

TEST_F(DemoMissionPhases, TheBoatsScriptPutsUpANoteThatClosesOnAlpha1) {
    const std::string script = read_text(demo_data_folder() + "/data/sbms/level01/cbms0002.qws");
    const i32 length = scr_compile_text(0, script.data(), static_cast<i32>(script.size()), -1);
    ASSERT_GT(length, 1);
    const i32* code = script_slot_table[0].code;
    i32 trigger_at = -1, popup_at = -1;
    for (i32 at = 0; at < length - 1; at += scr_opcode_words(code[at])) {
        ASSERT_GT(scr_opcode_words(code[at]), 0);
        if (code[at] == SOP_POPUP_TRIGGER) {
            trigger_at = at;
            EXPECT_EQ(code[at + 1], 0x800001);
        }
        if (code[at] == SOP_ACTIVE_POPUP) popup_at = at;
    }
    EXPECT_GE(trigger_at, 0);
    EXPECT_GT(popup_at, trigger_at) << "the close trigger is set before the note opens";
    scr_free_all_scripts();
}

TEST_F(DemoMissionPhases, HoldingTheBridgeCompletesPhaseOneAndAlpha1CrossingEarlyIsWarnedOf) {
    // Alpha 1 over the river while phase 1 runs.
    phase_trigger_table[2].word[TRIGGER_WORD_SATISFIED] = 1;
    EXPECT_EQ(trig_check_phase_trigger(2), 1);
    EXPECT_EQ(phase_plan.violation, 1);
    EXPECT_EQ(trig_warn_phase_plan_violation(), 2);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Warning:", 0), 0u);

    // A US land unit at the west end of the bridge.
    phase_trigger_table[1].word[TRIGGER_WORD_SATISFIED] = 1;
    ASSERT_EQ(trig_check_phase_trigger(1), 1);
    EXPECT_EQ(trig_show_phase_trigger_messages(1), 0);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], "Phase 1:\n\"Hold the bridge\"\nis complete\nPhase 2:\n\"Clear the east bank\"\nis now in progress");
    EXPECT_EQ(phase_plan.current_phase, 2);

    // Now the crossing is the plan: its message shows.
    mission_step_count += PHASE_REPEAT_STEPS;
    phase_trigger_table[2].word[TRIGGER_WORD_SATISFIED] = 1;
    EXPECT_EQ(trig_check_phase_trigger(2), 1);
    EXPECT_EQ(phase_plan.violation, 0);
    trig_show_phase_trigger_messages(2);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2], "Alpha 1 is over the river.\nPush on into the east bank.");
}

// The pages the phase messages open, parsed as the page engine runs them
// over the game: both offer the phase plan and the way back, on pictures
// that load.
struct DemoPhasePages : PageFixture {};

TEST_F(DemoPhasePages, BothOfferThePhasePlanAndTheWayBack) {
    ASSERT_TRUE(copy_demo_data(folder.root()));
    for (const char* name : {"mnd\\bridge.dmt", "mnd\\id17p001.dmt"}) {
        SCOPED_TRACE(name);
        page_reset_state();
        start(name);
        const PageElement* plan = element("plan");
        const PageElement* back = element("back");
        ASSERT_NE(plan, nullptr);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(plan->action, PAGE_ACTION_PHASE_PLAN);
        EXPECT_EQ(back->action, PAGE_ACTION_LEAVE);
        for (const PageElement* e : {plan, back}) {
            EXPECT_NE(e->main_image.image.pixels, nullptr);
            EXPECT_NE(e->highlight_image.image.pixels, nullptr);
        }
        EXPECT_EQ(page_esc_enabled, 1);
        page_close_file();
        page_release();
    }
}

}  // namespace

}  // namespace mission_phases_test_cpp
