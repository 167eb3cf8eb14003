// Scripts run by the world's own steps where the interpreter and the
// commands meet: streams of orders, a search whose find an order then uses,
// a condition in front of an order, a script that gives its own object a new
// one, a unit's script that orders the unit itself and goes on, a patrol put together over several ticks and a script that waits for
// its own message popup.
#include <gtest/gtest.h>

#include <vector>

#include "ai/behaviour_wait.h"
#include "script/script_commands.h"
#include "sim/command_lists.h"
#include "sim/order_codes.h"
#include "ui/patrol_paths.h"
#include "script_world.h"

namespace script_scenarios_test_cpp {

namespace {

struct ScriptScenario : ScriptWorld {
    // The order the unit was last given by any command list: its code,
    // point and target; null when no list holds one for it.
    static const CommandListEntry* order_of(i32 row) {
        const CommandListEntry* found = nullptr;
        for (i32 l = 0; l < CMD_LIST_COUNT; ++l)
            for (const auto& step : command_list_table[l].entries)
                for (const CommandListEntry& e : step)
                    if (e.actor_id != 0 && e.actor_id == id_of(row) && e.order_code != 0) found = &e;
        return found;
    }
    static bool ordered(i32 row) { return order_of(row) != nullptr; }
    i32 string(const char* text) {
        const i32 k = scr_alloc_string();
        scr_set_string(k, SLOT, text);
        return k;
    }
    // The words as the slot's code, for scripts built in a loop.
    void load_words(const std::vector<i32>& words) {
        load({});
        for (size_t k = 0; k < words.size(); ++k) slot().code[k] = words[k];
        slot().length = static_cast<i32>(words.size());
    }
};

// Three orders, given in a stream and without one: the stream gives them all
// on the first tick, the plain script one a tick.
TEST_F(ScriptScenario, AStreamOfThreeMovesGivesAllThreeOrdersInOneTick) {
    for (const bool stream : {true, false}) {
        SCOPED_TRACE(stream ? "stream" : "no stream");
        i32 units[3];
        std::vector<i32> words;
        if (stream) words.push_back(SOP_BEGINSTREAM);
        for (i32 k = 0; k < 3; ++k) {
            units[k] = unit(300.0f + 200.0f * k, 1200, SIDE_OTHER);
            words.insert(words.end(), {SOP_MOVE_UNIT, id_of(units[k]), 1800, 300 + 400 * k, 0});
        }
        if (stream) words.push_back(SOP_ENDSTREAM);
        words.push_back(SOP_WAITFORTIME);
        words.insert(words.end(), {1000, 1000});
        words.push_back(SOP_END);
        load_words(words);

        for (i32 tick = 1; tick <= 3; ++tick) {
            step();
            for (i32 k = 0; k < 3; ++k) {
                const bool given = stream || k < tick;
                EXPECT_EQ(ordered(units[k]), given) << "tick " << tick << ", unit " << k;
            }
        }
        for (i32 k = 0; k < 3; ++k) {
            const CommandListEntry* e = order_of(units[k]);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->order_code, ORDER_MOVE);
            EXPECT_EQ(e->x, 1800);
            EXPECT_EQ(e->y, 300 + 400 * k);
        }
        for (i32 k = 0; k < 3; ++k) obj_kill(units[k]);
        step();
    }
}

// The search's find is the attack's target within the same tick.
TEST_F(ScriptScenario, AFindThenAnAttackOnTheSecondIdInOneStream) {
    const i32 gunner = unit(600, 600, SIDE_OTHER);
    const i32 near_foe = unit(900, 500, SIDE_OWN);
    unit(2200, 1600, SIDE_OWN);  // farther from the scripted object
    load({SOP_BEGINSTREAM, SOP_FINDARESOURCEID, SIDE_OWN, -2, 0, 0, string("ALL"), 2, SOP_ATKUNIT, id_of(gunner), -1,
          SOP_ENDSTREAM, SOP_WAITFORTIME, 1000, 1000, SOP_END});
    step();
    EXPECT_EQ(slot().second_id, id_of(near_foe));
    EXPECT_EQ(slot().id_ring[0], id_of(near_foe));
    const CommandListEntry* e = order_of(gunner);
    ASSERT_NE(e, nullptr) << "the attack went out in the tick of the search";
    EXPECT_EQ(e->order_code, ORDER_ATTACK);
    EXPECT_EQ(e->target_id, id_of(near_foe));
    EXPECT_EQ(pc(), 12);
}

// With nothing found the attack on the second id gives no order, and the
// script still goes on.
TEST_F(ScriptScenario, AnAttackOnASecondIdNeverFoundGivesNoOrder) {
    const i32 gunner = unit(600, 600, SIDE_OTHER);
    load({SOP_BEGINSTREAM, SOP_FINDARESOURCEID, SIDE_OWN, -2, 0, 0, string("ALL"), 2, SOP_ATKUNIT, id_of(gunner), -1,
          SOP_ENDSTREAM, SOP_LOOPCOUNT, 1, SOP_END});
    step();
    EXPECT_EQ(slot().second_id, 0);
    EXPECT_FALSE(ordered(gunner));
    EXPECT_EQ(pc(), 12);
    step();
    EXPECT_EQ(slot().loop_count, 1);
}

// A false condition skips the order behind it and only that one: the next
// order of the stream goes out in the same tick, and the skipped one is given
// once the condition holds on a later pass.
TEST_F(ScriptScenario, AFalseIfInFrontOfAnOrderSkipsOnlyThatOrder) {
    const i32 a = unit(600, 600, SIDE_OTHER), b = unit(800, 600, SIDE_OTHER);
    side_supply_table[SIDE_OWN - 1] = 500;
    load({SOP_BEGINSTREAM,                                               // 0
          SOP_IF, SCOND_FRIENDLY_SUPPLY_LESS, 100, 0, 0, 0, 0,           // 1
          SOP_MOVE_UNIT, id_of(a), 1500, 900, 0,                         // 8
          SOP_MOVE_UNIT, id_of(b), 1500, 1100, 0,                        // 13
          SOP_ENDSTREAM,                                                 // 18
          SOP_WAITFORTIME, 3, 3,                                         // 19
          SOP_GOTO, 0,                                                   // 22
          SOP_END});
    step();
    EXPECT_FALSE(ordered(a));
    EXPECT_TRUE(ordered(b));
    EXPECT_EQ(pc(), 19);
    side_supply_table[SIDE_OWN - 1] = 50;
    step(6);
    ASSERT_TRUE(ordered(a));
    EXPECT_EQ(order_of(a)->y, 900);
    side_supply_table[SIDE_OWN - 1] = 0;
}

// TURN_MISSION_ON on the scripted object itself, in the middle of a stream:
// the instruction is finished, the code it ran is freed, and nothing of the
// old script runs on (under ASan a read of the freed code would stop here).
TEST_F(ScriptScenario, TurnMissionOnItselfThroughTheInterpreterEndsTheOldScript) {
    for (const i32 op : {SOP_TURN_MISSION_ON, SOP_TURN_MISSION_ON_ONCE}) {
        SCOPED_TRACE(op);
        const i32 follower = unit(600, 600, SIDE_OTHER);
        load({SOP_BEGINSTREAM, SOP_LOOPCOUNT, 1, op, SCRIPT_MODE_RUN_C2, -2, 42, SOP_MOVE_UNIT, id_of(follower), 1500,
              900, 0, SOP_LOOPCOUNT, 5, SOP_ENDSTREAM, SOP_END});
        object_table[self].script_flags |= SCRIPT_FLAG_SKIRMISH_SIDE;
        step();
        ObjectRecord& o = object_table[self];
        EXPECT_EQ(slot().code, nullptr) << "the old code is freed";
        EXPECT_EQ(slot().loop_count, 1) << "what came before ran, what comes after did not";
        EXPECT_FALSE(ordered(follower));
        EXPECT_EQ(o.script_mode, SCRIPT_MODE_RUN_C2);
        EXPECT_EQ(o.script_number, 42);
        EXPECT_EQ(o.script_flags, SCRIPT_FLAG_HAS_SCRIPT | SCRIPT_FLAG_SKIRMISH_SIDE);
        EXPECT_EQ(o.process, ai_state_run_command_script);
        // The object now waits for its new script to be compiled; the steps
        // after that run nothing of the old one.
        step(3);
        EXPECT_FALSE(ordered(follower));
        EXPECT_NE(object_table[self].script_flags & SCRIPT_FLAG_HAS_SCRIPT, 0);
        obj_kill(follower);
        slot() = ScriptSlot{};
    }
}

// A patrol whose points a script collects over several ticks, then hands to a
// unit when PATROLREADY says the points are in.
TEST_F(ScriptScenario, APatrolMadeOverSeveralTicksGoesToTheUnit) {
    const i32 boat = unit(600, 600, SIDE_OTHER);
    load({SOP_IF, SCOND_PATROLREADY, 0, 0, 0, 0, 0,   // 0: nothing collected yet
          SOP_LOOPCOUNT, 100,                         // 7
          SOP_MAKE_PATROL_PATH, 2, 500, 500, 0,       // 9
          SOP_MAKE_PATROL_PATH, 2, 2000, 500, 0,      // 14
          SOP_MAKE_PATROL_PATH, 2, 2000, 1500, 0,     // 19
          SOP_IF, SCOND_PATROLREADY, 0, 0, 0, 0, 0,   // 24
          SOP_ADD_UNIT_TO_PATROL, id_of(boat),        // 31
          SOP_IF, SCOND_NOT_PATROLREADY, 0, 0, 0, 0, 0,  // 33
          SOP_LOOPCOUNT, 1,                           // 40
          SOP_END});
    step(4);
    EXPECT_EQ(slot().loop_count, 0);
    EXPECT_EQ(slot().patrol_collecting, 1);
    EXPECT_FALSE(ordered(boat));
    step();
    EXPECT_EQ(slot().patrol_collecting, 0);
    const CommandListEntry* e = order_of(boat);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->order_code, ORDER_PATROL);
    const i32 (*path)[2] = hud_patrol_path(e->x);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path[0][0], 500);
    EXPECT_EQ(path[1][0], 2000);
    EXPECT_EQ(path[2][1], 1500);
    EXPECT_EQ(path[3][0], 0) << "the points never set stay at 0";
    step();
    EXPECT_EQ(slot().loop_count, 1);
}

