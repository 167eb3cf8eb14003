// The program's own message box as a player meets it: a real (hidden)
// window, the fake clock, keys and clicks injected as window events at
// chosen pumps, and the host's boxes routed to it when a display is there.
#include "media/message_box.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "host/dialog.h"
#include "host/keys.h"
#include "host/window.h"
#include "media/dialog_frame.h"
#include "media/font.h"
#include "platform/display.h"
#include "platform/input.h"
#include "support/harness.h"

namespace message_box_test_cpp {

namespace {

constexpr i32 W = 800;
constexpr i32 H = 600;
// Every run ends by this pump at the latest: a box that missed what it was
// told is answered with Escape here instead of waiting for good.
constexpr i32 LAST_PUMP = 200;

std::vector<u16> first_shot;

void keep_first_shot() {
    if (!first_shot.empty()) return;
    i32 w = 0, h = 0;
    const u16* f = plat_get_frame_buffer(&w, &h);
    first_shot.assign(f, f + w * h);
}

// The middle of each run of button pixels along the row through the buttons,
// left to right, found in the box's first picture.
struct Spot {
    i32 x, y;
};
std::vector<Spot> buttons_in(const std::vector<u16>& shot) {
    for (i32 y = H - 1; y >= 0; --y) {
        std::vector<Spot> found;
        i32 run_start = -1;
        for (i32 x = 0; x <= W; ++x) {
            const bool button = x < W && shot[static_cast<size_t>(y * W + x)] == DIALOG_BUTTON;
            if (button && run_start < 0) run_start = x;
            if (!button && run_start >= 0) {
                if (x - run_start > 20) found.push_back({(run_start + x) / 2, y});
                run_start = -1;
            }
        }
        if (!found.empty()) return found;
    }
    return {};
}

struct MessageBox : ::testing::Test {
    TempFolder folder;
    FakeClock clock{1000};
    ExitGuard exits;
    MainWindow window;
    DisplayHooks saved_hooks{};

