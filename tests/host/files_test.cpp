// Windows-style names against a case-sensitive folder tree.
#include "host/files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace files_test_cpp {

namespace fs = std::filesystem;

namespace {

// Runs each test inside a fresh temporary folder, as the game runs inside the
// folder that holds data\.
class HostFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "dunmere-hostfiles-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        old_cwd = fs::current_path();
        fs::current_path(root);
        host_files_forget_listings();
    }
    void TearDown() override {
        host_files_close_all();
        host_files_trust_listings(false);
        host_files_forget_listings();
        fs::current_path(old_cwd);
        fs::remove_all(root);
    }
    static void touch(const std::string& rel, const std::string& text = "x") {
        fs::create_directories(fs::path(rel).parent_path());
        std::ofstream(rel, std::ios::binary) << text;
    }
    static std::string resolved(const char* name) {
        char out[512];
        return host_files_resolve(name, out, sizeof out) ? std::string(out) : std::string("<missing>");
    }
    static std::string contents(const std::string& rel) {
        std::ifstream in(rel, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path root, old_cwd;
};

TEST_F(HostFiles, ResolvesWindowsNamesComponentByComponent) {
    touch("data/maps/Level1.PRJ");
    touch("data/v1.2/ReadMe.txt");
    touch("data/mixed/Same");
    touch("data/mixed/same");
    struct Case {
        const char* name;
        const char* expect;
    } cases[] = {
        {"data\\maps\\level1.prj", "data/maps/Level1.PRJ"},
        {"DATA/MAPS/LEVEL1.prj", "data/maps/Level1.PRJ"},
        {"data\\maps\\level1.prj ", "data/maps/Level1.PRJ"},
        {"data\\maps\\level1.prj.", "data/maps/Level1.PRJ"},
        {"data\\maps. \\level1.prj. .", "data/maps/Level1.PRJ"},
        {"data\\\\maps/\\level1.prj", "data/maps/Level1.PRJ"},
        {".\\data\\maps\\level1.prj", "data/maps/Level1.PRJ"},
        {"data\\maps\\..\\MAPS\\level1.prj", "data/maps/../maps/Level1.PRJ"},
        {"data\\V1.2\\readme.TXT", "data/v1.2/ReadMe.txt"}, // a dot inside a folder name is kept
        {"data\\maps\\", "data/maps"},
        {"data\\mixed\\same", "data/mixed/same"}, // an exact match wins
        {"data\\mixed\\SAME", "data/mixed/Same"}, // otherwise always the same one
        {"data\\maps\\level2.prj", "<missing>"},
        {"data\\maps\\level1.prj\\x", "<missing>"}, // a file is no folder
        {"data\\maps\\level1.prj\\..", "<missing>"}, // nor a way up
        {"data\\maps\\level1.prj\\..\\level1.prj", "<missing>"},
        {"data\\maps\\..\\..", "<missing>"}, // a name below data\ is found there or not at all
        {"data\\map\\level1.prj", "<missing>"},
        {"", "<missing>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolved(c.name), c.expect) << c.name;

    const std::string absolute = (root / "DATA" / "Maps" / "LEVEL1.prj").string();
    EXPECT_EQ(resolved(absolute.c_str()), (root / "data/maps/Level1.PRJ").string());
}

TEST_F(HostFiles, ReadsOnlyExistingFiles) {
    touch("data/Fonts/FontLook.bin", "12345");
    EXPECT_EQ(host_files_size("data\\fonts\\fontlook.bin"), 5);
    EXPECT_EQ(host_files_size("data\\fonts"), -1);
    EXPECT_EQ(host_files_size("data\\fonts\\none.bin"), -1);
    EXPECT_EQ(host_files_open("data\\fonts", "rb"), nullptr); // a folder never opens as a file
    EXPECT_EQ(host_files_open("data\\fonts\\none.bin", "rb"), nullptr);
    EXPECT_EQ(host_files_open("data\\fonts\\none.bin", "r+b"), nullptr);

    FILE* f = host_files_open("DATA\\FONTS\\FONTLOOK.BIN", "rt"); // Windows text mode letter
    ASSERT_NE(f, nullptr);
    char buf[8] = {};
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 5u);
    EXPECT_STREQ(buf, "12345");
    host_files_close(f);
}

TEST_F(HostFiles, WritesReuseTheCaseOfWhatExists) {
    touch("data/Maps/Level1.PRJ", "old");
    FILE* f = host_files_open("DATA\\MAPS\\level1.prj", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    host_files_close(f);
    EXPECT_EQ(contents("data/Maps/Level1.PRJ"), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator("data/Maps"), fs::directory_iterator()), 1);

    // A new file keeps the case it was given (less trailing dots), in the existing folders.
    f = host_files_open("data\\MAPS\\New.Map.", "wb");
    ASSERT_NE(f, nullptr);
    host_files_close(f);
    EXPECT_TRUE(fs::exists("data/Maps/New.Map"));
    // Seen at once by the next lookup.
    EXPECT_EQ(resolved("data\\maps\\new.map"), "data/Maps/New.Map");

    f = host_files_open("data\\maps\\log.txt", "a");
    ASSERT_NE(f, nullptr);
    host_files_close(f);
    EXPECT_TRUE(fs::exists("data/Maps/log.txt"));

    EXPECT_EQ(host_files_open("data\\nofolder\\x.map", "wb"), nullptr); // folders are not made
    EXPECT_EQ(host_files_open("data\\maps\\level1.prj\\x.map", "wb"), nullptr); // nor is a file one
    EXPECT_EQ(host_files_open("data\\maps\\level1.prj\\..\\x.map", "wb"), nullptr);
    EXPECT_EQ(host_files_open("data\\maps", "wb"), nullptr);
    EXPECT_EQ(host_files_open("data\\maps\\..", "wb"), nullptr);
}

TEST_F(HostFiles, CachedListingSeesFilesAddedLater) {
    fs::create_directories("data");
    // An old change time, so the new file surely moves it on.
    fs::last_write_time("data", fs::file_time_type::clock::now() - std::chrono::hours(24 * 365));
    EXPECT_EQ(resolved("data\\later.txt"), "<missing>");
    touch("data/Later.TXT");
    EXPECT_EQ(resolved("data\\later.txt"), "data/Later.TXT");
    fs::remove("data/Later.TXT");
    EXPECT_EQ(resolved("data\\later.txt"), "<missing>");
}

TEST_F(HostFiles, ListsAFolderNamedTheGameWay) {
    touch("data/Maps/One.MIS");
    touch("data/Maps/two.prj");
    fs::create_directories("data/Maps/Sub");
    fs::create_directory_symlink("Sub", "data/Maps/Link");
    // An old change time, so the file added below surely moves it on.
    fs::last_write_time("data/Maps", fs::file_time_type::clock::now() - std::chrono::hours(24 * 365));
    std::vector<HostFolderEntry> listed;
    ASSERT_TRUE(host_files_list_folder("DATA\\maps", &listed));
    std::sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    ASSERT_EQ(listed.size(), 4u);
    const struct {
        const char* name;
        bool is_folder;
    } expect[] = {{"Link", true}, {"One.MIS", false}, {"Sub", true}, {"two.prj", false}};
    for (size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i].name, expect[i].name);
        EXPECT_EQ(listed[i].is_folder, expect[i].is_folder) << listed[i].name;
    }
    // A file, or nothing at all, has no listing.
    EXPECT_FALSE(host_files_list_folder("data\\maps\\one.mis", &listed));
    EXPECT_TRUE(listed.empty());
    EXPECT_FALSE(host_files_list_folder("data\\nowhere", &listed));
    // A file made since the last listing is there the next time.
    touch("data/Maps/three.til");
    ASSERT_TRUE(host_files_list_folder("data\\maps", &listed));
    EXPECT_EQ(listed.size(), 5u);
}

