// The command scripts' commands, run one instruction at a time from code
// words put into a slot by hand: the orders they give, the object search
// through the fog, RCNUNIT's retries, patrols, a script that gives its own
// object a new one, the mission switches, the popups and the interface words.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "ai/arrival_queue.h"
#include "ai/orders.h"
#include "ai/state_codes.h"
#include "map/fog.h"
#include "map/terrain.h"
#include "platform/memory.h"
#include "script/command_script.h"
#include "script/popup.h"
#include "script/roe.h"
#include "script/script_commands.h"
#include "script/script_orders.h"
#include "script/script_slots.h"
#include "script/triggers.h"
#include "sim/command_lists.h"
#include "sim/mission_state.h"
#include "sim/object_world.h"
#include "sim/queued_orders.h"
#include "sim/random.h"
#include "sim/sim_step.h"
#include "ui/hud_view_input.h"
#include "ui/patrol_paths.h"
#include "ui/script_switches.h"
#include "ui/selection.h"
#include "ui/view_requests.h"

namespace script_commands_test_cpp {

namespace {

// The scripted object's slot is not 0, because TURN_MISSION_ON leaves slot 0's code alone, as a
// later test shows. A script kept there could not show its code being freed.
constexpr i32 SLOT = 1;

// A test writes an instruction into the slot with load(), runs it with exec(), then reads the
// order block, the program counter, the slot or the globals the command writes. The three objects
// stand at different points, (2000, 1500), (1000, 1000) and (300, 400), so the coordinates of an
// order tell which object the command looked up.
struct ScriptCommands : ObjectWorld {
    // Index of the definition every object here is spawned from; SELECTMARKER also takes it as an
    // operand.
    i32 tank = 0;
    i32 self = 0;  // the scripted object, side 2
    i32 unit = 0;  // the unit the orders go to, side 2
    i32 foe = 0;   // a side-1 unit: targets and second ids

