// The whole program on the demo data: start-up, the front end and the one
// orderly shutdown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/dialog.h"
#include "host/window.h"
#include "net/session.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "render3d/device.h"
#include "shell/shell.h"
#include "support/harness.h"

namespace {

struct ProgramRun : ::testing::Test {
    TempFolder folder;
    ExitGuard exits;
    FakeClock clock;
    void SetUp() override {
        host_dialog_reset();
        host_dialog_force_headless(true);
    }
    void TearDown() override {
        unsetenv("DUNMERE_CLOSE_AFTER_PUMPS");
        host_dialog_force_headless(false);
    }
};

TEST_F(ProgramRun, ClosingTheWindowIsANormalQuit) {
    ASSERT_TRUE(copy_demo_data(folder.root()));  // start-up loads the effect sounds
    setenv("DUNMERE_CLOSE_AFTER_PUMPS", "5", 1);
    const int code = exit_code_of([] { shell_main("dunmere2 -G1", SHOW_HIDDEN, NETWORK_START_MENU); });
    EXPECT_EQ(code, EXIT_CODE_QUIT);
    EXPECT_EQ(quit_code, 2);
    EXPECT_EQ(main_window, nullptr);
    EXPECT_GE(host_window_collections(), 6);
    EXPECT_NE(net_application_guid, nullptr);
    EXPECT_FLOAT_EQ(depth_bias, 0.95f);
    EXPECT_EQ(ground_separation_on, 1);
}

// The start-up asks the 3D probe only when the H switch asked for the device,
// and switches 3D on exactly when the probe finds one.
TEST_F(ProgramRun, PlatformStartProbesThreeDOnlyWhenAsked) {
    for (const i32 asked : {0, 1}) {
        SCOPED_TRACE(asked);
        hardware_3d_requested = asked;
        windowed_display = 1;
        hardware_3d_on = 1;
        ASSERT_EQ(plat_init(SHOW_HIDDEN), 1);
        EXPECT_NE(main_window, nullptr);
        EXPECT_EQ(quit_code, 0);
        EXPECT_EQ(hardware_3d_on, asked ? plat_probe_3d() : 0);
        host_window_destroy(main_window);
        main_window = nullptr;
    }
    hardware_3d_requested = 0;
    windowed_display = 0;
    hardware_3d_on = 0;
}

TEST_F(ProgramRun, NoWindowReturnsAFailure) {
    const char* old = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = old ? old : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    const int code =
        exit_code_of([] { EXPECT_EQ(shell_main("dunmere2 -G1", SHOW_HIDDEN, NETWORK_START_MENU), EXIT_CODE_FAILURE); });
    if (old)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(code, -1);
    EXPECT_EQ(host_dialog_count(), 0); // no message either
}

}  // namespace
