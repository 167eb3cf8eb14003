// The pause screen over the paused game: the hints file and the hint a
// mission starts on, the title taken from the mission description, and the
// box driven frame by frame with injected keys and clicks (the hint sound,
// the hints that change by themselves, resuming, the box's art and picture).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/audio.h"
#include "host/keys.h"
#include "host/window.h"
#include "map/res_reader.h"
#include "media/sound.h"
#include "media/sound_fx.h"
#include "media/vag.h"
#include "platform/memory.h"
#include "platform/present_random.h"
#include "script/popup.h"
#include "script/screens_fixture.h"
#include "script/triggers.h"
#include "shell/pause_screen.h"
#include "support/popup_art_fixture.h"
#include "ui/hot_rects.h"

namespace pause_screen_test_cpp {

using namespace screens_test;

namespace {

// --- The hints file -------------------------------------------------------------

struct HintsFile : ::testing::Test {
    TempFolder folder;
    void TearDown() override { shell_free_hint_lines(); }
    void write(const std::string& text) const {
        folder.write("data/hints.txt", text);
        host_files_forget_listings();
    }
};

TEST_F(HintsFile, KeepsEachHintLineAndSkipsCommentsAndEmptyLines) {
    std::string many;
    for (i32 i = 0; i < 300; ++i) many += "Hint " + std::to_string(i) + "\r\n";
    const std::string long_line(700, 'x');
    const struct {
        const char* name;
        std::string text;
        i32 count;
        const char* first;
        const char* last;
    } cases[] = {
        {"only comments and empty lines", "; the hints\r\n/ more\r\n\r\n\n\t indented\r\n", 0, nullptr, nullptr},
        {"hints among comments, the last without a line end", "; c\r\nHold the bridge.\r\n\r\n/x\nScout first.", 2,
         "Hold the bridge.", "Scout first."},
        {"wrapped at 60 columns",
         "Keep your supply trucks behind the front line and your tanks in front of the guns.\n", 1,
         "Keep your supply trucks behind the front line and your\ntanks in front of the guns.", nullptr},
        // Only 256 fit; the rest are left out.
        {"more hints than the list holds", many, 256, "Hint 0", "Hint 255"},
        // A line longer than the reading buffer is cut; its tail is no hint.
        {"a line longer than the buffer", long_line + "\r\nNext\r\n", 2, nullptr, "Next"},
    };
    for (const auto& c : cases) {
        write(c.text);
        shell_load_hint_lines();
        ASSERT_EQ(pause_hint_count, c.count) << c.name;
        if (c.first) EXPECT_STREQ(pause_hint_lines[0], c.first) << c.name;
        if (c.last) EXPECT_STREQ(pause_hint_lines[c.count - 1], c.last) << c.name;
        if (c.count > 0 && !c.first) EXPECT_EQ(std::strlen(pause_hint_lines[0]), 511u) << c.name;
        shell_free_hint_lines();
        EXPECT_EQ(pause_hint_count, 0);
        for (char* line : pause_hint_lines) EXPECT_EQ(line, nullptr);
    }
}

TEST_F(HintsFile, NoFileGivesNoHints) {
    shell_load_hint_lines();
    EXPECT_EQ(pause_hint_count, 0);
}

TEST(PauseHints, TheHintAMissionStartsOn) {
    const struct {
        i32 mission, count, first;
    } cases[] = {
        {12, 5, 2}, {4, 5, 0},  // the remainder -1 is taken as 0
        {10, 5, 0}, {17, 5, 2}, {15, 5, 0}, {-30, 5, 0}, {12, 0, 0}, {300, 256, 34},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell_first_hint(c.mission, c.count), c.first) << "mission " << c.mission << ", " << c.count << " hints";
}

// --- The title -------------------------------------------------------------------

TEST(PauseTitle, TakenFromTheMissionDescription) {
    std::string late(MISSION_TEXT_SIZE - 1, ' ');
    late[254] = '"';  // the last of the first 255 characters
    const struct {
        const char* name;
        std::string description;
        const char* title;
    } cases[] = {
        {"quoted", "MISSION_DESC \"River Crossing\" more", "River Crossing"},
        {"no double quotes", "MISSION_DESC River Crossing", ""},
        {"unclosed", "MISSION_DESC \"Hold the ridge", "Hold the ridge"},
        {"empty quotes", "MISSION_DESC \"\"", ""},
        {"quote at 254", late, ""},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        char description[MISSION_TEXT_SIZE] = {};
        std::snprintf(description, sizeof description, "%s", c.description.c_str());
        char title[MISSION_TEXT_SIZE];
        shell_mission_title(description, title);
        EXPECT_STREQ(title, c.title) << c.name;
    }
    // A full line whose first quote lies beyond its first 255 characters:
    // the line is all there is, so the closing 256th character never counts.
    char description[MISSION_TEXT_SIZE];
    std::memset(description, 'a', sizeof description);
    description[MISSION_TEXT_SIZE - 1] = '"';
    char title[MISSION_TEXT_SIZE];
    shell_mission_title(description, title);
    EXPECT_STREQ(title, "") << "first quote beyond 255";
    // A quote early in an unterminated full line: the title ends with the line.
    description[3] = '"';
    shell_mission_title(description, title);
    EXPECT_EQ(std::strlen(title), static_cast<size_t>(MISSION_TEXT_SIZE - 4 - 1));
}

// --- The box -----------------------------------------------------------------------

constexpr u16 BOX_ONE = img_pixel(3, 9, 14), BOX_TWO = img_pixel(12, 4, 3), BOX_LARGE = img_pixel(2, 14, 6);
// The second box is 320 x 240: at (240, 143) on the 800 x 600 screen; its OK
// strip (170 x 24, the label on its last 49 columns) ends 8 pixels in from
// its right edge and 10 above its bottom.
constexpr i32 BOX2_X = 240, BOX2_Y = 143, BOX2_W = 320, BOX2_H = 240;
constexpr i32 OK_X = BOX2_X + BOX2_W - 170 - 8, OK_Y = BOX2_Y + BOX2_H - 24 - 10;
constexpr i32 OK_LABEL_X = OK_X + 145, OK_LABEL_Y = OK_Y + 12;
// The effects are told apart by the rate of their sound files.
constexpr u32 HINT_RATE = 8000, BUTTON_RATE = 16000;

struct PauseScreen : SoundScreenFixture {
    char description_before[MISSION_TEXT_SIZE] = {};
    i32 lookup_before = 0;

