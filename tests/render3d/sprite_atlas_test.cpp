// Sprite files as textures: the three atlas layouts, the texel rules, the
// files and tables no texture is made from, and the quad of one frame.
#include <gtest/gtest.h>

#include <vector>

#include "batch_recorder.h"
#include "media/image.h"
#include "media/sprite.h"
#include "media/sprite_writer.h"
#include "platform/display.h"
#include "platform/draw_target.h"
#include "render3d/batch.h"
#include "render3d/device.h"
#include "render3d/textures.h"

namespace sprite_atlas_test_cpp {

namespace {

using Bytes = std::vector<u8>;
// The pixel sprite_file puts first in a frame. Its colour is not special: TexelRules puts 0x1234
// or 0 there and expects that pixel to turn see-through just the same.
constexpr u16 KEY = img_pixel(31, 0, 31);

// Reads a little-endian word from any alignment. The top byte is widened to u32 before its shift,
// because 0x80 or more shifted left by 24 does not fit an int.
u32 read_word(const u8* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24; }

// The colour of frame i's body (its first pixel is the key).
u16 body(i32 i) { return img_pixel(i + 1, 2, 3); }

// The sources hold bare pointers into pixels, so both must live until the file is built.
struct Frames {
    std::vector<std::vector<u16>> pixels;
    std::vector<SpriteFrameSource> sources;
};

// n frames of w x h: the key in the first pixel, the frame's body colour in
// the rest, or whatever `pick` says.
Bytes sprite_file(i32 n, i32 w, i32 h, SpriteFileKind kind = SPRITE_FILE_PLAIN, u16 (*pick)(i32, i32) = nullptr) {
    Frames f;
    for (i32 i = 0; i < n; ++i) {
        std::vector<u16> px(static_cast<size_t>(w) * h, body(i));
        px[0] = KEY;
        // pick replaces the whole frame, the key in pixel 0 included. p counts row by row, so
        // pixel (x, y) is p = y x w + x.
        if (pick)
            for (size_t p = 0; p < px.size(); ++p) px[p] = pick(i, static_cast<i32>(p));
        f.pixels.push_back(px);
    }
    // The pointers are taken in a second loop, once the last frame is pushed and pixels no longer
    // grows.
    for (i32 i = 0; i < n; ++i) f.sources.push_back({w, h, f.pixels[i].data(), nullptr, 0, nullptr, nullptr});
    Bytes b(img_sprite_file_size(kind, f.sources.data(), n));
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // Bytes cannot do.
    EXPECT_GT(img_build_sprite_file(kind, f.sources.data(), n, b.data(), static_cast<u32>(b.size())), 0u);
    EXPECT_EQ(img_check_sprite(b.data(), static_cast<u32>(b.size())), 1);
    return b;
}

// Starts a test with an empty texture table, memory class 1, 1555 pages and an empty batch. Tests
// that loop over cases also call SetUp and TearDown by hand around a case, on top of the calls
// gtest makes, so both must stand being run several times on one object. A case sets its own
// memory class or format after SetUp, which would otherwise overwrite it.
class SpriteAtlas : public ::testing::Test {
protected:
    void SetUp() override {
        forget_test_textures();
        texture_memory_class = 1;
        texture_format = TEXTURE_FORMAT_1555;
        r3d_take_batch();
        night_sprite_flag = 0;
        // The quads drawn here reach (180, 110) at most, so none goes past the edges of this
        // target.
        draw_target = DrawTarget{nullptr, nullptr, 640, 480, 0, 0, 640, 480};
    }
    void TearDown() override {
        forget_test_textures();
        texture_memory_class = 1;
        texture_format = 0;
        r3d_take_batch();
        draw_target = DrawTarget{};
    }
    // Texel (x, y) of the page of texture record `index`.
    u16 texel(i32 index, i32 x, i32 y) const {
        // index is a 0-based place in the table, as held in tiles; an id from
        // tex_build_sprite_textures is one higher, hence the id - 1 in the callers. A record
        // without a recorded page makes at() throw.
        const TextureRecord& r = texture_table[index];
        return device.pages.at(r.page)[static_cast<size_t>(y) * r.page_width + x];
    }
    static i32 used_records() {
        // A page number of 0 marks a free record.
        i32 n = 0;
        for (const TextureRecord& r : texture_table) n += r.page != 0;
        return n;
    }
    // Takes every record but `left` free ones.
    static void fill_table(i32 left) {
        // The page numbers are made up and the device holds no such pages. They fill the table
        // from the front, leaving the free records at its end, and do not count in device.pages.
        for (i32 i = 0; i < MAX_TEXTURES - left; ++i) texture_table[i].page = 5000 + static_cast<u32>(i);
    }
    // A quad is two triangles, so six vertices in a row from 0: vertex 0 is its top left corner
    // and vertex 2 its bottom right one. The index is not checked.
    const BatchVertex& vertex(i32 i) const { return triangle_batch.vertices[i]; }