    void SetUp() override {
        ObjectWorld::SetUp();
        // The unequal sides make a mix-up of width and height show: a y of 3000 is off this map
        // while an x of 3000 is on it.
        map_set_size(16, 8);  // 5120 x 2560: not square
        obj_reset_command_lists();
        obj_clear_order_queue();
        ai_reset_orders();
        // Scripts are freed before the table is zeroed, since the table holds the code pointers
        // and wiping them first would leave nothing to free the blocks by.
        scr_free_all_scripts();
        std::memset(script_slot_table, 0, sizeof script_slot_table);
        popup_request = PopupRequest{};
        popup_message_state = POPUP_MESSAGE_NONE;
        pause_switch = pause_switch_mirror = 0;
        start_popup_pending = 0;
        // A fixed seed makes the random destinations and recon draws the same on every run.
        sim_seed_random(7);
        tank = add_def("Tank", DEF_TYPE_LAND, 3, 2.0f);
        // Row 0 stands for "no object".
        put(0, 0, SIDE_OWN);
        static_object_count = 1;
        self = put(2000, 1500, SIDE_OTHER);
        unit = put(1000, 1000, SIDE_OTHER);
        foe = put(300, 400, SIDE_OWN);
        script_object_row = self;
        // No script is compiled here, so the tie from object to slot is made by hand. The code
        // lives in the slot but the program counter on the object, and both must agree before
        // anything runs.
        script_slot_of(object_table[self]) = SLOT;
        // The block comes from plat_alloc because the script code itself releases it, in
        // TURN_MISSION_ON and in scr_free_all_scripts at the end of the test.
        script_slot_table[SLOT].code = static_cast<i32*>(plat_alloc(SCRIPT_CODE_WORDS * sizeof(i32)));
    }
    // Much of what the commands write is global and would carry over into the next test. The fog
    // grids are released here on behalf of FindResource, which makes them in its SetUp but has no
    // TearDown of its own. The base class is taken down last.
    void TearDown() override {
        scr_free_all_scripts();
        fog_free_grids();
        fog_mode = FOG_MODE_OFF;
        obj_reset_command_lists();
        obj_clear_order_queue();
        ai_reset_orders();
        map_reset_terrain_store();
        script_object_row = 0;
        pause_switch = pause_switch_mirror = 0;
        popup_message_state = POPUP_MESSAGE_NONE;
        ObjectWorld::TearDown();
    }
    // Returns the table row, not the id. Script words and orders name objects by id, so callers
    // pass the row through id() before putting it in an instruction.
    i32 put(i32 x, i32 y, u8 side) {
        const i32 row = obj_spawn(tank, x, y, 0, nullptr, 0, side);
        EXPECT_GT(row, -1);
        object_table[row].primary_command = CMD_MOVE;
        object_table[row].max_speed = 2.0f;
        return row;
    }
    static i32 id(i32 row) { return object_table[row].id; }
    ScriptSlot& slot() { return script_slot_table[SLOT]; }
    i32& pc() { return script_pc_of(object_table[self]); }
    // One instruction at word 0, the end word after it.
    void load(std::initializer_list<i32> words) {
        // Words left by a longer earlier instruction stay behind the end word. The length counts
        // the end word, so a MOVE_UNIT of five words gives 6. The slot's other fields, such as the
        // second id or the multi-order word, are not touched, and several tests set them before
        // loading.
        i32 n = 0;
        for (const i32 w : words) slot().code[n++] = w;
        slot().code[n++] = SOP_END;
        slot().length = n;
        pc() = 0;
    }
    // The guard is the condition the instruction runs under. With 0 the command must do nothing
    // except step over its words, though RCNUNIT also clears its counter.
    i32 exec(i32 guard = 1) { return scr_execute_command(SLOT, self, guard); }
    // Returns the string's index, which is what an instruction carries. The string belongs to
    // SLOT, so freeing that slot empties it.
    i32 string(const char* text) {
        const i32 k = scr_alloc_string();
        scr_set_string(k, SLOT, text);
        return k;
    }
    // The order the last dispatch filled.
    static const CommandListEntry& order() { return order_block.entries[0][0]; }
    // The block keeps the last order until another replaces it. It has to be zeroed before a test
    // can read an order code of 0 as "no order was given".
    static void forget_order() { std::memset(&order_block, 0, sizeof order_block); }
};

// --- Orders ----------------------------------------------------------------------------

TEST_F(ScriptCommands, EveryOrderCommandGivesItsPointTargetAndCode) {
    const i32 u = id(unit), f = id(foe);
    // The home point matches no object's place, so RETURN_TO_BASE can't pass by sending the unit
    // anywhere else.
    object_table[unit].home_x = 40;
    object_table[unit].home_y = 60;
    // The operands choose where the point comes from. For MOVE_UNIT, -1, -1 as the point takes the
    // stored (1111, 2222), a last word of -1 takes the second object's place (300, 400), and 2
    // takes the unit's own (1000, 1000). STOP_UNIT is a move to (1005, 1005), five units off on
    // both axes. The target is a row, with 0 for none, and is turned into an id when compared.
    struct Case {
        const char* name;
        std::initializer_list<i32> words;
        i32 code, x, y;
        i32 target;  // row
    } cases[] = {
        {"move to a point", {SOP_MOVE_UNIT, u, 700, 800, 0}, ORDER_MOVE, 700, 800, 0},
        {"move to the stored point", {SOP_MOVE_UNIT, u, -1, -1, 0}, ORDER_MOVE, 1111, 2222, 0},
        {"move to the second object", {SOP_MOVE_UNIT, u, 700, 800, -1}, ORDER_MOVE, 300, 400, 0},
        {"move where it stands", {SOP_MOVE_UNIT, u, 700, 800, 2}, ORDER_MOVE, 1000, 1000, 0},
        {"search and destroy", {SOP_SAD_UNIT, u, 900, 100}, ORDER_MOVE, 900, 100, 0},
        {"search and destroy at the second object", {SOP_SAD_UNIT, u, -1, 0}, ORDER_MOVE, 300, 400, 0},
        {"stop", {SOP_STOP_UNIT, u}, ORDER_MOVE, 1005, 1005, 0},
        {"return to base", {SOP_RETURN_TO_BASE, u}, ORDER_RETURN_TO_BASE, 40, 60, 0},
        {"attack the second object", {SOP_ATKUNIT, u, -1}, ORDER_ATTACK, 300, 400, foe},
        {"attack an id", {SOP_ATKUNIT, u, f}, ORDER_ATTACK, 300, 400, foe},
        {"pick up", {SOP_PCKUNIT, u, -1}, ORDER_PROTECT, 300, 400, foe},
        {"protect the scripted object", {SOP_PRTCTUNIT, u, -2}, ORDER_PROTECT, 2000, 1500, self},
        {"patrol around", {SOP_PTRLUNIT, u}, ORDER_PATROL, 0, 0, 0},
        {"drop at a point", {SOP_DRPUNIT, u, 500, 600}, ORDER_GO_BUILD, 500, 600, 0},
        {"drop at the second object", {SOP_DRPUNIT, u, -1, 0}, ORDER_GO_BUILD, 300, 400, 0},
        {"supply a point", {SOP_SPLYUNIT, u, 500, 600}, ORDER_SUPPLY, 500, 600, 0},
        {"supply the second object", {SOP_SPLYUNIT, u, -1, 0}, ORDER_SUPPLY, 300, 400, foe},
        {"quit supplying", {SOP_QTSPLYUNIT, u}, ORDER_SUPPLY, 0, 0, 0},
        {"load onto the second object", {SOP_LOADUNIT, u, -1}, ORDER_MOVE, 300, 400, foe},
        {"reconnoitre an object", {SOP_RCNUNIT, u, f, 0}, ORDER_RECON, 300, 400, foe},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lists and order block are emptied for every case, so a command that gives no order can't
        // pass on the result of the case before it.
        obj_reset_command_lists();
        forget_order();
        // These are set again for every case, as commands may write to them; FINDARESOURCEID, for
        // one, stores its find here.
        slot().second_id = f;
        slot().second_side = SIDE_OWN;
        slot().point_x = 1111;
        slot().point_y = 2222;
        load(c.words);
        EXPECT_EQ(exec(), 0);
        // A command that is done leaves the counter on the word after its last operand, here the
        // end word.
        EXPECT_EQ(pc(), scr_opcode_words(*c.words.begin()));
        EXPECT_EQ(order().actor_id, u);
        EXPECT_EQ(order().order_code, c.code);
        EXPECT_EQ(order().x, c.x);
        EXPECT_EQ(order().y, c.y);
        EXPECT_EQ(order().target_id, c.target ? id(c.target) : 0);
        EXPECT_EQ(script_multi_order, 0) << "the multi-order word goes with the order only";
    }
}

TEST_F(ScriptCommands, OrdersToMissingDeadOrProjectileObjectsAreDroppedAndTheScriptMovesOn) {
    // The neutral side marks an object as gone: DELETE_OBJECT leaves its target in the same state.
    placement_table[foe].side = SIDE_NEUTRAL;
    // The last case asks for the second object while the slot has none, since SetUp zeroed the
    // table. The 12345 is an id no object has, tried once as the actor and once as the target.
    for (const std::initializer_list<i32>& words :
         {std::initializer_list<i32>{SOP_SAD_UNIT, 12345, 10, 10}, {SOP_SAD_UNIT, id(foe), 10, 10},
          {SOP_ATKUNIT, id(unit), 12345}, {SOP_PCKUNIT, id(unit), -1}}) {
        forget_order();
        load(words);
        exec();
        EXPECT_EQ(order().order_code, 0);
        // The counter has to move on although nothing was ordered, or the script would run the
        // same instruction again at every turn.
        EXPECT_EQ(pc(), scr_opcode_words(*words.begin()));
    }
}

TEST_F(ScriptCommands, AFalseGuardGivesNoOrder) {
    // MOVE_UNIT takes five words, so skipping it leaves the counter at 5.
    load({SOP_MOVE_UNIT, id(unit), 700, 800, 0});
    exec(0);
    EXPECT_EQ(order().order_code, 0);
    EXPECT_EQ(pc(), 5);
}

TEST_F(ScriptCommands, MultiCommandsKeepsTheUnitInItsOtherLists) {
    // This order goes straight to the AI, not through a script, to give the unit a place in a
    // first command list.
    ai_give_order(unit, 50, 50, 0, ORDER_MOVE, ORDER_NOW);
    const i32 first = order_started_list;
    // The list number is used as an index below, so the test stops here if no list was started.
    ASSERT_GE(first, 0);
    // With the multi-order word set, the new order starts another list and the unit's entry in the
    // first one stays, so it belongs to both.
    slot().multi_order = 1;
    load({SOP_SAD_UNIT, id(unit), 900, 100});
    exec();
    EXPECT_NE(order_started_list, first);
    EXPECT_EQ(command_list_table[first].entries[0][0].actor_id, id(unit)) << "kept in the first list";

    // Without the word, a new order takes the unit out of its earlier lists. An actor id of 0
    // marks the entry as empty.
    slot().multi_order = 0;
    load({SOP_SAD_UNIT, id(unit), 900, 100});
    exec();
    EXPECT_EQ(command_list_table[first].entries[0][0].actor_id, 0) << "struck out of its old list";
}

TEST_F(ScriptCommands, MoveWithModeFourJumpsToAFreeSpotFirst) {
    // Mode 4 puts the unit down near the point before the order is given. The free spot need not
    // be the point itself, hence the tolerance of 200, while the order still names (3000, 2000)
    // exactly.
    load({SOP_MOVE_UNIT, id(unit), 3000, 2000, 4});
    exec();
    EXPECT_NEAR(placement_table[unit].x, 3000.0f, 200.0f);
    EXPECT_NEAR(placement_table[unit].y, 2000.0f, 200.0f);
    EXPECT_EQ(order().x, 3000);
    EXPECT_EQ(order().y, 2000);
}

TEST_F(ScriptCommands, ASupplyUnitTakesTheMovePointAsItsSecondPoint) {
    // The test reads the point from the object's own patrol_2 fields, not from the order block.
    object_table[unit].primary_command = CMD_SUPPLY;
    load({SOP_MOVE_UNIT, id(unit), 700, 800, 0});
    exec();
    EXPECT_EQ(object_table[unit].patrol_2_x, 700);
    EXPECT_EQ(object_table[unit].patrol_2_y, 800);
}

TEST_F(ScriptCommands, LoadWithMinusFiveAlsoSendsTheCarrierToTheUnit) {
    // The carrier is the slot's second object, here the scripted one. The order block shows the
    // last order given, which is the carrier's, sending it to the unit at (1000, 1000).
    slot().second_id = id(self);
    slot().second_side = SIDE_OTHER;
    load({SOP_LOADUNIT, id(unit), -5});
    exec();
    EXPECT_EQ(order().actor_id, id(self));
    EXPECT_EQ(order().x, 1000);
    EXPECT_EQ(order().y, 1000);
    EXPECT_EQ(order().order_code, ORDER_MOVE);
}

TEST_F(ScriptCommands, AShipAttacksOnlyShipsUnlessItCarriesUnits) {
    object_table[unit].move_mode = MOVE_MODE_NAVAL;
    load({SOP_ATKUNIT, id(unit), id(foe)});
    exec();
    EXPECT_EQ(order().order_code, 0);
    // The same words are refused while the target is a land unit and accepted once it is naval, so
    // the target's move mode alone decides.
    object_table[foe].move_mode = MOVE_MODE_NAVAL;
    load({SOP_ATKUNIT, id(unit), id(foe)});
    exec();
    EXPECT_EQ(order().order_code, ORDER_ATTACK);
}

TEST_F(ScriptCommands, DeleteObjectKillsTheSecondObject) {
    slot().second_id = id(foe);
    // The -3 names the slot's second object here and in CAMERAPOS, but in RCNUNIT it asks for a
    // waypoint. The meaning of a negative operand depends on the command.
    load({SOP_DELETE_OBJECT, -3});
    exec();
    EXPECT_EQ(placement_table[foe].side, SIDE_NEUTRAL);
}

// A random step of up to 4000 units on a map 1280 x 640: reflected at either
// edge, and held in where the reflection alone would still leave the map.
TEST_F(ScriptCommands, RandomSearchAndDestroyNeverLeavesANonSquareMap) {
    map_set_size(4, 2);
    // The unit stands 100 from the left edge and 40 from the bottom one, so many steps leave the
    // map. A step of -300 in x gives -200, reflected to 200. A step of +4000 gives 4100, reflected
    // to 2560 - 4100 = -1540, which is off the other side and has to be held in.
    placement_table[unit].x = 100.0f;
    placement_table[unit].y = 600.0f;
    for (i32 k = 0; k < 200; ++k) {
        forget_order();
        obj_reset_command_lists();
        load({SOP_RANDOM_SAD, id(unit)});
        exec();
        // The order block was cleared at the start of the round, so this proves that the bounds
        // below are checked on a new order and not on an empty or old one.
        ASSERT_EQ(order().order_code, ORDER_GO_BUILD);
        EXPECT_GE(order().x, 0);
        EXPECT_LE(order().x, 4 * MAP_CELL_SIZE);
        EXPECT_GE(order().y, 0);
        EXPECT_LE(order().y, 2 * MAP_CELL_SIZE);
    }
}

// --- RCNUNIT ---------------------------------------------------------------------------

TEST_F(ScriptCommands, ReconToAWaypointRetriesThenTakesAnyPointAfterFiftySevenTries) {
    // No waypoints: every waypoint draw finds none and the command stays.
    load({SOP_RCNUNIT, id(unit), -3, 0});
    // The loop calls exec() without load(), because the instruction has to find its own counter
    // again. Loading it anew would put the counter back to 0.
    for (i32 k = 1; k < RECON_TRIES_CHECKED; ++k) {
        exec();
        ASSERT_EQ(pc(), 0);
        // The counter is the instruction's own fourth word: the command writes into its code to
        // remember its tries from one run to the next.
        EXPECT_EQ(slot().code[3], k);
    }
    EXPECT_EQ(order().order_code, 0);
    // This try reaches the limit. The command gives up on waypoints, draws a point anywhere inside
    // the margins and gives a plain move to it.
    exec();
    EXPECT_EQ(pc(), 4);
    EXPECT_EQ(slot().code[3], 0) << "the counter starts again";
    EXPECT_EQ(order().order_code, ORDER_MOVE);
    // The upper bounds differ, 5120 less the margin for x and 2560 less the margin for y, so a
    // draw that took the wrong side of the map could fail here.
    EXPECT_GE(order().x, RECON_EDGE_MARGIN);
    EXPECT_LT(order().x, 16 * MAP_CELL_SIZE - RECON_EDGE_MARGIN);
    EXPECT_GE(order().y, RECON_EDGE_MARGIN);
    EXPECT_LT(order().y, 8 * MAP_CELL_SIZE - RECON_EDGE_MARGIN);
}

TEST_F(ScriptCommands, ReconCounterIsResetByAFalseGuardAndAGoneTarget) {
    load({SOP_RCNUNIT, id(unit), -3, 0});
    exec();
    exec();
    EXPECT_EQ(slot().code[3], 2);
    // A skipped instruction also forgets its tries. If the 2 stayed in the code, the next run
    // would start with two tries already spent.
    exec(0);
    EXPECT_EQ(slot().code[3], 0);
    EXPECT_EQ(pc(), 4);

    // The last word starts at 7 so that clearing it shows. A target that doesn't exist ends the
    // command at once, without an order or a retry.
    load({SOP_RCNUNIT, id(unit), 12345, 7});
    exec();
    EXPECT_EQ(slot().code[3], 0);
    EXPECT_EQ(pc(), 4);
    EXPECT_EQ(order().order_code, 0);
}

// On a map of three cells or less the margins leave no room: the draw still
// has a modulus of at least 1 and the point lies at the margin.
TEST_F(ScriptCommands, ReconAnywhereOnATinyMapStaysAtTheMargin) {
    for (const i32 size : {1, 2, 3}) {
        SCOPED_TRACE(size);
        map_set_size(size, size);
        forget_order();
        // The -4 asks for any point directly, so one run is enough to get the order. With a
        // modulus of 1 the remainder is 0, and the point is the margin plus 0 on both axes.
        load({SOP_RCNUNIT, id(unit), -4, 0});
        exec();
        EXPECT_EQ(order().order_code, ORDER_MOVE);
        EXPECT_EQ(order().x, RECON_EDGE_MARGIN);
        EXPECT_EQ(order().y, RECON_EDGE_MARGIN);
    }
}

// --- FINDARESOURCEID -------------------------------------------------------------------

struct FindResource : ScriptCommands {
    i32 near_fogged = 0, far_seen = 0;
    void SetUp() override {
        // The base SetUp goes first, as it sets the map size before the fog grids are made.
        ScriptCommands::SetUp();
        fog_mode = FOG_MODE_LAYERED;
        fog_init_grids();
    }
    // FINDARESOURCEID name side x y radius mode, as the compiler lays it out.
    void find(const char* name, i32 side, i32 x, i32 y, i32 radius, i32 mode) {
        // The name travels as a string index in the sixth word, behind the radius. An x of -2
        // centres the search on the scripted object. A radius of 0 means the largest one and not
        // none: a later test finds a unit 3999999 away with it.
        load({SOP_FINDARESOURCEID, side, x, y, radius, string(name), mode});
        exec();
        // The search steps past its seven words whether it found something or not.
        EXPECT_EQ(pc(), 7);
    }
};

TEST_F(FindResource, SideTwoFindsOnlyWhatItsFogShows) {
    // The scripted object (side 2) looks for side-1 units around itself.
    placement_table[foe].x = 3000.0f;
    // The foe is now 1000 from the scripted object and the unit put next just 100 from it, so a
    // search that ignored the fog would return the wrong one.
    placement_table[foe].y = 1500.0f;
    put(2100, 1500, SIDE_OWN);  // nearer, in side 2's fog
    // The sign of the value tells whose sight is meant: negative for side 2 here, positive in the
    // side-1 test. The circle runs from 2800 to 3200 in x, so the unit at 2100 stays in the dark.
    fog_reveal_circle(3000, 1500, -FOG_SEEN_VALUE, 200);
    for (const i32 mode : {0, 2, 3}) {
        SCOPED_TRACE(mode);
        // Clears found_id and the three words after it in one call, which relies on how these
        // fields lie in ScriptSlot. The id ring is emptied as well, so that no earlier find is
        // skipped.
        std::memset(&slot().found_id, 0, sizeof(i32) * 4);
        std::memset(slot().id_ring, 0, sizeof slot().id_ring);
        find(mode == 3 ? "Guard" : "ALL", SIDE_OWN, -2, 0, 0, mode);
        // Mode 0 leaves its find in found_id, while modes 2 and 3 put it in second_id, where later
        // commands can use it as their second object.
        const i32 found = mode == 0 ? slot().found_id : slot().second_id;
        if (mode == 3) {
            EXPECT_EQ(found, 0) << "no object has the text";
            continue;
        }
        EXPECT_EQ(found, id(foe)) << "the nearer unit stands in side 2's fog";
    }
    // Mode 3 looks for the text inside the object's name_flag, so "Guard" matches "Bridge Guard".
    // The find also sets the stored point to the object's place.
    std::strcpy(object_table[foe].name_flag, "Bridge Guard");
    find("Guard", SIDE_OWN, -2, 0, 0, 3);
    EXPECT_EQ(slot().second_id, id(foe));
    EXPECT_EQ(slot().point_x, 3000);
    EXPECT_EQ(slot().point_y, 1500);
}

TEST_F(FindResource, SideOneFindsOnlyWhatItsLayeredFogShows) {
    // The side that searches is read from the scripted object's placement, so changing it here
    // turns the search round.
    placement_table[self].side = SIDE_OWN;
    const i32 seen = put(4000, 2000, SIDE_OTHER);
    // This unit is about 1030 from the searcher and the fixture's own unit about 1118, while the
    // visible one is about 2062 away. Both nearer ones have to be passed over for the fog.
    put(1100, 1000, SIDE_OTHER);  // next to the unit, in side 1's fog
    fog_reveal_circle(4000, 2000, FOG_SEEN_VALUE, 200);
    find("ALL", SIDE_OTHER, -2, 0, 0, 0);
    EXPECT_EQ(slot().found_id, id(seen));
    EXPECT_EQ(slot().found_side, SIDE_OTHER);
}

TEST_F(FindResource, ModeTwoRingsItsFindsAndSkipsThemNextTime) {
    fog_mode = FOG_MODE_OFF;
    const i32 second = put(2400, 1500, SIDE_OWN);
    // The foe is 200 from the searcher and the other unit 400, which fixes the order of the finds.
    // Row 0 is on side 1 as well, yet the third search finds nothing, so the search passes over
    // that row.
    placement_table[foe].x = 2200.0f;
    placement_table[foe].y = 1500.0f;
    find("ALL", SIDE_OWN, -2, 0, 0, 2);
    EXPECT_EQ(slot().second_id, id(foe));
    EXPECT_EQ(slot().id_ring[0], id(foe));
    // The index points at the next free place of the ring, one past the id just stored.
    EXPECT_EQ(slot().id_ring_index, 1);
    find("ALL", SIDE_OWN, -2, 0, 0, 2);
    EXPECT_EQ(slot().second_id, id(second));
    EXPECT_EQ(slot().id_ring_index, 2);
    // Nothing left: the second id and the point stay.
    find("ALL", SIDE_OWN, -2, 0, 0, 2);
    EXPECT_EQ(slot().second_id, id(second));
    EXPECT_EQ(slot().point_x, 2400);
}

TEST_F(FindResource, ModeZeroSkipsUnitsBusyWithOrdersAndFindsNothingBeyondTheRadius) {
    fog_mode = FOG_MODE_OFF;
    object_table[foe].flags |= OBJF_COMMANDED;
    const i32 free_one = put(2600, 1500, SIDE_OWN);
    find("ALL", SIDE_OWN, -2, 0, 0, 0);
    EXPECT_EQ(slot().found_id, id(free_one));
    // The free unit is 600 away, outside a radius of 100. Mode 0 sets found_id to 0 when it finds
    // nothing, whereas mode 2 keeps its last second id.
    find("ALL", SIDE_OWN, -2, 0, 100, 0);
    EXPECT_EQ(slot().found_id, 0);
    find("NOSUCHNAME", SIDE_OWN, -2, 0, 0, 0);
    EXPECT_EQ(slot().found_id, 0);
    find("Tank", SIDE_OWN, -2, 0, 0, 0);
    EXPECT_EQ(slot().found_id, 0) << "a definition is found by name only when it has an animation set";
}

// A centre far off the map: its squared distance does not fit 32 bits and
// must not wrap round into a near one.
TEST_F(FindResource, AFarCentreIsFarAway) {
    fog_mode = FOG_MODE_OFF;
    // The difference in x is close to 2000000000 and its square about 4e18. With both axes that
    // far, as in the next search, the sum is about 8e18, which still fits a signed 64-bit integer.
    find("ALL", SIDE_OWN, 2000000000, 400, 0, 2);
    EXPECT_EQ(slot().second_id, 0);
    find("ALL", SIDE_OWN, 2000000000, 2000000000, 0, 2);
    EXPECT_EQ(slot().second_id, 0);
    // The centre lies 3999999 east of the foe at the same y. The square of that is about 1.6e13,
    // also beyond 32 bits, yet the foe has to be found.
    find("ALL", SIDE_OWN, 300 + 3999999, 400, 0, 2);
    EXPECT_EQ(slot().second_id, id(foe)) << "just inside the largest radius";
}

// --- Patrols ---------------------------------------------------------------------------

TEST_F(ScriptCommands, SeventeenPatrolPointsKeepSixteenTheLastOverwritingTheFirst) {
    // Point k is (100k, 10k), so a stored value tells which call wrote it.
    for (i32 k = 1; k <= 17; ++k) {
        load({SOP_MAKE_PATROL_PATH, 2, 100 * k, 10 * k, 0});
        exec();
    }
    // The index counts words, two to a point. Sixteen points fill words 0 to 31, the seventeenth
    // wraps round to words 0 and 1, and the next would go to word 2. Word 30 still holds the
    // sixteenth point's x, 1600.
    EXPECT_EQ(slot().patrol_index, 2);
    EXPECT_EQ(slot().patrol_points[0], 1700);
    EXPECT_EQ(slot().patrol_points[1], 170);
    EXPECT_EQ(slot().patrol_points[2], 200);
    EXPECT_EQ(slot().patrol_points[30], 1600);
    EXPECT_EQ(slot().patrol_collecting, 1);

    // Giving the path to a unit ends the collecting.
    load({SOP_ADD_UNIT_TO_PATROL, id(unit)});
    exec();
    EXPECT_EQ(slot().patrol_collecting, 0);
    EXPECT_EQ(order().order_code, ORDER_PATROL);
    // For a patrol order, x holds the number of the path and not a coordinate.
    const i32 (*path)[2] = hud_patrol_path(order().x);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path[0][0], 1700);
    EXPECT_EQ(path[1][0], 200);
    EXPECT_EQ(path[15][1], 160);
}

TEST_F(ScriptCommands, PatrolKindsPlaceTheirPointsAroundTheUnit) {
    // Kind 1 counts from the unit in steps of SCRIPT_PATROL_SCALE, kind 2 is a place on the map,
    // and kind 3 counts from the unit in map units, so 20 becomes 1020. MAKE_PATROL_PATH names no
    // unit, so the relative kinds can't be worked out before ADD_UNIT_TO_PATROL.
    struct Case {
        i32 kind, px, py, x, y;
    } cases[] = {
        {1, 2, 3, 1000 + 2 * SCRIPT_PATROL_SCALE, 1000 + 3 * SCRIPT_PATROL_SCALE},
        {2, 700, 800, 700, 800},
        {3, 20, 30, 1020, 1030},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // With the flag at 0 the next MAKE_PATROL_PATH starts a path at its first point; with it
        // set, the point would be added behind the earlier ones.
        slot().patrol_collecting = 0;
        load({SOP_MAKE_PATROL_PATH, c.kind, c.px, c.py, 0});
        exec();
        load({SOP_ADD_UNIT_TO_PATROL, id(unit)});
        exec();
        const i32 (*path)[2] = hud_patrol_path(order().x);
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path[0][0], c.x);
        EXPECT_EQ(path[0][1], c.y);
    }
    // With MULTICOMMANDS the unit only goes to the first point.
    slot().multi_order = 1;
    slot().patrol_collecting = 0;
    load({SOP_MAKE_PATROL_PATH, 2, 700, 800, 0});
    exec();
    load({SOP_ADD_UNIT_TO_PATROL, id(unit)});
    exec();
    EXPECT_EQ(order().order_code, ORDER_MOVE);
    EXPECT_EQ(order().x, 700);
}

