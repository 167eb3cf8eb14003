// The tools' file chooser as an author meets it: a real (hidden) window, the
// fake clock, and keys and clicks injected as window events at chosen pumps.
#include "media/file_chooser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/dialog.h"
#include "host/files.h"
#include "host/keys.h"
#include "host/window.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "platform/display.h"
#include "platform/input.h"
#include "support/golden_frames.h"
#include "support/harness.h"

namespace file_chooser_test_cpp {

namespace {

constexpr i32 W = 800;
constexpr i32 H = 600;
// Every run ends by this pump at the latest: a chooser that missed what it
// was told cancels here instead of waiting for good.
constexpr i32 LAST_PUMP = 300;

struct Chooser : ::testing::Test {
    TempFolder folder;
    FakeClock clock{1000};
    ExitGuard exits;
    MainWindow window;
    FileChooserLayout layout{};
    char path[256] = {};

    void SetUp() override {
        ASSERT_TRUE(window.ok());
        hardware_3d_on = 0;
        ASSERT_EQ(plat_open_windowed_display(W, H, 16), 1);
        img_load_font(0, nullptr);
        img_select_font(0, 0, 255, 0);  // as the tools leave it
        i32 line = 0;
        img_get_font_state(nullptr, nullptr, nullptr, nullptr, &line);
        layout = img_file_chooser_layout(W, H, line);
        host_dialog_reset();
        for (const char* f : {"data/maps/b.MIS", "data/maps/a.mis", "data/maps/C.mis", "data/maps/notes.txt",
                              "data/maps/x.prj", "data/maps/.hidden.mis", "data/maps/Sub/deep.mis",
                              "data/missions/demo.mis", "data/models/tank.ASE", "data/models/jeep.qmd",
                              "data/models/ship.BSE", "data/models/skin.tga", "data/models/readme.txt",
                              "data/top.mis"})
            folder.write(f, "x");
    }
    void TearDown() override {
        host_dialog_reset();
        img_free_all_fonts();
        plat_close_display();
    }

    static void tap_at(i32 pump, u32 vk) { inject_key_tap_at(pump, vk); }
    // Letters, digits and '.' typed one a few pumps apart from `pump` on;
    // returns the pump after the last.
    static i32 type_at(i32 pump, const char* text) {
        for (const char* p = text; *p; ++p, pump += 4) {
            const char c = *p;
            const u32 vk = c == '.' ? VK_OEM_PERIOD
                           : (c >= 'a' && c <= 'z') ? static_cast<u32>(VK_A + (c - 'a'))
                                                    : static_cast<u32>(c);
            tap_at(pump, vk);
        }
        return pump;
    }
    static void click_at(i32 pump, i32 x, i32 y) { inject_click_at(pump, x, y); }
    void click_row_at(i32 pump, i32 row) const {
        click_at(pump, layout.list_x + 20, layout.list_y + row * layout.row_height + layout.row_height / 2);
    }

    // Runs the chooser over the events already injected; the pumps it took
    // go to *pumps.
    i32 run(FileDialogMode mode, const char* filter, const char* initial, i32* pumps = nullptr) {
        tap_at(LAST_PUMP, VK_ESCAPE);
        std::snprintf(path, sizeof path, "%s", initial);
        const i32 before = host_window_collections();
        const i32 result = img_run_file_chooser(
            mode, filter, mode == FILE_DIALOG_SAVE ? "Save An Editor File." : "Open An Editor File.", path, sizeof path);
        if (pumps) *pumps = host_window_collections() - before;
        return result;
    }

