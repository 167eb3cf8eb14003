/*
 * Compiles short script texts and checks the words, strings and object fields that come out.
 * Single lines are checked first, by two tables of rows, one for command words and one for IF
 * conditions. Longer texts then cover line splitting, labels, the length limit and quoted strings.
 * The later tests go through script files on disk, first compiled directly, then restored into a
 * given slot, then taken from kept forms that spare a second read. Slots, strings and object rows
 * live in global tables, so what a test leaves there can change the numbers the next compilation
 * hands out.
 */
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "host/files.h"

#include "script_fixture.h"

namespace script_compiler_test_cpp {

namespace {

using Words = std::vector<i32>;

// --- Every keyword: its line and the words it compiles to --------------------------

struct LineCase {
    // Written without its newline, which the test body adds before compiling.
    const char* line;
    // An empty list means that the line adds no word to the script.
    Words words;
};

// GoogleTest finds this by argument-dependent lookup, so a failing row is named by its script line
// and not by a dump of the struct's bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.line; }

// Joins the shared fixture with a table row as parameter, so each row runs with a SetUp and
// TearDown of its own.
class KeywordLines : public ScriptFixture, public testing::WithParamInterface<LineCase> {};

TEST_P(KeywordLines, CompileToTheirWords) {
    const LineCase& c = GetParam();
    EXPECT_EQ(compile(std::string(c.line) + "\n"), c.words);
}

// The first word of a row is the opcode and the rest are its operands, in the order the command
// stores them. That order and number can differ from the line: WAITFORTIME 10 gives 2, 10, 10 with
// its number twice, while STOP_UNIT 4 9 keeps only the 4. Names turn into numbers, as Rifle_Squad
// into 7 for SEARCHTOBUILD, but for BUILD and FINDARESOURCEID the word is the number of a stored
// string, 0 here because it is the script's first. IF takes seven words before the command it
// guards.
const LineCase keyword_cases[] = {
    {"EXIT_SCENERIO 3", {9, 3}},
    {"BEGINSTREAM", {79}},
    {"ENDSTREAM", {80}},
    {"PUSH_ID -1", {77, -1}},
    {"POP_ID 4", {78, 4}},
    {"SETPOSITION 100 200 3", {10, 100, 200, 3}},
    {"SEARCHTOBUILD -2 300 Rifle_Squad 400 500", {74, -2, 300, 7, 400, 500}},
    {"SEARCHTOBUILD -2 300 Rifle Squad 400 500", {}},  // the name is one word
    {"BUILD 100 200 -2 Tank", {46, 100, 200, -2, 0}},
    {"SETSKIRMPTR 2", {73, 2}},
    {"LOOPCOUNT 5", {76, 5}},
    {"IF VALUE THEN REPEATIFEASY 3", {12, 1, 0, 0, 0, 0, 0, 81, 3}},
    {"REPEAT 4", {58, 4}},
    {"RANDOM_SAD -2", {47, -2}},
    {"PTRLUNIT 9", {54, 9}},
    {"PRTCTUNIT 1 2", {53, 1, 2}},
    {"LOADUNIT 1 2", {69, 1, 2}},
    {"DRPUNIT 1 2", {55, 1, 2, 0}},
    {"QTSPLYUNIT 1", {57, 1}},
    {"SPLYUNIT 1 2 3", {56, 1, 2, 3}},
    {"ATKUNIT -2 -1", {50, -2, -1}},
    {"RCNUNIT -2 7", {62, -2, 7, 0}},
    {"PCKUNIT 1 2", {51, 1, 2}},
    {"SAD_UNIT 1 2 3", {45, 1, 2, 3}},
    {"MOVE_UNIT -2 100 200", {44, -2, 100, 200, 0}},
    {"MOVEDEPLOYMENT 1 2 3 4", {70, 1, 2, 3, 4}},
    {"MOVEDEPLOYSTART 1 2 3", {75, 1, 2, 3, 0}},
    {"MAKE_PATROL_PATH 2 10 20 3", {64, 2, 10, 20, 3}},
    {"ADD_UNIT_TO_PATROL -2 5 6", {65, -2}},
    {"STOP_UNIT 4 9", {43, 4}},
    {"RETURN_TO_BASE 4", {42, 4}},
    {"CLEAR_VECHICLE_MISSION 4 9", {41, 4}},
    {"SET_SUPPLY 4 100", {40, 4, 100}},
    {"ARROWMARKER 10 20", {11, 10, 20}},
    {"SELECTMARKER 10 20 Barracks", {71, 10, 20, 2}},
    {"SELECTMARKER 10 20 Nothing", {}},
    {"FINDARESOURCEID Tank 2 100 200 300 1", {48, 2, 100, 200, 300, 0, 1}},
    {"CLEARARESOURCEID 1", {49, 1}},
    {"MULTICOMMANDS 1", {52, 1}},
    {"RANDOMSEED 42", {63, 42}},
    {"CAMERAPOS 10 20", {60, 10, 20}},
    {"CLEARTARGETS 0", {59, 0}},
    {"WAITFORTIME 10", {2, 10, 10}},
    {"CLEAR_WINSET 2", {22, 2}},
    {"SET_MAIN_CLOCK 500", {26, 500}},
    {"CLEAR_LOSESET 2", {23, 2}},
    {"DISABLE_TRIGCHECK 1", {30}},
    {"ENABLE_TRIGCHECK 1", {31}},
    {"DISABLE_WINSET 3", {24, 3}},
    {"DISABLE_LOSESET 3", {25, 3}},
    {"TURN_MISSION_ON IN_AREA 5 12", {5, 0, 5, 12}},
    {"TURN_MISSION_ON ON_ATTACK 5 12", {5, 1, 5, 12}},
    {"TURN_MISSION_ON ON_DESTROY 5 12", {5, 2, 5, 12}},
    {"TURN_MISSION_ON RUN_C2 5 12", {5, 3, 5, 12}},
    {"TURN_MISSION_ON RUN_SECC2 5 12", {5, 4, 5, 12}},
    {"TURN_MISSION_ON_ONCE RUN_GENC2 5 12", {16, 5, 5, 12}},
    {"TURN_MISSION_ON SOMEWHERE 5 12", {}},
    {"RETURN", {8}},
    {"QABOX 1", {61, 1, SCRIPT_NO_STRING, SCRIPT_NO_STRING}},
    {"POPUP_TRIGGER 1 2 3 4 5", {72, 1, 2, 3, 4, 5}},
    {"NAVMAPON", {13}},
    {"NAVMAPOFF", {14}},
    {"NOOP", {15}},
    {"SHORESIDE 1", {68, 1}},
    {"PRINT_FOUND_ID 1", {21, 1}},
    {"DELETE_OBJECT 7", {20, 7}},
    {"DESELECT_UNIT 7", {32, 7}},
    {"TARGET_BOARD_OFF", {36}},
    {"TARGET_BOARD_ON", {37}},
    {"CBMS_IN_USE", {38}},
    {"CBMS_FREE", {39}},
    {"PDOCTRINE", {34}},
    {"CURRENT_COG 2", {35, 2}},
    {"PTIMER 100", {33, 100}},
    {"DESELECT_ALL 3", {28}},
    {"SET_UNITMENU 1", {29, 1}},
    {"SELECT_OBJECT 7", {27, 7}},
    // Substring and exact matches.
    {"MY_RETURN_TO_BASE_NOW 4", {42, 4}},
    {"QTSPLYUNIT 5", {57, 5}},
    {"XPUSH_ID 3", {}},
    {"BEGINSTREAMS", {}},
    {"NOSUCHWORD 3", {}},
    {"   NOOP", {15}},
};

// Turns each row into a test of its own, so one wrong opcode fails alone and the other rows still
// report.
INSTANTIATE_TEST_SUITE_P(Table, KeywordLines, testing::ValuesIn(keyword_cases));

// --- Every condition word: its code and parameters -----------------------------------

struct ConditionCase {
    const char* line;  // an IF line guarding NOOP
    // The word straight after the IF opcode.
    i32 code;
    // Needs five entries even where they are zeros, because the test copies them as they stand and
    // does not pad.
    Words params;  // P1..P5
};

void PrintTo(const ConditionCase& c, std::ostream* os) { *os << c.line; }

class ConditionLines : public ScriptFixture, public testing::WithParamInterface<ConditionCase> {};

TEST_P(ConditionLines, CompileToTheirCodeAndParameters) {
    const ConditionCase& c = GetParam();
    // Builds the eight words of a guarded NOOP: opcode, condition code, five parameters, command.
    // For IF DESTROYED 1 2 3 4 5 that is 12, 2, 1, 0, 0, 0, 0, 15.
    Words expected = {SOP_IF, c.code};
    expected.insert(expected.end(), c.params.begin(), c.params.end());
    expected.push_back(SOP_NOOP);
    EXPECT_EQ(compile(std::string(c.line) + "\n"), expected);
}

// A type word has its top bit set and does not fit a positive i32, and a braced list refuses such
// a narrowing. The bits are therefore put together unsigned and cast once. Tank with a count owner
// number of 2 gives 0x80000000 | 1 << 2 | 2, which is 0x80000006.
constexpr i32 typed(u32 bits) { return static_cast<i32>(bits); }

// Most rows offer more numbers than the condition keeps, so the zeros show which ones are ignored.
// A supply limit is stored five times as large, 7 becoming 35. A word that is not known compiles
// like VALUE, to code 1. When a type name is given, the fourth parameter packs the top bit, the
// type shifted left by two and the number from the line in the low two bits; a package also sets
// 0x8000 in its type, so Recon_Team with 2 gives 0x8002000E. UNIT_IN_AREA 2 3 100 200 50 Barracks
// moves 100 200 50 to the front.
const ConditionCase condition_cases[] = {
    {"IF VALUE 1 2 3 4 5 THEN NOOP", 1, {0, 0, 0, 0, 0}},
    {"IF NOT_PATROLREADY 1 2 3 4 5 THEN NOOP", 48, {0, 0, 0, 0, 0}},
    {"IF PATROLREADY 1 2 3 4 5 THEN NOOP", 47, {0, 0, 0, 0, 0}},
    {"IF PATHOK 1 2 3 4 5 THEN NOOP", 45, {1, 2, 3, 0, 0}},
    {"IF FORCESINAREA 1 2 3 4 5 THEN NOOP", 46, {1, 2, 3, 4, 5}},
    {"IF LOOPCOUNT_LESSEQUAL 1 2 3 4 5 THEN NOOP", 43, {1, 0, 0, 0, 0}},
    {"IF LOOPCOUNT_GREATER 1 2 3 4 5 THEN NOOP", 44, {1, 0, 0, 0, 0}},
    {"IF LOOPCOUNT_EQUAL 1 2 3 4 5 THEN NOOP", 59, {1, 0, 0, 0, 0}},
    {"IF NOT_DESTROYED 1 2 3 4 5 THEN NOOP", 51, {1, 0, 0, 0, 0}},
    {"IF NOT_ENEMYISBUILDING 1 2 3 4 5 THEN NOOP", 52, {1, 0, 0, 0, 0}},
    {"IF ENEMYISBUILDING 1 2 3 4 5 THEN NOOP", 53, {1, 0, 0, 0, 0}},
    {"IF DESTROYED 1 2 3 4 5 THEN NOOP", 2, {1, 0, 0, 0, 0}},
    {"IF SHOT_DOWN 1 2 3 4 5 THEN NOOP", 14, {1, 0, 0, 0, 0}},
    {"IF ENEMY_SUPPLIES_LESS 7 THEN NOOP", 41, {35, 0, 0, 0, 0}},
    {"IF FRIENDLY_SUPPLIES_LESS 7 THEN NOOP", 42, {35, 0, 0, 0, 0}},
    {"IF ENEMY_SUPPLY_LESS 7 THEN NOOP", 41, {35, 0, 0, 0, 0}},
    {"IF FRIENDLY_SUPPLY_LESS 7 THEN NOOP", 42, {35, 0, 0, 0, 0}},
    {"IF UNIT_NOTIN_AREA 1 2 3 4 5 THEN NOOP", 37, {1, 2, 3, 4, 5}},
    {"IF UNIT_IN_AREA 1 2 3 4 5 THEN NOOP", 36, {1, 2, 3, 4, 5}},
    {"IF NOTIN_AREA 1 2 3 4 5 THEN NOOP", 19, {1, 2, 3, 4, 5}},
    {"IF IN_AREA 1 2 3 4 5 THEN NOOP", 3, {1, 2, 3, 4, 5}},
    {"IF NOT_RESOURCE 1 2 3 4 5 THEN NOOP", 15, {0, 0, 0, 0, 0}},
    {"IF FOUND_RESOURCE 1 2 3 4 5 THEN NOOP", 54, {0, 0, 0, 0, 0}},
    {"IF NOT_SKIRMISH_DIFFICULTY 1 2 3 4 5 THEN NOOP", 58, {1, 0, 0, 0, 0}},
    {"IF SKIRMISH_DIFFICULTY 1 2 3 4 5 THEN NOOP", 57, {1, 0, 0, 0, 0}},
    {"IF NOTKILLED_RESOURCE Barracks THEN NOOP", 56, {2, 0, 0, 0, 0}},
    {"IF KILLED_RESOURCE Tank THEN NOOP", 55, {1, 0, 0, 0, 0}},
    {"IF KILLED_RESOURCE Nothing THEN NOOP", 55, {0, 0, 0, 0, 0}},
    {"IF BUILDING_NOT_OK 1 2 3 4 5 THEN NOOP", 40, {0, 0, 0, 0, 0}},
    {"IF BUILDING_OK 1 2 3 4 5 THEN NOOP", 39, {0, 0, 0, 0, 0}},
    {"IF HEADTOHEAD 1 2 3 4 5 THEN NOOP", 38, {0, 0, 0, 0, 0}},
    {"IF NOT_TARGETED 1 2 3 4 5 THEN NOOP", 31, {1, 2, 0, 0, 0}},
    {"IF NOT_TARGET 1 2 3 4 5 THEN NOOP", 16, {0, 0, 0, 0, 0}},
    {"IF NOTONPARENT 1 2 3 4 5 THEN NOOP", 21, {1, 0, 0, 0, 0}},
    {"IF INMAP 1 2 3 4 5 THEN NOOP", 20, {1, 0, 0, 0, 0}},
    {"IF NOTMFP 1 2 3 4 5 THEN NOOP", 23, {1, 0, 0, 0, 0}},
    {"IF MFP 1 2 3 4 5 THEN NOOP", 22, {1, 0, 0, 0, 0}},
    {"IF NOT_SELECTED 1 2 3 4 5 THEN NOOP", 29, {1, 2, 0, 0, 0}},
    {"IF SELECTED 1 2 3 4 5 THEN NOOP", 28, {1, 2, 0, 0, 0}},
    {"IF TARGETED 1 2 3 4 5 THEN NOOP", 30, {1, 2, 0, 0, 0}},
    {"IF NOT_FLAG_OWNER 1 2 3 4 5 THEN NOOP", 18, {1, 2, 0, 0, 0}},
    {"IF FLAG_OWNER 1 2 3 4 5 THEN NOOP", 17, {1, 2, 0, 0, 0}},
    {"IF ATTACKED 1 2 3 4 5 THEN NOOP", 5, {1, 0, 0, 0, 0}},
    {"IF JAMMED 1 2 3 4 5 THEN NOOP", 24, {1, 0, 0, 0, 0}},
    {"IF NOT_RECONNED 1 2 3 4 5 THEN NOOP", 33, {1, 0, 0, 0, 0}},
    {"IF RECONNED 1 2 3 4 5 THEN NOOP", 32, {1, 0, 0, 0, 0}},
    {"IF BUILDLAST 1 2 3 4 5 THEN NOOP", 35, {1, 0, 0, 0, 0}},
    // BUILDLAST is tried first and is part of the word; both are never true.
    {"IF NOT_BUILDLAST 1 2 3 4 5 THEN NOOP", 35, {1, 0, 0, 0, 0}},
    {"IF WON_BY 1 2 3 4 5 THEN NOOP", 10, {1, 0, 0, 0, 0}},
    {"IF KEY_PRESSED 1 2 3 4 5 THEN NOOP", 13, {1, 0, 0, 0, 0}},
    {"IF MAIN_CLOCK_AT 1 2 3 4 5 THEN NOOP", 12, {1, 0, 0, 0, 0}},
    {"IF LOSE_BY 1 2 3 4 5 THEN NOOP", 11, {1, 0, 0, 0, 0}},
    {"IF CLOCK_LESS 1 2 3 4 5 THEN NOOP", 50, {1, 0, 0, 0, 0}},
    {"IF CLOCK_GREATER 1 2 3 4 5 THEN NOOP", 49, {1, 0, 0, 0, 0}},
    {"IF COUNT_GREATER 1 2 3 4 5 THEN NOOP", 25, {1, 2, 0, 0, 0}},
    {"IF COUNT_LESS 1 2 PHASE THEN NOOP", 26, {1, 2, 1, 0, 0}},
    {"IF COUNT_EQUAL 1 2 POWER THEN NOOP", 27, {1, 2, 2, 0, 0}},
    {"IF NOSUCHWORD 1 2 3 4 5 THEN NOOP", 1, {0, 0, 0, 0, 0}},
    // Missing numbers are 0; THEN itself reads as 0.
    {"IF IN_AREA 1 2 THEN NOOP", 3, {1, 2, 0, 0, 0}},
    // A type name after the count: a definition, a package (its "_" read
    // as blanks), or one that names nothing.
    {"IF FORCESINAREA 100 200 50 2 3 Tank THEN NOOP", 46, {100, 200, 50, typed(0x80000000u | 1u << 2 | 2u), 3}},
    {"IF FORCESINAREA 100 200 50 2 3 Recon_Team THEN NOOP", 46,
     {100, 200, 50, typed(0x80000000u | (3u | 0x8000u) << 2 | 2u), 3}},
    {"IF FORCESINAREA 100 200 50 2 3 Nothing THEN NOOP", 46, {100, 200, 50, typed(0x80000002u), 3}},
    // UNIT_IN_AREA with a type counts forces with its numbers in another order.
    {"IF UNIT_IN_AREA 2 3 100 200 50 Barracks THEN NOOP", 46, {100, 200, 50, typed(0x80000000u | 2u << 2 | 2u), 3}},
    {"IF UNIT_NOTIN_AREA 2 3 100 200 50 Barracks THEN NOOP", 37, {2, 3, 100, 200, 50}},
};

// Rows whose words contain one another, such as NOTIN_AREA and IN_AREA, are separate tests, so a
// change in the order of matching shows exactly which word was taken for another.
INSTANTIATE_TEST_SUITE_P(Table, ConditionLines, testing::ValuesIn(condition_cases));

// --- Lines, conditionals and the end ------------------------------------------------------

TEST_F(ScriptFixture, IfonceAndIfDifferOnlyInTheirOpcode) {
    // Opcode 19 replaces 12 and the other seven words stay the same, so code that steps over a
    // condition can use one length for both.
    EXPECT_EQ(compile("IFONCE DESTROYED 5 THEN NOOP\n"), (Words{19, 2, 5, 0, 0, 0, 0, 15}));
    EXPECT_EQ(compile("IF DESTROYED 5 THEN NOOP\n"), (Words{12, 2, 5, 0, 0, 0, 0, 15}));
}

TEST_F(ScriptFixture, TheGuardedCommandIsNeverItselfAConditional) {
    // The IF word after THEN is only a keyword test: it matches nothing.
    EXPECT_EQ(compile("IF VALUE THEN IFONCE VALUE THEN NOOP\n"), (Words{12, 1, 0, 0, 0, 0, 0}));
    // The seven words of the outer condition remain in the script although the line is counted as
    // dropped.
    EXPECT_EQ(script_compile_dropped_lines, 1);
}

TEST_F(ScriptFixture, ANumberAfterANumberlessCommandIsDropped) {
    // The 7 neither becomes an operand nor is read as an opcode; 15 follows 30 directly.
    EXPECT_EQ(compile("DISABLE_TRIGCHECK 7\nNOOP\n"), (Words{30, 15}));
}

TEST_F(ScriptFixture, CommentsTabsAndHighBytesSkipALine) {
    // A tab or a byte above 127 in first place hides the command behind it, whereas leading blanks
    // do not, so only the indented NAVMAPON is left. The hex escape ends after C0 because N is not
    // a hex digit; a command starting with A to F would need a split literal here.
    EXPECT_EQ(compile("; note\n/ note\n  ;note\n  //note\n\tNOOP\n\xC0NOOP\n\n   \n  NAVMAPON\n"), (Words{13}));
    // Skipped lines are not counted as dropped; that count is for lines the compiler tried to use.
    EXPECT_EQ(script_compile_dropped_lines, 0);
}

TEST_F(ScriptFixture, AFirstWordWithEndEndsTheScript) {
    // WEEKEND ends the script because END is found anywhere inside the first word.
    EXPECT_EQ(compile("NOOP\nWEEKEND\nNAVMAPON\n"), (Words{15}));
    // ENDSTREAM is the exception and compiles to 80, but one more letter makes it an ordinary word
    // containing END, so the script stops there.
    EXPECT_EQ(compile("ENDSTREAM\nENDSTREAMS\nNAVMAPON\n"), (Words{80}));
    // An END behind THEN stops compilation as well. The condition's seven words are already
    // written and stay without a command after them.
    EXPECT_EQ(compile("IF VALUE THEN END\nNAVMAPON\n"), (Words{12, 1, 0, 0, 0, 0, 0}));
}

TEST_F(ScriptFixture, ThenMustStandAsAWord) {
    // THENNOOP is passed over and the search goes on to the next THEN, so NAVMAPON is the guarded
    // command.
    EXPECT_EQ(compile("IF DESTROYED 5 THENNOOP THEN NAVMAPON\n"), (Words{12, 2, 5, 0, 0, 0, 0, 13}));
}

TEST_F(ScriptFixture, LinesTheCompilerCannotUseAreDropped) {
    // Each would have left a half-built or undefined instruction; the next
    // statement takes its place.
    const char* dropped[] = {
        "POPUP 10 20 no quote here\n",
        "QAMSG1 no quote here\n",
        "IF DESTROYED 5 NOOP\n",
        "TURN_MISSION_ON SOMEWHERE 5 12\n",
        "SEARCHTOBUILD -2 300 Nothing 1 2\n",
        "SELECTMARKER 1 2 Nothing\n",
    };
    for (const char* line : dropped) {
        SCOPED_TRACE(line);
        // The box in front shows that a failing text line leaves both of its text operands at
        // SCRIPT_NO_STRING, and the NOOP behind shows that no stray word is left between the two.
        EXPECT_EQ(compile(std::string("QABOX 1\n") + line + "NOOP\n"), (Words{61, 1, SCRIPT_NO_STRING, SCRIPT_NO_STRING, 15}));
        EXPECT_EQ(script_compile_dropped_lines, 1);
        EXPECT_EQ(scr_alloc_string(), 0);  // nothing allocated for it
    }
}

TEST_F(ScriptFixture, ALongLineGoesOnAsTheNextPiece) {
    // 511 characters make one piece; what is left is read as a line of its own.
    const std::string line = "NOOP" + std::string(507, ' ') + "NAVMAPON\n";
    // The 4 letters of NOOP and 507 blanks fill the first piece exactly, so NAVMAPON begins the
    // second. With one blank fewer its N would fall into the first piece and the word would be
    // cut.
    EXPECT_EQ(compile(line), (Words{15, 13}));
}

// --- Labels ---------------------------------------------------------------------------------

TEST_F(ScriptFixture, AForwardGotoTakesTheLabelsPosition) {
    // A label line adds no word. GOTO takes words 0 and 1 and NOOP word 2, so the label stands at
    // 3, and both the jump written before it and the one after it get 3.
    EXPECT_EQ(compile("GOTO there\nNOOP\n! there\nNAVMAPON\nGOSUB there\n"), (Words{6, 3, 15, 13, 7, 3}));
}

TEST_F(ScriptFixture, ALabelDefinedTwiceTakesTheLaterPosition) {
    // The label first stands at 0 and moves to 1 after the NOOP. The GOTO itself starts at word 1,
    // so it ends up pointing at itself.
    EXPECT_EQ(compile("! again\nNOOP\n! again\nGOTO again\n"), (Words{15, 6, 1}));
}

TEST_F(ScriptFixture, ALabelNeverDefinedStaysUnknown) {
    // The jump is still written with both of its words, -1 marking the target that was not found.
    EXPECT_EQ(compile("GOTO nowhere\n"), (Words{6, -1}));
}

TEST_F(ScriptFixture, AGuardedJumpIsResolvedPastItsCondition) {
    // The condition fills words 0 to 6, GOTO word 7 and its target word 8, which puts the label at
    // 9. Filling in the target has to step over the whole condition to reach the operand.
    EXPECT_EQ(compile("IF VALUE THEN GOTO top\n! top\nRETURN\n"), (Words{12, 1, 0, 0, 0, 0, 0, 6, 9, 8}));
}

TEST_F(ScriptFixture, LabelNamesAreCutTo63Characters) {
    const std::string name63(63, 'x');
    // The two names differ only after their 63rd character, so the jump finds the label at
    // position 0.
    EXPECT_EQ(compile("! " + name63 + "first\nNOOP\nGOTO " + name63 + "second\n"), (Words{15, 6, 0}));
}

TEST_F(ScriptFixture, The97thLabelIsFatal) {
    std::string text;
    for (int k = 0; k < 96; ++k) text += "! L" + std::to_string(k) + "\nNOOP\n";
    // 96 labels fit, and defining or jumping to one of them again needs no room.
    const std::string full = text + "! L0\nGOTO L95\n";
    // compile_exit gives -1 when the compilation comes back without ending the game.
    EXPECT_EQ(compile_exit(full), -1);
    EXPECT_EQ(compile_exit(text + "! L96\n"), EXIT_CODE_FAILURE);
    EXPECT_EQ(said, "To Many Labels");
    // Clears the first message, so the next check cannot pass on the text that is still there.
    host_dialog_reset();
    // A jump to a name not seen before takes a label entry too, even though nothing defines it.
    EXPECT_EQ(compile_exit(text + "GOTO L96\n"), EXIT_CODE_FAILURE);
    EXPECT_EQ(said, "To Many Labels");
}

// --- The length limit ------------------------------------------------------------------------

TEST_F(ScriptFixture, CompilationStopsAt4064Words) {
    std::string text;
    for (int k = 0; k < SCRIPT_CODE_LIMIT; ++k) text += "NOOP\n";
    const Words words = compile(text + "NAVMAPON\nNAVMAPON\n");
    // The two NAVMAPON lines after the limit add nothing.
    EXPECT_EQ(words, Words(SCRIPT_CODE_LIMIT, SOP_NOOP));
    // The stored length counts the closing word that follows the script; compile() leaves that
    // word out of what it returns.
    EXPECT_EQ(script_slot_table[0].length, SCRIPT_CODE_LIMIT + 1);
}

TEST_F(ScriptFixture, TheLastStatementBeforeTheLimitIsCompiledWhole) {
    std::string text;
    for (int k = 0; k < SCRIPT_CODE_LIMIT - 1; ++k) text += "NOOP\n";
    const Words words = compile(text + "IF VALUE THEN FINDARESOURCEID Tank 2 1 2 3 0\nNOOP\n");
    // The limit is tested between statements and not inside one. After 4063 words the next line
    // may still start, and its 7 words of condition and 7 of command bring the script to 4077. The
    // NOOP behind it is then not compiled. A buffer for the code therefore needs room beyond
    // SCRIPT_CODE_LIMIT.
    ASSERT_EQ(words.size(), static_cast<size_t>(SCRIPT_CODE_LIMIT - 1 + 7 + 7));
    EXPECT_EQ(words[SCRIPT_CODE_LIMIT - 1], SOP_IF);
    EXPECT_EQ(words.back(), 0);  // FINDARESOURCEID's mode
}

// --- Strings ---------------------------------------------------------------------------------

TEST_F(ScriptFixture, BuildAndFindStoreTheirNamesAsStringsOfTheSlot) {
    // The second argument is the slot to compile into, and the strings must carry it as their
    // owner so that they can be freed together with the slot.
    const Words words = compile("BUILD 1 2 -2 Barracks\nFINDARESOURCEID Tank 2 1 2 3 0\n", 5);
    // BUILD holds its string number in its last word, 0, while FINDARESOURCEID holds it in the
    // word before its mode, 1.
    EXPECT_EQ(words, (Words{46, 1, 2, -2, 0, 48, 2, 1, 2, 3, 1, 0}));
    EXPECT_STREQ(scr_string(0), "Barracks");
    EXPECT_STREQ(scr_string(1), "Tank");
    EXPECT_EQ(script_string_table[0].owner, 5);
    EXPECT_EQ(script_string_table[1].owner, 5);
}

TEST_F(ScriptFixture, AQuestionBoxTakesItsTwoTexts) {
    // Four backslashes in this literal are two in the script and one in the stored text, and a
    // backslash followed by n is stored as a line break. What follows the closing quote is
    // ignored.
    const Words words = compile("QABOX 2\nQAMSG1 \"Cross the \\\\river?\"\nQAMSG2 \"Yes\\nNo\" trailing\n");
    // The string numbers 0 and 1 replace the two SCRIPT_NO_STRING operands the box was written
    // with.
    EXPECT_EQ(words, (Words{61, 2, 0, 1}));
    EXPECT_STREQ(scr_string(0), "Cross the \\river?");
    EXPECT_STREQ(scr_string(1), "Yes\nNo");
}

TEST_F(ScriptFixture, AQuestionTextFillsOnlyAQuestionBox) {
    // After another command the text is kept but changes no operand.
    EXPECT_EQ(compile("MOVE_UNIT -2 100 200\nQAMSG1 \"stray\"\n"), (Words{44, -2, 100, 200, 0}));
    // With no command before it there is no operand to fill, and the line adds no word of its own.
    EXPECT_EQ(compile("QAMSG2 \"first\"\nNOOP\n"), (Words{15}));
}

TEST_F(ScriptFixture, QuestionTextsAreCutAt254Characters) {
    // The whole line comes to 309 characters, below the 511 of one piece, so the cut seen here
    // comes from the limit on the text alone.
    const std::string text(300, 'q');
    compile("QABOX 1\nQAMSG1 \"" + text + "\"\n");
    EXPECT_EQ(std::string(scr_string(0)), std::string(254, 'q'));
    // The opening quote must come within 256 characters.
    EXPECT_EQ(compile("QABOX 1\nQAMSG1" + std::string(260, ' ') + "\"late\"\n"),
              (Words{61, 1, SCRIPT_NO_STRING, SCRIPT_NO_STRING}));
}

TEST_F(ScriptFixture, QuotedTextsKeepTheirTabsAndEndAtTheLinesEnd) {
    // A tab in first place would hide a line, but inside the quotes it belongs to the text. The
    // carriage return of a Windows line ending must not get into it.
    compile("QABOX 1\nQAMSG1 \"Cross\tthe river?\"\r\n");
    EXPECT_STREQ(scr_string(0), "Cross\tthe river?");
    compile("POPUP 1 2 \"Hold\tfast\" NOPAGE NOSOUND\r\n");
    EXPECT_STREQ(scr_string(0), "Hold\tfast");
    // Without its closing quote the text runs to the line's end, not past it.
    compile("POPUP 1 2 \"open\r\n");
    EXPECT_STREQ(scr_string(0), "open");
}

TEST_F(ScriptFixture, APopupKeepsPageAndVoiceOnlyWhenTheirFilesAreThere) {
    folder.write("data/mnc/brief.pgs", "page");
    folder.write("data/brief.wav", "voice");
    // A page of this name is put on disk so that the 0 expected for it below comes from the word
    // NOPAGE and not from a missing file.
    folder.write("data/mnc/NOPAGE.pgs", "page");
    // The second word is the text's string number as it is. Page and voice are stored as string
    // number plus one, so that 0 can mean none: strings 1 and 2 appear as 2 and 3.
    EXPECT_EQ(compile("POPUP 100 50 \"Hold \\n the bridge\" brief.pgs brief.wav\n"), (Words{4, 0, 100, 50, 2, 3}));
    EXPECT_STREQ(scr_string(0), "Hold \n the bridge");
    EXPECT_STREQ(scr_string(1), "brief.pgs");
    EXPECT_STREQ(scr_string(2), "brief.wav");
    EXPECT_EQ(compile("POPUP_ONCE 1 2 \"a\" NOPAGE.pgs missing.wav\n"), (Words{17, 0, 1, 2, 0, 0}));
    EXPECT_EQ(compile("ACTIVE_POPUP 1 2 \"a\" missing.pgs NOSOUND\n"), (Words{66, 0, 1, 2, 0, 0}));
    EXPECT_EQ(compile("INACTIVE_POPUP 1 2 \"a\"\n"), (Words{67, 0, 1, 2, 0, 0}));
    // Without a closing quote the page name is swallowed by the text, so no page is left to look
    // up.
    EXPECT_EQ(compile("POPUP 1 2 \"no closing quote brief.pgs\n"), (Words{4, 0, 1, 2, 0, 0}));
    // A name too long for a path names no file.
    EXPECT_EQ(compile("POPUP 1 2 \"a\" " + std::string(300, 'p') + " brief.wav\n"), (Words{4, 0, 1, 2, 0, 2}));
}

TEST_F(ScriptFixture, APopupTextEndsWithItsLinesFirstPiece) {
    // The command up to and including the opening quote is 11 characters; with 498 letters and the
    // closing quote the line is 510 long and fits one piece.
    compile("POPUP 1 2 \"" + std::string(498, 'p') + "\"\n");
    EXPECT_EQ(std::string(scr_string(0)).size(), 498u);
    // 511 characters make the first piece; the rest is a line of its own.
    compile("POPUP 1 2 \"" + std::string(600, 'p') + "\"\n");
    // After the 11 leading characters the first piece has room for 500 letters. The 100 left over
    // form a line that is no known command, hence the one dropped line.
    EXPECT_EQ(std::string(scr_string(0)).size(), 500u);
    EXPECT_EQ(script_compile_dropped_lines, 1);
}

struct FullTableCase {
    const char* line;
    // Popups report a full table in words of their own, so the message is kept per row.
    const char* message;
};

TEST_F(ScriptFixture, AFullStringTableIsFatalForEveryStringLine) {
    const FullTableCase cases[] = {
        {"BUILD 1 2 3 Tank\n", "Too Many Script Strings in the mission files..."},
        {"FINDARESOURCEID Tank 2 1 2 3 0\n", "Too Many Script Strings in the mission files..."},
        {"QABOX 1\nQAMSG1 \"text\"\n", "Too Many Script Strings in the mission files..."},
        {"POPUP 1 2 \"text\"\n", "Too Many Popups in the mission files..."},
    };
    for (const FullTableCase& c : cases) {
        SCOPED_TRACE(c.line);
        host_dialog_reset();
        // Owner 9 is not the slot being compiled, so freeing that slot's old strings opens no room
        // in the table.
        for (i32 k = 0; k < SCRIPT_STRINGS; ++k) scr_set_string(k, 9, "held");
        EXPECT_EQ(compile_exit(c.line), EXIT_CODE_FAILURE);
        EXPECT_EQ(said, c.message);
    }
    // With one string left a popup still gets its text.
    for (i32 k = 0; k < SCRIPT_STRINGS - 1; ++k) scr_set_string(k, 9, "held");
    // A page whose file is missing takes no string, so the single free one is enough for the text.
    EXPECT_EQ(compile_exit("POPUP 1 2 \"text\" missing.pgs\n"), -1);
    EXPECT_STREQ(scr_string(SCRIPT_STRINGS - 1), "text");
}

// --- Slots and objects -----------------------------------------------------------------------

TEST_F(ScriptFixture, CompilingFreshensTheSlotAndPointsTheObjectAtIt) {
    ScriptSlot& s = script_slot_table[3];
    // A string far from the start that belongs to slot 3, to see that freshening goes by owner and
    // not by position.
    scr_set_string(10, 3, "old");
    compile("NOOP\n", 3);
    // Fills the slot with values other than zero, so that a field the compiler forgets to clear
    // shows up below.
    s.flags = SCRIPT_SLOT_STREAM | SCRIPT_SLOT_SITE_FOUND;
    s.found_id = 5, s.second_id = 6, s.multi_order = 1;
    s.loop_count = 4, s.gosub_return = 7, s.point_x = 9, s.id_ring[3] = 11, s.id_ring_index = 4;
    s.patrol_collecting = 1, s.patrol_kind = 2, s.patrol_points[0] = 100;
    object().script_number = 12;
    script_pc_of(object()) = 9;
    compile("NAVMAPON\n", 3);
    EXPECT_EQ(s.flags, 0u);
    EXPECT_EQ(s.found_id, 0);
    EXPECT_EQ(s.second_id, 0);
    EXPECT_EQ(s.multi_order, 0);
    // Nor does the new script find what the old one counted or collected.
    EXPECT_EQ(s.loop_count, 0);
    EXPECT_EQ(s.gosub_return, 0);
    EXPECT_EQ(s.point_x, 0);
    EXPECT_EQ(s.id_ring[3], 0);
    EXPECT_EQ(s.id_ring_index, 0);
    EXPECT_EQ(s.patrol_collecting, 0);
    EXPECT_EQ(s.patrol_kind, 0);
    EXPECT_EQ(s.patrol_points[0], 0);
    // NAVMAPON and the closing word.
    EXPECT_EQ(s.length, 2);
    EXPECT_STREQ(scr_string(10), "");  // the old script's strings went with it
    EXPECT_EQ(script_slot_of(object()), 3);
    EXPECT_EQ(script_pc_of(object()), 0);
    EXPECT_EQ(object().script_number, 0);
    EXPECT_TRUE(object().script_flags & SCRIPT_FLAG_COMPILED);
}

TEST_F(ScriptFixture, ARowOutsideTheTableLeavesEveryObjectAlone) {
    const std::string text = "NOOP\n";
    // The script is still compiled and its two words, closing word included, are returned; only
    // the step that points an object at the slot is left out.
    EXPECT_EQ(scr_compile_text(0, text.data(), static_cast<i32>(text.size()), -1), 2);
    EXPECT_EQ(object().script_flags, 0);
    // A slot number just past the table compiles nothing and returns 0.
    EXPECT_EQ(scr_compile_text(SCRIPT_SLOTS, text.data(), static_cast<i32>(text.size()), kRow), 0);
}

// --- Script files ---------------------------------------------------------------------------

struct FileNameCase {
    i32 flags;
    // Counts only for skirmish side scripts; the main skirmish row carries a 3 that leaves its
    // path unchanged.
    i32 folder;
    const char* name;
};

TEST_F(ScriptFixture, TheFileNameFollowsTheScriptFlags) {
    // The side flag wins when both skirmish flags are set, and without either the mission number
    // picks the folder. Mission 7 is written with two digits and script 12 with four.
    const FileNameCase cases[] = {
        {SCRIPT_FLAG_HAS_SCRIPT, 0, "DATA\\SBMS\\LEVEL07\\CBMS0012.qws"},
        {SCRIPT_FLAG_SKIRMISH_MAIN, 3, "DATA\\SBMS\\SKIRMISH\\MAIN\\CBMS0012.qws"},
        {SCRIPT_FLAG_SKIRMISH_SIDE | SCRIPT_FLAG_SKIRMISH_MAIN, 3, "DATA\\SBMS\\SKIRMISH\\seaoffa\\CBMS0012.qws"},
        {SCRIPT_FLAG_SKIRMISH_SIDE, 5, "DATA\\SBMS\\SKIRMISH\\BigBoys\\CBMS0012.qws"},
        // An index outside the eight folders reads none of them.
        {SCRIPT_FLAG_SKIRMISH_SIDE, 8, "DATA\\SBMS\\SKIRMISH\\Standard\\CBMS0012.qws"},
        {SCRIPT_FLAG_SKIRMISH_SIDE, -1, "DATA\\SBMS\\SKIRMISH\\Standard\\CBMS0012.qws"},
    };
    current_mission_number = 7;
    for (const FileNameCase& c : cases) {
        ObjectRecord o{};
        o.script_flags = c.flags;
        o.script_number = 12;
        skirmish_folder_index = c.folder;
        char name[SCRIPT_PATH_SIZE];
        scr_script_file_name(o, name, sizeof name);
        EXPECT_STREQ(name, c.name);
    }
}

// Leaves the object waiting for script 7 of mission 1. Each test then decides whether that file is
// there.
class ScriptFiles : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        current_mission_number = 1;
        object().script_flags = SCRIPT_FLAG_HAS_SCRIPT;
        object().script_number = 7;
        object().script_mode = SCRIPT_MODE_RUN_C2;
    }
    // The path as the slot stores it. The tests write the file in lower case with forward slashes,
    // so finding it depends on a lookup that accepts both forms.
    static constexpr const char* kPath = "DATA\\SBMS\\LEVEL01\\CBMS0007.qws";
};

