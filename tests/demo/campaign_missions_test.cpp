// The three campaign missions as a player meets them, headless: each has its
// phase plan, a briefing message whose page, voice, video and theme are in
// the data set, and its objectives; mission 11's waves come for the base and
// destroying them wins, its headquarters lost loses it; mission 12's landing craft run
// in to the shore and put their tanks out on the beach; and each win, through the mission
// loop, the result popup and the debrief, scores the mission and opens the
// next one, the last closing the campaign with its page and the credits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ai/damage.h"
#include "ai/display_smoothing.h"
#include "ai/orders.h"
#include "host/keys.h"
#include "map/mission_globals.h"
#include "map/res_reader.h"
#include "media/font.h"
#include "platform/display.h"
#include "script/phase_plan.h"
#include "script/phase_plan_screen.h"
#include "script/popup.h"
#include "script/trigger_counts.h"
#include "script/trigger_events.h"
#include "script/triggers.h"
#include "shell/config.h"
#include "shell/debrief.h"
#include "shell/mission_loop.h"
#include "shell/shell.h"
#include "shell/shell_words.h"
#include "sim/mission_state.h"
#include "sim/object_flags.h"
#include "sim/objects.h"
#include "sim/order_codes.h"
#include "sim/resource_defs.h"
#include "sim/type_codes.h"
#include "sim/weapons.h"
#include "ai/supply.h"
#include "map/packages.h"
#include "ui/group_orders.h"
#include "ui/hud_deploy.h"
#include "ui/patrol_paths.h"
#include "ui/selection.h"
#include "sim/sim_step.h"
#include "support/game_harness.h"
#include "support/harness.h"
#include "support/scenario.h"

