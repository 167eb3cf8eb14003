// The software cursor: loading the kinds, the animation on the fake clock,
// and the frame left as it was around every draw and present.
#include "media/cursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/clock.h"
#include "host/display.h"
#include "media/draw_target.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "render3d/device.h"
#include "support/harness.h"

namespace cursor_test_cpp {

namespace {

constexpr u16 KEY = 0x7C1F;

// A 16-bit top-down TGA of one colour with the key in its first pixel.
std::string tga(i32 w, i32 h, u16 colour, bool keyed_corner = true) {
    u8 header[TGA_HEADER_SIZE];
    img_tga_header(header, w, h);
    std::string s(reinterpret_cast<const char*>(header), TGA_HEADER_SIZE);
    for (i32 i = 0; i < w * h; ++i) {
        const u16 p = (i == 0 && keyed_corner) ? KEY : colour;
        s.push_back(static_cast<char>(p & 0xFF));
        s.push_back(static_cast<char>(p >> 8));
    }
    return s;
}

std::string cursor_file(const char* name, i32 n) {
    char path[64];
    std::snprintf(path, sizeof path, "data/cursor/%s%02d.tga", name, n);
    return path;
}

// Pictures of the given sizes and colours, each with a white mask.
void write_kind(const TempFolder& folder, const char* name, const std::vector<std::pair<i32, u16>>& pictures) {
    for (size_t i = 0; i < pictures.size(); ++i) {
        const i32 size = pictures[i].first;
        folder.write(cursor_file(name, static_cast<i32>(2 * i + 1)), tga(size, size, pictures[i].second));
        folder.write(cursor_file(name, static_cast<i32>(2 * i + 2)), tga(size, size, 0x7FFF, false));
    }
}

struct Cursor : ::testing::Test {
    TempFolder folder;
    FakeClock clock{1000};
    std::vector<u16> frame = std::vector<u16>(64 * 64);
    DrawTarget saved_target = draw_target;

