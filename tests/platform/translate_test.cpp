/*
 * Checks the lookup that turns a key into translated text through two blocks: a table of 8-byte
 * records, each a key offset and a text offset, and a pool holding NUL-ended keys and 16-bit text
 * codes. Tests install tables built by the writer or by RawTables, or leave files for the lookup
 * to load itself. A miss hands back the caller's own pointer, so misses are checked by address and
 * hits by content. The installed tables are shared state, which the fixtures reset around each
 * test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/files.h"
#include "platform/archive_writer.h"
#include "platform/files.h"

#include "platform/memory.h"
#include "platform/startup.h"
#include "platform/translate.h"
#include "platform/translate_writer.h"
#include "support/harness.h"

namespace translate_test_cpp {

namespace {

class Translation : public ::testing::Test {
  protected:
    // The reset also drops the memory of a failed load; without it a test that found no files
    // would leave later ones without translations.
    void SetUp() override { plat_reset_translation(); }
    void TearDown() override { plat_reset_translation(); }
    void use(const TranslationFiles& f) {
        plat_set_translation_tables(f.table.data(), static_cast<u32>(f.table.size()), f.pool.data(),
                                    static_cast<u32>(f.pool.size()));
    }
};

// Raw table bytes for the malformed cases the writer would never produce.
struct RawTables {
    std::vector<u8> table;
    std::vector<u8> pool;
    // Appends one record, each offset with its lowest byte first whatever the host's byte order:
    // 100 becomes 100, 0, 0, 0.
    RawTables& record(u32 key_offset, u32 text_offset) {
        for (u32 v : {key_offset, text_offset})
            for (int i = 0; i < 4; ++i)
                table.push_back(static_cast<u8>(v >> (8 * i)));
        return *this;
    }
    // Takes single bytes, so a 16-bit code is written as a pair, low byte first: 'o', 0 is one
    // code.
    RawTables& bytes(std::initializer_list<int> b) {
        for (int x : b)
            pool.push_back(static_cast<u8>(x));
        return *this;
    }
    // Shortens the table after its records are written; 7 leaves a record one byte short.
    RawTables& cut_table(size_t n) {
        table.resize(n);
        return *this;
    }
    // With nul false the string runs straight into whatever follows it, or into the end of the
    // pool.
    RawTables& text(const char* s, bool nul = true) {
        pool.insert(pool.end(), s, s + std::strlen(s) + (nul ? 1 : 0));
        return *this;
    }
};

TEST_F(Translation, WithoutTablesEveryModeHandsBackTheSamePointer) {
    const char* text = "none";
    // 3 and -1 are not modes, yet they too give the key back instead of failing.
    for (i32 mode : {0, 1, 2, 3, -1})
        EXPECT_EQ(plat_translate_text(text, mode), text) << mode;
    // Installing null tables of size 0 is allowed and behaves like having none.
    plat_set_translation_tables(nullptr, 0, nullptr, 0);
    for (i32 mode : {0, 1, 2})
        EXPECT_EQ(plat_translate_text(text, mode), text) << mode;
    EXPECT_EQ(plat_translate_text(nullptr, 0), nullptr);
}

TEST_F(Translation, TheShutdownForgetsTablesItFrees) {
    TranslationFiles f;
    ASSERT_EQ(plat_translation_add_utf8(&f, "key", "translated"), 1);
    use(f);
    const char* key = "key";
    ASSERT_STREQ(plat_translate_text(key, TRANSLATE_NARROW), "translated");
    ExitGuard guard;
    // exit_code_of runs the shutdown and yields its exit code, so the test carries on and can look
    // the key up again afterwards.
    EXPECT_EQ(exit_code_of([] { plat_shutdown_and_exit(0); }), 0);
    // Without data files the key comes back as it is, not from a freed block.
    EXPECT_EQ(plat_translate_text(key, TRANSLATE_NARROW), key);
}

TEST_F(Translation, ModesGiveEscapedNarrowAndRawText) {
    // An escape is '~' and four characters, one for each hex digit, each being '0' plus the
    // digit's value. So 0x00E9 gives 0, 0, '0' + 14 = '>', 9, and 0xABCD gives ":;<=". Narrow text
    // keeps only the low byte of a code: 0xABCD becomes 0xCD.
    const struct {
        std::u16string text;
        const char* escaped;
        const char* narrow;
    } cases[] = {
        {u"caf\u00e9", "caf~00>9", "caf\xe9"},
        {u"}~", "}~007>", "}~"}, // 125 is copied, 126 is the
                                 // first code escaped
        {u"two\nlines", "two\nlines", "two\nlines"},
        {u"\uABCD", "~:;<=", "\xcd"},
        {u"", "", ""},
    };
    for (const auto& c : cases) {
        TranslationFiles f;
        ASSERT_EQ(plat_translation_add(&f, "key", c.text), 1);
        use(f);
        const char* key = "key";
        EXPECT_STREQ(plat_translate_text(key, TRANSLATE_ESCAPED), c.escaped);
        EXPECT_STREQ(plat_translate_text(key, TRANSLATE_NARROW), c.narrow);
        const char* raw = plat_translate_text(key, TRANSLATE_WIDE);
        // Holds for the empty text too: a translation that is found but empty is not a miss.
        ASSERT_NE(raw, key);
        // Runs one step past the last code, where the end code must read as 0. Raw text is read
        // code by code, as its zero high bytes would end a C string early.
        for (size_t i = 0; i <= c.text.size(); ++i)
            EXPECT_EQ(plat_wide_code_at(raw, static_cast<i32>(i)), i < c.text.size() ? c.text[i] : 0u);
        EXPECT_EQ(plat_translate_text(key, 3), key);
    }
}

TEST_F(Translation, KeysMatchWholeAndExactlyAndTheFirstRecordWins) {
    TranslationFiles f;
    ASSERT_EQ(plat_translation_add_utf8(&f, "Veteran.", "first"), 1);
    ASSERT_EQ(plat_translation_add_utf8(&f, "Veteran.", "second"), 1);
    ASSERT_EQ(plat_translation_add_utf8(&f, "Killer.", "Tueur."), 1);
    use(f);
    EXPECT_STREQ(plat_translate_text("Veteran.", 1), "first");
    EXPECT_STREQ(plat_translate_text("Killer.", 1), "Tueur.");
    // One miss each for a different case, an extra space, a shorter key and a longer one.
    for (const char* miss : {"veteran.", "Veteran. ", "Veteran", "Killer.."})
        EXPECT_EQ(plat_translate_text(miss, 1), miss);
}

TEST_F(Translation, SharedBufferCutsAt511WithoutSplittingAnEscape) {
    TranslationFiles f;
    ASSERT_EQ(plat_translation_add(&f, "long", std::u16string(600, u'x')), 1);
    ASSERT_EQ(plat_translation_add(&f, "accents", std::u16string(200, u'\u00e9')), 1);
    ASSERT_EQ(plat_translation_add(&f, "mixed", u"ab" + std::u16string(200, u'\u00e9')), 1);
    use(f);
    EXPECT_EQ(std::strlen(plat_translate_text("long", 1)), 511u);
    EXPECT_EQ(std::strlen(plat_translate_text("long", 0)), 511u);
    // An escape takes 5 characters, so 102 of them fill 510. A plain cut at 511 would leave a lone
    // '~' at the end.
    EXPECT_EQ(std::strlen(plat_translate_text("accents", 0)), 510u); // 102 whole escapes
    std::string mixed = plat_translate_text("mixed", 0);
    EXPECT_EQ(mixed.size(), 507u); // "ab" and 101 escapes; a 102nd would pass 511
    EXPECT_EQ(mixed.substr(mixed.size() - 5), "~00>9");
}

TEST_F(Translation, HelpersStopAtTheEndCodeAndCountTheNul) {
    // Code 10 is copied, but 13 ends the text, so 'z' is never reached.
    const u16 text[] = {'a', 10, 0x00e9, 13, 'z', 0};
    char out[32];
    // The count includes the NUL: 'a', the line break, five characters of escape and the NUL make
    // 8.
    EXPECT_EQ(plat_escape_wide_text(text, out, sizeof out), 8);
    EXPECT_STREQ(out, "a\n~00>9");
    plat_narrow_wide_text(text, out, sizeof out);
    EXPECT_STREQ(out, "a\n\xe9");
    // Control codes other than 10 act as end codes, so 'y' must not appear and the count is 'x'
    // plus the NUL.
    for (u16 end : {0, 1, 9, 11, 13, 31}) {
        const u16 t[] = {'x', end, 'y', 0};
        EXPECT_EQ(plat_escape_wide_text(t, out, sizeof out), 2) << end;
        EXPECT_STREQ(out, "x");
    }
    // With room for one byte only the NUL is written, and it is still counted.
    EXPECT_EQ(plat_escape_wide_text(text, out, 1), 1);
    EXPECT_STREQ(out, "");
    plat_narrow_wide_text(text, out, 2);
    EXPECT_STREQ(out, "a");
}

TEST_F(Translation, MalformedTablesMeanNoTranslation) {
    // Each case spoils one thing in a small pool where, but for the third, "key" and its NUL fill
    // bytes 0 to 3 and the text starts at 4. The second uses offset 8 in a pool of 8 bytes, the
    // first offset that is outside. Line breaks do not end a text, so two of them with nothing
    // after are as unfinished as "ok" without an end code.
    const struct {
        const char* what;
        RawTables t;
    } cases[] = {
        {"key offset past the pool", RawTables().text("key").bytes({'o', 0, 'k', 0, 0, 0}).record(100, 4)},
        {"key offset at the pool end", RawTables().text("key").bytes({'o', 0, 0, 0}).record(8, 4)},
        {"key without its NUL", RawTables().bytes({'o', 0, 0, 0}).text("key", false).record(4, 0)},
        {"text offset past the pool", RawTables().text("key").bytes({'o', 0, 0, 0}).record(0, 0xFFFFFFFF)},
        {"half a code at the end", RawTables().text("key").bytes({'o'}).record(0, 4)},
        {"text without an end code", RawTables().text("key").bytes({'o', 0, 'k', 0}).record(0, 4)},
        {"text of line breaks only", RawTables().text("key").bytes({10, 0, 10, 0}).record(0, 4)},
        {"table shorter than a record",
         RawTables().text("key").bytes({'o', 0, 0, 0}).record(0, 4).cut_table(7)},
    };
    for (const auto& c : cases) {
        plat_set_translation_tables(c.t.table.data(), static_cast<u32>(c.t.table.size()), c.t.pool.data(),
                                    static_cast<u32>(c.t.pool.size()));
        // One pointer is used for both the call and the comparison; a mere copy of the key would
        // not count as "no translation".
        const char* key = "key";
        for (i32 mode : {0, 1, 2})
            EXPECT_EQ(plat_translate_text(key, mode), key) << c.what << " mode " << mode;
    }
}

TEST_F(Translation, BadRecordsDoNotHideGoodOnesAndOddOffsetsWork) {
    RawTables t;
    // pool: "key\0" at 0, "k\0" at 4, then "ok" as codes at the odd offset 7.
    t.text("key").text("k").bytes({0xAA, 'o', 0, 'k', 0, 13, 0});
    t.table.clear();
    t.record(50, 7);         // a key outside the pool is skipped
    t.record(4, 7);          // "k"
    t.record(0, 7);          // "key"
    t.table.push_back(0xEE); // a trailing remainder is ignored
    plat_set_translation_tables(t.table.data(), static_cast<u32>(t.table.size()), t.pool.data(),
                                static_cast<u32>(t.pool.size()));
    // Byte 0xAA at 6 pushes the text to offset 7, so its codes cannot be read as aligned 16-bit
    // values. Code 13 ends it after "ok".
    EXPECT_STREQ(plat_translate_text("key", 1), "ok");
    EXPECT_STREQ(plat_translate_text("k", 0), "ok");
    const char* raw = plat_translate_text("key", 2);
    EXPECT_EQ(plat_wide_code_at(raw, 1), static_cast<u32>('k'));
}

TEST_F(Translation, FirstMatchingRecordDecidesEvenWhenItsTextIsBad) {
    RawTables t;
    t.text("key").bytes({'o', 0, 0, 0});
    // Both records name the key at offset 0. The first has a text offset outside the 8-byte pool,
    // and the search stops there instead of going on to the good second record.
    t.record(0, 1000).record(0, 4);
    plat_set_translation_tables(t.table.data(), static_cast<u32>(t.table.size()), t.pool.data(),
                                static_cast<u32>(t.pool.size()));
    const char* key = "key";
    EXPECT_EQ(plat_translate_text(key, 1), key);
}

TEST_F(Translation, WriterRefusesWhatTheReaderCouldNotGiveBack) {
    TranslationFiles f;
    // The length is given because a plain literal would stop at the NUL and pass just "a". Stored,
    // such a key would end early for the reader.
    EXPECT_EQ(plat_translation_add(&f, std::string("a\0b", 3), u"x"), 0);
    // Codes 13 and 0 are end codes to the reader, so the text would come back cut short.
    EXPECT_EQ(plat_translation_add(&f, "a", u"carriage\rreturn"), 0);
    EXPECT_EQ(plat_translation_add(&f, "a", std::u16string(1, u'\0')), 0);
    // In order: a lone Latin-1 byte, two sequences cut short, an overlong NUL, a surrogate, a
    // character that does not fit one 16-bit code, and a stray continuation byte.
    for (const char* bad :
         {"\xe9", "\xc3", "\xe2\x82", "\xc0\x80", "\xed\xa0\x80", "\xf0\x9f\x98\x80", "\x80"})
        EXPECT_EQ(plat_translation_add_utf8(&f, "a", bad), 0) << bad;
    // A refused entry must add nothing to either block, not even its key.
    EXPECT_TRUE(f.table.empty());
    EXPECT_TRUE(f.pool.empty());
    ASSERT_EQ(plat_translation_add_utf8(&f, "Vet", "V\xc3\xa9t\xc3\xa9ran \xe2\x82\xac"), 1);
    ASSERT_EQ(f.table.size(), 8u);
    use(f);
    // The euro sign is 0x20AC: narrow keeps 0xAC, and the escape's digits 2, 0, 10, 12 become
    // "20:<".
    EXPECT_STREQ(plat_translate_text("Vet", 1), "V\xe9t\xe9ran \xac");
    EXPECT_STREQ(plat_translate_text("Vet", 0), "V~00>9t~00>9ran ~20:<");
}

TEST_F(Translation, TablesOutliveTheScreenThatLoadedThem) {
    i32 tag = plat_get_alloc_tag();
    // The tables are installed while the shell's tag is current, then everything under that tag is
    // freed. They survive only if they are not held under the caller's tag.
    plat_set_alloc_tag(ALLOC_TAG_SHELL);
    TranslationFiles f;
    ASSERT_EQ(plat_translation_add_utf8(&f, "none", "rien"), 1);
    use(f);
    plat_free_tagged(ALLOC_TAG_SHELL);
    // Installing tables must leave the caller's tag as it was, or its next allocations would land
    // under another one.
    EXPECT_EQ(plat_get_alloc_tag(), ALLOC_TAG_SHELL);
    plat_set_alloc_tag(tag);
    EXPECT_STREQ(plat_translate_text("none", 1), "rien");
}

// The tables as the game finds them: loose files or archive members under
// data\ of the current folder.
class TranslationOnDisk : public Translation {
  protected:
    void SetUp() override {
        Translation::SetUp();
        host_files_forget_listings();
        plat_reset_archive();
        ASSERT_EQ(plat_translation_add_utf8(&files, "none", "aucun"), 1);
        ASSERT_EQ(plat_translation_add_utf8(&files, "Quit", "Quitter"), 1);
    }
    // Runs before the members are destroyed, so files are closed before the temporary folder goes
    // away.
    void TearDown() override {
        plat_reset_archive();
        host_files_close_all();
        host_files_forget_listings();
        Translation::TearDown();
    }
    // Binary mode keeps a byte of 10 from growing into 13, 10 on Windows, which would shift the
    // offsets. The stream is a temporary, closed at the end of its statement, so the file is
    // complete before the listings are forgotten.
    static void put(const char* rel, const std::vector<u8>& bytes) {
        std::ofstream(rel, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        host_files_forget_listings();
    }
    TempFolder tmp; // the current folder while the test runs
    TranslationFiles files;
};

TEST_F(TranslationOnDisk, LooseFilesAreLoadedOnFirstUse) {
    put("data/msgtable.bin", files.table);
    put("data/MsgLook.bin", files.pool); // any case, as every data file
    EXPECT_STREQ(plat_translate_text("Quit", 1), "Quitter");
    EXPECT_STREQ(plat_translate_text("none", 0), "aucun");
}

TEST_F(TranslationOnDisk, ArchiveMembersAreLoadedOnFirstUse) {
    const ArchiveMemberSource members[] = {
        {"data\\msgtable.bin", files.table.data(), static_cast<u32>(files.table.size())},
        {"data\\msglook.bin", files.pool.data(), static_cast<u32>(files.pool.size())},
    };
    ASSERT_EQ(plat_write_archive("data\\bigfile.dat", members, 2), 1);
    // No loose tables exist in this folder, so a hit can only come from the archive members.
    plat_load_archive("data\\bigfile.dat");
    EXPECT_STREQ(plat_translate_text("Quit", 1), "Quitter");
}

TEST_F(TranslationOnDisk, MissingFilesAreNotLookedForAgain) {
    const char* text = "Quit";
    for (i32 mode : {0, 1, 2})
        EXPECT_EQ(plat_translate_text(text, mode), text);
    // The files turn up after the first lookups have failed. That failure is remembered, so they
    // stay unread until the reset below.
    put("data/msgtable.bin", files.table);
    put("data/msglook.bin", files.pool);
    EXPECT_EQ(plat_translate_text(text, 1), text);
    plat_reset_translation();
    EXPECT_STREQ(plat_translate_text(text, 1), "Quitter");
}

TEST_F(TranslationOnDisk, PoolWithoutIndexTranslatesNothing) {
    put("data/msglook.bin", files.pool);
    // Seven bytes are one short of a record, so the index is present but holds nothing.
    put("data/msgtable.bin", std::vector<u8>(files.table.begin(), files.table.begin() + 7));
    const char* text = "Quit";
    EXPECT_EQ(plat_translate_text(text, 1), text);
    std::filesystem::remove("data/msgtable.bin");
    host_files_forget_listings();
    // Without this reset the second lookup would only repeat the remembered result and not test
    // the missing index.
    plat_reset_translation();
    EXPECT_EQ(plat_translate_text(text, 1), text);
}

} // namespace

}  // namespace translate_test_cpp