    // One recorder serves the whole test, so its list of calls runs on through the cases unless a
    // test clears it.
    BatchRecorder device;
};

}  // namespace

TEST_F(SpriteAtlas, FullResolutionSpreadsOverWholePages) {
    // Frames lie eight to a row. At 40 x 30 a page holds 128 / 40 = 3 across and 128 / 30 = 4
    // down, so eight columns take three pages; 20 frames need 20 / 8 + 1 = 3 rows, which fit one
    // page.
    const Bytes file = sprite_file(20, 40, 30);
    const i32 id = tex_build_sprite_textures(file.data(), 0);
    ASSERT_EQ(id, 1);
    const TextureRecord& first = texture_table[0];
    // Cells 128 / 3 by 128 / 4 texels; 384 x 128 texels: three pages in a row.
    EXPECT_FLOAT_EQ(first.sprite_scale_x, 128.0f / 3.0f);
    EXPECT_FLOAT_EQ(first.sprite_scale_y, 32.0f);
    EXPECT_EQ(first.tile_columns, 3);
    EXPECT_EQ(first.tile_rows, 1);
    EXPECT_EQ(used_records(), 3);
    EXPECT_EQ(first.alpha_format, 0);
    EXPECT_EQ(tex_sprite_frame_count(id), 20);
    EXPECT_EQ(tex_sprite_frame_width(id), 40);
    EXPECT_EQ(tex_sprite_frame_height(id), 30);
    for (i32 t = 0; t < 3; ++t) {
        // tiles holds table indices, not ids.
        const TextureRecord& page = texture_table[first.tiles[t]];
        EXPECT_EQ(page.page_width, 128);
        EXPECT_EQ(page.page_height, 128);
        EXPECT_EQ(device.formats.at(page.page), GL3D_PAGE_1555);
        // The layout stands in the first record alone; the records of the other pages are marked
        // as having no tiles of their own.
        if (t > 0) EXPECT_EQ(page.tile_columns, 0);
    }
    struct Case {
        i32 frame, tile, x, y;  // where the frame's first texel lies
    };
    // Frame 9: cell column 1, row 1 at (42, 32) of page 0; frame 3 starts
    // page 1; frame 19 is column 3, row 2 at (128, 64), page 1 again.
    const Case cases[] = {{0, 0, 0, 0}, {9, 0, 42, 32}, {3, 1, 0, 0}, {19, 1, 0, 64}, {7, 2, 42, 0}};
    // Cell 1 starts at 42.67, cut to texel 42, and cell 3 at 128, which is texel 0 of the next
    // page. The frame's own 40 x 30 pixels follow unscaled, so its last one lies at +39, +29.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        const i32 page = first.tiles[c.tile];
        EXPECT_EQ(texel(page, c.x, c.y), 0) << "the key is see-through";
        EXPECT_EQ(texel(page, c.x + 1, c.y), body(c.frame));
        EXPECT_EQ(texel(page, c.x + 39, c.y + 29), body(c.frame));
        // The quad of the frame shows exactly its texels on its page.
        r3d_take_batch();
        // The size asked for, 80 x 60, is twice the frame's, so the far corner lands at (100 + 80,
        // 50 + 60).
        tex_emit_sprite_frame(id, 100, 50, 80, 60, c.frame);
        ASSERT_EQ(r3d_triangle_count, 2);
        EXPECT_EQ(triangle_batch.texture_index[0], page);
        // Frames at full resolution are drawn point filtered, unlike the squeezed ones of the next
        // test.
        EXPECT_EQ(triangle_batch.mode[1], BATCH_MODE_NORMAL | BATCH_POINT_FILTER);
        // Texel n of 128 maps to n / 127, so that texel 0 gives 0 and texel 127 gives 1. Frame 9
        // runs from 42 / 127 to 81 / 127 across.
        EXPECT_FLOAT_EQ(vertex(0).u, static_cast<f32>(c.x) / 127.0f);
        EXPECT_FLOAT_EQ(vertex(0).v, static_cast<f32>(c.y) / 127.0f);
        EXPECT_FLOAT_EQ(vertex(2).u, static_cast<f32>(c.x + 39) / 127.0f);
        EXPECT_FLOAT_EQ(vertex(2).v, static_cast<f32>(c.y + 29) / 127.0f);
        EXPECT_FLOAT_EQ(vertex(2).x, 180.0f);
        EXPECT_FLOAT_EQ(vertex(2).y, 110.0f);
        EXPECT_EQ(vertex(3).diffuse, 0xFFFFFFFFu);
    }
}

