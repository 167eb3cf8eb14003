// A skirmish from the main menu in a real X window with real input: SKIRMISH
// opens the set-up screen, Start plays the demo's skirmish map against the
// computer, standing down shows the debrief with only its Main menu button,
// the debrief's emblem rolls the credits (Esc skips to the flash) and Main
// menu leads back to the menu.
#include <filesystem>

#include "app/demo_screens.h"
#include "app/x_session.h"

namespace skirmish_game_e2e_test_cpp {

namespace {

using namespace e2e;

// Mean brightness of a coarse grid over the window.
int brightness(const Shot& s) {
    long sum = 0, n = 0;
    for (int y = 10; y < s.h; y += 40)
        for (int x = 10; x < s.w; x += 40) {
            const unsigned char* p = s.at(x, y);
            sum += p[0] + p[1] + p[2];
            ++n;
        }
    return n ? static_cast<int>(sum / (3 * n)) : 0;
}

TEST(SkirmishGameEndToEnd, FromTheMenuThroughTheDebriefAndTheCreditsBackToTheMenu) {
    GameRun run;
    Session& s = run.session;
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!have_tool(tool)) GTEST_FAIL() << tool << " is missing: scripts/install-deps installs it";
    ASSERT_TRUE(copy_demo_data(run.folder.root())) << "no demo data set";
    std::filesystem::create_directories(run.folder.root() + "/data/gamesave");
    ASSERT_FALSE(run.server.display().empty()) << "the virtual X server did not start";
    ASSERT_TRUE(s.start(run.folder.root(), {})) << "the game did not start";
    ASSERT_TRUE(s.find_window(60000)) << "no window\n" << s.log();
    Shot shot;
    ASSERT_TRUE(s.wait_for(60000, &shot, menu_shown)) << "no main menu\n" << s.log();

    note("SKIRMISH");
    s.click(300, 350);
    ASSERT_TRUE(s.wait_for(30000, &shot, skirmish_setup_shown)) << "no set-up screen\n" << s.log();
    note("set-up shown; Start");
    std::filesystem::remove(run.snapshot_path);
    s.click(470, 590);
    const bool mission_up = s.wait_for(120000, &shot, [&](const Shot& now) {
        return !skirmish_setup_shown(now) && !menu_shown(now) && std::filesystem::exists(run.snapshot_path) &&
               std::filesystem::file_size(run.snapshot_path) == 18 + 320 * 256 * 2;
    });
    ASSERT_TRUE(mission_up) << "the skirmish did not start\n" << s.log();
    note("skirmish under way");
    pause_ms(8000);

    ASSERT_TRUE(ask_to_stand_down(s, &shot)) << "no stand-down question\n" << s.log();
    s.press("y");
    ASSERT_TRUE(s.wait_for(30000, &shot, debrief_shown)) << "no debrief\n" << s.log();
    note("debrief shown");
    pause_ms(1500);
    ASSERT_TRUE(s.shoot(&shot, "debrief"));
    EXPECT_FALSE(plate(shot.at(420, 582))) << "a skirmish offers no Replay";
    EXPECT_FALSE(plate(shot.at(420, 558))) << "a skirmish offers no Continue";

    note("the emblem: credits");
    s.click(130, 240);
    ASSERT_TRUE(s.wait_for(20000, &shot, [](const Shot& now) { return !debrief_shown(now); }))
        << "the credits did not start\n" << s.log();
    pause_ms(1500);
    note("Esc: the flash");
    s.press("Escape");
    int brightest = 0;
    const bool back = s.wait_for(30000, &shot, [&](const Shot& now) {
        brightest = std::max(brightest, brightness(now));
        return debrief_shown(now);
    });
    ASSERT_TRUE(back) << "the debrief did not come back after the credits\n" << s.log();
    EXPECT_GT(brightest, 150) << "no flash seen";

    note("Main menu");
    s.click(75, 589);
    ASSERT_TRUE(s.wait_for(30000, &shot, menu_shown)) << "the main menu did not come back\n" << s.log();
    EXPECT_FALSE(s.game().ended());
}

}  // namespace

}  // namespace skirmish_game_e2e_test_cpp
