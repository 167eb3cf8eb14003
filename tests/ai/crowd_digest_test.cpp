// A crowded world, seeded: units driving to points, patrolling, following the
// unit before them and waiting to defend themselves, both sides mixed, on a
// map with cliff walls. The digests of every step are pinned: a change made
// to make the step cheaper (the searches for a unit in the way, for a target
// in reach) must leave every step exactly as it was. A change meant to alter
// behaviour moves these numbers, and they are then measured again.
#include <gtest/gtest.h>

#include <vector>

#include "map/passability.h"
#include "map/terrain_classes.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/type_codes.h"
#include "support/crowd.h"
#include "support/scenario.h"

namespace crowd_digest_test_cpp {

namespace {

constexpr i32 CELLS = 32;
constexpr i32 TILES_PER_CELL = 10;
constexpr i32 TILE = 32;
constexpr i32 UNITS = 1500;
constexpr i32 STEPS = 200;

void mix(u64& h, u64 v) {
    for (i32 i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
}

// The scenario's digest plus what the proximity searches leave in each row:
// the unit in the way and the target.
u64 step_digest() {
    u64 h = Scenario::digest();
    for (i32 r = 0; r < object_count && r < OBJ_TABLE_ROWS; ++r) {
        if (obj_row_is_free(r)) continue;
        mix(h, static_cast<u64>(static_cast<u32>(object_table[r].blocker)) |
                   static_cast<u64>(static_cast<u32>(object_table[r].target)) << 32);
    }
    return h;
}

std::vector<u64> play_crowd() {
    Scenario world(5);
    world.flat_map(CELLS, CELLS, TERRAIN_HARD_DIRT);
    // A short cliff wall in every other cell.
    for (i32 cy = 0; cy < CELLS; cy += 2)
        for (i32 cx = 0; cx < CELLS; cx += 2)
            world.paint_rect(cx * TILES_PER_CELL + 5, cy * TILES_PER_CELL + 3, cx * TILES_PER_CELL + 5,
                             cy * TILES_PER_CELL + 6, TERRAIN_CLIFF);
    path_create_grid();
    const i32 tank = world.add_def(1, "Tank", DEF_TYPE_LAND, 2.0f, 0, 10.0f);
    const i32 land = CELLS * TILES_PER_CELL * TILE - 64;
    crowd::spawn_mixed(tank, UNITS, land);
    std::vector<u64> out;
    for (i32 i = 0; i < STEPS; ++i) {
        world.run(1);
        out.push_back(step_digest());
    }
    return out;
}

TEST(CrowdDigest, EveryStepOfACrowdedWorldIsAsPinned) {
    const std::vector<u64> steps = play_crowd();
    ASSERT_EQ(steps.size(), static_cast<size_t>(STEPS));
    // Checkpoints, then all the steps folded together.
    EXPECT_EQ(steps[0], 13826342019878253258ull);
    EXPECT_EQ(steps[49], 2810574509968210717ull);
    EXPECT_EQ(steps[99], 14637404903216787181ull);
    EXPECT_EQ(steps[199], 16069957301527775667ull);
    u64 all = 1469598103934665603ull;
    for (u64 d : steps) mix(all, d);
    EXPECT_EQ(all, 3379311651152887454ull);
}

}  // namespace

}  // namespace crowd_digest_test_cpp