TEST_F(SpriteAtlas, ShortMemoryOrLargeFramesSqueezeIntoOnePage) {
    struct Case {
        const char* what;
        i32 memory_class, frames, w, h;
        i32 page_w, page_h, cell_w, cell_h, step_x, step_y;
    };
    // A cell is an eighth of the page wide and one row high. With 20 frames there are three rows,
    // so 128 / 3 = 42 texels; with 3 frames there is one row and the cell takes the full height.
    // The steps are hundredths of a source pixel per texel: 64 x 100 / 16 = 400 across and 64 x
    // 100 / 42 = 152 down.
    const Case cases[] = {
        {"little memory, large frames: the small page", 2, 20, 64, 64, 128, 128, 16, 42, 400, 152},
        {"middling memory, large frames: the medium page", 0, 20, 64, 64, 256, 256, 32, 85, 200, 75},
        {"plenty of memory but frames wider than a page", 1, 3, 129, 10, 256, 128, 32, 128, 403, 7},
        {"little memory and frames higher than a page", 2, 3, 10, 200, 128, 128, 16, 128, 62, 156},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        texture_memory_class = c.memory_class;
        const Bytes file = sprite_file(c.frames, c.w, c.h);
        const i32 id = tex_build_sprite_textures(file.data(), 0);
        // The id is used as an index below, so 0 must stop the test here. gtest still runs its own
        // TearDown after such an early return.
        ASSERT_GT(id, 0);
        const TextureRecord& r = texture_table[id - 1];
        EXPECT_EQ(used_records(), 1);
        EXPECT_EQ(r.page_width, c.page_w);
        EXPECT_EQ(r.page_height, c.page_h);
        EXPECT_EQ(r.image_width, 8 * c.w);
        // The record keeps the size of the unsqueezed sheet: 20 frames of 64 x 64 give 512 x 192.
        // The + 1 makes room for a part-filled last row.
        EXPECT_EQ(r.image_height, c.h * (c.frames / 8 + 1));
        // No tile columns tells a squeezed sheet from one spread over pages.
        EXPECT_EQ(r.tile_columns, 0);
        EXPECT_FLOAT_EQ(r.sprite_scale_x, static_cast<f32>(c.cell_w));
        EXPECT_FLOAT_EQ(r.sprite_scale_y, static_cast<f32>(c.cell_h));
        // The last frame's cell: texel (i, j) takes source pixel
        // (j x step_y / 100, i x step_x / 100); only source pixel 0 is the key.
        const i32 n = c.frames - 1;
        // Frame 19 is column 3, row 2: in the first case its cell starts at (48, 84).
        const i32 ox = n % 8 * c.cell_w, oy = n / 8 * c.cell_h;
        EXPECT_EQ(texel(id - 1, ox, oy), 0);
        // Two texels in and not one: at the smallest step, 62, texel 1 still takes source pixel 62
        // / 100 = 0, the key, while texel 2 takes pixel 1.
        EXPECT_EQ(texel(id - 1, ox + 2, oy), body(n)) << "step " << c.step_x;
        EXPECT_EQ(texel(id - 1, ox + c.cell_w - 1, oy + c.cell_h - 1), body(n));
        // No frame follows the last one, so the cell to its right stays 0.
        EXPECT_EQ(texel(id - 1, ox + c.cell_w, oy), n % 8 == 7 || n + 1 >= c.frames ? 0 : body(n + 1));
        // A squeezed frame is drawn filtered and a little see-through.
        r3d_take_batch();
        tex_emit_sprite_frame(id, 0, 0, 10, 10, n);
        ASSERT_EQ(r3d_triangle_count, 2);
        EXPECT_EQ(triangle_batch.texture_index[0], id - 1);
        EXPECT_EQ(triangle_batch.mode[0], BATCH_MODE_NORMAL);
        // The alpha is 178 of 255, about 70 per cent; the colour is left white.
        EXPECT_EQ(vertex(0).diffuse, 178u << 24 | 0xFFFFFF);
        EXPECT_FLOAT_EQ(vertex(0).u, static_cast<f32>(ox) / static_cast<f32>(c.page_w - 1));
        // The bottom edge is the cell's last texel, not the first one of the next row: 84 + 41 =
        // 125, so 125 / 127 in the first case.
        EXPECT_FLOAT_EQ(vertex(2).v, static_cast<f32>(oy + c.cell_h - 1) / static_cast<f32>(c.page_h - 1));
        TearDown();
    }
}

