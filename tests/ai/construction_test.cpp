// Construction sites, air parks, water crossings and bridge spans, and the
// missile silo's door cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "ai/air_parks.h"
#include "ai/behaviour_aircraft.h"
#include "ai/behaviour_mines.h"
#include "ai/behaviour_move.h"
#include "ai/behaviour_transport.h"
#include "ai/behaviour_wait.h"
#include "ai/construction.h"
#include "ai/state_codes.h"
#include "ai/terrain_probes.h"
#include "map/res_graphics.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "net/net_state.h"
#include "platform/startup.h"
#include "render3d/shadow_params.h"
#include "sim/armour_classes.h"
#include "sim/command_classes.h"
#include "sim/kind_codes.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/order_codes.h"
#include "sim/command_lists.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "script/command_script.h"
#include "support/scenario.h"
#include "ui/package_table.h"
#include "ui/packages.h"

namespace construction_test_cpp {

namespace {

// The shared ground for these tests is a flat dry map with one definition of each sort a building
// site deals with. Sites find their parts by definition name, so "HallWing" must match the strings
// the tests copy into linked_names. Tests step a site either by calling ai_state_build_building
// directly, which leaves the power figures as the test set them, or through world.run, which
// rebuilds them each step.
class Construction : public ::testing::Test {
protected:
    Scenario world{13};
    i32 builder_def = 0, hall_def = 0, part_def = 0, park_def = 0, jet_def = 0;

    void SetUp() override {
        world.flat_map(10, 10, TERRAIN_HARD_DIRT);
        builder_def = world.add_def(1, "Dozer", DEF_TYPE_LAND, 2.0f);
        hall_def = world.add_def(2, "Hall", DEF_TYPE_BUILDING, 0.0f, 0, 32.0f);
        part_def = world.add_def(3, "HallWing", DEF_TYPE_BUILDING, 0.0f, 0, 16.0f);
        park_def = world.add_def(4, "AirPark", DEF_TYPE_GENERIC, 0.0f, ARMOR_AIR_PARK);
        jet_def = world.add_def(5, "Jet", DEF_TYPE_AIR, 8.0f);
    }
    // skirmish_active is a global that the pace test switches on. Clearing it here keeps that
    // setting from reaching the next test, even when an assertion ends the body early.
    void TearDown() override { skirmish_active = 0; }

    // Spawns the builder 100 units to the west first, then the site, and ties them through the
    // site's shooter field, which holds the builder's row. A shooter of 0 reads as no builder and
    // ends the site, so a test that wants a working site must keep this link. The site starts at
    // process ai_state_build_building with its progress not yet begun.
    i32 site(f32 x, f32 y, i32 side = SIDE_OWN) {
        const i32 b = world.spawn(builder_def, x - 100.0f, y, 0, side);
        const i32 s = obj_spawn(hall_def, static_cast<i32>(x), static_cast<i32>(y), 0, ai_state_build_building, 0, side);
        object_table[s].shooter = b;
        return s;
    }

    // Rows come back in ascending row order, whatever order they were spawned in. The test is on
    // the definition alone, so for hall_def the sites themselves are counted too, and leftovers of
    // earlier loop passes stay in the result until they are removed. Callers in loops therefore
    // compare against a count taken beforehand.
    std::vector<i32> rows_of(i32 def) {
        std::vector<i32> rows;
        for (i32 r = 0; r < obj_used_rows(); ++r)
            if (!obj_row_is_free(r) && object_table[r].def == def) rows.push_back(r);
        return rows;
    }
};

TEST_F(Construction, PaceFollowsThePowerBalance) {
    struct Case {
        i32 produced, used, side, skirmish, pace;
    };
    for (const Case c : {Case{100, 150, 1, 0, 3}, Case{100, 1500, 1, 0, SITE_PACE_STALLED}, Case{0, 50, 1, 0, 10},
                         Case{100, 0, 1, 0, 1}, Case{100, 1200, 2, 0, 20}, Case{100, 150, 2, 1, 1},
                         Case{100, 1500, 2, 1, 15}, Case{100, 5000, 2, 1, 20}, Case{100, 40, 1, 0, 1}, Case{5, 900, 3, 0, 1}}) {
        // Set before the pace is asked for, because the second army is judged differently in a
        // skirmish: 100 produced and 1500 used give side 2 a pace of 15 there, the quotient
        // itself, while 5000 used would be 50 and is held to 20. Without a skirmish 1200 used
        // already gives 20.
        skirmish_active = c.skirmish;
        // In the table side 3 stands for neutral and is turned into SIDE_NEUTRAL here. Each pass
        // adds a new site at the same spot, which does no harm since no step is run.
        const i32 s = site(500.0f, 500.0f, c.side == 3 ? SIDE_NEUTRAL : c.side);
        // Power is kept per army, slot 0 for side 1 and slot 1 for side 2. The neutral case also
        // writes slot 0, and its 5 produced against 900 used must leave no mark: a neutral site
        // belongs to neither army and keeps pace 1.
        const i32 k = c.side == 2 ? 1 : 0;
        side_power_produced[k] = c.produced;
        side_power_used[k] = c.used;
        EXPECT_EQ(ai_site_pace(s), c.pace) << c.produced << "/" << c.used << " side " << c.side;
    }
    // Power plants and fast builds keep pace 1 whatever the balance.
    side_power_produced[0] = 100;
    side_power_used[0] = 1500;
    const i32 s = site(900.0f, 900.0f);
    // Changed on the definition after the site was spawned, so the pace has to look at the
    // definition when it is called. The same 100 against 1500 stalled an ordinary hall in the
    // table above.
    resource_def_table[hall_def].armor_class = ARMOR_POWER_PLANT;
    EXPECT_EQ(ai_site_pace(s), 1);
}

TEST_F(Construction, ASiteProgressesAtItsPaceThenRaisesItsParts) {
    // The list is filled with holes on purpose: entries 1 and 3 name the wing, 2 and 4 are empty
    // and 5 names nothing that exists. The site has to pass over all of those and still raise
    // exactly two parts.
    std::strcpy(resource_def_table[hall_def].linked_names[1], "HallWing");
    resource_def_table[hall_def].link_to_x[1] = 64;
    std::strcpy(resource_def_table[hall_def].linked_names[3], "HallWing");
    resource_def_table[hall_def].link_to_x[3] = -64;
    std::strcpy(resource_def_table[hall_def].linked_names[5], "Nothing");
    const i32 s = site(1000.0f, 1000.0f);
    // Driven directly, outside the step (which rebuilds the power every step).
    side_power_produced[0] = 100;
    side_power_used[0] = 150;
    for (i32 k = 0; k < 30; ++k) ai_state_build_building(s);
    EXPECT_EQ(object_table[s].state_counter, 11);  // 1 at the start, then one every third step
    // At 1500 used the pace is SITE_PACE_STALLED, so thirty more steps leave the counter at 11.
    // Progress made earlier is kept, not lost.
    side_power_used[0] = 1500;
    for (i32 k = 0; k < 30; ++k) ai_state_build_building(s);
    EXPECT_EQ(object_table[s].state_counter, 11);
    // With no power used the pace drops to 1 and the counter rises with each step. Reaching
    // SITE_PROGRESS_DONE raises nothing yet; the first wing needs one further step, which is why
    // the list is checked as empty before that call.
    side_power_used[0] = 0;
    while (object_table[s].state_counter < SITE_PROGRESS_DONE) ai_state_build_building(s);
    EXPECT_TRUE(rows_of(part_def).empty());
    ai_state_build_building(s);
    EXPECT_EQ(rows_of(part_def).size(), 1u);
    // The second wing waits for the first to appear: a side that uses no
    // power has the site look at it every 40th step.
    for (i32 k = 1; k < SITE_APPEAR_EVERY_MAX; ++k) ai_state_build_building(s);
    EXPECT_EQ(rows_of(part_def).size(), 1u);
    ai_state_build_building(s);
    const std::vector<i32> parts = rows_of(part_def);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(placement_table[parts[0]].x, 1064.0f);
    EXPECT_EQ(placement_table[parts[1]].x, 936.0f);
    // Parts raised by one site form a group: the second carries the id of the first as its
    // group_key. It is an id and not a row number, so comparing it with parts[0] itself would be
    // wrong.
    EXPECT_EQ(object_table[parts[1]].group_key, object_table[parts[0]].id);
    // The site goes once the second has appeared too.
    for (i32 k = 0; k < 2 * SITE_APPEAR_EVERY_MAX && object_table[s].process == ai_state_build_building; ++k)
        ai_state_build_building(s);
    // The site only changes its process when it is finished. Its row becomes free in the next
    // world step, so the check needs that step to run first.
    world.run(1);
    EXPECT_TRUE(obj_row_is_free(s));
}

TEST_F(Construction, ASiteWithoutItsBuilderGoes) {
    const i32 s = site(1000.0f, 1000.0f);
    // Clearing the link stands for a builder that is gone. One call is enough for the site to give
    // itself up, and the world step after it frees the row.
    object_table[s].shooter = 0;
    ai_state_build_building(s);
    world.run(1);
    EXPECT_TRUE(obj_row_is_free(s));
}

TEST_F(Construction, NearestAirPark) {
    const i32 jet = world.spawn(jet_def, 1000.0f, 1000.0f);
    EXPECT_EQ(ai_find_nearest_air_park(jet, 1000, 1000), -1);
    // Both parks lie 100 units from the jet, one on each side, so distance cannot decide between
    // them. The enemy's park, only 10 units away, would win if sides were not looked at, and the
    // one 1500 units off checks the limit on reach.
    const i32 a = world.spawn(park_def, 1100.0f, 1000.0f, 0, SIDE_OWN, -1);
    const i32 b = world.spawn(park_def, 900.0f, 1000.0f, 0, SIDE_OWN, -1);
    world.spawn(park_def, 1010.0f, 1000.0f, 0, SIDE_OTHER, -1);  // the enemy's
    world.spawn(park_def, 2500.0f, 1000.0f, 0, 0, -1);           // beyond reach
    // Equal distance: the higher row.
    EXPECT_EQ(ai_find_nearest_air_park(jet, 1000, 1000), b);
    // parked holds the row of the plane that has the place, and 0 means empty. 77 is simply a row
    // other than the jet's, so the park counts as taken and the search falls back to the other
    // one.
    object_table[b].parked = 77;
    EXPECT_EQ(ai_find_nearest_air_park(jet, 1000, 1000), a);
    // A park it already holds comes first.
    object_table[b].parked = jet;
    // The search is made from x 1090, where the free park is 10 units away and the held one 190.
    // The held one must still be returned, otherwise a plane could end up holding two places.
    EXPECT_EQ(ai_find_nearest_air_park(jet, 1090, 1000), b);
    ai_release_air_park(jet);
    EXPECT_EQ(object_table[b].parked, 0);
    // Renumbering after an editor removed a row.
    object_table[a].parked = 40;
    object_table[b].parked = 50;
    // Row 40 has been removed, so a park that held it becomes empty, and references above it move
    // down by one: 50 becomes 49. Without this a park would point at the wrong plane after an
    // edit.
    ai_renumber_air_parks(40);
    EXPECT_EQ(object_table[a].parked, 0);
    EXPECT_EQ(object_table[b].parked, 49);
}

TEST_F(Construction, APlaneOnTheGroundTakesItsPark) {
    const i32 park = world.spawn(park_def, 1200.0f, 1000.0f, 0, SIDE_OWN, -1);
    const i32 jet = world.spawn(jet_def, 1000.0f, 1000.0f);
    // The mode is set by hand because the spawned jet is not relied on to be in plane mode.
    // Assigning then does three things at once: it marks the park with the jet's row, moves the
    // jet the 200 units onto it and makes that spot its home.
    object_table[jet].mode_byte = MODE_PLANE;
    EXPECT_EQ(ai_assign_air_park(jet), park);
    EXPECT_EQ(object_table[park].parked, jet);
    EXPECT_EQ(placement_table[jet].x, 1200.0f);
    EXPECT_EQ(object_table[jet].home_x, 1200);
}

// A builder with a crew of three raises a hall (a building, where the crew
// gets out to its build positions first) and then a jeep (a unit, for which
// the crew goes back aboard).
class Crew : public Construction {
protected:
    i32 crewman_def = 0, jeep_def = 0, builder = 0, s = 0;
    std::vector<i32> crew;
    // Each row is an x offset, a y offset and a heading. The offsets count from the centre of the
    // part being raised, not from the site: with the wing at 1400, 1000 the first place is 1304,
    // 1064.
    static constexpr i32 SPOTS[3][3] = {{-96, 64, 1024}, {96, 64, 2048}, {0, -96, 3072}};

