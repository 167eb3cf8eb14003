// The sound tool: the converter on waves made by sox (fixtures/make_waves.sh),
// its codes decoded by sox, and the screen played with injected input.
#include "tools/sound_tool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/adpcm.h"
#include "media/vag.h"
#include "media/vag_encode.h"
#include "media/wav.h"
#include "platform/memory.h"
#include "tool_fixture.h"

namespace sound_tool_test_cpp {

namespace {

using namespace tool_test;

std::vector<u8> fixture(const std::string& name) {
    std::ifstream in(std::string(DUNMERE_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::vector<u8>(std::istreambuf_iterator<char>(in), {});
}

std::vector<u8> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), {});
}

std::vector<u8> encoded(const std::vector<u8>& wav) {
    std::vector<u8> out;
    EXPECT_EQ(tool_encode_wav_image(wav.data(), static_cast<u32>(wav.size()), &out), 1);
    return out;
}

std::vector<i16> samples_of(const u8* p, u32 bytes) {
    std::vector<i16> out(bytes / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<i16>(p[2 * i] | p[2 * i + 1] << 8);
    return out;
}

class SoundToolFiles : public ToolScreen {};

// The block rule on waves nobody here wrote: full blocks, then what is left.
TEST_F(SoundToolFiles, BlocksAndTailsOfWavesMadeBySox) {
    const struct {
        const char* wave;
        u32 header_size;  // the header's size field: data bytes / 4
        u16 stereo;
        u32 code_bytes;
    } cases[] = {
        {"mono_300.wav", 75, 0, 75},            // 32 + 32 + 11
        {"mono_odd.wav", 75, 0, 75},            // 151 samples: the last is not coded
        {"stereo_tail.wav", 70, 1, 70},         // 64 frames, then a byte for each of 6
        {"mono_100000.wav", 25000, 0, 25000},
    };
    for (const auto& c : cases) {
        write(std::string("data/waves/") + c.wave, fixture(c.wave));
        const std::string vag = std::string("data\\waves\\") + c.wave + ".vag";
        ASSERT_EQ(tool_write_vag_file((std::string("data\\waves\\") + c.wave).c_str(), vag.c_str()), 1) << c.wave;
        host_files_forget_listings();
        const std::vector<u8> file = read_file(root() + "/data/waves/" + c.wave + ".vag");
        ASSERT_GE(file.size(), VAG_HEADER_SIZE) << c.wave;
        VagHeader h{};
        ASSERT_EQ(snd_decode_vag_header(file.data(), static_cast<u32>(file.size()), &h), 1) << c.wave;
        EXPECT_EQ(h.data_bytes, c.header_size) << c.wave;
        EXPECT_EQ(h.sample_rate, 11025u) << c.wave;
        EXPECT_EQ(h.stereo, c.stereo) << c.wave;
        EXPECT_EQ(file.size() - VAG_HEADER_SIZE, c.code_bytes) << c.wave;
    }
}

// The odd sample at the end of a mono wave is lost: the codes are those of
// the wave without it.
TEST_F(SoundToolFiles, AnOddMonoTailLosesItsLastSample) {
    const std::vector<u8> wav = fixture("mono_odd.wav");
    WavInfo info{};
    ASSERT_EQ(tool_read_wav(wav.data(), static_cast<u32>(wav.size()), &info), 1);
    ASSERT_EQ(info.data_bytes, 302u);
    std::vector<i16> pcm = samples_of(wav.data() + info.data_offset, info.data_bytes);
    pcm.pop_back();
    std::vector<u8> codes(75);
    tool_adpcm_reset();
    ASSERT_EQ(tool_adpcm_encode(pcm.data(), codes.data(), 150), 75);
    const std::vector<u8> image = encoded(wav);
    EXPECT_EQ(std::vector<u8>(image.begin() + VAG_HEADER_SIZE, image.end()), codes);
}

// sox reads our codes as the raw IMA ADPCM stream they are: its decode is
// the wave again, within what four bits a sample keep, and the same as ours.
TEST_F(SoundToolFiles, OurCodesDecodedBySoxGiveTheWaveBack) {
    ASSERT_EQ(std::system("command -v sox >/dev/null 2>&1"), 0) << "sox is needed (scripts/install-deps)";
    const std::vector<u8> wav = fixture("chirp.wav");
    WavInfo info{};
    ASSERT_EQ(tool_read_wav(wav.data(), static_cast<u32>(wav.size()), &info), 1);
    const std::vector<i16> source = samples_of(wav.data() + info.data_offset, info.data_bytes);
    const std::vector<u8> image = encoded(wav);
    const std::string ima = folder() + "/codes.ima";
    const std::string raw = folder() + "/decoded.raw";
    {
        std::ofstream out(ima, std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.data() + VAG_HEADER_SIZE),
                  static_cast<std::streamsize>(image.size() - VAG_HEADER_SIZE));
    }
    const std::string command = "sox -D -V1 -t ima -r 11025 -c 1 '" + ima + "' -t raw -e signed-integer -b 16 '" +
                                raw + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<u8> bytes = read_file(raw);
    const std::vector<i16> decoded = samples_of(bytes.data(), static_cast<u32>(bytes.size()));
    // An odd last sample has no code.
    ASSERT_EQ(decoded.size(), source.size() & ~size_t{1});

    std::vector<i16> ours(decoded.size());
    snd_reset_decoder_state();
    snd_adpcm_decode_mono(image.data() + VAG_HEADER_SIZE, static_cast<u32>(image.size() - VAG_HEADER_SIZE),
                          ours.data());
    // sox works out each step's difference by multiplying where the encoder
    // adds the step's halves, so the two decodes part by a few steps at most.
    f64 signal = 0, noise = 0, apart = 0;
    i32 worst_against_ours = 0;
    for (size_t i = 0; i < decoded.size(); ++i) {
        signal += static_cast<f64>(source[i]) * source[i];
        noise += static_cast<f64>(decoded[i] - source[i]) * (decoded[i] - source[i]);
        apart += static_cast<f64>(decoded[i] - ours[i]) * (decoded[i] - ours[i]);
        worst_against_ours = std::max(worst_against_ours, std::abs(decoded[i] - ours[i]));
    }
    std::printf("sox against the wave %.4f, against our decode %.5f (worst %d)\n", std::sqrt(noise / signal),
                std::sqrt(apart / signal), worst_against_ours);
    EXPECT_LT(std::sqrt(noise / signal), 0.08);
    EXPECT_LT(std::sqrt(apart / signal), 0.01);
    EXPECT_LE(worst_against_ours, 128);
}

// The screen on a list of three sounds, one of them missing, and the waves.
class SoundToolScreen : public ToolScreen {
protected:
    void SetUp() override {
        ToolScreen::SetUp();
        img_load_font(4, nullptr);
        snd_free_sample(SND_SAMPLE_TAUNT);
        a_vag_ = encoded(fixture("mono_300.wav"));
        write("data/sounds/a.vag", a_vag_);
        write("data/sounds/b.vag", encoded(fixture("stereo_tail.wav")));
        write("data/waves/chirp.wav", fixture("chirp.wav"));
        write("data/waves.v2/chirp.wav", fixture("chirp.wav"));
        write("data/waves/hiss.take2.wav", fixture("chirp.wav"));
        write("data/waves/eight_bit.wav", fixture("eight_bit.wav"));
        write("data/waves/three_ch.wav", fixture("three_ch.wav"));
        write_text("sounds.lst", "; the list\r\ndata\\sounds\\a.vag\r\ndata\\sounds\\gone.vag\r\ndata\\sounds\\b\r\n");
    }

