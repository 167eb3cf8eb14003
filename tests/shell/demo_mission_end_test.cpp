// The demo mission played to its end by its trigger file, headless: the
// steps driven one by one, the trigger clock and the poll run as the mission
// loop runs them. Left alone, the timer's win group (the reinforcements due
// with the US side still west of the river) wins it; with one side wiped
// out, the mission loop ends it won or lost a countdown after the trigger
// poll first finds its group met. And the note the boat's script puts up
// stays over the game until Alpha 1 is selected.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ai/damage.h"
#include "host/keys.h"
#include "platform/display.h"
#include "script/phase_plan.h"
#include "script/popup.h"
#include "script/trigger_events.h"
#include "script/trigger_counts.h"
#include "script/triggers.h"
#include "shell/config.h"
#include "shell/mission_loop.h"
#include "shell/shell_words.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/type_codes.h"
#include "support/game_harness.h"
#include "support/harness.h"
#include "support/scenario.h"
#include "ui/selection.h"

namespace demo_mission_end_test_cpp {

namespace {

constexpr i32 ALPHA_1 = 0x800001;
// The demo's TIMER trigger, in frames of the trigger clock.
constexpr i32 REINFORCEMENTS_DUE = 5400;

// The phase messages the mission shows, with the step each came at; the
// bridge message and the phase plan behind it are tried in a real window
// (tests/app).
struct PhaseMessage {
    std::string text;
    i32 step;
};
std::vector<PhaseMessage> phase_messages;
void record_phase_message(const char* text) { phase_messages.push_back({text, mission_step_count}); }

struct RecordPhaseMessages {
    RecordPhaseMessages() {
        phase_messages.clear();
        phase_plan_show_modal = record_phase_message;
    }
    ~RecordPhaseMessages() { phase_plan_show_modal = popup_show_modal; }
};

i32 row_of(i32 id) {
    for (i32 r = 0; r < object_count; ++r)
        if (object_table[r].id == id && obj_live_row(r)) return r;
    return -1;
}

TEST(DemoMissionEnd, LeftAloneTheTimersGroupWinsOnceTheReinforcementsAreDue) {
    RecordPhaseMessages record;
    Scenario world(7);
    ASSERT_TRUE(world.load_demo_mission()) << "no demo data set";
    ASSERT_EQ(trigger_check_on, 1);
    trigger_end_countdown = TRIGGER_END_COUNTDOWN;
    i32 answer = 0, step = 0, first_met = -1;
    // As each frame of the mission loop: the trigger clock, a step, the poll.
    for (; step < REINFORCEMENTS_DUE + 2 * TRIGGER_END_COUNTDOWN && answer == 0; ++step) {
        trig_tick_timers();
        world.run(1);
        answer = trig_handle_event(0, TRIGGER_EVENT_POLL);
        if (first_met < 0 && trigger_end_countdown < TRIGGER_END_COUNTDOWN) first_met = step;
    }
    EXPECT_EQ(answer, TRIGGER_RESULT_WON);
    // The timer's group (the I.L.A. side is not wiped out): met once the timer has run out (it is read every eighth
    // poll) and the countdown runs from there.
    EXPECT_GE(first_met, REINFORCEMENTS_DUE - 1);
    EXPECT_LT(first_met, REINFORCEMENTS_DUE + 8);
    EXPECT_EQ(step - first_met, TRIGGER_END_COUNTDOWN);
    // On the way the I.L.A. tank reached the bridge and its message came.
    ASSERT_FALSE(phase_messages.empty());
    EXPECT_EQ(phase_messages[0].text.rfind("Enemy armour has reached", 0), 0u) << phase_messages[0].text;
    std::printf("the bridge message came at step %d; the mission was won at step %d\n", phase_messages[0].step, step);
    trig_free_objective_lines();
    trig_reset_mission_tables();
}

// Answers the result popup with Enter, as the player does.
class AnswerResultPopup {
public:
    AnswerResultPopup() {
        shown = 0;
        before = display_hooks.present_begin;
        display_hooks.present_begin = answer;
    }
    ~AnswerResultPopup() { display_hooks.present_begin = before; }
    AnswerResultPopup(const AnswerResultPopup&) = delete;
    AnswerResultPopup& operator=(const AnswerResultPopup&) = delete;
    static inline i32 shown = 0;

private:
    static i32 answer() {
        if (result_popup_state != 0 && shown++ == 0) inject_key_held(VK_RETURN, 3);
        return before ? before() : 0;
    }
    static inline i32 (*before)() = nullptr;
};

// Everything of the side that the demo's DESTROYED_IN_LOCATION triggers
// count: its units, and its buildings too.
i32 destroy_side(i32 side) {
    i32 killed = 0;
    for (i32 r = static_object_count; r < object_count; ++r) {
        if (placement_table[r].side != side || object_table[r].id == 0 || !obj_live_row(r)) continue;
        ai_apply_damage(r, 1000000, 0);
        ++killed;
    }
    return killed;
}

TEST(DemoMissionEnd, TheMissionLoopEndsTheCampaignMissionByItsTriggers) {
    const struct {
        const char* what;
        i32 side_destroyed;
        i32 result_state;
    } cases[] = {
        {"every I.L.A. unit destroyed", SIDE_OTHER, TRIGGER_RESULT_WON},
        {"every US unit destroyed", SIDE_OWN, TRIGGER_RESULT_LOST},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordPhaseMessages record;
        GameHarness game;
        if (!game.ok()) GTEST_SKIP() << "no demo data set or window";
        ASSERT_TRUE(game.load_mission(1));
        current_mission_number = 1;
        const i32 wins = config_block.wins[1], losses = config_block.losses[1];
        AnswerResultPopup popup;
        constexpr i32 KILL_AT = 10, LIMIT = 1000;
        i32 killed = 0, left = -1;
        game.run_mission(
            [&](i32 frame) {
                if (frame == KILL_AT) killed = destroy_side(c.side_destroyed);
                if (frame == KILL_AT + 20) left = trig_count_units_in_rect(c.side_destroyed, 0, 0, 0, 0, 0);
            },
            LIMIT);
        EXPECT_GT(killed, 3);
        EXPECT_EQ(left, 0) << "nothing of the side is left for the triggers to count";
        EXPECT_FALSE(game.stopped_by_limit()) << "the triggers ended the mission";
        // A campaign mission: the game-end test of skirmishes plays no part.
        EXPECT_EQ(mission_end_state, MISSION_END_RUNNING);
        EXPECT_EQ(result_popup_state, c.result_state);
        EXPECT_EQ(AnswerResultPopup::shown > 0, true) << "the result popup came up";
        // The countdown of met polls before the end.
        EXPECT_GE(game.frames_run(), KILL_AT + TRIGGER_END_COUNTDOWN);
        EXPECT_EQ(config_block.wins[1] - wins, c.result_state == TRIGGER_RESULT_WON ? 1 : 0);
        EXPECT_EQ(config_block.losses[1] - losses, c.result_state == TRIGGER_RESULT_LOST ? 1 : 0);
        EXPECT_EQ(simulation_enabled, 0) << "the world is torn down";
    }
}

TEST(DemoMissionEnd, TheBoatsNoteStaysUpUntilAlpha1IsSelected) {
    RecordPhaseMessages record;
    GameHarness game;
    if (!game.ok()) GTEST_SKIP() << "no demo data set or window";
    ASSERT_TRUE(game.load_mission(1));
    current_mission_number = 1;
    i32 opened = -1, selected = -1, closed = -1;
    std::string text;
    game.run_mission(
        [&](i32 frame) {
            const bool up = popup_message_state >= 2;
            if (opened < 0 && up) {
                opened = frame;
                text = popup_last_text;
            }
            if (opened >= 0 && selected < 0 && frame == opened + 40) {
                // Still up after all these frames: nothing but Alpha 1 closes it.
                EXPECT_TRUE(up);
                const i32 alpha = row_of(ALPHA_1);
                ASSERT_GT(alpha, 0);
                hud_select_only(alpha);
                selected = frame;
            }
            if (selected >= 0 && closed < 0 && !up) {
                closed = frame;
                mission_end_state = GameHarness::STOPPED_BY_HARNESS;
            }
        },
        2000);
    ASSERT_GE(opened, 0) << "the note never came up";
    EXPECT_NE(text.find("Alpha 1 leads the US armour."), std::string::npos) << text;
    ASSERT_GE(selected, 0);
    EXPECT_GE(closed, selected);
    EXPECT_LE(closed, selected + 2) << "the note closed on the selection";
    std::printf("the note came up at frame %d\n", opened);
}

}  // namespace

}  // namespace demo_mission_end_test_cpp