    void SetUp() override {
        SoundScreenFixture::SetUp();
        img_load_font(12, nullptr);
        load_effect(SFX_VIDGROW, HINT_RATE);
        load_effect(SFX_CONTROL_BUTTON, BUTTON_RATE);
        std::memcpy(description_before, mission_description, sizeof description_before);
        lookup_before = font_lookup_found;
        font_lookup_found = 0;
        popup_art_fixture::write(folder);
        write("data/tgas/pause1.tga", box(300, 150, BOX_ONE));
        write("data/tgas/pause2.tga", box(BOX2_W, BOX2_H, BOX_TWO));
        ui_reset_hot_rects();
        plat_seed_present_random(1);
    }
    void TearDown() override {
        shell_free_pause_background();
        shell_free_hint_lines();
        shell_free_objective_lines();
        ui_free_popup_art();
        std::memcpy(mission_description, description_before, sizeof description_before);
        font_lookup_found = lookup_before;
        SoundScreenFixture::TearDown();
    }

    // A box of one colour, keyed at its first pixel (the corner stays key).
    static std::string box(i32 w, i32 h, u16 fill) {
        return tga(w, h, [fill](i32 x, i32 y) { return x + y == 0 ? popup_art_fixture::KEY : fill; });
    }
    void hints(const std::string& text) const { write("data/hints.txt", text); }
    static void objectives(std::vector<const char*> lines) {
        for (const char* text : lines) {
            std::string copy = text;
            objective_lines[objective_line_count++] =
                popup_wrap_text(copy.data(), static_cast<i32>(copy.size()), OBJECTIVE_WRAP_COLUMNS, 0);
        }
    }
    static void describe(const char* line) {
        std::snprintf(mission_description, MISSION_TEXT_SIZE, "%s", line);
    }
    // Frames as the mission loop runs them: a pump, then the pause screen.
    // The frame (from 0) in which it asked to resume, or -1.
    static i32 frames(i32 n) {
        for (i32 i = 0; i < n; ++i) {
            plat_pump_frame();
            if (shell_run_pause_screen(1)) return i;
        }
        return -1;
    }
};

TEST_F(PauseScreen, LoadingOnlyLoadsTheArtAndTheHints) {
    hints("Scout first.\r\nHold the bridge.\r\n");
    paint_ground();
    const std::vector<u16> before = frame();
    EXPECT_EQ(shell_run_pause_screen(0), 0);
    EXPECT_EQ(popup_art.loaded, 1);
    EXPECT_EQ(pause_hint_count, 2);
    EXPECT_EQ(frame(), before) << "nothing drawn";
    EXPECT_EQ(hot_rect_count, 0);
}

TEST_F(PauseScreen, TheBackgroundFollowsTheObjectivesAndTheGlyphTable) {
    write("data/tgas/pause2b.tga", box(BOX2_W, BOX2_H, BOX_LARGE));
    const struct {
        bool objectives;
        i32 lookup;
        i32 x, y;
        u16 fill;
    } cases[] = {
        {false, 0, 250, 188, BOX_ONE}, {true, 0, BOX2_X, BOX2_Y, BOX_TWO},
        {true, 1, BOX2_X, BOX2_Y, BOX_LARGE},  // the large variant when it is there
        {false, 1, 250, 188, BOX_ONE},         // and the plain one when it is not
    };
    for (const auto& c : cases) {
        if (c.objectives) objectives({"Hold the bridge."});
        font_lookup_found = c.lookup;
        paint_ground();
        ui_reset_hot_rects();
        EXPECT_EQ(frames(1), -1);
        const std::vector<u16> f = frame();
        EXPECT_EQ(f[(c.y + 2) * SCREEN_W + c.x + 2], c.fill) << c.objectives << c.lookup;
        EXPECT_NE(f[(c.y - 1) * SCREEN_W + c.x + 2], c.fill) << "the box starts at its row";
        ASSERT_EQ(hot_rect_count, 1);
        EXPECT_EQ(hot_rect_list[0].x0, c.x);
        EXPECT_EQ(hot_rect_list[0].y0, c.y);
        EXPECT_EQ(hot_rect_list[0].x1 - hot_rect_list[0].x0 + 1, c.objectives ? BOX2_W : 300);
        shell_free_pause_background();
        shell_free_objective_lines();
        ui_free_popup_art();
    }
}

TEST_F(PauseScreen, EnterOrAClickOnOkResumes) {
    objectives({"Hold the bridge."});
    struct Case {
        const char* name;
        void (*input)();
    } cases[] = {
        {"Enter", [] { inject_key_tap_at(3, VK_RETURN); }},
        {"click on OK", [] { inject_click_at(3, OK_LABEL_X, OK_LABEL_Y); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frames(3), -1) << c.name;
        c.input();
        const i32 at = frames(6);
        EXPECT_GE(at, 1) << c.name;
        EXPECT_LE(at, 3) << c.name;
        EXPECT_EQ(played(BUTTON_RATE), 1) << c.name;
        for (i32 i = 0; i < 4; ++i) plat_pump_frame();
        snd_stop_all_effects();
    }
    // A click elsewhere in the box does not.
    inject_click_at(2, BOX2_X + 40, BOX2_Y + 40);
    EXPECT_EQ(frames(8), -1);
    EXPECT_EQ(played(BUTTON_RATE), 0);
}

TEST_F(PauseScreen, OkShowsItsHoveredLookUnderTheMouse) {
    objectives({"Hold the bridge."});
    inject_mouse_move(100, 100);
    frames(2);
    EXPECT_EQ(frame()[OK_LABEL_Y * SCREEN_W + OK_LABEL_X], popup_art_fixture::LABEL);
    inject_mouse_move(OK_LABEL_X, OK_LABEL_Y);
    frames(2);
    EXPECT_EQ(frame()[OK_LABEL_Y * SCREEN_W + OK_LABEL_X], popup_art_fixture::LABEL_HOVER);
}

TEST_F(PauseScreen, SpaceAlwaysDrawsAnotherHintWithItsSound) {
    hints("The only hint.\r\n");
    frames(2);
    EXPECT_EQ(played(HINT_RATE), 0);
    for (i32 press = 1; press <= 3; ++press) {
        inject_key_tap_at(1, VK_SPACE);
        frames(4);
        EXPECT_EQ(played(HINT_RATE), press) << "the same hint drawn again still sounds";
        EXPECT_EQ(pause_hint_index, 0);
    }
}

TEST_F(PauseScreen, AnotherHintComesUpEvery640Frames) {
    hints("One.\r\nTwo.\r\nThree.\r\nFour.\r\n");
    // Space starts the count again.
    const struct {
        i32 frames;
        bool space;
        i32 plays;
    } steps[] = {{639, false, 0}, {1, false, 1}, {639, false, 1}, {1, false, 2}, {100, false, 2},
                 {4, true, 3},    {634, false, 3}, {3, false, 4}};
    i32 frame_count = 0;
    for (const auto& step : steps) {
        if (step.space) inject_key_tap_at(1, VK_SPACE);
        frames(step.frames);
        frame_count += step.frames;
        EXPECT_EQ(played(HINT_RATE), step.plays) << "after frame " << frame_count;
    }
}

TEST_F(PauseScreen, AnIndexOutsideTheListShowsTheFirstHint) {
    hints("One.\r\nTwo.\r\n");
    for (const i32 index : {-3, 2, 99}) {
        pause_hint_index = index;
        frames(1);
        EXPECT_EQ(pause_hint_index, 0) << index;
    }
}

// Text in the box: anything not the box's own colour in the rows given.
i32 ink(const std::vector<u16>& f, i32 x0, i32 y0, i32 x1, i32 y1, u16 fill) {
    i32 n = 0;
    for (i32 y = y0; y < y1; ++y)
        for (i32 x = x0; x < x1; ++x) n += f[y * SCREEN_W + x] != fill;
    return n;
}

TEST_F(PauseScreen, WithoutHintsOnlyTheTitleAndObjectivesShow) {
    hints("; no hints in this file\r\n\r\n");
    describe("MISSION_DESC \"River Crossing\"");
    objectives({"Hold the bridge.", "Clear the east bank."});
    paint_ground();
    frames(1);
    const std::vector<u16> f = frame();
    EXPECT_GT(ink(f, BOX2_X + 100, BOX2_Y + 4, BOX2_X + BOX2_W - 4, BOX2_Y + 30, BOX_TWO), 40) << "the title";
    EXPECT_EQ(ink(f, BOX2_X + 4, BOX2_Y + 34, BOX2_X + BOX2_W - 4, BOX2_Y + 120, BOX_TWO), 0) << "no hint";
    EXPECT_GT(ink(f, BOX2_X + 4, BOX2_Y + 130, BOX2_X + BOX2_W - 4, BOX2_Y + 190, BOX_TWO), 40) << "the objectives";
}

TEST_F(PauseScreen, NoTitleWithoutDoubleQuotes) {
    describe("MISSION_DESC River Crossing");
    objectives({"Hold the bridge."});
    frames(1);
    EXPECT_EQ(ink(frame(), BOX2_X + 4, BOX2_Y + 4, BOX2_X + BOX2_W - 4, BOX2_Y + 30, BOX_TWO), 0);
}

TEST_F(PauseScreen, GoldenFrame) {
    hints("Scout the far bank before you cross.\r\nA bridge held by two tanks stops a column.\r\n");
    describe("MISSION_DESC \"River Crossing: hold the bridge\"");
    objectives({"Hold the bridge over the river until the column arrives from the west.",
                "Destroy every I.L.A. unit on the east bank."});
    pause_hint_index = 1;
    paint_ground();
    inject_mouse_move(20, 20);
    frames(2);
    expect_golden("pause_screen", frame(), SCREEN_W, SCREEN_H);
}

}  // namespace

}  // namespace pause_screen_test_cpp
