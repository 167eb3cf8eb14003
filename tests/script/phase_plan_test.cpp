// The phase plan: silent doctrine triggers completing a phase and the
// announcement, messages of the current and of a later phase, the repeat
// window, what a shown record settles to, and scoring alternates. Trigger
// files are read as the mission loader reads them; a trigger is met by
// setting its satisfied word as the evaluator does, and the popups are
// answered through the phase plan's own popup hook.
#include <cstring>
#include <string>
#include <vector>

#include "script/phase_plan.h"
#include "script/popup.h"
#include "script/trigger_events.h"
#include "sim/objects.h"
#include "trigger_fixture.h"

namespace phase_plan_test_cpp {

namespace {

// One modal popup as the phase plan put it up.
struct Shown {
    std::string text;
    i32 mode;
    i32 page_flag;
    std::string page;
    i32 voice_flag;
    std::string voice;
    i32 doctrine;
};

std::vector<Shown> shown;
// The answers the popups leave in the mode word, first to last; with none
// left a popup keeps the mode it was given.
std::vector<i32> answers;

void record_popup(const char* text) {
    const PopupRequest& q = popup_request;
    shown.push_back({text, q.mode, q.page_flag, q.page_name, q.voice_flag, q.voice_name, q.doctrine});
    if (!answers.empty()) {
        popup_request.mode = answers.front();
        answers.erase(answers.begin());
    }
}

// A doctrine-style popup with its page and voice.
void expect_paged_popup(const Shown& s, const char* text, i32 mode, const char* page, const char* voice) {
    EXPECT_EQ(s.text, text);
    EXPECT_EQ(s.mode, mode);
    EXPECT_EQ(s.page_flag, 1);
    EXPECT_EQ(s.page, page);
    EXPECT_EQ(s.voice_flag, 1);
    EXPECT_EQ(s.voice, voice);
    EXPECT_EQ(s.doctrine, 1);
}

class PhasePlanTest : public TriggerFile {
protected:
    void SetUp() override {
        TriggerFile::SetUp();
        shown.clear();
        answers.clear();
        popup_request = PopupRequest{};
        phase_plan_show_modal = record_popup;
        phase_messages_on = 1;
        mission_step_count = 1000;
        phase_plan.window_start = 0;
        phase_plan.window_count = 0;
        phase_plan.all_phases_complete = 0;
    }
    void TearDown() override {
        phase_plan_show_modal = popup_show_modal;
        phase_messages_on = 0;
        mission_step_count = 0;
        phase_plan.current_phase = 1;
        obj_reset_tables();
        TriggerFile::TearDown();
    }
    static TriggerRecord& rec(i32 i) { return phase_trigger_table[i]; }
    static i32& sat(i32 i) { return phase_trigger_table[i].word[TRIGGER_WORD_SATISFIED]; }
    // Record i met, checked and, when it has something to show, shown, as
    // the trigger poll does; what the check said.
    static i32 fire(i32 i) {
        sat(i) = 1;
        const i32 report = trig_check_phase_trigger(i);
        if (report && !phase_plan.violation) trig_show_phase_trigger_messages(i);
        return report;
    }
};

// --- Completing a phase ----------------------------------------------------------

TEST_F(PhasePlanTest, TwoSilentDoctrineTriggersCompleteThePhaseOnTheSecond) {
    load("INITIAL_PHASE 2\nLAST_PHASE 3\n"
         "PHASE_NAME 2 \"Take the ford\"\nPHASE_NAME 3 \"Hold the ridge\"\n"
         "DOCTRINE_TRIGGER NOOP 0 0 0 0 0 0 0 0 2\n"
         "DOCTRINE_TRIGGER NOOP 0 0 0 0 0 0 0 0 2\n"
         "DOCTRINE_TRIGGER NOOP 0 0 0 0 0 0 0 0 3\n");
    ASSERT_EQ(phase_trigger_count, 3);
    EXPECT_EQ(trig_count_open_phase_triggers(2), 2);

    EXPECT_EQ(fire(0), 0);
    EXPECT_EQ(sat(0), 2) << "counted for its phase";
    EXPECT_EQ(phase_trigger_kind[0], PHASE_KIND_FINISHED);
    EXPECT_EQ(phase_plan.current_phase, 2);
    EXPECT_EQ(trig_count_open_phase_triggers(2), 1);
    EXPECT_TRUE(shown.empty());

    EXPECT_EQ(fire(1), 1);
    EXPECT_EQ(sat(1), 2);
    EXPECT_EQ(phase_trigger_kind[1], PHASE_KIND_ANNOUNCED);
    EXPECT_EQ(phase_plan.phase_complete, 0);
    EXPECT_EQ(phase_plan.current_phase, 3);
    EXPECT_EQ(phase_plan.all_phases_complete, 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Phase 2:\n\"Take the ford\"\nis complete\nPhase 3:\n\"Hold the ridge\"\nis now in progress");
    EXPECT_EQ(shown[0].mode, 0);
    EXPECT_EQ(shown[0].doctrine, 1);
    EXPECT_EQ(popup_request.doctrine, 0);

    // Counted once: meeting it again says nothing more.
    EXPECT_EQ(trig_check_phase_trigger(1), 0);
    EXPECT_EQ(shown.size(), 1u);
    // The last phase's own trigger then completes the plan.
    EXPECT_EQ(fire(2), 1);
    EXPECT_EQ(phase_plan.all_phases_complete, 1);
    EXPECT_EQ(phase_plan.current_phase, 3);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "Phase 3:\n\"Hold the ridge\"\nis complete\nAll phases are now\ncomplete");
}

TEST_F(PhasePlanTest, SilentTriggersOfOtherPhasesDoNotCount) {
    load("INITIAL_PHASE 2\nLAST_PHASE 4\n"
         "DOCTRINE_TRIGGER NOOP 0 0 0 0 0 0 0 0 1\n"
         "DOCTRINE_TRIGGER NOOP 0 0 0 0 0 0 0 0 3\n");
    // An earlier phase's trigger stays met and quiet.
    EXPECT_EQ(fire(0), 0);
    EXPECT_EQ(sat(0), 1);
    // A later phase's is re-armed.
    EXPECT_EQ(fire(1), 0);
    EXPECT_EQ(sat(1), 0);
    EXPECT_EQ(phase_plan.violation, 0);
    EXPECT_EQ(phase_plan.current_phase, 2);
    EXPECT_TRUE(shown.empty());
}

struct AnnouncementCase {
    const char* name;
    const char* names;  // PHASE_NAME lines
    i32 current, last;
    const char* text;
};

const AnnouncementCase announcement_cases[] = {
    {"BothNamed", "PHASE_NAME 1 \"Land\"\nPHASE_NAME 2 \"Push\"\n", 1, 3,
     "Phase 1:\n\"Land\"\nis complete\nPhase 2:\n\"Push\"\nis now in progress"},
    {"NextUnnamed", "PHASE_NAME 1 \"Land\"\n", 1, 3, "Phase 1 is complete\nPhase 2 now in progress"},
    {"ThisUnnamed", "PHASE_NAME 2 \"Push\"\n", 1, 3, "Phase 1 is complete\nPhase 2 now in progress"},
    {"LastNamed", "PHASE_NAME 3 \"Hold\"\n", 3, 3, "Phase 3:\n\"Hold\"\nis complete\nAll phases are now\ncomplete"},
    {"LastUnnamed", "", 3, 3, "Phase 3 is complete\nAll phases are now\ncomplete"},
    // The plan's name slots end at phase 19: a phase past them has no name.
    {"PastTheNames", "PHASE_NAME 19 \"Last slot\"\n", 19, 21, "Phase 19 is complete\nPhase 20 now in progress"},
};

class Announcements : public PhasePlanTest, public testing::WithParamInterface<AnnouncementCase> {};

TEST_P(Announcements, NameThePhaseAndTheNext) {
    const AnnouncementCase& c = GetParam();
    load(c.names);
    phase_plan.current_phase = c.current;
    phase_plan.last_phase = c.last;
    trig_announce_phase_complete(0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, c.text);
    EXPECT_EQ(shown[0].mode, 0);
    const bool last = c.current == c.last;
    EXPECT_EQ(phase_plan.current_phase, last ? c.current : c.current + 1);
    EXPECT_EQ(phase_plan.all_phases_complete, last ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Table, Announcements, testing::ValuesIn(announcement_cases),
                         [](const testing::TestParamInfo<AnnouncementCase>& i) { return std::string(i.param.name); });

TEST_F(PhasePlanTest, WithPhaseMessagesOffThePhaseMovesOnUnannounced) {
    load("LAST_PHASE 2\nDOCTRINE_TRIGGER NOOP 0 0 0 0 0 0 0 0 1\n");
    phase_messages_on = 0;
    EXPECT_EQ(fire(0), 1);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(phase_plan.current_phase, 2);
    EXPECT_EQ(phase_trigger_kind[0], PHASE_KIND_ANNOUNCED);
}

TEST_F(PhasePlanTest, OpenTriggersAreDoctrineRecordsOfThePhaseWithoutMessageNotYetMet) {
    load("INITIAL_PHASE 2\n"
         "DOCTRINE_TRIGGER NOOP 0 0 0 0 0 0 0 0 2\n"  // open
         "SCORING_TRIGGER NOOP 0 0 0 0 0 0 0 0 2\n"   // scoring: never
         "DOCTRINE_MESSAGE WIN \"Look out\"\n"
         "DOCTRINE_TRIGGER NOOP 0 0 0 0 0 0 0 0 2\n"  // a message: not
         "DOCTRINE_TRIGGER NOOP 0 0 0 0 0 0 0 0 3\n"  // another phase
         "DOCTRINE_TRIGGER NOOP 0 0 0 0 0 0 0 0 2\n");  // met below
    sat(4) = 1;
    EXPECT_EQ(trig_count_open_phase_triggers(2), 1);
    EXPECT_EQ(trig_count_open_phase_triggers(3), 1);
    EXPECT_EQ(trig_count_open_phase_triggers(5), 0);
}

// --- Messages -------------------------------------------------------------------------

TEST_F(PhasePlanTest, AMessageOfTheCurrentPhaseShowsWithPageVoiceAndDoctrineStyle) {
    load("DOCTRINE_MESSAGE WIN \"Armour at the bridge\"\n"
         "DOCTRINE_MESSAGE MND \"mnd\\bridge.dmt\"\n"
         "DOCTRINE_MESSAGE SOUND \"data\\mnc\\mnd\\sounds\\bridge.vag\"\n"
         "DOCTRINE_TRIGGER LOCATION 8388619 2200 2450 150 0 0 0 0 1\n");
    popup_request.voice_flag = 0;
    EXPECT_EQ(fire(0), 1);
    ASSERT_EQ(shown.size(), 1u);
    // Mode 1: with the page button.
    expect_paged_popup(shown[0], "Armour at the bridge", 1, "mnd\\bridge.dmt", "data\\mnc\\mnd\\sounds\\bridge.vag");
    // Afterwards the request is plain again and the record is done with.
    EXPECT_EQ(popup_request.doctrine, 0);
    EXPECT_EQ(popup_request.voice_flag, 0);
    EXPECT_EQ(popup_request.mode, 0);
    EXPECT_EQ(sat(0), 0);
    EXPECT_EQ(phase_trigger_kind[0], PHASE_KIND_FINISHED);
    EXPECT_EQ(fire(0), 0);
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(PhasePlanTest, ASilentRecordSaysNothingInItsPhase) {
    load("DOCTRINE_MESSAGE WIN \"Quiet\"\nDOCTRINE_TRIGGER NOOP 0 0 0 0 0 0 0 5 1\n");
    sat(0) = 1;
    EXPECT_EQ(trig_check_phase_trigger(0), 0);
    EXPECT_EQ(phase_plan.violation, 0);
}

struct QuestionCase {
    const char* name;
    const char* lines;  // message lines before the trigger
    const char* condition;
    i32 answer;  // what the player leaves in the mode word
    i32 mode;    // the mode the question is asked in
    const char* follow_up;  // "" none
    i32 result;
};

const QuestionCase question_cases[] = {
    {"YesNoYes", "DOCTRINE_MESSAGE YESNO \"YESNO\"\nDOCTRINE_MESSAGE YESSTR \"Good\"\nDOCTRINE_MESSAGE NOSTR \"Pity\"\n",
     "LOCATION", 4, 4, "Good", 0},
    {"YesNoNo", "DOCTRINE_MESSAGE YESNO \"YESNO\"\nDOCTRINE_MESSAGE YESSTR \"Good\"\nDOCTRINE_MESSAGE NOSTR \"Pity\"\n",
     "LOCATION", -1, 4, "Pity", 0},
    {"YesNoWithPage", "DOCTRINE_MESSAGE YESNO \"YESNO\"\nDOCTRINE_MESSAGE MND \"mnd\\a.dmt\"\n", "LOCATION", 5, 5, "", 0},
    // A wrong target always asks; yes answers 2.
    {"WrongTargetYes", "", "WRONG_TARGET", 4, 4, "", 2},
    {"WrongTargetNo", "DOCTRINE_MESSAGE NOSTR \"Hold fire then\"\n", "WRONG_TARGET", 1, 4, "Hold fire then", 0},
    // Without a question the answer is never yes.
    {"PlainOk", "DOCTRINE_MESSAGE YESSTR \"Yes text\"\nDOCTRINE_MESSAGE NOSTR \"No text\"\n", "JOINTFIRE", 0, 0,
     "No text", 0},
};

class Questions : public PhasePlanTest, public testing::WithParamInterface<QuestionCase> {};

TEST_P(Questions, AskAndFollowUp) {
    const QuestionCase& c = GetParam();
    load(std::string("DOCTRINE_MESSAGE WIN \"Fire?\"\n") + c.lines + "DOCTRINE_TRIGGER " + c.condition +
         " 1 0 0 0 0 0 0 0 1\n");
    answers = {c.answer};
    sat(0) = 1;
    ASSERT_EQ(trig_check_phase_trigger(0), 1);
    EXPECT_EQ(trig_show_phase_trigger_messages(0), c.result);
    ASSERT_GE(shown.size(), 1u);
    EXPECT_EQ(shown[0].mode, c.mode);
    if (c.follow_up[0]) {
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1].text, c.follow_up);
        EXPECT_EQ(shown[1].doctrine, 1);
        EXPECT_EQ(shown[1].mode, 0);
    } else {
        EXPECT_EQ(shown.size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Questions, testing::ValuesIn(question_cases),
                         [](const testing::TestParamInfo<QuestionCase>& i) { return std::string(i.param.name); });

// The object the message names is read only from a row of the mission's
// objects that is in use; any other row number, from the file or a saved
// game, leaves the name out.
class ObjectTexts : public PhasePlanTest {
protected:
    void SetUp() override {
        PhasePlanTest::SetUp();
        obj_reset_tables();
        static_object_count = 2;
        object_count = 5;
        for (i32 r = 0; r < 4; ++r) {
            object_table[r].def = 1;
            placement_table[r].graphic = 0x40000000u;
        }
        std::strcpy(object_table[1].name_flag, "Static Hill");
        std::strcpy(object_table[3].name_flag, "Red Rifles");
        // A name that fills its field has no terminator of its own.
        std::memset(object_table[2].name_flag, 'N', sizeof object_table[2].name_flag);
        std::strcpy(object_table[4].name_flag, "Gone");  // row 4 is free
    }
};

struct RowCase {
    i32 row;
    const char* name;
};

TEST_F(ObjectTexts, PsyopsNamesALiveDynamicRowOnly) {
    load("DOCTRINE_MESSAGE WIN \"Leaflets over\"\nDOCTRINE_MESSAGE LOSE \"turned\"\nDOCTRINE_MESSAGE FWIN \"so far\"\n"
         "DOCTRINE_MESSAGE FLOSE \"not shown\"\n"
         "DOCTRINE_TRIGGER PSYOPS 1 1 0 0 0 0 0 0 1\n");
    *trig_psyops_counter(1) = 3;
    // Row 2's name fills its field.
    const RowCase rows[] = {{3, "Red Rifles"}, {2, ""}, {1, ""}, {4, ""}, {0, ""}, {-7, ""}, {OBJ_TABLE_ROWS, ""}, {1 << 30, ""}};
    for (const RowCase& c : rows) {
        SCOPED_TRACE(c.row);
        shown.clear();
        rec(0).word[5] = c.row;
        sat(0) = 1;
        phase_plan.window_count = 0;
        ASSERT_EQ(trig_check_phase_trigger(0), 1);
        EXPECT_EQ(trig_show_phase_trigger_messages(0), 0);
        ASSERT_EQ(shown.size(), 1u) << "no follow-up for psyops";
        EXPECT_EQ(shown[0].text, std::string("Leaflets over ") + (c.row == 2 ? std::string(32, 'N') : c.name) +
                                     " turned 3 so far");
        EXPECT_EQ(sat(0), 0) << "re-armed";
        EXPECT_EQ(phase_trigger_kind[0], PHASE_KIND_DOCTRINE);
    }
}

TEST_F(ObjectTexts, MoraleTargetNamesALiveDynamicRowOnly) {
    load("DOCTRINE_MESSAGE WIN \"Strike on\"\nDOCTRINE_MESSAGE LOSE \"hurts them\"\n"
         "DOCTRINE_TRIGGER MORALTARGET 0 0 0 0 0 0 0 0 1\n");
    for (const RowCase c : {RowCase{3, "Red Rifles"}, RowCase{1, ""}, RowCase{4, ""}, RowCase{-1, ""}}) {
        SCOPED_TRACE(c.row);
        shown.clear();
        rec(0).word[3] = c.row;
        sat(0) = 1;
        phase_plan.window_count = 0;
        ASSERT_EQ(trig_check_phase_trigger(0), 1);
        trig_show_phase_trigger_messages(0);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, std::string("Strike on ") + c.name + " hurts them");
    }
}

// --- A later phase's message ----------------------------------------------------------

TEST_F(PhasePlanTest, ALaterPhasesMessageReportsAViolationAndRearms) {
    load("INITIAL_PHASE 2\nLAST_PHASE 3\n"
         "DOCTRINE_MESSAGE WIN \"Too early\"\nDOCTRINE_TRIGGER ATTACKED 1 0 0 0 0 0 0 0 3\n"
         "DOCTRINE_MESSAGE WIN \"Quiet one\"\nDOCTRINE_TRIGGER DESTROYED 1 0 0 0 0 0 0 7 3\n");
    for (i32 i : {0, 1}) {
        SCOPED_TRACE(i);
        sat(i) = 1;
        EXPECT_EQ(trig_check_phase_trigger(i), 1) << "a silent record warns too";
        EXPECT_EQ(phase_plan.violation, 1);
        EXPECT_EQ(sat(i), 0);
        EXPECT_EQ(phase_trigger_kind[i], PHASE_KIND_DOCTRINE);
    }
    // The next check clears the flag.
    trig_check_phase_trigger(0);
    EXPECT_EQ(phase_plan.violation, 0);
    EXPECT_TRUE(shown.empty());
}

// Through the trigger entry: an event shows the warning and hands its
// answer back, the poll only clears the flag.
TEST_F(PhasePlanTest, ALaterPhasesMessageWarnsOnAnEventNotOnAPoll) {
    load("INITIAL_PHASE 2\nLAST_PHASE 3\n"
         "DOCTRINE_MESSAGE WIN \"Too early\"\nDOCTRINE_TRIGGER MPW 0 0 0 0 0 0 0 0 3\n");
    ASSERT_EQ(trigger_check_on, 1);
    sat(0) = 1;
    for (i32 poll = 0; poll < 8; ++poll) EXPECT_EQ(trig_handle_event(0, TRIGGER_EVENT_POLL), 0);
    EXPECT_TRUE(shown.empty()) << "a poll warns nobody";
    EXPECT_EQ(phase_plan.violation, 0);
    EXPECT_EQ(sat(0), 0) << "re-armed";

    // Past the poll's repeat window.
    mission_step_count += PHASE_REPEAT_STEPS;
    sat(0) = 1;
    EXPECT_EQ(trig_handle_event(1, TRIGGER_EVENT_PHASE_CHECK), 2) << "left at the phase plan";
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].mode, 6);
    EXPECT_EQ(shown[0].page, "mnd\\id17p001.dmt");
    mission_step_count += PHASE_REPEAT_STEPS;
    sat(0) = 1;
    answers = {POPUP_ANSWER_DISMISSED};
    EXPECT_EQ(trig_handle_event(1, TRIGGER_EVENT_PHASE_CHECK), 1) << "went on with the action";
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(PhasePlanTest, TheViolationWarningOffersThePhasePlan) {
    // The player left the warning as it was: back to the phase plan (2).
    EXPECT_EQ(trig_warn_phase_plan_violation(), 2);
    ASSERT_EQ(shown.size(), 1u);
    expect_paged_popup(shown[0],
                       "Warning:\nThis action will\nviolate your phase plan.\nWould you like to\nreconsider this action?", 6,
                       "mnd\\id17p001.dmt", "data\\mnc\\mnd\\sounds\\ids17.vag");
    EXPECT_EQ(popup_request.doctrine, 0);
    // Any other answer goes on with the action (1).
    answers = {POPUP_ANSWER_DISMISSED};
    EXPECT_EQ(trig_warn_phase_plan_violation(), 1);
    answers = {POPUP_ANSWER_YES};
    EXPECT_EQ(trig_warn_phase_plan_violation(), 1);
}

// --- The repeat window ---------------------------------------------------------------------

TEST_F(PhasePlanTest, TheSameCodeShowsOnceInTenSteps) {
    load("DOCTRINE_MESSAGE WIN \"First\"\nDOCTRINE_TRIGGER LOCATION 1 0 0 0 0 0 0 0 1\n"
         "DOCTRINE_MESSAGE WIN \"Second\"\nDOCTRINE_TRIGGER LOCATION 2 0 0 0 0 0 0 0 1\n"
         "DOCTRINE_MESSAGE WIN \"Third\"\nDOCTRINE_TRIGGER LOCATION 3 0 0 0 0 0 0 0 1\n"
         "DOCTRINE_MESSAGE WIN \"Other code\"\nDOCTRINE_TRIGGER DESTROYED 4 0 0 0 0 0 0 0 1\n");
    mission_step_count = 500;
    EXPECT_EQ(fire(0), 1);
    mission_step_count = 509;
    // Within the window: settled without a word.
    EXPECT_EQ(fire(1), 0);
    EXPECT_EQ(phase_trigger_kind[1], PHASE_KIND_FINISHED);
    // Another code is shown in the same window.
    EXPECT_EQ(fire(3), 1);
    // Ten steps on, a new window.
    mission_step_count = 510;
    EXPECT_EQ(fire(2), 1);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "First");
    EXPECT_EQ(shown[1].text, "Other code");
    EXPECT_EQ(shown[2].text, "Third");
    EXPECT_EQ(phase_plan.window_start, 510);
    EXPECT_EQ(phase_plan.window_count, 1);
}

