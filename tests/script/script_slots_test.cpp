/*
 * Checks the table of opcode sizes, the taking and freeing of script code slots and string
 * entries, and the skirmish folder names. The slot and string tests work on the global
 * script_slot_table and script_string_table, and expect both to be empty when they start. Code
 * slots and strings are each handed out lowest free entry first, while script_restore_slot
 * overrides the search once. A string entry records the slot that owns it, and freeing a slot
 * finds its strings by that owner.
 */
#include <utility>

#include "platform/memory.h"
#include "script_fixture.h"

namespace script_slots_test_cpp {

namespace {

// --- Word counts -----------------------------------------------------------------------

TEST(ScriptOpcodeWords, MatchTheInstructionLayouts) {
    // (opcode, words) in opcode order; the label pass walks the code by these.
    const std::pair<i32, i32> counts[] = {
        {1, 1},  {2, 3},  {4, 6},  {5, 4},  {6, 2},  {7, 2},  {8, 1},  {9, 2},  {10, 4}, {11, 3}, {12, 7},
        {13, 1}, {14, 1}, {15, 1}, {16, 4}, {17, 6}, {19, 7}, {20, 2}, {21, 2}, {22, 2}, {23, 2}, {24, 2},
        {25, 2}, {26, 2}, {27, 2}, {28, 1}, {29, 2}, {30, 1}, {31, 1}, {32, 2}, {33, 2}, {34, 1}, {35, 2},
        {36, 1}, {37, 1}, {38, 1}, {39, 1}, {40, 3}, {41, 2}, {42, 2}, {43, 2}, {44, 5}, {45, 4}, {46, 5},
        {47, 2}, {48, 7}, {49, 2}, {50, 3}, {51, 3}, {52, 2}, {53, 3}, {54, 2}, {55, 4}, {56, 4}, {57, 2},
        {58, 2}, {59, 2}, {60, 3}, {61, 4}, {62, 4}, {63, 2}, {64, 5}, {65, 2}, {66, 6}, {67, 6}, {68, 2},
        {69, 3}, {70, 5}, {71, 4}, {72, 6}, {73, 2}, {74, 6}, {75, 5}, {76, 2}, {77, 2}, {78, 2}, {79, 1},
        {80, 1}, {81, 2},
    };
    for (const auto& [op, words] : counts) EXPECT_EQ(scr_opcode_words(op), words) << "opcode " << op;
    // The waiting form of WAITFORTIME keeps its size; nothing else has one.
    EXPECT_EQ(scr_opcode_words(SOP_WAITING), 3);
    // 18 is the one gap within 1..81. A size of 0 means no such instruction, so a walk that
    // advances by this size has to stop on it.
    for (i32 op : {0, 18, 82, -1, 1000}) EXPECT_EQ(scr_opcode_words(op), 0) << "opcode " << op;
}

// --- Allocators ------------------------------------------------------------------------

class ScriptSlots : public ScriptFixture {};

TEST_F(ScriptSlots, CodeSlotsAreTakenFirstFreeFirst) {
    // Asking does not claim the slot. It counts as taken only once its code pointer is set, as the
    // next line does by hand.
    EXPECT_EQ(scr_alloc_code_slot(), 0);
    script_slot_table[0].code = static_cast<i32*>(plat_alloc(4));
    script_slot_table[2].code = static_cast<i32*>(plat_alloc(4));
    EXPECT_EQ(scr_alloc_code_slot(), 1);
    for (ScriptSlot& s : script_slot_table)
        if (!s.code) s.code = static_cast<i32*>(plat_alloc(4));
    EXPECT_EQ(scr_alloc_code_slot(), SCRIPT_NO_SLOT);
}

TEST_F(ScriptSlots, RestoreModeGivesItsSlotOnce) {
    script_slot_table[7].code = static_cast<i32*>(plat_alloc(4));
    // The slot is stored plus one, so that 0 can mean no restore: 8 here stands for slot 7.
    script_restore_slot = 7 + 1;
    EXPECT_EQ(scr_alloc_code_slot(), 7);  // in use or not, it is the slot being restored
    EXPECT_EQ(script_restore_slot, 0);
    EXPECT_EQ(scr_alloc_code_slot(), 0);
    // This names slot SCRIPT_SLOTS, one past the last. It is refused, and the request is still
    // used up.
    script_restore_slot = SCRIPT_SLOTS + 1;
    EXPECT_EQ(scr_alloc_code_slot(), SCRIPT_NO_SLOT);
    EXPECT_EQ(script_restore_slot, 0);
}

TEST_F(ScriptSlots, StringsAreTakenFirstFreeFirstAndCopied) {
    EXPECT_EQ(scr_alloc_string(), 0);
    // An array rather than a literal, so that changing it afterwards proves the table keeps its
    // own copy.
    char text[] = "Barracks";
    scr_set_string(0, 3, text);
    text[0] = 'X';
    EXPECT_STREQ(scr_string(0), "Barracks");
    EXPECT_EQ(script_string_table[0].owner, 3);
    EXPECT_EQ(scr_alloc_string(), 1);
    scr_set_string(0, 4, "Tank");  // a new text for a taken entry replaces it
    EXPECT_STREQ(scr_string(0), "Tank");
    EXPECT_EQ(script_string_table[0].owner, 4);
    for (i32 k = 1; k < SCRIPT_STRINGS; ++k) scr_set_string(k, 4, "x");
    EXPECT_EQ(scr_alloc_string(), SCRIPT_NO_STRING);
    // Out of range: nothing to read and nothing written.
    scr_set_string(SCRIPT_NO_STRING, 4, "x");
    scr_set_string(-1, 4, "x");
    EXPECT_STREQ(scr_string(SCRIPT_NO_STRING), "");
    EXPECT_STREQ(scr_string(-1), "");
}

TEST_F(ScriptSlots, FreeingASlotTakesOnlyItsOwnStrings) {
    compile("BUILD 1 2 3 Tank\n", 1);
    // Equal texts are not shared: slot 1 holds entry 0, and slot 2 gets entry 1 for Barracks and
    // entry 2 for its own Tank.
    compile("BUILD 1 2 3 Barracks\nFINDARESOURCEID Tank 2 0 0 0 0\n", 2);
    // An entry away from the compiled ones, to show that freeing goes by owner over the table.
    scr_set_string(10, 1, "mine");
    scr_free_script_slot(1);
    EXPECT_EQ(script_slot_table[1].code, nullptr);
    EXPECT_NE(script_slot_table[2].code, nullptr);
    EXPECT_STREQ(scr_string(0), "");
    EXPECT_STREQ(scr_string(10), "");
    EXPECT_STREQ(scr_string(1), "Barracks");
    EXPECT_STREQ(scr_string(2), "Tank");
    EXPECT_EQ(scr_alloc_code_slot(), 0);
    scr_free_script_slot(1);  // a free slot, and slots out of range, are left alone
    scr_free_script_slot(-1);
    scr_free_script_slot(SCRIPT_SLOTS);
    EXPECT_STREQ(scr_string(1), "Barracks");
}

TEST_F(ScriptSlots, FreeingEverythingEndsRestoreMode) {
    compile("BUILD 1 2 3 Tank\n", 9);
    // If this were left standing, the next allocation would give slot 2 whether free or not.
    script_restore_slot = 3;
    scr_free_all_scripts();
    EXPECT_EQ(script_slot_table[9].code, nullptr);
    EXPECT_EQ(scr_alloc_string(), 0);
    EXPECT_EQ(script_restore_slot, 0);
}

TEST(SkirmishFolders, HoldTheEightFolderNames) {
    const char* const names[SKIRMISH_FOLDERS] = {"Standard", "BigBoys", "Standard", "seaoffa",
                                                 "Standard", "BigBoys", "Standard", "seaoffa"};
    for (i32 k = 0; k < SKIRMISH_FOLDERS; ++k) EXPECT_STREQ(skirmish_folder_table[k], names[k]);
}

}  // namespace

}  // namespace script_slots_test_cpp
