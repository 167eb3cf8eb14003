// The demo's art for the menu pages' showing effects: the slide show's button
// fits where the show draws it, and the menu video has its small twin for
// slow machines.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "media/image.h"
#include "platform/memory.h"
#include "support/harness.h"

namespace page_show_art_test_cpp {

namespace {

class DemoPageShowArt : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(copy_demo_data(folder.root())); }
    std::string bytes(const std::string& relative) const {
        std::ifstream f(folder.root() + "/" + relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    TempFolder folder;
};

TEST_F(DemoPageShowArt, TheNextButtonFitsTheScreenCornerItIsDrawnIn) {
    Image button{};
    ASSERT_NE(img_load_image("data\\tgas\\nextbut.tga", &button), nullptr);
    // Drawn at (480, 572) on the 800 x 600 menu screen; the hover tint
    // needs an inside.
    EXPECT_LE(480 + button.width, 800);
    EXPECT_LE(572 + button.height, 600);
    EXPECT_GT(button.width, 4);
    EXPECT_GT(button.height, 4);
    const u16 key = static_cast<u16>(button.colour_key);
    const auto at = [&](i32 x, i32 y) { return button.pixels[y * button.width + x]; };
    // Keyed corners, a solid plate.
    EXPECT_EQ(at(button.width - 1, button.height - 1), key);
    i32 solid = 0;
    for (i32 y = 2; y < button.height - 2; ++y)
        for (i32 x = 2; x < button.width - 2; ++x) solid += at(x, y) != key;
    EXPECT_EQ(solid, (button.width - 4) * (button.height - 4));
    plat_free_ptr(button.pixels);
}

TEST_F(DemoPageShowArt, TheMenuVideoHasItsSmallTwin) {
    const std::string video = bytes("vids/column.MPG");
    ASSERT_FALSE(video.empty());
    EXPECT_EQ(bytes("vids/column.mpl"), video);
}

}  // namespace

}  // namespace page_show_art_test_cpp
