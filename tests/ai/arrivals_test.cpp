// Production arrivals: queueing with its delays and start points, the
// countdown served every other step, the made unit sliding out to the rally
// point, cancelling, producers that go away, and the saved-game block.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "ai/arrival_queue.h"
#include "ai/arrivals.h"
#include "ai/behaviour_wait.h"
#include "ai/construction.h"
#include "ai/state_codes.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "net/net_state.h"
#include "sim/armour_classes.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/saved_game_file.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "support/scenario.h"

namespace arrivals_test_cpp {

namespace {

// Exercises the arrival queue on a small flat map through a fixture that holds one factory, the
// definitions to be produced and two counting helpers. An entry is queued with ai_queue_arrival,
// its countdown is run down by world.run or by direct ticks, and the made unit is then found by
// its definition in the object table. The queue, the supply and the button flags are globals, so
// the fixture resets the queue before and after each test, and cases that read entry 0 reset it
// again themselves. The saved-game tests encode a filled queue, change single words of the block
// and decode it back.
class Arrivals : public ::testing::Test {
protected:
    Scenario world{7};
    // The *_def members index resource_def_table while factory indexes object_table. Both are
    // plain i32, so swapping one for the other compiles and reads the wrong table.
    i32 factory_def = 0, tank_def = 0, jet_def = 0, depot_def = 0, park_def = 0, boat_def = 0;
    i32 factory = 0;

    // The shell of each test: map first, then definitions, then the producer. The rally point is
    // written after the spawn because spawning a producer sets one of its own, as the deploy
    // offset test relies on.
    void SetUp() override {
        world.flat_map(8, 8, TERRAIN_HARD_DIRT);
        ai_reset_arrival_queue();
        factory_def = world.add_def(1, "Factory", DEF_TYPE_BUILDING, 0.0f, 0, 32.0f);
        tank_def = world.add_def(2, "Tank", DEF_TYPE_LAND, 4.0f);
        jet_def = world.add_def(3, "Jet", DEF_TYPE_AIR, 8.0f);
        depot_def = world.add_def(4, "AirDepot", DEF_TYPE_BUILDING, 0.0f, ARMOR_AIR_DEPOT, 32.0f);
        park_def = world.add_def(5, "AirPark", DEF_TYPE_GENERIC, 0.0f, ARMOR_AIR_PARK);
        boat_def = world.add_def(6, "Boat", DEF_TYPE_SEA, 3.0f);
        // With the factory at (600, 700) this offset puts the start point of a unit made beside it
        // at (664, 732), the pair the tests below expect.
        resource_def_table[factory_def].deployment[DEPLOY_OFFSET_X] = 64;
        resource_def_table[factory_def].deployment[DEPLOY_OFFSET_Y] = 32;
        factory = world.spawn(factory_def, 600.0f, 700.0f);
        object_table[factory].rally_x = 900;
        object_table[factory].rally_y = 700;
        // Far above what a test spends: the costs in the delay test add up to 5800, so a charge
        // never brings the supply near 0.
        side_supply_table[0] = side_supply_table[1] = 50000;
    }
    void TearDown() override { ai_reset_arrival_queue(); }

    // Rows come back in ascending order. Taking element 0 as "the tank" is right only while one
    // unit of that definition exists.
    std::vector<i32> rows_of(i32 def) {
        std::vector<i32> rows;
        for (i32 r = 0; r < obj_used_rows(); ++r)
            if (!obj_row_is_free(r) && object_table[r].def == def) rows.push_back(r);
        return rows;
    }

