// Picture files: TGA fixtures made by ffmpeg and ImageMagick (see
// fixtures/make_fixtures.sh) checked against ffmpeg's own decode of them, the
// packed TGC twin, the TGA writer, alpha planes and the screen export.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/dialog.h"
#include "media/draw_target.h"
#include "media/image.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "support/harness.h"

namespace image_test_cpp {

namespace {

std::string read_fixture(const std::string& name) {
    std::ifstream in(std::string(DUNMERE_FIXTURES) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string bytes(std::initializer_list<int> list) {
    std::string out;
    for (int b : list) out += static_cast<char>(b);
    return out;
}

std::string words(std::initializer_list<int> list) {
    std::string out;
    for (int w : list) out += bytes({w & 0xFF, (w >> 8) & 0xFF});
    return out;
}

// A TGA header: type, size, depth, descriptor, and an image ID of id_length bytes.
std::string tga_header(int type, int w, int h, int bits, int descriptor, int id_length = 0) {
    return bytes({id_length, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0, w & 0xFF, w >> 8, h & 0xFF, h >> 8, bits, descriptor}) +
           std::string(static_cast<size_t>(id_length), 'I');
}

std::vector<u16> pixels_of(const Image& im) {
    return std::vector<u16>(im.pixels, im.pixels + static_cast<size_t>(im.width) * im.height);
}

// Loads a data file into an image; the image is freed by the caller through free_image.
struct Loaded {
    Image image{};
    u16* result = nullptr;
    ~Loaded() { plat_free_ptr(image.pixels); }
};

// The folder with the fixtures copied in under data\tgas.
struct DataFolder {
    TempFolder folder;
    ExitGuard guard;
    void put(const std::string& name, const std::string& contents) { folder.write("data/tgas/" + name, contents); }
    void copy_fixture(const std::string& name) { put(name, read_fixture(name)); }
};

}  // namespace

// Each outside-made picture loads to what ffmpeg decodes from it (24-bit
// channels reduced to 5 bits by dropping the low three).
TEST(TgaFiles, OutsideFilesLoadAsFfmpegDecodesThem) {
    struct Case {
        const char* file;
        const char* ffmpeg_decode;
        i32 w, h;
        bool is_16_bit;
    } cases[] = {
        {"t16_topdown.tga", "t16_topdown.rgb555", 5, 3, true},     // ffmpeg's footer follows the pixels
        {"t24_bottomup.tga", "t24_bottomup.rgb24", 7, 4, false},
        {"t24_topdown.tga", "t24_topdown.rgb24", 7, 4, false},
        {"t24_rle.tga", "t24_rle.rgb24", 7, 4, false},
        {"t24_id.tga", "t24_id.rgb24", 7, 4, false},               // image ID before the pixels
        {"t24_rle_id_topdown.tga", "t24_rle_id_topdown.rgb24", 7, 4, false},
    };
    DataFolder data;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        data.copy_fixture(k.file);
        const std::string raw = read_fixture(k.ffmpeg_decode);
        std::vector<u16> want;
        for (size_t i = 0; k.is_16_bit && i + 1 < raw.size(); i += 2)
            want.push_back(static_cast<u16>(static_cast<u8>(raw[i]) | static_cast<u8>(raw[i + 1]) << 8));
        for (size_t i = 0; !k.is_16_bit && i + 2 < raw.size(); i += 3)
            want.push_back(img_pixel_from_rgb8(static_cast<u8>(raw[i]), static_cast<u8>(raw[i + 1]),
                                               static_cast<u8>(raw[i + 2])));
        ASSERT_EQ(want.size(), static_cast<size_t>(k.w * k.h));
        Loaded l;
        l.image.x = 77;
        l.image.y = 88;
        l.image.texture_id = 9;
        l.result = img_load_image((std::string("data\\tgas\\") + k.file).c_str(), &l.image);
        ASSERT_NE(l.result, nullptr);
        EXPECT_EQ(l.result, l.image.pixels);
        EXPECT_EQ(l.image.width, k.w);
        EXPECT_EQ(l.image.height, k.h);
        EXPECT_EQ(pixels_of(l.image), want);
        EXPECT_EQ(l.image.colour_key, want[0]);
        EXPECT_EQ(l.image.texture_id, 0);
        EXPECT_EQ(l.image.x, 77);  // the last drawn position is not the loader's
        EXPECT_EQ(l.image.y, 88);
    }
}

TEST(TgaFiles, ConversionOf24BitPixels) {
    // blue 0xFF, green 0x80, red 0x08 is the first pixel of the fixtures' top row.
    DataFolder data;
    data.copy_fixture("t24_topdown.tga");
    Loaded l;
    l.result = img_load_image("data\\tgas\\t24_topdown.tga", &l.image);
    ASSERT_NE(l.result, nullptr);
    EXPECT_EQ(l.image.pixels[0], 0x061F);
}

TEST(TgaFiles, FilesTheGameDoesNotReadAreRefusedOrFatal) {
    DataFolder data;
    data.copy_fixture("palette.tga");
    data.copy_fixture("t16_rle.tga");
    Loaded l;
    EXPECT_EQ(img_load_image("data\\tgas\\palette.tga", &l.image), nullptr);  // 8-bit colour map
    EXPECT_EQ(l.image.pixels, nullptr);
    EXPECT_EQ(exit_code_of([&] { img_load_image("data\\tgas\\t16_rle.tga", &l.image); }), 1);
    EXPECT_EQ(exit_code_of([&] { img_load_image("data\\tgas\\nothere.tga", &l.image); }), 1);
    EXPECT_EQ(img_image_exists("data\\tgas\\nothere.tga"), 0u);
}

// Sizes, IDs and runs come from the file: each is checked against the bytes
// present, and a file that cannot fill its picture is refused.
TEST(TgaFiles, DamagedFilesAreRefused) {
    const std::string t24 = read_fixture("t24_bottomup.tga");
    const std::string rle = read_fixture("t24_rle.tga");
    const std::string t16 = read_fixture("t16_topdown.tga");
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"24-bit pixels cut short", t24.substr(0, t24.size() - 1)},
        {"16-bit pixels cut short", t16.substr(0, 18 + 5 * 3 * 2 - 1)},
        {"run-length packets cut short", rle.substr(0, rle.size() - 2)},
        {"header cut short", t24.substr(0, 17)},
        {"empty file part", std::string(1, '\0')},
        {"huge size, few bytes", tga_header(2, 0xFFFF, 0xFFFF, 24, 0) + "abc"},
        {"huge run-length size, few bytes", tga_header(10, 0xFFFF, 0xFFFF, 24, 0) + bytes({0xFF, 1, 2, 3})},
        {"zero width", tga_header(2, 0, 4, 16, 0x20) + words({1, 2, 3, 4})},
        {"ID longer than the file", tga_header(2, 1, 1, 24, 0).substr(0, 18).replace(0, 1, 1, char(200)) + "abc"},
        {"32 bits", tga_header(2, 1, 1, 32, 0x20) + "abcd"},
        {"24-bit grey type", tga_header(3, 1, 1, 24, 0x20) + "abc"},
    };
    DataFolder data;
    host_dialog_force_headless(true);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        data.put("bad.tga", k.file);
        Loaded l;
        host_dialog_reset();
        EXPECT_EQ(exit_code_of([&] { l.result = img_load_image("data\\tgas\\bad.tga", &l.image); }), -1);
        EXPECT_EQ(l.result, nullptr);
        EXPECT_EQ(l.image.pixels, nullptr);
        // Not a word used to be said: the player now learns which file it was.
        EXPECT_EQ(host_dialog_count(), 1);
        EXPECT_NE(std::string(host_dialog_last_text()).find("data\\tgas\\bad.tga Is Damaged"), std::string::npos)
            << host_dialog_last_text();
    }
    host_dialog_force_headless(false);
}