// --- New scripts for objects -----------------------------------------------------------

TEST_F(ScriptCommands, TurnMissionOnItselfFinishesTheInstructionThenFreesItsCodeAndEndsTheTick) {
    // All three flags are set so that the result shows which survive: the compiled flag goes,
    // since the new script has yet to be compiled, and the other two stay.
    object_table[self].script_flags =
        SCRIPT_FLAG_HAS_SCRIPT | SCRIPT_FLAG_COMPILED | SCRIPT_FLAG_SKIRMISH_SIDE;
    slot().flags |= SCRIPT_SLOT_STREAM;
    const i32 text = string("Hold the bridge");
    // The operands are the mode, the object and the script number; -2 is the scripted object
    // itself. From here on load() must not be used in this test, because it writes through the
    // code pointer that this instruction clears.
    load({SOP_TURN_MISSION_ON_ONCE, SCRIPT_MODE_RUN_C2, -2, 42});
    EXPECT_EQ(exec(), 0);
    EXPECT_EQ(slot().code, nullptr) << "the running code is freed once the instruction is done";
    EXPECT_EQ(slot().flags & SCRIPT_SLOT_STREAM, 0u) << "the tick ends";
    EXPECT_EQ(scr_string(text)[0], '\0');
    // The counter still moves past the four words. Freeing the code earlier would leave the rest
    // of the instruction working on released memory.
    EXPECT_EQ(pc(), 4);
    const ObjectRecord& o = object_table[self];
    EXPECT_EQ(o.script_mode, SCRIPT_MODE_RUN_C2);
    EXPECT_EQ(o.script_number, 42);
    EXPECT_EQ(o.script_flags, SCRIPT_FLAG_HAS_SCRIPT | SCRIPT_FLAG_SKIRMISH_SIDE);
    EXPECT_EQ(o.process, ai_state_run_command_script);
}

