#pragma once
// A seeded flat land map with one scripted object and a few units. Scripts
// are code words written straight into a slot; a step moves the mission's
// step count and main clock on as the mission loop does and then runs the
// world, whose command-script handler runs the script.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "ai/state_codes.h"
#include "map/terrain_classes.h"
#include "platform/memory.h"
#include "script/command_script.h"
#include "script/popup.h"
#include "script/script_slots.h"
#include "script/triggers.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "support/scenario.h"

class ScriptWorld : public testing::Test {
protected:
    static constexpr i32 SLOT = 5;
    static constexpr i32 MAP_CELLS_X = 8;
    static constexpr i32 MAP_CELLS_Y = 6;

    Scenario world{38};
    i32 tank = 0, self = 0;

    void SetUp() override {
        clear_scripts();
        world.flat_map(MAP_CELLS_X, MAP_CELLS_Y, TERRAIN_HARD_DIRT);
        tank = world.add_def(0, "Tank", DEF_TYPE_LAND, 0.0f);
        self = world.spawn(tank, 400, 400, 0, SIDE_OTHER);
        mission_step_count = 0;
        main_clock = 0;
        mission_end_state = MISSION_END_RUNNING;
        trigger_result = 0;
        trigger_won_by_group = trigger_lost_by_group = -1;
        popup_request = PopupRequest{};
        side_supply_table[0] = side_supply_table[1] = 0;
        script_enemy_building = 0;
        script_supply_threshold = 0;
        skirmish_active = 0;
        skirmish_difficulty = 0;
        script_object_row = self;
    }
    void TearDown() override {
        clear_scripts();
        side_supply_table[0] = side_supply_table[1] = 0;
        skirmish_active = 0;
        skirmish_difficulty = 0;
        mission_end_state = MISSION_END_RUNNING;
        script_object_row = 0;
    }

    static void clear_scripts() {
        scr_free_all_scripts();
        for (ScriptSlot& s : script_slot_table) s = ScriptSlot{};
        for (ScriptString& s : script_string_table) s = ScriptString{};
    }

    // The words become slot SLOT's code and the scripted object runs it from
    // word 0 as its process.
    ScriptSlot& load(std::initializer_list<i32> words, i32 row = 0) {
        if (row == 0) row = self;
        ScriptSlot& s = script_slot_table[SLOT];
        if (!s.code) s.code = static_cast<i32*>(plat_alloc(SCRIPT_CODE_WORDS * static_cast<i32>(sizeof(i32))));
        i32 n = 0;
        for (i32 w : words) s.code[n++] = w;
        s.length = n;
        ObjectRecord& o = object_table[row];
        script_slot_of(o) = SLOT;
        script_pc_of(o) = 0;
        o.script_flags = SCRIPT_FLAG_HAS_SCRIPT | SCRIPT_FLAG_COMPILED;
        o.process = ai_state_run_command_script;
        return s;
    }
    ScriptSlot& slot() { return script_slot_table[SLOT]; }
    i32 pc() { return script_pc_of(object_table[self]); }
    bool running() { return (object_table[self].script_flags & SCRIPT_FLAG_COMPILED) != 0; }

    // Simulation steps of the mission; the scenario counts them as the
    // mission loop does.
    void step(i32 n = 1) { world.run(n); }
    i32 unit(f32 x, f32 y, i32 side = SIDE_OWN, i32 def = 0) { return world.spawn(def ? def : tank, x, y, 0, side); }
    static i32 id_of(i32 row) { return object_table[row].id; }
};