// A picture that is there but empty (or a packed twin that cannot be
// unpacked) is damaged, not missing: a message names it and the game goes on.
// Only a picture that is not there at all ends the game.
TEST(TgaFiles, EmptyAndDamagedPackedPicturesAreReportedNotFatal) {
    const struct {
        const char* what;
        const char* name;
        std::string contents;
        const char* named;
    } cases[] = {
        {"empty picture", "empty.tga", "", "data\\tgas\\empty.tga Is Damaged"},
        {"packed twin cut short", "cut.TGC", std::string("\x04\x00\x04\x00\x02\x80", 6), "cut.TGC Is Damaged"},
    };
    DataFolder data;
    host_dialog_force_headless(true);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        data.put(k.name, k.contents);
        const std::string path = std::string("data\\tgas\\") + k.name;
        Loaded l;
        host_dialog_reset();
        EXPECT_EQ(exit_code_of([&] { l.result = img_load_image(path.c_str(), &l.image); }), -1);
        EXPECT_EQ(l.result, nullptr);
        EXPECT_EQ(host_dialog_count(), 1);
        EXPECT_NE(std::string(host_dialog_last_text()).find(k.named), std::string::npos) << host_dialog_last_text();
    }
    host_dialog_force_headless(false);
}

TEST(TgaFiles, RunsLongerThanThePictureAreCut) {
    // One run of 128 pixels for a 2 x 2 picture, then a stray packet.
    DataFolder data;
    data.put("long.tga", tga_header(10, 2, 2, 24, 0x20) + bytes({0xFF, 0xFF, 0x80, 0x08, 0x00, 1, 2, 3}));
    Loaded l;
    l.result = img_load_image("data\\tgas\\long.tga", &l.image);
    ASSERT_NE(l.result, nullptr);
    EXPECT_EQ(pixels_of(l.image), std::vector<u16>(4, 0x061F));
}

