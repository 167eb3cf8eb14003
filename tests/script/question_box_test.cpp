// The command scripts' question box, answered with injected clicks and keys:
// which answers it takes, the refusal of a wrong one (its length, the keys
// that cut it short, its sounds), the screen it leaves, and its pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/audio.h"
#include "host/clock.h"
#include "host/keys.h"
#include "host/window.h"
#include "media/sound.h"
#include "media/sound_fx.h"
#include "media/stream.h"
#include "media/vag.h"
#include "platform/display.h"
#include "platform/input.h"
#include "script/popup.h"
#include "screens_fixture.h"

namespace question_box_test_cpp {

using namespace screens_test;

namespace {

// Rows of the box at (200, 110): A under y 244, B from y 260.
constexpr i32 ROW_A_X = 400, ROW_A_Y = 170;
constexpr i32 ROW_B_X = 400, ROW_B_Y = 320;
constexpr i32 REFUSAL_FRAMES = 160;
// The two effects are told apart by the rate of their sound files.
constexpr u32 DIALOG_RATE = 8000, REFUSAL_RATE = 16000;

struct QuestionBox : SoundScreenFixture {
    void SetUp() override {
        SoundScreenFixture::SetUp();
        load_effect(SFX_DIALOG, DIALOG_RATE);
        load_effect(SFX_BUTTON_ON, REFUSAL_RATE);
        paint_ground();
        popup_request = PopupRequest{};
    }
    void TearDown() override {
        popup_request = PopupRequest{};
        SoundScreenFixture::TearDown();
    }
    static i32 ask(i32 right) { return popup_run_question_box("Cross the river at the ford", "Hold the near bank", right); }
};

TEST_F(QuestionBox, TakesTheRightAnswerOrEitherWhenNoneIsRight) {
    const struct {
        i32 right, click_y, answer;
    } cases[] = {
        {0, ROW_A_Y, 1}, {0, ROW_B_Y, 2}, {1, ROW_A_Y, 1}, {2, ROW_B_Y, 2},
        // Only A and B can be given: a script asking for a third takes either.
        {3, ROW_B_Y, 2}, {-1, ROW_A_Y, 1},
    };
    for (const auto& c : cases) {
        paint_ground();
        const std::vector<u16> before = frame();
        Presents::count = 0;
        inject_click_at(2, ROW_A_X, c.click_y);
        EXPECT_EQ(ask(c.right), c.answer) << c.right;
        EXPECT_EQ(Presents::count, 3) << c.right << ": the click is seen in frame 3, then the screen is put back";
        EXPECT_EQ(frame(), before) << c.right;
        EXPECT_EQ(played(REFUSAL_RATE), 0) << c.right;
        EXPECT_EQ(popup_request.x, SCREEN_W / 2 - 160);
        EXPECT_EQ(popup_request.y, 160);
        plat_pump_frame();
        plat_pump_frame();
    }
}

// A is refused for 160 frames with the refusal sound: a click on B during the
// last of them does nothing, one on the first frame after is taken. Input
// injected at pump p is seen by frame p + 1.
TEST_F(QuestionBox, AWrongAnswerIsRefusedFor160Frames) {
    const struct {
        i32 b_pump;
        i32 frames;  // the frame the box returned in
    } cases[] = {
        {2 + REFUSAL_FRAMES + 1, 2 + REFUSAL_FRAMES + 2},
        {2 + REFUSAL_FRAMES, 401},  // ignored; the click at 400 answers
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.b_pump);
        snd_stop_all_effects();
        Presents::count = 0;
        inject_click_at(2, ROW_A_X, ROW_A_Y);
        inject_click_at(c.b_pump, ROW_B_X, ROW_B_Y);
        if (c.frames == 401) inject_click_at(400, ROW_B_X, ROW_B_Y);
        const u32 start = host_tick_ms();
        EXPECT_EQ(ask(2), 2);
        EXPECT_EQ(Presents::count, c.frames);
        // Each frame takes its 32 ms and then a 20 ms pause.
        EXPECT_EQ(host_tick_ms() - start, static_cast<u32>(c.frames - 1) * 52);
        EXPECT_EQ(played(REFUSAL_RATE), 1);
        // Opening, the refusal's end and the answer.
        EXPECT_EQ(played(DIALOG_RATE), 3);
        plat_pump_frame();
        plat_pump_frame();
    }
}

TEST_F(QuestionBox, EscSpaceOrTheRightButtonEndTheRefusalAtOnce) {
    struct Case {
        const char* what;
        void (*cut)();
    };
    const Case cases[] = {
        {"Esc", [] { inject_key_tap_at(10, VK_ESCAPE); }},
        {"Space", [] { inject_key_tap_at(10, VK_SPACE); }},
        {"right button", [] {
             inject_mouse_move(ROW_A_X, ROW_A_Y);
             host_inject_defer_last(10);
             inject_mouse_button(HOST_BUTTON_RIGHT, true);
             host_inject_defer_last(10);
             inject_mouse_button(HOST_BUTTON_RIGHT, false);
             host_inject_defer_last(12);
         }},
    };
    for (const Case& c : cases) {
        Presents::count = 0;
        inject_click_at(2, ROW_A_X, ROW_A_Y);
        c.cut();
        inject_click_at(14, ROW_B_X, ROW_B_Y);
        EXPECT_EQ(ask(2), 2) << c.what;
        EXPECT_EQ(Presents::count, 15) << c.what;
        plat_pump_frame();
        plat_pump_frame();
    }
}

// The choice with the mouse over A, then the refusal; each over the same
// ground, which the darkened box lets through.
TEST_F(QuestionBox, GoldenFramesOfTheChoiceAndTheRefusal) {
    inject_mouse_move(ROW_A_X, ROW_A_Y);
    host_inject_defer_last(1);
    inject_click_at(4, ROW_A_X, ROW_A_Y);
    inject_key_tap_at(12, VK_ESCAPE);
    inject_click_at(14, ROW_B_X, ROW_B_Y);
    Presents::keep({3, 8});
    EXPECT_EQ(ask(2), 2);
    ASSERT_EQ(Presents::kept[0].size(), static_cast<size_t>(SCREEN_W * SCREEN_H));
    ASSERT_EQ(Presents::kept[1].size(), static_cast<size_t>(SCREEN_W * SCREEN_H));
    expect_golden("question_box_choice", area(Presents::kept[0], 200, 110, 500, 300), 500, 300);
    expect_golden("question_box_refusal", area(Presents::kept[1], 200, 110, 500, 300), 500, 300);
}

// With no answer set apart, the box is headed by the script's question, its
// first text.
TEST_F(QuestionBox, GoldenFrameOfAnOpenQuestion) {
    inject_click_at(3, ROW_B_X, ROW_B_Y);
    Presents::keep({2});
    EXPECT_EQ(ask(0), 2);
    ASSERT_EQ(Presents::kept[0].size(), static_cast<size_t>(SCREEN_W * SCREEN_H));
    expect_golden("question_box_open", area(Presents::kept[0], 200, 110, 500, 300), 500, 300);
}

TEST_F(QuestionBox, WithoutADisplayTheScriptGoesOnWithItsAnswer) {
    plat_close_display();
    EXPECT_EQ(ask(2), 2);
    EXPECT_EQ(ask(0), 1);
    EXPECT_STREQ(popup_last_text, "Cross the river at the ford");
    ASSERT_EQ(plat_open_windowed_display(SCREEN_W, SCREEN_H, 16), 1);
}

}  // namespace

}  // namespace question_box_test_cpp
