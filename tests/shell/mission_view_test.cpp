// The mission view of the demo's first mission as the loop draws it, against
// a golden frame (within a tolerance). For now the view shows the terrain;
// objects, fog and the interface join it as they are built.
//
// After a deliberate change to the drawing, look at the frame
// (DUNMERE_FRAME_DUMP=<folder> writes it as raw 5:5:5, for example for
// `ffmpeg -f rawvideo -pixel_format rgb555le -video_size 320x240 -i ...`)
// and write the golden again with DUNMERE_REGENERATE_GOLDENS=1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "media/image.h"
#include "platform/compress.h"
#include "shell/mission_loop.h"
#include "shell/shell_words.h"
#include "support/game_harness.h"

namespace {

// A quarter of the smallest mission view, from the middle of the menu area.
constexpr i32 GOLDEN_W = 320, GOLDEN_H = 240;
constexpr i32 CAPTURE_FRAME = 4;

std::string golden_path() { return std::string(DUNMERE_FIXTURES) + "/mission_view_terrain.bin"; }

std::vector<u16> crop_centre(const std::vector<u16>& frame, i32 width) {
    std::vector<u16> out;
    const i32 x0 = hud_offset_x + menu_area_width / 2 - GOLDEN_W / 2;
    const i32 y0 = hud_offset_y + menu_area_height / 2 - GOLDEN_H / 2;
    for (i32 y = 0; y < GOLDEN_H; ++y)
        for (i32 x = 0; x < GOLDEN_W; ++x) out.push_back(frame[static_cast<size_t>(y0 + y) * width + x0 + x] & 0x7FFF);
    return out;
}

void write_golden(const std::vector<u16>& pixels) {
    std::vector<u8> packed(static_cast<size_t>(plat_compress_bound(static_cast<i32>(pixels.size() * 2))));
    const i32 n = plat_compress(pixels.data(), packed.data(), static_cast<i32>(pixels.size() * 2));
    ASSERT_GT(n, 0);
    std::ofstream(golden_path(), std::ios::binary).write(reinterpret_cast<const char*>(packed.data()), n);
}

std::vector<u16> read_golden() {
    std::ifstream in(golden_path(), std::ios::binary);
    const std::vector<u8> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<u16> pixels(static_cast<size_t>(GOLDEN_W) * GOLDEN_H);
    const i32 bytes = static_cast<i32>(pixels.size() * 2);
    if (file.empty() || plat_decompress(file.data(), static_cast<i32>(file.size()), pixels.data(), bytes) != bytes)
        return {};
    return pixels;
}

// Pixels whose channels differ by more than one step.
i32 differing_pixels(const std::vector<u16>& a, const std::vector<u16>& b) {
    i32 n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += std::abs(img_red(a[i]) - img_red(b[i])) > 1 || std::abs(img_green(a[i]) - img_green(b[i])) > 1 ||
             std::abs(img_blue(a[i]) - img_blue(b[i])) > 1;
    return n;
}

TEST(MissionView, TerrainMatchesTheGoldenFrame) {
    GameHarness game;
    if (!game.ok()) GTEST_SKIP() << "no demo data set or window";
    ASSERT_TRUE(game.load_mission(1));
    std::vector<u16> view;
    game.run_mission(
        [&](i32 frame) {
            if (frame == CAPTURE_FRAME && mission_frame_drawn) view = crop_centre(GameHarness::frame(), view_width);
        },
        CAPTURE_FRAME + 2);
    ASSERT_EQ(view.size(), static_cast<size_t>(GOLDEN_W) * GOLDEN_H) << "frame " << CAPTURE_FRAME << " was not drawn";
    if (const char* folder = std::getenv("DUNMERE_FRAME_DUMP"))
        std::ofstream(std::string(folder) + "/mission_view_terrain.rgb555", std::ios::binary)
            .write(reinterpret_cast<const char*>(view.data()), static_cast<std::streamsize>(view.size() * 2));
    // The view shows ground, not an empty frame.
    i32 dark = 0;
    for (u16 p : view) dark += p == 0;
    EXPECT_LT(dark, GOLDEN_W * GOLDEN_H / 10);
    if (std::getenv("DUNMERE_REGENERATE_GOLDENS")) write_golden(view);
    const std::vector<u16> golden = read_golden();
    ASSERT_EQ(golden.size(), view.size()) << "no golden frame";
    EXPECT_LE(differing_pixels(view, golden), GOLDEN_W * GOLDEN_H / 1000);
}

}  // namespace
