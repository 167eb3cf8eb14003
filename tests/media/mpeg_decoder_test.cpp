// The MPEG-1 decoder against the frames ffmpeg's own decoder gives for the
// same files (tests/media/fixtures/make_video_fixtures.sh).
#include "media/mpeg_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "media/image.h"
#include "media/video.h"
#include "mpeg_streams.h"
#include "support/harness.h"

namespace mpeg_decoder_test_cpp {

namespace {

std::vector<u8> read_fixture(const std::string& name) {
    std::ifstream in(std::string(DUNMERE_FIXTURES) + "/" + name, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The expected frames as 32-bit pixels (R, G, B, 0 bytes little-endian).
std::vector<std::vector<u32>> expected_frames(const std::string& name, i32 width, i32 height) {
    const std::vector<u8> raw = read_fixture(name);
    const std::size_t frame_bytes = static_cast<std::size_t>(width) * height * 4;
    std::vector<std::vector<u32>> frames;
    for (std::size_t at = 0; at + frame_bytes <= raw.size(); at += frame_bytes) {
        std::vector<u32> f(static_cast<std::size_t>(width) * height);
        for (std::size_t i = 0; i < f.size(); ++i) {
            const u8* p = &raw[at + i * 4];
            f[i] = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24);
        }
        frames.push_back(std::move(f));
    }
    return frames;
}

// A stream file in a temporary file, optionally with bytes before and
// after it (as an archive member sits among others).
struct StreamFile {
    FILE* file = nullptr;
    u32 length = 0;
    StreamFile(const std::vector<u8>& stream, std::size_t before = 0, std::size_t after = 0) {
        file = std::tmpfile();
        const std::vector<u8> junk(before > after ? before : after, 0x47);
        put(junk, before);
        put(stream, stream.size());
        put(junk, after);
        std::fseek(file, static_cast<long>(before), SEEK_SET);
        length = static_cast<u32>(stream.size());
    }
    void put(const std::vector<u8>& bytes, std::size_t n) {
        if (n) std::fwrite(bytes.data(), 1, n, file);
    }
    ~StreamFile() {
        mpeg_close();
        std::fclose(file);
    }
};

class MpegDecoder : public ::testing::Test {
protected:
    void SetUp() override { mpeg_set_option(MPEG_OPTION_DITHER, MPEG_DITHER_FULL_COLOUR); }
    void TearDown() override { mpeg_close(); }

    // Every picture up to the end of the stream.
    static std::vector<std::vector<u32>> decode_all(const VideoInfo& info) {
        std::vector<std::vector<u32>> out;
        while (const u32* p = mpeg_next_picture()) {
            out.emplace_back(p, p + static_cast<std::size_t>(info.width) * info.height);
            if (out.size() > 1000) break;
        }
        return out;
    }
};

TEST_F(MpegDecoder, PicturesEqualFfmpegsInDisplayOrderThroughTheReorderedEnd) {
    StreamFile s(read_fixture("bframes.mpg"));
    VideoInfo info{};
    ASSERT_EQ(mpeg_open(s.file, s.length, &info), 1);
    EXPECT_EQ(info.width, 48);
    EXPECT_EQ(info.height, 32);
    EXPECT_EQ(info.bits_per_pixel, 32);
    EXPECT_FLOAT_EQ(info.picture_rate, 24.0f);
    const auto expected = expected_frames("bframes.rgb0", 48, 32);
    ASSERT_EQ(expected.size(), 12u);
    const auto got = decode_all(info);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "picture " << i;
    EXPECT_EQ(mpeg_next_picture(), nullptr) << "the end of the stream stays the end";

    // Rewound, the same pictures again.
    ASSERT_EQ(mpeg_rewind(), 1);
    const auto again = decode_all(info);
    ASSERT_EQ(again.size(), expected.size());
    EXPECT_EQ(again.front(), expected.front());
    EXPECT_EQ(again.back(), expected.back());
}

TEST_F(MpegDecoder, SizeIsWholeMacroblocksAndThePaddingRepeatsTheEdge) {
    StreamFile s(read_fixture("odd.mpg"));
    VideoInfo info{};
    ASSERT_EQ(mpeg_open(s.file, s.length, &info), 1);
    ASSERT_EQ(info.width, 48);
    ASSERT_EQ(info.height, 32);
    const auto expected = expected_frames("odd.rgb0", 40, 24);
    const auto got = decode_all(info);
    ASSERT_EQ(got.size(), expected.size());
    ASSERT_EQ(got.size(), 6u);
    for (std::size_t f = 0; f < got.size(); ++f) {
        for (i32 y = 0; y < 32; ++y) {
            const i32 sy = y < 24 ? y : 23;
            for (i32 x = 0; x < 48; ++x) {
                const i32 sx = x < 40 ? x : 39;
                ASSERT_EQ(got[f][y * 48 + x], expected[f][sy * 40 + sx]) << "picture " << f << " at " << x << "," << y;
            }
        }
    }
}

// A picture of width x height as the decoder hands it out at out_width x
// out_height: what overlaps, then the last column and row repeated.
std::vector<u32> padded(const std::vector<u32>& picture, i32 width, i32 height, i32 out_width, i32 out_height) {
    std::vector<u32> out(static_cast<std::size_t>(out_width) * out_height);
    for (i32 y = 0; y < out_height; ++y) {
        const i32 sy = y < height ? y : height - 1;
        for (i32 x = 0; x < out_width; ++x) out[y * out_width + x] = picture[sy * width + (x < width ? x : width - 1)];
    }
    return out;
}

// Rows that are not whole blocks of the colour converter (8 pixels), or
// narrower than one: every column comes out converted, and nothing is
// written past the end of a row.
TEST_F(MpegDecoder, RowsOfAnyWidthConvertWhole) {
    struct Case {
        const char* name;
        i32 width, height;      // of the pictures in the stream
        i32 padded_width, padded_height;
        std::size_t pictures;
    };
    const Case cases[] = {
        {"ragged", 42, 24, 48, 32, 6},
        {"narrow", 2, 32, 16, 32, 6},
    };
    for (const Case& c : cases) {
        StreamFile s(read_fixture(std::string(c.name) + ".mpg"));
        VideoInfo info{};
        ASSERT_EQ(mpeg_open(s.file, s.length, &info), 1) << c.name;
        ASSERT_EQ(info.width, c.padded_width) << c.name;
        ASSERT_EQ(info.height, c.padded_height) << c.name;
        const auto expected = expected_frames(std::string(c.name) + ".rgb0", c.width, c.height);
        ASSERT_EQ(expected.size(), c.pictures) << c.name;
        const auto got = decode_all(info);
        ASSERT_EQ(got.size(), expected.size()) << c.name;
        for (std::size_t f = 0; f < got.size(); ++f)
            EXPECT_EQ(got[f], padded(expected[f], c.width, c.height, info.width, info.height)) << c.name << " picture " << f;
        mpeg_close();
    }
}

// A later sequence header may give another picture size: the pictures keep
// the size the stream opened with, the smaller ones padded and the larger
// ones cut, in order. FFmpeg lets go of the picture it holds back for
// reordering when the size changes (its own player shows one fewer too), so
// one picture at the change may be missing.
TEST_F(MpegDecoder, APictureSizeChangedMidStreamKeepsTheOpenedSize) {
    const std::vector<u8> large = read_fixture("bframes.mpg");
    const std::vector<u8> small = read_fixture("narrow.mpg");
    const auto large_frames = expected_frames("bframes.rgb0", 48, 32);
    const auto small_frames = expected_frames("narrow.rgb0", 2, 32);
    ASSERT_EQ(large_frames.size(), 12u);
    ASSERT_EQ(small_frames.size(), 6u);
    struct Case {
        const char* what;
        bool large_first;
        i32 width, height;
    };
    const Case cases[] = {{"larger, then smaller", true, 48, 32}, {"smaller, then larger", false, 16, 32}};
    for (const Case& c : cases) {
        std::vector<u8> stream = c.large_first ? large : small;
        const std::vector<u8>& second = c.large_first ? small : large;
        stream.insert(stream.end(), second.begin(), second.end());
        StreamFile s(stream);
        VideoInfo info{};
        ASSERT_EQ(mpeg_open(s.file, s.length, &info), 1) << c.what;
        ASSERT_EQ(info.width, c.width) << c.what;
        ASSERT_EQ(info.height, c.height) << c.what;
        std::vector<std::vector<u32>> expected;
        for (int part = 0; part < 2; ++part) {
            const bool is_large = (part == 0) == c.large_first;
            for (const auto& f : is_large ? large_frames : small_frames)
                expected.push_back(is_large ? padded(f, 48, 32, info.width, info.height)
                                            : padded(f, 2, 32, info.width, info.height));
        }
        const auto got = decode_all(info);
        ASSERT_GE(got.size() + 1, expected.size()) << c.what;
        ASSERT_LE(got.size(), expected.size()) << c.what;
        std::size_t at = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            while (at < expected.size() && got[i] != expected[at]) ++at;
            ASSERT_LT(at, expected.size()) << c.what << ": picture " << i << " is none of those expected, in order";
            ++at;
        }
        EXPECT_EQ(got.front(), expected.front()) << c.what;
        EXPECT_EQ(got.back(), expected.back()) << c.what;
        mpeg_close();
    }
}

// The caller sized its pictures by what open described: a rewind that finds
// another header where the stream began (the file changed under it) fits the
// pictures to the opened size.
TEST_F(MpegDecoder, ARewindKeepsTheOpenedSize) {
    const std::vector<u8> large = read_fixture("bframes.mpg");
    const std::vector<u8> small = read_fixture("narrow.mpg");
    StreamFile s(large);
    VideoInfo info{};
    ASSERT_EQ(mpeg_open(s.file, s.length, &info), 1);
    ASSERT_EQ(info.width, 48);
    ASSERT_EQ(info.height, 32);
    ASSERT_NE(mpeg_next_picture(), nullptr);
    std::fseek(s.file, 0, SEEK_SET);
    std::fwrite(small.data(), 1, small.size(), s.file);
    const std::vector<u8> rest(large.size() - small.size(), 0);
    std::fwrite(rest.data(), 1, rest.size(), s.file);
    ASSERT_EQ(mpeg_rewind(), 1);
    const auto expected = expected_frames("narrow.rgb0", 2, 32);
    const auto got = decode_all(info);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], padded(expected[i], 2, 32, 48, 32)) << "picture " << i;
}

