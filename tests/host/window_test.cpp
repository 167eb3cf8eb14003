/*
 * Drives a host window with injected key, mouse, focus and close events and checks the messages
 * its procedure receives. The fixture creates one focused window per test, and its procedure
 * appends what it gets to a shared vector before handing the message on. Injecting or posting
 * delivers nothing by itself: a test queues events, calls dispatch() to run the queue, then
 * examines the returned list or the key and focus state left behind.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/clock.h"
#include "host/keys.h"
#include "host/window.h"
#include "support/harness.h"

namespace window_test_cpp {

namespace {

struct Seen {
    u32 message, wparam, lparam;
    bool shift_down;  // the key state as the procedure saw it
};
// File-wide because the procedure is a plain function with no fixture to store into; dispatch()
// empties it before each run.
std::vector<Seen> seen;

i32 recording_proc(HostWindow* w, u32 message, u32 wparam, u32 lparam) {
    // Shift is sampled before the default procedure runs. Forwarding afterwards matters too: the
    // Alt+F4 test relies on the default procedure to post WM_CLOSE.
    seen.push_back({message, wparam, lparam, host_key_down(VK_SHIFT)});
    return host_window_default_proc(w, message, wparam, lparam);
}

struct Window : ::testing::Test {
    HostWindow* window = nullptr;
    void SetUp() override {
        seen.clear();
        window = host_window_create({"test", 0, 0, 800, 600, true, false, recording_proc});
        ASSERT_NE(window, nullptr);
        host_window_set_focus(window);
        host_window_dispatch_pending();  // whatever the system says about a new window
        seen.clear();
    }
    void TearDown() override {
        // The maps are set without naming a window, so clear them here lest one test's scaling
        // reach the next test's mouse positions.
        host_window_set_point_maps(nullptr, nullptr);
        host_window_destroy(window);
    }
    // Returns a copy, so an earlier result stays valid when a later call clears the shared vector.
    std::vector<Seen> dispatch() {
        seen.clear();
        host_window_dispatch_pending();
        return seen;
    }
};

TEST_F(Window, KeysBecomeKeyMessagesWithTheirVirtualKey) {
    inject_key('K', true);
    inject_key('K', true, true);
    inject_key('K', false);
    const auto m = dispatch();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].message, WM_KEYDOWN);
    EXPECT_EQ(m[0].wparam, 'K');
    EXPECT_EQ(m[0].lparam & 0xFFFF, 1u);        // repeat count
    EXPECT_EQ(m[0].lparam & (1u << 30), 0u);    // was up before
    EXPECT_NE(m[1].lparam & (1u << 30), 0u);    // auto-repeat: was down
    EXPECT_EQ(m[2].message, WM_KEYUP);
    EXPECT_NE(m[2].lparam & (1u << 31), 0u);
}

TEST_F(Window, KeyStateChangesAsMessagesAreDispatched) {
    inject_key(VK_SHIFT, true);  // left Shift
    inject_key('A', true);
    // Four past the left Shift's scancode is the right Shift. With the left one then released,
    // VK_SHIFT must still read as down, since either key holds it.
    host_inject_key(scancode_for_vk(VK_SHIFT) + 4, true);  // right Shift
    host_inject_key(scancode_for_vk(VK_SHIFT), false);
    const auto m = dispatch();
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].wparam, VK_SHIFT);
    EXPECT_TRUE(m[0].shift_down);
    EXPECT_TRUE(m[1].shift_down);
    EXPECT_TRUE(host_key_down(VK_SHIFT));  // the right one still holds it
    EXPECT_TRUE(host_key_down(VK_RSHIFT));
    EXPECT_FALSE(host_key_down(VK_LSHIFT));
}

TEST_F(Window, AltMakesSystemKeysAndAltF4AsksToClose) {
    inject_key(VK_MENU, true);
    inject_key('X', true);
    inject_key(VK_F4, true);
    const auto m = dispatch();
    // Three injections give four messages: the WM_CLOSE posted while F4 is being handled goes out
    // in the same dispatch.
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].message, WM_SYSKEYDOWN);
    EXPECT_EQ(m[1].message, WM_SYSKEYDOWN);
    EXPECT_EQ(m[2].wparam, VK_F4);
    EXPECT_EQ(m[3].message, WM_CLOSE);  // posted by the default procedure
    inject_key(VK_MENU, false);
    inject_key(VK_F4, true);
    const auto plain = dispatch();
    // The first message is the release of Alt, so F4 is at index 1.
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[1].message, WM_KEYDOWN);  // F4 alone is an ordinary key
}

TEST_F(Window, MouseMessagesPackSignedPositionsAndKeyFlags) {
    inject_key(VK_CONTROL, true);
    inject_mouse_move(-7, 615);
    inject_mouse_button(HOST_BUTTON_LEFT, true);
    inject_mouse_button(HOST_BUTTON_RIGHT, true);
    inject_mouse_button(HOST_BUTTON_LEFT, false);
    inject_mouse_button(HOST_BUTTON_RIGHT, false);
    inject_mouse_button(HOST_BUTTON_MIDDLE, true);
    const auto m = dispatch();
    ASSERT_EQ(m.size(), 7u);
    EXPECT_EQ(m[1].message, WM_MOUSEMOVE);
    // Index 0 is the Control key. The x must come back sign-extended: -7 is stored as 0xFFF9 in 16
    // bits and would read as 65529 if taken as unsigned.
    EXPECT_EQ(host_lparam_x(m[1].lparam), -7);
    EXPECT_EQ(host_lparam_y(m[1].lparam), 615);
    EXPECT_EQ(m[1].wparam, MK_CONTROL);
    EXPECT_EQ(m[2].message, WM_LBUTTONDOWN);
    // The flags describe the buttons after the event: a press includes its own button, and the
    // left release below leaves only MK_RBUTTON and MK_CONTROL.
    EXPECT_EQ(m[2].wparam, MK_LBUTTON | MK_CONTROL);
    // The button was injected without a position, so it carries that of the last move.
    EXPECT_EQ(host_lparam_x(m[2].lparam), -7);
    EXPECT_EQ(m[3].message, WM_RBUTTONDOWN);
    EXPECT_EQ(m[3].wparam, MK_LBUTTON | MK_RBUTTON | MK_CONTROL);
    EXPECT_EQ(m[4].message, WM_LBUTTONUP);
    EXPECT_EQ(m[4].wparam, MK_RBUTTON | MK_CONTROL);
    EXPECT_EQ(m[5].message, WM_RBUTTONUP);
    EXPECT_EQ(m[6].message, WM_MBUTTONDOWN);
    EXPECT_TRUE(host_key_down(VK_MBUTTON));
    EXPECT_FALSE(host_key_down(VK_LBUTTON));
}

TEST_F(Window, WheelDeltaSitsInTheHighWord) {
    inject_mouse_wheel(1);
    inject_mouse_wheel(-3);
    const auto m = dispatch();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].message, WM_MOUSEWHEEL);
    EXPECT_EQ(host_wparam_wheel(m[0].wparam), WHEEL_DELTA);
    // Three notches back is -360, held as 0xFE98 in the high word, so this too needs a signed
    // read.
    EXPECT_EQ(host_wparam_wheel(m[1].wparam), -3 * WHEEL_DELTA);
}

TEST_F(Window, PointMapTurnsWindowPixelsIntoFramePixels) {
    host_window_set_point_maps([](i32* x, i32* y) { *x /= 2; *y /= 2; }, nullptr);
    inject_mouse_move(300, -40);
    const auto m = dispatch();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(host_lparam_x(m[0].lparam), 150);
    EXPECT_EQ(host_lparam_y(m[0].lparam), -20);
}

TEST_F(Window, CloseAndFocusEvents) {
    inject_focus(false);
    inject_close();
    const auto m = dispatch();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].message, WM_KILLFOCUS);
    EXPECT_EQ(m[1].message, WM_CLOSE);
    EXPECT_FALSE(host_window_has_focus(window));
    inject_focus(true);
    dispatch();
    EXPECT_TRUE(host_window_has_focus(window));
}

TEST_F(Window, PostedMessagesAndDeferredEvents) {
    host_window_post(window, WM_PAINT, 0, 0);
    inject_close();
    // Holds the close back for two dispatches: the first delivers only the paint, the second
    // nothing, the third the close.
    host_inject_defer_last(2);
    EXPECT_EQ(dispatch().size(), 1u);  // the paint
    EXPECT_TRUE(dispatch().empty());
    const auto m = dispatch();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].message, WM_CLOSE);
}

TEST_F(Window, WaitingOnTheFakeClockMovesIt) {
    FakeClock clock(1000);
    // With nothing queued the wait uses its whole timeout, taking the clock from 1000 to 1010;
    // with a close waiting it returns at once and the clock stays at 1010.
    EXPECT_FALSE(host_window_wait_message(10));
    EXPECT_EQ(host_tick_ms(), 1010u);
    inject_close();
    EXPECT_TRUE(host_window_wait_message(10));
    EXPECT_EQ(host_tick_ms(), 1010u);
}

TEST_F(Window, DestroyDropsQueuedMessages) {
    host_window_post(window, WM_PAINT, 0, 0);
    host_window_destroy(window);
    // Keeps TearDown from destroying the same window a second time.
    window = nullptr;
    EXPECT_EQ(host_window_dispatch_pending(), 0);
}

}  // namespace

}  // namespace window_test_cpp
