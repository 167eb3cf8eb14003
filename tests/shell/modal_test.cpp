// Modal screens run as the player meets them: a real (hidden) window, the
// fake clock, and keys and clicks injected as window events at chosen pumps.
#include "shell/modal.h"
#include "sim/mission_state.h"
#include "shell/config.h"
#include "shell/shell.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/keys.h"
#include "host/window.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "media/image.h"
#include "net/chat.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "support/harness.h"
#include "support/popup_art_fixture.h"
#include "support/scenario.h"
#include "map/terrain_classes.h"
#include "sim/blast.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"

namespace modal_test_cpp {

namespace {

using popup_art_fixture::BOX;
using popup_art_fixture::tga;
constexpr u16 WON = img_pixel(0, 24, 0);
constexpr u16 LOST = img_pixel(24, 0, 0);
constexpr u16 SPECIAL = img_pixel(0, 0, 24);
constexpr u16 GROUND = img_pixel(3, 3, 3);

struct Modal : ::testing::Test {
    TempFolder folder;
    FakeClock clock{1000};
    ExitGuard exits;
    MainWindow window;

    void SetUp() override {
        ASSERT_TRUE(window.ok());
        hardware_3d_on = 0;
        ASSERT_EQ(plat_open_windowed_display(800, 600, 16), 1);
        img_load_font(0, nullptr);
        img_load_font(4, nullptr);
        img_select_font(0, 256, 256, 256);
        fill_frame(GROUND);
        hot_rect_count = 0;
        font_lookup_found = 0;
        ui_free_popup_art();
        write_popup_art();
    }
    void TearDown() override {
        ui_free_popup_art();
        img_free_all_fonts();
        plat_close_display();
    }

    void write_popup_art() const {
        popup_art_fixture::write(folder);
        folder.write("data/popups/popupw.tga", tga(344, 340, WON));
        folder.write("data/popups/popupl.tga", tga(344, 340, LOST));
        folder.write("data/popups/popupn.tga", tga(344, 340, SPECIAL));
    }
    static void fill_frame(u16 colour) {
        i32 w = 0, h = 0;
        u16* f = plat_get_frame_buffer(&w, &h);
        for (i32 i = 0; i < w * h; ++i) f[i] = colour;
    }
    static std::vector<u16> frame() {
        i32 w = 0, h = 0;
        const u16* f = plat_get_frame_buffer(&w, &h);
        return std::vector<u16>(f, f + w * h);
    }
    static u16 pixel(i32 x, i32 y) { return draw_target.image_pixels[y * draw_target.width + x]; }

