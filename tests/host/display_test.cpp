#include "host/display.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "host/window.h"
#include "host/window_sdl.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "support/harness.h"

namespace display_test_cpp {

namespace {

struct ModeCase {
    i32 width, height;
};
// The menu mode and the four mission modes.
constexpr ModeCase game_modes[] = {{800, 600}, {640, 480}, {1024, 768}, {1280, 960}};

// Every 5:5:5 colour in turn, with bit 15 set on a random half of them: the
// picture must come back without it.
std::vector<u16> test_frame(i32 w, i32 h) {
    std::mt19937 rng(1103);
    std::vector<u16> f(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < f.size(); ++i)
        f[i] = static_cast<u16>(((i * 7919u) & 0x7FFFu) | ((rng() & 1u) << 15));
    return f;
}

struct HostDisplay : ::testing::Test {
    FakeClock clock;
    ExitGuard exits;
    MainWindow window;
    void SetUp() override { ASSERT_TRUE(window.ok()); }
    void TearDown() override { host_display_release(); }
    void open(i32 w, i32 h, bool full_screen, bool hardware_3d = false) {
        ASSERT_EQ(host_display_open(main_window, {w, h, full_screen, 800, 600, hardware_3d}), HOST_DISPLAY_OK);
    }
};

TEST(HostDisplayLayout, CentresWindowedAndScalesFullScreenKeepingAspect) {
    struct Case {
        i32 fw, fh, aw, ah;
        bool full;
        HostRect want;
    };
    const Case cases[] = {
        {640, 480, 800, 600, false, {80, 60, 640, 480}},     // centred, not scaled
        {800, 600, 800, 600, false, {0, 0, 800, 600}},
        {800, 600, 1024, 768, false, {112, 84, 800, 600}},   // windowed never enlarges
        {1280, 960, 1024, 768, false, {0, 0, 1024, 768}},    // but shrinks what cannot fit
        {1280, 960, 1280, 720, false, {160, 0, 960, 720}},
        {800, 600, 1024, 768, true, {0, 0, 1024, 768}},
        {640, 480, 1920, 1080, true, {240, 0, 1440, 1080}},  // bars left and right
        {800, 600, 1280, 1024, true, {0, 32, 1280, 960}},    // bars top and bottom
        {1280, 960, 1024, 768, true, {0, 0, 1024, 768}},
        {1024, 768, 1366, 768, true, {171, 0, 1024, 768}},
    };
    for (const Case& c : cases) {
        const HostRect r = host_display_layout(c.fw, c.fh, c.aw, c.ah, c.full);
        EXPECT_EQ(r.x, c.want.x) << c.fw << "x" << c.fh << " in " << c.aw << "x" << c.ah;
        EXPECT_EQ(r.y, c.want.y) << c.fw << "x" << c.fh << " in " << c.aw << "x" << c.ah;
        EXPECT_EQ(r.w, c.want.w) << c.fw << "x" << c.fh << " in " << c.aw << "x" << c.ah;
        EXPECT_EQ(r.h, c.want.h) << c.fw << "x" << c.fh << " in " << c.aw << "x" << c.ah;
    }
}

TEST_F(HostDisplay, ReadBackIsThePresentedFrameWithoutBit15InEveryMode) {
    for (i32 variant = 0; variant < 4; ++variant) {
        const bool full = variant & 1, hardware_3d = variant & 2;
        for (const ModeCase& m : game_modes) {
            SCOPED_TRACE(::testing::Message() << m.width << "x" << m.height << (full ? " full screen" : " windowed")
                                              << (hardware_3d ? " through the 3D device" : ""));
            open(m.width, m.height, full, hardware_3d);
            const std::vector<u16> frame = test_frame(m.width, m.height);
            ASSERT_TRUE(host_display_present(frame.data(), m.width, m.height));
            std::vector<u16> back(frame.size(), 0xFFFF);
            ASSERT_TRUE(host_display_read_back(back.data(), m.width, m.height));
            std::size_t wrong = 0;
            for (std::size_t i = 0; i < frame.size(); ++i)
                if (back[i] != (frame[i] & 0x7FFF)) ++wrong;
            EXPECT_EQ(wrong, 0u);
        }
    }
}

// What the window shows: every window pixel inside the picture is the frame
// pixel the pointer maps it to, each channel widened from 5 to 8 bits, and
// black around it; windowed 1:1 and scaled to the full screen.
TEST_F(HostDisplay, WindowShowsTheFramePixelUnderEachPoint) {
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "full screen" : "windowed");
        open(640, 480, full);
        const std::vector<u16> frame = test_frame(640, 480);
        ASSERT_TRUE(host_display_present(frame.data(), 640, 480));
        SDL_Surface* s = SDL_GetWindowSurface(host_window_sdl(main_window));
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->format->BytesPerPixel, 4);
        const HostRect d = host_display_layout(640, 480, s->w, s->h, full);
        if (!full) {
            EXPECT_EQ(d.w, 640);
        }
        std::size_t wrong = 0, lit_border = 0;
        auto widen = [](u32 c) { return static_cast<u8>((c << 3) | (c >> 2)); };
        for (i32 y = 0; y < s->h; y += 3)
            for (i32 x = 0; x < s->w; x += 3) {
                const u32 pixel = *reinterpret_cast<const u32*>(static_cast<const u8*>(s->pixels) +
                                                                 static_cast<std::size_t>(y) * s->pitch + 4u * x);
                u8 r = 0, g = 0, b = 0;
                SDL_GetRGB(pixel, s->format, &r, &g, &b);
                if (x < d.x || y < d.y || x >= d.x + d.w || y >= d.y + d.h) {
                    lit_border += (r | g | b) != 0;
                    continue;
                }
                i32 fx = x, fy = y;
                host_display_window_to_frame(&fx, &fy);
                const u16 want = frame[static_cast<std::size_t>(fy) * 640 + fx];
                wrong += r != widen(want >> 10 & 31) || g != widen(want >> 5 & 31) || b != widen(want & 31);
            }
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(lit_border, 0u);
    }
}

