// The page engine: runs that follow page changes and leave, waits timed on
// the fake clock, the 24-a-second frame pace, clicks on elements and links
// with injected input, drawing, queued sounds, actions, and a page run from
// inside another page.
#include <cstring>
#include <string>

#include "host/clock.h"
#include "host/keys.h"
#include "host/session.h"
#include "net/lobby.h"
#include "net/net_screens.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "shell/saved_games.h"
#include "shell/shell_words.h"
#include "page_fixture.h"

namespace page_engine_test_cpp {

namespace {

struct PageEngine : PageFixture {
    // Mouse to (x, y) and the given buttons down; the frame loop's pumps
    // deliver one change a frame.
    static void click_at(i32 x, i32 y, i32 host_button = 1) {
        inject_mouse_move(x, y);
        inject_mouse_button(host_button, true);
    }
    static void release(i32 host_button = 1) {
        inject_mouse_button(host_button, false);
        plat_pump_frame();
        plat_pump_frame();
    }
};

TEST_F(PageEngine, AMissingPageReturnsAtOnceAndDrawsNothing) {
    draw_target.image_pixels[0] = 0x1234;
    const u32 start = host_tick_ms();
    page_run_script("gamesel\\nothere.pgs");
    EXPECT_EQ(draw_target.image_pixels[0], 0x1234);
    EXPECT_EQ(host_tick_ms(), start);
}

TEST_F(PageEngine, ARunFollowsPageChangesUntilThePagesAreLeft) {
    page("gamesel/a.pgs", "!x\nGRID 1 1 1 1 1\nNEXTPAGE b.pgs\n");
    page("b.pgs", "!y\nGRID 1 1 1 1 1\nTO_SIM\n");
    shell_show_menus = 1;
    page_run_script("gamesel\\a.pgs");
    EXPECT_EQ(shell_show_menus, 0);
    EXPECT_EQ(page_element_count, 0);  // left released
    EXPECT_EQ(page_exit_asked, 0);
}

struct TimedCase {
    const char* page;
    u32 min_ms, max_ms;
    bool sound_off = false;
};

TEST_F(PageEngine, WaitsRunOnTheClockAtTwentyFourFramesASecond) {
    const TimedCase cases[] = {
        {"WAIT_FRAMES 24\nENDALL\n", 24 * 41, 24 * 43},
        {"WAIT 500\nENDALL\n", 500, 560},
        {"WAIT 0\nENDALL\n", 1, 50},
        {"WAIT_FRAMES 0\nENDALL\n", 0, 30},
        {"WAIT_AUDIO 3\nENDALL\n", 1, 50},  // no sound plays: the channel is silent
        {"PLAY_SOUND_WAIT none.vag 0 2\nENDALL\n", 2000, 2100},
        // With no sound device no channel plays: the waits still end.
        {"WAIT_AUDIO 3\nENDALL\n", 1, 50, true},
        {"WAIT_AUDIO 99\nENDALL\n", 1, 50, true},
        {"PLAY_SOUND_WAIT none.vag 0 2\nENDALL\n", 2000, 2100, true},
        {"PLAY_SOUND_WAIT none.vag 0 99\nENDALL\n", 2000, 2100, true},
    };
    for (const TimedCase& c : cases) {
        sound_on = c.sound_off ? 0 : 1;
        page("w.pgs", c.page);
        const u32 start = host_tick_ms();
        page_run_script("w.pgs");
        const u32 spent = host_tick_ms() - start;
        EXPECT_GE(spent, c.min_ms) << c.page;
        EXPECT_LE(spent, c.max_ms) << c.page;
    }
    sound_on = 1;
}

TEST_F(PageEngine, ClickingALinkPageElementChangesPage) {
    folder.write("data/art/b.tga", tga(40, 20, 0x7C00));
    page("next.pgs", "WAIT_FOREVER\n");
    page("p.pgs", "!b\nSTANDARD_IMAGE data\\art\\b.tga 100 100 0 0 next.pgs\nWAIT_FRAMES 20\n");
    start("p.pgs");
    click_at(110, 105);
    EXPECT_EQ(page_run_frame_loop(), 0);
    EXPECT_EQ(page_state.page_change_pending, 1);
    EXPECT_STREQ(page_state.current_page, "data\\mnc\\next.pgs");
    EXPECT_STREQ(page_state.previous_page, "data\\mnc\\p.pgs");
    release();
}

// Elements placed at the ends of the i32 range are simply off the screen:
// the hover and click tests see nothing there, and the frame runs on.
TEST_F(PageEngine, ElementsAtTheEndsOfTheRangeAreNeverHovered) {
    folder.write("data/art/b.tga", tga(40, 20, 0x7C00));
    page("next.pgs", "WAIT_FOREVER\n");
    const char* const places[] = {"2147483647 100", "100 2147483647", "-2147483648 100", "2147483600 2147483600"};
    for (const char* at : places) {
        page_reset_state();
        page("p.pgs", std::string("!b\nTRANSPARENT_IMAGE data\\art\\b.tga ") + at +
                          " 0 0 next.pgs\n!c\nSTANDARD_IMAGE data\\art\\b.tga " + at +
                          " 100 100 next.pgs\nWAIT_FRAMES 20\n");
        start("p.pgs");
        click_at(799, 105);
        EXPECT_EQ(page_run_frame_loop(), 0) << at;
        EXPECT_EQ(page_state.page_change_pending, 0) << at;
        release();
        page_close_file();
        page_release();
    }
}

struct ClickCase {
    const char* keyword;  // applied to the element "b"
    i32 host_button;      // 1 left, 3 right
    bool changes_page;
};

TEST_F(PageEngine, RightLinksFollowOnlyARightClickAndDisabledOnesNothing) {
    folder.write("data/art/b.tga", tga(40, 20, 0x7C00));
    page("next.pgs", "WAIT_FOREVER\n");
    const ClickCase cases[] = {
        {"", 1, true},
        {"", 3, false},
        {"TESTLINK b 5", 1, false},
        {"TESTLINK b 5", 3, true},
        {"LINKTOMISSION b 77", 1, false},
    };
    for (const ClickCase& c : cases) {
        page("p.pgs", std::string("!b\nSTANDARD_IMAGE data\\art\\b.tga 100 100 0 0 next.pgs\n") + c.keyword +
                          "\nWAIT_FRAMES 8\n");
        page_reset_state();
        start("p.pgs");
        click_at(110, 105, c.host_button);
        EXPECT_EQ(page_run_frame_loop(), 0) << c.keyword;
        EXPECT_EQ(page_state.page_change_pending, c.changes_page ? 1 : 0) << c.keyword << " " << c.host_button;
        if (std::strstr(c.keyword, "LINKTOMISSION")) {
            EXPECT_EQ(page_state.highlighted, PAGE_NONE_HIGHLIGHTED);
        }
        release(c.host_button);
        page_release();
    }
}

TEST_F(PageEngine, ALinkNoKeywordGaveAnActionDoesNothing) {
    page("t.txt", "\\lNowhere\\l");
    page("p.pgs", "TEXTFILE t.txt 50 80\nWAIT_FRAMES 8\n");
    start("p.pgs");
    const PageLink& l = page_link_table[0];
    click_at(l.rect.x + 1, l.rect.y + 1);
    EXPECT_EQ(page_run_frame_loop(), 0);
    EXPECT_EQ(page_state.page_change_pending, 0);
    EXPECT_EQ(page_state.highlighted, PAGE_NONE_HIGHLIGHTED);
    release();
}

TEST_F(PageEngine, ClickingAMissionLinkLeavesWithThatMission) {
    folder.write("data/missions/miss15.mis", "x");
    folder.write("data/art/b.tga", tga(40, 20, 0x7C00));
    page("p.pgs", "!b\nSTANDARD_IMAGE data\\art\\b.tga 100 100 0 0 x\nLINKTOMISSION b 15\nWAIT_FOREVER\n");
    start("p.pgs");
    current_mission_number = 0;
    click_at(139, 119);
    EXPECT_EQ(page_run_frame_loop(), 1);
    EXPECT_EQ(current_mission_number, 15);
    release();
}

TEST_F(PageEngine, ATextLinkJumpsToItsLabelAndParsingGoesOn) {
    page("t.txt", "\\lGo\\l");
    page("p.pgs",
         "TEXTFILE t.txt 50 80\n"
         "GOTOLINK 0 there\n"
         "!go\nGRID 1 1 1 1 1\n"
         "WAIT_FOREVER\n"
         "!skipped\nGRID 1 1 1 1 1\n"
         "!there\n"
         "!after\nGRID 1 1 1 1 1\n"
         "WAIT_FOREVER\n");
    start("p.pgs");
    // The link is named by nothing: give it the jump by hand, as GOTOLINK would.
    ASSERT_EQ(page_link_count, 1);
    page_link_table[0].action = PAGE_ACTION_JUMP;
    std::strcpy(page_link_table[0].target, "there");
    const PageLink& l = page_link_table[0];
    click_at(l.rect.x + 1, l.rect.y + 1);
    EXPECT_EQ(page_run_frame_loop(), 0);
    EXPECT_EQ(page_state.jumping, 1);
    EXPECT_EQ(page_parse_script(), 0);
    EXPECT_GE(page_find_element("after"), 0);
    EXPECT_EQ(page_find_element("skipped"), -1);
    release();
}

TEST_F(PageEngine, AHoveredLinkIsDrawnInTheHighlightColourForThatFrameOnly) {
    page("t.txt", "\\!go!\\lGo\\l");
    page("p.pgs", "LINKFONT 0 255 255 255\nLINK_HIGHLIGHT 0 10 10 10\nTEXTFILE t.txt 50 80\nGOTOLINK go x\nWAIT_FRAMES 3\n");
    start("p.pgs");
    const PageLink& l = page_link_table[0];
    inject_mouse_move(l.rect.x + 1, l.rect.y + 1);
    EXPECT_EQ(page_run_frame_loop(), 0);
    EXPECT_EQ(page_state.highlighted, PAGE_LINK_INDEX_BASE);
    const u8* text = static_cast<const u8*>(page_element_table[0].data);
    EXPECT_EQ(text[1], 255);  // the link's own colour is back after drawing
}

TEST_F(PageEngine, ALinkWhoseColourCodeDoesNotFitTheTextIsLeftPlain) {
    // Each score code makes ten characters of three in the file: enough of
    // them fill the text's block before the link.
    config_block.best_score[0] = 2000000000;
    const struct {
        i32 scores;
        i32 links;
    } cases[] = {{5, 1}, {200, 0}};
    for (const auto& c : cases) {
        std::string text;
        for (i32 i = 0; i < c.scores; ++i) text += "\\r0";
        page("t.txt", text + "\\!go!\\lGo\\l");
        page("p.pgs", "TEXTFILE t.txt 0 0\nWAIT_FOREVER\n");
        page_reset_state();
        start("p.pgs");
        ASSERT_EQ(page_element_count, 1);
        EXPECT_EQ(page_link_count, c.links) << c.scores;
        EXPECT_EQ(page_element_table[0].link_count - page_element_table[0].first_link, c.links) << c.scores;
        page_close_file();
        page_release();
    }
}

TEST_F(PageEngine, FramesDrawTheBackgroundAndPicturesWithTheirHighlight) {
    folder.write("data/art/a.tga", tga(10, 10, 0x001F));
    folder.write("data/art/h.tga", tga(10, 10, 0x03E0));
    page("p.pgs",
         "BACKGROUND 1 248 0 0\n"
         "!a\nSTANDARD_IMAGE data\\art\\a.tga 20 30 0 0 x\n"
         "HIGHLIGHT_IMAGE a data\\art\\h.tga\n"
         "!s\nSTANDARD_IMAGE data\\art\\a.tga 200 30 20 20 x\n"
         "!hid\nSTANDARD_IMAGE data\\art\\a.tga 400 30 0 0 x\nIMAGE_OFF hid\n"
         "WAIT_FRAMES 1\n"
         "WAIT_FRAMES 3\n");
    start("p.pgs");
    EXPECT_EQ(page_run_frame_loop(), 0);
    EXPECT_EQ(pixel(0, 0), 0x7C00);
    EXPECT_EQ(pixel(25, 35), 0x001F);
    EXPECT_EQ(pixel(219, 49), 0x001F);  // drawn at its given size
    EXPECT_EQ(pixel(220, 50), 0x7C00);
    EXPECT_EQ(pixel(405, 35), 0x7C00);  // hidden
    EXPECT_EQ(page_parse_script(), 0);
    inject_mouse_move(22, 32);
    EXPECT_EQ(page_run_frame_loop(), 0);
    EXPECT_EQ(pixel(25, 35), 0x03E0);
}

TEST_F(PageEngine, AQueuedSoundStartsOnceItsDelayHasPassed) {
    page("p.pgs", "!q\nQUE_SOUND none.vag 100 2\nWAIT_FRAMES 1\nWAIT_FRAMES 4\n");
    start("p.pgs");
    EXPECT_EQ(page_run_frame_loop(), 0);
    EXPECT_EQ(element("q")->type, PAGE_QUEUED_SOUND);
    page_parse_script();
    EXPECT_EQ(page_run_frame_loop(), 0);
    EXPECT_EQ(element("q")->type, PAGE_SOUND_STARTED);
}

TEST_F(PageEngine, WithEscSwitchedOffEscDoesNothing) {
    page("p.pgs", "DISABLE_E\nWAIT_FRAMES 5\n");
    start("p.pgs");
    inject_key(VK_ESCAPE, true);
    EXPECT_EQ(page_run_frame_loop(), 0);
    EXPECT_EQ(page_exit_asked, 0);
    inject_key(VK_ESCAPE, false);
    plat_pump_frame();
}

struct ActionCase {
    i32 action;
    i32 parameter;
    const char* target;
    i32 outcome;  // 0 stay, 1 leave, 2 page change or parsing goes on
    const char* current_page;
    i32 request;
    i32 mission;
};

TEST_F(PageEngine, ActionTable) {
    const ActionCase cases[] = {
        {PAGE_ACTION_LINK_PAGE, 0, "b.pgs", 2, "data\\mnc\\sub\\b.pgs", 0, 0},
        {PAGE_ACTION_BASE_PAGE, 0, "", 2, "data\\mnc\\base\\home.pgs", 0, 0},
        {PAGE_ACTION_LEAVE, 0, "", 1, "data\\mnc\\sub\\p.pgs", 0, 0},
        {PAGE_ACTION_MAIN_PAGE, 0, "gamesel\\page1a.pgs", 1, "gamesel\\page1a.pgs", 256, 0},
        {PAGE_ACTION_MISSION + 15, 0, "", 1, "data\\mnc\\sub\\p.pgs", 0, 15},
        {PAGE_ACTION_LOAD_SAVE, 0, "", 0, "data\\mnc\\sub\\p.pgs", 0, 0},
        {PAGE_ACTION_SETTINGS, 0, "", 0, "data\\mnc\\sub\\p.pgs", 0, 0},
        {PAGE_ACTION_HOST, 0, "", 0, "data\\mnc\\sub\\p.pgs", 0, 0},
        {17, 0, "", 0, "data\\mnc\\sub\\p.pgs", 0, 0},
    };
    for (const ActionCase& c : cases) {
        page_reset_state();
        page_join(page_state.folder, "data\\mnc\\sub\\", "");
        page_join(page_state.current_page, "data\\mnc\\sub\\p.pgs", "");
        page_join(page_state.base_folder, "data\\mnc\\base\\", "");
        page_join(page_state.base_page, "home.pgs", "");
        shell_request = 0;
        current_mission_number = 0;
        // The settings screen stays until Apply: clicked a few frames in.
        if (c.action == PAGE_ACTION_SETTINGS) inject_click_at(6, 600, 565);
        // The saved-games menu is left with Esc.
        if (c.action == PAGE_ACTION_LOAD_SAVE) inject_key_tap_at(1, VK_ESCAPE);
        // Hosting opens a session on this machine (its popup needs the
        // popup art); Esc leaves its lobby.
        if (c.action == PAGE_ACTION_HOST) {
            // Its lobby shows the demo set's art.
            ASSERT_TRUE(copy_demo_data(folder.root()));
            host_session_set_local("127.0.0.1", 0);
            // Held as a player holds it, once the lobby is up: its chat line
            // takes the typed keys, and the lobby looks for Esc held.
            net_screen_hooks.frame = [] {
                if (net_lobby.frame > 0) inject_key_held(VK_ESCAPE, 12);
            };
        }
        EXPECT_EQ(page_run_action(c.action, c.parameter, c.target), c.outcome) << c.action;
        net_screen_hooks.frame = nullptr;
        EXPECT_STREQ(page_state.current_page, c.current_page) << c.action;
        EXPECT_EQ(shell_request, c.request) << c.action;
        EXPECT_EQ(current_mission_number, c.mission) << c.action;
    }
    EXPECT_EQ(pending_load_slot, 0);  // the save menu was left
    EXPECT_STREQ(page_state.folder, "data\\mnc\\sub\\");
    host_session_set_local(nullptr, 0);
}

// The menu sheet's HELP runs the demo's help page over the mission: it
// shows its text until Esc (or its button) leaves it.
TEST_F(PageEngine, TheDemoHelpPageShowsUntilEsc) {
    ASSERT_TRUE(copy_demo_data(folder.root()));
    inject_key_tap_at(30, VK_ESCAPE, 4);
    const u32 start = host_tick_ms();
    page_run_script("mnd\\helpmain.dmt");
    EXPECT_EQ(page_run_failed, 0);
    EXPECT_EQ(page_exit_asked, 1) << "left with Esc";
    EXPECT_GT(host_tick_ms() - start, 500u) << "it stayed up";
    i32 ink = 0;
    for (i32 i = 0; i < draw_target.width * draw_target.height; ++i)
        ink += (draw_target.image_pixels[i] & 0x7FFF) != img_pixel(6, 10, 18);
    EXPECT_GT(ink, 2000) << "its text was drawn";
}

TEST_F(PageEngine, APageRunFromInsideAnotherLeavesTheOuterPageAsItWas) {
    page("t.txt", "\\!lk!\\lGo\\l");
    page("outer.pgs",
         "FONTSET 0 200 200 200\n"
         "!o1\nGRID 1 1 1 1 1\n"
         "TEXTFILE t.txt 10 20\n"
         "WAIT_FRAMES 2\n"
         "!o2\nGRID 1 1 1 1 1\n"
         "WAIT_FOREVER\n");
    page("inner.pgs", "FONTSET 0 1 1 1\nDIRTREE data\\mnc\\other\\\n!i1\nGRID 1 1 1 1 1\nWAIT_FRAMES 2\nENDALL\n");
    // Stands in for a page run through its first part, as in page_run_script.
    page_run_script("inner.pgs");  // the outermost run leaves a clean engine
    page_reset_state();
    start("outer.pgs");
    ASSERT_EQ(page_element_count, 2);
    page_run_script("inner.pgs");  // nested: a popup's page over a live one
    EXPECT_EQ(page_element_count, 2);
    EXPECT_EQ(page_link_count, 1);
    EXPECT_EQ(page_find_element("o1"), 0);
    EXPECT_EQ(page_find_element("lk"), PAGE_LINK_INDEX_BASE);
    EXPECT_EQ(page_find_element("i1"), -1);
    EXPECT_EQ(page_state.font_red, 200);
    EXPECT_STREQ(page_state.folder, "data\\mnc\\");
    EXPECT_STREQ(page_state.current_page, "data\\mnc\\outer.pgs");
    // The outer file goes on where it stopped.
    page_state.wait_frames = 0;
    EXPECT_EQ(page_parse_script(), 0);
    EXPECT_EQ(page_find_element("o2"), 2);
}

// A damaged popup page over the main menu fails its own run only: the menu's
// run has not failed when it ends.
TEST_F(PageEngine, AFailedPageRunFromInsideAnotherLeavesTheOuterRunsOutcome) {
    page("outer.pgs", "!o1\nGRID 1 1 1 1 1\nWAIT_FOREVER\n");
    page("empty.pgs", "");
    page_run_script("empty.pgs");  // on its own the run fails
    EXPECT_EQ(page_run_failed, 1);
    page_reset_state();
    start("outer.pgs");
    page_run_failed = 0;
    page_run_script("empty.pgs");
    EXPECT_EQ(page_run_failed, 0);
}

TEST_F(PageEngine, AnInnerPageWithItsOwnInterfaceSoundsLeavesTheOuterOnesLoaded) {
    folder.write("data/sounds/outer.vag", std::string(64, '\x11'));
    folder.write("data/sounds/inner.vag", std::string(64, '\x22'));
    page("outer.pgs", "HIGHLIGHTBELL 1 data\\sounds\\outer.vag\nSELECTION_SOUND 2 data\\sounds\\outer.vag\nWAIT_FOREVER\n");
    page("inner.pgs",
         "HIGHLIGHTBELL 1 data\\sounds\\inner.vag\nSELECTION_SOUND 1 data\\sounds\\inner.vag\nWAIT_FRAMES 2\nENDALL\n");
    start("outer.pgs");
    SoundImage* const highlight = page_state.highlight_sound;
    SoundImage* const selection = page_state.selection_sound;
    ASSERT_NE(highlight, nullptr);
    ASSERT_NE(selection, nullptr);
    page_run_script("inner.pgs");
    EXPECT_EQ(page_state.highlight_sound, highlight);
    EXPECT_EQ(page_state.selection_sound, selection);
    EXPECT_EQ(page_state.highlight_sound_mode, 1);
    EXPECT_EQ(page_state.selection_sound_mode, 2);
    // Still the outer page's own sounds: playing them reads them whole.
    page_play_highlight_sound();
    page_play_selection_sound();
    snd_stop_all_effects();
    plat_free_ptr(page_state.highlight_sound);
    plat_free_ptr(page_state.selection_sound);
}

TEST_F(PageEngine, SoundsAndMusicFollowTheirSwitches) {
    folder.write("data/sounds/menu.vag", "QVAG");
    page("p.pgs", "MENUMUSIC data\\sounds\\menu.vag\nHIGHLIGHTBELL 1 data\\sounds\\gone.vag\nWAIT_FOREVER\n");
    start("p.pgs");
    EXPECT_EQ(page_music.on, 1);
    EXPECT_STREQ(page_music.file, "data\\sounds\\menu.vag");
    EXPECT_EQ(page_state.highlight_sound_mode, 0);  // the file is missing: the built-in effect plays
    page_menu_music_tick();
    EXPECT_EQ(page_music.playing, 1);
    page_menu_music_stop();
    EXPECT_EQ(page_music.playing, 0);
    page("q.pgs", "MENUMUSIC data\\sounds\\gone.vag\nWAIT_FOREVER\n");
    page_reset_state();
    start("q.pgs");
    EXPECT_EQ(page_music.on, 0);
}

}  // namespace

namespace {

// Ink (pixels not of the background) inside and around a rectangle.
struct Ink {
    i32 inside = 0, around = 0;
};
Ink ink_near(const TextBox& r, u16 background) {
    Ink ink;
    for (i32 y = r.y - 40; y < r.y + r.height + 40; ++y)
        for (i32 x = r.x; x < r.x + r.width; ++x) {
            if (y < 0 || y >= draw_target.height || x < 0 || x >= draw_target.width) continue;
            if (draw_target.image_pixels[y * draw_target.width + x] == background) continue;
            ++ink.around;
            if (y >= r.y && y < r.y + r.height) ++ink.inside;
        }
    return ink;
}

TEST_F(PageEngine, ALinkInAnotherFontIsClickableWhereItIsDrawn) {
    ASSERT_TRUE(copy_demo_data(folder.root()));
    ASSERT_EQ(img_load_font(6, "data\\fonts\\fontk32.tga"), 1);
    ASSERT_EQ(img_load_font(4, "data\\fonts\\fontk16.tga"), 1);
    page("t.txt", "Big \\lPLAY\\l\\n\\n\\n\\n\\nnext \\lQUIT\\l");
    page("p.pgs", "BACKGROUND 1 0 0 0\nLINKFONT 4 255 255 255\nFONTSET 6 255 255 255\nTEXTFILE t.txt 300 200\nWAIT_FRAMES 1\n");
    start("p.pgs");
    ASSERT_EQ(page_link_count, 2);
    EXPECT_EQ(page_run_frame_loop(), 0);
    for (i32 i = 0; i < 2; ++i) {
        const Ink ink = ink_near(page_link_table[i].rect, 0);
        EXPECT_GT(ink.around, 0) << i;
        EXPECT_EQ(ink.inside, ink.around) << i;
    }
    img_free_font(6);
    img_free_font(4);
}

}  // namespace

}  // namespace page_engine_test_cpp
