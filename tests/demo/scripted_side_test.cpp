// The demo mission's I.L.A. side played by its command scripts alone: no
// order from anyone else, a seeded run of the mission's steps, and what each
// scripted object was told to do read back from the command lists and the
// arrival queue as the steps go.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ai/arrival_queue.h"
#include "sim/command_lists.h"
#include "sim/objects.h"
#include "sim/order_codes.h"
#include "sim/resource_defs.h"
#include "support/scenario.h"

namespace scripted_side_test_cpp {

namespace {

// The scripted objects as the mission places them.
constexpr i32 TANK_ID = 0x80000B, BOAT_ID = 0x800010, BARRACKS_ID = 0x8000F0, PLANE_ID = 0x80000F;
// Where the tank's script sends it: the east end of the bridge.
constexpr f32 BRIDGE_X = 2200.0f, BRIDGE_Y = 2450.0f;
constexpr i32 STEPS = 800;

// True when a running command list holds an order of this code for the unit.
bool ordered(i32 id, i32 code) {
    for (i32 l = 0; l < CMD_LIST_COUNT; ++l) {
        if (list_step[l] == CMD_STEP_IDLE || list_step[l] == CMD_STEP_UNSET) continue;
        for (const auto& step : command_list_table[l].entries)
            for (const CommandListEntry& e : step)
                if (e.actor_id == id && e.order_code == code) return true;
    }
    return false;
}

// The name of the first unit queued for the producer; empty when none is.
std::string queued_by(i32 producer_id) {
    for (const PendingArrival& a : arrival_queue) {
        if (a.def_word == 0 || a.producer_id != producer_id) continue;
        const ResourceDef* d = def_at(a.def_word);
        return d ? std::string(d->name) : std::string("?");
    }
    return {};
}

struct Seen {
    i32 first = -1;
    void at(i32 step, bool now) {
        if (now && first < 0) first = step;
    }
};

TEST(DemoScriptedSide, TheILASideDrivesHuntsPatrolsBuildsAndScoutsByItsScripts) {
    Scenario world(11);
    ASSERT_TRUE(world.load_demo_mission()) << "no demo data set";
    const i32 plane_row = obj_find_by_id(PLANE_ID);
    ASSERT_GT(plane_row, 0);
    const ObjectPose plane_start = Scenario::pose(plane_row);

    Seen tank_moved, tank_at_bridge, tank_hunts, boat_patrols, barracks_queued, plane_scouts;
    std::string queued;
    f32 plane_flew = 0.0f;
    for (i32 step = 0; step < STEPS; ++step) {
        world.run(1);
        tank_moved.at(step, ordered(TANK_ID, ORDER_MOVE));
        if (const i32 tank = obj_find_by_id(TANK_ID); tank > 0) {
            const ObjectPose at = Scenario::pose(tank);
            tank_at_bridge.at(step, std::hypot(at.x - BRIDGE_X, at.y - BRIDGE_Y) < 64.0f);
        }
        // Hunting: an attack on what it found, or a search-and-destroy sweep.
        tank_hunts.at(step, ordered(TANK_ID, ORDER_ATTACK) || ordered(TANK_ID, ORDER_GO_BUILD));
        boat_patrols.at(step, ordered(BOAT_ID, ORDER_PATROL));
        if (queued.empty()) queued = queued_by(BARRACKS_ID);
        barracks_queued.at(step, !queued.empty());
        plane_scouts.at(step, ordered(PLANE_ID, ORDER_RECON));
        if (const i32 plane = obj_find_by_id(PLANE_ID); plane > 0) {
            const ObjectPose at = Scenario::pose(plane);
            plane_flew = std::max(plane_flew, std::hypot(at.x - plane_start.x, at.y - plane_start.y));
        }
    }

    EXPECT_GE(tank_moved.first, 0) << "the tank was never sent to the bridge";
    EXPECT_GE(tank_at_bridge.first, 0) << "the tank never reached the bridge";
    EXPECT_GT(tank_hunts.first, tank_at_bridge.first) << "the tank did not hunt after reaching the bridge";
    EXPECT_GE(boat_patrols.first, 0) << "the boat never patrolled";
    EXPECT_GE(barracks_queued.first, 0) << "the barracks queued nothing";
    EXPECT_EQ(queued, std::string("Infantry"));
    EXPECT_GE(plane_scouts.first, 0) << "the plane never reconnoitred";
    EXPECT_GT(plane_flew, 500.0f) << "the plane stayed where it was";
}

}  // namespace

}  // namespace scripted_side_test_cpp
