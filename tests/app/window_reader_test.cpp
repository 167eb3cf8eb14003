// The pictures the end-to-end tests judge come straight from the X server:
// they must be the pixels a screenshot program writes of the same window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/x_session.h"
#include "support/x_window.h"

namespace window_reader_test_cpp {

namespace {

using namespace e2e;

// Every channel value in each channel, and every channel apart from the
// others: a reader that swaps, shifts or drops a channel changes a pixel.
std::vector<unsigned char> pattern(int w, int h) {
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            const int i = y * w + x;
            p[0] = static_cast<unsigned char>(i);
            p[1] = static_cast<unsigned char>(i * 7 + y);
            p[2] = static_cast<unsigned char>(255 - i * 3);
        }
    return rgb;
}

TEST(WindowReader, ReadsTheWindowsPixelsAsAScreenshotProgramWritesThem) {
    for (const char* tool : {"Xvfb", "import"})
        ASSERT_TRUE(have_tool(tool)) << tool << " is missing: scripts/install-deps installs it";
    XServer server;
    ASSERT_FALSE(server.display().empty()) << "the virtual X server did not start";
    XWindowReader reader(server.display());
    const int w = 97, h = 61;  // rows of an odd length, as padding would show
    const std::vector<unsigned char> shown = pattern(w, h);
    const std::string window = reader.show(40, 30, w, h, shown);
    ASSERT_FALSE(window.empty());

    Shot read;
    ASSERT_TRUE(reader.read(window, &read.w, &read.h, &read.rgb));
    EXPECT_EQ(read.w, w);
    EXPECT_EQ(read.h, h);
    EXPECT_TRUE(read.rgb == shown) << "the reader's picture is not what the window shows";

    TempFolder folder;
    const std::string path = folder.path() + "/window.ppm";
    const CommandResult r =
        run("DISPLAY='" + server.display() + "' timeout 30 import -window " + window + " -depth 8 ppm:'" + path + "' 2>&1");
    ASSERT_EQ(r.status, 0) << r.out;
    Shot screenshot;
    ASSERT_TRUE(read_ppm(path, &screenshot));
    EXPECT_EQ(screenshot.w, w);
    EXPECT_EQ(screenshot.h, h);
    EXPECT_TRUE(screenshot.rgb == read.rgb) << "the screenshot program sees other pixels than the reader";
}

TEST(WindowReader, NoPictureOfAWindowThatIsNotThere) {
    ASSERT_TRUE(have_tool("Xvfb")) << "Xvfb is missing: scripts/install-deps installs it";
    XServer server;
    ASSERT_FALSE(server.display().empty()) << "the virtual X server did not start";
    XWindowReader reader(server.display());
    Shot shot;
    shot.w = 3;
    for (const char* window : {"", "none", "0x7ffffff"}) {
        SCOPED_TRACE(window);
        EXPECT_FALSE(reader.read(window, &shot.w, &shot.h, &shot.rgb));
        EXPECT_EQ(shot.w, 3);  // left alone
    }
    // The reader goes on after the server's refusals.
    const std::string window = reader.show(0, 0, 2, 2, pattern(2, 2));
    ASSERT_FALSE(window.empty());
    EXPECT_TRUE(reader.read(window, &shot.w, &shot.h, &shot.rgb));
    EXPECT_EQ(shot.w, 2);
}

}  // namespace

}  // namespace window_reader_test_cpp
