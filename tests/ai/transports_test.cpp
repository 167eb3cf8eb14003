// Transports: boarding, carrying, unloading on the ground and by parachute,
// and the carrier's own travel, run through the simulation step on a small
// painted map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "ai/behaviour_move.h"
#include "ai/behaviour_transport.h"
#include "ai/carrier_links.h"
#include "ai/behaviour_aircraft.h"
#include "ai/construction.h"
#include "ai/orders.h"
#include "ai/unit_statistics.h"
#include "map/terrain_classes.h"
#include "platform/present_random.h"
#include "sim/armour_classes.h"
#include "sim/command_lists.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "sim/weapons.h"
#include "support/scenario.h"

namespace transports_test_cpp {

namespace {

class Transports : public ::testing::Test {
protected:
    Scenario world{5};
    i32 truck_def = 0, trooper_def = 0, plane_def = 0, unlisted_def = 0;

    void SetUp() override {
        world.flat_map(8, 8, TERRAIN_HARD_DIRT);
        truck_def = world.add_def(1, "Truck", DEF_TYPE_LAND, 3.0f, 0, 16.0f);
        trooper_def = world.add_def(2, "Trooper", DEF_TYPE_LAND, 2.0f, 0, 6.0f);
        plane_def = world.add_def(3, "Lifter", DEF_TYPE_AIR, 8.0f, 0, 16.0f);
        unlisted_def = world.add_def(4, "Crate", DEF_TYPE_LAND, 0.0f, ARMOR_UNLISTED, 6.0f);
        world.add_def(5, "Parachute", DEF_TYPE_GENERIC, 0.0f);
        world.add_def(6, "MediumSplash", DEF_TYPE_GENERIC, 0.0f);
        for (i32 d : {truck_def, plane_def}) resource_def_table[d].primary_command = CMD_TRANSPORT;
    }

    i32 truck(f32 x, f32 y) {
        const i32 row = world.spawn(truck_def, x, y);
        object_table[row].max_speed = 3.0f;
        object_table[row].home_x = static_cast<i32>(x);
        object_table[row].home_y = static_cast<i32>(y);
        return row;
    }

    i32 trooper(f32 x, f32 y) {
        const i32 row = world.spawn(trooper_def, x, y);
        object_table[row].max_speed = 2.0f;
        return row;
    }

    // Troopers put aboard directly, as a mission places them.
    std::vector<i32> load(i32 carrier, i32 n) {
        std::vector<i32> rows;
        for (i32 k = 0; k < n; ++k) {
            const i32 r = trooper(placement_table[carrier].x, placement_table[carrier].y);
            ai_board_carrier(r, carrier);
            object_table[r].process = nullptr;
            rows.push_back(r);
        }
        return rows;
    }

