// The demo data set's packed video decodes frame by frame as the player
// reads it, and its soundtrack is a sound file of ours.
#include <gtest/gtest.h>


#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/qvd.h"
#include "support/harness.h"

namespace videos_qvd_test_cpp {

namespace {

class DemoPackedVideo : public ::testing::Test {
protected:
    void SetUp() override {
        folder = demo_data_folder();
        ASSERT_FALSE(folder.empty());
    }
    std::string folder;
};

TEST_F(DemoPackedVideo, EveryFrameDecodes) {
    // No MPEG file of the same name, or the player would take that instead.
    EXPECT_FALSE(std::filesystem::exists(folder + "/vids/radar.MPG"));
    FILE* file = std::fopen((folder + "/vids/radar.qvd").c_str(), "rb");
    ASSERT_TRUE(file);
    PackedVideoHeader header{};
    ASSERT_EQ(vid_read_packed_header(file, &header), 1);
    EXPECT_EQ(header.flags, VIDEO_TILE_CODEC | VIDEO_EVERY_FRAME);
    EXPECT_EQ(header.width, 160);
    EXPECT_EQ(header.height, 120);
    std::vector<u16> pixels(160 * 120, 0);
    Image image{pixels.data(), 160, 120, 0, 0, 0, 0};
    vid_free_tile_plane(0);
    i32 frames = 0;
    std::vector<u16> first;
    while (vid_next_packed_frame(file, header.flags, 1, &image, 0)) {
        if (++frames == 1) first = pixels;
        // Outside the round screen stays black; its centre is never black.
        EXPECT_EQ(pixels[0], 0) << frames;
        EXPECT_NE(pixels[60 * 160 + 80], 0) << frames;
    }
    EXPECT_EQ(frames, 48);
    EXPECT_NE(pixels, first) << "the sweep moves";
    vid_free_tile_plane(0);
    std::fclose(file);

    std::ifstream sound(folder + "/vids/radar.vag", std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(sound), {});
    ASSERT_GE(bytes.size(), 14u);
    EXPECT_EQ(bytes.substr(0, 4), "QVAG");
}

} // namespace

}  // namespace videos_qvd_test_cpp