TEST(TgaFiles, SixteenBitRowsTurnOverAndKeepTheAttributeBit) {
    // Stored bottom to top: p q, then r s; loads as r s over p q.
    const u16 p = 0x0001, q = 0x8002, r = 0x7C00, s = 0x03E0;
    DataFolder data;
    data.put("b.tga", tga_header(2, 2, 2, 16, 0x00) + words({p, q, r, s}));
    data.put("id.tga", tga_header(2, 2, 2, 16, 0x20, 7) + words({p, q, r, s}));
    Loaded b, id;
    ASSERT_NE(img_load_image("data\\tgas\\b.tga", &b.image), nullptr);
    EXPECT_EQ(pixels_of(b.image), (std::vector<u16>{r, s, p, q}));
    EXPECT_EQ(b.image.colour_key, r);
    ASSERT_NE(img_load_image("data\\tgas\\id.tga", &id.image), nullptr);
    EXPECT_EQ(pixels_of(id.image), (std::vector<u16>{p, q, r, s}));
}

TEST(TgaFiles, BuiltInFontPictureFromMemory) {
    struct Case {
        const char* what;
        std::string file;
        std::vector<u16> pixels;
        u32 key;
    } cases[] = {
        {"key colour present", tga_header(2, 2, 1, 16, 0x20) + words({0x1111, 0x781E}), {0x1111, 0x781E}, 0x781E},
        // Without it, the first stored pixel: the bottom-left one of a bottom-up file.
        {"bottom-up without it", tga_header(2, 1, 2, 16, 0x00) + words({0x2222, 0x3333}), {0x3333, 0x2222}, 0x2222},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Image im{};
        u16* px = img_load_image_from_memory(reinterpret_cast<const u8*>(k.file.data()),
                                             static_cast<u32>(k.file.size()), &im);
        ASSERT_NE(px, nullptr);
        EXPECT_EQ(pixels_of(im), k.pixels);
        EXPECT_EQ(im.colour_key, k.key);
        plat_free_ptr(im.pixels);
    }
    const std::string t24 = tga_header(2, 1, 1, 24, 0x20) + "abc";
    const std::string short16 = tga_header(2, 2, 2, 16, 0x20) + words({1, 2, 3});
    Image im{};
    EXPECT_EQ(img_load_image_from_memory(reinterpret_cast<const u8*>(t24.data()), static_cast<u32>(t24.size()), &im),
              nullptr);
    EXPECT_EQ(img_load_image_from_memory(reinterpret_cast<const u8*>(short16.data()),
                                         static_cast<u32>(short16.size()), &im),
              nullptr);
}

