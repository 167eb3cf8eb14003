// Every condition of IF and IFONCE lines against a small world: a scripted
// side-2 tank and a side-1 tank ("other") at (1000, 1000).
#include <gtest/gtest.h>

#include "ai/behaviour_transport.h"
#include "host/keys.h"
#include "map/terrain_classes.h"
#include "net/net_state.h"
#include "script/script_conditions.h"
#include "script/trigger_counts.h"
#include "platform/input.h"
#include "sim/spawn.h"
#include "support/harness.h"
#include "script_world.h"

namespace script_conditions_test_cpp {

namespace {

// Stand-ins for ids known only once the world exists.
constexpr i32 OTHER = -100;
// It passes through eval unchanged, so a row using it shows what a condition answers when its
// operand names nothing.
constexpr i32 GONE = 0x812345;  // an id no object was ever given

// The using lines make these members public, because the SETUP functions of the table stand
// outside the class and reach them through a plain Conditions reference.
class Conditions : public ScriptWorld {
public:
    using ScriptWorld::self;
    using ScriptWorld::slot;
    using ScriptWorld::unit;
    // A table row, not an id: it indexes object_table and placement_table alike, and id_of turns
    // it into the id that an instruction carries. SetUp fills it anew for each test.
    i32 other = 0;

    // The base goes first, since the second tank can only be put into a world that exists.
    void SetUp() override {
        ScriptWorld::SetUp();
        other = unit(1000, 1000, SIDE_OWN);
        // The phase plan and the kill ring are globals that outlive the fixture, so each test
        // starts them from known values rather than from what the test before left.
        phase_plan.current_phase = 1;
        destroyed_building_count = 0;
        // Every entry is cleared, not just those the count covers, because tests write straight to
        // chosen positions. KilledResourceNoName needs the zeros too: it asks for type 0 and
        // expects no match.
        for (i32& d : destroyed_building_ring) d = 0;
    }
    // Puts back the globals that rows and tests change, then lets the base take its world down.
    // The ring's entries are left as they are, since SetUp clears them before the next use.
    void TearDown() override {
        net_state = NET_STATE_OFF;
        phase_plan.current_phase = 1;
        // Some rows raise this to other + 1, which makes the tank's own row count as a static
        // object. Left so, it would change the answers of later tests.
        static_object_count = 0;
        destroyed_building_count = 0;
        ScriptWorld::TearDown();
    }