TEST_F(SpriteAtlas, SmallFramesKeepFullResolutionWhateverTheMemory) {
    for (const i32 memory_class : {0, 1, 2}) {
        SCOPED_TRACE(memory_class);
        SetUp();
        texture_memory_class = memory_class;
        // 128 / 63 gives two cells to a page, and eight columns at two to a page make the four
        // pages expected below. The 64 x 64 frames of the test above were squeezed at classes 0
        // and 2; these are not.
        const Bytes file = sprite_file(4, 63, 20);
        const i32 id = tex_build_sprite_textures(file.data(), 0);
        ASSERT_GT(id, 0);
        // 8 cells of 64 texels: four pages across.
        EXPECT_EQ(texture_table[id - 1].tile_columns, 4);
        TearDown();
    }
}

TEST_F(SpriteAtlas, TexelRules) {
    // Both texels belong to texture frame 0. With kind 0 it is file frame 0 alone; with pairs
    // frame1 is its mask, so the same two pixels then depend on both arrays.
    struct Case {
        const char* what;
        i32 kind;
        std::vector<u16> frame0, frame1;  // 2 x 1 pixels each
        u16 texel0, texel1;
        Gl3dPageFormat format;
    };
    const u16 grey21 = img_pixel(21, 21, 21);
    const Case cases[] = {
        {"plain: the first pixel is the key, black turns 1", 0, {0x1234, 0}, {0x1234, 0x1234}, 0, 1, GL3D_PAGE_1555},
        {"plain: bit 15 is dropped", 0, {0, 0x8000 | 0x0421}, {0, 0}, 0, 0x0421, GL3D_PAGE_1555},
        {"a frame all of its key is see-through", 0, {0x2222, 0x2222}, {0x2222, 0x2222}, 0, 0, GL3D_PAGE_1555},
        // Mask (21, 21, 21): s = 21 + 4, alpha 12; colour channel 31 + 4 -> 15,
        // 3 - 2 -> 0, 10 -> 5; a black colour pixel is 1.
        {"pairs: colour and mask", SPRITE_TEX_PAIRS, {img_pixel(31, 3, 10), 0}, {grey21, grey21},
         12 << 12 | 15 << 8 | 0 << 4 | 5, 12 << 12 | 1, GL3D_PAGE_4444},
        {"pairs: a black mask pixel is see-through", SPRITE_TEX_PAIRS, {img_pixel(31, 31, 31), 0}, {0, img_pixel(1, 0, 0)},
         0, 1 << 12 | 1, GL3D_PAGE_4444},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // pick is a plain function pointer, so the lambda cannot capture c. It reaches the case
        // through this static, which must be set before sprite_file runs.
        static const Case* current = nullptr;
        current = &c;
        const Bytes file = sprite_file(2, 2, 1, SPRITE_FILE_PLAIN, [](i32 frame, i32 p) {
            return (frame == 0 ? current->frame0 : current->frame1)[static_cast<size_t>(p)];
        });
        const i32 id = tex_build_sprite_textures(file.data(), c.kind);
        ASSERT_GT(id, 0);
        EXPECT_EQ(texel(id - 1, 0, 0), c.texel0);
        EXPECT_EQ(texel(id - 1, 1, 0), c.texel1);
        EXPECT_EQ(device.formats.at(texture_table[id - 1].page), c.format);
        // alpha_format has to agree with the page: 1 for 4444, 0 for the 1555 pages.
        EXPECT_EQ(texture_table[id - 1].alpha_format, c.format == GL3D_PAGE_4444 ? 1 : 0);
        TearDown();
    }
}