// Links below data\: one that stays inside is followed; one that leads out
// (to a file, a folder, or a name not made yet) is not, for reading,
// writing or a listing. Names outside data\ are the game's own business.
TEST_F(HostFiles, LinksInsideTheDataFolderNeverLeadOutOfIt) {
    touch("data/maps/real.prj", "inside");
    touch("outside/secret.txt", "secret");
    fs::create_directories("data/maps/sub");
    fs::create_symlink("real.prj", "data/maps/alias.prj");
    fs::create_directory_symlink("sub", "data/maps/subalias");
    fs::create_symlink(root / "outside" / "secret.txt", "data/maps/secret.txt");
    fs::create_directory_symlink(root / "outside", "data/maps/away");
    fs::create_symlink(root / "outside" / "made.txt", "data/maps/dangling.txt");
    fs::create_directory_symlink("../..", "data/maps/up");
    touch("data/maps/sub/deep.mis");
    host_files_forget_listings();
    const struct {
        const char* name;
        bool found;
    } reads[] = {
        {"data\\maps\\real.prj", true},        {"data\\maps\\alias.prj", true},
        {"data\\maps\\subalias\\deep.mis", true}, {"data\\maps\\secret.txt", false},
        {"data\\maps\\away\\secret.txt", false}, {"data\\maps\\up\\outside\\secret.txt", false},
        {"data\\maps\\dangling.txt", false},     {"outside\\secret.txt", true},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(host_files_size(r.name) >= 0, r.found);
        FILE* f = host_files_open(r.name, "rb");
        EXPECT_EQ(f != nullptr, r.found);
        if (f) host_files_close(f);
    }
    // Writing through a link out of data\ makes and changes nothing there.
    for (const char* name : {"data\\maps\\secret.txt", "data\\maps\\away\\new.txt", "data\\maps\\dangling.txt"}) {
        SCOPED_TRACE(name);
        FILE* f = host_files_open(name, "wb");
        EXPECT_EQ(f, nullptr);
        if (f) host_files_close(f);
    }
    EXPECT_EQ(contents("outside/secret.txt"), "secret");
    EXPECT_FALSE(fs::exists("outside/new.txt"));
    EXPECT_FALSE(fs::exists("outside/made.txt"));
    // A new file in a folder reached through a link inside data\ is fine.
    FILE* f = host_files_open("data\\maps\\subalias\\new.mis", "wb");
    ASSERT_NE(f, nullptr);
    host_files_close(f);
    EXPECT_TRUE(fs::exists("data/maps/sub/new.mis"));
    // The listing offers only what stays inside.
    std::vector<HostFolderEntry> listed;
    ASSERT_TRUE(host_files_list_folder("data\\maps", &listed));
    std::vector<std::string> names;
    for (const HostFolderEntry& e : listed) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"alias.prj", "real.prj", "sub", "subalias"}));
}

