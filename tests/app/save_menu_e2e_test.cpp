// Saving from the mission as a player does it in a real X window: the menu
// button drops the sheet, its save/load item opens the saved-games menu,
// a click on the empty entry asks for a name, and after Enter the slot file
// is there with that name; Esc goes back to the battle.
#include <filesystem>
#include <fstream>

#include "app/demo_view.h"
#include "app/x_session.h"

namespace save_menu_e2e_test_cpp {

namespace {

using namespace e2e;

std::string head_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string h(64, '\0');
    in.read(h.data(), 64);
    return in.gcount() == 64 ? h : std::string();
}

TEST(SaveMenuEndToEnd, SavingFromTheMissionsMenuWritesTheNamedFile) {
    GameRun game;
    Session& s = game.session;
    Shot shot;
    ASSERT_TRUE(play_demo_mission(game, &shot));
    const std::string file = game.folder.root() + "/data/gamesave/game01.sav";
    ASSERT_FALSE(std::filesystem::exists(file));

    ASSERT_TRUE(open_save_menu_from_sheet(s, &shot)) << "no saved-games menu\n" << s.log();

    note("the empty entry asks for a name");
    ASSERT_TRUE(open_first_name_entry(s, &shot)) << "no name entry\n" << s.log();
    s.press("a");
    s.press("b");
    s.press("c");
    s.press("Return");
    bool written = false;
    for (int waited = 0; waited < 15000 && !written; waited += 250) {
        pause_ms(250);
        written = std::filesystem::exists(file) && !head_of(file).empty();
    }
    ASSERT_TRUE(written) << "no saved file\n" << s.log();
    const std::string h = head_of(file);
    EXPECT_STREQ(h.c_str() + 8, "ABC");
    EXPECT_EQ(h[3], 15) << "the version";

    note("Esc goes back to the battle");
    pause_ms(1500);
    s.press("Escape");
    ASSERT_TRUE(s.wait_for(10000, &shot, [](const Shot& now) { return !save_menu_shown(now) && !menu_shown(now); }))
        << "the menu stayed\n" << s.log();
    pause_ms(1500);
    EXPECT_FALSE(s.game().ended()) << "the game plays on\n" << s.log();
}

}  // namespace

}  // namespace save_menu_e2e_test_cpp