TEST(TgcFiles, StreamExpandsLiteralsAndRuns) {
    const std::string stream = words({0x8002, 0x1234, 0x03E0, 0x0003, 0x7FFF, 0xFFFF});
    std::vector<u16> out(8, 0xAAAA);
    EXPECT_EQ(img_rle_unpack(reinterpret_cast<const u8*>(stream.data()), static_cast<u32>(stream.size()), out.data(), 8),
              5);
    EXPECT_EQ(out, (std::vector<u16>{0x1234, 0x03E0, 0x7FFF, 0x7FFF, 0x7FFF, 0xAAAA, 0xAAAA, 0xAAAA}));
}

// Runs and literal counts come from the file; the output holds only the
// picture, and a stream that ends early ends the output there.
TEST(TgcFiles, RunsAreBoundedByThePictureAndTheStream) {
    struct Case {
        const char* what;
        std::string stream;
        i32 room;
        i32 written;
    } cases[] = {
        {"run longer than the picture", words({0x7FFF, 0x0101}), 4, 4},
        {"literals past the picture", words({0x8005, 1, 2, 3, 4, 5}), 3, 3},
        {"zero run writes nothing", words({0x0000, 0x1234, 0x0001, 0x4321}), 4, 1},
        {"literals cut by the end of the stream", words({0x8004, 1, 2}), 4, 2},
        {"run without its pixel", words({0x0003}), 4, 0},
        {"odd byte at the end", words({0x0002, 9}) + bytes({0x01}), 4, 2},
        {"no end marker", words({0x0001, 7}), 4, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<u16> out(static_cast<size_t>(k.room) + 4, 0xEEEE);
        EXPECT_EQ(img_rle_unpack(reinterpret_cast<const u8*>(k.stream.data()), static_cast<u32>(k.stream.size()),
                                 out.data(), k.room),
                  k.written);
        for (size_t i = static_cast<size_t>(k.room); i < out.size(); ++i) EXPECT_EQ(out[i], 0xEEEE);
    }
}

TEST(TgcFiles, TheTwinIsPreferredAndItsNameIsBuiltFromTheFirstDot) {
    DataFolder data;
    data.copy_fixture("t24_topdown.tga");
    const std::string tgc = words({2, 2}) + words({0x0003, 0x0123, 0x8001, 0x0456, 0xFFFF});
    data.put("t24_topdown.TGC", tgc);
    EXPECT_EQ(img_image_exists("data\\tgas\\t24_topdown.tga"), tgc.size());
    Loaded l;
    l.result = img_load_image("data\\tgas\\t24_topdown.tga", &l.image);
    ASSERT_NE(l.result, nullptr);
    EXPECT_EQ(l.image.width, 2);
    EXPECT_EQ(l.image.height, 2);
    EXPECT_EQ(pixels_of(l.image), (std::vector<u16>{0x0123, 0x0123, 0x0123, 0x0456}));
    EXPECT_EQ(l.image.colour_key, 0x0123u);

    // A packed twin that cannot fill its picture is refused.
    data.put("short.TGC", words({4, 4}) + words({0x0003, 0x0123, 0xFFFF}));
    data.put("short.tga", read_fixture("t24_topdown.tga"));
    Loaded s;
    EXPECT_EQ(img_load_image("data\\tgas\\short.tga", &s.image), nullptr);

    struct Name {
        std::string path, twin;
    } names[] = {
        {"data\\tgas\\a.tga", "data\\tgas\\a.TGC"},
        {"a.b.c", "a.TGC"},
        {"noext", "noext.TGC"},
        {"ctl\ta.tga", "ctl.TGC"},
        {"data\\v1.2\\tank.tga", "data\\v1.2\\tank.TGC"},
        {"data\\x.y\\sub\\name.tar.tga", "data\\x.y\\sub\\name.TGC"},
        {"./data/tank.tga", "./data/tank.TGC"},
        {std::string(300, 'x'), std::string(250, 'x') + ".TGC"},
    };
    for (const Name& n : names) {
        char out[260];
        img_tgc_twin_name(n.path.c_str(), out, sizeof out);
        EXPECT_EQ(std::string(out), n.twin);
    }
}

// A harness that loads mission after mission keeps what each picture decoded
// to: a load of the same bytes gets the picture a decode gives, and a file
// changed in place (same name and size, one pixel or a header word flipped),
// packed or not, is decoded again; a file that does not decode is never kept.
TEST(KeptPictures, OnlyTheSameBytesAreServedAndTheyLoadAsADecodeDoes) {
    DataFolder data;
    const std::string t24 = read_fixture("t24_topdown.tga");
    std::string pixel_changed = t24, turned = t24;
    pixel_changed[pixel_changed.size() - 1] ^= 0x40;
    turned[17] ^= 0x20;  // the rows run the other way
    const std::string tgc = words({2, 2}) + words({0x0003, 0x0123, 0x8001, 0x0456, 0xFFFF});
    std::string tgc_changed = tgc;
    tgc_changed[6] ^= 0x01;
    const std::string damaged = t24.substr(0, t24.size() - 1);
    struct Version {
        const char* what;
        const char* name;
        std::string contents;
        bool served;  // from what an earlier load kept
    } versions[] = {
        {"first load", "a.tga", t24, false},
        {"same bytes", "a.tga", t24, true},
        {"a pixel changed", "a.tga", pixel_changed, false},
        {"the pixel back", "a.tga", t24, false},
        {"rows turned", "a.tga", turned, false},
        {"packed, first load", "b.TGC", tgc, false},
        {"packed, same bytes", "b.TGC", tgc, true},
        {"packed, a run changed", "b.TGC", tgc_changed, false},
        {"damaged", "c.tga", damaged, false},
        {"damaged again", "c.tga", damaged, false},
    };
    const auto load = [&](const Version& v, Loaded& l) {
        // As the harness does, a file is named to the file layer before it changes.
        plat_forget_kept_file((std::string("data\\tgas\\") + v.name).c_str());
        data.put(v.name, v.contents);
        const std::string path = std::string("data\\tgas\\") + (v.name[0] == 'b' ? "b.tga" : v.name);
        l.result = img_load_image(path.c_str(), &l.image);
    };
    std::vector<std::vector<u16>> fresh;
    for (const Version& v : versions) {
        Loaded l;
        load(v, l);
        fresh.push_back(l.result ? pixels_of(l.image) : std::vector<u16>{});
        if (l.result) EXPECT_EQ(l.image.colour_key, l.image.pixels[0]);
    }
    ASSERT_NE(fresh[0], fresh[2]);
    ASSERT_NE(fresh[0], fresh[4]);
    ASSERT_NE(fresh[5], fresh[7]);
    ASSERT_TRUE(fresh[8].empty());

    // With the file layer keeping the files' bytes too (as the harness has
    // it), a picture is compared with them where they lie, to the same end.
    for (const bool files_kept : {false, true}) {
        SCOPED_TRACE(files_kept ? "files kept" : "files read");
        plat_keep_data_files(files_kept);
        img_keep_decoded_pictures(true);
        i32 uses = 0;
        for (size_t i = 0; i < std::size(versions); ++i) {
            SCOPED_TRACE(versions[i].what);
            Loaded l;
            l.image.x = 12;
            load(versions[i], l);
            uses += versions[i].served ? 1 : 0;
            EXPECT_EQ(img_kept_picture_uses, uses);
            EXPECT_EQ(l.result != nullptr, !fresh[i].empty());
            if (!l.result) continue;
            EXPECT_EQ(l.result, l.image.pixels);
            EXPECT_EQ(pixels_of(l.image), fresh[i]);
            EXPECT_EQ(l.image.colour_key, fresh[i][0]);
            EXPECT_EQ(l.image.texture_id, 0);
            EXPECT_EQ(l.image.x, 12);
            // The caller owns its pixels: drawing on them leaves the kept ones alone.
            l.image.pixels[0] ^= 0x7FFF;
        }
        Loaded again;
        load(versions[0], again);
        EXPECT_EQ(pixels_of(again.image), fresh[0]);
    }
    plat_keep_data_files(false);
    img_keep_decoded_pictures(false);
    EXPECT_EQ(img_kept_picture_uses, 0);
}

TEST(TgcFiles, BlobsThatCannotFillTheirPictureAreRefused) {
    const std::string cases[] = {
        words({2}),                                    // no size words
        words({0, 5}) + words({0x0001, 1, 0xFFFF}),    // empty picture
        words({0xFFFF, 0xFFFF}) + words({0x7FFF, 1}),  // huge picture, one run
        words({3, 1}) + words({0x0002, 1, 0xFFFF}),    // ends one pixel early
    };
    for (const std::string& c : cases) {
        u8* blob = static_cast<u8*>(plat_alloc(static_cast<i32>(c.size())));
        std::copy(c.begin(), c.end(), blob);
        Image im{};
        EXPECT_EQ(img_unpack_tgc(blob, static_cast<u32>(c.size()), &im), nullptr);
        EXPECT_EQ(im.pixels, nullptr);
    }
}

// Our TGC writer's blobs are read back by the loader's own decoder into the
// same picture: runs and literal stretches past the longest count, the end
// marker's value as a pixel, bit 15 kept, the sides at the size words' limit.
TEST(TgcWriter, BlobsReadBackThroughTheDecoder) {
    struct Case {
        const char* what;
        i32 w, h;
        std::vector<u16> px;
    };
    auto make = [](i32 n, auto f) {
        std::vector<u16> v(static_cast<size_t>(n));
        for (i32 i = 0; i < n; ++i) v[static_cast<size_t>(i)] = f(i);
        return v;
    };
    const Case cases[] = {
        {"one pixel", 1, 1, {0x1234}},
        {"a run longer than one count", 400, 100, make(40000, [](i32) { return u16{0x03E0}; })},
        {"literals longer than one count", 700, 100, make(70000, [](i32 i) { return static_cast<u16>(i * 7); })},
        {"end marker and bit 15 as pixels", 3, 2, {0xFFFF, 0xFFFF, 0x8000, 0xFFFF, 0x7FFF, 0x8001}},
        {"widest row", 0xFFFF, 1, make(0xFFFF, [](i32 i) { return static_cast<u16>(i / 5); })},
        {"runs and literals mixed", 17, 9, make(153, [](i32 i) { return static_cast<u16>(i % 11 < 6 ? 9 : i); })},
    };
    for (const Case& c : cases) {
        const u32 size = img_pack_tgc(c.px.data(), c.w, c.h, nullptr);
        ASSERT_GT(size, 4u) << c.what;
        u8* blob = static_cast<u8*>(plat_alloc(static_cast<i32>(size)));
        EXPECT_EQ(img_pack_tgc(c.px.data(), c.w, c.h, blob), size) << c.what;
        Image im{};
        u16* px = img_unpack_tgc(blob, size, &im);
        ASSERT_NE(px, nullptr) << c.what;
        EXPECT_EQ(im.width, c.w) << c.what;
        EXPECT_EQ(im.height, c.h) << c.what;
        EXPECT_EQ(std::vector<u16>(px, px + c.px.size()), c.px) << c.what;
        plat_free_ptr(px);
    }
}

TEST(TgcWriter, WritesTheDocumentedStream) {
    const u16 px[] = {0x1234, 0x03E0, 0x7FFF, 0x7FFF, 0x7FFF};
    std::string blob(img_pack_tgc(px, 5, 1, nullptr), '\0');
    img_pack_tgc(px, 5, 1, reinterpret_cast<u8*>(blob.data()));
    EXPECT_EQ(blob, words({5, 1, 0x8002, 0x1234, 0x03E0, 0x0003, 0x7FFF, 0xFFFF}));
}

TEST(TgcWriter, RefusesPicturesTheSizeWordsCannotHold) {
    const std::vector<u16> px(0x10000, 1);
    const struct {
        const u16* pixels;
        i32 w, h;
    } cases[] = {{px.data(), 0, 1}, {px.data(), 1, 0}, {px.data(), 0x10000, 1}, {px.data(), 1, 0x10000},
                 {px.data(), -1, 1}, {nullptr, 1, 1}};
    for (const auto& c : cases) EXPECT_EQ(img_pack_tgc(c.pixels, c.w, c.h, nullptr), 0u) << c.w << " x " << c.h;
}

// Our writer's files are byte for byte what ffmpeg read back when the fixtures
// were made, and ffmpeg's decode of them is the picture written.
TEST(TgaWriter, WritesFilesOutsideDecodersRead) {
    std::vector<u16> picture(5 * 3);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<u16>(0x0421 * i + 0x1F * (i % 3));
    picture[4] |= 0x8000;  // bit 15 goes out as the TGA attribute bit

    TempFolder folder;
    ASSERT_TRUE(img_write_tga("w.tga", picture.data(), 5, 3));
    std::ifstream in("w.tga", std::ios::binary);
    const std::string written(std::istreambuf_iterator<char>(in), {});
    if (const char* out = std::getenv("DUNMERE_TGA_WRITER_OUT")) std::ofstream(out, std::ios::binary) << written;

    EXPECT_EQ(written.substr(0, 18), bytes({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 3, 0, 0x10, 0x20}));
    EXPECT_EQ(written, read_fixture("written16.tga"));
    const std::string decoded = read_fixture("written16.rgb555");
    ASSERT_EQ(decoded.size(), picture.size() * 2);
    for (size_t i = 0; i < picture.size(); ++i)
        EXPECT_EQ(static_cast<u8>(decoded[2 * i]) | (static_cast<u8>(decoded[2 * i + 1]) & 0x7F) << 8,
                  picture[i] & 0x7FFF);

    // And it reads back through our own loader unchanged, bit 15 included.
    ExitGuard guard;
    Loaded l;
    ASSERT_NE(img_load_image("w.tga", &l.image), nullptr);
    EXPECT_EQ(pixels_of(l.image), picture);

    EXPECT_FALSE(img_write_tga("x.tga", picture.data(), 0, 3));
    EXPECT_FALSE(img_write_tga("x.tga", nullptr, 5, 3));
}

TEST(TgaWriter, ScreenExportCutsAtTheCornerAndScales) {
    std::vector<u16> frame(40 * 30);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<u16>(i);
    draw_target = DrawTarget{frame.data(), frame.data(), 40, 30, 0, 0, 40, 30};
    TempFolder folder;
    ExitGuard guard;
    struct Case {
        i32 x0, y0, w, h;
    } cases[] = {{0, 0, 40, 30}, {10, 6, 15, 12}, {0, 0, 80, 60}, {-8, -4, 12, 9}, {39, 29, 3, 3}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x0 << "," << k.y0 << " " << k.w << "x" << k.h);
        img_export_screen_tga("shot.tga", k.x0, k.y0, k.w, k.h);
        Loaded l;
        ASSERT_NE(img_load_image("shot.tga", &l.image), nullptr);
        ASSERT_EQ(l.image.width, k.w);
        ASSERT_EQ(l.image.height, k.h);
        const f32 sx = (40.0f - static_cast<f32>(k.x0)) / static_cast<f32>(k.w);
        const f32 sy = (30.0f - static_cast<f32>(k.y0)) / static_cast<f32>(k.h);
        for (i32 i = 0; i < k.h; ++i)
            for (i32 j = 0; j < k.w; ++j) {
                i32 col = static_cast<i32>(static_cast<f32>(j) * sx + static_cast<f32>(k.x0));
                i32 row = static_cast<i32>(static_cast<f32>(i) * sy + static_cast<f32>(k.y0));
                col = col < 0 ? 0 : col > 39 ? 39 : col;
                row = row < 0 ? 0 : row > 29 ? 29 : row;
                ASSERT_EQ(l.image.pixels[i * k.w + j], frame[row * 40 + col]) << j << "," << i;
            }
    }
    draw_target = DrawTarget{};
}

