// The "Phase Plan" screen, driven with injected input: what it lists for each
// phase, the exit button and the Escape hot key that end it, and the screen
// it gives back.
#include "script/phase_plan_screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/keys.h"
#include "host/window.h"
#include "script/triggers.h"
#include "screens_fixture.h"
#include "ui/hotkeys.h"

namespace phase_plan_screen_test_cpp {

using namespace screens_test;

namespace {

// The exit button is 60 x 40 at (370, 530).
constexpr i32 EXIT_X = 400, EXIT_Y = 550;
constexpr u16 PLATE = img_pixel(4, 12, 20);
constexpr u16 PLATE_LIT = img_pixel(28, 18, 4);

struct PhasePlanScreen : ScreenFixture {
    u8 hotkeys[HOTKEY_PAIRS * 2] = {};
    u8* hotkeys_before = nullptr;
    PhasePlan plan_before = {};

    void SetUp() override {
        ScreenFixture::SetUp();
        write("data/mnc/mnd/tgas/backmnd.tga",
              tga(SCREEN_W, SCREEN_H, [](i32 x, i32 y) { return img_pixel(2, 3 + (y / 50) % 3, 4 + (x / 100) % 3); }));
        write_button("EXbUtt.tga", PLATE);
        write_button("EXbutth.tga", PLATE_LIT);
        write_mask(60, 40);
        hotkeys_before = current_hotkeys;
        hotkeys[2 * HOTKEY_ESCAPE] = hotkeys[2 * HOTKEY_ESCAPE + 1] = VK_ESCAPE;
        current_hotkeys = hotkeys;
        plan_before = phase_plan;
        phase_plan.last_phase = 4;
        phase_plan.current_phase = 2;
        const char* const texts[] = {"", "Seize the ford", "Cross the river", "Hold the ridge", "Take the town"};
        for (i32 n = 1; n <= 4; ++n) std::strcpy(phase_plan.texts[n], texts[n]);
    }
    void TearDown() override {
        current_hotkeys = hotkeys_before;
        phase_plan = plan_before;
        ScreenFixture::TearDown();
    }