    void SetUp() override {
        ASSERT_TRUE(window.ok());
        hardware_3d_on = 0;
        ASSERT_EQ(plat_open_windowed_display(W, H, 16), 1);
        img_load_font(0, nullptr);
        img_select_font(0, 0, 255, 0);
        host_dialog_reset();
        saved_hooks = display_hooks;
        display_hooks.present_end = keep_first_shot;
    }
    void TearDown() override {
        display_hooks = saved_hooks;
        host_dialog_reset();
        img_free_all_fonts();
        plat_close_display();
    }
    // The screen behind the box: a picture of stripes.
    static void paint_behind() {
        i32 w = 0, h = 0;
        u16* f = plat_get_frame_buffer(&w, &h);
        for (i32 i = 0; i < w * h; ++i) f[i] = static_cast<u16>((i / 7) % 3 ? 0x1234 : 0x4321);
    }
    // Runs a box over the input already injected; the pumps it took go to *pumps.
    i32 run(HostDialogKind kind, i32 default_answer, i32* pumps = nullptr) {
        first_shot.clear();
        inject_key_tap_at(LAST_PUMP, VK_ESCAPE);
        const i32 start = host_window_collections();
        const i32 answer = img_run_message_box("...", "Tiles Not Saved\n Still Want To Exit?", kind, default_answer);
        if (pumps) *pumps = host_window_collections() - start;
        for (i32 i = 0; i < LAST_PUMP + 4; ++i) plat_pump_frame();
        plat_clear_keys();
        return answer;
    }
};

// Each way of answering, for a question and for a plain message.
TEST_F(MessageBox, AnswersByKeyAndByClick) {
    struct Case {
        const char* what;
        HostDialogKind kind;
        i32 default_answer;
        std::optional<u32> key;
        i32 button;  // clicked, left to right, when there is no key
        i32 answer;
    } cases[] = {
        {"Enter, default no", HOST_DIALOG_YES_NO, HOST_ANSWER_NO, VK_RETURN, -1, HOST_ANSWER_NO},
        {"Enter, default yes", HOST_DIALOG_YES_NO, HOST_ANSWER_YES, VK_RETURN, -1, HOST_ANSWER_YES},
        {"Escape", HOST_DIALOG_YES_NO, HOST_ANSWER_YES, VK_ESCAPE, -1, HOST_ANSWER_NO},
        {"Y", HOST_DIALOG_YES_NO, HOST_ANSWER_NO, 'Y', -1, HOST_ANSWER_YES},
        {"N", HOST_DIALOG_YES_NO, HOST_ANSWER_YES, 'N', -1, HOST_ANSWER_NO},
        {"click Yes", HOST_DIALOG_YES_NO, HOST_ANSWER_NO, std::nullopt, 0, HOST_ANSWER_YES},
        {"click No", HOST_DIALOG_YES_NO, HOST_ANSWER_YES, std::nullopt, 1, HOST_ANSWER_NO},
        {"OK by Enter", HOST_DIALOG_OK, HOST_ANSWER_OK, VK_RETURN, -1, HOST_ANSWER_OK},
        {"OK by Escape", HOST_DIALOG_OK, HOST_ANSWER_OK, VK_ESCAPE, -1, HOST_ANSWER_OK},
        {"click OK", HOST_DIALOG_OK, HOST_ANSWER_OK, std::nullopt, 0, HOST_ANSWER_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Where the buttons stand: one run that Escape ends, the pointer
        // off them so that none is lit.
        inject_mouse_move(4, 4);
        inject_key_tap_at(3, VK_ESCAPE);
        run(c.kind, c.default_answer);
        const std::vector<Spot> spots = buttons_in(first_shot);
        ASSERT_EQ(spots.size(), c.kind == HOST_DIALOG_YES_NO ? 2u : 1u);

        if (c.key) {
            inject_key_tap_at(3, *c.key);
        } else {
            inject_click_at(3, spots[static_cast<size_t>(c.button)].x, spots[static_cast<size_t>(c.button)].y);
        }
        i32 pumps = 0;
        EXPECT_EQ(run(c.kind, c.default_answer, &pumps), c.answer);
        EXPECT_LT(pumps, 20) << "answered only by the backstop";
    }
}

// The box draws over the picture that was there, gives it back, and the
// press that answered it is gone before the screen behind looks again.
TEST_F(MessageBox, ThePictureComesBackAndTheAnsweringPressIsSwallowed) {
    paint_behind();
    i32 w = 0, h = 0;
    const u16* f = plat_get_frame_buffer(&w, &h);
    const std::vector<u16> before(f, f + w * h);
    first_shot.clear();
    inject_key_at(3, VK_ESCAPE, true);
    inject_key_at(12, VK_ESCAPE, false);
    const i32 start = host_window_collections();
    EXPECT_EQ(img_run_message_box("...", "Exit Collision Mask Editor?", HOST_DIALOG_YES_NO, HOST_ANSWER_NO),
              HOST_ANSWER_NO);
    // It did not return while Escape was still held.
    EXPECT_GE(host_window_collections() - start, 12);
    EXPECT_EQ(plat_key_down(VK_ESCAPE), 0);
    EXPECT_EQ(plat_pop_key(), 0);
    const std::vector<u16> after(f, f + w * h);
    EXPECT_TRUE(after == before) << "the picture behind the box did not come back";

    ASSERT_EQ(first_shot.size(), before.size());
    i32 differ = 0, behind_kept = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        differ += first_shot[i] != before[i];
        behind_kept += first_shot[i] == before[i];
    }
    EXPECT_GT(differ, 200 * 60) << "no box was drawn";
    EXPECT_GT(behind_kept, W * H / 2) << "the box hid the screen behind it";
}

TEST_F(MessageBox, WithoutAScreenItLeavesTheAnswerToTheSystem) {
    plat_close_display();
    EXPECT_EQ(img_run_message_box("...", "text", HOST_DIALOG_OK, HOST_ANSWER_OK), -1);
    ASSERT_EQ(plat_open_windowed_display(W, H, 16), 1);
}

// With a display to show them on, the host's boxes are the program's own
// once it hands its box down: a test answers them with real input.
TEST_F(MessageBox, TheHostsBoxesAreDrawnByTheProgram) {
    struct Env {
        const char* name;
        std::optional<std::string> was;
    } env[] = {{"SDL_VIDEODRIVER", std::nullopt}, {"DISPLAY", std::nullopt}, {"DUNMERE_HEADLESS", std::nullopt}};
    for (Env& e : env)
        if (const char* v = std::getenv(e.name)) e.was = v;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("DISPLAY", ":0", 1);
    unsetenv("DUNMERE_HEADLESS");
    host_dialog_force_headless(false);
    host_drawn_message_box = img_run_message_box;

    inject_key_tap_at(3, 'Y');
    first_shot.clear();
    const i32 yes = host_message_box(".....", "data\\maps\\x.prj does not exist.\nDo you want to create it?",
                                     HOST_DIALOG_YES_NO, HOST_ANSWER_NO);
    const bool drawn = !first_shot.empty();

    host_drawn_message_box = nullptr;
    for (Env& e : env)
        if (e.was)
            setenv(e.name, e.was->c_str(), 1);
        else
            unsetenv(e.name);
    EXPECT_EQ(yes, HOST_ANSWER_YES);
    EXPECT_TRUE(drawn);
    EXPECT_STREQ(host_dialog_last_text(), "data\\maps\\x.prj does not exist.\nDo you want to create it?");
}

}  // namespace

}  // namespace message_box_test_cpp
