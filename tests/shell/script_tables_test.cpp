// The script slots and strings over long play: a mission where scripted units
// are trained and lost by the hundred, and one process that plays mission
// after mission, keep using the few the world has in it at any time; their
// use goes back to where it started when each mission ends. Before they were
// given back as units and missions ended, the slots filled (scripts of new
// units were then silently not compiled) and then the strings (a fatal error).
#include <gtest/gtest.h>

#include <algorithm>

#include "ai/state_codes.h"
#include "script/script_compiler.h"
#include "script/script_slots.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/spawn.h"
#include "support/game_harness.h"

namespace script_tables_test_cpp {

namespace {

constexpr i32 MISSION = 1;
constexpr i32 SCRIPT_NUMBER = 1;  // the demo's "Red 1": to the bridge and hunting
constexpr i32 SPAWN_X = 2600, SPAWN_Y = 2200;
constexpr i32 FRAMES_PER_UNIT = 4;
// More units than there are slots, so that any slot kept by a lost unit
// shows as a script that never compiles.
constexpr i32 UNITS = SCRIPT_SLOTS + 64;

struct TableUse {
    i32 slots = 0, strings = 0, kept = 0;
};

TableUse table_use() {
    TableUse use;
    use.kept = scr_kept_script_count();
    for (const ScriptSlot& s : script_slot_table) use.slots += s.code != nullptr;
    for (const ScriptString& s : script_string_table) use.strings += s.text != nullptr;
    return use;
}

// The first object of the mission's own that runs the script, -1 none.
i32 scripted_row() {
    for (i32 r = static_object_count; r < object_count; ++r)
        if (object_table[r].script_number == SCRIPT_NUMBER && (object_table[r].script_flags & SCRIPT_FLAG_HAS_SCRIPT))
            return r;
    return -1;
}

TEST(ScriptTables, UnitsTrainedAndLostByTheHundredGiveTheirScriptsBack) {
    GameHarness game;
    if (!game.ok()) GTEST_SKIP() << "no demo data set or window";
    const TableUse before = table_use();
    ASSERT_TRUE(game.load_mission(MISSION));

    i32 def = -1, side = 0, spawned = 0, compiled = 0, row = -1, peak_slots = 0, peak_strings = 0, peak_kept = 0;
    game.run_mission(
        [&](i32 frame) {
            if (frame == 0) {
                const i32 model = scripted_row();
                if (model < 0) {
                    mission_end_state = GameHarness::STOPPED_BY_HARNESS;
                    return;
                }
                def = object_table[model].def;
                side = placement_table[model].side;
            }
            const TableUse now = table_use();
            peak_slots = std::max(peak_slots, now.slots);
            peak_strings = std::max(peak_strings, now.strings);
            peak_kept = std::max(peak_kept, now.kept);
            const i32 phase = frame % FRAMES_PER_UNIT;
            if (phase == 0 && spawned < UNITS) {
                row = obj_spawn(def, SPAWN_X, SPAWN_Y, 0, ai_state_run_command_script, 0, side);
                if (row > 0) {
                    object_table[row].script_number = SCRIPT_NUMBER;
                    object_table[row].script_flags = SCRIPT_FLAG_HAS_SCRIPT;
                    ++spawned;
                }
            } else if (phase == FRAMES_PER_UNIT - 1 && row > 0) {
                // It has had its scripted steps: it compiled, and now it goes.
                if (object_table[row].script_flags & SCRIPT_FLAG_COMPILED) ++compiled;
                obj_kill(row);
                row = -1;
            }
        },
        UNITS * FRAMES_PER_UNIT + 40);

    ASSERT_GE(def, 0) << "mission " << MISSION << " has no unit running script " << SCRIPT_NUMBER;
    EXPECT_EQ(spawned, UNITS);
    EXPECT_EQ(compiled, UNITS) << "the scripts of later units were not compiled: the slots filled";
    EXPECT_LT(peak_slots, SCRIPT_SLOTS / 4);
    EXPECT_LT(peak_strings, SCRIPT_STRINGS / 4);
    // One kept form per file, however many units run it.
    EXPECT_GT(peak_kept, 0);
    EXPECT_LT(peak_kept, SCRIPT_SLOTS / 16);
    const TableUse after = table_use();
    EXPECT_EQ(after.slots, before.slots);
    EXPECT_EQ(after.strings, before.strings);
    EXPECT_EQ(after.kept, 0);
}

TEST(ScriptTables, MissionAfterMissionInOneProcessStartsFromEmptyTables) {
    GameHarness game;
    if (!game.ok()) GTEST_SKIP() << "no demo data set or window";
    const TableUse before = table_use();
    i32 in_play = 0, kept_at_start = 0, kept_in_play = 0;
    for (i32 start = 0; start < 6; ++start) {
        ASSERT_TRUE(game.load_mission(MISSION));
        game.run_mission(
            [&](i32 frame) {
                if (frame == 0) kept_at_start = table_use().kept;
                if (frame == 59) in_play = table_use().slots, kept_in_play = table_use().kept;
            },
            60);
        EXPECT_GT(in_play, 0) << "start " << start << ": the mission's scripts did not compile";
        EXPECT_GT(kept_at_start, 0) << "start " << start << ": the mission's scripts were not kept as it started";
        EXPECT_EQ(kept_in_play, kept_at_start) << "start " << start;
        const TableUse after = table_use();
        EXPECT_EQ(after.slots, before.slots) << "start " << start;
        EXPECT_EQ(after.strings, before.strings) << "start " << start;
        EXPECT_EQ(after.kept, 0) << "start " << start;
    }
}

}  // namespace

}  // namespace script_tables_test_cpp