    // Builds one IF instruction and evaluates it for the scripted slot. The raw result comes back,
    // where nonzero means the condition holds, so callers test its truth and not for a value of 1.
    i32 eval(i32 code, std::initializer_list<i32> params) {
        // Two words for the opcode and the condition code, then five for operands. Operands that
        // are not given stay 0, and a list may hold at most five, as the array has no more room.
        i32 instr[7] = {SOP_IF, code, 0, 0, 0, 0, 0};
        i32 k = 2;
        // OTHER is swapped for the tank's real id wherever it stands in the list, so no ordinary
        // operand may be -100. The operands -1 and -2 go through untouched, for the condition
        // itself to resolve.
        for (i32 p : params) instr[k++] = p == OTHER ? id_of(other) : p;
        return scr_evaluate_condition(SLOT, instr);
    }
    // Makes the slot look as if an earlier search had found the other tank. Operand -1 then means
    // that tank, and the resource conditions, which take no operand, read it as well.
    void find_other() {
        slot().found_id = id_of(other);
        slot().found_side = SIDE_OWN;
    }
    // The row is looked up on each call, so a setup can write w.o().field and change the live
    // record that the condition will read.
    ObjectRecord& o() { return object_table[other]; }
    // The same row in the placement table, which holds side, kind and position. Setting side to
    // SIDE_NEUTRAL here is how the rows make the tank dead.
    PlacementRecord& p() { return placement_table[other]; }
};

// One row of the table: the instruction to evaluate, an optional change to the world before it,
// and the answer expected.
struct ConditionCase {
    // Ends up in the test's name, so it has to be unique in the table and made of letters, digits
    // or underscores, as GoogleTest demands.
    const char* name;
    i32 code;
    // Operands left out are 0 and are still passed on: {OTHER} reaches eval as {OTHER, 0, 0, 0,
    // 0}.
    i32 params[5];
    // A plain function pointer, so only a lambda without captures fits. Whatever it changes must
    // come through its argument or be a global.
    void (*setup)(Conditions&);
    bool holds;
};

// Kept apart from Conditions because GoogleTest wants one fixture class per suite, and the TEST_F
// tests further down have no parameter to read.
class ConditionTable : public Conditions, public testing::WithParamInterface<ConditionCase> {};

// The body is a single macro argument. Semicolons may join several statements, but a comma outside
// parentheses would split it into two arguments; the commas in w.unit(300, 300, SIDE_OTHER) are
// sheltered by the call.
#define SETUP(body) [](Conditions & w) { body; }
#define NOTHING nullptr

// Runs once per row, each time in a fresh world: SetUp, then the row's own setup, then a single
// evaluation.
TEST_P(ConditionTable, HoldsAsTheTableSays) {
    const ConditionCase& c = GetParam();
    // Must come before eval, since the setup arranges the state that the condition reads. NOTHING
    // rows leave the pointer null and test the plain world.
    if (c.setup) c.setup(*this);
    const auto& p = c.params;
    // All five operands are passed whatever the condition uses. Both sides are reduced to bool, so
    // any nonzero result matches true.
    EXPECT_EQ(eval(c.code, {p[0], p[1], p[2], p[3], p[4]}) != 0, c.holds);
}

// A NOT code is not simply the opposite of its partner, so both need their own rows. For a missing
// object FLAG_OWNER and NOT_FLAG_OWNER both hold, while UNIT_IN_AREA and UNIT_NOTIN_AREA both
// fail. Some operands are packed: the low two bits give the side and the bits above a type, as in
// SIDE_OWN | DEF_TYPE_LAND << 2. Rectangles take in their low edges and leave out their high ones:
// a tank at 1000 is inside 1000..1001 but outside 900..1000.
const ConditionCase condition_cases[] = {
    {"Value", SCOND_VALUE, {}, NOTHING, true},
    {"CodeFour", 4, {}, NOTHING, true},
    {"CodeNine", 9, {}, NOTHING, true},
    {"CodeBeyondTheTable", 60, {}, NOTHING, true},
    {"CodeZero", 0, {}, NOTHING, true},

    {"DestroyedAlive", SCOND_DESTROYED, {OTHER}, NOTHING, false},
    {"DestroyedNeverCreated", SCOND_DESTROYED, {GONE}, NOTHING, true},
    {"DestroyedDead", SCOND_DESTROYED, {OTHER}, SETUP(w.p().side = SIDE_NEUTRAL), true},
    {"DestroyedSelfIsNoOperand", SCOND_DESTROYED, {-2}, NOTHING, true},
    {"DestroyedFoundId", SCOND_DESTROYED, {-1}, SETUP(w.find_other()), false},
    {"DestroyedNoFoundId", SCOND_DESTROYED, {-1}, NOTHING, true},
    {"NotDestroyedAlive", SCOND_NOT_DESTROYED, {OTHER}, NOTHING, true},
    {"NotDestroyedNeverCreated", SCOND_NOT_DESTROYED, {GONE}, NOTHING, false},
    {"NotDestroyedDead", SCOND_NOT_DESTROYED, {OTHER}, SETUP(w.p().side = SIDE_NEUTRAL), false},
    {"NotDestroyedSelfIsNoOperand", SCOND_NOT_DESTROYED, {-2}, NOTHING, false},

    {"InAreaCounts", SCOND_IN_AREA, {SIDE_OWN, 1, 1000, 1000, 10}, NOTHING, true},
    {"InAreaTooFew", SCOND_IN_AREA, {SIDE_OWN, 2, 1000, 1000, 10}, NOTHING, false},
    {"InAreaOtherSide", SCOND_IN_AREA, {SIDE_OTHER, 1, 1000, 1000, 10}, NOTHING, false},
    {"InAreaOfType", SCOND_IN_AREA, {SIDE_OWN | DEF_TYPE_LAND << 2, 1, 1000, 1000, 10}, NOTHING, true},
    {"InAreaOfAnotherType", SCOND_IN_AREA, {SIDE_OWN | DEF_TYPE_AIR << 2, 1, 1000, 1000, 10}, NOTHING, false},
    {"NotInAreaEnough", SCOND_NOTIN_AREA, {SIDE_OWN, 1, 1000, 1000, 10}, NOTHING, false},
    {"NotInAreaTooFew", SCOND_NOTIN_AREA, {SIDE_OWN, 2, 1000, 1000, 10}, NOTHING, true},

    {"AttackedUntouched", SCOND_ATTACKED, {OTHER}, NOTHING, false},
    {"AttackedStepLost", SCOND_ATTACKED, {OTHER}, SETUP(w.o().units_lost = 1), true},
    {"AttackedDamaged", SCOND_ATTACKED, {OTHER}, SETUP(w.o().unit_damage = 1), true},
    {"AttackedByARow", SCOND_ATTACKED, {OTHER}, SETUP(w.o().attacker = w.self), true},
    {"AttackedDead", SCOND_ATTACKED, {OTHER}, SETUP(w.p().side = SIDE_NEUTRAL), true},
    {"AttackedMissing", SCOND_ATTACKED, {GONE}, NOTHING, true},
    {"AttackedSelf", SCOND_ATTACKED, {-2}, NOTHING, false},

    {"WonByGroup", SCOND_WON_BY, {2}, SETUP(trigger_result = 1; trigger_won_by_group = 2), true},
    {"WonByOtherGroup", SCOND_WON_BY, {3}, SETUP(trigger_result = 1; trigger_won_by_group = 2), false},
    {"WonByWhenLost", SCOND_WON_BY, {2}, SETUP(trigger_result = 2; trigger_won_by_group = 2), false},
    {"LoseByGroup", SCOND_LOSE_BY, {1}, SETUP(trigger_result = 2; trigger_lost_by_group = 1), true},
    {"LoseByWhenWon", SCOND_LOSE_BY, {1}, SETUP(trigger_result = 1; trigger_lost_by_group = 1), false},

    {"MainClockAt", SCOND_MAIN_CLOCK_AT, {50}, SETUP(main_clock = 50), true},
    {"MainClockAbove", SCOND_MAIN_CLOCK_AT, {49}, SETUP(main_clock = 50), false},

    {"KeyNotHeld", SCOND_KEY_PRESSED, {'A'}, NOTHING, false},
    {"KeyBeyondTheTable", SCOND_KEY_PRESSED, {100000}, NOTHING, false},
    {"KeyNegative", SCOND_KEY_PRESSED, {-5}, NOTHING, false},

    {"ShotDownStanding", SCOND_SHOT_DOWN, {OTHER}, NOTHING, false},
    {"ShotDownProjectile", SCOND_SHOT_DOWN, {OTHER}, SETUP(w.p().kind = PLACE_KIND_PROJECTILE), true},
    {"ShotDownDead", SCOND_SHOT_DOWN, {OTHER}, SETUP(w.p().side = SIDE_NEUTRAL), true},
    {"ShotDownMissing", SCOND_SHOT_DOWN, {GONE}, NOTHING, true},

    {"NotResourceFoundUnit", SCOND_NOT_RESOURCE, {}, SETUP(w.find_other()), false},
    {"NotResourceNothingFound", SCOND_NOT_RESOURCE, {}, NOTHING, true},
    {"NotResourceStatic", SCOND_NOT_RESOURCE, {}, SETUP(w.find_other(); static_object_count = w.other + 1), true},
    {"FoundResourceUnit", SCOND_FOUND_RESOURCE, {}, SETUP(w.find_other()), true},
    {"FoundResourceNothingFound", SCOND_FOUND_RESOURCE, {}, NOTHING, false},
    {"FoundResourceStatic", SCOND_FOUND_RESOURCE, {}, SETUP(w.find_other(); static_object_count = w.other + 1),
     false},

    {"NotTargetNone", SCOND_NOT_TARGET, {}, NOTHING, true},
    {"NotTargetSet", SCOND_NOT_TARGET, {}, SETUP(w.slot().second_id = object_table[w.other].id), false},

    {"FlagOwnerSameSide", SCOND_FLAG_OWNER, {OTHER, SIDE_OWN}, NOTHING, false},
    {"FlagOwnerOtherSide", SCOND_FLAG_OWNER, {OTHER, SIDE_OTHER}, NOTHING, true},
    {"FlagOwnerMissing", SCOND_FLAG_OWNER, {GONE, SIDE_OWN}, NOTHING, true},
    {"FlagOwnerStatic", SCOND_FLAG_OWNER, {OTHER, SIDE_OWN}, SETUP(static_object_count = w.other + 1), true},
    {"NotFlagOwnerSameSide", SCOND_NOT_FLAG_OWNER, {OTHER, SIDE_OWN}, NOTHING, true},
    {"NotFlagOwnerOtherSide", SCOND_NOT_FLAG_OWNER, {OTHER, SIDE_OTHER}, NOTHING, false},
    {"NotFlagOwnerMissing", SCOND_NOT_FLAG_OWNER, {GONE, SIDE_OTHER}, NOTHING, true},

    {"InMapInside", SCOND_INMAP, {OTHER}, NOTHING, false},
    {"InMapOutside", SCOND_INMAP, {OTHER}, SETUP(w.p().x = -100.0f), true},
    {"InMapJustOverTheEdge", SCOND_INMAP, {OTHER}, SETUP(w.p().x = -20.0f), false},
    {"InMapMissing", SCOND_INMAP, {GONE}, NOTHING, true},

    {"NotOnParentFree", SCOND_NOTONPARENT, {OTHER}, NOTHING, true},
    {"NotOnParentAboard", SCOND_NOTONPARENT, {OTHER}, SETUP(w.o().carrier = w.self + 1), false},
    {"NotOnParentMissing", SCOND_NOTONPARENT, {GONE}, NOTHING, true},

    {"MfpMoving", SCOND_MFP, {OTHER}, SETUP(w.o().process = ai_state_move_from_parent), true},
    {"MfpWaiting", SCOND_MFP, {OTHER}, NOTHING, false},
    {"MfpMissing", SCOND_MFP, {GONE}, NOTHING, false},
    {"NotMfpMoving", SCOND_NOTMFP, {OTHER}, SETUP(w.o().process = ai_state_move_from_parent), false},
    {"NotMfpWaiting", SCOND_NOTMFP, {OTHER}, NOTHING, true},
    {"NotMfpMissing", SCOND_NOTMFP, {GONE}, NOTHING, true},

    {"JammedRunning", SCOND_JAMMED, {OTHER}, SETUP(w.o().jam_count = 5), true},
    {"JammedNot", SCOND_JAMMED, {OTHER}, NOTHING, false},
    {"JammedMissing", SCOND_JAMMED, {GONE}, NOTHING, true},

    // The scripted side has two tanks: itself and one more.
    {"CountGreater", SCOND_COUNT_GREATER, {OTHER, 1, SCOUNT_SAME_TYPE}, SETUP(w.unit(300, 300, SIDE_OTHER)), true},
    {"CountNotGreater", SCOND_COUNT_GREATER, {OTHER, 2, SCOUNT_SAME_TYPE}, SETUP(w.unit(300, 300, SIDE_OTHER)),
     false},
    {"CountLess", SCOND_COUNT_LESS, {OTHER, 3, SCOUNT_SAME_TYPE}, SETUP(w.unit(300, 300, SIDE_OTHER)), true},
    {"CountNotLess", SCOND_COUNT_LESS, {OTHER, 2, SCOUNT_SAME_TYPE}, SETUP(w.unit(300, 300, SIDE_OTHER)), false},
    {"CountEqual", SCOND_COUNT_EQUAL, {OTHER, 2, SCOUNT_SAME_TYPE}, SETUP(w.unit(300, 300, SIDE_OTHER)), true},
    {"CountOfNothing", SCOND_COUNT_EQUAL, {GONE, 0, SCOUNT_SAME_TYPE}, NOTHING, true},
    {"PhaseGreater", SCOND_COUNT_GREATER, {2, 0, SCOUNT_PHASE}, SETUP(phase_plan.current_phase = 3), true},
    {"PhaseLess", SCOND_COUNT_LESS, {4, 0, SCOUNT_PHASE}, SETUP(phase_plan.current_phase = 3), true},
    {"PhaseEqual", SCOND_COUNT_EQUAL, {3, 0, SCOUNT_PHASE}, SETUP(phase_plan.current_phase = 3), true},
    {"PhaseNotEqual", SCOND_COUNT_EQUAL, {2, 0, SCOUNT_PHASE}, SETUP(phase_plan.current_phase = 3), false},
    {"PowerReadsTheMainClock", SCOND_COUNT_GREATER, {10, 0, SCOUNT_POWER}, SETUP(main_clock = 10), true},
    {"PowerReadsTheMainClockAbove", SCOND_COUNT_LESS, {9, 0, SCOUNT_POWER}, SETUP(main_clock = 10), false},

    {"Selected", SCOND_SELECTED, {OTHER}, SETUP(w.o().selection = 1), true},
    {"SelectedNot", SCOND_SELECTED, {OTHER}, NOTHING, false},
    {"SelectedWhenTargeted", SCOND_SELECTED, {OTHER}, SETUP(w.o().selection = -1), false},
    {"SelectedSelfIsNoOperand", SCOND_SELECTED, {-2}, SETUP(object_table[w.self].selection = 1), false},
    {"NotSelected", SCOND_NOT_SELECTED, {OTHER}, SETUP(w.o().selection = 1), false},
    {"NotSelectedMissing", SCOND_NOT_SELECTED, {GONE}, NOTHING, true},
    {"Targeted", SCOND_TARGETED, {OTHER}, SETUP(w.o().selection = -1), true},
    {"TargetedWhenSelected", SCOND_TARGETED, {OTHER}, SETUP(w.o().selection = 1), false},
    {"NotTargeted", SCOND_NOT_TARGETED, {OTHER}, SETUP(w.o().selection = -1), false},
    {"NotTargetedPlain", SCOND_NOT_TARGETED, {OTHER}, NOTHING, true},

    {"ReconnedMarked", SCOND_RECONNED, {OTHER}, SETUP(w.o().self_destruct = 10), true},
    {"ReconnedNot", SCOND_RECONNED, {OTHER}, NOTHING, false},
    {"ReconnedMissing", SCOND_RECONNED, {GONE}, NOTHING, true},
    {"NotReconnedMarked", SCOND_NOT_RECONNED, {OTHER}, SETUP(w.o().self_destruct = 10), false},
    {"NotReconnedNot", SCOND_NOT_RECONNED, {OTHER}, NOTHING, true},
    {"NotReconnedMissing", SCOND_NOT_RECONNED, {GONE}, NOTHING, true},

    {"BuildLast", SCOND_BUILDLAST, {1}, NOTHING, false},
    {"NotBuildLast", SCOND_NOT_BUILDLAST, {1}, NOTHING, false},

    {"UnitInArea", SCOND_UNIT_IN_AREA, {OTHER, 900, 900, 1100, 1100}, NOTHING, true},
    {"UnitInAreaLowEdges", SCOND_UNIT_IN_AREA, {OTHER, 1000, 1000, 1001, 1001}, NOTHING, true},
    {"UnitInAreaHighEdgesOut", SCOND_UNIT_IN_AREA, {OTHER, 900, 900, 1000, 1000}, NOTHING, false},
    {"UnitInAreaWholeMap", SCOND_UNIT_IN_AREA, {OTHER, 0, 0, 0, 0}, NOTHING, true},
    {"UnitInAreaBoarding", SCOND_UNIT_IN_AREA, {OTHER, 900, 900, 1100, 1100},
     SETUP(w.o().boarding_carrier = w.self + 1), false},
    {"UnitInAreaMissing", SCOND_UNIT_IN_AREA, {GONE, 0, 0, 0, 0}, NOTHING, false},
    {"UnitNotInAreaInside", SCOND_UNIT_NOTIN_AREA, {OTHER, 900, 900, 1100, 1100}, NOTHING, false},
    {"UnitNotInAreaOutside", SCOND_UNIT_NOTIN_AREA, {OTHER, 0, 0, 500, 500}, NOTHING, true},
    {"UnitNotInAreaBoarding", SCOND_UNIT_NOTIN_AREA, {OTHER, 900, 900, 1100, 1100},
     SETUP(w.o().boarding_carrier = w.self + 1), true},
    {"UnitNotInAreaMissing", SCOND_UNIT_NOTIN_AREA, {GONE, 0, 0, 500, 500}, NOTHING, false},

    {"HeadToHeadAlone", SCOND_HEADTOHEAD, {}, NOTHING, false},
    {"HeadToHeadNetworked", SCOND_HEADTOHEAD, {}, SETUP(net_state = NET_STATE_HOST), true},

    {"BuildingOk", SCOND_BUILDING_OK, {}, SETUP(w.slot().flags = SCRIPT_SLOT_SITE_FOUND), true},
    {"BuildingOkNoSite", SCOND_BUILDING_OK, {}, SETUP(w.slot().flags = SCRIPT_SLOT_BUILD_REFUSED), false},
    {"BuildingNotOk", SCOND_BUILDING_NOT_OK, {}, SETUP(w.slot().flags = SCRIPT_SLOT_BUILD_REFUSED), true},
    {"BuildingNotOkSite", SCOND_BUILDING_NOT_OK, {}, SETUP(w.slot().flags = SCRIPT_SLOT_SITE_FOUND), false},

    {"EnemySupplyLess", SCOND_ENEMY_SUPPLY_LESS, {101}, SETUP(side_supply_table[1] = 100), true},
    {"EnemySupplyNotLess", SCOND_ENEMY_SUPPLY_LESS, {100}, SETUP(side_supply_table[1] = 100), false},
    {"FriendlySupplyLess", SCOND_FRIENDLY_SUPPLY_LESS, {101}, SETUP(side_supply_table[0] = 100), true},
    {"FriendlySupplyNotLess", SCOND_FRIENDLY_SUPPLY_LESS, {100}, SETUP(side_supply_table[0] = 100), false},

    {"LoopLessEqual", SCOND_LOOPCOUNT_LESSEQUAL, {5}, SETUP(w.slot().loop_count = 5), true},
    {"LoopNotLessEqual", SCOND_LOOPCOUNT_LESSEQUAL, {4}, SETUP(w.slot().loop_count = 5), false},
    {"LoopGreater", SCOND_LOOPCOUNT_GREATER, {4}, SETUP(w.slot().loop_count = 5), true},
    {"LoopNotGreater", SCOND_LOOPCOUNT_GREATER, {5}, SETUP(w.slot().loop_count = 5), false},
    {"LoopEqual", SCOND_LOOPCOUNT_EQUAL, {5}, SETUP(w.slot().loop_count = 5), true},
    {"LoopNotEqual", SCOND_LOOPCOUNT_EQUAL, {6}, SETUP(w.slot().loop_count = 5), false},

    {"PathOverLand", SCOND_PATHOK, {OTHER, 1600, 1500}, NOTHING, true},
    {"PathToTheStoredPoint", SCOND_PATHOK, {OTHER, -1, 0},
     SETUP(w.slot().point_x = 1600; w.slot().point_y = 1500), true},
    {"PathOfNobody", SCOND_PATHOK, {GONE, 1600, 1500}, NOTHING, false},

    {"ForcesInAreaCount", SCOND_FORCESINAREA, {1000, 1000, 10, SIDE_OWN, 1}, NOTHING, true},
    {"ForcesInAreaTooFew", SCOND_FORCESINAREA, {1000, 1000, 10, SIDE_OWN, 2}, NOTHING, false},
    {"ForcesInAreaAroundNothingFound", SCOND_FORCESINAREA, {-1, 0, 10, SIDE_OWN, 0}, NOTHING, false},
    {"ForcesInAreaAroundSelf", SCOND_FORCESINAREA, {-2, 0, 10, SIDE_OTHER, 1}, NOTHING, true},
    {"ForcesInAreaTyped", SCOND_FORCESINAREA,
     {1000, 1000, 10, static_cast<i32>(SCRIPT_FORCES_TYPED | (Scenario::FIRST_DEF << 2) | SIDE_OWN), 1}, NOTHING,
     true},
    {"ForcesInAreaTypedOther", SCOND_FORCESINAREA,
     {1000, 1000, 10, static_cast<i32>(SCRIPT_FORCES_TYPED | ((Scenario::FIRST_DEF + 1) << 2) | SIDE_OWN), 1},
     NOTHING, false},
    {"ForcesInAreaTypedAny", SCOND_FORCESINAREA,
     {1000, 1000, 10, static_cast<i32>(SCRIPT_FORCES_TYPED | SIDE_OWN), 1}, NOTHING, true},

    {"PatrolReady", SCOND_PATROLREADY, {}, SETUP(w.slot().patrol_kind = 2; w.slot().patrol_collecting = 1), true},
    {"PatrolReadyNoRing", SCOND_PATROLREADY, {}, SETUP(w.slot().patrol_kind = 4; w.slot().patrol_collecting = 1),
     false},
    {"PatrolReadyNotCollecting", SCOND_PATROLREADY, {}, SETUP(w.slot().patrol_kind = 2), false},
    {"NotPatrolReady", SCOND_NOT_PATROLREADY, {},
     SETUP(w.slot().patrol_kind = 2; w.slot().patrol_collecting = 1), false},
    {"NotPatrolReadyNoRing", SCOND_NOT_PATROLREADY, {},
     SETUP(w.slot().patrol_kind = 4; w.slot().patrol_collecting = 1), true},
    {"NotPatrolReadyNoKind", SCOND_NOT_PATROLREADY, {}, SETUP(w.slot().patrol_collecting = 1), true},
    {"NotPatrolReadyNotCollecting", SCOND_NOT_PATROLREADY, {}, SETUP(w.slot().patrol_kind = 1), true},

    {"ClockGreater", SCOND_CLOCK_GREATER, {99}, SETUP(mission_step_count = 100), true},
    {"ClockNotGreater", SCOND_CLOCK_GREATER, {100}, SETUP(mission_step_count = 100), false},
    {"ClockLess", SCOND_CLOCK_LESS, {101}, SETUP(mission_step_count = 100), true},
    {"ClockNotLess", SCOND_CLOCK_LESS, {100}, SETUP(mission_step_count = 100), false},

    {"EnemyIsBuilding", SCOND_ENEMYISBUILDING, {}, SETUP(script_enemy_building = 1), true},
    {"EnemyIsNotBuilding", SCOND_ENEMYISBUILDING, {}, NOTHING, false},
    {"NotEnemyIsBuilding", SCOND_NOT_ENEMYISBUILDING, {}, NOTHING, true},
    {"NotEnemyIsBuildingWhileIt", SCOND_NOT_ENEMYISBUILDING, {}, SETUP(script_enemy_building = 1), false},

    {"KilledResource", SCOND_KILLED_RESOURCE, {7},
     SETUP(destroyed_building_ring[0] = 7; destroyed_building_count = 1), true},
    {"KilledResourceOther", SCOND_KILLED_RESOURCE, {8},
     SETUP(destroyed_building_ring[0] = 7; destroyed_building_count = 1), false},
    {"KilledResourceNoName", SCOND_KILLED_RESOURCE, {0}, NOTHING, false},
    {"NotKilledResource", SCOND_NOTKILLED_RESOURCE, {8},
     SETUP(destroyed_building_ring[0] = 7; destroyed_building_count = 1), true},
    {"NotKilledResourceFound", SCOND_NOTKILLED_RESOURCE, {7},
     SETUP(destroyed_building_ring[0] = 7; destroyed_building_count = 1), false},

    {"SkirmishDifficulty", SCOND_SKIRMISH_DIFFICULTY, {2}, SETUP(skirmish_difficulty = 2), true},
    {"SkirmishDifficultyOther", SCOND_SKIRMISH_DIFFICULTY, {1}, SETUP(skirmish_difficulty = 2), false},
    {"NotSkirmishDifficulty", SCOND_NOT_SKIRMISH_DIFFICULTY, {1}, SETUP(skirmish_difficulty = 2), true},
    {"NotSkirmishDifficultySame", SCOND_NOT_SKIRMISH_DIFFICULTY, {2}, SETUP(skirmish_difficulty = 2), false},
};

// The generator names each test after its row, so a failure reads
// Code/ConditionTable.HoldsAsTheTableSays/InAreaCounts instead of ending in a bare index.
INSTANTIATE_TEST_SUITE_P(Code, ConditionTable, testing::ValuesIn(condition_cases),
                         [](const testing::TestParamInfo<ConditionCase>& info) { return info.param.name; });

// --- What conditions change ---------------------------------------------------------

TEST_F(Conditions, WonByAndLoseByTakeTheHandOver) {
    // Result 1 goes with a win and 2 with a loss; the group sits in a variable of its own for
    // each.
    trigger_result = 1;
    trigger_won_by_group = 2;
    EXPECT_TRUE(eval(SCOND_WON_BY, {2}));
    // A condition that holds also consumes the result, so one win answers one IF line.
    EXPECT_EQ(trigger_result, 0);
    // The group is cleared to -1 as well, so a later win cannot be matched against the old group.
    EXPECT_EQ(trigger_won_by_group, -1);
    // The same question again, with nothing changed between: only the first asking could have made
    // it fail.
    EXPECT_FALSE(eval(SCOND_WON_BY, {2}));

    // The loss is set up afresh, since the win above left the result at 0.
    trigger_result = 2;
    trigger_lost_by_group = 4;
    EXPECT_TRUE(eval(SCOND_LOSE_BY, {4}));
    EXPECT_EQ(trigger_result, 0);
    // A loss is used up in the same way as a win.
    EXPECT_FALSE(eval(SCOND_LOSE_BY, {4}));
}

TEST_F(Conditions, EnemySupplyLessLeavesItsAmountForRepeatIfEasy) {
    // 1000 is well above the 250 asked about, so the condition fails. That matters here, because
    // the amount has to be stored even when the answer is no.
    side_supply_table[1] = 1000;
    EXPECT_FALSE(eval(SCOND_ENEMY_SUPPLY_LESS, {250}));
    EXPECT_EQ(script_supply_threshold, 250);
    // Only the side effect counts, so the answer is dropped. The friendly form must not write its
    // 900 over the 250 left by the enemy form.
    eval(SCOND_FRIENDLY_SUPPLY_LESS, {900});
    EXPECT_EQ(script_supply_threshold, 250);
}

TEST_F(Conditions, AKillIsTakenOutOfTheRingOnce) {
    // Two kills of the same type with a gap between them, so the test can tell which of the two is
    // taken first.
    destroyed_building_ring[3] = 7;
    destroyed_building_ring[5] = 7;
    // Six kills put the newest at position 5. The search answers with the position plus one, here
    // 6, which leaves 0 free to mean not found.
    destroyed_building_count = 6;
    // The newest first.
    EXPECT_EQ(scr_find_killed_type(7), 6);
    // Holding takes the kill out of the ring: the newer entry, at position 5, is zeroed and the
    // older one stays for the next asking.
    EXPECT_TRUE(eval(SCOND_KILLED_RESOURCE, {7}));
    EXPECT_EQ(destroyed_building_ring[5], 0);
    // The NOT form fails because a kill is still there, yet it uses up that kill too. Position 3
    // is empty afterwards, although the condition did not hold.
    EXPECT_FALSE(eval(SCOND_NOTKILLED_RESOURCE, {7}));
    EXPECT_EQ(destroyed_building_ring[3], 0);
    // Both kills are spent, so the two forms now give opposite answers and go on doing so until
    // another kill is recorded.
    EXPECT_FALSE(eval(SCOND_KILLED_RESOURCE, {7}));
    EXPECT_TRUE(eval(SCOND_NOTKILLED_RESOURCE, {7}));
}

TEST_F(Conditions, TheKillRingIsSearchedBackFromItsNewestEntryAcrossTheWrap) {
    // 40 kills: the ring holds kills 8..39, the newest at position 7.
    for (u32 k = 0; k < 40; ++k) destroyed_building_ring[k % DESTROYED_RING_SIZE] = 100 + static_cast<i32>(k);
    // Kill k has type 100 + k, so a type tells which kill it was. The count runs on past the
    // ring's 32 entries and is not wrapped itself.
    destroyed_building_count = 40;
    // Kill 39, the newest, is at position 39 - 32 = 7, which gives 8.
    EXPECT_EQ(scr_find_killed_type(139), 8);
    // Kill 8 is the oldest still held. It lies at position 8, just after the newest, so the search
    // must step back from 0 to the ring's end and go all the way round to reach it.
    EXPECT_EQ(scr_find_killed_type(108), 9);
    // Kill 7 shared position 7 with kill 39 and was overwritten, so it cannot be found.
    EXPECT_EQ(scr_find_killed_type(107), 0);
    EXPECT_EQ(scr_find_killed_type(-1), 0);
}

TEST_F(Conditions, SelectionMarksOfNoObjectAreNeither) {
    // Row 0 stands for no object. A mark placed there by hand must be ignored, whichever sign it
    // has.
    object_table[0].selection = 1;
    EXPECT_FALSE(scr_is_object_selected(0));
    object_table[0].selection = -1;
    EXPECT_FALSE(scr_is_object_targeted(0));
    // Row 0 is cleaned before going on. The row asked about next is one past the table's end, and
    // it must be refused rather than read.
    object_table[0].selection = 0;
    EXPECT_FALSE(scr_is_object_selected(OBJ_TABLE_ROWS));
    // Selected does not mean exactly 1: another positive mark counts as well, while the table's
    // rows show -1 meaning targeted.
    o().selection = 0x1000;
    EXPECT_TRUE(scr_is_object_selected(other));
}

TEST_F(Conditions, ForcesInAreaAroundTheFoundObjectReachesItsHalfSizeOnAllFourSides) {
    // The centre is given as -1 below, so the square is laid around the found tank at (1000,
    // 1000).
    find_other();
    // Each point is exactly the half size of 100 away along one axis, and all four must count,
    // unlike the high edges of UNIT_IN_AREA.
    const i32 edge[4][2] = {{1100, 1000}, {900, 1000}, {1000, 1100}, {1000, 900}};
    for (const auto& at : edge) unit(static_cast<f32>(at[0]), static_cast<f32>(at[1]), SIDE_OTHER);
    // One unit further out on each side, so a square too large by one would count more than four.
    const i32 beyond[4][2] = {{1101, 1000}, {899, 1000}, {1000, 1101}, {1000, 899}};
    for (const auto& at : beyond) unit(static_cast<f32>(at[0]), static_cast<f32>(at[1]), SIDE_OTHER);
    // The pair fixes the count at exactly four: at least 4 holds and at least 5 does not. The
    // scripted tank is on SIDE_OTHER too and must lie outside the square for this to work out.
    EXPECT_TRUE(eval(SCOND_FORCESINAREA, {-1, 0, 100, SIDE_OTHER, 4}));
    EXPECT_FALSE(eval(SCOND_FORCESINAREA, {-1, 0, 100, SIDE_OTHER, 5}));
    // The found object counts itself on its own side.
    EXPECT_TRUE(eval(SCOND_FORCESINAREA, {-1, 0, 100, SIDE_OWN, 1}));
}

TEST_F(Conditions, SquaresReachingPastTheNumbersDoNotWrap) {
    // A centre near the largest coordinate: the corners are worked out wide
    // and held, so the square still holds the unit rather than turning over.
    EXPECT_TRUE(eval(SCOND_IN_AREA, {SIDE_OWN, 1, 1000, 1000, 0x7FFFFFF0}));
    // The operands come in another order here: centre and half size first, then side and count.
    // 1000 + 0x7FFFFFF0 is 2147484632, beyond the largest i32 of 2147483647; wrapped to a negative
    // number, the high edge would shut the unit out.
    EXPECT_TRUE(eval(SCOND_FORCESINAREA, {1000, 1000, 0x7FFFFFF0, SIDE_OWN, 1}));
    // The low corner is 0 and the high one is about twice the largest i32. With the high corner
    // held at the limit the tank at 1000 is inside, so the one unit asked for is found and the NOT
    // form fails.
    EXPECT_FALSE(eval(SCOND_NOTIN_AREA, {SIDE_OWN, 1, 0x7FFFFFF0, 0x7FFFFFF0, 0x7FFFFFF0}));
}

TEST_F(Conditions, PathOkFailsWhereNoWayLeadsAndHoldsForFlyers) {
    // A lake of open sea: a tank cannot get to its middle.
    world.paint_rect(40, 30, 60, 50, TERRAIN_OCEAN);
    // All three askings use the same tank and the same point, so a change in the answer can only
    // come from the scripted object's own state.
    EXPECT_FALSE(eval(SCOND_PATHOK, {OTHER, 1600, 1280}));
    // Whether the scripted object flies decides, not the object tested.
    object_table[self].mode_byte = MODE_HELICOPTER;
    // Nothing about the tested tank has changed and the sea is still there; the helicopter mode of
    // the scripted object is enough.
    EXPECT_TRUE(eval(SCOND_PATHOK, {OTHER, 1600, 1280}));
    // The mode is cleared first, so that the next check rests on altitude alone.
    object_table[self].mode_byte = 0;
    // Being above the ground also counts as flying, without any helicopter mode.
    placement_table[self].altitude = 10;
    EXPECT_TRUE(eval(SCOND_PATHOK, {OTHER, 1600, 1280}));
}

// The table can only show keys that are not held, since a held key needs a window and pumped
// input.
TEST_F(Conditions, KeyPressedWhileTheKeyIsHeld) {
    MainWindow window;
    // An ASSERT, because without a window the key checks below would mean nothing.
    ASSERT_TRUE(window.ok());
    inject_key('K', true);
    // The injected key is taken in when the frame is pumped, so each change of a key is followed
    // by a pump before the condition is asked.
    plat_pump_frame();
    EXPECT_TRUE(eval(SCOND_KEY_PRESSED, {'K'}));
    // Another key stays up, so the condition looks at the key it was given and not at whether
    // anything is held. K is still down for the check that follows: cut to 16 bits, 'K' + 0x10000
    // would be 'K' again and would wrongly hold.
    EXPECT_FALSE(eval(SCOND_KEY_PRESSED, {'J'}));
    // The key number is held to the keyboard's table before it is looked up.
    EXPECT_FALSE(eval(SCOND_KEY_PRESSED, {'K' + 0x10000}));
    // The condition follows the key's present state, so it must fail once the release has been
    // pumped, even though it held before.
    inject_key('K', false);
    plat_pump_frame();
    EXPECT_FALSE(eval(SCOND_KEY_PRESSED, {'K'}));
}

}  // namespace

#undef SETUP
#undef NOTHING
}  // namespace script_conditions_test_cpp