// A script that opens its own message popup with a close trigger waits until
// the popup is closed, then goes on. The popup here is the one the game has
// now: it closes on a close request or Enter and Esc.
TEST_F(ScriptScenario, AScriptWaitingOnItsOwnPopupGoesOnWhenThePopupCloses) {
    const i32 text = string("Hold the bridge until relieved");
    load({SOP_POPUP_TRIGGER, 1, 400, 300, 200, 100, SOP_ACTIVE_POPUP, text, 100, 80, 0, 0, SOP_LOOPCOUNT, 1, SOP_END});
    step(2);
    EXPECT_EQ(popup_request.message_active, 1);
    EXPECT_EQ(popup_request.owner_slot, SLOT);
    EXPECT_EQ(popup_request.close_trigger, 1);
    EXPECT_EQ(popup_message_state, 2);
    EXPECT_STREQ(scr_message_popup_text, "Hold the bridge until relieved");
    for (i32 k = 6; k < 12; ++k) EXPECT_EQ(slot().code[k], SOP_NOOP);
    step(5);
    EXPECT_EQ(slot().loop_count, 0) << "held while the popup is up";
    EXPECT_EQ(pc(), 12);

    // The mission loop's frame sees the close request.
    popup_message_state = 4;
    popup_show_message(nullptr, 1);
    EXPECT_EQ(popup_request.message_active, 0);
    step();
    EXPECT_EQ(slot().loop_count, 1);
    popup_message_state = 0;
}

