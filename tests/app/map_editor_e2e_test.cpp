// The map editor as an author starts it: dunmere2 with -E1 on the demo data
// set in a real X window, real input, the tools' file chooser and the game's
// own question box.
#include <filesystem>

#include "app/map_editor_screens.h"

namespace map_editor_e2e_test_cpp {

namespace {

using namespace e2e;

// L opens the chooser on the maps folder; demo.prj typed and taken fills the
// map view with the demo's terrain. Alt+U opens the collision-mask editor on
// a sector; Escape there answered yes brings the map editor back, and its own
// Escape and its questions answered yes end the program as a normal quit does.
TEST(MapEditorEndToEnd, LoadsTheDemoProjectAndOpensTheMaskEditor) {
    GameRun game;
    ASSERT_TRUE(start_tool(game, "-E1"));
    Session& s = game.session;

    Shot empty, shot;
    note("waiting for the editor");
    ASSERT_TRUE(s.wait_for(30000, &empty, map_editor_shown)) << "no editor screen\n" << s.log();
    EXPECT_LT(terrain_in_view(empty), 50) << "no map is loaded yet";

    note("L");
    s.press("l");
    ASSERT_TRUE(s.wait_for(20000, &shot, tools_chooser_shown)) << "no chooser\n" << s.log();
    for (const char c : std::string("demo.prj")) s.press(c == '.' ? "period" : std::string(1, c).c_str());
    s.press("Return");
    Shot loaded;
    ASSERT_TRUE(s.wait_for(30000, &loaded, [](const Shot& now) {
        return map_editor_shown(now) && terrain_in_view(now) > 5000;
    })) << "the demo's terrain is not in the map view\n" << s.log();

    note("Alt+U");
    s.press("alt+u");
    ASSERT_TRUE(s.wait_for(20000, &shot, mask_editor_shown)) << "Alt+U did not open the mask editor\n" << s.log();
    s.press("Escape");
    ASSERT_TRUE(s.wait_for(20000, &shot, question_shown)) << "no question after Escape\n" << s.log();
    s.press("y");
    ASSERT_TRUE(s.wait_for(20000, &shot, map_editor_shown)) << "yes did not return to the map editor\n" << s.log();
    const int answered = leave_map_editor(s);
    EXPECT_GE(answered, 1);
    ASSERT_TRUE(s.game().wait_end(20000)) << "the editor did not end\n" << s.log();
    EXPECT_EQ(s.game().code(), 0) << s.log();
}

void type_name(Session& s, const std::string& name) {
    for (const char c : name) s.press(c == '.' ? "period" : std::string(1, c).c_str());
    s.press("Return");
}

// The demo map zoomed out shows its river in water's colours, not black. F12 writes the current sector as a picture:
// its chooser does not offer the project just opened as the name, refuses
// a name of another kind with a message, and gives a bare name the
// picture's extension before asking to create it.
TEST(MapEditorEndToEnd, WaterShowsAndF12WritesASectorPicture) {
    GameRun game;
    ASSERT_TRUE(start_tool(game, "-E1"));
    Session& s = game.session;
    Shot shot;
    ASSERT_TRUE(s.wait_for(30000, &shot, map_editor_shown)) << "no editor screen\n" << s.log();
    s.press("l");
    ASSERT_TRUE(s.wait_for(20000, &shot, tools_chooser_shown)) << "no chooser\n" << s.log();
    type_name(s, "demo.prj");
    ASSERT_TRUE(s.wait_for(30000, &shot, [](const Shot& now) {
        return map_editor_shown(now) && terrain_in_view(now) > 5000;
    })) << "the demo's terrain is not in the map view\n" << s.log();

    note("zoomed out: the river");
    s.click(168, 529);  // the zoom slider's left end
    ASSERT_TRUE(s.wait_for(20000, &shot, [](const Shot& now) {
        // The river runs down the map, left of its middle.
        return map_editor_shown(now) && water_in(now, 100, 40, 330, 460) > 1000;
    })) << "no water in the map view\n" << s.log();

    note("F12");
    s.press("F12");
    ASSERT_TRUE(s.wait_for(20000, &shot, tools_chooser_shown)) << "no chooser\n" << s.log();
    type_name(s, "x.prj");
    pause_ms(1500);
    s.press("Return");  // "x.prj: This dialog saves *.TGA files only."
    ASSERT_TRUE(s.wait_for(20000, &shot, tools_chooser_shown)) << "the chooser did not stay\n" << s.log();
    for (int i = 0; i < 5; ++i) s.press("BackSpace");
    type_name(s, "sector");
    pause_ms(1500);
    s.press("y");  // "sector.TGA does not exist. Do you want to create it?"
    const std::string picture = game.folder.root() + "/data/maps/sector.TGA";
    ASSERT_TRUE(s.wait_for(20000, &shot, [&](const Shot& now) {
        return map_editor_shown(now) && std::filesystem::exists(picture) && std::filesystem::file_size(picture) == 204818;
    })) << "no sector picture written\n" << s.log();
    EXPECT_FALSE(std::filesystem::exists(game.folder.root() + "/data/maps/x.prj"));

    leave_map_editor(s);
    ASSERT_TRUE(s.game().wait_end(20000)) << "the editor did not end\n" << s.log();
    EXPECT_EQ(s.game().code(), 0) << s.log();
}

}  // namespace

}  // namespace map_editor_e2e_test_cpp