// Mode -1 keeps a record quiet in its own phase, and warns every time it
// fires early; mode 0 warns once in the window.
TEST_F(PhasePlanTest, MessageModeMinusOneWarnsEveryTimeItFiresEarly) {
    load("INITIAL_PHASE 1\nLAST_PHASE 2\n"
         "DOCTRINE_MESSAGE WIN \"Not yet\"\nDOCTRINE_TRIGGER JOINTFIRE 1 0 0 0 0 0 0 -1 2\n"
         "DOCTRINE_MESSAGE WIN \"Not yet either\"\nDOCTRINE_TRIGGER DESTROYED 1 0 0 0 0 0 0 0 2\n");
    i32 warned[2] = {0, 0};
    for (i32 n = 0; n < 3; ++n)
        for (i32 i : {0, 1}) {
            sat(i) = 1;
            if (trig_check_phase_trigger(i) && phase_plan.violation) ++warned[i];
        }
    EXPECT_EQ(warned[0], 3);
    EXPECT_EQ(warned[1], 1);
    // In its own phase the mode -1 record says nothing.
    phase_plan.current_phase = 2;
    sat(0) = 1;
    EXPECT_EQ(trig_check_phase_trigger(0), 0);
}

TEST_F(PhasePlanTest, AWindowFromAnEarlierMissionIsOver) {
    load("DOCTRINE_MESSAGE WIN \"Again\"\nDOCTRINE_TRIGGER JOINTFIRE 1 0 0 0 0 0 0 0 1\n");
    // The last mission ran to step 9000 and showed this code there.
    phase_plan.window_start = 9000;
    phase_plan.window_codes[0] = TRIGGER_JOINTFIRE;
    phase_plan.window_count = 1;
    mission_step_count = 3;
    EXPECT_EQ(fire(0), 1);
    EXPECT_EQ(phase_plan.window_start, 3);
}

