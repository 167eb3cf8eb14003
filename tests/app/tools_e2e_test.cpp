// The sound tool and the model viewer as a designer starts them: dunmere2
// with -V1 or -L1 on the demo data set in a real X window, real input, and
// Escape ending the program as a normal quit does.
#include "app/x_session.h"
#include "media/file_chooser.h"
#include "media/font.h"

namespace tools_e2e_test_cpp {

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
// The model viewer's green status lines along the top.
bool viewer_shown(const Shot& now) { return pixels_in(now, 400, 0, 720, 160, green_text) > 200; }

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

// The tools' chooser over the window: black around its panel, and a list
// well of (1, 2, 3) filling most of the middle.
bool chooser_shown(const Shot& s) {
    if (s.w < 800 || s.h < 600 || !near(s.at(4, 4), 0, 0, 0, 4)) return false;
    return pixels_in(s, 100, 150, 700, 400, [](const unsigned char* p) { return near(p, 1 << 3, 2 << 3, 3 << 3, 10); }) >
           600 * 250 / 2;
}
int pixels_apart(const Shot& a, const Shot& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < std::min({y1, a.h, b.h}); ++y)
        for (int x = x0; x < std::min({x1, a.w, b.w}); ++x) n += !near(a.at(x, y), b.at(x, y)[0], b.at(x, y)[1], b.at(x, y)[2], 24);
    return n;
}
// Types into the chooser: each word then Enter (a folder's name goes into it).
void type_words(Session& s, const std::vector<std::string>& words) {
    for (const std::string& w : words) {
        for (const char c : w) s.press(c == '.' ? "period" : std::string(1, c).c_str());
        s.press("Return");
    }
}

// L opens the chooser; typed names lead up from the maps folder into the
// models and take the demo's windmill; the model stands in the middle, A
// steps its key frame, R turns it, Escape ends the viewer.
TEST(ToolsEndToEnd, TheModelViewerOpensTheDemoWindmillThroughTheChooser) {
    GameRun game;
    ASSERT_TRUE(start_tool(game, "-L1"));
    Session& s = game.session;
    Shot empty, shot;
    ASSERT_TRUE(s.wait_for(30000, &empty, viewer_shown)) << s.log();
    note("L");
    s.press("l");
    ASSERT_TRUE(s.wait_for(20000, &shot, chooser_shown)) << "no chooser\n" << s.log();
    note("chooser shown; typing the way to the windmill");
    type_words(s, {"..", "models", "windmill.bse"});
    Shot model;
    ASSERT_TRUE(s.wait_for(20000, &model, [&](const Shot& now) {
        return !chooser_shown(now) && viewer_shown(now) &&
               pixels_apart(now, empty, 200, 170, 440, 420) > 400;
    })) << "no model in the middle\n" << s.log();
    note("model shown; A");
    // A steps the key frame once a frame while it is held, round the
    // windmill's four frames: watched while held, as a tap of a fixed length
    // can come back to the frame it left.
    s.key_down("a");
    Shot stepped;
    EXPECT_TRUE(s.wait_for(10000, &stepped, [&](const Shot& now) {
        return pixels_apart(now, model, 16, 20, 200, 40) > 10;  // the key frame line
    })) << "the key frame did not move\n" << s.log();
    s.key_up("a");
    Shot still;
    ASSERT_TRUE(s.wait_for(5000, &still, [](const Shot&) { return true; })) << s.log();
    note("R");
    s.press_for("r", 800);  // acts once, when let go
    EXPECT_TRUE(s.wait_for(10000, &shot, [&](const Shot& now) {
        return pixels_apart(now, still, 200, 170, 440, 420) > 200;
    })) << "the model did not turn\n" << s.log();
    s.press("Escape");
    ASSERT_TRUE(s.game().wait_end(20000)) << "the viewer did not end\n" << s.log();
    EXPECT_EQ(s.game().code(), 0) << s.log();
}

