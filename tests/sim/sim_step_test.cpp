// The simulation step: the frame driver in single play and in a network
// game, the order of one step's work, the three passes and the economy.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ai/arrival_queue.h"
#include "ai/behaviour_mines.h"
#include "ai/ground_movement.h"
#include "platform/timers.h"
#include "platform/startup.h"
#include "ai/construction.h"
#include "ai/state_codes.h"
#include "map/terrain.h"
#include "net/net_state.h"
#include "platform/input.h"
#include "support/scenario.h"
#include "shell/mission_loop.h"
#include "sim/motion.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/random.h"
#include "sim/sequences.h"
#include "sim/spawn.h"
#include "media/sound_fx.h"
#include "map/terrain_classes.h"
#include "sim/object_flags.h"
#include "sim/position_index.h"
#include "ui/alert.h"

namespace sim_step_test_cpp {

namespace {

// What the probe processes saw, in the order they ran.
struct Seen {
    i32 tick, row;
    f32 x;
    i32 produced;
    // The flag masked out of the word, not 0 or 1, so tests compare it with zero rather than with
    // one.
    u32 commanded;
};
// Shared by the probe processes and the tests, because a process is a plain function that gets
// only its row and has no other way to hand back what it saw. SetUp and TearDown both clear it, so
// a test can count entries from zero.
std::vector<Seen> seen;

i32 probe(i32 row) {
    seen.push_back({simulation_tick, row, placement_table[row].x, side_power_produced[0],
                    object_table[row].flags & OBJF_COMMANDED});
    return 1;
}

// Ends the row after its own (the first of two probes).
// Ends the row before it, which has already run and moved.
i32 end_previous(i32 row) {
    // Logged first, so the entry shows this row before the neighbour is altered. The function
    // relies on row - 1 being the intended victim: the test must spawn the two units directly one
    // after the other.
    probe(row);
    object_table[row - 1].process = obj_state_end;
    return 1;
}

// Common ground for the step tests: a flat map, a land unit and a power plant definition. The
// derived classes build on the same SetUp, so a change to these values also shifts the sums
// expected by the economy tests.
class SimStep : public testing::Test {
protected:
    void SetUp() override {
        seen.clear();
        world.flat_map(2, 2, 6);
        unit = world.add_def(0, "Tank", DEF_TYPE_LAND, 1.0f);
        plant = world.add_def(1, "Plant", DEF_TYPE_BUILDING, 0.0f);
        // A positive value is power produced and a negative one is power used. A side has 1 unit
        // of its own, so one plant gives 1 + 50 = 51, the figure the pass-order test expects.
        resource_def_table[plant].fuel_burn[0] = 50;
    }
    void TearDown() override { seen.clear(); }
    // The process is replaced after the spawn, so the first step already runs the given one. A
    // result of 0 or less counts as a failed spawn; the check is an EXPECT because an ASSERT
    // cannot be used in a function that returns a value.
    i32 spawn_probe(i32 def, f32 x, ObjectProcess process = probe) {
        const i32 row = world.spawn(def, x, 100);
        EXPECT_GT(row, 0);
        object_table[row].process = process;
        return row;
    }
    Scenario world;
    i32 unit = 0, plant = 0;
};

TEST_F(SimStep, SinglePlayRunsOneStepAFrame) {
    world.run(3);
    EXPECT_EQ(simulation_tick, 3);
    EXPECT_EQ(frame_count, 3);
    EXPECT_EQ(tick_phase, 3);
    EXPECT_EQ(fog_cycle, 3);
    // 3 + 29 = 32 frames in all, which is just where tick_phase wraps to 0 and slow_count goes up.
    // fog_cycle reads 2 here after reading 3 earlier, so it wraps too, but at another length.
    world.run(29);
    EXPECT_EQ(slow_count, 1) << "one slow count every 32 frames";
    EXPECT_EQ(tick_phase, 0);
    EXPECT_EQ(fog_cycle, 2);
}

TEST_F(SimStep, ThePassesRunInOrder) {
    // The plant's power is tallied in the first pass, before any process
    // runs; processes run before movement; ended rows are gone after the
    // third pass; the commanded mark lives for one step.
    spawn_probe(plant, 50);
    const i32 a = spawn_probe(unit, 100);
    const i32 b = spawn_probe(unit, 200, end_previous);
    // Unit a needs a real velocity, otherwise its x would read 100 whether the process ran before
    // or after the move. The speed has to be set before the velocity is worked out from it and the
    // heading.
    object_table[a].speed = object_table[a].max_speed = 2.0f;
    ai_set_velocity_from_heading(a);
    object_table[b].flags |= OBJF_COMMANDED;
    world.run(1);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].produced, 51);
    EXPECT_EQ(seen[1].row, a);
    EXPECT_EQ(seen[1].x, 100.0f) << "the process ran before the move";
    EXPECT_EQ(seen[2].row, b);
    EXPECT_EQ(seen[2].x, 200.0f);
    EXPECT_NE(seen[2].commanded, 0u);
    EXPECT_TRUE(obj_row_is_free(a)) << "ended in the step, removed by its third pass";
    EXPECT_EQ(object_table[b].flags & OBJF_COMMANDED, 0u);
    // The freed row lies below b, so the count still reaches one past b: it bounds the rows in use
    // and is not the number of live objects. Loops over the table must therefore test for free
    // rows.
    EXPECT_EQ(object_count, b + 1);
    world.run(1);
    // Three entries from the first step and two from the second, since the ended unit no longer
    // runs.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[3].row, 1) << "the plant";
    EXPECT_EQ(seen[4].row, b);
}