TEST_F(PhasePlanTest, AFullWindowStillShowsNewCodes) {
    std::string file;
    const i32 codes[] = {TRIGGER_ATTACKED, TRIGGER_DESTROYED, TRIGGER_LOCATION, TRIGGER_KEYTARGET, TRIGGER_JOINTFIRE};
    const char* words[] = {"ATTACKED", "DESTROYED", "LOCATION", "KEYTARGET", "JOINTFIRE"};
    for (const char* w : words) file += std::string("DOCTRINE_MESSAGE WIN \"") + w + "\"\nDOCTRINE_TRIGGER " + w + " 1 0 0 0 0 0 0 0 1\n";
    load(file);
    mission_step_count = 40;
    phase_plan.window_start = 40;
    phase_plan.window_count = PHASE_REPEAT_CODES;
    for (i32 k = 0; k < PHASE_REPEAT_CODES; ++k) phase_plan.window_codes[k] = 100 + k;
    for (i32 i = 0; i < 5; ++i) EXPECT_EQ(fire(i), 1) << words[i] << " " << codes[i];
    EXPECT_EQ(phase_plan.window_count, PHASE_REPEAT_CODES);
}

// --- Settling ----------------------------------------------------------------------------------

struct SettleCase {
    i32 code;
    i32 yes;
    i32 answer;
    i32 kind;       // the kind word afterwards
    i32 satisfied;  // the satisfied word afterwards (it starts at 1)
};