// A unit's own script sends the unit off, waits and then sends it on. The
// order takes the unit's process over; the script goes on beside it as the
// secondary process, one instruction a step, and its next order is given.
TEST_F(ScriptScenario, AUnitsScriptThatOrdersItsUnitGoesOnAfterItsWait) {
    ScriptSlot& s = load({SOP_SAD_UNIT, -2, 1800, 1200,  // 0
                          SOP_WAITFORTIME, 20, 20,       // 4
                          SOP_LOOPCOUNT, 1,              // 7
                          SOP_SAD_UNIT, -2, 600, 1500,   // 9
                          SOP_WAITFORTIME, 1000, 1000,   // 13
                          SOP_END});
    ObjectRecord& o = object_table[self];
    step();
    EXPECT_EQ(pc(), 4);
    EXPECT_EQ(s.code[4], SOP_WAITFORTIME) << "one instruction in the step of the order";
    EXPECT_EQ(o.secondary_process, ai_state_run_command_script);
    EXPECT_NE(o.process, ai_state_run_command_script);

    step(5);
    EXPECT_EQ(o.dest_x, 1800);
    EXPECT_EQ(o.dest_y, 1200);
    EXPECT_EQ(s.code[4], SOP_WAITING) << "the script waits beside the order";
    EXPECT_NE(o.process, nullptr);
    EXPECT_NE(o.process, ai_state_run_command_script) << "the order runs as the unit's process";
    EXPECT_EQ(pc(), 4);
    EXPECT_TRUE(running());

    step(25);
    EXPECT_EQ(slot().loop_count, 1) << "past its wait";
    EXPECT_EQ(pc(), 13);
    EXPECT_EQ(o.dest_x, 600);
    EXPECT_EQ(o.dest_y, 1500);
    EXPECT_EQ(o.secondary_process, ai_state_run_command_script);
    EXPECT_NE(o.process, ai_state_run_command_script);
}

