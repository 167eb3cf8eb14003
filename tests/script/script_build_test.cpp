// The command scripts' building: BUILD and SEARCHTOBUILD driven on code words
// laid into a slot by hand, the site search and its helpers, and the deploy
// rules a script's build must pass, on a small flat map.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "ai/arrival_queue.h"
#include "ai/orders.h"
#include "map/packages.h"
#include "map/res_reader.h"
#include "map/terrain_classes.h"
#include "platform/memory.h"
#include "script/command_script.h"
#include "script/roe.h"
#include "script/script_build.h"
#include "script/script_commands.h"
#include "script/script_slots.h"
#include "sim/armour_classes.h"
#include "sim/command_classes.h"
#include "sim/command_lists.h"
#include "sim/mission_state.h"
#include "sim/motion.h"
#include "sim/objects.h"
#include "sim/order_codes.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "support/scenario.h"
#include "ui/hud_deploy.h"
#include "ui/package_table.h"

namespace script_build_test_cpp {

namespace {

constexpr i32 SLOT = 3;
// The flags BUILD settles together. Tests mask with them when other slot flags do not matter.
constexpr u32 BUILD_FLAGS = SCRIPT_SLOT_BUILD_REFUSED | SCRIPT_SLOT_BUILD_2 | SCRIPT_SLOT_BUILD_4;

// One condition of a build row. A value of 0 asks for an object of that def, and a negative value
// is a limit: with -2 a first unit on the map still allows another, and two refuse it.
struct Need {
    i32 value;
    i32 def;
};

// Sets up a small world with eight defs, one build list and one producer whose script runs in
// SLOT. A test adds rows with entry(), lays an instruction with build() or search(), sets the
// supply of side 2 in side_supply_table[1] and runs the command directly. It then reads the result
// from the program counter, the slot flags, the arrival queue, the started order list and the
// supply.
struct ScriptBuild : testing::Test {
    Scenario world{11};
    i32 barracks = 0, rifles = 0, depot = 0, tank = 0, engineers = 0, pad = 0, bridge = 0, upgrade = 0;
    i32 producer = 0;  // a side-2 barracks running the script

    void SetUp() override {
        // 8 x 8 sectors of firm ground: 2560 units each way.
        world.flat_map(8, 8, TERRAIN_HARD_DIRT);
        roe_reset_defaults();
        def_reset_build_lists();
        ai_reset_arrival_queue();
        scr_reset_build_state();
        skirmish_active = 0;
        skirmish_difficulty = 0;
        script_enemy_building = 0;
        // -1 means that no facing has been chosen; SHORESIDE puts a value here.
        script_build_orientation = -1;
        side_supply_table[0] = side_supply_table[1] = 0;
        barracks = world.add_def(0, "Barracks", DEF_TYPE_BUILDING, 0.0f, 0, 32.0f);
        rifles = world.add_def(1, "Rifles", DEF_TYPE_LAND, 1.0f, ARMOR_INFANTRY);
        depot = world.add_def(2, "Supply Depot", DEF_TYPE_BUILDING, 0.0f, 0, 32.0f);
        tank = world.add_def(3, "Tank", DEF_TYPE_LAND, 2.0f, 3);
        engineers = world.add_def(4, "Engineers", DEF_TYPE_LAND, 1.0f);
        pad = world.add_def(5, "Helipad", DEF_TYPE_BUILDING, 0.0f, ARMOR_AIR_PARK, 32.0f);
        bridge = world.add_def(6, "Bridge", DEF_TYPE_BRIDGE, 0.0f, 0, 32.0f);
        upgrade = world.add_def(7, "Depot Upgrade", DEF_TYPE_BUILDING, 0.0f, 0, 32.0f);
        resource_def_table[bridge].build_terrain = BUILD_TERRAIN_BRIDGE;
        // Barracks and engineers share list 0, so a row added by entry() is open to the producer
        // and to a builder crew alike.
        resource_def_table[barracks].building_list = 0;
        resource_def_table[engineers].building_list = 0;
        resource_def_table[engineers].primary_command = CMD_BUILDER;
        build_list_count = 1;
        build_list_table[0] = BuildList{};
        producer = world.spawn(barracks, 800, 800, 0, SIDE_OTHER);
        ASSERT_GT(producer, 0);
        std::memset(script_slot_table, 0, sizeof script_slot_table);
        // Four bytes for each code word. The memset above left the other slots without code, so
        // only SLOT can run.
        script_slot_table[SLOT].code = static_cast<i32*>(plat_alloc(SCRIPT_CODE_WORDS * 4));
        run_as(producer);
    }
    void TearDown() override {
        // Has to come before the memset, which wipes the code pointers in the slots.
        scr_free_all_scripts();
        std::memset(script_slot_table, 0, sizeof script_slot_table);
        roe_reset_defaults();
        def_reset_build_lists();
        hud_reset_package_tables();
        skirmish_active = 0;
        skirmish_difficulty = 0;
        script_object_row = 0;
        script_order_marker = 0;
    }

    ScriptSlot& slot() { return script_slot_table[SLOT]; }
    // The program counter belongs to the object and not to the slot, so this follows whichever
    // object run_as chose last. It is a reference: a test rewinds the script by assigning 0.
    i32& pc() { return script_pc_of(object_table[script_object_row]); }
    static i32 id_of(i32 row) { return object_table[row].id; }

