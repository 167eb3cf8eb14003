// The credits roll: the file's keywords and long lines, then the roll run on
// the fake clock in a hidden window (it ends with the file, Esc skips to the
// flash, nothing skips the flash) with every presented frame counted.
#include "shell/credits.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/audio.h"
#include "host/clock.h"
#include "host/keys.h"
#include "media/sound.h"
#include "platform/files.h"
#include "script/screens_fixture.h"
#include "sim/effects.h"

namespace credits_test_cpp {

using namespace screens_test;

namespace {

// --- The file ------------------------------------------------------------------------

struct Expected {
    const char* text;
    i32 font, red, green, blue;
    i32 sound;
};

TEST(CreditsFile, KeywordsAndLines) {
    TempFolder folder;
    const std::string long_line(100, 'L');
    folder.write("data/credits.txt",
                 "Before any style\r\n"
                 "FONTSET 3 10 20 30\r\n"
                 "Styled\n"
                 "SOUNDLINE 7\r\n"
                 "FONTSET is only text after a sound line\r\n"
                 "A BLANKLINE in a line\r\n"
                 "FONTSET 5 1 2 3\r\n"
                 "FONTSET 6 4 5 6\r\n"
                 "Two styles in a row\r\n" +
                     long_line + "\r\nAfter the long line\r\nFONTSET 9 9 9 9\r\n");
    host_files_forget_listings();
    FILE* file = plat_open_data_file("data\\credits.txt", "rb");
    ASSERT_NE(file, nullptr);
    const std::string cut(63, 'L');
    const Expected expected[] = {
        {"Before any style", 0, 0, 0, 0, 0},  // no FONTSET yet: slot 0, scale (0, 0, 0)
        {"Styled", 3, 10, 20, 30, 0},
        {"FONTSET is only text after a sound line", 3, 10, 20, 30, 7},
        {"\n\n", 3, 10, 20, 30, 0},
        {"Two styles in a row", 6, 4, 5, 6, 0},
        {cut.c_str(), 6, 4, 5, 6, 0},
        {"After the long line", 6, 4, 5, 6, 0},
    };
    CreditsStyle style = {};
    CreditsSlot slot = {};
    for (const Expected& e : expected) {
        ASSERT_EQ(shell_read_credits_line(file, &style, &slot), 1) << e.text;
        EXPECT_STREQ(slot.text, e.text);
        EXPECT_EQ(slot.style.font, e.font) << e.text;
        EXPECT_EQ(slot.style.red, e.red) << e.text;
        EXPECT_EQ(slot.style.green, e.green) << e.text;
        EXPECT_EQ(slot.style.blue, e.blue) << e.text;
        EXPECT_EQ(slot.sound, e.sound) << e.text;
    }
    // A style with nothing after it is the end.
    EXPECT_EQ(shell_read_credits_line(file, &style, &slot), 0);
    EXPECT_STREQ(slot.text, "");
    EXPECT_EQ(shell_read_credits_line(file, &style, &slot), 0);
    plat_close_data_file(file);
}

// --- The roll ------------------------------------------------------------------------

constexpr u16 BACKGROUND = img_pixel(20, 20, 20);
// The flash: 1600 down by 20 while above 100.
constexpr i32 FLASH_FRAMES = 75;

struct CreditsRoll : SoundScreenFixture {
    static inline std::vector<i32> flash_levels;
    static inline i32 (*fixture_hook)() = nullptr;
    static i32 hook() {
        flash_levels.push_back(screen_flash);
        return fixture_hook();
    }

    void SetUp() override {
        SoundScreenFixture::SetUp();
        write("data/tgas/jfldng.tga", tga(SCREEN_W, SCREEN_H, [](i32, i32) { return BACKGROUND; }));
        for (const char* name : {"lgtfilt", "lgtfilta", "lgtfilth", "lgtfiltb"})
            write(std::string("data/tgas/") + name + ".tga", tga(4, 4, [](i32, i32) { return img_pixel(16, 16, 16); }));
        screen_flash = 0;
        flash_levels.clear();
        fixture_hook = display_hooks.present_begin;
        display_hooks.present_begin = hook;
    }
    void TearDown() override {
        display_hooks.present_begin = fixture_hook;
        screen_flash = 0;
        SoundScreenFixture::TearDown();
    }

