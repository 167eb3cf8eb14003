// The saved-games menu as a player meets it: a real (hidden) window, the
// fake clock, clicks and keys injected as window events at chosen pumps.
// Every stage of the menu (its list, a question, the name entry) waits for
// its input, so the inputs below are spaced well apart.
//
// After a deliberate change to the drawing, look at the frame and write the
// golden again: tests/support/make_goldens.sh test_shell 'SaveMenu.*'
// /tmp/save_menu_frames 800x600.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/files.h"
#include "host/keys.h"
#include "host/window.h"
#include "map/sector_files.h"
#include "map/terrain.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/startup.h"
#include "script/popup.h"
#include "script/triggers.h"
#include "script/screens_fixture.h"
#include "shell/save_file.h"
#include "shell/saved_games.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "support/popup_art_fixture.h"
#include "ui/modal_frame.h"

namespace save_menu_test_cpp {

namespace {

using screens_test::Presents;
using screens_test::tga;

constexpr i32 ROW_X = 410, FIRST_ROW = 134;
constexpr i32 SAVE_X = 430, SAVE_Y = 588;
constexpr i32 DOWN_ARROW_X = 770, DOWN_ARROW_Y = 376;

// A slot file's head: mission, header length, name offset, version,
// skirmish flag, spare, name.
std::string head(const char* name, i32 version, i32 mission = 3, i32 skirmish = 0) {
    std::string h(64, '\0');
    h[0] = static_cast<char>(mission);
    h[1] = 64;
    h[2] = 8;
    h[3] = static_cast<char>(version);
    h[4] = static_cast<char>(skirmish);
    std::memcpy(h.data() + 8, name, std::strlen(name));
    return h + std::string(100, 'x');
}

// A whole file of the (empty) world under that head, which the menu's own
// check lets through when its mission exists.
std::string whole(const char* name, i32 version, i32 mission = 3, i32 skirmish = 0) {
    const std::string h = head(name, version, mission, skirmish);
    SaveHeader header{};
    std::memcpy(&header, h.data(), SAVE_HEADER_SIZE);
    const std::vector<u8> bytes = save_encode_game(header);
    return std::string(bytes.begin(), bytes.end());
}

std::string slot_file(i32 slot) {
    char name[40];
    std::snprintf(name, sizeof name, "data/gamesave/game%02d.sav", slot + 1);
    return name;
}

// The head of a slot as the game reads it; empty when there is no file.
std::string read_head(i32 slot) {
    const std::string path = save_slot_file_name(slot);
    if (!plat_data_file_exists(path.c_str())) return {};
    std::string h(64, '\0');
    plat_read_data_file_head(path.c_str(), h.data(), 64);
    return h;
}

std::string name_in(const std::string& h) { return h.empty() ? "" : std::string(h.c_str() + 8); }

i32 row_y(i32 j) { return FIRST_ROW + 16 * j - 3; }

void tap(i32 pump, u32 vk) { inject_key_tap_at(pump, vk); }
void click(i32 pump, i32 x, i32 y) { inject_click_at(pump, x, y); }
// Holds the left button over the down arrow from one pump to another.
void hold_down_arrow(i32 from, i32 to) {
    inject_mouse_move(DOWN_ARROW_X, DOWN_ARROW_Y);
    host_inject_defer_last(from);
    inject_mouse_button(HOST_BUTTON_LEFT, true);
    host_inject_defer_last(from);
    inject_mouse_button(HOST_BUTTON_LEFT, false);
    host_inject_defer_last(to);
}

class SaveMenu : public screens_test::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        write("data/gamesave/keep.txt", "");
        // The missions the files below name.
        write("data/missions/miss03.mis", "[HEADER]\n");
        write("data/missions/miss07.mis", "[HEADER]\n");
        // The questions and the saving message draw on the popup art.
        popup_art_fixture::write(folder);
        host_files_forget_listings();
        inject_focus(true);
        plat_pump_frame();
        pending_load_slot = 0;
        current_mission_number = 5;
        skirmish_active = 0;
        save_chosen_mission = 0;
        popup_last_text[0] = '\0';
    }
    void TearDown() override {
        ui_free_popup_art();
        pending_load_slot = 0;
        current_mission_number = 0;
        skirmish_active = 0;
        save_chosen_mission = 0;
        start_map_number = 0;
        ScreenFixture::TearDown();
    }
    void files(const std::vector<std::string>& heads) {
        for (size_t i = 0; i < heads.size(); ++i) write(slot_file(static_cast<i32>(i)), heads[i]);
    }
    void remove_files() {
        for (i32 i = 0; i < SAVE_MENU_MAX_ENTRIES; ++i) std::remove((folder.root() + "/" + slot_file(i)).c_str());
        host_files_forget_listings();
    }
};

