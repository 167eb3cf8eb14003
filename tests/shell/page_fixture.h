#pragma once
// A private data folder, the fake clock, the main window with an 800 x 600
// display and the built-in font: enough to parse and run menu pages.
#include <gtest/gtest.h>

#include <string>

#include "host/audio.h"
#include "media/draw_target.h"
#include "media/sound.h"
#include "media/font.h"
#include "media/image.h"
#include "platform/display.h"
#include "shell/config.h"
#include "shell/page_records.h"
#include "shell/pages.h"
#include "support/harness.h"

struct PageFixture : ::testing::Test {
    TempFolder folder;
    FakeClock clock{10000};
    ExitGuard exits;
    MainWindow window;

    void SetUp() override {
        ASSERT_TRUE(window.ok());
        ASSERT_EQ(plat_open_windowed_display(800, 600, 16), 1);
        host_audio_select_device(HOST_AUDIO_DEVICE_NULL, 11025);
        snd_init();
        img_load_font(0, nullptr);
        img_select_font(0, 256, 256, 256);
        // Text as the program starts: screens run before (the lobby, the
        // settings) leave smoothing and shadow as they last drew.
        img_set_text_smoothing(0);
        img_set_text_shadow(0, 0, 0);
        for (i32& s : config_block.best_score) s = 0;
        page_music = PageMusic{};
        page_esc_enabled = 0;
        page_reset_state();
    }
    void TearDown() override {
        page_close_file();
        page_release();
        img_free_all_fonts();
        plat_close_display();
        snd_shutdown();
        host_audio_select_device(HOST_AUDIO_DEVICE_SDL);
    }

    // A page file under "data\mnc\".
    void page(const std::string& name, const std::string& text) const { folder.write("data/mnc/" + name, text); }

    // Opens "data\mnc\<name>" as the run would and parses up to the first
    // stop; returns what the parser returned.
    static i32 start(const char* name) {
        page_join(page_state.folder, PAGE_ROOT_FOLDER, "");
        page_join(page_state.current_page, PAGE_ROOT_FOLDER, name);
        EXPECT_EQ(page_open_current(), 1) << name;
        return page_parse_script();
    }

    static PageElement* element(const char* name) {
        const i32 i = page_find_element(name);
        return i >= 0 && i < page_element_count ? &page_element_table[i] : nullptr;
    }

    // An uncompressed 16-bit TGA of one colour.
    static std::string tga(i32 w, i32 h, u16 colour) {
        u8 header[TGA_HEADER_SIZE];
        img_tga_header(header, w, h);
        std::string s(reinterpret_cast<const char*>(header), TGA_HEADER_SIZE);
        for (i32 i = 0; i < w * h; ++i) {
            s.push_back(static_cast<char>(colour & 0xFF));
            s.push_back(static_cast<char>(colour >> 8));
        }
        return s;
    }
    static u16 pixel(i32 x, i32 y) { return draw_target.image_pixels[y * draw_target.width + x]; }
};