// The whole window as 8-bit red, green and blue, through whichever path the
// open mode presents by: the window's own pixels, or the 3D device's output.
std::vector<u32> window_picture(SDL_Window* sdl, bool hardware_3d) {
    std::vector<u32> rgb;
    if (hardware_3d) {
        // The headless driver's window is a single buffer the swap leaves
        // as it is; its rows run bottom up.
        if (!SDL_GL_GetCurrentContext()) return rgb;
        i32 w = 0, h = 0;
        SDL_GL_GetDrawableSize(sdl, &w, &h);
        std::vector<u32> rows(static_cast<std::size_t>(w) * h);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        if (glGetError() != GL_NO_ERROR) return rgb;
        rgb.reserve(rows.size());
        for (i32 y = h - 1; y >= 0; --y)
            for (i32 x = 0; x < w; ++x) rgb.push_back(rows[static_cast<std::size_t>(y) * w + x] & 0xFFFFFFu);
        return rgb;
    }
    SDL_Surface* s = SDL_GetWindowSurface(sdl);
    if (!s || s->format->BytesPerPixel != 4) return rgb;
    rgb.reserve(static_cast<std::size_t>(s->w) * s->h);
    for (i32 y = 0; y < s->h; ++y)
        for (i32 x = 0; x < s->w; ++x) {
            const u32 pixel = *reinterpret_cast<const u32*>(static_cast<const u8*>(s->pixels) +
                                                             static_cast<std::size_t>(y) * s->pitch + 4u * x);
            u8 r = 0, g = 0, b = 0;
            SDL_GetRGB(pixel, s->format, &r, &g, &b);
            rgb.push_back(static_cast<u32>(r) << 16 | static_cast<u32>(g) << 8 | b);
        }
    return rgb;
}