TEST_F(ScriptCommands, TurnMissionOnAnotherObjectFreesItsSlotButNeverSlotZero) {
    std::memset(&script_slot_table[0], 0, sizeof(ScriptSlot));
    script_slot_table[0].code = static_cast<i32*>(plat_alloc(16));
    script_slot_table[5].code = static_cast<i32*>(plat_alloc(16));
    // The unit's slot word of 0 must not be taken as a claim on slot 0, whose code has to survive.
    // The foe really holds slot 5, so that one has to be freed.
    script_slot_of(object_table[unit]) = 0;
    script_slot_of(object_table[foe]) = 5;

    load({SOP_TURN_MISSION_ON, SCRIPT_MODE_RUN_C2, id(unit), 3});
    exec();
    EXPECT_NE(script_slot_table[0].code, nullptr);
    EXPECT_EQ(object_table[unit].script_flags, SCRIPT_FLAG_HAS_SCRIPT);
    EXPECT_NE(slot().code, nullptr) << "the running script goes on";

    // The SECC2 mode installs the script as the object's secondary process, where RUN_C2 sets the
    // main one.
    load({SOP_TURN_MISSION_ON_ONCE, SCRIPT_MODE_RUN_SECC2, id(foe), 4});
    exec();
    EXPECT_EQ(script_slot_table[5].code, nullptr);
    EXPECT_EQ(object_table[foe].secondary_process, ai_state_run_command_script);
    // The ONCE form overwrites its own four words, so a script that loops back to it doesn't start
    // the mission again.
    for (i32 k = 0; k < 4; ++k) EXPECT_EQ(slot().code[k], SOP_NOOP);

    // The GENC2 mode differs from RUN_C2 in the flags: it adds the skirmish side flag.
    load({SOP_TURN_MISSION_ON, SCRIPT_MODE_RUN_GENC2, id(unit), 5});
    exec();
    EXPECT_EQ(object_table[unit].script_flags, SCRIPT_FLAG_HAS_SCRIPT | SCRIPT_FLAG_SKIRMISH_SIDE);

    // The ON_ATTACK mode records its mode and number but leaves the flags at 0, without the
    // has-script flag the run modes set.
    load({SOP_TURN_MISSION_ON, SCRIPT_MODE_ON_ATTACK, id(unit), 6});
    exec();
    EXPECT_EQ(object_table[unit].script_mode, SCRIPT_MODE_ON_ATTACK);
    EXPECT_EQ(object_table[unit].script_number, 6);
    EXPECT_EQ(object_table[unit].script_flags, 0);
}

