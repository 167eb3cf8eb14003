/*
 * Drives the platform display through open, draw, present, capture and close, and checks the frame
 * buffer, the window's contents and the globals those calls leave behind. The picture tests share
 * one path: write a pattern into the frame buffer, present it, read the window back and compare it
 * with the pattern less bit 15. Focus and mouse input are injected and take effect through
 * plat_pump_frame. Much of the state is global, so the fixture resets its switches around each
 * test, and a test that changes anything else, such as the hooks or the software cursor, puts it
 * back itself.
 */
#include "platform/display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "host/display.h"
#include "media/cursor.h"
#include "media/draw_target.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "platform/timers.h"
#include "render3d/device.h"
#include "support/harness.h"

namespace display_test_cpp {

namespace {

// Members are destroyed only after TearDown has run, so the display is closed while the window,
// exit guard and fake clock still exist. Tests choose their own mode, because SetUp opens no
// display.
struct Display : ::testing::Test {
    FakeClock clock;
    ExitGuard exits;
    MainWindow window;
    void SetUp() override {
        ASSERT_TRUE(window.ok());
        hardware_3d_on = 0;
        display_force_reset = 0;
        timing_overlay_on = 0;
    }
    void TearDown() override {
        hardware_3d_on = 0;
        timing_overlay_on = 0;
        keep_direct_draw = 0;
        plat_close_display();
    }
    // Fills the frame buffer with a pattern that sets bit 15 on every other pixel.
    static void draw_pattern(u16 seed) {
        i32 w = 0, h = 0;
        u16* f = plat_get_frame_buffer(&w, &h);
        // The 15-bit value is masked before bit 15 is added, so the seed cannot disturb the
        // odd-pixel rule. With seed 1, pixel 0 is 0x0001 and pixel 1 is 38 with the top bit,
        // 0x8026.
        for (i32 i = 0; i < w * h; ++i) f[i] = static_cast<u16>((i * 37 + seed) & 0x7FFF) | ((i & 1) << 15);
    }
    static std::vector<u16> frame_copy() {
        i32 w = 0, h = 0;
        const u16* f = plat_get_frame_buffer(&w, &h);
        return std::vector<u16>(f, f + w * h);
    }
    static std::vector<u16> without_bit15(std::vector<u16> v) {
        for (u16& p : v) p &= 0x7FFF;
        return v;
    }
    static std::vector<u16> capture() {
        // The 0xFFFF fill has bit 15 set, so a pixel the capture fails to write can never equal an
        // expected value that went through without_bit15. The size comes from the open mode, so a
        // display must be open first.
        std::vector<u16> c(static_cast<std::size_t>(display_width) * display_height, 0xFFFF);
        plat_capture_screen(c.data());
        return c;
    }
    // What the window shows, whatever the 3D switch says.
    static std::vector<u16> on_screen() {
        std::vector<u16> c(static_cast<std::size_t>(display_width) * display_height, 0xFFFF);
        // ASSERT_TRUE needs a void function, so a failed read is recorded here and the caller's
        // comparison still runs.
        EXPECT_TRUE(host_display_read_back(c.data(), display_width, display_height));
        return c;
    }
};

TEST(DisplayTable, FiveSixFiveIgnoresBit15AndLeavesTheLowGreenBitClear) {
    struct Case {
        u16 in, out;
    };
    // Red and green move up one bit and blue stays: 0x0421, one step of each colour, becomes
    // 0x0800 + 0x0040 + 0x0001 = 0x0841. Full green therefore gives 0x07C0, not 0x07E0.
    const Case cases[] = {{0x7C00, 0xF800}, {0x03E0, 0x07C0}, {0x001F, 0x001F}, {0x7FFF, 0xFFDF},
                          {0xFFFF, 0xFFDF}, {0x8000, 0x0000}, {0x0421, 0x0841}};
    // The table is filled by a full-screen open.
    FakeClock clock;
    ExitGuard exits;
    MainWindow window;
    ASSERT_TRUE(window.ok());
    ASSERT_EQ(plat_open_display(640, 480, 16), 1);
    for (const Case& c : cases) EXPECT_EQ(rgb555_to_565_table[c.in], c.out) << std::hex << c.in;
    plat_close_display();
}

TEST_F(Display, ModesPointTheDrawTargetAtTheFrameBuffer) {
    struct Case {
        i32 w, h;
        bool windowed;
    };
    const Case cases[] = {{800, 600, false}, {640, 480, false}, {1024, 768, false}, {1280, 960, false},
                          {800, 600, true},  {640, 480, true},  {1280, 960, true},  {800, 600, false}};
    // No close between cases: each open has to replace the previous display, including larger to
    // smaller and windowed to full screen.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << (c.windowed ? " windowed" : " full screen"));
        ASSERT_EQ(c.windowed ? plat_open_windowed_display(c.w, c.h, 16) : plat_open_display(c.w, c.h, 16), 1);
        EXPECT_EQ(display_is_windowed, c.windowed ? 1 : 0);
        i32 w = 0, h = 0;
        u16* f = plat_get_frame_buffer(&w, &h);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(display_byte_size, c.w * c.h * 2);
        EXPECT_EQ(plat_get_frame_buffer(nullptr, nullptr), f);
        EXPECT_EQ(draw_target.image_pixels, f);
        EXPECT_EQ(draw_target.text_pixels, f);
        EXPECT_EQ(draw_target.width, c.w);
        EXPECT_EQ(draw_target.height, c.h);
        EXPECT_EQ(draw_target.clip_right, c.w);
        EXPECT_EQ(draw_target.clip_bottom, c.h);
        // A new display starts black.
        const std::vector<u16> cleared = frame_copy();
        EXPECT_EQ(std::count(cleared.begin(), cleared.end(), 0), static_cast<std::ptrdiff_t>(cleared.size()));
    }
    plat_close_display();
    EXPECT_EQ(plat_get_frame_buffer(nullptr, nullptr), nullptr);
    EXPECT_EQ(draw_target.image_pixels, nullptr);
    EXPECT_EQ(draw_target.width, 0);
    EXPECT_EQ(draw_target.clip_right, 0);
}

TEST_F(Display, SameModeIsKeptUnlessAResetIsForced) {
    ASSERT_EQ(plat_open_display(800, 600, 16), 1);
    // A rebuilt display starts black, so a surviving pattern proves that the buffer was kept.
    draw_pattern(1);
    const std::vector<u16> drawn = frame_copy();
    // The very next open of the same mode keeps the display and its picture.
    ASSERT_EQ(plat_open_display(800, 600, 16), 1);
    EXPECT_EQ(frame_copy(), drawn);
    display_force_reset = 1;
    ASSERT_EQ(plat_open_display(800, 600, 16), 1);
    EXPECT_EQ(display_force_reset, 0);
    const std::vector<u16> rebuilt = frame_copy();
    EXPECT_EQ(std::count(rebuilt.begin(), rebuilt.end(), 0), static_cast<std::ptrdiff_t>(rebuilt.size()));
    // The forced reset works once. With the flag back at 0, this second picture must survive the
    // next open of the same mode.
    draw_pattern(2);
    const std::vector<u16> again = frame_copy();
    ASSERT_EQ(plat_open_display(800, 600, 16), 1);
    EXPECT_EQ(frame_copy(), again);
    // The same size in the window is another display.
    ASSERT_EQ(plat_open_windowed_display(800, 600, 16), 1);
    ASSERT_EQ(plat_open_display(800, 600, 16), 1);
    EXPECT_EQ(display_is_windowed, 0);
}

TEST_F(Display, RefusedModesSayWhy) {
    EXPECT_EQ(plat_open_display(800, 600, 32), 0);
    EXPECT_STREQ(display_error_text, "Failed Set Display\n");
    EXPECT_EQ(plat_open_display(0, 600, 16), 0);
    EXPECT_EQ(plat_get_frame_buffer(nullptr, nullptr), nullptr);
    EXPECT_EQ(plat_open_display(640, 480, 16), 1);
    EXPECT_STREQ(display_error_text, "");
}

TEST_F(Display, PresentShowsTheFrameInBothModesWithoutBit15) {
    for (bool windowed : {false, true}) {
        for (i32 w : {640, 800, 1024, 1280}) {
            const i32 h = w * 3 / 4;
            SCOPED_TRACE(::testing::Message() << w << (windowed ? " windowed" : " full screen"));
            ASSERT_EQ(windowed ? plat_open_windowed_display(w, h, 16) : plat_open_display(w, h, 16), 1);
            draw_pattern(static_cast<u16>(w));
            const std::vector<u16> drawn = frame_copy();
            plat_present_frame();
            EXPECT_EQ(on_screen(), without_bit15(drawn));
            // The present leaves the frame buffer as it was drawn.
            EXPECT_EQ(frame_copy(), drawn);
        }
    }
}

TEST_F(Display, CaptureIsTheScreenWith3DAndTheFrameBufferWithout) {
    for (bool windowed : {false, true}) {
        SCOPED_TRACE(windowed ? "windowed" : "full screen");
        ASSERT_EQ(windowed ? plat_open_windowed_display(800, 600, 16) : plat_open_display(800, 600, 16), 1);
        draw_pattern(5);
        const std::vector<u16> shown = frame_copy();
        plat_present_frame();
        // A different seed makes the two possible sources distinguishable: the window still holds
        // pattern 5 while the frame buffer holds pattern 9.
        draw_pattern(9);  // the next frame, half drawn
        const std::vector<u16> next = frame_copy();
        hardware_3d_on = 1;
        EXPECT_EQ(capture(), without_bit15(shown));
        hardware_3d_on = 0;
        EXPECT_EQ(capture(), without_bit15(next));
        // Into the frame buffer itself, as the popups take the screen.
        hardware_3d_on = 1;
        // Source and destination differ here: the window's picture overwrites pattern 9 in the
        // frame buffer.
        plat_capture_screen(plat_get_frame_buffer(nullptr, nullptr));
        hardware_3d_on = 0;
        EXPECT_EQ(frame_copy(), without_bit15(shown));
    }
    plat_close_display();
    plat_capture_screen(nullptr);  // nothing open: nothing happens
}

TEST_F(Display, CursorComesOutOfTheFrameWhateverStopsThePresent) {
    plat_enable_software_cursor(1);
    ASSERT_EQ(plat_open_display(800, 600, 16), 1);
    draw_pattern(3);
    plat_present_frame();
    EXPECT_EQ(cursor_background_saved, 0);
    const std::vector<u16> before = on_screen();

    // Another program has the focus: nothing is shown, the cursor still comes out.
    inject_focus(false);
    plat_pump_frame();
    ASSERT_EQ(plat_is_window_active(), 0);
    draw_pattern(4);
    plat_present_frame();
    EXPECT_EQ(cursor_background_saved, 0);
    EXPECT_EQ(on_screen(), before);
    // Focus has to return first, or the next present would stop at the inactive window and never
    // reach the closed screen.
    inject_focus(true);
    plat_pump_frame();

    // The screen would not take the frame.
    host_display_close();
    plat_present_frame();
    EXPECT_EQ(cursor_background_saved, 0);
    // TearDown does not reset the software cursor, so it is switched off here.
    plat_enable_software_cursor(0);
}

TEST_F(Display, InactiveWindowedDisplayStillPresents) {
    ASSERT_EQ(plat_open_windowed_display(640, 480, 16), 1);
    inject_focus(false);
    plat_pump_frame();
    draw_pattern(6);
    const std::vector<u16> drawn = frame_copy();
    plat_present_frame();
    EXPECT_EQ(on_screen(), without_bit15(drawn));
}

// The margins are 80 and 60 pixels, as for 640x480 centred in 800x600. Window point (719, 539)
// less the margins is (639, 479), the last pixel of the frame.
TEST_F(Display, WindowedFrameSitsCentredInTheClientArea) {
    ASSERT_EQ(plat_open_windowed_display(640, 480, 16), 1);
    inject_mouse_move(80, 60);
    plat_pump_frame();
    EXPECT_EQ(mouse_x, 0);
    EXPECT_EQ(mouse_y, 0);
    inject_mouse_move(719, 539);
    plat_pump_frame();
    EXPECT_EQ(mouse_x, 639);
    EXPECT_EQ(mouse_y, 479);
}

TEST_F(Display, PresentTakesTheTriangleCountAndTimesTheBlit) {
    ASSERT_EQ(plat_open_display(640, 480, 16), 1);
    depth_bias = 0.5f;
    plat_present_frame();
    EXPECT_FLOAT_EQ(depth_bias, 0.95f);
    EXPECT_EQ(frame_triangle_count, 0);
    EXPECT_STREQ(timer_table[31].label, "Windows Blit");
}

TEST(DisplayOverlay, BlitsPerSecondAverage) {
    struct Case {
        i32 average, blit_ms, want;
    };
    // A blit of 0 ms gives 1000 whatever the average was. Otherwise the rate is 1000 / blit_ms in
    // whole numbers, taken as it is when the average is 0 and else averaged with it: (500 + 250) /
    // 2 = 375, and 2000 ms gives (7 + 0) / 2 = 3.
    const Case cases[] = {{0, 0, 1000}, {0, 4, 250}, {0, 3, 333}, {500, 0, 1000},
                          {500, 4, 375}, {100, 1000, 50}, {7, 2000, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(plat_next_blits_per_second(c.average, c.blit_ms), c.want) << c.average << " " << c.blit_ms;
}

TEST_F(Display, TimingOverlayResetsTheTimersItShows) {
    ASSERT_EQ(plat_open_display(640, 480, 16), 1);
    plat_set_timer_value(5, 40);
    blits_per_second = 0;
    // With no earlier average, a 4 ms blit gives 1000 / 4 = 250.
    display_blit_time = 4;
    timing_overlay_on = 1;
    plat_present_frame();
    EXPECT_EQ(plat_get_timer_value(5), 0);
    EXPECT_EQ(blits_per_second, 250);
}

}  // namespace

namespace {

// What the present hands the 3D device, windowed and full screen alike.
i32 flushed_triangles = -1;
i32 five_triangles() { return 5; }
// The hooks are plain functions, so the count travels through a global. Its start value of -1
// tells a flush that never ran from one with 0 triangles.
void note_flush(i32 triangles) { flushed_triangles = triangles; }

TEST_F(Display, WithThreeDTheWindowDrawsTheBatchAsFullScreenDoes) {
    const DisplayHooks saved = display_hooks;
    hardware_3d_on = 1;
    for (bool windowed : {true, false}) {
        SCOPED_TRACE(windowed ? "windowed" : "full screen");
        ASSERT_EQ(windowed ? plat_open_windowed_display(640, 480, 16) : plat_open_display(640, 480, 16), 1);
        ASSERT_EQ(hardware_3d_on, 1);
        // Hooks are replaced only after the last ASSERT in the pass, so an early return cannot
        // leave them installed for later tests. They are restored before the next mode opens.
        display_hooks.present_begin = five_triangles;
        display_hooks.flush_3d = note_flush;
        flushed_triangles = -1;
        draw_pattern(8);
        const std::vector<u16> drawn = frame_copy();
        plat_present_frame();
        EXPECT_EQ(flushed_triangles, 5);
        EXPECT_EQ(capture(), without_bit15(drawn));
        display_hooks = saved;
    }
}

// The present stops early while a full-screen window is inactive; the next
// frame's art still starts at the far depth, not at the cursor's.
TEST_F(Display, AnInactiveFullScreenPresentLeavesTheDepthFar) {
    ASSERT_EQ(plat_open_display(640, 480, 16), 1);
    inject_focus(false);
    plat_pump_frame();
    ASSERT_EQ(plat_is_window_active(), 0);
    // Starting from a value other than 0.95 shows that the present itself sets the depth, even
    // when it stops early.
    depth_bias = 0.5f;
    plat_present_frame();
    EXPECT_FLOAT_EQ(depth_bias, 0.95f);
    inject_focus(true);
    plat_pump_frame();
}

}  // namespace

}  // namespace display_test_cpp