TEST_F(SimStep, AStunnedUnitRunsNoProcessButStillMoves) {
    const i32 row = spawn_probe(unit, 100);
    object_table[row].stun = 3;
    object_table[row].speed = object_table[row].max_speed = 2.0f;
    ai_set_velocity_from_heading(row);
    world.run(1);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(object_table[row].stun, 2) << "counted down by the blocker steering";
}

TEST_F(SimStep, ASiloNeverMovesAndGoesBackToItsOpenState) {
    const i32 silo_def = world.add_def(2, "Silo", DEF_TYPE_BUILDING, 0.0f, ARMOR_SILO);
    const i32 row = world.spawn(silo_def, 300, 300);
    // A velocity and a foreign process are planted on purpose: the unchanged x shows that the step
    // ignores the first, and the open-silo handler found afterwards shows that it replaced the
    // second.
    object_table[row].vel_x = 5.0f;
    object_table[row].process = probe;
    world.run(2);
    EXPECT_EQ(placement_table[row].x, 300.0f);
    EXPECT_EQ(object_table[row].process, ai_state_open_silo_fire);
    EXPECT_EQ(object_table[row].mode_byte, 19);
    EXPECT_EQ(placement_table[row].initial_state, STATE_OPEN_SILO_FIRE);
}

// The timing overlay's "AI-Only" line measures the handler whose state code
// (the lowest of the codes it serves) is the profiled one, and only while
// the overlay is on.
TEST_F(SimStep, TheAiOnlyTimerRunsAroundTheProfiledStatesHandlerAlone) {
    struct Case {
        const char* what;
        i32 overlay, code;
        bool timed;
    };
    const Case cases[] = {
        {"the profiled state runs", 1, STATE_FOLLOW_TO_LOCATION, true},
        {"another state is profiled", 1, STATE_WAIT_FOR_ORDERS, false},
        {"a later code of the same handler is profiled", 1, STATE_DO_NO_PROC, false},
        {"the overlay is off", 0, STATE_FOLLOW_TO_LOCATION, false},
    };
    // Both are globals that outlive the test. The checks in the loop are EXPECTs, which do not
    // leave the function, so the restoring lines at the end are reached even when a case fails.
    const i32 saved_overlay = timing_overlay_on, saved_code = profiled_state_code;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same handler runs in all four cases; only the overlay switch and the profiled code
        // differ. The table shows STATE_FOLLOW_TO_LOCATION to be the code that stands for this
        // handler, while STATE_DO_NO_PROC, which it also serves, does not start the timer.
        const i32 row = spawn_probe(unit, 100, ai_state_do_nothing);
        // Reset for each case, as the label written by the first case would otherwise still be
        // there and look like a timer run in the later ones.
        plat_set_timer_label(10, "");
        timing_overlay_on = c.overlay;
        profiled_state_code = c.code;
        world.run(1);
        EXPECT_STREQ(timer_table[10].label, c.timed ? "AI-Only" : "");
        obj_free_slot(row);
    }
    timing_overlay_on = saved_overlay;
    profiled_state_code = saved_code;
}