    // The build positions go on the wing's definition, since it is the part going up that tells
    // the crew where to stand. SITE_FAST_BUILD holds the pace at 1, which matters here because
    // world.run recomputes the power and would otherwise change the timing. The list order, wing
    // before jeep, is what makes the crew get out first and return afterwards.
    void SetUp() override {
        Construction::SetUp();
        crewman_def = world.add_def(8, "Crewman", DEF_TYPE_LAND, 1.0f, ARMOR_INFANTRY, 6.0f);
        jeep_def = world.add_def(9, "Jeep", DEF_TYPE_LAND, 2.0f);
        ResourceDef& hall = resource_def_table[hall_def];
        std::strcpy(hall.linked_names[1], "HallWing");
        hall.link_to_x[1] = 400;
        std::strcpy(hall.linked_names[2], "Jeep");
        hall.link_to_y[2] = 200;
        hall.object_mask = SITE_FAST_BUILD;
        for (i32 i = 0; i < 3; ++i)
            for (i32 c = 0; c < 3; ++c) resource_def_table[part_def].build_pos[i][c] = SPOTS[i][c];
    }

    // The site one step from complete, its builder carrying `n` crewmen.
    void site_with_crew(i32 n) {
        s = site(1000.0f, 1000.0f);
        builder = object_table[s].shooter;
        // Crewmen are spawned at the builder's own position and boarded directly. crew keeps their
        // rows in boarding order, so crew[i] is passenger i and is given build position i; the
        // later checks depend on that match.
        for (i32 i = 0; i < n; ++i) {
            const i32 m = world.spawn(crewman_def, 900.0f, 1000.0f);
            ai_board_carrier(m, builder);
            crew.push_back(m);
        }
        object_table[s].state_counter = SITE_PROGRESS_LAST;
    }

