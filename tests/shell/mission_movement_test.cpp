// A unit driven across the demo map as the player sees it: the test sends the
// tank north of the cliff wall to the open ground south of it, the arrow keys
// keep the view on it, and golden frames (within a tolerance) show it before
// it sets off and where it arrives, past the wall. It never stands on a cliff
// tile on the way.
//
// After a deliberate change to the drawing, look at the frames and write the
// goldens again: tests/shell/fixtures/make_movement_goldens.sh.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ai/orders.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "host/keys.h"
#include "shell/camera.h"
#include "shell/mission_loop.h"
#include "sim/objects.h"
#include "sim/order_codes.h"
#include "sim/weapons.h"
#include "support/game_harness.h"
#include "support/harness.h"
#include "support/golden_frames.h"

namespace mission_movement_test_cpp {

namespace {

constexpr i32 GOLDEN_W = 480, GOLDEN_H = 360;
constexpr i32 TANK_ID = 0x800041;  // "Charlie 1", north of the cliff wall
constexpr i32 GOAL_X = 3000, GOAL_Y = 1200;
constexpr i32 CLIFF_BOTTOM = 32 * 32;  // the wall's last row of tiles ends here
constexpr i32 FRAME_LIMIT = 3000;

// What a player does to keep a unit in view: an arrow key held toward it
// until the view, braking from the speed it has, will come to rest near it.
class Follower {
public:
    explicit Follower(GameHarness& game) : game_(game) {}
    void toward(f32 x, f32 y) {
        axis(x - static_cast<f32>(camera_x), camera_scroll_speed_x, VK_LEFT, VK_RIGHT, held_x_);
        axis(y - static_cast<f32>(camera_y), camera_scroll_speed_y, VK_UP, VK_DOWN, held_y_);
    }
    void let_go() {
        if (held_x_) game_.hold(held_x_, false);
        if (held_y_) game_.hold(held_y_, false);
        held_x_ = held_y_ = 0;
    }
    bool settled() const { return !held_x_ && !held_y_ && camera_scroll_speed_x == 0 && camera_scroll_speed_y == 0; }
    bool scrolled = false;

private:
    static constexpr f32 BRAKE = 8.0f;  // the view's braking per simulation step's time
    static constexpr f32 NEAR = 24.0f;

    void axis(f32 off, f32 speed, u32 back, u32 forward, u32& held) {
        // Where the view stops when let go now (a step late, as a key is seen).
        const f32 v = speed < 0.0f ? -speed : speed;
        f32 run = v;
        for (f32 left = v; left > 0.0f; left -= BRAKE) run += left;
        const f32 rest = off - (speed < 0 ? -run : run);
        const u32 want = rest > NEAR ? forward : rest < -NEAR ? back : 0;
        if (want == held) return;
        if (held) game_.hold(held, false);
        if (want) {
            game_.hold(want, true);
            scrolled = true;
        }
        held = want;
    }
    GameHarness& game_;
    u32 held_x_ = 0, held_y_ = 0;
};

bool on_cliff(const PlacementRecord& p) {
    TerrainQueryScope tiles(TERRAIN_QUERY_TILES_ONLY);
    return map_terrain_class_at(static_cast<i32>(p.x), static_cast<i32>(p.y)) == TERRAIN_CLIFF;
}

void expect_golden(const char* name, const std::vector<u16>& view) {
    ASSERT_EQ(view.size(), static_cast<size_t>(GOLDEN_W) * GOLDEN_H) << name << " was not drawn";
    golden_dump_frame(name, view);
    const std::string path = golden_path(DUNMERE_FIXTURES, name);
    if (golden_regenerating()) {
        ASSERT_TRUE(golden_write(path, GOLDEN_W, GOLDEN_H, view));
    }
    const std::vector<u16> golden = golden_read(path, GOLDEN_W, GOLDEN_H);
    ASSERT_EQ(golden.size(), view.size()) << name << ": no golden frame";
    EXPECT_LE(golden_differing_pixels(view, golden), GOLDEN_W * GOLDEN_H / 1000) << name;
}

TEST(DemoMovement, TheTankDrivesRoundTheCliffWhileTheViewFollowsIt) {
    GameHarness game;
    if (!game.ok()) GTEST_SKIP() << "no demo data set or window";
    ASSERT_TRUE(game.load_mission(1));

    Follower view(game);
    std::vector<u16> before, after;
    i32 tank = -1, ordered_at = -1, cliff_frames = 0;
    f32 start_x = 0.0f, start_y = 0.0f, start_tank_y = 0.0f, end_x = 0.0f, end_y = 0.0f;
    f32 end_camera_x = 0.0f, end_camera_y = 0.0f;
    game.run_mission(
        [&](i32 frame) {
            if (frame == 0) {
                // The pointer rests in the window away from its edges (where
                // it would scroll) and out of the frames compared.
                inject_mouse_move(620, 460);
                start_x = static_cast<f32>(camera_x);
                start_y = static_cast<f32>(camera_y);
                tank = obj_find_dynamic_by_id(TANK_ID) - 1;
                if (tank >= 0) start_tank_y = placement_table[tank].y;
            }
            if (tank < 0) {
                mission_end_state = GameHarness::STOPPED_BY_HARNESS;
                return;
            }
            const PlacementRecord& p = placement_table[tank];
            if (on_cliff(p)) ++cliff_frames;
            view.toward(p.x, p.y);
            if (!view.settled() || !mission_frame_drawn) return;
            if (ordered_at < 0) {
                // The tank waits north of the wall: look, then send it south.
                before = game.view_centre(GOLDEN_W, GOLDEN_H);
                ASSERT_EQ(ai_give_order(tank, GOAL_X, GOAL_Y, 0, ORDER_MOVE, ORDER_NOW), 1);
                ordered_at = frame;
                return;
            }
            const ObjectRecord& o = object_table[tank];
            const bool arrived = o.process == wpn_run_next_order || (o.vel_x == 0.0f && o.vel_y == 0.0f);
            if (frame > ordered_at + 10 && arrived && after.empty()) {
                after = game.view_centre(GOLDEN_W, GOLDEN_H);
                end_x = p.x;
                end_y = p.y;
                end_camera_x = static_cast<f32>(camera_x);
                end_camera_y = static_cast<f32>(camera_y);
                mission_end_state = GameHarness::STOPPED_BY_HARNESS;
            }
        },
        FRAME_LIMIT);
    view.let_go();

    ASSERT_GE(tank, 0) << "the demo mission has no tank north of the cliff";
    EXPECT_LT(start_tank_y, static_cast<f32>(CLIFF_BOTTOM)) << "the tank starts north of the wall";
    ASSERT_GE(ordered_at, 0) << "the view never came to rest on the tank";
    EXPECT_TRUE(view.scrolled);
    EXPECT_GT(std::hypot(end_camera_x - start_x, end_camera_y - start_y), 1000.0f)
        << "the arrow keys took the view across the map";
    EXPECT_EQ(cliff_frames, 0) << "the tank stood on the cliff";
    ASSERT_FALSE(after.empty()) << "the tank did not arrive in " << FRAME_LIMIT << " frames";
    EXPECT_GT(end_y, static_cast<f32>(CLIFF_BOTTOM)) << "the tank is past the wall";
    EXPECT_LE(std::hypot(end_x - GOAL_X, end_y - GOAL_Y), 16.0f);
    expect_golden("movement_tank_north_of_cliff", before);
    expect_golden("movement_tank_past_cliff", after);
}

}  // namespace

}  // namespace mission_movement_test_cpp