    void write_button(const char* name, u16 plate) const {
        write(std::string("data/mnc/gamesel/tgas/") + name, tga(60, 40, [plate](i32, i32) { return plate; }));
    }
    // Opaque inside, half through on a 2-pixel rim.
    void write_mask(i32 w, i32 h) const {
        write("data/mnc/gamesel/tgas/buttah.tga", tga(w, h, [w, h](i32 x, i32 y) {
                  const bool rim = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
                  return rim ? img_pixel(16, 16, 16) : img_pixel(31, 31, 31);
              }));
    }
    // The left button held on the exit button from that pump on.
    static void hold_exit_at(i32 pump) {
        inject_mouse_move(EXIT_X, EXIT_Y);
        host_inject_defer_last(pump);
        inject_mouse_button(HOST_BUTTON_LEFT, true);
        host_inject_defer_last(pump);
        inject_mouse_button(HOST_BUTTON_LEFT, false);
        host_inject_defer_last(pump + 3);
    }
    static void settle() {
        for (i32 i = 0; i < 6; ++i) plat_pump_frame();
    }
};

// The mask's full weight is 31 of 32: a button pixel comes out within a step.
bool near(u16 a, u16 b) {
    return std::abs(img_red(a) - img_red(b)) <= 1 && std::abs(img_green(a) - img_green(b)) <= 1 &&
           std::abs(img_blue(a) - img_blue(b)) <= 1;
}

enum Hue { NONE, BLUE, GREEN, RED };
Hue hue(u16 p) {
    const i32 r = img_red(p), g = img_green(p), b = img_blue(p);
    if (r > g + 8) return RED;
    if (b > g + 4 && b > r + 8) return BLUE;
    if (g >= b && g > r + 4) return GREEN;
    return NONE;
}

// The coloured words of the status column, top to bottom, below its heading.
std::vector<Hue> statuses(const std::vector<u16>& f) {
    std::vector<Hue> out;
    Hue run = NONE;
    for (i32 y = 110; y < 520; ++y) {
        Hue row = NONE;
        for (i32 x = 650; x < SCREEN_W && row == NONE; ++x) row = hue(f[y * SCREEN_W + x]);
        if (row != NONE && row != run) out.push_back(row);
        run = row;
    }
    return out;
}

TEST_F(PhasePlanScreen, ListsEachPhaseWithItsStatus) {
    inject_mouse_move(100, 580);
    host_inject_defer_last(1);
    hold_exit_at(4);
    Presents::keep({2});
    trig_run_phase_plan_screen(0);
    ASSERT_EQ(Presents::kept[0].size(), static_cast<size_t>(SCREEN_W * SCREEN_H));
    const std::vector<u16>& shown = Presents::kept[0];
    // Phase 1 "Complete", 2 "In Progress", 3 and 4 "Incomplete".
    EXPECT_EQ(statuses(shown), (std::vector<Hue>{BLUE, GREEN, RED, RED}));
    EXPECT_TRUE(near(shown[550 * SCREEN_W + 400], PLATE)) << "the exit button, unlit";
    expect_golden("phase_plan_screen", shown, SCREEN_W, SCREEN_H);
    settle();
}

TEST_F(PhasePlanScreen, ExitButtonLightsUnderTheMouseAndEndsTheScreenWhenHeld) {
    inject_mouse_move(EXIT_X, EXIT_Y);
    host_inject_defer_last(1);
    hold_exit_at(6);
    Presents::keep({3});
    trig_run_phase_plan_screen(0);
    EXPECT_TRUE(near(Presents::kept[0][550 * SCREEN_W + 400], PLATE_LIT));
    // Over the rim the mask lets half the background through.
    EXPECT_FALSE(near(Presents::kept[0][530 * SCREEN_W + 400], PLATE_LIT));
    EXPECT_EQ(Presents::count, 7);
    settle();
}

TEST_F(PhasePlanScreen, LeavingWithSaveScreenGivesTheWholeScreenBack) {
    for (const i32 save : {1, 0}) {
        paint_ground();
        const std::vector<u16> before = frame();
        hold_exit_at(3);
        trig_run_phase_plan_screen(save);
        if (save)
            EXPECT_EQ(frame(), before);
        else
            EXPECT_NE(frame(), before) << "without save_screen the plan stays until the caller draws";
        settle();
    }
}

TEST_F(PhasePlanScreen, EscapeHotKeyHeldAloneEndsTheScreenOnceReleased) {
    inject_key_tap_at(3, VK_ESCAPE, 15);
    trig_run_phase_plan_screen(0);
    EXPECT_EQ(Presents::count, 3);
    EXPECT_EQ(plat_key_down(VK_ESCAPE), 0) << "it waits for the key's release";
    settle();

    // With another key down the pair is not held alone; the exit button ends it.
    Presents::count = 0;
    inject_key_tap_at(2, 'A', 30);
    inject_key_tap_at(3, VK_ESCAPE, 15);
    hold_exit_at(40);
    trig_run_phase_plan_screen(0);
    EXPECT_GT(Presents::count, 20);
    settle();
}

// A mask of another size than the button is not read past its end: the
// button is mixed half and half with what lies under it.
TEST_F(PhasePlanScreen, MaskOfAnotherSizeIsNotUsed) {
    write_mask(10, 10);
    hold_exit_at(4);
    Presents::keep({2});
    trig_run_phase_plan_screen(0);
    ASSERT_FALSE(Presents::kept[0].empty());
    const u16 p = Presents::kept[0][550 * SCREEN_W + 400];
    EXPECT_FALSE(near(p, PLATE));
    EXPECT_GT(img_blue(p), 4);
    settle();
}

}  // namespace

}  // namespace phase_plan_screen_test_cpp
