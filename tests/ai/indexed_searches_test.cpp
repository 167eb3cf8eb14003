// The searches that read the position index (only the rows near the point
// they look from) against the same searches walking every row, on seeded
// crowds: the unit in the way and the defensive scan for a target must come
// out the same every time, including after units moved while the index was
// live, and with rows off the map or at positions that are not numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "ai/behaviour_move.h"
#include "ai/behaviour_wait.h"
#include "ai/weapon_reach.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "sim/objects.h"
#include "sim/position_index.h"
#include "sim/random.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/mission_state.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "support/scenario.h"

namespace indexed_searches_test_cpp {

namespace {

constexpr i32 CELLS = 8;  // 2560 units a side
constexpr i32 SIDE = CELLS * 320;

i32 random_in(i32 lo, i32 hi) { return lo + static_cast<i32>(sim_random() % static_cast<u32>(hi - lo)); }

struct Crowd {
    const char* name;
    u32 seed;
    i32 units;
    i32 spread;      // units stand within this of the map's middle
    i32 odd_every;   // every n-th unit off the map or at a position that is no number; 0 none
    i32 least_found; // blocked answers over all rounds, so the comparisons mean something
};

// Every row's answer, walking all rows (index put away) or through the index.
std::vector<i32> answers(bool indexed) {
    std::vector<i32> out;
    for (i32 r = 0; r < obj_used_rows(); ++r) {
        if (obj_row_is_free(r)) continue;
        object_table[r].blocker = 0;
        if (indexed) {
            const bool was_live = obj_index_live();
            if (!was_live) obj_index_open();
            out.push_back(ai_find_blocking_unit_ahead(r));
            if (!was_live) obj_index_close();
        } else {
            out.push_back(ai_find_blocking_unit_ahead(r));
        }
    }
    return out;
}

void place(i32 row, f32 x, f32 y) {
    placement_table[row].x = x;
    placement_table[row].y = y;
    obj_index_moved(row);
}

TEST(BlockerIndex, FindsTheRowTheWalkOverEveryRowFinds) {
    const Crowd crowds[] = {
        {"sparse over the map", 11, 300, SIDE / 2, 0, 5},
        {"packed in the middle", 12, 400, 300, 0, 100},
        {"packed, some off the map or not numbers", 13, 400, 400, 9, 60},
        {"a handful", 14, 6, 200, 0, 0},
    };
    for (const Crowd& c : crowds) {
        SCOPED_TRACE(c.name);
        Scenario world(c.seed);
        world.flat_map(CELLS, CELLS, TERRAIN_HARD_DIRT);
        const i32 tank = world.add_def(1, "Tank", DEF_TYPE_LAND, 2.0f, 0, 10.0f);
        const f32 nan = std::numeric_limits<f32>::quiet_NaN();
        for (i32 i = 0; i < c.units; ++i) {
            const i32 x = random_in(SIDE / 2 - c.spread, SIDE / 2 + c.spread);
            const i32 y = random_in(SIDE / 2 - c.spread, SIDE / 2 + c.spread);
            const i32 heading = random_in(0, 4096);
            const i32 row = world.spawn(tank, static_cast<f32>(x), static_cast<f32>(y), heading, 1 + i % 2);
            ASSERT_GT(row, 0);
            ObjectRecord& o = object_table[row];
            o.speed = static_cast<f32>(random_in(0, 6));
            o.vel_x = static_cast<f32>(random_in(-3, 4));
            o.vel_y = static_cast<f32>(random_in(-3, 4));
            if (c.odd_every > 0 && i % c.odd_every == 0) {
                const i32 kind = random_in(0, 4);
                const f32 xs[] = {-700.0f, static_cast<f32>(SIDE + 900), nan, 1e30f};
                placement_table[row].x = xs[kind];
            }
        }
        // Standing still, then after rounds of moves made while the index
        // is live: small steps, border crossings and jumps across the map.
        const std::vector<i32> walked = answers(false);
        i32 found = 0;
        for (const i32 a : walked) found += a > 0;
        EXPECT_EQ(answers(true), walked);
        for (i32 round = 0; round < 4; ++round) {
            SCOPED_TRACE(round);
            obj_index_open();
            for (i32 r = 1; r < obj_used_rows(); ++r) {
                const PlacementRecord& p = placement_table[r];
                const i32 how = random_in(0, 10);
                if (how < 6) place(r, p.x + static_cast<f32>(random_in(-40, 41)), p.y + static_cast<f32>(random_in(-40, 41)));
                else if (how == 6) place(r, static_cast<f32>(random_in(0, SIDE)), static_cast<f32>(random_in(0, SIDE)));
            }
            const std::vector<i32> indexed = answers(true);
            obj_index_close();
            const std::vector<i32> again = answers(false);
            EXPECT_EQ(indexed, again);
            for (const i32 a : again) found += a > 0;
        }
        EXPECT_GE(found, c.least_found);
    }
}

// The search for the unit in the way settles the ground height of models it
// meets on hilly ground, and leaves untried, before it sorts, the rows it
// turns down by reading alone. On a crowd of models whose heights are not
// yet settled (some easing down from the air), the rows found and every
// height afterwards are those of the walk over every row.
TEST(BlockerIndex, TheHeightsTheSearchSettlesAreTheWalksHeights) {
    Scenario world(41);
    world.flat_map(CELLS, CELLS, TERRAIN_HARD_DIRT);
    const i32 tiles = CELLS * MAP_SECTOR_SIDE;
    for (i32 t = 0; t < tiles * tiles; ++t) height_map[t] = static_cast<i8>(random_in(-30, 31));
    map_heights_written();
    const i32 tank = world.add_def(1, "Tank", DEF_TYPE_LAND, 2.0f, 0, 10.0f);
    const i16 altitudes[] = {0, 0, 0, 0, 2, 30};
    for (i32 i = 0; i < 400; ++i) {
        const i32 x = random_in(SIDE / 2 - 350, SIDE / 2 + 350);
        const i32 y = random_in(SIDE / 2 - 350, SIDE / 2 + 350);
        const i32 row = world.spawn(tank, static_cast<f32>(x), static_cast<f32>(y), random_in(0, 4096), 1 + i % 2);
        ASSERT_GT(row, 0);
        ObjectRecord& o = object_table[row];
        placement_table[row].graphic = i % 5 == 0 ? GFX_IMAGE : GFX_MODEL;
        placement_table[row].altitude = altitudes[random_in(0, 6)];
        o.speed = static_cast<f32>(random_in(0, 6));
        o.vel_x = static_cast<f32>(random_in(-3, 4));
        o.vel_y = static_cast<f32>(random_in(-3, 4));
        o.ground_height = random_in(-30, 31);
    }
    // Each search's row, then every height as that search left it.
    const auto searches = [](bool indexed) {
        std::vector<std::vector<i32>> out;
        if (indexed) obj_index_open();
        for (i32 r = 0; r < obj_used_rows(); ++r) {
            object_table[r].blocker = 0;
            std::vector<i32> after{ai_find_blocking_unit_ahead(r)};
            for (i32 q = 0; q < obj_used_rows(); ++q) after.push_back(object_table[q].ground_height);
            out.push_back(after);
        }
        if (indexed) obj_index_close();
        return out;
    };
    static ObjectRecord objects[OBJ_TABLE_ROWS];
    std::copy(object_table, object_table + OBJ_TABLE_ROWS, objects);
    const auto walked = searches(false);
    std::copy(objects, objects + OBJ_TABLE_ROWS, object_table);
    const auto indexed = searches(true);
    ASSERT_EQ(indexed.size(), walked.size());
    // Heights another row's search settled, and searches that found a row.
    i32 found = 0, settled = 0;
    for (size_t k = 0; k < walked.size(); ++k) {
        ASSERT_EQ(indexed[k], walked[k]) << "search " << k;
        found += walked[k][0] > 0;
        const std::vector<i32>& before = k == 0 ? walked[0] : walked[k - 1];
        for (size_t q = 1; q < walked[k].size(); ++q) settled += q - 1 != k && walked[k][q] != before[q];
    }
    EXPECT_GE(found, 20);
    EXPECT_GE(settled, 100) << settled << " found " << found << " the searches must settle other rows' heights, or the comparison means little";
}

TEST(BlockerIndex, RowsShiftedByARemovalAreFiledAgain) {
    Scenario world(21);
    world.flat_map(CELLS, CELLS, TERRAIN_HARD_DIRT);
    const i32 tank = world.add_def(1, "Tank", DEF_TYPE_LAND, 2.0f, 0, 10.0f);
    for (i32 i = 0; i < 40; ++i) {
        const i32 row = world.spawn(tank, static_cast<f32>(1000 + (i % 8) * 18), static_cast<f32>(1000 + (i / 8) * 18),
                                    0, 1);
        object_table[row].speed = 2.0f;
        object_table[row].vel_x = 2.0f;
    }
    const std::vector<i32> before = answers(false);
    obj_index_open();
    // Rows changing places wholesale, as a removal shifts them.
    const PlacementRecord first = placement_table[1];
    for (i32 r = 1; r + 1 < obj_used_rows(); ++r) placement_table[r] = placement_table[r + 1];
    placement_table[obj_used_rows() - 1] = first;
    obj_index_rows_rewritten();
    const std::vector<i32> indexed = answers(true);
    obj_index_close();
    EXPECT_EQ(indexed, answers(false));
    EXPECT_NE(before, indexed);
}

// A networked game gives each player a block of rows high in the table: an
// object made in another player's block while the index is live raises the
// count of rows in use past rows that were never filed. The searches must
// go on (a build with checks on used to stop there) and still answer as the
// walk over every row does, the new object included.
TEST(BlockerIndex, AnObjectMadeHighInAPlayersBlockLeavesNoRowUnfiled) {
    Scenario world(23);
    world.flat_map(CELLS, CELLS, TERRAIN_HARD_DIRT);
    const i32 tank = world.add_def(1, "Tank", DEF_TYPE_LAND, 2.0f, 0, 10.0f);
    for (i32 i = 0; i < 12; ++i) {
        const i32 row = world.spawn(tank, static_cast<f32>(1000 + i * 20), 1000.0f, 0, 1);
        object_table[row].speed = 2.0f;
        object_table[row].vel_x = 2.0f;
    }
    const i32 below = obj_used_rows();
    const i32 high = obj_block_first_row(2) + 4;
    ASSERT_GT(high, below + 100);
    obj_index_open();
    mission_started_networked = 1;
    spawn_context.block_request = high;
    const i32 row = obj_alloc_row(placement_table[1].graphic, 1000.0f + 12 * 20, 1000.0f);
    spawn_context = SpawnContext{};
    mission_started_networked = 0;
    ASSERT_EQ(row, high);
    object_table[row] = object_table[1];
    object_table[row].id = 0;
    obj_note_record_rewritten(row);
    const std::vector<i32> indexed = answers(true);
    obj_index_close();
    EXPECT_EQ(indexed, answers(false));
    // The last tank of the line now has the new object right ahead of it.
    EXPECT_NE(std::find(indexed.begin(), indexed.end(), row + 1), indexed.end());
}

// The rows a search gets straight from the index, while units move in
// between (a few at a time, and many at once, past the map's edge and to
// positions that are not numbers): ascending, each once, every row within the
// reach along both axes, and nothing farther off than the margin the
// searches' own tests allow for.
TEST(PositionIndex, GivesEveryRowWithinReachInAscendingOrder) {
    Scenario world(24);
    world.flat_map(CELLS, CELLS, TERRAIN_HARD_DIRT);
    const i32 tank = world.add_def(1, "Tank", DEF_TYPE_LAND, 2.0f, 0, 10.0f);
    for (i32 i = 0; i < 500; ++i)
        ASSERT_GT(world.spawn(tank, static_cast<f32>(random_in(0, SIDE)), static_cast<f32>(random_in(0, SIDE)), 0, 1), 0);
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    static i32 rows[OBJ_TABLE_ROWS];
    obj_index_open();
    i32 met = 0;
    for (i32 round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        // Every tenth round moves nearly every row; the others a handful.
        const i32 moves = round % 10 == 9 ? 450 : random_in(0, 12);
        for (i32 k = 0; k < moves; ++k) {
            const i32 r = random_in(1, obj_used_rows());
            const PlacementRecord& p = placement_table[r];
            const i32 how = random_in(0, 20);
            if (how < 12) place(r, p.x + static_cast<f32>(random_in(-30, 31)), p.y + static_cast<f32>(random_in(-30, 31)));
            else if (how < 18) place(r, static_cast<f32>(random_in(0, SIDE)), static_cast<f32>(random_in(0, SIDE)));
            else if (how == 18) place(r, static_cast<f32>(random_in(-900, 0)), static_cast<f32>(random_in(SIDE, SIDE + 900)));
            else place(r, nan, p.y);
        }
        for (i32 q = 0; q < 20; ++q) {
            const f64 x = random_in(-200, SIDE + 200) + random_in(0, 100) / 100.0;
            const f64 y = random_in(-200, SIDE + 200) + random_in(0, 100) / 100.0;
            const f64 reach = random_in(0, 700) + random_in(0, 100) / 100.0;
            const i32 n = obj_index_rows_near(x, y, reach, rows);
            std::vector<bool> listed(OBJ_TABLE_ROWS, false);
            for (i32 i = 0; i < n; ++i) {
                ASSERT_TRUE(i == 0 || rows[i - 1] < rows[i]) << "rows out of order at " << i;
                listed[rows[i]] = true;
                const PlacementRecord& p = placement_table[rows[i]];
                if (!std::isnan(p.x)) EXPECT_LE(std::fabs(p.x - x), reach + 2.0) << rows[i];
                if (!std::isnan(p.y)) EXPECT_LE(std::fabs(p.y - y), reach + 2.0) << rows[i];
            }
            // An axis that is not a number rules nothing out.
            for (i32 r = 0; r < obj_used_rows(); ++r) {
                const PlacementRecord& p = placement_table[r];
                const bool within = (std::isnan(p.x) || std::fabs(p.x - x) <= reach) &&
                                    (std::isnan(p.y) || std::fabs(p.y - y) <= reach);
                if (within) {
                    EXPECT_TRUE(listed[r]) << "row " << r << " missed at " << p.x << "," << p.y << " from " << x << "," << y << " reach " << reach << " used " << obj_used_rows();
                    ++met;
                }
            }
        }
    }
    obj_index_close();
    EXPECT_GT(met, 5000);
}

// Every row's defensive scan, from the same world each time: the scan marks
// what it spots, so the tables are put back before each way is read, and the
// marks it left are part of the answer.
struct ScanAnswers {
    std::vector<i32> targets;
    std::vector<u32> flags;
    bool operator==(const ScanAnswers&) const = default;
};

ScanAnswers scan_all(bool indexed) {
    static ObjectRecord objects[OBJ_TABLE_ROWS];
    std::copy(object_table, object_table + OBJ_TABLE_ROWS, objects);
    ScanAnswers out;
    if (indexed) obj_index_open();
    for (i32 r = 0; r < obj_used_rows(); ++r) {
        if (obj_row_is_free(r)) continue;
        tick_phase = r % 4;
        out.targets.push_back(ai_find_target_in_range(r));
    }
    if (indexed) obj_index_close();
    for (i32 r = 0; r < obj_used_rows(); ++r) out.flags.push_back(object_table[r].flags);
    std::copy(objects, objects + OBJ_TABLE_ROWS, object_table);
    return out;
}

TEST(TargetScanIndex, TakesTheTargetTheWalkOverEveryRowTakes) {
    struct Case {
        const char* name;
        u32 seed;
        i32 units;
        i32 spread;
        i32 sight_lo, sight_hi;
        i32 stealth_lo, stealth_hi;
        i32 least_taken;  // scans that took a target, so the comparison means something
    } const cases[] = {
        {"lookouts over the map", 31, 400, SIDE / 2, 200, 400, 50, 101, 20},
        {"a packed front", 32, 400, 350, 100, 300, 0, 200, 20},
        {"long sights, odd stealth", 33, 300, SIDE / 2, 1000, 5000, -150, 300, 20},
        {"nobody shows at all", 34, 200, SIDE / 2, 300, 301, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario world(c.seed);
        world.flat_map(CELLS, CELLS, TERRAIN_HARD_DIRT);
        const i32 tank = world.add_def(1, "Tank", DEF_TYPE_LAND, 2.0f, 0, 10.0f);
        for (i32 i = 0; i < c.units; ++i) {
            const i32 x = random_in(SIDE / 2 - c.spread, SIDE / 2 + c.spread);
            const i32 y = random_in(SIDE / 2 - c.spread, SIDE / 2 + c.spread);
            const i32 row = world.spawn(tank, static_cast<f32>(x), static_cast<f32>(y), 0, 1 + i % 2);
            ASSERT_GT(row, 0);
            ObjectRecord& o = object_table[row];
            o.sight = random_in(c.sight_lo, c.sight_hi);
            o.stealth = random_in(c.stealth_lo, c.stealth_hi);
            o.weapon_p4 = random_in(100, 600);
            o.weapon_flags = WEAPON_HITS_GROUND | WEAPON_HITS_AIR;
        }
        const ScanAnswers walked = scan_all(false);
        i32 taken = 0;
        for (const i32 t : walked.targets) taken += t > 0;
        EXPECT_GE(taken, c.least_taken);
        EXPECT_EQ(scan_all(true), walked);
    }
}

#ifndef NDEBUG
TEST(PositionIndexDeathTest, AMoveOrAStealthWithoutNoticeStopsTheSearch) {
    Scenario world(22);
    world.flat_map(CELLS, CELLS, TERRAIN_HARD_DIRT);
    const i32 tank = world.add_def(1, "Tank", DEF_TYPE_LAND, 2.0f, 0, 10.0f);
    const i32 a = world.spawn(tank, 1000.0f, 1000.0f, 0, 1);
    const i32 b = world.spawn(tank, 1030.0f, 1000.0f, 0, 2);
    object_table[a].speed = 2.0f;
    obj_index_open();
    placement_table[b].x = 2000.0f;
    EXPECT_DEATH(ai_find_blocking_unit_ahead(a), "moved without obj_index_moved");
    placement_table[b].x = 1030.0f;
    object_table[b].stealth = 500;
    EXPECT_DEATH(ai_find_blocking_unit_ahead(a), "took a stealth without obj_index_stealth_set");
    object_table[b].stealth = 0;
    // A move no search of the step happened to read is still caught when
    // the step puts the index away.
    placement_table[b].y = 2200.0f;
    EXPECT_DEATH(obj_index_close(), "moved without obj_index_moved");
    placement_table[b].y = 1000.0f;
    obj_index_close();
}

// Far more rows than a search checks in turn: one moved unannounced into the
// reach of a search, from a cell the search does not read, stops the search
// once its turn comes, and the step's close at the latest.
TEST(PositionIndexDeathTest, AMoveFarFromEverySearchIsCaughtInTurnOrAtTheClose) {
    Scenario world(23);
    world.flat_map(CELLS, CELLS, TERRAIN_HARD_DIRT);
    const i32 tank = world.add_def(1, "Tank", DEF_TYPE_LAND, 2.0f, 0, 10.0f);
    const i32 a = world.spawn(tank, 300.0f, 300.0f, 0, 1);
    for (i32 i = 0; i < 200; ++i) world.spawn(tank, 1500.0f + (i % 20) * 40.0f, 1500.0f + (i / 20) * 40.0f, 0, 2);
    const i32 b = world.spawn(tank, 2400.0f, 2400.0f, 0, 2);
    object_table[a].speed = 2.0f;
    obj_index_open();
    placement_table[b].x = 320.0f;
    placement_table[b].y = 300.0f;
    EXPECT_DEATH(
        {
            for (i32 k = 0; k < 400; ++k) ai_find_blocking_unit_ahead(a);
        },
        "row [0-9]+ moved without obj_index_moved");
    EXPECT_DEATH(obj_index_close(), "moved without obj_index_moved");
    placement_table[b].x = 2400.0f;
    placement_table[b].y = 2400.0f;
    obj_index_close();
}
#endif

}  // namespace

}  // namespace indexed_searches_test_cpp
