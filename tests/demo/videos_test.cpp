// Both demo videos played at once through the player, drawn into the frame
// buffer and presented in the window, the way a menu page shows them: what
// the window shows must be what was decoded, picture after picture, and the
// soundtracks play on the two stream rows.
#include <gtest/gtest.h>


#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/display.h"
#include "media/blit.h"
#include "media/sound_fx_support.h"
#include "media/video.h"
#include "platform/display.h"
#include "support/harness.h"

namespace videos_test_cpp {

using namespace sound_fx_test;

namespace {

class DemoVideos : public SoundFolder {
protected:
    void SetUp() override {
        SoundFolder::SetUp();
        ASSERT_TRUE(copy_demo_data(root()));
        vid_reset();
        hardware_3d_on = 0;
        display_force_reset = 0;
        ASSERT_EQ(plat_open_windowed_display(800, 600, 16), 1);
    }
    void TearDown() override {
        vid_close(&mpeg);
        vid_close(&packed);
        vid_reset();
        plat_close_display();
        SoundFolder::TearDown();
    }

    // The video's rectangle as the window shows it equals its image.
    static bool on_screen(const std::vector<u16>& screen, const VideoObject& v) {
        for (i32 y = 0; y < v.image.height; ++y)
            for (i32 x = 0; x < v.image.width; ++x)
                if (screen[static_cast<std::size_t>(v.image.y + y) * 800 + v.image.x + x] !=
                    v.image.pixels[y * v.image.width + x])
                    return false;
        return true;
    }

    VideoObject mpeg{};
    VideoObject packed{};
};


TEST_F(DemoVideos, BothPlayThroughTheDisplayWithTheirSoundtracks) {
    ASSERT_EQ(vid_open("column.MPG", "column.vag", &mpeg, 40, 80), 1);
    ASSERT_EQ(vid_open("radar.qvd", "radar.vag", &packed, 400, 80), 1);
    EXPECT_EQ(mpeg.slot, 0);
    EXPECT_EQ(packed.slot, 1);
    EXPECT_EQ(mpeg.image.width, 192);
    EXPECT_EQ(mpeg.image.height, 144);
    EXPECT_EQ(packed.image.width, 160);
    EXPECT_EQ(packed.image.height, 120);
    EXPECT_EQ(sound_stream_table[0].state, SND_STREAM_PLAYING);
    EXPECT_EQ(sound_stream_table[1].state, SND_STREAM_PLAYING);

    std::vector<u16> screen(800 * 600);
    std::vector<std::vector<u16>> mpeg_pictures;  // each distinct one shown
    i32 packed_changes = 0, black_frames = 0;
    std::vector<u16> last_packed;
    bool mpeg_done = false, packed_done = false;
    for (i32 frame = 0; frame < 400 && !(mpeg_done && packed_done); ++frame) {
        plat_clear_frame_buffer();
        mpeg_done = vid_update(&mpeg) == 1;
        packed_done = vid_update(&packed) == 1;
        img_blit(&mpeg.image, mpeg.image.x, mpeg.image.y);
        img_blit(&packed.image, packed.image.x, packed.image.y);
        plat_present_frame();
        ASSERT_TRUE(host_display_read_back(screen.data(), 800, 600));
        ASSERT_TRUE(on_screen(screen, mpeg)) << "frame " << frame;
        ASSERT_TRUE(on_screen(screen, packed)) << "frame " << frame;

        const std::vector<u16> m(mpeg.image.pixels, mpeg.image.pixels + 192 * 144);
        if (mpeg.image.colour_key == VIDEO_BLACK_KEY) {
            ++black_frames;
        } else if (mpeg_pictures.empty() || m != mpeg_pictures.back()) {
            mpeg_pictures.push_back(m);
        }
        const std::vector<u16> p(packed.image.pixels, packed.image.pixels + 160 * 120);
        if (p != last_packed) ++packed_changes;
        last_packed = p;
        host_clock_advance(42);  // a page at 24 frames a second, a little slow
    }
    EXPECT_TRUE(mpeg_done);
    EXPECT_TRUE(packed_done);
    // Most of the 72 pictures are seen (a late update shows only the newest);
    // the scene moves on every one.
    EXPECT_GE(mpeg_pictures.size(), 60u);
    EXPECT_LE(mpeg_pictures.size(), 72u);
    EXPECT_GE(packed_changes, 40);
    EXPECT_GE(black_frames, 7);
    // Finished videos have let their soundtracks go.
    EXPECT_EQ(sound_stream_table[0].state, SND_STREAM_STOPPED);
    EXPECT_EQ(sound_stream_table[1].state, SND_STREAM_STOPPED);
}

}  // namespace

}  // namespace videos_test_cpp