// The player takes its pictures straight in 5:5:5: each must be the
// full-colour picture converted, whatever the size (whole macroblocks or
// not, odd, changing mid-stream), and nothing may be written past the
// picture.
TEST_F(MpegDecoder, PicturesIn555AreTheFullColourPicturesConverted) {
    using namespace mpeg_streams;
    struct Case {
        const char* what;
        std::vector<u8> bytes;
        std::size_t pictures;
    };
    const Case cases[] = {
        {"48x32", read_fixture("bframes.mpg"), 12},
        {"40x24", read_fixture("odd.mpg"), 6},
        {"42x24", read_fixture("ragged.mpg"), 6},
        {"2x32", read_fixture("narrow.mpg"), 6},
        {"39x23", with_picture_size(read_fixture("odd.mpg"), 39, 23), 6},
        {"47x31", with_picture_size(read_fixture("bframes.mpg"), 47, 31), 12},
        {"48x32, then 2x32", joined(read_fixture("bframes.mpg"), read_fixture("narrow.mpg")), 17},
        {"2x32, then 48x32", joined(read_fixture("narrow.mpg"), read_fixture("bframes.mpg")), 17},
    };
    constexpr u16 GUARD = 0xBEEF;
    for (const Case& c : cases) {
        StreamFile s(c.bytes);
        VideoInfo info{};
        ASSERT_EQ(mpeg_open(s.file, s.length, &info), 1) << c.what;
        const std::size_t n = static_cast<std::size_t>(info.width) * info.height;
        std::vector<std::vector<u16>> expected;
        for (const auto& full : decode_all(info)) {
            std::vector<u16> p(n);
            vid_convert_row_to_555(full.data(), p.data(), info.width, info.height, info.width * 4);
            expected.push_back(p);
        }
        ASSERT_EQ(expected.size(), c.pictures) << c.what;
        ASSERT_EQ(mpeg_rewind(), 1) << c.what;
        std::vector<std::vector<u16>> got;
        std::vector<u16> out(n + 64, GUARD);
        while (mpeg_next_picture_555(out.data()) && got.size() <= c.pictures) {
            got.emplace_back(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
            for (std::size_t i = n; i < out.size(); ++i) ASSERT_EQ(out[i], GUARD) << c.what << ": written past the picture";
        }
        ASSERT_EQ(got.size(), expected.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << c.what << ", picture " << i;
        EXPECT_EQ(mpeg_next_picture_555(out.data()), 0) << c.what << ": the end stays the end";
        mpeg_close();
    }
    EXPECT_EQ(mpeg_next_picture_555(nullptr), 0) << "no stream open";
}

// Runs check under each row kernel of the 4:2:0 conversion this processor
// has, narrowest first, and gives the widest back after.
template <typename Check>
void under_each_kernel(Check check) {
    const i32 kept = mpeg_kernel_limit;
    for (i32 kernel = MPEG_KERNEL_PLAIN; kernel <= mpeg_widest_kernel(); ++kernel) {
        SCOPED_TRACE(::testing::Message() << "row kernel " << kernel);
        mpeg_kernel_limit = kernel;
        check();
        if (::testing::Test::HasFatalFailure()) break;
    }
    mpeg_kernel_limit = kept;
}

// The 5:5:5 pictures of the test streams and of the demo's menu video are
// pinned: however the decoder gets from its YUV planes to 5:5:5 words, the
// player must show the very same pixels.
TEST_F(MpegDecoder, PicturesIn555AreUnchanged) {
    using namespace mpeg_streams;
    std::ifstream demo_file(demo_data_folder() + "/vids/column.MPG", std::ios::binary);
    const std::vector<u8> demo((std::istreambuf_iterator<char>(demo_file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(demo.empty()) << "the demo's menu video";
    struct Case {
        const char* what;
        std::vector<u8> bytes;
        std::size_t pictures;
        u64 digest;
    };
    const Case cases[] = {
        {"48x32", read_fixture("bframes.mpg"), 12, 12349041673443405088ull},
        {"40x24", read_fixture("odd.mpg"), 6, 86515905422431368ull},
        {"42x24", read_fixture("ragged.mpg"), 6, 3834265747813584191ull},
        {"2x32", read_fixture("narrow.mpg"), 6, 10561867932965623807ull},
        {"39x23", with_picture_size(read_fixture("odd.mpg"), 39, 23), 6, 15104555404592957410ull},
        {"47x31", with_picture_size(read_fixture("bframes.mpg"), 47, 31), 12, 15548410795738976880ull},
        {"48x32, then 2x32", joined(read_fixture("bframes.mpg"), read_fixture("narrow.mpg")), 17, 4187644185680723782ull},
        {"2x32, then 48x32", joined(read_fixture("narrow.mpg"), read_fixture("bframes.mpg")), 17, 14082714401536890498ull},
        {"the demo's 192x144", demo, 72, 7049532481719585491ull},
    };
    under_each_kernel([&] {
        for (const Case& c : cases) {
            StreamFile s(c.bytes);
            VideoInfo info{};
            ASSERT_EQ(mpeg_open(s.file, s.length, &info), 1) << c.what;
            std::vector<u16> picture(static_cast<std::size_t>(info.width) * info.height);
            u64 digest = 14695981039346656037ull;
            std::size_t pictures = 0;
            while (pictures <= c.pictures && mpeg_next_picture_555(picture.data())) {
                ++pictures;
                for (u16 w : picture) {
                    digest = (digest ^ (w & 0xFF)) * 1099511628211ull;
                    digest = (digest ^ (w >> 8)) * 1099511628211ull;
                }
            }
            EXPECT_EQ(pictures, c.pictures) << c.what;
            EXPECT_EQ(digest, c.digest) << c.what;
            mpeg_close();
        }
    });
}

TEST_F(MpegDecoder, ReadsOnlyTheStreamsBytesFromWhereTheFileStands) {
    const std::vector<u8> stream = read_fixture("bframes.mpg");
    // Another copy of the stream right after it: reading on would give 24.
    std::vector<u8> twice = stream;
    twice.insert(twice.end(), stream.begin(), stream.end());
    StreamFile s(twice, 1000, 0);
    VideoInfo info{};
    ASSERT_EQ(mpeg_open(s.file, s.length / 2, &info), 1);
    const auto expected = expected_frames("bframes.rgb0", 48, 32);
    const auto got = decode_all(info);
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_EQ(got.back(), expected.back());
    // The rewind goes back to the stream's start, not the file's.
    ASSERT_EQ(mpeg_rewind(), 1);
    const u32* first = mpeg_next_picture();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::vector<u32>(first, first + 48 * 32), expected.front());
}

TEST_F(MpegDecoder, RefusesWhatItCannotOpen) {
    const std::vector<u8> stream = read_fixture("bframes.mpg");
    {
        mpeg_set_option(MPEG_OPTION_DITHER, 0);
        StreamFile s(stream);
        VideoInfo info{};
        EXPECT_EQ(mpeg_open(s.file, s.length, &info), 0) << "only full colour is offered";
        mpeg_set_option(MPEG_OPTION_DITHER, MPEG_DITHER_FULL_COLOUR);
    }
    {
        StreamFile s(stream), t(stream);
        VideoInfo info{};
        ASSERT_EQ(mpeg_open(s.file, s.length, &info), 1);
        EXPECT_EQ(mpeg_open(t.file, t.length, &info), 0) << "one stream at a time";
        mpeg_close();
        EXPECT_EQ(mpeg_next_picture(), nullptr);
        EXPECT_EQ(mpeg_rewind(), 0);
    }
    struct Case {
        const char* what;
        std::vector<u8> bytes;
    };
    std::vector<u8> zero_size(stream.begin(), stream.begin() + 12);
    zero_size[4] = zero_size[5] = 0;
    zero_size[6] &= 0x0F;
    const Case cases[] = {
        {"empty", {}},
        {"no start codes", std::vector<u8>(5000, 0x5A)},
        {"cut inside the sequence header", std::vector<u8>(stream.begin(), stream.begin() + 8)},
        {"a picture size of 0", zero_size},
    };
    for (const Case& c : cases) {
        StreamFile s(c.bytes);
        VideoInfo info{};
        EXPECT_EQ(mpeg_open(s.file, s.length, &info), 0) << c.what;
    }
}

TEST_F(MpegDecoder, DamagedStreamsEndWithoutHarm) {
    const std::vector<u8> stream = read_fixture("bframes.mpg");
    u32 seed = 12345;
    auto next = [&seed] {
        seed = seed * 214013u + 2531011u;
        return (seed >> 16) & 0x7FFF;
    };
    struct Case {
        const char* what;
        std::vector<u8> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"cut in half", std::vector<u8>(stream.begin(), stream.begin() + stream.size() / 2)});
    std::vector<u8> header_then_noise(stream.begin(), stream.begin() + 12);
    for (int i = 0; i < 4000; ++i) header_then_noise.push_back(static_cast<u8>(next()));
    cases.push_back({"a header, then noise", header_then_noise});
    std::vector<u8> flipped = stream;
    for (int i = 0; i < 200; ++i) flipped[20 + next() % (flipped.size() - 20)] ^= static_cast<u8>(1 << (next() % 8));
    cases.push_back({"bits flipped all over", flipped});
    for (const Case& c : cases) {
        StreamFile s(c.bytes);
        VideoInfo info{};
        ASSERT_EQ(mpeg_open(s.file, s.length, &info), 1) << c.what;
        EXPECT_LE(decode_all(info).size(), 100u) << c.what;
        mpeg_close();
    }
}

// libswscale's full colour of a 4:2:0 picture cut to 5:5:5: what the direct
// pass must give.
std::vector<u16> swscale_555(const std::vector<u8> planes[3], const i32 strides[3], i32 width, i32 height) {
    SwsContext* scaler = sws_getContext(width, height, AV_PIX_FMT_YUV420P, width, height, AV_PIX_FMT_RGB0,
                                        SWS_BICUBIC, nullptr, nullptr, nullptr);
    EXPECT_NE(scaler, nullptr);
    if (!scaler) return {};
    // Rows with room for the converter's whole blocks of pixels.
    const i32 stride = (width + 15) / 16 * 16;
    std::vector<u32> full(static_cast<std::size_t>(stride) * height);
    const u8* from[4] = {planes[0].data(), planes[1].data(), planes[2].data(), nullptr};
    const int from_strides[4] = {strides[0], strides[1], strides[2], 0};
    u8* to[4] = {reinterpret_cast<u8*>(full.data()), nullptr, nullptr, nullptr};
    const int to_strides[4] = {stride * 4, 0, 0, 0};
    EXPECT_EQ(sws_scale(scaler, from, from_strides, 0, height, to, to_strides), height);
    sws_freeContext(scaler);
    std::vector<u16> out(static_cast<std::size_t>(width) * height);
    for (i32 y = 0; y < height; ++y)
        mpeg_pixels_to_555(full.data() + static_cast<std::size_t>(y) * stride, out.data() + static_cast<std::size_t>(y) * width,
                           width);
    return out;
}

// Every luma value under every chroma pair: a picture whose chroma planes
// hold each (U, V) once, its luma stepping through the values four at a
// time, 64 pictures in all.
TEST(VideoConversion, FourTwoZeroGivesSwscalesColoursForEveryValue) {
    constexpr i32 W = 512, H = 512;
    std::vector<u8> planes[3] = {std::vector<u8>(W * H), std::vector<u8>(W / 2 * H / 2), std::vector<u8>(W / 2 * H / 2)};
    const i32 strides[3] = {W, W / 2, W / 2};
    for (i32 v = 0; v < H / 2; ++v)
        for (i32 u = 0; u < W / 2; ++u) {
            planes[1][static_cast<std::size_t>(v * W / 2 + u)] = static_cast<u8>(u);
            planes[2][static_cast<std::size_t>(v * W / 2 + u)] = static_cast<u8>(v);
        }
    std::vector<u16> got(W * H);
    const u8* const from[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
    for (i32 base = 0; base < 256; base += 4) {
        for (i32 y = 0; y < H; ++y)
            for (i32 x = 0; x < W; ++x)
                planes[0][static_cast<std::size_t>(y * W + x)] = static_cast<u8>(base + (y & 1) * 2 + (x & 1));
        const std::vector<u16> expected = swscale_555(planes, strides, W, H);
        under_each_kernel([&] {
            std::fill(got.begin(), got.end(), u16{0xBEEF});
            mpeg_yuv420_to_555(from, strides, W, H, got.data(), W);
            for (i32 i = 0; i < W * H; ++i)
                ASSERT_EQ(got[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i)])
                    << "Y " << static_cast<int>(planes[0][static_cast<std::size_t>(i)]) << ", U " << (i % W) / 2
                    << ", V " << (i / W) / 2;
        });
        if (HasFatalFailure()) return;
    }
}

// Pictures of every width up to a few blocks of sixteen, and wider ones
// whose rows end in each size of step the conversion takes (64, 32, 16 and
// single pixels), under some odd heights, rows apart by more than their
// width: each row whole, no word written outside the picture. An odd height
// gives the rows of the even picture one row taller.
TEST(VideoConversion, FourTwoZeroPicturesOfAnyShape) {
    std::mt19937 rng(2024);
    constexpr u16 GUARD = 0xBEEF;
    std::vector<i32> widths;
    for (i32 width = 1; width <= 70; ++width) widths.push_back(width);
    for (i32 width : {79, 80, 81, 95, 96, 97, 111, 112, 113, 127, 128, 129, 143, 193}) widths.push_back(width);
    for (i32 height : {1, 2, 3, 6, 7}) {
        for (i32 width : widths) {
            SCOPED_TRACE(::testing::Message() << width << "x" << height);
            const i32 even = height + height % 2;
            const i32 cw = (width + 1) / 2;
            const i32 strides[3] = {width + 5, cw + 3, cw + 7};
            std::vector<u8> planes[3] = {std::vector<u8>(static_cast<std::size_t>(strides[0]) * even),
                                         std::vector<u8>(static_cast<std::size_t>(strides[1]) * even / 2),
                                         std::vector<u8>(static_cast<std::size_t>(strides[2]) * even / 2)};
            for (auto& plane : planes)
                for (u8& b : plane) b = static_cast<u8>(rng());
            const std::vector<u16> expected = swscale_555(planes, strides, width, even);
            const i32 out_stride = width + 9;
            const u8* const from[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
            under_each_kernel([&] {
                std::vector<u16> out(static_cast<std::size_t>(out_stride) * (height + 1), GUARD);
                mpeg_yuv420_to_555(from, strides, width, height, out.data(), out_stride);
                for (i32 y = 0; y <= height; ++y)
                    for (i32 x = 0; x < out_stride; ++x) {
                        const u16 word = out[static_cast<std::size_t>(y * out_stride + x)];
                        if (y == height || x >= width)
                            ASSERT_EQ(word, GUARD) << "written outside, at " << x << "," << y;
                        else
                            ASSERT_EQ(word, expected[static_cast<std::size_t>(y * width + x)]) << x << "," << y;
                    }
            });
            if (HasFatalFailure()) return;
        }
    }
}

TEST(VideoConversion, FollowsTheFiveBitRule) {
    struct Case {
        u32 in;
        u16 out;
    };
    const Case cases[] = {
        {0x00000000, 0x0000}, {0x00FFFFFF, 0x7FFF}, {0x000000F8, 0x7C00}, {0x0000F800, 0x03E0},
        {0x00F80000, 0x001F}, {0x00070707, 0x0000}, {0xFF000000, 0x0000}, {0x00102030, 0x1882},
    };
    for (const Case& c : cases) {
        u16 out = 0xABCD;
        vid_convert_row_to_555(&c.in, &out, 1, 1, 4);
        EXPECT_EQ(out, c.out) << std::hex << c.in;
    }
    // Every colour, with whatever the unused top byte holds, from every
    // start within a block of sixteen pixels and with every length of tail
    // after whole blocks: the conversion works on many pixels at once where
    // the processor allows.
    std::vector<u32> colours(1u << 16);
    std::vector<u16> words(colours.size() + 32);
    for (u32 high = 0; high < 256; ++high) {
        for (u32 low = 0; low < colours.size(); ++low) {
            const u32 rgb = high << 16 | low;
            colours[low] = rgb | (rgb * 0x9E3779B1u & 0xFF000000u);
        }
        const std::size_t start = high % 16, count = colours.size() - start - high % 17;
        std::fill(words.begin(), words.end(), 0xBEEF);
        mpeg_pixels_to_555(colours.data() + start, words.data() + 16, static_cast<i64>(count));
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (i < 16 || i >= 16 + count) {
                ASSERT_EQ(words[i], 0xBEEF) << "written outside, at " << i;
                continue;
            }
            const u32 p = colours[start + i - 16];
            ASSERT_EQ(words[i], img_pixel_from_rgb8(p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF)) << std::hex << p;
        }
    }
    // A whole decoded picture: each pixel keeps the top five bits of its
    // channels, red highest.
    const auto frames = expected_frames("bframes.rgb0", 48, 32);
    ASSERT_FALSE(frames.empty());
    std::vector<u16> out(48 * 32);
    vid_convert_row_to_555(frames[3].data(), out.data(), 48, 32, 48 * 4);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const u32 p = frames[3][i];
        ASSERT_EQ(out[i], img_pixel_from_rgb8(p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF)) << i;
    }
}

}  // namespace

}  // namespace mpeg_decoder_test_cpp