TEST_F(SimStep, PausedOrDisabledOnlyLatchesTheViewKeys) {
    struct Case {
        i32 key, keys;
    };
    // The key codes are those of F2, F3, F4 and F1. F1 comes last, when view_keys still holds 3
    // from the case before, so the 0 shows that the value is written anew and not merely left
    // alone.
    const Case cases[] = {{0x71, 1}, {0x72, 2}, {0x73, 3}, {0x70, 0}};
    simulation_paused = 1;
    for (const Case& c : cases) {
        keys_polled_held[c.key] = 1;
        obj_run_tick();
        keys_polled_held[c.key] = 0;
        EXPECT_EQ(view_keys, c.keys) << c.key;
    }
    keys_polled_held[0x71] = keys_polled_held[0x73] = 1;
    obj_run_tick();
    EXPECT_EQ(view_keys, 1) << "F2 wins over F4";
    keys_polled_held[0x71] = keys_polled_held[0x73] = 0;
    // Five calls have been made while paused, four in the loop and one with two keys held, and
    // none advanced the phase. The disabled switch is then tried with the pause lifted, so that
    // each switch is shown to stop the step by itself.
    EXPECT_EQ(tick_phase, 0);
    simulation_paused = 0;
    simulation_enabled = 0;
    obj_run_tick();
    EXPECT_EQ(tick_phase, 0);
    simulation_enabled = 1;
}

// --- The economy ---------------------------------------------------------------------

class Economy : public SimStep {
protected:
    // One step that the driver counts as slow.
    void slow_step() {
        // The driver takes a step as slow when slow_count has moved on from slow_count_seen.
        // Setting it one ahead gives a slow step at once, without running 32 frames, and raises
        // the count by one per call.
        slow_count = slow_count_seen + 1;
        obj_run_tick();
    }
};

TEST_F(Economy, WithoutConsumersEachProducerYieldsOneEveryFourthSlowStep) {
    const i32 src = world.add_def(3, "Depot", DEF_TYPE_BUILDING, 0.0f);
    // With no power used the amount is not taken from this value: each of the two depots gives 1
    // on the paying step, hence 2 after four slow steps and 4 after eight.
    resource_def_table[src].supplies = 10;
    world.spawn(src, 100, 100);
    world.spawn(src, 200, 100);
    std::vector<i32> supplies;
    for (i32 i = 0; i < 8; ++i) {
        slow_step();
        supplies.push_back(side_supply_table[0]);
    }
    // slow_count runs 1, 2, 3 ... : the fourth slow step pays.
    EXPECT_EQ(supplies, (std::vector<i32>{0, 0, 0, 2, 2, 2, 2, 4}));
    obj_run_tick();
    EXPECT_EQ(side_supply_table[0], 4) << "no income outside slow steps";
}

TEST_F(Economy, PowerShareScalesTheIncome) {
    const i32 src = world.add_def(3, "Depot", DEF_TYPE_BUILDING, 0.0f);
    resource_def_table[src].supplies = 10;
    // Produced is 1 + 49 = 50 against 100 used, a share of one half, so the depot's 10 supplies
    // become 5. Once there is a consumer the income comes on the very first slow step instead of
    // waiting for the fourth.
    resource_def_table[plant].fuel_burn[0] = 49;  // produced 1 + 49
    const i32 user = world.add_def(4, "Radar", DEF_TYPE_BUILDING, 0.0f);
    resource_def_table[user].fuel_burn[0] = -100;
    world.spawn(plant, 50, 50);
    world.spawn(user, 60, 50);
    world.spawn(src, 100, 100);
    slow_step();
    EXPECT_EQ(side_power_produced[0], 50);
    EXPECT_EQ(side_power_used[0], 100);
    EXPECT_EQ(side_power_margin[0], 1 + 49 - 100);
    EXPECT_EQ(side_supply_table[0], 5);
}