TEST_F(ScriptFiles, AScriptFileCompilesIntoTheFirstFreeSlot) {
    folder.write("data/sbms/level01/cbms0007.qws", "! top\r\nMOVE_UNIT -2 100 200\r\nGOTO top\r\n");
    // A slot counts as taken once its code pointer is set, so the script has to go into slot 1.
    script_slot_table[0].code = static_cast<i32*>(plat_alloc(16));
    scr_compile_object_script(kRow);
    const ScriptSlot& s = script_slot_table[1];
    ASSERT_NE(s.code, nullptr);
    // The last 1 is the closing word, which is part of the slot's length.
    EXPECT_EQ(Words(s.code, s.code + s.length), (Words{44, -2, 100, 200, 0, 6, 0, 1}));
    EXPECT_STREQ(s.path, kPath);
    EXPECT_EQ(script_slot_of(object()), 1);
    EXPECT_EQ(object().script_number, 0);
    EXPECT_EQ(object().script_flags, SCRIPT_FLAG_HAS_SCRIPT | SCRIPT_FLAG_COMPILED);
}

TEST_F(ScriptFiles, NoFileOrNoFreeSlotLeavesTheObjectWithoutAScript) {
    scr_compile_object_script(kRow);
    EXPECT_EQ(script_slot_table[0].code, nullptr);
    // The number has to stay, since it is what names the file; a successful compilation sets it to
    // 0.
    EXPECT_EQ(object().script_number, 7);
    EXPECT_EQ(object().script_flags, SCRIPT_FLAG_HAS_SCRIPT);

    folder.write("data/sbms/level01/cbms0007.qws", "NOOP\n");
    for (ScriptSlot& s : script_slot_table) s.code = static_cast<i32*>(plat_alloc(4));
    scr_compile_object_script(kRow);
    EXPECT_EQ(object().script_number, 7);
    EXPECT_EQ(object().script_flags, SCRIPT_FLAG_HAS_SCRIPT);
}

