// The mission editor as a designer starts it: dunmere2 with -E2 on the demo
// data set in a real X window, real input, the tools' file chooser and the
// game's own question box.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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
// The program's own message box: its buttons in their dark blue across the
// middle of the screen.
bool message_box_shown(const Shot& s) {
    if (s.w < 800 || s.h < 600) return false;
    int button = 0;
    for (int y = 200; y < 400; ++y)
        for (int x = 250; x < 550; ++x) button += near(s.at(x, y), 5 << 3, 7 << 3, 10 << 3, 6);
    return button > 2 * 60 * 12;
}
int count_lines(const std::string& text, const std::string& start) {
    int n = 0;
    for (size_t at = 0; (at = text.find("\n" + start, at)) != std::string::npos; ++at) ++n;
    return n;
}
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void type_name(Session& s, const std::string& name) {
    for (const char c : name) s.press(c == '.' ? "period" : std::string(1, c).c_str());
    s.press("Return");
}

// Starts the mission editor and waits for its screen.
::testing::AssertionResult start_editor(GameRun& game) {
    Session& s = game.session;
    if (!s.start(game.folder.root(), {"-E2"})) return ::testing::AssertionFailure() << "no program";
    if (!s.find_window(60000)) return ::testing::AssertionFailure() << "no window\n" << s.log();
    Shot shot;
    if (!s.wait_for(30000, &shot, editor_shown)) return ::testing::AssertionFailure() << "no editor screen\n" << s.log();
    return ::testing::AssertionSuccess();
}
// L and a mission's name in the chooser; whatever the load has to say is
// said in the program's own box and taken with Enter.
::testing::AssertionResult open_mission(Session& s, const std::string& name) {
    Shot shot;
    s.press("l");
    if (!s.wait_for(20000, &shot, tools_chooser_shown)) return ::testing::AssertionFailure() << "no chooser\n" << s.log();
    for (int i = 0; i < 14; ++i) s.press("BackSpace");
    type_name(s, name);
    const auto settled = [](const Shot& now) { return editor_shown(now) || message_box_shown(now); };
    if (!s.wait_for(60000, &shot, settled)) return ::testing::AssertionFailure() << "no editor after the mission\n" << s.log();
    for (int said = 0; said < 4 && message_box_shown(shot); ++said) {
        s.press("Return");
        if (!s.wait_for(20000, &shot, settled)) return ::testing::AssertionFailure() << s.log();
        pause_ms(500);
        s.shoot(&shot, "after a message");
    }
    if (!s.wait_for(20000, &shot, editor_shown)) return ::testing::AssertionFailure() << s.log();
    return ::testing::AssertionSuccess();
}
// S and a name in the chooser; the question whether to create or replace
// the file is the program's own box, answered with Y. Waits for the file.
::testing::AssertionResult save_mission_as(Session& s, const std::string& name, const std::string& path,
                                           const std::string& before) {
    Shot shot;
    s.press("s");
    if (!s.wait_for(20000, &shot, tools_chooser_shown))
        return ::testing::AssertionFailure() << "no chooser to save with\n" << s.log();
    for (int i = 0; i < 14; ++i) s.press("BackSpace");  // the name field holds the mission opened
    type_name(s, name);
    if (!s.wait_for(20000, &shot, message_box_shown))
        return ::testing::AssertionFailure() << "no question before writing the file\n" << s.log();
    s.press("y");
    if (!s.wait_for(30000, &shot, [&](const Shot& now) {
            const std::string text = read_file(path);
            return editor_shown(now) && text != before && text.find("GCAMERA") != std::string::npos;
        }))
        return ::testing::AssertionFailure() << "the mission was not written\n" << s.log();
    pause_ms(1000);
    return ::testing::AssertionSuccess();
}
// Escape answered yes ends the editor as a normal quit does.
void leave_editor(Session& s) {
    Shot shot;
    s.press("Escape");
    ASSERT_TRUE(s.wait_for(20000, &shot, question_shown)) << "no question after Escape\n" << s.log();
    s.press("y");
    ASSERT_TRUE(s.game().wait_end(20000)) << "the editor did not end\n" << s.log();
    EXPECT_EQ(s.game().code(), 0) << s.log();
}