// The 3D device draws its models over the picture on screen, not into the
// frame buffer: with it on, the debrief's snapshot is taken from the screen.
TEST(TgaWriter, WithHardware3DTheScreenExportTakesThePictureShown) {
    FakeClock clock;
    ExitGuard exits;
    MainWindow window;
    ASSERT_TRUE(window.ok());
    TempFolder folder;
    hardware_3d_on = 0;
    ASSERT_EQ(plat_open_display(640, 480, 16), 1);
    const auto paint = [](u16 seed) {
        i32 w = 0, h = 0;
        u16* f = plat_get_frame_buffer(&w, &h);
        for (i32 i = 0; i < w * h; ++i) f[i] = static_cast<u16>((i * 37 + seed) & 0x7FFF);
        return std::vector<u16>(f, f + w * h);
    };
    const std::vector<u16> shown = paint(5);
    plat_present_frame();
    const std::vector<u16> next = paint(9);  // the next frame, its models not drawn yet
    for (bool with_3d : {true, false}) {
        SCOPED_TRACE(with_3d ? "hardware 3D" : "software");
        hardware_3d_on = with_3d ? 1 : 0;
        img_export_screen_tga("shot.tga", 0, 20, 320, 230);
        hardware_3d_on = 0;
        const std::vector<u16>& want = with_3d ? shown : next;
        Loaded l;
        ASSERT_NE(img_load_image("shot.tga", &l.image), nullptr);
        ASSERT_EQ(l.image.width, 320);
        ASSERT_EQ(l.image.height, 230);
        for (i32 i = 0; i < 230; ++i)
            for (i32 j = 0; j < 320; ++j)
                ASSERT_EQ(l.image.pixels[i * 320 + j], want[(i * 2 + 20) * 640 + j * 2]) << j << "," << i;
    }
    plat_close_display();
}

