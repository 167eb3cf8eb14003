/*
 * Exercises the folder settings: loading them from a registry kept as a file under the config
 * folder, writing them back with a dialog box per write, and building video paths from them.
 * Loaded values land in the globals folder_root, folder_data and folder_video, which the path
 * builder then reads. Because those globals and the dialog record outlive a test, the fixture
 * resets both around each one. The write tests check two results of a call together: the returned
 * code and the text of the last box.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/dialog.h"
#include "host/registry.h"
#include "platform/folders.h"
#include "support/harness.h"

namespace folders_test_cpp {

namespace {

namespace fs = std::filesystem;

class FolderSettings : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reset puts the default folders back before the test body runs, so a value loaded by
        // an earlier test cannot satisfy a check here. Headless mode must be on before the first
        // registry write, because a write raises a box.
        plat_reset_folder_settings();
        host_dialog_force_headless(true);
        host_dialog_reset();
    }
    void TearDown() override {
        plat_reset_folder_settings();
        host_dialog_reset();
    }
    TempFolder tmp;
    // Initialised from tmp, so it must stay declared after it: members are built in declaration
    // order.
    const std::string dir = tmp.config();
};

TEST_F(FolderSettings, DefaultsWithoutStoreAndTheReadCreatesIt) {
    plat_load_folder_settings();
    EXPECT_STREQ(folder_root, "");
    EXPECT_STREQ(folder_data, "data\\");
    EXPECT_STREQ(folder_video, "vids\\");
    EXPECT_TRUE(fs::exists(dir + "/dunmere/registry"));
    // A failed read must leave the caller's buffer as it was, which is why it starts with
    // recognisable text instead of being empty.
    char out[256] = "untouched";
    EXPECT_EQ(plat_read_registry_string("DIRTREE", out), 0);
    EXPECT_STREQ(out, "untouched");
}

TEST_F(FolderSettings, LoadsWhatTheRegistryHolds) {
    // Names are matched without regard to case: the value set here as "datatree" still reaches
    // folder_data, and other tests read "DIRTREE".
    ASSERT_EQ(host_registry_set("DirTree", "/opt/dunmere/"), 1);
    ASSERT_EQ(host_registry_set("datatree", "/opt/dunmere/data\\"), 1);
    plat_load_folder_settings();
    EXPECT_STREQ(folder_root, "/opt/dunmere/");
    EXPECT_STREQ(folder_data, "/opt/dunmere/data\\");
    EXPECT_STREQ(folder_video, "vids\\"); // no value: the default stays
}

TEST_F(FolderSettings, ValueTooLongKeepsTheDefault) {
    // 256 characters need 257 bytes with the terminator. The load rejects such a value whole and
    // does not store a shortened path.
    ASSERT_EQ(host_registry_set("VidTree", std::string(256, 'v').c_str()), 1);
    plat_load_folder_settings();
    EXPECT_STREQ(folder_video, "vids\\");
}

TEST_F(FolderSettings, InstallSwitchValuesKeepBlanksAndPlusAndAreFoundTheSecondTime) {
    // The folder as the command line hands it over for -R"C:\My C++ Games\".
    const char* value = "C:\\My C++ Games\\";
    const struct {
        const char* name;
        const char* format;
        const char* stored;
    } writes[] = {
        {"DirTree", "%s", "C:\\My C++ Games\\"},
        {"DataTree", "%sdata\\", "C:\\My C++ Games\\data\\"},
        {"VidTree", "%svids\\", "C:\\My C++ Games\\vids\\"},
    };
    // The first run finds no values and creates them. The second writes identical text, so each
    // write must report FOUND, which also proves that blanks and plus signs survived the round
    // trip through the store.
    for (i32 run = 0; run < 2; ++run) {
        for (const auto& w : writes) {
            char text[300];
            std::snprintf(text, sizeof text, w.format, value);
            EXPECT_EQ(plat_write_registry_string(w.name, text),
                      run == 0 ? REGISTRY_WRITE_CREATED : REGISTRY_WRITE_FOUND)
                << w.name << " run " << run;
            EXPECT_EQ(std::string(host_dialog_last_text()),
                      std::string(run == 0 ? "Created Key " : "Found Key ") + w.stored);
        }
    }
    // Three values in two runs give 3 * 2 = 6 boxes.
    EXPECT_EQ(host_dialog_count(), 6); // one box a value each time
    for (const auto& w : writes) {
        char out[256] = {};
        EXPECT_EQ(plat_read_registry_string(w.name, out), 1);
        EXPECT_STREQ(out, w.stored);
    }
    plat_load_folder_settings();
    EXPECT_STREQ(folder_root, writes[0].stored);
    EXPECT_STREQ(folder_data, writes[1].stored);
    EXPECT_STREQ(folder_video, writes[2].stored);
    // Another install folder replaces the value.
    EXPECT_EQ(plat_write_registry_string("DIRTREE", "D:\\"), REGISTRY_WRITE_CREATED);
    char out[256] = {};
    EXPECT_EQ(plat_read_registry_string("DirTree", out), 1);
    EXPECT_STREQ(out, "D:\\");
}

TEST_F(FolderSettings, WriteFailuresAreReported) {
    // A plain file now occupies the name the store needs for its directory, so the registry cannot
    // be created. The temporary stream closes at the end of this statement, before the write is
    // tried.
    std::ofstream(dir + "/dunmere") << "a file where the folder should be";
    EXPECT_EQ(plat_write_registry_string("DirTree", "x"), REGISTRY_WRITE_FAILED);
    EXPECT_STREQ(host_dialog_last_text(), "Couldn't Create Key x");
    // With both XDG_CONFIG_HOME and HOME gone there is no place to look for a store, which gives a
    // different message from a store that cannot be created.
    unsetenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // Copied before unsetenv, since the pointer from getenv need not stay valid once the
    // environment changes.
    std::string saved = home ? home : "";
    unsetenv("HOME");
    EXPECT_EQ(plat_write_registry_string("DirTree", "x"), REGISTRY_WRITE_FAILED);
    EXPECT_STREQ(host_dialog_last_text(), "Couldn't Open Registry!");
    EXPECT_STREQ(host_dialog_last_title(), "...");
    char out[256];
    EXPECT_EQ(plat_read_registry_string("DirTree", out), 0);
    if (home) setenv("HOME", saved.c_str(), 1);
}

// The path is the video folder plus the name with its directories cut off. The cut falls after the
// last backslash before the first dot: in a\b.c\d.e that is the one after a, leaving b.c\d.e.
// Without a dot, the last backslash of the name counts.
TEST_F(FolderSettings, VideoPathsTakeTheBareNameIntoTheirSlot) {
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"data\\videos\\clip.MPG", "vids\\clip.MPG"},
        {"clip.mpg", "vids\\clip.mpg"},
        {".mpg", "vids\\.mpg"},
        {"a\\b.c\\d.e", "vids\\b.c\\d.e"}, // cut before the first dot only
        {"data\\videos\\noext", "vids\\noext"},
        {"", "vids\\"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(plat_video_file_path(c.name, 0), c.path) << c.name;
        EXPECT_STREQ(plat_video_file_path(c.name, 1), c.path) << c.name;
    }
    // The two slots have separate buffers, so a caller can hold one path while asking for the
    // other. Both strings are compared after the second call to show that the first survived.
    const char* first = plat_video_file_path("intro.mpg", 0);
    const char* second = plat_video_file_path("data\\videos\\clip.MPG", 1);
    EXPECT_NE(first, second);
    EXPECT_STREQ(first, "vids\\intro.mpg");
    EXPECT_STREQ(second, "vids\\clip.MPG");

    // Changing the global directly shows that the folder is looked up at each call, not remembered
    // from the load.
    std::snprintf(folder_video, sizeof folder_video, "%s", "E:\\Dunmere\\vids\\");
    EXPECT_STREQ(plat_video_file_path("x\\brief.vag", 1), "E:\\Dunmere\\vids\\brief.vag");
    // A long name is cut to the buffer, never written past it.
    std::string long_name(400, 'n');
    // The folder set above has 16 characters, so 16 + 400 = 416 would be needed. The result stops
    // at 255, which with its terminator fills 256 bytes.
    EXPECT_EQ(std::strlen(plat_video_file_path(long_name.c_str(), 0)), 255u);
}

} // namespace

}  // namespace folders_test_cpp
