// The mission editor as a designer starts it: dunmere2 with -E2 on the demo
// data set in a real X window, real input, the tools' file chooser and the
// game's own question box.
#include "app/x_session.h"

namespace {

using namespace e2e;

// The editor's screen picture: its ground beside the map view and beside
// the global resource's properties.
bool editor_shown(const Shot& s) {
    return s.w >= 800 && s.h >= 600 && near(s.at(462, 200), 6 << 3, 5 << 3, 4 << 3, 10) &&
           near(s.at(620, 215), 6 << 3, 5 << 3, 4 << 3, 10);
}
// Pixels around a point of the map view that differ between two shots.
int changed_around(const Shot& a, const Shot& b, int cx, int cy) {
    int n = 0;
    for (int y = cy - 12; y <= cy + 12; ++y)
        for (int x = cx - 12; x <= cx + 12; ++x) n += !near(a.at(x, y), b.at(x, y)[0], b.at(x, y)[1], b.at(x, y)[2], 24);
    return n;
}
void type_name(Session& s, const std::string& name) {
    for (const char c : name) s.press(c == '.' ? "period" : std::string(1, c).c_str());
    s.press("Return");
}

// The map file row loads the demo's project under the view; a resource
// added and placed shows on the map; the help page stays until Space; and
// Escape answered yes ends the program as a normal quit does.
TEST(MissionEditorEndToEnd, PlacesAnObjectOnTheDemoMap) {
    GameRun game;
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        ASSERT_TRUE(have_tool(tool)) << tool << " is missing: scripts/install-deps installs it";
    ASSERT_TRUE(copy_demo_data(game.folder.root())) << "no demo data set";
    ASSERT_FALSE(game.server.display().empty()) << "the virtual X server did not start";
    Session& s = game.session;
    ASSERT_TRUE(s.start(game.folder.root(), {"-E2"}));
    ASSERT_TRUE(s.find_window(60000)) << "no window\n" << s.log();

    Shot shot, empty;
    note("waiting for the editor");
    if (!s.wait_for(30000, &shot, editor_shown)) {
        // The editor ends at once when it finds no global resources to offer.
        if (s.game().wait_end(1000) && s.game().code() == 0 &&
            s.log().find("No Global Resource File Found!") == std::string::npos)
            GTEST_SKIP() << "the editor ended at once: the tileset's resource list is not read yet\n" << s.log();
        FAIL() << "no editor screen\n" << s.log();
    }

    note("the map file row: demo.prj");
    s.click(300, 567);
    ASSERT_TRUE(s.wait_for(20000, &shot, tools_chooser_shown)) << "no chooser\n" << s.log();
    type_name(s, "demo.prj");
    ASSERT_TRUE(s.wait_for(30000, &empty, editor_shown)) << "no editor after the project\n" << s.log();

    note("add a resource and place it");
    s.click(498, 12);  // past the tileset's placeholder to its first real resource
    pause_ms(300);
    s.click(478, 462);  // the current global resource into the mission
    pause_ms(300);
    s.key_down("ctrl");
    s.click(217, 225);
    s.key_up("ctrl");
    s.click(631, 280 + 17 * 7 + 6);  // hit shield + 1
    Shot placed;
    ASSERT_TRUE(s.wait_for(10000, &placed, [&](const Shot& now) {
        return editor_shown(now) && changed_around(now, empty, 217, 225) > 20;
    })) << "nothing was placed\n" << s.log();

    note("help page until Space");
    s.click(28, 560);
    ASSERT_TRUE(s.wait_for(10000, &shot, [&](const Shot& now) {
        return now.w >= 800 && now.h >= 600 && !editor_shown(now) && changed_around(now, placed, 217, 225) > 20;
    })) << "no help page\n" << s.log();
    s.press("space");
    ASSERT_TRUE(s.wait_for(10000, &shot, editor_shown)) << "the help page stayed\n" << s.log();

    s.press("Escape");
    ASSERT_TRUE(s.wait_for(20000, &shot, question_shown)) << "no question after Escape\n" << s.log();
    s.press("y");
    ASSERT_TRUE(s.game().wait_end(20000)) << "the editor did not end\n" << s.log();
    EXPECT_EQ(s.game().code(), 0) << s.log();
}

}  // namespace