TEST_F(SaveMenu, SavingFromTheMissionsMenu) {
    struct Case {
        const char* what;
        std::vector<std::string> before;
        std::function<void()> input;
        // The question left on screen; null when none may come. After a yes
        // the saving message replaces it: there the typed name shows that
        // the Y answered a question rather than went into the name.
        const char* question;
        i32 slot;
        const char* name_after;  // the slot's name afterwards, "" no file
    };
    const Case cases[] = {
        // Nothing saved: the empty entry is selected and S asks for a name.
        {"nothing saved, S and a name", {},
         [] { tap(4, 'S'); tap(40, 'A'); tap(70, 'B'); tap(100, VK_RETURN); tap(260, VK_ESCAPE); }, nullptr, 0, "AB"},
        {"a one-letter name is refused", {},
         [] { click(4, ROW_X, row_y(0)); tap(40, 'A'); tap(70, VK_RETURN); tap(200, VK_ESCAPE); }, nullptr, 0, ""},
        {"Esc in the name saves nothing", {},
         [] { click(4, ROW_X, row_y(0)); tap(40, 'A'); tap(70, 'B'); tap(100, VK_ESCAPE); tap(200, VK_ESCAPE); },
         nullptr, 0, ""},
        // An empty slot file holds nothing: the list ends there and the
        // empty entry takes its place.
        {"an empty slot file ends the list", {""},
         [] { tap(4, 'S'); tap(40, 'A'); tap(70, 'B'); tap(100, VK_RETURN); tap(260, VK_ESCAPE); }, nullptr, 0, "AB"},
        {"the empty entry after a file saves beside it without asking", {head("OLD", 15)},
         [] { click(4, ROW_X, row_y(1)); tap(40, 'N'); tap(70, 'E'); tap(100, VK_RETURN); tap(260, VK_ESCAPE); },
         nullptr, 1, "NE"},
        {"replacing a file answered no", {head("OLD", 15)},
         [] { click(4, ROW_X, row_y(0)); click(30, SAVE_X, SAVE_Y); tap(70, 'N'); tap(200, VK_ESCAPE); },
         "Replace Game File?\n\n OLD", 0, "OLD"},
        {"replacing a file answered yes starts from its name", {head("OLD", 15)},
         [] {
             click(4, ROW_X, row_y(0));
             click(30, SAVE_X, SAVE_Y);
             tap(70, 'Y');
             tap(120, 'X');
             tap(150, VK_RETURN);
             tap(320, VK_ESCAPE);
         },
         nullptr, 0, "OLDX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        remove_files();
        files(c.before);
        popup_last_text[0] = '\0';
        c.input();
        EXPECT_EQ(save_run_menu(), 0);
        EXPECT_EQ(pending_load_slot, 0);
        if (c.question) {
            EXPECT_NE(std::strstr(popup_last_text, c.question), nullptr) << popup_last_text;
        } else {
            EXPECT_EQ(std::strstr(popup_last_text, "Replace"), nullptr) << popup_last_text;
        }
        const std::string h = read_head(c.slot);
        EXPECT_EQ(name_in(h), c.name_after);
        if (!h.empty() && c.before.empty()) {
            EXPECT_EQ(h[0], 5) << "the mission being played";
            EXPECT_EQ(h[1], 64);
            EXPECT_EQ(h[2], 8);
            EXPECT_EQ(h[3], 15);
        }
        plat_pump_frame();
    }
}

// With every slot taken the last file is offered as the empty entry; it is
// not overwritten unasked.
TEST_F(SaveMenu, TheLastOfNinetyNineFilesIsAskedAbout) {
    struct Case {
        const char* what;
        u32 answer;
        const char* name_after;
    };
    const Case cases[] = {{"answered no", 'N', "F99"}, {"answered yes", 'Y', "NEWNAME"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> heads;
        for (i32 i = 1; i <= 99; ++i) heads.push_back(head(("F" + std::to_string(i)).c_str(), 15));
        files(heads);
        popup_last_text[0] = '\0';
        hold_down_arrow(4, 240);
        // At the end of the list the last row stands at the bottom.
        click(260, ROW_X, FIRST_ROW + 16 * 98 - (16 * 99 - 289) - 3);
        tap(300, c.answer);
        if (c.answer == 'Y') {
            tap(340, VK_BACK);
            tap(370, VK_BACK);
            tap(400, VK_BACK);
            for (i32 k = 0; k < 7; ++k) tap(430 + 30 * k, "NEWNAME"[k]);
            tap(680, VK_RETURN);
        }
        tap(900, VK_ESCAPE);
        EXPECT_EQ(save_run_menu(), 0);
        // A yes is shown by the name: without the question the Y is typed.
        if (c.answer == 'N') {
            EXPECT_NE(std::strstr(popup_last_text, "Replace Game File?\n\n F99"), nullptr) << popup_last_text;
        }
        EXPECT_EQ(name_in(read_head(98)), c.name_after);
        EXPECT_EQ(name_in(read_head(97)), "F98");
        plat_pump_frame();
    }
}

// Notes, at every present, whether the writer's warning was the message
// on screen.
struct WarningWatch {
    static inline bool shown = false;
    static inline i32 (*chained)() = nullptr;
    static i32 hook() {
        if (popup_message_state == POPUP_MESSAGE_SHOWN && std::strstr(popup_last_text, "error while trying to save"))
            shown = true;
        return chained ? chained() : 0;
    }
};

// A save that cannot be written says so on screen before the menu comes
// back, and no file appears.
TEST_F(SaveMenu, AFailedSaveShowsTheWarning) {
    // A folder where the new file would go: the slot cannot be written.
    write("data/gamesave/game01.sav.new/keep.txt", "");
    WarningWatch::shown = false;
    WarningWatch::chained = display_hooks.present_begin;
    display_hooks.present_begin = WarningWatch::hook;
    tap(4, 'S');
    tap(40, 'A');
    tap(70, 'B');
    tap(100, VK_RETURN);
    tap(600, VK_ESCAPE);
    EXPECT_EQ(save_run_menu(), 0);
    display_hooks.present_begin = WarningWatch::chained;
    EXPECT_TRUE(WarningWatch::shown);
    EXPECT_EQ(read_head(0), "");
    // The warning is closed with the menu's saving message.
    EXPECT_EQ(popup_message_state, POPUP_MESSAGE_NONE);
}

TEST_F(SaveMenu, LoadingKeepsTheFilesMissionAndSkirmishFlag) {
    struct Case {
        const char* what;
        bool load_only;
        std::vector<std::string> before;
        std::function<void()> input;
        bool asked;
        i32 result;
    };
    const auto pick = [](i32 row, u32 answer) {
        return [row, answer] {
            click(4, ROW_X, row_y(row));
            tap(40, answer);
        };
    };
    const Case cases[] = {
        {"nothing saved: nothing to load", true, {}, pick(0, 'Y'), false, 0},
        {"version 15 loads", true, {whole("ONE", 15, 7, 1)}, pick(0, 'Y'), true, 2},
        {"version 14 loads", true, {whole("ONE", 15), whole("TWO", 14, 7, 1)}, pick(1, 'Y'), true, 3},
        // A file that would be refused is refused here, with the message,
        // and the menu stays: a running game is not given up for it.
        {"a damaged file stays in the menu", true, {head("CUT", 15, 7, 1)}, pick(0, 'Y'), true, 0},
        {"a file of a mission that does not exist", true, {whole("GONE", 15, 77, 1)}, pick(0, 'Y'), true, 0},
        {"a damaged file from the mission's menu", false, {head("CUT", 15, 7, 1)},
         [] {
             click(4, ROW_X, row_y(0));
             tap(30, 'L');
             tap(70, 'Y');
         },
         true, 0},
        {"version 13 is listed but does not load", true, {head("OLD", 13, 7, 1)}, pick(0, 'Y'), false, 0},
        {"answered no", true, {whole("ONE", 15, 7, 1)}, pick(0, 'N'), true, 0},
        // From the mission: a click only selects; L loads.
        {"L after selecting in the mission's menu", false, {whole("ONE", 15), whole("TWO", 15, 7, 1)},
         [] {
             click(4, ROW_X, row_y(1));
             tap(30, 'L');
             tap(70, 'Y');
         },
         true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        remove_files();
        files(c.before);
        popup_last_text[0] = '\0';
        skirmish_active = 0;
        save_chosen_mission = 0;
        start_map_number = 12;
        current_mission_number = 5;
        pending_load_slot = c.load_only ? -1 : 0;
        c.input();
        // A load ends the menu; otherwise Esc does. (An Esc left over would
        // reach the next case.)
        if (c.result < SAVE_SLOT_FIRST_GAME) tap(600, VK_ESCAPE);
        const i32 result = save_run_menu();
        EXPECT_EQ(result, c.result);
        const bool refused = c.asked && c.result < SAVE_SLOT_FIRST_GAME && std::strstr(c.what, "answered") == nullptr;
        if (refused) EXPECT_EQ(std::string(popup_last_text), SAVE_BAD_FILE_TEXT);
        EXPECT_EQ(pending_load_slot, 0) << "the caller stores the result";
        if (!refused)
            EXPECT_EQ(std::strstr(popup_last_text, "Load Game File?") != nullptr, c.asked) << popup_last_text;
        if (result >= SAVE_SLOT_FIRST_GAME) {
            EXPECT_EQ(save_chosen_mission, 7);
            EXPECT_EQ(skirmish_active, 1);
            EXPECT_EQ(start_map_number, 0);
        } else {
            EXPECT_EQ(skirmish_active, 0);
            EXPECT_EQ(start_map_number, 12);
        }
        plat_pump_frame();
    }
}

// A file saved in another mission is held to what that mission's files say
// its world will be (static objects, map tiles, trigger counts) before the
// menu lets the running game go for it: refused, the menu stays with the message.
TEST_F(SaveMenu, AFileOfAnotherMissionIsCheckedAgainstThatMissionsFiles) {
    write("data/missions/miss07.mis", "[HEADER]\nPROJECT data\\maps\\m7.prj\n");
    write("data/maps/m7.prj", "LODGEFILE data\\maps\\m7.lod\r\nTILEFILE data\\maps\\m7.til\r\n");
    // Mission 7's library: three tiles.
    std::string til(TILE_FILE_HEADER_SIZE + 3 * TILE_RECORD_SIZE, '\0');
    til[0] = til[4] = MAP_TILE_SIZE;
    write("data/maps/m7.til", til);
    std::string lod(2 * PLACEMENT_RECORD_SIZE, '\0');
    const f32 spots[2][2] = {{100.0f, 200.0f}, {300.0f, 400.0f}};
    for (i32 r = 0; r < 2; ++r) {
        const u32 graphic = 1;
        std::memcpy(lod.data() + r * PLACEMENT_RECORD_SIZE, &graphic, 4);
        std::memcpy(lod.data() + r * PLACEMENT_RECORD_SIZE + 4, spots[r], 8);
    }
    write("data/maps/m7.lod", lod);
    write("data/missions/miss07.trg",
          "SCORING_TRIGGER TIMER 1 0 0 0 0 0 0 0 1\nDOCTRINE_TRIGGER TIMER 1 0 0 0 0 0 0 0 1\n"
          "WIN_TRIGGER DESTROYED 0 0 0 0 0 0 0 0 0\nLOSE_TRIGGER DESTROYED 0 0 0 0 0 0 0 0 0\n");
    host_files_forget_listings();

    struct World {
        i32 statics = 2;
        f32 second_y = 400.0f;
        i32 phase = 2, lose = 1, win = 1;
        u16 last_tile = 2;  // in a sector's last place
    };
    // The file as mission 7 would save it, with the given differences.
    const auto saved = [&spots](const World& w) {
        obj_reset_tables();
        for (i32 r = 0; r < w.statics; ++r) {
            placement_table[r].graphic = 1;
            placement_table[r].x = spots[r][0];
            placement_table[r].y = r == 1 ? w.second_y : spots[r][1];
        }
        static_object_count = object_count = w.statics;
        phase_trigger_count = w.phase;
        lose_trigger_count = w.lose;
        win_trigger_count = w.win;
        sector_tile_pool[MAP_SECTOR_MAX - 1][MAP_SECTOR_TILES - 1] = w.last_tile;
        const std::string file = whole("SEVEN", 15, 7);
        sector_tile_pool[MAP_SECTOR_MAX - 1][MAP_SECTOR_TILES - 1] = 0;
        obj_reset_tables();
        phase_trigger_count = lose_trigger_count = win_trigger_count = 0;
        return file;
    };
    struct Case {
        const char* what;
        World world;
        bool loads;
    } cases[] = {
        {"as mission 7 loads", {}, true},
        {"a static object elsewhere", {.second_y = 401.0f}, false},
        {"one static object fewer", {.statics = 1}, false},
        {"a phase trigger fewer", {.phase = 1}, false},
        {"a lose trigger more", {.lose = 2}, false},
        {"no win trigger", {.win = 0}, false},
        {"a tile past the mission's library", {.last_tile = 3}, false},
    };
    for (const bool from_mission : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (from_mission ? " (the mission's menu)" : " (the main menu)"));
            remove_files();
            files({saved(c.world)});
            popup_last_text[0] = '\0';
            save_chosen_mission = 0;
            current_mission_number = 5;
            pending_load_slot = from_mission ? 0 : -1;
            click(4, ROW_X, row_y(0));
            if (from_mission) tap(30, 'L');
            tap(70, 'Y');
            if (!c.loads) tap(600, VK_ESCAPE);
            EXPECT_EQ(save_run_menu(), c.loads ? SAVE_SLOT_FIRST_GAME : 0);
            if (c.loads) {
                EXPECT_EQ(save_chosen_mission, 7);
            } else {
                EXPECT_EQ(std::string(popup_last_text), SAVE_BAD_FILE_TEXT);
                EXPECT_EQ(save_chosen_mission, 0);
            }
            plat_pump_frame();
        }
    }
}

TEST_F(SaveMenu, BackLeavesAndTheInputIsLetGo) {
    files({head("ONE", 15)});
    click(4, 20, 588);
    EXPECT_EQ(save_run_menu(), 0);
    EXPECT_EQ(mouse_buttons_held, 0);
}

TEST_F(SaveMenu, GoldenFrame) {
    write("data/tgas/saveback.tga", tga(800, 600, [](i32 x, i32 y) {
              const bool list = x >= 396 && x < 774 && y >= 114 && y < 411;
              return list ? img_pixel(3, 4, 6) : img_pixel(6 + (x / 50) % 4, 8, 10 + (y / 40) % 5);
          }));
    files({head("Bridgehead", 15), head("Old Campaign", 13), head("Harbour", 14)});
    Presents::keep({12});
    click(4, ROW_X, row_y(2));
    tap(30, VK_ESCAPE);
    EXPECT_EQ(save_run_menu(), 0);
    ASSERT_FALSE(Presents::kept[0].empty());
    expect_golden("save_menu", Presents::kept[0], 800, 600);
}

}  // namespace

}  // namespace save_menu_test_cpp