    i32 roll_frames() const {
        i32 n = 0;
        for (const i32 level : flash_levels) n += level == 0;
        return n;
    }
    i32 flash_frames() const { return static_cast<i32>(flash_levels.size()) - roll_frames(); }
    static i32 not_background(const std::vector<u16>& f, u16 background) {
        i32 n = 0;
        for (const u16 p : f) n += (p & 0x7FFF) != background;
        return n;
    }
};

TEST_F(CreditsRoll, EndsWithTheFileAndTheLinesOnScreenVanishInTheFlash) {
    write("data/credits.txt", "FONTSET 14 256 256 256\r\nFirst\r\nSecond\r\nThird\r\n");
    // The empty slots pass a line a frame until the first reaches the top
    // (frame 17), when it takes the first line; from then on a line comes
    // up every 20 frames, so the fourth slot finds the file ended in frame
    // 77.
    constexpr i32 ROLL = 78;
    Presents::keep({ROLL, ROLL + 1, ROLL + FLASH_FRAMES});
    const u32 start = host_tick_ms();
    shell_run_credits();
    EXPECT_EQ(roll_frames(), ROLL);
    EXPECT_EQ(flash_frames(), FLASH_FRAMES);
    ASSERT_EQ(flash_levels.size(), static_cast<size_t>(ROLL + FLASH_FRAMES));
    EXPECT_EQ(flash_levels[ROLL], 1600 - 20);
    // Each roll frame lasts 10 ms and each flash frame 32, slept on the clock.
    EXPECT_EQ(host_tick_ms() - start, static_cast<u32>(ROLL * 10 + FLASH_FRAMES * 32));

    // The last roll frame shows the lines over the darkened background...
    EXPECT_GT(not_background(Presents::kept[0], img_pixel(12, 12, 12)), 100);
    // ...the flash starts white...
    EXPECT_EQ(not_background(Presents::kept[1], img_pixel(31, 31, 31)), 0);
    // ...and fades to the background with no line left.
    EXPECT_EQ(not_background(Presents::kept[2], img_pixel(12 + 120 / 32, 12 + 120 / 32, 12 + 120 / 32)), 0);
}

TEST_F(CreditsRoll, EscapeSkipsToTheFlashWhichCannotBeSkipped) {
    std::string many = "FONTSET 14 256 256 256\r\n";
    for (i32 i = 0; i < 50; ++i) many += "Line " + std::to_string(i) + "\r\n";
    write("data/credits.txt", many);
    // Escape goes down at the 30th pump and stays down through the flash.
    inject_key_at(30, VK_ESCAPE, true);
    shell_run_credits();
    EXPECT_GE(roll_frames(), 30);
    EXPECT_LE(roll_frames(), 32);
    EXPECT_EQ(flash_frames(), FLASH_FRAMES);
    inject_key(VK_ESCAPE, false);
    plat_pump_frame();
}

TEST_F(CreditsRoll, SpaceStopsTheRollToo) {
    write("data/credits.txt", "One\r\nTwo\r\nThree\r\n");
    inject_key_at(5, VK_SPACE, true);
    inject_key_at(8, VK_SPACE, false);
    shell_run_credits();
    EXPECT_LE(roll_frames(), 7);
    EXPECT_EQ(flash_frames(), FLASH_FRAMES);
}

TEST_F(CreditsRoll, ASoundLinePlaysItsTauntOnceWhenItComesUp) {
    constexpr u32 TAUNT_RATE = 11025;
    write("data/taunts/5.vag", sound_file(TAUNT_RATE));
    write("data/credits.txt", "Opening\r\nSOUNDLINE 5\r\nWith a sound\r\nWithout\r\n");
    shell_run_credits();
    EXPECT_EQ(played(TAUNT_RATE), 1);
}

TEST_F(CreditsRoll, WithoutTheFileOnlyTheFlashRuns) {
    shell_run_credits();
    EXPECT_EQ(roll_frames(), 0);
    EXPECT_EQ(flash_frames(), FLASH_FRAMES);
    EXPECT_EQ(img_font_loaded(14), 0) << "the roll frees its font";
}

}  // namespace

}  // namespace credits_test_cpp
