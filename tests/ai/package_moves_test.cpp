// A package on the move: the leader goes where it is sent, and once it is
// there its members come up to their places on the fan behind it; a leader
// back home sends its members home too. On a tiny flat map, and with the
// demo mission's recon team.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ai/behaviour_move.h"
#include "ai/orders.h"
#include "ai/state_codes.h"
#include "map/path_requests.h"
#include "map/terrain_classes.h"
#include "sim/armour_classes.h"
#include "sim/objects.h"
#include "sim/type_codes.h"
#include "support/scenario.h"
#include "ui/package_table.h"
#include "ui/packages.h"

namespace package_moves_test_cpp {

namespace {

constexpr f64 PI = 3.14159265358979;

struct Place {
    f64 x, y;
};

// Where member n (1, 2, ...) of the leader's package stands: on the fan
// round the spot 128 behind the leader, as the leader stands now.
Place place_of(i32 leader, i32 n) {
    const PlacementRecord& l = placement_table[leader];
    const f64 h = l.heading * PI / 2048.0;
    const f64 ax = l.x - 128.0 * std::cos(h), ay = l.y + 128.0 * std::sin(h);
    const f64 a = hud_fan_angle(l.heading, n) * PI / 2048.0;
    return {ax + 128.0 * std::cos(a), ay - 128.0 * std::sin(a)};
}

f64 distance_to(i32 row, Place p) { return std::hypot(placement_table[row].x - p.x, placement_table[row].y - p.y); }

bool standing(i32 row) { return object_table[row].vel_x == 0.0f && object_table[row].vel_y == 0.0f; }

// The leader has arrived: it has left the move states and stands.
bool leader_arrived(i32 row) {
    const ObjectProcess p = object_table[row].process;
    return standing(row) && p != ai_state_to_base_2 && p != ai_state_to_base && p != path_follow_handler &&
           p != ai_move_to_point_step;
}

std::vector<i32> members_of(i32 leader) {
    std::vector<i32> rows;
    for (i32 r = group_next_row(object_table[leader]); r > 0 && rows.size() < 20; r = group_next_row(object_table[r]))
        rows.push_back(r);
    return rows;
}

class PackageMoves : public ::testing::Test {
protected:
    Scenario world{11};
    i32 tank_def = 0, rifles_def = 0;

    void SetUp() override {
        world.flat_map(4, 4, TERRAIN_HARD_DIRT);
        tank_def = world.add_def(1, "Tank", DEF_TYPE_LAND, 2.0f, 0, 10.0f);
        rifles_def = world.add_def(2, "Rifles", DEF_TYPE_LAND, 2.0f, ARMOR_INFANTRY, 6.0f);
    }

    // A tank leading `members` riflemen in a line beside it, chained in order
    // as a spawned package chains them.
    std::vector<i32> package(f32 x, f32 y, i32 members, i32 member_role = PACKAGE_ROLE_PROTECTOR) {
        std::vector<i32> rows{world.spawn(tank_def, x, y)};
        for (i32 i = 1; i <= members; ++i) rows.push_back(world.spawn(rifles_def, x - 60.0f * i, y + 40.0f));
        for (size_t i = 0; i < rows.size(); ++i) {
            ObjectRecord& o = object_table[rows[i]];
            group_id(o) = 4;
            group_package(o) = PACKAGE_RESERVED;
            group_role(o) = i == 0 ? PACKAGE_ROLE_PRIMARY : member_role;
            group_leader_row(o) = rows[0];
            group_next_row(o) = i + 1 < rows.size() ? rows[i + 1] : 0;
        }
        return rows;
    }

