// The page language: keyword matching (with the words that hold other
// keywords), the elements and actions the keywords make, waits, jumps, the
// fixed tables, and the text markup with its links and scores.
#include <cstring>
#include <string>

#include "host/clock.h"
#include "map/mission_load.h"
#include "platform/memory.h"
#include "script/triggers.h"
#include "shell/shell_words.h"
#include "page_fixture.h"

namespace page_language_test_cpp {

namespace {

using PageLanguage = PageFixture;

// The rows are built so that one word often holds several keywords, and the number says which of
// them has to win.
struct KeywordCase {
    const char* word;
    i32 number;  // 1-based place in the matching order, 0 for none
};

// The first keyword in table order that occurs anywhere in the word wins, so a longer keyword has
// to stand before the shorter one it contains. WAIT_FOREVER also holds WAIT (38) but stops at 34,
// and HEADTOHEADS is 80 because it is tried before HEADTOHEAD at 81. A new keyword placed after
// one of its own substrings could not be reached. Case counts: "wait" matches nothing.
TEST_F(PageLanguage, KeywordsMatchBySubstringInTheirOrder) {
    const KeywordCase cases[] = {
        {"TEXTEND", 1},
        {"JUMP", 2},
        {"XJUMPX", 2},
        {"BASE_PAGE", 3},
        {"WAIT_FOREVER", 34},
        {"WAIT_FRAMES", 35},
        {"WAIT_AUDIO", 36},
        {"PLAY_SOUND_WAIT", 37},
        {"WAIT", 38},
        {"MY_WAIT", 38},
        {"SETPLAYONCE_VIDEO", 41},
        {"PLAYONCE_VIDEO", 48},
        {"IMAGE_OFF", 62},
        {"IMAGE_ON", 63},
        {"LINKS_OFF", 65},
        {"LINKS_ON", 66},
        {"LINKSAVE_EXECUTE", 77},
        {"LINKSAVE", 78},
        {"HEADTOHEADS", 80},
        {"HEADTOHEAD", 81},
        {"F_SKIRMISH", 82},
        {"SKIRMISH", 83},
        {"TRANSLUCENT_ANIM2", 88},
        {"RESET_TICKER", 89},
        {"TICKER", 90},
        {"STANDARD_IMAGE_2", 68},
        {"wait", 0},
        {"NOTHING", 0},
    };
    // page_keyword_index counts from 0 and gives -1 for no match, so adding 1 turns -1 into the
    // table's 0 and the first entry, TEXTEND, into 1.
    for (const KeywordCase& c : cases) EXPECT_EQ(page_keyword_index(c.word) + 1, c.number) << c.word;
}

// Comment lines and '!' names make no element of their own, so the page below yields three
// elements from its three picture lines. The link operand is kept only when a page file of that
// name exists.
TEST_F(PageLanguage, ImagesTakeTheirNameOperandsAndAnExistingLinkPage) {
    folder.write("data/art/a.tga", tga(20, 10, 0x1234));
    // This file has to exist before the parse: the same kind of operand, missing.pgs, has no file
    // and leaves the second picture with a null link_page.
    page("next.pgs", "WAIT_FOREVER\n");
    page("p.pgs",
         "; a comment\n"
         "/ another\n"
         "!button\n"
         "STANDARD_IMAGE data\\art\\a.tga 100 50 0 0 next.pgs\n"
         "TRANSPARENT_IMAGE data\\art\\a.tga 1 2 40 30 missing.pgs\n"
         "!ghost\n"
         "TRANSLUCENT_IMAGE data\\art\\none.tga 0 5 6 0 0 none\n"
         "WAIT_FOREVER\n");
    // A parse that stops at a wait returns 0; 1 is the value for leaving the pages, as
    // PageChangesAndLeaving shows.
    EXPECT_EQ(start("p.pgs"), 0);
    ASSERT_EQ(page_element_count, 3);
    const PageElement& a = page_element_table[0];
    EXPECT_STREQ(a.name, "button");
    EXPECT_EQ(a.type, PAGE_IMAGE);
    EXPECT_EQ(a.x, 100);
    EXPECT_EQ(a.y, 50);
    // The size operands are 0 0 here, and the loaded picture still reports the 20 pixels of its
    // file.
    EXPECT_EQ(a.main_image.image.width, 20);
    ASSERT_NE(a.link_page, nullptr);
    EXPECT_STREQ(a.link_page, "next.pgs");
    const PageElement& b = page_element_table[1];
    EXPECT_STREQ(b.name, "");  // a '!' name is used once
    EXPECT_EQ(b.type, PAGE_KEYED_IMAGE);
    // The element's width is the 40 from the script line, although the picture file is 20 wide.
    EXPECT_EQ(b.width, 40);
    EXPECT_EQ(b.link_page, nullptr);
    const PageElement& c = page_element_table[2];
    EXPECT_EQ(c.type, PAGE_TRANSLUCENT_IMAGE);
    EXPECT_EQ(c.main_image.image.pixels, nullptr);  // a missing picture leaves it empty
    // The name points at the third element even though its picture could not be loaded, so later
    // lines of a page can still refer to it.
    EXPECT_EQ(page_find_element("ghost"), 2);
    EXPECT_EQ(page_find_element("nobody"), -1);
}

// Four animations share one data file and differ in keyword and in the number after the delay,
// which ends up in the flags. The last two name a file that is not there.
TEST_F(PageLanguage, AnimationTypesFlagsAndMissingData) {
    // Two plain 1 x 1 frames: the header, two offsets, then width, height and
    // one pixel each.
    const std::string two_frames("\2\0\0\0\x0c\0\0\0\x16\0\0\0"
                                 "\1\0\0\0\1\0\0\0\x1f\0"
                                 "\1\0\0\0\1\0\0\0\xe0\x03",
                                 32);
    // The string is built with an explicit length of 32 because it holds zero bytes; without the
    // length it would end at the first of them and the file would be cut short.
    folder.write("data/anims/a.ani", two_frames);
    page("p.pgs",
         "!one\nSTANDARD_ANIM data\\anims\\a.ani 0 0 0 0 100 2 x\n"
         "!two\nTRANSPARENT_ANIM data\\anims\\a.ani 0 0 0 0 100 1 x\n"
         "!three\nTRANSLUCENT_ANIM data\\anims\\a.ani 0 0 0 0 100 0 x\n"
         "!four\nTRANSLUCENT_ANIM2 data\\anims\\a.ani 0 0 0 0 100 3 x\n"
         "!five\nSTANDARD_ANIM data\\anims\\gone.ani 0 0 0 0 100 0 x\n"
         "!six\nCOLORFADE_ANIM data\\anims\\gone.ani 0 0 0 0 x 1\n"
         "WAIT_FOREVER\n");
    start("p.pgs");
    struct Case {
        const char* name;
        i32 type;
        // All four have 8 set, and the number after the delay is added in steps of 16: 0 gives 8,
        // 1 gives 8 + 16, 2 gives 8 + 32 and 3 gives 8 + 48.
        i32 flags;
    } cases[] = {
        {"one", PAGE_ANIM, 8 + 32},
        {"two", PAGE_KEYED_ANIM, 8 + 16},
        {"three", PAGE_TRANSLUCENT_ANIM, 8},
        {"four", PAGE_TRANSLUCENT_ANIM_2, 8 + 48},
    };
    for (const Case& c : cases) {
        const PageElement* e = element(c.name);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->type, c.type) << c.name;
        EXPECT_EQ(e->flags, c.flags) << c.name;
        EXPECT_EQ(e->frame_delay, 100) << c.name;
        // The start time lies one whole delay in the past, so with a delay of 100 the first step
        // is already due when the page appears. The check needs the fake clock to stand still
        // between the parse and this line.
        EXPECT_EQ(e->start_time, static_cast<i32>(host_tick_ms()) - 100) << c.name;
    }
    // An animation without data makes no element at all, unlike a picture, which stays in the
    // table with null pixels. Its name is therefore not found either.
    EXPECT_EQ(element("five"), nullptr);
    EXPECT_EQ(element("six"), nullptr);
    EXPECT_EQ(page_element_count, 4);
}

// Each call of page_parse_script runs to the next wait and leaves the read position behind it, so
// the test steps through the page by calling it again. WAIT_FRAMES 0 is no stop: the first call
// passes it, makes "a" and halts at WAIT_FRAMES 3.
TEST_F(PageLanguage, WaitsStopParsingAndParsingGoesOnFromTheNextLine) {
    page("p.pgs",
         "WAIT_FRAMES 0\n"
         "!a\nGRID 1 1 1 1 1\n"
         "WAIT_FRAMES 3\n"
         "!b\nGRID 1 1 1 1 1\n"
         "MY_WAIT 250\n"
         "!c\nGRID 1 1 1 1 1\n"
         "WAIT_AUDIO 4\n"
         "WAIT_FOREVER\n"
         "!d\nGRID 1 1 1 1 1\n");
    EXPECT_EQ(start("p.pgs"), 0);
    EXPECT_EQ(page_element_count, 1);
    EXPECT_EQ(page_state.wait_frames, 3);
    // The test plays the part of the frame loop here by using up the frames itself before it
    // parses on.
    page_state.wait_frames = 0;
    EXPECT_EQ(page_parse_script(), 0);
    EXPECT_EQ(page_element_count, 2);
    // MY_WAIT matches as plain WAIT, whose operand is in milliseconds, and not as one of the frame
    // or audio waits.
    EXPECT_EQ(page_state.wait_kind, PAGE_WAIT_MS);
    EXPECT_EQ(page_state.wait_value, 250);
    EXPECT_EQ(page_parse_script(), 0);
    EXPECT_EQ(page_state.wait_kind, PAGE_WAIT_AUDIO);
    EXPECT_EQ(page_state.wait_value, 4);
    EXPECT_EQ(page_parse_script(), 0);
    EXPECT_EQ(page_state.wait_kind, PAGE_WAIT_FOREVER);
    // The count stays at 3 because "d" stands below WAIT_FOREVER and the parser has not gone past
    // that line.
    EXPECT_EQ(page_element_count, 3);
}

// A jump searches forward from its own line, goes on from the top at the end of the file, and
// skips the lines in between without running them. Here the search passes "skipped", wraps, finds
// "top" and resumes there.
TEST_F(PageLanguage, AJumpFindsALabelAboveByWrappingToTheTop) {
    page("p.pgs",
         "!top\n"
         "!first\nGRID 1 1 1 1 1\n"
         "WAIT_FRAMES 1\n"
         "JUMP top\n"
         "!skipped\nGRID 1 1 1 1 1\n");
    start("p.pgs");
    EXPECT_EQ(page_element_count, 1);
    EXPECT_EQ(page_parse_script(), 0);  // the jump wraps and stops at WAIT_FRAMES again
    // Jumping back does not clear the table, so the GRID line under "first" has run twice and made
    // two elements.
    EXPECT_EQ(page_element_count, 2);
    EXPECT_EQ(page_find_element("skipped"), -1);
    EXPECT_EQ(page_state.wait_frames, 1);
}

// A search that finds no label has to end after the wrap. The jump is then dropped and the page
// waits forever, as if it had stopped there, and "b" is not made because the search had passed
// over it.
TEST_F(PageLanguage, AJumpToALabelTheFileLacksEndsAtTheEndOfTheFile) {
    page("p.pgs", "!a\nGRID 1 1 1 1 1\nJUMP nowhere\n!b\nGRID 1 1 1 1 1\n");
    EXPECT_EQ(start("p.pgs"), 0);
    EXPECT_EQ(page_element_count, 1);
    EXPECT_EQ(page_state.jumping, 0);
    EXPECT_EQ(page_state.wait_kind, PAGE_WAIT_FOREVER);
}

// Nothing in this page stops the parser, so it has to break off the loop by itself. It ends in the
// same state as a jump without a label: no jump in progress and an endless wait.
TEST_F(PageLanguage, AJumpLoopWithoutAWaitStaysOnItsFramesInsteadOfHangingTheParser) {
    page("p.pgs", "!top\n!g\nGRID 1 1 1 1 1\nJUMP top\n");
    EXPECT_EQ(start("p.pgs"), 0);
    EXPECT_EQ(page_state.jumping, 0);
    EXPECT_EQ(page_state.wait_kind, PAGE_WAIT_FOREVER);
    // The element table is bounded too, however often the loop came round.
    EXPECT_LE(page_element_count, PAGE_ELEMENT_MAX);
}

// Each GRID gets its own name so that the lookups can tell which elements got in. g199 sits at
// index 199 and g200 is not found, so the first 200 are kept in order and later ones are dropped.
TEST_F(PageLanguage, AFullElementTableLeavesExtraElementsOut) {
    std::string text;
    for (i32 i = 0; i < PAGE_ELEMENT_MAX + 5; ++i) text += "!g" + std::to_string(i) + "\nGRID 1 2 3 4 5\n";
    // A text is added after the grids because it is made by another keyword, and it has to respect
    // the same limit.
    text += "!last\nTEXTFILE t.txt 0 0\nWAIT_FOREVER\n";
    page("p.pgs", text);
    page("t.txt", "x");
    start("p.pgs");
    EXPECT_EQ(page_element_count, PAGE_ELEMENT_MAX);
    EXPECT_EQ(page_find_element("g199"), 199);
    EXPECT_EQ(page_find_element("g200"), -1);
    EXPECT_EQ(page_find_element("last"), -1);
}

// Each text holds three link pairs more than the whole table can take. The first text fills the
// table and the second finds no room, yet both must still be laid out.
TEST_F(PageLanguage, AFullLinkTableLeavesExtraLinksAsPlainText) {
    std::string text;
    for (i32 i = 0; i < PAGE_LINK_MAX + 3; ++i) text += "\\lL\\l ";
    page("t.txt", text);
    page("p.pgs", "TEXTFILE t.txt 0 20\nTEXTFILE t.txt 0 40\nWAIT_FOREVER\n");
    start("p.pgs");
    EXPECT_EQ(page_link_count, PAGE_LINK_MAX);
    ASSERT_EQ(page_element_count, 2);
    EXPECT_EQ(page_element_table[0].link_count, PAGE_LINK_MAX);
    EXPECT_EQ(page_element_table[1].first_link, PAGE_LINK_MAX);
    // link_count is the table's fill after the text was built, not the text's own number of links.
    // The second text added none, so its range from first_link up to link_count is empty.
    EXPECT_EQ(page_element_table[1].link_count, PAGE_LINK_MAX);
    // Every pair still has its colour code in the text.
    const std::string drawn = static_cast<const char*>(page_element_table[1].data);
    // A pair and its space come to 6 bytes: a 4-byte colour code, the letter L and the space. The
    // string is read up to the first zero byte, so a zero inside a colour code would make it come
    // out short.
    EXPECT_EQ(drawn.size(), static_cast<size_t>((PAGE_LINK_MAX + 3) * 6));
}

struct MarkupCase {
    const char* raw;
    std::string bytes;
};

// Markup codes turn into control bytes in a zero-terminated string, so no code may produce a zero
// byte. Unknown codes, raw line ends and tabs, and a backslash at the very end are dropped.
TEST_F(PageLanguage, MarkupTable) {
    // The three scores add up to 80 + 40 + 3 = 123, which is what \k shows. \o shows 123 / 3 = 41,
    // so missions without a score do not count in the mean.
    config_block.best_score[5] = 80;
    config_block.best_score[7] = 40;
    config_block.best_score[127] = 3;
    page_state.font_slot = 0;
    // In \f4 255 0 300 the font becomes 128 + 4 = 0x84, the 0 is raised to 1 and the 300 is cut to
    // 255. \v5 emits its colour because mission 5 has 80, using the font that \f2 chose, while \v7
    // with a score of 40 emits nothing before the B.
    const MarkupCase cases[] = {
        {"a\\nb", "a\nb"},
        {"a\\\\b", "a\\b"},
        {"line\r\nend\t!", "lineend!"},
        {"\\x\\qz", "z"},
        {"\\k", "123"},
        {"\\o", " 41"},
        {"\\r5", " 80"},
        {"\\r127.", "  3."},
        {"\\r128", "  0"},
        {"\\r-3", "  0"},
        {"\\r99999999999", "  0"},
        {"\\a2", "\xB6"},
        {"\\f4 255 0 300 Hi", std::string("\x84\xFF\x01\xFF", 4) + "Hi"},
        {"\\s1 2 3 x", "\xAB\x02\x03x"},
        {"\\t0", "\xA0\x01"},
        {"\\t5", "\xA1\x05"},
        {"\\f2 9 9 9 \\v5 1 2 3 A\\v7 1 2 3 B", "\x82\x09\x09\x09\x82\x01\x02\x03" "AB"},
        {"\\v500 1 2 3 C", "C"},
        {"\\a-200x", "x"},
        {"end\\", "end"},
    };
    for (const MarkupCase& c : cases) {
        PageElement e{};
        // The length is passed without the terminating zero. The returned buffer belongs to the
        // caller, which is why each one is released after its comparison.
        char* out = page_build_text(c.raw, static_cast<i32>(std::strlen(c.raw)), &e, 0);
        EXPECT_EQ(std::string(out), c.bytes) << c.raw;
        plat_free_ptr(out);
    }
}

// Best scores are read from the settings file unchecked: a sum past the
// 32-bit range shows as the largest score instead of wrapping.
TEST_F(PageLanguage, HugeBestScoresSumWithoutWrapping) {
    // Four scores of 2,000,000,000 add up to 8,000,000,000, which \k shows as 2147483647. The mean
    // is still exactly 2,000,000,000, so it has to come from the full sum: the capped one divided
    // by 4 would give 536870911.
    for (i32 m = 0; m < 4; ++m) config_block.best_score[m] = 2000000000;
    PageElement e{};
    char* out = page_build_text("\\k|\\o", 5, &e, 0);
    EXPECT_STREQ(out, "2147483647|2000000000");
    plat_free_ptr(out);
}

// With no scores the mean has nothing to divide by, and it must come out as 0 instead of dividing
// by zero.
TEST_F(PageLanguage, TheScoreSumWithNoScoresIsZeroInThreeCharacters) {
    PageElement e{};
    char* out = page_build_text("\\k|\\o", 5, &e, 0);
    EXPECT_STREQ(out, "  0|  0");
    plat_free_ptr(out);
}

// The name in \!go! applies to the link that follows and leaves no characters in the built text.
// "Hello " is six bytes long, so the link's colour code starts at byte 6, and that is what
// text_position records.
TEST_F(PageLanguage, LinksGetTheirNameColourCodeAndTheRectangleOfTheirWords) {
    page("p.pgs",
         "LINKFONT 3 200 100 50\n"
         "TEXTFILE t.txt 100 200\n"
         "GOTOLINK go there\n"
         "WAIT_FOREVER\n");
    page("t.txt", "Hello \\!go!\\lPlay\\l\\nsecond \\lQuit\\l");
    start("p.pgs");
    ASSERT_EQ(page_link_count, 2);
    const PageElement& text = page_element_table[0];
    EXPECT_EQ(text.first_link, 0);
    EXPECT_EQ(text.link_count, 2);
    const PageLink& play = page_link_table[0];
    EXPECT_STREQ(play.name, "go");
    EXPECT_EQ(play.element, 0);
    EXPECT_EQ(play.text_position, 6);
    const u8* bytes = static_cast<const u8*>(text.data);
    // LINKFONT gave font 3, stored as 128 + 3 = 131, followed by the red value 200.
    EXPECT_EQ(bytes[6], 131);
    EXPECT_EQ(bytes[7], 200);
    EXPECT_EQ(play.rect.x, 100 + img_text_width("Hello "));
    EXPECT_EQ(play.rect.width, img_text_width("Play"));
    EXPECT_GT(play.rect.height, 0);
    EXPECT_EQ(play.action, PAGE_ACTION_JUMP);
    EXPECT_STREQ(play.target, "there");
    const PageLink& quit = page_link_table[1];
    // The second link stands after a line break, so its left edge is measured from the text's x
    // again, not from the end of the first line.
    EXPECT_EQ(quit.rect.x, 100 + img_text_width("second "));
    EXPECT_GT(quit.rect.y, play.rect.y);
    // Elements and links share one lookup. A result from PAGE_LINK_INDEX_BASE upwards means a
    // link, and subtracting the base gives its place in page_link_table.
    EXPECT_EQ(page_find_element("go"), PAGE_LINK_INDEX_BASE);
}

struct ActionCase {
    const char* line;
    const char* name;
    i32 action;
    i32 parameter;
};

// The whole page is parsed before anything is checked, so each row states the final action of its
// target. That matters for the two rows on "lnk": SKIRMISH comes second and must leave the action
// QUIT_LINK set.
TEST_F(PageLanguage, ActionKeywordsOnElementsAndLinks) {
    // Only mission 1 has a file. LINKTOMISSION therefore sets PAGE_ACTION_MISSION + 1 on e1, while
    // e2, which asks for mission 9, is disabled.
    folder.write("data/missions/miss01.mis", "x");
    page("t.txt", "\\!lnk!\\lgo\\l");
    std::string text = "TEXTFILE t.txt 0 20\n";
    const char* names[] = {"e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8", "e9", "e10", "e11", "e12", "e13"};
    for (const char* n : names) text += std::string("!") + n + "\nGRID 1 1 1 1 1\n";
    const ActionCase cases[] = {
        {"LINKTOMISSION e1 1", "e1", PAGE_ACTION_MISSION + 1, 0},
        {"LINKTOMISSION e2 9", "e2", PAGE_ACTION_DISABLED, 0},
        {"BASE_LINK e3", "e3", PAGE_ACTION_LEAVE, 0},
        {"QUIT_LINK e4", "e4", PAGE_ACTION_QUIT, 0},
        {"LINKTOEDIT e5", "e5", PAGE_ACTION_HOST, 0},
        {"LINKTOPHASE e6", "e6", PAGE_ACTION_PHASE_PLAN, 0},
        {"HEADTOHEADS e7", "e7", PAGE_ACTION_HOST, 0},
        {"HEADTOHEAD e8", "e8", PAGE_ACTION_JOIN, 0},
        {"F_SKIRMISH e9 52", "e9", PAGE_ACTION_QUICK_SKIRMISH, 52},
        {"SKIRMISH e10", "e10", PAGE_ACTION_SKIRMISH, 0},
        {"CONFIGURATION e11", "e11", PAGE_ACTION_SETTINGS, 0},
        {"LOADSAVE e12", "e12", PAGE_ACTION_LOAD_SAVE, 0},
        {"LINKTOMAIN e13 gamesel\\page1.pgs", "e13", PAGE_ACTION_MAIN_PAGE, 0},
        {"QUIT_LINK lnk", "lnk", PAGE_ACTION_QUIT, 0},
        {"SKIRMISH lnk", "lnk", PAGE_ACTION_QUIT, 0},  // only elements take this one
    };
    for (const ActionCase& c : cases) text += std::string(c.line) + "\n";
    page("p.pgs", text + "WAIT_FOREVER\n");
    start("p.pgs");
    for (const ActionCase& c : cases) {
        const i32 i = page_find_element(c.name);
        ASSERT_GE(i, 0) << c.line;
        // Links have their own table, so the index decides which one to read.
        if (i >= PAGE_LINK_INDEX_BASE) {
            EXPECT_EQ(page_link_table[i - PAGE_LINK_INDEX_BASE].action, c.action) << c.line;
        } else {
            EXPECT_EQ(page_element_table[i].action, c.action) << c.line;
            EXPECT_EQ(page_element_table[i].action_param, c.parameter) << c.line;
        }
    }
    // No page of this name is written in the test, and the name is kept all the same; a picture's
    // link operand would have become null.
    EXPECT_STREQ(element("e13")->link_page, "gamesel\\page1.pgs");
}

// A score of 75 passes and 74 does not. Passing gives the element its link page action and keeps
// its highlight picture; failing gives the right-click action and clears the highlight flag. A
// number outside the score table, such as 1000000 or -1, counts as failing.
TEST_F(PageLanguage, TestLinkWantsAScoreOf75AndBoundsTheMissionNumber) {
    config_block.best_score[3] = 75;
    config_block.best_score[4] = 74;
    folder.write("data/art/a.tga", tga(4, 4, 1));
    page("p.pgs",
         "!a\nSTANDARD_IMAGE data\\art\\a.tga 0 0 0 0 x\nHIGHLIGHT_IMAGE a data\\art\\a.tga\nTESTLINK a 3\n"
         "!b\nSTANDARD_IMAGE data\\art\\a.tga 0 0 0 0 x\nHIGHLIGHT_IMAGE b data\\art\\a.tga\nTESTLINK b 4\n"
         "!c\nSTANDARD_IMAGE data\\art\\a.tga 0 0 0 0 x\nTESTLINK c 1000000\n"
         "!d\nSTANDARD_IMAGE data\\art\\a.tga 0 0 0 0 x\nTESTLINK d -1\n"
         "WAIT_FOREVER\n");
    start("p.pgs");
    EXPECT_EQ(element("a")->action, PAGE_ACTION_LINK_PAGE);
    EXPECT_EQ(element("a")->flags & PAGE_FLAG_HIGHLIGHT_IMAGE, PAGE_FLAG_HIGHLIGHT_IMAGE);
    EXPECT_EQ(element("b")->action, PAGE_ACTION_RIGHT_LINK_PAGE);
    EXPECT_EQ(element("b")->flags & PAGE_FLAG_HIGHLIGHT_IMAGE, 0);
    EXPECT_EQ(element("c")->action, PAGE_ACTION_RIGHT_LINK_PAGE);
    EXPECT_EQ(element("d")->action, PAGE_ACTION_RIGHT_LINK_PAGE);
}

// A text comes from the lines between TEXTSTART and TEXTEND, from the current objectives page for
// the name MYOBJ, or from the text folder when the name starts with a backslash. A TEXTEND without
// an open block adds no element, which keeps the count at 4.
TEST_F(PageLanguage, TextComesFromABlockTheObjectiveFileOrTheTextFolder) {
    std::snprintf(trigger_switches.objectives_page, sizeof trigger_switches.objectives_page, "obj01.txt");
    page("obj01.txt", "objectives");
    folder.write("data/mnc/text/intro.txt", "intro");
    page("p.pgs",
         "!block\nTEXTSTART\nfirst line \n; kept\nsecond\\nthird\nTEXTEND none 10 20\n"
         "!obj\nTEXTFILE MYOBJ 0 0\n"
         "!intro\nTEXTFILE \\intro.txt 0 0\n"
         "!missing\nTEXTFILE gone.txt 0 0\n"
         "TEXTEND stray 0 0\n"
         "WAIT_FOREVER\n");
    start("p.pgs");
    ASSERT_EQ(page_element_count, 4);
    // Line ends inside the block vanish, so words stay apart only where the line had a trailing
    // space: "first line " keeps its gap, while "kept" and "second" run together. A semicolon does
    // not start a comment here.
    EXPECT_STREQ(static_cast<const char*>(element("block")->data), "first line ; keptsecond\nthird");
    EXPECT_EQ(element("block")->x, 10);
    EXPECT_EQ(element("block")->y, 20);
    EXPECT_STREQ(static_cast<const char*>(element("obj")->data), "objectives");
    EXPECT_STREQ(static_cast<const char*>(element("intro")->data), "intro");
    EXPECT_STREQ(static_cast<const char*>(element("missing")->data), "");
}

// One byte over the limit is enough to be refused. The element is still made, with an empty text,
// the same result as for a file that does not exist.
TEST_F(PageLanguage, ATextFileLargerThanAnyPageTextIsRefused) {
    page("big.txt", std::string(PAGE_FILE_SIZE_MAX + 1, 'a'));
    page("p.pgs", "!big\nTEXTFILE big.txt 0 0\nWAIT_FOREVER\n");
    start("p.pgs");
    ASSERT_NE(element("big"), nullptr);
    EXPECT_STREQ(static_cast<const char*>(element("big")->data), "");
}

// The text adds two links, and both must go with it; otherwise they would refer to an element that
// is no longer in the table. The grid before it stays.
TEST_F(PageLanguage, ClearLastTakesATextsLinksWithIt) {
    page("t.txt", "\\lA\\l \\lB\\l");
    page("p.pgs", "!g\nGRID 1 1 1 1 1\nTEXTFILE t.txt 0 20\nCLEAR_LAST\nWAIT_FOREVER\n");
    start("p.pgs");
    EXPECT_EQ(page_element_count, 1);
    EXPECT_EQ(page_link_count, 0);
}

// A page change sets the new path and a pending flag and returns 0, while leaving the pages
// returns 1. LASTPAGE swaps the current and the previous page, so a.pgs and b.pgs trade places.
TEST_F(PageLanguage, PageChangesAndLeaving) {
    page("a.pgs", "NEXTPAGE b.pgs\n");
    page("b.pgs", "LASTPAGE\n");
    page("c.pgs", "DIRTREE data\\mnc\\sub\\\nNEXTPAGE x.pgs\n");
    page("d.pgs", "TO_SIM\nWAIT_FOREVER\n");
    page("e.pgs", "ENDALL\n");
    page("f.pgs", "LINKSAVE_EXECUTE\n");
    EXPECT_EQ(start("a.pgs"), 0);
    EXPECT_EQ(page_state.page_change_pending, 1);
    EXPECT_STREQ(page_state.current_page, "data\\mnc\\b.pgs");
    EXPECT_STREQ(page_state.previous_page, "data\\mnc\\a.pgs");
    // The flag is cleared and the new page opened by hand, because no frame loop runs here to do
    // it.
    page_state.page_change_pending = 0;
    EXPECT_EQ(page_open_current(), 1);
    EXPECT_EQ(page_parse_script(), 0);
    EXPECT_STREQ(page_state.current_page, "data\\mnc\\a.pgs");
    EXPECT_STREQ(page_state.previous_page, "data\\mnc\\b.pgs");

    start("c.pgs");
    // DIRTREE changes the folder that later page names are joined to. start() sets the root folder
    // again for the next page.
    EXPECT_STREQ(page_state.current_page, "data\\mnc\\sub\\x.pgs");
    shell_show_menus = 1;
    EXPECT_EQ(start("d.pgs"), 1);
    EXPECT_EQ(shell_show_menus, 0);
    EXPECT_EQ(start("e.pgs"), 1);
    // The flag is cleared first so that the check below can only pass if LINKSAVE_EXECUTE sets it.
    // That keyword asks for a change to the page already open, which loads it anew.
    page_state.page_change_pending = 0;
    EXPECT_EQ(start("f.pgs"), 0);
    EXPECT_EQ(page_state.page_change_pending, 1);
    EXPECT_STREQ(page_state.current_page, "data\\mnc\\f.pgs");
}

// One page sets many switches and is checked once at the end. The fixture has zeroed the best
// scores, and under those RATIO_LINK leaves its element hidden.
TEST_F(PageLanguage, PageSettingsAndElementSwitches) {
    folder.write("data/art/a.tga", tga(4, 4, 1));
    page("p.pgs",
         "FONTSET 2 10 20 30\n"
         "LINKFONT 132 1 2 3\n"
         "LINK_HIGHLIGHT 5 0 0 0\n"
         "BACKGROUND 1 255 128 8\n"
         "ENABLE_E\n"
         "MISSION_NUMBER 12\n"
         "!a\nSTANDARD_IMAGE data\\art\\a.tga 0 0 0 0 x\n"
         "RATIO_LINK a\n"
         "!b\nSTANDARD_IMAGE data\\art\\a.tga 0 0 0 0 x\n"
         "PAUSE_ANIM b\nIMAGE_OFF b\n"
         "SET_TRANSTOTRANSPARENT b\nSET_IMAGETOTRANS b\n"
         "LINKS_OFF\n"
         "WAIT_FOREVER\n");
    start("p.pgs");
    EXPECT_EQ(page_state.font_slot, 2);
    EXPECT_EQ(page_state.font_blue, 30);
    // Font 132 is already in code form and stays as it is, while font 5 becomes 128 + 5 = 133. The
    // zero colour values of the highlight are raised to 1, since a zero byte would end the text
    // they are written into.
    const u8 link[4] = {132, 1, 2, 3}, lit[4] = {133, 1, 1, 1};
    EXPECT_EQ(std::memcmp(page_state.link_colour, link, 4), 0);
    EXPECT_EQ(std::memcmp(page_state.highlight_colour, lit, 4), 0);
    EXPECT_EQ(page_state.background_on, 1);
    // The 8-bit values are cut to 5 bits each by dropping the low three: 255 becomes 31, 128
    // becomes 16 and 8 becomes 1.
    EXPECT_EQ(page_state.background_colour, (31 << 10) | (16 << 5) | 1);
    EXPECT_EQ(page_esc_enabled, 1);
    EXPECT_EQ(current_mission_number, 12);
    EXPECT_EQ(element("a")->hidden, 1);
    EXPECT_EQ(element("b")->hidden, 1);
    EXPECT_EQ(element("b")->type, PAGE_TRANSLUCENT_IMAGE);
    // The flags are compared as a whole, so the pause and the keyed drawing must both be set and
    // nothing else may be.
    EXPECT_EQ(element("b")->flags, PAGE_FLAG_ANIM_PAUSED | PAGE_FLAG_TRANSLUCENT_AS_KEYED);
    EXPECT_EQ(page_state.links_enabled, 0);
}

}  // namespace

}  // namespace page_language_test_cpp