    // The unload order as the command list leaves it on every passenger.
    void order_unload(const std::vector<i32>& rows, i32 x, i32 y) {
        for (i32 r : rows) {
            ObjectRecord& o = object_table[r];
            o.dest_x = o.aim_x = x;
            o.dest_y = o.aim_y = y;
            o.process = ai_state_move_from_parent;
        }
    }
};

TEST_F(Transports, PassengerLinksHoldEightAndPickUpStopsAtSix) {
    const i32 c = truck(400.0f, 400.0f);
    const std::vector<i32> aboard = load(c, OBJ_PASSENGER_MAX);
    EXPECT_EQ(object_table[c].passenger_count, OBJ_PASSENGER_MAX);
    const i32 ninth = trooper(500.0f, 400.0f);
    ai_board_carrier(ninth, c);
    EXPECT_EQ(object_table[c].passenger_count, OBJ_PASSENGER_MAX) << "a ninth passenger was taken";
    EXPECT_EQ(object_table[ninth].carrier, 0);
    EXPECT_EQ(object_table[ninth].boarding_carrier, 0);
    for (i32 k = 0; k < OBJ_PASSENGER_MAX; ++k) EXPECT_EQ(object_table[c].passengers[k], aboard[k]);

    struct Case {
        const char* name;
        i32 aboard;
        i32 target_def;
        bool taken_aboard;
        bool target_gone;
    } const cases[] = {
        {"five aboard takes the sixth", 5, trooper_def, true, false},
        {"six aboard takes no more", 6, trooper_def, false, false},
        {"an unlisted object vanishes instead", 0, unlisted_def, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const i32 t = truck(800.0f, 800.0f);
        load(t, k.aboard);
        const i32 target = world.spawn(k.target_def, 830.0f, 800.0f);
        object_table[t].target = target;
        object_table[t].process = ai_state_pickup_target;
        ai_state_pickup_target(t);
        EXPECT_EQ(object_table[target].carrier == t + 1, k.taken_aboard);
        EXPECT_EQ(object_table[t].passenger_count, k.aboard + (k.taken_aboard ? 1 : 0));
        EXPECT_EQ(object_table[target].process == obj_state_end, k.target_gone);
    }
}

TEST_F(Transports, CountsAndLinksFromOutsideAreHeldToTheTable) {
    const i32 c = truck(400.0f, 400.0f);
    ObjectRecord& o = object_table[c];
    o.passenger_count = 200;  // as a damaged saved game may hold it
    EXPECT_EQ(ai_passenger_count(c), OBJ_PASSENGER_MAX);
    const i32 r = trooper(420.0f, 400.0f);
    ai_board_carrier(r, c);
    EXPECT_EQ(object_table[r].carrier, 0) << "a carrier read as full takes nobody";
    // A passenger link to a free row or past the table is skipped by the unload.
    o.passenger_count = 3;
    const std::vector<i32> real = {trooper(400.0f, 400.0f)};
    o.passengers[0] = real[0];
    o.passengers[1] = OBJ_TABLE_ROWS + 40;
    o.passengers[2] = OBJ_TABLE_ROWS - 1;
    object_table[real[0]].carrier = object_table[real[0]].boarding_carrier = c + 1;
    order_unload(real, 700, 400);
    world.run(40);
    EXPECT_EQ(object_table[real[0]].carrier, 0);
    EXPECT_EQ(object_table[c].passenger_count, 0);
    // A carrier named by a free row (a script's or a group's stale link) takes nobody.
    const i32 walker = trooper(460.0f, 400.0f);
    ai_board_carrier(walker, OBJ_TABLE_ROWS - 1);
    EXPECT_EQ(object_table[walker].carrier, 0);
    EXPECT_EQ(object_table[walker].boarding_carrier, 0);
    EXPECT_EQ(object_table[OBJ_TABLE_ROWS - 1].passenger_count, 0);
}

TEST_F(Transports, UnitsBoardATransportWalkingUpToIt) {
    const i32 c = truck(600.0f, 600.0f);
    std::vector<i32> rows;
    for (i32 k = 0; k < 3; ++k) {
        const i32 r = trooper(400.0f + 40.0f * k, 760.0f);
        object_table[r].pad = c + 1;
        object_table[r].process = ai_state_board_carrier;
        rows.push_back(r);
    }
    for (i32 n = 0; n < 400 && object_table[c].passenger_count < 3; ++n) world.run(1);
    EXPECT_EQ(object_table[c].passenger_count, 3);
    for (i32 r : rows) {
        EXPECT_EQ(object_table[r].carrier, c + 1);
        EXPECT_EQ(object_table[r].process, ai_state_do_nothing);
    }
}

TEST_F(Transports, ATransportUnloadsThirtyStepsAfterArrivalAndTheRestOneByOne) {
    const i32 c = truck(600.0f, 600.0f);
    const std::vector<i32> rows = load(c, 4);
    // Carried across the map first: the passengers ride along.
    ObjectRecord& co = object_table[c];
    co.dest_x = co.aim_x = 1200;
    co.dest_y = co.aim_y = 600;
    co.process = ai_move_to_point_step;
    for (i32 n = 0; n < 600 && co.process == ai_move_to_point_step; ++n) world.run(1);
    ASSERT_LT(std::fabs(placement_table[c].x - 1200.0f), 8.0f) << "the transport never arrived";
    for (i32 r : rows) EXPECT_EQ(placement_table[r].x, placement_table[c].x) << "a passenger was left behind";

    order_unload(rows, 1500, 600);
    std::vector<i32> out(rows.size(), -1);
    for (i32 n = 1; n <= 200; ++n) {
        world.run(1);
        for (size_t k = 0; k < rows.size(); ++k) {
            const ObjectRecord& o = object_table[rows[k]];
            if (out[k] < 0 && o.carrier == 0 && o.state_step >= UNLOAD_FIRST_DELAY) out[k] = n;
        }
    }
    std::vector<i32> sorted = out;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_GE(sorted[0], 0) << "nobody came out";
    EXPECT_GE(sorted[0], UNLOAD_FIRST_DELAY);
    EXPECT_LE(sorted[0], UNLOAD_FIRST_DELAY + 2);
    // The first takes the others out with it; they start counting 10, 20,
    // 30 steps short of the first one's wait, so they follow it 40 steps
    // later (one fewer for those whose rows run after it in that step) and
    // each other 10 steps apart.
    EXPECT_GE(sorted[1] - sorted[0], UNLOAD_FIRST_DELAY + UNLOAD_SPACING - 1);
    EXPECT_LE(sorted[1] - sorted[0], UNLOAD_FIRST_DELAY + UNLOAD_SPACING);
    EXPECT_EQ(sorted[2] - sorted[1], UNLOAD_SPACING);
    EXPECT_EQ(sorted[3] - sorted[2], UNLOAD_SPACING);
    EXPECT_EQ(co.passenger_count, 0);
    for (i32 r : rows) {
        EXPECT_GT(placement_table[r].x, 1200.0f) << "a unit stayed where the transport stands";
        EXPECT_EQ(object_table[r].boarding_carrier, 0);
    }
}

TEST_F(Transports, AnImpassableShoreKeepsThePassengersAboard) {
    // Water from just east of the transport on, far wider than a unit walks.
    world.paint_rect(40, 0, 79, 79, TERRAIN_OCEAN);
    const i32 c = truck(1260.0f, 600.0f);
    const std::vector<i32> rows = load(c, 2);
    order_unload(rows, 1600, 600);
    world.run(80);
    EXPECT_EQ(object_table[c].passenger_count, 2);
    for (i32 r : rows) {
        EXPECT_EQ(object_table[r].carrier, c + 1);
        EXPECT_EQ(placement_table[r].x, placement_table[c].x);
    }
}

// A landing craft standing off a beach (land west of x 1280, sea east of
// it) with riders aboard, ordered ashore the way the player orders them.
class Landing : public Transports {
protected:
    i32 craft_def = 0;
    void SetUp() override {
        Transports::SetUp();
        world.paint_rect(40, 0, 79, 79, TERRAIN_OCEAN);
        craft_def = world.add_def(7, "LandingCraft", DEF_TYPE_SEA, 2.0f, 0, 16.0f);
        ResourceDef& boat = resource_def_table[craft_def];
        boat.primary_command = CMD_TRANSPORT;
        for (f32& f : boat.terrain_speed) f = 0.0f;
        boat.terrain_speed[TERRAIN_OCEAN] = 1.0f;
        // Nobody aboard can stand in the sea.
        resource_def_table[trooper_def].terrain_speed[TERRAIN_OCEAN] = 0.0f;
    }
    void TearDown() override { obj_reset_command_lists(); }

    i32 craft(f32 x, f32 y) {
        const i32 row = world.spawn(craft_def, x, y, 0);
        object_table[row].max_speed = 2.0f;
        object_table[row].home_x = static_cast<i32>(x);
        object_table[row].home_y = static_cast<i32>(y);
        return row;
    }
    static bool on_land(i32 row) {
        return map_terrain_class_at(static_cast<i32>(placement_table[row].x), static_cast<i32>(placement_table[row].y)) !=
               TERRAIN_OCEAN;
    }
};

TEST_F(Landing, RidersOrderedAshoreTogetherAllComeOutOnLand) {
    struct Case {
        const char* name;
        i32 riders;
        i32 ordered;  // how many of them get the order, in one selection order
    } const cases[] = {
        {"one rider", 1, 1},
        {"two riders, both ordered", 2, 2},
        {"three riders, all ordered", 3, 3},
        {"two riders, one ordered: the other comes out with it", 2, 1},
    };
    // Each case on a stretch of beach of its own.
    f32 y = 400.0f;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const i32 c = craft(1600.0f, y);
        const std::vector<i32> rows = load(c, k.riders);
        for (i32 n = 0; n < k.ordered; ++n)
            ai_give_order(rows[n], 1000, static_cast<i32>(y) - 40 + 40 * n, 0, ORDER_MOVE, ORDER_NOW);
        world.run(1500);
        EXPECT_EQ(object_table[c].passenger_count, 0);
        for (i32 r : rows) {
            EXPECT_EQ(object_table[r].carrier, 0) << "row " << r << " stayed aboard";
            EXPECT_EQ(object_table[r].boarding_carrier, 0) << "row " << r;
            EXPECT_TRUE(on_land(r)) << "row " << r << " at " << placement_table[r].x << ", " << placement_table[r].y;
            // Not left standing at the water's edge: on its way inland to the point.
            EXPECT_LT(placement_table[r].x, 1100.0f) << "row " << r;
        }
        // The last one ordered went where it was sent.
        const i32 last = rows[k.ordered - 1];
        EXPECT_LT(std::hypot(placement_table[last].x - 1000.0f, placement_table[last].y - (y - 80.0f + 40.0f * k.ordered)),
                  16.0f);
        y += 500.0f;
    }
}

TEST_F(Transports, ACarrierSentNearTheMapsEdgeStopsWhereItIs) {
    const i32 c = truck(600.0f, 600.0f);
    ObjectRecord& o = object_table[c];
    struct Case {
        const char* name;
        i32 x, y;
    } const cases[] = {{"west edge", 20, 600}, {"north edge", 600, 32}, {"east edge", 8 * 320 - 32, 600},
                       {"south edge", 600, 8 * 320 - 20}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        o.aim_x = o.dest_x = k.x;
        o.aim_y = o.dest_y = k.y;
        o.state_counter = 0;
        o.process = ai_state_move_parent;
        ai_state_move_parent(c);
        world.run(1);
        EXPECT_EQ(o.dest_x, 600);
        EXPECT_EQ(o.dest_y, 600);
    }
}

// Paratroopers over water: lost and counted, the same in the world whether
// the drop is on screen or not. Each drop runs in a world of its own.
struct DropOutcome {
    std::vector<bool> lost;
    i32 counted;
    u64 digest;
    i32 draws;  // from the generator of what is only seen and heard
};

constexpr u32 DROP_PRESENT_SEED = 77;

// How many draws the present generator has given since it was seeded with
// DROP_PRESENT_SEED (it is read once more to find out).
i32 present_draws_since_seed() {
    const i32 next = plat_present_random();
    plat_seed_present_random(DROP_PRESENT_SEED);
    for (i32 n = 0; n < 100000; ++n)
        if (plat_present_random() == next) return n;
    return -1;
}

DropOutcome drop_over_water(bool on_screen) {
    Scenario world{5};
    world.flat_map(8, 8, TERRAIN_OCEAN);
    const i32 plane_def = world.add_def(3, "Lifter", DEF_TYPE_AIR, 8.0f, 0, 16.0f);
    const i32 trooper_def = world.add_def(2, "Trooper", DEF_TYPE_LAND, 2.0f, 0, 6.0f);
    world.add_def(5, "Parachute", DEF_TYPE_GENERIC, 0.0f);
    world.add_def(6, "MediumSplash", DEF_TYPE_GENERIC, 0.0f);
    resource_def_table[plane_def].primary_command = CMD_TRANSPORT;
    const i32 c = world.spawn(plane_def, 1200.0f, 1200.0f, 0, SIDE_OWN, 200);
    object_table[c].mode_byte = MODE_PLANE;
    object_table[c].process = nullptr;
    std::vector<i32> rows;
    for (i32 k = 0; k < 3; ++k) {
        const i32 r = world.spawn(trooper_def, 1200.0f, 1200.0f);
        ai_board_carrier(r, c);
        object_table[r].process = nullptr;
        rows.push_back(r);
    }
    const i32 lost_before = stats_lost(ASSET_LAND, SIDE_OWN);
    // The unload order lets the first one go from its seat.
    object_table[rows[0]].carrier = 0;
    object_table[rows[0]].process = ai_state_parachute_drop;
    DropOutcome out{};
    plat_seed_present_random(DROP_PRESENT_SEED);
    for (i32 n = 0; n < 200; ++n) {
        for (i32 r : rows) {
            object_table[r].screen_x = on_screen ? 0 : -5000;
            object_table[r].screen_y = 0;
        }
        world.run(1);
    }
    out.draws = present_draws_since_seed();
    for (i32 r : rows) out.lost.push_back(obj_row_is_free(r) || object_table[r].process == obj_state_end);
    out.counted = stats_lost(ASSET_LAND, SIDE_OWN) - lost_before;
    // Everything but what is only seen.
    u64 h = 1469598103934665603ull;
    for (i32 r = 0; r < object_count; ++r) {
        if (placement_table[r].graphic == GFX_FREE || placement_table[r].kind == PLACE_KIND_SMOKE) continue;
        const f32 xy[2] = {placement_table[r].x, placement_table[r].y};
        u32 bits[2];
        std::memcpy(bits, xy, sizeof bits);
        for (u64 v : {static_cast<u64>(r), static_cast<u64>(bits[0]), static_cast<u64>(bits[1]),
                      static_cast<u64>(placement_table[r].altitude & 0xFFFF),
                      static_cast<u64>(ai_state_index_or_minus_one(object_table[r].process)) & 0xFFFFFFFFu})
            h = (h ^ v) * 1099511628211ull;
    }
    out.digest = h;
    return out;
}

TEST(Paradrop, ParatroopersLandingOnWaterAreLostAndCountedOnScreenOrOff) {
    const DropOutcome off = drop_over_water(false);
    EXPECT_EQ(off.lost, std::vector<bool>(3, true));
    EXPECT_EQ(off.counted, 3);
    const DropOutcome on = drop_over_water(true);
    EXPECT_EQ(on.lost, off.lost);
    EXPECT_EQ(on.counted, off.counted);
    EXPECT_EQ(on.digest, off.digest) << "the splash changed the world";
}

// Each loss draws once for a cry; one that sinks out of sight goes on to
// the rule for ground it cannot stand on and draws for a cry again there.
TEST(Paradrop, ASoldierLostInTheWaterOutOfSightDrawsForHisCryTwice) {
    const DropOutcome on = drop_over_water(true);
    const DropOutcome off = drop_over_water(false);
    ASSERT_GE(on.draws, 3);
    EXPECT_EQ(off.draws, on.draws + 3);
}

TEST_F(Transports, ParatroopersOverLandComeDownAndWalkOn) {
    const i32 c = world.spawn(plane_def, 1200.0f, 1200.0f, 0, SIDE_OWN, 120);
    object_table[c].mode_byte = MODE_PLANE;
    object_table[c].process = nullptr;
    const std::vector<i32> rows = load(c, 3);
    object_table[rows[0]].dest_x = 1400;
    object_table[rows[0]].dest_y = 1200;
    object_table[rows[0]].carrier = 0;
    object_table[rows[0]].process = ai_state_parachute_drop;
    world.run(300);
    EXPECT_EQ(object_table[c].passenger_count, 0);
    for (i32 r : rows) {
        EXPECT_FALSE(obj_row_is_free(r));
        EXPECT_NE(object_table[r].process, obj_state_end);
        EXPECT_EQ(placement_table[r].altitude, 0);
        EXPECT_EQ(object_table[r].carrier, 0);
    }
}

// The drop moves every paratrooper out from under the aircraft in the middle
// of the step. The one whose order starts it is the last aboard, so the others
// have had their turn already; a truck driving by after them all must still
// find them where they now hang when it looks for somebody in its way.
TEST_F(Transports, ADropMidStepIsSeenByTheSearchesThatFollowIt) {
    const i32 c = world.spawn(plane_def, 1200.0f, 1200.0f, 0, SIDE_OWN, 120);
    object_table[c].mode_byte = MODE_PLANE;
    object_table[c].process = nullptr;
    const std::vector<i32> rows = load(c, 3);
    const i32 t = truck(900.0f, 1200.0f);
    ObjectRecord& to = object_table[t];
    to.dest_x = to.aim_x = 1500;
    to.dest_y = to.aim_y = 1200;
    to.process = ai_move_to_point_step;
    ASSERT_GT(t, rows.back());
    world.run(2);
    ASSERT_NE(placement_table[t].x, 900.0f) << "the truck never set off";
    const i32 first = rows.back();
    object_table[first].dest_x = 1400;
    object_table[first].dest_y = 1200;
    object_table[first].carrier = 0;
    object_table[first].process = ai_state_parachute_drop;
    world.run(20);
    for (i32 r : rows) EXPECT_EQ(object_table[r].carrier, 0);
}

}  // namespace

// A helicopter carrying its load to a point comes down there and waits with
// the load aboard, however close above the point it already hovers: it does
// not turn for home with its passengers still in it.
TEST_F(Transports, AHelicopterHoveringOverItsPointComesDownThereWithItsLoad) {
    struct Case {
        const char* name;
        f32 offset;  // from the aim point, along x
    } const cases[] = {{"right above it", 0.0f}, {"within one step of it", 5.0f}, {"a little way off", 40.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const i32 c = world.spawn(plane_def, 1200.0f + k.offset, 1200.0f, 0, SIDE_OWN, 60);
        ObjectRecord& o = object_table[c];
        o.mode_byte = MODE_HELICOPTER;
        o.max_speed = o.speed = 8.0f;
        o.home_x = o.home_y = 300;
        const std::vector<i32> rows = load(c, 2);
        o.aim_x = o.dest_x = 1200;
        o.aim_y = o.dest_y = 1200;
        o.state_counter = 0;
        o.process = ai_state_move_parent;
        world.run(60);
        EXPECT_EQ(placement_table[c].altitude, 0);
        EXPECT_EQ(o.process, ai_state_heli_waiting);
        EXPECT_NEAR(placement_table[c].x, 1200.0f, 8.0f);
        EXPECT_EQ(o.passenger_count, 2);
        for (i32 r : rows) obj_kill(r);
        obj_kill(c);
        world.run(1);
    }
}

}  // namespace transports_test_cpp
