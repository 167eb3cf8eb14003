// Long seeded runs with units coming and going: the demo mission with its
// units set moving, and a crowd of 1500 on walled ground. Every step's digest
// is pinned, together with the row and the id each spawn got, so that a
// cheaper step, terrain question or table search must leave every step as it
// was. A change meant to alter behaviour (or the demo data set) moves these
// numbers, and they are then measured again.
#include <gtest/gtest.h>

#include <vector>

#include "ai/ground_movement.h"
#include "map/passability.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "sim/objects.h"
#include "sim/random.h"
#include "sim/resource_defs.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "support/crowd.h"
#include "support/scenario.h"

namespace long_run_digests_test_cpp {

namespace {

void mix(u64& h, u64 v) {
    for (i32 i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
}

// The test's own generator, so that choosing what comes and goes leaves the
// game's draws alone.
struct Lcg {
    u32 state;
    i32 next(i32 range) {
        state = state * 1103515245u + 12345u;
        return static_cast<i32>((state >> 16) & 0x7FFF) % range;
    }
};

// The scenario's digest plus what the step's searches leave in each row: the
// unit in the way, the target, the ground ahead and the id.
u64 step_digest() {
    u64 h = Scenario::digest();
    for (i32 r = 0; r < object_count && r < OBJ_TABLE_ROWS; ++r) {
        if (obj_row_is_free(r)) continue;
        const ObjectRecord& o = object_table[r];
        mix(h, static_cast<u64>(static_cast<u32>(o.blocker)) | static_cast<u64>(static_cast<u32>(o.target)) << 32);
        mix(h, static_cast<u64>(static_cast<u32>(o.terrain)) | static_cast<u64>(static_cast<u32>(o.id)) << 32);
    }
    return h;
}

// A live dynamic unit picked at random; 0 when none is left.
i32 pick_unit(Lcg& pick) {
    std::vector<i32> units;
    for (i32 r = static_object_count; r < object_count; ++r)
        if (!obj_row_is_free(r) && object_table[r].def > 0 && object_table[r].max_speed > 0.0f) units.push_back(r);
    if (units.empty()) return 0;
    return units[static_cast<size_t>(pick.next(static_cast<i32>(units.size())))];
}

void set_off(i32 row) {
    placement_table[row].heading = static_cast<i16>(sim_random() % 4096);
    placement_table[row].target_heading = placement_table[row].heading;
    object_table[row].speed = object_table[row].max_speed;
    ai_set_velocity_from_heading(row);
}

struct Played {
    std::vector<u64> steps;
    u64 spawns = 1469598103934665603ull;  // rows and ids handed out, folded
};

u64 fold(const std::vector<u64>& steps) {
    u64 all = 1469598103934665603ull;
    for (u64 d : steps) mix(all, d);
    return all;
}

// The demo mission, every unit driving off in a direction of the generator's
// choosing. Every 8th step one unit is removed at once and another killed
// (it goes through its death), and two come in: a copy of a unit's
// definition at a random point, set moving.
Played play_demo(i32 steps) {
    Played out;
    Scenario world(11);
    if (!world.load_demo_mission()) return out;
    for (i32 r = static_object_count; r < object_count; ++r)
        if (!obj_row_is_free(r) && object_table[r].def > 0 && object_table[r].max_speed > 0.0f) set_off(r);
    const i32 width = map_width_cells * MAP_CELL_SIZE, height = map_height_cells * MAP_CELL_SIZE;
    Lcg pick{23};
    for (i32 i = 0; i < steps; ++i) {
        if (i % 8 == 4) {
            if (const i32 gone = pick_unit(pick)) obj_state_end(gone);
            if (const i32 dying = pick_unit(pick)) obj_kill(dying);
            for (i32 k = 0; k < 2; ++k) {
                const i32 model = pick_unit(pick);
                if (!model) break;
                const i32 x = 64 + pick.next(width - 128);
                const i32 y = 64 + pick.next(height - 128);
                const i32 side = 1 + pick.next(2);
                const i32 row = obj_spawn(object_table[model].def, x, y, 0, object_table[model].process, 0, side);
                mix(out.spawns, static_cast<u64>(static_cast<u32>(row)));
                if (row < 1) continue;
                mix(out.spawns, static_cast<u64>(static_cast<u32>(object_table[row].id)));
                set_off(row);
            }
        }
        world.run(1);
        out.steps.push_back(step_digest());
    }
    return out;
}

TEST(LongRunDigests, TheDemoMissionWithUnitsComingAndGoingStepsAsPinned) {
    const Played run = play_demo(400);
    ASSERT_EQ(run.steps.size(), 400u) << "no demo data set";
    EXPECT_EQ(run.steps[99], 13962722222186577258ull);
    EXPECT_EQ(run.steps[399], 18002263069624664958ull);
    EXPECT_EQ(fold(run.steps), 16016474162530797596ull);
    EXPECT_EQ(run.spawns, 7068842884295421266ull);
}

// The crowd of the step's benchmark, driving, patrolling, following and
// defending on a map with cliff walls. Every step three units go (one at
// once, two through their deaths) and three come, each with an order of its
// own, so that rows are freed and taken again all through the run.
Played play_crowd(i32 steps) {
    constexpr i32 CELLS = 32, TILES_PER_CELL = 10, TILE = 32, UNITS = 1500;
    Played out;
    Scenario world(17);
    world.flat_map(CELLS, CELLS, TERRAIN_HARD_DIRT);
    for (i32 cy = 1; cy < CELLS; cy += 2)
        for (i32 cx = 1; cx < CELLS; cx += 2)
            world.paint_rect(cx * TILES_PER_CELL + 2, cy * TILES_PER_CELL + 5, cx * TILES_PER_CELL + 7,
                             cy * TILES_PER_CELL + 5, TERRAIN_CLIFF);
    path_create_grid();
    const i32 tank = world.add_def(1, "Tank", DEF_TYPE_LAND, 2.0f, 0, 10.0f);
    const i32 land = CELLS * TILES_PER_CELL * TILE - 64;
    crowd::spawn_mixed(tank, UNITS, land);
    Lcg pick{5};
    for (i32 i = 0; i < steps; ++i) {
        if (const i32 gone = pick_unit(pick)) obj_state_end(gone);
        for (i32 k = 0; k < 2; ++k)
            if (const i32 dying = pick_unit(pick)) obj_kill(dying);
        for (i32 k = 0; k < 3; ++k) {
            const i32 x = crowd::random_in(32, land);
            const i32 y = crowd::random_in(32, land);
            const i32 row = obj_spawn(tank, x, y, 0, ai_state_wait_for_orders, 0, 1 + pick.next(2));
            mix(out.spawns, static_cast<u64>(static_cast<u32>(row)));
            if (row < 1) continue;
            mix(out.spawns, static_cast<u64>(static_cast<u32>(object_table[row].id)));
            const i32 gx = crowd::random_in(32, land);
            const i32 gy = crowd::random_in(32, land);
            crowd::order_go_to(row, gx, gy);
        }
        world.run(1);
        out.steps.push_back(step_digest());
    }
    return out;
}

TEST(LongRunDigests, ACrowdWithUnitsComingAndGoingStepsAsPinned) {
    const Played run = play_crowd(300);
    ASSERT_EQ(run.steps.size(), 300u);
    EXPECT_EQ(run.steps[0], 10410285927322445141ull);
    EXPECT_EQ(run.steps[149], 14736592701377261237ull);
    EXPECT_EQ(run.steps[299], 10428025421610583574ull);
    EXPECT_EQ(fold(run.steps), 17306914156660427373ull);
    EXPECT_EQ(run.spawns, 12008641309094364744ull);
}

}  // namespace

}  // namespace long_run_digests_test_cpp
