// Running compiled command scripts: one command a tick, waits, streams,
// conditions in front of a command, the remembered ids, the id ring, jumps,
// and scripts that would run away or run off their code.
#include <gtest/gtest.h>

#include <vector>

#include "host/dialog.h"
#include "script/script_conditions.h"
#include "sim/random.h"
#include "script_world.h"

namespace command_script_test_cpp {

namespace {

using Interpreter = ScriptWorld;

// The wait takes three words and rewrites itself while it runs, so a script can pass through it
// again only if the interpreter puts the written words back when the wait gives way.
TEST_F(Interpreter, WaitForTimeWaitsItsStepsEachTimeItIsReached) {
    load({SOP_WAITFORTIME, 10, 10, SOP_LOOPCOUNT, 1, SOP_GOTO, 0, SOP_END});
    // Step 1 starts the wait; the step count reaches the wake-up step at 11,
    // when the wait gives way, and the next command runs on step 12.
    step(11);
    EXPECT_EQ(slot().loop_count, 0);
    EXPECT_EQ(pc(), 3);
    step();
    EXPECT_EQ(slot().loop_count, 1);
    // The instruction is back as written, so the second pass waits as long.
    EXPECT_EQ(slot().code[0], SOP_WAITFORTIME);
    EXPECT_EQ(slot().code[1], 10);
    step();  // GOTO
    // GOTO ran on step 13, so the second wait starts on step 14 and gives way on step 24: eleven
    // ticks, like the first pass.
    step(11);
    EXPECT_EQ(slot().loop_count, 1);
    step();
    EXPECT_EQ(slot().loop_count, 2);
}

TEST_F(Interpreter, WaitingHoldsItsWakeUpStepInTheInstruction) {
    mission_step_count = 40;
    load({SOP_WAITFORTIME, 10, 10, SOP_END});
    step();
    EXPECT_EQ(slot().code[0], SOP_WAITING);
    // The step count is already 41 when the script runs, so the wake-up step is 41 + 10 = 51. It
    // overwrites the first operand.
    EXPECT_EQ(slot().code[1], 51);
    // The second operand still holds the length as written, the one copy left in the instruction
    // once the first is overwritten.
    EXPECT_EQ(slot().code[2], 10);
    EXPECT_EQ(pc(), 0);
}

TEST_F(Interpreter, AnEndlessWaitIsHeldAtTheLastStepRatherThanTurningOver) {
    mission_step_count = 40;
    load({SOP_WAITFORTIME, 0x7FFFFFFF, 0x7FFFFFFF, SOP_LOOPCOUNT, 1, SOP_END});
    step(5);
    // 41 + 0x7FFFFFFF does not fit in an i32. A sum that wrapped would be negative, a step long
    // past, and the wait would end at once instead of never.
    EXPECT_EQ(slot().code[1], 0x7FFFFFFF);
    EXPECT_EQ(pc(), 0);
    EXPECT_EQ(slot().loop_count, 0);
}

TEST_F(Interpreter, OutsideAStreamOneCommandRunsEachTick) {
    load({SOP_LOOPCOUNT, 1, SOP_LOOPCOUNT, 1, SOP_LOOPCOUNT, 1, SOP_END});
    for (i32 k = 1; k <= 3; ++k) {
        step();
        EXPECT_EQ(slot().loop_count, k);
    }
    EXPECT_TRUE(running());
    // The three commands used up three ticks, and END needs a fourth of its own before the script
    // counts as over.
    step();
    EXPECT_FALSE(running());
    EXPECT_EQ(object_table[self].script_flags, 0);
}

TEST_F(Interpreter, AStreamRunsItsCommandsInOneTick) {
    load({SOP_BEGINSTREAM, SOP_LOOPCOUNT, 1, SOP_LOOPCOUNT, 1, SOP_LOOPCOUNT, 1, SOP_ENDSTREAM, SOP_LOOPCOUNT, 10,
          SOP_END});
    step();
    EXPECT_EQ(slot().loop_count, 3);
    // BEGINSTREAM is word 0, the three LOOPCOUNTs fill words 1 to 6 and ENDSTREAM is word 7.
    // ENDSTREAM also closes the tick, so the LOOPCOUNT 10 at word 8 is left for the next one.
    EXPECT_EQ(pc(), 8);
    EXPECT_EQ(slot().flags & SCRIPT_SLOT_STREAM, 0u);
    step();
    EXPECT_EQ(slot().loop_count, 13);
}

TEST_F(Interpreter, AWaitInsideAStreamEndsTheStreamForTheTick) {
    load({SOP_BEGINSTREAM, SOP_LOOPCOUNT, 1, SOP_WAITFORTIME, 2, 2, SOP_LOOPCOUNT, 1, SOP_LOOPCOUNT, 1, SOP_ENDSTREAM,
          SOP_END});
    step();
    EXPECT_EQ(slot().loop_count, 1);
    // The wait starts on step 1 with wake-up step 1 + 2 = 3, and starting it is enough to clear
    // the stream flag.
    EXPECT_EQ(slot().flags & SCRIPT_SLOT_STREAM, 0u);
    step(2);  // waits on step 2, gives way on step 3
    EXPECT_EQ(slot().loop_count, 1);
    // The stream is broken: what follows runs one command a tick.
    step();
    EXPECT_EQ(slot().loop_count, 2);
    step();
    EXPECT_EQ(slot().loop_count, 3);
}

TEST_F(Interpreter, AJumpEndsAStream) {
    // A jump operand is a word index: 6 is the second LOOPCOUNT, just past the NOOP at word 5. Had
    // the stream survived the jump, the first tick would already count 2.
    load({SOP_BEGINSTREAM, SOP_LOOPCOUNT, 1, SOP_GOTO, 6, SOP_NOOP, SOP_LOOPCOUNT, 1, SOP_END});
    step();
    EXPECT_EQ(slot().loop_count, 1);
    EXPECT_EQ(pc(), 6);
    step();
    EXPECT_EQ(slot().loop_count, 2);
}

TEST_F(Interpreter, ARestingCommandEndsAStreamAndStays) {
    load({SOP_BEGINSTREAM, SOP_LOOPCOUNT, 1, SOP_CBMS_IN_USE, SOP_END});
    step(3);
    EXPECT_EQ(slot().loop_count, 1);
    // The resting command at word 3 keeps the pc on itself, so the later ticks come back to it and
    // not to the LOOPCOUNT before it.
    EXPECT_EQ(pc(), 3);
    EXPECT_TRUE(running());
}

TEST_F(Interpreter, ARunawayStreamEndsItsTickAndGoesOnNextTick) {
    // GOSUB keeps the stream open, so this loop never rests on its own.
    load({SOP_BEGINSTREAM, SOP_LOOPCOUNT, 1, SOP_GOSUB, 1, SOP_END});
    // BEGINSTREAM spends one command of the budget and the other SCRIPT_TICK_LIMIT - 1 alternate,
    // LOOPCOUNT first, so an odd remainder holds one more LOOPCOUNT than GOSUB. With a limit of
    // 10, nine are left and (10 - 1 + 1) / 2 = 5 of them count.
    step();
    // BEGINSTREAM, then LOOPCOUNT and GOSUB in turn up to the tick's budget.
    EXPECT_EQ(slot().loop_count, (SCRIPT_TICK_LIMIT - 1 + 1) / 2);
    EXPECT_TRUE(running());
    const i32 after_one = slot().loop_count;
    // Two single commands contain exactly one LOOPCOUNT whichever of the pair the budget stopped
    // before, so the next check holds for an odd limit too.
    step(2);  // a new tick opens no stream: GOSUB, then one LOOPCOUNT
    EXPECT_EQ(slot().loop_count, after_one + 1);
}

TEST_F(Interpreter, IfGuardsTheCommandBehindItOnEveryPass) {
    side_supply_table[0] = 500;
    load({SOP_IF, SCOND_FRIENDLY_SUPPLY_LESS, 100, 0, 0, 0, 0, SOP_LOOPCOUNT, 1, SOP_GOTO, 0, SOP_END});
    // A false guard takes one tick and the GOTO another, so twenty ticks make ten full passes and
    // leave the pc on the IF, ready to be tested again.
    step(20);
    EXPECT_EQ(slot().loop_count, 0);
    side_supply_table[0] = 50;
    step(2);
    EXPECT_EQ(slot().loop_count, 1);
}

TEST_F(Interpreter, IfOnceIsTestedOnTheFirstPassOnly) {
    side_supply_table[0] = 500;
    load({SOP_IFONCE, SCOND_FRIENDLY_SUPPLY_LESS, 100, 0, 0, 0, 0, SOP_LOOPCOUNT, 1, SOP_GOTO, 0, SOP_END});
    step();
    EXPECT_EQ(slot().loop_count, 0);
    // The opcode, the condition and its five operands all become NOOP, even though the test
    // failed. The guarded command behind them is left alone.
    for (i32 k = 0; k < 7; ++k) EXPECT_EQ(slot().code[k], SOP_NOOP);
    // GOTO, then the seven NOOP words one a tick, then the command without a test.
    step(8);
    EXPECT_EQ(slot().loop_count, 0);
    step();
    EXPECT_EQ(slot().loop_count, 1);
    // The supply never dropped below 100, so the command ran because its test was gone, not
    // because the condition came true.
    EXPECT_EQ(side_supply_table[0], 500);
}

// An id that no object was ever given counts as destroyed, so a script naming a wrong id passes
// this guard at once instead of waiting on it.
TEST_F(Interpreter, IfDestroyedOfAnIdNeverCreatedHolds) {
    load({SOP_IF, SCOND_DESTROYED, 0x812345, 0, 0, 0, 0, SOP_LOOPCOUNT, 5, SOP_END});
    step();
    EXPECT_EQ(slot().loop_count, 5);
}

TEST_F(Interpreter, WonByHoldsOnceAfterTheHandOver) {
    trigger_result = 1;
    trigger_won_by_group = 2;
    load({SOP_IF, SCOND_WON_BY, 2, 0, 0, 0, 0, SOP_LOOPCOUNT, 1, SOP_GOTO, 0, SOP_END});
    step();
    EXPECT_EQ(slot().loop_count, 1);
    // Testing this condition has a side effect: when it holds, it uses up the result and resets
    // the group to -1, so a second guard on the same win would fail.
    EXPECT_EQ(trigger_result, 0);
    EXPECT_EQ(trigger_won_by_group, -1);
    step(10);
    EXPECT_EQ(slot().loop_count, 1);
}

TEST_F(Interpreter, AFoundIdWhoseObjectDiesReadsZeroOnTheNextInstruction) {
    const i32 target = unit(900, 900);
    ScriptSlot& s = load({SOP_NOOP, SOP_NOOP, SOP_NOOP, SOP_END});
    s.found_id = id_of(target);
    s.found_side = SIDE_OWN;
    step();
    EXPECT_EQ(s.found_id, id_of(target));
    obj_kill(target);
    // The script holds nothing but NOOPs, so it is the interpreter's own check around each
    // instruction that drops the dead id, not a command.
    step();
    EXPECT_EQ(s.found_id, 0);
}

TEST_F(Interpreter, RememberedIdsOfAnotherSideAreForgotten) {
    const i32 a = unit(900, 900), b = unit(1000, 900);
    ScriptSlot& s = load({SOP_NOOP, SOP_NOOP, SOP_END});
    s.found_id = id_of(a);
    s.found_side = SIDE_OWN;
    s.second_id = id_of(b);
    s.second_side = SIDE_OWN;
    // Only b changes sides. Its remembered side is still SIDE_OWN, and that mismatch is what makes
    // the interpreter forget it while a stays.
    placement_table[b].side = SIDE_OTHER;
    step();
    EXPECT_EQ(s.found_id, id_of(a));
    EXPECT_EQ(s.second_id, 0);
}

TEST_F(Interpreter, PopAfterSixteenPushesGivesTheLastAndTheRingKeepsSixteen) {
    i32 rows[17];
    for (i32 k = 0; k < 17; ++k) rows[k] = unit(100.0f + 20.0f * k, 700, SIDE_OWN);
    std::vector<i32> words = {SOP_BEGINSTREAM};
    for (i32 k = 0; k < 16; ++k) words.insert(words.end(), {SOP_PUSH_ID, id_of(rows[k])});
    words.insert(words.end(), {SOP_POP_ID, 0, SOP_ENDSTREAM, SOP_END});
    ScriptSlot& s = script_slot_table[SLOT];
    // The words are built at run time, so they are written into the slot by hand. The length must
    // be set with them, because the interpreter ends a script whose pc or operands lie beyond it.
    load({});
    for (size_t k = 0; k < words.size(); ++k) s.code[k] = words[k];
    s.length = static_cast<i32>(words.size());
    step();
    EXPECT_EQ(s.found_id, id_of(rows[15]));
    EXPECT_EQ(s.found_side, SIDE_OWN);
    // Sixteen pushes bring the index round to 0. The pop steps back first, from 0 to 15, and then
    // reads, so the index always names the next entry to write.
    EXPECT_EQ(s.id_ring_index, 15);

    // A seventeenth push overwrites the first: popping all sixteen walks back
    // from the newest and never meets it.
    s.id_ring_index = 0;
    // rows[16] lands in entry 0 over rows[0] and the index ends at 1. Popping then reads entries
    // 0, 15, 14 and so on down to 1, which hold rows 16 to 1.
    for (i32 k = 0; k < 17; ++k) {
        s.id_ring[s.id_ring_index] = id_of(rows[k]);
        s.id_ring_index = (s.id_ring_index + 1) % SCRIPT_ID_RING;
    }
    // Loading new words leaves the ring and its index in the slot untouched, which the pops below
    // rely on.
    load({SOP_BEGINSTREAM, SOP_POP_ID, 0, SOP_ENDSTREAM, SOP_GOTO, 0, SOP_END});
    for (i32 k = 16; k >= 1; --k) {
        // The stream with the pop takes the first tick and the GOTO the second, so each round pops
        // exactly one id.
        step(2);
        EXPECT_EQ(s.found_id, id_of(rows[k]));
    }
}

TEST_F(Interpreter, PopIntoTheSecondIdAlsoTakesItsPosition) {
    const i32 target = unit(1234, 567);
    // The operand numbers differ between the two commands: POP_ID takes 2 for the second id, while
    // PUSH_ID takes 1 for it.
    ScriptSlot& s = load({SOP_POP_ID, 2, SOP_END});
    s.id_ring[0] = id_of(target);
    s.id_ring_index = 1;
    step();
    EXPECT_EQ(s.second_id, id_of(target));
    // The ring keeps bare ids, so the side and the position are looked up from the object at the
    // moment of the pop.
    EXPECT_EQ(s.second_side, SIDE_OWN);
    EXPECT_EQ(s.point_x, 1234);
    EXPECT_EQ(s.point_y, 567);
}

TEST_F(Interpreter, PushTakesTheSecondIdTheFoundIdOrTheNumber) {
    const i32 a = unit(900, 900), b = unit(1000, 900);
    // For PUSH_ID, 1 is the second id, both 0 and 2 are the found id, and a number such as 77 is
    // pushed as it stands.
    ScriptSlot& s = load({SOP_BEGINSTREAM, SOP_PUSH_ID, 1, SOP_PUSH_ID, 0, SOP_PUSH_ID, 2, SOP_PUSH_ID, 77,
                          SOP_CLEARARESOURCEID, 1, SOP_ENDSTREAM, SOP_END});
    s.found_id = id_of(a);
    s.found_side = SIDE_OWN;
    s.second_id = id_of(b);
    s.second_side = SIDE_OWN;
    step();
    EXPECT_EQ(s.id_ring[0], id_of(b));
    EXPECT_EQ(s.id_ring[1], id_of(a));
    EXPECT_EQ(s.id_ring[2], id_of(a));
    EXPECT_EQ(s.id_ring[3], 77);
    EXPECT_EQ(s.id_ring_index, 4);
    // CLEARARESOURCEID 1 forgets the second id alone; the ids already pushed are copies and stay
    // in the ring.
    EXPECT_EQ(s.second_id, 0);
    EXPECT_EQ(s.found_id, id_of(a));

    load({SOP_CLEARTARGETS, 0, SOP_END});
    step();
    // CLEARTARGETS 0 empties the whole ring and rewinds its index, not just the newest entry.
    for (i32 id : s.id_ring) EXPECT_EQ(id, 0);
    EXPECT_EQ(s.id_ring_index, 0);
}

TEST_F(Interpreter, GosubReturnsBehindItself) {
    load({SOP_GOSUB, 5, SOP_LOOPCOUNT, 100, SOP_END, SOP_LOOPCOUNT, 1, SOP_RETURN});
    step(3);
    EXPECT_EQ(slot().loop_count, 1);
    // The return point is the word behind GOSUB and its operand, 0 + 2 = 2. The subroutine lies
    // behind the END at word 4, so the main script cannot run into it.
    EXPECT_EQ(pc(), 2);
    step();
    EXPECT_EQ(slot().loop_count, 101);
}

TEST_F(Interpreter, LoopCountAddsAndZeroClears) {
    load({SOP_BEGINSTREAM, SOP_LOOPCOUNT, 4, SOP_LOOPCOUNT, -1, SOP_ENDSTREAM, SOP_LOOPCOUNT, 0, SOP_END});
    step();
    // The operand is added with its sign, 4 - 1 = 3, whereas an operand of 0 resets the count
    // instead of adding nothing.
    EXPECT_EQ(slot().loop_count, 3);
    step();
    EXPECT_EQ(slot().loop_count, 0);
}

TEST_F(Interpreter, RepeatMovesBackItsWords) {
    // REPEAT counts back from its own opcode, not from the word behind it: 2 - 2 = 0. Each pass is
    // two ticks, so six ticks make three passes.
    load({SOP_LOOPCOUNT, 1, SOP_REPEAT, 2, SOP_END});
    step(6);
    EXPECT_EQ(slot().loop_count, 3);
}

struct EasyCase {
    const char* name;
    i32 skirmish, difficulty;
    // Supply of side 1 after the command; it starts at 1000.
    i32 supply_after;
    i32 threshold_after;
    // 0 when the command moved back its two words, 4 when it fell through to END.
    i32 pc_after;
};

class RepeatIfEasy : public ScriptWorld, public testing::WithParamInterface<EasyCase> {};

TEST_P(RepeatIfEasy, HelpsTheComputerByDifficulty) {
    const EasyCase& c = GetParam();
    skirmish_active = c.skirmish;
    skirmish_difficulty = c.difficulty;
    side_supply_table[1] = 1000;
    script_supply_threshold = 30;
    load({SOP_NOOP, SOP_NOOP, SOP_REPEATIFEASY, 2, SOP_END});
    // The script starts on REPEATIFEASY itself, so a single tick shows both its effect on the
    // supply and where it goes.
    script_pc_of(object_table[self]) = 2;
    step();
    EXPECT_EQ(side_supply_table[1], c.supply_after);
    EXPECT_EQ(script_supply_threshold, c.threshold_after);
    EXPECT_EQ(pc(), c.pc_after);
}

// Outside a skirmish the difficulty is ignored, so the campaign row repeats without help although
// it is set to 2. Medium adds 15 and still repeats; hard adds 80, clears the threshold and goes
// on.
const EasyCase easy_cases[] = {
    {"Campaign", 0, 2, 1000, 30, 0},
    {"Easy", 1, 0, 1000, 30, 0},
    {"Medium", 1, 1, 1015, 30, 0},
    {"Hard", 1, 2, 1080, 0, 4},
};

INSTANTIATE_TEST_SUITE_P(Levels, RepeatIfEasy, testing::ValuesIn(easy_cases),
                         [](const testing::TestParamInfo<EasyCase>& info) { return info.param.name; });

TEST_F(Interpreter, RegisterAndSwitchCommands) {
    load({SOP_BEGINSTREAM, SOP_MULTICOMMANDS, 1, SOP_EXIT_SCENERIO, MISSION_END_WON, SOP_RANDOMSEED, 99,
          SOP_PRINT_FOUND_ID, 0, SOP_ENDSTREAM, SOP_END});
    // Run alone, so that nothing else in the step draws from the generator.
    scr_run_object_script(self);
    EXPECT_EQ(slot().multi_order, 1);
    // Setting the end state does not stop the script: RANDOMSEED behind it still takes effect in
    // the same stream.
    EXPECT_EQ(mission_end_state, MISSION_END_WON);
    // The first draw after the script must match the first draw after seeding by hand, which also
    // shows that PRINT_FOUND_ID draws nothing.
    const i32 drawn = sim_random();
    sim_seed_random(99);
    EXPECT_EQ(drawn, sim_random());
}

TEST_F(Interpreter, AFalseGuardStepsOverTheCommand) {
    side_supply_table[0] = 500;
    load({SOP_IF, SCOND_FRIENDLY_SUPPLY_LESS, 100, 0, 0, 0, 0, SOP_WAITFORTIME, 50, 50, SOP_LOOPCOUNT, 1, SOP_END});
    step();
    // Stepping over needs the length of the guarded command: seven words of IF and three of
    // WAITFORTIME give 10. The opcode at word 7 is unchanged, so the wait was never started.
    EXPECT_EQ(pc(), 10);
    EXPECT_EQ(slot().code[7], SOP_WAITFORTIME);
    step();
    EXPECT_EQ(slot().loop_count, 1);
}

// END is the exception to stepping over a guarded command, since behind it there may be no word
// left to go on with.
TEST_F(Interpreter, TheEndWordEndsTheScriptWhateverItsGuard) {
    side_supply_table[0] = 500;
    load({SOP_IF, SCOND_FRIENDLY_SUPPLY_LESS, 100, 0, 0, 0, 0, SOP_END});
    step();
    EXPECT_FALSE(running());
    // The handler lets the object go once its script is over.
    step();
    EXPECT_NE(object_table[self].process, ai_state_run_command_script);
}

TEST_F(Interpreter, ADeadObjectsScriptEnds) {
    load({SOP_LOOPCOUNT, 1, SOP_GOTO, 0, SOP_END});
    // The neutral side is enough for the interpreter to take the object as dead, and it checks
    // this before the first command runs.
    placement_table[self].side = SIDE_NEUTRAL;
    scr_run_object_script(self);
    EXPECT_EQ(slot().loop_count, 0);
    EXPECT_EQ(object_table[self].script_flags, 0);
}

struct OffCodeCase {
    const char* name;
    std::vector<i32> words;
    i32 pc;
};

class OffTheCode : public ScriptWorld, public testing::WithParamInterface<OffCodeCase> {};

TEST_P(OffTheCode, EndsTheScriptWithoutRunningAnything) {
    const OffCodeCase& c = GetParam();
    ScriptSlot& s = load({});
    for (size_t k = 0; k < c.words.size(); ++k) s.code[k] = c.words[k];
    s.length = static_cast<i32>(c.words.size());
    script_pc_of(object_table[self]) = c.pc;
    // More than one tick, because a row that jumps may only meet its bad pc on the tick after the
    // jump.
    for (i32 k = 0; k < 3; ++k) step();
    EXPECT_EQ(object_table[self].script_flags, 0);
    EXPECT_EQ(s.loop_count, 0);
}

// A command must fit in the script's length with all its operands. IfPastTheEnd has four of the
// seven words an IF takes, while GuardedCommandPastTheEnd has all seven but no command behind
// them. RepeatBeforeTheStart goes to 0 - 9 = -9.
const OffCodeCase off_code_cases[] = {
    {"UnknownOpcode", {200, SOP_LOOPCOUNT, 1, SOP_END}, 0},
    {"NeverCompiled", {18, SOP_LOOPCOUNT, 1, SOP_END}, 0},
    {"NegativeOpcode", {-7, SOP_LOOPCOUNT, 1, SOP_END}, 0},
    {"PcPastTheEnd", {SOP_LOOPCOUNT, 1, SOP_END}, 3},
    {"PcFarOff", {SOP_LOOPCOUNT, 1, SOP_END}, 1 << 20},
    {"PcNegative", {SOP_LOOPCOUNT, 1, SOP_END}, -1},
    {"OperandsPastTheEnd", {SOP_NOOP, SOP_LOOPCOUNT}, 1},
    {"IfPastTheEnd", {SOP_IF, SCOND_VALUE, 0, 0}, 0},
    {"GuardedCommandPastTheEnd", {SOP_IF, SCOND_VALUE, 0, 0, 0, 0, 0}, 0},
    // REPEAT 1 lands on its own operand of the LOOPCOUNT before: no opcode.
    {"RepeatIntoOperands", {SOP_LOOPCOUNT, 500, SOP_REPEAT, 1, SOP_END}, 2},
    {"RepeatBeforeTheStart", {SOP_REPEAT, 9, SOP_END}, 0},
    {"JumpPastTheEnd", {SOP_GOTO, 4000, SOP_LOOPCOUNT, 1, SOP_END}, 0},
};

INSTANTIATE_TEST_SUITE_P(Code, OffTheCode, testing::ValuesIn(off_code_cases),
                         [](const testing::TestParamInfo<OffCodeCase>& info) { return info.param.name; });

TEST_F(Interpreter, ASlotOutsideTheTableRunsNothing) {
    load({SOP_LOOPCOUNT, 1, SOP_END});
    // SCRIPT_SLOTS is one past the last valid index. The call returns without touching the object,
    // so its script still counts as running, unlike that of an object whose slot was freed.
    script_slot_of(object_table[self]) = SCRIPT_SLOTS;
    scr_run_object_script(self);
    EXPECT_EQ(slot().loop_count, 0);
    EXPECT_TRUE(running());
}

TEST_F(Interpreter, AFreedSlotEndsTheScript) {
    load({SOP_LOOPCOUNT, 1, SOP_END});
    scr_free_script_slot(SLOT);
    scr_run_object_script(self);
    EXPECT_EQ(object_table[self].script_flags, 0);
}

// The way out of the program frees every block; a child process takes it so
// that the world of the tests around stays whole.
TEST_F(Interpreter, AJumpToALabelNeverDefinedIsFatal) {
    // EXPECT_EXIT matches the message against the child's standard error. The headless switch is
    // global, so it is set back at the end for the tests that follow.
    host_dialog_force_headless(true);
    for (i32 op : {SOP_GOTO, SOP_GOSUB}) {
        // A target of -1 marks a label that was never defined. It stops the whole program, where a
        // target past the end merely ends the script.
        load({op, -1, SOP_END});
        EXPECT_EXIT(scr_run_object_script(self), testing::ExitedWithCode(1), "Goto without a Label");
    }
    host_dialog_force_headless(false);
}

TEST_F(Interpreter, AScriptWaitsWhileItsPopupWaitsForItsTrigger) {
    load({SOP_LOOPCOUNT, 1, SOP_GOTO, 0, SOP_END});
    popup_request.message_active = 1;
    popup_request.owner_slot = SLOT;
    // All three fields must agree for the script to be held: an active message, this slot as its
    // owner and a close trigger above zero.
    popup_request.close_trigger = 1;
    step(4);
    EXPECT_EQ(slot().loop_count, 0);
    // Another slot's popup, or one without a trigger, holds nothing up.
    popup_request.owner_slot = SLOT + 1;
    step();
    EXPECT_EQ(slot().loop_count, 1);
    popup_request.owner_slot = SLOT;
    for (i32 trigger : {0, -2}) {
        popup_request.close_trigger = trigger;
        // The pc is on the GOTO here, so each pair of ticks jumps and then counts once, taking the
        // count from 1 to 2 and then to 3.
        step(2);
    }
    EXPECT_EQ(slot().loop_count, 3);
}

}  // namespace

}  // namespace command_script_test_cpp