TEST_F(SpriteAtlas, ADeviceWithout1555TakesPlainFramesAs565) {
    // The five green bits go to the upper five of the six, so the low green bit stays 0. The
    // entries for 0 and 1 are 0 and 1, which keeps the key and black apart after the conversion.
    for (u32 p = 0; p < 65536; ++p)
        rgb555_to_565_table[p] = static_cast<u16>(((p >> 10) & 31) << 11 | ((p >> 5) & 31) << 6 | (p & 31));
    struct Case {
        const char* what;
        i32 memory_class, side;  // frames of side x side
        i32 kind;
        Gl3dPageFormat format;
        // At full resolution the second row is row 1. Squeezed, 64 rows spread over a cell 128
        // high at a step of 50, so texel row 1 still takes source row 50 / 100 = 0 and row 2 is
        // the first to take row 1.
        i32 colour_row;  // a texel of the frame's second row on the page
    };
    const Case cases[] = {
        {"full resolution", 1, 2, 0, GL3D_PAGE_565, 1},
        {"squeezed into one page", 2, 64, 0, GL3D_PAGE_565, 2},
        {"alpha kinds stay 4:4:4:4", 1, 2, SPRITE_TEX_PAIRS, GL3D_PAGE_4444, 1},
    };
    // Static for the same reason as in TexelRules: the lambda has to work without captures.
    static i32 side = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        texture_format = TEXTURE_FORMAT_565;
        texture_memory_class = c.memory_class;
        side = c.side;
        // The key, the rest of the first row black, a colour below; the
        // mask frame all white.
        const Bytes file = sprite_file(2, c.side, c.side, SPRITE_FILE_PLAIN, [](i32 frame, i32 p) {
            if (frame == 1) return img_pixel(31, 31, 31);
            return p == 0 ? KEY : p < side ? u16{0} : img_pixel(31, 3, 10);
        });
        const i32 id = tex_build_sprite_textures(file.data(), c.kind);
        ASSERT_GT(id, 0);
        const TextureRecord& r = texture_table[id - 1];
        EXPECT_EQ(device.formats.at(r.page), c.format);
        if (c.format == GL3D_PAGE_565) {
            EXPECT_EQ(texel(id - 1, 0, 0), 0) << "the key is black on the page";
            EXPECT_EQ(texel(id - 1, 1, 0), 1) << "black is not the key";
            EXPECT_EQ(texel(id - 1, 0, c.colour_row), 31 << 11 | 3 << 6 | 10);
        } else {
            // The white mask gives alpha 15, and the colour (31, 3, 10) becomes 15, 0 and 5.
            EXPECT_EQ(texel(id - 1, 0, c.colour_row), 15 << 12 | 15 << 8 | 0 << 4 | 5);
        }
        TearDown();
    }
}

