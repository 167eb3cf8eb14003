#pragma once
// The mission's own screens as the player meets them: a real (hidden) window
// with an 800 x 600 display, the fake clock, keys and clicks injected as
// window events at chosen pumps, and every presented frame counted, with
// chosen ones kept for picture checks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/audio.h"
#include "host/files.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "media/image.h"
#include "media/sound.h"
#include "media/sound_fx.h"
#include "media/vag.h"
#include "platform/display.h"
#include "platform/input.h"
#include "support/golden_frames.h"
#include "support/harness.h"

namespace screens_test {

constexpr i32 SCREEN_W = 800, SCREEN_H = 600;

// Counts the presents and keeps the frame of the ones asked for, as it was
// before the cursor went into it.
struct Presents {
    static inline i32 count = 0;
    static inline std::vector<i32> wanted;
    static inline std::vector<std::vector<u16>> kept;
    static inline i32 (*chained)() = nullptr;
    static i32 hook() {
        ++count;
        for (size_t i = 0; i < wanted.size(); ++i)
            if (wanted[i] == count) kept[i].assign(display_frame_buffer, display_frame_buffer + SCREEN_W * SCREEN_H);
        return chained ? chained() : 0;
    }
    static void keep(std::vector<i32> presents) {
        wanted = std::move(presents);
        kept.assign(wanted.size(), {});
    }
};

// An uncompressed 16-bit TGA of w x h pixels from a painter of (x, y).
template <typename F> std::string tga(i32 w, i32 h, F paint) {
    std::string s(TGA_HEADER_SIZE, '\0');
    img_tga_header(reinterpret_cast<u8*>(s.data()), w, h);
    for (i32 y = 0; y < h; ++y)
        for (i32 x = 0; x < w; ++x) {
            const u16 p = paint(x, y);
            s += static_cast<char>(p & 0xFF);
            s += static_cast<char>(p >> 8);
        }
    return s;
}

struct ScreenFixture : ::testing::Test {
    TempFolder folder;
    FakeClock clock{1000};
    ExitGuard exits;
    MainWindow window;

    void SetUp() override {
        ASSERT_TRUE(window.ok());
        hardware_3d_on = 0;
        ASSERT_EQ(plat_open_windowed_display(SCREEN_W, SCREEN_H, 16), 1);
        img_load_font(0, nullptr);
        img_load_font(4, nullptr);
        img_select_font(0, 256, 256, 256);
        img_set_text_shadow(0, 0, 0);
        img_set_text_smoothing(0);
        Presents::count = 0;
        Presents::keep({});
        Presents::chained = display_hooks.present_begin;
        display_hooks.present_begin = Presents::hook;
    }
    void TearDown() override {
        display_hooks.present_begin = Presents::chained;
        img_free_all_fonts();
        plat_close_display();
    }

    void write(const std::string& relative, const std::string& bytes) const {
        folder.write(relative, bytes);
        host_files_forget_listings();
    }
    // A ground with a pattern, so that darkening and restoring both show.
    static void paint_ground() {
        u16* f = display_frame_buffer;
        for (i32 y = 0; y < SCREEN_H; ++y)
            for (i32 x = 0; x < SCREEN_W; ++x) f[y * SCREEN_W + x] = img_pixel(6 + (x / 40) % 8, 10, 8 + (y / 30) % 10);
    }
    static std::vector<u16> frame() { return std::vector<u16>(display_frame_buffer, display_frame_buffer + SCREEN_W * SCREEN_H); }
    static std::vector<u16> area(const std::vector<u16>& f, i32 x, i32 y, i32 w, i32 h) {
        std::vector<u16> out;
        for (i32 r = y; r < y + h; ++r) out.insert(out.end(), f.begin() + r * SCREEN_W + x, f.begin() + r * SCREEN_W + x + w);
        return out;
    }

    // Compares with the golden picture `name` (or writes it when regenerating).
    static void expect_golden(const char* name, const std::vector<u16>& pixels, i32 w, i32 h) {
        golden_dump_frame(name, pixels);
        const std::string path = golden_path(DUNMERE_FIXTURES, name);
        if (golden_regenerating()) {
            ASSERT_TRUE(golden_write(path, w, h, pixels));
            return;
        }
        const std::vector<u16> golden = golden_read(path, w, h);
        ASSERT_EQ(golden.size(), pixels.size()) << "no golden picture " << name;
        EXPECT_LE(golden_differing_pixels(pixels, golden), w * h / 500) << name;
    }
};

// The same with the null sound device: effects loaded from short sound files
// told apart by their rates, and counted as they start.
struct SoundScreenFixture : ScreenFixture {
    void SetUp() override {
        ScreenFixture::SetUp();
        host_audio_select_device(HOST_AUDIO_DEVICE_NULL, 22050);
        snd_init();
        ASSERT_EQ(sound_on, 1);
    }
    void TearDown() override {
        for (i32 i = 0; i < SND_SAMPLE_COUNT; ++i) snd_free_sample(i);
        snd_shutdown();
        host_audio_select_device(HOST_AUDIO_DEVICE_SDL);
        ScreenFixture::TearDown();
    }
    // A short sound file of that rate.
    static std::string sound_file(u32 rate) {
        std::vector<u8> file(VAG_HEADER_SIZE);
        snd_encode_vag_header(VagHeader{400, rate, 0}, file.data());
        file.resize(VAG_HEADER_SIZE + 400, 0x11);
        return std::string(file.begin(), file.end());
    }
    void load_effect(i32 index, u32 rate) {
        char name[64];
        std::snprintf(name, sizeof name, "data/sounds/fx%d.vag", index);
        write(name, sound_file(rate));
        std::snprintf(name, sizeof name, "data\\sounds\\fx%d.vag", index);
        snd_load_sample(name, index);
        ASSERT_NE(sound_sample_table[index], nullptr);
    }
    // How many effects were started from the sound of that rate (nothing is
    // mixed here, so none has ended).
    static i32 played(u32 rate) {
        i32 n = 0;
        for (i32 ch = 0; ch < SND_EFFECT_CHANNEL_COUNT; ++ch) {
            u32 f = 0;
            if (snd_is_channel_playing(ch) &&
                host_audio_get_frequency(sound_channel_table[ch].first_buffer, &f) == HOST_AUDIO_OK && f == rate)
                ++n;
        }
        return n;
    }
};

}  // namespace screens_test