// Without 3D the frame no longer goes through the 3D device, but the window
// must show exactly what that path showed: at the frame's own size, and
// scaled by a whole multiple, where the device drew each frame pixel as a
// block (between whole multiples it smoothed; the window now takes the
// nearest pixel, checked above). Each path gets a window of its own made at
// the size it ends up with: the headless driver's 3D output keeps the size
// its window had when the device was made.
TEST_F(HostDisplay, WindowShowsWhatThe3DDeviceShowedForTheSameFrame) {
    struct Case {
        i32 w, h;
        bool full;
        i32 area_w, area_h;
        const char* what;
    };
    const Case cases[] = {
        {640, 480, false, 800, 600, "640x480 in an 800x600 window, black around it"},
        {1024, 768, true, 1024, 768, "1024x768 on the whole headless desktop"},
        {512, 384, true, 1024, 768, "512x384 doubled to the headless desktop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<u16> frame = test_frame(c.w, c.h);
        std::vector<u32> shown[2];
        for (bool hardware_3d : {true, false}) {
            HostWindowDesc desc{};
            desc.title = "picture";
            desc.width = c.area_w;
            desc.height = c.area_h;
            desc.shown = true;
            HostWindow* window = host_window_create(desc);
            ASSERT_NE(window, nullptr);
            ASSERT_EQ(host_display_open(window, {c.w, c.h, c.full, c.area_w, c.area_h, hardware_3d}), HOST_DISPLAY_OK);
            EXPECT_TRUE(host_display_present(frame.data(), c.w, c.h));
            shown[hardware_3d ? 0 : 1] = window_picture(host_window_sdl(window), hardware_3d);
            host_display_release();
            host_window_destroy(window);
        }
        ASSERT_EQ(shown[0].size(), static_cast<std::size_t>(c.area_w) * c.area_h);
        ASSERT_EQ(shown[0].size(), shown[1].size());
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < shown[0].size(); ++i) wrong += shown[0][i] != shown[1][i];
        EXPECT_EQ(wrong, 0u);
    }
}

// A frame shown again need not be converted again, but the window must show
// every frame as presented: one pixel changed, the same frame again, and the
// same frame after the window's size went away and came back.
TEST_F(HostDisplay, TheWindowFollowsEveryFrameShownAgainOrChanged) {
    open(640, 480, false);
    SDL_Window* sdl = host_window_sdl(main_window);
    const std::vector<u16> first = test_frame(640, 480);
    std::vector<u16> second = first;
    second[240 * 640 + 320] = static_cast<u16>(~first[240 * 640 + 320] & 0x7FFF);
    ASSERT_TRUE(host_display_present(first.data(), 640, 480));
    const std::vector<u32> shown = window_picture(sdl, false);
    ASSERT_FALSE(shown.empty());
    auto differing = [&shown](const std::vector<u32>& now) {
        std::size_t n = now.size() == shown.size() ? 0 : now.size() + shown.size();
        for (std::size_t i = 0; i < std::min(now.size(), shown.size()); ++i) n += now[i] != shown[i];
        return n;
    };
    ASSERT_TRUE(host_display_present(first.data(), 640, 480));
    EXPECT_EQ(differing(window_picture(sdl, false)), 0u) << "the same frame again";
    ASSERT_TRUE(host_display_present(second.data(), 640, 480));
    EXPECT_EQ(differing(window_picture(sdl, false)), 1u) << "one pixel changed";
    ASSERT_TRUE(host_display_present(first.data(), 640, 480));
    EXPECT_EQ(differing(window_picture(sdl, false)), 0u) << "the first frame back";
    i32 w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    SDL_SetWindowSize(sdl, w - 100, h - 100);
    SDL_PumpEvents();
    SDL_SetWindowSize(sdl, w, h);
    SDL_PumpEvents();
    ASSERT_TRUE(host_display_refresh());
    EXPECT_EQ(differing(window_picture(sdl, false)), 0u) << "after the window's size changed and came back";
}