    // Ties an object to SLOT and starts it at word 0. SetUp does this for the producer; a test
    // with another builder calls it again.
    void run_as(i32 row) {
        script_object_row = row;
        script_slot_of(object_table[row]) = SLOT;
        script_pc_of(object_table[row]) = 0;
    }
    // Lays the instruction at word 0, the end word after it.
    void code(std::initializer_list<i32> words) {
        i32 k = 0;
        for (i32 w : words) slot().code[k++] = w;
        // The end word sits where the counter lands after the instruction: word 5 after a BUILD
        // and word 6 after a SEARCHTOBUILD. Those are the values the tests expect of pc() once the
        // command is done with.
        slot().code[k] = SOP_END;
    }
    // A code word cannot hold text, so the string goes into the string table and its index is
    // returned for use as an operand.
    i32 text(const char* s) {
        const i32 i = scr_alloc_string();
        scr_set_string(i, SLOT, s);
        return i;
    }
    // The builder is an object id, or -2 for the object running the script. The point -1, -2
    // stands for the site the last search stored in the slot.
    void build(i32 x, i32 y, i32 builder, const char* name) { code({SOP_BUILD, x, y, builder, text(name)}); }
    // With x at -1 the search goes round the builder; -2 with 0 starts from the first patrol point
    // of the slot.
    void search(i32 builder, i32 radius, i32 unit, i32 x, i32 y) { code({SOP_SEARCHTOBUILD, builder, radius, unit, x, y}); }