    // Runs the tool with the script; Escape goes down at frame `end`.
    void run(i32 end, const std::function<void(i32)>& script = nullptr) {
        frame_number = 0;
        frame_script = [=](i32 f) {
            if (script) script(f);
            if (f == end) inject_key(VK_ESCAPE, true);
        };
        tool_run_sound_tool();
        inject_key(VK_ESCAPE, false);
        plat_pump_frame();
    }

    static i32 playing_channels() {
        i32 n = 0;
        for (i32 ch = 0; ch < SND_EFFECT_CHANNEL_COUNT; ++ch) n += snd_is_channel_playing(ch);
        return n;
    }
    static std::vector<u8> sample_255() {
        const SoundImage* s = sound_sample_table[SND_SAMPLE_TAUNT];
        if (!s) return {};
        const VagHeader h = snd_image_header(s);
        std::vector<u8> out(VAG_HEADER_SIZE);
        snd_encode_vag_header(h, out.data());
        out.insert(out.end(), snd_image_data(s), snd_image_data(s) + h.data_bytes);
        return out;
    }
    // Where row k of the list stands: its text's baseline.
    static i32 row_y(i32 k) { return 64 + 18 * k; }

    std::vector<u8> a_vag_;
};

TEST_F(SoundToolScreen, ListsTheSoundsThatExist) {
    std::vector<std::string> names;
    run(1, [&](i32 f) {
        if (f == 0)
            for (const SoundListEntry& e : sound_tool_list) names.push_back(e.file);
    });
    EXPECT_EQ(names, (std::vector<std::string>{"data\\sounds\\a.VAG", "data\\sounds\\b.VAG"}));
    EXPECT_EQ(host_dialog_count(), 0);
    EXPECT_TRUE(sound_tool_list.empty()) << "the list is freed at the end";
}

TEST_F(SoundToolScreen, WithoutTheListItSaysWhyAndShowsNone) {
    std::remove((root() + "/sounds.lst").c_str());
    host_files_forget_listings();
    size_t shown = 99;
    run(1, [&](i32 f) {
        if (f == 0) shown = sound_tool_list.size();
    });
    EXPECT_EQ(shown, 0u);
    EXPECT_STREQ(host_dialog_last_text(),
                 "This Utility requires 'sounds.lst' to\nbe availabe in order to generate\na full sounds conversion "
                 "and playback\nmenu for Dunmere.");
}

// A left click plays the entry's file from sample 255 at the effects level.
TEST_F(SoundToolScreen, LeftClickPlaysTheEntry) {
    run(6, [&](i32 f) { click(f, 1, 26, row_y(0) - 5, HOST_BUTTON_LEFT); });
    EXPECT_EQ(sample_255(), a_vag_);
    EXPECT_EQ(playing_channels(), 1);
}

// A right click converts a chosen wave into the entry's file, plays it and
// shows "<<" and the wave after the name from then on.
TEST_F(SoundToolScreen, RightClickConvertsAWaveIntoTheEntry) {
    answer_dialog("data\\waves\\chirp.wav");
    std::string remembered;
    std::vector<u16> before, after;
    run(8, [&](i32 f) {
        click(f, 1, 26, row_y(0) - 5, HOST_BUTTON_RIGHT);
        if (f == 3) inject_mouse_move(700, 590);  // away from the rows: plain colours
        if (f == 0) before = frame_pixels();
        if (f == 6) {
            after = frame_pixels();
            remembered = sound_tool_list[0].wave;
        }
    });
    ASSERT_EQ(host_dialog_file_dialog_count(), 1);
    EXPECT_STREQ(host_dialog_last_file_dialog_title(), "Convert A Wave File.");
    EXPECT_STREQ(host_dialog_last_file_dialog_filter(), "Wav Files: *.wav");
    const std::vector<u8> chirp = encoded(fixture("chirp.wav"));
    EXPECT_EQ(read_file(root() + "/data/sounds/a.vag"), chirp);
    EXPECT_EQ(sample_255(), chirp);
    EXPECT_EQ(playing_channels(), 1);
    EXPECT_EQ(remembered, "data\\waves\\chirp.wav");
    // "<<" and the path stand right of the name, where nothing was before.
    i32 changed = 0;
    for (i32 y = row_y(0) - 13; y <= row_y(0) + 3; ++y)
        for (i32 x = 150; x < 480; ++x) changed += before[static_cast<size_t>(y * 800 + x)] != after[static_cast<size_t>(y * 800 + x)];
    EXPECT_GT(changed, 50);
}

// A wave that cannot be converted is reported: the entry keeps its file,
// nothing is loaded and nothing plays.
TEST_F(SoundToolScreen, AWaveThatCannotBeConvertedIsReportedAndNothingPlays) {
    for (const char* wave : {"data\\waves\\none.wav", "data\\waves\\eight_bit.wav", "data\\waves\\three_ch.wav"}) {
        host_dialog_reset();
        answer_dialog(wave);
        run(6, [&](i32 f) { click(f, 1, 26, row_y(0) - 5, HOST_BUTTON_RIGHT); });
        EXPECT_EQ(host_dialog_count(), 1) << wave;
        EXPECT_NE(std::strstr(host_dialog_last_text(), "Could Not Be Converted"), nullptr) << wave;
        EXPECT_EQ(read_file(root() + "/data/sounds/a.vag"), a_vag_) << wave;
        EXPECT_TRUE(sample_255().empty()) << wave;
        EXPECT_EQ(playing_channels(), 0) << wave;
    }
}

// A wave that converts but whose sound file cannot be written (a folder
// stands where the new file goes, for every user) is reported as not saved,
// and the old file stays as it was.
TEST_F(SoundToolScreen, ASoundFileThatCannotBeWrittenIsReportedAndTheOldOneKept) {
    std::filesystem::create_directory(root() + "/data/sounds/a.vag.new");
    host_dialog_reset();
    answer_dialog("data\\waves\\chirp.wav");
    run(6, [&](i32 f) { click(f, 1, 26, row_y(0) - 5, HOST_BUTTON_RIGHT); });
    std::filesystem::remove(root() + "/data/sounds/a.vag.new");
    EXPECT_EQ(host_dialog_count(), 1);
    EXPECT_NE(std::strstr(host_dialog_last_text(), "Could Not Be Saved"), nullptr) << host_dialog_last_text();
    EXPECT_EQ(read_file(root() + "/data/sounds/a.vag"), a_vag_);
    EXPECT_TRUE(sample_255().empty());
}

// P plays a chosen sound file, W a chosen wave (without touching sample
// 255), C converts a wave beside itself: its name up to its first full stop
// takes ".VAG", even under a folder with a full stop in its name. Names of another kind, and a
// cancelled dialog, do nothing.
TEST_F(SoundToolScreen, KeysPlayAndConvertChosenFiles) {
    const std::vector<u8> chirp = encoded(fixture("chirp.wav"));
    const struct {
        u32 key;
        const char* answer;
        const char* title;
        bool sample_loaded;
        i32 playing;
        const char* written;  // under the root, or null
    } cases[] = {
        {'P', "data\\sounds\\b.vag", "Play A Vag File.", true, 1, nullptr},
        {'W', "data\\waves\\chirp.wav", "Play A Wave File.", false, 1, nullptr},
        {'C', "data\\waves\\chirp.wav", "Convert A Wave File.", true, 1, "/data/waves/chirp.VAG"},
        {'C', "data\\waves.v2\\chirp.wav", "Convert A Wave File.", true, 1, "/data/waves.v2/chirp.VAG"},
        {'C', "data\\waves\\hiss.take2.wav", "Convert A Wave File.", true, 1, "/data/waves/hiss.VAG"},
        {'P', "data\\waves\\chirp.wav", "Play A Vag File.", false, 0, nullptr},
        {'W', "data\\sounds\\a.vag", "Play A Wave File.", false, 0, nullptr},
        {'C', "", "Convert A Wave File.", false, 0, nullptr},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(1, static_cast<char>(c.key)) + " " + c.answer;
        const i32 asked_before = host_dialog_file_dialog_count();
        answer_dialog(c.answer);
        snd_stop_all_effects();
        snd_reclaim_channels();
        snd_free_sample(SND_SAMPLE_TAUNT);
        run(6, [&](i32 f) { key(f, 1, c.key); });
        ASSERT_EQ(host_dialog_file_dialog_count(), asked_before + 1) << what;
        EXPECT_STREQ(host_dialog_last_file_dialog_title(), c.title) << what;
        EXPECT_EQ(!sample_255().empty(), c.sample_loaded) << what;
        EXPECT_EQ(playing_channels(), c.playing) << what;
        if (c.written) {
            EXPECT_EQ(read_file(root() + c.written), chirp) << what;
        }
    }
    EXPECT_EQ(read_file(root() + "/data/waves/chirp.wav"), fixture("chirp.wav"));
}

// C converts waves into what ffmpeg writes for them (the sound fixtures of
// tests/media, made by an encoder nobody here wrote), byte for byte, mono
// and stereo, with a chunk between the wave's format and its data.
TEST_F(SoundToolScreen, ConvertingGivesFfmpegsFilesByteForByte) {
    const std::string media = std::string(DUNMERE_FIXTURES) + "/../../media/fixtures/";
    for (const std::string name : {"mono_chirp", "mono_square", "stereo_odd"}) {
        write("data/waves/" + name + ".wav", fixture("../../media/fixtures/" + name + ".wav"));
        answer_dialog("data\\waves\\" + name + ".wav");
        run(6, [&](i32 f) { key(f, 1, 'C'); });
        EXPECT_EQ(read_file(root() + "/data/waves/" + name + ".VAG"), read_file(media + name + ".vag")) << name;
    }
}

// A wave played from memory takes the first idle effect channel, at its own
// rate and the effects level; with all sixteen busy nothing plays.
TEST_F(SoundToolScreen, AWaveTakesTheFirstIdleChannelOrNone) {
    SoundImage* busy = snd_make_sound_image(a_vag_.data(), static_cast<u32>(a_vag_.size()));
    ASSERT_NE(busy, nullptr);
    ASSERT_EQ(snd_play_image(busy, 0, sound_effect_level, sound_effect_level, SND_PITCH_NORMAL, 1), 0);
    tool_adpcm_reset();
    ASSERT_EQ(tool_play_wav_file("data\\waves\\chirp.wav"), 1);
    EXPECT_EQ(playing_channels(), 2);
    ASSERT_TRUE(snd_is_channel_playing(1));
    u32 rate = 0;
    ASSERT_EQ(host_audio_get_frequency(sound_channel_table[1].first_buffer, &rate), HOST_AUDIO_OK);
    EXPECT_EQ(rate, 11025u);
    i32 level = 1, effects = 0;
    host_audio_get_volume(sound_channel_table[1].first_buffer, &level);
    host_audio_get_volume(sound_channel_table[0].first_buffer, &effects);
    EXPECT_EQ(level, effects);
    for (i32 ch = 2; ch < SND_EFFECT_CHANNEL_COUNT; ++ch)
        ASSERT_EQ(snd_play_image(busy, ch, sound_effect_level, sound_effect_level, SND_PITCH_NORMAL, 1), 0);
    EXPECT_EQ(tool_play_wav_file("data\\waves\\chirp.wav"), 0);
    EXPECT_EQ(playing_channels(), SND_EFFECT_CHANNEL_COUNT);
    snd_stop_all_effects();
    snd_reclaim_channels();
    plat_free_ptr(busy);
}

// The wheel moves nine rows, the arrow keys one a frame; the first row shown
// stays between 0 and count - 24.
TEST_F(SoundToolScreen, ScrollingStaysWithinTheList) {
    std::string list = "; forty sounds\n";
    for (i32 i = 0; i < 40; ++i) {
        const std::string name = "data/sounds/s" + std::to_string(i) + ".vag";
        write(name, a_vag_);
        list += "data\\sounds\\s" + std::to_string(i) + ".vag\n";
    }
    write_text("sounds.lst", list);
    std::vector<i32> first;
    run(24, [&](i32 f) {
        first.push_back(sound_tool_first_shown);
        if (f == 1 || f == 3) inject_mouse_wheel(-1);
        key(f, 5, VK_UP, 2);
        if (f == 9 || f == 11) inject_mouse_wheel(1);
        key(f, 13, VK_DOWN, 3);
        key(f, 18, VK_UP, 5);
    });
    // Input given at frame f moves the list in frame f + 1.
    const std::vector<i32> expected = {0, 0, 9, 9, 16, 16, 15, 14, 14, 14, 5, 5, 0, 0, 1, 2, 3, 3, 3, 2, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(first, expected);
}

// The screen as a designer sees it: the grid, the list with the row under
// the mouse lit and a converted entry with its wave, and the help.
TEST_F(SoundToolScreen, GoldenFrame) {
    answer_dialog("data\\waves\\chirp.wav");
    std::vector<u16> shown;
    run(6, [&](i32 f) {
        click(f, 1, 26, row_y(0) - 5, HOST_BUTTON_RIGHT);
        if (f == 3) inject_mouse_move(30, row_y(1) - 4);
        if (f == 5) shown = frame_pixels();
    });
    expect_golden("sound_tool", shown, 800, 600);
}

// The demo set's list names every built-in effect (one without its
// extension) and a file it lacks, which the tool leaves out.
TEST_F(SoundToolFiles, TheDemoListHoldsEveryEffect) {
    ASSERT_TRUE(copy_demo_data(root()));
    std::ifstream in(demo_data_folder() + "/sounds.lst", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(text.rfind(";", 0), 0u) << "a comment first";
    write_text("sounds.lst", text);
    ASSERT_EQ(tool_load_sound_list(), 1);
    ASSERT_EQ(sound_tool_list.size(), static_cast<size_t>(SND_BUILTIN_EFFECT_COUNT));
    EXPECT_STREQ(sound_tool_list[SFX_DIALOG - 1].file, "data\\sounds\\dialog.VAG");
    EXPECT_NE(text.find("notmade.vag"), std::string::npos);
    sound_tool_list.clear();
}

}  // namespace

}  // namespace sound_tool_test_cpp
