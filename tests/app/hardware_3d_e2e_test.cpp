// -H1 in a real X window: the menu and the demo mission come through the 3D
// device, and the window shows what the game drew.
#include "x_session.h"

namespace hardware_3d_e2e_test_cpp {

namespace {

using namespace e2e;

TEST(Hardware3dEndToEnd, TheDemoMissionPlaysThroughTheDevice) {
    GameRun game;
    Session& s = game.session;
    Shot menu;
    ASSERT_TRUE(play_demo_mission(game, &menu, {"-H1"}));
    pause_ms(1000);
    Shot mission;
    ASSERT_TRUE(s.shoot(&mission, "mission"));
    // The game's own picture of the view is in the window.
    Tga snapshot;
    ASSERT_TRUE(read_tga16(game.snapshot_path, &snapshot));
    const double share = share_matching(mission, snapshot, 3);
    char text[64];
    std::snprintf(text, sizeof text, "the game's picture matches %.2f of the mission shot", share);
    note(text);
    EXPECT_GT(share, 0.6);
    // Nothing told the player the device was missing.
    EXPECT_EQ(s.log().find("Direct3D"), std::string::npos) << s.log();
    EXPECT_EQ(s.log().find("D3D"), std::string::npos) << s.log();
    s.game().stop();
}

}  // namespace

}  // namespace hardware_3d_e2e_test_cpp