// An object given a new script lets go of its old slot: when its new script
// has not been compiled yet (no file) and another object's script has taken
// that slot, a second TURN_MISSION_ON on the object leaves the other script
// alone.
TEST_F(ScriptCommands, AFreedSlotTakenByAnotherScriptIsNotFreedAgain) {
    constexpr i32 OLD = 7;
    script_slot_table[OLD].code = static_cast<i32*>(plat_alloc(16));
    // The slot word is what the test turns on. The first command has to clear it as well as free
    // the code, or the second would follow the stale 7 to the foe's block.
    script_slot_of(object_table[unit]) = OLD;
    load({SOP_TURN_MISSION_ON, SCRIPT_MODE_RUN_C2, id(unit), 3});
    exec();
    ASSERT_EQ(script_slot_table[OLD].code, nullptr);

    // The next script compiled, the foe's, takes the freed slot.
    script_slot_table[OLD].code = static_cast<i32*>(plat_alloc(16));
    script_slot_of(object_table[foe]) = OLD;
    object_table[foe].script_flags = SCRIPT_FLAG_HAS_SCRIPT | SCRIPT_FLAG_COMPILED;

    load({SOP_TURN_MISSION_ON, SCRIPT_MODE_RUN_C2, id(unit), 4});
    exec();
    EXPECT_NE(script_slot_table[OLD].code, nullptr) << "the foe's script keeps its code";
    EXPECT_EQ(object_table[unit].script_number, 4);
    EXPECT_EQ(object_table[unit].script_flags, SCRIPT_FLAG_HAS_SCRIPT);
}