// A display change takes every tile page away and makes it again from its
// saved texels; the atlas still draws each frame from its own tile.
TEST_F(SpriteAtlas, AnAtlasSurvivesADisplayChange) {
    // Without 3D tex_save_all keeps no copies, and SetUp does not turn it on. The last line of the
    // test turns it off again.
    hardware_3d_on = 1;
    const Bytes file = sprite_file(20, 40, 30);
    const i32 id = tex_build_sprite_textures(file.data(), 0);
    ASSERT_EQ(id, 1);
    const TextureRecord& first = texture_table[0];
    std::vector<std::vector<u16>> before;
    // Copied now, because the device's pages are gone after the release.
    for (i32 t = 0; t < 3; ++t) before.push_back(device.pages.at(texture_table[first.tiles[t]].page));
    // Saving comes first, while there are still pages to read the texels from.
    tex_save_all();
    tex_release_all_surfaces();
    EXPECT_TRUE(device.pages.empty());
    tex_restore_all();
    ASSERT_EQ(first.tile_columns, 3);
    for (i32 t = 0; t < 3; ++t) {
        const TextureRecord& page = texture_table[first.tiles[t]];
        // The new page may have another number, so the test asks for a page at all and then
        // compares its texels.
        ASSERT_NE(page.page, 0u) << t;
        EXPECT_EQ(device.pages.at(page.page), before[static_cast<size_t>(t)]) << t;
        EXPECT_EQ(device.formats.at(page.page), GL3D_PAGE_1555) << t;
    }
    r3d_take_batch();
    tex_emit_sprite_frame(id, 0, 0, 40, 30, 3);
    // With three cells to a page, frame 3 is the first one on the second page.
    EXPECT_EQ(triangle_batch.texture_index[0], first.tiles[1]);
    EXPECT_EQ(tex_sprite_frame_count(id), 20);
    hardware_3d_on = 0;
}