TEST_F(ScriptFiles, AScriptOfUnmarkedCommandsIsCompiledOnce) {
    // Only streams and jumps: the handler must not compile it again into a
    // new slot on every step.
    folder.write("data/sbms/level01/cbms0007.qws", "! top\nBEGINSTREAM\nENDSTREAM\nGOTO top\n");
    // Had a later step compiled the file again, the result would have gone into slot 1, the next
    // free one.
    for (int step = 0; step < 3; ++step) ai_state_run_command_script(kRow);
    EXPECT_NE(script_slot_table[0].code, nullptr);
    EXPECT_EQ(script_slot_table[1].code, nullptr);
}

TEST_F(ScriptFiles, RestoreModeRecompilesFromTheStoredPathIntoTheSameSlot) {
    // NOOP is word 0, BUILD words 1 to 5 with its string number at 5, and GOTO words 6 and 7. The
    // label stands at 8, on the closing word, which makes the length 9.
    folder.write("data/sbms/level01/cbms0007.qws", "NOOP\nBUILD 1 2 -2 Barracks\nGOTO end_here\n! end_here\n");
    scr_compile_object_script(kRow);
    const Words first(script_slot_table[0].code, script_slot_table[0].code + script_slot_table[0].length);

    // What a saved game gives back: the object's own slot and position.
    std::snprintf(script_slot_table[4].path, SCRIPT_PATH_SIZE, "%s", kPath);
    // Word 6 is the start of the GOTO, a position in mid-script that a normal compilation would
    // set back to 0.
    script_pc_of(object()) = 6;
    object().script_number = 3;
    const ObjectRecord before = object();
    // The registers a saved game brings back stay; the reader puts back the
    // flags and ids itself.
    script_slot_table[4].loop_count = 5;
    script_slot_table[4].patrol_kind = 3;
    script_slot_table[4].id_ring[0] = 77;
    // Restore mode holds the slot number plus one, so that 0 can mean ordinary compiling. It holds
    // for one call, which sets it back to 0.
    script_restore_slot = 4 + 1;
    scr_compile_object_script(kRow);
    EXPECT_EQ(script_restore_slot, 0);
    const ScriptSlot& s = script_slot_table[4];
    ASSERT_NE(s.code, nullptr);
    ASSERT_EQ(s.length, 9);
    EXPECT_EQ(script_string_table[s.code[5]].owner, 4);  // the name is a string of its own
    EXPECT_STREQ(scr_string(s.code[5]), "Barracks");
    Words again(s.code, s.code + s.length);
    // Slot 0 still owns its copy of the name, so the restored script got another string number.
    // That one word is evened out before the rest is compared.
    again[5] = first[5];
    EXPECT_EQ(again, first);
    // The object keeps what its saved game gave it.
    EXPECT_EQ(script_slot_of(object()), before.script_state[SCRIPT_STATE_SLOT]);
    EXPECT_EQ(script_pc_of(object()), 6);
    EXPECT_EQ(object().script_number, 3);
    EXPECT_EQ(object().script_flags, before.script_flags);
    EXPECT_EQ(s.loop_count, 5);
    EXPECT_EQ(s.patrol_kind, 3);
    EXPECT_EQ(s.id_ring[0], 77);

    // Compiling the slot again lets go of the strings it had.
    const i32 strings_before = scr_alloc_string();
    script_restore_slot = 4 + 1;
    scr_compile_object_script(kRow);
    // If the old name were not freed first, the new one would take this number and the next free
    // one would differ.
    EXPECT_EQ(scr_alloc_string(), strings_before);
}

