/*
 * Runs command lists by hand and checks what they make of their units. A list has steps, and a
 * step has entries that each give one unit an order; a pass of obj_run_command_lists turns the
 * entries of the due step into order lists of states and moves the list on. Tests fill entries
 * through the fixture, run one or more passes, and then read the object and list tables. No
 * simulation runs in between, so a test itself plays the unit's progress by setting
 * order_position, altitude or smoke. The tables are global and are set up afresh by the fixture.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "ai/orders.h"
#include "ai/state_codes.h"
#include "map/packages.h"
#include "order_world.h"
#include "sim/command_lists.h"
#include "sim/queued_orders.h"
#include "shell/shell_words.h"

namespace command_lists_test_cpp {

namespace {


struct CommandLists : OrderWorld {
    static CommandListEntry& entry(i32 list, i32 step, i32 e) { return command_list_table[list].entries[step][e]; }
    // Puts an order into a list and starts the list.
    static void order(i32 list, i32 step, i32 e, i32 actor, i32 code, i32 x = 0, i32 y = 0, i32 target = 0) {
        // Entries name units by id and not by row. Fields not written here, such as speed_or_view,
        // keep what a test put there before the call.
        CommandListEntry& c = entry(list, step, e);
        c.actor_id = object_table[actor].id;
        c.order_code = code;
        c.x = x;
        c.y = y;
        // Row 0 cannot be a target here: 0 stands for no target and is stored as id 0.
        c.target_id = target > 0 ? object_table[target].id : 0;
        // Starts the list from its first step whatever step is being filled, so a test that adds a
        // step to a list already under way has to set list_step again.
        list_step[list] = 0;
        list_delay[list] = 0;
    }
    // Copies the order list up to and including its end mark, which is 0 for most orders and -1
    // for an attack. What lies behind the mark is left over and would make comparisons fail.
    static std::vector<i32> states(i32 row) {
        std::vector<i32> out;
        for (i32 s : object_table[row].order_list) {
            out.push_back(s);
            if (s == 0 || s == -1) break;
        }
        return out;
    }
};

// One case per order code family: the order list the unit gets.
struct OrderCase {
    const char* name;
    i32 code;
    i32 mode_byte;
    // Aircraft get 200 here because on the ground they would put a take-off state in front of the
    // expected list.
    i16 altitude;
    bool with_target;
    std::vector<i32> expected;
};

TEST_F(CommandLists, EachOrderFamilyFillsItsOrderList) {
    // The expected numbers are state codes in the order the unit goes through them, closed by the
    // end mark: a move gives 33, then 35, then 0.
    const OrderCase cases[] = {
        {"attack", ORDER_ATTACK, 0, 0, true, {10, 12, 11, -1}},
        {"patrol", ORDER_PATROL, 0, 0, false, {3, 0}},
        {"patrol here", ORDER_PATROL_HERE, 0, 0, false, {3, 0}},
        {"move", ORDER_MOVE, 0, 0, false, {33, 35, 0}},
        {"move by plane", ORDER_MOVE, MODE_PLANE, 200, false, {33, 38, 0}},
        {"carrier move", ORDER_CARRIER_MOVE, 0, 0, false, {36, 35, 0}},
        {"close in", ORDER_CLOSE_IN, 0, 0, true, {39, 48, 0}},
        {"close in by helicopter", ORDER_CLOSE_IN, MODE_HELICOPTER, 200, true, {39, 35, 0}},
        {"follow", ORDER_FOLLOW, 0, 0, true, {45, 35, 0}},
        {"stage", ORDER_STAGE, 0, 0, true, {47, 48, 0}},
        {"transport", ORDER_TRANSPORT, 0, 0, false, {26, 35, 0}},
        {"recon", ORDER_RECON, 0, 0, false, {13, 32, 0}},
        {"recon and rebase", ORDER_RECON_REBASE, 0, 0, false, {13, 40, 32, 0}},
        {"return without home", ORDER_RETURN_TO_BASE, 0, 0, false, {3, 0}},
        {"protect", ORDER_PROTECT, 0, 0, true, {16, 0}},
        {"go build, not a builder", ORDER_GO_BUILD, 0, 0, false, {13, 0}},
        {"pick up", ORDER_PICK_UP, 0, 0, true, {42, 41, 32, 0}},
        {"land supply", ORDER_LAND_SUPPLY, 0, 0, true, {43, 32, 0}},
        {"pick up or wait, on the ground", ORDER_PICK_UP_OR_WAIT, 0, 0, true, {42, 41, 0}},
        {"pick up or wait, helicopter near", ORDER_PICK_UP_OR_WAIT, MODE_HELICOPTER, 200, true, {27, 41, 0}},
        {"rules of engagement", ORDER_ROE_ENGAGE, 0, 0, true, {STATE_CLOSE_ON_TARGET_BY_ROE, 0}},
        {"rally point", ORDER_TO_RALLY_POINT, 0, 0, false, {STATE_SLIDE_TO_POINT, 33, 35, 0}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty world, since they all use list 0 and look at a fresh unit.
        // Tearing down first keeps the calls paired with the SetUp before the test and the
        // TearDown after it.
        TearDown();
        SetUp();
        const i32 a = spawn(1000, 1000, SIDE_OWN, c.altitude);
        object_table[a].mode_byte = static_cast<u8>(c.mode_byte);
        placement_table[a].initial_state = 0;
        const i32 t = c.with_target ? spawn(1100, 1000, SIDE_OTHER) : 0;
        order(0, 0, 0, a, c.code, 640, 480, t);
        obj_run_command_lists();
        EXPECT_EQ(states(a), c.expected);
        // Step 0 has been carried out, so the list now points at step 1.
        EXPECT_EQ(list_step[0], 1);
        // The order starts at once: its first state is running.
        EXPECT_EQ(object_table[a].order_position, 1);
        EXPECT_EQ(object_table[a].process, ai_state_handler_of(c.expected.front()));
    }
}

TEST_F(CommandLists, OrdersSetTheirPointsAndTargets) {
    const i32 a = spawn(1000, 1000);
    const i32 t = spawn(1200, 1000, SIDE_OTHER);
    order(0, 0, 0, a, ORDER_ATTACK, 0, 0, t);
    obj_run_command_lists();
    EXPECT_EQ(object_table[a].target, t);
    // An attack also changes the state that the unit has as its initial one, here to patrolling
    // around.
    EXPECT_EQ(placement_table[a].initial_state, STATE_PATROL_AROUND);
    EXPECT_TRUE(object_table[a].flags & 0x800000u);

    const i32 b = spawn(500, 500);
    order(1, 0, 0, b, ORDER_PATROL_HERE, 0, 0);
    obj_run_command_lists();
    // The order carries the point (0, 0), but patrolling here takes the unit's own position, 500,
    // for its home and patrol points.
    EXPECT_EQ(object_table[b].home_x, 500);
    EXPECT_EQ(object_table[b].patrol_2_y, 500);
    EXPECT_TRUE(object_table[b].state_flags & STATEF_CIRCLE);

    const i32 c = spawn(700, 700);
    // With a home set the unit goes back there in state 32. The case table above has the other
    // branch: without a home the same order becomes a patrol, state 3.
    object_table[c].home_x = 50;
    object_table[c].home_y = 60;
    order(2, 0, 0, c, ORDER_RETURN_TO_BASE);
    obj_run_command_lists();
    EXPECT_EQ(states(c), (std::vector<i32>{32, 0}));
    EXPECT_EQ(object_table[c].dest_x, 50);
    EXPECT_EQ(object_table[c].dest_y, 60);

    const i32 d = spawn(800, 800);
    // A negative value is a speed in hundredths with its sign turned: -250 gives 2.5.
    entry(3, 0, 0).speed_or_view = -250;
    order(3, 0, 0, d, ORDER_MOVE, 10, 20);
    obj_run_command_lists();
    EXPECT_FLOAT_EQ(object_table[d].speed, 2.5f);

    const i32 f = spawn(900, 900);
    // A positive value in the same field is a camera view instead, and the camera then follows the
    // unit given the order.
    entry(4, 0, 0).speed_or_view = 3;
    order(4, 0, 0, f, ORDER_MOVE, 10, 20);
    obj_run_command_lists();
    EXPECT_EQ(camera_follow_mode, 3);
    EXPECT_EQ(command_list_camera_row, f);
    EXPECT_EQ(object_table[d].dest_x, 10);
    EXPECT_EQ(object_table[d].queue_draw, ORDER_MOVE);
}

TEST_F(CommandLists, AParkedAircraftTakesOffFirst) {
    const i32 a = spawn(1000, 1000);
    // The unit is left on the ground, unlike the aircraft in the case table, so the move has to
    // begin with a take-off.
    object_table[a].mode_byte = MODE_HELICOPTER;
    order(0, 0, 0, a, ORDER_MOVE, 300, 300);
    obj_run_command_lists();
    const i32 take_off = ai_take_off_state_of(MODE_HELICOPTER);
    ASSERT_GT(take_off, 0);
    // The take-off runs at once and is used up: a restarted list skips it.
    EXPECT_EQ(states(a), (std::vector<i32>{OBJ_ORDER_LIST_SKIP, 33, 35, 0}));
    EXPECT_EQ(object_table[a].process, ai_state_handler_of(take_off));
    EXPECT_EQ(placement_table[a].initial_state, take_off);
}

TEST_F(CommandLists, ABuilderTakesItsProductFromTheBuildRow) {
    const i32 a = spawn(1000, 1000);
    object_table[a].primary_command = CMD_BUILDER;
    build_row_count = 1;
    build_row_table[0].resolved_unit = def;
    build_row_table[0].value = 75;
    order(0, 0, 0, a, ORDER_GO_BUILD, 400, 400);
    // For a builder the target is an index into the build rows and not an object id, so 0 means
    // the first row here. The same order to a unit that is no builder becomes state 13.
    entry(0, 0, 0).target_id = 0;
    obj_run_command_lists();
    EXPECT_EQ(states(a), (std::vector<i32>{STATE_ENGINEER_BUILD, 0}));
    EXPECT_EQ(object_table[a].weapon_def, def);
    EXPECT_EQ(object_table[a].weapon_p5, 75);

    // A build row from a save or a peer that names no row is not read.
    const i32 b = spawn(900, 900);
    object_table[b].primary_command = CMD_BUILDER;
    // Set to a value that no build row would give, so that any read of a bad row would show.
    object_table[b].weapon_def = -1;
    order(1, 0, 0, b, ORDER_GO_BUILD, 400, 400);
    // One below the table, one just past the single row in use, and one far beyond any table.
    for (i32 bad : {-5, 1, 1 << 30}) {
        SCOPED_TRACE(bad);
        // The list has moved on and its entry was emptied by the previous round, so both are
        // filled again for each bad index.
        list_step[1] = 0;
        entry(1, 0, 0).actor_id = object_table[b].id;
        entry(1, 0, 0).order_code = ORDER_GO_BUILD;
        entry(1, 0, 0).target_id = bad;
        obj_run_command_lists();
        EXPECT_EQ(object_table[b].weapon_def, -1);
        EXPECT_EQ(entry(1, 0, 0).actor_id, 0);
    }
    build_row_count = 0;
    build_row_table[0] = BuildRow{};
}

TEST_F(CommandLists, IndicesFromOutsideAreCheckedBeforeUse) {
    // Each triple breaks just one index: lists run from 0 to 127, steps from 0 to 9 and entries
    // from 0 to 15. The result 1 is what an entry with nothing to do gives back.
    for (auto [l, s, e] : {std::tuple{-1, 0, 0}, {128, 0, 0}, {0, -1, 0}, {0, 10, 0}, {0, 0, -1}, {0, 0, 16}})
        EXPECT_EQ(obj_execute_command_entry(l, s, e), 1);
    EXPECT_EQ(obj_command_lists_conflict(-1), 0);
    EXPECT_EQ(obj_command_lists_conflict(CMD_LIST_COUNT), 0);
    EXPECT_EQ(obj_is_commanded(-1), 0);
    EXPECT_EQ(obj_is_commanded(OBJ_TABLE_ROWS), 0);
    // There is no result to compare; the two calls only have to return without touching a row
    // outside the table.
    obj_remove_from_command_lists(-3);
    obj_remove_from_command_lists(OBJ_TABLE_ROWS);
    // A list whose unit left the table entirely takes nothing.
    entry(0, 0, 0).actor_id = 0x7FFFFF;
    entry(0, 0, 0).order_code = ORDER_MOVE;
    list_step[0] = 0;
    obj_run_command_lists();
    EXPECT_EQ(list_step[0], 1);
}

// Lists come back from saved games as they were written: whatever the words
// hold, running and marking them stays inside the tables.
TEST_F(CommandLists, ListsReadFromASaveNeverReachOutsideTheTables) {
    std::vector<i32> rows;
    for (i32 i = 0; i < 12; ++i) rows.push_back(spawn(100 + 40 * i, 300));
    object_table[rows[0]].primary_command = CMD_BUILDER;  // builders read build rows
    object_table[rows[1]].primary_command = CMD_BUILDER;
    object_table[rows[2]].mode_byte = MODE_HELICOPTER;
    // The carrier is stored as row plus one, so that 0 can mean none, while the passenger list
    // holds plain rows.
    object_table[rows[3]].carrier = rows[2] + 1;
    object_table[rows[2]].passengers[0] = rows[3];
    object_table[rows[2]].passenger_count = 1;
    object_table[rows[4]].weapon_slot = static_cast<i32>(0x80007FFFu);
    // A fixed seed makes a failing round repeat exactly. Each draw lies between 0 and 32767.
    u32 seed = 12345;
    auto next = [&seed] {
        seed = seed * 214013u + 2531011u;
        return static_cast<i32>((seed >> 16) & 0x7FFF);
    };
    for (i32 round = 0; round < 20; ++round) {
        for (i32 l = 0; l < CMD_LIST_COUNT; ++l) {
            const i32 pick = next() % 4;
            // A quarter of the lists start near the valid range, from -1 to 10, a quarter at a
            // huge value, and half at a proper step from 0 to 9, so that entries do get run.
            list_step[l] = pick == 0 ? next() % 12 - 1 : pick == 1 ? (next() << 16) - next() : next() % 10;
            list_delay[l] = next() % 3 - 1;
            list_owner_id[l] = next() % 2 ? object_table[rows[next() % rows.size()]].id : next() << 8;
            list_helper_id[l] = next();
            for (auto& step : command_list_table[l].entries)
                for (CommandListEntry& e : step) {
                    // A third of the entries name a living unit. Of the rest, four in five are
                    // empty and one in five holds an arbitrary id.
                    const bool real = next() % 3 == 0;
                    e.actor_id = real ? object_table[rows[next() % rows.size()]].id : next() % 5 ? 0 : next();
                    // Codes run from -2 to 42, so negative ones turn up among the real orders.
                    e.order_code = next() % 45 - 2;
                    e.x = (next() << 8) - next();
                    e.y = (next() << 8) - next();
                    e.target_id = next() % 2 ? object_table[rows[next() % rows.size()]].id : (next() << 16) | next();
                    e.speed_or_view = next() % 3 ? 0 : -next();
                    e.helper_id = next();
                }
        }
        // Several passes let delays run out and lists reach their later steps, with the marking
        // walking over the same words each time.
        for (i32 pass = 0; pass < 15; ++pass) {
            obj_run_command_lists();
            obj_mark_commanded();
        }
        for (i32 l = 0; l < CMD_LIST_COUNT; ++l) {
            // Whatever was written at the start, a pass must leave each step word between 0 and
            // the abort mark.
            EXPECT_GE(list_step[l], 0);
            EXPECT_LE(list_step[l], CMD_STEP_ABORT);
        }
    }
    camera_follow_mode = 0;
}

TEST_F(CommandLists, StepWordsOutOfRangeEndTheListAndHandBackTheLink) {
    const i32 owner = spawn(10, 10);
    obj_clear_command_lists_for_project();
    // The clearing may leave another step word behind; the first pass has to bring every list to
    // idle.
    obj_run_command_lists();
    for (i32 l = 0; l < CMD_LIST_COUNT; ++l) EXPECT_EQ(list_step[l], CMD_STEP_IDLE);

    // A step below the range ends the list at once. The script link of 77 goes back into the
    // owner's script state, and the owner and the mark are cleared, so the list can be used again.
    list_step[5] = -4;
    list_owner_id[5] = object_table[owner].id;
    list_script_link[5] = 77;
    list_mark[5] = 1;
    obj_run_command_lists();
    EXPECT_EQ(list_step[5], CMD_STEP_IDLE);
    EXPECT_EQ(object_table[owner].script_state[3], 77);
    EXPECT_EQ(list_owner_id[5], 0);
    EXPECT_EQ(list_mark[5], 0);
}

TEST_F(CommandLists, AListWhoseUnitsRunElsewhereIsAbortedBeforeItRuns) {
    const i32 a = spawn(1000, 1000);
    order(0, 0, 0, a, ORDER_MOVE, 100, 100);
    obj_run_command_lists();
    object_table[a].order_position = 1;  // still on its way
    // Gives list 0 a second step, so that it is still busy with this unit; order() has set it back
    // to step 0, hence the line after it.
    order(0, 1, 0, a, ORDER_PATROL);
    list_step[0] = 1;

    // List 1 now wants the unit that list 0 is using. The first pass only marks it as aborted, the
    // second makes it idle, and the destination stays at 100 instead of 900.
    order(1, 0, 0, a, ORDER_RECON, 900, 900);
    obj_run_command_lists();
    EXPECT_EQ(list_step[1], CMD_STEP_ABORT);
    EXPECT_EQ(object_table[a].dest_x, 100);  // the recon never ran
    obj_run_command_lists();
    EXPECT_EQ(list_step[1], CMD_STEP_IDLE);
}

TEST_F(CommandLists, TheNextStepWaitsUntilTheRunningUnitsAreDone) {
    const i32 a = spawn(1000, 1000);
    const i32 b = spawn(1100, 1000);
    order(0, 0, 0, a, ORDER_MOVE, 100, 100);
    order(0, 1, 0, b, ORDER_MOVE, 200, 200);
    obj_run_command_lists();
    // A position of 1 stands for a unit still busy with its order and 0 for one that is done. The
    // test moves it by hand to hold the list and then release it.
    object_table[a].order_position = 1;
    for (i32 i = 0; i < 5; ++i) obj_run_command_lists();
    EXPECT_EQ(list_step[0], 1);
    EXPECT_NE(object_table[b].dest_x, 200);
    object_table[a].order_position = 0;
    obj_run_command_lists();
    EXPECT_EQ(list_step[0], 2);
    EXPECT_EQ(object_table[b].dest_x, 200);
    EXPECT_EQ(entry(0, 1, 0).actor_id, 0);  // later steps are emptied as they run
    // Unlike the later steps, step 0 keeps its entry after it has run.
    EXPECT_EQ(entry(0, 0, 0).actor_id, object_table[a].id);
    // The remaining steps are empty, so eight more passes are enough for the list to run out.
    for (i32 i = 0; i < 8; ++i) obj_run_command_lists();
    EXPECT_EQ(list_step[0], CMD_STEP_IDLE);
}

TEST_F(CommandLists, AnAttackWaitsForTheMissileLaunch) {
    const i32 a = spawn(1000, 1000);
    const i32 t = spawn(3000, 1000, SIDE_OTHER);
    // The launch is counted upwards from -120, one for each pass of the loop below. The eleventh
    // pass finds -110, and the unit gets its target then. The limit of 50 passes keeps a list that
    // hangs from looping for good.
    object_table[a].smoke = -120;
    order(0, 0, 0, a, ORDER_ATTACK, 0, 0, t);
    i32 passes = 0;
    while (list_step[0] == 0 && passes < 50) {
        obj_run_command_lists();
        ++passes;
        object_table[a].smoke += 1;  // the simulation step counts the launch on
    }
    EXPECT_EQ(passes, 11);
    EXPECT_EQ(object_table[a].target, t);
}

TEST_F(CommandLists, AnUnloadFromAHoveringHelicopterWaitsForTheGround) {
    const i32 heli = spawn(1000, 1000, SIDE_OWN, 300);
    object_table[heli].mode_byte = MODE_HELICOPTER;
    const i32 a = spawn(1000, 1000);
    object_table[a].carrier = heli + 1;
    order(0, 0, 0, heli, ORDER_CARRIER_MOVE, 2000, 2000);
    order(0, 1, 0, a, ORDER_UNLOAD, 2000, 2000);
    obj_run_command_lists();
    // The helicopter's move counts as done, so the unload in step 1 is due while it still hovers
    // at 300.
    object_table[heli].order_position = 0;
    obj_run_command_lists();
    EXPECT_EQ(list_step[0], 1);
    // The unload is put off by ten passes and the step stays where it is. With the helicopter on
    // the ground, the tenth pass after that runs it.
    EXPECT_EQ(list_delay[0], 10);
    placement_table[heli].altitude = 0;
    i32 passes = 0;
    while (list_step[0] == 1 && passes < 50) {
        obj_run_command_lists();
        ++passes;
    }
    EXPECT_EQ(passes, 10);
    EXPECT_EQ(states(a), (std::vector<i32>{STATE_MOVE_FROM_PARENT, 35, 0}));
}

TEST_F(CommandLists, AnUnloadFromAPlaneDropsByParachuteAtOnce) {
    const i32 plane = spawn(1000, 1000, SIDE_OWN, 300);
    object_table[plane].mode_byte = MODE_PLANE;
    const i32 a = spawn(1000, 1000);
    object_table[a].carrier = plane + 1;
    // The same unload at the same height of 300, but from a plane: there is no landing to wait
    // for, so one pass gives the parachute state.
    order(0, 0, 0, a, ORDER_UNLOAD, 2000, 2000);
    obj_run_command_lists();
    EXPECT_EQ(states(a), (std::vector<i32>{STATE_PARACHUTE_DROP, 35, 0}));
}

TEST_F(CommandLists, WhenEveryRunningUnitIsGoneTheListPausesAndSkipsAhead) {
    const i32 a = spawn(1000, 1000);
    const i32 b = spawn(1100, 1000);
    const i32 c = spawn(1200, 1000);
    order(0, 0, 0, a, ORDER_MOVE, 100, 100);
    order(0, 1, 0, b, ORDER_MOVE, 200, 200);
    order(0, 2, 0, c, ORDER_MOVE, 300, 300);
    obj_run_command_lists();
    // Removes the only unit that step 0 had set going, so nobody is left to report that the step
    // is done.
    obj_clear_row(a);
    obj_run_command_lists();
    // The list takes a pause of 100 and passes over step 1 without giving b its order; c's order
    // in step 2 is the next one.
    EXPECT_EQ(list_delay[0], 100);
    EXPECT_EQ(list_step[0], 2);  // step 1 counted as run without running
    EXPECT_NE(object_table[b].dest_x, 200);
}

TEST_F(CommandLists, CommandedMarksFollowTheListsAndRemovalClearsThem) {
    const i32 a = spawn(1000, 1000);
    const i32 b = spawn(1100, 1000);
    const i32 t = spawn(1200, 1000, SIDE_OTHER);
    order(0, 0, 0, a, ORDER_MOVE, 100, 100);
    // Sits in step 3 while the list is still at step 0: the marks cover orders that are yet to
    // come.
    order(0, 3, 1, b, ORDER_ATTACK, 0, 0, t);
    obj_mark_commanded();
    EXPECT_EQ(obj_is_commanded(a), 1);
    EXPECT_EQ(obj_is_commanded(b), 1);

    // The marks are kept in the flags, so they are wiped before the second marking and nothing
    // seen afterwards is left from the first.
    object_table[a].flags = object_table[b].flags = 0;
    obj_clear_row(t);
    obj_mark_commanded();
    EXPECT_EQ(obj_is_commanded(b), 0);  // its attack has nothing left to hit

    // Removal empties the entry and also takes the mark away at once, with no new marking pass.
    obj_remove_from_command_lists(a);
    EXPECT_EQ(obj_is_commanded(a), 0);
    EXPECT_EQ(entry(0, 0, 0).actor_id, 0);
    EXPECT_EQ(entry(0, 0, 0).order_code, 0);
}

TEST_F(CommandLists, RemovalReachesPassengersAndALoadingCarrier) {
    const i32 carrier = spawn(1000, 1000);
    const i32 rider = spawn(1000, 1000);
    const i32 walker = spawn(1050, 1000);
    object_table[carrier].passengers[0] = rider;
    object_table[carrier].passenger_count = 1;
    // Also stored as row plus one. Together with the carry state below it makes the carrier one
    // that is waiting for this walker.
    object_table[walker].boarding_carrier = carrier + 1;
    object_table[carrier].carry_state = 1;
    order(0, 0, 0, carrier, ORDER_MOVE);
    order(0, 0, 1, rider, ORDER_MOVE);
    order(1, 0, 0, walker, ORDER_MOVE);
    // Taking the walker out also takes out the carrier that is loading it, though that is in
    // another list. The rider already aboard keeps its order.
    obj_remove_from_command_lists(walker);
    EXPECT_EQ(entry(0, 0, 0).actor_id, 0);
    EXPECT_EQ(entry(1, 0, 0).actor_id, 0);
    EXPECT_EQ(entry(0, 0, 1).actor_id, object_table[rider].id);
    // The carrier's own entry is already empty, so the rider's can only go by way of the passenger
    // list.
    obj_remove_from_command_lists(carrier);
    EXPECT_EQ(entry(0, 0, 1).actor_id, 0);
}

}  // namespace

}  // namespace command_lists_test_cpp