    // Input that arrives at the given pump from now (each pump collects the
    // system's events once).
    static void key_at(i32 pump, u32 vk, bool down) { inject_key_at(pump, vk, down); }
    static void tap_at(i32 pump, u32 vk, i32 held_pumps = 2) { inject_key_tap_at(pump, vk, held_pumps); }
    static void click_at(i32 pump, i32 x, i32 y) { inject_click_at(pump, x, y); }
};

// --- Hot rectangles --------------------------------------------------------------

TEST_F(Modal, HotRectUnderMouseIsTheFirstListedThatHoldsIt) {
    ui_add_hot_rect(100, 100, 199, 149);  // 1
    ui_add_hot_rect(150, 120, 300, 300);  // 2, overlaps 1
    ui_add_hot_rect(0, 0, 0, 0);          // 3, a single pixel
    const struct {
        i32 x, y, expected;
    } cases[] = {
        {100, 100, 1}, {199, 149, 1}, {200, 149, 2}, {160, 130, 1},  // the overlap belongs to the first
        {160, 150, 2}, {300, 300, 2}, {301, 300, 0}, {0, 0, 3},      {1, 0, 0}, {99, 120, 0},
    };
    for (const auto& c : cases) {
        mouse_x = c.x;
        mouse_y = c.y;
        EXPECT_EQ(ui_hot_rect_under_mouse(), c.expected) << c.x << "," << c.y;
    }
}

TEST_F(Modal, SeventeenthHotRectIsIgnoredAndTheMouseReachesTheView) {
    for (i32 i = 0; i < HOT_RECT_MAX; ++i) ui_add_hot_rect(i * 10, 0, i * 10 + 9, 9);
    ui_add_hot_rect(500, 500, 510, 510);
    EXPECT_EQ(hot_rect_count, HOT_RECT_MAX);
    mouse_x = 505;
    mouse_y = 505;
    EXPECT_EQ(ui_hot_rect_under_mouse(), 0);
    mouse_x = 155;
    mouse_y = 5;
    EXPECT_EQ(ui_hot_rect_under_mouse(), 16);
    hot_rect_count = 0;  // the mission loop's reset empties the list
    EXPECT_EQ(ui_hot_rect_under_mouse(), 0);
}

// --- Popup art -----------------------------------------------------------------------

TEST_F(Modal, PopupArtTakesTheLargeBoxOnlyWhenTheGlyphTableAndItsPictureAreThere) {
    const struct {
        i32 large_flag;
        bool large_file;
        i32 height, flag_after;
    } cases[] = {{1, true, 256, 1}, {1, false, 190, 0}, {0, true, 190, 0}};
    for (const auto& c : cases) {
        std::filesystem::remove(folder.root() + "/data/popups/popupb.tga");
        if (c.large_file) folder.write("data/popups/popupb.tga", tga(360, 256, BOX));
        font_lookup_found = c.large_flag;
        ui_load_popup_art();
        EXPECT_EQ(popup_art.box.image.height, c.height);
        EXPECT_EQ(font_lookup_found, c.flag_after);
        for (i32 b = 0; b < POPUP_BUTTON_COUNT; ++b) {
            EXPECT_EQ(popup_art.button[b].image.width, 170);
            EXPECT_EQ(popup_art.button_hover[b].image.width, 170);
        }
        ui_free_popup_art();
        EXPECT_EQ(popup_art.loaded, 0);
        EXPECT_EQ(popup_art.box.image.pixels, nullptr);
    }
}

// --- The yes/no question -----------------------------------------------------------------

// The box sits at (240, 160) on an 800-wide screen; its buttons' row is 156
// below its top, the No label at x 255..303 and the Yes label at 540..588.
constexpr i32 ROW_Y = 160 + 156 + 8;

TEST_F(Modal, YesNoAnswersFromKeysAndClicks) {
    struct Case {
        const char* what;
        void (*input)();
        i32 yes;
    };
    const Case cases[] = {
        {"Y", [] { tap_at(2, 'Y'); }, 1},
        {"N", [] { tap_at(2, 'N'); }, 0},
        {"Enter", [] { tap_at(2, VK_RETURN); }, 0},
        {"Esc", [] { tap_at(2, VK_ESCAPE); }, 0},
        {"click on Yes", [] { click_at(2, 560, ROW_Y); }, 1},
        {"click on No", [] { click_at(2, 280, ROW_Y); }, 0},
        // The strip left of the Yes label is only picture; then Esc.
        {"click beside Yes", [] { click_at(2, 430, ROW_Y); tap_at(8, VK_ESCAPE); }, 0},
        {"click outside, then Y", [] { click_at(2, 700, 500); tap_at(8, 'Y'); }, 1},
    };
    for (const Case& c : cases) {
        fill_frame(GROUND);
        const std::vector<u16> before = frame();
        c.input();
        EXPECT_EQ(ui_ask_yes_no("Exit Program?"), c.yes) << c.what;
        EXPECT_EQ(frame(), before) << c.what << ": the screen under the box is put back";
        EXPECT_EQ(popup_art.loaded, 0) << c.what << ": art it loaded itself is freed";
        plat_pump_frame();
    }
}

TEST_F(Modal, YesNoWaitsUntilTheAnsweringKeyIsReleased) {
    key_at(2, 'Y', true);
    key_at(40, 'Y', false);
    const i32 start = host_window_collections();
    EXPECT_EQ(ui_ask_yes_no("Exit Program?"), 1);
    EXPECT_GE(host_window_collections() - start, 40);
    EXPECT_EQ(plat_key_down('Y'), 0);
}

// A click on No held down: the question ends on the press, but the
// screen below sees nothing of it, not even the button still down.
TEST_F(Modal, YesNoWaitsUntilTheAnsweringClickIsLetGo) {
    inject_mouse_move(280, ROW_Y);
    host_inject_defer_last(2);
    inject_mouse_button(HOST_BUTTON_LEFT, true);
    host_inject_defer_last(2);
    inject_mouse_button(HOST_BUTTON_LEFT, false);
    host_inject_defer_last(40);
    const i32 start = host_window_collections();
    EXPECT_EQ(ui_ask_yes_no("Exit Collision Mask Editor?"), 0);
    EXPECT_GE(host_window_collections() - start, 40);
    EXPECT_EQ(mouse_buttons_held & MOUSE_LEFT, 0);
    EXPECT_EQ(mouse_buttons_pressed, 0);
}

TEST_F(Modal, YesNoWithoutADisplayAsksThroughTheMessageBox) {
    plat_close_display();
    EXPECT_EQ(ui_ask_yes_no("Exit Program?"), 0);  // the headless box takes its default, No
}

// --- Text entry ------------------------------------------------------------------------

struct EntryCase {
    const char* what;
    const char* initial;  // null: no caller buffer
    i32 length;
    void (*input)();
    const char* returned;  // null when the entry returns null
    const char* buffer;    // the caller's buffer afterwards
};

TEST_F(Modal, TextEntryTypesEditsAndEnds) {
    const EntryCase cases[] = {
        {"letters then Enter", "", 16, [] { tap_at(2, 'A'); tap_at(6, 'B'); tap_at(10, VK_RETURN); }, "AB", "AB"},
        {"digits and blank", "", 16, [] { tap_at(2, '4'); tap_at(6, VK_SPACE); tap_at(10, '2'); tap_at(14, VK_RETURN); },
         "4 2", "4 2"},
        {"Esc after typing", "", 16, [] { tap_at(2, 'Q'); tap_at(6, VK_ESCAPE); }, nullptr, "Q"},
        {"Enter on empty", "", 16, [] { tap_at(2, VK_RETURN); }, nullptr, ""},
        {"initial text, Backspace", "SAVE", 16, [] { tap_at(2, VK_BACK); tap_at(6, VK_RETURN); }, "SAV", "SAV"},
        {"Backspace on empty", "", 16, [] { tap_at(2, VK_BACK); tap_at(6, 'Z'); tap_at(10, VK_RETURN); }, "Z", "Z"},
        {"full buffer ignores keys", "", 3,
         [] { tap_at(2, 'A'); tap_at(6, 'B'); tap_at(10, 'C'); tap_at(14, VK_RETURN); }, "AB", "AB"},
        {"initial text cut to the buffer", "LONGNAME", 5, [] { tap_at(2, VK_RETURN); }, "LONG", "LONG"},
        {"no caller buffer", nullptr, 16, [] { tap_at(2, 'X'); tap_at(6, VK_RETURN); }, "X", nullptr},
        {"an address, full stops from the main keys and the keypad", "", 16,
         [] {
             tap_at(2, '1');
             tap_at(6, VK_OEM_PERIOD);
             tap_at(10, '2');
             tap_at(14, VK_DECIMAL);
             tap_at(18, '3');
             tap_at(22, VK_RETURN);
         },
         "1.2.3", "1.2.3"},
        {"punctuation without Shift types nothing", "", 16,
         [] { tap_at(2, VK_OEM_MINUS); tap_at(6, VK_OEM_2); tap_at(10, VK_RETURN); }, nullptr, ""},
    };
    for (const EntryCase& c : cases) {
        char buffer[32] = {};
        if (c.initial) std::strcpy(buffer, c.initial);
        c.input();
        const char* r = ui_edit_text_line(100, 100, 200, 16, c.initial ? buffer : nullptr, c.length);
        if (c.returned) {
            EXPECT_STREQ(r, c.returned) << c.what;
        } else {
            EXPECT_EQ(r, nullptr) << c.what;
        }
        if (c.buffer) {
            EXPECT_STREQ(buffer, c.buffer) << c.what;
        }
        plat_pump_frame();
    }
}

TEST_F(Modal, TextEntryShiftTable) {
    struct Case {
        u32 vk;
        char shifted;
    };
    const Case cases[] = {{'1', '!'}, {'2', '@'}, {'6', '^'}, {'9', '('}, {'0', ')'}, {'K', 'K'},
                          {VK_OEM_MINUS, '_'}, {VK_OEM_PLUS, '+'}, {VK_OEM_4, '{'}, {VK_OEM_6, '}'},
                          {VK_OEM_1, ':'}, {VK_OEM_7, '"'}, {VK_OEM_COMMA, '<'}, {VK_OEM_PERIOD, '>'},
                          {VK_OEM_2, '?'}, {VK_OEM_3, '`'}, {VK_OEM_5, '\\'}};
    for (const Case& c : cases) {
        key_at(1, VK_SHIFT, true);
        tap_at(3, c.vk);
        key_at(6, VK_SHIFT, false);
        tap_at(8, VK_RETURN);
        char buffer[8] = {};
        const char* r = ui_edit_text_line(10, 50, 100, 16, buffer, 8);
        ASSERT_NE(r, nullptr) << c.vk;
        EXPECT_EQ(std::string(r), std::string(1, c.shifted)) << c.vk;
        plat_pump_frame();
    }
}

TEST_F(Modal, HeldKeyRepeatsEvery250Ms) {
    // While a key is held the entry waits for its release in 10 ms steps,
    // one pump each: the hold below is given in those steps.
    const struct {
        i32 held_pumps;
        const char* typed;
    } cases[] = {{3, "A"}, {20, "A"}, {30, "AA"}, {55, "AAA"}};
    for (const auto& c : cases) {
        key_at(2, 'A', true);
        key_at(2 + c.held_pumps, 'A', false);
        tap_at(c.held_pumps + 12, VK_RETURN);
        char buffer[16] = {};
        const u32 start = host_tick_ms();
        EXPECT_STREQ(ui_edit_text_line(10, 50, 100, 16, buffer, 16), c.typed) << c.held_pumps;
        EXPECT_GE(host_tick_ms() - start, static_cast<u32>(c.held_pumps) * 10u) << c.held_pumps;
        plat_pump_frame();
    }
}

TEST_F(Modal, BackspaceHeldOnEntryAcceptsAtOnce) {
    key_at(0, VK_BACK, true);
    key_at(5, VK_BACK, false);
    plat_pump_frame();
    char buffer[16] = "KEEP";
    EXPECT_STREQ(ui_edit_text_line(10, 50, 100, 16, buffer, 16), "KEEP");
    EXPECT_STREQ(buffer, "KEEP");
}

TEST_F(Modal, TextEntryDrawsOverTheScreenAndPutsItBack) {
    fill_frame(GROUND);
    const std::vector<u16> before = frame();
    tap_at(2, 'W');
    tap_at(6, VK_RETURN);
    char buffer[16] = {};
    EXPECT_STREQ(ui_edit_text_line(300, 300, 200, 16, buffer, 16), "W");
    EXPECT_EQ(frame(), before);
}

// --- Result popup --------------------------------------------------------------------------

TEST_F(Modal, ResultPopupShowsThePictureOfItsKind) {
    const struct {
        i32 kind;
        u16 colour;
    } cases[] = {{RESULT_KIND_WON, WON}, {RESULT_KIND_SPECIAL_WON, SPECIAL}, {RESULT_KIND_LOST, LOST}, {7, LOST}};
    for (const auto& c : cases) {
        fill_frame(GROUND);
        tap_at(3, VK_RETURN);
        EXPECT_EQ(ui_show_result_popup(c.kind), 1);
        // The last frame stays: picture at (400 - 172, 300 - 242), 344 x 340.
        EXPECT_EQ(pixel(228 + 100, 58 + 100), c.colour) << c.kind;
        EXPECT_EQ(pixel(228 - 1, 58 + 100), GROUND) << c.kind;
        plat_pump_frame();
    }
}

TEST_F(Modal, ResultPopupEndsOnItsKeysAndOnItsButton) {
    // OK's label is the right end of its strip at (406, 361): x 527..575.
    struct Case {
        const char* what;
        void (*input)();
        i32 at_least_pumps;
    };
    const Case cases[] = {
        {"Esc", [] { tap_at(3, VK_ESCAPE); }, 3},
        {"Enter", [] { tap_at(3, VK_RETURN); }, 3},
        {"F1", [] { tap_at(3, VK_F1); }, 3},
        {"Space", [] { tap_at(3, VK_SPACE); }, 3},
        {"click on OK", [] { click_at(3, 540, 370); }, 3},
        {"a click elsewhere does nothing", [] { click_at(3, 100, 100); tap_at(12, VK_ESCAPE); }, 12},
        {"other keys do nothing", [] { tap_at(3, 'Y'); tap_at(12, VK_RETURN); }, 12},
    };
    for (const Case& c : cases) {
        const i32 start = host_window_collections();
        c.input();
        EXPECT_EQ(ui_show_result_popup(RESULT_KIND_WON), 1) << c.what;
        EXPECT_GE(host_window_collections() - start, c.at_least_pumps) << c.what;
        plat_pump_frame();
        plat_pump_frame();
    }
}

// --- Debrief snapshot --------------------------------------------------------------------------

struct Snapshot : Modal {
    std::string path() const { return folder.root() + "/data/gamesave/scrnshot.tga"; }
    bool taken() const { return std::filesystem::exists(path()); }
    void forget() const { std::filesystem::remove(path()); }
    void SetUp() override {
        Modal::SetUp();
        std::filesystem::create_directories(folder.root() + "/data/gamesave");
        shell_reset_debrief_snapshot();
    }
    // Calls the per-frame update n times, 40 ms apart; returns the calls
    // (1-based) after which a new picture was written.
    std::vector<i32> frames(i32 n, i32 events_each = 0) {
        std::vector<i32> at;
        for (i32 i = 1; i <= n; ++i) {
            explosion_counter += events_each;
            shell_update_debrief_snapshot();
            if (taken()) {
                at.push_back(i);
                forget();
            }
            clock.advance(40);
        }
        return at;
    }
};

TEST_F(Snapshot, FirstPictureComesOnTheFifthFrameThenOnlyBusyMomentsTakeMore) {
    EXPECT_EQ(frames(8), std::vector<i32>({5}));
    EXPECT_EQ(debrief_snapshot.count, 1);
    // Long after, a calm mission takes no more pictures.
    clock.advance(10000);
    EXPECT_EQ(frames(40), std::vector<i32>());
    // Eight events at once: the countdown starts, the fifth frame takes it.
    explosion_counter = 8;
    EXPECT_EQ(frames(6, 0), std::vector<i32>({5}));
    EXPECT_EQ(debrief_snapshot.count, 2);
    EXPECT_EQ(explosion_counter, 0);
}

// The events are the fighting's own: eight units destroyed where the player
// looks make a busy moment, and the picture follows on the fifth frame.
TEST_F(Snapshot, UnitsDestroyedOnScreenMakeTheMomentWorthAPicture) {
    EXPECT_EQ(frames(5), std::vector<i32>({5}));
    clock.advance(10000);
    Scenario world;
    world.flat_map(2, 2, TERRAIN_HARD_DIRT);
    const i32 tank = world.add_def(1, "Tank", DEF_TYPE_LAND, 1.0f);
    for (i32 k = 0; k < 8; ++k) {
        const i32 row = world.spawn(tank, 100 + 20 * k, 100, 0, 2);
        ASSERT_GT(row, 0);
        object_table[row].screen_x = object_table[row].screen_y = 100;  // as drawn
        wpn_state_death(row);
    }
    EXPECT_EQ(frames(6), std::vector<i32>({5}));
    EXPECT_EQ(debrief_snapshot.count, 2);
}

TEST_F(Snapshot, NoPictureWithinFourSecondsOfTheLastAndEventsThereDoNotCount) {
    EXPECT_EQ(frames(5), std::vector<i32>({5}));
    // 3 s of heavy fighting right after a picture: nothing is kept.
    EXPECT_EQ(frames(75, 3), std::vector<i32>());
    EXPECT_EQ(explosion_counter, 0);
}

TEST_F(Snapshot, QuietWindowsForgetStrayEvents) {
    EXPECT_EQ(frames(5), std::vector<i32>({5}));
    clock.advance(5000);
    debrief_snapshot.window_calls = 0;
    debrief_snapshot.window_start_events = explosion_counter = 0;
    // One event every other frame: fewer than 2 in each 8-frame window...
    for (i32 i = 0; i < 8; ++i) {
        if (i == 3) ++explosion_counter;
        shell_update_debrief_snapshot();
    }
    EXPECT_EQ(explosion_counter, 0);
    // ...while a busier window keeps its count.
    for (i32 i = 0; i < 8; ++i) {
        if (i < 3) ++explosion_counter;
        shell_update_debrief_snapshot();
    }
    EXPECT_EQ(explosion_counter, 3);
    EXPECT_FALSE(taken());
}

TEST_F(Snapshot, PictureIsTheViewBelowTheMenuBarAt320By256) {
    i32 w = 0, h = 0;
    u16* f = plat_get_frame_buffer(&w, &h);
    for (i32 y = 0; y < h; ++y)
        for (i32 x = 0; x < w; ++x) f[y * w + x] = y < 20 ? WON : LOST;
    frames(5);
    EXPECT_EQ(debrief_snapshot.count, 1);
    // frames() removed it; take one more by hand to read it.
    shell_reset_debrief_snapshot();
    for (i32 i = 0; i < 5; ++i) shell_update_debrief_snapshot();
    Image picture = {};
    ASSERT_NE(img_load_image(DEBRIEF_SNAPSHOT_PATH, &picture), nullptr);
    EXPECT_EQ(picture.width, DEBRIEF_SNAPSHOT_WIDTH);
    EXPECT_EQ(picture.height, DEBRIEF_SNAPSHOT_HEIGHT);
    EXPECT_EQ(picture.pixels[0], LOST);  // the menu bar rows are not in it
    plat_free_ptr(picture.pixels);
}

TEST_F(Modal, DebriefEscapeAsksAndYesEndsTheProgram) {
    // Not held: nothing is asked.
    ui_handle_debrief_escape();
    // The Esc that opens the question is still held when it appears: it
    // must not answer it.
    key_at(0, VK_ESCAPE, true);
    key_at(2, VK_ESCAPE, false);
    plat_pump_frame();
    tap_at(4, 'N');
    ui_handle_debrief_escape();  // No: back to the debrief
    key_at(0, VK_ESCAPE, true);
    key_at(2, VK_ESCAPE, false);
    plat_pump_frame();
    tap_at(4, 'Y');
    EXPECT_EQ(exit_code_of([] { ui_handle_debrief_escape(); }), EXIT_CODE_QUIT);
}

// In a network game the others are told first, and only then asked.
TEST_F(Modal, DebriefEscapeInANetworkGameTellsTheOthersItHasPaused) {
    const auto last_line = [] {
        const NetChatLineList& ring = net_chat_line_list;
        return std::string(ring.text[(ring.next + NET_CHAT_LINES - 1) % NET_CHAT_LINES]);
    };
    for (const i32 state : {NET_STATE_OFF, NET_STATE_HOST, NET_STATE_CLIENT}) {
        net_chat_line_list = NetChatLineList{};
        net_state = state;
        key_at(0, VK_ESCAPE, true);
        key_at(2, VK_ESCAPE, false);
        plat_pump_frame();
        tap_at(4, 'N');
        ui_handle_debrief_escape();
        net_state = NET_STATE_OFF;
        net_transport_reset();  // nobody is there to take the line
        const std::string line = last_line();
        if (state == NET_STATE_OFF) {
            EXPECT_EQ(line, "");
        } else {
            ASSERT_GE(line.size(), std::strlen("has paused.")) << state;
            EXPECT_EQ(line.substr(line.size() - std::strlen("has paused.")), "has paused.") << state;
        }
    }
}

}  // namespace

// --- Hot keys ------------------------------------------------------------------------

namespace {

TEST_F(Modal, AHotKeyPairCountsOnlyWhenHeldAloneForTenFrames) {
    cfg_ensure_default_hotkeys();
    cfg_install_default_hotkeys();  // pair 0: Ctrl + H
    struct Case {
        const char* what;
        std::vector<u32> held;
        i32 answer;
    };
    const Case cases[] = {
        // Ctrl is down on its left side as well: that is still Ctrl.
        {"Ctrl + H", {VK_CONTROL, 'H'}, 1},
        {"H alone", {'H'}, 0},
        {"Ctrl alone", {VK_CONTROL}, 0},
        {"Ctrl + Shift + H", {VK_CONTROL, VK_SHIFT, 'H'}, 0},
        {"nothing", {}, 0},
    };
    for (const Case& c : cases) {
        for (const u32 k : c.held) inject_key(k, true);
        plat_pump_frame();
        if (c.answer) ASSERT_NE(plat_key_down(VK_LCONTROL), 0) << "the case this guards against";
        const u32 start = host_tick_ms();
        EXPECT_EQ(cfg_is_hotkey_held(HOTKEY_POPUP_PAGE), c.answer) << c.what;
        // A yes costs ten frames of 30 ms, slept on the host clock.
        if (c.answer) EXPECT_EQ(host_tick_ms() - start, 300u) << c.what;
        for (const u32 k : c.held) inject_key(k, false);
        plat_pump_frame();
    }
}

}  // namespace

}  // namespace modal_test_cpp