    // Steps until the leader has arrived; the steps taken (limit when never).
    i32 run_until_leader_arrived(i32 leader, i32 limit) {
        for (i32 n = 1; n <= limit; ++n) {
            world.run(1);
            if (leader_arrived(leader)) return n;
        }
        return limit;
    }
};

TEST_F(PackageMoves, MembersComeUpToTheirPlacesOnceTheLeaderHasArrived) {
    struct Case {
        const char* name;
        f32 from_x, from_y;
        i32 to_x, to_y;
    } const cases[] = {
        {"sent east", 300.0f, 500.0f, 700, 500},
        {"sent north-west", 800.0f, 800.0f, 500, 450},
        {"sent south", 500.0f, 250.0f, 500, 750},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<i32> g = package(c.from_x, c.from_y, 2);
        const i32 leader = g[0];
        std::vector<Place> starts;
        for (size_t i = 1; i < g.size(); ++i) starts.push_back({placement_table[g[i]].x, placement_table[g[i]].y});

        ASSERT_EQ(ai_give_order(leader, c.to_x, c.to_y, 0, ORDER_MOVE, ORDER_NOW), 1);
        const i32 took = run_until_leader_arrived(leader, 1000);
        ASSERT_LT(took, 1000) << "the leader never arrived";
        // Ground units settle within twice their size of a goal.
        EXPECT_LE(std::hypot(placement_table[leader].x - c.to_x, placement_table[leader].y - c.to_y),
                  2.0f * object_table[leader].size);

        for (size_t i = 1; i < g.size(); ++i) {
            const ObjectRecord& m = object_table[g[i]];
            const Place want = place_of(leader, static_cast<i32>(i));
            EXPECT_EQ(m.process, ai_state_go_to_location) << "member " << i << " was not called up";
            EXPECT_NEAR(m.dest_x, want.x, 1.0);
            EXPECT_NEAR(m.dest_y, want.y, 1.0);
            EXPECT_EQ(m.aim_x, m.dest_x) << "the go-to state steers for the aim point";
            EXPECT_EQ(m.aim_y, m.dest_y);
        }

        // The members cover the same ground as the leader, at its speed.
        world.run(took + 100);
        for (size_t i = 1; i < g.size(); ++i) {
            SCOPED_TRACE(i);
            const Place want = place_of(leader, static_cast<i32>(i));
            EXPECT_LE(distance_to(g[i], want), 2.0f * object_table[g[i]].size) << "the member never reached its place";
            EXPECT_GT(distance_to(g[i], starts[i - 1]), 100.0) << "the member stayed where it was";
            EXPECT_TRUE(standing(g[i])) << "the member did not stop at its place";
            EXPECT_NE(object_table[g[i]].process, ai_state_go_to_location);
        }
        EXPECT_TRUE(standing(leader));
        for (i32 r : g) obj_clear_row(r);
    }
}

TEST_F(PackageMoves, OnlyTheLeaderCallsItsMembersUp) {
    // A member that is sent somewhere on its own goes alone; a unit in no
    // package calls nobody.
    const std::vector<i32> g = package(300.0f, 500.0f, 2);
    const i32 loner = world.spawn(tank_def, 300.0f, 900.0f);
    ASSERT_EQ(ai_give_order(g[1], 600, 600, 0, ORDER_MOVE, ORDER_NOW), 1);
    ASSERT_EQ(ai_give_order(loner, 600, 900, 0, ORDER_MOVE, ORDER_NOW), 1);
    ASSERT_LT(run_until_leader_arrived(g[1], 1000), 1000);
    ASSERT_LT(run_until_leader_arrived(loner, 1000), 1000);
    EXPECT_EQ(placement_table[g[0]].x, 300.0f) << "the leader went after its member";
    EXPECT_EQ(placement_table[g[2]].x, 300.0f - 120.0f) << "another member went after it";
    EXPECT_NE(object_table[g[2]].process, ai_state_go_to_location);
}

TEST_F(PackageMoves, ALeaderBackHomeSendsItsMembersHome) {
    const std::vector<i32> g = package(300.0f, 500.0f, 2);
    const i32 leader = g[0];
    for (i32 r : g) {
        object_table[r].home_x = static_cast<i32>(placement_table[r].x);
        object_table[r].home_y = static_cast<i32>(placement_table[r].y);
    }
    ASSERT_EQ(ai_give_order(leader, 700, 500, 0, ORDER_MOVE, ORDER_NOW), 1);
    const i32 out = run_until_leader_arrived(leader, 1000);
    ASSERT_LT(out, 1000);
    world.run(out + 100);  // the members are with it now
    for (size_t i = 1; i < g.size(); ++i)
        ASSERT_LE(distance_to(g[i], place_of(leader, static_cast<i32>(i))), 2.0f * object_table[g[i]].size);

    ASSERT_EQ(ai_give_order(leader, 300, 500, 0, ORDER_RETURN_TO_BASE, ORDER_NOW), 1);
    ASSERT_LT(run_until_leader_arrived(leader, 1000), 1000);
    for (size_t i = 1; i < g.size(); ++i) {
        const ObjectRecord& m = object_table[g[i]];
        EXPECT_EQ(m.process, ai_state_to_base) << "member " << i << " stayed out";
        EXPECT_EQ(m.dest_x, m.home_x);
        EXPECT_EQ(m.dest_y, m.home_y);
        EXPECT_EQ(m.order_list[0], STATE_WAIT_FOR_ORDERS_2);
    }
    world.run(out + 100);
    for (size_t i = 1; i < g.size(); ++i) {
        const ObjectRecord& m = object_table[g[i]];
        EXPECT_LE(distance_to(g[i], {static_cast<f64>(m.home_x), static_cast<f64>(m.home_y)}), 48.0)
            << "member " << i << " never got home";
    }
}

// The demo's recon team: its leader, the tank "Alpha 1", is sent some 400
// units east across open ground; its two riflemen follow it there.
TEST(DemoPackage, TheReconTeamFollowsItsLeader) {
    Scenario world{3};
    if (!world.load_demo_mission()) GTEST_SKIP() << "no demo data set";
    const i32 leader = Scenario::row_named("Alpha 1");
    ASSERT_GE(leader, 0);
    const std::vector<i32> members = members_of(leader);
    ASSERT_EQ(members.size(), 2u) << "the recon team is a tank and two riflemen";
    for (i32 m : members) ASSERT_EQ(hud_group_leader_of(m), leader);
    const f32 x0 = placement_table[leader].x, y0 = placement_table[leader].y;
    const i32 to_x = static_cast<i32>(x0) + 400, to_y = static_cast<i32>(y0);

    ASSERT_EQ(ai_give_order(leader, to_x, to_y, 0, ORDER_MOVE, ORDER_NOW), 1);
    i32 n = 1;
    for (; n <= 1500; ++n) {
        world.run(1);
        if (leader_arrived(leader)) break;
    }
    ASSERT_LE(n, 1500) << "the leader never arrived";
    EXPECT_LE(std::hypot(placement_table[leader].x - to_x, placement_table[leader].y - to_y),
              2.0f * object_table[leader].size);

    // As long again as the leader took, and a margin, brings the riflemen up.
    const i32 bound = n + 150;
    std::vector<i32> reached(members.size(), -1);
    for (i32 k = 0; k < bound; ++k) {
        world.run(1);
        for (size_t i = 0; i < members.size(); ++i)
            if (reached[i] < 0 && distance_to(members[i], place_of(leader, static_cast<i32>(i + 1))) <= 16.0)
                reached[i] = k;
    }
    for (size_t i = 0; i < members.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_GE(reached[i], 0) << "the rifleman never reached its place";
        EXPECT_LE(distance_to(members[i], place_of(leader, static_cast<i32>(i + 1))), 16.0);
        EXPECT_LT(std::hypot(placement_table[members[i]].x - placement_table[leader].x,
                             placement_table[members[i]].y - placement_table[leader].y),
                  400.0)
            << "the rifleman is not with its leader";
    }
}

}  // namespace

}  // namespace package_moves_test_cpp
