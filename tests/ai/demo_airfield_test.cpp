// The demo mission's airfield and transport: the plane by the runway and the
// helicopter on its pad take off to their cruising heights, and the troop
// truck's squad gets out, all in the first minute of play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ai/behaviour_aircraft.h"
#include "sim/objects.h"
#include "support/scenario.h"

namespace {

i32 row_named(const char* name) {
    for (i32 r = 0; r < obj_used_rows(); ++r)
        if (!obj_row_is_free(r) && std::strcmp(object_table[r].name, name) == 0) return r;
    return -1;
}

TEST(DemoAirfield, APlaneAndAHelicopterTakeOffAndTheSquadGetsOut) {
    Scenario world{3};
    if (!world.load_demo_mission()) GTEST_SKIP() << "no demo data set";
    const i32 swift = row_named("Swift"), kite = row_named("Kite"), riders = row_named("Riders"),
              lift = row_named("Lift"), pad = row_named("West Pad");
    ASSERT_GE(swift, 0);
    ASSERT_GE(kite, 0);
    ASSERT_GE(riders, 0);
    ASSERT_GE(lift, 0);
    ASSERT_GE(pad, 0);
    ASSERT_EQ(object_table[riders].carrier, lift + 1) << "the squad starts aboard";
    const f32 runway_x = placement_table[row_named("Home Strip")].x;
    i32 swift_highest = 0, kite_highest = 0;
    f32 rolled_from = 0.0f;
    for (i32 n = 0; n < 600; ++n) {
        world.run(1);
        if (rolled_from == 0.0f && placement_table[swift].altitude == 2) rolled_from = placement_table[swift].x;
        swift_highest = std::max<i32>(swift_highest, placement_table[swift].altitude);
        kite_highest = std::max<i32>(kite_highest, placement_table[kite].altitude);
    }
    EXPECT_GE(swift_highest, object_table[swift].alt_delta * 64) << "the plane never climbed to its height";
    EXPECT_GT(rolled_from, runway_x) << "the plane did not roll from the runway's start";
    EXPECT_GE(kite_highest, object_table[kite].alt_delta * 64) << "the helicopter never climbed to its height";
    EXPECT_GT(object_table[kite].alt_delta, 0);
    EXPECT_EQ(object_table[riders].carrier, 0) << "the squad stayed aboard";
    EXPECT_GT(std::hypot(placement_table[riders].x - placement_table[lift].x,
                         placement_table[riders].y - placement_table[lift].y),
              object_table[lift].size)
        << "the squad never left the truck's side";
}

}  // namespace