// Trusted listings answer every name as the checked ones do; a harness that
// names the folder it changed sees the change, however the game named that
// folder, and a write through the layer drops everything kept.
TEST_F(HostFiles, TrustedListingsAnswerAsCheckedOnesDo) {
    touch("data/Maps/Level1.PRJ", "12345");
    touch("data/mixed/Same");
    touch("data/mixed/same");
    touch("data/tgas/A.tga", "ab");
    const char* names[] = {
        "data\\maps\\level1.prj", "DATA/MAPS/LEVEL1.prj.", "data\\maps\\..\\MAPS\\level1.prj",
        "data\\mixed\\same", "data\\mixed\\SAME", "data\\maps\\level2.prj", "data\\maps\\level1.prj\\x",
        "data\\maps\\level1.prj\\..", "data\\tgas\\a.TGC", "data\\tgas\\a.tga", "data\\maps\\", "",
    };
    std::vector<std::string> checked;
    for (const char* n : names) checked.push_back(resolved(n) + " " + std::to_string(host_files_size(n)));
    host_files_trust_listings(true);
    for (int pass = 0; pass < 2; ++pass)  // the second pass answers from what was kept
        for (size_t i = 0; i < checked.size(); ++i)
            EXPECT_EQ(resolved(names[i]) + " " + std::to_string(host_files_size(names[i])), checked[i]) << names[i];

    // Behind the layer's back: unseen until the folder is named, by any name.
    touch("data/Maps/Level2.prj");
    EXPECT_EQ(resolved("data\\maps\\level2.prj"), "<missing>");
    host_files_forget_folder("data\\tgas\\..\\MAPS");
    EXPECT_EQ(resolved("data\\maps\\level2.prj"), "data/Maps/Level2.prj");
    EXPECT_EQ(resolved("data\\maps\\..\\maps\\level2.prj"), "data/Maps/../Maps/Level2.prj");
    fs::remove("data/Maps/Level1.PRJ");
    host_files_forget_folder("data/Maps");
    EXPECT_EQ(resolved("data\\maps\\level1.prj"), "<missing>");
    EXPECT_EQ(resolved("DATA/MAPS/LEVEL1.prj."), "<missing>");
    EXPECT_EQ(resolved("data\\tgas\\a.tga"), "data/tgas/A.tga");  // another folder keeps its answers

    // A file written through the layer is seen at once; its folder goes, the
    // others stay as they were listed.
    EXPECT_EQ(resolved("data\\mixed\\new.txt"), "<missing>");
    touch("data/tgas/B.tga");
    FILE* f = host_files_open("data\\mixed\\new.txt", "wb");
    ASSERT_NE(f, nullptr);
    host_files_close(f);
    EXPECT_EQ(resolved("data\\mixed\\NEW.TXT"), "data/mixed/new.txt");
    EXPECT_EQ(resolved("data\\tgas\\b.tga"), "<missing>");

    // A folder that is gone, or a name that is none, drops everything kept,
    // and so does a write by the settings store.
    host_files_forget_folder("data\\nowhere");
    EXPECT_EQ(resolved("data\\tgas\\b.tga"), "data/tgas/B.tga");
    touch("data/tgas/C.tga");
    host_files_note_write();
    EXPECT_EQ(resolved("data\\tgas\\c.tga"), "data/tgas/C.tga");

    host_files_trust_listings(false);
    touch("data/tgas/D.tga");
    EXPECT_EQ(resolved("data\\tgas\\d.tga"), "data/tgas/D.tga");
}