TEST_F(SpriteAtlas, AlphaKindsPairTheirFrames) {
    // Frame i: colour red i + 1, and a full-white mask after every frame.
    const Bytes file = sprite_file(5, 1, 1, SPRITE_FILE_PLAIN, [](i32 frame, i32) {
        return frame % 2 ? img_pixel(31, 31, 31) : img_pixel(2 * frame + 6, 0, 0);
    });
    // Five file frames make 5 / 2 = 2 pairs with one left over. With a shared colour the first
    // frame is the colour and the other four are masks.
    struct Case {
        i32 kind, frames;
        u16 frame1;  // texel of texture frame 1
    };
    // Pairs: frame 1 is (file frame 2, mask 3): red 10 -> 5. Shared: every
    // frame takes file frame 0's colour (red 6 -> 3), frame 1 the mask of
    // file frame 2 (red 10: brightness 3, alpha 1).
    const Case cases[] = {{SPRITE_TEX_PAIRS, 2, 15 << 12 | 5 << 8}, {SPRITE_TEX_SHARED_COLOUR, 4, 1 << 12 | 3 << 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        SetUp();
        const i32 id = tex_build_sprite_textures(file.data(), c.kind);
        ASSERT_GT(id, 0);
        EXPECT_EQ(tex_sprite_frame_count(id), c.frames);
        const TextureRecord& r = texture_table[id - 1];
        // Texture frame 1 starts one cell width to the right of frame 0, on the first page.
        EXPECT_EQ(texel(r.tiles[0], static_cast<i32>(r.sprite_scale_x), 0), c.frame1);
        TearDown();
    }
}

TEST_F(SpriteAtlas, PackedFilesMakeTheSamePages) {
    const Bytes plain = sprite_file(11, 30, 17), packed = sprite_file(11, 30, 17, SPRITE_FILE_PACKED);
    // If the bytes were equal, the comparison below would say nothing about unpacking.
    ASSERT_NE(plain, packed);
    const i32 a = tex_build_sprite_textures(plain.data(), 0);
    const i32 b = tex_build_sprite_textures(packed.data(), 0);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    const TextureRecord &ra = texture_table[a - 1], &rb = texture_table[b - 1];
    ASSERT_EQ(ra.tile_columns * ra.tile_rows, rb.tile_columns * rb.tile_rows);
    // Both textures are in the table at once, so their record indices differ and the texels are
    // what can be compared.
    for (i32 t = 0; t < ra.tile_columns * ra.tile_rows; ++t)
        EXPECT_EQ(device.pages.at(texture_table[ra.tiles[t]].page), device.pages.at(texture_table[rb.tiles[t]].page));
}

TEST_F(SpriteAtlas, AllPagesOrNone) {
    // 20 frames of 40 x 30 take three pages.
    const Bytes file = sprite_file(20, 40, 30);
    // 100 is simply more pages than an atlas here asks for. In the last case one page is made
    // before the device refuses, and that one has to be released again.
    struct Case {
        const char* what;
        i32 free_records;
        i32 pages_that_succeed;
        bool made;
    };
    const Case cases[] = {
        {"room for all three", 3, 100, true},
        {"a full table", 0, 100, false},
        {"the table fills up at the third page", 2, 100, false},
        {"the device fails the second page", 3, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        fill_table(c.free_records);
        device.pages_left = c.pages_that_succeed;
        // The records taken by fill_table count here too, so a failed build must leave the count
        // as it was.
        const i32 before = used_records();
        const i32 id = tex_build_sprite_textures(file.data(), 0);
        EXPECT_EQ(id > 0, c.made);
        EXPECT_EQ(used_records(), before + (c.made ? 3 : 0));
        // Every page made on the way was given back.
        i32 made_pages = 0;
        // Counts the calls that start with "create". The number is shown on failure and is not
        // itself tested.
        for (const std::string& call : device.calls) made_pages += call.rfind("create", 0) == 0;
        EXPECT_EQ(static_cast<i32>(device.pages.size()), c.made ? 3 : 0) << made_pages;
        TearDown();
        device.calls.clear();
    }
}

TEST_F(SpriteAtlas, FilesNoTextureIsMadeFrom) {
    struct Case {
        const char* what;
        Bytes file;
        i32 kind;
    };
    Bytes unlike = sprite_file(3, 8, 8);
    // Frame 2 says it is 8 x 4: the file stays sound, the sizes differ.
    unlike[read_word(unlike.data() + 12) + 4] = 4;
    Bytes empty = sprite_file(1, 4, 4);
    empty[read_word(empty.data() + 4)] = 0;  // a frame 0 texels wide
    const u16 palette[1] = {0x1234};
    const u8 index[4] = {0, 0, 0, 0}, alpha[4] = {31, 31, 31, 31};
    const SpriteFrameSource palettised_frame{2, 2, nullptr, palette, 1, index, alpha};
    Bytes palettised(img_sprite_file_size(SPRITE_FILE_PALETTISED, &palettised_frame, 1));
    img_build_sprite_file(SPRITE_FILE_PALETTISED, &palettised_frame, 1, palettised.data(),
                          static_cast<u32>(palettised.size()));
    // A single frame gives 1 / 2 = 0 pairs, or 1 - 1 = 0 masks. 1100 frames need 1100 / 8 + 1 =
    // 138 rows, more than the 128 texels of the small page's height.
    const Case cases[] = {
        {"a frame unlike the first", unlike, 0},
        {"a frame of size 0", empty, 0},
        {"pairs of a single frame: no frame", sprite_file(1, 4, 4), SPRITE_TEX_PAIRS},
        {"a shared colour and no mask: no frame", sprite_file(1, 4, 4), SPRITE_TEX_SHARED_COLOUR},
        {"palettised frames", palettised, 0},
        {"more frames than fit the small page's rows", sprite_file(1100, 64, 2), 0},
    };
    // Class 2 sends the 64-wide frames of the last case to the small page.
    texture_memory_class = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tex_build_sprite_textures(c.file.data(), c.kind), 0);
        EXPECT_EQ(used_records(), 0);
    }
    EXPECT_EQ(tex_build_sprite_textures(nullptr, 0), 0);
    // And full-resolution atlases of more than 64 pages are not made either:
    // 600 frames 128 high take one page across and 76 down.
    texture_memory_class = 1;
    EXPECT_EQ(tex_build_sprite_textures(sprite_file(600, 2, 128).data(), 0), 0);
    // The files are turned down before the device is asked for a page, so there is nothing to
    // undo.
    EXPECT_TRUE(device.calls.empty());
}

