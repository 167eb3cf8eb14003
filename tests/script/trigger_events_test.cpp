// Mission events and the per-frame poll: what each condition code tests, the
// win and lose groups, the countdown before the end and the hand-over to the
// command scripts.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

#include "ai/behaviour_wait.h"
#include "ai/damage.h"
#include "ai/orders.h"
#include "script/script_slots.h"
#include "script/trigger_events.h"
#include "script_world.h"
#include "sim/armour_classes.h"
#include "sim/kind_codes.h"
#include "sim/order_codes.h"
#include "ui/selection.h"

namespace trigger_events_test_cpp {

namespace {

// Trigger words that stand for something of the test world, filled in when a
// record is made: the ids and rows of its units.
constexpr i32 ID_A = -9001, ID_B = -9002, ID_C = -9003, ID_GONE = -9004;
// BASES_FOUND records list object rows where the others list ids, so a row needs a placeholder of
// its own.
constexpr i32 ROW_A = -9101;
// The world of ScriptWorld: 8 x 6 cells.
constexpr i32 FAR_X = 8 * 320, FAR_Y = 6 * 320;

// Adds three known units and empty trigger tables to ScriptWorld. Tests describe records with
// placeholder words, file them with win or lose, and then raise events or poll.
class Triggers : public ScriptWorld {
protected:
    // A: ours at (400, 400); B: theirs at (1000, 1000); C: ours at (1500, 500).
    i32 a = 0, b = 0, c = 0;
    // Definitions, not rows: tests pass them to unit() when they need such an object.
    i32 bridge = 0, flag = 0;

    void SetUp() override {
        // The map and the tank definition come from the base set-up, and the unit() calls below
        // need both.
        ScriptWorld::SetUp();
        trig_reset_mission_tables();
        trigger_check_on = 1;
        trigger_flags_pending = 0;
        // The countdown is global and does not refill by itself, so each test must start from the
        // full value. Tests that want the verdict on the first met poll set it to 1.
        trigger_end_countdown = TRIGGER_END_COUNTDOWN;
        simulation_paused = 0;
        trigger_context_side = 0;
        std::memset(psyops_counter_table, 0, sizeof psyops_counter_table);
        bridge = world.add_def(1, "Bridge", DEF_TYPE_BRIDGE, 0.0f);
        flag = world.add_def(2, "Flag", DEF_TYPE_BUILDING, 0.0f, ARMOR_SUPPLY_STATION);
        // The world's own scripted object stands where A does: out of the way.
        placement_table[self].x = placement_table[self].y = 2400;
        a = unit(400, 400, SIDE_OWN);
        // Their only unit on the map. The scripted object is also theirs, but at y 2400 it stands
        // past the lower edge at 1920, so counts over the map find one enemy.
        b = unit(1000, 1000, SIDE_OTHER);
        c = unit(1500, 500, SIDE_OWN);
    }
    void TearDown() override {
        // Records and group sizes live in global tables, so they are emptied here as well as in
        // SetUp.
        trig_reset_mission_tables();
        trigger_check_on = 0;
        simulation_paused = 0;
        ScriptWorld::TearDown();
    }