TEST_F(Economy, CapacityStopsIncomeAndNeverPassesTheLimit) {
    const i32 store = world.add_def(3, "Store", DEF_TYPE_BUILDING, 0.0f);
    // Five stores offer 5 x 30000 = 150000 to side 0, and the total is held at
    // SUPPLY_CAPACITY_MAX. The capacity is tallied in an ordinary step too, which is why a plain
    // obj_run_tick is enough here.
    resource_def_table[store].supply_storage = 30000;
    for (i32 i = 0; i < 5; ++i) world.spawn(store, 100 + 10 * i, 100);
    obj_run_tick();
    EXPECT_EQ(side_supply_cap_table[0], SUPPLY_CAPACITY_MAX);
    EXPECT_EQ(side_supply_cap_table[1], SUPPLY_CAPACITY_BASE);
    const i32 src = world.add_def(4, "Depot", DEF_TYPE_BUILDING, 0.0f);
    resource_def_table[src].supplies = 10;
    world.spawn(src, 10, 10, 0, SIDE_OTHER);
    // The side starts exactly at its capacity. Eight slow steps in a row include two paying ones
    // wherever the count stands, so a missing limit would show.
    side_supply_table[1] = SUPPLY_CAPACITY_BASE;
    for (i32 i = 0; i < 8; ++i) slow_step();
    EXPECT_EQ(side_supply_table[1], SUPPLY_CAPACITY_BASE);
}

TEST_F(Economy, ANegativeSupplyValueDrainsButNeverBelowZero) {
    const i32 drain = world.add_def(3, "Camp", DEF_TYPE_BUILDING, 0.0f);
    // Drains are taken on each slow step, not on every fourth: 4 - 3 = 1 after the first, then 1 -
    // 3 = -2, which is held at 0.
    resource_def_table[drain].supplies = -3;
    world.spawn(drain, 100, 100);
    side_supply_table[0] = 4;
    slow_step();
    EXPECT_EQ(side_supply_table[0], 1);
    slow_step();
    EXPECT_EQ(side_supply_table[0], 0);
}

TEST_F(Economy, WaitingArrivalsUseSideOnesPower) {
    arrival_queue[3] = PendingArrival{};
    arrival_queue[3].def_word = 1;
    arrival_queue[3].side = SIDE_OWN;
    // Two waiting arrivals that differ only in side. Just the one for SIDE_OWN is charged, 1 unit
    // against the 1 the side has of its own, which leaves a margin of 0; the other is charged to
    // neither side.
    arrival_queue[4] = arrival_queue[3];
    arrival_queue[4].side = SIDE_OTHER;
    obj_run_tick();
    EXPECT_EQ(side_power_used[0], 1);
    EXPECT_EQ(side_power_margin[0], 0);
    EXPECT_EQ(side_power_used[1], 0);
    arrival_queue[3] = arrival_queue[4] = PendingArrival{};
}

// --- Per-object bookkeeping of the first pass ---------------------------------------------

