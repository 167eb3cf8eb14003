// Damaged data that parses cleanly, through the game's own load and a run of
// the demo mission: lodgement records off the map or not numbers at all, a
// LODGE line at the ends of the i32 range, a trigger file's start view there
// with the mouse scrolling at the edges; and the demo's main menu page
// damaged, through the front end with the mouse on the page. The sanitizer
// build stops on any number that wraps; every build checks what the game made
// of the data and what it said about it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>

#include "host/dialog.h"
#include "host/files.h"
#include "map/mission_load.h"
#include "map/terrain.h"
#include "media/loading_screen.h"
#include "media/shade.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/translate.h"
#include "script/triggers.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "shell/camera.h"
#include "shell/config.h"
#include "shell/mission_loop.h"
#include "shell/pages.h"
#include "shell/shell.h"
#include "shell/shell_words.h"
#include "sim/map_bounds.h"
#include "sim/objects.h"
#include "support/game_harness.h"
#include "support/harness.h"

namespace bad_data_test_cpp {

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// One 44-byte lodgement record standing at (x, y); the rest zero.
std::string lodgement_at(f32 x, f32 y) {
    std::string r(44, '\0');
    std::memcpy(&r[4], &x, 4);
    std::memcpy(&r[8], &y, 4);
    return r;
}

void every_position_is_inside_the_world() {
    for (i32 row = 0; row < object_count; ++row) {
        if (obj_row_is_free(row)) continue;
        const PlacementRecord& p = placement_table[row];
        EXPECT_TRUE(obj_position_acceptable(p.x, p.y)) << "row " << row << " at " << p.x << ", " << p.y;
    }
}

struct Family {
    const char* what;
    const char* file;
    std::function<std::string(const std::string&)> damage;
    std::function<void()> check;  // after the load, before the run
};

TEST(BadData, EachFamilyOfDamagedFilesLoadsAndRunsWithoutWrapping) {
    const f32 inf = std::numeric_limits<f32>::infinity();
    i32 statics = -1;
    const Family families[] = {
        {"lodgements", "data/maps/demo.lod",
         [&](const std::string& lod) {
             statics = static_cast<i32>(lod.size() / 44);
             return lod + lodgement_at(std::nanf(""), 100.0f) + lodgement_at(inf, -inf) +
                    lodgement_at(3.0e9f, -3.0e9f) + lodgement_at(-2147483648.0f, 500.0f) + lodgement_at(1.0e6f, 1.0e6f);
         },
         [&] {
             EXPECT_EQ(static_object_count, statics) << "only the damaged records are left out";
             EXPECT_NE(std::strstr(host_dialog_last_text(), "demo.lod Is Damaged"), nullptr) << host_dialog_last_text();
         }},
        {"missions", "data/missions/miss01.mis",
         [](const std::string& mis) {
             return mis + "\r\nLODGE Tank 1 -2147483648 -2147483648 0 0 0 0 0 \"Lost\"\r\n"
                          "LODGE Tank 1 2147483647 2147483647 0 0 0 0 0 \"Far\"\r\n"
                          "EXTRA 0 2 77 3 1 0\r\n";
         },
         [] {
             for (i32 row = 0; row < object_count; ++row)
                 EXPECT_TRUE(obj_row_is_free(row) || std::strcmp(object_table[row].name_flag, "Lost") != 0) << row;
         }},
        {"triggers", "data/missions/miss01.trg",
         [](const std::string& trg) {
             std::string out = trg;
             const size_t at = out.find("GAME_STARTPOS");
             out.replace(at, out.find('\n', at) - at, "GAME_STARTPOS 2147483647 -2147483648 0\r");
             return out;
         },
         [] {
             EXPECT_EQ(camera_x, OBJ_COORD_LIMIT);
             EXPECT_EQ(camera_y, -OBJ_COORD_LIMIT);
         }},
    };
    for (const Family& f : families) {
        SCOPED_TRACE(f.what);
        GameHarness game;
        if (!game.ok()) GTEST_SKIP() << "no demo data set or window";
        write_file(f.file, f.damage(read_file(f.file)));
        host_dialog_reset();
        // As the front end prepares a mission: header and triggers, then the rest.
        def_load_mission_header_and_triggers(1);
        ASSERT_TRUE(game.load_mission(1));
        f.check();
        every_position_is_inside_the_world();
        // The mouse in the top left corner scrolls the view every frame; the
        // view is held to the map whatever the trigger file said.
        bool view_on_map = true;
        const i32 result = game.run_mission(
            [&](i32 frame) {
                if (frame == 0) inject_mouse_move(0, 0);
                if (frame < 2) return;
                view_on_map = view_on_map && camera_x >= 0 && camera_x <= map_width_cells * MAP_CELL_SIZE &&
                              camera_y >= 0 && camera_y <= map_height_cells * MAP_CELL_SIZE;
                if (frame == 119) every_position_is_inside_the_world();
            },
            120);
        EXPECT_TRUE(game.stopped_by_limit()) << "the mission ran its frames, result " << result;
        EXPECT_TRUE(view_on_map);
    }
}

// A damaged file of a mission, loaded as the front end loads it: what is said
// names that file and what is wrong with it, not a name read out of a piece
// of it, and nothing is fatal.
TEST(BadData, ADamagedMissionFileIsNamedWithWhatIsWrong) {
    struct Case {
        const char* what;
        const char* file;
        std::function<std::string(const std::string&)> damage;
        const char* said;
    };
    const Case cases[] = {
        {"mission cut inside a picture name", "data/missions/miss01.mis",
         [](const std::string& mis) { return mis.substr(0, mis.find("2DFILE data\\art\\none.tga") + 10); },
         "data\\missions\\miss01.mis Is Damaged:\nIt Ends Inside A Resource Block, In The Middle Of A Line."},
        {"empty project", "data/maps/demo.prj", [](const std::string&) { return std::string(); },
         "data\\maps\\demo.prj Is Damaged:\nThe File Is Empty."},
        {"empty map", "data/maps/demo.map", [](const std::string&) { return std::string(); },
         "data\\maps\\demo.map Is Damaged:\nThe File Is Empty."},
        {"empty height map", "data/maps/demo.hmp", [](const std::string&) { return std::string(); },
         "data\\maps\\demo.hmp Is Damaged:\nThe File Is Empty."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExitGuard exits;
        GameHarness game;
        if (!game.ok()) GTEST_SKIP() << "no demo data set or window";
        write_file(c.file, c.damage(read_file(c.file)));
        host_files_forget_listings();
        testing::internal::CaptureStderr();
        const int code = exit_code_of([&] {
            def_load_mission_header_and_triggers(1);
            game.load_mission(1);
        });
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, -1) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(said.find("Bad Targa Filename"), std::string::npos) << said;
    }
}

// The front end as the program runs it, started up on the demo data set with
// the real page engine; a mission the menu chooses is only noted. Made again
// for each case, since a fatal error shuts everything down.
class FrontEndRun {
public:
    FrontEndRun() {
        if (!copy_demo_data(folder_.root())) return;
        host_dialog_reset();
        host_dialog_force_headless(true);
        plat_set_alloc_tag(ALLOC_TAG_DEFAULT);
        plat_parse_command_line("dunmere2", NETWORK_START_MENU);
        window_ = std::make_unique<MainWindow>();
        if (!window_->ok()) return;
        shell_mission_runner = [] { return -2; };
        ok_ = shell_start_up() == 0;
    }
    ~FrontEndRun() {
        shell_mission_runner = shell_run_mission;
        if (exited_) {
            // The shutdown freed every block already; what still points into
            // them is let go before the next start-up.
            plat_reset_archive();
            plat_reset_translation();
            plat_reset_loading_screen();
            shade_table = nullptr;
            half_grey_table = nullptr;
            grey_level_table = nullptr;
        } else if (ok_) {
            shell_shutdown();
            plat_close_display();
        }
        shell_request = SHELL_REQUEST_NONE;
        current_mission_number = 0;
        config_block = ConfigBlock{};
        host_dialog_reset();
        host_dialog_force_headless(false);
        plat_set_alloc_tag(ALLOC_TAG_DEFAULT);
    }
    bool ok() const { return ok_; }
    // The exit code the pass ended the program with; -1 when it returned.
    int pass() {
        const int code = exit_code_of([] { shell_front_end_pass(); });
        exited_ = code != -1;
        return code;
    }

private:
    TempFolder folder_;
    FakeClock clock_{1000};
    ExitGuard exit_guard_;
    std::unique_ptr<MainWindow> window_;
    bool ok_ = false;
    bool exited_ = false;
};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The demo menu runs its frames a second, then leaves, instead of waiting
// for a click.
std::string for_a_second(const std::string& page) {
    return replaced(page, "WAIT_FOREVER", "WAIT_FRAMES 24\r\nENDALL");
}

struct PageDamage {
    const char* what;
    const char* file;  // under data/mnc/gamesel/, or the picture
    std::function<std::string(const std::string&)> damage;  // null: the file is removed
    bool fatal;
    const char* said;  // in the last message; null: nothing said
};

TEST(BadData, DamagedMenuPagesAreSaidAndOnlyAMissingMainMenuIsFatal) {
    const std::string i32_max = "2147483647", i32_min = "-2147483648";
    const PageDamage cases[] = {
        {"elements and text at the ends of the i32 range", "data/mnc/gamesel/page1.pgs",
         [&](const std::string& page) {
             std::string p = replaced(for_a_second(page), "320 270", i32_max + " 270");
             p = replaced(p, "320 330", i32_min + " " + i32_max);
             p = replaced(p, "309 170", i32_max + " " + i32_max);
             return p + "TEXTFILE gamesel\\title.qwt " + i32_min + " " + i32_min + "\r\n" +
                    "DIM_PAGE " + i32_max + " 0 " + i32_max + " " + i32_max + " 1 1 1\r\n" +
                    "DIM_PAGE " + i32_min + " " + i32_min + " " + i32_max + " " + i32_max + " 1 1 1\r\n" +
                    "TICKER " + i32_max + " 10 " + i32_max + " \"Far\"\r\n";
         },
         false, nullptr},
        {"a damaged button picture", "data/mnc/gamesel/playbut.tga",
         [](const std::string& tga) { return tga.substr(0, 30); }, false, "playbut.tga Is Damaged"},
        {"an empty main menu", "data/mnc/gamesel/page1.pgs", [](const std::string&) { return std::string(); }, true,
         "page1.pgs Is Damaged"},
        {"a main menu that is no page", "data/mnc/gamesel/page1.pgs",
         [](const std::string&) { return std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0", 20); }, true,
         "page1.pgs Is Damaged"},
        {"no main menu", "data/mnc/gamesel/page1.pgs", nullptr, true, "page1.pgs Was Not Found"},
    };
    for (const PageDamage& c : cases) {
        SCOPED_TRACE(c.what);
        FrontEndRun run;
        if (!run.ok()) GTEST_SKIP() << "no demo data set or window";
        // Pages that end by themselves, unless the case is about them.
        const std::string menu = "data/mnc/gamesel/page1.pgs";
        if (std::string(c.file) != menu) write_file(menu, for_a_second(read_file(menu)));
        if (c.damage)
            write_file(c.file, c.damage(read_file(c.file)));
        else
            std::remove(c.file);
        host_files_forget_listings();
        host_dialog_reset();
        inject_mouse_move(330, 280);  // on the PLAY button where the demo has it
        const int code = run.pass();
        EXPECT_EQ(code, c.fatal ? 1 : -1);
        if (c.said) {
            EXPECT_NE(std::strstr(host_dialog_last_text(), c.said), nullptr) << host_dialog_last_text();
            if (c.fatal) {
                EXPECT_NE(std::strstr(host_dialog_last_text(), "Main Menu"), nullptr) << host_dialog_last_text();
            }
        } else {
            EXPECT_EQ(host_dialog_count(), 0) << host_dialog_last_text();
        }
    }
}

// A mission whose trigger file is fine but whose mission file is empty is
// said, and the front end goes back to the menus: what the trigger file
// brought is let go by its owner, not left pointing into freed blocks that a
// later mission's teardown would free again.
TEST(BadData, AMissionThatCannotStartLeavesNothingOfItsTriggersBehind) {
    FrontEndRun run;
    if (!run.ok()) GTEST_SKIP() << "no demo data set or window";
    write_file("data/missions/miss01.mis", "");
    host_files_forget_listings();
    host_dialog_reset();
    start_map_number = 2;  // mission 1, as -M2 asks
    EXPECT_EQ(run.pass(), -1);
    EXPECT_NE(std::strstr(host_dialog_last_text(), "miss01.mis Is Damaged"), nullptr) << host_dialog_last_text();
    for (char* line : objective_lines) EXPECT_EQ(line, nullptr);
    EXPECT_EQ(objective_line_count, 0);
}

}  // namespace

}  // namespace bad_data_test_cpp