TEST(AlphaImages, AlphaComesFromTheMaskBrightness) {
    struct Case {
        u16 mask;
        i32 alpha;
    } cases[] = {
        {0x7FFF, 31}, {0x0000, 0}, {img_pixel(16, 16, 16), 16}, {img_pixel(15, 15, 15), 15},
        {img_pixel(31, 0, 0), 10}, {img_pixel(31, 31, 0), 20}, {0x8000, 0},
    };
    // Odd pixel counts included: the last pixel keeps its alpha too.
    for (i32 count : {7, 8}) {
        std::vector<u16> colour(static_cast<size_t>(count)), mask(static_cast<size_t>(count));
        for (i32 i = 0; i < count; ++i) {
            colour[i] = static_cast<u16>(0x8000 | (0x1234 + i));
            mask[i] = cases[i % 7].mask;
        }
        Image im{static_cast<u16*>(plat_alloc(count * 2)), count, 1, 0, 0, 0, 0};
        std::copy(colour.begin(), colour.end(), im.pixels);
        Image m{mask.data(), count, 1, 0, 0, 0, 0};
        ASSERT_NE(img_add_alpha_plane(&im, &m), nullptr);
        for (i32 i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(img_alpha_at(im.pixels, count, i), cases[i % 7].alpha);
            EXPECT_EQ(im.pixels[i] & 0x7FFF, colour[i] & 0x7FFF);
            EXPECT_EQ((im.pixels[i] >> 15) != 0, cases[i % 7].alpha >= 16);
        }
        plat_free_ptr(im.pixels);
    }
    // A mask of another size is refused, and the image keeps its pixels.
    u16 one = 5;
    std::vector<u16> two(2);
    Image a{&one, 1, 1, 0, 0, 0, 0}, b{two.data(), 2, 1, 0, 0, 0, 0};
    EXPECT_EQ(img_add_alpha_plane(&a, &b), nullptr);
    EXPECT_EQ(a.pixels, &one);
}

}  // namespace image_test_cpp