    // Words that are no placeholder pass through unchanged, so a record can mix coordinates,
    // counts and ids. Units beyond A, B and C have no placeholder, and tests write their ids into
    // the record afterwards.
    i32 resolve(i32 w) const {
        switch (w) {
        case ID_A: return id_of(a);
        case ID_B: return id_of(b);
        case ID_C: return id_of(c);
        // An id that belongs to no unit, for conditions that name an object no longer there.
        case ID_GONE: return 0x7ABCDE;
        case ROW_A: return a;
        default: return w;
        }
    }
    // A record of the code with words 1..9 as given.
    TriggerRecord record(i32 code, std::array<i32, 9> words) const {
        // Zeroing the record matters: the satisfied word must start at 0, and words not given must
        // read as unset.
        TriggerRecord r{};
        r.word[TRIGGER_WORD_CODE] = code;
        for (i32 k = 0; k < 9; ++k) r.word[k + 1] = resolve(words[k]);
        return r;
    }
    // Files a win record as a loaded mission would have it. The group comes from the ninth word
    // given. Tests hold the returned reference across later calls, so the table must not move its
    // records.
    TriggerRecord& win(i32 code, std::array<i32, 9> words) {
        TriggerRecord& r = win_trigger_table[win_trigger_count++] = record(code, words);
        // A group is met only when as many of its records are satisfied as its size says, so the
        // size must grow with every record added.
        ++win_group_size[r.word[TRIGGER_WORD_GROUP]];
        return r;
    }
    // The same for the lose table, which has its own count and its own group sizes: group 2 here
    // and group 2 among the win records are separate.
    TriggerRecord& lose(i32 code, std::array<i32, 9> words) {
        TriggerRecord& r = lose_trigger_table[lose_trigger_count++] = record(code, words);
        ++lose_group_size[r.word[TRIGGER_WORD_GROUP]];
        return r;
    }
    // One round of eight polls: the conditions are tested once in it. The
    // last poll's answer.
    static i32 poll_round() {
        i32 answer = 0;
        // Eight calls in a row contain exactly one testing poll wherever the cycle stands, so
        // callers need not know its phase.
        for (i32 i = 0; i < 8; ++i) answer = trig_handle_event(0, TRIGGER_EVENT_POLL);
        return answer;
    }
    static i32 poll() { return trig_handle_event(0, TRIGGER_EVENT_POLL); }
    // A command script's WON_BY g.
    i32 won_by(i32 group) {
        const i32 instr[7] = {SOP_IF, SCOND_WON_BY, group, 0, 0, 0, 0};
        return scr_evaluate_condition(SLOT, instr);
    }
    i32 lose_by(i32 group) {
        const i32 instr[7] = {SOP_IF, SCOND_LOSE_BY, group, 0, 0, 0, 0};
        return scr_evaluate_condition(SLOT, instr);
    }
};

// --- Every code's main path ---------------------------------------------------------

struct CodeCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    i32 code;
    // Words 1..9 of the record. Those left out of the braces are 0.
    std::array<i32, 9> words;
    i32 event_row;  // ROW_A, or 0 for no event object
    // The number that goes with the event. Its meaning depends on the code: a side for
    // DESTROYED_IN_LOCATION, 1 for an entry and 2 for a sprung trap for TRAP.
    i32 extra;
    // Runs once the units stand and before the record is made, and puts the world into the state
    // that the case needs.
    void (*setup)(i32 a, i32 b, i32 c);
    i32 satisfied;  // word 13 afterwards
};

void nothing(i32, i32, i32) {}
// The attacker is kept as the plain row, unlike the carrier fields, which hold the row plus one.
void a_hit_by_b(i32 a, i32 b, i32) { object_table[a].attacker = b; }
void a_group_bit(i32 a, i32, i32) { object_table[a].flags |= OBJF_GROUP_ACTIVE; }
// A PSYOPS record reacts only as a doctrine record and only to an event of its own side, so both
// are set here. The scoring variant below differs in the kind alone.
void doctrine_record_and_own_side(i32, i32, i32) {
    phase_trigger_kind[0] = PHASE_KIND_DOCTRINE;
    trigger_context_side = SIDE_OWN;
}
void scoring_record_and_own_side(i32, i32, i32) {
    phase_trigger_kind[0] = PHASE_KIND_SCORING;
    trigger_context_side = SIDE_OWN;
}
// Stands exactly at the threshold of PsyopsCountReached and one below that of PsyopsCountShort.
void own_counter_at_3(i32, i32, i32) { psyops_counter_table[SIDE_OWN] = 3; }
void a_defends(i32 a, i32, i32) { object_table[a].process = ai_state_wait_and_defend; }
void a_aboard_c(i32 a, i32, i32 c) {
    object_table[a].process = ai_state_wait_and_defend;
    // Stored as the row plus one, so that 0 can mean not aboard anything.
    object_table[a].carrier = c + 1;
}
// Boarding is a state of its own beside being aboard: the unit has a carrier to go to while its
// carrier field is still 0.
void a_boards_c(i32 a, i32, i32 c) { object_table[a].boarding_carrier = c + 1; }
void clock_at_5(i32, i32, i32) { main_clock = 5; }
// The placement kind makes an object a base for BASEINAREA. Its definition stays the tank's.
void a_is_base(i32 a, i32, i32) { placement_table[a].kind = PLACE_KIND_LODGE_4; }
void a_selected(i32 a, i32, i32) { object_table[a].selection = MARK_SELECTED; }
void a_armed(i32 a, i32, i32) { object_table[a].slot_weapon[2] = 1; }

// Rectangles: around A only, and the whole map.
#define AROUND_A 300, 300, 500, 500
// Expands to four words in the order near x, near y, far x, far y, so the words after it in a case
// move up by four.
#define WHOLE 0, 0, FAR_X, FAR_Y

// A is at (400, 400). LocationWithin is 10 off on both axes and still met, so the reach is a
// square; 389 makes it 11. TrapSprung starts with two entries, and one sprung makes 50 percent.
// TrapNotEnough only adds a second entry. InterdictTimerOut needs just one of its words at 0. A
// negative count in AIRDEFENSEINAREA means at most that many, so -1 accepts the one armed unit.
// The flag at (2000, 1500) is 2500 from the origin, far beyond the reach of 100 in
// FlagsOwnedOutOfReach.
const CodeCase code_cases[] = {
    {"AttackedListed", TRIGGER_ATTACKED, {ID_C, ID_A}, ROW_A, 0, nothing, 1},
    {"AttackedNotListed", TRIGGER_ATTACKED, {ID_C, ID_B}, ROW_A, 0, nothing, 0},
    {"AttackedOnAPoll", TRIGGER_ATTACKED, {}, 0, 0, nothing, 0},
    {"Destroyed", TRIGGER_DESTROYED, {ID_A}, ROW_A, 0, nothing, 1},
    {"Jammed", TRIGGER_JAMMED, {ID_A}, ROW_A, 0, nothing, 1},
    {"LocationWithin", TRIGGER_LOCATION, {ID_A, 410, 390, 10}, ROW_A, 0, nothing, 1},
    {"LocationJustOutside", TRIGGER_LOCATION, {ID_A, 410, 389, 10}, ROW_A, 0, nothing, 0},
    {"LocationOtherObject", TRIGGER_LOCATION, {ID_C, 400, 400, 10}, ROW_A, 0, nothing, 0},
    {"DestroyedInLocationTheirsGone", TRIGGER_DESTROYED_IN_LOCATION, {AROUND_A}, 0, SIDE_OTHER, nothing, 1},
    {"DestroyedInLocationOursThere", TRIGGER_DESTROYED_IN_LOCATION, {AROUND_A}, 0, SIDE_OWN, nothing, 0},
    {"KeytargetFlagged", TRIGGER_KEYTARGET, {ID_A}, ROW_A, 0, a_group_bit, 1},
    {"KeytargetNotFlagged", TRIGGER_KEYTARGET, {ID_A}, ROW_A, 0, nothing, 0},
    {"KeytargetWantsClear", TRIGGER_KEYTARGET, {ID_A, 0, 0, 0, 1}, ROW_A, 0, nothing, 1},
    {"Recontarget", TRIGGER_RECONTARGET, {ID_A}, ROW_A, 0, a_group_bit, 1},
    {"EnemyForcesEnough", TRIGGER_ENEMYFORCES, {1, 0, 0, 0, 0}, 0, 0, nothing, 1},
    {"EnemyForcesTooFew", TRIGGER_ENEMYFORCES, {2, 0, 0, 0, 0}, 0, 0, nothing, 0},
    {"FriendlyForcesEnough", TRIGGER_FRIENDLYFORCES, {2, 0, 0, 0, 0, DEF_TYPE_LAND}, 0, 0, nothing, 1},
    {"FriendlyForcesTooFew", TRIGGER_FRIENDLYFORCES, {5, 0, 0, 0, 0}, 0, 0, nothing, 0},
    {"AttackedAlsByThatType", TRIGGER_ATTACKED_ALS, {ID_A, 0, 0, 0, DEF_TYPE_LAND}, ROW_A, 0, a_hit_by_b, 1},
    {"AttackedAlsByOtherType", TRIGGER_ATTACKED_ALS, {ID_A, 0, 0, 0, DEF_TYPE_AIR}, ROW_A, 0, a_hit_by_b, 0},
    {"AttackedAlsNoAttacker", TRIGGER_ATTACKED_ALS, {ID_A, 0, 0, 0, DEF_TYPE_LAND}, ROW_A, 0, nothing, 0},
    {"DestroyedAls", TRIGGER_DESTROYED_ALS, {ID_A, 0, 0, 0, DEF_TYPE_LAND}, ROW_A, 0, a_hit_by_b, 1},
    {"InOrderFirstInLine", TRIGGER_ATTACKED_ALSINORDER, {ID_A, 0, 0, 0, DEF_TYPE_LAND}, ROW_A, 0, a_hit_by_b, 1},
    {"InOrderOutOfTurn", TRIGGER_DESTROYED_ALSINORDER,
     {ID_C, ID_A, 0, 0, DEF_TYPE_LAND, DEF_TYPE_LAND}, ROW_A, 0, a_hit_by_b, 0},
    {"PickedUpLast", TRIGGER_PICKEDUP, {ID_A}, ROW_A, 0, nothing, 1},
    {"PickedUpOneOfTwo", TRIGGER_PICKEDUP, {ID_A, ID_C}, ROW_A, 0, nothing, 0},
    {"AlsForcesAtMost", TRIGGER_ALSFORCES, {0, SIDE_OWN, 1, AROUND_A}, 0, 0, nothing, 1},
    {"AlsForcesTooMany", TRIGGER_ALSFORCES, {0, SIDE_OWN, 0, AROUND_A}, 0, 0, nothing, 0},
    {"AirAttackAirDefListed", TRIGGER_AIRATTACKAIRDEF, {ID_A}, ROW_A, 0, nothing, 1},
    {"JointFireNotListed", TRIGGER_JOINTFIRE, {ID_C}, ROW_A, 0, nothing, 0},
    {"WrongTarget", TRIGGER_WRONG_TARGET, {ID_A}, ROW_A, 3, nothing, 1},
    {"InterdictTimerOut", TRIGGER_INTERDICT, {0, 5}, ROW_A, 0, nothing, 1},
    {"InterdictTimerRunning", TRIGGER_INTERDICT, {4}, ROW_A, 0, nothing, 0},
    {"CoordinateFireLinesNever", TRIGGER_COORDINATEFIRELINES, {ID_A}, ROW_A, 0, nothing, 0},
    {"FratrisideNever", TRIGGER_FRATRISIDE, {ID_A}, ROW_A, 0, nothing, 0},
    {"PsyopsOnDoctrine", TRIGGER_PSYOPS, {SIDE_OWN, 3}, ROW_A, 0, doctrine_record_and_own_side, 1},
    {"PsyopsOnScoring", TRIGGER_PSYOPS, {SIDE_OWN, 3}, ROW_A, 0, scoring_record_and_own_side, 0},
    {"PsyopsOtherSide", TRIGGER_PSYOPS, {SIDE_OTHER, 3}, ROW_A, 0, doctrine_record_and_own_side, 0},
    {"PsyopsCountReached", TRIGGER_PSYOPS_COUNT, {SIDE_OWN, 3}, ROW_A, 0, own_counter_at_3, 1},
    {"PsyopsCountShort", TRIGGER_PSYOPS_COUNT, {SIDE_OWN, 4}, ROW_A, 0, own_counter_at_3, 0},
    {"MoralTarget", TRIGGER_MORALTARGET, {ID_A}, ROW_A, 0, nothing, 1},
    {"Mpw", TRIGGER_MPW, {}, ROW_A, 0, nothing, 1},
    {"TargetUnit", TRIGGER_TARGET_UNIT, {ID_A}, ROW_A, 0, nothing, 1},
    {"TargetForceInArea", TRIGGER_TARGET_FORCE_IN_AREA, {ID_A}, ROW_A, 0, nothing, 1},
    {"SatelliteMove", TRIGGER_SATELLITE_MOVE, {ID_A}, ROW_A, 0, nothing, 1},
    {"TimerRunOut", TRIGGER_TIMER, {0}, 0, 0, nothing, 1},
    {"TimerRunning", TRIGGER_TIMER, {5}, 0, 0, nothing, 0},
    {"PatrolInArea", TRIGGER_PATROL_IN_AREA, {AROUND_A, ID_A}, 0, 0, a_defends, 1},
    {"PatrolNotDefending", TRIGGER_PATROL_IN_AREA, {AROUND_A, ID_A}, 0, 0, nothing, 0},
    {"UnitsInArea", TRIGGER_UNITS_IN_AREA, {AROUND_A, ID_C, ID_A}, 0, 0, nothing, 1},
    {"UnitsInAreaAboard", TRIGGER_UNITS_IN_AREA, {AROUND_A, ID_A}, 0, 0, a_aboard_c, 0},
    {"UnitsAreLodged", TRIGGER_UNITS_ARE_LODGED, {ID_A, ID_C, ID_GONE}, 0, 0, nothing, 1},
    {"UnitsAreLodgedOneBoarding", TRIGGER_UNITS_ARE_LODGED, {ID_A, ID_C}, 0, 0, a_boards_c, 0},
    {"UnitsAreLodgedAllGone", TRIGGER_UNITS_ARE_LODGED, {ID_GONE}, 0, 0, nothing, 0},
    {"MainClockAt", TRIGGER_MAINCLOCKAT, {5}, 0, 0, clock_at_5, 1},
    {"MainClockNotYet", TRIGGER_MAINCLOCKAT, {4}, 0, 0, clock_at_5, 0},
    {"BaseInArea", TRIGGER_BASEINAREA, {AROUND_A}, 0, 0, a_is_base, 1},
    {"BaseInAreaNone", TRIGGER_BASEINAREA, {AROUND_A}, 0, 0, nothing, 0},
    {"BaseInAreaWholeMap", TRIGGER_BASEINAREA, {300, 300, 0, 0}, 0, 0, a_is_base, 1},
    {"BasesFoundHit", TRIGGER_BASES_FOUND, {ROW_A, 0, 0, 0, 1}, ROW_A, 1, nothing, 1},
    {"BasesFoundOneLeft", TRIGGER_BASES_FOUND, {ROW_A, 0, 0, 0, 2}, ROW_A, 1, nothing, 0},
    {"BridgeInArea", TRIGGER_BRIDGE_IN_AREA, {SIDE_OWN, WHOLE}, 0, 0, nothing, 1},
    {"BridgeInAreaTheirs", TRIGGER_BRIDGE_IN_AREA, {SIDE_OTHER, WHOLE}, 0, 0, nothing, 0},
    {"Selected", TRIGGER_SELECTED, {ID_A, ID_GONE}, 0, 0, a_selected, 1},
    {"SelectedNot", TRIGGER_SELECTED, {ID_A}, 0, 0, nothing, 0},
    {"SelectedAllGone", TRIGGER_SELECTED, {ID_GONE}, 0, 0, nothing, 0},
    {"NoopNever", TRIGGER_NOOP, {}, 0, 0, nothing, 0},
    {"TrapSprung", TRIGGER_TRAP, {50, 0, 0, 0, 2, 0}, ROW_A, 2, nothing, 1},
    {"TrapNotEnough", TRIGGER_TRAP, {50, 0, 0, 0, 1, 0}, ROW_A, 1, nothing, 0},
    {"AirDefenceAtLeast", TRIGGER_AIRDEFENSEINAREA, {SIDE_OWN, 1, WHOLE}, 0, 0, a_armed, 1},
    {"AirDefenceNone", TRIGGER_AIRDEFENSEINAREA, {SIDE_OWN, 1, WHOLE}, 0, 0, nothing, 0},
    {"AirDefenceAtMost", TRIGGER_AIRDEFENSEINAREA, {SIDE_OWN, -1, WHOLE}, 0, 0, a_armed, 1},
    {"FlagsOwned", TRIGGER_FLAGSOWNED, {SIDE_OWN, 1}, 0, 0, nothing, 1},
    {"FlagsOwnedOutOfReach", TRIGGER_FLAGSOWNED, {SIDE_OWN, 1, 0, 0, 100}, 0, 0, nothing, 0},
    {"FlagsOwnedTooFew", TRIGGER_FLAGSOWNED, {SIDE_OWN, 2}, 0, 0, nothing, 0},
    {"UnnamedCodeNever", 11, {ID_A}, ROW_A, 0, nothing, 0},
};

// Each case gets a fresh Triggers world, so no record or counter carries over from one code to the
// next.
class CodeTable : public Triggers, public testing::WithParamInterface<CodeCase> {};

TEST_P(CodeTable, MainPath) {
    const CodeCase& k = GetParam();
    // With the bridge and the flag our side has four objects on the map. FriendlyForcesTooFew
    // therefore asks for five, and FriendlyForcesEnough filters by land type to get its two.
    unit(1200, 1200, SIDE_OWN, bridge);
    unit(2000, 1500, SIDE_OWN, flag);
    k.setup(a, b, c);
    // Entry 0 is the one whose kind the psyops setups fill in, so the record has to go there and
    // not into a local.
    phase_trigger_table[0] = record(k.code, k.words);
    // The event row does not pass through record(), so its placeholder is replaced here. 0 stays 0
    // and means no object.
    const i32 row = k.event_row == ROW_A ? a : k.event_row;
    // Calls the test of the condition directly, so neither the eight-poll cycle nor the groups
    // have a say in the result.
    trig_evaluate_trigger(&phase_trigger_table[0], k.code, row, k.extra);
    EXPECT_EQ(phase_trigger_table[0].word[TRIGGER_WORD_SATISFIED], k.satisfied);
}

INSTANTIATE_TEST_SUITE_P(Code, CodeTable, testing::ValuesIn(code_cases),
                         [](const testing::TestParamInfo<CodeCase>& info) { return info.param.name; });

// --- What the codes write back ----------------------------------------------------------

TEST_F(Triggers, ARecordIsOnlyTestedUnderItsOwnCode) {
    TriggerRecord r = record(TRIGGER_ATTACKED, {ID_A});
    // The event is about A, which the record lists, so only the differing code can hold it back.
    EXPECT_EQ(trig_evaluate_trigger(&r, TRIGGER_DESTROYED, a, 0), 0);
    EXPECT_EQ(r.word[TRIGGER_WORD_SATISFIED], 0);
    // Here the codes do agree, both being 0, and the empty record must still not be met.
    TriggerRecord empty{};
    EXPECT_EQ(trig_evaluate_trigger(&empty, 0, a, 0), 0);
}

TEST_F(Triggers, AnEventRowOutsideTheTableOrWithoutAnIdIsNoObject) {
    // MPW is met by an event about any object and needs no words, so a 0 below can only come from
    // the row being turned down.
    TriggerRecord r = record(TRIGGER_MPW, {});
    EXPECT_EQ(trig_evaluate_trigger(&r, TRIGGER_MPW, OBJ_TABLE_ROWS, 0), 0);
    EXPECT_EQ(trig_evaluate_trigger(&r, TRIGGER_MPW, -5, 0), 0);
    // An id of 0 marks a row that is not in use, even though its number lies within the table.
    object_table[a].id = 0;
    EXPECT_EQ(trig_evaluate_trigger(&r, TRIGGER_MPW, a, 0), 0);
    EXPECT_EQ(r.word[TRIGGER_WORD_SATISFIED], 0);
}

TEST_F(Triggers, AttackedWithW5NeedsAllFourObjectsAttacked) {
    const i32 d = unit(1600, 500, SIDE_OWN);
    const i32 rows[4] = {a, c, d, b};
    TriggerRecord& r = win(TRIGGER_ATTACKED, {ID_A, ID_C, 0, ID_B, 1});
    // The fourth unit has no placeholder, so its id goes in by hand.
    r.word[3] = id_of(d);
    for (i32 i = 0; i < 4; ++i) {
        // Checked before every hit, so one, two and three of the four are each shown not to be
        // enough.
        EXPECT_EQ(r.word[TRIGGER_WORD_SATISFIED], 0) << "before hit " << i;
        // A hit through the damage code, which raises the event.
        ai_apply_damage(rows[i], 1, 0);
    }
    EXPECT_EQ(r.word[TRIGGER_WORD_SATISFIED], 1);
    // Each hit clears the word of the object it struck. The combined value is 0 only if all four
    // are gone.
    EXPECT_EQ(r.word[1] | r.word[2] | r.word[3] | r.word[4], 0);
}

TEST_F(Triggers, AttackedWithoutW5TakesAnyOneAndStaysMet) {
    TriggerRecord& r = win(TRIGGER_ATTACKED, {ID_A, ID_C});
    ai_apply_damage(c, 1, 0);
    EXPECT_EQ(r.word[TRIGGER_WORD_SATISFIED], 1);
    EXPECT_EQ(r.word[2], id_of(c));  // the list stays as it was
    // B is not in the list. The answer is still 1, because a met ATTACKED record is not cleared by
    // an event that does not fit.
    EXPECT_EQ(trig_evaluate_trigger(&r, TRIGGER_ATTACKED, b, 0), 1);
}

TEST_F(Triggers, InOrderTriggerEmptiesEachWordInTurn) {
    object_table[a].attacker = b;
    object_table[c].attacker = b;
    // Words 5 and 6 give the attacker's type for words 1 and 2. Both units were hit by a land
    // unit, so only the order can make a difference.
    TriggerRecord r = record(TRIGGER_ATTACKED_ALSINORDER, {ID_A, ID_C, 0, 0, DEF_TYPE_LAND, DEF_TYPE_LAND});
    trig_evaluate_trigger(&r, TRIGGER_ATTACKED_ALSINORDER, c, 0);
    EXPECT_EQ(r.word[2], id_of(c)) << "C out of turn";
    trig_evaluate_trigger(&r, TRIGGER_ATTACKED_ALSINORDER, a, 0);
    // A was first in line, so its word is emptied and C becomes the next one expected. The record
    // is met only when C's word goes too.
    EXPECT_EQ(r.word[1], 0);
    EXPECT_EQ(r.word[TRIGGER_WORD_SATISFIED], 0);
    trig_evaluate_trigger(&r, TRIGGER_ATTACKED_ALSINORDER, c, 0);
    EXPECT_EQ(r.word[TRIGGER_WORD_SATISFIED], 1);
}

TEST_F(Triggers, AssignedCodesFollowTheirCondition) {
    TriggerRecord r = record(TRIGGER_ENEMYFORCES, {1, 0, 0, 0, 0});
    // The result of this code is written afresh at each test, so it can fall back to 0, where
    // ATTACKED would stay met.
    trig_evaluate_trigger(&r, TRIGGER_ENEMYFORCES, 0, 0);
    EXPECT_EQ(r.word[TRIGGER_WORD_SATISFIED], 1);
    // B was the only enemy counted, so the count drops from 1 to 0 and the threshold of 1 is
    // missed.
    placement_table[b].side = SIDE_NEUTRAL;  // dead
    trig_evaluate_trigger(&r, TRIGGER_ENEMYFORCES, 0, 0);
    EXPECT_EQ(r.word[TRIGGER_WORD_SATISFIED], 0);
}

TEST_F(Triggers, PsyopsCountsBySideAndTakesTheEventOnce) {
    phase_trigger_kind[0] = phase_trigger_kind[1] = PHASE_KIND_DOCTRINE;
    TriggerRecord first = record(TRIGGER_PSYOPS, {SIDE_OWN, 2});
    TriggerRecord second = record(TRIGGER_PSYOPS, {SIDE_OWN, 2});
    // With 2 in the second word the record is met on counts 1 and 2 and not on 3.
    for (i32 n = 1; n <= 3; ++n) {
        // Must be set again in every round, since the first record that takes the event sets it to
        // -1.
        trigger_context_side = SIDE_OWN;
        trig_evaluate_trigger(&first, TRIGGER_PSYOPS, a, 0);
        // The side is already -1 here, so this record neither counts nor raises the side's counter
        // a second time.
        trig_evaluate_trigger(&second, TRIGGER_PSYOPS, c, 1);
        EXPECT_EQ(trigger_context_side, -1);
        EXPECT_EQ(psyops_counter_table[SIDE_OWN], n);
        EXPECT_EQ(first.word[4], n);
        // Word 5 keeps the row of the object that the event was about.
        EXPECT_EQ(first.word[5], a);
        // The first time, then every second time.
        EXPECT_EQ(first.word[TRIGGER_WORD_SATISFIED], n == 1 || n % 2 == 0 ? 1 : 0) << n;
        EXPECT_EQ(second.word[4], 0) << "the event went to the first record";
    }
}

TEST_F(Triggers, BaseInAreaWithW6KeepsTheBasesFound) {
    placement_table[a].kind = PLACE_KIND_LODGE_4;
    placement_table[c].kind = PLACE_KIND_LODGE_4;
    TriggerRecord r = record(TRIGGER_BASEINAREA, {0, 0, FAR_X, FAR_Y, 0, 1});
    // With word 6 set, this test only prepares: it swaps the code for BASES_FOUND, lists the bases
    // and puts their number, 2, in word 5. Nothing is met yet.
    trig_evaluate_trigger(&r, TRIGGER_BASEINAREA, 0, 0);
    EXPECT_EQ(r.word[TRIGGER_WORD_CODE], TRIGGER_BASES_FOUND);
    EXPECT_EQ(r.word[TRIGGER_WORD_SATISFIED], 0);
    EXPECT_EQ(r.word[5], 2);
    trig_evaluate_trigger(&r, TRIGGER_BASES_FOUND, a, 1);
    // The same base again. Word 5 goes from 2 to 1 on the first hit and stays there on this one.
    trig_evaluate_trigger(&r, TRIGGER_BASES_FOUND, a, 1);
    EXPECT_EQ(r.word[5], 1) << "a base counts once";
    // The second base brings the number left to 0, which meets the record.
    trig_evaluate_trigger(&r, TRIGGER_BASES_FOUND, c, 1);
    EXPECT_EQ(r.word[TRIGGER_WORD_SATISFIED], 1);
}

TEST_F(Triggers, BaseInAreaWithW7WaitsThatManyPolls) {
    placement_table[a].kind = PLACE_KIND_LODGE_4;
    // The 2 is word 7, the wait. It goes 2, 1, 0 over two tests although the base is there all
    // along, and only the third test meets the record.
    TriggerRecord r = record(TRIGGER_BASEINAREA, {AROUND_A, 0, 0, 2});
    trig_evaluate_trigger(&r, TRIGGER_BASEINAREA, 0, 0);
    trig_evaluate_trigger(&r, TRIGGER_BASEINAREA, 0, 0);
    EXPECT_EQ(r.word[TRIGGER_WORD_SATISFIED], 0);
    EXPECT_EQ(r.word[7], 0);
    trig_evaluate_trigger(&r, TRIGGER_BASEINAREA, 0, 0);
    EXPECT_EQ(r.word[TRIGGER_WORD_SATISFIED], 1);
}

TEST_F(Triggers, CaptureLaysItsSquareOutOnceAroundTheSecondObject) {
    // Word 3 is the full side of the square: 100 around (400, 400) gives a near corner at 400 - 50
    // = 350.
    TriggerRecord r = record(TRIGGER_CAPTURE, {ID_C, ID_A, 100});
    trig_evaluate_trigger(&r, TRIGGER_CAPTURE, 0, 0);
    EXPECT_EQ(r.word[TRIGGER_WORD_CODE], TRIGGER_CAPTURE_ARMED);
    EXPECT_EQ(r.word[4], 350);
    EXPECT_EQ(r.word[5], 350);
    // The square covers about 350 to 450 and does not follow the object: 460 is outside it, and
    // 449 further down is inside.
    placement_table[a].x = 460;
    trig_evaluate_trigger(&r, TRIGGER_CAPTURE_ARMED, 0, 0);
    EXPECT_EQ(r.word[TRIGGER_WORD_SATISFIED], 0) << "out of the square";
    placement_table[a].x = 449;
    // A is now back in the square, so the first object's boarding is the only thing left to stop
    // the capture.
    object_table[c].boarding_carrier = b + 1;
    trig_evaluate_trigger(&r, TRIGGER_CAPTURE_ARMED, 0, 0);
    EXPECT_EQ(r.word[TRIGGER_WORD_SATISFIED], 0) << "the first object is boarding";
    object_table[c].boarding_carrier = 0;
    trig_evaluate_trigger(&r, TRIGGER_CAPTURE_ARMED, 0, 0);
    EXPECT_EQ(r.word[TRIGGER_WORD_SATISFIED], 1);
}

TEST_F(Triggers, CaptureInANetworkGameTurnsThePairRoundForTheirObject) {
    mission_started_networked = 1;
    TriggerRecord r = record(TRIGGER_CAPTURE, {ID_A, ID_B, 100});
    trig_evaluate_trigger(&r, TRIGGER_CAPTURE, 0, 0);
    // Put back before the checks, so that a failure cannot leave the network setting on for other
    // tests.
    mission_started_networked = 0;
    EXPECT_EQ(r.word[1], id_of(b));
    EXPECT_EQ(r.word[2], id_of(a));
    // The square lies around A after the swap. Around B it would have started at 950.
    EXPECT_EQ(r.word[4], 350);
}

TEST_F(Triggers, CaptureWaitsForItsObjectToExist) {
    TriggerRecord r = record(TRIGGER_CAPTURE, {ID_A, ID_GONE, 100});
    trig_evaluate_trigger(&r, TRIGGER_CAPTURE, 0, 0);
    // Without the second object there is no place to lay the square, so the record keeps its code
    // and can be set up by a later test.
    EXPECT_EQ(r.word[TRIGGER_WORD_CODE], TRIGGER_CAPTURE);
}

TEST_F(Triggers, TrapCountsItsEventsAsAPercentage) {
    TriggerRecord r = record(TRIGGER_TRAP, {50});
    // An extra of 2 is a sprung trap and 1 is an entry. With no entries yet there is nothing to
    // take a percentage of.
    trig_evaluate_trigger(&r, TRIGGER_TRAP, a, 2);
    EXPECT_EQ(r.word[6], 0) << "no sprung count before an entry";
    trig_evaluate_trigger(&r, TRIGGER_TRAP, a, 1);
    trig_evaluate_trigger(&r, TRIGGER_TRAP, a, 1);
    trig_evaluate_trigger(&r, TRIGGER_TRAP, a, 1);
    EXPECT_EQ(r.word[TRIGGER_WORD_SATISFIED], 0);
    // B is theirs, so the sprung count stays at 0 with three entries on record.
    trig_evaluate_trigger(&r, TRIGGER_TRAP, b, 2);
    EXPECT_EQ(r.word[6], 0) << "their units do not count";
    // One of three is 33 percent and falls short of 50. The next event makes it two of three, 66
    // percent.
    trig_evaluate_trigger(&r, TRIGGER_TRAP, a, 2);
    trig_evaluate_trigger(&r, TRIGGER_TRAP, a, 2);
    EXPECT_EQ(r.word[TRIGGER_WORD_SATISFIED], 1);  // 2 of 3
}

// --- The poll -------------------------------------------------------------------------

TEST_F(Triggers, AWinGroupOfTwoIsMetWhenBothAre) {
    // With one poll left on the countdown, the verdict comes on the first poll that finds a group
    // met.
    trigger_end_countdown = 1;
    win(TRIGGER_DESTROYED, {ID_A, 0, 0, 0, 0, 0, 0, 0, 2});
    win(TRIGGER_DESTROYED, {ID_C, 0, 0, 0, 0, 0, 0, 0, 2});
    // Group 3 is never met, which shows that one complete group is enough to win.
    win(TRIGGER_DESTROYED, {ID_B, 0, 0, 0, 0, 0, 0, 0, 3});
    EXPECT_EQ(poll(), 0);
    // An event only marks the record. The verdict is left to the poll.
    trig_handle_event(a, TRIGGER_EVENT_DESTROYED);
    EXPECT_EQ(poll(), 0);
    trig_handle_event(c, TRIGGER_EVENT_DESTROYED);
    EXPECT_EQ(poll(), TRIGGER_RESULT_WON);
}

TEST_F(Triggers, WinIsTakenOverLoseOnOnePoll) {
    trigger_end_countdown = 1;
    // A timer at 0 counts as run out, so a poll that happens to test the conditions leaves both
    // records met.
    win(TRIGGER_TIMER, {0, 0, 0, 0, 0, 0, 0, 0, 1}).word[TRIGGER_WORD_SATISFIED] = 1;
    lose(TRIGGER_TIMER, {0, 0, 0, 0, 0, 0, 0, 0, 0}).word[TRIGGER_WORD_SATISFIED] = 1;
    EXPECT_EQ(poll(), TRIGGER_RESULT_WON);

    // In this mode the poll answers 0 and leaves the outcome in trigger_result and the group
    // number for scripts to read.
    trigger_switches.end_by_cbms = 1;
    EXPECT_EQ(poll(), 0);
    EXPECT_EQ(trigger_result, TRIGGER_RESULT_WON);
    EXPECT_EQ(trigger_won_by_group, 1);
    EXPECT_EQ(trigger_lost_by_group, -1);
    trigger_switches.end_by_cbms = 0;
}

TEST_F(Triggers, ALoseGroupEndsTheMissionLost) {
    trigger_end_countdown = 1;
    // A win record that stays unmet, so that losing is the only outcome open.
    win(TRIGGER_DESTROYED, {ID_B});
    lose(TRIGGER_DESTROYED, {ID_A, 0, 0, 0, 0, 0, 0, 0, 4});
    EXPECT_EQ(poll(), 0);
    trig_handle_event(a, TRIGGER_EVENT_DESTROYED);
    EXPECT_EQ(poll(), TRIGGER_RESULT_LOST);
}

TEST_F(Triggers, TheMissionEndsAfter260MetPolls) {
    win(TRIGGER_DESTROYED, {ID_B}).word[TRIGGER_WORD_SATISFIED] = 1;
    // 259 met polls give no answer; the 260th does.
    for (i32 i = 1; i < TRIGGER_END_COUNTDOWN; ++i) ASSERT_EQ(poll(), 0) << "poll " << i;
    EXPECT_EQ(poll(), TRIGGER_RESULT_WON);
}

TEST_F(Triggers, TheCountdownIsNotRestoredWhenTheGroupStopsBeingMet) {
    TriggerRecord& r = win(TRIGGER_DESTROYED, {ID_B});
    r.word[TRIGGER_WORD_SATISFIED] = 1;
    // Uses up 200 of the 260 polls.
    for (i32 i = 0; i < 200; ++i) poll();
    r.word[TRIGGER_WORD_SATISFIED] = 0;  // a script cleared the set
    // Polls with no met group neither spend the countdown nor refill it, so 60 remain.
    for (i32 i = 0; i < 100; ++i) ASSERT_EQ(poll(), 0);
    EXPECT_EQ(trigger_end_countdown, TRIGGER_END_COUNTDOWN - 200);
    r.word[TRIGGER_WORD_SATISFIED] = 1;
    // 59 polls without an answer, and the 60th ends the mission.
    for (i32 i = 1; i < 60; ++i) ASSERT_EQ(poll(), 0);
    EXPECT_EQ(poll(), TRIGGER_RESULT_WON);
}

TEST_F(Triggers, EndByScriptsHandsAMetGroupOverOnce) {
    trigger_switches.end_by_cbms = 1;
    TriggerRecord& r = win(TRIGGER_DESTROYED, {ID_B, 0, 0, 0, 0, 0, 0, 0, 2});
    trig_handle_event(b, TRIGGER_EVENT_DESTROYED);
    i32 seen = 0;
    // 300 frames are more than the countdown of 260, so an end by the triggers themselves would
    // show up.
    for (i32 frame = 0; frame < 300; ++frame) {
        ASSERT_EQ(poll(), 0) << "the scripts end this mission, not the triggers";
        // Adds the answers up, so a hand-over that was repeated on a later frame would give more
        // than 1.
        seen += won_by(2);
    }
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(trigger_end_countdown, TRIGGER_END_COUNTDOWN);

    // Cleared by a script and met again: handed over again.
    r.word[TRIGGER_WORD_SATISFIED] = 0;
    // This poll has to see the group unmet. That is what allows the same group to be handed over a
    // second time.
    poll();
    r.word[TRIGGER_WORD_SATISFIED] = 1;
    poll();
    EXPECT_EQ(won_by(2), 1);
    EXPECT_EQ(won_by(2), 0);
    trigger_switches.end_by_cbms = 0;
}

TEST_F(Triggers, AHandOverWaitsForTheScriptThatReadsIt) {
    trigger_switches.end_by_cbms = 1;
    lose(TRIGGER_DESTROYED, {ID_A, 0, 0, 0, 0, 0, 0, 0, 3}).word[TRIGGER_WORD_SATISFIED] = 1;
    // The hand-over is kept until a script reads it. If it lasted for one poll only, a script that
    // was busy on that frame would miss it for good.
    for (i32 i = 0; i < 20; ++i) poll();  // frames on which no script looked
    EXPECT_EQ(lose_by(3), 1);
    EXPECT_EQ(lose_by(3), 0);
    trigger_switches.end_by_cbms = 0;
}

TEST_F(Triggers, DestroyedInLocationCountsOursOnLoseAndTheirsOnWin) {
    // Theirs stands in the rectangle, none of ours.
    TriggerRecord& lost = lose(TRIGGER_DESTROYED_IN_LOCATION, {900, 900, 1100, 1100});
    // Same rectangle, other table: the side whose absence counts depends on the table that holds
    // the record.
    TriggerRecord& won = win(TRIGGER_DESTROYED_IN_LOCATION, {900, 900, 1100, 1100});
    poll_round();
    EXPECT_EQ(lost.word[TRIGGER_WORD_SATISFIED], 1);
    EXPECT_EQ(won.word[TRIGGER_WORD_SATISFIED], 0);
    // And the other way round.
    placement_table[b].side = SIDE_OWN;
    // B now counts as ours. Both results are written afresh, so the lose record drops back to
    // unmet.
    poll_round();
    EXPECT_EQ(lost.word[TRIGGER_WORD_SATISFIED], 0);
    EXPECT_EQ(won.word[TRIGGER_WORD_SATISFIED], 1);
}

TEST_F(Triggers, EcaptureIsSetUpAndTestedOnAWinRecordInOnePoll) {
    // The same layout as CAPTURE, with the square around the second object, but here it is that
    // object's state that is looked at.
    TriggerRecord& r = win(TRIGGER_ECAPTURE, {ID_C, ID_A, 100});
    object_table[a].carrier = c + 1;  // aboard: not yet
    poll_round();
    EXPECT_EQ(r.word[TRIGGER_WORD_CODE], TRIGGER_ECAPTURE_ARMED);
    EXPECT_EQ(r.word[TRIGGER_WORD_SATISFIED], 0);
    object_table[a].carrier = 0;
    // CAPTURE refuses while its first object is boarding. This code asks only whether the second
    // one is already aboard.
    object_table[a].boarding_carrier = c + 1;  // boarding is no bar for ECAPTURE
    poll_round();
    EXPECT_EQ(r.word[TRIGGER_WORD_SATISFIED], 1);

    TriggerRecord& fresh = lose(TRIGGER_ECAPTURE, {ID_C, ID_A, 100});
    object_table[a].boarding_carrier = 0;
    poll_round();
    EXPECT_EQ(fresh.word[TRIGGER_WORD_SATISFIED], 1) << "set up and met on the same poll";
}

TEST_F(Triggers, ConditionsArePolledOnEveryEighthCallOnly) {
    TriggerRecord& r = win(TRIGGER_ENEMYFORCES, {1, 0, 0, 0, 0});
    // Polls until the record reads `want`.
    const auto polls_until = [&](i32 want) {
        i32 polls = 0;
        // The limit of 20 turns a condition that never changes into a failed check and not an
        // endless loop.
        while (r.word[TRIGGER_WORD_SATISFIED] != want && polls < 20) {
            poll();
            ++polls;
        }
        return polls;
    };
    // Where the cycle stands at the start is not known, so the first test may come after one to
    // eight polls.
    const i32 first = polls_until(1);
    EXPECT_GE(first, 1);
    EXPECT_LE(first, 8);
    placement_table[b].side = SIDE_NEUTRAL;
    // Counting starts right after a testing poll, so from here on the distance is exactly eight.
    EXPECT_EQ(polls_until(0), 8);
    placement_table[b].side = SIDE_OTHER;
    EXPECT_EQ(polls_until(1), 8);
}

TEST_F(Triggers, ATimerOf100IsMetAfter100Frames) {
    TriggerRecord& r = win(TRIGGER_TIMER, {100});
    // Being in the win table is not enough: only records in this list are counted down.
    trigger_timer_list[trigger_timer_count++] = &r;
    // The mission loop's frame: the timers tick while not paused, then the poll.
    const auto frame = [] {
        if (!simulation_paused) trig_tick_timers();
        poll();
    };
    // Ten paused frames first, which must take nothing off the 100.
    for (i32 f = 0; f < 10; ++f) {
        simulation_paused = 1;
        frame();
    }
    simulation_paused = 0;
    // 99 frames bring the word from 100 down to 1.
    for (i32 f = 1; f < 100; ++f) frame();
    EXPECT_EQ(r.word[1], 1);
    EXPECT_EQ(r.word[TRIGGER_WORD_SATISFIED], 0);
    frame();
    EXPECT_EQ(r.word[1], 0);
    // The word reaches 0 on the frame before, but the record changes only when a poll tests it,
    // which can take up to eight frames more.
    for (i32 f = 0; f < 8; ++f) frame();
    EXPECT_EQ(r.word[TRIGGER_WORD_SATISFIED], 1);
}

TEST_F(Triggers, TimersCountTheirFirstFourWordsDownToZero) {
    // One tick takes 2 to 1 and 1 to 0, leaves 0 alone and lifts -3 to 0. The fifth word, 7, is no
    // timer and stays.
    TriggerRecord& r = lose(TRIGGER_INTERDICT, {2, 0, -3, 1, 7});
    trigger_timer_list[trigger_timer_count++] = &r;
    // An empty entry in the list must be passed over.
    trigger_timer_list[trigger_timer_count++] = nullptr;
    trig_tick_timers();
    EXPECT_EQ(r.word[1], 1);
    EXPECT_EQ(r.word[2], 0);
    EXPECT_EQ(r.word[3], 0);
    EXPECT_EQ(r.word[4], 0);
    EXPECT_EQ(r.word[5], 7);
    trig_tick_timers();
    EXPECT_EQ(r.word[1], 0);
}

TEST_F(Triggers, NothingHappensWhilePausedOrSwitchedOff) {
    trigger_end_countdown = 1;
    TriggerRecord& r = win(TRIGGER_DESTROYED, {ID_A});
    simulation_paused = 1;
    // The event is dropped, not kept for later: the record is still unmet after the pause ends.
    trig_handle_event(a, TRIGGER_EVENT_DESTROYED);
    EXPECT_EQ(r.word[TRIGGER_WORD_SATISFIED], 0);
    simulation_paused = 0;
    trigger_check_on = 0;
    trig_handle_event(a, TRIGGER_EVENT_DESTROYED);
    EXPECT_EQ(r.word[TRIGGER_WORD_SATISFIED], 0);
    // Marked by hand, so that the next poll is held back only by the switch.
    r.word[TRIGGER_WORD_SATISFIED] = 1;
    EXPECT_EQ(poll(), 0);
    trigger_check_on = 1;
    EXPECT_EQ(poll(), TRIGGER_RESULT_WON);
}

TEST_F(Triggers, TheFirstEventAfterAFileAppliesThePhaseFlags) {
    phase_trigger_table[0] = record(TRIGGER_DESTROYED, {ID_B});
    phase_trigger_kind[0] = PHASE_KIND_SCORING;  // scoring records show nothing
    // Marks the record as met although B was never destroyed.
    phase_trigger_flag[0] = PHASE_FLAG_FORCE_ON;
    phase_trigger_count = 1;
    // Set as after loading a file. The next event of whatever kind applies the flags, then clears
    // both this and the flags, so they act once.
    trigger_flags_pending = 1;
    trig_handle_event(1, TRIGGER_EVENT_STEP);
    EXPECT_EQ(trigger_flags_pending, 0);
    EXPECT_EQ(phase_trigger_flag[0], 0);
    EXPECT_EQ(phase_trigger_table[0].word[TRIGGER_WORD_SATISFIED], 1);
}

TEST_F(Triggers, EventsTestOnlyTheCodesOfTheirKind) {
    TriggerRecord& attacked = win(TRIGGER_ATTACKED, {ID_A});
    TriggerRecord& destroyed = win(TRIGGER_DESTROYED, {ID_A});
    TriggerRecord& jammed = lose(TRIGGER_JAMMED, {ID_A});
    TriggerRecord& picked = lose(TRIGGER_PICKEDUP, {ID_A});
    trig_handle_event(a, TRIGGER_EVENT_DESTROYED);
    EXPECT_EQ(attacked.word[TRIGGER_WORD_SATISFIED], 0);
    EXPECT_EQ(destroyed.word[TRIGGER_WORD_SATISFIED], 1);
    trig_handle_event(a, TRIGGER_EVENT_JAMMED);
    EXPECT_EQ(jammed.word[TRIGGER_WORD_SATISFIED], 1);
    EXPECT_EQ(picked.word[TRIGGER_WORD_SATISFIED], 0);
    trig_handle_event(a, TRIGGER_EVENT_PICKED_UP);
    EXPECT_EQ(picked.word[TRIGGER_WORD_SATISFIED], 1);
    // Kinds outside 1..15 test nothing.
    TriggerRecord& other = win(TRIGGER_ATTACKED, {ID_C});
    // C is listed in the record, so only the unknown kind keeps it from being met.
    EXPECT_EQ(trig_handle_event(c, 16), 0);
    EXPECT_EQ(trig_handle_event(c, -1), 0);
    EXPECT_EQ(other.word[TRIGGER_WORD_SATISFIED], 0);
}

TEST_F(Triggers, MovementMeetsALocationTriggerOnlyForThatObject) {
    TriggerRecord& r = win(TRIGGER_LOCATION, {ID_A, 600, 400, 20});
    trig_handle_event(c, TRIGGER_EVENT_MOVED);
    // A is at x 400, 200 away from the target, and the reach is 20.
    trig_handle_event(a, TRIGGER_EVENT_MOVED);
    EXPECT_EQ(r.word[TRIGGER_WORD_SATISFIED], 0);
    // 15 short of x 600 and so within reach. Moving the unit by hand raises no event, hence the
    // call below.
    placement_table[a].x = 585;
    trig_handle_event(a, TRIGGER_EVENT_MOVED);
    EXPECT_EQ(r.word[TRIGGER_WORD_SATISFIED], 1);
}

// --- The step event ---------------------------------------------------------------------

TEST_F(Triggers, FlagsOwnedIsMetByTheStepWhileRowOneIsFree) {
    TriggerRecord& won = win(TRIGGER_FLAGSOWNED, {SIDE_OWN, 2});
    const i32 ours = unit(2000, 1500, SIDE_OWN, flag);
    const i32 theirs = unit(2200, 1500, SIDE_OTHER, flag);
    // Row 1 holds nothing: the step event is about no object.
    obj_clear_row(1);
    // A flag placed in row 1 would have been wiped by the line above, and the count below would
    // then be wrong for another reason.
    ASSERT_NE(ours, 1);
    ASSERT_NE(theirs, 1);
    ASSERT_EQ(object_table[1].id, 0);
    // No poll is made here, so the record can only change through the event that the step itself
    // raises.
    step();
    EXPECT_EQ(won.word[TRIGGER_WORD_SATISFIED], 0) << "one flag of two";
    // A change of side stands in for the capture and brings our flags from one to two.
    placement_table[theirs].side = SIDE_OWN;  // taken
    step();
    ASSERT_EQ(object_table[1].id, 0);
    EXPECT_EQ(won.word[TRIGGER_WORD_SATISFIED], 1);
}

// --- Played through the world's steps -----------------------------------------------------

// The mission loop's frame as far as the triggers go: a step, the timers, the poll.
class TriggerScenario : public Triggers {
protected:
    // The order matters: the poll comes last, so it sees what the step and the timers changed on
    // the same frame.
    i32 frame() {
        step();
        trig_tick_timers();
        return poll();
    }
};

TEST_F(TriggerScenario, ATankDrivingToItsLocationEndsTheMission) {
    // The shared tank is defined with 0.0 as its last value and does not drive, so this test needs
    // a definition of its own.
    const i32 jeep_def = world.add_def(3, "Jeep", DEF_TYPE_LAND, 4.0f);
    const i32 jeep = unit(600, 1400, SIDE_OWN, jeep_def);
    TriggerRecord& r = win(TRIGGER_LOCATION, {0, 1400, 1400, 40});
    r.word[1] = id_of(jeep);
    // Shortened from 260 to keep the run brief, yet long enough to tell the arrival from the
    // verdict.
    trigger_end_countdown = 30;
    ASSERT_EQ(ai_give_order(jeep, 1400, 1400, 0, ORDER_MOVE, ORDER_NOW), 1);
    i32 frames = 0, answer = 0, met_at = 0;
    while (answer == 0 && frames < 2000) {
        answer = frame();
        ++frames;
        // Ends up as the last frame on which the record was unmet. The next 30 frames are met
        // polls, the last of which gives the verdict, so the difference is exactly 30.
        if (r.word[TRIGGER_WORD_SATISFIED] == 0) met_at = frames;
    }
    EXPECT_EQ(answer, TRIGGER_RESULT_WON);
    EXPECT_EQ(frames - met_at, 30) << "met, then the countdown";
    EXPECT_LE(std::abs(placement_table[jeep].x - 1400.0f), 40.0f);
}

TEST_F(TriggerScenario, AScriptWaitingOnWonBySeesTheHandOverOnce) {
    trigger_switches.end_by_cbms = 1;
    win(TRIGGER_DESTROYED, {ID_B, 0, 0, 0, 0, 0, 0, 0, 2});
    // The script waits on WON_BY, adds 1 to the loop count when it is met and goes back to the
    // start to wait again. The loop count is thus the number of times the hand-over was seen.
    load({SOP_IF, SCOND_WON_BY, 2, 0, 0, 0, 0, SOP_LOOPCOUNT, 1, SOP_GOTO, 0, SOP_END});
    for (i32 f = 0; f < 20; ++f) ASSERT_EQ(frame(), 0);
    EXPECT_EQ(slot().loop_count, 0);
    trig_handle_event(b, TRIGGER_EVENT_DESTROYED);
    // Slow motion or a busy script can leave frames between the hand-over
    // and the step that reads it.
    for (i32 f = 0; f < 3; ++f) poll();
    // Two frames, so that the script can read the hand-over, loop round and show that a second
    // look finds nothing.
    frame();
    frame();
    EXPECT_EQ(slot().loop_count, 1);
    slot().loop_count = 0;
    // Longer than the full countdown, with the group still met all the while.
    for (i32 f = 0; f < 300; ++f) ASSERT_EQ(frame(), 0) << "the scripts end this mission";
    EXPECT_EQ(slot().loop_count, 0);
    trigger_switches.end_by_cbms = 0;
}

// Losing every unit a "lodge them" or "select them" trigger names is no
// success: the units are destroyed through the damage code and the world's
// steps take them away, and the mission is neither won nor handed a result.
TEST_F(TriggerScenario, LosingEveryListedUnitMeetsNoLodgedOrSelectedTrigger) {
    const std::array<i32, 2> codes = {TRIGGER_UNITS_ARE_LODGED, TRIGGER_SELECTED};
    for (const i32 code : codes) {
        SCOPED_TRACE(code);
        // The second code must not find the first one's record or group size still in the tables.
        trig_reset_mission_tables();
        // With a single poll left, a record wrongly met would end the mission at once and show as
        // an answer other than 0.
        trigger_end_countdown = 1;
        const i32 first = unit(700, 700, SIDE_OWN), second = unit(900, 700, SIDE_OWN);
        // Kept apart from the rows, which can be freed or used again once the units are gone.
        const i32 ids[2] = {id_of(first), id_of(second)};
        TriggerRecord& r = win(code, {});
        r.word[1] = ids[0];
        r.word[2] = ids[1];
        ai_apply_damage(first, 1000000, b);
        ai_apply_damage(second, 1000000, b);
        i32 frames = 0;
        // A destroyed unit stays in the table for some steps. The record is polled during that
        // time too, while one or both ids can still be found.
        while ((obj_find_by_id(ids[0]) > 0 || obj_find_by_id(ids[1]) > 0) && frames < 2000) {
            frame();
            ++frames;
        }
        ASSERT_LE(obj_find_by_id(ids[0]), 0) << "the first unit is gone";
        ASSERT_LE(obj_find_by_id(ids[1]), 0) << "the second unit is gone";
        // Two full rounds of eight, so the condition is tested at least twice after both units
        // have gone.
        for (i32 f = 0; f < 16; ++f) EXPECT_EQ(frame(), 0) << "frame " << f;
        EXPECT_EQ(r.word[TRIGGER_WORD_SATISFIED], 0);
    }
}

// --- Texts and the selection word ---------------------------------------------------------

TEST_F(Triggers, ObjectTextIsReadOnlyFromARowInUse) {
    std::memset(object_table[a].name_flag, 'x', sizeof object_table[a].name_flag);  // no terminator
    // The text must end with the field even when no terminator is stored, so its length is exactly
    // the field's size.
    EXPECT_EQ(std::strlen(trig_object_text(a)), sizeof object_table[a].name_flag);
    std::strcpy(object_table[c].name_flag, "Ridge post");
    EXPECT_STREQ(trig_object_text(c), "Ridge post");
    // Raw file numbers where a row belongs.
    EXPECT_STREQ(trig_object_text(0), "");
    EXPECT_STREQ(trig_object_text(-7), "");
    EXPECT_STREQ(trig_object_text(OBJ_TABLE_ROWS + 20), "");
    // Within reach of a plausible number but past the rows in use, so it gives an empty text as
    // well.
    EXPECT_STREQ(trig_object_text(obj_used_rows() + 3), "");
}

TEST_F(Triggers, TheSelectionEventLastsOneFrame) {
    hud_selection_event = 1;
    trig_clear_selection_count();
    EXPECT_EQ(hud_selection_event, 0);
    // Clearing again leaves the event at 0, so it is harmless on frames without a selection.
    trig_clear_selection_count();
    EXPECT_EQ(hud_selection_event, 0);
}

}  // namespace

#undef AROUND_A
#undef WHOLE
}  // namespace trigger_events_test_cpp