// An object whose secondary process is already taken has nowhere to move its
// script: the order ends it as before. Orders the script gives other units
// leave it where it runs.
TEST_F(ScriptScenario, AScriptStaysAsTheProcessUnlessItOrdersItsOwnUnit) {
    const i32 other = unit(900, 900, SIDE_OTHER);
    ScriptSlot& s = load({SOP_SAD_UNIT, id_of(other), 1800, 1200,  // 0
                          SOP_SAD_UNIT, -2, 1800, 1200,            // 4
                          SOP_WAITFORTIME, 20, 20,                 // 8
                          SOP_LOOPCOUNT, 1,                        // 11
                          SOP_END});
    ObjectRecord& o = object_table[self];
    o.secondary_process = ai_state_wait_for_orders;
    step();
    EXPECT_EQ(pc(), 4);
    EXPECT_EQ(o.process, ai_state_run_command_script);
    EXPECT_EQ(o.secondary_process, ai_state_wait_for_orders);
    step();
    EXPECT_EQ(pc(), 8);
    step(40);
    EXPECT_EQ(pc(), 8) << "its order put the script out";
    EXPECT_EQ(s.loop_count, 0);
    EXPECT_EQ(o.dest_x, 1800);
    obj_kill(other);
}

// A new script given to a unit whose old one runs beside an order takes the
// unit's process, and only that: it runs alone, once a step.
TEST_F(ScriptScenario, ANewScriptForAUnitWhoseScriptRunsBesideAnOrderRunsAlone) {
    load({SOP_SAD_UNIT, -2, 1800, 1200,                         // 0
          SOP_WAITFORTIME, 3, 3,                                // 4
          SOP_TURN_MISSION_ON, SCRIPT_MODE_RUN_GENC2, -2, 7,    // 7
          SOP_END});
    ObjectRecord& o = object_table[self];
    step(2);
    ASSERT_EQ(o.secondary_process, ai_state_run_command_script);
    step(6);
    EXPECT_EQ(o.script_number, 7);
    EXPECT_EQ(o.process, ai_state_run_command_script);
    EXPECT_EQ(o.secondary_process, nullptr);
    slot() = ScriptSlot{};
}

}  // namespace

}  // namespace script_scenarios_test_cpp