    static std::vector<std::string> shown(const char* folder_name, const char* patterns) {
        std::vector<FileChooserEntry> entries;
        std::vector<std::string> out;
        if (!img_file_chooser_list(folder_name, patterns, &entries)) return {"<no folder>"};
        for (const FileChooserEntry& e : entries) out.push_back(e.is_folder ? e.name + "\\" : e.name);
        return out;
    }
};

using Names = std::vector<std::string>;

TEST_F(Chooser, PatternsComeFromTheInitialNameOrTheFilter) {
    const struct {
        const char* filter;
        const char* initial;
        const char* patterns;
    } cases[] = {
        {"Mission Files: *.mis", "data\\maps\\*.*", "*.mis"},
        {"Mission Files: *.mis", "data\\maps\\*.prj", "*.prj"},  // a pattern of its own wins
        {"Mission Files: *.mis", "data\\missions\\demo.mis", "*.mis"},
        {"*.ASE;*.QMD;*.BSE;*.TGA;", "data\\models\\*.*", "*.ASE;*.QMD;*.BSE;*.TGA"},
        {"Targa: *.TGA", "data\\maps\\*", "*.TGA"},
        {"ALL Map Files", "data\\maps\\*.*", ""},
        {"All: *.*", "data\\maps\\x.til", ""},
        {"", "", ""},
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(img_file_chooser_patterns(c.filter, c.initial), c.patterns)
            << (c.filter ? c.filter : "null") << " / " << (c.initial ? c.initial : "null");
}

TEST_F(Chooser, ListsFoldersThenMatchingFilesSortedInAnyCase) {
    const struct {
        const char* folder;
        const char* patterns;
        Names expect;
    } cases[] = {
        {"data\\maps", "*.mis", {"..\\", "Sub\\", "a.mis", "b.MIS", "C.mis"}},
        {"DATA\\MAPS", "*.MIS", {"..\\", "Sub\\", "a.mis", "b.MIS", "C.mis"}},
        {"data\\maps", "*.prj", {"..\\", "Sub\\", "x.prj"}},
        {"data\\maps", "", {"..\\", "Sub\\", "a.mis", "b.MIS", "C.mis", "notes.txt", "x.prj"}},
        {"data\\maps", "?.mis", {"..\\", "Sub\\", "a.mis", "b.MIS", "C.mis"}},
        {"data\\maps", "n*s.t?t;x*", {"..\\", "Sub\\", "notes.txt", "x.prj"}},
        {"data\\models", "*.ASE;*.QMD;*.BSE;*.TGA", {"..\\", "jeep.qmd", "ship.BSE", "skin.tga", "tank.ASE"}},
        // data\ itself has no way up.
        {"data", "*.mis", {"maps\\", "missions\\", "models\\", "top.mis"}},
        {"data\\nowhere", "", {"<no folder>"}},
    };
    for (const auto& c : cases) EXPECT_EQ(shown(c.folder, c.patterns), c.expect) << c.folder << " " << c.patterns;
}

TEST_F(Chooser, AClickedFileIsOpened) {
    click_row_at(3, 2);  // "..", "Sub", then a.mis
    EXPECT_EQ(run(FILE_DIALOG_OPEN, "Mission Files: *.mis", "data\\maps\\*.*"), 1);
    EXPECT_STREQ(path, "data\\maps\\a.mis");
    EXPECT_EQ(host_dialog_count(), 0);
}

TEST_F(Chooser, TheLastChoiceIsTakenAgainWithEnter) {
    tap_at(3, VK_RETURN);
    EXPECT_EQ(run(FILE_DIALOG_OPEN, "Mission Files: *.mis", "data\\missions\\demo.mis"), 1);
    EXPECT_STREQ(path, "data\\missions\\demo.mis");
}

TEST_F(Chooser, ArrowKeysWalkIntoAFolderAndPickAFile) {
    tap_at(3, VK_DOWN);     // maps
    tap_at(7, VK_RETURN);   // into data\maps
    tap_at(11, VK_DOWN);    // ..
    tap_at(15, VK_DOWN);    // Sub
    tap_at(19, VK_DOWN);    // a.mis
    tap_at(23, VK_DOWN);    // b.MIS
    tap_at(27, VK_RETURN);
    EXPECT_EQ(run(FILE_DIALOG_OPEN, "*.mis", "data\\*.*"), 1);
    EXPECT_STREQ(path, "data\\maps\\b.MIS");
}

TEST_F(Chooser, NothingAboveTheDataFolderCanBeReached) {
    // From data\maps\Sub up twice to data\, where ".." is neither shown nor
    // typed through; the name chosen there is data\top.mis.
    click_row_at(3, 0);
    click_row_at(8, 0);
    i32 pump = type_at(13, "..");
    tap_at(pump, VK_RETURN);
    pump = type_at(pump + 4, "top.mis");
    tap_at(pump, VK_RETURN);
    EXPECT_EQ(run(FILE_DIALOG_OPEN, "*.mis", "data\\maps\\Sub\\*.*"), 1);
    EXPECT_STREQ(path, "data\\top.mis");
}

TEST_F(Chooser, APathOutsideTheDataFolderStartsAtIt) {
    for (const char* initial : {"..\\..\\etc\\*.*", "data\\..\\..\\*.*", "\\tmp\\*.mis", "C:\\DATA\\maps\\*.*"}) {
        const i32 pump = type_at(3, "top.mis");
        tap_at(pump, VK_RETURN);
        EXPECT_EQ(run(FILE_DIALOG_OPEN, "*.mis", initial), 1) << initial;
        EXPECT_STREQ(path, "data\\top.mis") << initial;
        host_dialog_reset();
        // The backstop Escape of this run must not reach the next one.
        for (i32 i = 0; i < LAST_PUMP + 4; ++i) plat_pump_frame();
        plat_clear_keys();
    }
}

TEST_F(Chooser, EscapeOrCancelGivesNothingAndLeavesThePath) {
    i32 pumps = 0;
    tap_at(4, VK_ESCAPE);
    EXPECT_EQ(run(FILE_DIALOG_OPEN, "*.mis", "data\\maps\\*.*", &pumps), 0);
    EXPECT_LT(pumps, 10);
    EXPECT_STREQ(path, "data\\maps\\*.*");

    for (i32 i = 0; i < LAST_PUMP + 4; ++i) plat_pump_frame();
    click_at(3, layout.cancel_x + 10, layout.cancel_y + 5);
    EXPECT_EQ(run(FILE_DIALOG_SAVE, "*.mis", "data\\maps\\a.mis", &pumps), 0);
    EXPECT_LT(pumps, 10);
    EXPECT_STREQ(path, "data\\maps\\a.mis");
}

TEST_F(Chooser, OpenRefusesAMissingName) {
    i32 pump = type_at(3, "nothere.mis");
    tap_at(pump, VK_RETURN);
    tap_at(pump + 8, VK_ESCAPE);
    i32 pumps = 0;
    EXPECT_EQ(run(FILE_DIALOG_OPEN, "*.mis", "data\\maps\\*.*", &pumps), 0);
    EXPECT_LT(pumps, pump + 12);
    EXPECT_EQ(host_dialog_count(), 1);
    EXPECT_NE(std::strstr(host_dialog_last_text(), "nothere.mis"), nullptr);
    EXPECT_NE(std::strstr(host_dialog_last_text(), "File not found"), nullptr);
    EXPECT_STREQ(path, "data\\maps\\*.*");
}

// Names the chooser lists as they are on disk: with spaces, and with bytes
// outside ASCII, are chosen whole by a click; a name whose path would not
// fit the dialog's buffer is refused with a message, not silently.
TEST_F(Chooser, NamesAreTakenWholeOrRefusedWithAMessage) {
    folder.write("data/names/sp map.mis", "x");
    folder.write("data/names/caf\xc3\xa9.mis", "x");
    // Links: one to a file inside data\ is offered and taken; one that leads
    // out of it is not offered at all (it would sort between the two above).
    folder.write("outside/other.mis", "x");
    std::filesystem::create_symlink("sp map.mis", folder.root() + "/data/names/zlink.mis");
    std::filesystem::create_symlink(folder.root() + "/outside/other.mis", folder.root() + "/data/names/out.mis");
    host_files_forget_listings();
    struct Case {
        const char* what;
        i32 row;
        i32 path_size;
        i32 result;
        const char* chosen;  // or the message's words when refused
    } cases[] = {
        {"non-ASCII", 0, 256, 1, "data\\names\\caf\xc3\xa9.mis"},
        {"spaces", 1, 256, 1, "data\\names\\sp map.mis"},
        {"a link inside data", 2, 256, 1, "data\\names\\zlink.mis"},
        {"too long for the buffer", 1, 16, 0, "too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host_dialog_reset();
        click_row_at(3, c.row + 1);  // after ".."
        if (!c.result) tap_at(12, VK_ESCAPE);
        inject_key_tap_at(LAST_PUMP, VK_ESCAPE);
        std::snprintf(path, sizeof path, "data\\names\\*.mis");
        const i32 result = img_run_file_chooser(FILE_DIALOG_OPEN, "*.mis", "Open", path, c.path_size);
        for (i32 i = 0; i < LAST_PUMP + 4; ++i) plat_pump_frame();
        plat_clear_keys();
        EXPECT_EQ(result, c.result);
        if (c.result) {
            EXPECT_STREQ(path, c.chosen);
            EXPECT_EQ(host_dialog_count(), 0);
        } else {
            EXPECT_NE(std::strstr(host_dialog_last_text(), c.chosen), nullptr) << host_dialog_last_text();
            EXPECT_STREQ(path, "data\\names\\*.mis");
        }
    }
}

TEST_F(Chooser, ATypedSaveNameIsCreatedAfterAsking) {
    // The first answer is No: the chooser stays; the name is then taken with
    // the Save button and Yes.
    host_dialog_script_answer(HOST_ANSWER_NO);
    host_dialog_script_answer(HOST_ANSWER_YES);
    const i32 pump = type_at(3, "new.mis");
    tap_at(pump, VK_RETURN);
    click_at(pump + 8, layout.ok_x + 10, layout.ok_y + 5);
    EXPECT_EQ(run(FILE_DIALOG_SAVE, "Mission Files: *.mis", "data\\missions\\*.mis"), 1);
    EXPECT_STREQ(path, "data\\missions\\new.mis");
    EXPECT_EQ(host_dialog_count(), 2);
    EXPECT_NE(std::strstr(host_dialog_last_text(), "new.mis does not exist"), nullptr);
    // The chooser names the file; writing it is the tool's.
    EXPECT_FALSE(std::filesystem::exists(folder.root() + "/data/missions/new.mis"));
}

// A save for one kind of file: the project just opened is not offered as
// the name, and a bare name takes the kind's extension.
TEST_F(Chooser, ASaveKeepsToItsKindOfFile) {
    host_dialog_script_answer(HOST_ANSWER_YES);
    tap_at(3, VK_RETURN);  // nothing offered, nothing taken
    const i32 pump = type_at(7, "sector");
    tap_at(pump, VK_RETURN);
    EXPECT_EQ(run(FILE_DIALOG_SAVE, "Targa: *.TGA", "data\\maps\\x.prj"), 1);
    EXPECT_STREQ(path, "data\\maps\\sector.TGA");
    ASSERT_EQ(host_dialog_count(), 1);
    EXPECT_NE(std::strstr(host_dialog_last_text(), "sector.TGA does not exist"), nullptr) << host_dialog_last_text();
}

// A name of another kind is refused before anything is asked about it.
TEST_F(Chooser, ASaveOfAnotherKindIsRefusedWithAMessage) {
    const i32 pump = type_at(3, "x.prj");
    tap_at(pump, VK_RETURN);
    EXPECT_EQ(run(FILE_DIALOG_SAVE, "Targa: *.TGA", "data\\maps\\*.*"), 0);
    ASSERT_EQ(host_dialog_count(), 1);
    EXPECT_STREQ(host_dialog_last_text(), "x.prj\nThis dialog saves *.TGA files only.");
}

TEST_F(Chooser, SaveAsksBeforeReplacingAFile) {
    host_dialog_script_answer(HOST_ANSWER_NO);
    host_dialog_script_answer(HOST_ANSWER_YES);
    click_row_at(3, 1);  // "..", demo.mis
    click_row_at(9, 1);
    i32 pumps = 0;
    EXPECT_EQ(run(FILE_DIALOG_SAVE, "*.mis", "data\\missions\\*.*", &pumps), 1);
    EXPECT_GE(pumps, 9);  // the first click was refused
    EXPECT_STREQ(path, "data\\missions\\demo.mis");
    EXPECT_EQ(host_dialog_count(), 2);
    EXPECT_NE(std::strstr(host_dialog_last_text(), "demo.mis already exists"), nullptr);
}

TEST_F(Chooser, TheWheelScrollsALongList) {
    for (i32 i = 0; i < 60; ++i) folder.write("data/long/f" + std::to_string(100 + i) + ".mis", "x");
    ASSERT_LT(layout.rows, 61);
    inject_mouse_move(layout.list_x + 20, layout.list_y + 5);
    host_inject_defer_last(2);
    inject_mouse_wheel(-2);  // two notches down: six rows
    host_inject_defer_last(3);
    click_row_at(6, 0);
    EXPECT_EQ(run(FILE_DIALOG_OPEN, "*.mis", "data\\long\\*.*"), 1);
    EXPECT_STREQ(path, "data\\long\\f105.mis");  // ".." and f100..f104 went by
}

TEST_F(Chooser, LeavesTheToolsFontAndCursorAsItFoundThem) {
    const TextState before = text_state;
    tap_at(3, VK_ESCAPE);
    run(FILE_DIALOG_OPEN, "*.mis", "data\\maps\\*.*");
    EXPECT_EQ(std::memcmp(&before, &text_state, sizeof before), 0);
    EXPECT_EQ(key_ring_count, 0);
}

// The chooser as drawn, over the demo's font and border: title, filter,
// folder, a hovered row, a typed name.
TEST_F(Chooser, GoldenFrame) {
    const std::string demo = demo_data_folder();
    ASSERT_FALSE(demo.empty()) << "no demo data set";
    for (const char* f : {"/data/fonts/font10.tga", "/data/tgas/border.tga"}) {
        std::ifstream in(demo + f, std::ios::binary);
        ASSERT_TRUE(in) << f;
        folder.write(std::string(f + 1), std::string(std::istreambuf_iterator<char>(in), {}));
    }
    img_load_font(0, "data\\fonts\\font10.tga");
    img_select_font(0, 0, 255, 0);
    i32 line = 0;
    img_get_font_state(nullptr, nullptr, nullptr, nullptr, &line);
    layout = img_file_chooser_layout(W, H, line);

    // The frame of the pump after the typing, caught as it is presented.
    static std::vector<u16> shot;
    static i32 shot_pump;
    shot.clear();
    const i32 pump = type_at(3, "c");
    inject_mouse_move(layout.list_x + 40, layout.list_y + layout.row_height * 3 + 2);
    host_inject_defer_last(pump);
    shot_pump = host_window_collections() + pump + 2;
    tap_at(pump + 4, VK_ESCAPE);
    const DisplayHooks saved = display_hooks;
    display_hooks.present_end = [] {
        if (host_window_collections() != shot_pump) return;
        i32 w = 0, h = 0;
        const u16* f = plat_get_frame_buffer(&w, &h);
        shot.assign(f, f + w * h);
    };
    run(FILE_DIALOG_SAVE, "Mission Files: *.mis", "data\\maps\\*.*");
    display_hooks = saved;
    ASSERT_EQ(shot.size(), static_cast<size_t>(W * H));

    golden_dump_frame("file_chooser", shot);
    const std::string golden_file = golden_path(DUNMERE_FIXTURES, "file_chooser");
    if (golden_regenerating()) {
        ASSERT_TRUE(golden_write(golden_file, W, H, shot));
    }
    const std::vector<u16> golden = golden_read(golden_file, W, H);
    ASSERT_EQ(golden.size(), shot.size()) << "no golden frame file_chooser";
    EXPECT_LE(golden_differing_pixels(shot, golden), W * H / 1000);
}

}  // namespace

}  // namespace file_chooser_test_cpp