TEST_F(ScriptFiles, RestoreModeWithAMissingFileOrBadSlotCompilesNothing) {
    script_restore_slot = 4 + 1;  // the slot has no stored path
    scr_compile_object_script(kRow);
    EXPECT_EQ(script_slot_table[4].code, nullptr);
    // Failure clears restore mode as well; left set, it would turn the next ordinary compilation
    // into a restore.
    EXPECT_EQ(script_restore_slot, 0);
    script_restore_slot = SCRIPT_SLOTS + 7;
    scr_compile_object_script(kRow);
    EXPECT_EQ(script_restore_slot, 0);
    EXPECT_EQ(object().script_flags, SCRIPT_FLAG_HAS_SCRIPT);
}

// --- Kept scripts ------------------------------------------------------------------------------

// What a compilation leaves: the slot's words, the strings it owns by number,
// the object's script fields and the count of dropped lines.
struct Compiled {
    Words code;
    // Kept with their numbers, because the code refers to strings by number and equal texts alone
    // would not prove equal scripts.
    std::vector<std::pair<i32, std::string>> strings;
    i32 slot, pc, number, flags, dropped;
    // The defaulted comparison takes in every member, so a field added later is compared without
    // further work, though PrintTo has to be extended by hand.
    bool operator==(const Compiled&) const = default;
};

