// The mission popups as a player meets them: a real (hidden) window, the fake
// clock, and keys, clicks and drags injected as window events at chosen pumps.
#include "script/popup.h"
#include "ui/hotkeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/keys.h"
#include "host/window.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "media/sound_fx.h"
#include "net/net_state.h"
#include "render3d/depth_image.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "sim/mission_state.h"
#include "script/triggers.h"
#include "sim/objects.h"
#include "support/golden_frames.h"
#include "support/harness.h"
#include "support/popup_art_fixture.h"
#include "ui/hot_rects.h"

namespace popup_test_cpp {

namespace {

using popup_art_fixture::BOX;
using popup_art_fixture::LABEL;
using popup_art_fixture::LABEL_HOVER;
constexpr u16 GROUND = img_pixel(3, 3, 3);

// On an 800 x 600 screen the box opens at (240, 160), 360 x 190; its button
// row is 156 below its top. Labels: left 255..303, the small page buttons
// 326..374 and 397..445, right 540..588.
constexpr i32 BOX_X = 240, BOX_Y = 160, BOX_W = 360, BOX_H = 190;
constexpr i32 ROW = BOX_Y + 156, ROW_Y = ROW + 8;
constexpr i32 LEFT_X = 280, PHASE_X = 350, PAGE_X = 420, RIGHT_X = 560;
// The phase plan's exit button lies at (370, 530).
constexpr i32 PHASE_PLAN_EXIT_X = 390, PHASE_PLAN_EXIT_Y = 545;

i32 pages_run = 0;
void count_page(const char*) { ++pages_run; }

void move_at(i32 pump, i32 x, i32 y) {
    inject_mouse_move(x, y);
    host_inject_defer_last(pump);
}
void right_button_at(i32 pump, bool down) {
    inject_mouse_button(HOST_BUTTON_RIGHT, down);
    host_inject_defer_last(pump);
}

struct Popup : ::testing::Test {
    TempFolder folder;
    FakeClock clock{1000};
    ExitGuard exits;
    MainWindow window;
    PopupHooks saved_hooks = popup_hooks;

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
        popup_art_fixture::write(folder);
        // The phase plan a mode-6 popup opens: a plain screen and its exit button.
        folder.write("data/mnc/mnd/tgas/backmnd.tga", popup_art_fixture::tga(800, 600, GROUND));
        for (const char* name : {"EXbUtt.tga", "EXbutth.tga", "buttah.tga"})
            folder.write(std::string("data/mnc/gamesel/tgas/") + name, popup_art_fixture::tga(60, 40, popup_art_fixture::LABEL));
        popup_request = {};
        popup_reset_position();
        popup_message_state = 0;
        pages_run = 0;
        popup_hooks = {count_page, nullptr};
    }
    void TearDown() override {
        popup_show_message(nullptr, 0);
        popup_request = {};
        popup_message_state = 0;
        popup_hooks = saved_hooks;
        ui_free_popup_art();
        img_free_all_fonts();
        plat_close_display();
        obj_reset_tables();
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

    // A modal popup of the mode with the input scheduled; its answer.
    static i32 ask(i32 mode, void (*input)(), const char* text = "Hold the bridge?") {
        popup_request.mode = mode;
        input();
        popup_show_modal(text);
        const i32 answer = popup_request.mode;
        plat_pump_frame();
        return answer;
    }
};

// --- What the trigger file asks of the popups ---------------------------------------

// A mission file's OBJECTIVES line: the next popup that keeps the request's
// layout shows a page button, and a click on it runs the review page.
TEST_F(Popup, AnObjectivesLineGivesTheNextPopupTheReviewPage) {
    folder.write("data/missions/miss05.trg", "OBJECTIVES coas\\obj05.dmt\r\n");
    trig_reset_mission_tables();
    trig_load_mission_triggers("data\\missions\\miss05.trg");
    static std::string ran;
    ran.clear();
    popup_hooks = {[](const char* page) {
                       ran = page;
                       ++pages_run;
                   },
                   nullptr};
    inject_click_at(3, LEFT_X, ROW_Y);
    inject_click_at(12, RIGHT_X, ROW_Y);
    popup_show_modal("Hold the bridge?");
    EXPECT_EQ(popup_request.mode, 0) << "OK answers 0";
    EXPECT_EQ(pages_run, 1);
    EXPECT_EQ(ran, "coas\\coarev2.qwt");
    trig_reset_mission_tables();
}

// --- The modal popup -------------------------------------------------------------

TEST_F(Popup, EachLayoutAnswersFromItsButtonsAndKeys) {
    struct Case {
        const char* what;
        i32 mode;
        void (*input)();
        i32 answer;
        i32 pages;
    };
    const Case cases[] = {
        // The question: Yes 4, No -1, Enter or Esc 1; Y and N aim at the labels.
        {"question, Yes", 4, [] { inject_click_at(3, RIGHT_X, ROW_Y); }, 4, 0},
        {"question, No", 4, [] { inject_click_at(3, LEFT_X, ROW_Y); }, -1, 0},
        {"question, Enter", 4, [] { inject_key_tap_at(3, VK_RETURN); }, 1, 0},
        {"question, Esc", 4, [] { inject_key_tap_at(3, VK_ESCAPE); }, 1, 0},
        {"question, Y", 4, [] { inject_key_tap_at(3, 'Y'); }, 4, 0},
        {"question, N", 4, [] { inject_key_tap_at(3, 'N'); }, -1, 0},
        // The strip left of the Yes label is only picture.
        {"question, beside Yes", 4, [] { inject_click_at(3, 430, ROW_Y); inject_key_tap_at(9, VK_RETURN); }, 1, 0},
        // OK layouts answer 0 whatever closes them; -1 reads as 0.
        {"OK, click", 0, [] { inject_click_at(3, RIGHT_X, ROW_Y); }, 0, 0},
        {"OK, Enter", 0, [] { inject_key_tap_at(3, VK_RETURN); }, 0, 0},
        {"-1 is 0", -1, [] { inject_key_tap_at(3, VK_ESCAPE); }, 0, 0},
        {"OK has no left button", 0, [] { inject_click_at(3, LEFT_X, ROW_Y); inject_key_tap_at(9, VK_RETURN); }, 0, 0},
        // The page button runs the page over the game and the popup stays;
        // in mode 3 it answers 3 instead.
        {"page, then OK", 1, [] { inject_click_at(3, LEFT_X, ROW_Y); inject_click_at(12, RIGHT_X, ROW_Y); }, 0, 1},
        {"mode 3's page button", 3, [] { inject_click_at(3, LEFT_X, ROW_Y); }, 3, 0},
        // Modes 5 and 6: Enter says no, Yes answers the mode, the page button
        // at 157 runs the page.
        {"mode 5, Enter", 5, [] { inject_key_tap_at(3, VK_RETURN); }, -1, 0},
        {"mode 5, Yes", 5, [] { inject_click_at(3, RIGHT_X, ROW_Y); }, 5, 0},
        {"mode 5, page", 5, [] { inject_click_at(3, PAGE_X, ROW_Y); inject_click_at(12, LEFT_X, ROW_Y); }, -1, 1},
        {"mode 6, Yes", 6, [] { inject_click_at(3, RIGHT_X, ROW_Y); }, 6, 0},
        // The phase plan answers 0, so the popup stays open.
        {"mode 6, phase plan", 6,
         [] {
             inject_click_at(3, PHASE_X, ROW_Y);
             inject_click_at(8, PHASE_PLAN_EXIT_X, PHASE_PLAN_EXIT_Y);
             inject_key_tap_at(16, VK_ESCAPE);
         },
         -1, 0},
    };
    for (const Case& c : cases) {
        pages_run = 0;
        fill_frame(GROUND);
        const std::vector<u16> before = frame();
        EXPECT_EQ(ask(c.mode, c.input), c.answer) << c.what;
        EXPECT_EQ(pages_run, c.pages) << c.what;
        EXPECT_EQ(frame(), before) << c.what << ": the screen under the box is put back";
        EXPECT_EQ(popup_art.loaded, 0) << c.what << ": art it loaded itself is freed";
        EXPECT_EQ(popup_request.x, BOX_X) << c.what;
        EXPECT_EQ(popup_request.y, BOX_Y) << c.what;
    }
}

// A page or the phase plan run over the game stops every stream, the
// music's among them; the music must then start again at its next update,
// or the mission goes on in silence.
TEST_F(Popup, WhatRunsOverTheGameLetsTheMusicStartAgain) {
    struct Case {
        const char* what;
        i32 mode;
        void (*input)();
        i32 started_after;
    };
    const Case cases[] = {
        {"page button", 1, [] { inject_click_at(3, LEFT_X, ROW_Y); inject_click_at(12, RIGHT_X, ROW_Y); }, 0},
        {"phase plan", 6,
         [] {
             inject_click_at(3, PHASE_X, ROW_Y);
             inject_click_at(8, PHASE_PLAN_EXIT_X, PHASE_PLAN_EXIT_Y);
             inject_key_tap_at(16, VK_ESCAPE);
         },
         0},
        // Nothing ran over the game: the music plays on.
        {"OK alone", 0, [] { inject_click_at(3, RIGHT_X, ROW_Y); }, 1},
    };
    for (const Case& c : cases) {
        music_started = 1;
        ask(c.mode, c.input);
        EXPECT_EQ(music_started, c.started_after) << c.what;
    }
    music_started = 0;
}

// A key struck and let go between two frames (both in one batch of
// messages) answers as a longer press does. Should it be missed, a click
// later gives another answer rather than leaving the test waiting.
TEST_F(Popup, KeyTapsShorterThanAFrameAnswer) {
    struct Case {
        const char* what;
        u32 key;
        i32 fallback_x;
        i32 answer;
    };
    for (const Case c : {Case{"Enter", VK_RETURN, LEFT_X, 1}, Case{"Esc", VK_ESCAPE, LEFT_X, 1},
                         Case{"Y", 'Y', LEFT_X, 4}, Case{"N", 'N', RIGHT_X, -1}}) {
        static Case now;
        now = c;
        EXPECT_EQ(ask(4,
                      [] {
                          inject_key_tap_at(3, now.key, 0);
                          inject_click_at(30, now.fallback_x, ROW_Y);
                      }),
                  c.answer)
            << c.what;
        for (i32 i = 0; i < 40; ++i) plat_pump_frame();  // what the tap left unused goes
    }
}

TEST_F(Popup, TheKeyThatOpenedItDoesNotAnswerIt) {
    // Enter is down when the question opens and let go on its sixth frame.
    inject_key_at(0, VK_RETURN, true);
    inject_key_at(8, VK_RETURN, false);
    plat_pump_frame();
    ASSERT_NE(plat_key_down(VK_RETURN), 0);
    inject_click_at(12, LEFT_X, ROW_Y);
    EXPECT_EQ(ask(4, [] {}), -1);
    // Pressed again once the popup is up, it answers.
    inject_key_at(0, VK_RETURN, true);
    inject_key_at(3, VK_RETURN, false);
    plat_pump_frame();
    EXPECT_EQ(ask(4, [] { inject_key_tap_at(4, VK_RETURN); }), 1);
}

// Y and N answer for as long as they are held, not once per press: a
// question closed with one of them waits for it to be let go, so that the
// next question is not answered by the same press before it is even read.
TEST_F(Popup, AYesOrNoKeyHeldPastItsQuestionDoesNotAnswerTheNext) {
    struct Case {
        const char* what;
        u32 key;
        i32 first_answer;
        i32 click_x;  // the second question is answered by this click
        i32 second_answer;
    };
    for (const Case c : {Case{"Y", 'Y', 4, LEFT_X, -1}, Case{"N", 'N', -1, RIGHT_X, 4}}) {
        inject_key_at(3, c.key, true);
        inject_key_at(40, c.key, false);
        popup_request.mode = 4;
        popup_show_modal("Hold the bridge?");
        EXPECT_EQ(popup_request.mode, c.first_answer) << c.what;
        EXPECT_EQ(plat_key_down(c.key), 0) << c.what << ": the first question waits until the key is let go";
        inject_click_at(30, c.click_x, ROW_Y);
        popup_request.mode = 4;
        popup_show_modal("Blow it up?");
        EXPECT_EQ(popup_request.mode, c.second_answer) << c.what;
        for (i32 i = 0; i < 10; ++i) plat_pump_frame();
    }
}

TEST_F(Popup, ShortTextsShowNothing) {
    popup_request.mode = 4;
    const u32 start = host_tick_ms();
    popup_show_modal("ok");
    popup_show_modal(nullptr);
    EXPECT_EQ(popup_request.mode, 4);
    EXPECT_EQ(host_tick_ms(), start);
}

// Frames are paced by sleeping on the host clock: under the fake clock a
// frame costs exactly 32 ms, and the popup ends at all only because sleeping
// moves that clock.
TEST_F(Popup, TimerClosesAfterItsFramesUnlessThePageButtonRestartsIt) {
    struct Case {
        const char* what;
        void (*input)();
        u32 min_ms, max_ms;
        i32 pages;
    };
    const Case cases[] = {
        {"left alone", [] {}, 100 * 32, 100 * 32, 0},
        // The page opens some 48 frames in; the 100 frames start again.
        {"page button", [] { inject_click_at(50, LEFT_X, ROW_Y); }, 145 * 32, 150 * 32, 1},
    };
    for (const Case& c : cases) {
        pages_run = 0;
        popup_request.timer = 100;
        const u32 start = host_tick_ms();
        EXPECT_EQ(ask(2, c.input), 2) << c.what << ": a timer leaves the mode as it was";
        const u32 spent = host_tick_ms() - start;
        EXPECT_GE(spent, c.min_ms) << c.what;
        EXPECT_LE(spent, c.max_ms) << c.what;
        EXPECT_EQ(pages_run, c.pages) << c.what;
        EXPECT_EQ(popup_request.timer, 0) << c.what << ": the timer is cleared";
    }
}

TEST_F(Popup, ThePageHotKeyOpensThePageInModeTwoOnly) {
    static i32 held_calls;
    popup_hooks.hotkey_held = [](i32 pair) -> i32 {
        EXPECT_EQ(pair, HOTKEY_POPUP_PAGE);
        return ++held_calls <= 2 ? 1 : 0;  // held, then let go
    };
    for (const i32 mode : {2, 1}) {
        held_calls = 0;
        pages_run = 0;
        EXPECT_EQ(ask(mode, [] { inject_key_tap_at(8, VK_RETURN); }), 0);
        EXPECT_EQ(pages_run, mode == 2 ? 1 : 0) << mode;
    }
}

TEST_F(Popup, ZoomOpensAndClosesInStepsOf32MsAndAPause) {
    popup_request.active = 1;
    const u32 start = host_tick_ms();
    EXPECT_EQ(ask(0, [] { inject_key_tap_at(4, VK_RETURN); }), 0);
    // 24 steps to open and 25 to close, each a frame and a 20 ms pause.
    EXPECT_GE(host_tick_ms() - start, 49u * (32 + 20));
    EXPECT_EQ(popup_request.active, 0);
}

TEST_F(Popup, MouseButtonTwoDragsTheBoxWithinTheScreen) {
    struct Case {
        i32 to_x, to_y;
        HotRect rect;  // where the box was when it closed
    };
    const Case cases[] = {
        {400, 330, {340, 290, 340 + BOX_W, 290 + BOX_H}},
        {790, 590, {800 - BOX_W, 600 - BOX_H, 800, 600}},  // held on the screen
    };
    for (const Case& c : cases) {
        hot_rect_count = 0;
        static i32 to_x, to_y;
        to_x = c.to_x;
        to_y = c.to_y;
        ask(0, [] {
            move_at(3, 300, 200);
            right_button_at(4, true);
            move_at(7, (300 + to_x) / 2, (200 + to_y) / 2);
            move_at(9, to_x, to_y);
            right_button_at(11, false);
            inject_key_tap_at(14, VK_RETURN);
        });
        ASSERT_GE(hot_rect_count, 1);
        const HotRect& r = hot_rect_list[hot_rect_count - 1];
        EXPECT_EQ(r.x0, c.rect.x0);
        EXPECT_EQ(r.y0, c.rect.y0);
        EXPECT_EQ(r.x1, c.rect.x1);
        EXPECT_EQ(r.y1, c.rect.y1);
        EXPECT_EQ(popup_request.x, BOX_X) << "the next popup opens at the default place";
    }
}

// The frame of the third present: the box composed over the game, with the
// mouse on the Yes label.
std::vector<u16> shot;
i32 presents = 0;
i32 keep_third_present() {
    if (++presents == 3) {
        i32 w = 0, h = 0;
        const u16* f = plat_get_frame_buffer(&w, &h);
        shot.assign(f, f + w * h);
    }
    return 0;
}

TEST_F(Popup, GoldenFrameOfAQuestionWithAPage) {
    // A ground with a pattern, so that the keyed parts of the box show it.
    u16* f = plat_get_frame_buffer(nullptr, nullptr);
    for (i32 y = 0; y < 600; ++y)
        for (i32 x = 0; x < 800; ++x) f[y * 800 + x] = img_pixel((x / 8) % 32, (y / 8) % 32, 6);
    const DisplayHooks saved = display_hooks;
    display_hooks.present_begin = keep_third_present;
    presents = 0;
    shot.clear();
    ask(5, [] {
        move_at(1, RIGHT_X, ROW_Y);
        inject_key_tap_at(6, VK_ESCAPE);
    }, "Enemy armour sighted near the bridge. Fall back to the ridge and hold until relieved?");
    display_hooks = saved;
    ASSERT_EQ(shot.size(), 800u * 600u);
    // The box and a margin around it.
    constexpr i32 X0 = BOX_X - 10, Y0 = BOX_Y - 10, W = BOX_W + 20, H = BOX_H + 20;
    std::vector<u16> crop;
    for (i32 y = Y0; y < Y0 + H; ++y) crop.insert(crop.end(), shot.begin() + y * 800 + X0, shot.begin() + y * 800 + X0 + W);
    EXPECT_EQ(crop[(ROW + 10 - Y0) * W + (RIGHT_X - X0)], LABEL_HOVER) << "Yes is hovered";
    EXPECT_EQ(crop[(ROW + 10 - Y0) * W + (LEFT_X - X0)], LABEL) << "No is not";
    EXPECT_EQ(crop[(BOX_Y + 100 - Y0) * W + (BOX_X + 340 - X0)], BOX);
    const std::string path = golden_path(DUNMERE_FIXTURES, "popup_question_page");
    golden_dump_frame("popup_question_page", crop);
    if (golden_regenerating()) ASSERT_TRUE(golden_write(path, W, H, crop));
    const std::vector<u16> golden = golden_read(path, W, H);
    ASSERT_FALSE(golden.empty()) << path;
    EXPECT_EQ(golden_differing_pixels(golden, crop), 0);
}

// --- The message popup -------------------------------------------------------------

constexpr i32 TANK_ROW = 5, TANK_ID = 4711;

struct MessagePopup : Popup {
    void SetUp() override {
        Popup::SetUp();
        obj_reset_tables();
        object_count = TANK_ROW + 1;
        place_tank();
    }
    static void place_tank() {
        placement_table[TANK_ROW].graphic = 1;
        object_table[TANK_ROW].def = 1;
        object_table[TANK_ROW].id = TANK_ID;
        object_table[TANK_ROW].selection = 0;
    }
    static void open(i32 trigger, const char* text = "Select the tank by the bridge.") {
        popup_request.close_trigger = trigger;
        popup_request.message_active = 1;
        popup_show_message(text, 1);
    }
    // One frame of the mission loop: pump, then the popup's per-frame call.
    static void frame_with(void (*input)() = nullptr) {
        if (input) input();
        plat_pump_frame();
        fill_frame(GROUND);
        popup_show_message(nullptr, 1);
    }
    static bool shown() { return popup_message_state == 2; }
    static bool ok_button_drawn() { return pixel(RIGHT_X, ROW + 10) == LABEL || pixel(RIGHT_X, ROW + 10) == LABEL_HOVER; }
};

TEST_F(MessagePopup, ObjectTriggerClosesWhenTheObjectIsSelectedOrDestroyedAndShowsNoOkMeanwhile) {
    struct Case {
        const char* what;
        void (*end)();
    };
    const Case cases[] = {
        {"selected", [] { object_table[TANK_ROW].selection = 1; }},
        {"destroyed", [] {
             placement_table[TANK_ROW].graphic = GFX_FREE;
             object_table[TANK_ROW].def = DEF_NONE;
         }},
    };
    for (const Case& c : cases) {
        place_tank();
        open(TANK_ID);
        for (i32 i = 0; i < 5; ++i) frame_with();
        ASSERT_TRUE(shown()) << c.what;
        EXPECT_EQ(pixel(BOX_X + 340, BOX_Y + 100), BOX) << c.what;
        EXPECT_FALSE(ok_button_drawn()) << c.what;
        // Where OK would be, a click does nothing, nor do Enter's first frames.
        frame_with([] { inject_click_at(0, RIGHT_X, ROW_Y); });
        frame_with();
        EXPECT_TRUE(shown()) << c.what;
        c.end();
        frame_with();
        EXPECT_FALSE(shown()) << c.what;
        EXPECT_EQ(popup_request.message_active, 0) << c.what << ": the script goes on";
        EXPECT_EQ(popup_request.close_trigger, 0) << c.what;
        EXPECT_EQ(popup_art.loaded, 0) << c.what;
        frame_with();
    }
}

TEST_F(MessagePopup, WithoutATriggerItHasAnOkButtonThatClosesIt) {
    open(0);
    frame_with();
    ASSERT_TRUE(shown());
    EXPECT_TRUE(ok_button_drawn());
    frame_with([] { inject_click_at(0, RIGHT_X, ROW_Y); });
    EXPECT_FALSE(shown());
}

TEST_F(MessagePopup, ClickRectangleTriggers) {
    // Centre (400, 300) in the view, 100 x 40: x 350..450, y 280 + offset
    // down to 310 + offset (a quarter of the height below the centre).
    hud_offset_y = 18;
    struct Case {
        const char* what;
        i32 trigger, x, y;
        u32 host_button;
        bool closes;
    };
    const Case cases[] = {
        {"left click inside, trigger 1", 1, 400, 318, HOST_BUTTON_LEFT, true},
        {"top left corner", 1, 350, 298, HOST_BUTTON_LEFT, true},
        {"bottom edge", 1, 450, 328, HOST_BUTTON_LEFT, true},
        {"below the quarter", 1, 400, 330, HOST_BUTTON_LEFT, false},
        {"above the top", 1, 400, 296, HOST_BUTTON_LEFT, false},
        {"left of it", 1, 348, 318, HOST_BUTTON_LEFT, false},
        {"right click on trigger 1", 1, 400, 318, HOST_BUTTON_RIGHT, false},
        {"right click, trigger 2", 2, 400, 318, HOST_BUTTON_RIGHT, true},
        {"left click on trigger 2", 2, 400, 318, HOST_BUTTON_LEFT, false},
    };
    for (const Case& c : cases) {
        popup_request.close_rect[0] = 400;
        popup_request.close_rect[1] = 300;
        popup_request.close_rect[2] = 100;
        popup_request.close_rect[3] = 40;
        open(c.trigger);
        frame_with();
        ASSERT_TRUE(shown()) << c.what;
        EXPECT_FALSE(ok_button_drawn()) << c.what;
        static i32 cx, cy;
        static u32 button;
        cx = c.x;
        cy = c.y;
        button = c.host_button;
        frame_with([] {
            inject_mouse_move(cx, cy);
            inject_mouse_button(button, true);
        });
        frame_with([] { inject_mouse_button(button, false); });
        EXPECT_EQ(shown(), !c.closes) << c.what;
        popup_message_state = 4;  // closed by a close request, as the game does
        frame_with();
        EXPECT_FALSE(shown()) << c.what;
    }
    hud_offset_y = 0;
}

TEST_F(MessagePopup, SpecialTriggersAndTheCloseRequest) {
    open(-1);
    EXPECT_FALSE(shown()) << "-1 closes at once";
    open(-3);
    frame_with();
    EXPECT_TRUE(shown());
    EXPECT_TRUE(ok_button_drawn()) << "-3 reads as no trigger";
    frame_with([] { inject_key_tap_at(0, VK_RETURN); });
    for (i32 i = 0; i < 4 && shown(); ++i) frame_with();
    EXPECT_FALSE(shown()) << "Enter closes it";
    open(0);
    popup_message_state = 4;
    frame_with();
    EXPECT_FALSE(shown());
    open(0, "ok");
    EXPECT_FALSE(shown()) << "a text too short is not shown";
}

TEST_F(MessagePopup, RegistersItsBoxAsAHotRectangleAndDragsWithButtonTwo) {
    open(0);
    hot_rect_count = 0;
    frame_with();
    ASSERT_EQ(hot_rect_count, 1);
    EXPECT_EQ(hot_rect_list[0].x0, BOX_X);
    EXPECT_EQ(hot_rect_list[0].y0, BOX_Y);
    EXPECT_EQ(hot_rect_list[0].x1, BOX_X + BOX_W);
    EXPECT_EQ(hot_rect_list[0].y1, BOX_Y + BOX_H);
    frame_with([] {
        inject_mouse_move(300, 200);
        inject_mouse_button(HOST_BUTTON_RIGHT, true);
    });
    frame_with([] { inject_mouse_move(250, 150); });
    frame_with([] { inject_mouse_button(HOST_BUTTON_RIGHT, false); });
    EXPECT_EQ(popup_request.x, BOX_X - 50);
    EXPECT_EQ(popup_request.y, BOX_Y - 50);
    EXPECT_EQ(pixel(BOX_X - 50 + 2, BOX_Y - 50 + 2), BOX);
}

// --- Captures and the picture table ---------------------------------------------

TEST_F(Popup, CaptureCopiesTheBackBufferAndSkipsWhatLiesOffTheScreen) {
    u16* f = plat_get_frame_buffer(nullptr, nullptr);
    for (i32 y = 0; y < 600; ++y)
        for (i32 x = 0; x < 800; ++x) f[y * 800 + x] = static_cast<u16>((y * 7 + x) & 0x7FFF);
    constexpr u16 UNTOUCHED = 0x1234;
    struct Case {
        i32 x, y, w, h;
    };
    const Case cases[] = {{10, 20, 4, 3}, {-2, -1, 5, 4}, {798, 598, 4, 4}};
    for (const Case& c : cases) {
        std::vector<u16> pixels(static_cast<size_t>(c.w * c.h), UNTOUCHED);
        Image image = {};
        image.pixels = pixels.data();
        popup_capture_screen_rect(&image, c.x, c.y, c.w, c.h);
        EXPECT_EQ(image.x, c.x);
        EXPECT_EQ(image.y, c.y);
        EXPECT_EQ(image.width, c.w);
        EXPECT_EQ(image.height, c.h);
        for (i32 r = 0; r < c.h; ++r)
            for (i32 k = 0; k < c.w; ++k) {
                const i32 sx = c.x + k, sy = c.y + r;
                const bool on = sx >= 0 && sx < 800 && sy >= 0 && sy < 600;
                EXPECT_EQ(pixels[r * c.w + k], on ? f[sy * 800 + sx] : UNTOUCHED) << sx << "," << sy;
            }
    }
    // The locked capture reads the picture on screen back first; without
    // 3D that is the frame buffer itself.
    std::vector<u16> whole(800 * 600);
    Image image = {};
    image.pixels = whole.data();
    const std::vector<u16> before = frame();
    popup_capture_screen_rect_locked(&image, 0, 0, 800, 600);
    EXPECT_EQ(whole, before);
}

// The capture reads whatever 2D target is being drawn: an image being
// composed into gives its own pixels, clipped to its own size, not the frame's.
TEST_F(Popup, CaptureReadsTheCurrentDrawTarget) {
    u16* f = plat_get_frame_buffer(nullptr, nullptr);
    std::fill(f, f + 800 * 600, static_cast<u16>(0x0001));
    constexpr i32 TW = 6, TH = 4;
    std::vector<u16> target(TW * TH);
    for (i32 i = 0; i < TW * TH; ++i) target[static_cast<size_t>(i)] = static_cast<u16>(0x0100 + i);
    constexpr u16 UNTOUCHED = 0x1234;
    std::vector<u16> pixels(9, UNTOUCHED);
    Image image = {};
    image.pixels = pixels.data();
    img_push_target();
    draw_target.image_pixels = draw_target.text_pixels = target.data();
    draw_target.width = TW;
    draw_target.height = TH;
    popup_capture_screen_rect(&image, 4, 2, 3, 3);
    img_pop_target();
    for (i32 r = 0; r < 3; ++r)
        for (i32 k = 0; k < 3; ++k) {
            const i32 sx = 4 + k, sy = 2 + r;
            const bool on = sx < TW && sy < TH;
            EXPECT_EQ(pixels[static_cast<size_t>(r * 3 + k)], on ? target[static_cast<size_t>(sy * TW + sx)] : UNTOUCHED)
                << sx << "," << sy;
        }
    // Back on the frame, the frame is read again.
    popup_capture_screen_rect(&image, 0, 0, 3, 3);
    EXPECT_EQ(pixels[0], 0x0001);
}

TEST_F(Popup, FreeImagesEmptiesThePictureTable) {
    popup_picture_table[0] = plat_alloc(16);
    popup_picture_table[POPUP_PICTURE_SLOTS - 1] = plat_alloc(32);
    popup_free_images();
    for (void* p : popup_picture_table) EXPECT_EQ(p, nullptr);
    popup_free_images();  // twice is harmless
}

}  // namespace

namespace {

// A popup a script opens inside the simulation step keeps a network game
// serviced, but what arrives meanwhile waits until the step ends.
TEST_F(Popup, InsideTheStepOfANetworkGameMessagesWaitForTheStepsEnd) {
    net_state = NET_STATE_HOST;
    net_begin_step();
    const u8 message[] = {6, 0, 0, 0};
    net_take_message(message, sizeof message, 1);
    EXPECT_EQ(ask(4, [] { inject_click_at(3, RIGHT_X, ROW_Y); }), 4);
    EXPECT_EQ(net_deferred_count(), 1);
    net_end_step();
    EXPECT_EQ(net_deferred_count(), 0);
    net_state = NET_STATE_OFF;
}

}  // namespace

namespace {

// With hardware 3D the message box stands in front of the models: its drawn
// pixels mark the 2D depth, the keyed ones leave it alone.
TEST_F(MessagePopup, WithHardware3DTheBoxMarksTheDepthOfWhatItDraws) {
    hardware_3d_on = 1;
    r3d_create_2d_depth_image(800, 600);
    r3d_begin_2d_depth();
    const u16 far = *r3d_2d_depth_at(BOX_X + 100, BOX_Y + 100);
    open(0);
    frame_with();
    ASSERT_TRUE(shown());
    EXPECT_EQ(pixel(BOX_X + 100, BOX_Y + 100), BOX);
    EXPECT_NE(*r3d_2d_depth_at(BOX_X + 100, BOX_Y + 100), far);
    // The picture's first pixel is its key.
    EXPECT_EQ(*r3d_2d_depth_at(BOX_X, BOX_Y), far);
    EXPECT_EQ(*r3d_2d_depth_at(BOX_X - 1, BOX_Y + 100), far);
    r3d_end_2d_depth();
    r3d_free_2d_depth_image();
    hardware_3d_on = 0;
}

}  // namespace

}  // namespace popup_test_cpp