TEST_F(HostDisplay, KeepingPicturesOnlyLeavesTheWindowButReadsBackTheFrame) {
    open(640, 480, false);
    const std::vector<u16> first = test_frame(640, 480);
    ASSERT_TRUE(host_display_present(first.data(), 640, 480));
    SDL_Surface* s = SDL_GetWindowSurface(host_window_sdl(main_window));
    ASSERT_NE(s, nullptr);
    const std::vector<u8> shown(static_cast<const u8*>(s->pixels),
                                static_cast<const u8*>(s->pixels) + static_cast<std::size_t>(s->h) * s->pitch);
    host_display_keep_pictures_only(true);
    std::vector<u16> second(first.size());
    for (std::size_t i = 0; i < second.size(); ++i) second[i] = static_cast<u16>(~first[i] & 0x7FFF);
    EXPECT_TRUE(host_display_present(second.data(), 640, 480));
    host_display_keep_pictures_only(false);
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), static_cast<const u8*>(s->pixels)));
    std::vector<u16> back(second.size());
    ASSERT_TRUE(host_display_read_back(back.data(), 640, 480));
    EXPECT_EQ(back, second);
}

TEST_F(HostDisplay, NothingToReadOrPresentOutsideTheOpenMode) {
    std::vector<u16> buf(800 * 600);
    EXPECT_FALSE(host_display_read_back(buf.data(), 800, 600));  // not open
    open(800, 600, false);
    EXPECT_FALSE(host_display_read_back(buf.data(), 800, 600));  // nothing presented yet
    EXPECT_FALSE(host_display_refresh());
    EXPECT_FALSE(host_display_present(buf.data(), 640, 480));
    EXPECT_TRUE(host_display_present(buf.data(), 800, 600));
    EXPECT_FALSE(host_display_read_back(buf.data(), 640, 480));
    EXPECT_TRUE(host_display_refresh());
    host_display_close();
    EXPECT_FALSE(host_display_present(buf.data(), 800, 600));
}

TEST_F(HostDisplay, WindowGrowsForLargerFramesAndShrinksBack) {
    // The headless desktop is 1024 x 768: a larger frame is shown scaled.
    struct Case {
        i32 w, h, client_w, client_h;
    };
    const Case cases[] = {{640, 480, 800, 600}, {1024, 768, 1024, 768}, {1280, 960, 1024, 768}, {800, 600, 800, 600}};
    for (const Case& c : cases) {
        open(c.w, c.h, false);
        i32 x = 100000, y = 100000;
        host_display_window_to_frame(&x, &y);  // the bottom-right corner, held inside
        EXPECT_EQ(x, c.w - 1);
        EXPECT_EQ(y, c.h - 1);
        // The window's far corner is the frame's far corner whenever the frame fills it.
        x = c.client_w - 1;
        y = c.client_h - 1;
        host_display_window_to_frame(&x, &y);
        if (c.w >= c.client_w) {
            EXPECT_EQ(x, c.w - 1) << c.w;
            EXPECT_EQ(y, c.h - 1) << c.w;
        }
    }
}

// A window point in a mode and the frame pixel it must land on.
struct PointCase {
    i32 w, h;
    bool full;
    i32 wx, wy, fx, fy;
};