void PrintTo(const Compiled& c, std::ostream* os) {
    *os << "words";
    for (i32 w : c.code) *os << ' ' << w;
    *os << " | strings";
    for (const auto& [index, text] : c.strings) *os << ' ' << index << ":\"" << text << '"';
    *os << " | slot " << c.slot << " pc " << c.pc << " number " << c.number << " flags " << c.flags << " dropped "
        << c.dropped;
}

class KeptScripts : public ScriptFiles {
protected:
    static constexpr const char* kFile = "data/sbms/level01/cbms0007.qws";

    void SetUp() override {
        ScriptFiles::SetUp();
        folder.write("data/mnc/brief.pgs", "page");
        folder.write("data/brief.wav", "voice");
    }
    // The row after the object's and the row count are changed by the mission test, so both are
    // put back before the base class cleans up.
    void TearDown() override {
        object_count = saved_count_;
        object_table[kRow + 1] = ObjectRecord{};
        ScriptFiles::TearDown();
    }

    // Strings 0 and 2 belong to another slot, so a script's own strings are
    // not simply numbered from 0.
    static void hold_some_strings() {
        scr_set_string(0, 9, "held");
        scr_set_string(2, 9, "held");
    }
    // The position starts at 5 so that a path which forgets to reset it gives a different result
    // from compiling the text.
    void ready_object() {
        object().script_flags = SCRIPT_FLAG_HAS_SCRIPT;
        object().script_number = 7;
        script_slot_of(object()) = 0;
        script_pc_of(object()) = 5;
    }
    // Takes a snapshot by value, since the slot and its strings are freed before the next one is
    // compared with it.
    Compiled compiled(i32 slot) {
        Compiled c{};
        const ScriptSlot& s = script_slot_table[slot];
        if (s.code) c.code.assign(s.code, s.code + s.length);
        // Walks the numbers upwards, so equal sets of strings give equal lists.
        for (i32 k = 0; k < SCRIPT_STRINGS; ++k)
            if (script_string_table[k].text && script_string_table[k].owner == slot)
                c.strings.emplace_back(k, script_string_table[k].text);
        c.slot = script_slot_of(object());
        c.pc = script_pc_of(object());
        c.number = object().script_number;
        c.flags = object().script_flags;
        c.dropped = script_compile_dropped_lines;
        return c;
    }
    // Slot 0 and its strings given back, the object waiting for its script.
    void free_slot_zero() {
        scr_free_script_slot(0);
        ready_object();
    }
    // Read when the fixture is constructed, before SetUp or a test body can change the count.
    i32 saved_count_ = object_count;
};

