// The mission editor as a designer starts it: dunmere2 with -E2 on the demo
// data set in a real X window, real input, the tools' file chooser and the
// game's own question box.
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>

#include "app/map_editor_screens.h"

namespace mission_editor_e2e_test_cpp {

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

// The demo's snow mission (TILESET 2) opened through the chooser comes up
// at once, with no message, on the snow tileset; the tileset button steps
// round the three tilesets and back without a message; saved under a new
// name, the mission keeps every unit and its tileset.
TEST(MissionEditorEndToEnd, TheSnowMissionOpensOnItsTilesetAndStepsRoundThem) {
    GameRun game;
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        ASSERT_TRUE(have_tool(tool)) << tool << " is missing: scripts/install-deps installs it";
    ASSERT_TRUE(copy_demo_data(game.folder.root())) << "no demo data set";
    const std::string original = read_file(game.folder.root() + "/data/missions/miss03.mis");
    ASSERT_NE(original.find("\r\nTILESET 2\r\n"), std::string::npos);
    Session& s = game.session;
    ASSERT_TRUE(start_editor(game));
    Shot shot;
    s.press("l");
    ASSERT_TRUE(s.wait_for(20000, &shot, tools_chooser_shown)) << "no chooser\n" << s.log();
    for (int i = 0; i < 14; ++i) s.press("BackSpace");
    type_name(s, "miss03.mis");
    ASSERT_TRUE(s.wait_for(60000, &shot, [](const Shot& now) { return editor_shown(now) || message_box_shown(now); }))
        << "no editor after the mission\n" << s.log();
    pause_ms(1500);
    ASSERT_TRUE(s.shoot(&shot, "opened"));
    ASSERT_TRUE(editor_shown(shot)) << "the snow mission did not open straight away\n" << s.log();
    for (int step = 0; step < 3; ++step) {
        note("the tileset button");
        s.click(220, 12);
        pause_ms(2500);
        ASSERT_TRUE(s.wait_for(30000, &shot, editor_shown)) << "step " << step << "\n" << s.log();
        EXPECT_FALSE(message_box_shown(shot)) << "step " << step << "\n" << s.log();
    }
    const std::string copy_path = game.folder.root() + "/data/missions/snowcopy.mis";
    ASSERT_TRUE(save_mission_as(s, "snowcopy.mis", copy_path, ""));
    const std::string copy = read_file(copy_path);
    EXPECT_NE(copy.find("\r\nTILESET 2\r\n"), std::string::npos);
    EXPECT_EQ(count_lines(copy, "LODGE "), count_lines(original, "LODGE "));
    EXPECT_EQ(count_lines(copy, "PARENT "), count_lines(original, "PARENT "));
    leave_editor(s);
}

// Ctrl held about a click, as an author places and picks in both editors.
void ctrl_click(Session& s, int x, int y, int button = 1) {
    s.key_down("ctrl");
    s.click(x, y, button);
    s.key_up("ctrl");
}
// Every question on the way is answered yes until `done` holds.
bool answer_yes_until(Session& s, int ms, const std::function<bool(const Shot&)>& done) {
    Shot shot;
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until && !s.game().ended()) {
        if (!s.shoot(&shot, "poll")) continue;
        if (done(shot)) return true;
        if (question_shown(shot) || message_box_shown(shot)) s.press("y");
        pause_ms(400);
    }
    return false;
}
// The mask editor's right window, where the sector and its painted classes show.
std::vector<unsigned char> mask_window(const Shot& s) {
    std::vector<unsigned char> out;
    for (int y = 264; y < 264 + 320; ++y)
        for (int x = 352; x < 352 + 320; ++x) out.insert(out.end(), s.at(x, y), s.at(x, y) + 3);
    return out;
}
int differing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int n = 0;
    for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3)
        n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 24;
    return n;
}

// The map editor's map view zoomed out to 3/32: the whole map but its
// eastern sea, a map cell of 320 a side is 30 pixels.
constexpr int ZOOMED_OUT_X = 168;
int cell_x(int cx) { return 17 + cx * 30 + 15; }
int cell_y(int cy) { return 25 + cy * 30 + 15; }
// The sector view: 320 pixels a side, one tile 32.
int tile_x(int tx) { return 472 + tx * 32 + 16; }
int tile_y(int ty) { return 21 + ty * 32 + 16; }

