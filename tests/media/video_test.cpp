// Video playback on the fake clock: which picture is showing after each
// update, the catch-up after a stall, the closing black frames, slots,
// soundtracks, and the failures (MPEG streams from the fixtures; what they
// decode to is checked against ffmpeg in mpeg_decoder_test).
#include "media/video.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/keys.h"
#include "media/qvd_writer.h"
#include "mpeg_streams.h"
#include "platform/input.h"
#include "sound_fx_support.h"
#include "support/harness.h"

namespace video_test_cpp {

using namespace sound_fx_test;

namespace {

constexpr i32 W = 48, H = 32;

std::vector<u8> fixture(const std::string& name) {
    std::ifstream in(std::string(DUNMERE_FIXTURES) + "/" + name, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fixture's pictures as the player shows them.
std::vector<std::vector<u16>> fixture_pictures() {
    const std::vector<u8> raw = fixture("bframes.rgb0");
    std::vector<std::vector<u16>> out;
    const std::size_t n = static_cast<std::size_t>(W) * H;
    for (std::size_t at = 0; at + n * 4 <= raw.size(); at += n * 4) {
        std::vector<u32> rgb(n);
        for (std::size_t i = 0; i < n; ++i)
            rgb[i] = raw[at + 4 * i] | (raw[at + 4 * i + 1] << 8) | (raw[at + 4 * i + 2] << 16);
        std::vector<u16> p(n);
        vid_convert_row_to_555(rgb.data(), p.data(), W, H, W * 4);
        out.push_back(p);
    }
    return out;
}

u32 counter(const VideoObject& v) { return v.state & VIDEO_FRAME_MASK; }

std::vector<u16> pixels(const VideoObject& v) {
    return std::vector<u16>(v.image.pixels, v.image.pixels + static_cast<std::size_t>(v.image.width) * v.image.height);
}

class Video : public SoundFolder {
protected:
    void SetUp() override {
        SoundFolder::SetUp();
        vid_reset();
        pictures = fixture_pictures();
        ASSERT_EQ(pictures.size(), 12u);
        write("vids/clip.MPG", fixture("bframes.mpg"));
    }
    void TearDown() override {
        for (VideoObject& v : videos) vid_close(&v);
        vid_reset();
        SoundFolder::TearDown();
    }

    // The stream six times over: 72 pictures, picture i showing fixture
    // picture i % 12.
    void write_long_clip(const std::string& name) {
        const std::vector<u8> one = fixture("bframes.mpg");
        std::vector<u8> six;
        for (int i = 0; i < 6; ++i) six.insert(six.end(), one.begin(), one.end());
        write(name, six);
    }

    // A soundtrack long enough to need refills.
    void write_soundtrack(const std::string& name) { write(name, vag_file(adpcm_bytes(40000, 7), 22050, 0)); }

    void expect_picture(const VideoObject& v, std::size_t i) {
        ASSERT_EQ(v.image.width, W);
        ASSERT_EQ(v.image.height, H);
        EXPECT_TRUE(pixels(v) == pictures[i]) << "expected picture " << i;
        EXPECT_EQ(v.image.colour_key, pictures[i][0]);
    }

    static bool is_black(const VideoObject& v) {
        for (u16 p : pixels(v))
            if (p) return false;
        return v.image.colour_key == VIDEO_BLACK_KEY;
    }

    static void advance(u32 ms) { host_clock_advance(ms); }

    void expect_fatal_open(const std::vector<u8>& bytes) {
        write("vids/bad.MPG", bytes);
        VideoObject v{};
        testing::internal::CaptureStderr();
        EXPECT_NE(exit_code_of([&v] { vid_open("bad.MPG", nullptr, &v, 0, 0); }), -1);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("Failed MPG open"), std::string::npos) << said;
        EXPECT_EQ(mpeg_decoder_open, 0);
    }

    std::vector<std::vector<u16>> pictures;
    VideoObject videos[3] = {};
};

TEST_F(Video, OpensWithTheFirstPictureShowing) {
    VideoObject& v = videos[0];
    ASSERT_EQ(vid_open("clip.MPG", nullptr, &v, 10, 20), 1);
    expect_picture(v, 0);
    EXPECT_EQ(v.state, VIDEO_MPEG | 1u);
    EXPECT_EQ(v.slot, 0);
    EXPECT_EQ(v.image.x, 10);
    EXPECT_EQ(v.image.y, 20);
    EXPECT_STREQ(v.video_path, "vids\\clip.MPG");
    EXPECT_EQ(video_slot_mask, 1);
    EXPECT_EQ(mpeg_decoder_open, 1);
    EXPECT_EQ(video_info.width, W);
    EXPECT_EQ(video_info.height, H);
}

TEST_F(Video, PicturesFollowTheClockAndSkipToCatchUp) {
    VideoObject& v = videos[0];
    ASSERT_EQ(vid_open("clip.MPG", nullptr, &v, 0, 0), 1);
    struct Step {
        u32 advance_ms;  // before the update
        u32 counter;     // after it
        i32 picture;     // showing after it
    };
    // The first update starts the clock; picture n is due at n + 1 frame
    // times (41.67 ms), and an update shows only the last one that is due.
    const Step steps[] = {
        {0, 2, 0},   {41, 2, 0},   {42, 2, 0},  // 83 ms: still the first
        {1, 3, 1},                              // 84 ms: the second is due
        {208, 8, 6},                            // 292 ms: five more at once, the last seen
        {41, 8, 6},  {1, 9, 7},
    };
    for (const Step& s : steps) {
        advance(s.advance_ms);
        ASSERT_EQ(vid_update(&v), 0);
        EXPECT_EQ(counter(v), s.counter);
        expect_picture(v, static_cast<std::size_t>(s.picture));
    }
}

TEST_F(Video, EndsWithEightBlackFramesAtTheFrameRate) {
    VideoObject& v = videos[0];
    ASSERT_EQ(vid_open("clip.MPG", nullptr, &v, 0, 0), 1);
    ASSERT_EQ(vid_update(&v), 0);
    // Everything is due at once: the last picture stays up for this update
    // and the closing frames begin.
    advance(10000);
    ASSERT_EQ(vid_update(&v), 0);
    expect_picture(v, 11);
    EXPECT_EQ(counter(v), VIDEO_CLOSING_START);
    EXPECT_EQ(mpeg_decoder_open, 1) << "rewound, not closed";

    std::vector<u32> black_at;  // ms after the closing began
    u32 t = 0;
    i32 result = 0;
    for (; t < 1000 && result == 0; ++t, advance(1)) {
        const u32 before = counter(v);
        result = vid_update(&v);
        if (counter(v) != before) {
            EXPECT_TRUE(is_black(v));
            black_at.push_back(t);
        }
    }
    ASSERT_EQ(result, 1);
    ASSERT_EQ(black_at.size(), 8u);
    EXPECT_EQ(black_at.front(), 0u) << "the first black frame shows at once";
    EXPECT_EQ(black_at.back(), 292u) << "the eighth seven frame times later";
    EXPECT_EQ(counter(v), VIDEO_CLOSING_END);
    EXPECT_TRUE(v.state & VIDEO_FINISHED);
    EXPECT_EQ(vid_update(&v), 1) << "finished stays finished";
}

// 64-bit FNV-1a over a picture's words, low byte first.
u64 picture_digest(const VideoObject& v) {
    u64 h = 0xCBF29CE484222325ull;
    for (u16 p : pixels(v))
        for (u8 byte : {static_cast<u8>(p & 0xFF), static_cast<u8>(p >> 8)}) h = (h ^ byte) * 0x100000001B3ull;
    return h;
}

// Every picture each clip shows, one a frame time, as the player showed
// them when it still made full colour first and 5:5:5 words from that in a
// second pass: the way there may get faster, the pictures may not change.
// The clips: the demo's menu video (encoded by the installed libavcodec, like
// the fixtures by ffmpeg), the fixtures whose sizes are not whole
// macroblocks or not whole blocks of the colour converter, and two whose
// size changes half way.
TEST_F(Video, EveryPictureShownIsTheOneRecorded) {
    ASSERT_TRUE(copy_demo_data(root()));
    // The odd fixture claiming 39x23: still two rows and three columns of
    // macroblocks, but rows and columns that the colour converter's two-row
    // steps do not divide.
    write("vids/odder.MPG", mpeg_streams::with_picture_size(fixture("odd.mpg"), 39, 23));
    write("vids/odd.MPG", fixture("odd.mpg"));
    write("vids/ragged.MPG", fixture("ragged.mpg"));
    write("vids/narrow.MPG", fixture("narrow.mpg"));
    write("vids/shrinks.MPG", mpeg_streams::joined(fixture("bframes.mpg"), fixture("narrow.mpg")));
    write("vids/grows.MPG", mpeg_streams::joined(fixture("narrow.mpg"), fixture("bframes.mpg")));
    struct Case {
        const char* name;
        i32 width, height;
        std::vector<u64> digests;
    };
    const Case cases[] = {
        {"column.MPG", 192, 144,
            {0xE53FA014D8EA6770ull, 0x05F09EB028630771ull, 0xE8B1CEB0640386F7ull, 0xAC63615285764B80ull,
             0x6D15CD71417A40FFull, 0xEA8EC5A1487AFFC5ull, 0x6745F841626FDECCull, 0x150CCE707373FCD3ull,
             0x6625313456B410BFull, 0x4FAF0945C1D13BB5ull, 0xC0153F5EE93C8865ull, 0x5BDA6BEF1A93574Cull,
             0x3FBB132408BA5541ull, 0x6791537632550360ull, 0xBCECE33CEA5AA7CFull, 0xE713F966CD0440F8ull,
             0x376919DB13D0979Dull, 0xE8499003E4576DE2ull, 0x844BD5790F7657C5ull, 0x5E2147607F2CAB24ull,
             0x21D4C8EF7778C4CEull, 0x7818EEB3D5C0DDABull, 0x9E0327394007B58Bull, 0x60085E9BF158B38Full,
             0x416F37CDC1B4B0DCull, 0xBFFDAA518EF30301ull, 0x55639A4961D1DA0Cull, 0x36004EB53F346807ull,
             0xE635268BD871C7BFull, 0x6D2E32B39A755810ull, 0x3AD70F37ED2960AFull, 0xFD163333CBA603CDull,
             0x4428295A47D5F5AAull, 0xC2DBC145AE6EFE5Eull, 0x13240E24BA26CC5Dull, 0x4D44270594281297ull,
             0xB57F17A03E354193ull, 0x4DA559DF8E023FC5ull, 0xE675D41F91BEC384ull, 0x1818FED5752A316Full,
             0x08D5F7B8EF9A852Full, 0x5983EAA116DCC8CFull, 0x900BD3A3223F29CCull, 0xDCE71110D59ACC5Bull,
             0x5126D48DB906D823ull, 0x5C934E20092A46ADull, 0xFA10EDF0B620B5D4ull, 0x92252FC33843235Aull,
             0x21218D596F0F38F9ull, 0xD8985B44F0493E39ull, 0xBCAE0A7384294452ull, 0xFFF6B48FA2DAEB93ull,
             0x1A440B3D9835B8B0ull, 0x515B7F69D84FE501ull, 0x62865419F9866FB4ull, 0x4C0561235FFE5919ull,
             0x0F95EB4D648132F1ull, 0xBE17EBB112FFEFA1ull, 0x3FFABD3D2E9E11ABull, 0x81297BA5266BD4D1ull,
             0x23CF64814F404435ull, 0xAD7F052AA31B6AE9ull, 0x2423A874BAE1A4A9ull, 0xC3BC0AC97A0A3E81ull,
             0xD834187E49778901ull, 0xE74FD5A736E3752Dull, 0x00DBD9A417E080DDull, 0x09123A16EBBFB006ull,
             0xBD17ABF83F695E07ull, 0xF2E4A12381DA1E6Full, 0x43837AD9AB18C550ull, 0x488203A57F9234BCull}},
        {"clip.MPG", 48, 32,
            {0xD3DBA0C43D0F12A9ull, 0xE272AD37D3193171ull, 0x041242C027043134ull, 0xB07CAF16C81EDFE6ull,
             0xC958F2E934A3207Full, 0x193791FA250BEF8Dull, 0x1CE4498FD11DCCE2ull, 0x530058F041C375BEull,
             0xF74C0954294BA9D8ull, 0x2C20D92221A4BF77ull, 0xDD570178BC5CFA7Bull, 0x20AC4A016C8F3BD1ull}},
        {"odd.MPG", 48, 32,
            {0x34ED1B9E4C1F490Bull, 0x47E248CB2812688Eull, 0xA75A89B4751443DAull, 0x20234CC04A09C660ull,
             0x9A293C9D93FD0423ull, 0x9374BC98D907C215ull}},
        {"odder.MPG", 48, 32,
            {0x92D0D5AE9F55B85Full, 0x3750B6C8B581E430ull, 0xD632C65A2F5E0A50ull, 0xA0B0687D1E34209Bull,
             0x4A07A6346CDEB322ull, 0x004667400DC6EAC1ull}},
        {"ragged.MPG", 48, 32,
            {0xAD27660218A6CB91ull, 0xAA0EDB404ECDC055ull, 0xB3EA675808CF9A1Eull, 0x0E4FDF74CBEA7DA8ull,
             0xB4024DFBC66C5115ull, 0xE66D9C937AF27AE9ull}},
        {"narrow.MPG", 16, 32,
            {0xE7C0DE64C0CF8435ull, 0xEFC973A1BD3B5B69ull, 0x11A0A3420C077959ull, 0x1824BD395B5B023Cull,
             0xA3F44D4F9C6D2220ull, 0x64E458AFD84D733Bull}},
        {"shrinks.MPG", 48, 32,
            {0xD3DBA0C43D0F12A9ull, 0xE272AD37D3193171ull, 0x041242C027043134ull, 0xB07CAF16C81EDFE6ull,
             0xC958F2E934A3207Full, 0x193791FA250BEF8Dull, 0x1CE4498FD11DCCE2ull, 0x530058F041C375BEull,
             0xF74C0954294BA9D8ull, 0x2C20D92221A4BF77ull, 0xDD570178BC5CFA7Bull, 0xC26BD5E869FEA5B5ull,
             0x667BC02DAF77C429ull, 0x95E70F7C9BEF2B99ull, 0xC71004BA080232FCull, 0xEF1475D353E54320ull,
             0x48D95923A63E8CFBull}},
        {"grows.MPG", 16, 32,
            {0xE7C0DE64C0CF8435ull, 0xEFC973A1BD3B5B69ull, 0x11A0A3420C077959ull, 0x1824BD395B5B023Cull,
             0xA3F44D4F9C6D2220ull, 0xABDF5E1483BA736Full, 0x666872E24B3ACC64ull, 0x065FC23F5EDED42Dull,
             0x76ACDC4F93E87797ull, 0x280A5B30E84F808Dull, 0x3EBED71A0AF73389ull, 0x0FDFBC465498FF72ull,
             0xAFDAB1B5E84A6569ull, 0x439A68242E0D2E8Dull, 0xCB6B1D9A589DEB5Eull, 0xBC496382876A3E19ull,
             0x494316546458A207ull}},
    };
    for (const Case& c : cases) {
        VideoObject& v = videos[0];
        ASSERT_EQ(vid_open(c.name, nullptr, &v, 0, 0), 1) << c.name;
        ASSERT_EQ(v.image.width, c.width) << c.name;
        ASSERT_EQ(v.image.height, c.height) << c.name;
        std::vector<u64> shown{picture_digest(v)};
        ASSERT_EQ(vid_update(&v), 0);
        while (counter(v) < VIDEO_CLOSING_START) {
            const u32 before = counter(v);
            advance(42);
            ASSERT_EQ(vid_update(&v), 0) << c.name;
            if (counter(v) == VIDEO_CLOSING_START || counter(v) == before) continue;
            ASSERT_EQ(counter(v), before + 1) << c.name << ": at most one picture a frame time";
            shown.push_back(picture_digest(v));
            EXPECT_EQ(v.image.colour_key, v.image.pixels[0]) << c.name;
        }
        EXPECT_EQ(shown, c.digests) << c.name;
        // A restart shows the first picture again.
        vid_restart(&v);
        EXPECT_EQ(picture_digest(v), shown.front()) << c.name;
        vid_close(&v);
    }
}

TEST_F(Video, AStallIsCaughtUpSixtyPicturesAtATime) {
    write_long_clip("vids/long.MPG");
    VideoObject& v = videos[0];
    ASSERT_EQ(vid_open("long.MPG", nullptr, &v, 0, 0), 1);
    ASSERT_EQ(vid_update(&v), 0);
    advance(100 * 1000 / 24);  // 100 frames behind
    ASSERT_EQ(vid_update(&v), 0);
    EXPECT_EQ(counter(v), 2u + 60u);
    expect_picture(v, 60 % 12);
    // The other eleven on the next update, which then finds the end.
    ASSERT_EQ(vid_update(&v), 0);
    expect_picture(v, 71 % 12);
    EXPECT_EQ(counter(v), VIDEO_CLOSING_START);
}

TEST_F(Video, TheFrameLimitEndsTheStreamEarly) {
    write_long_clip("vids/long.MPG");
    struct Case {
        i32 limit;
        u32 last_counter;  // before the closing frames
    };
    // At 24 frames a second the rate comes to 99 percent, not 100:
    // trunc(99 x 0.01 x limit) - 1.
    const Case cases[] = {{48, 46}, {10, 8}, {0, 73}};
    for (const Case& c : cases) {
        VideoObject& v = videos[0];
        ASSERT_EQ(vid_open("long.MPG", nullptr, &v, 0, 0), 1);
        video_frame_limit = c.limit;
        u32 last = 0;
        for (i32 i = 0; i < 200 && counter(v) < VIDEO_CLOSING_START; ++i) {
            last = counter(v);
            vid_update(&v);
            advance(42);
        }
        EXPECT_EQ(last, c.last_counter) << "limit " << c.limit;
        vid_close(&v);
        EXPECT_EQ(video_frame_limit, 0) << "closing clears the limit";
    }
}

TEST_F(Video, AnotherRateSetsTheFrameTime) {
    VideoObject& v = videos[0];
    ASSERT_EQ(vid_open("clip.MPG", nullptr, &v, 0, 0), 1);
    vid_set_frame_rate(10.0f);
    EXPECT_FLOAT_EQ(video_frame_time, 100.0f);
    vid_update(&v);
    advance(199);
    vid_update(&v);
    EXPECT_EQ(counter(v), 2u);
    advance(1);
    vid_update(&v);
    EXPECT_EQ(counter(v), 3u);
    expect_picture(v, 1);
    // Every open goes back to 24 frames a second.
    VideoObject& w = videos[1];
    vid_close(&v);
    ASSERT_EQ(vid_open("clip.MPG", nullptr, &w, 0, 0), 1);
    EXPECT_FLOAT_EQ(video_frame_time, 41.666668f);
}

TEST_F(Video, SpaceSkipsAndSilencesTheSoundtrack) {
    write_soundtrack("vids/clip.vag");
    VideoObject& v = videos[0];
    ASSERT_EQ(vid_open("clip.MPG", "clip.vag", &v, 0, 0), 1);
    EXPECT_STREQ(v.soundtrack_path, "vids\\clip.vag");
    EXPECT_EQ(sound_stream_table[0].state, SND_STREAM_PLAYING);
    ASSERT_EQ(vid_update(&v), 0);
    inject_key(VK_SPACE, true);
    plat_pump_frame();
    EXPECT_EQ(vid_update(&v), 1);
    EXPECT_TRUE(v.state & VIDEO_FINISHED);
    EXPECT_EQ(sound_stream_table[0].state, SND_STREAM_STOPPED);
    inject_key(VK_SPACE, false);
    plat_pump_frame();
    EXPECT_EQ(vid_update(&v), 1);
}

TEST_F(Video, StopAndRestart) {
    write_soundtrack("vids/clip.vag");
    VideoObject& v = videos[0];
    ASSERT_EQ(vid_open("clip.MPG", "clip.vag", &v, 0, 0), 1);
    vid_update(&v);
    advance(300);
    vid_update(&v);
    ASSERT_GT(counter(v), 2u);

    EXPECT_EQ(vid_stop(&v), 1);
    EXPECT_EQ(v.slot, -1);
    EXPECT_EQ(video_slot_mask, 0);
    EXPECT_EQ(mpeg_decoder_open, 0);
    EXPECT_EQ(counter(v), 1u);
    EXPECT_EQ(sound_stream_table[0].state, SND_STREAM_STOPPED);
    EXPECT_EQ(vid_update(&v), 1) << "a stopped video counts as finished";
    EXPECT_NE(v.image.pixels, nullptr) << "the image stays";

    // Another video took slot 0 meanwhile: the restart takes slot 1.
    write("vids/other.MPG", fixture("odd.mpg"));
    ASSERT_EQ(vid_open("other.MPG", nullptr, &videos[1], 0, 0), 1);
    ASSERT_EQ(videos[1].slot, 0);
    vid_close(&videos[1]);
    videos[1] = VideoObject{};

    vid_restart(&v);
    EXPECT_EQ(v.slot, 0);
    EXPECT_EQ(video_slot_mask, 1);
    EXPECT_EQ(mpeg_decoder_open, 1);
    EXPECT_EQ(v.state, VIDEO_MPEG | 1u);
    expect_picture(v, 0);
    EXPECT_EQ(sound_stream_table[0].state, SND_STREAM_PLAYING);
    vid_update(&v);
    advance(84);
    vid_update(&v);
    expect_picture(v, 1);

    // A finished video restarts from its first picture too, on its own slot.
    inject_key(VK_SPACE, true);
    plat_pump_frame();
    ASSERT_EQ(vid_update(&v), 1);
    inject_key(VK_SPACE, false);
    plat_pump_frame();
    vid_restart(&v);
    EXPECT_EQ(v.state, VIDEO_MPEG | 1u);
    EXPECT_EQ(v.slot, 0);
    expect_picture(v, 0);
    EXPECT_EQ(sound_stream_table[0].state, SND_STREAM_PLAYING);
    EXPECT_EQ(vid_update(&v), 0);
}

TEST_F(Video, CloseFreesEverything) {
    write_soundtrack("vids/clip.vag");
    VideoObject& v = videos[0];
    ASSERT_EQ(vid_open("clip.MPG", "clip.vag", &v, 0, 0), 1);
    video_frame_limit = 30;
    vid_close(&v);
    EXPECT_EQ(v.state, 0u);
    EXPECT_EQ(v.image.pixels, nullptr);
    EXPECT_EQ(v.file, nullptr);
    EXPECT_EQ(video_slot_mask, 0);
    EXPECT_EQ(mpeg_decoder_open, 0);
    EXPECT_EQ(video_frame_limit, 0);
    EXPECT_EQ(sound_stream_table[0].state, SND_STREAM_STOPPED);
    EXPECT_EQ(vid_update(&v), 1);
    vid_close(&v);  // twice is harmless
    EXPECT_EQ(vid_stop(&v), 0);
}

TEST_F(Video, ExtensionChoice) {
    write("vids/both.qvd", std::vector<u8>(64, 1));
    write("vids/both.MPG", fixture("bframes.mpg"));
    write("vids/wide.mpl", fixture("bframes.mpg"));
    write("vids/wide.MPG", std::vector<u8>(64, 1));
    VideoObject& v = videos[0];
    ASSERT_EQ(vid_open("both.avi", nullptr, &v, 0, 0), 1) << "the MPEG file wins over the packed one";
    EXPECT_STREQ(v.video_path, "vids\\both.MPG");
    vid_close(&v);
    ASSERT_EQ(vid_open("data\\videos\\wide.mpl", nullptr, &v, 0, 0), 1) << ".mpl is opened as named";
    EXPECT_STREQ(v.video_path, "vids\\wide.mpl");
    EXPECT_TRUE(v.state & VIDEO_MPEG);
    vid_close(&v);
    EXPECT_EQ(vid_open("nothing.MPG", nullptr, &v, 0, 0), 0);
    EXPECT_EQ(v.state, 0u);
    EXPECT_EQ(video_slot_mask, 0);
}

TEST_F(Video, AStreamWithoutPicturesGivesItsSlotBack) {
    // A sequence header and the end code: a valid stream with no picture.
    const std::vector<u8> stream = fixture("bframes.mpg");
    std::vector<u8> empty(stream.begin(), stream.begin() + 12);
    const u8 end_code[] = {0, 0, 1, 0xB7};
    empty.insert(empty.end(), std::begin(end_code), std::end(end_code));
    write("vids/empty.MPG", empty);
    write_soundtrack("vids/empty.vag");
    for (int i = 0; i < 3; ++i) {
        VideoObject v{};
        EXPECT_EQ(vid_open("empty.MPG", "empty.vag", &v, 0, 0), 0);
        EXPECT_EQ(v.state, 0u);
        EXPECT_EQ(video_slot_mask, 0);
        EXPECT_EQ(mpeg_decoder_open, 0);
        EXPECT_EQ(sound_stream_table[0].state, SND_STREAM_STOPPED);
    }
    ASSERT_EQ(vid_open("clip.MPG", nullptr, &videos[0], 0, 0), 1);
    EXPECT_EQ(videos[0].slot, 0);
}

TEST_F(Video, ASecondMpegVideoIsRefusedAndTheFirstPlaysOn) {
    write("vids/other.MPG", fixture("odd.mpg"));
    VideoObject& a = videos[0];
    VideoObject& b = videos[1];
    ASSERT_EQ(vid_open("clip.MPG", nullptr, &a, 0, 0), 1);
    EXPECT_EQ(vid_open("other.MPG", nullptr, &b, 0, 0), 0);
    EXPECT_EQ(b.state, 0u);
    EXPECT_EQ(video_slot_mask, 1);
    vid_update(&a);
    advance(84);
    vid_update(&a);
    expect_picture(a, 1);

    // A page release takes the decoder away: the video ends without
    // reading another video's stream, and the decoder is free again.
    vid_close_decoder_if_open();
    EXPECT_EQ(mpeg_decoder_open, 0);
    ASSERT_EQ(vid_open("other.MPG", nullptr, &b, 0, 0), 1);
    EXPECT_EQ(b.slot, 1);
    advance(42);
    EXPECT_EQ(vid_update(&a), 0);
    expect_picture(a, 1);
    EXPECT_EQ(counter(a), VIDEO_CLOSING_START);
    // The first one can't restart while the other holds the decoder.
    vid_restart(&a);
    EXPECT_EQ(a.slot, -1);
    EXPECT_EQ(vid_update(&a), 1);
    vid_close(&a);
    EXPECT_EQ(mpeg_decoder_open, 1) << "closing the first leaves the other's decoder";
    vid_update(&b);
    advance(84);
    vid_update(&b);
    EXPECT_EQ(counter(b), 3u);
}

TEST_F(Video, RunningOutOfSlotsIsFatal) {
    write("vids/a.MPG", fixture("bframes.mpg"));
    ASSERT_EQ(vid_open("a.MPG", nullptr, &videos[0], 0, 0), 1);
    videos[1].state = 1;  // a packed video holding the other slot
    video_slot_mask |= 2;
    testing::internal::CaptureStderr();
    EXPECT_NE(exit_code_of([this] { vid_open("clip.MPG", nullptr, &videos[2], 0, 0); }), -1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("No Vid Buffers Available here...\nVids Must Be Closed."), std::string::npos) << said;
    // The shutdown freed the images and closed the files.
    for (VideoObject& v : videos) v = VideoObject{};
}

// The designed fatal error, with its text, for a file with the MPEG name
// that the decoder cannot open.
TEST_F(Video, AnMpegFileWithoutASequenceHeaderIsFatal) {
    expect_fatal_open(std::vector<u8>(3000, 0x5A));
}

TEST_F(Video, AnMpegFileCutInsideItsHeaderIsFatal) {
    const std::vector<u8> stream = fixture("bframes.mpg");
    expect_fatal_open(std::vector<u8>(stream.begin(), stream.begin() + 9));
}

// --- Packed videos ------------------------------------------------------------

constexpr i32 PW = 32, PH = 16;

// Picture k: its red level is k, so every pixel changes from one picture to
// the next and no frame leans on the one before (a late player may skip it).
std::vector<u16> whole_change_picture(i32 k) {
    std::vector<u16> p(PW * PH);
    for (i32 y = 0; y < PH; ++y)
        for (i32 x = 0; x < PW; ++x) p[y * PW + x] = img_pixel(k + 1, (x + y) & 15, (x & 3) * 8);
    return p;
}

// Picture k: a grey field with one block moved on each time, so frames are
// mostly skips over what the one before left.
std::vector<u16> moving_block_picture(i32 k) {
    std::vector<u16> p(PW * PH, img_pixel(8, 8, 8));
    for (i32 j = 0; j <= k; ++j)
        for (i32 y = 0; y < 4; ++y)
            for (i32 x = 0; x < 4; ++x) p[(4 * (j / 8) % PH + y) * PW + (j * 4) % PW + x] = img_pixel(j, 31 - j, 16);
    return p;
}

class PackedVideo : public Video {
protected:
    std::vector<std::vector<u16>> write_packed(const std::string& name, i32 frames, u32 flags,
                                               std::vector<u16> (*picture)(i32)) {
        PackedVideoWriter writer;
        vid_writer_begin(&writer, PW, PH, flags, 8, 0);
        std::vector<std::vector<u16>> pics;
        for (i32 k = 0; k < frames; ++k) {
            pics.push_back(picture(k));
            EXPECT_EQ(vid_writer_add_frame(&writer, pics.back().data()), 1);
        }
        write(name, writer.bytes);
        return pics;
    }
    static void expect_packed(const VideoObject& v, const std::vector<u16>& picture) {
        ASSERT_EQ(v.image.width, PW);
        ASSERT_EQ(v.image.height, PH);
        EXPECT_TRUE(pixels(v) == picture);
        EXPECT_EQ(v.image.colour_key, picture[0]);
    }
};

TEST_F(PackedVideo, PlaysFramesByTheClockSeekingPastLateOnes) {
    const auto pics = write_packed("vids/pal.qvd", 20, 0, whole_change_picture);
    VideoObject& v = videos[0];
    ASSERT_EQ(vid_open("pal.avi", nullptr, &v, 3, 4), 1);
    EXPECT_STREQ(v.video_path, "vids\\pal.qvd");
    EXPECT_EQ(v.state, 1u);
    EXPECT_EQ(video_slot_mask, 1);
    EXPECT_EQ(mpeg_decoder_open, 0);
    expect_packed(v, pics[0]);
    struct Step {
        u32 advance_ms;
        u32 counter;
        i32 picture;
    };
    // Picture n is due at n + 2 frame times here (no "+ 1" in the packed
    // count): the first stays up for three frame times.
    const Step steps[] = {
        {0, 2, 0}, {124, 2, 0}, {1, 3, 1},  // 125 ms
        {125, 6, 4},                        // 250 ms: three due, two passed over unread
        {41, 6, 4}, {1, 7, 5},
    };
    for (const Step& s : steps) {
        advance(s.advance_ms);
        ASSERT_EQ(vid_update(&v), 0);
        EXPECT_EQ(counter(v), s.counter);
        expect_packed(v, pics[static_cast<std::size_t>(s.picture)]);
    }
    // Far behind: every frame left is passed over up to the end of the file,
    // so the last one shown stays up until the closing frames.
    advance(10000);
    ASSERT_EQ(vid_update(&v), 0);
    EXPECT_EQ(counter(v), VIDEO_CLOSING_START);
    expect_packed(v, pics[5]);
    i32 black = 0, result = 0;
    for (i32 i = 0; i < 50 && result == 0; ++i, advance(42)) {
        result = vid_update(&v);
        black += is_black(v) ? 1 : 0;
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(counter(v), VIDEO_CLOSING_END);
    EXPECT_GE(black, 7);
}

TEST_F(PackedVideo, EveryFrameIsDecodedWhenTheFileAsks) {
    const auto pics = write_packed("vids/blocks.qvd", 12, VIDEO_EVERY_FRAME, moving_block_picture);
    VideoObject& v = videos[0];
    ASSERT_EQ(vid_open("blocks.qvd", nullptr, &v, 0, 0), 1);
    EXPECT_EQ(v.state, VIDEO_EVERY_FRAME | 1u);
    vid_update(&v);
    advance(250);
    vid_update(&v);
    EXPECT_EQ(counter(v), 6u);
    expect_packed(v, pics[4]);
    advance(209);
    vid_update(&v);
    expect_packed(v, pics[9]);
}

TEST_F(PackedVideo, TileCodecVideoPlaysAndGivesItsPlaneBack) {
    const auto pics = write_packed("vids/tiles.qvd", 10, VIDEO_TILE_CODEC | VIDEO_EVERY_FRAME, moving_block_picture);
    VideoObject& v = videos[0];
    write("vids/clip.MPG", fixture("bframes.mpg"));
    ASSERT_EQ(vid_open("clip.MPG", nullptr, &videos[1], 0, 0), 1) << "an MPEG video on slot 0";
    ASSERT_EQ(vid_open("tiles.qvd", nullptr, &v, 0, 0), 1);
    EXPECT_EQ(v.slot, 1);
    EXPECT_EQ(v.state, VIDEO_TILE_CODEC | VIDEO_EVERY_FRAME | 1u);
    expect_packed(v, pics[0]);
    EXPECT_NE(video_tile_planes[1], nullptr);
    vid_update(&v);
    vid_update(&videos[1]);
    for (i32 i = 0; i < 20 && counter(v) < VIDEO_CLOSING_START; ++i) {
        advance(42);
        vid_update(&v);
        vid_update(&videos[1]);
        if (counter(v) < VIDEO_CLOSING_START) expect_packed(v, pics[counter(v) - 2]);
    }
    EXPECT_EQ(counter(v), VIDEO_CLOSING_START);
    EXPECT_EQ(video_tile_planes[1], nullptr) << "the end of the video frees its plane";
    EXPECT_GT(counter(videos[1]), 5u) << "the MPEG video played alongside";
}

TEST_F(PackedVideo, StopKeepsTheFileAndRestartBeginsAgainOnACleanPicture) {
    const auto pics = write_packed("vids/blocks.qvd", 12, VIDEO_EVERY_FRAME, moving_block_picture);
    write_soundtrack("vids/blocks.vag");
    VideoObject& v = videos[0];
    ASSERT_EQ(vid_open("blocks.qvd", "blocks.vag", &v, 0, 0), 1);
    vid_update(&v);
    advance(400);
    vid_update(&v);
    expect_packed(v, pics[7]);
    EXPECT_EQ(vid_stop(&v), 1);
    EXPECT_NE(v.file, nullptr);
    EXPECT_EQ(video_slot_mask, 0);
    EXPECT_EQ(sound_stream_table[0].state, SND_STREAM_STOPPED);
    vid_restart(&v);
    EXPECT_EQ(v.slot, 0);
    EXPECT_EQ(v.state, VIDEO_EVERY_FRAME | 1u);
    // The first frame is mostly skips over black: nothing of the seventh
    // picture may show through.
    expect_packed(v, pics[0]);
    EXPECT_EQ(sound_stream_table[0].state, SND_STREAM_PLAYING);
    vid_update(&v);
    advance(125);
    vid_update(&v);
    expect_packed(v, pics[1]);
}

TEST_F(PackedVideo, DamagedFilesEndTheVideoNotTheProgram) {
    PackedVideoWriter writer;
    vid_writer_begin(&writer, PW, PH, 0, 0, 0);
    const auto first = whole_change_picture(0);
    vid_writer_add_frame(&writer, first.data());
    const std::size_t one_record = writer.bytes.size();
    for (i32 k = 1; k < 5; ++k) vid_writer_add_frame(&writer, whole_change_picture(k).data());

    // The second record's frame size made huge.
    std::vector<u8> huge_size = writer.bytes;
    huge_size[one_record + VIDEO_PALETTE_BYTES + 3] = 0x7F;
    write("vids/huge.qvd", huge_size);
    // The second record cut short.
    write("vids/short.qvd", std::vector<u8>(writer.bytes.begin(), writer.bytes.begin() + one_record + 100));
    // A header of size 0, and a file too short for a header.
    std::vector<u8> zero = writer.bytes;
    zero[0] = zero[1] = zero[2] = zero[3] = 0;
    write("vids/zero.qvd", zero);
    write("vids/tiny.qvd", std::vector<u8>(5, 1));

    for (const char* name : {"huge.qvd", "short.qvd"}) {
        VideoObject& v = videos[0];
        ASSERT_EQ(vid_open(name, nullptr, &v, 0, 0), 1) << name;
        expect_packed(v, first);
        vid_update(&v);
        advance(125);
        vid_update(&v);
        EXPECT_EQ(counter(v), VIDEO_CLOSING_START) << name;
        vid_close(&v);
    }
    for (const char* name : {"zero.qvd", "tiny.qvd"}) {
        VideoObject v{};
        EXPECT_EQ(vid_open(name, nullptr, &v, 0, 0), 0) << name;
        EXPECT_EQ(video_slot_mask, 0) << name;
        EXPECT_EQ(v.file, nullptr) << name;
    }
}

}  // namespace

}  // namespace video_test_cpp
