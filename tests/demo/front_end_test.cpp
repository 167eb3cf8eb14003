// The demo's front end: its popup art fits the places the popups draw and
// click, and its menu pages name only files that are there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "media/image.h"
#include "platform/memory.h"
#include "support/harness.h"

namespace front_end_test_cpp {

namespace {

class DemoFrontEnd : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(copy_demo_data(folder.root())); }
    std::string text(const std::string& relative) const {
        std::ifstream f(folder.root() + "/" + relative, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    TempFolder folder;
};

struct Loaded {
    Image image = {};
    ~Loaded() { plat_free_ptr(image.pixels); }
    u16 at(i32 x, i32 y) const { return image.pixels[y * image.width + x]; }
};

TEST_F(DemoFrontEnd, PopupButtonsShowTheirLabelsWhereThePopupsTestClicks) {
    // Label columns of each strip: No and the page button at its left end,
    // Yes and OK at its right end (the popups click x + 15..63 and
    // x + 300..348 with the strips drawn at x + 10 and x + 179).
    const struct {
        const char* name;
        i32 label_x0, label_x1;
    } buttons[] = {{"tbut1", 5, 53}, {"tbutno", 5, 53}, {"tbutyes", 121, 169}, {"tbutok", 121, 169}};
    for (const auto& b : buttons)
        for (const char* suffix : {"", "h"}) {
            const std::string path = std::string("data\\popups\\") + b.name + suffix + ".tga";
            Loaded l;
            ASSERT_NE(img_load_image(path.c_str(), &l.image), nullptr) << path;
            EXPECT_EQ(l.image.height, 24) << path;
            ASSERT_GE(l.image.width, b.label_x1) << path;
            const u16 key = static_cast<u16>(l.image.colour_key);
            for (i32 x = 0; x < l.image.width; ++x) {
                const bool in_label = x >= b.label_x0 + 1 && x <= b.label_x1 - 2;
                const bool outside = x < b.label_x0 - 1 || x > b.label_x1 + 1;
                if (in_label) {
                    EXPECT_NE(l.at(x, 12), key) << path << " x " << x;
                }
                if (outside) {
                    EXPECT_EQ(l.at(x, 12), key) << path << " x " << x;
                }
            }
        }
}

// The mission's menu sheet and each item's lit look carry the item's word
// (not only a mark in its colour at the left): light pixels stand right of
// the mark in every item.
TEST_F(DemoFrontEnd, TheMissionMenuSheetItemsCarryTheirWords) {
    const struct {
        i32 y, h;
    } items[] = {{7, 15}, {25, 27}, {55, 15}, {73, 15}, {91, 15}};
    // Ink is lighter than the item's plate: the sheet's plates are dark, the
    // lit looks' plates light with white words.
    const auto words_right_of_mark = [](const Loaded& l, i32 x0, i32 y0, i32 w, i32 h, i32 lighter_than) {
        i32 ink = 0;
        for (i32 y = y0 + 1; y < y0 + h - 1; ++y)
            for (i32 x = x0 + 33; x < x0 + w - 2; ++x) {
                const u16 p = l.at(x, y);
                ink += ((p >> 10) & 31) + ((p >> 5) & 31) + (p & 31) > lighter_than;
            }
        return ink;
    };
    Loaded sheet;
    ASSERT_NE(img_load_image("data\\tgas\\jpopdwn.tga", &sheet.image), nullptr);
    for (i32 k = 0; k < 5; ++k) {
        EXPECT_GT(words_right_of_mark(sheet, 8, items[k].y, 53, items[k].h, 40), 5) << "sheet item " << k + 1;
        const std::string path = "data\\tgas\\popdwn" + std::to_string(k + 1) + ".tga";
        Loaded lit;
        ASSERT_NE(img_load_image(path.c_str(), &lit.image), nullptr) << path;
        EXPECT_GT(words_right_of_mark(lit, 0, 0, lit.image.width, lit.image.height, 80), 5) << path;
    }
}

TEST_F(DemoFrontEnd, PopupBoxesHoldTheirButtonRowsAndAreKeyedAtTheCorner) {
    const struct {
        const char* path;
        i32 min_height;  // the button row and a button's height
    } boxes[] = {{"data\\popups\\popup.tga", 156 + 24}, {"data\\popups\\popupb.tga", 220 + 24},
                 {"data\\popups\\popupw.tga", 303 + 24}, {"data\\popups\\popupl.tga", 303 + 24},
                 {"data\\popups\\popupn.tga", 303 + 24}};
    for (const auto& b : boxes) {
        Loaded l;
        ASSERT_NE(img_load_image(b.path, &l.image), nullptr) << b.path;
        EXPECT_GE(l.image.width, 348) << b.path;
        EXPECT_GE(l.image.height, b.min_height) << b.path;
        EXPECT_EQ(l.at(0, 0), l.image.colour_key) << b.path;
        EXPECT_NE(l.at(l.image.width / 2, l.image.height / 2), l.image.colour_key) << b.path;
    }
}

TEST_F(DemoFrontEnd, MenuPagesNameOnlyFilesThatExistAndLowerCaseNames) {
    const std::string menu = text("data/mnc/gamesel/page1.pgs");
    ASSERT_FALSE(menu.empty());
    for (const char* again : {"data/mnc/gamesel/page1a.pgs", "data/mnc/gamesel/page1b.pgs"})
        EXPECT_EQ(text(again), menu) << again;
    // Page names: "-" means inside the page folder, text files lie in it.
    auto file_of = [](std::string name, bool picture) {
        if (picture && name[0] == '-') name = "data\\mnc\\" + name.substr(1);
        if (!picture) name = "data\\mnc\\" + name;
        for (char& c : name)
            if (c == '\\') c = '/';
        return name;
    };
    std::istringstream lines(menu);
    std::string line;
    std::vector<std::string> elements_named;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string keyword, first, second;
        words >> keyword >> first >> second;
        if (!keyword.empty() && keyword[0] == '!') {
            // Keywords match by substring: the names a page gives stay lower case.
            for (char c : keyword) EXPECT_FALSE(std::isupper(static_cast<unsigned char>(c))) << line;
            elements_named.push_back(keyword.substr(1));
        }
        if (keyword == "TEXTFILE") {
            EXPECT_FALSE(text(file_of(first, false)).empty()) << line;
        }
        if (keyword == "TRANSPARENT_IMAGE") {
            EXPECT_TRUE(std::filesystem::exists(folder.root() + "/" + file_of(first, true))) << line;
        }
        if (keyword == "HIGHLIGHT_IMAGE") {
            EXPECT_TRUE(std::filesystem::exists(folder.root() + "/" + file_of(second, true))) << line;
        }
        if (keyword == "LINKTOMISSION" || keyword == "QUIT_LINK" || keyword == "HIGHLIGHT_IMAGE" ||
            keyword == "SKIRMISH" || keyword == "F_SKIRMISH" || keyword == "CONFIGURATION" ||
            keyword == "LOADSAVE" || keyword == "HEADTOHEADS" || keyword == "HEADTOHEAD") {
            EXPECT_NE(std::find(elements_named.begin(), elements_named.end(), first), elements_named.end())
                << "no element named " << first;
        }
    }
    EXPECT_EQ(elements_named, std::vector<std::string>({"play", "skirmish", "quick", "campaign", "credits", "quit",
                                                        "load", "settings", "host", "join"}));
    EXPECT_TRUE(std::filesystem::exists(folder.root() + "/data/missions/miss01.mis"));  // PLAY starts mission 1
    EXPECT_TRUE(std::filesystem::is_directory(folder.root() + "/data/gamesave"));
}

}  // namespace

}  // namespace front_end_test_cpp