// --- Mission, triggers, supply and deployment ----------------------------------------

TEST_F(ScriptCommands, WinAndLoseGroupsAreClearedAndDisabled) {
    trig_reset_mission_tables();
    // Triggers 0 and 1 form group 0 and trigger 2 is alone in group 1, all marked as satisfied, so
    // a command that reached beyond its group would show.
    win_trigger_count = 3;
    for (i32 k = 0; k < 3; ++k) {
        win_trigger_table[k].word[TRIGGER_WORD_CODE] = TRIGGER_DESTROYED;
        win_trigger_table[k].word[TRIGGER_WORD_GROUP] = k == 2 ? 1 : 0;
        win_trigger_table[k].word[TRIGGER_WORD_SATISFIED] = 1;
    }
    // Clearing resets the satisfied mark but keeps the trigger's code, so it can be met again.
    // Disabling, below, also turns the code into a no-op.
    load({SOP_CLEAR_WINSET, 0});
    exec();
    EXPECT_EQ(win_trigger_table[0].word[TRIGGER_WORD_SATISFIED], 0);
    EXPECT_EQ(win_trigger_table[0].word[TRIGGER_WORD_CODE], TRIGGER_DESTROYED);
    EXPECT_EQ(win_trigger_table[2].word[TRIGGER_WORD_SATISFIED], 1);
    load({SOP_DISABLE_WINSET, 1});
    exec();
    EXPECT_EQ(win_trigger_table[2].word[TRIGGER_WORD_CODE], TRIGGER_NOOP);
    EXPECT_EQ(win_trigger_table[2].word[TRIGGER_WORD_SATISFIED], 0);
    trig_reset_mission_tables();
}

TEST_F(ScriptCommands, SwitchesAndWordsTakeTheirValues) {
    // The rows run in order and some build on the one before: the skirmish folder is set to 3
    // first, and the refused values 8 and -1 must then leave that 3 in place.
    struct Case {
        const char* name;
        std::initializer_list<i32> words;
        i32* word;
        i32 value;
    } cases[] = {
        {"main clock", {SOP_SET_MAIN_CLOCK, 900}, &main_clock, 900},
        {"trigger check off", {SOP_DISABLE_TRIGCHECK}, &trigger_check_on, 0},
        {"trigger check on", {SOP_ENABLE_TRIGCHECK}, &trigger_check_on, 1},
        {"navigation map on", {SOP_NAVMAPON}, &hud_nav_map_flag, 1},
        {"navigation map off", {SOP_NAVMAPOFF}, &hud_nav_map_flag, 0},
        {"target board on", {SOP_TARGET_BOARD_ON}, &target_board_flag, 1},
        {"target board off", {SOP_TARGET_BOARD_OFF}, &target_board_flag, 0},
        {"unit menu", {SOP_SET_UNITMENU, 4}, &hud_unit_menu_word, 4},
        {"current cog", {SOP_CURRENT_COG, 6}, &hud_current_cog, 6},
        {"shore side", {SOP_SHORESIDE, 2}, &script_build_orientation, 2},
        {"skirmish folder", {SOP_SETSKIRMPTR, 3}, &skirmish_folder_index, 3},
        {"no ninth skirmish folder", {SOP_SETSKIRMPTR, 8}, &skirmish_folder_index, 3},
        {"no negative skirmish folder", {SOP_SETSKIRMPTR, -1}, &skirmish_folder_index, 3},
        {"popup timer", {SOP_PTIMER, 100}, &popup_request.timer, 100},
        {"doctrine style", {SOP_PDOCTRINE}, &popup_request.doctrine, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.words);
        exec();
        EXPECT_EQ(*c.word, c.value);
        EXPECT_EQ(pc(), scr_opcode_words(*c.words.begin()));
    }
    // TearDown doesn't reset these words, so they are put back here for the tests that follow.
    script_build_orientation = -1;
    skirmish_folder_index = 0;
    main_clock = 0;
    hud_reset_script_switches();
}

