/*
 * Checks the two popup text wrappers, one keeping the text's own line breaks and one flattening
 * them to blanks. A table drives the first through a helper, while the flat tests call theirs
 * directly. Each call passes an explicit length and gets back a block that the caller releases
 * with plat_free_ptr.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/memory.h"
#include "script/triggers.h"

namespace wrap_test_cpp {

namespace {

// Takes the text by value to have a writable buffer, and copies the result before its block is
// freed.
std::string wrapped(std::string text, i32 width, i32 indent) {
    char* out = popup_wrap_text(text.data(), static_cast<i32>(text.size()), width, indent);
    std::string s = out;
    plat_free_ptr(out);
    return s;
}

struct WrapCase {
    const char* text;
    i32 width, indent;
    const char* result;
};

// At width 10 "three four" counts 10 and breaks, while "thre four" counts 9 and stays. A word
// longer than the width is kept whole. "~1234ab cd" counts 6, under its width of 8.
const WrapCase wrap_cases[] = {
    {"short", 10, 0, "short"},
    // A line breaks when its count reaches the width.
    {"one two three four", 10, 0, "one two\nthree\nfour"},
    {"one two three four", 10, 2, "one two\n  three\n  four"},
    {"one two thre four", 10, 0, "one two\nthre four"},
    {"one   two", 20, 0, "one two"},
    {"line\n   break", 20, 3, "line\n   break"},
    {"abcdefghijklmnop qr", 5, 0, "abcdefghijklmnop\nqr"},
    // A colour code takes one column.
    {"~1234ab cd", 8, 0, "~1234ab cd"},
    {"caf\xe9 ok", 20, 0, "caf ok"},
    {"", 10, 4, ""},
    {"ends in a break\n", 40, 4, "ends in a break\n"},
};

class Wrap : public testing::TestWithParam<WrapCase> {};

TEST_P(Wrap, BreaksAtTheLastBlankBeforeTheWidth) {
    const WrapCase& c = GetParam();
    EXPECT_EQ(wrapped(c.text, c.width, c.indent), c.result);
}

INSTANTIATE_TEST_SUITE_P(Table, Wrap, testing::ValuesIn(wrap_cases));

// The flat form reads the text's own breaks as blanks, so a paragraph
// written in short lines is wrapped again as one.
TEST(FlatWrap, TheTextsOwnBreaksAreBlanks) {
    // A carriage return with its newline gives one blank, not two.
    const WrapCase cases[] = {
        {"Land resources consist of vehicles and\npersonnel that are used to move over and\nattack on land surfaces.",
         36, 0, "Land resources consist of vehicles\nand personnel that are used to move\nover and attack on land surfaces."},
        {"one\ntwo", 20, 0, "one two"},
        {"one\r\ntwo", 20, 0, "one two"},
        {"one\ntwo three", 8, 0, "one two\nthree"},
        {"", 10, 0, ""},
    };
    for (const WrapCase& c : cases) {
        std::string text = c.text;
        char* out = popup_wrap_text_flat(text.data(), static_cast<i32>(text.size()), c.width, c.indent);
        EXPECT_STREQ(out, c.result) << c.text;
        plat_free_ptr(out);
    }
    // Past the length nothing is touched.
    std::string text = "ab\ncd\nef";
    // Length 5 stops just before the second newline, which must survive in the source.
    char* out = popup_wrap_text_flat(text.data(), 5, 0, 0);
    EXPECT_STREQ(out, "ab cd");
    EXPECT_EQ(text.substr(5), "\nef");
    plat_free_ptr(out);
}

TEST(WrapLimits, TheLengthBoundsTheText) {
    std::string text = "abc def ghi";
    // No terminator follows "abc", so only the length can end the result there.
    char* out = popup_wrap_text(text.data(), 3, 10, 0);
    EXPECT_STREQ(out, "abc");
    plat_free_ptr(out);
}

}  // namespace

}  // namespace wrap_test_cpp
