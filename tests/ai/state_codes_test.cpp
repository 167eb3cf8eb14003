/*
 * Checks the mapping between state codes and behaviour functions in both directions, together with
 * the name, take-off, one-shot and secondary tables that go with it. Several codes share a
 * behaviour, so turning a code into a process and back yields the lowest code with that behaviour;
 * shared_codes lists these pairs and the round trip tests rely on it. The later tests call
 * behaviours directly on an object row and look at what they leave in the tables.
 */
#include "ai/state_codes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>

#include "ai/behaviour_aircraft.h"
#include "ai/behaviour_move.h"
#include "ai/behaviour_patrol.h"
#include "ai/behaviour_transport.h"
#include "ai/behaviour_wait.h"
#include "ai/construction.h"
#include "ai/manoeuvres.h"
#include "platform/timers.h"
#include "script/command_script.h"
#include "sim/effects.h"
#include "sim/objects.h"
#include "sim/spawn.h"
#include "sim/weapons.h"

namespace state_codes_test_cpp {

namespace {

// Stands for a process that no table slot holds. Its address is all the tests use, so the body is
// never run.
i32 process_in_no_slot(i32 row) { return row; }

// Codes whose behaviour also sits at a lower code, with that lower code.
const struct {
    // A new code that reuses a behaviour needs a row here. Without one, both the round trip check
    // and the count of distinct handlers fail.
    i32 code;
    i32 lowest;
} shared_codes[] = {
    {STATE_HELI_PATROL_2, STATE_HELI_PATROL},
    {STATE_WAIT_FOR_DEATH, STATE_WAIT_FOR_ORDERS},
    {STATE_DO_NO_PROC, STATE_FOLLOW_TO_LOCATION},
    {STATE_RADAR_PLANE_2, STATE_RADAR_PLANE},
    {STATE_PLANE_PATROL_2, STATE_PLANE_PATROL},
    {STATE_PICKUP_TARGET_2, STATE_PICKUP_TARGET},
    {STATE_SPARE_IDLE_85, STATE_WAIT_FOR_ORDERS},
    {STATE_SPARE_IDLE_86, STATE_WAIT_FOR_ORDERS},
    {STATE_TRAVEL_TRANS_2, STATE_TRAVEL_TRANS},
    {STATE_LAND_AT_BASE_2, STATE_LAND_AT_BASE},
    {STATE_TRAVEL_TO_PICKUP_2, STATE_TRAVEL_TO_PICKUP},
    {STATE_WAIT_TO_PICKUP_2, STATE_WAIT_TO_PICKUP},
    {STATE_MOVE_PARENT_2, STATE_MOVE_PARENT},
    {STATE_RESET_TO_PARENT_2, STATE_RESET_TO_PARENT},
    {STATE_WAIT_NEXT_COMMAND_2, STATE_WAIT_NEXT_COMMAND},
    {STATE_FIRE_WEAPON, STATE_INIT_FIRE},
    {STATE_SPARE_IDLE_108, STATE_WAIT_FOR_ORDERS},
    {STATE_SPARE_IDLE_109, STATE_WAIT_FOR_ORDERS},
    {STATE_SPARE_IDLE_110, STATE_WAIT_FOR_ORDERS},
    {STATE_SPARE_IDLE_111, STATE_WAIT_FOR_ORDERS},
    {STATE_SPARE_IDLE_113, STATE_WAIT_FOR_ORDERS},
    {STATE_SPARE_IDLE_114, STATE_WAIT_FOR_ORDERS},
    {STATE_SPARE_IDLE_115, STATE_WAIT_FOR_ORDERS},
    {STATE_PLANE_VEER_LEFT_2, STATE_PLANE_VEER_LEFT},
    {STATE_PLANE_VEER_RIGHT_2, STATE_PLANE_VEER_RIGHT},
    {STATE_RUN_AWAY_2, STATE_RUN_AWAY},
    {STATE_MOVE_AWAY_2, STATE_MOVE_AWAY},
    {STATE_ROLL_AND_FIRE_2, STATE_ROLL_AND_FIRE},
    {STATE_FX_LOOP_ANIMATION_2, STATE_FX_LOOP_ANIMATION},
    {STATE_TO_BASE_3, STATE_TO_BASE},
    {STATE_TRAVEL_AT_TARGET_2, STATE_TRAVEL_AT_TARGET},
};

// A code without an entry is expected to come back as itself, so the list needs just the
// exceptions.
i32 expected_lowest(i32 code) {
    for (const auto& s : shared_codes)
        if (s.code == code) return s.lowest;
    return code;
}

// The filled codes form one unbroken run from 0 and the rest of the table is null, so a gap left
// among the codes in use is caught here.
TEST(StateCodes, FilledSlotsAndEmptySlots) {
    for (i32 code = 0; code < STATE_SLOT_COUNT; ++code) {
        if (code < STATE_CODE_COUNT)
            EXPECT_NE(state_handler_table[code], nullptr) << code;
        else
            EXPECT_EQ(state_handler_table[code], nullptr) << code;
    }
}

TEST(StateCodes, EveryCodeConvertsBackToItsLowestCode) {
    // Also proves that distinct behaviours stay distinct: any two sharing an
    // address by accident would add a code to this list.
    for (i32 code = 0; code < STATE_CODE_COUNT; ++code) {
        const ObjectProcess p = ai_state_handler_of(code);
        EXPECT_EQ(ai_state_index_of(p), expected_lowest(code)) << code;
        EXPECT_EQ(ai_state_index_or_minus_one(p), expected_lowest(code)) << code;
    }
    // Each row of shared_codes takes exactly one code out of the set of distinct handlers, so the
    // size must equal the code count less the number of rows. This also catches a row whose two
    // codes no longer share a behaviour.
    std::set<ObjectProcess> distinct(state_handler_table, state_handler_table + STATE_CODE_COUNT);
    EXPECT_EQ(distinct.size(), static_cast<size_t>(STATE_CODE_COUNT) - std::size(shared_codes));
}

// The codes are written as plain numbers on purpose: renumbering a STATE_ constant would still
// pass the round trip test but fails here.
TEST(StateCodes, LowestCodeWinsForNamedBehaviours) {
    const struct {
        ObjectProcess process;
        i32 code;
    } cases[] = {
        {ai_state_wait_for_orders, 0},  {ai_state_heli_patrol, 7},      {ai_state_radar_plane, 18},
        {ai_state_plane_patrol, 6},     {ai_state_pickup_target, 41},   {ai_state_travel_trans, 26},
        {ai_state_land_at_base, 57},    {ai_state_travel_to_pickup, 42}, {ai_state_wait_to_pickup, 27},
        {ai_state_move_parent, 36},     {ai_state_reset_to_parent, 34}, {ai_state_wait_next_command, 48},
        {ai_state_to_base, 32},         {wpn_fire, 22},                 {fx_state_loop_anim, 78},
        {ai_state_do_nothing, 45},      {ai_state_run_away, 52},        {ai_state_plane_veer_left, 53},
        {ai_state_plane_veer_right, 54}, {ai_state_move_away, 56},      {ai_state_roll_and_fire, 29},
        {ai_state_run_command_script, 17}, {obj_state_end, 63},         {ai_state_plane_take_off, 8},
    };
    for (const auto& c : cases) EXPECT_EQ(ai_state_index_of(c.process), c.code);
}

// The two lookups differ in how they report a miss. Index 0 is also the code for waiting for
// orders, so a caller that must tell a miss from that state has to use the variant returning -1.
TEST(StateCodes, ProcessesInNoSlot) {
    EXPECT_EQ(ai_state_index_of(process_in_no_slot), 0);
    EXPECT_EQ(ai_state_index_or_minus_one(process_in_no_slot), -1);
    EXPECT_EQ(ai_state_index_of(nullptr), 0);
    EXPECT_EQ(ai_state_index_or_minus_one(nullptr), -1);
}

// There are two kinds of unusable code. An empty slot within the table, from 143 to 254, gives
// null and the caller has to handle it; a number outside the range, such as -1 or 255, falls back
// to waiting for orders.
TEST(StateCodes, CodeToProcessIsSafeForAnyCode) {
    const struct {
        i32 code;
        ObjectProcess expect;
    } cases[] = {
        {0, ai_state_wait_for_orders},   {-1, ai_state_wait_for_orders},
        {255, ai_state_wait_for_orders}, {256, ai_state_wait_for_orders},
        {INT_MIN, ai_state_wait_for_orders}, {INT_MAX, ai_state_wait_for_orders},
        {1, ai_state_plane_waiting},     {142, ai_state_to_base},
        {143, nullptr},                  {254, nullptr},
        {STATE_END, obj_state_end},
    };
    for (const auto& c : cases) EXPECT_EQ(ai_state_handler_of(c.code), c.expect) << c.code;
}

// The resume word comes from saved games and peers: any value is safe, and
// only a word naming a state of the table resumes it.
TEST(StateCodes, ResumeWordsNameAStateOrNone) {
    // The word is the state code plus one, which leaves 0 free to mean no state. Word 1 thus
    // resumes code 0, word STATE_CODE_COUNT the last code, and one more is already out of range.
    const struct {
        i32 word, code;
    } cases[] = {{0, -1}, {1, 0}, {2, 1}, {STATE_CODE_COUNT, STATE_CODE_COUNT - 1}, {STATE_CODE_COUNT + 1, -1},
                 {-1, -1}, {INT_MIN, -1}, {INT_MAX, -1}};
    for (const auto& c : cases) EXPECT_EQ(ai_resume_state_code(c.word), c.code) << c.word;
}

TEST(StateCodes, SecondaryStatesAreBounded) {
    EXPECT_EQ(ai_secondary_state_of(1), ai_state_run_command_script);
    EXPECT_STREQ(secondary_state_table[1].name, "Run C2");
    // Index 1 is the one entry that runs a script. The others are named "Do Nothing" but share the
    // handler that waits for orders, so the name and the handler have to be checked separately.
    for (i32 index : {0, 2, 3, 4, 5, 6, 7, 8}) {
        EXPECT_EQ(ai_secondary_state_of(index), ai_state_wait_for_orders) << index;
        EXPECT_STREQ(secondary_state_table[index].name, "Do Nothing");
    }
    // Identifiers come from map files: anything outside the table is index 0.
    for (i32 index : {-1, 9, 255, INT_MIN, INT_MAX})
        EXPECT_EQ(ai_secondary_state_of(index), ai_state_wait_for_orders) << index;
}

// The two tables mark different ends of a take-off: the waiting states map to the take-off state
// that follows them, while the one-shot table flags the take-off states themselves. A result of 0
// means that no take-off state belongs to the code.
TEST(StateCodes, TakeOffAndOneShotTables) {
    for (i32 code = 0; code < STATE_SLOT_COUNT; ++code) {
        const i32 take_off = code == STATE_PLANE_WAITING   ? STATE_PLANE_TAKE_OFF
                             : code == STATE_HELI_WAITING ? STATE_HELI_TAKE_OFF
                                                          : 0;
        EXPECT_EQ(ai_take_off_state_of(code), take_off) << code;
        EXPECT_EQ(one_shot_state_table[code], code == STATE_PLANE_TAKE_OFF || code == STATE_HELI_TAKE_OFF)
            << code;
    }
    // Codes outside the table go through the function alone, which has to check the range;
    // one_shot_state_table is a plain array and is not indexed with them.
    for (i32 code : {-1, 256, 1000, INT_MIN, INT_MAX}) EXPECT_EQ(ai_take_off_state_of(code), 0) << code;
}

TEST(StateCodes, NamesForTheTools) {
    // Reading stops at 16 characters because a name may fill its whole cell. "Travel to Supply" is
    // exactly 16 long, which leaves no room for a terminator, so building the string from the bare
    // pointer could run into the next name.
    auto name = [](i32 code) { return std::string(state_name_table[code], strnlen(state_name_table[code], 16)); };
    EXPECT_EQ(name(0), "Wait For Orders");
    EXPECT_EQ(name(5), "Patrol Around");
    EXPECT_EQ(name(16), "Protect&Defend");
    EXPECT_EQ(name(17), "Run C&C");
    EXPECT_EQ(name(42), "travel to pickup");
    EXPECT_EQ(name(51), "Travel to Supply");
    EXPECT_EQ(name(60), "Travel at target");
    EXPECT_EQ(name(61), "none");
    EXPECT_EQ(name(63), "END");
    for (i32 code = 0; code < STATE_NAMED_CODES; ++code) EXPECT_FALSE(name(code).empty()) << code;
    // From STATE_NAMED_CODES on the names are empty strings rather than null, so a tool can print
    // them without a check.
    for (i32 code = STATE_NAMED_CODES; code < STATE_SLOT_COUNT; ++code) EXPECT_EQ(name(code), "") << code;
}

// Runs the script behaviour on one row of the global object table without building a world. The
// row is blanked before and after, so no process pointer or script flag reaches another test.
class RunCommandScript : public ::testing::Test {
  protected:
    void SetUp() override {
        object_table[ROW] = ObjectRecord{};
        script_object_row = 0;
    }
    void TearDown() override { object_table[ROW] = ObjectRecord{}; }
    // The row differs from 0, the value script_object_row is reset to, so a change to that global
    // can be recognised.
    static constexpr i32 ROW = 7;
};

// Without a script the behaviour clears whichever of the two process fields points to itself and
// leaves other behaviours alone. In the last case it sits in neither field, so both survive even
// though it was called for that row.
TEST_F(RunCommandScript, WithoutAScriptItRemovesItselfOnly) {
    const struct {
        ObjectProcess process, secondary;
        ObjectProcess process_after, secondary_after;
    } cases[] = {
        {ai_state_run_command_script, nullptr, nullptr, nullptr},
        {ai_state_wait_for_orders, ai_state_run_command_script, ai_state_wait_for_orders, nullptr},
        {ai_state_run_command_script, ai_state_run_command_script, nullptr, nullptr},
        {ai_state_patrol_around, ai_state_wait_for_orders, ai_state_patrol_around, ai_state_wait_for_orders},
    };
    for (const auto& c : cases) {
        ObjectRecord& o = object_table[ROW];
        o.process = c.process;
        o.secondary_process = c.secondary;
        // The compiled flag alone does not count as having a script, so these cases still take the
        // path that removes the behaviour.
        o.script_flags = SCRIPT_FLAG_COMPILED;
        EXPECT_EQ(ai_state_run_command_script(ROW), 1);
        EXPECT_EQ(o.process, c.process_after);
        EXPECT_EQ(o.secondary_process, c.secondary_after);
        EXPECT_EQ(script_object_row, 0);
    }
    EXPECT_STREQ(timer_table[8].label, "C2 Time");
}

TEST_F(RunCommandScript, WithAScriptItRunsForItsRow) {
    // The script flag is enough by itself: with or without the compiled flag the behaviour stays
    // installed and the script's row is set.
    for (i32 flags : {SCRIPT_FLAG_HAS_SCRIPT, SCRIPT_FLAG_HAS_SCRIPT | SCRIPT_FLAG_COMPILED}) {
        ObjectRecord& o = object_table[ROW];
        o.process = ai_state_run_command_script;
        o.script_flags = flags;
        // Reset on each pass, because the row number left by the first pass would let the second
        // succeed without the behaviour setting it.
        script_object_row = 0;
        EXPECT_EQ(ai_state_run_command_script(ROW), 1);
        EXPECT_EQ(script_object_row, ROW);
        EXPECT_EQ(o.process, ai_state_run_command_script);
    }
}

// Both behaviours are reached through the handler table with nothing but a row, the way a state is
// run. They must return 1 and leave the object's position alone, which is why known coordinates
// are written first and compared at the end.
TEST(StateAdapters, FireEffectAndPointProbeRunAsBehaviours) {
    const i32 row = 9;
    placement_table[row].x = 100.0f;
    placement_table[row].y = 200.0f;
    object_table[row] = ObjectRecord{};
    EXPECT_EQ(ai_state_handler_of(STATE_SPAWN_FIRE_EFFECT), ai_state_spawn_fire_effect);
    EXPECT_EQ(ai_state_handler_of(STATE_NEAREST_OBJECT_PROBE), ai_state_nearest_object_probe);
    EXPECT_EQ(ai_state_index_of(ai_state_spawn_fire_effect), STATE_SPAWN_FIRE_EFFECT);
    EXPECT_EQ(ai_state_index_of(ai_state_nearest_object_probe), STATE_NEAREST_OBJECT_PROBE);
    EXPECT_EQ(ai_state_handler_of(STATE_SPAWN_FIRE_EFFECT)(row), 1);
    EXPECT_EQ(ai_state_handler_of(STATE_NEAREST_OBJECT_PROBE)(row), 1);
    EXPECT_EQ(placement_table[row].x, 100.0f);
    EXPECT_EQ(placement_table[row].y, 200.0f);
}

}  // namespace

}  // namespace state_codes_test_cpp