TEST_F(KeptScripts, EveryObjectGetsWhatCompilingTheFileGivesWithoutReadingItAgain) {
    // Between them the scripts have jumps in both directions, strings in plain and guarded
    // commands, a box given its first text twice, popups with found and missing files, dropped
    // lines and an END before the last line. Some operands are -1, the same value as the target of
    // an unknown label, and must come through unchanged.
    const char* const scripts[] = {
        "! top\nMOVE_UNIT -2 100 200\nGOTO later\nGOSUB top\n! later\nRETURN\nGOTO top\n",
        "BUILD 1 2 -2 Barracks\nFINDARESOURCEID Tank 2 1 2 3 0\nIF DESTROYED -1 THEN BUILD -1 0 -1 Tank\n",
        "QABOX 2\nQAMSG1 \"Cross?\"\nQAMSG2 \"Yes\"\nQAMSG1 \"Again?\"\nNOOP\nQAMSG2 \"stray\"\nQAMSG \"none\"\n",
        "POPUP 100 50 \"Hold\" brief.pgs brief.wav\nPOPUP_ONCE 1 2 \"a\" missing.pgs brief.wav\n"
        "ACTIVE_POPUP 1 2 \"b\" brief.pgs NOSOUND\nPOPUP 1 2 no quote\nINACTIVE_POPUP 3 4 \"c\"\n",
        "IFONCE FORCESINAREA 1 2 3 4 5 Recon_Team THEN SEARCHTOBUILD 1 2 Rifle_Squad 3 4\nSELECTMARKER 1 2 Tank\n"
        "SELECTMARKER 1 2 Nothing\nTURN_MISSION_ON RUN_GENC2 -1 1\nUNKNOWN 3\nIF VALUE\nEND\nNOOP\n",
        "NOOP\n",
    };
    for (const char* text : scripts) {
        SCOPED_TRACE(text);
        // As compiling the text gives it.
        scr_free_all_scripts();
        hold_some_strings();
        ready_object();
        // The reference result comes straight from the text, without a file or a kept form.
        scr_compile_text(0, text, static_cast<i32>(std::strlen(text)), kRow);
        const Compiled expected = compiled(0);

        // The first object to run the file: the file is compiled and kept.
        scr_free_all_scripts();
        hold_some_strings();
        ready_object();
        folder.write(kFile, text);
        scr_compile_object_script(kRow);
        EXPECT_EQ(compiled(0), expected);
        EXPECT_EQ(scr_kept_script_count(), 1);

        // A later one gets the kept form: the file is not read again.
        folder.write(kFile, "NAVMAPON\n");
        // The strings of owner 9 stay in place, so the script finds the same free numbers as
        // before and the comparison can be exact.
        free_slot_zero();
        scr_compile_object_script(kRow);
        EXPECT_EQ(compiled(0), expected);

        // Freeing the mission's scripts lets go of it.
        scr_free_all_scripts();
        EXPECT_EQ(scr_kept_script_count(), 0);
    }
}

