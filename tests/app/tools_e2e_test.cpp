// The sound tool and the model viewer as a designer starts them: dunmere2
// with -V1 or -L1 on the demo data set in a real X window, real input, and
// Escape ending the program as a normal quit does.
#include "app/x_session.h"

namespace {

using namespace e2e;

int pixels_in(const Shot& s, int x0, int y0, int x1, int y1, bool (*test)(const unsigned char*)) {
    int n = 0;
    for (int y = y0; y < std::min(y1, s.h); ++y)
        for (int x = x0; x < std::min(x1, s.w); ++x) n += test(s.at(x, y));
    return n;
}
bool red_text(const unsigned char* p) { return p[0] >= 180 && p[1] < 60 && p[2] < 60; }
bool green_text(const unsigned char* p) { return p[1] >= 180 && p[0] < 80 && p[2] < 80; }
bool bright(const unsigned char* p) { return p[0] >= 100 && p[1] >= 100 && p[2] >= 100; }
// The lit row's amber: far more red than blue.
bool amber(const unsigned char* p) { return p[0] >= 120 && p[0] > p[2] + 60; }

::testing::AssertionResult start_tool(GameRun& run, const char* tool_switch) {
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!have_tool(tool)) return ::testing::AssertionFailure() << tool << " is missing: scripts/install-deps installs it";
    if (!copy_demo_data(run.folder.root())) return ::testing::AssertionFailure() << "no demo data set";
    // The sound tool's list stands beside the data folder.
    std::error_code ec;
    std::filesystem::copy_file(demo_data_folder() + "/sounds.lst", run.folder.root() + "/sounds.lst", ec);
    if (ec) return ::testing::AssertionFailure() << "no sounds.lst in the demo data set";
    if (run.server.display().empty()) return ::testing::AssertionFailure() << "the virtual X server did not start";
    if (!run.session.start(run.folder.root(), {tool_switch})) return ::testing::AssertionFailure() << "no program";
    if (!run.session.find_window(60000)) return ::testing::AssertionFailure() << "no window\n" << run.session.log();
    return ::testing::AssertionSuccess();
}

// The list of the demo's sounds with the help beside it; the row under the
// mouse lights up, a left click plays it, Escape ends the program.
TEST(ToolsEndToEnd, TheSoundToolListsLightsAndPlays) {
    GameRun game;
    ASSERT_TRUE(start_tool(game, "-V1"));
    Session& s = game.session;
    Shot shot;
    note("the list and the help");
    ASSERT_TRUE(s.wait_for(30000, &shot, [](const Shot& now) {
        return pixels_in(now, 500, 4, 760, 166, red_text) > 200 && pixels_in(now, 20, 50, 260, 68, bright) > 20;
    })) << s.log();
    note("the first row lit under the mouse");
    bool lit = false;
    for (int attempt = 0; attempt < 3 && !lit; ++attempt) {
        s.point(40, 58);
        lit = s.wait_for(4000, &shot, [](const Shot& now) { return pixels_in(now, 20, 50, 260, 68, amber) > 20; });
    }
    EXPECT_TRUE(lit) << s.log();
    s.click(40, 58);
    note("Escape");
    s.press("Escape");
    ASSERT_TRUE(s.game().wait_end(20000)) << "the tool did not end\n" << s.log();
    EXPECT_EQ(s.game().code(), 0) << s.log();
}

// The viewer without a model: its texts and help, and Escape ends it.
TEST(ToolsEndToEnd, TheModelViewerShowsItsHelpAndEndsOnEscape) {
    GameRun game;
    ASSERT_TRUE(start_tool(game, "-L1"));
    Session& s = game.session;
    Shot shot;
    ASSERT_TRUE(s.wait_for(30000, &shot, [](const Shot& now) {
        return pixels_in(now, 400, 0, 720, 160, green_text) > 200 && pixels_in(now, 16, 20, 200, 80, green_text) > 50;
    })) << s.log();
    s.press("Escape");
    ASSERT_TRUE(s.game().wait_end(20000)) << "the viewer did not end\n" << s.log();
    EXPECT_EQ(s.game().code(), 0) << s.log();
}

}  // namespace