const SettleCase settle_cases[] = {
    {TRIGGER_JOINTFIRE, 1, 4, PHASE_KIND_DOCTRINE, 0},
    {TRIGGER_JOINTFIRE, 0, 0, PHASE_KIND_DOCTRINE, 0},
    {TRIGGER_COORDINATEFIRELINES, 1, 3, PHASE_KIND_DOCTRINE, 1},
    {TRIGGER_COORDINATEFIRELINES, 0, 0, PHASE_KIND_DOCTRINE, 1},
    {TRIGGER_PSYOPS, 1, 0, PHASE_KIND_DOCTRINE, 0},
    {TRIGGER_PSYOPS_COUNT, 0, 0, PHASE_KIND_DOCTRINE, 0},
    {TRIGGER_TARGET_FORCE_IN_AREA, 1, 2, PHASE_KIND_FINISHED, 1},
    {TRIGGER_TARGET_UNIT, 0, 0, PHASE_KIND_FINISHED, 1},
    {TRIGGER_AIRATTACKAIRDEF, 1, 2, PHASE_KIND_DOCTRINE, 1},
    {TRIGGER_SATELLITE_MOVE, 1, 2, PHASE_KIND_DOCTRINE, 1},
    {TRIGGER_FRATRISIDE, 0, 0, PHASE_KIND_DOCTRINE, 1},
    {TRIGGER_WRONG_TARGET, 1, 2, PHASE_KIND_DOCTRINE, 1},
    {11, 1, 0, PHASE_KIND_DOCTRINE, 1},
    {TRIGGER_MORALTARGET, 1, 0, PHASE_KIND_DOCTRINE, 1},
    {32, 0, 0, PHASE_KIND_DOCTRINE, 1},
    {38, 0, 0, PHASE_KIND_DOCTRINE, 1},
    {TRIGGER_NOOP, 1, 0, PHASE_KIND_DOCTRINE, 1},
    {TRIGGER_TRAP, 1, 0, PHASE_KIND_DOCTRINE, 1},
    {TRIGGER_ATTACKED, 1, 0, PHASE_KIND_FINISHED, 1},
    {TRIGGER_LOCATION, 0, 0, PHASE_KIND_FINISHED, 1},
    {TRIGGER_TIMER, 1, 0, PHASE_KIND_FINISHED, 1},
    {TRIGGER_JAMMED, 1, 0, PHASE_KIND_FINISHED, 1},
    // Codes outside the table are left alone.
    {0, 1, 0, PHASE_KIND_DOCTRINE, 1},
    {53, 1, 0, PHASE_KIND_DOCTRINE, 1},
    {-4, 1, 0, PHASE_KIND_DOCTRINE, 1},
};