TEST_F(KeptScripts, AKeptScriptWithoutRoomForItsStringsEndsTheGameAsCompilingDoes) {
    folder.write(kFile, "BUILD 1 2 3 Tank\nBUILD 1 2 3 Barracks\n");
    scr_compile_object_script(kRow);
    ASSERT_EQ(scr_kept_script_count(), 1);
    // One string left where the script needs two: the second is fatal.
    free_slot_zero();
    // Only string 0 is left free; the first BUILD takes it and the second finds none.
    for (i32 k = 1; k < SCRIPT_STRINGS; ++k) scr_set_string(k, 9, "held");
    EXPECT_EQ(exit_code_of([&] { scr_compile_object_script(kRow); }), EXIT_CODE_FAILURE);
    EXPECT_EQ(std::string(host_dialog_count() > 0 ? host_dialog_last_text() : ""), "Too Many Script Strings in the mission files...");
    // The fatal path freed every tracked block.
    std::memset(script_slot_table, 0, sizeof script_slot_table);
    // The tables still point at the freed blocks, so they are zeroed before the clean-up could
    // free those a second time.
    std::memset(script_string_table, 0, sizeof script_string_table);
}

TEST_F(KeptScripts, AFileWithTooManyLabelsIsNotKeptAndStaysFatal) {
    std::string text;
    for (int k = 0; k < 97; ++k) text += "! L" + std::to_string(k) + "\nNOOP\n";
    folder.write(kFile, text);
    // The row count has to take in the object's row for the mission pass to reach it.
    object_count = kRow + 1;
    scr_keep_mission_scripts();
    EXPECT_EQ(scr_kept_script_count(), 0);
    // Keeping scripts ahead of time must stay silent on a faulty file; the game ends only when an
    // object really runs it, as checked next.
    EXPECT_EQ(host_dialog_count(), 0);
    EXPECT_EQ(exit_code_of([&] { scr_compile_object_script(kRow); }), EXIT_CODE_FAILURE);
    EXPECT_EQ(std::string(host_dialog_count() > 0 ? host_dialog_last_text() : ""), "To Many Labels");
    std::memset(script_slot_table, 0, sizeof script_slot_table);
    std::memset(script_string_table, 0, sizeof script_string_table);
}

