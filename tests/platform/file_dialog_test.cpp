// The tools' file dialogs as the tools call them (scripted answers, the
// chooser hook), and the kind of a chosen file by its extension.
#include "platform/file_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/dialog.h"

namespace file_dialog_test_cpp {

namespace {

TEST(FileKinds, EveryExtensionInEitherCaseGivesItsKind) {
    const char* extensions[] = {"tga", "map", "oct", "til", "ovl", "prj", "mis",
                                "qwt", "qws", "lod", "mms", "wav", "vag", "lst"};
    for (i32 i = 0; i < 14; ++i) {
        for (const bool upper : {false, true}) {
            std::string ext = extensions[i];
            if (upper)
                for (char& c : ext) c = static_cast<char>(c - 'a' + 'A');
            char path[64];
            std::snprintf(path, sizeof path, "data\\maps\\file.%s", ext.c_str());
            EXPECT_EQ(plat_classify_data_path(path), i + 1) << ext;
            // The extension is upper-cased where it stands.
            std::string upper_ext = extensions[i];
            for (char& c : upper_ext) c = static_cast<char>(c - 'a' + 'A');
            EXPECT_STREQ(path, (std::string("data\\maps\\file.") + upper_ext).c_str());
        }
    }
}

TEST(FileKinds, PathsAreCutAtTheDataFolderAndTheNameGivesTheExtension) {
    const struct {
        const char* path;
        const char* after;
        i32 kind;
    } cases[] = {
        // A full path chosen in a dialog becomes a lower-case data path, and
        // the extension is upper-cased.
        {"C:\\Games\\X\\DATA\\MAPS\\test.til", "data\\maps\\test.TIL", FILE_KIND_TIL},
        {"/home/someone/game/Data/Sounds/Boom.wav", "data/sounds/boom.WAV", FILE_KIND_WAV},
        {"data\\Maps\\Test.mis", "data\\maps\\test.MIS", FILE_KIND_MIS},
        {"data\\maps\\Sp Map.map", "data\\maps\\sp map.MAP", FILE_KIND_MAP},
        {"data\\maps\\Sp Map.Map", "data\\maps\\sp map.MAP", FILE_KIND_MAP},
        // No '.', no kind; the path is still cut.
        {"C:\\X\\DATA\\MAPS\\README", "data\\maps\\readme", FILE_KIND_NONE},
        {"noextension", "noextension", FILE_KIND_NONE},
        // A dotted folder is not the extension.
        {"data\\maps.v2\\x.prj", "data\\maps.v2\\x.PRJ", FILE_KIND_PRJ},
        {"data\\maps.v2\\readme", "data\\maps.v2\\readme", FILE_KIND_NONE},
        // A folder that only holds the word is not the data folder: such a
        // path keeps its case but for the extension.
        {"C:\\MyData\\Maps\\x.til", "C:\\MyData\\Maps\\x.TIL", FILE_KIND_TIL},
        {"C:\\mydata\\data\\x.lst", "data\\x.LST", FILE_KIND_LST},
        {"data2\\x.vag", "data2\\x.VAG", FILE_KIND_VAG},
        {"C:\\Data.old\\x.qwt", "C:\\Data.old\\x.QWT", FILE_KIND_QWT},
        // The first three characters decide; other extensions are no kind.
        // Each character from 'a' on loses 32, whatever it is.
        {"data\\x.tgax", "data\\x.TGAx", FILE_KIND_TGA},
        {"data\\x.bmp", "data\\x.BMP", FILE_KIND_NONE},
        {"data\\x.", "data\\x.", FILE_KIND_NONE},
        {"data\\x.ta", "data\\x.TA", FILE_KIND_NONE},
        {"data\\x.{a}", "data\\x.[A]", FILE_KIND_NONE},
    };
    for (const auto& c : cases) {
        char path[128];
        std::snprintf(path, sizeof path, "%s", c.path);
        EXPECT_EQ(plat_classify_data_path(path), c.kind) << c.path;
        EXPECT_STREQ(path, c.after) << c.path;
    }
}

TEST(FileKinds, AShortExtensionTouchesNothingPastTheName) {
    char path[16];
    std::memset(path, 'z', sizeof path);
    std::memcpy(path, "data\\x.a", 9);  // the terminator at 8, 'z' beyond
    EXPECT_EQ(plat_classify_data_path(path), FILE_KIND_NONE);
    EXPECT_STREQ(path, "data\\x.A");
    for (size_t i = 9; i < sizeof path; ++i) EXPECT_EQ(path[i], 'z') << i;
}

struct FileDialogs : ::testing::Test {
    static inline i32 chooser_calls = 0;
    static i32 counting_chooser(FileDialogMode, const char*, const char*, char* path, i32 size) {
        ++chooser_calls;
        std::snprintf(path, static_cast<size_t>(size), "%s", "data\\from-chooser.mis");
        return 1;
    }
    void SetUp() override {
        host_dialog_reset();
        host_dialog_force_headless(true);
        plat_set_file_dialog_path("data\\maps\\*.*");
        file_dialog_chooser = counting_chooser;
        chooser_calls = 0;
    }
    void TearDown() override {
        host_dialog_reset();
        host_dialog_force_headless(false);
        file_dialog_chooser = nullptr;
        plat_set_file_dialog_path("data\\maps\\*.*");
    }
};

TEST_F(FileDialogs, QueuedAnswersAreTakenInOrderAndCancelGivesNull) {
    host_dialog_script_file_name("data\\missions\\demo.mis");
    host_dialog_script_file_name(nullptr);
    host_dialog_script_file_name("data\\sounds\\new.vag");
    const char* opened = plat_ask_open_file_name("Mission Files: *.mis", "Open An Editor File.");
    EXPECT_EQ(opened, file_dialog_path);
    EXPECT_STREQ(file_dialog_path, "data\\missions\\demo.mis");
    EXPECT_EQ(host_dialog_file_dialog_count(), 1);
    EXPECT_STREQ(host_dialog_last_file_dialog_filter(), "Mission Files: *.mis");
    EXPECT_STREQ(host_dialog_last_file_dialog_title(), "Open An Editor File.");
    // A cancel leaves the shared path as the last choice left it.
    EXPECT_EQ(plat_ask_open_file_name("Wav Files: *.wav", "Convert A Wave File."), nullptr);
    EXPECT_STREQ(file_dialog_path, "data\\missions\\demo.mis");
    EXPECT_EQ(plat_ask_save_file_name("", "Save"), file_dialog_path);
    EXPECT_STREQ(file_dialog_path, "data\\sounds\\new.vag");
    EXPECT_EQ(chooser_calls, 0);
    // Each dialog is noted, the cancelled one too.
    EXPECT_EQ(host_dialog_file_dialog_count(), 3);
    EXPECT_STREQ(host_dialog_last_file_dialog_title(), "Save");
}

TEST_F(FileDialogs, HeadlessWithNothingQueuedIsCancelledWithoutTheChooser) {
    EXPECT_EQ(plat_ask_open_file_name("*.mis", "Open"), nullptr);
    EXPECT_EQ(plat_ask_save_file_name("*.mis", "Save"), nullptr);
    EXPECT_EQ(chooser_calls, 0);
    EXPECT_EQ(host_dialog_file_dialog_count(), 2);
    EXPECT_STREQ(file_dialog_path, "data\\maps\\*.*");
}

TEST_F(FileDialogs, TheSharedPathStartsAsTheMapsPatternAndIsSetWhole) {
    plat_set_file_dialog_path("data\\missions\\*.mis");
    EXPECT_STREQ(file_dialog_path, "data\\missions\\*.mis");
    // A text longer than the path is cut, never written past it.
    const std::string long_text(400, 'x');
    plat_set_file_dialog_path(long_text.c_str());
    EXPECT_EQ(std::strlen(file_dialog_path), sizeof file_dialog_path - 1);
    plat_set_file_dialog_path(nullptr);
    EXPECT_STREQ(file_dialog_path, "");
}

}  // namespace

}  // namespace file_dialog_test_cpp
