// The phase-plan screen and the command scripts' question box in a real X
// window with real input: each shown by a small program of the tests
// (tests/app/entries) over a plain green picture, on the demo's art and fonts,
// clicked and keyed at through xdotool.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/x_session.h"

namespace screens_e2e_test_cpp {

namespace {

using namespace e2e;

// The entry's picture under the screens: (10, 20, 6) in 5-bit steps.
bool ground(const unsigned char* p) { return near(p, 10 << 3, 20 << 3, 6 << 3, 12); }
bool dark(const unsigned char* p) { return p[0] < 40 && p[1] < 40 && p[2] < 40; }

// Pixels of the status column that are mostly red, blue or green: the words
// "Incomplete", "Complete" and "In Progress".
struct StatusInk {
    int red = 0, blue = 0, green = 0;
};
StatusInk status_ink(const Shot& s) {
    StatusInk ink;
    for (int y = 120; y < 300; ++y)
        for (int x = 650; x < 800; ++x) {
            const unsigned char* p = s.at(x, y);
            if (p[0] > 150 && p[1] < 90) ++ink.red;
            if (p[2] > 120 && p[0] < 80 && p[2] > p[1] + 30) ++ink.blue;
            if (p[1] > 90 && p[0] < 90 && p[1] >= p[2]) ++ink.green;
        }
    return ink;
}

struct ScreensEndToEnd : ::testing::Test {
    GameRun run;
    std::string answer_path = run.folder.path() + "/answer.txt";

    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "import"})
            if (!have_tool(tool)) GTEST_FAIL() << tool << " is missing: scripts/install-deps installs it";
        ASSERT_FALSE(run.server.display().empty()) << "the virtual X server did not start";
        ASSERT_TRUE(copy_demo_data(run.folder.root())) << "no demo data set";
    }

    template <typename F> ::testing::AssertionResult start(std::vector<std::string> words, Shot* shot, F shown) {
        std::filesystem::remove(answer_path);
        words.insert(words.begin(), "screens_entry");
        words.push_back(answer_path);
        Session& s = run.session;
        if (!s.start_program(std::string(DUNMERE_BIN_DIR) + "/tests/screens_entry", words, run.folder.root()))
            return ::testing::AssertionFailure() << "the screen did not start";
        if (!s.find_window(30000)) return ::testing::AssertionFailure() << "no window\n" << s.log();
        if (!s.wait_for(30000, shot, shown)) return ::testing::AssertionFailure() << "the screen is not shown\n" << s.log();
        return ::testing::AssertionSuccess();
    }
    // The answer, once the entry has written it.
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
    static bool plan_shown(const Shot& s) {
        if (s.w < 800 || s.h < 600 || ground(s.at(400, 300))) return false;
        const StatusInk ink = status_ink(s);
        return ink.red > 20 && ink.blue > 10 && ink.green > 10;
    }
    // Away from where the mouse was left: the game draws its cursor.
    static bool ground_back(const Shot& s) {
        return s.w >= 800 && s.h >= 600 && ground(s.at(5, 5)) && ground(s.at(300, 300)) && ground(s.at(700, 150)) &&
               ground(s.at(200, 560));
    }
};

TEST_F(ScreensEndToEnd, PhasePlanListsThePhasesAndEscapeOrTheExitButtonGivesTheScreenBack) {
    for (const bool by_escape : {true, false}) {
        SCOPED_TRACE(by_escape ? "Escape" : "exit button");
        Shot shot;
        ASSERT_TRUE(start({"phase"}, &shot, plan_shown));
        note("the phase plan is shown");
        const StatusInk ink = status_ink(shot);
        // Two phases incomplete, one complete, one in progress.
        EXPECT_GT(ink.red, ink.blue);
        if (by_escape) {
            run.session.press("Escape");
        } else {
            run.session.point(400, 550);
            run.session.click(400, 550);
        }
        EXPECT_EQ(answer(20000), "ended");
        EXPECT_TRUE(run.session.wait_for(10000, &shot, ground_back)) << "the picture under the plan is back";
        run.session.game().stop();
    }
}

// The box is 500 x 300 at (200, 110); the refusal darkens only its top 192 rows.
TEST_F(ScreensEndToEnd, QuestionBoxRefusesTheWrongAnswerUntilEscapeThenTakesTheRightOne) {
    Shot shot;
    const auto choosing = [](const Shot& s) {
        return s.w >= 800 && ground(s.at(100, 100)) && dark(s.at(600, 250)) && dark(s.at(600, 380));
    };
    const auto refusing = [](const Shot& s) {
        return s.w >= 800 && dark(s.at(600, 250)) && ground(s.at(600, 380));
    };
    ASSERT_TRUE(start({"question", "2"}, &shot, choosing));
    note("the question box is shown; choosing A");
    run.session.click(400, 170);
    ASSERT_TRUE(run.session.wait_for(5000, &shot, refusing)) << "no refusal\n" << run.session.log();
    note("refused; Escape");
    run.session.press("Escape");
    ASSERT_TRUE(run.session.wait_for(5000, &shot, choosing)) << "the choice did not come back";
    note("choosing B");
    run.session.click(400, 320);
    EXPECT_EQ(answer(20000), "2");
    EXPECT_TRUE(run.session.wait_for(10000, &shot, ground_back)) << "the picture under the box is back";
}

}  // namespace

}  // namespace screens_e2e_test_cpp
