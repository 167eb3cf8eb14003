/*
 * Checks the queries that ask what stands near a point, the boxes units occupy, and the waking and
 * defusing of mines, on a small map with hand-placed units. Tests place units through put, which
 * also rebuilds the object grid, and then call the queries; one of these also reports through the
 * global found_object_row. The box tests write placement_table and object_table directly, then
 * read back the box or the ground height that computing it can change. Where an answer is hard to
 * state by hand it is compared with a slower reference, such as a full table scan.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "ai/behaviour_mines.h"
#include "ai/object_bounds.h"
#include "ai/state_codes.h"
#include "sim/motion.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "sim/armour_classes.h"
#include "sim/object_world.h"
#include "sim/random.h"
#include "sim/sequences.h"

namespace object_bounds_test_cpp {

namespace {

// A 4 x 4-cell map (1280 units a side) with its object grid.
struct Proximity : ObjectWorld {
    i32 tank = 0, barrier = 0, pad = 0, mine = 0;
    void SetUp() override {
        ObjectWorld::SetUp();
        map_set_size(4, 4);
        obj_grid_allocate();
        tank = add_def("Tank", DEF_TYPE_LAND, 5, 2.0f);
        barrier = add_def("Wire", DEF_TYPE_BARRIER);
        pad = add_def("Pad", DEF_TYPE_LAND, ARMOR_PAD);
        mine = add_def("Mine", DEF_TYPE_LAND, ARMOR_HIDDEN_MINE);
        put(tank, 5000, 5000);  // row 0 means "none"; it stands off the map
    }
    void TearDown() override {
        obj_grid_free();
        map_reset_terrain_store();
        ObjectWorld::TearDown();
    }
    // obj_spawn takes whole coordinates, so the exact position is written over the row afterwards;
    // 700.9 would otherwise stand as 700 and the truncation test would lose its fractions. The
    // grid is rebuilt last because it has to reflect the position just written.
    i32 put(i32 def, f32 x, f32 y, i16 altitude = 0, ObjectProcess process = ai_state_handler_of(STATE_WAIT_FOR_ORDERS)) {
        const i32 row = obj_spawn(def, static_cast<i32>(x), static_cast<i32>(y), 0, process, altitude, SIDE_OWN);
        EXPECT_GE(row, 0);
        placement_table[row].x = x;
        placement_table[row].y = y;
        obj_grid_rebuild();
        return row;
    }
};

// The radius is inclusive, and the point itself must lie on the map. From (-1, 100) the unit is
// 262 away and the radius is 400, yet the answer is 0.
TEST_F(Proximity, RadiusQueriesAtTheEdgesOfTheirReachAndOfTheMap) {
    // Exactly 100 away and in the next grid cell (160 | 161).
    const i32 near = put(tank, 261, 100);
    // From the corner the unit is about 279.5 away, so a radius of 300 takes it in. The largest
    // radius, 2147483647, would overflow 32 bits if added to a coordinate; the expected answer for
    // it is nothing found, even with the point on the unit.
    const struct {
        const char* what;
        i32 x, y, r;
        i32 found;
    } cases[] = {
        {"exactly at the radius, another cell", 161, 100, 100, 1},
        {"one short of it", 161, 100, 99, 0},
        {"the point itself", 261, 100, 0, 1},
        {"from the map's corner", 0, 0, 300, 1},
        {"a point left of the map", -1, 100, 400, 0},
        {"a point past the map's far side", 1280, 100, 2000, 0},
        {"a point far off", -2147483647 - 1, 2147483647, 2147483647, 0},
        {"a negative radius", 261, 100, -1, 0},
        {"a radius wider than the map", 261, 100, 2147483647, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ai_any_object_within_radius(c.x, c.y, c.r, 0), c.found) << c.what;
        // -7 is no row, so the check below shows that found_object_row is written on a hit and
        // left alone on a miss.
        found_object_row = -7;
        EXPECT_EQ(ai_any_other_object_within_radius(c.x, c.y, c.r, 0), c.found) << c.what;
        EXPECT_EQ(found_object_row, c.found ? near : -7) << c.what;
        EXPECT_EQ(ai_find_object_near_point(c.x, c.y, c.r, 0), c.found ? near : 0) << c.what;
    }
    // The asking row never finds itself.
    EXPECT_EQ(ai_any_object_within_radius(261, 100, 10, near), 0);
    EXPECT_EQ(ai_any_other_object_within_radius(261, 100, 10, near), 0);
    EXPECT_EQ(ai_find_object_near_point_fwd(261, 100, 10, near), 0);
}

// The distance counts truncated: a unit less than one past the radius is
// within it, one a whole unit past it is not, whichever side it stands on.
TEST_F(Proximity, DistancesCountTruncated) {
    const struct {
        f32 dx, dy;
        i32 found;
    } cases[] = {
        {100.9f, 0, 1}, {0, -100.99f, 1}, {-100.5f, 0, 1}, {101.0f, 0, 0}, {0, 101.0f, 0},
        {-101.01f, 0, 0}, {71.4f, 71.4f, 1}, {71.5f, 71.5f, 0},  // 100.97 and 101.12 away
    };
    for (const auto& c : cases) {
        const i32 row = put(tank, 600 + c.dx, 600 + c.dy);
        EXPECT_EQ(ai_any_object_within_radius(600, 600, 100, 0), c.found) << c.dx << "," << c.dy;
        found_object_row = -7;
        EXPECT_EQ(ai_any_other_object_within_radius(600, 600, 100, 0), c.found) << c.dx << "," << c.dy;
        EXPECT_EQ(found_object_row, c.found ? row : -7) << c.dx << "," << c.dy;
        placement_table[row].x = placement_table[row].y = 40;  // out of the way of the next
        // A row moved by hand may still be listed in its old cell, so the grid is rebuilt before
        // the next unit is tried. At (40, 40) the old unit is about 792 from the query point.
        obj_grid_rebuild();
    }
}

// The three queries share a reach but not a filter. The first skips what is aloft unless it is a
// barrier. The second skips pads, barriers aloft and the asker's own carrier, but counts a flat
// object aloft. The third wants something at rest on the ground that is no projectile, and accepts
// pads and the carrier.
TEST_F(Proximity, WhatEachQueryCounts) {
    const i32 asker = put(tank, 900, 900);
    const struct {
        const char* what;
        i32 def;
        i16 altitude;
        u8 kind;
        bool carries_asker, carried, moving;
        i32 any, other, still;
    } cases[] = {
        {"a tank on the ground", 0, 0, PLACE_KIND_OBJECT, false, false, false, 1, 1, 1},
        {"an aircraft aloft", 0, 50, PLACE_KIND_OBJECT, false, false, false, 0, 0, 0},
        {"a barrier aloft", 1, 50, PLACE_KIND_OBJECT, false, false, false, 1, 0, 0},
        {"a flat object aloft", 0, 50, PLACE_KIND_FLAT, false, false, false, 0, 1, 0},
        {"a pad", 2, 0, PLACE_KIND_OBJECT, false, false, false, 1, 0, 1},
        {"the asker's own carrier", 0, 0, PLACE_KIND_OBJECT, true, false, false, 1, 0, 1},
        {"a passenger inside a carrier", 0, 0, PLACE_KIND_OBJECT, false, true, false, 0, 0, 0},
        {"a tank on the move", 0, 0, PLACE_KIND_OBJECT, false, false, true, 1, 1, 0},
        {"a projectile", 0, 0, PLACE_KIND_PROJECTILE, false, false, false, 1, 1, 0},
    };
    const i32 defs[] = {tank, barrier, pad};
    i32 x = 0;
    for (const auto& c : cases) {
        // Earlier units stay in place, but they are 100 apart and the radius is 20, so a query
        // reaches just the unit of its own case, 10 away from the point.
        x += 100;  // each case stands on its own
        const i32 o = put(defs[c.def], static_cast<f32>(x), 1000, c.altitude);
        placement_table[o].kind = c.kind;
        placement_table[o].altitude = c.altitude;  // a pad is spawned sunk
        // Carrier links hold the row plus one, so that 0 can mean no carrier. Both are written in
        // each case, which clears what the last one left on the asker.
        object_table[asker].carrier = c.carries_asker ? o + 1 : 0;
        object_table[o].carrier = c.carried ? asker + 1 : 0;
        object_table[o].vel_x = c.moving ? 2.0f : 0.0f;
        EXPECT_EQ(ai_any_object_within_radius(x, 1010, 20, asker), c.any) << c.what;
        EXPECT_EQ(ai_any_other_object_within_radius(x, 1010, 20, asker), c.other) << c.what;
        EXPECT_EQ(ai_find_object_near_point(x, 1010, 20, asker), c.still ? o : 0) << c.what;
    }
}

// Hundreds of units on a small map: the grid's answer is the one a plain
// scan of the whole table gives, wherever the point and whatever the radius.
TEST_F(Proximity, TheGridAnswersAsAFullScanOnACrowdedMap) {
    sim_seed_random(12345);
    for (i32 i = 0; i < 600; ++i)
        put(tank, static_cast<f32>(sim_random() % 1280), static_cast<f32>(sim_random() % 1280));
    for (i32 q = 0; q < 400; ++q) {
        const i32 x = sim_random() % 1400 - 60, y = sim_random() % 1400 - 60, r = sim_random() % 90;
        i32 want = 0;
        const bool inside = x >= 0 && y >= 0 && x < 1280 && y < 1280;
        // The reference starts at row 1, since row 0 stands off the map, and stops at the first
        // hit. It truncates the distance as the queries do, and a point off the map keeps want at
        // 0. No test of kind or altitude is needed because these units are all grounded tanks.
        for (i32 row = 1; inside && row < object_count && !want; ++row) {
            const f64 dx = placement_table[row].x - x, dy = placement_table[row].y - y;
            want = static_cast<i32>(std::sqrt(dx * dx + dy * dy)) <= r;
        }
        EXPECT_EQ(ai_any_object_within_radius(x, y, r, 0), want) << x << "," << y << " r " << r;
    }
}

// The box holds least x, least y, greatest x, greatest y for the position one step of velocity
// ahead. size reaches out both ways from the centre while size_2 is the full width: x is 400 + 4,
// give or take 10, so 394 to 414, and y is 400, give or take 8 / 2, so 396 to 404.
TEST_F(Proximity, AMovingUnitsBoxLiesWhereItWillBe) {
    const i32 row = put(tank, 400, 400);
    object_table[row].size = 10.0f;
    object_table[row].size_2 = 8.0f;
    placement_table[row].heading = 0;
    object_table[row].vel_x = 4.0f;
    f32 box[4];
    ai_compute_object_bounds(row, box);
    EXPECT_NEAR(box[0], 394.0f, 1e-3);
    EXPECT_NEAR(box[2], 414.0f, 1e-3);
    EXPECT_NEAR(box[1], 396.0f, 1e-3);
    EXPECT_NEAR(box[3], 404.0f, 1e-3);
    // A quarter turn stands the box on end.
    placement_table[row].heading = 1024;
    object_table[row].vel_x = 0.0f;
    ai_compute_object_bounds(row, box);
    EXPECT_NEAR(box[0], 396.0f, 1e-3);
    EXPECT_NEAR(box[2], 404.0f, 1e-3);
    EXPECT_NEAR(box[1], 390.0f, 1e-3);
    EXPECT_NEAR(box[3], 410.0f, 1e-3);
    f32 copy[4];
    // Despite its name, ai_copy_position_block hands out the row's stored bounds, so the marks put
    // in the first and last sides must come back.
    object_table[row].bounds[0] = 1.0f;
    object_table[row].bounds[3] = 4.0f;
    ai_copy_position_block(row, copy);
    EXPECT_EQ(copy[0], 1.0f);
    EXPECT_EQ(copy[3], 4.0f);
}

// The box's corners compared with std::fmin and std::fmax one after another,
// as the box was always made: every heading, sizes and steps that put a
// corner on zero of either sign, and positions that are no number.
TEST_F(Proximity, ABoxHasTheBitsOfTheLibrarysLeastAndGreatestCorners) {
    const i32 row = put(tank, 400, 400);
    // Builds the expected box the plain way, from six points on the turned outline. The order of
    // folding them in is part of the result, because for two zeros of opposite sign the library
    // may return either one.
    const auto reference = [&](f32* out) {
        const PlacementRecord& p = placement_table[row];
        const ObjectRecord& o = object_table[row];
        const f32 cx = p.x + o.vel_x, cy = p.y + o.vel_y;
        const auto along = [](i32 a, f32* dx, f32* dy) {
            // obj_set_angle sets the shared angle_word that both reads below use, so the two
            // directions are worked out one after the other. A full turn is 4096, so 1024 more
            // points across the unit.
            obj_set_angle(a);
            *dx = static_cast<f32>(obj_angle_cos(angle_word));
            *dy = static_cast<f32>(-obj_angle_sin(angle_word));
        };
        f32 lx, ly, wx, wy;
        along(p.heading, &lx, &ly);
        along(p.heading + 1024, &wx, &wy);
        const f32 l = o.size, w = o.size_2 * 0.5f;
        // The middles of front and back come first, then the four corners. fmin and fmax pass over
        // a NaN when the other argument is a number, so a NaN corner does not spoil a side that
        // another point can supply.
        const f32 px[6] = {cx + l * lx, cx - l * lx, cx + l * lx + w * wx, cx + l * lx - w * wx,
                           cx - l * lx + w * wx, cx - l * lx - w * wx};
        const f32 py[6] = {cy + l * ly, cy - l * ly, cy + l * ly + w * wy, cy + l * ly - w * wy,
                           cy - l * ly + w * wy, cy - l * ly - w * wy};
        out[0] = out[2] = px[0];
        out[1] = out[3] = py[0];
        for (i32 i = 1; i < 6; ++i) {
            out[0] = std::fmin(out[0], px[i]);
            out[2] = std::fmax(out[2], px[i]);
            out[1] = std::fmin(out[1], py[i]);
            out[3] = std::fmax(out[3], py[i]);
        }
    };
    const f32 nan = std::nanf(""), inf = HUGE_VALF;
    // In the third case at heading 0 the corner reaches zero as 10 - 10 in x and 4 - 8 / 2 in y;
    // in the sixth a velocity of -5 brings the centre from 5 to 0.
    const struct {
        f32 x, y, vel_x, vel_y, size, size_2;
    } cases[] = {
        {400.0f, 400.0f, 0.0f, 0.0f, 10.0f, 8.0f},   {400.0f, 400.0f, 1.5f, -2.25f, 12.5f, 7.0f},
        {10.0f, 4.0f, 0.0f, 0.0f, 10.0f, 8.0f},      {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {0.0f, 0.0f, -0.0f, -0.0f, 5.0f, 0.0f},      {5.0f, 5.0f, -5.0f, -5.0f, 0.0f, 10.0f},
        {-0.0f, 3.0f, 0.0f, 0.0f, 3.0f, 6.0f},       {nan, 400.0f, 0.0f, 0.0f, 10.0f, 8.0f},
        {400.0f, 400.0f, 0.0f, nan, 10.0f, 8.0f},    {400.0f, 400.0f, 0.0f, 0.0f, nan, 8.0f},
        {1e-30f, -1e-30f, 0.0f, 0.0f, 1e-30f, 2e-30f},
        // Infinities whose sums leave some corners no number and others not.
        {inf, 400.0f, 0.0f, 0.0f, inf, 8.0f},        {400.0f, -inf, 0.0f, 0.0f, inf, inf},
    };
    // Cases at x 400 run through all 4096 headings; the others, a NaN x among them since it equals
    // nothing, take every 256th, which makes 16.
    for (const auto& c : cases)
        for (i32 heading = 0; heading < 4096; heading += c.x == 400.0f ? 1 : 256) {
            placement_table[row].x = c.x;
            placement_table[row].y = c.y;
            placement_table[row].heading = static_cast<i16>(heading);
            object_table[row].vel_x = c.vel_x;
            object_table[row].vel_y = c.vel_y;
            object_table[row].size = c.size;
            object_table[row].size_2 = c.size_2;
            f32 want[4], got[4];
            reference(want);
            ai_compute_object_bounds(row, got);
            // Compared as bits, because == would call 0 and -0 equal and a NaN unequal to itself.
            for (i32 k = 0; k < 4; ++k)
                ASSERT_EQ(std::bit_cast<u32>(got[k]), std::bit_cast<u32>(want[k]))
                    << "side " << k << " heading " << heading << " at " << c.x << ", " << c.y;
        }
}

// Looks at the ground height that ai_compute_object_bounds leaves in the row, not at the box. At
// altitude 30 the height moves by at most 2 a call without overshooting: 0 to 2, 12 to 10, 8 to 9.
// At altitudes 0 and 61 it jumps straight to 9, and a plane's goes to 0.
TEST_F(Proximity, AModelEasesOntoTheGroundOnlyWhileLowInTheAir) {
    const i32 row = put(tank, 320, 320);
    placement_table[row].graphic = GFX_MODEL;
    // The unit at (320, 320) stands on tile 10, 10, as a tile is 1280 / 40 = 32 units wide.
    height_map[10 * 40 + 10] = 9;
    map_heights_written();
    const struct {
        i16 altitude;
        u8 mode;
        i32 from, want;
    } cases[] = {
        {0, 0, 0, 9}, {30, 0, 0, 2}, {30, 0, 8, 9}, {30, 0, 12, 10}, {61, 0, 0, 9}, {0, MODE_PLANE, 5, 0},
    };
    f32 box[4];
    for (const auto& c : cases) {
        placement_table[row].altitude = c.altitude;
        object_table[row].mode_byte = c.mode;
        object_table[row].ground_height = c.from;
        ai_compute_object_bounds(row, box);
        EXPECT_EQ(object_table[row].ground_height, c.want) << c.altitude << " from " << c.from;
    }
    // ai_update_ground_level does not ease: even at altitude 30 it goes from 3 straight to 9.
    object_table[row].ground_height = 3;
    object_table[row].mode_byte = 0;
    placement_table[row].altitude = 30;
    ai_update_ground_level(row);
    EXPECT_EQ(object_table[row].ground_height, 9);
}

// The quick tests a search runs before the full box over seeded units, boxes
// and ground: "surely apart" is exactly when the full test turns the box
// down, and "settled" exactly when the full test leaves the height as it is.
TEST_F(Proximity, TheQuickTestsAnswerAsTheFullBoxTestDoes) {
    const i32 row = put(tank, 320, 320);
    sim_seed_random(41);
    auto in = [](i32 lo, i32 hi) { return lo + static_cast<i32>(sim_random() % static_cast<u32>(hi - lo)); };
    for (i32 t = 0; t < 40 * 40; t += in(1, 40)) height_map[t] = static_cast<i8>(in(-20, 21));
    map_heights_written();
    const u32 graphics[] = {GFX_IMAGE, GFX_MODEL, GFX_FREE};
    const i16 altitudes[] = {0, 1, 2, 30, 60, 61};
    // With 4000 cases each tally must end above 400 and below 3600; a quick test that gave the
    // same answer throughout would otherwise be compared with little effect.
    i32 apart = 0, settled = 0, cases = 0;
    for (i32 k = 0; k < 4000; ++k) {
        PlacementRecord& p = placement_table[row];
        ObjectRecord& o = object_table[row];
        p.x = static_cast<f32>(in(0, 1280)) + static_cast<f32>(in(0, 8)) / 8.0f;
        p.y = static_cast<f32>(in(0, 1280)) + static_cast<f32>(in(0, 8)) / 8.0f;
        p.heading = static_cast<i16>(in(0, 4096));
        p.graphic = graphics[in(0, 3)];
        p.altitude = altitudes[in(0, 6)];
        o.mode_byte = static_cast<u8>(in(0, 4) == 0 ? MODE_PLANE : 0);
        o.vel_x = static_cast<f32>(in(-4, 5));
        o.vel_y = static_cast<f32>(in(-4, 5));
        o.size = static_cast<f32>(in(1, 30));
        o.size_2 = static_cast<f32>(in(1, 30));
        o.ground_height = in(-24, 25);
        // Half of them already stand at their ground height.
        if (in(0, 2) == 0) ai_update_ground_level(row);
        // A box of another unit somewhere near.
        f32 box[4];
        box[0] = p.x + static_cast<f32>(in(-80, 80));
        box[1] = p.y + static_cast<f32>(in(-80, 80));
        box[2] = box[0] + static_cast<f32>(in(0, 40));
        box[3] = box[1] + static_cast<f32>(in(0, 40));
        // Both quick tests run before ai_object_bounds_near, which may change ground_height. The
        // old height is kept too, so that settled can be judged by whether the full test moved it.
        const bool quick_apart = ai_object_bounds_surely_apart(row, box);
        const bool quick_settled = ai_ground_height_settled(row);
        const i32 before = o.ground_height;
        f32 out[4];
        const bool near = ai_object_bounds_near(row, box, out);
        ASSERT_EQ(quick_apart, !near) << k;
        ASSERT_EQ(quick_settled, o.ground_height == before) << k;
        apart += quick_apart;
        settled += quick_settled;
        ++cases;
    }
    // Both ways of each answer came up often.
    EXPECT_GT(apart, cases / 10);
    EXPECT_LT(apart, cases * 9 / 10);
    EXPECT_GT(settled, cases / 10);
    EXPECT_LT(settled, cases * 9 / 10);
}

// From the sapper at x 500, other is 20 away, near 60 and far 300, which is beyond the reach of
// both calls. The mines are placed with ai_state_mine as their process, since defusing shows as a
// change of that handler.
TEST_F(Proximity, MinesWakeAndAreDefusedInTheCellsAround) {
    const i32 sapper = put(tank, 500, 500);
    const i32 near = put(mine, 560, 500, 0, ai_state_mine);
    const i32 far = put(mine, 800, 500, 0, ai_state_mine);
    const i32 other = put(mine, 520, 500, 0, ai_state_mine);
    ai_wake_nearby_mines(other, sapper);
    EXPECT_TRUE(object_table[near].flags & OBJF_REVEALED);
    EXPECT_FALSE(object_table[far].flags & OBJF_REVEALED);
    EXPECT_FALSE(object_table[other].flags & OBJF_REVEALED) << "the row named beside is left alone";

    // Only a mine-clearing unit defuses.
    ai_defuse_mines_near(sapper, sapper);
    EXPECT_EQ(object_table[near].process, ai_state_mine);
    object_table[sapper].flags |= OBJF_MINE_CLEARER;
    object_table[near].weapon_p2 = 50;
    ai_defuse_mines_near(sapper, sapper);
    EXPECT_EQ(object_table[near].process, ai_state_wait_trigger);
    EXPECT_EQ(object_table[near].weapon_p2, 0);
    EXPECT_EQ(object_table[near].state_counter, 3);
    EXPECT_EQ(object_table[near].state_step, -32);
    EXPECT_EQ(object_table[far].process, ai_state_mine);
}

}  // namespace

}  // namespace object_bounds_test_cpp