    // Appends an entry to the list every producer here shares.
    i32 entry(i32 kind, i32 unit, i32 cost, std::initializer_list<Need> needs = {}) {
        // Rows are appended without a gap and list 0 is the only list, so its row count is simply
        // the number of rows so far. The index returned is the one a builder's build_slot and a
        // build order carry.
        BuildRow& r = build_row_table[build_row_count];
        r = BuildRow{};
        // The row was cleared just before, so copying one character less than the field holds
        // leaves the closing zero in place.
        std::strncpy(r.unit, resource_def_table[unit].name, BUILD_NAME_SIZE - 1);
        r.kind = kind;
        r.value = cost;
        // The names are not looked up here, so the def index is filled in by hand, for the unit
        // and for each need below.
        r.resolved_unit = unit;
        i32 k = 0;
        for (const Need& n : needs) {
            r.pairs[k].value = n.value;
            r.pairs[k].resolved = n.def;
            ++k;
        }
        build_list_table[0].row_count = static_cast<i16>(build_row_count + 1);
        return build_row_count++;
    }
    i32 spawn(i32 def, i32 x, i32 y, i32 side = SIDE_OTHER) { return world.spawn(def, static_cast<f32>(x), static_cast<f32>(y), 0, side); }
    static i32 running_arrivals() {
        i32 n = 0;
        // An entry counts while it names something and still has time to run. One whose countdown
        // has reached 0 is delivered and left out.
        for (const PendingArrival& a : arrival_queue) n += a.def_word != 0 && a.countdown > 0;
        return n;
    }
    // n deliveries on their way into the producer.
    void deliveries_into_producer(i32 n) {
        for (i32 i = 0; i < n; ++i) {
            PendingArrival& a = fake_arrival(i, rifles, SIDE_OTHER);
            // Marks the delivery as one that ends up inside the producer. producer_id is left
            // unset, so these entries weigh on the room inside and not on the deploy queue.
            a.producer_key = a.link_id = id_of(producer);
        }
    }
    // Overwrites entry i whatever it held. The countdown of 50 makes it a running delivery, and
    // the caller sets the producer fields through the reference.
    static PendingArrival& fake_arrival(i32 i, i32 def_word, i32 side) {
        PendingArrival& a = arrival_queue[i];
        a = PendingArrival{};
        a.def_word = def_word;
        a.side = side;
        a.countdown = a.total = a.delay = 50;
        return a;
    }
};

// --- BUILD ---------------------------------------------------------------------------

TEST_F(ScriptBuild, AnUnaffordableBuildWaitsWhileSideTwoSavesByDifficulty) {
    // gain is what side 2 receives for each tick its build cannot be paid. Outside a skirmish it
    // is 1 at either difficulty tried; in a skirmish it is 1, 3 and 9 for difficulty 0, 1 and 2.
    struct Case {
        i32 skirmish, difficulty, gain;
    };
    for (const Case c : {Case{0, 0, 1}, Case{0, 2, 1}, Case{1, 0, 1}, Case{1, 1, 3}, Case{1, 2, 9}}) {
        SCOPED_TRACE(testing::Message() << "skirmish " << c.skirmish << " difficulty " << c.difficulty);
        def_reset_build_lists();
        build_list_count = 1;
        ai_reset_arrival_queue();
        entry(BUILD_KIND_SPAWNED, rifles, 100);
        skirmish_active = c.skirmish;
        skirmish_difficulty = c.difficulty;
        side_supply_table[1] = 0;
        pc() = 0;
        build(-1, 0, -2, "Rifles");
        slot().flags = SCRIPT_SLOT_STREAM;
        for (i32 tick = 1; tick <= 4; ++tick) {
            scr_run_build(SLOT, producer, 1);
            // The counter stays on the BUILD, so the next tick tries it again. At a gain of 9 the
            // supply reads 9, 18, 27 and 36 over the four ticks.
            EXPECT_EQ(pc(), 0) << "tick " << tick;
            EXPECT_EQ(side_supply_table[1], tick * c.gain);
            EXPECT_EQ(running_arrivals(), 0);
        }
        EXPECT_EQ(slot().flags & SCRIPT_SLOT_STREAM, 0u);
        // Exactly the cost is enough. The tick that pays hands out nothing, so the supply ends at
        // 0.
        side_supply_table[1] = 100;
        scr_run_build(SLOT, producer, 1);
        EXPECT_EQ(pc(), 5);
        EXPECT_EQ(running_arrivals(), 1);
        EXPECT_EQ(side_supply_table[1], 0);
    }
}

// The waiting is the same as for side 2, with the counter held at 0, but the supply of both sides
// stays as it was.
TEST_F(ScriptBuild, ASideOneBuilderWaitsWithoutHandingOutSupply) {
    const i32 own = spawn(barracks, 1600, 1600, SIDE_OWN);
    entry(BUILD_KIND_SPAWNED, rifles, 100);
    run_as(own);
    build(-1, 0, -2, "Rifles");
    scr_run_build(SLOT, own, 1);
    EXPECT_EQ(pc(), 0);
    EXPECT_EQ(side_supply_table[0], 0);
    EXPECT_EQ(side_supply_table[1], 0);
}

// The last argument is the guard. When it is 0 the five words are skipped even though the 100
// could be paid from 1000.
TEST_F(ScriptBuild, AFalseGuardStepsOverWithoutBuilding) {
    entry(BUILD_KIND_SPAWNED, rifles, 100);
    side_supply_table[1] = 1000;
    build(-1, 0, -2, "Rifles");
    scr_run_build(SLOT, producer, 0);
    EXPECT_EQ(pc(), 5);
    EXPECT_EQ(running_arrivals(), 0);
    EXPECT_EQ(side_supply_table[1], 1000);
}

TEST_F(ScriptBuild, UnitsAreQueuedAsDeliveriesAndPaidOnce) {
    struct Case {
        i32 kind, mode;
    };
    // The kind of the build row decides how the unit arrives. The cost is taken once, when the
    // delivery is queued: 1000 less 240 leaves 760.
    for (const Case c : {Case{BUILD_KIND_SPAWNED, ARRIVAL_FLY_IN}, Case{BUILD_KIND_T_SPAWNED, ARRIVAL_BESIDE},
                         Case{BUILD_KIND_C_SPAWNED, ARRIVAL_INSIDE_8}, Case{BUILD_KIND_P_SPAWNED, ARRIVAL_INSIDE_7},
                         Case{BUILD_KIND_W_SPAWNED, ARRIVAL_BESIDE_AT_SEA}}) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        def_reset_build_lists();
        build_list_count = 1;
        ai_reset_arrival_queue();
        entry(c.kind, tank, 240);
        side_supply_table[1] = 1000;
        pc() = 0;
        slot().flags = SCRIPT_SLOT_BUILD_2 | SCRIPT_SLOT_BUILD_4 | SCRIPT_SLOT_SITE_FOUND;
        build(-1, 0, -2, "Tank");
        scr_run_build(SLOT, producer, 1);
        EXPECT_EQ(pc(), 5);
        ASSERT_EQ(running_arrivals(), 1);
        EXPECT_EQ(arrival_queue[0].def_word, tank);
        EXPECT_EQ(arrival_queue[0].mode, c.mode);
        EXPECT_EQ(arrival_queue[0].producer_id, id_of(producer));
        EXPECT_EQ(side_supply_table[1], 760);
        // BUILD_REFUSED is set after an accepted build too, so it does not tell the outcomes
        // apart. SITE_FOUND does: it survives here, while a refusal by a deploy rule clears it.
        EXPECT_EQ(slot().flags & (BUILD_FLAGS | SCRIPT_SLOT_SITE_FOUND), SCRIPT_SLOT_BUILD_REFUSED | SCRIPT_SLOT_SITE_FOUND);
        EXPECT_EQ(script_order_marker, 0);
    }
}

TEST_F(ScriptBuild, ABuildingIsOrderedFromTheBuilderAndSideTwoKeepsItsMargin) {
    const i32 crew = spawn(engineers, 1200, 800);
    entry(BUILD_KIND_SPAWNED, rifles, 100);
    // The rifles take row 0, so the depot is row 1. An order or build_slot that carried a default
    // 0 would then show as wrong.
    const i32 e = entry(BUILD_KIND_BUILD, depot, 300);
    side_supply_table[1] = 1000;
    // Marks in two fields that scr_start_build fills with the def and the cost. A BUILD has to
    // leave them as they were.
    object_table[crew].weapon_def = 17;
    object_table[crew].weapon_p5 = 23;
    build(1000, 1100, id_of(crew), "Supply_Depot");  // '_' stands for the blank
    scr_run_build(SLOT, producer, 1);
    EXPECT_EQ(pc(), 5);
    EXPECT_EQ(running_arrivals(), 0);
    // The index is negative when no order list was started, so this must stop the test before the
    // table is read.
    ASSERT_GE(order_started_list, 0);
    const CommandListEntry& c = command_list_table[order_started_list].entries[0][0];
    EXPECT_EQ(c.actor_id, id_of(crew));
    EXPECT_EQ(c.order_code, ORDER_GO_BUILD);
    EXPECT_EQ(c.x, 1000);
    EXPECT_EQ(c.y, 1100);
    EXPECT_EQ(c.target_id, e);  // the build row travels in the entry
    // Side 2 is left with the cost and 100 over; the site pays nothing more.
    EXPECT_EQ(side_supply_table[1], 400);
    EXPECT_EQ(object_table[crew].weapon_def, 17);
    EXPECT_EQ(object_table[crew].weapon_p5, 23);
    EXPECT_EQ(object_table[crew].build_slot, 1);
    EXPECT_EQ(script_build_orientation, -1);
}

TEST_F(ScriptBuild, BuildAtTheSearchedSiteKeepsItsOrientation) {
    const i32 crew = spawn(engineers, 1200, 800);
    entry(BUILD_KIND_BUILD, depot, 300);
    side_supply_table[1] = 1000;
    // Where a search leaves its site, filled by hand so that no search has to run first.
    // "LASTBUILDSEARCH" is not the name of any def; together with -1, -2 it refers back to that
    // search.
    slot().point_x = 1400;
    slot().point_y = 900;
    script_build_orientation = 2;
    build(-1, -2, id_of(crew), "LASTBUILDSEARCH");
    scr_run_build(SLOT, producer, 1);
    ASSERT_GE(order_started_list, 0);
    const CommandListEntry& c = command_list_table[order_started_list].entries[0][0];
    EXPECT_EQ(c.order_code, ORDER_GO_BUILD);
    EXPECT_EQ(c.x, 1400);
    EXPECT_EQ(c.y, 900);
    EXPECT_EQ(script_build_orientation, 2);
}

// SHORESIDE chooses the way a shore building faces; a BUILD at a point the
// script names keeps that choice for the building it orders.
TEST_F(ScriptBuild, TheShoreSideAScriptChoseStandsForABuildAtAPointItNames) {
    const i32 crew = spawn(engineers, 1200, 800);
    entry(BUILD_KIND_BUILD, depot, 300);
    side_supply_table[1] = 1000;
    // Two instructions in one script: SHORESIDE takes words 0 and 1 and BUILD words 2 to 6. Each
    // call runs the one at the counter, which goes from 0 to 2 and then to 7.
    code({SOP_SHORESIDE, 2, SOP_BUILD, 1000, 1100, id_of(crew), text("Supply_Depot")});
    scr_execute_command(SLOT, producer, 1);
    EXPECT_EQ(pc(), 2);
    scr_execute_command(SLOT, producer, 1);
    EXPECT_EQ(pc(), 7);
    ASSERT_GE(order_started_list, 0);
    EXPECT_EQ(command_list_table[order_started_list].entries[0][0].order_code, ORDER_GO_BUILD);
    EXPECT_EQ(script_build_orientation, 2);
}

TEST_F(ScriptBuild, AnUnknownNameMovesOnAndLeavesTheFlags) {
    entry(BUILD_KIND_SPAWNED, rifles, 100);
    side_supply_table[1] = 1000;
    slot().flags = SCRIPT_SLOT_BUILD_2;
    build(-1, 0, -2, "Cavalry");
    scr_run_build(SLOT, producer, 1);
    EXPECT_EQ(pc(), 5);
    // A BUILD that finds its row clears BUILD_2. The flag still standing shows that an unknown
    // name leaves before the flags are touched.
    EXPECT_EQ(slot().flags, static_cast<u32>(SCRIPT_SLOT_BUILD_2));
    EXPECT_EQ(running_arrivals(), 0);
}

TEST_F(ScriptBuild, EachDeployRuleRefusesAndSaysSoInTheSlotFlags) {
    struct Case {
        const char* rule;
        void (*arrange)(ScriptBuild&);
    };
    // The lambdas capture nothing, as a plain function pointer requires, and get the fixture as t.
    // Each one adds its build row first, so the row under test is row 0.
    const Case cases[] = {
        {"rules of engagement", [](ScriptBuild& t) {
             t.entry(BUILD_KIND_SPAWNED, t.rifles, 100);
             roe_set_rule("Rifles", "Rifles", 0);
         }},
        {"count limit", [](ScriptBuild& t) {
             t.entry(BUILD_KIND_SPAWNED, t.rifles, 100, {{-2, t.rifles}});
             t.spawn(t.rifles, 300, 300);
             t.spawn(t.rifles, 340, 300);
         }},
        {"building needed", [](ScriptBuild& t) { t.entry(BUILD_KIND_SPAWNED, t.rifles, 100, {{0, t.depot}}); }},
        {"queue full", [](ScriptBuild& t) {
             t.entry(BUILD_KIND_SPAWNED, t.rifles, 100);
             // Here producer_id is what counts: the producer already has as many deliveries queued
             // as it may.
             for (i32 i = 0; i < DEPLOY_QUEUE_MAX; ++i) fake_arrival(i, t.rifles, SIDE_OTHER).producer_id = id_of(t.producer);
         }},
        {"full inside", [](ScriptBuild& t) {
             t.entry(BUILD_KIND_P_SPAWNED, t.rifles, 100);
             t.deliveries_into_producer(7);
         }},
        {"bridge on dry land", [](ScriptBuild& t) { t.entry(BUILD_KIND_BUILD, t.bridge, 100); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        roe_reset_defaults();
        def_reset_build_lists();
        build_list_count = 1;
        ai_reset_arrival_queue();
        c.arrange(*this);
        // Some cases fill the queue themselves, so a refusal is checked against the number from
        // before the BUILD and not against 0.
        const i32 arrivals = running_arrivals();
        side_supply_table[1] = 1000;
        pc() = 0;
        slot().flags = SCRIPT_SLOT_BUILD_2 | SCRIPT_SLOT_BUILD_4 | SCRIPT_SLOT_SITE_FOUND | SCRIPT_SLOT_SEARCHING;
        build(-1, 0, -2, resource_def_table[build_row_table[0].resolved_unit].name);
        scr_run_build(SLOT, producer, 1);
        EXPECT_EQ(pc(), 5);
        // A refusal drops BUILD_2, BUILD_4 and SITE_FOUND and sets BUILD_REFUSED; a search in
        // progress keeps its flag. The script steps on and nothing is paid.
        EXPECT_EQ(slot().flags, static_cast<u32>(SCRIPT_SLOT_BUILD_REFUSED | SCRIPT_SLOT_SEARCHING));
        EXPECT_EQ(running_arrivals(), arrivals);
        EXPECT_EQ(order_started_list, -1);
        EXPECT_EQ(side_supply_table[1], 1000);
        // Keeps an order wrongly started in one case from failing the cases after it.
        order_started_list = -1;
    }
}

// --- SEARCHTOBUILD ------------------------------------------------------------------------

TEST_F(ScriptBuild, SearchFindsASiteStoresItAndRunsOn) {
    // The crew stands at (1200, 1200), the centre the distance is measured from further down. The
    // search has 400 to spend and needs only its first ring of 64.
    const i32 crew = spawn(engineers, 1200, 1200);
    entry(BUILD_KIND_SPAWNED, rifles, 100);
    entry(BUILD_KIND_BUILD, depot, 300);
    side_supply_table[1] = 1000;
    slot().flags = SCRIPT_SLOT_STREAM;
    search(id_of(crew), 400, depot, -1, 0);
    EXPECT_EQ(scr_run_search_to_build(SLOT, producer, 1), 1);
    EXPECT_EQ(pc(), 6);
    EXPECT_EQ(slot().flags & (SCRIPT_SLOT_SITE_FOUND | SCRIPT_SLOT_SEARCHING | SCRIPT_SLOT_STREAM),
              static_cast<u32>(SCRIPT_SLOT_SITE_FOUND));
    const i32 dx = slot().point_x - 1200, dy = slot().point_y - 1200;
    const f64 d = std::sqrt(static_cast<f64>(dx * dx + dy * dy));
    // The point is stored in whole units, so its distance is allowed to be up to 2 off.
    EXPECT_NEAR(d, 64.0, 2.0);  // the first ring
    EXPECT_EQ(script_enemy_building, 0);
    EXPECT_EQ(script_build_orientation, -1);
    EXPECT_EQ(object_table[crew].build_slot, 1);
    EXPECT_EQ(object_table[crew].script_state[4], 0);  // the radius back to 0
    EXPECT_EQ(scr_build_site_counter, 1);
    // What BUILD then does at the stored point.
    code({SOP_BUILD, -1, -2, id_of(crew), text("LASTBUILDSEARCH")});
    // The BUILD was laid over the search at word 0, so the counter has to go back from 6 before it
    // can run.
    pc() = 0;
    scr_run_build(SLOT, producer, 1);
    ASSERT_GE(order_started_list, 0);
    const CommandListEntry& c = command_list_table[order_started_list].entries[0][0];
    EXPECT_EQ(c.order_code, ORDER_GO_BUILD);
    EXPECT_EQ(c.x, slot().point_x);
    EXPECT_EQ(c.y, slot().point_y);
}

TEST_F(ScriptBuild, SearchOverGroundThatTakesNoBuildingGivesUpAtItsRadius) {
    world.flat_map(8, 8, TERRAIN_NOPASS);
    const i32 crew = spawn(engineers, 1200, 1200);
    entry(BUILD_KIND_BUILD, depot, 300);
    side_supply_table[1] = 1000;
    search(id_of(crew), 100, depot, -1, 0);
    i32 ticks = 0;
    // The bound of 10000 ends the loop if the search should fail to finish.
    while (pc() == 0 && ticks < 10000) {
        EXPECT_EQ(scr_run_search_to_build(SLOT, producer, 1), 0);
        ++ticks;
        // Checked only while the search is still on its instruction. The turn that gives up has
        // already cleared these, as the checks after the loop expect.
        if (pc() == 0) {
            EXPECT_EQ(script_enemy_building, 1);
            EXPECT_TRUE(slot().flags & SCRIPT_SLOT_SEARCHING);
            EXPECT_TRUE(slot().flags & SCRIPT_SLOT_BUILD_REFUSED);
        }
    }
    // A depot without a picture has no footprint width: the ring still grows
    // by 8 a turn (64, 72 .. 104) and the search ends.
    EXPECT_EQ(pc(), 6);
    // Five rings lie within the radius of 100: 64, 72, 80, 88 and 96. At 86 turns each they make
    // 430, and two more turns bring it to 432. The next ring, 104, is past the radius.
    EXPECT_EQ(ticks, 1 + 5 * 86 + 1);
    EXPECT_EQ(slot().flags & (SCRIPT_SLOT_SEARCHING | SCRIPT_SLOT_SITE_FOUND), 0u);
    EXPECT_EQ(script_enemy_building, 0);
    EXPECT_EQ(object_table[crew].script_state[4], 0);
}

TEST_F(ScriptBuild, SearchWithoutABuilderMovesOn) {
    entry(BUILD_KIND_BUILD, depot, 300);
    // An id that no object here has. The search ends in its first turn and leaves no SITE_FOUND
    // for a later BUILD to act on.
    search(0x7FFFFF, 400, depot, -1, 0);
    EXPECT_EQ(scr_run_search_to_build(SLOT, producer, 1), 0);
    EXPECT_EQ(pc(), 6);
    EXPECT_EQ(slot().flags & BUILD_FLAGS, static_cast<u32>(SCRIPT_SLOT_BUILD_REFUSED));
    EXPECT_EQ(script_enemy_building, 0);
}

TEST_F(ScriptBuild, SearchForARefusedRowGivesUpAtOnce) {
    const i32 crew = spawn(engineers, 1200, 1200);
    entry(BUILD_KIND_BUILD, depot, 300, {{0, pad}});  // needs a pad nobody has
    search(id_of(crew), 400, depot, -1, 0);
    // The deploy rules are asked before any ring is walked: a single turn ends the search, where
    // bad ground took 432. The return is 0, as no site was found.
    EXPECT_EQ(scr_run_search_to_build(SLOT, producer, 1), 0);
    EXPECT_EQ(pc(), 6);
    EXPECT_EQ(slot().flags & (BUILD_FLAGS | SCRIPT_SLOT_SEARCHING), static_cast<u32>(SCRIPT_SLOT_BUILD_REFUSED));
    EXPECT_EQ(script_enemy_building, 0);
}

TEST_F(ScriptBuild, SearchFromTheFirstPatrolPointClosesThePatrol) {
    const i32 crew = spawn(engineers, 1200, 1200);
    entry(BUILD_KIND_BUILD, depot, 300);
    side_supply_table[1] = 1000;
    // Patrol points are stored as x and y in turn, so this is the point (600, 1800). It lies well
    // away from the crew at (1200, 1200), and the distance below shows which of the two was the
    // centre.
    slot().patrol_points[0] = 600;
    slot().patrol_points[1] = 1800;
    slot().patrol_collecting = 1;
    search(id_of(crew), 400, depot, -2, 0);
    EXPECT_EQ(scr_run_search_to_build(SLOT, producer, 1), 1);
    EXPECT_EQ(slot().patrol_collecting, 0);
    const i32 dx = slot().point_x - 600, dy = slot().point_y - 1800;
    EXPECT_NEAR(std::sqrt(static_cast<f64>(dx * dx + dy * dy)), 64.0, 2.0);
}

// --- scr_start_build ---------------------------------------------------------------------

TEST_F(ScriptBuild, BuildingOntoAnObjectTakesTheFirstOneNotBuiltUpon) {
    const i32 crew = spawn(engineers, 1200, 1200);
    // For this kind the need of 0 names the type to build onto. A limit stands before it, so the
    // target has to be looked for among the needs and not taken from the first.
    entry(BUILD_KIND_REPLACE, upgrade, 300, {{-1, tank}, {0, depot}});
    side_supply_table[1] = 1000;
    const i32 taken = spawn(depot, 400, 400);
    object_table[taken].group_key = 0x800123;  // a building raised onto it already
    spawn(depot, 500, 500, SIDE_OWN);          // not the builder's side
    const i32 free_one = spawn(depot, 1500, 700);
    i32 x = 0, y = 0;
    EXPECT_EQ(scr_start_build(crew, 64, upgrade, &x, &y, 0), 1);
    // The site is the position of the object itself. The radius of 64 and the starting point (0,
    // 0) play no part.
    EXPECT_EQ(x, 1500);
    EXPECT_EQ(y, 700);
    EXPECT_EQ(scr_start_build_object_row, free_one);
    EXPECT_EQ(scr_start_build_gave_up, 0);
    // The search hands the object on as the second id.
    search(id_of(crew), 400, upgrade, -1, 0);
    EXPECT_EQ(scr_run_search_to_build(SLOT, producer, 1), 1);
    EXPECT_EQ(slot().second_id, id_of(free_one));
    EXPECT_EQ(slot().second_side, SIDE_OTHER);
    // None left: the row gives up.
    object_table[free_one].group_key = 0x800124;
    // The crew's side now has no depot left to build onto, so gave_up is set. A point that merely
    // does not suit leaves it at 0, as in the map edge test.
    EXPECT_EQ(scr_start_build(crew, 64, upgrade, &x, &y, 0), 0);
    EXPECT_EQ(scr_start_build_gave_up, 1);
}

TEST_F(ScriptBuild, StartBuildLendsAPoorSideHalfTheCost) {
    const i32 crew = spawn(engineers, 1200, 1200);
    entry(BUILD_KIND_BUILD, depot, 300);
    side_supply_table[1] = 100;
    i32 x = 1200, y = 1200;
    EXPECT_EQ(scr_start_build(crew, 64, depot, &x, &y, 0), 1);
    // The side holds 100 of the 300 needed and is given half the cost: 100 + 150 = 250. Nothing is
    // paid yet; the def and the cost are noted on the builder.
    EXPECT_EQ(side_supply_table[1], 250);
    EXPECT_EQ(object_table[crew].weapon_def, depot);
    EXPECT_EQ(object_table[crew].weapon_p5, 300);
    EXPECT_EQ(scr_start_build(crew, 64, tank, &x, &y, 0), 0);  // not on the list
    EXPECT_EQ(scr_start_build_gave_up, 0);
}

TEST_F(ScriptBuild, SupplyHandedOutStopsAtTheTopOfTheRange) {
    const i32 crew = spawn(engineers, 1200, 1200);
    // BUILD leaves side 2 with the cost and 100 over, a sum that no longer fits an i32 at this
    // cost. The supply has to stop at INT_MAX and not wrap to a negative number.
    entry(BUILD_KIND_BUILD, depot, INT_MAX);
    side_supply_table[1] = INT_MAX;
    build(1000, 1000, id_of(crew), "Supply Depot");
    scr_run_build(SLOT, producer, 1);
    EXPECT_EQ(pc(), 5);
    EXPECT_EQ(side_supply_table[1], INT_MAX);
    // Less than the cost, so half of it is lent. Only 10 fit on top, and the rest of the loan is
    // dropped.
    side_supply_table[1] = INT_MAX - 10;
    i32 x = 1200, y = 1200;
    scr_start_build(crew, 64, depot, &x, &y, 0);
    EXPECT_EQ(side_supply_table[1], INT_MAX);
}

TEST_F(ScriptBuild, StartBuildKeepsOffTheMapEdge) {
    const i32 crew = spawn(engineers, 100, 100);
    entry(BUILD_KIND_BUILD, depot, 300);
    side_supply_table[1] = 1000;
    // With a radius of 10 round (40, 40) a try reaches from 30 to 50 on either axis, short of the
    // 64 the map edge asks for. A failed try also leaves the caller's point alone.
    i32 x = 40, y = 40;
    // Every try at this radius falls within 64 of the edge.
    EXPECT_EQ(scr_start_build(crew, 10, depot, &x, &y, 0), 0);
    EXPECT_EQ(scr_start_build_gave_up, 0);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 40);
}

// --- scr_find_land_on_ring -------------------------------------------------------------------

TEST_F(ScriptBuild, TheLandRingTakesTheFirstClearLandPoint) {
    const i32 row = spawn(tank, 1280, 1280);
    // Works out the expected point the way the search does, cutting to whole units as well, so the
    // results can be compared exactly. y is subtracted because it grows downwards on the map.
    auto ring_point = [](i32 angle, i32 r, i32* x, i32* y) {
        const f64 a = angle * ANGLE_TO_RADIANS;
        *x = static_cast<i32>(1280 + r * std::cos(a));
        *y = static_cast<i32>(1280 - r * std::sin(a));
    };
    i32 x = 0, y = 0, ex = 0, ey = 0;
    ASSERT_EQ(scr_find_land_on_ring(row, 300, &x, &y), 1);
    // The first angle tried is 256 and not 0; each further try adds another 256.
    ring_point(256, 300, &ex, &ey);
    EXPECT_EQ(x, ex);
    EXPECT_EQ(y, ey);
    // Water at the first point: the next angle.
    world.paint(ex / 32, ey / 32, TERRAIN_OCEAN);
    ASSERT_EQ(scr_find_land_on_ring(row, 300, &x, &y), 1);
    ring_point(512, 300, &ex, &ey);
    EXPECT_EQ(x, ex);
    EXPECT_EQ(y, ey);
    // Something standing there: the one after.
    spawn(tank, ex, ey);
    obj_grid_rebuild();  // as the step does
    ASSERT_EQ(scr_find_land_on_ring(row, 300, &x, &y), 1);
    ring_point(768, 300, &ex, &ey);
    EXPECT_EQ(x, ex);
    EXPECT_EQ(y, ey);
    // All water: none.
    world.flat_map(8, 8, TERRAIN_OCEAN);
    EXPECT_EQ(scr_find_land_on_ring(row, 300, &x, &y), 0);
}

// --- The deploy rules -----------------------------------------------------------------------

TEST_F(ScriptBuild, DeployRulesTable) {
    struct Case {
        const char* rule;
        void (*arrange)(ScriptBuild&);
        i32 allowed;
    };
    // Each case is asked through the producer's row 0. Several come in pairs on either side of a
    // bound: six inside is allowed and seven is not, one unit under a limit of 2 is allowed and
    // two are not.
    const Case cases[] = {
        {"nothing in the way", [](ScriptBuild& t) { t.entry(BUILD_KIND_SPAWNED, t.rifles, 100); }, 1},
        {"its own rule off", [](ScriptBuild& t) {
             t.entry(BUILD_KIND_SPAWNED, t.rifles, 100);
             roe_set_rule("Rifles", "Rifles", 0);
         }, 0},
        {"land forces off", [](ScriptBuild& t) {
             t.entry(BUILD_KIND_SPAWNED, t.tank, 100);
             // Row 0 of the rule table is the switch for land forces, which covers the tank
             // whatever its own name says.
             roe_table[0].value = 0;
         }, 0},
        {"six inside", [](ScriptBuild& t) {
             t.entry(BUILD_KIND_P_SPAWNED, t.rifles, 100);
             t.deliveries_into_producer(6);
         }, 1},
        {"seven inside", [](ScriptBuild& t) {
             t.entry(BUILD_KIND_C_SPAWNED, t.rifles, 100);
             t.deliveries_into_producer(7);
         }, 0},
        {"seven queued outside", [](ScriptBuild& t) {
             t.entry(BUILD_KIND_SPAWNED, t.rifles, 100);
             // The same seven deliveries as in the case before, but this kind does not arrive
             // inside, so the room there does not matter.
             t.deliveries_into_producer(7);
         }, 1},
        {"limit not reached", [](ScriptBuild& t) {
             t.entry(BUILD_KIND_SPAWNED, t.rifles, 100, {{-2, t.rifles}});
             t.spawn(t.rifles, 300, 300);
         }, 1},
        {"limit reached", [](ScriptBuild& t) {
             t.entry(BUILD_KIND_SPAWNED, t.rifles, 100, {{-2, t.rifles}});
             t.spawn(t.rifles, 300, 300);
             t.spawn(t.rifles, 340, 300);
         }, 0},
        {"limit counted on the other side only", [](ScriptBuild& t) {
             t.entry(BUILD_KIND_SPAWNED, t.rifles, 100, {{-1, t.rifles}});
             // The limit is 1 and one unit stands on the map, but it belongs to the other side and
             // is not counted.
             t.spawn(t.rifles, 300, 300, SIDE_OWN);
         }, 1},
        {"limit shared with the next type", [](ScriptBuild& t) {
             // The limits form one count: one rifles unit and one tank make two and reach the
             // limit of 2, although the tank's own number is 5.
             t.entry(BUILD_KIND_SPAWNED, t.rifles, 100, {{-2, t.rifles}, {-5, t.tank}});
             t.spawn(t.rifles, 300, 300);
             t.spawn(t.tank, 400, 300);
         }, 0},
        {"a free pad", [](ScriptBuild& t) {
             t.entry(BUILD_KIND_SPAWNED, t.tank, 100, {{0, t.pad}});
             t.spawn(t.pad, 900, 900);
         }, 1},
        {"the last pad promised to a package by air", [](ScriptBuild& t) {
             t.entry(BUILD_KIND_SPAWNED, t.tank, 100, {{0, t.pad}});
             t.spawn(t.pad, 900, 900);
             // The package sits at index PACKAGE_RESERVED, so the count has to be one higher to
             // take it in.
             package_count = PACKAGE_RESERVED + 1;
             Package& p = package_table[PACKAGE_RESERVED];
             p.entry_count = 1;
             p.entries[0].def = t.tank;
             p.entries[0].transport = PACKAGE_BY_PLANE;
             // With ARRIVAL_PACKAGE_BIT set, the word holds a package index instead of a def. The
             // tank that this package brings by plane takes the one pad, so the new tank finds
             // none free.
             fake_arrival(0, PACKAGE_RESERVED | ARRIVAL_PACKAGE_BIT, SIDE_OTHER);
         }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        roe_reset_defaults();
        def_reset_build_lists();
        build_list_count = 1;
        hud_reset_package_tables();
        ai_reset_arrival_queue();
        // Removes what the case before spawned, which would otherwise count towards limits and
        // pads. The producer's own row is kept.
        for (i32 r = producer + 1; r < obj_used_rows(); ++r) obj_free_slot(r);
        c.arrange(*this);
        object_table[producer].build_slot = 0;
        EXPECT_EQ(scr_check_deploy_allowed(producer), c.allowed);
    }
}

TEST_F(ScriptBuild, QueueRoomCountsOnlyTheObjectsOwnRunningDeliveries) {
    // Fills entries 0 to DEPLOY_QUEUE_MAX - 2, one short of full. The entries set below start at
    // 10, so the maximum may not go above 11 without moving them.
    for (i32 i = 0; i < DEPLOY_QUEUE_MAX - 1; ++i) fake_arrival(i, rifles, SIDE_OTHER).producer_id = id_of(producer);
    fake_arrival(10, rifles, SIDE_OTHER).producer_id = id_of(producer) + 1;
    fake_arrival(11, rifles, SIDE_OTHER).producer_id = id_of(producer);
    arrival_queue[11].countdown = 0;  // delivered already
    EXPECT_EQ(scr_can_queue_build(producer), 1);
    // The entry of another object and the delivered one left one place free. This running delivery
    // takes it.
    fake_arrival(12, rifles, SIDE_OTHER).producer_id = id_of(producer);
    EXPECT_EQ(scr_can_queue_build(producer), 0);
}

TEST_F(ScriptBuild, OnlyABridgeAsksWhereItGoes) {
    entry(BUILD_KIND_BUILD, depot, 100);
    entry(BUILD_KIND_BUILD, bridge, 100);
    // build_slot picks the row asked about: 0 is the depot, which may stand at this point, and 1
    // is the bridge, which its build_terrain ties to a crossing.
    object_table[producer].build_slot = 0;
    EXPECT_EQ(scr_can_build_here(producer, 1000, 1000), 1);
    object_table[producer].build_slot = 1;
    EXPECT_EQ(scr_can_build_here(producer, 1000, 1000), 0);  // dry land: nothing to cross
}

}  // namespace

}  // namespace script_build_test_cpp