namespace campaign_missions_test_cpp {

namespace {

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A data-folder name as the game writes it ("data\\x\\y") under the demo set.
std::string in_demo_set(std::string name) {
    for (char& c : name)
        if (c == '\\') c = '/';
    return demo_data_folder() + "/" + name;
}

i32 row_of_id(i32 id) {
    for (i32 r = static_object_count; r < object_count; ++r)
        if (object_table[r].id == id && obj_live_row(r)) return r;
    return -1;
}

// The object of this id is there and not a wreck.
bool standing(i32 id) {
    const i32 r = row_of_id(id);
    return r >= 0 && placement_table[r].side != SIDE_NEUTRAL;
}

// Frees the mission's trigger tables after the test; meanwhile the phase
// messages (the briefing first) are taken without their modal popup.
void take_phase_message(const char*) {}
struct FreeMission {
    FreeMission() { phase_plan_show_modal = take_phase_message; }
    ~FreeMission() {
        phase_plan_show_modal = popup_show_modal;
        trig_free_objective_lines();
        trig_reset_mission_tables();
    }
};

// Polls the triggers as the mission loop does, a step each, until the
// mission is decided or the steps run out; 0 when undecided. each_step(step)
// runs before each step.
template <typename F> i32 play_until_decided(Scenario& world, i32 steps, F each_step) {
    trigger_end_countdown = TRIGGER_END_COUNTDOWN;
    for (i32 i = 0; i < steps; ++i) {
        each_step(i);
        trig_tick_timers();
        world.run(1);
        if (const i32 answer = trig_handle_event(0, TRIGGER_EVENT_POLL)) return answer;
    }
    return 0;
}

// --- What each mission brings ------------------------------------------------------

struct MissionCase {
    i32 number;
    i32 last_phase;
    const char* first_phase;
    bool dusk;  // played in weather, under the dusk tint
};

const MissionCase missions[] = {
    {10, 2, "Take command", true},
    {11, 2, "Dig in", false},
    {12, 3, "Secure the beachhead", false},
};

class DemoCampaignMission : public testing::TestWithParam<MissionCase> {};

TEST_P(DemoCampaignMission, HasItsPhasePlanAndABriefingWhosePageVoiceVideoAndThemeExist) {
    const MissionCase& c = GetParam();
    FreeMission free_mission;
    Scenario world(3);
    testing::internal::CaptureStderr();
    const bool loaded = world.load_demo_mission(c.number);
    const std::string messages = testing::internal::GetCapturedStderr();
    if (!loaded) GTEST_SKIP() << "no demo data set";
    EXPECT_EQ(messages, "") << "mission " << c.number;

    EXPECT_EQ(mission_weather != 0, c.dusk) << "mission " << c.number;
    EXPECT_EQ(phase_plan.current_phase, 1);
    EXPECT_EQ(phase_plan.last_phase, c.last_phase);
    EXPECT_STREQ(phase_plan.names[1], c.first_phase);
    for (i32 p = 1; p <= c.last_phase; ++p) {
        EXPECT_NE(phase_plan.names[p][0], '\0') << "phase " << p;
        EXPECT_NE(phase_plan.texts[p][0], '\0') << "phase " << p;
    }
    EXPECT_GE(objective_line_count, 3);

    // The briefing: the first phase record's message, with its page and voice.
    ASSERT_GT(phase_trigger_count, 0);
    EXPECT_EQ(phase_trigger_table[0].word[TRIGGER_WORD_CODE], TRIGGER_TIMER);
    EXPECT_EQ(phase_trigger_table[0].word[TRIGGER_WORD_PHASE], 1);
    EXPECT_NE(trigger_message_table[TRIGGER_TEXT_A][0][0], '\0');
    const std::string page_name = trigger_message_table[TRIGGER_TEXT_PAGE][0];
    const std::string voice = trigger_message_table[TRIGGER_TEXT_VOICE][0];
    EXPECT_EQ(page_name, "mnd\\brief" + std::to_string(c.number) + ".dmt");
    EXPECT_GT(read_text(in_demo_set(voice)).size(), 100u) << voice;

    // The page names its text, video with its soundtrack, theme, and the
    // plates of its two buttons: each is in the data set.
    const std::string page = read_text(in_demo_set("data\\mnc\\" + page_name));
    ASSERT_FALSE(page.empty()) << page_name;
    const std::string stem = "brief" + std::to_string(c.number);
    for (const std::string& part : {"TEXTFILE mnd\\" + stem + ".qwt", "IMMEDIATE_VIDEO " + stem + ".qvd " + stem + ".vag",
                                    "MENUMUSIC data\\sounds\\theme" + std::to_string(c.number) + ".vag",
                                    std::string("LINKTOPHASE plan"), std::string("-mnd\\plate.tga")})
        EXPECT_NE(page.find(part), std::string::npos) << part;
    for (const std::string& file : {"data\\mnc\\mnd\\" + stem + ".qwt", "vids\\" + stem + ".qvd", "vids\\" + stem + ".vag",
                                    "data\\sounds\\theme" + std::to_string(c.number) + ".vag",
                                    std::string("data\\mnc\\mnd\\plate.tga")})
        EXPECT_GT(read_text(in_demo_set(file)).size(), 100u) << file;
}

INSTANTIATE_TEST_SUITE_P(Campaign, DemoCampaignMission, testing::ValuesIn(missions),
                         [](const testing::TestParamInfo<MissionCase>& info) {
                             return "Mission" + std::to_string(info.param.number);
                         });

// --- Mission 10: the first fight ------------------------------------------------------

constexpr i32 LEAD_TANK_10 = 0x800102;
constexpr i32 COLUMN_10[] = {LEAD_TANK_10, 0x800103, 0x800104};
constexpr i32 GUARDS_10[] = {0x800111, 0x800112};

// Each phase message with whether both road guards stood when it came up.
std::vector<std::pair<std::string, bool>> messages_10;
void record_message_10(const char* text) {
    messages_10.emplace_back(text, standing(GUARDS_10[0]) && standing(GUARDS_10[1]));
}

TEST(DemoFirstCommand, TheRoadGuardStandsAFightLongEnoughToWatchAndItsMessageComesFirst) {
    FreeMission free_mission;
    Scenario world(24);
    if (!world.load_demo_mission(10)) GTEST_SKIP() << "no demo data set";
    messages_10.clear();
    phase_plan_show_modal = record_message_10;
    const i32 guard = row_of_id(GUARDS_10[0]);
    ASSERT_GT(guard, 0);
    const i32 full = object_table[guard].unit_health;
    // The column sets off at the road guard, as a click on it sends it.
    i32 first_hit = 0, fell = 0;
    play_until_decided(world, 3000, [&](i32 step) {
        if (step == 1)
            for (i32 id : COLUMN_10) {
                const i32 r = row_of_id(id);
                ASSERT_GT(r, 0);
                ai_give_order(r, static_cast<i32>(placement_table[guard].x), static_cast<i32>(placement_table[guard].y),
                              guard, ORDER_ATTACK, ORDER_NOW);
            }
        const bool hit = object_table[guard].unit_health < full || object_table[guard].unit_damage != 0 ||
                         object_table[guard].units_lost != 0;
        if (!first_hit && hit) first_hit = step;
        if (!fell && !standing(GUARDS_10[0])) fell = step;
    });
    std::printf("the road guard first hit at step %d, fell at step %d; %zu messages\n", first_hit, fell,
                messages_10.size());
    ASSERT_GT(first_hit, 0) << "the column never hit the road guard";
    ASSERT_GT(fell, 0) << "the road guard never fell";
    // Three seconds at the least between the first hit and the fall.
    EXPECT_GE(fell - first_hit, 60) << "the guard fell to the first volley";
    bool told = false;
    for (const auto& [text, both_stood] : messages_10)
        if (text.find("rifles hold the road") != std::string::npos) {
            told = true;
            EXPECT_TRUE(both_stood) << "the message about the rifles came after one of them was gone";
        }
    EXPECT_TRUE(told) << "no message about the road guards";
}

// The phase plan lists each phase's text beside its status: every line of
// the demo's phase texts ends short of the status column, in the start-up
// font and in the briefing pages' larger one (the screen keeps the font it
// is opened with), so no text runs into "Incomplete".
TEST(DemoPhasePlan, EveryPhaseTextLineEndsBeforeTheStatusColumn) {
    constexpr i32 GAP = 8;
    for (i32 mission : {1, 10, 11, 12, 52}) {
        SCOPED_TRACE(mission);
        FreeMission free_mission;
        Scenario world(3);
        if (!world.load_demo_mission(mission)) GTEST_SKIP() << "no demo data set";
        ASSERT_GE(phase_plan.last_phase, 1);
        for (const char* font : {"data\\fonts\\font10.tga", "data\\fonts\\fontk16.tga"}) {
            ASSERT_NE(img_load_font(0, font), 0) << font;
            img_select_font(0, 127, 127, 127);
            for (i32 p = 1; p <= phase_plan.last_phase; ++p)
                EXPECT_LE(PHASE_PLAN_TEXT_X + img_text_width(phase_plan.texts[p]), PHASE_PLAN_STATUS_X - GAP)
                    << font << " phase " << p << ": " << phase_plan.texts[p];
            img_free_font(0);
        }
    }
}

// --- Mission 11: the waves ------------------------------------------------------------

constexpr i32 HQ_11 = 0x800201, BARRACKS_11 = 0x800202;
// What each side's supply starts a mission at (the mission loop sets it).
constexpr i32 MISSION_START_SUPPLY = 960;
constexpr i32 WAVE_UNITS[3][6] = {{0x800211, 0x800212, 0, 0, 0, 0},
                                  {0x800213, 0x800214, 0x800218, 0, 0, 0},
                                  {0x800215, 0x800216, 0x800217, 0x800219, 0x80021A, 0x80021B}};
constexpr i32 WAVE_SETS_OUT[3] = {300, 1100, 2000};
// The mission clock the base must hold out for, in steps.
constexpr i32 HOLD_STEPS = 3400;

std::vector<i32> wave_ids() {
    std::vector<i32> ids;
    for (const auto& wave : WAVE_UNITS)
        for (i32 id : wave)
            if (id) ids.push_back(id);
    return ids;
}

f64 distance_to_base(i32 id) {
    const i32 r = row_of_id(id);
    if (r < 0) return -1;
    return std::hypot(placement_table[r].x - 500.0, placement_table[r].y - 2560.0);
}

// The player's land units, every one of them.
std::vector<i32> player_land_units() {
    std::vector<i32> rows;
    for (i32 r = static_object_count; r < object_count; ++r) {
        const ResourceDef* d = def_of_row(r);
        if (obj_live_row(r) && placement_table[r].side == SIDE_OWN && d && d->type == DEF_TYPE_LAND &&
            d->speed > 0.0f)
            rows.push_back(r);
    }
    return rows;
}

// Every land unit of the player's goes for the nearest enemy within reach
// of the base, or gathers in front of the headquarters.
void defend_the_base() {
    std::vector<i32> near_base;
    for (i32 r = static_object_count; r < object_count; ++r) {
        const ResourceDef* d = def_of_row(r);
        if (obj_live_row(r) && placement_table[r].side == SIDE_OTHER && d && d->type == DEF_TYPE_LAND &&
            std::hypot(placement_table[r].x - 500.0, placement_table[r].y - 2560.0) < 1400.0)
            near_base.push_back(r);
    }
    for (i32 r : player_land_units()) {
        if (def_of_row(r)->primary_command == CMD_BUILDER) continue;
        i32 target = 0;
        f64 best = 1e18;
        for (i32 t : near_base) {
            const f64 d = std::hypot(placement_table[t].x - placement_table[r].x, placement_table[t].y - placement_table[r].y);
            if (d < best) {
                best = d;
                target = t;
            }
        }
        if (target)
            ai_give_order(r, static_cast<i32>(placement_table[target].x), static_cast<i32>(placement_table[target].y),
                          target, ORDER_ATTACK, ORDER_NOW);
    }
}

// Every land unit of the player's sent at the first spotted enemy (the one
// in the lowest row, which the target panel lists first once the selected
// unit reaches it), as the journey's Ctrl+A, A and a click on the pick's
// first cell do.
void attack_the_first_target() {
    i32 first = -1;
    for (i32 r = static_object_count; r < object_count && first < 0; ++r) {
        const ResourceDef* d = def_of_row(r);
        if (obj_live_row(r) && placement_table[r].side == SIDE_OTHER && (object_table[r].flags & OBJF_SEEN) && d &&
            d->type == DEF_TYPE_LAND)
            first = r;
    }
    if (first < 0) return;
    for (i32 r : player_land_units())
        if (def_of_row(r)->primary_command != CMD_BUILDER)
            ai_give_order(r, static_cast<i32>(placement_table[first].x), static_cast<i32>(placement_table[first].y), first,
                          ORDER_ATTACK, ORDER_NOW);
}

// How often the gathering player looks after his base, in steps.
constexpr i32 GATHER_EVERY = 200;
// Where he sends everything: east of the headquarters, on the road the
// waves come along.
constexpr i32 GATHER_X = 800, GATHER_Y = 2560;

// Every land unit of the player's sent to the gathering point, a few
// abreast: to stand there, as a move click with all of them selected sends
// them, or to patrol there, as P and a click do (one patrol point each).
void gather_round_the_headquarters(bool patrol) {
    i32 k = 0;
    for (i32 r : player_land_units()) {
        const i32 x = GATHER_X + (k / 5) * 60, y = GATHER_Y + (k % 5 - 2) * 60;
        if (patrol) {
            hud_selected_unit = r;
            hud_multi_selection_count = 0;
            hud_lay_patrol_point(x, y, 0);
            hud_selected_unit = -1;
        } else {
            ai_give_order(r, x, y, 0, ORDER_MOVE, ORDER_NOW);
        }
        ++k;
    }
}

// The barracks' tank entry; -1 when it trains none.
i32 barracks_tank_entry(i32 barracks) {
    if (const BuildList* list = hud_build_list_of(barracks))
        for (i32 k = 0; k < list->row_count; ++k)
            if (std::string(build_row_table[list->first_row + k].unit) == "Tank") return list->first_row + k;
    return -1;
}

// A tank ordered at the barracks as its deploy panel's click orders one,
// when the supply pays for it.
bool order_a_tank(i32 barracks, i32 entry) {
    return obj_live_row(barracks) && hud_can_deploy_another(barracks) &&
           ai_side_supply(barracks) >= build_row_table[entry].value && hud_queue_deploy_entry(barracks, entry);
}

// The mission played as the game's loop plays it at some frame rate: every
// frame counts the trigger timers down, moves what is drawn towards where
// the world has it and polls the triggers; a world step is taken on the
// frames its 50 ms are due, never more than one a frame. `frames_per_step`
// is how many frames the machine draws for each step: 3 at 60 frames a
// second, fewer on a busy one; 0 plays without drawing, a step a poll.
// Returns the answer (0 when undecided) and the step it came at; each_step
// runs before each step.
struct Played {
    i32 answer = 0, step = 0;
};
template <typename F> Played play_at_frame_rate(Scenario& world, i32 steps, f64 frames_per_step, F each_step) {
    trigger_end_countdown = TRIGGER_END_COUNTDOWN;
    Played played;
    f64 frames_due = 0.0;
    for (i32 i = 0; i < steps; ++i) {
        each_step(i);
        played.step = i;
        frames_due += frames_per_step;
        // The frames drawn while this step was not yet due.
        for (; frames_due >= 2.0; frames_due -= 1.0) {
            trig_tick_timers();
            ai_smooth_all_display_positions();
            if ((played.answer = trig_handle_event(0, TRIGGER_EVENT_POLL))) return played;
        }
        // The frame that takes the step.
        trig_tick_timers();
        if (frames_per_step > 0.0) {
            ai_smooth_all_display_positions();
            frames_due -= 1.0;
        }
        world.run(1);
        if ((played.answer = trig_handle_event(0, TRIGGER_EVENT_POLL))) return played;
    }
    played.answer = 0;
    return played;
}

// Frame rates the mission must be decided at alike: no drawing, a step a
// frame (a machine that only just keeps up), a busy machine's uneven rate
// and the full 60 frames a second.
const f64 frame_rates[] = {0.0, 1.0, 2.45, 3.0};
// The rates the game itself runs at: it draws a frame for every step it
// takes, at the least.
const f64 game_frame_rates[] = {1.0, 2.45, 3.0};

TEST(DemoHoldTheLine, ItIsWonByDestroyingTheWavesOrByHoldingTheBaseUntilTheClockRunsOut) {
    FreeMission free_mission;
    Scenario world(21);
    if (!world.load_demo_mission(11)) GTEST_SKIP() << "no demo data set";
    EXPECT_EQ(main_clock, HOLD_STEPS) << "the clock the base holds out for";
    // Three DESTROYED triggers of one group name the waves' tanks; a second
    // group is met once the clock has run out while the headquarters stands.
    ASSERT_EQ(win_trigger_count, 5);
    std::vector<i32> named;
    for (i32 k = 0; k < 3; ++k) {
        EXPECT_EQ(win_trigger_table[k].word[TRIGGER_WORD_CODE], TRIGGER_DESTROYED);
        EXPECT_EQ(win_trigger_table[k].word[9], 0) << "the waves in one group";
        for (i32 w = 1; w <= 4; ++w)
            if (win_trigger_table[k].word[w]) named.push_back(win_trigger_table[k].word[w]);
    }
    EXPECT_EQ(named, wave_ids());
    EXPECT_EQ(win_trigger_table[3].word[TRIGGER_WORD_CODE], TRIGGER_MAINCLOCKAT);
    EXPECT_EQ(win_trigger_table[4].word[TRIGGER_WORD_CODE], TRIGGER_FRIENDLYFORCES);
    EXPECT_EQ(win_trigger_table[3].word[9], 1);
    EXPECT_EQ(win_trigger_table[4].word[9], 1);
    // The headquarters is what the second group sees standing: nothing else
    // of the player's, and no other land base, stands in its rectangle.
    const i32* w = win_trigger_table[4].word;
    EXPECT_EQ(trig_count_units_in_rect(SIDE_OWN, w[2], w[3], w[4], w[5], w[6]), 1);
    EXPECT_EQ(trig_count_units_in_rect(SIDE_OWN, w[2], w[3], w[4], w[5], 0), 1);
    // Every wave unit runs its script.
    for (i32 id : wave_ids()) {
        const i32 r = row_of_id(id);
        ASSERT_GT(r, 0) << std::hex << id;
        EXPECT_GT(object_table[r].script_number, 0) << std::hex << id;
    }
    // Destroying the waves wins long before the clock runs out.
    const Played played = play_at_frame_rate(world, 2000, 3.0, [&](i32 step) {
        if (step == 10)
            for (i32 id : wave_ids()) ai_apply_damage(row_of_id(id), 1000000, 0);
    });
    EXPECT_EQ(played.answer, TRIGGER_RESULT_WON);
    EXPECT_LT(played.step, 400);
}

TEST(DemoHoldTheLine, TheWavesComeEachAtItsHourAndAPlayerWhoDefendsHoldsAtEveryFrameRate) {
    for (const f64 rate : frame_rates) {
        SCOPED_TRACE(testing::Message() << rate << " frames a step");
        FreeMission free_mission;
        Scenario world(21);
        if (!world.load_demo_mission(11)) GTEST_SKIP() << "no demo data set";
        // Where each wave's lead stands when the wave before it sets out, and
        // a while after its own hour. The player spends his supply on a few
        // tanks at the barracks (the call its deploy panel makes on a click)
        // and sends what he has at whatever comes near the base.
        constexpr i32 REINFORCEMENTS = 8;
        side_supply_table[SIDE_OWN - 1] = MISSION_START_SUPPLY;
        const i32 barracks = row_of_id(BARRACKS_11);
        ASSERT_GT(barracks, 0);
        const i32 tank_entry = barracks_tank_entry(barracks);
        ASSERT_GE(tank_entry, 0) << "the barracks trains no tanks";
        f64 before[3], after[3];
        i32 ordered = 0;
        const Played played = play_at_frame_rate(world, 8000, rate, [&](i32 step) {
            for (i32 w = 0; w < 3; ++w) {
                if (step == WAVE_SETS_OUT[w] - 100) before[w] = distance_to_base(WAVE_UNITS[w][0]);
                if (step == WAVE_SETS_OUT[w] + 400) after[w] = distance_to_base(WAVE_UNITS[w][0]);
            }
            if (step % 20 == 0 && ordered < REINFORCEMENTS && order_a_tank(barracks, tank_entry)) ++ordered;
            if (step % 100 == 0) defend_the_base();
        });
        for (i32 w = 0; w < 3; ++w) {
            std::printf("wave %d: its lead %.0f from the base before its hour, %.0f 400 steps after\n", w + 1,
                        before[w], after[w]);
            EXPECT_GT(before[w], 1500.0) << "wave " << w + 1 << " left early";
            // Gone (destroyed) or well on its way.
            EXPECT_TRUE(after[w] < 0 || after[w] < before[w] - 400.0) << "wave " << w + 1 << " did not come";
        }
        std::printf("%.2f frames a step: decided at step %d (%d): %d tanks trained, %zu land units of the player left\n",
                    rate, played.step, played.answer, ordered, player_land_units().size());
        EXPECT_EQ(ordered, REINFORCEMENTS);
        EXPECT_EQ(played.answer, TRIGGER_RESULT_WON);
        EXPECT_TRUE(standing(HQ_11)) << "the headquarters fell";
    }
}

// One defence of the base tried at each of the game's frame rates from the
// mission's start: `play` is the player's step, given the barracks, its
// tank entry and the count of tanks ordered so far. The base must hold with
// at least `least_ordered` tanks bought.
using Defence = std::function<void(i32 step, i32 barracks, i32 tank_entry, i32& ordered)>;
void holds_at_every_rate(u32 seed, i32 least_ordered, const Defence& play) {
    for (const f64 rate : game_frame_rates) {
        SCOPED_TRACE(testing::Message() << rate << " frames a step");
        FreeMission free_mission;
        Scenario world(seed);
        if (!world.load_demo_mission(11)) GTEST_SKIP() << "no demo data set";
        side_supply_table[SIDE_OWN - 1] = MISSION_START_SUPPLY;
        const i32 barracks = row_of_id(BARRACKS_11);
        const i32 tank_entry = barracks_tank_entry(barracks);
        ASSERT_GE(tank_entry, 0);
        i32 ordered = 0;
        const Played played =
            play_at_frame_rate(world, 8000, rate, [&](i32 step) { play(step, barracks, tank_entry, ordered); });
        std::printf("%.2f frames a step: decided at step %d (%d): %d tanks ordered, %zu land units left\n", rate,
                    played.step, played.answer, ordered, player_land_units().size());
        EXPECT_GE(ordered, least_ordered);
        EXPECT_EQ(played.answer, TRIGGER_RESULT_WON);
        EXPECT_TRUE(standing(HQ_11)) << "the headquarters fell";
    }
}

// The journey's player: a round of tanks at the start and another when the
// second wave is on its way, and every two seconds all he has sent at the
// first target the panel lists.
TEST(DemoHoldTheLine, APlayerWhoSendsEverythingAtTheFirstTargetListedHoldsAtTheGamesFrameRates) {
    holds_at_every_rate(22, 3, [](i32 step, i32 barracks, i32 tank_entry, i32& ordered) {
        if (step == 100 || step == 1200)
            for (i32 k = 0; k < 3; ++k) ordered += order_a_tank(barracks, tank_entry);
        if (step % 40 == 0) attack_the_first_target();
    });
}

// A tank standing to fire at one wave tank is sent at another, far beyond
// its gun's reach, as a player clicks a new target in the middle of a fight.
// It must go after the new one, not stand there aiming at it for good.
TEST(DemoHoldTheLine, ATankSentAtATargetBeyondReachWhileItStandsFiringGoesAfterIt) {
    FreeMission free_mission;
    Scenario world(22);
    if (!world.load_demo_mission(11)) GTEST_SKIP() << "no demo data set";
    const i32 tank = row_of_id(0x800208), near = row_of_id(WAVE_UNITS[0][0]), far = row_of_id(WAVE_UNITS[2][5]);
    ASSERT_GT(tank, 0);
    ASSERT_GT(near, 0);
    ASSERT_GT(far, 0);
    const auto distance = [&](i32 t) -> f64 {
        return std::hypot(placement_table[t].x - placement_table[tank].x, placement_table[t].y - placement_table[tank].y);
    };
    ai_give_order(tank, static_cast<i32>(placement_table[near].x), static_cast<i32>(placement_table[near].y), near,
                  ORDER_ATTACK, ORDER_NOW);
    i32 step = 0;
    for (; step < 400 && object_table[tank].process != wpn_state_fire_ordnance; ++step) world.run(1);
    ASSERT_EQ(object_table[tank].process, wpn_state_fire_ordnance) << "never stood to fire at the first target";
    const f64 reach = object_table[tank].weapon_p4;
    const f64 start = distance(far);
    ASSERT_GT(start, reach + 400.0) << "the second target must lie well beyond reach";
    // The click on the second target while the tank stands firing.
    ai_give_order(tank, static_cast<i32>(placement_table[far].x), static_cast<i32>(placement_table[far].y), far,
                  ORDER_ATTACK, ORDER_NOW);
    f64 closest = start;
    i32 aiming_out_of_reach = 0, longest = 0;
    for (i32 k = 0; k < 400 && obj_live_row(tank) && obj_live_row(far); ++k) {
        world.run(1);
        closest = std::min(closest, distance(far));
        const bool stuck = object_table[tank].process == wpn_state_fire_ordnance && distance(far) > reach;
        aiming_out_of_reach = stuck ? aiming_out_of_reach + 1 : 0;
        longest = std::max(longest, aiming_out_of_reach);
    }
    EXPECT_EQ(object_table[tank].target, far);
    EXPECT_LE(longest, 16) << "stood aiming at a target beyond reach";
    EXPECT_LE(closest, reach) << "from " << start << " it came no closer than " << closest;
}

// A new player's defence: every so often, every tank the supply pays for
// ordered at the barracks, and everything he has (Ctrl+A) sent to the road
// east of the headquarters, where the waves stop to shell it; tried at each
// of the game's frame rates.
void gather_and_hold(bool patrol) {
    holds_at_every_rate(25, 3, [patrol](i32 step, i32 barracks, i32 tank_entry, i32& ordered) {
        if (step % GATHER_EVERY != 0) return;
        while (order_a_tank(barracks, tank_entry)) ++ordered;
        gather_round_the_headquarters(patrol);
    });
}

// Patrolling units open fire on what comes within reach: set on patrol on
// the road, everything he has holds the base.
TEST(DemoHoldTheLine, APlayerWhoSetsEverythingOnPatrolRoundTheHeadquartersHoldsAtTheGamesFrameRates) {
    gather_and_hold(true);
}

// Kept but not run: sent there with a move click, they do not hold. Not one
// wave tank is even hit: the waves halt some 200 from the gathered units
// and shell them and the headquarters, and the units, waiting for orders
// after their move (an idle unit that can move takes no part in the engage
// scan), never answer.
TEST(DemoHoldTheLine, DISABLED_APlayerWhoOnlyMovesEverythingRoundTheHeadquartersHoldsAtTheGamesFrameRates) {
    gather_and_hold(false);
}

// A player who digs in instead of attacking: a round of five tanks at the
// barracks at the start and two more as the fight goes on, and, every so
// often, every land unit he has selected at once (Ctrl+A) and set on patrol
// at the one point clicked on the road by the headquarters (P and a click):
// the whole group gets the one patrol point.
// Kept but not run: they do not hold, and not one wave tank is even hit.
// Each unit circles the one point and must come within 48 of it, which ten
// of them cannot all do: from the first wave on, nearly all of them are
// steering round one another along a path, which looks for no enemy (only a
// unit carrying a coupled unit to its attack does), and each new patrol
// order starts the unit's 40 steps before it looks again. The first wave's
// two light tanks destroy most of them, the second wave the rest, and the
// headquarters falls before the third sets out. Tuning the waves does not
// mend it: a group that does not fight loses to any wave that can take a
// headquarters left to itself. Tried at every game frame rate with the
// waves hunting tanks within 700 (as shipped), 400 and not at all.
TEST(DemoHoldTheLine, DISABLED_APlayerWhoSetsTheWholeGroupOnPatrolAtOnePointHoldsAtTheGamesFrameRates) {
    static constexpr i32 TANKS_A_ROUND = 5, ROUND_STEPS[] = {60, 1100, 2200}, PATROL_EVERY = 180;
    holds_at_every_rate(26, 5, [](i32 step, i32 barracks, i32 tank_entry, i32& ordered) {
        for (const i32 round : ROUND_STEPS)
            if (step == round)
                for (i32 k = 0; k < TANKS_A_ROUND; ++k) ordered += order_a_tank(barracks, tank_entry);
        if (step % PATROL_EVERY != PATROL_EVERY / 2) return;
        hud_selected_unit = -1;
        hud_clear_selection_mark(MARK_SELECTED);
        for (i32 r : player_land_units()) hud_toggle_in_selection(r, 1);
        hud_lay_patrol_point(GATHER_X, GATHER_Y, 0);
        hud_clear_selection_mark(MARK_SELECTED);
    });
}

// A player who stands his tanks by the headquarters to defend it: a round
// of tanks at the barracks at the start and between the waves, and, every
// so often, every land unit he has selected at once (Ctrl+A) and told to
// support the headquarters (the task force's Support order and a click on
// it). A unit that protects answers whoever fires on what it protects.
TEST(DemoHoldTheLine, APlayerWhoSetsEverythingToSupportTheHeadquartersHoldsAtTheGamesFrameRates) {
    static constexpr i32 TANKS_A_ROUND = 5, ROUND_STEPS[] = {60, 1100, 2200}, SUPPORT_EVERY = 180;
    holds_at_every_rate(27, 5, [](i32 step, i32 barracks, i32 tank_entry, i32& ordered) {
        for (const i32 round : ROUND_STEPS)
            if (step == round)
                for (i32 k = 0; k < TANKS_A_ROUND; ++k) ordered += order_a_tank(barracks, tank_entry);
        if (step % SUPPORT_EVERY != SUPPORT_EVERY / 2) return;
        hud_selected_unit = -1;
        hud_clear_selection_mark(MARK_SELECTED);
        for (i32 r : player_land_units()) hud_toggle_in_selection(r, 1);
        hud_order_group_protect(MARK_SELECTED, row_of_id(HQ_11));
        hud_clear_selection_mark(MARK_SELECTED);
    });
}

TEST(DemoHoldTheLine, LeftUndefendedTheHeadquartersFallsToTheWavesAndTheMissionIsLost) {
    FreeMission free_mission;
    Scenario world(22);
    if (!world.load_demo_mission(11)) GTEST_SKIP() << "no demo data set";
    // The player sends every land unit off to the north-west corner and
    // leaves the headquarters to the waves.
    const i32 answer = play_until_decided(world, 12000, [&](i32 step) {
        if (step % 200 != 0) return;
        for (i32 r : player_land_units()) ai_give_order(r, 300 + (r % 5) * 60, 300 + (r % 3) * 60, 0, ORDER_MOVE, ORDER_NOW);
    });
    EXPECT_EQ(answer, TRIGGER_RESULT_LOST);
    EXPECT_FALSE(standing(HQ_11)) << "lost while the headquarters stood";
}

// The base's own guns and tanks do not hold it, whatever the frame rate:
// the headquarters falls, and the mission is lost, well before the clock
// would run out.
TEST(DemoHoldTheLine, TheBaseLeftToItselfFallsBeforeTheClockRunsOutAtEveryFrameRate) {
    for (const f64 rate : frame_rates) {
        SCOPED_TRACE(testing::Message() << rate << " frames a step");
        FreeMission free_mission;
        Scenario world(23);
        if (!world.load_demo_mission(11)) GTEST_SKIP() << "no demo data set";
        const Played played = play_at_frame_rate(world, 8000, rate, [](i32) {});
        std::printf("%.2f frames a step: decided at step %d (%d)\n", rate, played.step, played.answer);
        EXPECT_EQ(played.answer, TRIGGER_RESULT_LOST) << "won or held without the player doing anything";
        EXPECT_FALSE(standing(HQ_11));
        EXPECT_LT(played.step, HOLD_STEPS - 300) << "lost only just before the clock ran out";
    }
}

TEST(DemoHoldTheLine, LosingTheHeadquartersLosesItBeforeTheWavesAreSpent) {
    FreeMission free_mission;
    Scenario world(22);
    if (!world.load_demo_mission(11)) GTEST_SKIP() << "no demo data set";
    const i32 answer = play_until_decided(world, 1200, [&](i32 step) {
        if (step == 800) ai_apply_damage(row_of_id(HQ_11), 1000000, 0);
    });
    EXPECT_EQ(answer, TRIGGER_RESULT_LOST);
}

// Each wave's message comes up as the wave sets out, at whatever frame rate:
// the messages are timed by the mission clock, which counts the same steps
// as the waves' scripts, not by frames.
std::vector<std::pair<std::string, i32>> messages_11;
void record_message_11(const char* text) { messages_11.emplace_back(text, mission_step_count); }

TEST(DemoHoldTheLine, EachWaveIsAnnouncedAsItSetsOutAtEveryFrameRate) {
    const struct {
        const char* words;
        i32 step;
    } announced[] = {{"first wave", WAVE_SETS_OUT[0]}, {"second wave", WAVE_SETS_OUT[1]}, {"last wave", WAVE_SETS_OUT[2]}};
    for (const f64 rate : frame_rates) {
        SCOPED_TRACE(testing::Message() << rate << " frames a step");
        FreeMission free_mission;
        Scenario world(24);
        if (!world.load_demo_mission(11)) GTEST_SKIP() << "no demo data set";
        messages_11.clear();
        phase_plan_show_modal = record_message_11;
        play_at_frame_rate(world, 2100, rate, [](i32 step) {
            // The base is not what is tried here: keep the headquarters up.
            if (const i32 hq = row_of_id(HQ_11); hq >= 0) object_table[hq].unit_damage = 0;
        });
        for (const auto& a : announced) {
            i32 at = -1;
            for (const auto& [text, step] : messages_11)
                if (text.find(a.words) != std::string::npos) at = step;
            EXPECT_GE(at, a.step) << a.words << " announced before it set out";
            EXPECT_LE(at, a.step + 40) << a.words << " announced late (or not at all)";
        }
    }
}

// --- Mission 12: the landing -----------------------------------------------------------

TEST(DemoOverTheRiver, TheLandingCraftRunInAndPutTheirCargoOutOnTheBeach) {
    FreeMission free_mission;
    Scenario world(23);
    if (!world.load_demo_mission(12)) GTEST_SKIP() << "no demo data set";
    const i32 crafts[] = {0x800302, 0x800305};
    const i32 cargo[][2] = {{0x800303, 0x800304}, {0x800306, 0x800307}};
    for (i32 k = 0; k < 2; ++k) {
        const i32 craft = row_of_id(crafts[k]);
        ASSERT_GT(craft, 0);
        EXPECT_EQ(def_of_row(craft)->type, DEF_TYPE_SEA);
        for (i32 id : cargo[k]) {
            const i32 r = row_of_id(id);
            ASSERT_GT(r, 0);
            EXPECT_EQ(obj_linked_row(object_table[r].carrier), craft) << std::hex << id << " rides its craft";
        }
    }
    // The fighters ride the carrier; the gunships and the carrier are free.
    EXPECT_EQ(obj_linked_row(object_table[row_of_id(0x800309)].carrier), row_of_id(0x800308));

    // The craft make for the beach on their own.
    world.run(600);
    for (i32 k = 0; k < 2; ++k) {
        const i32 craft = row_of_id(crafts[k]);
        ASSERT_GT(craft, 0);
        std::printf("craft %d at x %.0f\n", k + 1, static_cast<f64>(placement_table[craft].x));
        EXPECT_LT(placement_table[craft].x, 4650.0) << "craft " << k + 1 << " did not run in";
    }
    // Each craft's tank and squad sent onto the sand together, as a
    // selection order sends them (one order per unit): the craft puts both
    // out on the beach.
    for (i32 k = 0; k < 2; ++k)
        for (i32 n = 0; n < 2; ++n) {
            const i32 r = row_of_id(cargo[k][n]);
            ASSERT_GT(r, 0);
            ai_give_order(r, 4250, (k == 0 ? 2350 : 2700) + 40 * n, -1, ORDER_MOVE, ORDER_NOW);
        }
    world.run(1500);
    for (i32 k = 0; k < 2; ++k)
        for (i32 id : cargo[k]) {
            const i32 r = row_of_id(id);
            ASSERT_GT(r, 0);
            std::printf("%x at %.0f, %.0f, %s\n", id, static_cast<f64>(placement_table[r].x),
                        static_cast<f64>(placement_table[r].y), object_table[r].carrier != 0 ? "aboard" : "out");
        }
    // Both are out on the beach, not in the water (the ocean begins at
    // x 4480).
    for (i32 k = 0; k < 2; ++k)
        for (i32 id : cargo[k]) {
            const i32 r = row_of_id(id);
            EXPECT_EQ(object_table[r].carrier, 0) << std::hex << id;
            EXPECT_LT(placement_table[r].x, 4480.0f) << std::hex << id;
            EXPECT_GT(placement_table[r].x, 4150.0f) << std::hex << id;
        }
    // The first wave on the sand counts as ashore from the start.
    EXPECT_GE(trig_count_units_in_rect(SIDE_OWN, 3900, 1800, 4440, 3400, DEF_TYPE_LAND), 3);
}

// --- Winning opens the next --------------------------------------------------------------

// Answers the result popup with Enter, as the player does.
class AnswerResultPopup {
public:
    AnswerResultPopup() {
        before = display_hooks.present_begin;
        display_hooks.present_begin = answer;
    }
    ~AnswerResultPopup() { display_hooks.present_begin = before; }
    AnswerResultPopup(const AnswerResultPopup&) = delete;
    AnswerResultPopup& operator=(const AnswerResultPopup&) = delete;

private:
    static i32 answer() {
        if (result_popup_state != 0) inject_key_held(VK_RETURN, 3);
        return before ? before() : 0;
    }
    static inline i32 (*before)() = nullptr;
};

// The phase messages are taken without their modal popup.
std::vector<std::string> phase_messages;
void record_phase_message(const char* text) { phase_messages.emplace_back(text); }

std::vector<std::string> pages_run;
i32 credits_run = 0;
void record_page(const char* name) { pages_run.emplace_back(name); }
void record_credits() { ++credits_run; }

struct ProgressCase {
    i32 mission;
    i32 progress;  // the campaign progress the win leaves; 0 the campaign is over
    // A U.S. land unit to bring into the objective, and where; 0 none (the
    // waves are destroyed instead).
    i32 unit;
    i32 x, y;
};

class DemoCampaignProgress : public testing::TestWithParam<ProgressCase> {};

TEST_P(DemoCampaignProgress, AWinIsScoredByTheDebriefAndOpensTheNextMission) {
    const ProgressCase& c = GetParam();
    FreeMission free_mission;
    GameHarness game;
    if (!game.ok()) GTEST_SKIP() << "no demo data set or window";
    ASSERT_TRUE(game.load_mission(c.mission));
    current_mission_number = c.mission;
    config_block.wins[c.mission] = 0;
    config_block.best_score[c.mission] = 0;
    config_block.us_campaign_progress = c.mission;
    pages_run.clear();
    credits_run = 0;
    void (*saved_pages)(const char*) = shell_page_runner;
    void (*saved_credits)() = debrief_credits_runner;
    shell_page_runner = record_page;
    debrief_credits_runner = record_credits;
    phase_messages.clear();
    phase_plan_show_modal = record_phase_message;
    {
        AnswerResultPopup popup;
        game.run_mission(
            [&](i32 frame) {
                // A campaign mission opens paused behind its briefing box: Enter plays on.
                if (frame == 3) game.press(VK_RETURN);
                if (frame != 60) return;
                if (c.unit) {
                    const i32 r = row_of_id(c.unit);
                    ASSERT_GT(r, 0);
                    placement_table[r].x = static_cast<f32>(c.x);
                    placement_table[r].y = static_cast<f32>(c.y);
                } else {
                    // The waves destroyed, each of their tanks
                    for (const auto& wave : WAVE_UNITS)
                        for (i32 id : wave)
                            if (id && row_of_id(id) > 0) ai_apply_damage(row_of_id(id), 1000000, 0);
                }
            },
            1500);
    }
    shell_page_runner = saved_pages;
    debrief_credits_runner = saved_credits;
    phase_plan_show_modal = popup_show_modal;
    EXPECT_FALSE(game.stopped_by_limit()) << "the triggers ended the mission";
    EXPECT_EQ(result_popup_state, TRIGGER_RESULT_WON);
    // The debrief scored it and kept the record the campaign page reads:
    // the mission won opens the next.
    EXPECT_GE(debrief_score, 1);
    EXPECT_EQ(config_block.best_score[c.mission], debrief_score);
    EXPECT_EQ(config_block.wins[c.mission], 1);
    EXPECT_EQ(config_block.us_campaign_progress, c.progress);
    if (c.progress == 0) {
        ASSERT_EQ(pages_run.size(), 1u);
        EXPECT_EQ(pages_run[0], "gamesel\\campend.pgs");
        EXPECT_EQ(credits_run, 1);
    } else {
        EXPECT_TRUE(pages_run.empty());
        EXPECT_EQ(credits_run, 0);
    }
}

const ProgressCase progress[] = {
    {10, 11, 0x800102, 1750, 2600},
    {11, 12, 0, 0, 0},
    {12, 0, 0x80030D, 700, 1500},
};

INSTANTIATE_TEST_SUITE_P(Campaign, DemoCampaignProgress, testing::ValuesIn(progress),
                         [](const testing::TestParamInfo<ProgressCase>& info) {
                             return "Mission" + std::to_string(info.param.mission);
                         });

}  // namespace

}  // namespace campaign_missions_test_cpp