    void SetUp() override {
        for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<u16>((i * 37) & 0x7FFF);
        draw_target = {frame.data(), frame.data(), 64, 64, 10, 10, 20, 20};
        plat_enable_software_cursor(1);
        current_cursor_kind = 0;
        cursor_last_step_ms = 1000;
        mouse_raw_x = 32;
        mouse_raw_y = 32;
    }
    void TearDown() override {
        plat_free_cursors();
        draw_target = saved_target;
        plat_enable_software_cursor(0);
        current_cursor_kind = 0;
        mouse_raw_x = mouse_raw_y = 0;
    }
    u16 at(i32 x, i32 y) const { return frame[static_cast<size_t>(y) * 64 + x]; }
    // Draws and restores at (x, y); returns the pixel at the point as drawn.
    u16 draw_and_restore(i32 x, i32 y) {
        mouse_raw_x = x;
        mouse_raw_y = y;
        const std::vector<u16> before = frame;
        plat_draw_cursor();
        const u16 shown = (x >= 0 && x < 64 && y >= 0 && y < 64) ? at(x, y) : 0;
        plat_restore_under_cursor();
        EXPECT_EQ(frame, before) << "at " << x << ", " << y;
        EXPECT_EQ(cursor_background_saved, 0);
        return shown;
    }
};

TEST_F(Cursor, KindsLoadFromTheTableAndMissingFilesLeaveEmptySlots) {
    write_kind(folder, "cursor", {{8, 0x03E0}});
    write_kind(folder, "select", {{8, 0x0011}, {8, 0x0022}, {8, 0x0033}});
    // Cursors outlive screens: a screen's tag neither takes them nor is lost.
    plat_set_alloc_tag(ALLOC_TAG_SHELL);
    plat_load_cursors();
    EXPECT_EQ(plat_get_alloc_tag(), ALLOC_TAG_SHELL);
    plat_free_tagged(ALLOC_TAG_SHELL);
    plat_set_alloc_tag(ALLOC_TAG_DEFAULT);
    const struct {
        i32 kind;
        i32 frames;
        bool loaded;
    } cases[] = {{0, 2, true}, {3, 2, true}, {4, 6, true}, {5, 6, false}, {8, 6, false}, {9, 2, false}, {11, 2, true}};
    for (const auto& c : cases) {
        const CursorKind& k = cursor_table[c.kind];
        EXPECT_EQ(k.frame_count, c.frames) << c.kind;
        EXPECT_EQ(k.frames[0].image.pixels != nullptr, c.loaded) << c.kind;
        EXPECT_EQ(k.saved_background.image.pixels != nullptr, c.loaded) << c.kind;
    }
    current_cursor_kind = 4;
    EXPECT_EQ(draw_and_restore(32, 32), 0x0011);
    // A kind with no files draws nothing and saves nothing.
    current_cursor_kind = 5;
    draw_and_restore(32, 32);
    plat_free_cursor_kind(4);
    EXPECT_EQ(cursor_table[4].frame_count, 0);
    EXPECT_EQ(cursor_table[4].frames[0].image.pixels, nullptr);
}

TEST_F(Cursor, EachPictureShowsFor126Milliseconds) {
    write_kind(folder, "select", {{8, 0x0011}, {8, 0x0022}, {8, 0x0033}});
    plat_load_cursors();
    current_cursor_kind = 4;
    // The step comes after the draw that finds 126 ms gone.
    const u16 expected[] = {0x0011, 0x0011, 0x0011, 0x0022, 0x0022, 0x0033, 0x0033, 0x0011};
    const u32 waits[] = {0, 125, 1, 125, 1, 125, 1, 0};
    for (size_t i = 0; i < std::size(expected); ++i) {
        clock.advance(waits[i]);
        EXPECT_EQ(draw_and_restore(32, 32), expected[i]) << i;
    }
}

TEST_F(Cursor, TheFrameComesBackWhereverTheCursorIs) {
    write_kind(folder, "select", {{8, 0x0011}, {20, 0x0022}});  // the later picture is larger
    plat_load_cursors();
    current_cursor_kind = 4;
    const i32 points[][2] = {{32, 32}, {0, 0}, {63, 63}, {-3, 10}, {66, 70}, {10, 62}};
    for (i32 round = 0; round < 2; ++round) {
        for (const auto& p : points) draw_and_restore(p[0], p[1]);
        clock.advance(CURSOR_FRAME_MS);
        draw_and_restore(32, 32);  // steps to the larger picture
    }
    // The clip rectangle is the whole target after a draw.
    EXPECT_EQ(draw_target.clip_left, 0);
    EXPECT_EQ(draw_target.clip_right, 64);
}

TEST_F(Cursor, AMissingMaskDrawsThePictureKeyed) {
    folder.write(cursor_file("cursor", 1), tga(4, 4, 0x0300));
    plat_load_cursors();
    mouse_raw_x = mouse_raw_y = 32;
    const u16 corner = at(30, 30);
    plat_draw_cursor();
    EXPECT_EQ(at(30, 30), corner);  // the key pixel, top-left of the 4 x 4 picture
    EXPECT_EQ(at(31, 30), 0x0300);
    EXPECT_EQ(at(33, 33), 0x0300);
    plat_restore_under_cursor();
}

TEST_F(Cursor, SwitchedOffItNeitherDrawsNorRestores) {
    write_kind(folder, "cursor", {{8, 0x03E0}});
    plat_load_cursors();
    plat_enable_software_cursor(0);
    const std::vector<u16> before = frame;
    plat_draw_cursor();
    EXPECT_EQ(cursor_background_saved, 0);
    EXPECT_EQ(frame, before);
    // Switched off between draw and restore: nothing is put back over the frame.
    plat_enable_software_cursor(1);
    plat_draw_cursor();
    EXPECT_EQ(cursor_background_saved, 1);
    plat_enable_software_cursor(0);
    frame.assign(frame.size(), 0x1111);
    plat_restore_under_cursor();
    EXPECT_EQ(at(32, 32), 0x1111);
    EXPECT_EQ(cursor_background_saved, 0);
}

TEST_F(Cursor, AnUnknownKindDrawsNothing) {
    write_kind(folder, "cursor", {{8, 0x03E0}});
    plat_load_cursors();
    for (i32 kind : {-1, CURSOR_KINDS, 1000}) {
        current_cursor_kind = kind;
        const std::vector<u16> before = frame;
        plat_draw_cursor();
        EXPECT_EQ(frame, before);
        plat_restore_under_cursor();
    }
    plat_load_cursor_kind(-1, 2, "cursor");
    plat_load_cursor_kind(CURSOR_KINDS, 2, "cursor");
    plat_load_cursor_kind(0, 99, "cursor");  // held to the slots there are
    EXPECT_EQ(cursor_table[0].frame_count, CURSOR_FRAME_SLOTS);
}

// With 3D on the cursor pictures become textures and get no alpha plane;
// where no texture could be made the software drawer must not take them up,
// or it would read past their pixels and leave them in a frame it saved
// nothing of.
TEST_F(Cursor, WithThreeDAPictureWithoutItsTextureLeavesTheFrameAlone) {
    write_kind(folder, "cursor", {{8, 0x03E0}});
    hardware_3d_on = 1;
    plat_load_cursors();
    EXPECT_EQ(cursor_table[0].frames[0].image.texture_id, 0);
    EXPECT_EQ(cursor_table[0].saved_background.image.pixels, nullptr);
    const std::vector<u16> before = frame;
    plat_draw_cursor();
    EXPECT_EQ(frame, before);
    EXPECT_EQ(cursor_background_saved, 0);
    plat_restore_under_cursor();
    EXPECT_EQ(frame, before);
    plat_free_cursors();
    hardware_3d_on = 0;
}

TEST(CursorPresent, TheFrameIsUnchangedAfterAPresentAndTheScreenShowsTheCursor) {
    TempFolder folder;
    write_kind(folder, "select", {{16, 0x03E0}, {16, 0x001F}, {16, 0x7C00}});
    FakeClock clock;
    ExitGuard exits;
    MainWindow window;
    ASSERT_TRUE(window.ok());
    hardware_3d_on = 0;
    ASSERT_EQ(plat_open_windowed_display(800, 600, 16), 1);
    plat_free_cursors();
    plat_load_cursors();
    plat_enable_software_cursor(1);
    current_cursor_kind = 4;
    mouse_raw_x = 400;
    mouse_raw_y = 300;
    i32 w = 0, h = 0;
    u16* f = plat_get_frame_buffer(&w, &h);
    for (i32 i = 0; i < w * h; ++i) f[i] = static_cast<u16>((i * 41) & 0x7FFF);
    const std::vector<u16> before(f, f + w * h);
    cursor_last_step_ms = host_tick_ms();
    const u16 pictures[] = {0x03E0, 0x03E0, 0x001F, 0x7C00};  // each step follows the draw
    for (i32 i = 0; i < 4; ++i) {
        plat_present_frame();
        EXPECT_EQ(std::vector<u16>(f, f + w * h), before);
        std::vector<u16> shown(static_cast<size_t>(w) * h);
        ASSERT_TRUE(host_display_read_back(shown.data(), w, h));
        EXPECT_EQ(shown[300 * 800 + 400] & 0x7FFF, pictures[i]) << i;
        EXPECT_EQ(shown[0] & 0x7FFF, before[0]);
        clock.advance(CURSOR_FRAME_MS);
    }
    plat_enable_software_cursor(0);
    plat_free_cursors();
    plat_close_display();
}

}  // namespace

}  // namespace cursor_test_cpp