    // Steps until a row of the definition exists (or the limit); the steps run.
    i32 run_until_raised(i32 def, i32 limit) {
        // Returns the number of steps taken, 0 if such a row is already there. A row that appears
        // only on the very last step also gives back the limit, so callers must ask for a result
        // below it. It only works for the first row of a definition.
        i32 n = 0;
        while (n < limit && rows_of(def).empty()) {
            world.run(1);
            ++n;
        }
        return n;
    }
};

TEST_F(Crew, GetsOutToTheBuildPositionsBeforeTheHallGoesUp) {
    site_with_crew(3);
    world.run(3);  // completes, orders the crew out, and they set off
    ASSERT_TRUE(rows_of(part_def).empty());
    for (i32 i = 0; i < 3; ++i) {
        const ObjectRecord& c = object_table[crew[i]];
        EXPECT_EQ(c.carrier, 0) << i;
        // The reference is stored one higher than the builder's row, so that 0 can mean none. A
        // crewman on foot has carrier 0 but keeps boarding_carrier, which is how he still belongs
        // to the vehicle.
        EXPECT_EQ(c.boarding_carrier, builder + 1) << i;
        EXPECT_EQ(c.dest_x, 1400 + SPOTS[i][0]) << i;
        EXPECT_EQ(c.dest_y, 1000 + SPOTS[i][1]) << i;
        // Those further back walk faster: 1, 1.5 and 5/3 of their pace.
        EXPECT_FLOAT_EQ(c.max_speed, c.base_speed * (2.0f - 1.0f / static_cast<f32>(i + 1))) << i;
    }
    // All three have left the vehicle, yet they still count as its passengers. Their places are
    // kept for them, so the vehicle cannot forget a man who is at his post.
    EXPECT_EQ(ai_passenger_count(builder), 3);

    ASSERT_LT(run_until_raised(part_def, 600), 600);
    const std::vector<i32> halls = rows_of(part_def);
    ASSERT_EQ(halls.size(), 1u);
    for (i32 i = 0; i < 3; ++i) {
        const ObjectRecord& c = object_table[crew[i]];
        const PlacementRecord& cp = placement_table[crew[i]];
        // The hall went up with the crew standing at their places, manning it.
        EXPECT_LE(std::abs(cp.x - static_cast<f32>(1400 + SPOTS[i][0])), 2.0f * c.size) << i;
        // The men do not stop on the exact point; twice their size is allowed on each axis. The
        // zero speeds checked next make sure they really stand there and are not just passing by.
        EXPECT_LE(std::abs(cp.y - static_cast<f32>(1000 + SPOTS[i][1])), 2.0f * c.size) << i;
        EXPECT_EQ(c.vel_x, 0.0f);
        EXPECT_EQ(c.vel_y, 0.0f);
        EXPECT_EQ(c.linked_row, halls[0]) << i;
        EXPECT_EQ(c.process, ai_state_do_nothing) << i;
        EXPECT_EQ(cp.heading, SPOTS[i][2]) << i;
        // The faster walk is only for the way out. The third man went at 5/3 of his pace and has
        // to be back at his base speed, or he would keep the gain for good.
        EXPECT_EQ(c.max_speed, c.base_speed) << i;
    }
}

// The walk out is an order like any other: it takes a crewman out of the
// command lists that held him aboard, so that a script's later step does
// not call him away on his way to his post.
TEST_F(Crew, TheWalkOutTakesThePlaceOfACommandListsLaterStep) {
    site_with_crew(3);
    constexpr i32 LIST = 5;
    std::memset(&command_list_table[LIST], 0, sizeof command_list_table[LIST]);
    CommandListEntry& e = command_list_table[LIST].entries[0][0];
    // Command lists name their actor by object id, not by row. The entry would send the second
    // crewman to 2000, 1500, far from his post at 1496, 1064, so his final position shows which of
    // the two orders held.
    e.actor_id = object_table[crew[1]].id;
    e.order_code = ORDER_MOVE;
    e.x = 2000;
    e.y = 1500;
    list_step[LIST] = 0;
    // The delay has to run out before he arrives. If the list came due only after the hall had
    // gone up, the test would pass without checking anything.
    list_delay[LIST] = 30;  // steps: while the crew is still on its way
    ASSERT_LT(run_until_raised(part_def, 600), 600);
    const ObjectRecord& c = object_table[crew[1]];
    const PlacementRecord& cp = placement_table[crew[1]];
    EXPECT_EQ(c.process, ai_state_do_nothing);
    EXPECT_LE(std::abs(cp.x - static_cast<f32>(1400 + SPOTS[1][0])), 2.0f * c.size);
    EXPECT_LE(std::abs(cp.y - static_cast<f32>(1000 + SPOTS[1][1])), 2.0f * c.size);
}

TEST_F(Crew, GoesBackAboardForAUnitAndTheBuilderWaitsForThemAtTheEnd) {
    site_with_crew(3);
    ASSERT_LT(run_until_raised(part_def, 600), 600);
    // The jeep follows once the hall has appeared; the crew heads back to the vehicle.
    ASSERT_LT(run_until_raised(jeep_def, 2 * SITE_APPEAR_EVERY_MAX), 2 * SITE_APPEAR_EVERY_MAX);
    ASSERT_EQ(rows_of(jeep_def).size(), 1u);
    // All crewmen are turned round as soon as the jeep exists, not once the site is finished. The
    // limit of two full looks leaves time for the hall to appear first, since the jeep cannot come
    // before that.
    for (i32 m : crew) EXPECT_EQ(object_table[m].process, ai_state_reset_to_parent);
    // The pause after the jeep, then the site goes and the builder waits.
    world.run(3);
    EXPECT_TRUE(obj_row_is_free(s));
    EXPECT_EQ(object_table[builder].process, ai_state_wait_for_passengers);
    i32 n = 0;
    while (n < 600 && object_table[builder].process == ai_state_wait_for_passengers) {
        // ai_state_to_base_2 is the walk out to the build positions. While the builder waits for
        // them, none of the men may be sent back to a post he has just left, or the wait would not
        // end.
        for (i32 m : crew) EXPECT_NE(object_table[m].process, ai_state_to_base_2);
        world.run(1);
        ++n;
    }
    ASSERT_LT(n, 600);
    EXPECT_EQ(object_table[builder].process, ai_state_do_nothing);
    EXPECT_EQ(object_table[builder].order_position, 0);
    ASSERT_EQ(ai_passenger_count(builder), 3);  // nobody listed twice
    for (i32 i = 0; i < 3; ++i) {
        // Each man gets his old place back, in the order he first boarded. Together with the count
        // of 3 this rules out a second listing made next to the place that was kept for him.
        EXPECT_EQ(object_table[builder].passengers[i], crew[i]);
        EXPECT_EQ(object_table[crew[i]].carrier, builder + 1) << i;
    }
}

TEST_F(Crew, GoesBackAboardForAPackageThatComesAsAGroup) {
    // Takes the next free slot of the global package table and raises the count with it. The call
    // to hud_reset_package_tables at the end undoes this for the tests that follow.
    const i32 patrol = package_count++;
    Package& pk = package_table[patrol];
    pk = Package{};
    std::strcpy(pk.name, "Patrol");
    pk.entry_count = 1;
    pk.entries[0] = PackageEntry{-1, 2, PACKAGE_ROLE_PRIMARY, PACKAGE_BY_GROUND, ORDER_ATTACK, "Jeep"};
    // The entry carries its unit as the name "Jeep", so the resolving has to come after both the
    // jeep definition and the package are in place, and before the site reaches the entry.
    hud_resolve_package_entries();
    ResourceDef& hall = resource_def_table[hall_def];
    // Replaces the jeep in the second list entry by the package's name, so one entry of a site's
    // list can bring a whole group. Here it brings two jeeps.
    std::strcpy(hall.linked_names[2], "Patrol");
    hall.link_to_x[2] = -SITE_MARKED_OFFSET;  // marked: placed at the site's x
    site_with_crew(3);
    ASSERT_LT(run_until_raised(part_def, 600), 600);
    ASSERT_LT(run_until_raised(jeep_def, 2 * SITE_APPEAR_EVERY_MAX), 2 * SITE_APPEAR_EVERY_MAX);
    const std::vector<i32> jeeps = rows_of(jeep_def);
    ASSERT_EQ(jeeps.size(), 2u);
    // For a group the site keeps the row of its leader in linked_row. Either jeep may be the
    // leader, so the test asks only that it is one of them and that it has the primary role.
    const i32 leader = object_table[s].linked_row;
    EXPECT_TRUE(leader == jeeps[0] || leader == jeeps[1]);
    EXPECT_EQ(group_role(object_table[leader]), PACKAGE_ROLE_PRIMARY);
    for (i32 m : crew) EXPECT_EQ(object_table[m].process, ai_state_reset_to_parent);
    hud_reset_package_tables();
}

TEST_F(Crew, TheHallWaitsForTheVehicleToStandStill) {
    site_with_crew(3);
    world.run(2);
    // The vehicle drives off while its crew walks to the hall.
    ObjectRecord& b = object_table[builder];
    b.aim_x = b.dest_x = 3000;
    b.aim_y = b.dest_y = 1000;
    // The move is given by writing the fields directly: aim and destination first, then the
    // process that reads them. The crew has already been ordered out in the two steps before, so
    // only the vehicle's state changes.
    b.process = ai_state_go_to_location;
    world.run(250);
    for (i32 m : crew) ASSERT_NE(object_table[m].process, ai_state_to_base_2);  // all there
    // By now the crew is in place and the vehicle is still rolling, so its movement is the only
    // thing that can be holding the hall back. Were it already standing, the empty list checked
    // next would prove nothing.
    ASSERT_GT(b.vel_x, 0.0f);
    EXPECT_TRUE(rows_of(part_def).empty());
    ASSERT_LT(run_until_raised(part_def, 600), 600);
    EXPECT_EQ(b.vel_x, 0.0f);
}

TEST_F(Crew, MembersBeyondTheBuildPositionsStayAboard) {
    // Fills the vehicle completely. Only the first DEF_BUILD_POSITIONS men have a place to stand;
    // those after them must not be sent anywhere and keep their carrier.
    site_with_crew(OBJ_PASSENGER_MAX);
    world.run(2);
    for (i32 i = 0; i < OBJ_PASSENGER_MAX; ++i)
        EXPECT_EQ(object_table[crew[i]].carrier == 0, i < DEF_BUILD_POSITIONS) << i;
}

TEST_F(Crew, WithoutACrewTheHallGoesUpAtOnce) {
    site_with_crew(0);
    // The first step completes the site and the second raises the hall. With nobody to wait for,
    // no time is added in between.
    world.run(2);
    EXPECT_EQ(rows_of(part_def).size(), 1u);
}

TEST_F(Construction, AUnitRaisedGivesThePaceOneMoreCycleAndTheSiteCompletesOnce) {
    world.add_def(9, "Jeep", DEF_TYPE_LAND, 2.0f);
    struct Case {
        const char* part;
        i32 used, pace, gap;
    };
    // Power 100 produced: 0 used gives pace 1, 150 pace 3. A building part
    // follows the one before once that has appeared (at 150 used the site
    // looks every 40th step); a unit waits one more pace cycle.
    for (const Case c : {Case{"HallWing", 150, 3, SITE_APPEAR_EVERY_MAX}, Case{"Jeep", 0, 1, 2}, Case{"Jeep", 150, 3, 4}}) {
        ResourceDef& hall = resource_def_table[hall_def];
        // The names are cleared because each case uses the same hall definition again, and a name
        // left from the case before would raise an extra part.
        std::memset(hall.linked_names, 0, sizeof hall.linked_names);
        std::strcpy(hall.linked_names[1], c.part);
        std::strcpy(hall.linked_names[2], c.part);
        // Sets the second part 200 units away from the first, so that two units do not come up on
        // the same spot.
        hall.link_to_x[2] = 200;
        const i32 def = def_find_by_name(c.part);
        const size_t before = rows_of(def).size();
        const i32 s = site(1000.0f, 1000.0f);
        side_power_produced[0] = 100;
        side_power_used[0] = c.used;
        ASSERT_EQ(ai_site_pace(s), c.pace);
        // Two steps of progress short of completion rather than one, so that the crossing from
        // SITE_PROGRESS_LAST or less to more than it takes place inside the loop, where it can be
        // counted.
        object_table[s].state_counter = SITE_PROGRESS_LAST - 1;
        std::vector<i32> raised_at;
        i32 completions = 0, last = object_table[s].state_counter;
        for (i32 step = 0; step < 100 && object_table[s].process == ai_state_build_building; ++step) {
            const size_t had = rows_of(def).size();
            ai_state_build_building(s);
            // A site that has just finished may no longer hold a meaningful counter, so the loop
            // leaves before reading it. A drop in the counter would otherwise look like a restart.
            if (obj_row_is_free(s) || object_table[s].process != ai_state_build_building) break;
            const i32 now = object_table[s].state_counter;
            if (last <= SITE_PROGRESS_LAST && now > SITE_PROGRESS_LAST) ++completions;
            // Once complete it never counts from the start again.
            if (completions > 0) {
                EXPECT_GT(now, SITE_PROGRESS_LAST) << c.part << " step " << step;
                EXPECT_EQ(object_table[s].build_state, 0);
            }
            last = now;
            if (rows_of(def).size() > had) raised_at.push_back(step);
        }
        EXPECT_EQ(completions, 1) << c.part;
        ASSERT_EQ(raised_at.size(), 2u) << c.part;
        // For units the gap is the pace plus one: 2 steps at pace 1 and 4 at pace 3. For the wing
        // the gap is the full 40 steps between two looks, as 95 x 150 / 100 is far above the upper
        // bound.
        EXPECT_EQ(raised_at[1] - raised_at[0], c.gap) << c.part << " at pace " << c.pace;
        EXPECT_EQ(rows_of(def).size(), before + 2) << c.part;
    }
}

TEST_F(Construction, TheTimingSwitchBuildsAtOnceOnlyInANetworkGame) {
    struct Case {
        i32 net, timing, progress_after_one_step;
    };
    for (const Case c : {Case{NET_STATE_OFF, 0, 1}, Case{NET_STATE_OFF, 1, 1}, Case{NET_STATE_HOST, 0, 1},
                         Case{NET_STATE_HOST, 1, SITE_PROGRESS_DONE}}) {
        const i32 s = site(1000.0f, 1000.0f);
        side_power_produced[0] = 100;
        side_power_used[0] = 150;
        // Both switches are globals, so they are set just around the one call and put back before
        // anything is checked. At 100 against 150 the pace is 3, and an ordinary first step leaves
        // the counter at 1; only a host with the switch on jumps straight to SITE_PROGRESS_DONE.
        net_state = c.net;
        timing_overlay_on = c.timing;
        ai_state_build_building(s);
        net_state = NET_STATE_OFF;
        timing_overlay_on = 0;
        EXPECT_EQ(object_table[s].state_counter, c.progress_after_one_step) << "network " << c.net << ", switch " << c.timing;
        obj_kill(s);
        world.run(1);
    }
}

TEST_F(Construction, UnitsFromTheEleventhEntryOnAreHelicopters) {
    const i32 jeep_def = world.add_def(9, "Jeep", DEF_TYPE_LAND, 2.0f);
    ResourceDef& hall = resource_def_table[hall_def];
    // The same jeep is placed on both sides of the boundary, so any difference between the two
    // comes from its place in the list and not from its definition.
    std::strcpy(hall.linked_names[SITE_HELICOPTER_ENTRY - 1], "Jeep");
    std::strcpy(hall.linked_names[SITE_HELICOPTER_ENTRY], "Jeep");
    hall.link_to_x[SITE_HELICOPTER_ENTRY] = 200;
    hall.object_mask = SITE_FAST_BUILD;
    const i32 s = site(1000.0f, 1000.0f);
    object_table[s].state_counter = SITE_PROGRESS_LAST;
    // With pace 1 the site completes on the first call, raises the first jeep on the second and
    // the other on the fourth. Ten calls leave room for both.
    for (i32 k = 0; k < 10; ++k) ai_state_build_building(s);
    const std::vector<i32> jeeps = rows_of(jeep_def);
    ASSERT_EQ(jeeps.size(), 2u);
    EXPECT_EQ(object_table[jeeps[0]].process, ai_state_wait_for_orders_2);
    EXPECT_NE(object_table[jeeps[0]].mode_byte, MODE_HELICOPTER);
    EXPECT_EQ(object_table[jeeps[1]].process, ai_state_heli_waiting);
    EXPECT_EQ(object_table[jeeps[1]].mode_byte, MODE_HELICOPTER);
    EXPECT_EQ(placement_table[jeeps[1]].initial_state, STATE_HELI_WAITING);
}

// A site one step from complete, with a fast build (pace 1) and the parts
// of its list driven step by step.
class Raising : public Construction {
protected:
    i32 s = 0, builder = 0;