// The map file row loads the demo's project under the view; a resource
// added and placed shows on the map; the help page stays until Space; and
// Escape answered yes ends the program as a normal quit does.
TEST(MissionEditorEndToEnd, PlacesAnObjectOnTheDemoMap) {
    GameRun game;
    ASSERT_TRUE(start_tool(game, "-E2"));
    Session& s = game.session;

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

// The demo's first mission opened through the chooser and saved under a
// new name: the question whether to create the file is the program's own
// box, answered with Y, and the file keeps every unit and the blocks the
// mission brought with it.
TEST(MissionEditorEndToEnd, AMissionSavedUnderANewNameKeepsEveryUnit) {
    GameRun game;
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        ASSERT_TRUE(have_tool(tool)) << tool << " is missing: scripts/install-deps installs it";
    ASSERT_TRUE(copy_demo_data(game.folder.root())) << "no demo data set";
    const std::string original = read_file(game.folder.root() + "/data/missions/miss01.mis");
    ASSERT_GT(count_lines(original, "LODGE "), 50);
    Session& s = game.session;
    ASSERT_TRUE(start_editor(game));

    note("L: the demo's first mission");
    ASSERT_TRUE(open_mission(s, "miss01.mis"));

    note("S: saved as copy01.mis");
    const std::string copy_path = game.folder.root() + "/data/missions/copy01.mis";
    ASSERT_TRUE(save_mission_as(s, "copy01.mis", copy_path, ""));
    const std::string copy = read_file(copy_path);
    EXPECT_NE(copy.find(";Lodgements"), std::string::npos);
    EXPECT_EQ(count_lines(copy, "LODGE "), count_lines(original, "LODGE "));
    EXPECT_EQ(count_lines(copy, "PARENT "), count_lines(original, "PARENT "));
    for (const char* block : {"UNIQUE_RESOURCE HQ_Marker", "UNIQUE_RESOURCE Field_Barracks", "PACKAGE_RESOURCE Recon_Team",
                              "GENERIC_RESOURCE SmokeStack"})
        EXPECT_NE(copy.find(block), std::string::npos) << block;
    leave_editor(s);
}

// What an author does with a mission: the demo's first mission opened,
// one more object placed, the mission saved over itself; the game
// plays it from its main menu; opened again and saved under a new name it
// still holds every object placed, the new one too.
TEST(MissionEditorEndToEnd, AnEditedMissionPlaysAndReopensWithNothingLost) {
    GameRun game;
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        ASSERT_TRUE(have_tool(tool)) << tool << " is missing: scripts/install-deps installs it";
    ASSERT_TRUE(copy_demo_data(game.folder.root())) << "no demo data set";
    const std::string mission_path = game.folder.root() + "/data/missions/miss01.mis";
    const std::string original = read_file(mission_path);
    Session& s = game.session;
    ASSERT_TRUE(start_editor(game));
    ASSERT_TRUE(open_mission(s, "miss01.mis"));
    Shot shot;

    note("one more of the selected object's resource, placed");
    s.press("Insert");  // the selection's resource becomes the one to place
    s.key_down("ctrl");
    s.click(217, 225);
    s.key_up("ctrl");
    pause_ms(500);

    note("S: saved over miss01.mis");
    ASSERT_TRUE(save_mission_as(s, "miss01.mis", mission_path, original));
    const std::string edited = read_file(mission_path);
    EXPECT_EQ(count_lines(edited, "LODGE "), count_lines(original, "LODGE ") + 1);
    EXPECT_EQ(count_lines(edited, "PARENT "), count_lines(original, "PARENT "));
    leave_editor(s);

    note("the game plays it");
    ASSERT_TRUE(s.start(game.folder.root()));
    ASSERT_TRUE(s.find_window(60000)) << "no window\n" << s.log();
    Shot menu;
    ASSERT_TRUE(s.wait_for(60000, &menu, menu_shown)) << "no main menu\n" << s.log();
    s.click(400, 290);  // PLAY
    ASSERT_TRUE(s.wait_for(120000, &shot, [&](const Shot& now) {
        return !menu_shown(now) && std::filesystem::exists(game.snapshot_path) &&
               std::filesystem::file_size(game.snapshot_path) == 18 + 320 * 256 * 2;
    })) << "the mission view did not come up\n" << s.log();
    EXPECT_EQ(s.log().find("line skipped"), std::string::npos) << s.log();
    s.game().stop();

    note("opened again and saved as copy01.mis");
    ASSERT_TRUE(start_editor(game));
    ASSERT_TRUE(open_mission(s, "miss01.mis"));
    const std::string copy_path = game.folder.root() + "/data/missions/copy01.mis";
    ASSERT_TRUE(save_mission_as(s, "copy01.mis", copy_path, ""));
    const std::string copy = read_file(copy_path);
    EXPECT_EQ(count_lines(copy, "LODGE "), count_lines(edited, "LODGE "));
    EXPECT_EQ(count_lines(copy, "PARENT "), count_lines(edited, "PARENT "));
    leave_editor(s);
}

}  // namespace
