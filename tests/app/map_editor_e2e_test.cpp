// The map editor as an author starts it: dunmere2 with -E1 on the demo data
// set in a real X window, real input, the tools' file chooser and the game's
// own question box.
#include <filesystem>

#include "app/x_session.h"

namespace {

using namespace e2e;

// The editor's screen picture: its ground between the map and sector views.
bool editor_shown(const Shot& s) {
    return s.w >= 800 && s.h >= 600 && near(s.at(452, 300), 4 << 3, 5 << 3, 8 << 3, 10) &&
           near(s.at(452, 150), 4 << 3, 5 << 3, 8 << 3, 10);
}
// Pixels of the map view that are not black: the terrain drawn.
int terrain_in_view(const Shot& s) {
    int n = 0;
    for (int y = 40; y < 470; y += 4)
        for (int x = 30; x < 430; x += 4) n += s.at(x, y)[0] + s.at(x, y)[1] + s.at(x, y)[2] > 40;
    return n;
}
// The collision-mask editor: black where the map editor has its ground, and
// its right window full of the sector's pixels.
bool mask_editor_shown(const Shot& s) {
    if (s.w < 800 || s.h < 600 || !near(s.at(452, 150), 0, 0, 0, 8)) return false;
    int lit = 0;
    for (int y = 270; y < 580; y += 4)
        for (int x = 360; x < 670; x += 4) lit += s.at(x, y)[0] + s.at(x, y)[1] + s.at(x, y)[2] > 40;
    return lit > 78 * 78 / 2;
}
// The map editor's own Escape asks before the program ends: whether to
// leave, then about anything not saved. Every question is answered yes; the
// number of questions answered is returned.
int leave_map_editor(Session& s) {
    Shot shot;
    int answered = 0;
    for (int round = 0; round < 12 && !s.game().wait_end(1500); ++round) {
        if (!s.shoot(&shot, "poll")) continue;
        if (question_shown(shot)) {
            s.press("y");
            ++answered;
        } else if (editor_shown(shot)) {
            s.press("Escape");
        }
    }
    return answered;
}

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
    ASSERT_TRUE(s.wait_for(30000, &empty, editor_shown)) << "no editor screen\n" << s.log();
    EXPECT_LT(terrain_in_view(empty), 50) << "no map is loaded yet";

    note("L");
    s.press("l");
    ASSERT_TRUE(s.wait_for(20000, &shot, tools_chooser_shown)) << "no chooser\n" << s.log();
    for (const char c : std::string("demo.prj")) s.press(c == '.' ? "period" : std::string(1, c).c_str());
    s.press("Return");
    Shot loaded;
    ASSERT_TRUE(s.wait_for(30000, &loaded, [](const Shot& now) {
        return editor_shown(now) && terrain_in_view(now) > 5000;
    })) << "the demo's terrain is not in the map view\n" << s.log();

    note("Alt+U");
    s.press("alt+u");
    ASSERT_TRUE(s.wait_for(20000, &shot, mask_editor_shown)) << "Alt+U did not open the mask editor\n" << s.log();
    s.press("Escape");
    ASSERT_TRUE(s.wait_for(20000, &shot, question_shown)) << "no question after Escape\n" << s.log();
    s.press("y");
    ASSERT_TRUE(s.wait_for(20000, &shot, editor_shown)) << "yes did not return to the map editor\n" << s.log();
    const int answered = leave_map_editor(s);
    EXPECT_GE(answered, 1);
    ASSERT_TRUE(s.game().wait_end(20000)) << "the editor did not end\n" << s.log();
    EXPECT_EQ(s.game().code(), 0) << s.log();
}

// Water pixels: far more blue than red.
int water_in(const Shot& s, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += s.at(x, y)[2] >= 80 && s.at(x, y)[2] > s.at(x, y)[0] + 40;
    return n;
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
    ASSERT_TRUE(s.wait_for(30000, &shot, editor_shown)) << "no editor screen\n" << s.log();
    s.press("l");
    ASSERT_TRUE(s.wait_for(20000, &shot, tools_chooser_shown)) << "no chooser\n" << s.log();
    type_name(s, "demo.prj");
    ASSERT_TRUE(s.wait_for(30000, &shot, [](const Shot& now) {
        return editor_shown(now) && terrain_in_view(now) > 5000;
    })) << "the demo's terrain is not in the map view\n" << s.log();

    note("zoomed out: the river");
    s.click(168, 529);  // the zoom slider's left end
    ASSERT_TRUE(s.wait_for(20000, &shot, [](const Shot& now) {
        // The river runs down the map, left of its middle.
        return editor_shown(now) && water_in(now, 100, 40, 330, 460) > 1000;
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
        return editor_shown(now) && std::filesystem::exists(picture) && std::filesystem::file_size(picture) == 204818;
    })) << "no sector picture written\n" << s.log();
    EXPECT_FALSE(std::filesystem::exists(game.folder.root() + "/data/maps/x.prj"));

    leave_map_editor(s);
    ASSERT_TRUE(s.game().wait_end(20000)) << "the editor did not end\n" << s.log();
    EXPECT_EQ(s.game().code(), 0) << s.log();
}

}  // namespace
