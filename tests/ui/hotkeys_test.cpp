// Hot-key pairs as the screens ask about them: held alone, with the keys
// injected as window events and the fake clock counting the passes.
#include "ui/hotkeys.h"

#include <gtest/gtest.h>

#include "host/clock.h"
#include "host/keys.h"
#include "platform/input.h"
#include "support/harness.h"

namespace hotkeys_test_cpp {

namespace {

struct HotKeys : ::testing::Test {
    FakeClock clock{1000};
    ExitGuard exits;
    MainWindow window;
    u8 table[HOTKEY_PAIRS * 2] = {};
    u8* before = nullptr;

    void SetUp() override {
        ASSERT_TRUE(window.ok());
        before = current_hotkeys;
        table[2 * HOTKEY_POPUP_PAGE] = VK_CONTROL;
        table[2 * HOTKEY_POPUP_PAGE + 1] = 'H';
        table[2 * HOTKEY_ESCAPE] = table[2 * HOTKEY_ESCAPE + 1] = VK_ESCAPE;
        current_hotkeys = table;
    }
    void TearDown() override { current_hotkeys = before; }

    static void press(std::initializer_list<u32> keys) {
        for (const u32 k : keys) inject_key(k, true);
        plat_pump_frame();
    }
    static void release(std::initializer_list<u32> keys) {
        for (const u32 k : keys) inject_key(k, false);
        plat_pump_frame();
    }
};

TEST_F(HotKeys, APairCountsOnlyWhenHeldAlone) {
    struct Case {
        const char* what;
        std::initializer_list<u32> keys;
        i32 pair, held;
    };
    const Case cases[] = {
        // Ctrl is also down under its left-hand number, which is Ctrl itself.
        {"Ctrl+H", {VK_CONTROL, 'H'}, HOTKEY_POPUP_PAGE, 1},
        {"Esc, a pair of one key", {VK_ESCAPE}, HOTKEY_ESCAPE, 1},
        {"H without Ctrl", {'H'}, HOTKEY_POPUP_PAGE, 0},
        {"Ctrl+H with J as well", {VK_CONTROL, 'H', 'J'}, HOTKEY_POPUP_PAGE, 0},
        {"Esc with Shift", {VK_SHIFT, VK_ESCAPE}, HOTKEY_ESCAPE, 0},
        {"a pair outside the table", {VK_ESCAPE}, HOTKEY_PAIRS, 0},
    };
    for (const Case& c : cases) {
        press(c.keys);
        const u32 start = host_tick_ms();
        EXPECT_EQ(cfg_is_hotkey_held(c.pair), c.held) << c.what;
        // A yes is ten passes 30 ms apart, slept on the clock.
        if (c.held) EXPECT_EQ(host_tick_ms() - start, 300u) << c.what;
        release(c.keys);
    }
}

TEST_F(HotKeys, AnEmptyPairIsNeverHeld) {
    table[2 * HOTKEY_POPUP_PAGE] = table[2 * HOTKEY_POPUP_PAGE + 1] = 0;
    press({VK_CONTROL, 'H'});
    EXPECT_EQ(cfg_is_hotkey_held(HOTKEY_POPUP_PAGE), 0);
    release({VK_CONTROL, 'H'});
}

}  // namespace

}  // namespace hotkeys_test_cpp
