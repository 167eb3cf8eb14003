// "sounds.lst": which lines name a sound file and what name each gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/sound_list.h"

namespace sound_list_test_cpp {

namespace {

std::vector<std::string> names_of(const std::string& text) {
    std::vector<SoundListEntry> list;
    tool_parse_sound_list(reinterpret_cast<const u8*>(text.data()), static_cast<u32>(text.size()), &list);
    std::vector<std::string> out;
    for (const SoundListEntry& e : list) {
        EXPECT_EQ(e.wave[0], '\0');
        out.push_back(e.file);
    }
    return out;
}

TEST(SoundList, LinesAndTheNamesTheyGive) {
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> names;
    } cases[] = {
        {"plain", "data\\sounds\\boom.vag\n", {"data\\sounds\\boom.VAG"}},
        {"no line end at the end", "data\\sounds\\boom.vag", {"data\\sounds\\boom.VAG"}},
        {"CR LF lines", "a.vag\r\nb.wav\r\n", {"a.VAG", "b.VAG"}},
        {"CR lines", "a\rb.wav\rc", {"a.VAG", "b.VAG", "c.VAG"}},
        {"comments", "; effects\n/ unused\n//x.vag\nc.vag\n", {"c.VAG"}},
        {"control characters and empty lines", "\n\r\n\tx.vag\n\x01y.vag\nz.vag", {"z.VAG"}},
        {"cut at the first full stop", "data\\sounds\\a.b.vag\n", {"data\\sounds\\a.VAG"}},
        {"no full stop: the whole line", "data\\sounds\\dialog\r\n", {"data\\sounds\\dialog.VAG"}},
        {"no full stop, trailing blanks dropped", "data\\sounds\\dialog  \t\n", {"data\\sounds\\dialog.VAG"}},
        {"a line naming nothing", "   \n.vag\n", {}},
        {"empty text", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(names_of(c.text), c.names) << c.what;
}

// A name that leaves no room for ".VAG" in its entry is left out, whole.
TEST(SoundList, NamesTooLongForAnEntryAreLeftOut) {
    const std::string fits(SOUND_LIST_NAME_SIZE - 5, 'a');
    const std::string too_long(SOUND_LIST_NAME_SIZE - 4, 'b');
    const std::vector<std::string> names = names_of(fits + ".vag\n" + too_long + ".vag\n" + too_long + "\nok.vag\n");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], fits + ".VAG");
    EXPECT_EQ(names[1], "ok.VAG");
}

// A zero byte inside a name would cut it short: the line is left out.
TEST(SoundList, AZeroByteInANameLeavesTheLineOut) {
    const std::string text = std::string("da\0ta.vag\nok.vag\n", 17);
    EXPECT_EQ(names_of(text), std::vector<std::string>{"ok.VAG"});
}

}  // namespace

}  // namespace sound_list_test_cpp