TEST_F(ScriptCommands, ShoreSideAfterAFalseGuardStaysAsItWas) {
    // Starting from 1 makes both mistakes visible, a write of the operand 3 and a reset to -1.
    script_build_orientation = 1;
    load({SOP_SHORESIDE, 3});
    exec(0);
    EXPECT_EQ(script_build_orientation, 1);
    EXPECT_EQ(pc(), 2);
    script_build_orientation = -1;
}

TEST_F(ScriptCommands, SetSupplyAddsToTheSideOfTheObjectAndSaturates) {
    // Side 2 has index 1 in the table. With roe_supply_amount at 2 the 50 counts three times, so
    // 100 + 150 = 250.
    side_supply_table[1] = 100;
    roe_supply_amount = 2;
    load({SOP_SET_SUPPLY, id(unit), 50});
    exec();
    EXPECT_EQ(side_supply_table[1], 250);
    // Even once, 2000000000 on top of 250 nearly fills an i32; three times over it can't fit, so
    // the sum stops at the largest value and doesn't wrap to a negative supply.
    load({SOP_SET_SUPPLY, id(unit), 2000000000});
    exec();
    EXPECT_EQ(side_supply_table[1], INT32_MAX);
    roe_supply_amount = 0;
    side_supply_table[1] = 0;
}

TEST_F(ScriptCommands, DeploymentPointAndStartMove) {
    slot().second_id = id(foe);
    // The point goes to the object's rally fields and the last word to the deployment table, which
    // is indexed by the object's row.
    load({SOP_MOVEDEPLOYMENT, id(unit), 700, 800, 5});
    exec();
    EXPECT_EQ(object_table[unit].rally_x, 700);
    EXPECT_EQ(object_table[unit].rally_y, 800);
    EXPECT_EQ(deployment_table[unit].word, 5);
    // A last word of -1 takes the second object's place, so the start is (300, 400) and the 700,
    // 800 in the instruction is ignored.
    load({SOP_MOVEDEPLOYSTART, id(unit), 700, 800, -1});
    exec();
    EXPECT_EQ(deployment_table[unit].start_x, 300);
    EXPECT_EQ(deployment_table[unit].start_y, 400);
}

// --- Popups and the interface ----------------------------------------------------------

TEST_F(ScriptCommands, ActivePopupFillsTheRequestOpensTheMessageAndRunsOnce) {
    const i32 text = string("Enemy armour sighted near the bridge");
    const i32 page = string("brief1.pgs");
    const i32 voice = string("sounds\\brief1.wav");
    // Page and voice are passed as index plus 1, which leaves 0 free to mean none; the text is
    // passed as the plain index.
    load({SOP_INACTIVE_POPUP, text, 120, 90, page + 1, voice + 1});
    exec();
    EXPECT_EQ(pc(), 6);
    // The instruction wipes its six words, so the popup can't open a second time when the script
    // comes round again.
    for (i32 k = 0; k < 6; ++k) EXPECT_EQ(slot().code[k], SOP_NOOP);
    EXPECT_EQ(popup_request.x, 120);
    EXPECT_EQ(popup_request.y, 90);
    EXPECT_EQ(popup_request.page_flag, 1);
    EXPECT_STREQ(popup_request.page_name, "brief1.pgs");
    // The message popup plays the voice as it opens, which uses its flag up.
    EXPECT_EQ(popup_request.voice_flag, 0);
    // The voice name gets "data\" put in front of it, while the page name is kept as given.
    EXPECT_STREQ(popup_request.voice_name, "data\\sounds\\brief1.wav");
    EXPECT_EQ(popup_request.message_active, 1);
    EXPECT_EQ(popup_request.owner_slot, SLOT);
    EXPECT_EQ(popup_request.holds_game, 1);
    // It holds the game: shown, with the pause switch on until it closes.
    EXPECT_EQ(popup_message_state, POPUP_MESSAGE_HOLDING);
    EXPECT_EQ(pause_switch, 1);
    EXPECT_EQ(pause_switch_mirror, 1);

    // The message outlives the slot's strings.
    scr_free_script_slot(SLOT);
    EXPECT_STREQ(scr_message_popup_text, "Enemy armour sighted near the bridge");

    // Closing it lets the script and the game go on.
    popup_request.close_trigger = 1;
    popup_message_state = 4;
    popup_show_message(nullptr, 1);
    EXPECT_EQ(popup_message_state, 0);
    EXPECT_EQ(popup_request.message_active, 0);
    EXPECT_EQ(popup_request.holds_game, 0);
    EXPECT_EQ(popup_request.close_trigger, 0);
    EXPECT_EQ(pause_switch, 0);
    EXPECT_EQ(pause_switch_mirror, 0);
}

// An INACTIVE popup holds the game until it closes; an ACTIVE one lets it run,
// also when it takes the place of one that held it.
TEST_F(ScriptCommands, OnlyAnInactivePopupHoldsTheGame) {
    // The expected state is the one after the last popup of the case, as a second popup replaces
    // the first.
    struct Case {
        i32 first, second;  // the second 0: none
        i32 state, paused;
    };
    const Case cases[] = {
        {SOP_ACTIVE_POPUP, 0, POPUP_MESSAGE_SHOWN, 0},
        {SOP_INACTIVE_POPUP, 0, POPUP_MESSAGE_HOLDING, 1},
        {SOP_INACTIVE_POPUP, SOP_ACTIVE_POPUP, POPUP_MESSAGE_SHOWN, 0},
        {SOP_ACTIVE_POPUP, SOP_INACTIVE_POPUP, POPUP_MESSAGE_HOLDING, 1},
    };
    const i32 text = string("The convoy waits at the ford");
    for (const Case& c : cases) {
        // Both opcodes in one number tell the cases apart in a failure message.
        SCOPED_TRACE(c.first * 100 + c.second);
        // Each case starts with the game running, so a pause left by the case before can't be
        // taken for its own.
        pause_switch = pause_switch_mirror = 0;
        for (const i32 op : {c.first, c.second}) {
            if (op == 0) continue;
            load({op, text, 120, 90, 0, 0});
            exec();
        }
        EXPECT_EQ(popup_message_state, c.state);
        EXPECT_EQ(pause_switch, c.paused);
        EXPECT_EQ(pause_switch_mirror, c.paused);
        // Closed (its OK button, Enter, or a resume that asks it to close),
        // it lets the game run again.
        popup_message_state = POPUP_MESSAGE_CLOSE;
        popup_show_message(nullptr, 1);
        EXPECT_EQ(popup_message_state, POPUP_MESSAGE_NONE);
        EXPECT_EQ(pause_switch, 0);
        EXPECT_EQ(popup_request.holds_game, 0);
    }
}