    // SITE_FAST_BUILD fixes the pace at 1, so the power figures that the derived tests set
    // influence only how often a site looks at a part that is still appearing, not how fast it
    // builds.
    void SetUp() override {
        Construction::SetUp();
        resource_def_table[hall_def].object_mask = SITE_FAST_BUILD;
    }
    // These tests call the site directly, so no world step overwrites the power they set. Both
    // armies' figures are cleared here so that none of it carries over.
    void TearDown() override {
        side_power_produced[0] = side_power_used[0] = 0;
        side_power_produced[1] = side_power_used[1] = 0;
        Construction::TearDown();
    }
    // Fills the list from entry 1 and spaces the parts 100 units apart to the east, so part k of a
    // site at x 1000 stands at 1000 + 100 x k. Only the names are wiped first, as an entry without
    // a name is skipped whatever its offset.
    void list(std::initializer_list<const char*> names) {
        ResourceDef& hall = resource_def_table[hall_def];
        std::memset(hall.linked_names, 0, sizeof hall.linked_names);
        i32 k = 1;
        for (const char* n : names) {
            std::strcpy(hall.linked_names[k], n);
            hall.link_to_x[k] = 100 * k;
            hall.link_to_y[k] = 0;
            ++k;
        }
    }
    void start(f32 x = 1000.0f, f32 y = 1000.0f, i32 side = SIDE_OWN) {
        s = site(x, y, side);
        builder = object_table[s].shooter;
        object_table[s].state_counter = SITE_PROGRESS_LAST;
    }
    bool building() const { return !obj_row_is_free(s) && object_table[s].process == ai_state_build_building; }
    // Drives the site until a row of the definition beyond the `had` first
    // exists; the steps taken, or -1 when the site ran out first.
    i32 steps_until(i32 def, size_t had, i32 limit = 200) {
        // building() is tested before each call, since a finished site must not be driven any
        // further. Passing the number of rows found beforehand as had lets a loop ignore the parts
        // of its earlier passes. Running into the limit also gives -1.
        for (i32 n = 1; n <= limit && building(); ++n) {
            ai_state_build_building(s);
            if (rows_of(def).size() > had) return n;
        }
        return -1;
    }
};

TEST_F(Raising, ANameThatResolvesToNothingTakesNoStep) {
    // The first raise comes on the step after completion whether or not
    // names of nothing stand before the wing.
    for (const bool gap : {false, true}) {
        if (gap) list({"Nothing", "NoSuchPart", "HallWing"});
        else list({"HallWing"});
        const size_t before = rows_of(part_def).size();
        start();
        // Completion takes the first step and the wing comes on the second, also when it is third
        // in the list. The site must therefore skip unresolved names within the same step instead
        // of spending a step on each.
        EXPECT_EQ(steps_until(part_def, before), 2) << (gap ? "after two names of nothing" : "first in the list");
        world.run(1);
    }
}

// A row of hangars (ARMOR class 35): from the third entry of the list on,
// each also lays an air park under itself, which a plane then takes.
TEST_F(Raising, HangarsBeyondTheFirstTwoLayAnAirParkEach) {
    const i32 hangar_def = world.add_def(6, "Hangar", DEF_TYPE_BUILDING, 0.0f, ARMOR_PARK_MARKER, 16.0f);
    // The list never names this definition; the site brings it in by itself for the third and
    // fourth hangar. The fixture's AirPark has the same armour class, but the parks are expected
    // to be of this definition.
    const i32 marker_def = world.add_def(7, "AirParkMarker", DEF_TYPE_GENERIC, 0.0f, ARMOR_AIR_PARK);
    list({"Hangar", "Hangar", "Hangar", "Hangar"});
    start();
    while (building()) ai_state_build_building(s);
    ASSERT_EQ(rows_of(hangar_def).size(), 4u);
    const std::vector<i32> parks = rows_of(marker_def);
    ASSERT_EQ(parks.size(), 2u);
    for (size_t k = 0; k < parks.size(); ++k) {
        const PlacementRecord& p = placement_table[parks[k]];
        // The parks lie exactly under entries 3 and 4 of the list, at 1300 and 1400. Entries 1 and
        // 2 get none, which is why four hangars make only two parks.
        EXPECT_EQ(p.x, 1000.0f + 300.0f + 100.0f * static_cast<f32>(k));
        EXPECT_EQ(p.y, 1000.0f);
        EXPECT_EQ(p.altitude, -1);
        EXPECT_EQ(p.side, SIDE_OWN);
    }
    // Stands 10 units off the second park on both axes and 90 from the first, so the nearer one is
    // clear. Taking the park must also move the jet onto its centre.
    const i32 jet = world.spawn(jet_def, 1390.0f, 1010.0f, 0, SIDE_OWN, 0);
    object_table[jet].mode_byte = MODE_PLANE;
    EXPECT_EQ(ai_assign_air_park(jet), parks[1]);
    EXPECT_EQ(object_table[parks[1]].parked, jet);
    EXPECT_EQ(placement_table[jet].x, 1400.0f);
    EXPECT_EQ(placement_table[jet].y, 1000.0f);
}

TEST_F(Raising, APartStandsAtItsOffsetWhateverTheZoomLastDrawn) {
    for (const f32 zoom : {1.0f, 2.5f}) {
        list({"HallWing"});
        const size_t before = rows_of(part_def).size();
        start();
        // Changed only while the part is raised. Were the offset scaled by the zoom, 100 units at
        // 2.5 would put the wing at 1250 or 1040 instead of 1100.
        view_zoom = zoom;
        ASSERT_EQ(steps_until(part_def, before), 2);
        view_zoom = 1.0f;
        EXPECT_EQ(placement_table[rows_of(part_def).back()].x, 1100.0f) << "zoom " << zoom;
        world.run(1);
    }
}

TEST_F(Raising, TheNextPartWaitsForTheLastToAppearAtAPaceSetByPower) {
    world.add_def(10, "Deck", DEF_TYPE_BRIDGE, 0.0f);
    struct Case {
        const char* part;
        i32 side, produced, used, every;
    };
    // 95 x used / produced, held to 10..39, 40 above that and when the side
    // makes or uses no power or is neither army; bridge parts every 10th step.
    for (const Case c : {Case{"HallWing", SIDE_OWN, 100, 150, 40}, Case{"HallWing", SIDE_OWN, 1000, 410, 38},
                         Case{"HallWing", SIDE_OWN, 100, 20, 19}, Case{"HallWing", SIDE_OWN, 100, 5, 10},
                         Case{"HallWing", SIDE_OWN, 0, 50, 40}, Case{"HallWing", SIDE_OWN, 100, 0, 40},
                         Case{"HallWing", SIDE_OTHER, 100, 20, 19}, Case{"HallWing", SIDE_NEUTRAL, 100, 20, 40},
                         Case{"Deck", SIDE_OWN, 100, 150, 10}}) {
        list({c.part, c.part});
        const i32 def = def_find_by_name(c.part);
        const size_t before = rows_of(def).size();
        start(1000.0f, 1000.0f, c.side);
        const i32 k = c.side == SIDE_OTHER ? 1 : 0;
        // Worked through: 410 used of 1000 gives 38.95, cut to 38; 20 of 100 gives 19; 5 of 100
        // gives 4.75, raised to 10; 150 of 100 gives 142.5 and so 40. The neutral case writes the
        // first army's slot and must still get 40, not 19.
        side_power_produced[k] = c.produced;
        side_power_used[k] = c.used;
        ASSERT_EQ(steps_until(def, before), 2) << c.part;  // complete, then the first part
        // Counting starts right after the first part was raised, so the result is the full wait
        // for it to appear. Asking for more than before + 1 rows skips that first part.
        EXPECT_EQ(steps_until(def, before + 1), c.every) << c.part << " " << c.produced << "/" << c.used;
        // The site goes once the second has appeared as well.
        for (i32 n = 0; n < c.every - 1; ++n) ai_state_build_building(s);
        EXPECT_TRUE(building()) << c.part;
        ai_state_build_building(s);
        EXPECT_FALSE(building()) << c.part;
        side_power_produced[k] = side_power_used[k] = 0;
    }
}

TEST_F(Raising, AnAnimatedPartPlaysThroughOnceAndKeepsItsLastFrame) {
    u32 sprite[2] = {3, 0};  // a sprite file head: three frames
    Image anim{};
    anim.pixels = reinterpret_cast<u16*>(sprite);
    list({"HallWing"});
    start();
    side_power_produced[0] = 100;
    side_power_used[0] = 5;  // the site looks every 10th step
    ASSERT_EQ(steps_until(part_def, 0), 2);
    const i32 wing = rows_of(part_def)[0];
    // Swaps in an animation that lives on this function's stack. The wing's link must be set back
    // to the definition's own image before the test returns, as the last line does, or the table
    // would keep a pointer to a dead object.
    object_table[wing].link = &anim;
    placement_table[wing].graphic = GFX_ANIM;
    std::vector<i32> frames;
    i32 steps = 0;
    while (building() && steps < 100) {
        ai_state_build_building(s);
        ++steps;
        // At 5 used of 100 the site looks every 10th step, so a sample on those steps catches each
        // change. The frame goes 1, 2 and then stays at 2, the last of three, while fade stays at
        // 0 until the site lets the wing go.
        if (steps % 10 == 0) frames.push_back(object_table[wing].frame);
        if (building()) {
            EXPECT_EQ(object_table[wing].fade, 0.0f) << steps;
        }
    }
    // A frame each time the site looks; at the third the animation has played
    // through, the wing keeps its last frame and the site goes.
    EXPECT_EQ(steps, 30);
    EXPECT_EQ(frames, (std::vector<i32>{1, 2, 2}));
    world.run(1);
    ASSERT_TRUE(obj_live_row(wing));
    EXPECT_EQ(object_table[wing].frame, 2);
    EXPECT_EQ(object_table[wing].fade, 1.0f);
    EXPECT_EQ(object_table[wing].process, ai_state_do_nothing);
    object_table[wing].link = &resource_def_table[part_def].link_image[0];
}

TEST_F(Raising, ACompletedPartMakesWayForItsSuccessorOnly) {
    for (const bool successor : {false, true}) {
        // anim_spawn names the definition that takes the part's place once it has appeared, with 0
        // for none. Both passes share the definition, so it is written each time.
        resource_def_table[part_def].anim_spawn = successor ? hall_def : 0;
        list({"HallWing"});
        const size_t before = rows_of(part_def).size();
        start();
        ASSERT_EQ(steps_until(part_def, before), 2);
        const i32 wing = rows_of(part_def).back();
        // The site is itself a row of hall_def, so finding one such row proves nothing. The
        // successor is recognised as the row that was not there before.
        const auto halls_before = rows_of(hall_def);
        for (i32 n = 0; n < SITE_APPEAR_EVERY_MAX && building(); ++n) ai_state_build_building(s);
        ASSERT_FALSE(building());
        // With a successor the part gives up its row for it; without one it stays.
        EXPECT_EQ(object_table[wing].process == obj_state_end, successor) << successor;
        if (!successor) EXPECT_EQ(object_table[wing].process, ai_state_do_nothing);
        if (successor) {
            // What takes the part's place waits for its order, as a raised unit does.
            i32 hall = -1;
            for (const i32 r : rows_of(hall_def))
                if (std::find(halls_before.begin(), halls_before.end(), r) == halls_before.end()) hall = r;
            ASSERT_GE(hall, 0);
            EXPECT_EQ(object_table[hall].carry_state, CARRY_AWAITING_ORDER);
        }
        world.run(1);
    }
    resource_def_table[part_def].anim_spawn = 0;
}

TEST_F(Raising, EachKindOfPartIsSetUpAsItGoesUp) {
    struct Case {
        const char* what;
        i32 type, armor;
        bool marker;           // a still marker below the ground
        i16 altitude;
        ObjectProcess process;  // as it goes up
        ObjectProcess rests;    // once it has appeared
        f32 fade;
        // A command or sight of -1 leaves that field unchecked for the case, and carry is compared
        // only together with command.
        i32 carry, command, sight;
    };
    const Case cases[] = {
        {"air park", DEF_TYPE_GENERIC, ARMOR_AIR_PARK, true, -1, nullptr, ai_state_do_nothing, 0.0f, 0, -1, -1},
        {"pad", DEF_TYPE_GENERIC, ARMOR_PAD, true, -1, nullptr, ai_state_do_nothing, 0.0f, 0, -1, -1},
        {"marker", DEF_TYPE_GENERIC, ARMOR_MARKER, true, -1, nullptr, ai_state_do_nothing, 0.0f, 0, -1, -1},
        {"hall", DEF_TYPE_BUILDING, 0, false, 0, ai_state_do_nothing, ai_state_do_nothing, 0.0f, 0, -1, -1},
        {"land base", DEF_TYPE_LANDBASE, 0, false, 0, ai_state_do_nothing, ai_state_do_nothing, 0.0f, 0, -1, -1},
        // A radar keeps scanning once it is up.
        {"radar", DEF_TYPE_BUILDING, ARMOR_RADAR, false, 0, ai_state_wait_with_radar, ai_state_wait_with_radar,
         0.0f, 0, -1, -1},
        {"bridge", DEF_TYPE_BRIDGE, 0, false, -1, ai_state_do_nothing, ai_state_do_nothing, 0.0f, 0, -1,
         SITE_BRIDGE_SIGHT},
        {"supply", DEF_TYPE_SUPPLY, 0, false, 0, ai_state_wait_for_orders_2, ai_state_wait_for_orders_2, 1.0f,
         CARRY_AWAITING_ORDER, CMD_SUPPLY, -1},
        {"tank", DEF_TYPE_LAND, 0, false, 0, ai_state_wait_for_orders_2, ai_state_wait_for_orders_2, 1.0f,
         CARRY_AWAITING_ORDER, CMD_NONE, -1},
    };
    // Definition numbers start at 20 to keep clear of the fixture's own. The same number goes into
    // the name, so each case has a name of its own and the list cannot find the part of an earlier
    // case.
    i32 n = 20;
    for (const Case& c : cases) {
        char name[32];
        std::snprintf(name, sizeof name, "Part%d", n);
        const i32 def = world.add_def(n++, name, c.type, c.type == DEF_TYPE_LAND ? 2.0f : 0.0f, c.armor, 16.0f);
        resource_def_table[def].obj_zoom = 0.5f;
        // Deliberately a command that no case expects. A supply unit must come out with CMD_SUPPLY
        // and a tank with CMD_NONE, so a part that merely took over its definition's command would
        // be noticed. In the same way the zoom of 0.5 shows that a bridge is set to 1.
        resource_def_table[def].primary_command = CMD_ATTACK;
        list({name});
        start();
        object_table[s].build_row = 1;  // a quarter turn
        // The site was spawned for the own side and only its builder now changes over. The two
        // differ, so the later checks show that parts take the side of the builder and not that of
        // the site.
        placement_table[builder].side = SIDE_OTHER;
        ai_state_build_building(s);
        ai_state_build_building(s);
        ASSERT_EQ(rows_of(def).size(), 1u) << c.what;
        const i32 r = rows_of(def)[0];
        const ObjectRecord& o = object_table[r];
        const PlacementRecord& p = placement_table[r];
        EXPECT_EQ(p.x, 1100.0f) << c.what;
        EXPECT_EQ(o.build_row, 1) << c.what;
        EXPECT_EQ(p.altitude, c.altitude) << c.what;
        EXPECT_EQ(o.process, c.process) << c.what;
        EXPECT_EQ(o.fade, c.fade) << c.what;
        EXPECT_EQ(p.kind, PLACE_KIND_OBJECT) << c.what;
        EXPECT_EQ(o.vel_x, 0.0f) << c.what;
        if (c.marker) {
            // Markers carry side 0 in the placement table, and an air park or pad records its
            // owner in army instead. They also ignore the site's quarter turn and get a fixed
            // heading, while other parts are turned with it.
            EXPECT_EQ(p.side, 0) << c.what;
            EXPECT_EQ(p.heading, SITE_MARKER_HEADING) << c.what;
            EXPECT_EQ(p.target_heading, SITE_MARKER_HEADING) << c.what;
            EXPECT_EQ(o.mode_byte, 0) << c.what;
            EXPECT_EQ(o.alias, 1) << c.what;
            // Air parks and pads belong to the builder's army.
            EXPECT_EQ(o.army, c.armor == ARMOR_MARKER ? 0 : SIDE_OTHER) << c.what;
        } else {
            EXPECT_EQ(p.side, SIDE_OTHER) << c.what;  // the builder's
            EXPECT_EQ(p.heading, 1034) << c.what;
            EXPECT_EQ(o.home_x, 1100) << c.what;
            EXPECT_EQ(o.dest_y, 1000) << c.what;
        }
        if (c.fade == 0.0f && !c.marker) EXPECT_EQ(o.alias, 1) << c.what;
        if (c.sight >= 0) {
            EXPECT_EQ(o.sight, c.sight) << c.what;
            EXPECT_EQ(o.zoom, 1.0f) << c.what;
        }
        if (c.command >= 0) {
            EXPECT_EQ(o.carry_state, c.carry) << c.what;
            EXPECT_EQ(o.primary_command, c.command) << c.what;
        }
        // Units are fully visible from the start, whereas the other parts begin at fade 0. By the
        // time the site is finished every case must have reached 1 and settled into its resting
        // process, which for a marker means going from none to ai_state_do_nothing.
        for (i32 k = 0; k < 2 * SITE_APPEAR_EVERY_MAX && building(); ++k) ai_state_build_building(s);
        EXPECT_FALSE(building()) << c.what;
        EXPECT_EQ(o.process, c.rests) << c.what;
        EXPECT_EQ(o.fade, 1.0f) << c.what;
        world.run(1);
    }
}

TEST_F(Raising, ASupplyPartWithBothOffsetsFarOutStandsBeyondTheNearestEdge) {
    const i32 truck = world.add_def(30, "Truck", DEF_TYPE_SUPPLY, 2.0f);
    struct Case {
        f32 x, y;
        i32 ox, oy;
        f32 at_x, at_y;
        i32 command;
    };
    // The map is 3200 units square; equal distances take west first, then
    // east, then north.
    for (const Case c : {Case{300, 1600, -5000, -5000, -20, 1600, CMD_NONE},
                         Case{3000, 1500, -4096, -9000, 3220, 1500, CMD_NONE},
                         Case{1500, 250, -5000, -5000, 1500, -20, CMD_NONE},
                         Case{1600, 2950, -5000, -5000, 1600, 3220, CMD_NONE},
                         Case{1600, 1600, -5000, -5000, -20, 1600, CMD_NONE},
                         Case{2900, 1600, -5000, -5000, 3220, 1600, CMD_NONE},
                         Case{1600, 200, -5000, -5000, 1600, -20, CMD_NONE},
                         // One offset not below -4095: placed by its offsets, a supply unit.
                         Case{2000, 2000, -4095, -4200, -2095, -2200, CMD_SUPPLY}}) {
        ResourceDef& hall = resource_def_table[hall_def];
        std::memset(hall.linked_names, 0, sizeof hall.linked_names);
        std::strcpy(hall.linked_names[1], "Truck");
        // Both offsets have to be below -4095 for the edge rule: -4096 and -9000 qualify, -4095
        // and -4200 do not, and that truck stands at 2000 - 4095 = -2095. For a site at 3000, 1500
        // the east edge is nearest at 200 units, so the truck stands 20 beyond it at 3220 and
        // keeps the site's y.
        hall.link_to_x[1] = c.ox;
        hall.link_to_y[1] = c.oy;
        const size_t before = rows_of(truck).size();
        start(c.x, c.y);
        ASSERT_EQ(steps_until(truck, before), 2) << c.x << "," << c.y;
        const i32 r = rows_of(truck).back();
        EXPECT_EQ(placement_table[r].x, c.at_x) << c.x << "," << c.y;
        EXPECT_EQ(placement_table[r].y, c.at_y) << c.x << "," << c.y;
        EXPECT_EQ(object_table[r].home_x, static_cast<i32>(c.at_x)) << c.x << "," << c.y;
        // A truck sent in from beyond the edge has no command, while one placed by its offsets
        // becomes a working supply unit. Its home is the place where it was put, also when that
        // lies outside the map.
        EXPECT_EQ(object_table[r].primary_command, c.command) << c.x << "," << c.y;
        EXPECT_EQ(object_table[r].process, ai_state_wait_for_orders_2);
        while (building()) ai_state_build_building(s);
        world.run(1);
    }
}

TEST_F(Raising, AShorePartRalliesOffTheCornerItFaces) {
    resource_def_table[part_def].build_terrain = BUILD_TERRAIN_SHORE;
    struct Case {
        i32 orientation, dx, dy;
    };
    for (const Case c : {Case{0, -192, 192}, Case{1, 192, 192}, Case{2, 192, -192}, Case{3, -192, -192}}) {
        list({"HallWing"});
        const size_t before = rows_of(part_def).size();
        start();
        // The orientation must be set before the part goes up, because the rally point is worked
        // out while it is raised. It lies 192 units off on both axes, counted from the part at
        // 1100, 1000: orientation 0 gives 908, 1192.
        object_table[s].build_row = c.orientation;
        ASSERT_EQ(steps_until(part_def, before), 2);
        const i32 r = rows_of(part_def).back();
        EXPECT_EQ(object_table[r].rally_x, 1100 + c.dx) << c.orientation;
        EXPECT_EQ(object_table[r].rally_y, 1000 + c.dy) << c.orientation;
        while (building()) ai_state_build_building(s);
        world.run(1);
    }
    // Any other part rallies on a free spot beside it.
    resource_def_table[part_def].build_terrain = 0;
    list({"HallWing"});
    const size_t before = rows_of(part_def).size();
    start();
    ASSERT_EQ(steps_until(part_def, before), 2);
    const ObjectRecord& o = object_table[rows_of(part_def).back()];
    // The free spot depends on the search, so only a bound is checked: the distances along both
    // axes together may come to 1280 at most.
    EXPECT_LE(std::abs(o.rally_x - 1100) + std::abs(o.rally_y - 1000), 640 * 2);
}

TEST_F(Raising, AShoreSiteFacesTheWaterOrWhereTheComputersScriptChose) {
    world.paint_rect(50, 0, 99, 49, TERRAIN_OCEAN);  // the sea north-east of (1600, 1600)
    resource_def_table[hall_def].build_terrain = BUILD_TERRAIN_SHORE;
    // The check is called for its side effect as well: it leaves the side on which the coast lies
    // in coast_side. The test takes its expected value from there instead of assuming a number for
    // it.
    ASSERT_EQ(ai_check_build_site(1596, 1598, 0, BUILD_SITE_NAVAL, hall_def), 1);
    const i32 coast = coast_side;
    ASSERT_GE(coast, 0);
    ASSERT_LE(coast, 3);
    // Two on from the coast's own orientation and therefore always different from it, so a site
    // that follows the script can be told from one that follows the water.
    const i32 chosen = (coast + 2) % 4;
    struct Case {
        i32 side, choice, orientation;
    };
    // Only the computer's side takes its script's choice; either way the
    // choice is used up.
    for (const Case c : {Case{SIDE_OWN, -1, coast}, Case{SIDE_OWN, chosen, coast}, Case{SIDE_OTHER, chosen, chosen},
                         Case{SIDE_OTHER, -1, coast}}) {
        script_build_orientation = c.choice;
        const i32 r = site(1596.0f, 1598.0f, c.side);
        ai_state_build_building(r);
        EXPECT_EQ(object_table[r].build_row, c.orientation) << c.side << " " << c.choice;
        // -1 means no choice is waiting. It has to be reset even when the site belongs to the
        // other army and paid no attention to it, or the next site would pick up an old choice.
        EXPECT_EQ(script_build_orientation, -1);
    }
}

class Crossing : public Construction {
protected:
    // A diagonal strip of river, painted tile by tile.
    void strip() {
        // Tiles whose x and y add up to 90 through 100 become river, a band eleven diagonals wide.
        // A tile measures 32 units, so the point 1616, 1456 used below is tile 50, 45 with the sum
        // 95, the middle of the band.
        for (i32 ty = 0; ty < 100; ++ty)
            for (i32 tx = 0; tx < 100; ++tx)
                if (tx + ty >= 90 && tx + ty <= 100) world.paint(tx, ty, TERRAIN_RIVER);
    }
};

TEST_F(Crossing, DryGroundHasNoCrossing) {
    EXPECT_EQ(ai_find_water_crossing(1000, 1000), 0);
    EXPECT_EQ(ai_find_water_crossing_2(1000, 1000), 0);
}

TEST_F(Crossing, TheShorterDirectionWinsAndTheResultIsOneOrZero) {
    strip();
    // Cleared first, so that a length still at 0 after the preview call shows that it wrote
    // nothing. Only ai_find_water_crossing fills in the span; both calls otherwise give the same
    // answer.
    bridge_span = BridgeSpan{};
    EXPECT_EQ(ai_find_water_crossing_2(1616, 1456), 1);
    EXPECT_EQ(bridge_span.length, 0.0f);  // the preview records nothing
    ASSERT_EQ(ai_find_water_crossing(1616, 1456), 1);
    EXPECT_GT(bridge_span.length, 0.0f);
    EXPECT_LT(bridge_span.length, BRIDGE_MAX_SPAN);
    // Across a strip running from north-east to south-west direction 1748 is the shorter.
    EXPECT_EQ(bridge_span.direction, BRIDGE_DIRECTION_B);
    EXPECT_EQ(bridge_span.variant, 4);
    EXPECT_EQ(ai_site_direction_image, 1);
}

TEST_F(Crossing, AWalkOffAnyMapEdgeFindsNoShore) {
    world.paint_rect(90, 0, 99, 99, TERRAIN_OCEAN);  // open sea along the east edge
    // The point is 50 units from the map's edge with open sea up to it. There is land to the west,
    // but a crossing needs a shore at both ends, and the walk has to stop at the border instead of
    // reading terrain outside the map.
    EXPECT_EQ(ai_find_water_crossing(3150, 1500), 0);
    world.paint_rect(0, 0, 99, 99, TERRAIN_RIVER);  // water everywhere
    EXPECT_EQ(ai_find_water_crossing(1500, 1500), 0);
}

TEST_F(Crossing, SpansOf1024AndMoreAreRefused) {
    // The banks lie at y 960 and 2048. Straight across is the shortest way over, and at 1088 it is
    // already too long, so no slanted direction can do better.
    world.paint_rect(0, 30, 99, 63, TERRAIN_RIVER);  // 34 tiles: 1088 across
    EXPECT_EQ(ai_find_water_crossing(1600, 1500), 0);
}

TEST_F(Crossing, ABridgeSpanLaysItsSegments) {
    const i32 seg = world.add_def(6, "Span", DEF_TYPE_BRIDGE, 0.0f);
    bridge_span = BridgeSpan{};
    bridge_span.end_x = 1000.0f;
    bridge_span.end_y = 1000.0f;
    bridge_span.length = 320.0f;
    // One definition fills all three roles, so a single count covers the whole bridge. A length of
    // 320 at 64 a step makes five middle segments, and with the two ends that is seven.
    bridge_span.start_def = bridge_span.middle_def = bridge_span.end_def = seg;
    bridge_span.step_x = 64.0f;
    const i32 s = site(900.0f, 900.0f);
    EXPECT_EQ(ai_build_bridge_span(s), 1);
    EXPECT_EQ(rows_of(seg).size(), 7u);  // start, five middles, end
    // A step under one unit is refused rather than dividing by it.
    bridge_span.step_x = 0.5f;
    EXPECT_EQ(ai_build_bridge_span(s), 0);
    bridge_span.step_x = 0.0f;
    EXPECT_EQ(ai_build_bridge_span(s), 0);
    // The refused calls must not leave a half-laid bridge behind, so the count is still that of
    // the first call.
    EXPECT_EQ(rows_of(seg).size(), 7u);
}

class Silo : public Construction {
protected:
    i32 silo_def = 0, silo = 0, enemy = 0;
    void SetUp() override {
        Construction::SetUp();
        silo_def = world.add_def(7, "Silo", DEF_TYPE_BUILDING, 0.0f, ARMOR_SILO, 32.0f);
        silo = world.spawn(silo_def, 1000.0f, 1000.0f);
        enemy = world.spawn(builder_def, 2000.0f, 1000.0f, 0, SIDE_OTHER);
        // With no frames to play, the door sets no timing of its own and the cycle moves on by one
        // with each call. The tests below count calls on that basis.
        def_graphics_table[silo_def].frame_count = 0;
    }
};

TEST_F(Silo, WaitsWithoutATargetAndNeverGoesBelowZero) {
    object_table[silo].state_counter = -5;
    object_table[silo].target = -1;
    // A counter below zero is brought up to 0 and held there as long as there is no target. The
    // second call makes sure the silo really rests and does not start to count up.
    ai_state_open_silo_fire(silo);
    EXPECT_EQ(object_table[silo].state_counter, 0);
    ai_state_open_silo_fire(silo);
    EXPECT_EQ(object_table[silo].state_counter, 0);
}

TEST_F(Silo, TheDoorClosesAndTheCycleEnds) {
    ObjectRecord& o = object_table[silo];
    o.target = -1;
    // Starts just past the shot, with no target, so that nothing but the closing half of the cycle
    // runs. Each call adds one, and on reaching SILO_CYCLE_END the counter goes back to 0, ready
    // for the next round.
    o.state_counter = SILO_FIRE + 1;
    for (i32 k = SILO_FIRE + 1; k < SILO_CYCLE_END; ++k) ai_state_open_silo_fire(silo);
    EXPECT_EQ(o.state_counter, 0);
    // A target given while the silo rests restarts the cycle at once.
    o.state_counter = SILO_CLOSED + 10;
    o.target = enemy;
    ai_state_open_silo_fire(silo);
    EXPECT_EQ(o.state_counter, 0);
    // A neutral target is dropped.
    placement_table[enemy].side = SIDE_NEUTRAL;
    ai_state_open_silo_fire(silo);
    // The enemy turned neutral after it had been chosen, so the silo has to look at the side again
    // on each call and not only when the target is given.
    EXPECT_EQ(o.target, -1);
}

TEST_F(Silo, TheDoorFollowsItsFramesEvenWithNegativeTicks) {
    ObjectRecord& o = object_table[silo];
    def_graphics_table[silo_def].frame_count = 4;
    def_graphics_table[silo_def].actions[0].delay = -7;  // counts as 0: one step a frame
    o.state_counter = SILO_CLOSE;
    // With four frames, 3 is the last one, so the door starts fully through its sequence. A
    // negative delay taken as it stands could upset the count; as 0 it lets three calls bring the
    // closing to its end.
    o.seq_frame_2 = 3;
    o.target = -1;
    for (i32 k = 0; k < 3; ++k) ai_state_open_silo_fire(silo);
    EXPECT_EQ(o.state_counter, SILO_CLOSED);
}

}  // namespace

}  // namespace construction_test_cpp