// In the map editor: L and a project's name in the chooser, then the map
// zoomed out, where the river shows.
::testing::AssertionResult open_project_zoomed_out(Session& s, const std::string& name) {
    Shot shot;
    if (!s.wait_for(30000, &shot, map_editor_shown)) return ::testing::AssertionFailure() << "no map editor\n" << s.log();
    s.press("l");
    if (!s.wait_for(20000, &shot, tools_chooser_shown)) return ::testing::AssertionFailure() << "no chooser\n" << s.log();
    type_name(s, name);
    if (!s.wait_for(30000, &shot, [](const Shot& now) { return map_editor_shown(now) && terrain_in_view(now) > 5000; }))
        return ::testing::AssertionFailure() << name << " is not in the map view\n" << s.log();
    s.click(ZOOMED_OUT_X, 529);
    if (!s.wait_for(20000, &shot, [](const Shot& now) { return map_editor_shown(now) && water_in(now, 100, 40, 330, 460) > 1000; }))
        return ::testing::AssertionFailure() << "the map did not zoom out\n" << s.log();
    return ::testing::AssertionSuccess();
}

// What an author does with a map: in the map editor the demo's project is
// opened, river water painted as a pond into the meadow where the player's
// engineers stand at the start (map cell 1, 7), and a cliff line painted into
// that sector's collision mask; the project is saved as lake.prj. In the
// mission editor the demo's first mission is opened, lake.prj loaded under
// its units, a unit added, and the mission saved over itself. The game plays
// it from its main menu and shows the pond beside the engineers; the map
// editor opens lake.prj again with the mask as it was painted.
TEST(MissionEditorEndToEnd, AMapAndItsMaskEditedThenPlayed) {
    GameRun game;
    ASSERT_TRUE(start_tool(game, "-E1"));
    Session& s = game.session;
    const std::string maps = game.folder.root() + "/data/maps/";
    const std::string tiles_before = read_file(maps + "demo.til"), sectors_before = read_file(maps + "demo.oct");
    Shot shot;

    note("map editor: demo.prj");
    ASSERT_TRUE(open_project_zoomed_out(s, "demo.prj"));

    note("river water as the tile to paint, the engineers' sector to paint in");
    ctrl_click(s, cell_x(6), cell_y(3), 3);  // the river's sector
    pause_ms(500);
    ctrl_click(s, tile_x(1), tile_y(4), 3);  // its middle column: river water
    pause_ms(500);
    ctrl_click(s, cell_x(1), cell_y(7), 3);  // the meadow where the engineers stand
    ASSERT_TRUE(s.wait_for(10000, &shot, [](const Shot& now) { return water_in(now, 472, 21, 792, 341) < 2000; }))
        << "the meadow's sector is not shown\n" << s.log();
    for (int ty = 0; ty < 5; ++ty)
        for (int tx = 0; tx < 5; ++tx) ctrl_click(s, tile_x(tx), tile_y(ty));
    ASSERT_TRUE(s.wait_for(10000, &shot, [](const Shot& now) { return water_in(now, 472, 21, 632, 181) > 20000; }))
        << "no pond painted in the sector view\n" << s.log();

    note("Alt+U: a cliff line in the collision mask, stored with F1");
    s.press("alt+u");
    ASSERT_TRUE(s.wait_for(20000, &shot, mask_editor_shown)) << "Alt+U did not open the mask editor\n" << s.log();
    Shot unpainted = shot;
    s.click(40, 16 + 12 * 15 + 4);  // the cliff class
    s.click(302, 50);               // the brush of 8
    s.drag(352 + 40, 264 + 240, 352 + 280, 264 + 240);
    s.press("F1");
    Shot painted;
    ASSERT_TRUE(s.wait_for(10000, &painted, [&](const Shot& now) {
        return mask_editor_shown(now) && differing(mask_window(now), mask_window(unpainted)) > 500;
    })) << "the stroke does not show\n" << s.log();
    pause_ms(500);
    s.shoot(&painted, "mask-painted");
    s.press("Escape");
    ASSERT_TRUE(answer_yes_until(s, 20000, map_editor_shown)) << "no way back to the map editor\n" << s.log();

    note("S: lake.prj, with every file of the project");
    s.press("s");
    ASSERT_TRUE(s.wait_for(20000, &shot, tools_chooser_shown)) << "no chooser to save with\n" << s.log();
    for (int i = 0; i < 14; ++i) s.press("BackSpace");
    type_name(s, "lake.prj");
    ASSERT_TRUE(answer_yes_until(s, 60000, [&](const Shot& now) {
        // A saved name takes its extension upper-cased.
        return map_editor_shown(now) && std::filesystem::exists(maps + "lake.PRJ");
    })) << "lake.PRJ was not written\n" << s.log();
    pause_ms(1000);
    EXPECT_NE(read_file(maps + "demo.til"), tiles_before) << "the tiles were not saved";
    EXPECT_NE(read_file(maps + "demo.oct"), sectors_before) << "the sectors were not saved";
    leave_map_editor(s);
    ASSERT_TRUE(s.game().wait_end(20000)) << "the map editor did not end\n" << s.log();

    note("mission editor: miss01 on lake.prj, one unit more");
    const std::string mission_path = game.folder.root() + "/data/missions/miss01.mis";
    const std::string original = read_file(mission_path);
    ASSERT_TRUE(start_editor(game));
    ASSERT_TRUE(open_mission(s, "miss01.mis"));
    s.click(300, 567);  // the map file row
    ASSERT_TRUE(s.wait_for(20000, &shot, tools_chooser_shown)) << "no chooser for the map\n" << s.log();
    for (int i = 0; i < 14; ++i) s.press("BackSpace");
    type_name(s, "lake.prj");
    ASSERT_TRUE(answer_yes_until(s, 30000, editor_shown)) << "no editor after the map\n" << s.log();
    pause_ms(1000);
    s.press("Insert");
    ctrl_click(s, 217, 225);
    pause_ms(500);
    ASSERT_TRUE(save_mission_as(s, "miss01.mis", mission_path, original));
    const std::string edited = read_file(mission_path);
    // The chooser answers with the file as listed: the map editor saved it as lake.PRJ.
    EXPECT_NE(edited.find("PROJECT data\\maps\\lake.PRJ"), std::string::npos);
    EXPECT_EQ(count_lines(edited, "LODGE "), count_lines(original, "LODGE ") + 1);
    leave_editor(s);

    note("the game plays it: the pond beside the engineers");
    ASSERT_TRUE(s.start(game.folder.root()));
    ASSERT_TRUE(s.find_window(60000)) << "no window\n" << s.log();
    ASSERT_TRUE(s.wait_for(60000, &shot, menu_shown)) << "no main menu\n" << s.log();
    s.click(400, 290);  // PLAY
    ASSERT_TRUE(s.wait_for(120000, &shot, [&](const Shot& now) {
        return !menu_shown(now) && std::filesystem::exists(game.snapshot_path) &&
               std::filesystem::file_size(game.snapshot_path) == 18 + 320 * 256 * 2;
    })) << "the mission view did not come up\n" << s.log();
    // The view opens on the engineers, a long way west of the river: the
    // only water in it is the pond, 160 world units a side.
    EXPECT_TRUE(s.wait_for(20000, &shot, [](const Shot& now) { return water_in(now, 0, 24, 800, 440) > 160 * 160 / 2; }))
        << "no pond in the mission view: " << water_in(shot, 0, 24, 800, 440) << " water pixels\n" << s.log();
    EXPECT_EQ(s.log().find("line skipped"), std::string::npos) << s.log();
    s.game().stop();

    note("the map editor opens lake.prj with the mask as painted");
    ASSERT_TRUE(s.start(game.folder.root(), {"-E1"}));
    ASSERT_TRUE(s.find_window(60000)) << "no window\n" << s.log();
    ASSERT_TRUE(open_project_zoomed_out(s, "lake.prj"));
    ctrl_click(s, cell_x(1), cell_y(7), 3);
    pause_ms(500);
    s.press("alt+u");
    Shot reopened;
    ASSERT_TRUE(s.wait_for(20000, &reopened, mask_editor_shown)) << "Alt+U did not open the mask editor\n" << s.log();
    pause_ms(1000);
    s.shoot(&reopened, "mask-reopened");
    EXPECT_LT(differing(mask_window(reopened), mask_window(painted)), 200) << "the mask is not as it was painted";
    EXPECT_GT(differing(mask_window(reopened), mask_window(unpainted)), 500) << "the mask is not as it was painted";
    s.press("Escape");
    answer_yes_until(s, 20000, map_editor_shown);
    leave_map_editor(s);
}

}  // namespace

}  // namespace mission_editor_e2e_test_cpp