TEST_F(KeptScripts, TheMissionKeepsItsObjectsScriptsAndThoseTheyHandOn) {
    const std::string own =
        "TURN_MISSION_ON RUN_GENC2 -2 3\nTURN_MISSION_ON_ONCE RUN_SECC2 -2 4\nTURN_MISSION_ON ON_ATTACK -2 5\n";
    folder.write(kFile, own);
    folder.write("data/sbms/skirmish/seaoffa/cbms0003.qws", "BUILD 1 2 3 Tank\n");
    folder.write("data/sbms/level01/cbms0004.qws", "TURN_MISSION_ON RUN_C2 -2 7\n");
    folder.write("data/sbms/level01/cbms0005.qws", "NOOP\n");  // a mode that runs no script
    skirmish_folder_index = SKIRMISH_FOLDER_SEA;
    object_count = kRow + 2;
    ObjectRecord& other = object_table[kRow + 1];
    other.script_flags = SCRIPT_FLAG_HAS_SCRIPT | SCRIPT_FLAG_SKIRMISH_SIDE;
    other.script_number = 3;

    scr_keep_mission_scripts();
    // The three are script 7, the other object's script 3 and script 4, which script 7 hands on.
    // Script 4 names 7 again, which must be neither kept twice nor followed in a circle. Script 5
    // is named with ON_ATTACK and is left out, and LEVEL01 has no file for script 3.
    EXPECT_EQ(scr_kept_script_count(), 3);

    // The steps read no file: with the files gone the objects still compile.
    std::filesystem::remove_all(folder.root() + "/data/sbms");
    // Listings remembered from before the removal could still show the files as present.
    host_files_forget_listings();
    scr_compile_object_script(kRow);
    scr_compile_object_script(kRow + 1);
    ASSERT_NE(script_slot_table[0].code, nullptr);
    ASSERT_NE(script_slot_table[1].code, nullptr);
    EXPECT_EQ(script_slot_of(other), 1);
    EXPECT_EQ(other.script_flags & SCRIPT_FLAG_COMPILED, SCRIPT_FLAG_COMPILED);
    // The 0 is the string number of Tank, the first string stored since the other script has none,
    // and the final 1 is the closing word.
    EXPECT_EQ(Words(script_slot_table[1].code, script_slot_table[1].code + script_slot_table[1].length),
              (Words{46, 1, 2, 3, 0, 1}));
    // One word less than the stored length, because compile() returns its words without the
    // closing one.
    const Words kept(script_slot_table[0].code, script_slot_table[0].code + script_slot_table[0].length - 1);
    // Compiled into slot 2, as slots 0 and 1 hold the scripts under test.
    EXPECT_EQ(kept, compile(own, 2));
}

}  // namespace

}  // namespace script_compiler_test_cpp
