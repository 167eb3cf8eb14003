// The campaign missions' briefing pages as the page engine runs them: each
// shows its text, plays the mission's video beside it and its theme as the
// page's music, offers the phase plan, and BACK TO THE BATTLE stops the
// theme and leaves the pages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/keys.h"
#include "media/draw_target.h"
#include "platform/startup.h"
#include "platform/timers.h"
#include "shell/page_effects.h"
#include "shell/page_fixture.h"
#include "shell/pages.h"
#include "support/golden_frames.h"
#include "support/harness.h"

namespace briefing_pages_test_cpp {

namespace {

class DemoBriefingPages : public PageFixture, public testing::WithParamInterface<i32> {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        ASSERT_TRUE(copy_demo_data(folder.root()));
    }
};

TEST_P(DemoBriefingPages, ShowTheirTextVideoAndThemeAndBackStopsTheThemeAndLeaves) {
    const std::string stem = "brief" + std::to_string(GetParam());
    EXPECT_EQ(start(("mnd\\" + stem + ".dmt").c_str()), 0);
    i32 texts = 0, videos = 0;
    for (i32 i = 0; i < page_element_count; ++i) {
        const PageElement& e = page_element_table[i];
        texts += e.type == PAGE_TEXT;
        if (e.type == PAGE_VIDEO) {
            ++videos;
            EXPECT_EQ(e.video.image.width, 160);
            EXPECT_EQ(e.video.image.height, 120);
        }
    }
    EXPECT_EQ(texts, 3) << "the briefing and the two labels";
    EXPECT_EQ(videos, 1);
    EXPECT_EQ(page_music.on, 1);
    EXPECT_NE(std::strstr(page_music.file, ("theme" + std::to_string(GetParam()) + ".vag").c_str()), nullptr)
        << page_music.file;
    const PageElement* plan = element("plan");
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->action, PAGE_ACTION_PHASE_PLAN);
    const PageElement* back = element("back");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->action, PAGE_ACTION_JUMP);

    // BACK TO THE BATTLE (Esc would leave too, were the click lost): the
    // jump goes on reading the page, which stops the theme and leaves.
    inject_key_tap_at(40, VK_ESCAPE);
    inject_mouse_move(330, 480);
    inject_mouse_button(1, true);
    EXPECT_EQ(page_run_frame_loop(), 0);
    // The frame the click landed on, to look at (DUNMERE_FRAME_DUMP).
    const std::vector<u16> frame(draw_target.image_pixels,
                                 draw_target.image_pixels + draw_target.width * draw_target.height);
    golden_dump_frame("briefing_" + std::to_string(GetParam()), frame);
    EXPECT_EQ(page_exit_asked, 0) << "the click was lost";
    EXPECT_EQ(page_parse_script(), 1);
    EXPECT_EQ(page_music.on, 0);
    EXPECT_EQ(page_music.playing, 0);
    inject_mouse_button(1, false);
}

// With the timing overlay on, the briefing's video picture is drawn under
// its own timer line; with it off the line is never started.
TEST_P(DemoBriefingPages, TheVideoPictureIsTimedOnlyWhileTheTimingOverlayIsOn) {
    const i32 saved = timing_overlay_on;
    for (const i32 overlay : {0, 1}) {
        SCOPED_TRACE(overlay ? "overlay on" : "overlay off");
        plat_set_timer_label(7, "");
        timing_overlay_on = overlay;
        EXPECT_EQ(start(("mnd\\brief" + std::to_string(GetParam()) + ".dmt").c_str()), 0);
        inject_key_tap_at(40, VK_ESCAPE);
        page_run_frame_loop();  // Esc leaves the page
        EXPECT_STREQ(timer_table[7].label, overlay ? "Display Video Image" : "");
    }
    timing_overlay_on = saved;
}

INSTANTIATE_TEST_SUITE_P(Campaign, DemoBriefingPages, testing::Values(10, 11, 12),
                         [](const testing::TestParamInfo<i32>& info) { return "Mission" + std::to_string(info.param); });

}  // namespace

}  // namespace briefing_pages_test_cpp