// A launch puffs smoke every fourth step of its first twenty and counts back
// to zero; aboard a carrier that is not launching itself it makes no puffs
// but counts all the same.
TEST_F(SimStep, LaunchSmokeCountsBackToZero) {
    const i32 puff = world.add_def(2, "SmokePuf", DEF_TYPE_GENERIC, 0.0f);
    struct Case {
        const char* what;
        bool aboard;
        i32 puffs;
    } const cases[] = {{"on its own", false, 5}, {"aboard a still carrier", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const i32 carrier = world.spawn(unit, 300, 100);
        const i32 row = world.spawn(unit, 100, 100);
        // Launch smoke is a negative count that climbs to zero. It takes 41 steps from -120, so it
        // does not rise by one a step; the limit of 100 in the loop keeps a count that never
        // reaches zero from hanging the test.
        object_table[row].smoke = -120;
        // The field holds the carrier's row plus one, not the row itself.
        if (c.aboard) object_table[row].carrier = carrier + 1;
        i32 steps = 0, puffs = 0;
        while (object_table[row].smoke != 0 && steps < 100) {
            obj_run_tick();
            ++steps;
            // A puff can live for several steps, so a counted one is marked through its group_key
            // and passed over the next time. Without the mark the same puff would be added again
            // at each step.
            for (i32 r = 0; r < object_count; ++r)
                if (object_table[r].def == puff && object_table[r].group_key != -7) {
                    ++puffs;
                    object_table[r].group_key = -7;  // counted
                }
        }
        EXPECT_EQ(steps, 41);
        EXPECT_EQ(puffs, c.puffs);
        for (i32 r = object_count - 1; r >= 0; --r)
            if (!obj_row_is_free(r)) obj_free_slot(r);
    }
}

TEST_F(SimStep, ASelfDestructCounterExplodesAndStaysSpent) {
    const i32 row = world.spawn(unit, 100, 100);
    // The counter goes from 2 to 1 and then straight to -1, passing over 0. The value -1 means
    // spent and stays, so the third step shows that the counter does not start again.
    object_table[row].self_destruct = 2;
    obj_run_tick();
    EXPECT_EQ(object_table[row].self_destruct, 1);
    obj_run_tick();
    EXPECT_EQ(object_table[row].self_destruct, -1);
    obj_run_tick();
    EXPECT_EQ(object_table[row].self_destruct, -1);
}

TEST_F(SimStep, HealthAndSeenWordsFromASaveNeverOverflow) {
    // A submerged boat shows smoke (and soon surfaces) at 30% health or less.
    struct Case {
        // Health left is max_health less units_lost times unit_health less unit_damage. With 7
        // lost at 10 each, 100 falls to 30 and smokes; 1000 less 699 leaves 301, just over thirty
        // per cent, and does not. The extreme rows make the product, the percentage or the
        // subtraction exceed 32 bits. seen_timer counts down to 0, and a negative value becomes 0.
        const char* name;
        i32 max_health, units_lost, unit_health, unit_damage, seen_timer;
        bool smokes;
        i32 seen_after;
    } const cases[] = {
        {"healthy", 100, 0, 10, 20, 5, false, 4},
        {"at thirty per cent", 100, 7, 10, 0, 1, true, 0},
        {"above thirty per cent", 1000, 0, 10, 699, 0, false, 0},
        {"losses past the word", 100, INT32_MAX, INT32_MAX, 0, INT32_MIN, true, 0},
        {"a huge health", INT32_MAX, 0, 0, 0, -1, false, 0},
        {"damage below the word", 100, 0, 0, INT32_MIN, INT32_MAX, false, INT32_MAX - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const i32 row = world.spawn(unit, 100, 100);
        ObjectRecord& o = object_table[row];
        o.flags |= OBJF_SUBMERGED;
        o.max_health = c.max_health;
        o.units_lost = c.units_lost;
        o.unit_health = c.unit_health;
        o.unit_damage = c.unit_damage;
        o.seen_timer = c.seen_timer;
        o.smoke = 0;
        obj_run_tick();
        EXPECT_EQ(o.smoke != 0, c.smokes);
        EXPECT_EQ(o.seen_timer, c.seen_after);
        obj_clear_row(row);
    }
}

// Some kinds of object lie below the ground whatever they are given: sunken
// art and pads, a pad also turned to one of its two headings.
TEST_F(SimStep, SunkenKindsAndPadsLieBelowTheGround) {
    struct Case {
        i32 armor;
        i32 heading, heading_after;
    };
    // Armor 18 is the pad: a heading up to 2048 becomes 1720 and one above it 3780, so 2048 and
    // 2049 test both sides of the split. Armor 96 is the counter-example that keeps its altitude
    // of 5 and its heading.
    const Case cases[] = {{30, 100, 100},  {69, 100, 100},  {91, 100, 100},   {95, 100, 100},
                          {18, 2049, 3780}, {18, 2048, 1720}, {18, 0, 1720}, {96, 100, 100}};
    for (const Case& c : cases) {
        const i32 def = world.add_def(3, "Sunken", DEF_TYPE_GENERIC, 0.0f, c.armor);
        const i32 row = world.spawn(def, 100, 100, c.heading, SIDE_OWN, 5);
        obj_run_tick();
        const bool sunk = c.armor != 96;
        EXPECT_EQ(placement_table[row].altitude, sunk ? -3 : 5) << c.armor;
        EXPECT_EQ(placement_table[row].heading, c.heading_after) << c.armor << " at " << c.heading;
        if (c.armor == 18) EXPECT_EQ(placement_table[row].target_heading, c.heading_after) << c.heading;
        obj_clear_row(row);
    }
}

// A ship in the 36 units along the map's edge is marked as there; once back
// inside it is told to go on (its second state word 2).
TEST_F(SimStep, AShipInTheBorderBandIsMarkedUntilItComesBackIn) {
    const i32 row = world.spawn(unit, 20, 300);
    ObjectRecord& o = object_table[row];
    o.move_mode = MOVE_MODE_NAVAL;
    resource_def_table[unit].terrain_speed[TERRAIN_OCEAN] = 1.0f;
    resource_def_table[unit].terrain_speed[TERRAIN_HARD_DIRT] = 0.1f;  // a ship
    obj_run_tick();  // counted on the map, which also tells it to go on
    EXPECT_NE(o.flags & OBJF_NAVAL_BORDER, 0u);
    EXPECT_EQ(o.counted, 1);
    // The first step has also written this word while counting the ship on the map. It is cleared
    // so that a 2 found later can only come from leaving the border band.
    o.state_data_2 = 0;
    obj_run_tick();
    EXPECT_NE(o.flags & OBJF_NAVAL_BORDER, 0u);
    EXPECT_EQ(o.state_data_2, 0) << "still in the band";
    placement_table[row].x = 300;
    // The position was written directly, so the position index has to be told before the next step
    // looks the ship up.
    obj_index_moved(row);
    obj_run_tick();
    EXPECT_EQ(o.flags & OBJF_NAVAL_BORDER, 0u);
    EXPECT_EQ(o.state_data_2, 2);
}

// An enemy long-range missile in sight is marked as seen, and every 32nd
// step its launch is announced with the target sound and the banner, which
// jumps to it.
TEST_F(SimStep, AnEnemyLongRangeMissileInSightIsAnnounced) {
    const i32 missile = world.add_def(3, "Scud", DEF_TYPE_LARGEMISSILE, 4.0f);
    const i32 row = world.spawn(missile, 300, 200, 0, SIDE_OTHER, 40);
    struct Case {
        i32 tick;
        bool announced;
    };
    // 64 is a multiple of 32 and 65 is not. The notice, the seen flag and the timer are cleared on
    // each turn, so the second case shows that the missile is still marked as seen when no
    // announcement is made.
    for (const Case c : {Case{64, true}, Case{65, false}}) {
        hud_clear_alert_notice();
        object_table[row].flags &= ~OBJF_SEEN;
        object_table[row].seen_timer = 0;
        simulation_tick = c.tick;
        obj_run_tick();
        EXPECT_NE(object_table[row].flags & OBJF_SEEN, 0u) << c.tick;
        EXPECT_EQ(object_table[row].seen_timer, 9) << c.tick;
        EXPECT_EQ(hud_alert_frames > 0, c.announced) << c.tick;
        if (c.announced) {
            EXPECT_STREQ(hud_alert_text, "Long Range Missile\nLaunch Detected...");
            EXPECT_EQ(hud_alert_target_x, 300);
            EXPECT_EQ(hud_alert_target_y, 200);
        }
    }
    simulation_tick = 0;
}

TEST_F(SimStep, JammingShortensSightUntilTheLastStep) {
    resource_def_table[unit].visual_range = 400;
    const i32 row = world.spawn(unit, 100, 100);
    // While the count runs, sight is a quarter of the visual range, 400 / 4 = 100. The third step
    // brings the count to 0 and already gives back the full 400, so three counts shorten sight for
    // two steps only.
    object_table[row].jam_count = 3;
    obj_run_tick();
    EXPECT_EQ(object_table[row].sight, 100);
    obj_run_tick();
    obj_run_tick();
    EXPECT_EQ(object_table[row].sight, 400);
    EXPECT_EQ(object_table[row].jam_count, 0);
}

TEST_F(SimStep, TheAttackMoodFadesBackToCalm) {
    music_mood = MUSIC_MOOD_ATTACK;
    music_fade_out = music_fade_in = 0;
    // Two steps bring the timer to 0 with no fade. The third starts the fade to calm and reloads
    // the timer, which already reads 249 when that step ends.
    alarm_timer = 2;
    obj_run_tick();
    obj_run_tick();
    EXPECT_EQ(music_fade_out, 0);
    obj_run_tick();
    EXPECT_EQ(music_fade_out, 1);
    EXPECT_EQ(music_next_mood, MUSIC_MOOD_CALM);
    EXPECT_EQ(alarm_timer, 249);
    music_mood = 0;
    music_fade_out = 0;
    music_next_mood = 0;
}

// --- Network frames ----------------------------------------------------------------------

class NetworkFrames : public SimStep {
protected:
    // Slot 0 is this machine, player 11, and slot 1 the other, player 22. No real traffic runs:
    // the tests write the other player's last_tick by hand to place him ahead or behind.
    void SetUp() override {
        SimStep::SetUp();
        net_state = NET_STATE_HOST;
        net_local_player_id = 11;
        net_player_id_table[0] = 11;
        net_player_id_table[1] = 22;
        net_player_table[0] = NetPlayerRecord{};
        net_player_table[1] = NetPlayerRecord{};
        net_player_table[1].side = 1;
    }
    void TearDown() override {
        net_state = NET_STATE_OFF;
        net_reset_player_tables();
        SimStep::TearDown();
    }
};

TEST_F(NetworkFrames, AMachineBehindCatchesUpSixStepsAFrame) {
    simulation_tick = 40;
    // A frame runs one step fewer than the lag, but at least 1 and at most 6. From 40 the lag is
    // 10, so 9 is cut to 6; from 46 it is 4, giving 3; from 49 it is 1, and the minimum of 1
    // applies.
    net_player_table[1].last_tick = 50;
    simulation_paused = 1;
    world.run(1);
    EXPECT_EQ(simulation_paused, 0) << "a network game cannot stay paused";
    EXPECT_EQ(simulation_tick, 46);
    world.run(1);
    EXPECT_EQ(simulation_tick, 49);
    world.run(1);
    EXPECT_EQ(simulation_tick, 50) << "at least one step a frame";
    // The last frame went from 49 to 50, yet 49 is recorded: a machine notes its own tick before
    // it runs the frame's steps.
    EXPECT_EQ(net_player_table[0].last_tick, 49);
}

TEST_F(NetworkFrames, EveryThousandthStepWaitsForTheSlowest) {
    simulation_tick = 2000;
    net_player_table[1].last_tick = 1850;
    // 2000 is a multiple of 1000 and the other player is at 1850, so no step runs. Each frame
    // spent waiting adds one to sim_wait_frames, and the count returns to 0 once the step goes
    // through.
    for (i32 i = 0; i < 12; ++i) world.run(1);
    EXPECT_EQ(simulation_tick, 2000);
    EXPECT_EQ(sim_wait_frames, 12);
    // The step before the barrier is not enough: the other must say he
    // stands at it.
    net_player_table[1].last_tick = 1999;
    world.run(1);
    EXPECT_EQ(simulation_tick, 2000);
    net_player_table[1].last_tick = 2000;
    world.run(1);
    EXPECT_EQ(simulation_tick, 2001);
    EXPECT_EQ(sim_wait_frames, 0);
}

TEST_F(NetworkFrames, TheSlowestMachineItselfNeverWaits) {
    simulation_tick = 2000;
    net_player_table[0].last_tick = 2000;
    net_player_table[1].last_tick = 2100;
    net_local_player_id = 11;
    // This machine reports its tick before the test, so it is the slowest.
    world.run(1);
    EXPECT_GT(simulation_tick, 2000);
}

// --- Determinism ----------------------------------------------------------------------------

std::vector<u64> demo_run(u32 seed) {
    Scenario world(seed);
    if (!world.load_demo_mission()) return {};
    // Every dynamic unit sets off in a direction of the generator's choosing.
    for (i32 r = static_object_count; r < object_count; ++r) {
        // Free rows, rows without a definition and units that cannot move are passed over before
        // the draw, so they use up no random number. Changing this test would shift the headings
        // of all later units.
        if (obj_row_is_free(r) || object_table[r].def <= 0 || object_table[r].max_speed <= 0.0f) continue;
        placement_table[r].heading = static_cast<i16>(sim_random() % 4096);
        placement_table[r].target_heading = placement_table[r].heading;
        object_table[r].speed = object_table[r].max_speed;
        ai_set_velocity_from_heading(r);
    }
    return world.digests(150);
}

TEST(Determinism, TheSameSeedGivesTheSameStepDigests) {
    const std::vector<u64> a = demo_run(7);
    // The test must stop here without data, because back() on an empty vector further down is
    // undefined.
    ASSERT_FALSE(a.empty()) << "no demo data set";
    const std::vector<u64> b = demo_run(7);
    EXPECT_EQ(a, b);
    const std::vector<u64> c = demo_run(8);
    EXPECT_NE(a.back(), c.back()) << "the seed steers the run";
}

// A crowd on walled ground, a third driving into the walls: every unit asks
// the ground ahead through the other units near it at every step. The step
// digests are pinned, so that a faster step must move every unit the same.
// Units that meet also steer round one another and push apart, which the
// pinned value includes.
i32 drive_ahead(i32 row) {
    ObjectRecord& o = object_table[row];
    // Heading runs from 0 to 4095 for a full circle, so 512 is an eighth of a turn. The mask wraps
    // it: 3900 + 512 = 4412 becomes 316. A unit goes on turning at each step while its blocked
    // count stays above 8.
    if (o.blocked_steps > 8) placement_table[row].heading = static_cast<i16>((placement_table[row].heading + 512) & 4095);
    o.speed = o.max_speed;
    ai_set_velocity_from_heading(row);
    return 1;
}

TEST(Determinism, ACrowdAgainstWallsStepsAsBefore) {
    obj_reset_tables();
    obj_reset_spawn_state();
    obj_reset_step_state();
    lodgements_placed = 1;
    simulation_enabled = 1;
    // Seeded before the first draw; the placement of the crowd and the pinned value depend on it.
    sim_seed_random(3);
    constexpr i32 CELLS = 8;
    map_set_size(CELLS, CELLS);
    map_reset_tiles(1);
    map_reset_sectors(1);
    auto add_tile = [](u16 cls, u16 shade) {
        std::vector<u16> pixels(TILE_PIXELS, shade);
        const i32 t = map_add_tile(pixels.data());
        terrain_tile_table[t].class_word = cls;
        return t;
    };
    const i32 ground = add_tile(6, 0x0200), wall = add_tile(1, 0x0400);
    u16 tiles[MAP_SECTOR_TILES];
    // Column 9 of the sector is wall except in rows 4 and 5, which leaves a gap two tiles wide.
    // The same sector fills all 64 cells, so the wall and its gaps repeat across the map.
    for (i32 k = 0; k < MAP_SECTOR_TILES; ++k)
        tiles[k] = static_cast<u16>(k % MAP_SECTOR_SIDE == 9 && (k / MAP_SECTOR_SIDE < 4 || k / MAP_SECTOR_SIDE > 5) ? wall : ground);
    const i32 sector = map_add_sector(tiles);
    for (i32 c = 0; c < CELLS * CELLS; ++c) map_cell_grid[c] = sector;
    obj_grid_allocate();
    const ResourceDef saved = resource_def_table[1];
    const i32 saved_count = resource_def_count;
    ResourceDef& d = resource_def_table[1];
    d = ResourceDef{};
    d.graphic = GFX_IMAGE;
    d.type = DEF_TYPE_LAND;
    d.speed = 1.0f;
    d.vectors[0] = 10.0f;
    d.obj_zoom = 1.0f;
    // Indexed by terrain class: the ground tiles are class 6 with factor 1, the wall tiles class 1
    // with factor 0, which is what makes them impassable for this unit.
    const f32 factors[16] = {1, 0, 1, 1, 0.5f, 0.5f, 1, 0.9f, 0.85f, 0, 0, 0, 0.16f, 0.95f, 0.8f, 0};
    std::memcpy(d.terrain_speed, factors, sizeof factors);
    resource_def_count = 2;
    for (i32 i = 0; i < 300; ++i) {
        // Keeps the units at least 40 from the map's edge: 8 x 320 - 80 = 2480, so values run from
        // 40 to 2519. The draws come in the order x, y, heading, and every third unit skips the
        // last; another order or count would place the rest of the crowd differently.
        const i32 x = 40 + sim_random() % (CELLS * 320 - 80), y = 40 + sim_random() % (CELLS * 320 - 80);
        const i32 heading = i % 3 == 0 ? 0 : sim_random() % 4096;
        const i32 row = obj_spawn(1, x, y, static_cast<i16>(heading), drive_ahead, 0, 1 + i % 2);
        if (row > 0) object_table[row].counted = 1;
    }
    u64 folded = 0;
    for (i32 step = 0; step < 80; ++step) {
        obj_run_tick();
        ++simulation_tick;
        // Each step's digest is folded in, so a difference that later disappears still changes the
        // result. Multiplying before the xor makes the order of the steps count, and the unsigned
        // product may wrap freely.
        folded = folded * 1099511628211ull ^ Scenario::digest();
    }
    // This test sets up the global tables without a Scenario, so it has to undo that itself. It
    // does so before the final check, and the restored definition and count leave later tests as
    // they were.
    obj_grid_free();
    map_reset_terrain_store();
    obj_reset_tables();
    resource_def_table[1] = saved;
    resource_def_count = saved_count;
    EXPECT_EQ(folded, 10690380703978607639ull);
}

}  // namespace

}  // namespace sim_step_test_cpp
