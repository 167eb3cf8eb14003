// A saved game across two runs of the program, as a player does it in a real
// X window: in the demo mission the view is moved with the mini-map, the
// mission is saved under a name from its menu sheet, and the program is left
// through the exit question. Started again, LOAD on the main menu lists the
// file; picking it and answering yes brings the mission back with the view
// where it was saved, and it plays on.
#include <filesystem>
#include <fstream>

#include "app/demo_view.h"
#include "app/x_session.h"

namespace saved_game_e2e_test_cpp {

namespace {

using namespace e2e;

constexpr int LOAD_X = 300, LOAD_Y = 525;
constexpr int FIRST_ENTRY_X = 420, FIRST_ENTRY_Y = 131;
// How far the outline may lie from where it was: a pixel of the mini-map is
// a few world pixels, and the view is clamped to whole ones.
constexpr int OUTLINE_SLACK = 3;

bool close_to(Spot a, Spot b) { return std::abs(a.x - b.x) <= OUTLINE_SLACK && std::abs(a.y - b.y) <= OUTLINE_SLACK; }

std::string name_in(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string h(64, '\0');
    in.read(h.data(), 64);
    return in.gcount() == 64 ? std::string(h.c_str() + 8) : std::string();
}

TEST(SavedGameEndToEnd, AMissionSavedFromItsMenuLoadsFromTheMainMenuAfterARestart) {
    GameRun game;
    Session& s = game.session;
    Shot shot;
    ASSERT_TRUE(play_demo_mission(game, &shot));
    const std::string root = game.folder.root();
    const std::string file = root + "/data/gamesave/game01.sav";

    // The view as the mission starts, then moved well away with a right
    // press on the mini-map.
    Spot start{-1, -1};
    ASSERT_TRUE(s.wait_for(10000, &shot, [&](const Shot& now) {
        start = outline_centre(now);
        return start.x >= 0;
    })) << "no camera outline in the mini-map\n" << s.log();
    const Spot press = start.x < MAP_X + MAP_SIDE / 2 ? Spot{MAP_X + 100, MAP_Y + 90} : Spot{MAP_X + 28, MAP_Y + 90};
    Spot saved{-1, -1};
    const bool moved = view_moved_by_minimap(s, press, OUTLINE_SLACK, &saved);
    ASSERT_TRUE(moved) << "the view did not move\n" << s.log();
    note(("view moved to" + spots({saved}) + " from" + spots({start})).c_str());

    ASSERT_TRUE(open_save_menu_from_sheet(s, &shot)) << "no saved-games menu\n" << s.log();
    note("the empty entry, then a name");
    ASSERT_TRUE(open_first_name_entry(s, &shot)) << "no name entry\n" << s.log();
    for (const char* key : {"h", "i", "l", "l", "Return"}) s.press(key);
    bool written = false;
    for (int waited = 0; waited < 15000 && !written; waited += 250) {
        pause_ms(250);
        written = name_in(file) == "HILL";
    }
    ASSERT_TRUE(written) << "no saved file named HILL\n" << s.log();

    note("Esc to the battle, then out through the exit question");
    pause_ms(1500);
    s.press("Escape");
    ASSERT_TRUE(s.wait_for(10000, &shot, [](const Shot& now) { return !save_menu_shown(now) && !menu_shown(now); }))
        << "the saved-games menu stayed\n" << s.log();
    ASSERT_TRUE(menu_sheet_then_exit_question(s));
    s.press("y");
    ASSERT_TRUE(s.game().wait_end(20000)) << "the game did not end\n" << s.log();
    EXPECT_EQ(s.game().code(), 0) << s.log();

    note("started again");
    std::filesystem::remove(game.snapshot_path);
    ASSERT_TRUE(s.start(root)) << "the game did not start again";
    ASSERT_TRUE(s.find_window(60000)) << "no window\n" << s.log();
    ASSERT_TRUE(s.wait_for(60000, &shot, menu_shown)) << "no main menu\n" << s.log();
    bool shown = false;
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
        note("LOAD");
        s.click(LOAD_X, LOAD_Y);
        shown = s.wait_for(8000, &shot, save_menu_shown);
    }
    ASSERT_TRUE(shown) << "no saved-games menu from LOAD\n" << s.log();
    note("the saved file, then yes");
    pause_ms(1000);
    s.click(FIRST_ENTRY_X, FIRST_ENTRY_Y);
    EXPECT_TRUE(s.wait_for(8000, &shot, question_shown)) << "no load question\n" << s.log();
    s.press("y");

    Spot loaded{-1, -1};
    const bool back = s.wait_for(120000, &shot, [&](const Shot& now) {
        if (menu_shown(now) || save_menu_shown(now) || question_shown(now)) return false;
        if (!std::filesystem::exists(game.snapshot_path)) return false;
        loaded = outline_centre(now);
        return loaded.x >= 0;
    });
    ASSERT_TRUE(back) << "the saved mission did not come up\n" << s.log();
    note(("loaded view at" + spots({loaded})).c_str());
    EXPECT_TRUE(close_to(loaded, saved)) << "the view is at" << spots({loaded}) << ", saved at" << spots({saved})
                                         << ", a fresh start at" << spots({start});

    note("it plays on");
    pause_ms(4000);
    EXPECT_FALSE(s.game().ended()) << s.log();
    ASSERT_TRUE(s.shoot(&shot, "playing"));
    EXPECT_FALSE(menu_shown(shot));
    EXPECT_TRUE(close_to(outline_centre(shot), saved)) << "the view wandered off";
    EXPECT_EQ(s.log().find("saved game refused"), std::string::npos) << s.log();
}

}  // namespace

}  // namespace saved_game_e2e_test_cpp