TEST_F(SpriteAtlas, FrameQuadsHoldTheirFrameNumberAndTintAtNight) {
    const Bytes file = sprite_file(3, 16, 16);
    const i32 id = tex_build_sprite_textures(file.data(), 0);
    ASSERT_GT(id, 0);
    struct Case {
        const char* what;
        i32 frame, shown;
    };
    // Numbers outside the file are held to its ends: 9 shows frame 2, at 32 / 127, and -4 shows
    // frame 0.
    const Case cases[] = {{"frame 1", 1, 1}, {"past the last", 9, 2}, {"negative", -4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r3d_take_batch();
        tex_emit_sprite_frame(id, 0, 0, 16, 16, c.frame);
        ASSERT_EQ(r3d_triangle_count, 2);
        EXPECT_FLOAT_EQ(vertex(0).u, static_cast<f32>(c.shown * 16) / 127.0f);
    }
    night_sprite_flag = 1;
    r3d_take_batch();
    tex_emit_sprite_frame(id, 0, 0, 16, 16, 0);
    // The tint is on all six vertices, and its top byte FF keeps the frame opaque.
    for (i32 v = 0; v < 6; ++v) EXPECT_EQ(vertex(v).diffuse, 0xFF6699E5u);
    night_sprite_flag = 0;
    // A frame is two triangles or none.
    for (const i32 held : {MAX_BATCH_TRIANGLES - 1, MAX_BATCH_TRIANGLES - 2}) {
        SCOPED_TRACE(held);
        // The count is set directly to leave room for one triangle or for two. With one the quad
        // is dropped whole; with two it fills the batch exactly.
        r3d_triangle_count = held;
        tex_emit_sprite_frame(id, 0, 0, 16, 16, 0);
        EXPECT_EQ(r3d_triangle_count, held == MAX_BATCH_TRIANGLES - 1 ? held : MAX_BATCH_TRIANGLES);
    }
    // Ids that hold no sprite texture give nothing.
    for (const i32 bad : {0, -1, MAX_TEXTURES + 1, id + 1}) {
        r3d_take_batch();
        tex_emit_sprite_frame(bad, 0, 0, 16, 16, 0);
        EXPECT_EQ(r3d_triangle_count, 0);
        EXPECT_EQ(tex_sprite_frame_count(bad), 0);
    }
}

}  // namespace sprite_atlas_test_cpp