TEST_F(HostDisplay, WindowPointsMapToTheFramePixelUnderThem) {
    // Headless full screen is 1024 x 768.
    const PointCase cases[] = {
        {640, 480, false, 80, 60, 0, 0},         // the frame's corner in the 800 x 600 client
        {640, 480, false, 719, 539, 639, 479},
        {640, 480, false, 10, 10, 0, 0},         // on the border: held to the frame
        {640, 480, false, 790, 590, 639, 479},
        {800, 600, false, 400, 300, 400, 300},
        {800, 600, true, 512, 384, 400, 300},    // scaled by 1.28
        {800, 600, true, 1023, 767, 799, 599},
        {800, 600, true, 0, 0, 0, 0},
        {800, 600, true, 2, 2, 1, 1},
        {640, 480, true, 512, 384, 320, 240},    // scaled by 1.6
        {640, 480, true, 1, 1, 0, 0},
        {640, 480, true, 2, 2, 1, 1},
        {1280, 960, true, 512, 384, 640, 480},   // scaled by 0.8
        {1280, 960, true, 1023, 767, 1279, 959},  // the far edge stays reachable
        {1280, 960, true, 2, 2, 3, 3},
        {1024, 768, true, 300, 200, 300, 200},
        {1280, 960, false, 1023, 767, 1279, 959},
    };
    for (const PointCase& c : cases) {
        open(c.w, c.h, c.full);
        i32 x = c.wx, y = c.wy;
        host_display_window_to_frame(&x, &y);
        EXPECT_EQ(x, c.fx) << c.w << (c.full ? " full " : " windowed ") << c.wx << "," << c.wy;
        EXPECT_EQ(y, c.fy) << c.w << (c.full ? " full " : " windowed ") << c.wx << "," << c.wy;
    }
}

TEST_F(HostDisplay, FramePointsGoBackToWindowPointsThatMapToThem) {
    // Exact wherever a frame pixel has window pixels of its own; scaled down
    // (1280 x 960 on the headless 1024 x 768 desktop) within one pixel.
    for (bool full : {false, true}) {
        for (const ModeCase& m : game_modes) {
            open(m.width, m.height, full);
            const i32 slack = m.width > 1024 ? 1 : 0;
            for (i32 fy = 0; fy < m.height; fy += 37) {
                for (i32 fx = 0; fx < m.width; fx += 29) {
                    i32 x = fx, y = fy;
                    host_display_frame_to_window(&x, &y);
                    host_display_window_to_frame(&x, &y);
                    ASSERT_LE(std::abs(x - fx), slack) << m.width << (full ? " full" : " windowed");
                    ASSERT_LE(std::abs(y - fy), slack) << m.width << (full ? " full" : " windowed");
                }
            }
        }
    }
}

TEST_F(HostDisplay, MovingThePointerToWhereItIsLeavesItThere) {
    // Scaled up, several window pixels show one frame pixel; sending the
    // pointer to its own frame pixel must not snap it to another of them.
    open(800, 600, true);
    i32 x = 515, y = 387;
    host_display_window_to_frame(&x, &y);
    host_display_frame_to_window(&x, &y);
    EXPECT_EQ(x, 515);
    EXPECT_EQ(y, 387);
}

TEST_F(HostDisplay, MouseMessagesCarryFramePixels) {
    const PointCase cases[] = {
        {640, 480, false, 400, 300, 320, 240},
        {800, 600, true, 512, 384, 400, 300},
        {1280, 960, true, 1000, 700, 1250, 875},
    };
    for (const PointCase& c : cases) {
        open(c.w, c.h, c.full);
        inject_mouse_move(c.wx, c.wy);
        inject_mouse_button(HOST_BUTTON_LEFT, true);
        plat_pump_frame();
        EXPECT_EQ(mouse_x, c.fx) << c.w;
        EXPECT_EQ(mouse_y, c.fy) << c.w;
        EXPECT_EQ(mouse_buttons_pressed, MOUSE_LEFT);
        inject_mouse_button(HOST_BUTTON_LEFT, false);
        plat_pump_frame();
        plat_pump_frame();
    }
    // With the display gone, window pixels are passed on as they are.
    host_display_release();
    inject_mouse_move(400, 300);
    plat_pump_frame();
    EXPECT_EQ(mouse_x, 400);
    EXPECT_EQ(mouse_y, 300);
}

}  // namespace

}  // namespace display_test_cpp