TEST_F(HostFiles, ShutdownClosesEveryOpenStream) {
    touch("data/a.txt");
    touch("data/b.txt");
    EXPECT_EQ(host_files_open_count(), 0);
    FILE* a = host_files_open("data\\a.txt", "rb");
    FILE* b = host_files_open("data\\b.txt", "rb");
    FILE* c = host_files_open("data\\c.txt", "wb");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(host_files_open_count(), 3);
    host_files_close(b);
    EXPECT_EQ(host_files_open_count(), 2);
    host_files_close_all();
    EXPECT_EQ(host_files_open_count(), 0);
    host_files_close(nullptr);
}

TEST_F(HostFiles, NamesFromOutsideStayInTheDataFolder) {
    struct Case {
        const char* name;
        i32 ok;
    } cases[] = {
        {"data\\maps\\a.map", 1},
        {"DATA/missions/m1.mis", 1},
        {"data\\.\\maps\\a.map.", 1},
        {"data\\", 1},
        {"maps\\a.map", 0},
        {"..\\data\\a.map", 0},
        {"data\\..\\..\\etc\\passwd", 0},
        {"data\\maps\\..\\..\\x", 0},
        {"data\\.. \\x", 0},
        {"data\\...\\x", 0},
        {"/etc/passwd", 0},
        {"\\data\\a.map", 0},
        {"C:\\data\\a.map", 0},
        {"data\\c:\\a.map", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host_files_confined_to_data(c.name), c.ok) << (c.name ? c.name : "null");
}

} // namespace

}  // namespace files_test_cpp