class Settle : public PhasePlanTest, public testing::WithParamInterface<SettleCase> {};

TEST_P(Settle, ByCode) {
    const SettleCase& c = GetParam();
    load("DOCTRINE_TRIGGER NOOP 0 0 0 0 0 0 0 0 1\n");
    rec(0).word[TRIGGER_WORD_CODE] = c.code;
    sat(0) = 1;
    EXPECT_EQ(trig_settle_phase_trigger(0, c.yes), c.answer);
    EXPECT_EQ(phase_trigger_kind[0], c.kind);
    EXPECT_EQ(sat(0), c.satisfied);
}

INSTANTIATE_TEST_SUITE_P(Table, Settle, testing::ValuesIn(settle_cases));

TEST_F(PhasePlanTest, RecordNumbersOutsideTheTableDoNothing) {
    for (i32 i : {-1, TRIGGER_TABLE_SIZE, 1 << 30}) {
        EXPECT_EQ(trig_check_phase_trigger(i), 0);
        EXPECT_EQ(trig_show_phase_trigger_messages(i), 0);
        EXPECT_EQ(trig_settle_phase_trigger(i, 1), 0);
        trig_clear_alternates(i);
    }
    EXPECT_TRUE(shown.empty());
}

// --- Scoring alternates -----------------------------------------------------------------------------

