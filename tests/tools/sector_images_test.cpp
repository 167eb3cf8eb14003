// Pictures in and out of the map editor: the picture fixtures are ffmpeg's
// (fixtures/make_sector_pictures.sh), and ffmpeg reads our sector files back.
#include <cstdlib>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "media/image.h"
#include "platform/memory.h"
#include "tools/collision_editor.h"

namespace sector_images_test_cpp {

using namespace editor_test;

namespace {

class SectorImages : public EditorTables {
protected:
    void SetUp() override {
        EditorTables::SetUp();
        write("data/maps/.keep", {});
        write("data/maps.v2/.keep", {});
    }

    // Puts a fixture into the data folder; returns its game name.
    std::string place(const std::string& name) {
        write("data/maps/" + name, fixture(name));
        return "data\\maps\\" + name;
    }

    // The picture as our loader reads it (pixels, width, height).
    static std::vector<u16> loaded(const std::string& path, i32* w, i32* h) {
        Image image{};
        u16* pixels = img_load_image(path.c_str(), &image);
        if (!pixels) return {};
        *w = image.width;
        *h = image.height;
        std::vector<u16> out(pixels, pixels + static_cast<size_t>(image.width) * image.height);
        plat_free_ptr(image.pixels);
        return out;
    }

    // The tile numbers of a sector hold the picture's block at (x0, y0).
    static void expect_sector_shows(i32 sector, const std::vector<u16>& picture, i32 width, i32 x0, i32 y0) {
        const Numbers n = sector_numbers(sector);
        for (i32 i = 0; i < MAP_SECTOR_TILES; ++i) {
            ASSERT_LT(n[i], terrain_tile_count);
            const u16* tile = terrain_tile_table[n[i]].pixels;
            for (i32 k = 0; k < TILE_PIXELS; ++k) {
                const i32 x = x0 + (i % 10) * 32 + k % 32, y = y0 + (i / 10) * 32 + k / 32;
                ASSERT_EQ(tile[k] & 0x7FFF, picture[y * width + x] & 0x7FFF) << "tile " << i << " pixel " << k;
            }
        }
    }

