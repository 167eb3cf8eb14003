/*
 * Feeds short mission trigger texts to the trigger reader and compares the global tables, counters
 * and settings it leaves behind. A test passes its text to load, or to load_exit when it also
 * needs to know whether the program would have ended, then reads the globals directly. Word
 * matching, quoting and overflow run as tables of cases, one row per input. Because that state is
 * global and outlives a load, several tests first plant values that differ from the expected ones.
 * Phase flags need a second step after reading: trig_apply_trigger_flags, called once the object
 * table is filled. The PSYOPS counter helpers are also called directly, without a trigger text.
 */
#include <cstring>
#include <string>

#include "platform/memory.h"
#include "map/mission_globals.h"
#include "script/popup.h"
#include "sim/objects.h"
#include "trigger_fixture.h"
#include "ui/minimap.h"

namespace trigger_file_test_cpp {

namespace {

// --- Which keyword a line is --------------------------------------------------

struct ConditionCase {
    const char* keyword;
    const char* condition;
    // Code expected in the record's TRIGGER_WORD_CODE; 0 is what a word that matches nothing
    // leaves there. ATTACKED_ALSX, for example, misses the exact ATTACKED_ALS on a win line but
    // contains ATTACKED, so it gives TRIGGER_ATTACKED, while a doctrine line gives 0 for
    // ATTACKEDX.
    i32 code;
};

// Win and lose lines test some words by substring and some exactly, in an
// order where the first hit decides; phase lines test every word exactly.
const ConditionCase condition_cases[] = {
    {"WIN_TRIGGER", "ATTACKED_ALS", TRIGGER_ATTACKED_ALS},
    {"WIN_TRIGGER", "ATTACKED", TRIGGER_ATTACKED},
    {"WIN_TRIGGER", "ATTACKEDX", TRIGGER_ATTACKED},
    {"WIN_TRIGGER", "ATTACKED_ALSX", TRIGGER_ATTACKED},
    {"WIN_TRIGGER", "DESTROYED_ALSINORDER", TRIGGER_DESTROYED_ALSINORDER},
    {"WIN_TRIGGER", "DESTROYED_ALSX", TRIGGER_DESTROYED},
    {"WIN_TRIGGER", "XDESTROYED_IN_LOCATIONX", TRIGGER_DESTROYED_IN_LOCATION},
    {"WIN_TRIGGER", "MYLOCATION", TRIGGER_LOCATION},
    {"WIN_TRIGGER", "RECONKEYTARGET", TRIGGER_KEYTARGET},
    {"WIN_TRIGGER", "RECONTARGETS", TRIGGER_RECONTARGET},
    {"WIN_TRIGGER", "ECAPTURE", TRIGGER_ECAPTURE},
    {"WIN_TRIGGER", "CAPTURED", 0},
    {"WIN_TRIGGER", "PSYOPS_COUNT", TRIGGER_PSYOPS_COUNT},
    {"WIN_TRIGGER", "TIMER2", TRIGGER_TIMER},
    {"WIN_TRIGGER", "UNITS_IN_AREA", TRIGGER_UNITS_IN_AREA},
    {"WIN_TRIGGER", "PATROL_IN_AREA", TRIGGER_PATROL_IN_AREA},
    {"WIN_TRIGGER", "BRIDGE_IN_AREA", TRIGGER_BRIDGE_IN_AREA},
    {"WIN_TRIGGER", "MORALTARGET", 0},
    {"WIN_TRIGGER", "NOSUCHWORD", 0},
    {"LOSE_TRIGGER", "JAMMED_UNITS", TRIGGER_JAMMED},
    {"LOSE_TRIGGER", "FLAGSOWNED", TRIGGER_FLAGSOWNED},
    {"DOCTRINE_TRIGGER", "ATTACKED", TRIGGER_ATTACKED},
    {"DOCTRINE_TRIGGER", "ATTACKEDX", 0},
    {"DOCTRINE_TRIGGER", "ATTACKED_ALS", TRIGGER_ATTACKED_ALS},
    {"DOCTRINE_TRIGGER", "MORALTARGET", TRIGGER_MORALTARGET},
    {"DOCTRINE_TRIGGER", "MPW", TRIGGER_MPW},
    {"SCORING_TRIGGER", "TARGET_UNIT", TRIGGER_TARGET_UNIT},
    {"SCORING_TRIGGER", "TIMER2", 0},
    {"SCORING_ALTERNATE", "DESTROYED_IN_LOCATION", TRIGGER_DESTROYED_IN_LOCATION},
};

// Joins the fixture to one row of the case table, so the test body can use both load and GetParam.
class ConditionWords : public TriggerFile, public testing::WithParamInterface<ConditionCase> {};

TEST_P(ConditionWords, GiveTheirCode) {
    const ConditionCase& c = GetParam();
    // The eight operands are 1 to 8, so a shifted operand shows up as a wrong number. The closing
    // 0 is a valid group for win and lose lines, which keeps the load from ending in the group
    // check.
    load(std::string(c.keyword) + " " + c.condition + " 1 2 3 4 5 6 7 8 0\n");
    // Scoring, alternate and doctrine lines share the phase table, while win and lose lines each
    // have their own. One line is loaded, so its record is record 0 of whichever table applies.
    const bool phase = std::strstr(c.keyword, "SCORING") || std::strstr(c.keyword, "DOCTRINE");
    const TriggerRecord& r = phase ? phase_trigger_table[0]
                             : std::strcmp(c.keyword, "WIN_TRIGGER") == 0 ? win_trigger_table[0]
                                                                           : lose_trigger_table[0];
    EXPECT_EQ(r.word[TRIGGER_WORD_CODE], c.code);
    // The operands are stored even when the condition word is unknown: a NOSUCHWORD line still
    // takes a record, with code 0 and words 1 to 8 filled.
    EXPECT_EQ(r.word[1], 1);
    EXPECT_EQ(r.word[8], 8);
}

INSTANTIATE_TEST_SUITE_P(Table, ConditionWords, testing::ValuesIn(condition_cases));

struct KeywordCase {
    const char* line;
    // Expected number of records in each table after the one line. The line naming both
    // WIN_TRIGGER and LOSE_TRIGGER expects only a lose record, so the lose test has to come before
    // the win test. A leading space is skipped, but a leading tab is not.
    i32 win, lose, phase;
};

// The first word of a line is found by substring, in the order of the tests.
const KeywordCase keyword_cases[] = {
    {"WIN_TRIGGER ATTACKED 1", 1, 0, 0},
    {"XWIN_TRIGGERX ATTACKED 1", 1, 0, 0},
    {"LOSE_TRIGGER ATTACKED 1", 0, 1, 0},
    {"WIN_TRIGGER_LOSE_TRIGGER ATTACKED 1", 0, 1, 0},
    {"DOCTRINE_TRIGGER ATTACKED 1", 0, 0, 1},
    {"MY_SCORING_ALTERNATE ATTACKED 1", 0, 0, 1},
    {"WIN_TRIGGE ATTACKED 1", 0, 0, 0},
    {"win_trigger ATTACKED 1", 0, 0, 0},
    {";WIN_TRIGGER ATTACKED 1", 0, 0, 0},
    {"/WIN_TRIGGER ATTACKED 1", 0, 0, 0},
    {" WIN_TRIGGER ATTACKED 1", 1, 0, 0},
    {"\tWIN_TRIGGER ATTACKED 1", 0, 0, 0},
};

class Keywords : public TriggerFile, public testing::WithParamInterface<KeywordCase> {};

// All three counts are checked in each case, so a line that lands in the wrong table, or in two
// tables, fails as well as one that is lost.
TEST_P(Keywords, PickTheirTable) {
    load(std::string(GetParam().line) + "\n");
    EXPECT_EQ(win_trigger_count, GetParam().win);
    EXPECT_EQ(lose_trigger_count, GetParam().lose);
    EXPECT_EQ(phase_trigger_count, GetParam().phase);
}

INSTANTIATE_TEST_SUITE_P(Table, Keywords, testing::ValuesIn(keyword_cases));

// --- Each keyword into its field -------------------------------------------------

// The start view is held to the world: a number at the end of the i32
// range would wrap the first time the view scrolls.
TEST_F(TriggerFile, StartPositionIsHeldToTheWorld) {
    // The limits are plus and minus 1 << 30, which is 1073741824. The rows cover a position well
    // inside, both ends of the i32 range, one step past each limit (1073741825 becomes 1073741824)
    // and the limits themselves, which must pass unchanged. Each axis is held on its own, and each
    // is tried at both ends.
    const struct {
        const char* line;
        i32 x, y;
    } cases[] = {
        {"GAME_STARTPOS 1600 2400 3\n", 1600, 2400},
        {"GAME_STARTPOS 2147483647 -2147483648 0\n", 1 << 30, -(1 << 30)},
        {"GAME_STARTPOS -1073741825 1073741825 0\n", -(1 << 30), 1 << 30},
        {"GAME_STARTPOS -1073741824 1073741824 0\n", -(1 << 30), 1 << 30},
    };
    for (const auto& c : cases) {
        load(c.line);
        EXPECT_EQ(camera_x, c.x) << c.line;
        EXPECT_EQ(camera_y, c.y) << c.line;
    }
}

// The start view comes at the full zoom, and the zoom slider shows it.
TEST_F(TriggerFile, StartPositionResetsTheZoomAndItsSlider) {
    // Both values start away from the expected ones, so the test passes only if GAME_STARTPOS
    // itself writes them. The slider must move together with the zoom, or it would show a zoom the
    // view does not have.
    camera_zoom = 0.5f;
    hud_zoom_slider = 3;
    load("GAME_STARTPOS 1600 2400 3\n");
    EXPECT_EQ(camera_zoom, 1.0f);
    EXPECT_EQ(hud_zoom_slider, HUD_ZOOM_SLIDER_MAX);
}

// One text with many keywords also shows that they do not disturb each other. Numbers, bare words,
// paths and quoted texts are mixed on purpose, since each is read in its own way.
TEST_F(TriggerFile, EveryKeywordFillsItsField) {
    load("GAME_STARTPOS 1600 2400 3\n"
         "NEXTMISSION 7\n"
         "INITIAL_PHASE 2\n"
         "LAST_PHASE 4\n"
         "PHASE_PAGE mnd\\x.dmt\n"
         "LODGE_PHASE 3\n"
         "FOWISON\n"
         "MAXRESPOINTS 900\n"
         "SKIRMISHAI AIR\n"
         "WEATHER 2 5 9\n"
         "NOT_PLAY_PAST_END\n"
         "END_BY_CBMS\n"
         "OBJECTIVES coas\\obj01.dmt\n"
         "START_CLOCK 1200\n"
         "START_POPUP \"Hold the bridge\"\n"
         "TRANSPORT_LOCATION 1 2 3 4\n"
         "BIGMAP maps\\big01.tga\n"
         "LOSE_SCRIPTS lose.dmt\n"
         "WIN_SCRIPTS win.dmt\n"
         "PHASE_NAME 2 \"Landing\"\n"
         "PHASE_TXT 2 \"Take the beach\"\n");
    EXPECT_EQ(camera_x, 1600);
    EXPECT_EQ(camera_y, 2400);
    // The third number of GAME_STARTPOS is 3 here, yet the view comes up at zoom 1.
    EXPECT_FLOAT_EQ(camera_zoom, 1.0f);
    EXPECT_EQ(next_mission_number, 7);
    EXPECT_EQ(phase_plan.current_phase, 2);
    EXPECT_EQ(phase_plan.last_phase, 4);
    EXPECT_EQ(trigger_switches.fog_mode, 1);
    EXPECT_EQ(trigger_switches.max_resource_points, 900);
    EXPECT_EQ(trigger_switches.skirmish_ai_kind, 2);
    EXPECT_EQ(mission_weather, 2);
    EXPECT_EQ(mission_weather_b, 5);
    EXPECT_EQ(mission_weather_c, 9);
    EXPECT_EQ(trigger_switches.end_by_cbms, 1);
    // In a bare path a backslash is kept as it stands. Only quoted texts turn backslash pairs into
    // other characters.
    EXPECT_STREQ(trigger_switches.objectives_page, "coas\\obj01.dmt");
    // The popups are pointed at the objectives review page.
    EXPECT_STREQ(popup_request.page_name, "coas\\coarev2.qwt");
    EXPECT_EQ(popup_request.page_flag, 1);
    EXPECT_EQ(popup_request.mode, POPUP_MODE_PAGE);
    // Reading a file sets the clock to 0 when no START_CLOCK is given, so this 1200 has to be
    // written after that clearing.
    EXPECT_EQ(main_clock, 1200);
    EXPECT_EQ(start_popup_pending, 1);
    EXPECT_STREQ(start_popup_text, "Hold the bridge");
    EXPECT_STREQ(trigger_switches.big_map_name, "maps\\big01.tga");
    EXPECT_STREQ(trigger_switches.win_scripts_name, "win.dmt");
    EXPECT_STREQ(phase_plan.names[2], "Landing");
    EXPECT_STREQ(phase_plan.texts[2], "Take the beach");
    EXPECT_EQ(trigger_check_on, 1);
    // Reading only notes that flags are waiting. They name objects, so they are applied later by
    // trig_apply_trigger_flags.
    EXPECT_EQ(trigger_flags_pending, 1);
}

// A trigger line is a condition word, eight operands and a group number. The operands go to words
// 1 to 8 in order, the group to its own word, and the satisfied word starts at 0.
TEST_F(TriggerFile, ATriggerLineFillsItsRecord) {
    load("WIN_TRIGGER DESTROYED 11 12 13 14 15 16 17 18 3\n"
         "LOSE_TRIGGER LOCATION 21 22 23 24 25 26 27 28 4\n"
         "LOSE_TRIGGER LOCATION 1 1 1 1 1 1 1 1 4\n");
    ASSERT_EQ(win_trigger_count, 1);
    const TriggerRecord& w = win_trigger_table[0];
    EXPECT_EQ(w.word[TRIGGER_WORD_CODE], TRIGGER_DESTROYED);
    // The operands run from 11 to 18, so word k must hold 10 + k; word 4, for example, holds 14.
    for (i32 k = 1; k <= 8; ++k) EXPECT_EQ(w.word[k], 10 + k);
    EXPECT_EQ(w.word[TRIGGER_WORD_GROUP], 3);
    EXPECT_EQ(w.word[TRIGGER_WORD_SATISFIED], 0);
    EXPECT_EQ(win_group_size[3], 1);
    EXPECT_EQ(lose_trigger_count, 2);
    // Group sizes count the records of each group. Both lose lines name group 4, so its size is 2
    // while the win line adds 1 to win group 3.
    EXPECT_EQ(lose_group_size[4], 2);
    EXPECT_EQ(lose_trigger_table[0].word[8], 28);
}

// Short or unknown input must not end the load or leave rubbish behind: NEXTMISSION without a
// number leaves -1, an unknown SKIRMISHAI word leaves kind 0, and texts without quotes stay empty.
// Phase 25 lies past the last phase, 19, so that name has nowhere to go.
TEST_F(TriggerFile, MissingOperandsKeepWhatWasThere) {
    load("NEXTMISSION\n"
         "SKIRMISHAI BOATS\n"
         "WIN_TRIGGER ATTACKED 5\n"
         "PHASE_NAME 25 \"Beyond\"\n"
         "PHASE_NAME 3\n"
         "START_POPUP no quotes\n");
    EXPECT_EQ(next_mission_number, -1);
    EXPECT_EQ(trigger_switches.skirmish_ai_kind, 0);
    const TriggerRecord& r = win_trigger_table[0];
    EXPECT_EQ(r.word[1], 5);
    // Operands that are absent from the line read as 0, and so does the group, which is why the
    // record is counted in win group 0 below.
    for (i32 k = 2; k <= 9; ++k) EXPECT_EQ(r.word[k], 0) << k;
    EXPECT_EQ(win_group_size[0], 1);
    EXPECT_STREQ(phase_plan.names[3], "");
    EXPECT_STREQ(start_popup_text, "");
}

// The current phase survives from one mission to the next unless the file sets it, but the last
// phase falls back to 1 on each load. A current phase of 0 is raised to 1, and LAST_PHASE 0 gives
// 1 too, so neither ends up below the first phase.
TEST_F(TriggerFile, PhaseDefaultsAndTheCurrentPhaseCarriesOver) {
    phase_plan.current_phase = 3;
    load("NEXTMISSION 2\n");
    EXPECT_EQ(phase_plan.current_phase, 3);
    EXPECT_EQ(phase_plan.last_phase, 1);
    phase_plan.current_phase = 0;
    load("LAST_PHASE 0\n");
    EXPECT_EQ(phase_plan.current_phase, 1);
    EXPECT_EQ(phase_plan.last_phase, 1);
}

// Phases 1 to 19 are usable. 20 and -1 are dropped and the defaults stand; 19 is tried as well to
// pin the upper edge from the inside.
TEST_F(TriggerFile, PhaseNumbersOutsideTheTableAreRefused) {
    load("INITIAL_PHASE 20\nLAST_PHASE -1\n");
    EXPECT_EQ(phase_plan.current_phase, 1);
    EXPECT_EQ(phase_plan.last_phase, 1);
    load("INITIAL_PHASE 19\nLAST_PHASE 19\n");
    EXPECT_EQ(phase_plan.current_phase, 19);
    EXPECT_EQ(phase_plan.last_phase, 19);
}

TEST_F(TriggerFile, AMissingFileLeavesTheTablesAsReset) {
    // Fills the tables first, including a scoring total of 50, so the zeros below come from the
    // reset and are not left over from an unused start state.
    load("WIN_TRIGGER ATTACKED 1\nSCORING_TRIGGER NOOP 1 0 0 0 0 0 0 0 50\n");
    trig_reset_mission_tables();
    trig_load_mission_triggers("data\\missions\\none.trg");
    EXPECT_EQ(win_trigger_count, 0);
    EXPECT_EQ(phase_trigger_count, 0);
    EXPECT_EQ(phase_scoring_total, 0);
    EXPECT_EQ(phase_plan.last_phase, 1);
}

TEST_F(TriggerFile, TheResetClearsTheWeatherOfTheMissionBefore) {
    load("WEATHER 3 1 1\nWIN_TRIGGER TIMER 100 0 0 0 0 0 0 0 0\n");
    EXPECT_EQ(mission_weather, 3);
    EXPECT_EQ(trigger_timer_count, 1);
    // The timer list holds pointers into the trigger tables, so its count has to be cleared
    // together with the records. Otherwise it would go on naming records that no longer hold
    // timers.
    trig_reset_mission_tables();
    EXPECT_EQ(mission_weather, 0);
    EXPECT_EQ(win_trigger_count, 0);
    EXPECT_EQ(trigger_timer_count, 0);
    EXPECT_EQ(win_trigger_table[0].word[TRIGGER_WORD_CODE], 0);
}

TEST_F(TriggerFile, TheResetLetsGoOfTheLastMissionsPopupPictures) {
    // The first and the last slot are filled, so a reset loop that starts late or stops a slot
    // short fails. The test hands the blocks over and does not free them itself.
    popup_picture_table[0] = plat_alloc(16);
    popup_picture_table[POPUP_PICTURE_SLOTS - 1] = plat_alloc(32);
    trig_reset_mission_tables();
    for (void* p : popup_picture_table) EXPECT_EQ(p, nullptr);
}

// --- Quoted texts ---------------------------------------------------------------------

struct QuotedCase {
    // The text as it stands in the trigger file, quotes included. The C++ literals double each
    // backslash, so the file really holds a backslash followed by n in the second row.
    const char* quoted;
    const char* stored;
};

// A backslash with n becomes a line break and a double backslash becomes one; before another
// letter the backslash stays. A missing end quote lets the text run to the end of the line, a tab
// cuts it, and a second quoted text is ignored. The last row has 36 digits and keeps 32, the most
// a phase name holds.
const QuotedCase quoted_cases[] = {
    {"\"plain\"", "plain"},
    {"\"two\\nlines\"", "two\nlines"},
    {"\"back\\\\slash\"", "back\\slash"},
    {"\"left\\x\"", "left\\x"},
    {"\"no end", "no end"},
    {"\"tab\tcuts\"", "tab"},
    {"\"first\" \"second\"", "first"},
    {"\"123456789012345678901234567890123456\"", "12345678901234567890123456789012"},
};

class QuotedTexts : public TriggerFile, public testing::WithParamInterface<QuotedCase> {};

TEST_P(QuotedTexts, AreReadToTheirEnd) {
    load(std::string("PHASE_NAME 1 ") + GetParam().quoted + "\n");
    EXPECT_STREQ(phase_plan.names[1], GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Table, QuotedTexts, testing::ValuesIn(quoted_cases));

TEST_F(TriggerFile, ALongTextEndsWithItsLine) {
    // A line holds 255 characters; the rest of it is read as a line of its
    // own, which starts with no keyword.
    const std::string long_text(300, 'a');
    // Both long texts are split by the line limit. The remainders begin with the letter a, so
    // their first word is no keyword, and the NEXTMISSION inside the second remainder is not at
    // the start of its line.
    load("PHASE_TXT 1 \"" + long_text + "\"\nSCORING_MESSAGE WIN \"" + long_text +
         " NEXTMISSION 9\"\nNEXTMISSION 3\n");
    // The stored length is the line limit less what stands before the text. PHASE_TXT 1 with its
    // space and opening quote takes 13 characters, leaving 242; SCORING_MESSAGE WIN with the same
    // takes 21, leaving 234.
    EXPECT_EQ(std::strlen(phase_plan.texts[1]), 255u - 13u);
    EXPECT_EQ(std::strlen(text(TRIGGER_TEXT_A, 0)), 255u - 21u);
    EXPECT_EQ(next_mission_number, 3);
}

// --- Phase triggers and their messages ----------------------------------------------

TEST_F(TriggerFile, MessagesAndFlagsGoToTheNextPhaseTrigger) {
    // Messages and flags come before the trigger they belong to. They are stored under the index
    // the next phase trigger will get, which is the current phase_trigger_count. The SCORING or
    // DOCTRINE prefix of a message does not matter, so both kinds reach record 0 here.
    load("SCORING_MESSAGE WIN \"Well done\"\n"
         "SCORING_MESSAGE YESNO \"Again?\"\n"
         "DOCTRINE_MESSAGE FWIN \"yes then\"\n"
         "DOCTRINE_MESSAGE NOSTR \"no then\"\n"
         "DOCTRINE_MESSAGE MND mnd\\p.dmt\n"
         "DOCTRINE_MESSAGE MND \"mnd\\\\p.dmt\"\n"
         "DOCTRINE_MESSAGE SOUND \"data\\\\v.vag\"\n"
         "DOCTRINE_MESSAGE SHOUT \"ignored\"\n"
         "SCORING_FLAG FORCE_ON 1 2\n"
         "SCORING_TRIGGER DESTROYED 1 2 3 4 5 6 7 8 40\n"
         "DOCTRINE_FLAG CHECK_CHILD\n"
         "DOCTRINE_FLAG CHECK\n"
         "DOCTRINE_TRIGGER LOCATION 1 2 3 4 5 6 7 8 2\n"
         "SCORING_MESSAGE WIN \"after the last\"\n");
    ASSERT_EQ(phase_trigger_count, 2);
    EXPECT_STREQ(text(TRIGGER_TEXT_A, 0), "Well done");
    EXPECT_STREQ(text(TRIGGER_TEXT_B, 0), "Again?");
    EXPECT_STREQ(text(TRIGGER_TEXT_C, 0), "yes then");
    EXPECT_STREQ(text(TRIGGER_TEXT_D, 0), "no then");
    // The page is given twice, bare with one backslash and quoted with two. Both spellings must
    // come out as the same path.
    EXPECT_STREQ(text(TRIGGER_TEXT_PAGE, 0), "mnd\\p.dmt");
    EXPECT_STREQ(text(TRIGGER_TEXT_VOICE, 0), "data\\v.vag");
    EXPECT_EQ(phase_trigger_flag[0], PHASE_FLAG_FORCE_ON);
    // The later CHECK is not a known flag word and must leave the CHECK_CHILD before it in place.
    EXPECT_EQ(phase_trigger_flag[1], PHASE_FLAG_CHECK_CHILD);
    EXPECT_EQ(phase_trigger_kind[0], PHASE_KIND_SCORING);
    EXPECT_EQ(phase_trigger_kind[1], PHASE_KIND_DOCTRINE);
    // The last number of a phase line means different things: points for a scoring trigger, 40
    // here, and a phase for a doctrine trigger, 2 here.
    EXPECT_EQ(phase_trigger_table[0].word[TRIGGER_WORD_PHASE], 40);
    EXPECT_EQ(phase_trigger_table[1].word[TRIGGER_WORD_PHASE], 2);
    EXPECT_STREQ(text(TRIGGER_TEXT_A, 1), "");
    // A message after the last trigger still goes to the next index, 2, although no trigger
    // follows to use it.
    EXPECT_STREQ(text(TRIGGER_TEXT_A, 2), "after the last");
}

TEST_F(TriggerFile, AnAlternateTakesTheTextsItHasNone) {
    load("SCORING_MESSAGE WIN \"scored\"\n"
         "SCORING_MESSAGE LOSE \"missed\"\n"
         "SCORING_TRIGGER DESTROYED 1 0 0 0 0 0 0 0 30\n"
         "SCORING_MESSAGE LOSE \"own\"\n"
         "SCORING_ALTERNATE ATTACKED 1 0 0 0 0 0 0 0 20\n"
         "DOCTRINE_TRIGGER ATTACKED 1 0 0 0 0 0 0 0 1\n"
         "SCORING_TRIGGER JAMMED 1 0 0 0 0 0 0 0 -5\n"
         "SCORING_TRIGGER PSYOPS 1 0 0 0 0 0 0 0 12\n");
    ASSERT_EQ(phase_trigger_count, 5);
    EXPECT_EQ(phase_trigger_table[1].word[TRIGGER_WORD_ALTERNATE], 1);
    // The alternate has no WIN text and takes the one of the scoring trigger before it, but keeps
    // its own LOSE text. Copying without checking for an existing text would overwrite "own".
    EXPECT_STREQ(text(TRIGGER_TEXT_A, 1), "scored");
    EXPECT_STREQ(text(TRIGGER_TEXT_B, 1), "own");
    EXPECT_EQ(phase_trigger_table[0].word[TRIGGER_WORD_ALTERNATE], 0);
    EXPECT_EQ(phase_trigger_table[2].word[TRIGGER_WORD_ALTERNATE], 0);
    // Scoring records that are no alternates and score above 0: 30 + 12.
    EXPECT_EQ(phase_scoring_total, 42);
}

TEST_F(TriggerFile, AnAlternateBeforeAnyScoringTriggerIsNoAlternate) {
    // With no scoring trigger to stand in for, the line counts as an ordinary scoring trigger, so
    // its 20 points go into the total instead of being left out.
    load("SCORING_ALTERNATE ATTACKED 1 0 0 0 0 0 0 0 20\n");
    EXPECT_EQ(phase_trigger_table[0].word[TRIGGER_WORD_ALTERNATE], 0);
    EXPECT_EQ(phase_scoring_total, 20);
}

TEST_F(TriggerFile, ElevenPhaseTriggersKeepNine) {
    std::string file;
    for (int i = 1; i <= 11; ++i)
        file += "DOCTRINE_TRIGGER ATTACKED " + std::to_string(i) + " 0 0 0 0 0 0 0 1\n";
    // load_exit gives -1 when the load returns normally and 1 when it ends the program. Too many
    // phase triggers are not fatal, unlike too many win or lose triggers.
    EXPECT_EQ(load_exit(file), -1);
    EXPECT_EQ(phase_trigger_count, 9);
    EXPECT_EQ(phase_trigger_table[8].word[1], 9);
    // The record after the counted ones takes each further line and is never evaluated.
    EXPECT_EQ(phase_trigger_table[9].word[1], 11);
}

TEST_F(TriggerFile, AnUncountedPhaseTimerTakesNoTimerSlot) {
    std::string file = repeat("DOCTRINE_TRIGGER NOOP 1 0 0 0 0 0 0 0 1", 9);
    // Thirty timers are more than the 24 the timer list holds. If uncounted lines took timer
    // slots, this load would end the program instead of returning.
    file += repeat("DOCTRINE_TRIGGER TIMER 100 0 0 0 0 0 0 0 1", 30);
    EXPECT_EQ(load_exit(file), -1);
    EXPECT_EQ(trigger_timer_count, 0);
}

TEST_F(TriggerFile, TimersAndInterdictsJoinTheTimerList) {
    load("WIN_TRIGGER TIMER 100 0 0 0 0 0 0 0 0\n"
         "LOSE_TRIGGER INTERDICT 50 0 0 0 0 0 0 0 1\n"
         "DOCTRINE_TRIGGER TIMER 10 0 0 0 0 0 0 0 1\n"
         "DOCTRINE_TRIGGER ATTACKED 10 0 0 0 0 0 0 0 1\n");
    ASSERT_EQ(trigger_timer_count, 3);
    // The list points at the records themselves, in file order and across all three tables.
    // INTERDICT joins it just as TIMER does, while ATTACKED does not.
    EXPECT_EQ(trigger_timer_list[0], &win_trigger_table[0]);
    EXPECT_EQ(trigger_timer_list[1], &lose_trigger_table[0]);
    EXPECT_EQ(trigger_timer_list[2], &phase_trigger_table[0]);
}

// --- Overflows end the program --------------------------------------------------------

struct OverflowCase {
    // Becomes part of the test's name, so it must be unique within the table and hold only
    // characters allowed in an identifier.
    const char* name;
    std::string file;
    const char* message;
};

// Builds a closed objective block with the given number of numbered lines, so a test can fill the
// slots exactly or go past them.
std::string objective_block(int lines) {
    std::string s = "OBJECTIVETEXT\n";
    for (int i = 0; i < lines; ++i) s += "Line " + std::to_string(i) + "\n";
    return s + "OBJECTIVETEXTEND\n";
}

const OverflowCase overflow_cases[] = {
    {"WinGroupFive", "WIN_TRIGGER ATTACKED 1 0 0 0 0 0 0 0 5\n",
     "To Many Win Triggers\ndata\\missions\\t.trg line 1"},
    {"WinGroupNegative", "WIN_TRIGGER ATTACKED 1 0 0 0 0 0 0 0 -1\n",
     "data\\missions\\t.trg Is Damaged:\nline 1: Win Trigger Group -1 Is Not 0 To 4."},
    {"LoseGroupFive", "LOSE_TRIGGER ATTACKED 1 0 0 0 0 0 0 0 5\n",
     "To Many Lose Triggers\ndata\\missions\\t.trg line 1"},
    {"LoseGroupNegative", "LOSE_TRIGGER ATTACKED 1 0 0 0 0 0 0 0 -3\n",
     "data\\missions\\t.trg Is Damaged:\nline 1: Lose Trigger Group -3 Is Not 0 To 4."},
    {"EleventhWin", repeat("WIN_TRIGGER ATTACKED 1 0 0 0 0 0 0 0 0", 11),
     "To Many Win Triggers\ndata\\missions\\t.trg line 11"},
    {"EleventhLose", repeat("LOSE_TRIGGER ATTACKED 1 0 0 0 0 0 0 0 4", 11),
     "To Many Lose Triggers\ndata\\missions\\t.trg line 11"},
    {"TwentyFifthTimer",
     repeat("DOCTRINE_TRIGGER TIMER 1 0 0 0 0 0 0 0 1", 9) +
         repeat("WIN_TRIGGER TIMER 1 0 0 0 0 0 0 0 0", 10) +
         repeat("LOSE_TRIGGER TIMER 1 0 0 0 0 0 0 0 0", 6),
     "To Many Timers\ndata\\missions\\t.trg line 25"},
    {"TwentyFifthInterdict",
     repeat("DOCTRINE_TRIGGER TIMER 1 0 0 0 0 0 0 0 1", 9) +
         repeat("WIN_TRIGGER INTERDICT 1 0 0 0 0 0 0 0 0", 10) +
         repeat("LOSE_TRIGGER INTERDICT 1 0 0 0 0 0 0 0 0", 6),
     "To Many Interdict Timers\ndata\\missions\\t.trg line 25"},
};

class Overflows : public TriggerFile, public testing::WithParamInterface<OverflowCase> {};

TEST_P(Overflows, AreFatalAndNameTheirTableOrTheDamagedLine) {
    EXPECT_EQ(load_exit(GetParam().file), 1);
    // The whole message is compared, so the reported line number has to be right as well as the
    // table name.
    EXPECT_EQ(said, GetParam().message);
}

// Names each test after its row instead of its index, so a failure shows which overflow went
// wrong.
INSTANTIATE_TEST_SUITE_P(Table, Overflows, testing::ValuesIn(overflow_cases),
                         [](const testing::TestParamInfo<OverflowCase>& info) { return info.param.name; });

TEST_F(TriggerFile, TheTablesFillToTheirLastRecord) {
    // Each limit is reached but not passed: ten win and ten lose records, 10 + 10 + 4 = 24 timer
    // slots and 256 objective lines. With the overflow cases this pins the limits from both sides.
    std::string file = repeat("WIN_TRIGGER TIMER 1 0 0 0 0 0 0 0 4", 10) +
                       repeat("LOSE_TRIGGER INTERDICT 1 0 0 0 0 0 0 0 0", 10) +
                       repeat("DOCTRINE_TRIGGER TIMER 1 0 0 0 0 0 0 0 1", 4) + objective_block(256);
    EXPECT_EQ(load_exit(file), -1);
    EXPECT_EQ(win_trigger_count, 10);
    EXPECT_EQ(win_group_size[4], 10);
    EXPECT_EQ(lose_trigger_count, 10);
    EXPECT_EQ(trigger_timer_count, 24);
    EXPECT_EQ(objective_line_count, 256);
}

// --- Objective text --------------------------------------------------------------------

// The pause screen has room for 256 objective lines: more are passed over,
// and the rest of the file still counts.
TEST_F(TriggerFile, ObjectiveLinesPastTheLastSlotArePassedOver) {
    // 44 of the 300 lines find no slot. The reader still has to follow the block to its end mark,
    // or the NEXTMISSION after it would be taken for objective text.
    EXPECT_EQ(load_exit(objective_block(300) + "NEXTMISSION 12\n"), -1);
    EXPECT_EQ(objective_line_count, 256);
    EXPECT_EQ(next_mission_number, 12);
}

TEST_F(TriggerFile, ObjectiveLinesAreWrappedAndIndentedAfterTheFirst) {
    load("OBJECTIVETEXT\n"
         "Secure the airfield before the enemy armour arrives from the north east.\n"
         "; a comment\n"
         "\n"
         "Hold it.\\nThen wait.\n"
         "OBJECTIVETEXTEND\n"
         "NEXTMISSION 4\n");
    ASSERT_EQ(objective_line_count, 2);
    // The break replaces the space after "from". That part is 56 characters long, and the next
    // word would make it 60. The rest of the first entry starts at the margin, while the second
    // entry's rest gets four spaces. Comment and blank lines take no slot, hence two entries.
    EXPECT_STREQ(objective_lines[0], "Secure the airfield before the enemy armour arrives from\nthe north east.");
    EXPECT_STREQ(objective_lines[1], "Hold it.\n    Then wait.");
    EXPECT_EQ(next_mission_number, 4);
}

TEST_F(TriggerFile, AnObjectiveBlockRunsToTheEndOfTheFile) {
    // Without the end mark the block has no other end, so the WIN_TRIGGER line is stored as the
    // second objective line and adds no trigger.
    load("OBJECTIVETEXT\nOne\nWIN_TRIGGER ATTACKED 1\n");
    EXPECT_EQ(objective_line_count, 2);
    EXPECT_EQ(win_trigger_count, 0);
}

TEST_F(TriggerFile, ANewFileReplacesTheObjectiveLines) {
    load("OBJECTIVETEXT\nOne\nTwo\nOBJECTIVETEXTEND\n");
    load("OBJECTIVETEXT\nThree\nOBJECTIVETEXTEND\n");
    ASSERT_EQ(objective_line_count, 1);
    EXPECT_STREQ(objective_lines[0], "Three");
    // The second file is shorter, so the slot it does not use must go back to null rather than
    // keep pointing at "Two".
    EXPECT_EQ(objective_lines[1], nullptr);
}

// --- Phase flags --------------------------------------------------------------------------

TEST_F(TriggerFile, PhaseFlagsApplyOnceTheObjectsExist) {
    // The object table is global, so it is cleared before the rows are set and again at the end
    // for the tests that follow. The load in between must leave these objects alone.
    obj_reset_tables();
    object_count = 5;
    object_table[2].id = 500;  // a carrier with the unit of row 3 aboard
    object_table[2].passenger_count = 1;
    object_table[2].passengers[0] = 3;
    object_table[3].id = 777;
    object_table[4].id = 600;  // no passengers
    load("DOCTRINE_FLAG CHECK_CHILD\n"
         "DOCTRINE_TRIGGER DESTROYED 500 600 999 0 0 0 500 500 1\n"
         "SCORING_FLAG FORCE_ON\n"
         "SCORING_TRIGGER NOOP 500 0 0 0 0 0 0 0 5\n"
         "DOCTRINE_TRIGGER DESTROYED 500 0 0 0 0 0 0 0 1\n");
    EXPECT_EQ(trigger_flags_pending, 1);
    trig_apply_trigger_flags();
    // CHECK_CHILD swaps the id of a carrier for the id of its first passenger: 500 is row 2, its
    // passenger is row 3, and that row's id is 777. 600 has no passengers and 999 is no object, so
    // both stay. Words 1 to 7 are looked at; word 8 keeps its 500.
    const i32 expected[9] = {TRIGGER_DESTROYED, 777, 600, 999, 0, 0, 0, 777, 500};
    for (i32 k = 0; k < 9; ++k) EXPECT_EQ(phase_trigger_table[0].word[k], expected[k]) << k;
    EXPECT_EQ(phase_trigger_table[0].word[TRIGGER_WORD_SATISFIED], 0);
    // FORCE_ON marks the trigger as satisfied from the start and leaves its operands alone, so its
    // 500 is not swapped. The third trigger has no flag and is unchanged.
    EXPECT_EQ(phase_trigger_table[1].word[TRIGGER_WORD_SATISFIED], 1);
    EXPECT_EQ(phase_trigger_table[1].word[1], 500);
    EXPECT_EQ(phase_trigger_table[2].word[1], 500);
    for (i32 i = 0; i < TRIGGER_TABLE_SIZE; ++i) EXPECT_EQ(phase_trigger_flag[i], 0);
    // Applied once: the passenger's id is no carrier, so a second pass changes nothing.
    phase_trigger_flag[0] = PHASE_FLAG_CHECK_CHILD;
    trig_apply_trigger_flags();
    EXPECT_EQ(phase_trigger_table[0].word[1], 777);
    obj_reset_tables();
}

// --- PSYOPS counters ----------------------------------------------------------------------

TEST_F(TriggerFile, APsyopsTriggerMustNameOneOfTheCounters) {
    // The first operand picks the counter, from 0 to 2. Outside that range the code is set to 0,
    // which keeps the trigger from using a counter that does not exist, but the record stays in
    // the table and is still counted.
    load("DOCTRINE_TRIGGER PSYOPS 2 3 0 0 0 0 0 0 1\n"
         "DOCTRINE_TRIGGER PSYOPS 3 3 0 0 0 0 0 0 1\n"
         "WIN_TRIGGER PSYOPS_COUNT -1 3 0 0 0 0 0 0 0\n"
         "WIN_TRIGGER PSYOPS_COUNT 0 3 0 0 0 0 0 0 0\n");
    EXPECT_EQ(phase_trigger_table[0].word[TRIGGER_WORD_CODE], TRIGGER_PSYOPS);
    EXPECT_EQ(phase_trigger_table[1].word[TRIGGER_WORD_CODE], 0);
    EXPECT_EQ(win_trigger_table[0].word[TRIGGER_WORD_CODE], 0);
    EXPECT_EQ(win_trigger_table[1].word[TRIGGER_WORD_CODE], TRIGGER_PSYOPS_COUNT);
    EXPECT_EQ(win_trigger_count, 2);
}

TEST(PsyopsCounters, OnlyTheThreeExist) {
    EXPECT_EQ(trig_psyops_counter(-1), nullptr);
    EXPECT_EQ(trig_psyops_counter(3), nullptr);
    // The result must be the address of the table's own entry, so that a caller can change the
    // counter through it.
    for (i32 i = 0; i < PSYOPS_COUNTERS; ++i) EXPECT_EQ(trig_psyops_counter(i), &psyops_counter_table[i]);
}

TEST(PsyopsCounters, ACountIsDueTheFirstTimeAndEveryNthTime) {
    struct Case {
        i32 count, every, due;
    };
    // The first count is due whatever the interval, even at 0, where a remainder would divide by
    // zero. After that each multiple is due: with 3, counts 3 and 6 but not 4. Rows 4 with -2 and
    // -3 with 3 also leave remainder 0, so the interval and the count must both be checked for
    // being above 0.
    const Case cases[] = {{1, 0, 1}, {2, 0, 0}, {0, 0, 0}, {1, 3, 1}, {3, 3, 1}, {4, 3, 0},
                          {6, 3, 1}, {5, -2, 0}, {4, -2, 0}, {2, 1, 1}, {-3, 3, 0}};
    for (const Case& c : cases) EXPECT_EQ(trig_psyops_count_due(c.count, c.every), c.due) << c.count << " " << c.every;
}

TEST_F(TriggerFile, TheReaderClearsTheCountersAndTheResult) {
    psyops_counter_table[1] = 5;
    trigger_result = 2;
    trigger_won_by_group = 3;
    main_clock = 50;
    load("NEXTMISSION 1\n");
    EXPECT_EQ(psyops_counter_table[1], 0);
    EXPECT_EQ(trigger_result, 0);
    // Group 0 is a real group, so "no group" has to be -1. Clearing to 0 would read as a win by
    // the first group.
    EXPECT_EQ(trigger_won_by_group, -1);
    EXPECT_EQ(trigger_lost_by_group, -1);
    EXPECT_EQ(main_clock, 0);
}

}  // namespace

}  // namespace trigger_file_test_cpp