    // Steps until a unit of the definition appears; -1 when none within limit.
    i32 steps_until_made(i32 def, i32 limit) {
        // The helper compares counts, not rows, so a unit of the same definition that dies in the
        // step another is made would hide the arrival. The result counts steps from 1, not
        // countdown units.
        const size_t before = rows_of(def).size();
        for (i32 s = 1; s <= limit; ++s) {
            world.run(1);
            if (rows_of(def).size() > before) return s;
        }
        return -1;
    }
};

TEST_F(Arrivals, DelayGrowsWithCostWithinBounds) {
    struct Case {
        i32 cost, delay;
    };
    // The delay is a sixth of the cost, held between 40 and 360: 300 / 6 = 50, while 100 / 6 = 16
    // is raised to 40 and 3000 / 6 = 500 is cut to 360. 240 and 2160 sit exactly on the two
    // bounds.
    for (const Case c : {Case{100, 40}, Case{0, 40}, Case{240, 40}, Case{300, 50}, Case{2160, 360}, Case{3000, 360}}) {
        ai_reset_arrival_queue();
        ASSERT_EQ(ai_queue_arrival(factory, tank_def, c.cost, ARRIVAL_BESIDE), 1);
        EXPECT_EQ(arrival_queue[0].delay, c.delay) << "cost " << c.cost;
        EXPECT_EQ(arrival_queue[0].countdown, c.delay);
        EXPECT_EQ(arrival_queue[0].total, c.delay);
    }
}

TEST_F(Arrivals, EntryHoldsItsEighteenWords) {
    // The button number counts from 1, with 0 meaning none: 3 marks deploy_button_flags[2].
    // Queueing uses the number up and sets it back to 0, so the next entry does not inherit the
    // button.
    deploy_button_index = 3;
    const i32 supply = side_supply_table[0];
    ASSERT_EQ(ai_queue_arrival(factory, tank_def, 500, ARRIVAL_BESIDE), 1);
    const PendingArrival& a = arrival_queue[0];
    const i32 id = object_table[factory].id;
    EXPECT_EQ(a.def_word, tank_def);
    EXPECT_EQ(a.producer_id, id);
    EXPECT_EQ(a.producer_key, id);
    EXPECT_EQ(a.side, SIDE_OWN);
    EXPECT_EQ(a.start_x, 664);
    EXPECT_EQ(a.start_y, 732);
    EXPECT_EQ(a.cost, 500);
    // 500 / 6 is 83 in whole numbers; the remainder is dropped.
    EXPECT_EQ(a.delay, 83);
    EXPECT_EQ(a.wait, 0);
    EXPECT_EQ(a.removal_id, 0);
    EXPECT_EQ(a.link_id, 0);
    EXPECT_EQ(a.mode, ARRIVAL_BESIDE);
    EXPECT_EQ(a.start_row, -1);
    EXPECT_EQ(a.button, 3);
    EXPECT_EQ(deploy_button_index, 0);
    EXPECT_EQ(deploy_button_flags[2], DEPLOY_FLAG_QUEUED);
    EXPECT_EQ(side_supply_table[0], supply - 500);
}

TEST_F(Arrivals, ThreeEntriesOfOneProducerArriveOneAfterTheOther) {
    // The delays are 40, 60 and 80. Each entry waits for the total of the one before it, so the
    // waits are 0, 40 and 100 and the totals 40, 100 and 180.
    for (i32 cost : {240, 360, 480}) ASSERT_EQ(ai_queue_arrival(factory, tank_def, cost, ARRIVAL_BESIDE), 1);
    EXPECT_EQ(arrival_queue[1].wait, 40);
    EXPECT_EQ(arrival_queue[2].wait, 100);
    EXPECT_EQ(arrival_queue[2].total, 180);
    // One countdown unit is two steps: 40, 100 and 180 units.
    std::vector<i32> made_at;
    for (i32 s = 1; s <= 400 && made_at.size() < 3; ++s) {
        const size_t before = rows_of(tank_def).size();
        world.run(1);
        if (rows_of(tank_def).size() > before) made_at.push_back(s);
    }
    ASSERT_EQ(made_at.size(), 3u);
    // The first step already serves a unit, so a total of n ends at step 2n - 1: 40 gives 79, 100
    // gives 199 and 180 gives 359.
    EXPECT_EQ(made_at[0], 79);
    EXPECT_EQ(made_at[1], 199);
    EXPECT_EQ(made_at[2], 359);
    // A def_word of 0 marks a free entry, so this shows that arrivals give their places back.
    for (const PendingArrival& a : arrival_queue) EXPECT_EQ(a.def_word, 0);
}

TEST_F(Arrivals, UnitOfCost100ArrivesAndSlidesOutToTheRallyPoint) {
    ASSERT_EQ(ai_queue_arrival(factory, tank_def, 100, ARRIVAL_BESIDE), 1);
    EXPECT_EQ(steps_until_made(tank_def, 200), 79);
    const i32 tank = rows_of(tank_def)[0];
    // The position is read in the step the unit appears, before the slide moves it off the start
    // point.
    EXPECT_EQ(placement_table[tank].x, 664.0f);
    EXPECT_EQ(placement_table[tank].y, 732.0f);
    EXPECT_EQ(placement_table[tank].heading, ARRIVAL_HEADING_OTHER);
    world.run(2);
    EXPECT_EQ(object_table[tank].process, ai_state_slide_to_point);
    // The squared speed is tested so that the check holds whatever direction the slide takes.
    EXPECT_GT(object_table[tank].vel_x * object_table[tank].vel_x + object_table[tank].vel_y * object_table[tank].vel_y,
              0.0f);
    // The rally point lies about 238 away, some 60 steps at speed 4, so 400 steps leave ample time
    // to arrive. The tolerance of 40 allows for a unit that halts short of the exact point.
    world.run(400);
    EXPECT_EQ(object_table[tank].home_x, 900);
    EXPECT_EQ(object_table[tank].home_y, 700);
    EXPECT_NEAR(placement_table[tank].x, 900.0f, 40.0f);
    EXPECT_NEAR(placement_table[tank].y, 700.0f, 40.0f);
}

// The slide lasts 128 / speed steps, which has no value at speed 0. Such a unit has to leave the
// state on the first call with its counter untouched, or it would stay in it for good.
TEST_F(Arrivals, SlideOutOfAUnitThatCannotMoveEndsAtOnce) {
    const i32 still = world.spawn(tank_def, 300.0f, 300.0f);
    ObjectRecord& o = object_table[still];
    o.max_speed = 0.0f;
    o.speed = 0.0f;
    o.process = ai_state_slide_to_point;
    // A single order followed by the end marker gives the unit a state to go on to when the slide
    // ends.
    o.order_list[0] = ai_state_index_or_minus_one(ai_state_do_nothing);
    o.order_list[1] = OBJ_ORDER_LIST_END;
    o.order_position = 0;
    ai_state_slide_to_point(still);
    EXPECT_EQ(o.state_counter, 0);
    EXPECT_NE(o.process, ai_state_slide_to_point);
}

TEST_F(Arrivals, SlideOutRunsForAbout128Units) {
    const i32 tank = world.spawn(tank_def, 300.0f, 300.0f);
    ObjectRecord& o = object_table[tank];
    o.max_speed = o.speed = 4.0f;
    o.process = ai_state_slide_to_point;
    i32 steps = 0;
    // The state is called directly, so no simulation step runs between calls. The bound of 100
    // keeps the test from hanging if the state never ends.
    while (o.process == ai_state_slide_to_point && steps < 100) {
        ai_state_slide_to_point(tank);
        ++steps;
    }
    // 128 / 4 = 32: it moves while the counter is below 32.
    EXPECT_EQ(steps, 32);
    EXPECT_EQ(o.vel_x, 0.0f);
    EXPECT_EQ(o.vel_y, 0.0f);
}

// A unit made beside its producer starts at the producer's deploy offset and
// leaves heading the way the producer's rally point lies from it.
TEST_F(Arrivals, AUnitMadeBesideStartsAtTheDeployOffsetFacingTheRallySide) {
    struct Case {
        i32 rally_side, heading;
        bool rally_west;
    };
    // The rally side has to be in the definition before the spawn, since the producer takes its
    // rally point from it then. Hence each case spawns a producer of its own.
    for (const Case c : {Case{0, ARRIVAL_HEADING_OTHER, false}, Case{DEPLOY_RALLY_SIDE_225, ARRIVAL_HEADING_DEPLOY_1, true}}) {
        resource_def_table[factory_def].deployment[DEPLOY_RALLY_SIDE] = c.rally_side;
        const i32 producer = world.spawn(factory_def, 1200.0f, 1300.0f);
        EXPECT_EQ(object_table[producer].rally_x < 1200, c.rally_west) << c.rally_side;
        ASSERT_EQ(ai_queue_arrival(producer, tank_def, 100, ARRIVAL_BESIDE), 1);
        ASSERT_GT(steps_until_made(tank_def, 200), 0);
        i32 tank = -1;
        for (const i32 r : rows_of(tank_def))
            if (placement_table[r].x > 1000.0f) tank = r;
        ASSERT_GE(tank, 0);
        EXPECT_EQ(placement_table[tank].x, 1264.0f) << c.rally_side;
        EXPECT_EQ(placement_table[tank].y, 1332.0f) << c.rally_side;
        EXPECT_EQ(placement_table[tank].heading, c.heading) << c.rally_side;
        // Both go before the next case, and one step is run for the kills to take effect, so that
        // the next search finds only its own tank.
        obj_kill(tank);
        obj_kill(producer);
        world.run(1);
    }
}

TEST_F(Arrivals, StartPointsByMode) {
    const i32 east = world.spawn(factory_def, 2000.0f, 2300.0f);
    struct Case {
        i32 producer, mode, x, y;
    };
    const i32 w = map_width_cells * 320, h = map_height_cells * 320;
    // The producer at (600, 700) gets the low corner, 200 outside the map, and the one at (2000,
    // 2300) the high corner. A made unit beside the factory starts at 600 + 64 and 700 + 32, one
    // made inside at the factory's own position.
    for (const Case c : {Case{factory, ARRIVAL_FLY_IN, -200, -200}, Case{east, ARRIVAL_FLY_IN, w + 200, h + 200},
                         Case{factory, ARRIVAL_BESIDE, 664, 732}, Case{factory, ARRIVAL_INSIDE_7, 600, 700},
                         Case{factory, ARRIVAL_INSIDE_8, 600, 700}, Case{factory, ARRIVAL_BESIDE_AT_SEA, 664, 732}}) {
        ai_reset_arrival_queue();
        ASSERT_EQ(ai_queue_arrival(c.producer, tank_def, 100, c.mode), 1) << "mode " << c.mode;
        EXPECT_EQ(arrival_queue[0].start_x, c.x) << "mode " << c.mode;
        EXPECT_EQ(arrival_queue[0].start_y, c.y) << "mode " << c.mode;
        const bool inside = c.mode == ARRIVAL_INSIDE_7 || c.mode == ARRIVAL_INSIDE_8;
        // Only the two inside modes tie an entry to the producer's row and id; the others carry -1
        // and 0.
        EXPECT_EQ(arrival_queue[0].start_row, inside ? c.producer : -1);
        EXPECT_EQ(arrival_queue[0].link_id, inside ? object_table[c.producer].id : 0);
    }
    // An air depot of the side takes the place of the map edge; an own-side
    // one wins over a neutral one even when that is nearer.
    world.spawn(depot_def, 1500.0f, 1500.0f, 0, 0);
    const i32 own = world.spawn(depot_def, 2200.0f, 2200.0f, 0, SIDE_OWN);
    ai_reset_arrival_queue();
    ASSERT_EQ(ai_queue_arrival(east, tank_def, 100, ARRIVAL_FLY_IN), 1);
    EXPECT_EQ(arrival_queue[0].start_x, static_cast<i32>(placement_table[own].x));
    EXPECT_EQ(arrival_queue[0].start_y, static_cast<i32>(placement_table[own].y));
}

TEST_F(Arrivals, RefusalsSpendNothing) {
    const i32 supply = side_supply_table[0];
    // A row of -1, an unknown mode and definition 0 are turned down in turn. Definition 0 could
    // not be stored anyway, since it marks a free entry.
    EXPECT_EQ(ai_queue_arrival(-1, tank_def, 100, ARRIVAL_BESIDE), 0);
    EXPECT_EQ(ai_queue_arrival(factory, tank_def, 100, 5), 0);
    EXPECT_EQ(ai_queue_arrival(factory, 0, 100, ARRIVAL_BESIDE), 0);
    // Seven made inside the producer at most in mode 2, eight in mode 3.
    for (i32 k = 0; k < 7; ++k) ASSERT_EQ(ai_queue_arrival(factory, tank_def, 0, ARRIVAL_INSIDE_7), 1);
    EXPECT_EQ(ai_queue_arrival(factory, tank_def, 0, ARRIVAL_INSIDE_7), 0);
    // The two inside modes share one count: the seven already queued leave room for one more in
    // this mode, and the ninth is refused.
    EXPECT_EQ(ai_queue_arrival(factory, tank_def, 0, ARRIVAL_INSIDE_8), 1);
    EXPECT_EQ(ai_queue_arrival(factory, tank_def, 0, ARRIVAL_INSIDE_8), 0);
    EXPECT_EQ(side_supply_table[0], supply);
}

TEST_F(Arrivals, TheQueueHolds1024) {
    // A cost of 0 keeps the supply out of it, so the only limit met here is the number of entries.
    for (i32 k = 0; k < ARRIVAL_QUEUE_MAX; ++k) ASSERT_EQ(ai_queue_arrival(factory, tank_def, 0, ARRIVAL_BESIDE), 1);
    EXPECT_EQ(ai_queue_arrival(factory, tank_def, 0, ARRIVAL_BESIDE), 0);
}

TEST_F(Arrivals, CancellingTheFirstMovesTheOthersUp) {
    for (i32 cost : {240, 360, 480}) ASSERT_EQ(ai_queue_arrival(factory, tank_def, cost, ARRIVAL_BESIDE), 1);
    world.run(20);  // ten units gone: 30, 90, 170 left
    ASSERT_EQ(arrival_queue[0].countdown, 30);
    const i32 supply = side_supply_table[0];
    // Cancelling takes the 30 units left on entry 0 off the later ones: 90 becomes 60 and 170
    // becomes 140. They move up in time only and keep their indexes in the array.
    ASSERT_EQ(ai_cancel_arrival(0), 1);
    EXPECT_EQ(arrival_queue[0].def_word, 0);
    EXPECT_EQ(arrival_queue[1].countdown, 60);
    EXPECT_EQ(arrival_queue[2].countdown, 140);
    // The whole cost comes back, although ten of the forty units had already run.
    EXPECT_EQ(side_supply_table[0], supply + 240);
    // The producer is what the units were to start at, never what a cancel kills.
    EXPECT_EQ(object_table[factory].process, ai_state_wait_for_orders);
    // A free entry and an index outside the array return 0 and change nothing that a caller must
    // undo.
    EXPECT_EQ(ai_cancel_arrival(0), 0);
    EXPECT_EQ(ai_cancel_arrival(-1), 0);
    EXPECT_EQ(ai_cancel_arrival(ARRIVAL_QUEUE_MAX), 0);
}

TEST_F(Arrivals, CancellingAnEntryMadeInsideLeavesTheProducer) {
    ASSERT_EQ(ai_queue_arrival(factory, tank_def, 100, ARRIVAL_INSIDE_7), 1);
    ASSERT_EQ(arrival_queue[0].link_id, object_table[factory].id);
    ai_cancel_arrival(0);
    // The entry's link_id is the factory's own id, so a cancel that removed the linked object
    // would take the factory with it. Two steps give such a removal time to show.
    world.run(2);
    EXPECT_FALSE(obj_row_is_free(factory));
    EXPECT_NE(object_table[factory].process, obj_state_end);
}

TEST_F(Arrivals, AKilledProducerDropsItsEntries) {
    deploy_button_index = 1;
    ASSERT_EQ(ai_queue_arrival(factory, tank_def, 100, ARRIVAL_BESIDE), 1);
    ASSERT_EQ(ai_queue_arrival(factory, tank_def, 100, ARRIVAL_BESIDE), 1);
    resource_def_table[factory_def].building_list = 0;
    obj_kill(factory);
    // 200 steps is well past the 79 at which the first tank would have come, so -1 means the entry
    // was dropped and not merely late.
    EXPECT_EQ(steps_until_made(tank_def, 200), -1);
    for (const PendingArrival& a : arrival_queue) EXPECT_EQ(a.def_word, 0);
    EXPECT_EQ(deploy_button_flags[0] & DEPLOY_FLAG_QUEUED, 0);
}

TEST_F(Arrivals, AProducerGoneWhenTheCountdownEndsMakesNothing) {
    ASSERT_EQ(ai_queue_arrival(factory, tank_def, 100, ARRIVAL_BESIDE), 1);
    // Its id changes hands without removal (no producer's list to free it).
    object_table[factory].id = 0;
    // The entry still names the old id, and the row no longer carries it. When the countdown ends
    // no producer is found, and the entry is freed without making a unit.
    EXPECT_EQ(steps_until_made(tank_def, 200), -1);
    EXPECT_EQ(arrival_queue[0].def_word, 0);
}

TEST_F(Arrivals, TheQueueCountsStepsNotFrames) {
    ASSERT_EQ(ai_queue_arrival(factory, tank_def, 100, ARRIVAL_BESIDE), 1);
    // A network frame of six steps: three countdown units.
    for (i32 t = 0; t < SIM_MAX_CATCH_UP_STEPS; ++t) {
        simulation_tick = 1000 + t;
        ai_tick_arrival_queue();
    }
    EXPECT_EQ(arrival_queue[0].countdown, 37);
    simulation_tick = 0;
}

TEST_F(Arrivals, ButtonFlagsFollowTheEntry) {
    deploy_button_index = 2;
    ASSERT_EQ(ai_queue_arrival(factory, tank_def, 100, ARRIVAL_BESIDE), 1);
    EXPECT_EQ(deploy_button_flags[1], DEPLOY_FLAG_QUEUED);
    // The unit comes at step 79. The flags are compared whole, so the arrived flag must replace
    // the queued one and not join it.
    world.run(80);
    EXPECT_EQ(deploy_button_flags[1], DEPLOY_FLAG_ARRIVED);
}

TEST_F(Arrivals, SavedEntriesReadBackAndBadOnesAreFreed) {
    ASSERT_EQ(ai_queue_arrival(factory, tank_def, 100, ARRIVAL_BESIDE), 1);
    ASSERT_EQ(ai_queue_arrival(factory, tank_def, 300, ARRIVAL_INSIDE_8), 1);
    const PendingArrival first = arrival_queue[0], second = arrival_queue[1];
    std::vector<u8> block(SAVE_ARRIVAL_BLOCK_SIZE);
    save_encode_arrival_queue(block.data());
    // Word 9 (the countdown) of entry 1 sits at 72 + 8 x 4, little endian.
    EXPECT_EQ(block[72 + 32], static_cast<u8>(second.countdown & 0xFF));
    EXPECT_EQ(save_decode_arrival_queue(block.data(), SAVE_ARRIVAL_BLOCK_SIZE), 0);
    // The entry is 18 words of 4 bytes, so a byte compare covers each field at once.
    EXPECT_EQ(std::memcmp(&arrival_queue[0], &first, sizeof first), 0);
    EXPECT_EQ(std::memcmp(&arrival_queue[1], &second, sizeof second), 0);

    struct Case {
        const char* what;
        i32 word;  // 0-based word of entry 0
        i32 value;
    };
    for (const Case c : {Case{"definition past the table", 0, RESOURCE_DEF_MAX + 5},
                         Case{"negative definition", 0, -3}, Case{"package unknown", 0, ARRIVAL_PACKAGE_BIT | 90},
                         Case{"mode 5", 15, 5}, Case{"mode -1", 15, -1}, Case{"start row past the table", 16, 5000},
                         Case{"start row -2", 16, -2}, Case{"button 65", 17, 65}, Case{"button -1", 17, -1}}) {
        // Each case damages a fresh copy, so only one word is wrong at a time and entry 1 stays
        // good.
        std::vector<u8> bad = block;
        // The cast to u32 makes the shift well defined for negative values. 5000 is 0x1388 and is
        // stored as 88 13 00 00.
        for (i32 b = 0; b < 4; ++b) bad[c.word * 4 + b] = static_cast<u8>(static_cast<u32>(c.value) >> (8 * b));
        // The result is the number of entries freed: a bad one is dropped by itself and its
        // neighbour is kept.
        EXPECT_EQ(save_decode_arrival_queue(bad.data(), SAVE_ARRIVAL_BLOCK_SIZE), 1) << c.what;
        EXPECT_EQ(arrival_queue[0].def_word, 0) << c.what;
        EXPECT_EQ(arrival_queue[1].def_word, second.def_word) << c.what;
    }
    // A block of the wrong size gives -1 and leaves the queue empty, including the entry that the
    // last decode had put there.
    EXPECT_EQ(save_decode_arrival_queue(block.data(), 100), -1);
    for (const PendingArrival& a : arrival_queue) EXPECT_EQ(a.def_word, 0);
}

TEST_F(Arrivals, SavedCountingWordsAreHeldToTheQueuesOwnRanges) {
    ASSERT_EQ(ai_queue_arrival(factory, tank_def, 100, ARRIVAL_BESIDE), 1);
    ASSERT_EQ(ai_queue_arrival(factory, tank_def, 300, ARRIVAL_BESIDE), 1);
    std::vector<u8> block(SAVE_ARRIVAL_BLOCK_SIZE);
    save_encode_arrival_queue(block.data());
    const auto put = [](std::vector<u8>& b, i32 word, i32 value) {
        for (i32 k = 0; k < 4; ++k) b[word * 4 + k] = static_cast<u8>(static_cast<u32>(value) >> (8 * k));
    };
    constexpr i32 lowest = std::numeric_limits<i32>::min(), highest = std::numeric_limits<i32>::max();
    struct Case {
        const char* what;
        i32 word;  // 0-based word of entry 0
        i32 value, kept;
    };
    // The extremes of i32 show that these words are clamped, where a bad definition or mode frees
    // the entry. The wait's limit leaves room for the longest delay, so that wait plus delay stays
    // within the countdown's maximum.
    for (const Case c : {Case{"cost", 6, highest, SUPPLY_CAPACITY_MAX}, Case{"negative cost", 6, lowest, 0},
                         Case{"delay", 7, highest, ARRIVAL_DELAY_MAX}, Case{"short delay", 7, lowest, ARRIVAL_DELAY_MIN},
                         Case{"countdown", 8, highest, ARRIVAL_COUNTDOWN_MAX}, Case{"negative countdown", 8, lowest, 1},
                         Case{"wait", 9, highest, ARRIVAL_COUNTDOWN_MAX - ARRIVAL_DELAY_MAX},
                         Case{"total", 10, lowest, 0}, Case{"a fair cost", 6, 2500, 2500}}) {
        std::vector<u8> odd = block;
        put(odd, c.word, c.value);
        // The entry stays: only its word is held in range.
        EXPECT_EQ(save_decode_arrival_queue(odd.data(), SAVE_ARRIVAL_BLOCK_SIZE), 0) << c.what;
        i32 words[18];
        // Copying the entry into plain words lets a case name its field by the same index it has
        // in the block.
        std::memcpy(words, &arrival_queue[0], sizeof words);
        EXPECT_EQ(words[c.word], c.kept) << c.what;
        EXPECT_EQ(arrival_queue[0].def_word, tank_def) << c.what;
        // Counting down, cancelling and moving the next one up stay in range.
        side_supply_table[0] = 0;
        // Two steps are one countdown unit, enough for a countdown held to 1 to end and the unit
        // to come.
        world.run(2);
        if (arrival_queue[0].def_word == 0) continue;  // it came, as a countdown of 1 does
        const i32 later = arrival_queue[1].countdown;
        ASSERT_EQ(ai_cancel_arrival(0), 1) << c.what;
        EXPECT_GE(side_supply_table[0], 0) << c.what;
        EXPECT_LE(side_supply_table[0], SUPPLY_CAPACITY_MAX) << c.what;
        // Moving up may only shorten the next countdown; a longer one would mean the subtraction
        // went wrong.
        EXPECT_LE(arrival_queue[1].countdown, later) << c.what;
    }
}

}  // namespace

}  // namespace arrivals_test_cpp