TEST_F(ScriptCommands, ModalPopupWaitsForTheStartPopupThenReturnsToTheDefaultPlace) {
    const i32 text = string("Objectives updated");
    start_popup_pending = 1;
    load({SOP_POPUP_ONCE, text, 10, 20, 0, 0});
    // With the start popup pending, the instruction gives no popup and leaves the counter at 0, so
    // the next exec() tries the same words again without a load().
    exec();
    EXPECT_EQ(pc(), 0) << "the start popup goes first";
    start_popup_pending = 0;
    // Set beforehand to show that the modal popup puts the request back to its defaults
    // afterwards; y likewise goes from the 20 asked for to 160.
    popup_request.doctrine = 1;
    exec();
    EXPECT_EQ(pc(), 6);
    EXPECT_STREQ(popup_last_text, "Objectives updated");
    EXPECT_EQ(popup_request.page_flag, 0);
    EXPECT_EQ(popup_request.voice_flag, 0);
    EXPECT_EQ(popup_request.doctrine, 0);
    EXPECT_EQ(popup_request.y, 160);
    EXPECT_EQ(slot().code[0], SOP_NOOP);
}

// A page or voice name longer than the request holds is no name at all: cut
// short it would name another page or file.
TEST_F(ScriptCommands, APopupPageOrVoiceTooLongForTheRequestIsNone) {
    // A name needs room for its ending zero, so POPUP_NAME_SIZE - 1 characters are the most that
    // fit. A voice has five fewer, taken by "data\".
    const std::string fits(POPUP_NAME_SIZE - 1, 'p');
    const std::string too_long(POPUP_NAME_SIZE, 'p');
    const std::string voice_fits(POPUP_NAME_SIZE - 1 - 5, 'v');  // after "data\"
    const std::string voice_too_long(POPUP_NAME_SIZE - 5, 'v');
    const i32 text = string("Reinforcements are on their way");
    struct Case {
        const std::string* page;
        const std::string* voice;
        i32 page_flag, voice_flag;
    } cases[] = {
        {&fits, &voice_fits, 1, 1},
        {&too_long, &voice_fits, 0, 1},
        {&fits, &voice_too_long, 1, 0},
        {&too_long, &voice_too_long, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page->size() << " " << c.voice->size());
        // A fresh request for every case keeps a name accepted earlier from standing in for one
        // that was refused.
        popup_request = PopupRequest{};
        load({SOP_ACTIVE_POPUP, text, 0, 0, string(c.page->c_str()) + 1, string(c.voice->c_str()) + 1});
        exec();
        EXPECT_EQ(pc(), 6);
        EXPECT_EQ(popup_request.page_flag, c.page_flag);
        EXPECT_EQ(popup_request.voice_flag, 0) << "used up by the popup that played it";
        EXPECT_EQ(std::string(popup_request.page_name), c.page_flag ? *c.page : std::string());
        EXPECT_EQ(std::string(popup_request.voice_name), c.voice_flag ? "data\\" + *c.voice : std::string());
    }
    popup_request = PopupRequest{};
    popup_message_state = 0;
}

TEST_F(ScriptCommands, PopupTriggerAndQuestionBox) {
    // The last four operands are copied in order to close_rect, 400 first and 100 last.
    load({SOP_POPUP_TRIGGER, 0, 400, 300, 200, 100});
    exec();
    EXPECT_EQ(popup_request.close_trigger, 1);
    EXPECT_EQ(popup_request.close_rect[0], 400);
    EXPECT_EQ(popup_request.close_rect[3], 100);
    load({SOP_QABOX, 2, string("Which way?"), string("North\nSouth")});
    exec();
    // The question box is done in one run: its four words are passed and the question itself is
    // the popup text.
    EXPECT_EQ(pc(), 4);
    EXPECT_STREQ(popup_last_text, "Which way?");
}

TEST_F(ScriptCommands, ViewMarkersAndSelection) {
    // The zoom operand is a percentage, so 50 gives 0.5. It goes to the current zoom and to its
    // target alike.
    load({SOP_SETPOSITION, 1200, 900, 50});
    exec();
    EXPECT_EQ(camera_x, 1200);
    EXPECT_EQ(camera_y, 900);
    EXPECT_FLOAT_EQ(camera_zoom, 0.5f);
    EXPECT_FLOAT_EQ(camera_zoom_target, 0.5f);
    // A zoom of 0 moves the view but keeps the old scale.
    load({SOP_SETPOSITION, 1200, 900, 0});
    exec();
    EXPECT_FLOAT_EQ(camera_zoom, 0.5f) << "no zoom of nothing";

    slot().second_id = id(foe);
    // Naming an object here does three things: it centres the view on the foe's x of 300, selects
    // the foe and makes the camera follow it. Plain coordinates, as in the next call, set the
    // camera free again.
    load({SOP_CAMERAPOS, -3, -1});
    exec();
    EXPECT_EQ(hud_selected_unit, foe);
    EXPECT_EQ(camera_x, 300);
    EXPECT_EQ(camera_follow_mode, CAMERA_FOLLOW);
    EXPECT_EQ(camera_followed_row, foe);
    EXPECT_EQ(object_table[foe].selection, MARK_SELECTED);
    load({SOP_CAMERAPOS, 100, 200});
    exec();
    EXPECT_EQ(camera_follow_mode, CAMERA_FREE);
    EXPECT_EQ(camera_y, 200);

    load({SOP_DESELECT_ALL});
    exec();
    // No selection is -1 in this word, not 0.
    EXPECT_EQ(hud_selected_unit, -1);
    load({SOP_SELECT_OBJECT, id(unit)});
    exec();
    EXPECT_EQ(hud_selected_unit, unit);
    EXPECT_EQ(object_table[unit].selection, MARK_SELECTED);
    load({SOP_DESELECT_UNIT, id(unit)});
    exec();
    EXPECT_EQ(object_table[unit].selection, MARK_NONE);

    load({SOP_ARROWMARKER, 640, 480});
    exec();
    EXPECT_EQ(pointer_arrow_script_mode, 1);
    EXPECT_EQ(pointer_arrow[0].x, 640);
    // The point (0, 0) switches the arrow off, so a script can't place it there.
    load({SOP_ARROWMARKER, 0, 0});
    exec();
    EXPECT_EQ(pointer_arrow_script_mode, 0);

    load({SOP_SELECTMARKER, 50, 60, tank});
    exec();
    // The marker keeps the definition index plus 1, so that 0 can mean no marker. The point (0, 0)
    // removes it even though the instruction still names the tank.
    EXPECT_EQ(hud_select_marker_def, tank + 1);
    EXPECT_EQ(hud_select_marker_x, 50);
    load({SOP_SELECTMARKER, 0, 0, tank});
    exec();
    EXPECT_EQ(hud_select_marker_def, 0);
    // The camera words are global and TearDown leaves them alone, so the test puts them back
    // itself.
    camera_x = camera_y = 0;
    camera_zoom = camera_zoom_target = 1.0f;
    camera_follow_mode = CAMERA_FREE;
}

}  // namespace

}  // namespace script_commands_test_cpp
