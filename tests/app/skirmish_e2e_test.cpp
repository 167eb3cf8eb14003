// The skirmish set-up screen in a real X window with real input: shown by a
// small program of the tests (tests/app/entries) on the demo's art and fonts
// with two maps of the test's own; the player picks a map, an army, both
// patterns and the difficulty, then starts, or goes back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/x_session.h"

namespace skirmish_e2e_test_cpp {

namespace {

using namespace e2e;

constexpr int SWATCH_TOP = 410;  // the demo offers more than six patterns
int swatch_x(int d) { return 543 + 39 * d; }

struct SkirmishEndToEnd : ::testing::Test {
    GameRun run;
    std::string answer_path = run.folder.path() + "/answer.txt";

    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "import"})
            if (!have_tool(tool)) GTEST_FAIL() << tool << " is missing: scripts/install-deps installs it";
        ASSERT_FALSE(run.server.display().empty()) << "the virtual X server did not start";
        ASSERT_TRUE(copy_demo_data(run.folder.root())) << "no demo data set";
        run.folder.write("data/missions/miss50.mis", "MISSION_DESC \"Twin_Rivers\" data\\tgas\\infoimag.tga\n");
        run.folder.write("data/missions/miss52.mis", "MISSION_DESC \"Coast_Raid\"\n");
    }
    ::testing::AssertionResult start(Shot* shot) {
        Session& s = run.session;
        if (!s.start_program(std::string(DUNMERE_BIN_DIR) + "/tests/skirmish_entry", {"skirmish_entry", answer_path},
                             run.folder.root()))
            return ::testing::AssertionFailure() << "the screen did not start";
        if (!s.find_window(30000)) return ::testing::AssertionFailure() << "no window\n" << s.log();
        if (!s.wait_for(30000, shot, shown)) return ::testing::AssertionFailure() << "the screen is not shown\n" << s.log();
        return ::testing::AssertionSuccess();
    }
    std::string answer(int ms) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until) {
            std::ifstream in(answer_path);
            std::stringstream text;
            text << in.rdbuf();
            if (!text.str().empty()) return text.str();
            pause_ms(100);
        }
        return "<none>";
    }
    // The demo's background (dark olive) and its Start plate (green).
    static bool shown(const Shot& s) {
        if (s.w < 800 || s.h < 600) return false;
        const unsigned char* ground = s.at(20, 301);
        const unsigned char* start = s.at(470, 590);
        return near(ground, 32, 40, 24, 16) && start[1] > 80 && start[0] < 60;
    }
    // The frame of swatch d in the colour given (8-bit).
    static auto framed(int d, int r, int g, int b) {
        return [=](const Shot& s) { return s.w >= 800 && near(s.at(swatch_x(d), SWATCH_TOP), r, g, b, 12); };
    }
};

TEST_F(SkirmishEndToEnd, ThePlayerChoosesMapArmyPatternsAndDifficultyThenStarts) {
    Shot shot;
    ASSERT_TRUE(start(&shot));
    note("the set-up screen is shown; choosing the second map, I.L.A., patterns 3 and 4, Hard");
    Session& s = run.session;
    s.click(300, 75 + 16 + 18 - 5);
    s.click(400, 391);
    s.click(swatch_x(3) + 10, 425, 3);
    ASSERT_TRUE(s.wait_for(5000, &shot, framed(3, 248, 48, 48))) << "the player's frame is not on the fourth swatch";
    s.click(swatch_x(4) + 10, 425);
    ASSERT_TRUE(s.wait_for(5000, &shot, framed(4, 216, 216, 128))) << "the computer's frame is not on the fifth swatch";
    s.click(659 + 100, 308 + 20);
    note("starting");
    s.click(460, 588);
    // Started on mission 52; the player I.L.A. (army word 0), the computer
    // U.S.; patterns 3 and 4; Hard.
    EXPECT_EQ(answer(20000), "1 52 0 1 3 4 2");
}

TEST_F(SkirmishEndToEnd, BackLeavesWithoutAStart) {
    Shot shot;
    ASSERT_TRUE(start(&shot));
    note("the set-up screen is shown; Back");
    run.session.click(60, 588);
    const std::string a = answer(20000);
    EXPECT_EQ(a.substr(0, 2), "0 ") << a;
}

}  // namespace

}  // namespace skirmish_e2e_test_cpp
