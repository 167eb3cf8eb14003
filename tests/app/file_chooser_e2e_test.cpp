// The tools' file chooser in a real X window with real input: the dialog a
// tool opens, shown by a small program of the tests (tests/app/entries), on
// the demo's font and border, clicked and typed at through xdotool.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/x_session.h"
#include "media/file_chooser.h"
#include "media/font.h"

namespace file_chooser_e2e_test_cpp {

namespace {

using namespace e2e;

struct FileChooserEndToEnd : ::testing::Test {
    GameRun run;
    FileChooserLayout layout{};
    std::string answer_path = run.folder.path() + "/answer.txt";

    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "import"})
            if (!have_tool(tool)) GTEST_FAIL() << tool << " is missing: scripts/install-deps installs it";
        ASSERT_FALSE(run.server.display().empty()) << "the virtual X server did not start";
        ASSERT_TRUE(copy_demo_data(run.folder.root())) << "no demo data set";
        for (const char* f : {"data/chooser/alpha.mis", "data/chooser/Beta.MIS", "data/chooser/gamma.txt",
                              "data/chooser/sub/deep.mis"})
            run.folder.write(f, "x");
        // Where the rows are, from the font the chooser draws in.
        ASSERT_TRUE(img_load_font(0, "data\\fonts\\font10.tga"));
        img_select_font(0, 256, 256, 256);
        i32 line = 0;
        img_get_font_state(nullptr, nullptr, nullptr, nullptr, &line);
        img_free_all_fonts();
        layout = img_file_chooser_layout(800, 600, line);
    }

    // The chooser's screen: a blank frame around the panel, the list's well.
    bool chooser_shown(const Shot& s) const {
        return s.w >= 800 && s.h >= 600 && near(s.at(4, 4), 0, 0, 0, 4) &&
               near(s.at(400, layout.name_y - 4), 3 << 3, 4 << 3, 6 << 3, 10) &&
               near(s.at(layout.list_x + layout.list_w - 4, layout.list_y + layout.list_h - 4), 1 << 3, 2 << 3,
                    3 << 3, 10);
    }
    // Pixels of a row that stand out of the well: its text.
    int text_in_row(const Shot& s, int row) const {
        int lit = 0;
        const int y0 = layout.list_y + row * layout.row_height;
        for (int y = y0; y < y0 + layout.row_height; ++y)
            for (int x = layout.list_x; x < layout.list_x + 200; ++x) lit += s.at(x, y)[0] > 100 || s.at(x, y)[1] > 100;
        return lit;
    }
    int row_y(int row) const { return layout.list_y + row * layout.row_height + layout.row_height / 2; }

    ::testing::AssertionResult start(const char* mode, const char* filter, const char* initial, Shot* shot) {
        std::filesystem::remove(answer_path);
        Session& s = run.session;
        if (!s.start_program(std::string(DUNMERE_BIN_DIR) + "/tests/file_chooser_entry",
                             {"file_chooser_entry", mode, filter, initial, answer_path}, run.folder.root()))
            return ::testing::AssertionFailure() << "the chooser did not start";
        if (!s.find_window(30000)) return ::testing::AssertionFailure() << "no window\n" << s.log();
        if (!s.wait_for(30000, shot, [&](const Shot& shown) { return chooser_shown(shown); }))
            return ::testing::AssertionFailure() << "no chooser on the screen\n" << s.log();
        return ::testing::AssertionSuccess();
    }
    std::string answer() {
        if (!run.session.game().wait_end(20000)) return "<still running>";
        std::ifstream in(answer_path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(FileChooserEndToEnd, AClickIntoAFolderAndAClickOnAFileOpensIt) {
    Shot shot;
    ASSERT_TRUE(start("open", "Mission Files: *.mis", "data\\chooser\\*.*", &shot));
    note("chooser shown");
    // "..", "sub", "alpha.mis", "Beta.MIS"; the text file is not listed.
    for (int row = 0; row < 4; ++row) EXPECT_GT(text_in_row(shot, row), 4) << "row " << row;
    EXPECT_EQ(text_in_row(shot, 4), 0);

    run.session.click(layout.list_x + 30, row_y(1));
    ASSERT_TRUE(run.session.wait_for(20000, &shot, [&](const Shot& s) {
        return chooser_shown(s) && text_in_row(s, 1) > 4 && text_in_row(s, 2) == 0;
    })) << "the folder did not open";
    note("in the folder");
    run.session.click(layout.list_x + 30, row_y(1));
    EXPECT_EQ(answer(), "data\\chooser\\sub\\deep.mis") << run.session.log();
}

TEST_F(FileChooserEndToEnd, ATypedNameIsTakenAndEscapeCancels) {
    Shot shot;
    ASSERT_TRUE(start("open", "Mission Files: *.mis", "data\\chooser\\*.*", &shot));
    for (const char* key : {"b", "e", "t", "a", "period", "m", "i", "s", "Return"}) run.session.press(key);
    // The name as it stands on disk.
    EXPECT_EQ(answer(), "data\\chooser\\Beta.MIS") << run.session.log();

    ASSERT_TRUE(start("open", "Mission Files: *.mis", "data\\chooser\\alpha.mis", &shot));
    run.session.press("x");
    run.session.press("Escape");
    EXPECT_EQ(answer(), "(cancelled)") << run.session.log();
}

}  // namespace

}  // namespace file_chooser_e2e_test_cpp