// The demo's armour picked with a click low in the chooser's list stands in
// the middle, not where the click was, and a short drag moves it only a
// little. Saved as a new name through the chooser (the name field cleared,
// the new name typed, the program's own question answered), it takes its
// texture along: reopened, it looks as it did.
TEST(ToolsEndToEnd, TheModelViewerSavesAModelUnderANewNameWithItsTexture) {
    GameRun game;
    ASSERT_TRUE(start_tool(game, "-L1"));
    Session& s = game.session;
    Shot empty, shot;
    ASSERT_TRUE(s.wait_for(30000, &empty, viewer_shown)) << s.log();
    s.press("l");
    ASSERT_TRUE(s.wait_for(20000, &shot, chooser_shown)) << "no chooser\n" << s.log();
    type_words(s, {"..", "models"});
    // armour.BSE is the first file, after ".." and the one folder: its row
    // lies near the top left of the list, far from the model's place.
    ASSERT_TRUE(img_load_font(0, "data\\fonts\\font10.tga"));
    img_select_font(0, 256, 256, 256);
    i32 line = 0;
    img_get_font_state(nullptr, nullptr, nullptr, nullptr, &line);
    img_free_all_fonts();
    const FileChooserLayout layout = img_file_chooser_layout(800, 600, line);
    const int row_y = layout.list_y + 2 * layout.row_height + layout.row_height / 2;
    ASSERT_TRUE(s.wait_for(10000, &shot, chooser_shown)) << s.log();
    pause_ms(500);
    s.click(layout.list_x + 30, row_y);
    const auto model_in_middle = [&](const Shot& now) {
        return !chooser_shown(now) && pixels_apart(now, empty, 220, 190, 420, 390) > 400;
    };
    Shot model;
    ASSERT_TRUE(s.wait_for(20000, &model, model_in_middle)) << "no model in the middle\n" << s.log();
    note("a short drag");
    s.drag(300, 300, 310, 305);
    ASSERT_TRUE(s.wait_for(5000, &shot, model_in_middle)) << "the model jumped away\n" << s.log();
    ASSERT_TRUE(s.wait_for(5000, &model, [](const Shot&) { return true; }));

    note("S: saved as tank2");
    s.press_for("s", 400);  // acts once, when let go
    ASSERT_TRUE(s.wait_for(20000, &shot, chooser_shown)) << "no chooser to save with\n" << s.log();
    for (int i = 0; i < 14; ++i) s.press("BackSpace");
    type_words(s, {"tank2.bse"});
    pause_ms(1500);
    s.press("y");  // "tank2.bse does not exist. Do you want to create it?", over the chooser
    const std::string models = game.folder.root() + "/data/models/";
    ASSERT_TRUE(s.wait_for(20000, &shot, [&](const Shot&) {
        return std::filesystem::exists(models + "tank2.BSE") && std::filesystem::exists(models + "tank2.tga");
    })) << "the model and its texture were not written\n" << s.log();
    EXPECT_TRUE(std::filesystem::exists(models + "tank2a.tga")) << "the camouflage mask goes along";

    note("L: tank2 again");
    s.press("l");
    ASSERT_TRUE(s.wait_for(20000, &shot, chooser_shown)) << "no chooser\n" << s.log();
    for (int i = 0; i < 14; ++i) s.press("BackSpace");
    type_words(s, {"tank2.bse"});
    Shot again;
    ASSERT_TRUE(s.wait_for(20000, &again, [&](const Shot& now) {
        return model_in_middle(now) && pixels_apart(now, model, 220, 190, 420, 390) < 400;
    })) << "the saved model does not look as it did\n" << s.log();
    s.press("Escape");
    ASSERT_TRUE(s.game().wait_end(20000)) << "the viewer did not end\n" << s.log();
    EXPECT_EQ(s.game().code(), 0) << s.log();
}

// Escape in the chooser cancels the chooser alone: the viewer behind it
// goes on, however long the key is held, and ends only on an Escape of its own.
TEST(ToolsEndToEnd, EscapeInTheChooserLeavesTheModelViewerRunning) {
    GameRun game;
    ASSERT_TRUE(start_tool(game, "-L1"));
    Session& s = game.session;
    Shot shot;
    ASSERT_TRUE(s.wait_for(30000, &shot, viewer_shown)) << s.log();
    for (const int held_ms : {0, 600}) {
        note("L, then Escape in the chooser");
        s.press("l");
        ASSERT_TRUE(s.wait_for(20000, &shot, chooser_shown)) << "no chooser\n" << s.log();
        if (held_ms)
            s.press_for("Escape", held_ms);
        else
            s.press("Escape");
        ASSERT_TRUE(s.wait_for(20000, &shot, [&](const Shot& now) { return !chooser_shown(now) && viewer_shown(now); }))
            << "the viewer did not come back\n" << s.log();
        ASSERT_FALSE(s.game().wait_end(2000)) << "the viewer ended on the chooser's Escape\n" << s.log();
    }
    s.press("Escape");
    ASSERT_TRUE(s.game().wait_end(20000)) << "the viewer did not end\n" << s.log();
    EXPECT_EQ(s.game().code(), 0) << s.log();
}

// A right click on the first sound opens the chooser for a wave; typed names
// lead to one in data/waves, which is converted into the sound's file and
// shown after its name.
TEST(ToolsEndToEnd, TheSoundToolConvertsAWaveChosenInTheChooser) {
    GameRun game;
    {
        const std::filesystem::path tests = std::filesystem::path(DUNMERE_FIXTURES).parent_path().parent_path();
        std::ifstream wave(tests / "tools" / "fixtures" / "chirp.wav", std::ios::binary);
        ASSERT_TRUE(wave.good());
        game.folder.write("data/waves/chirp.wav", std::string(std::istreambuf_iterator<char>(wave), {}));
    }
    ASSERT_TRUE(start_tool(game, "-V1"));
    const auto sounds = [&] {
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(game.folder.root() + "/data/sounds")) {
            if (!e.is_regular_file()) continue;
            std::ifstream in(e.path(), std::ios::binary);
            files.push_back(e.path().filename().string() + ":" + std::string(std::istreambuf_iterator<char>(in), {}));
        }
        std::sort(files.begin(), files.end());
        return files;
    };
    const std::vector<std::string> before = sounds();
    Session& s = game.session;
    Shot listed, shot;
    ASSERT_TRUE(s.wait_for(30000, &listed, [](const Shot& now) {
        return pixels_in(now, 500, 4, 760, 166, red_text) > 200 && pixels_in(now, 20, 50, 260, 68, bright) > 20;
    })) << s.log();
    note("right click on the first sound");
    s.click(40, 58, 3);
    ASSERT_TRUE(s.wait_for(20000, &shot, chooser_shown)) << "no chooser\n" << s.log();
    type_words(s, {"..", "waves", "chirp.wav"});
    note("wave chosen");
    s.point(700, 590);
    ASSERT_TRUE(s.wait_for(20000, &shot, [&](const Shot& now) {
        return !chooser_shown(now) && pixels_apart(now, listed, 150, 50, 480, 68) > 50;
    })) << "no wave shown after the name\n" << s.log();
    EXPECT_NE(sounds(), before) << "the first sound's file is the converted wave";
    s.press("Escape");
    ASSERT_TRUE(s.game().wait_end(20000)) << "the tool did not end\n" << s.log();
    EXPECT_EQ(s.game().code(), 0) << s.log();
}

}  // namespace

}  // namespace tools_e2e_test_cpp
