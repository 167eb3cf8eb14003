/*
 * Checks how window messages become keyboard and mouse state, and how that state is handed out
 * frame by frame. Injected events wait until a pump delivers them to the window procedure, which
 * updates raw values, a ring of pressed keys and a queue of button changes. A frame pump then
 * publishes one button state for the frame, so tests alternate between injecting, pumping and
 * reading globals. Some tests call the procedure directly to bypass the injection step. The close
 * test follows a quit request through to the exit code.
 */
#include <gtest/gtest.h>

#include "host/keys.h"
#include "host/window.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "support/harness.h"

namespace input_test_cpp {

namespace {

// The members are built before SetUp runs, so the clock and the exit guard are in place before the
// window is created, and they are destroyed after it. A failed assertion in SetUp skips the test
// body, so no test runs without a window.
struct Input : ::testing::Test {
    FakeClock clock;
    ExitGuard exits;
    MainWindow window;
    void SetUp() override { ASSERT_TRUE(window.ok()); }
    // Sends a message straight to the procedure, with no pump needed. In lparam, 1 is a repeat
    // count of one with the previous-state bit clear, meaning a fresh press and not an
    // auto-repeat.
    u32 key_message(u32 message, u32 vk) { return plat_window_proc(main_window, message, vk, 1); }
};

// One message with its two expected effects: the value the procedure returns and the quit_code it
// leaves, where 0 means no request to quit.
struct ProcCase {
    u32 message;
    u32 wparam;
    u32 lparam;
    i32 result;
    i32 quit;
};

TEST_F(Input, WindowProcedureTable) {
    // The wheel row carries its movement in the high half of wparam: 0xFF10 read as a signed
    // 16-bit number is -240, two notches of 120 towards the user. The three ways of closing are
    // told apart by quit codes 1, 2 and 3.
    const ProcCase cases[] = {
        {WM_DESTROY, 0, 0, 1, 1},
        {WM_CLOSE, 0, 0, 1, 2},
        {WM_NCDESTROY, 0, 0, 1, 3},
        {WM_PAINT, 0, 0, 0, 0},
        {WM_KEYDOWN, VK_PROCESSKEY, 0, 1, 0},
        {WM_MOUSEMOVE, 0, host_make_lparam(-5, 700), 0, 0},
        {WM_LBUTTONDOWN, MK_LBUTTON, 0, 0, 0},
        {WM_RBUTTONUP, 0, 0, 0, 0},
        {WM_MOUSEWHEEL, 0xFF100000u, 0, 1, 0},
        {WM_IME_STARTCOMPOSITION, 0, 0, 1, 0},
        {WM_IME_COMPOSITION, 0, 0, 1, 0},
        {WM_IME_CHAR, 0, 0, 1, 0},
    };
    for (const ProcCase& c : cases) {
        // Cleared for each row, otherwise the code left by a closing message would still be there
        // when the next row is checked.
        quit_code = 0;
        EXPECT_EQ(plat_window_proc(main_window, c.message, c.wparam, c.lparam), c.result) << c.message;
        EXPECT_EQ(quit_code, c.quit) << c.message;
    }
    quit_code = 0;
    // A negative coordinate must survive packing into 16 bits: -5 travels as 0xFFFB and has to be
    // sign-extended when unpacked. Reading it unsigned would give 65531.
    EXPECT_EQ(mouse_raw_x, -5);
    EXPECT_EQ(mouse_raw_y, 700);
    EXPECT_EQ(mouse_wheel_accumulator, -240);
    EXPECT_EQ(plat_pop_key(), 0); // the input method's key is not a press
}

TEST_F(Input, AutoRepeatGivesOnePress) {
    inject_key('A', true);
    inject_key('A', true, true);
    inject_key('A', true, true);
    plat_pump_frame();
    // Asking whether a key was pressed does not take it out of the ring, so this first press is
    // still there for the pops at the end.
    EXPECT_EQ(plat_key_pressed('A'), 1);
    plat_pump_frame();
    EXPECT_EQ(plat_key_pressed('A'), 0); // still held, no longer new
    EXPECT_NE(plat_key_down('A'), 0);
    inject_key('A', false);
    inject_key('A', true);
    plat_pump_frame();
    // Two entries remain: the original press and the one after the release. The two auto-repeats
    // added none.
    EXPECT_EQ(plat_pop_key(), 'A');
    EXPECT_EQ(plat_pop_key(), 'A');
    EXPECT_EQ(plat_pop_key(), 0);
}

TEST_F(Input, ReleaseWithoutPressIsNoKey) {
    inject_key(VK_RETURN, false);
    plat_pump_frame();
    EXPECT_EQ(plat_pop_key(), 0);
}

TEST_F(Input, KeyRingHoldsThirtyTwoAndDropsOnlyTheOldest) {
    // Exactly fills the ring. The codes 1 to 32 double as sequence numbers, so the pops also prove
    // first-in, first-out order.
    for (u32 vk = 1; vk <= 32; ++vk)
        key_message(WM_KEYDOWN, vk);
    for (i32 vk = 1; vk <= 32; ++vk)
        EXPECT_EQ(plat_pop_key(), vk);
    EXPECT_EQ(plat_pop_key(), 0);

    // Releases come before the second round so that its key-downs are new presses. That round
    // sends 33 keys, and the last pushes out key 1, leaving 2 to 33.
    for (u32 vk = 1; vk <= 32; ++vk)
        key_message(WM_KEYUP, vk);
    for (u32 vk = 1; vk <= 33; ++vk)
        key_message(WM_KEYDOWN, vk);
    for (i32 vk = 2; vk <= 33; ++vk)
        EXPECT_EQ(plat_pop_key(), vk);
    EXPECT_EQ(plat_pop_key(), 0);

    key_message(WM_KEYDOWN, 100);
    plat_clear_keys();
    EXPECT_EQ(plat_pop_key(), 0);
}

TEST_F(Input, ClickBetweenFramesShowsOneHeldFrame) {
    inject_mouse_move(10, 20);
    plat_pump_frame();
    inject_mouse_button(HOST_BUTTON_LEFT, true);
    // Press and release both arrive before the frame. Taking just the final state would lose the
    // click, so the changes are queued: this frame shows the button down and the next shows it up.
    inject_mouse_button(HOST_BUTTON_LEFT, false);
    plat_pump_frame();
    EXPECT_EQ(mouse_buttons_held, MOUSE_LEFT);
    EXPECT_EQ(mouse_buttons_pressed, MOUSE_LEFT);
    EXPECT_EQ(mouse_x, 10);
    EXPECT_EQ(mouse_y, 20);
    EXPECT_EQ(plat_mouse_clicked_in_rect(10, 20, 10, 20, MOUSE_LEFT), 1);
    plat_pump_frame();
    EXPECT_EQ(mouse_buttons_held, 0);
    EXPECT_EQ(mouse_buttons_pressed, 0);
}

TEST_F(Input, MovesQueueNothing) {
    inject_mouse_move(100, 50);
    inject_mouse_move(-3, 60);
    plat_pump_frame();
    EXPECT_EQ(mouse_queue_count, 0);
    EXPECT_EQ(mouse_x, -3);
    EXPECT_EQ(mouse_y, 60);
}

TEST_F(Input, MouseQueueAtCapacityDropsOnlyTheOldest) {
    // Six changes before a frame: L, L+R, R, none, L, L+R.
    const i32 buttons[] = {HOST_BUTTON_LEFT,  HOST_BUTTON_RIGHT, HOST_BUTTON_LEFT,
                           HOST_BUTTON_RIGHT, HOST_BUTTON_LEFT,  HOST_BUTTON_RIGHT};
    // Paired with the buttons array by index: each entry says whether that button goes down or up
    // in the step.
    const bool down[] = {true, true, false, false, true, true};
    for (int i = 0; i < 6; ++i)
        inject_mouse_button(buttons[i], down[i]);
    plat_pump_frame();
    // The queue holds five states, so the first L is lost and the frames start at L+R. The later
    // states still arrive in order, one per frame.
    const i32 seen[] = {MOUSE_LEFT | MOUSE_RIGHT, MOUSE_RIGHT, 0, MOUSE_LEFT, MOUSE_LEFT | MOUSE_RIGHT};
    EXPECT_EQ(mouse_buttons_held, seen[0]);
    for (int i = 1; i < 5; ++i) {
        plat_pump_frame();
        EXPECT_EQ(mouse_buttons_held, seen[i]) << i;
    }
    plat_pump_frame(); // queue empty: the raw state
    EXPECT_EQ(mouse_buttons_held, MOUSE_LEFT | MOUSE_RIGHT);
    EXPECT_EQ(mouse_buttons_pressed, 0);
}

TEST_F(Input, FiveChangesAllArrive) {
    for (int i = 0; i < 5; ++i)
        inject_mouse_button(HOST_BUTTON_LEFT, i % 2 == 0);
    plat_pump_frame();
    for (int i = 0; i < 5; ++i) {
        // The first state was taken by the pump before the loop, so pumping again for index 0
        // would skip it.
        if (i) plat_pump_frame();
        EXPECT_EQ(mouse_buttons_held, i % 2 == 0 ? MOUSE_LEFT : 0) << i;
    }
}

TEST_F(Input, WheelLastsOneFrame) {
    inject_mouse_wheel(-2);
    plat_pump_frame();
    // Two notches of -120 each. The total belongs to the frame that took it, and the next frame
    // starts from zero.
    EXPECT_EQ(mouse_wheel_delta, -240);
    plat_pump_frame();
    EXPECT_EQ(mouse_wheel_delta, 0);
}

TEST_F(Input, RectanglesAreInclusive) {
    inject_mouse_move(50, 60);
    inject_mouse_button(HOST_BUTTON_RIGHT, true);
    plat_pump_frame();
    EXPECT_EQ(plat_mouse_in_rect(50, 60, 50, 60), 1);
    EXPECT_EQ(plat_mouse_in_rect(51, 60, 90, 90), 0);
    EXPECT_EQ(plat_mouse_held_in_rect(0, 0, 100, 100, MOUSE_RIGHT), 1);
    EXPECT_EQ(plat_mouse_held_in_rect(0, 0, 100, 100, MOUSE_LEFT), 0);
    EXPECT_EQ(plat_mouse_clicked_in_rect(0, 0, 100, 100, MOUSE_RIGHT), 1);
    // These two calls set the frame's button state directly, so the checks below hold without
    // another pump.
    plat_inject_mouse_click(MOUSE_LEFT);
    plat_inject_mouse_held(MOUSE_LEFT);
    EXPECT_EQ(plat_mouse_clicked_in_rect(0, 0, 100, 100, MOUSE_LEFT), 1);
    EXPECT_EQ(plat_mouse_held_in_rect(0, 0, 100, 100, MOUSE_LEFT), 1);
}

TEST_F(Input, InactiveWindowAnswersNothing) {
    inject_key('Q', true);
    inject_mouse_move(30, 40);
    plat_pump_frame();
    EXPECT_NE(plat_key_down('Q'), 0);
    inject_focus(false);
    plat_pump_frame();
    EXPECT_EQ(plat_is_window_active(), 0);
    EXPECT_EQ(plat_key_down('Q'), 0);
    EXPECT_EQ(keys_polled_held[static_cast<int>('Q')], 0);
    // The rectangle is large enough to hold the pointer wherever it was, so the 0 comes from the
    // window being inactive.
    EXPECT_EQ(plat_mouse_in_rect(-10000, -10000, 10000, 10000), 0);
    plat_inject_mouse_click(MOUSE_LEFT);
    EXPECT_EQ(mouse_buttons_pressed, 0);
    inject_mouse_move(70, 80);
    inject_mouse_button(HOST_BUTTON_LEFT, true);
    plat_pump_frame();
    EXPECT_EQ(mouse_raw_x, 30); // dropped while inactive
    EXPECT_EQ(mouse_raw_buttons, 0);
    inject_focus(true);
    plat_pump_frame();
    EXPECT_EQ(window_active, 1);
    // Q was never released, so it counts as down again once the window is active, without a new
    // press.
    EXPECT_NE(plat_key_down('Q'), 0);
}

TEST_F(Input, ResetCentresTheMouseAndForgetsButtons) {
    inject_mouse_move(5, 6);
    inject_mouse_button(HOST_BUTTON_LEFT, true);
    plat_pump_frame();
    ASSERT_EQ(mouse_buttons_held, MOUSE_LEFT);
    plat_reset_input();
    // The centre of a 640 by 480 screen.
    EXPECT_EQ(mouse_x, 320);
    EXPECT_EQ(mouse_y, 240);
    EXPECT_EQ(mouse_buttons_pressed, 0);
    EXPECT_EQ(mouse_raw_buttons, 0);
    EXPECT_EQ(mouse_queue_count, 0);
    plat_pump_frame();
    // The button was never released, yet the next frame shows it up, because the reset cleared the
    // raw state that a frame falls back on when the queue is empty.
    EXPECT_EQ(mouse_buttons_held, 0);
    // A click right after the reset is not swallowed by a stale queue entry.
    inject_mouse_button(HOST_BUTTON_LEFT, true);
    inject_mouse_button(HOST_BUTTON_LEFT, false);
    plat_pump_frame();
    EXPECT_EQ(mouse_buttons_pressed, MOUSE_LEFT);
}

TEST_F(Input, PumpWithCursorChoosesTheKindOnly) {
    cursor_kind_flag = 0;
    inject_mouse_button(HOST_BUTTON_LEFT, true);
    plat_pump_with_cursor(5);
    EXPECT_EQ(cursor_kind_flag, 1);
    EXPECT_EQ(current_cursor_kind, 5);
    // Messages were delivered, as the raw buttons show, but the held state belongs to a mouse
    // frame and stays unchanged until one is taken.
    EXPECT_EQ(mouse_buttons_held, 0); // no mouse frame taken
    EXPECT_EQ(mouse_raw_buttons, MOUSE_LEFT);
}

TEST_F(Input, ClosingEndsTheProgramAtTheNextPump) {
    inject_close();
    // The close event waits until messages are pumped. The procedure then records quit code 2, as
    // in the table above, and the pump ends the program; the helper hands back the exit code so
    // that the test can continue.
    EXPECT_EQ(exit_code_of([] { plat_pump_messages(); }), EXIT_CODE_QUIT);
    EXPECT_EQ(quit_code, 2);
}

} // namespace

}  // namespace input_test_cpp
