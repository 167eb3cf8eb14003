/*
 * Exercises the name and value store kept in a text file, both through its get, set and open calls
 * and by reading or writing the file directly. Values must come back unchanged whatever bytes they
 * hold, while lines written by hand must survive a rewrite. Each test gets its own temporary
 * folder, so a store starts out missing unless the test makes one. Get and set answer 1 for
 * success and 0 for failure, and a failed get leaves the caller's buffer alone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/registry.h"
#include "support/harness.h"

namespace registry_test_cpp {

namespace {

namespace fs = std::filesystem;

// The store lives in the temporary folder's config folder.
class HostRegistry : public ::testing::Test {
  protected:
    // Must stay declared before dir, which is initialised from it.
    TempFolder tmp;
    const std::string dir = tmp.config();
    std::string store() const { return dir + "/dunmere/registry"; }
    // Reads in binary so that carriage returns can be compared exactly; a missing store gives an
    // empty string.
    std::string store_text() const {
        std::ifstream f(store(), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

TEST_F(HostRegistry, MissingStoreHasNoValuesAndOpenCreatesIt) {
    char out[256] = "untouched";
    // Asking for a value must not create the store; only the open further down does, and it tells
    // a new store from one already there.
    EXPECT_EQ(host_registry_get("DirTree", out, sizeof out), 0);
    EXPECT_STREQ(out, "untouched");
    EXPECT_FALSE(fs::exists(store()));
    EXPECT_EQ(host_registry_path(), store());
    EXPECT_EQ(host_registry_open(), HOST_REGISTRY_CREATED);
    EXPECT_TRUE(fs::exists(store()));
    EXPECT_EQ(host_registry_open(), HOST_REGISTRY_EXISTED);
    EXPECT_EQ(host_registry_get("DirTree", out, sizeof out), 0);
}

TEST_F(HostRegistry, ValuesRoundTripWhateverTheyHold) {
    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        {"DirTree", "C:\\Games\\Dunmere\\"},
        {"Empty", ""},
        {"Blanks", "  two words  "},
        {"Lines", "one\ntwo\r\nthree\tfour"},
        {"Equals=Name", "a=b=c"},
        {"#NotAComment", "# neither is this"},
        {"Escapes", "\\n is not a line break, \\x41 not an A, \\"},
        {"Percent", "100% of %41 is not an A, %%"},
        {"Bytes", "\x01\x7f\xe9\xff"},
        {"", "the nameless value"},
    };
    // All values are written before the first is read, so a later write that damaged an earlier
    // line would show.
    for (const auto& c : cases)
        ASSERT_EQ(host_registry_set(c.name, c.value), 1) << c.name;
    for (const auto& c : cases) {
        char out[256] = {};
        EXPECT_EQ(host_registry_get(c.name, out, sizeof out), 1) << c.name;
        EXPECT_STREQ(out, c.value) << c.name;
    }
    // One line per value whatever it holds, beside the two header lines.
    std::string text = store_text();
    // Ten values and two header lines make 12 line breaks, so those inside "Lines" must have been
    // stored in an escaped form.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + static_cast<long>(std::size(cases)));
}

TEST_F(HostRegistry, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
    ASSERT_EQ(host_registry_set("DirTree", "first"), 1);
    char out[256] = {};
    EXPECT_EQ(host_registry_get("DIRTREE", out, sizeof out), 1);
    EXPECT_STREQ(out, "first");
    ASSERT_EQ(host_registry_set("dirtree", "second"), 1);
    EXPECT_EQ(host_registry_get("DirTree", out, sizeof out), 1);
    EXPECT_STREQ(out, "second");
    std::string text = store_text();
    // The second set replaced the value in the existing line and kept that line's spelling of the
    // name.
    EXPECT_NE(text.find("DirTree=second\n"), std::string::npos);
    EXPECT_EQ(text.find("dirtree"), std::string::npos);
    // A name that is only the beginning of a stored one does not match.
    EXPECT_EQ(host_registry_get("DirTre", out, sizeof out), 0);
}

TEST_F(HostRegistry, ValueTooLongForTheCallerIsNotHandedOut) {
    // 256 characters need 257 bytes with the terminator, one more than the buffer has, and the
    // value is refused rather than cut short. The 255 characters below fit exactly.
    ASSERT_EQ(host_registry_set("Long", std::string(256, 'x').c_str()), 1);
    char out[256] = "untouched";
    EXPECT_EQ(host_registry_get("Long", out, sizeof out), 0);
    EXPECT_STREQ(out, "untouched");
    ASSERT_EQ(host_registry_set("Long", std::string(255, 'x').c_str()), 1);
    EXPECT_EQ(host_registry_get("Long", out, sizeof out), 1);
    EXPECT_EQ(std::string(out), std::string(255, 'x'));
}

TEST_F(HostRegistry, HandEditedStoreIsReadLeniently) {
    fs::create_directories(dir + "/dunmere");
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // first read.
    std::ofstream(store(), std::ios::binary) << "# comment\r\n"
                                                "\n"
                                                "no equals sign here\n"
                                                "VidTree=D:\\vids\\\r\n"
                                                "vidtree=later duplicate\n"
                                                "Odd=C:\\new\\temp\\x64\\ 50%% %41%2";
    char out[256] = {};
    // The first of two lines with the same name wins, and the carriage return at its end is not
    // part of the value.
    EXPECT_EQ(host_registry_get("VIDTREE", out, sizeof out), 1);
    EXPECT_STREQ(out, "D:\\vids\\"); // backslashes typed by hand in a path stay
    EXPECT_EQ(host_registry_get("Odd", out, sizeof out), 1);
    // Only a percent sign with two hex digits is decoded: %41 becomes A, while %% and the cut-off
    // %2 stay as typed.
    EXPECT_STREQ(out, "C:\\new\\temp\\x64\\ 50%% A%2");
    // Writing changes the first line of the name and nothing else: the
    // comment, the blank line, the line without "=", the repeat and the
    // value after them are written back as they were.
    ASSERT_EQ(host_registry_set("VidTree", "E:\\"), 1);
    // The comment keeps its carriage return but the replaced line ends in a plain line break. The
    // last line gains the break it lacked, and its %41 is still written as it was typed.
    EXPECT_EQ(store_text(), "# comment\r\n"
                            "\n"
                            "no equals sign here\n"
                            "VidTree=E:\\\n"
                            "vidtree=later duplicate\n"
                            "Odd=C:\\new\\temp\\x64\\ 50%% %41%2\n");
    EXPECT_EQ(host_registry_get("vidTREE", out, sizeof out), 1);
    EXPECT_STREQ(out, "E:\\");
    EXPECT_EQ(host_registry_get("Odd", out, sizeof out), 1);
    EXPECT_STREQ(out, "C:\\new\\temp\\x64\\ 50%% A%2");
    // A new name goes at the end.
    ASSERT_EQ(host_registry_set("DataTree", "d"), 1);
    EXPECT_EQ(store_text().substr(store_text().size() - 11), "DataTree=d\n");
}

// The store is read once; a change made to the file by hand meanwhile is
// seen at the next call.
TEST_F(HostRegistry, AHandEditBetweenCallsIsSeen) {
    ASSERT_EQ(host_registry_set("DirTree", "first"), 1);
    char out[256] = {};
    EXPECT_EQ(host_registry_get("DirTree", out, sizeof out), 1);
    EXPECT_STREQ(out, "first");
    std::ofstream(store(), std::ios::binary) << "# mine\nDirTree=edited by hand, and longer\n";
    EXPECT_EQ(host_registry_get("DirTree", out, sizeof out), 1);
    EXPECT_STREQ(out, "edited by hand, and longer");
    ASSERT_EQ(host_registry_set("Other", "x"), 1);
    // The write builds on the edited text, not on what was read earlier, and adds no header lines
    // to a store that has none.
    EXPECT_EQ(store_text(), "# mine\nDirTree=edited by hand, and longer\nOther=x\n");
}

TEST_F(HostRegistry, RewriteLeavesNoTemporaryFiles) {
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(host_registry_set("Count", std::to_string(i).c_str()), 1);
    // Only the store itself may remain after three rewrites.
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir + "/dunmere"))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

TEST_F(HostRegistry, FallsBackToHomeAndIgnoresRelativeXdg) {
    setenv("XDG_CONFIG_HOME", "relative/path", 1);
    const char* old_home = std::getenv("HOME");
    // Copied because the setenv below may invalidate the pointer from getenv. The checks up to the
    // restore are all EXPECT, since a failed ASSERT would return early and leave HOME changed for
    // later tests.
    std::string saved = old_home ? old_home : "";
    setenv("HOME", dir.c_str(), 1);
    EXPECT_EQ(host_registry_path(), dir + "/.config/dunmere/registry");
    EXPECT_EQ(host_registry_set("DataTree", "data\\"), 1);
    EXPECT_TRUE(fs::exists(dir + "/.config/dunmere/registry"));
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    // With neither variable set there is no path at all, which open reports differently from a
    // folder it cannot create.
    EXPECT_EQ(host_registry_path(), "");
    EXPECT_EQ(host_registry_open(), HOST_REGISTRY_NO_PLACE);
    EXPECT_EQ(host_registry_set("DataTree", "x"), 0);
    if (old_home) setenv("HOME", saved.c_str(), 1);
}

TEST_F(HostRegistry, UncreatableFolderFails) {
    // A file where the folder should be.
    std::ofstream(dir + "/dunmere") << "in the way";
    EXPECT_EQ(host_registry_open(), HOST_REGISTRY_FAILED);
    EXPECT_EQ(host_registry_set("DirTree", "x"), 0);
}

} // namespace

}  // namespace registry_test_cpp
