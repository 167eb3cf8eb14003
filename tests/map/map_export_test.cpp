// The whole-map picture: a small map written to a TGA and read back pixel by pixel.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "map/map_export.h"
#include "media/draw_target.h"
#include "support/harness.h"
#include "terrain_fixture.h"

namespace map_export_test_cpp {

namespace {

struct Picture {
    std::vector<u8> header;
    std::vector<u16> pixels;
};

Picture read_tga(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Picture p;
    if (bytes.size() < 18) return p;
    p.header.assign(bytes.begin(), bytes.begin() + 18);
    for (size_t i = 18; i + 1 < bytes.size(); i += 2) p.pixels.push_back(static_cast<u16>(bytes[i] | bytes[i + 1] << 8));
    return p;
}

// A 2 x 2 cell map. Cell (0, 0): a chequer of tiles 1 and 2. Cell (1, 0): tile 2
// at its corner, then tile 0, a tile without pixels and an index past the
// library, and tile 1 everywhere else. Cell (0, 1): sector 0. Cell (1, 1): a
// sector index past the table.
class MapExport : public TerrainTest {
protected:
    void SetUp() override {
        TerrainTest::SetUp();
        map_reset_tiles(1);
        one = tile_picture(11);
        two = tile_picture(12);
        // Bit 15 is the class half: it never reaches the picture.
        for (i32 i = 0; i < TILE_PIXELS; i += 2) one[i] |= TILE_PIXEL_HALF;
        ASSERT_EQ(map_add_tile(one.data()), 1);
        ASSERT_EQ(map_add_tile(two.data()), 2);
        ASSERT_EQ(map_add_tile_without_pixels(), 3);

        map_reset_sectors(1);
        std::vector<u16> chequer(MAP_SECTOR_TILES), mixed(MAP_SECTOR_TILES, 1);
        for (i32 i = 0; i < MAP_SECTOR_TILES; ++i) chequer[i] = ((i / 10 + i % 10) % 2) ? 2 : 1;
        mixed[0] = 2;
        mixed[1] = 0;
        mixed[2] = 3;
        mixed[3] = 500;
        map_set_size(2, 2);
        map_cell_grid[0] = map_add_sector(chequer.data());
        map_cell_grid[1] = map_add_sector(mixed.data());
        map_cell_grid[2] = 0;
        map_cell_grid[3] = 99;
    }

    // What one tile contributes at its pixel (x, y).
    u16 of(const TilePicture& tile, i32 x, i32 y) const { return tile[(y % 32) * 32 + x % 32] & 0x7FFF; }

    TilePicture one{}, two{};
    TempFolder folder;
};

TEST_F(MapExport, WritesEveryTilePixelAndBlackWhereThereIsNoTerrain) {
    // Wider and taller than the map, and no whole number of tiles wide.
    const i32 width = 2 * 320 + 20;
    const i32 height = 2 * 320 + 5;
    ASSERT_EQ(img_export_map_tga("data\\Map.tga", width, height), 1);
    const Picture p = read_tga(folder.root() + "/data/Map.tga");

    auto byte = [](i32 v) { return static_cast<u8>(v); };
    const std::vector<u8> header = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, byte(width), byte(width >> 8), byte(height), byte(height >> 8), 16, 0x20};
    EXPECT_EQ(p.header, header);
    ASSERT_EQ(p.pixels.size(), static_cast<size_t>(width) * height);
    auto at = [&](i32 x, i32 y) { return p.pixels[static_cast<size_t>(y) * width + x]; };

    // Cell (0, 0): the chequer, row by row across tile borders.
    for (i32 y = 0; y < 320; ++y)
        for (i32 x = 0; x < 320; ++x) {
            const bool second = ((y / 32 + x / 32) % 2) != 0;
            ASSERT_EQ(at(x, y), of(second ? two : one, x, y)) << x << "," << y;
        }
    // Cell (1, 0).
    for (i32 y = 0; y < 320; ++y)
        for (i32 x = 320; x < 640; ++x) {
            const i32 tile = (y / 32) * 10 + (x - 320) / 32;
            const u16 expected = tile == 0 ? of(two, x, y) : tile <= 3 ? 0 : of(one, x, y);
            ASSERT_EQ(at(x, y), expected) << x << "," << y;
        }
    // Sector 0, an unknown sector, and everything past the map: black.
    for (i32 y = 0; y < height; ++y)
        for (i32 x = 0; x < width; ++x) {
            if (x < 640 && y < 320) continue;
            ASSERT_EQ(at(x, y), 0) << x << "," << y;
        }
    // Spot checks by hand: bit 15 gone from tile 1's first pixel; tile 2 at the
    // second cell's corner.
    EXPECT_EQ(at(0, 0), one[0] & 0x7FFF);
    EXPECT_NE(one[0] & 0x8000, 0);
    EXPECT_EQ(at(320 + 5, 7), two[7 * 32 + 5]);
}

TEST_F(MapExport, APictureSmallerThanTheMapIsCut) {
    ASSERT_EQ(img_export_map_tga("data\\small.tga", 40, 3), 1);
    const Picture p = read_tga(folder.root() + "/data/small.tga");
    ASSERT_EQ(p.pixels.size(), 120u);
    for (i32 y = 0; y < 3; ++y)
        for (i32 x = 0; x < 40; ++x) ASSERT_EQ(p.pixels[y * 40 + x], of(x < 32 ? one : two, x, y)) << x << "," << y;
}

TEST_F(MapExport, NothingIsWrittenWithoutAMapOrASize) {
    struct Case {
        const char* name;
        i32 width, height;
    } cases[] = {{"zero width", 0, 10}, {"negative height", 10, -1}, {"too wide for the header", 70000, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(img_export_map_tga("data\\bad.tga", c.width, c.height), 0) << c.name;
        EXPECT_FALSE(std::ifstream(folder.root() + "/data/bad.tga").good()) << c.name;
    }
    map_set_size(0, 0);
    EXPECT_EQ(img_export_map_tga("data\\none.tga", 32, 32), 0);
    EXPECT_FALSE(std::ifstream(folder.root() + "/data/none.tga").good());
}

TEST_F(MapExport, ProgressClearsTheEditorsMessageBox) {
    std::vector<u16> frame(400 * 200, 0x1234);
    const DrawTarget saved = draw_target;
    draw_target = DrawTarget{frame.data(), frame.data(), 400, 200, 0, 0, 400, 200};
    const i32 result = img_export_map_tga("data\\progress.tga", 64, 2);
    draw_target = saved;
    ASSERT_EQ(result, 1);
    // The box (60, 60) .. (340, 140) is cleared before the line is drawn in it.
    EXPECT_EQ(frame[60 * 400 + 60], 0);
    EXPECT_EQ(frame[139 * 400 + 339], 0);
    EXPECT_EQ(frame[59 * 400 + 60], 0x1234);
    EXPECT_EQ(frame[60 * 400 + 340], 0x1234);
    EXPECT_EQ(frame[140 * 400 + 100], 0x1234);
}

TEST_F(MapExport, AnUnwritablePathFails) {
    EXPECT_EQ(img_export_map_tga("nofolder\\deeper\\x.tga", 32, 32), 0);
}

}  // namespace

}  // namespace map_export_test_cpp