    // What our sector file of these tile numbers holds: the tiles as drawn.
    static std::vector<u16> drawn(const Numbers& n) {
        std::vector<u16> out(320 * 320);
        for (i32 y = 0; y < 320; ++y)
            for (i32 x = 0; x < 320; ++x)
                out[y * 320 + x] = terrain_tile_table[n[(y / 32) * 10 + x / 32]].pixels[(y % 32) * 32 + x % 32] & 0x7FFF;
        return out;
    }
};

// A 320 x 320 picture is one sector of ffmpeg's own pixels; the same picture
// again adds no tile and gives the same sector, without a question.
TEST_F(SectorImages, ASquarePictureIsOneSectorAndACopyAddsNoTiles) {
    const std::string card = place("sector_320.tga");
    const std::vector<u16> decoded = words_of(fixture("sector_320.rgb555"));
    ASSERT_EQ(decoded.size(), 320u * 320u);

    const i32 sector = ed_generate_map_from_image(card.c_str());
    ASSERT_GE(sector, 1);
    expect_sector_shows(sector, decoded, 320, 0, 0);
    const i32 tiles = terrain_tile_count;
    const i32 sectors = map_sector_count;

    EXPECT_EQ(ed_generate_map_from_image(card.c_str()), sector);
    EXPECT_EQ(terrain_tile_count, tiles);
    EXPECT_EQ(map_sector_count, sectors);
    EXPECT_EQ(host_dialog_count(), 0);

    EXPECT_EQ(ed_generate_map_from_image("data\\maps\\none.tga"), -1);
    EXPECT_EQ(ed_generate_map_from_image(nullptr), -1);
}

// A 640 x 320 picture answered "yes" is a map of 2 x 1 cells; its left half is
// the card, so its first cell is the card's sector.
TEST_F(SectorImages, AWidePictureMakesOneCellPerBlock) {
    const i32 card = ed_generate_map_from_image(place("sector_320.tga").c_str());
    const std::string path = place("map_640x320.tga");
    answers({true, false});
    const i32 last = ed_generate_map_from_image(path.c_str());

    EXPECT_EQ(host_dialog_count(), 2);
    EXPECT_EQ(host_dialog_last_text(), std::string("Delete Un-Used Tiles?"));
    ASSERT_EQ(map_width_cells, 2);
    ASSERT_EQ(map_height_cells, 1);
    EXPECT_EQ(map_cell_grid[0], card);
    EXPECT_EQ(map_cell_grid[1], last);
    EXPECT_NE(last, card);
    i32 w = 0, h = 0;
    const std::vector<u16> picture = loaded(path, &w, &h);
    ASSERT_EQ(w, 640);
    expect_sector_shows(map_cell_grid[0], picture, w, 0, 0);
    expect_sector_shows(map_cell_grid[1], picture, w, 320, 0);
}

// When the library fills during a map, every further new picture takes the
// blank tile (not what the block before left in the list), and one message
// says how many did.
TEST_F(SectorImages, AFullLibraryGivesTheBlankTileAndOneMessage) {
    const std::string path = place("map_640x320.tga");
    i32 w = 0, h = 0;
    const std::vector<u16> picture = loaded(path, &w, &h);
    ASSERT_EQ(w, 640);

    // What the library holds in turn, and what each entry must get.
    std::vector<std::vector<u16>> library(1, std::vector<u16>(TILE_PIXELS, 0));
    const size_t capacity = 70;
    std::vector<u16> expected;
    i32 unplaced = 0;
    for (i32 bx = 0; bx < 2; ++bx)
        for (i32 i = 0; i < MAP_SECTOR_TILES; ++i) {
            std::vector<u16> tile(TILE_PIXELS);
            for (i32 k = 0; k < TILE_PIXELS; ++k)
                tile[k] = picture[(static_cast<size_t>((i / 10) * 32 + k / 32)) * w + bx * 320 + (i % 10) * 32 + k % 32] & 0x7FFF;
            size_t found = 0;
            while (found < library.size() && library[found] != tile) ++found;
            if (found == library.size()) {
                if (library.size() < capacity) library.push_back(tile);
                else found = 0, ++unplaced;
            }
            expected.push_back(static_cast<u16>(found));
        }
    ASSERT_GT(unplaced, 0) << "the fixture must overflow the library";

    map_reset_tiles(0);
    map_alloc_tile_library_sized(static_cast<i32>(capacity));
    const Picture blank{};
    map_add_tile(blank.data());
    answers({true, false});
    ed_generate_map_from_image(path.c_str());
    EXPECT_EQ(host_dialog_count(), 3) << "two questions and one message";
    ASSERT_EQ(map_width_cells, 2);
    const Numbers left = sector_numbers(map_cell_grid[0]), right = sector_numbers(map_cell_grid[1]);
    for (i32 i = 0; i < MAP_SECTOR_TILES; ++i) {
        EXPECT_EQ(left[i], expected[i]) << i;
        EXPECT_EQ(right[i], expected[100 + i]) << i;
    }

    // The same message for a single sector, with the count.
    host_dialog_reset();
    host_dialog_force_headless(true);
    std::vector<u16> fresh(320 * 320);
    for (size_t i = 0; i < fresh.size(); ++i) fresh[i] = static_cast<u16>((i * 7 + i / 320) & 0x7FFF);
    ASSERT_EQ(img_write_tga("data\\maps\\fresh.tga", fresh.data(), 320, 320), 1);
    const i32 s = ed_generate_map_from_image("data\\maps\\fresh.tga");
    ASSERT_GE(s, 0);
    EXPECT_EQ(host_dialog_count(), 1);
    EXPECT_EQ(host_dialog_last_text(), std::string("Tile Library Full!!\n100 Tiles Set To Tile 0."));
    EXPECT_EQ(sector_numbers(s), filled(0));
}

// A picture 320 wide and taller is neither sector nor map: the only question
// is the overlay's, and "yes" makes it an overlay of the whole picture.
TEST_F(SectorImages, ATallPictureGoesToTheOverlayQuestion) {
    const std::string path = place("tall_320x640.tga");
    answers({false});
    EXPECT_EQ(ed_generate_map_from_image(path.c_str()), -1);
    EXPECT_EQ(host_dialog_count(), 1);
    EXPECT_EQ(host_dialog_last_text(), std::string("Generate A New Object?"));
    EXPECT_EQ(map_overlay_count, 0);

    answers({true});
    EXPECT_EQ(ed_generate_map_from_image(path.c_str()), -1);
    ASSERT_EQ(map_overlay_count, 1);
    i32 w = 0, h = 0;
    const std::vector<u16> picture = loaded(path, &w, &h);
    const MapOverlay& o = map_overlay_table[0];
    ASSERT_EQ(o.width, 320);
    ASSERT_EQ(o.height, 640);
    EXPECT_EQ(std::vector<u16>(o.pixels, o.pixels + 320 * 640), picture);
    EXPECT_EQ(o.colour_key, picture[0]);
    EXPECT_EQ(map_file_saved_flags[MAP_FILE_OVERLAYS], 0);

    // A wide picture turned down as map and as clip layer is asked about too.
    host_dialog_reset();
    host_dialog_force_headless(true);
    answers({false, false, false});
    EXPECT_EQ(ed_generate_map_from_image(place("map_640x320.tga").c_str()), -1);
    EXPECT_EQ(host_dialog_count(), 3);
    EXPECT_EQ(host_dialog_last_text(), std::string("Generate A New Object?"));
    EXPECT_EQ(map_width_cells, 0);
}

// The clip layer: a picture pixel equal to the picture's top-left pixel
// leaves its mask byte unmasked, any other masks it; the class bits stay.
TEST_F(SectorImages, ClipLayerTopLeftPixelMeansNotMasked) {
    const i32 w = 640;
    std::vector<u16> picture(static_cast<size_t>(w) * 320, 0x1111);
    for (i32 y = 0; y < 320; ++y)
        for (i32 x = 320; x < 640; ++x)
            if ((x + y) % 3 == 0) picture[y * w + x] = 0x1111 | 0x8000;  // not the same pixel
            else if ((x + y) % 3 == 1) picture[y * w + x] = 0x2222;
    std::vector<u8> mask(ED_MASK_BYTES);
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<u8>((i % 2 ? ED_MASK_CLIP_BIT : 0) | (i % 7));
    const std::vector<u8> before = mask;

    ed_apply_clip_picture(picture.data(), w, 320, 0, picture[0], mask.data());
    for (i32 y = 0; y < 320; ++y)
        for (i32 x = 0; x < 320; ++x) {
            const size_t i = static_cast<size_t>(y) * 320 + x;
            const bool clear = picture[y * w + 320 + x] == picture[0];
            ASSERT_EQ(mask[i], (before[i] & 0x0F) | (clear ? 0 : ED_MASK_CLIP_BIT)) << x << "," << y;
        }

    // The map itself is not touched by a clip layer.
    const std::string path = place("map_640x320.tga");
    answers({false, true});
    EXPECT_EQ(ed_generate_map_from_image(path.c_str()), -1);
    EXPECT_EQ(host_dialog_count(), 2);
    EXPECT_EQ(host_dialog_last_text(), std::string("Generate Clip Layer from File."));
    EXPECT_EQ(terrain_tile_count, 1);
    EXPECT_EQ(map_overlay_count, 0);
}

// A reload without global replacement adds tiles for the picture; with it,
// the sector's own tiles take the picture's colours and keep their class
// bit, so every sector sharing them changes too. The blank tile is never
// painted over: an empty entry gets a tile of its own.
TEST_F(SectorImages, ReloadingASectorReplacesItsTiles) {
    add_tiles({1, 2, 3});
    Numbers a = filled(1), b = filled(3);
    a[5] = 2;
    a[6] = 0;
    b[5] = 2;
    const i32 sa = add_sector_of(a), sb = add_sector_of(b);
    terrain_tile_table[2].pixels[0] |= TILE_PIXEL_HALF;

    std::vector<u16> picture(320 * 320);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<u16>((i * 13 + 5) & 0x7FFF);
    ASSERT_EQ(img_write_tga("data\\maps\\new.tga", picture.data(), 320, 320), 1);
    ASSERT_EQ(img_write_tga("data\\maps\\small.tga", picture.data(), 64, 64), 1);

    EXPECT_EQ(ed_generate_clip_layer_from_image("data\\maps\\none.tga", sa), -1);
    EXPECT_EQ(ed_generate_clip_layer_from_image("data\\maps\\new.tga", 99), -1);
    EXPECT_EQ(ed_generate_clip_layer_from_image("data\\maps\\small.tga", sa), -1);
    EXPECT_EQ(sector_numbers(sa), a);

    ed_global_tile_replace = 1;
    ASSERT_EQ(ed_generate_clip_layer_from_image("data\\maps\\new.tga", sa), sa);
    Numbers after = sector_numbers(sa);
    EXPECT_EQ(after[5], 2);
    EXPECT_NE(after[6], 0) << "the empty entry got a tile of its own";
    EXPECT_EQ(terrain_tile_table[0].pixels[0], 0);
    EXPECT_EQ(terrain_tile_table[0].pixels[1023], 0);
    // Tile 2 now holds the picture's block 5 with its own bit 15.
    for (i32 k = 0; k < TILE_PIXELS; ++k) {
        const u16 want = picture[(k / 32) * 320 + 160 + k % 32] | (k == 0 ? TILE_PIXEL_HALF : 0);
        ASSERT_EQ(terrain_tile_table[2].pixels[k], want) << k;
    }
    EXPECT_EQ(sector_numbers(sb)[5], 2) << "the sector sharing tile 2 shows the new picture through it";
    EXPECT_EQ(terrain_tile_checksum_table[2], map_tile_checksum(terrain_tile_table[2].pixels));

    // Without global replacement the picture's tiles are looked up or added.
    ed_global_tile_replace = 0;
    const i32 tiles = terrain_tile_count;
    std::vector<u16> other(picture);
    for (u16& p : other) p = static_cast<u16>(p ^ 0x0421);
    ASSERT_EQ(img_write_tga("data\\maps\\other.tga", other.data(), 320, 320), 1);
    ASSERT_EQ(ed_generate_clip_layer_from_image("data\\maps\\other.tga", sb), sb);
    EXPECT_EQ(terrain_tile_count, tiles + 100);
    expect_sector_shows(sb, other, 320, 0, 0);
}

TEST_F(SectorImages, AnOverlayTakesANewPicture) {
    MapOverlay o{};
    o.pixels = static_cast<u16*>(plat_alloc(8));
    o.width = o.height = 2;
    map_add_overlay(&o);
    map_overlay_table[0].height_byte = 40;
    std::vector<u16> picture(40 * 30);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<u16>(i * 3);
    ASSERT_EQ(img_write_tga("data\\maps\\obj.tga", picture.data(), 40, 30), 1);
    map_file_saved_flags[MAP_FILE_OVERLAYS] = 1;

    ed_replace_overlay_image("data\\maps\\obj.tga", 1);
    ed_replace_overlay_image("data\\maps\\none.tga", 0);
    EXPECT_EQ(map_overlay_table[0].width, 2);
    ed_replace_overlay_image("data\\maps\\obj.tga", 0);
    const MapOverlay& r = map_overlay_table[0];
    ASSERT_EQ(r.width, 40);
    ASSERT_EQ(r.height, 30);
    EXPECT_EQ(std::vector<u16>(r.pixels, r.pixels + 40 * 30), picture);
    EXPECT_EQ(r.colour_key, picture[0]);
    EXPECT_EQ(r.height_byte, 40);
    EXPECT_EQ(map_file_saved_flags[MAP_FILE_OVERLAYS], 0);
}

// Our sector file: the 18-byte header, then the sector as drawn, top row
// first. ffmpeg, when there is one, decodes it to the same pixels.
TEST_F(SectorImages, AnExportedSectorIsOurHeaderAndItsPixels) {
    add_tiles({1, 2, 3, 4});
    Numbers n{};
    for (i32 i = 0; i < MAP_SECTOR_TILES; ++i) n[i] = static_cast<u16>(1 + (i * 7) % 4);
    const i32 s = add_sector_of(n);
    terrain_tile_table[3].pixels[5] |= TILE_PIXEL_HALF;
    ASSERT_EQ(ed_write_sector_tga(s, "data\\maps\\out.tga"), 1);
    const std::vector<u8> bytes = read_bytes(root() + "/data/maps/out.tga");
    ASSERT_EQ(bytes.size(), 18u + 320u * 320u * 2u);
    EXPECT_EQ(std::vector<u8>(bytes.begin(), bytes.begin() + 18),
              (std::vector<u8>{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 1, 0x40, 1, 16, 0x20}));
    const std::vector<u16> want = drawn(n);
    EXPECT_EQ(words_of(bytes, 18), want);
    EXPECT_EQ(ed_write_sector_tga(map_sector_count, "data\\maps\\bad.tga"), 0);

    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg to read the file back";
    const std::string raw = root() + "/data/maps/out.raw";
    const std::string command = "ffmpeg -nostdin -v error -y -i '" + root() + "/data/maps/out.tga' -f rawvideo -pix_fmt rgb555le '" + raw + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::vector<u16> decoded = words_of(read_bytes(raw));
    for (u16& p : decoded) p &= 0x7FFF;
    EXPECT_EQ(decoded, want);
}

// Numbered files: the base name is the file name up to its first full stop
// (the folder may hold dots), and open-all wants the four digits of a number.
TEST_F(SectorImages, NumberedFileNamesCutTheFileNamesExtension) {
    struct Case {
        const char* path;
        i32 drop_number;
        const char* base;  // null: refused
    } cases[] = {
        {"data\\maps.v2\\s.tga", 0, "data\\maps.v2\\s"},
        {"data\\maps.v2\\s0007.TGA", 1, "data\\maps.v2\\s"},
        {"data\\maps.v2\\s.tga", 1, nullptr},
        {"data\\maps\\ab12.tga", 1, nullptr},
        {"data\\maps\\a.b.tga", 0, "data\\maps\\a"},
        {"data\\maps\\a0002.b.tga", 1, "data\\maps\\a"},
        {"data\\maps\\a.b0002.tga", 1, nullptr},
        {"data\\maps\\0001.tga", 1, "data\\maps\\"},
        {"data\\maps\\x12345", 1, "data\\maps\\x1"},
        {"data/maps.v2/noext", 0, "data/maps.v2/noext"},
    };
    for (const Case& k : cases) {
        char out[256];
        const i32 ok = ed_numbered_sector_base(k.path, k.drop_number, out, sizeof out);
        EXPECT_EQ(ok, k.base ? 1 : 0) << k.path;
        EXPECT_EQ(std::string(out), std::string(k.base ? k.base : "")) << k.path;
    }
    char tiny[4];
    EXPECT_EQ(ed_numbered_sector_base("data\\s.tga", 0, tiny, sizeof tiny), 0);
    EXPECT_EQ(tiny[0], '\0');
}

// Every sector out as "<base>NNNN.TGA" and back in turn: a change to a shared
// tile in one file changes every sector that shows the tile; a file past the
// sector count is a new sector; reading stops at the first gap.
TEST_F(SectorImages, ExportedSectorsReadBackChangeSharedTilesTogether) {
    add_tiles({1, 2, 3, 4});
    Numbers a = filled(1), b = filled(3);
    a[5] = 2;
    b[5] = 2;
    const i32 sa = add_sector_of(a), sb = add_sector_of(b);
    ASSERT_EQ(sa, 1);
    ASSERT_EQ(sb, 2);
    terrain_tile_table[2].pixels[0] |= TILE_PIXEL_HALF;
    map_editor.current_sector = sa;

    host_dialog_script_file_name("data\\maps.v2\\s.tga");
    ed_save_all_sectors_tga();
    EXPECT_EQ(host_dialog_last_file_dialog_title(), std::string("Save All Editor Sector."));
    EXPECT_EQ(host_dialog_last_file_dialog_filter(), std::string("Targa: *.TGA"));
    for (const char* name : {"s0000.TGA", "s0001.TGA", "s0002.TGA"})
        EXPECT_EQ(read_bytes(root() + "/data/maps.v2/" + name).size(), 204818u) << name;
    EXPECT_TRUE(read_bytes(root() + "/data/maps0000.TGA").empty()) << "cut at the file name's extension";
    EXPECT_EQ(map_editor.current_sector, sa);

    // The last file to name tile 2 paints it new; a further file and one past a gap.
    std::vector<u8> last = read_bytes(root() + "/data/maps.v2/s0002.TGA");
    for (i32 y = 0; y < 32; ++y)
        for (i32 x = 160; x < 192; ++x) {
            last[18 + (y * 320 + x) * 2] = 0x34;
            last[18 + (y * 320 + x) * 2 + 1] = 0x12;
        }
    write("data/maps.v2/s0002.TGA", last);
    std::vector<u8> extra = last;
    for (i32 x = 0; x < 32; ++x) extra[18 + x * 2] = 0x55;
    write("data/maps.v2/s0003.TGA", extra);
    for (size_t i = 18; i < extra.size(); ++i) extra[i] = static_cast<u8>(i * 5);
    write("data/maps.v2/s0005.TGA", extra);

    // Without the number's four digits nothing is read.
    host_dialog_script_file_name("data\\maps.v2\\s.tga");
    ed_open_all_sectors_tga();
    EXPECT_NE(terrain_tile_table[2].pixels[1], 0x1234);

    const i32 tiles = terrain_tile_count;
    host_dialog_script_file_name("data\\maps.v2\\s0001.tga");
    ed_open_all_sectors_tga();
    EXPECT_EQ(host_dialog_last_file_dialog_title(), std::string("Open All Editor Sectors."));
    EXPECT_EQ(ed_global_tile_replace, 0);
    EXPECT_EQ(terrain_tile_table[2].pixels[0], 0x1234 | TILE_PIXEL_HALF);
    EXPECT_EQ(terrain_tile_table[2].pixels[1023], 0x1234);
    EXPECT_EQ(sector_numbers(sa), a) << "sector 1 shares tile 2 and shows the change";
    EXPECT_EQ(sector_numbers(sb), b);
    EXPECT_EQ(sector_numbers(0), filled(0));
    EXPECT_EQ(terrain_tile_table[0].pixels[0], 0);
    ASSERT_EQ(map_sector_count, 4) << "s0003 is a new sector; s0005 lies past the gap";
    EXPECT_EQ(terrain_tile_count, tiles + 1);
    EXPECT_EQ(sector_numbers(3)[5], 2);
    EXPECT_EQ(map_editor.current_sector, sa);

    // A name of another kind is not written, and the author is told.
    host_dialog_script_file_name("data\\maps.v2\\s.til");
    ed_save_sector_tga();
    EXPECT_TRUE(read_bytes(root() + "/data/maps.v2/s.til").empty());
    EXPECT_EQ(host_dialog_last_text(), std::string("data\\maps.v2\\s.TIL\nIs Not A .TGA File."));
    host_dialog_script_file_name("data\\maps.v2\\one.tga");
    ed_save_sector_tga();
    EXPECT_EQ(host_dialog_last_file_dialog_title(), std::string("Save An Editor Sector."));
    // The chosen name's extension is upper-cased, and the file takes it.
    EXPECT_EQ(words_of(read_bytes(root() + "/data/maps.v2/one.TGA"), 18), drawn(a));
}

}  // namespace

namespace {

// The demo's sector picture imports as one sector whose flat parts share
// tiles.
TEST_F(SectorImages, TheDemoSectorPictureImportsAsOneSector) {
    if (demo_data_folder().empty()) GTEST_SKIP() << "no demo data set";
    const std::vector<u8> bytes = read_bytes(demo_data_folder() + "/data/maps/meadow.tga");
    ASSERT_EQ(bytes.size(), 18u + 320u * 320u * 2u);
    write("data/maps/meadow.tga", bytes);
    const i32 tiles = terrain_tile_count;
    const i32 sector = ed_generate_map_from_image("data\\maps\\meadow.tga");
    ASSERT_GE(sector, 1);
    EXPECT_GT(terrain_tile_count - tiles, 10);
    EXPECT_LT(terrain_tile_count - tiles, 80);
    EXPECT_EQ(host_dialog_count(), 0);
}

}  // namespace

}  // namespace sector_images_test_cpp
