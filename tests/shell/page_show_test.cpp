// The page effects that show things: the campaign menu's columns, titles,
// hovering and picking; the text slide show with its button; overlays merged
// into a picture; the ticker's strip; the photo frame; the full-screen video
// on the fake clock; and a campaign page against its golden frame.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/clock.h"
#include "map/res_reader.h"
#include "media/blit.h"
#include "media/video.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "platform/timers.h"
#include "shell/page_effects.h"
#include "shell/page_effects_menu.h"
#include "shell/shell_words.h"
#include "support/golden_frames.h"
#include "page_fixture.h"

namespace page_show_test_cpp {

namespace {

// Colours are 5:5:5, with red in the top five bits and blue in the lowest. KEY is full red plus
// full blue, the colour that keyed drawing leaves out.
constexpr u16 RED = 0x7C00, BLUE = 0x001F, KEY = 0x7C1F, WHITE = 0x7FFF;

// Adds to the page fixture what the visible effects need: the font in slot 4, a parked mouse,
// helpers that inject input and read the screen back, and a ready-made slide page. The campaign
// titles, wins, button and border are globals that outlive a page, so they are reset on both sides
// of a test.
struct PageShow : PageFixture {
    // Taken when the test object is built, before SetUp changes the value, so that TearDown can
    // put it back.
    i32 saved_windowed = windowed_display;
    void SetUp() override {
        // The base comes first because it opens the display and sets up the fonts that the lines
        // below rely on.
        PageFixture::SetUp();
        img_load_font(4, nullptr);
        for (i32& w : config_block.wins) w = 0;
        // The titles are built once and then kept. Without clearing this flag a test would see the
        // titles of the mission files of an earlier one.
        campaign_titles_built = 0;
        campaign_hovered_title = -1;
        page_free_next_button();
        img_free_border();
        windowed_display = 1;
        // The corner lies clear of the titles, the version text and the slide button, so nothing
        // counts as hovered until a test moves the mouse. The pump makes the move take effect.
        inject_mouse_move(5, 5);
        plat_pump_frame();
    }
    void TearDown() override {
        // A test that stopped early may have left the button down, and a held button would spoil
        // the first click of the next test.
        inject_mouse_button(1, false);
        plat_pump_frame();
        plat_pump_frame();
        // Stopped before the two sound buffers are freed, so that no channel is left playing a
        // sound whose memory is gone.
        snd_stop_all_effects();
        plat_free_ptr(page_state.highlight_sound);
        plat_free_ptr(page_state.selection_sound);
        page_state.highlight_sound_mode = page_state.selection_sound_mode = 0;
        page_free_next_button();
        img_free_border();
        for (i32& w : config_block.wins) w = 0;
        campaign_titles_built = 0;
        windowed_display = saved_windowed;
        // The base goes last, since it closes the display and shuts down the sound that the lines
        // above still use.
        PageFixture::TearDown();
    }

    static void move_to(i32 x, i32 y) {
        inject_mouse_move(x, y);
        plat_pump_frame();
    }
    // Leaves the button held down. A test has to call let_go before it can make another click.
    static void press_at(i32 x, i32 y) {
        inject_mouse_move(x, y);
        inject_mouse_button(1, true);
        plat_pump_frame();
    }
    static void let_go() {
        inject_mouse_button(1, false);
        plat_pump_frame();
    }

    // A picture whose pixels the function gives, as a 16-bit TGA.
    template <typename F> static std::string picture(i32 w, i32 h, F colour_at) {
        u8 header[TGA_HEADER_SIZE];
        img_tga_header(header, w, h);
        std::string s(reinterpret_cast<const char*>(header), TGA_HEADER_SIZE);
        for (i32 y = 0; y < h; ++y)
            for (i32 x = 0; x < w; ++x) {
                // The function is asked row by row from y = 0, and each pixel is stored low byte
                // first, as the 16-bit TGA format wants it.
                const u16 c = colour_at(x, y);
                s.push_back(static_cast<char>(c & 0xFF));
                s.push_back(static_cast<char>(c >> 8));
            }
        return s;
    }

    // Copies the pixels row by row so that two areas can be compared with ==. The rectangle must
    // lie inside the draw target, because nothing is clipped here.
    static std::vector<u16> area(i32 x0, i32 y0, i32 w, i32 h) {
        std::vector<u16> out;
        for (i32 y = y0; y < y0 + h; ++y)
            for (i32 x = x0; x < x0 + w; ++x) out.push_back(pixel(x, y));
        return out;
    }
    static void clear_screen() { img_fill_rect(0, 0, draw_target.width, draw_target.height, 0); }

    // Counts channels, not sounds: a highlight sound that still plays when the click sound starts
    // makes the result 2.
    static i32 playing_effects() {
        i32 n = 0;
        for (i32 c = 0; c < SND_EFFECT_CHANNEL_COUNT; ++c) n += snd_is_channel_playing(c) ? 1 : 0;
        return n;
    }

    // The slide show page: its switching text and two slides.
    i32 main = -1, first = -1, second = -1;

