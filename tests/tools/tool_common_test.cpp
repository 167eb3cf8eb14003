// File names by their kind: the extension is the file name's own, never a
// folder's.
#include "tools/tool_common.h"

#include <gtest/gtest.h>

#include <string>

namespace tool_common_test_cpp {

namespace {

// Each row gives the extension without its full stop, and case must not matter. The whole
// extension has to match, so neither "tgax" nor "tg" passes for "TGA". The answer is compared as a
// number: exactly 1 or 0.
TEST(ToolNames, TheExtensionIsTheFileNamesOwn) {
    const struct {
        const char* path;
        const char* ext;
        i32 has;
    } cases[] = {
        {"data\\models\\camo.tga", "TGA", 1},
        {"data\\models\\camo.TGA", "tga", 1},
        {"data/models/tank.Bse", "BSE", 1},
        {"data\\models.tga\\tank.ase", "TGA", 0},
        {"data\\models.tga\\tank.ase", "ASE", 1},
        {"data\\models\\tank.tgax", "TGA", 0},
        {"data\\models\\tank.tg", "TGA", 0},
        {"data\\models\\tank", "TGA", 0},
        {"data\\x.bse\\tank", "BSE", 0},
        {"tank.old.wav", "WAV", 1},
        {"", "WAV", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(tool_name_has_extension(c.path, c.ext), c.has) << c.path << " " << c.ext;
}

// The name is cut at its first full stop, not its last: "boom.take2.wav" becomes "boom.VAG". Full
// stops in folders don't count, and a name without an extension gains one.
TEST(ToolNames, ReplacingTheExtensionKeepsTheFolders) {
    const struct {
        const char* path;
        const char* out;
    } cases[] = {
        {"data\\waves\\boom.wav", "data\\waves\\boom.VAG"},
        {"data\\waves.v2\\boom.wav", "data\\waves.v2\\boom.VAG"},
        {"data\\waves\\boom.take2.wav", "data\\waves\\boom.VAG"},
        {"data\\waves\\boom", "data\\waves\\boom.VAG"},
        {"data\\v.2\\boom", "data\\v.2\\boom.VAG"},
    };
    for (const auto& c : cases) {
        char out[64];
        // The assert ends the test on a refusal, before the comparison below.
        ASSERT_EQ(tool_replace_extension(c.path, "VAG", out, sizeof out), 1) << c.path;
        EXPECT_STREQ(out, c.out) << c.path;
    }
    // A result that does not fit is refused whole.
    char small[12];
    EXPECT_EQ(tool_replace_extension("data\\boom.wav", "VAG", small, sizeof small), 0);
    // The buffer starts uninitialised, so a refusal must itself write the empty string.
    EXPECT_STREQ(small, "");
    char exact[14];
    // "data\boom.VAG" is 13 characters, so 14 bytes just hold it with its terminator.
    EXPECT_EQ(tool_replace_extension("data\\boom.wav", "VAG", exact, sizeof exact), 1);
    EXPECT_STREQ(exact, "data\\boom.VAG");
}

}  // namespace

}  // namespace tool_common_test_cpp