class Alternates : public PhasePlanTest {
protected:
    void SetUp() override {
        PhasePlanTest::SetUp();
        load("SCORING_TRIGGER DESTROYED 1 0 0 0 0 0 0 0 50\n"  // 0
             "SCORING_ALTERNATE DESTROYED 2 0 0 0 0 0 0 0 30\n"  // 1
             "SCORING_ALTERNATE DESTROYED 3 0 0 0 0 0 0 0 20\n"  // 2
             "SCORING_TRIGGER DESTROYED 4 0 0 0 0 0 0 0 10\n"  // 3
             "SCORING_ALTERNATE DESTROYED 5 0 0 0 0 0 0 0 5\n");  // 4
        ASSERT_EQ(rec(1).word[TRIGGER_WORD_ALTERNATE], 1);
        ASSERT_EQ(rec(4).word[TRIGGER_WORD_ALTERNATE], 4);
    }
    static bool gone(i32 i) {
        const TriggerRecord& r = rec(i);
        return r.word[TRIGGER_WORD_CODE] == 0 && r.word[TRIGGER_WORD_ALTERNATE] == 0 && r.word[TRIGGER_WORD_PHASE] == 0 &&
               r.word[TRIGGER_WORD_SATISFIED] == 0;
    }
};

TEST_F(Alternates, AMetAlternateRemovesItsScoringTriggerAndTheOtherAlternates) {
    sat(2) = 1;
    trig_clear_alternates(2);
    EXPECT_TRUE(gone(0));
    EXPECT_TRUE(gone(1));
    EXPECT_FALSE(gone(2));
    EXPECT_EQ(rec(2).word[TRIGGER_WORD_PHASE], 20);
    // The next scoring trigger and its alternate stay.
    EXPECT_EQ(rec(3).word[TRIGGER_WORD_CODE], TRIGGER_DESTROYED);
    EXPECT_EQ(rec(4).word[TRIGGER_WORD_CODE], TRIGGER_DESTROYED);
}

TEST_F(Alternates, AMetScoringTriggerRemovesItsAlternates) {
    sat(3) = 1;
    trig_clear_alternates(3);
    EXPECT_FALSE(gone(3));
    EXPECT_TRUE(gone(4));
    for (i32 i : {0, 1, 2}) EXPECT_EQ(rec(i).word[TRIGGER_WORD_CODE], TRIGGER_DESTROYED);
}

TEST_F(Alternates, NothingGoesWhileTheRecordIsNotMet) {
    trig_clear_alternates(1);
    for (i32 i = 0; i < 5; ++i) EXPECT_FALSE(gone(i)) << i;
}

TEST_F(Alternates, ALinkOutsideTheTableRemovesNothing) {
    // As a saved game could bring it.
    for (i32 link : {TRIGGER_TABLE_SIZE + 1, -5}) {
        rec(4).word[TRIGGER_WORD_ALTERNATE] = link;
        sat(4) = 1;
        trig_clear_alternates(4);
        for (i32 i = 0; i < 5; ++i) EXPECT_FALSE(gone(i)) << i;
    }
}

}  // namespace

}  // namespace phase_plan_test_cpp