    // main shows first; first and second are hidden slides; a slide lasts 2 x 2 frames.
    // Slide texts open with their typing code.
    void make_slides(const char* first_text = "\\t5Alpha") {
        // The files have to be written before start() parses the page, because TEXTFILE reads its
        // text during the parse.
        folder.write("data/mnc/a.txt", "\\t5Main text");
        folder.write("data/mnc/b.txt", first_text);
        folder.write("data/mnc/c.txt", "\\t5Bravo");
        page("s.pgs",
             "!main\nTEXTFILE a.txt 10 20\n!first\nTEXTFILE b.txt 10 40\n!second\nTEXTFILE c.txt 10 60\n"
             "IMAGE_OFF first\nIMAGE_OFF second\nTEXT_SWITCH main first 2\nTEXT_SWITCH main second 2\n"
             "WAIT_FOREVER\n");
        start("s.pgs");
        main = page_find_element("main");
        first = page_find_element("first");
        second = page_find_element("second");
        // A failed ASSERT leaves only this helper, not the test that called it, so the test would
        // go on with whatever was set up so far.
        ASSERT_EQ(page_element_table[main].slide_count, 2);
    }
    // Which of main, first and second are shown.
    std::string shown() const {
        // One character for each text in the order main, first, second, so "+--" means that only
        // the main text is visible.
        std::string s;
        for (i32 i : {main, first, second}) s += page_element_table[i].hidden ? '-' : '+';
        return s;
    }
    // Advances the show by one frame without reading new input, so the mouse state stays as the
    // last pump left it.
    void step() { page_step_text_switch(&page_element_table[main]); }
    // The next frame's input, then its step.
    void next_frame() {
        // The pump has to come first: it makes a button that was pressed in the frame before count
        // as held and not as newly pressed.
        plat_pump_frame();
        step();
    }
};

// --- Campaign menu ----------------------------------------------------------

constexpr i32 TITLE_ROW_HEIGHT = 16;
// The text line of a row: row 0 is at 200 and row 3 at 200 + 16 * 3 = 248.
i32 title_y(i32 row) { return 200 + TITLE_ROW_HEIGHT * row; }

// The pixels of one title's row of its column as the menu drew them.
std::vector<u16> title_row(i32 row, bool ila) {
    std::vector<u16> out;
    // The strip runs from 12 pixels above the text line to 3 below it, 16 in all, so neighbouring
    // rows do not overlap. The U.S. column covers x 340 to 549 and the I.L.A. column 550 to 759.
    for (i32 y = title_y(row) - 12; y < title_y(row) + 4; ++y)
        for (i32 x = ila ? 550 : 340; x < (ila ? 760 : 550); ++x)
            out.push_back(draw_target.image_pixels[y * draw_target.width + x]);
    return out;
}

// The same row drawn on its own in a given colour: what the menu should show.
std::vector<u16> row_in(i32 row, const char* title, bool right_aligned, i32 r, i32 g, i32 b) {
    // Clears the whole screen, so a caller must copy what the menu drew before calling this.
    img_fill_rect(0, 0, draw_target.width, draw_target.height, 0);
    img_select_font(4, r, g, b);
    // I.L.A. titles end at x = 738 and U.S. titles start at x = 362. The font has to be selected
    // before the width is measured, which is why that line comes first.
    const i32 x = right_aligned ? 738 - img_text_width(title) : 362;
    img_draw_text(title, x, title_y(row));
    return title_row(row, right_aligned);
}

// Mission files without a title for the given numbers: the menu offers
// them under their numbered names.
void write_untitled_missions(const TempFolder& folder, std::initializer_list<i32> numbers) {
    for (const i32 n : numbers) {
        char name[64];
        // The numbers have at least two digits in the file name, so mission 10 becomes miss10.mis.
        std::snprintf(name, sizeof name, "data/missions/miss%02d.mis", n);
        folder.write(name, "; a mission\n");
    }
}

// Missions from 10 up belong to the U.S. column and those from 30 up to the I.L.A. one. The row in
// the column is the number less 10 or 30.
struct ColourCase {
    const char* what;
    std::vector<i32> won;  // missions with a win
    i32 mission;
    i32 r, g, b;
};

// The order of the rules matters: a win decides first, then a mission is open if it heads its
// column or the one before it is won, and otherwise it is locked. Mission 11 with its own win is
// therefore shown as won even without a win of mission 10.
TEST_F(PageShow, CampaignTitlesTakeTheColourOfTheirRecord) {
    const ColourCase cases[] = {
        {"the first mission is open", {}, 10, 220, 220, 220},
        {"mission 11 is locked without a win of mission 10", {}, 11, 60, 60, 60},
        {"mission 11 opens with a win of mission 10", {10}, 11, 220, 220, 220},
        {"a won mission", {10}, 10, 30, 95, 145},
        {"won beats locked", {11}, 11, 30, 95, 145},
        {"the mission after a won one opens", {10, 11}, 12, 220, 220, 220},
        {"a later mission stays locked", {10}, 12, 60, 60, 60},
        {"the I.L.A. column starts open", {}, 30, 220, 220, 220},
        {"the I.L.A. column locks like the U.S. one", {10}, 31, 60, 60, 60},
        {"the I.L.A. column opens on its own wins", {30}, 31, 220, 220, 220},
        {"the last I.L.A. mission", {40, 41}, 41, 30, 95, 145},
    };
    // Each mission in the table needs a file, because a mission without one has an empty title and
    // there would be nothing to compare.
    write_untitled_missions(folder, {10, 11, 12, 30, 31, 41});
    for (const ColourCase& c : cases) {
        for (i32& w : config_block.wins) w = 0;
        for (i32 m : c.won) config_block.wins[m] = 1;
        const bool ila = c.mission >= 30;
        const i32 row = c.mission - (ila ? 30 : 10);
        clear_screen();
        // The callback returns 0 because the mouse is parked away from the titles. It also builds
        // the titles on the first call, so they may only be read after this line.
        EXPECT_EQ(page_campaign_menu_callback(nullptr), 0) << c.what;
        // Copied now, since row_in below wipes the screen to draw the expected row.
        const std::vector<u16> shown = title_row(row, ila);
        const char* title = ila ? campaign_ila_titles[row] : campaign_us_titles[row];
        EXPECT_TRUE(shown == row_in(row, title, ila, c.r, c.g, c.b)) << c.what;
    }
}

// The row counts from 0, while a numbered title counts from 1: row 1 without a description becomes
// "US Mission #2".
struct TitleCase {
    const char* file;    // under data/missions
    const char* header;  // its text
    bool ila;
    i32 row;
    const char* title;
};

// The title is the quoted part of MISSION_DESC. Without quotes, with nothing between them or
// without the line, the mission gets a numbered name. The two characters \n become a space and a
// line break, and where both a .fis and a .mis file exist the .fis one is used.
TEST_F(PageShow, TitlesComeFromTheHeadersOrAreNumbered) {
    const std::string long_title(200, 'x');
    const TitleCase cases[] = {
        {"miss10.mis", "MISSION_DESC \"Beachhead at Dawn\" the landing\n", false, 0, "Beachhead at Dawn"},
        {"miss11.mis", "MENUPAGE mnd\\m11.pgs\n", false, 1, "US Mission #2"},  // no description
        {"miss12.mis", "MISSION_DESC no quotes here\n", false, 2, "US Mission #3"},
        {"miss13.mis", "MISSION_DESC \"\" empty\n", false, 3, "US Mission #4"},
        {"miss14.mis", "MISSION_DESC \"Two\\nLines\"\n", false, 4, "Two \nLines"},
        {"miss21.fis", "MISSION_DESC \"From the twin\"\n", false, 11, "From the twin"},
        {"miss30.mis", "MISSION_DESC \"Jungle Strike\"\n", true, 0, "Jungle Strike"},
        {"miss41.mis", "; nothing\n", true, 11, "ILA Mission #12"},
    };
    for (const TitleCase& c : cases)
        if (c.header) folder.write(std::string("data/missions/") + c.file, c.header);
    // A title of 200 characters does not fit its slot, so it has to be cut to CAMPAIGN_TITLE_SIZE
    // - 1 to leave room for the ending zero.
    folder.write("data/missions/miss15.mis", "MISSION_DESC \"" + long_title + "\"\n");
    // The same mission also has a .fis file in the table above, whose title must win over this
    // one.
    folder.write("data/missions/miss21.mis", "MISSION_DESC \"From the plain file\"\n");
    // The header of the mission in hand is left as it was.
    std::snprintf(mission_description, MISSION_TEXT_SIZE, "MISSION_DESC \"Current\"");
    // Building the titles reads many headers, and these three globals describe one mission only.
    // Marker values are put in to show that they survive the build.
    mission_description_present = 1;
    std::snprintf(mission_menu_page, MISSION_TEXT_SIZE, "current.pgs");

    page_build_mission_titles();
    for (const TitleCase& c : cases) {
        if (!c.title) continue;
        EXPECT_STREQ((c.ila ? campaign_ila_titles : campaign_us_titles)[c.row], c.title) << c.file;
    }
    EXPECT_EQ(std::string(campaign_us_titles[5]), long_title.substr(0, CAMPAIGN_TITLE_SIZE - 1));
    // A mission that is not there has no title, and never the one read before it.
    EXPECT_STREQ(campaign_us_titles[6], "");
    EXPECT_STREQ(campaign_ila_titles[1], "");
    EXPECT_STREQ(mission_description, "MISSION_DESC \"Current\"");
    EXPECT_EQ(mission_description_present, 1);
    EXPECT_STREQ(mission_menu_page, "current.pgs");

    // Built once a run: a changed header is not read again.
    folder.write("data/missions/miss10.mis", "MISSION_DESC \"Changed\"\n");
    // The flag set by the first build makes this call do nothing, so row 0 keeps its old title
    // although the file has changed.
    page_build_mission_titles();
    EXPECT_STREQ(campaign_us_titles[0], "Beachhead at Dawn");
}

// The callback returns the row plus 1, so mission 12 gives 3 and mission 41 gives 12. Missions 10
// and 30 both give 1: the value does not tell the column, and the full number is found in
// mission_picked.
struct HoverCase {
    const char* what;
    std::vector<i32> won;
    i32 mission;    // whose title the mouse is on
    i32 returned;   // by the callback
    i32 picked;     // by a click; 0 none
};

// Each case goes through hovering, staying and clicking on one title, and checks the return value,
// the colour, the number of sounds and the picked mission at each stage.
TEST_F(PageShow, HoveringAndClickingATitlePicksItsMission) {
    folder.write("data/sounds/hi.vag", std::string(256, '\x11'));
    folder.write("data/sounds/click.vag", std::string(256, '\x22'));
    page("p.pgs", "HIGHLIGHTBELL 1 data\\sounds\\hi.vag\nSELECTION_SOUND 1 data\\sounds\\click.vag\nWAIT_FOREVER\n");
    start("p.pgs");
    ASSERT_NE(page_state.highlight_sound, nullptr);
    ASSERT_NE(page_state.selection_sound, nullptr);
    write_untitled_missions(folder, {10, 11, 12, 30, 31, 41});
    // Built ahead of the first callback because the mouse position below depends on the width of
    // the title.
    page_build_mission_titles();
    const HoverCase cases[] = {
        {"the first U.S. mission", {}, 10, 1, 10},
        {"an open U.S. mission", {10, 11}, 12, 3, 12},
        {"a locked mission does not light up", {}, 11, 0, 0},
        {"the first I.L.A. mission", {}, 30, 1, 30},
        {"an open I.L.A. mission", {30}, 31, 2, 31},
        {"the last I.L.A. mission", {40}, 41, 12, 41},
    };
    for (const HoverCase& c : cases) {
        for (i32& w : config_block.wins) w = 0;
        for (i32 m : c.won) config_block.wins[m] = 1;
        // Sounds, hovered title and picked mission carry over from one call to the next, so each
        // case starts by clearing them.
        snd_stop_all_effects();
        campaign_hovered_title = -1;
        page_state.mission_picked = 0;
        const bool ila = c.mission >= 30;
        const i32 row = c.mission - (ila ? 30 : 10);
        // The widths depend on the selected font, and row_in leaves its own colour selected, so
        // slot 4 is chosen again for each case.
        img_select_font(4, 256, 256, 256);
        const char* title = ila ? campaign_ila_titles[row] : campaign_us_titles[row];
        // Two pixels inside the left edge of the title: a U.S. title starts at 362, an I.L.A.
        // title at 738 less its width.
        const i32 x = ila ? 738 - img_text_width(title) + 2 : 364;
        const i32 y = title_y(row) - 2;

        move_to(x, y);
        clear_screen();
        EXPECT_EQ(page_campaign_menu_callback(nullptr), c.returned) << c.what;
        const bool lit = c.returned != 0;
        EXPECT_EQ(playing_effects(), lit ? 1 : 0) << c.what << ": the highlight sound";
        if (lit) {
            EXPECT_TRUE(title_row(row, ila) == row_in(row, title, ila, 232, 200, 60)) << c.what;
        }
        // Staying on the same title sounds nothing more.
        EXPECT_EQ(page_campaign_menu_callback(nullptr), c.returned) << c.what;
        EXPECT_EQ(playing_effects(), lit ? 1 : 0) << c.what;
        EXPECT_EQ(page_state.mission_picked, 0) << c.what;

        press_at(x, y);
        clear_screen();
        page_campaign_menu_callback(nullptr);
        EXPECT_EQ(page_state.mission_picked, c.picked) << c.what;
        // The highlight sound from the hover still occupies its channel, so the click brings the
        // count to 2. On a locked title neither sound starts.
        EXPECT_EQ(playing_effects(), lit ? 2 : 0) << c.what << ": the click sound";
        if (lit) {
            EXPECT_TRUE(title_row(row, ila) == row_in(row, title, ila, 10, 75, 125)) << c.what;
        }
        // The button must be up again, or the next case's press would not count as a new click.
        let_go();
    }
    // Off the titles nothing is hovered.
    move_to(100, 100);
    // Leaving the titles must also reset the remembered one to -1, so that coming back to the same
    // title sounds again.
    EXPECT_EQ(page_campaign_menu_callback(nullptr), 0);
    EXPECT_EQ(campaign_hovered_title, -1);
}

// The gap must not shift the rows below it: mission 12 keeps row 2 and its number, while row 1
// stays empty and does not react to the mouse.
TEST_F(PageShow, AMissionThatIsNotThereIsNeitherDrawnNorOffered) {
    // Mission 10 is there and won, so 11 would be open; 11 is not there.
    write_untitled_missions(folder, {10, 12});
    for (i32& w : config_block.wins) w = 0;
    config_block.wins[10] = 1;
    // Mission 11 has a win on record but no file. The win still opens mission 12.
    config_block.wins[11] = 1;
    page_build_mission_titles();
    EXPECT_STREQ(campaign_us_titles[1], "");
    EXPECT_STREQ(campaign_us_titles[2], "US Mission #3");
    EXPECT_STREQ(campaign_ila_titles[0], "");
    // The comma first clears the screen and then copies row 1, which gives the picture of an empty
    // row to compare with.
    const std::vector<u16> blank = (clear_screen(), title_row(1, false));
    for (const i32 row : {1, 2}) {
        campaign_hovered_title = -1;
        page_state.mission_picked = 0;
        move_to(364, title_y(row) - 2);
        clear_screen();
        // The hover result is taken before the press, so that hovering and picking can be judged
        // apart.
        const i32 returned = page_campaign_menu_callback(nullptr);
        press_at(364, title_y(row) - 2);
        clear_screen();
        page_campaign_menu_callback(nullptr);
        if (row == 1) {
            EXPECT_EQ(returned, 0) << "nothing to hover";
            EXPECT_EQ(page_state.mission_picked, 0) << "nothing to pick";
            EXPECT_TRUE(title_row(1, false) == blank) << "nothing drawn";
        } else {
            // The mission after it stands where it always does, and opens on its own record.
            EXPECT_EQ(returned, 3);
            EXPECT_EQ(page_state.mission_picked, 12);
        }
        let_go();
    }
    // The I.L.A. column has no mission at all: nothing drawn there.
    clear_screen();
    page_campaign_menu_callback(nullptr);
    const std::vector<u16> ila = title_row(0, true);
    // The top bit of a 16-bit pixel carries no colour in 5:5:5, so it is masked out before the
    // test for black.
    EXPECT_TRUE(std::all_of(ila.begin(), ila.end(), [](u16 p) { return (p & 0x7FFF) == 0; }));
}

// The text appears when the mouse is at (365, 125), and at (300, 125) that spot stays black. The
// expected area is drawn over the same place after the menu's pixels have been copied.
TEST_F(PageShow, TheVersionShowsOnlyUnderTheMouse) {
    page_build_mission_titles();
    for (const bool over : {false, true}) {
        move_to(over ? 365 : 300, over ? 125 : 125);
        clear_screen();
        page_campaign_menu_callback(nullptr);
        const std::vector<u16> shown = area(355, 118, 60, 20);
        // Wiped first, so that the expected picture holds the version text or nothing, without a
        // trace of what the menu drew.
        img_fill_rect(355, 118, 60, 20, 0);
        if (over) {
            img_select_font(4, 190, 150, 20);
            img_draw_text("V1.6", 360, 133);
        }
        EXPECT_TRUE(shown == area(355, 118, 60, 20)) << over;
    }
}

// The page engine leaves with the mission a click on its title picked.
TEST_F(PageShow, AClickedTitleLeavesThePagesWithItsMission) {
    folder.write("data/art/bg.tga", tga(8, 8, 0x0421));
    write_untitled_missions(folder, {10, 11});
    // The same click runs twice: with a win of mission 10 the second title is open, without it the
    // title is locked and the click must do nothing.
    for (const bool open : {true, false}) {
        page_reset_state();
        for (i32& w : config_block.wins) w = 0;
        if (open) config_block.wins[10] = 1;
        current_mission_number = 0;
        // CAMPAIGN_MENU ties the menu to the background picture. The three frames of waiting end
        // the loop when the click picks nothing.
        page("c.pgs", "!bg\nSTANDARD_IMAGE data\\art\\bg.tga 0 0 0 0\nCAMPAIGN_MENU bg 0\nWAIT_FRAMES 3\n");
        start("c.pgs");
        // The input is only injected here; the frame loop pumps it itself, so the click arrives
        // while the loop is running.
        inject_mouse_move(364, title_y(1) - 2);
        inject_mouse_button(1, true);
        // 1 means that the pages are left for the picked mission, 0 that the frames ran out with
        // nothing picked.
        EXPECT_EQ(page_run_frame_loop(), open ? 1 : 0) << open;
        EXPECT_EQ(current_mission_number, open ? 11 : 0) << open;
        let_go();
        // The page is closed and its elements released before the next round resets the state and
        // opens the page again.
        page_close_file();
        page_release();
    }
}

// --- Slide show ----------------------------------------------------------------

TEST_F(PageShow, SlidesChangeOnTheirFrameCountAndStartOver) {
    // TEXT_SWITCH asks for 2, and a slide lasts twice that. The first change comes on step 4, then
    // on 8, 12 and 16, in the order main, first, second and main again.
    make_slides();
    // After each drawn frame: the interval is 4 frames.
    const char* const expected[] = {"+--", "+--", "+--", "-+-", "-+-", "-+-", "-+-", "--+",
                                    "--+", "--+", "--+", "+--", "+--", "+--", "+--", "-+-"};
    for (i32 frame = 0; frame < 16; ++frame) {
        step();
        EXPECT_EQ(shown(), expected[frame]) << "frame " << frame + 1;
    }
    // Each text shown by the show starts with the restart bytes.
    for (i32 i : {main, first, second}) {
        const u8* text = static_cast<const u8*>(page_element_table[i].data);
        // The texts were written with \t5, which is built as the bytes 161 and 5. Showing a text
        // overwrites the second byte with 20, so the typing starts over at that value.
        EXPECT_EQ(text[0], 161) << i;
        EXPECT_EQ(text[1], 20) << i;
    }
}

// The text is a single character, so two restart bytes would write over its ending zero. The slide
// is shown and its text left alone.
TEST_F(PageShow, ATextTooShortForTheRestartBytesKeepsItsEnd) {
    make_slides("x");
    for (i32 frame = 0; frame < 4; ++frame) step();
    EXPECT_EQ(shown(), "-+-");
    EXPECT_STREQ(static_cast<const char*>(page_element_table[first].data), "x");
}

// A slide written without a typing code is shown as written: its first
// letters are not taken for one.
TEST_F(PageShow, ASlideWithoutATypingCodeKeepsEveryLetter) {
    // The text is long enough for two bytes but does not begin with the code 161. Overwriting it
    // would cost the letters "Al".
    make_slides("Alpha");
    for (i32 frame = 0; frame < 4; ++frame) step();
    EXPECT_EQ(shown(), "-+-");
    EXPECT_STREQ(static_cast<const char*>(page_element_table[first].data), "Alpha");
}

// The test follows one click through its life: button untouched, hovered, pressed, held and
// released. The show must move on once for the click and then count its four frames afresh.
TEST_F(PageShow, TheNextButtonEndsTheSlideAtOnce) {
    const u16 plate = 0x0210;
    // The top left pixel has the key colour so that the picture needs keyed drawing, and the rest
    // is one flat colour that makes the tint easy to measure.
    folder.write("data/tgas/nextbut.tga", picture(40, 20, [&](i32 x, i32 y) { return x == 0 && y == 0 ? KEY : plate; }));
    make_slides();
    step();
    EXPECT_EQ(shown(), "+--");
    // Drawn keyed where it belongs, plain while the mouse is elsewhere.
    EXPECT_EQ(pixel(485, 580), plate);
    move_to(490, 580);
    step();
    // Under the mouse the inner part of the button gains 3 in green and 2 in blue, in 5-bit steps.
    EXPECT_EQ(pixel(485, 580), img_pixel(img_red(plate), img_green(plate) + 3, img_blue(plate) + 2));
    EXPECT_EQ(pixel(481, 573), plate);  // the rim is not tinted
    EXPECT_EQ(shown(), "+--");
    press_at(490, 580);
    step();
    // This is only the third step, one before the timer would have changed the text, so the change
    // comes from the click.
    EXPECT_EQ(shown(), "-+-");
    EXPECT_EQ(playing_effects(), 0);  // no dialog sound is loaded here; nothing else plays
    // Held down is no new click.
    next_frame();
    EXPECT_EQ(shown(), "-+-");
    let_go();
    // The timer started again with the new slide.
    next_frame();
    next_frame();
    EXPECT_EQ(shown(), "-+-");
    // The held frame and the two after it were steps 1 to 3 of the new slide, and this is the
    // fourth. let_go only pumps and does not count as a step.
    next_frame();
    EXPECT_EQ(shown(), "--+");
}

// The engine keeps stepping the show while the switching text is hidden.
TEST_F(PageShow, TheFrameLoopRunsTheSlideShowRound) {
    make_slides();
    // The page stopped at WAIT_FOREVER, which would keep the loop from ending. With that wait
    // taken away, the frame count decides how long it runs.
    page_state.wait_kind = PAGE_WAIT_NONE;
    page_state.wait_frames = 12;
    EXPECT_EQ(page_run_frame_loop(), 0);
    EXPECT_EQ(shown(), "+--");
    // Twelve frames brought the show back to the main text. Five more make 17, and the first slide
    // is visible from frame 16 to 19.
    page_state.wait_frames = 5;
    EXPECT_EQ(page_run_frame_loop(), 0);
    EXPECT_EQ(shown(), "-+-");
}

// --- Overlays ------------------------------------------------------------------

TEST_F(PageShow, AnOverlayIsMergedIntoThePicture) {
    // The picture is twice as wide and as high as the overlays, and an overlay is stretched over
    // all of it. Column 35 of the picture therefore shows overlay column 17, in the right half,
    // and column 5 shows column 2, in the left half.
    folder.write("data/art/a.tga", tga(40, 20, RED));
    // Keyed: the left half is the key and lets the picture through.
    folder.write("data/art/keyed.tga", picture(20, 10, [](i32 x, i32) { return x < 10 ? KEY : BLUE; }));
    folder.write("data/art/blue.tga", tga(20, 10, BLUE));
    // Black in the mask lets the picture through and white puts the overlay on top, so both cases
    // should end up red on the left and blue on the right.
    folder.write("data/art/mask.tga", picture(20, 10, [](i32 x, i32) { return x < 10 ? u16{0} : WHITE; }));
    struct Case {
        const char* what;
        const char* overlay;  // OVERLAYIMAGE files
    } cases[] = {
        {"colour-keyed", "data\\art\\keyed.tga 0"},
        {"translucent through its mask", "data\\art\\blue.tga data\\art\\mask.tga"},
    };
    for (const Case& c : cases) {
        page_reset_state();
        page("o.pgs", std::string("!a\nSTANDARD_IMAGE data\\art\\a.tga 0 0 0 0\nOVERLAYIMAGE a ") + c.overlay +
                          "\nMERGEOVERLAY a none\nWAIT_FOREVER\n");
        // MERGEOVERLAY with no other element works during the parse, so the result is there
        // without running a frame.
        start("o.pgs");
        PageElement* a = element("a");
        ASSERT_NE(a, nullptr);
        const Image& im = a->main_image.image;
        EXPECT_EQ(im.pixels[5 * 40 + 5], RED) << c.what;
        const u16 right = im.pixels[5 * 40 + 35];
        // Blending through the mask may lose a step or two in rounding, so nearly full blue is
        // accepted in place of an exact match.
        EXPECT_GE(img_blue(right), 29) << c.what;
        EXPECT_LE(img_red(right), 1) << c.what;
        // After the merge the overlay's own pictures are gone, since their pixels now live in the
        // main picture and must not be drawn a second time.
        EXPECT_EQ(a->overlay_image.image.pixels, nullptr) << c.what;
        EXPECT_EQ(a->overlay_second.image.pixels, nullptr) << c.what;
        page_close_file();
        page_release();
    }
    // Nothing to merge: the picture stays.
    page_reset_state();
    page("n.pgs", "!a\nSTANDARD_IMAGE data\\art\\a.tga 0 0 0 0\nWAIT_FOREVER\n");
    start("n.pgs");
    // 0 says that nothing was merged.
    EXPECT_EQ(page_merge_overlay(element("a")), 0);
    EXPECT_EQ(element("a")->main_image.image.pixels[0], RED);
}

// When the overlay is another element, the merge waits until the picture is first drawn. Until
// then the picture keeps a reference to the other element, and after it that element is hidden
// because its pixels are already part of the picture.
TEST_F(PageShow, AnotherElementIsMergedWhenDrawnAndHidden) {
    folder.write("data/art/a.tga", tga(40, 20, RED));
    folder.write("data/art/b.tga", picture(10, 10, [](i32 x, i32) { return x < 5 ? KEY : BLUE; }));
    page("o.pgs",
         "!a\nSTANDARD_IMAGE data\\art\\a.tga 100 100 0 0\n!b\nTRANSPARENT_IMAGE data\\art\\b.tga 300 300 0 0\n"
         "MERGEOVERLAY a b\nWAIT_FRAMES 1\n");
    start("o.pgs");
    PageElement* a = element("a");
    PageElement* b = element("b");
    // The reference is the element's index with its sign turned: "b" is element 1, so -1 is
    // stored.
    EXPECT_EQ(a->overlay_image.reserved, -page_find_element("b"));
    EXPECT_EQ(a->main_image.image.pixels[5 * 40 + 35], RED);  // not yet
    EXPECT_EQ(page_run_frame_loop(), 0);
    EXPECT_EQ(b->hidden, 1);
    EXPECT_EQ(a->overlay_image.reserved, 0);
    EXPECT_EQ(a->main_image.image.pixels[5 * 40 + 5], RED);
    // The overlay is stretched from 10 to 40 columns, so column 35 comes from its column 8, which
    // is blue, and column 5 from its column 1, which has the key colour.
    EXPECT_EQ(a->main_image.image.pixels[5 * 40 + 35], BLUE);
    EXPECT_EQ(pixel(135, 105), BLUE);  // the merged picture is what was drawn
    // A reference to an element that has gone merges nothing.
    a->overlay_image.reserved = -150;
    EXPECT_EQ(page_merge_overlay(a), 0);
    EXPECT_EQ(a->overlay_image.reserved, 0);
}

// --- Ticker ---------------------------------------------------------------------

TEST_F(PageShow, TheTickerStripFitsItsText) {
    struct Case {
        const char* text;
        i32 position;  // ticker position before
        i32 start_x;
    } cases[] = {
        {"Reinforcements have landed", 0, 100 + 300},
        {"Short", 0, 400},
        {"Carried on", 250, 250},
        {"", 0, 400},
    };
    for (const Case& c : cases) {
        page_reset_state();
        // Set after the reset, so that the reset cannot wipe the carried position: 250 must stay
        // 250, and 0 means to start anew.
        page_state.ticker_position = c.position;
        page("t.pgs", std::string("TICKER 100 500 300 \"") + c.text + "\"\nWAIT_FOREVER\n");
        start("t.pgs");
        ASSERT_EQ(page_element_count, 1);
        const Image& strip = page_element_table[0].main_image.image;
        // The expected width is measured with the font in slot 4, the one the strip is drawn in.
        img_select_font(4, 256, 256, 256);
        const i32 width = img_text_width(c.text);
        EXPECT_EQ(page_state.ticker_position, c.start_x) << c.text;
        if (width == 0) {
            // An empty text still makes an element but has no strip, since a picture of width 0
            // would hold no pixels.
            EXPECT_EQ(strip.pixels, nullptr) << c.text;
        } else {
            ASSERT_NE(strip.pixels, nullptr) << c.text;
            EXPECT_EQ(strip.width, width) << c.text;
            EXPECT_EQ(strip.height, 18) << c.text;
            // With black as the key colour only the letters of the strip are drawn and the page
            // shows through between them.
            EXPECT_EQ(strip.colour_key, 0u) << c.text;
            i32 ink = 0;
            // Counts the pixels that are not black, to show that letters were drawn and not just
            // an empty strip made.
            for (i32 i = 0; i < strip.width * strip.height; ++i) ink += strip.pixels[i] != 0;
            EXPECT_GT(ink, 0) << c.text;
        }
        page_close_file();
        page_release();
    }
}

// --- Photo frame -------------------------------------------------------------------

TEST_F(PageShow, ThePhotoFrameSurroundsTheDrawnPicture) {
    const u16 corner = 0x7FE0, edge = 0x03E0;
    // Column 16 and row 16 get a colour of their own so that the edge parts can be told from the
    // corners. The key pixel at (0, 0) makes the picture keyed.
    folder.write("data/tgas/border.tga", picture(32, 32, [&](i32 x, i32 y) {
        if (x == 0 && y == 0) return KEY;
        return (x == 16 || y == 16) ? edge : corner;
    }));
    folder.write("data/art/p.tga", tga(40, 20, RED));
    struct Case {
        const char* what;
        const char* size;
        bool hidden;
        i32 w, h;
    } cases[] = {
        {"its own size", "0 0", false, 40, 20},
        {"its drawn size", "80 60", false, 80, 60},
        {"a width alone keeps the picture's size", "80 0", false, 40, 20},
        {"hidden", "0 0", true, 0, 0},
    };
    for (const Case& c : cases) {
        page_reset_state();
        page("f.pgs", std::string("!p\nSTANDARD_IMAGE data\\art\\p.tga 100 100 ") + c.size + "\nPHOTO p 0\n" +
                          (c.hidden ? "IMAGE_OFF p\n" : "") + "WAIT_FOREVER\n");
        start("f.pgs");
        PageElement* p = element("p");
        // PHOTO only installs the callback. Calling it directly below draws the frame without the
        // picture, on a cleared screen.
        ASSERT_EQ(p->before_draw, &page_photo_callback) << c.what;
        clear_screen();
        EXPECT_EQ(p->before_draw(p), 1);
        if (c.hidden) {
            // The frame of the visible cases would cover this pixel, so black proves that a hidden
            // picture gets none.
            EXPECT_EQ(pixel(93, 93), 0) << c.what;
        } else {
            // Corner pieces at (x - 8, y - 8) and (x + w - 8, y + h - 8).
            EXPECT_EQ(pixel(93, 93), corner) << c.what;
            EXPECT_EQ(pixel(100 + c.w - 8 + 14, 100 + c.h - 8 + 14), corner) << c.what;
            // This lies 17 pixels past the start of the lower right piece in both directions and
            // must be outside the frame.
            EXPECT_EQ(pixel(100 + c.w + 9, 100 + c.h + 9), 0) << c.what;
        }
        page_close_file();
        page_release();
    }
}

// --- Full-screen video ---------------------------------------------------------------

constexpr i32 CLIP_W = 48, CLIP_H = 32, CLIP_PICTURES = 12;

std::string media_fixture(const char* name) {
    // A file that cannot be opened gives an empty string and no error here; the check on the
    // number of pictures catches it later.
    std::ifstream in(std::string(DUNMERE_FIXTURES) + "/../../media/fixtures/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The clip's pictures as ffmpeg decoded them, in 5:5:5.
std::vector<std::vector<u16>> clip_pictures() {
    const std::string raw = media_fixture("bframes.rgb0");
    const std::size_t n = static_cast<std::size_t>(CLIP_W) * CLIP_H;
    std::vector<std::vector<u16>> out;
    // A picture takes 48 * 32 * 4 = 6144 bytes. The condition asks for a whole picture, so a
    // cut-off rest at the end is left out.
    for (std::size_t at = 0; at + n * 4 <= raw.size(); at += n * 4) {
        std::vector<u32> rgb(n);
        for (std::size_t i = 0; i < n; ++i)
            rgb[i] = static_cast<u8>(raw[at + 4 * i]) | (static_cast<u8>(raw[at + 4 * i + 1]) << 8) |
                     (static_cast<u8>(raw[at + 4 * i + 2]) << 16);
        std::vector<u16> p(n);
        // The 8-bit colours are brought to 5:5:5 by the video code's own conversion, because the
        // pictures are later compared for exact equality and other rounding would match nothing.
        vid_convert_row_to_555(rgb.data(), p.data(), CLIP_W, CLIP_H, CLIP_W * 4);
        out.push_back(p);
    }
    return out;
}

// What each present showed of the screen: its size and the picture at
// (x, y), every step-th pixel.
struct Presented {
    // The picture stays empty when the display is too small for the area asked for, and an empty
    // picture matches none of the clip.
    i32 width, height;
    std::vector<u16> picture;
};
// Kept outside the classes because the display hook is a plain function pointer that cannot carry
// an object with it.
std::vector<Presented> presents;
i32 capture_x, capture_y, capture_step;
i32 (*earlier_present_begin)() = nullptr;

i32 capture_present() {
    Presented p{display_width, display_height, {}};
    // The size is checked on each present because the player changes the display mode during a
    // run, and reading outside the buffer must be ruled out for each mode.
    if (display_frame_buffer && display_width >= capture_x + CLIP_W * capture_step &&
        display_height >= capture_y + CLIP_H * capture_step)
        for (i32 y = 0; y < CLIP_H; ++y)
            for (i32 x = 0; x < CLIP_W; ++x)
                p.picture.push_back(
                    display_frame_buffer[(capture_y + y * capture_step) * display_width + capture_x + x * capture_step]);
    presents.push_back(p);
    // The hook that was there before is called afterwards and its result handed on, so recording
    // does not change how the display behaves.
    return earlier_present_begin ? earlier_present_begin() : 0;
}

// Records the presents of a video run, and puts back what the run changes.
struct VideoRun {
    f32 saved_rating = cpu_rating;
    std::vector<std::vector<u16>> pictures = clip_pictures();
    VideoRun() {
        vid_reset();
        presents.clear();
        // Saved before the new hook is set; the other way round capture_present would call itself
        // without end.
        earlier_present_begin = display_hooks.present_begin;
        display_hooks.present_begin = capture_present;
    }
    ~VideoRun() {
        display_hooks.present_begin = earlier_present_begin;
        cpu_rating = saved_rating;
        vid_reset();
    }
    // A copy would put the old hook back when it is destroyed, while the first object still relies
    // on the recording.
    VideoRun(const VideoRun&) = delete;
    VideoRun& operator=(const VideoRun&) = delete;
    // Index of the clip picture a present showed, -1 none.
    i32 picture_shown(const Presented& p) const {
        // Both limits are needed: the clip may have given fewer pictures than expected if its data
        // could not be read.
        for (i32 i = 0; i < CLIP_PICTURES && static_cast<std::size_t>(i) < pictures.size(); ++i)
            if (p.picture == pictures[static_cast<std::size_t>(i)]) return i;
        return -1;
    }
};

TEST_F(PageShow, AFullScreenVideoPlaysToItsLastFrameOnTheFakeClock) {
    VideoRun run;
    // Without the decoded pictures no present could be recognised, so the test stops here with a
    // clear reason.
    ASSERT_EQ(run.pictures.size(), static_cast<std::size_t>(CLIP_PICTURES));
    folder.write("vids/clip.MPG", media_fixture("bframes.mpg"));
    // A last frame of 0 plays the whole clip. The twin is shown at double size in the middle of
    // the 640 x 480 display: its 96 x 64 pixels start at x = 320 - 48 = 272 and y = 240 - 32 =
    // 208.
    struct Case {
        const char* what;
        f32 rating;
        const char* name;  // as the page names it
        const char* file;  // written for it beside clip.MPG; null none
        i32 last_frame;
        i32 x, y, step;    // where the pictures show, and their scale
        i32 last_picture;  // the last clip picture presented
    } cases[] = {
        {"to the end", 1000.0f, "vids\\clip.MPG", nullptr, 0, 100, 60, 1, CLIP_PICTURES - 1},
        {"to a last frame", 1000.0f, "vids\\clip.MPG", nullptr, 6, 100, 60, 1, 3},
        // Only the twin is there: it is what plays.
        {"a slow machine plays the small twin at double size", 500.0f, "vids\\slow.MPG", "vids/slow.mpl", 0,
         320 - CLIP_W, 240 - CLIP_H, 2, CLIP_PICTURES - 1},
    };
    for (const Case& c : cases) {
        if (c.file) folder.write(c.file, media_fixture("bframes.mpg"));
        cpu_rating = c.rating;
        capture_x = c.x;
        capture_y = c.y;
        // With a step of 2 one pixel of each doubled pair is read, so the enlarged picture
        // compares with the clip at its plain size.
        capture_step = c.step;
        presents.clear();
        const u32 start = host_tick_ms();
        page_play_fullscreen_video(c.name, "vids\\none.vag", 100, 60, c.last_frame);
        const u32 spent = host_tick_ms() - start;

        i32 last = -1, first_at = -1, shown = 0;
        for (std::size_t i = 0; i < presents.size(); ++i) {
            const i32 k = run.picture_shown(presents[i]);
            // Presents that show none of the clip's pictures, such as the black ones at the start,
            // are passed over.
            if (k < 0) continue;
            EXPECT_EQ(presents[i].width, 640) << c.what;
            EXPECT_EQ(presents[i].height, 480) << c.what;
            // Equal numbers are allowed, because a picture may be presented more than once before
            // the next one is due.
            EXPECT_GE(k, last) << c.what << ": pictures in order";
            if (first_at < 0) first_at = static_cast<i32>(i);
            last = k;
            ++shown;
        }
        EXPECT_EQ(last, c.last_picture) << c.what;
        EXPECT_GE(first_at, 2) << c.what << ": two black presents come first";
        // A present a frame: the player sleeps to the next one rather than
        // spinning on the clock (which the fake clock would never end).
        EXPECT_LE(presents.size(), static_cast<std::size_t>(2 + shown + 12)) << c.what;
        // The run takes a fixed 1000 ms besides the pictures, plus at least 41 ms from one picture
        // to the next. With 12 pictures shown that is 1000 + 11 * 41 = 1451 ms at the least and
        // 1000 + 22 * 42 = 1924 ms at the most.
        EXPECT_GE(spent, 1000u + static_cast<u32>(shown - 1) * 41u) << c.what;
        EXPECT_LE(spent, 1000u + static_cast<u32>(shown + 10) * 42u) << c.what;
        // Back on the menu display.
        EXPECT_EQ(display_width, 800) << c.what;
        EXPECT_EQ(draw_target.width, 800) << c.what;
        // No video slot may stay taken, or repeated videos would use them up.
        EXPECT_EQ(video_slot_mask, 0) << c.what;
    }
}

// A file that cannot be opened must still bring the menu display back, because the page goes on
// drawing on it.
TEST_F(PageShow, AMissingFullScreenVideoShowsNothingAndComesBack) {
    VideoRun run;
    cpu_rating = 1000.0f;
    capture_x = capture_y = 0;
    capture_step = 1;
    const u32 start = host_tick_ms();
    page_play_fullscreen_video("vids\\gone.MPG", "", 0, 0, 0);
    // Exactly the fixed 1000 ms pass, with no time added for pictures.
    EXPECT_EQ(host_tick_ms() - start, 1000u);
    for (const Presented& p : presents) EXPECT_EQ(run.picture_shown(p), -1);
    EXPECT_EQ(display_width, 800);
    EXPECT_EQ(draw_target.height, 600);
}

// --- A whole campaign page --------------------------------------------------------

TEST_F(PageShow, CampaignPageGoldenFrame) {
    folder.write("data/missions/miss10.mis", "MISSION_DESC \"Beachhead at Dawn\"\n");
    folder.write("data/missions/miss11.mis", "MISSION_DESC \"The Bridge at Kessel\"\n");
    folder.write("data/missions/miss30.mis", "MISSION_DESC \"Jungle Strike\"\n");
    // The background is a slow colour ramp and not a flat area, so a title drawn with a filled box
    // or at the wrong place would show.
    folder.write("data/art/bg.tga", picture(800, 600, [](i32 x, i32 y) {
        return img_pixel(2 + y / 60, 4 + y / 50, 8 + x / 100);
    }));
    config_block.wins[10] = 2;
    config_block.wins[30] = 1;
    page("camp.pgs", "!bg\nSTANDARD_IMAGE data\\art\\bg.tga 0 0 0 0\nCAMPAIGN_MENU bg 0\nWAIT_FRAMES 2\n");
    start("camp.pgs");
    // The win of mission 10 opens mission 11, so the second title lights up under the mouse.
    inject_mouse_move(370, title_y(1) - 2);  // over the second U.S. title
    EXPECT_EQ(page_run_frame_loop(), 0);

    // The area holds both title columns, from x 340 to 759, and all twelve rows, whose text lines
    // run from y 200 to 376.
    constexpr i32 X0 = 340, Y0 = 180, W = 420, H = 220;
    const std::vector<u16> view = area(X0, Y0, W, H);
    // Written out before the comparison, so that the frame can be looked at even when the test
    // fails.
    golden_dump_frame("campaign_page", view);
    const std::string path = golden_path(DUNMERE_FIXTURES, "campaign_page");
    // When the stored picture is being made anew it is written first and then read back below, so
    // the same run also checks the file.
    if (golden_regenerating()) {
        ASSERT_TRUE(golden_write(path, W, H, view));
    }
    const std::vector<u16> golden = golden_read(path, W, H);
    ASSERT_EQ(golden.size(), view.size()) << "no golden frame";
    // One pixel in a thousand may differ: 420 * 220 / 1000 gives 92 pixels.
    EXPECT_LE(golden_differing_pixels(view, golden), W * H / 1000);
}

}  // namespace

}  // namespace page_show_test_cpp
