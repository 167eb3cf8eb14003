// The packed archive and data files by name.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/files.h"
#include "map/editor_state.h"
#include "platform/archive_writer.h"
#include "platform/folders.h"
#include "platform/startup.h"
#include "support/harness.h"

namespace files_test_cpp {

namespace fs = std::filesystem;

namespace {

// Names handed to the platform functions are written with backslashes as the game writes them.
// Calls to the standard library below use '/' instead, because on this platform a backslash there
// is an ordinary character of the file name.
const char* const ARCHIVE = "data\\bigfile.dat";

// Runs each test inside a new temporary folder made the current one, so relative names such as
// "data\\a.txt" land there. A test puts loose files in place with touch(), packs and loads an
// archive with load(), and reads through read_all(). The archive, the folder names and the editor
// flags are globals, so they are set back on both sides of a test.
class DataFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "dunmere-datafiles-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so it needs the string's own
        // buffer, and tmpl holds the real folder name afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        old_cwd = fs::current_path();
        fs::current_path(root);
        fs::create_directories("data");
        // The folder was filled through the standard library, behind the host layer's back, so
        // whatever it remembers about folders is dropped.
        host_files_forget_listings();
        plat_reset_archive();
        std::strcpy(folder_root, "");
        // With this value a redirected name leads back to the same data folder. Tests of the
        // redirection put another folder here.
        std::strcpy(folder_data, "data\\");
        map_editor_active = mission_editor_active = tool_running = 0;
    }
    void TearDown() override {
        // Tests may end early on a failed ASSERT, or with streams still open, so everything is put
        // back here and not at the end of the test bodies.
        plat_keep_data_files(false);
        plat_reset_archive();
        host_files_close_all();
        host_files_forget_listings();
        map_editor_active = mission_editor_active = tool_running = 0;
        // The current folder has to move out before the tree is deleted. Otherwise the process
        // would stand in a folder that no longer exists, and the next SetUp could not ask for its
        // path.
        fs::current_path(old_cwd);
        fs::remove_all(root);
    }
    // Writes a loose file directly, making its folders first. The stream is a temporary that
    // closes at the end of its statement, so the bytes are on disk before the listings are
    // forgotten.
    static void touch(const std::string& rel, const std::string& text) {
        fs::create_directories(fs::path(rel).parent_path());
        std::ofstream(rel, std::ios::binary) << text;
        host_files_forget_listings();
    }
    // The result only points at the name and the text and owns neither. A literal passed as text
    // becomes a temporary string that lives to the end of the full expression, which is long
    // enough for load({member(...)}). A source kept in a variable needs a named string that
    // outlives it.
    static ArchiveMemberSource member(const char* name, const std::string& text) {
        return {name, text.data(), static_cast<u32>(text.size())};
    }
    // Packs the members and loads the result as the game does at start-up.
    static void load(std::vector<ArchiveMemberSource> members) {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test body
        // runs on with the archive off.
        ASSERT_EQ(plat_write_archive(ARCHIVE, members.data(), static_cast<i32>(members.size())), 1);
        plat_load_archive(ARCHIVE);
        ASSERT_EQ(archive_on, 1);
    }
    // Gives the archive as bytes in memory, for tests that alter it before it is written to disk.
    static std::vector<u8> image(std::vector<ArchiveMemberSource> members) {
        const i32 n = static_cast<i32>(members.size());
        std::vector<u8> out(plat_archive_image_size(members.data(), n));
        EXPECT_EQ(plat_build_archive_image(members.data(), n, out.data(), static_cast<u32>(out.size())),
                  out.size());
        return out;
    }
    // Asks for the size first and then reads into a string of just that length. A missing file has
    // size 0 and so reads as "", which several tests rely on.
    static std::string read_all(const char* path) {
        std::string out(plat_data_file_size(path), '\0');
        EXPECT_EQ(plat_read_data_file(path, out.data()), out.size());
        return out;
    }
    fs::path root, old_cwd;
};

// Characters are upper-cased and packed four to a 32-bit group, the first in the lowest byte, and
// the groups are XORed: "ABCDE" gives 0x44434241 ^ 0x45. Both slashes count as 0x3A, so "A\\B" and
// "a/b" hash alike. Characters are sign-extended before the shift, so in "A\xE9" the second one
// also fills the bytes above it, giving 0xFFFFE941.
TEST(ArchiveHash, GroupsOfFourWithSignedCharacters) {
    struct Case {
        const char* name;
        u32 hash;
    } cases[] = {
        {"", 0},
        {"AB", 0x00004241},
        {"ab", 0x00004241},
        {"ABCDE", 0x44434241u ^ 0x45u},
        {"A\\B", 0x00423A41},
        {"a/b", 0x00423A41},
        {"\x80", 0xFFFFFF80u},
        {"A\xE9", 0xFFFFE941u},
        {"ABCD\xFF", 0x44434241u ^ 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat_hash_archive_name(c.name), c.hash) << c.name;
}

// The stem of the last path part ends at its first dot and the suffix is added as it stands, with
// or without a dot of its own: "name.tar.tga" with "a.TGA" gives "namea.TGA". Room for the suffix
// and the terminator is kept first. With 12 bytes and ".TGC", 7 are left for the stem, hence
// "data\\v1.TGC"; with 4 bytes the suffix itself does not fit and the result is empty.
TEST(CompanionNames, OnlyTheFileNameIsCutAtItsFirstDot) {
    struct Case {
        std::string path;
        const char* suffix;
        i32 out_size;
        std::string expect;
    } cases[] = {
        {"data\\tgas\\tank.tga", ".TGC", 64, "data\\tgas\\tank.TGC"},
        {"data\\v1.2\\tank.tga", ".TGC", 64, "data\\v1.2\\tank.TGC"},
        {"data\\x.y\\sub\\name.tar.tga", ".S16", 64, "data\\x.y\\sub\\name.S16"},
        {"data/x.y/sub/name.tar.tga", "a.TGA", 64, "data/x.y/sub/namea.TGA"},
        {"data\\v1.2\\tank", ".S16", 64, "data\\v1.2\\tank.S16"},  // the dot only in a folder
        {"tank", ".TGC", 64, "tank.TGC"},                              // no dot at all
        {"./tank.tga", ".TGC", 64, "./tank.TGC"},
        {"data\\v1.2\\.tga", "c.TGA", 64, "data\\v1.2\\c.TGA"},
        {"data\\v1.2\\", ".TGC", 64, "data\\v1.2\\.TGC"},
        {"data\\v1.2\r\\tank.tga", ".TGC", 64, "data\\v1.TGC"},  // cut at the control character
        {"data\\v1.2\\tank.tga", ".TGC", 12, "data\\v1.TGC"},       // cut where out is full
        {"data\\v1.2\\tank.tga", ".TGC", 5, ".TGC"},
        {"data\\v1.2\\tank.tga", ".TGC", 4, ""},
        {std::string(300, 'x'), ".TGC", 260, std::string(255, 'x') + ".TGC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char out[260];
        // The filler makes an untouched buffer differ from an empty result, so the case that
        // expects "" shows that a terminator was really written.
        std::memset(out, '#', sizeof out);
        plat_companion_name(c.path.c_str(), c.suffix, out, c.out_size);
        EXPECT_EQ(std::string(out), c.expect);
    }
}

// On disk an entry is 64 bytes of name, then hash at 64, offset at 68 and size at 72, each with
// its lowest byte first. The values have four different bytes where order matters, so a swapped
// byte shows.
TEST(ArchiveEntryCodec, SeventySixBytesLittleEndian) {
    ArchiveEntry e = {};
    std::strcpy(e.name, "DATA\\X");
    e.hash = 0x01020304;
    e.offset = 0xA0B0C0D0;
    e.size = 7;
    u8 raw[ARCHIVE_ENTRY_SIZE];
    plat_encode_archive_entry(&e, raw);
    EXPECT_EQ(std::memcmp(raw, "DATA\\X\0", 7), 0);
    EXPECT_EQ(raw[64], 0x04);
    EXPECT_EQ(raw[67], 0x01);
    EXPECT_EQ(raw[68], 0xD0);
    EXPECT_EQ(raw[71], 0xA0);
    EXPECT_EQ(raw[72], 7);
    ArchiveEntry back;
    plat_decode_archive_entry(raw, &back);
    // The comparison covers the whole structure, including the name's bytes after its terminator.
    // back starts uninitialised, so decoding has to fill those too.
    EXPECT_EQ(std::memcmp(&back, &e, sizeof e), 0);
}

// Names are stored upper-cased and a lookup folds its argument the same way. The hash treats both
// slashes alike but the comparison of names does not, so a member is found only with the slash it
// was packed with.
TEST_F(DataFiles, LookupIgnoresCaseButNotTheSlash) {
    const std::string tga = "tga bytes", fwd = "forward", accented = "\xE9t\xE9";
    load({member("DATA\\TGAS\\STRIP.TGA", tga), member("data/fwd/x.txt", fwd),
          member("data\\\xE9t\xE9.txt", accented)});
    ASSERT_EQ(archive_entry_count, 3u);
    EXPECT_STREQ(archive_directory[1].name, "DATA/FWD/X.TXT");
    struct Case {
        const char* path;
        i32 index;
    } cases[] = {
        {"data\\tgas\\strip.tga", 0},
        {"DATA\\TGAS\\STRIP.TGA", 0},
        {"Data\\Tgas\\sTrIp.TgA", 0},
        {"data/tgas/strip.tga", -1}, // same hash, different name
        {"data/fwd/x.txt", 1},
        {"data\\fwd\\x.txt", -1},
        {"data\\\xE9t\xE9.txt", 2},
        {"DATA\\\xE9T\xE9.TXT", 2},
        {"data\\tgas\\strip.tg", -1},
        {"data\\tgas\\strip.tga ", -1},
        {"", -1},
        {nullptr, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat_find_archive_entry(c.path), c.index) << (c.path ? c.path : "null");
    // The hashes are equal, so the miss for the forward-slash spelling came from comparing the
    // names and not from the hash.
    EXPECT_EQ(plat_hash_archive_name("data/tgas/strip.tga"), archive_directory[0].hash);
    EXPECT_EQ(read_all("data\\tgas\\strip.tga"), tga);
    EXPECT_EQ(read_all("data\\\xE9T\xE9.txt"), accented);

    plat_reset_archive();
    EXPECT_EQ(plat_find_archive_entry("data\\tgas\\strip.tga"), -1); // the archive is off
}

// The directory lives in a tracked block that the shutdown frees with all the
// others: afterwards a lookup must find the archive off, not read the block.
TEST_F(DataFiles, TheShutdownClosesTheArchiveItFrees) {
    load({member("data\\a.txt", "archived")});
    ASSERT_EQ(plat_find_archive_entry("data\\a.txt"), 0);
    ExitGuard guard;
    // The exit is caught and its code handed back, so the checks below look at the globals of this
    // same process after the shutdown has run.
    EXPECT_EQ(exit_code_of([] { plat_shutdown_and_exit(0); }), 0);
    EXPECT_EQ(archive_on, 0);
    EXPECT_EQ(archive_directory, nullptr);
    EXPECT_EQ(plat_find_archive_entry("data\\a.txt"), -1);
}

// When a name exists both ways the packed member wins. The two texts differ in length, 6 bytes
// against 10, so a size alone tells which one was used.
TEST_F(DataFiles, MembersComeBeforeLooseFiles) {
    touch("data/fonts/fontlook.bin", "loose copy");
    touch("data/only_loose.txt", "loose only");
    // The second member is there to lie behind the first one in the archive, where a read that ran
    // too far would pick up its digits.
    load({member("data\\fonts\\fontlook.bin", "member"), member("data\\next.bin", "0123456789")});
    EXPECT_EQ(plat_data_file_size("DATA\\FONTS\\FONTLOOK.BIN"), 6u);
    EXPECT_EQ(read_all("data\\fonts\\fontlook.bin"), "member");
    EXPECT_EQ(read_all("data\\only_loose.txt"), "loose only");
    // This call looks past the archive, while plat_file_size_as_named below still prefers the
    // member.
    EXPECT_EQ(plat_loose_file_size("data\\fonts\\fontlook.bin"), 10u);
    EXPECT_EQ(plat_file_size_as_named("data\\fonts\\fontlook.bin"), 6u);
    EXPECT_EQ(plat_data_file_size("data\\missing.bin"), 0u);
    // A failed read returns 0 and leaves the caller's buffer as it was, which the known text makes
    // visible.
    char none[4] = "abc";
    EXPECT_EQ(plat_read_data_file("data\\missing.bin", none), 0u);
    EXPECT_STREQ(none, "abc");

    std::string both(6, '\0');
    EXPECT_EQ(plat_read_archive_member("data\\fonts\\fontlook.bin", both.data()), 6u);
    EXPECT_EQ(both, "member");

    // A head read stops at the member's end, never in the next member.
    char head[16] = {};
    EXPECT_EQ(plat_read_data_file_head("data\\fonts\\fontlook.bin", head, sizeof head), 6u);
    EXPECT_STREQ(head, "member");
    // One byte more than is asked for, so the zero after the four read characters ends the string.
    char loose_head[5] = {};
    EXPECT_EQ(plat_read_data_file_head("data\\only_loose.txt", loose_head, 4), 4u);
    EXPECT_STREQ(loose_head, "loos");
}

// Opening with "r" changes nothing in the bytes: "\r\n" comes through whole. The last line of the
// first member has no line end, so without the limit at the member's end it would run on into
// "NEXT MEMBER".
TEST_F(DataFiles, MemberLinesKeepCarriageReturnsAndStopAtTheMemberEnd) {
    load({member("data\\a.txt", "one\r\ntwo\r\nthree"), member("data\\b.txt", "NEXT MEMBER\r\n")});
    FILE* f = plat_open_data_file("data\\a.txt", "r");
    ASSERT_NE(f, nullptr);
    char line[256];
    std::vector<std::string> lines;
    while (plat_read_data_line(line, sizeof line, f))
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"one\r\n", "two\r\n", "three"}));
    plat_close_data_file(f);

    // Plain fread within the member is allowed on the same stream.
    f = plat_open_archive_member("data\\b.txt", "rb");
    ASSERT_NE(f, nullptr);
    char word[5] = {};
    EXPECT_EQ(std::fread(word, 1, 4, f), 4u);
    EXPECT_STREQ(word, "NEXT");
    // The line reader goes on from where fread stopped, after 4 characters, and the member's end
    // still holds for the rest.
    ASSERT_NE(plat_read_data_line(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, " MEMBER\r\n");
    EXPECT_EQ(plat_read_data_line(line, sizeof line, f), nullptr);
    plat_close_data_file(f);
    // Both streams were closed through plat_close_data_file, so the host layer must count none as
    // open.
    EXPECT_EQ(host_files_open_count(), 0);
}

// Each open member takes an entry in archive_open_table with its stream and size, which is how a
// reader knows where the member ends. The table has ARCHIVE_OPEN_SLOTS entries, and closing a
// stream gives its entry back.
TEST_F(DataFiles, MemberStreamsHoldASlotUntilClosed) {
    load({member("data\\a.txt", "a\n"), member("data\\b.txt", "b\n")});
    std::vector<FILE*> open;
    for (i32 i = 0; i < ARCHIVE_OPEN_SLOTS; ++i) {
        open.push_back(plat_open_data_file_direct("data\\a.txt", "rb"));
        ASSERT_NE(open.back(), nullptr);
    }
    // With every slot taken a member would read on past its end: refused.
    EXPECT_EQ(plat_open_data_file("data\\b.txt", "rb"), nullptr);
    // A slot in the middle is freed, so the next open has to find the gap and not just count
    // upwards. The checks on entry 5 show that it holds the new stream and the new member's size.
    // The streams left open are closed in TearDown.
    plat_close_data_file(open[5]);
    FILE* again = plat_open_data_file("data\\b.txt", "rb");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(archive_open_table[5].stream, again);
    EXPECT_EQ(archive_open_table[5].member_size, 2u);
    char line[8];
    ASSERT_NE(plat_read_data_line(line, sizeof line, again), nullptr);
    EXPECT_STREQ(line, "b\n");
    EXPECT_EQ(plat_read_data_line(line, sizeof line, again), nullptr);
}

// The open mode decides: "wb" goes to the loose file even though the archive holds the same name.
// A program that saves over a packed file therefore still reads the packed one afterwards.
TEST_F(DataFiles, WritersGetTheLooseFileNeverTheMember) {
    load({member("data\\maps\\a.map", "packed")});
    // Opening for writing does not make folders, so this one has to exist already. The write into
    // "nofolder" below fails for that reason.
    fs::create_directories("data/maps");
    FILE* f = plat_open_data_file("data\\maps\\a.map", "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fwrite("saved", 1, 5, f), 5u);
    plat_close_data_file(f);
    EXPECT_EQ(plat_loose_file_size("data\\maps\\a.map"), 5u);
    EXPECT_EQ(read_all("data\\maps\\a.map"), "packed"); // reads still prefer the archive

    EXPECT_EQ(plat_write_file("data\\maps\\b.map", "12345", 5), 5u);
    EXPECT_EQ(plat_loose_file_size("data\\maps\\b.map"), 5u);
    EXPECT_EQ(plat_write_file("data\\nofolder\\b.map", "12345", 5), 0u);
    // An empty write gives 0 as well, the same count as a failure, so the count alone does not
    // tell the two apart.
    EXPECT_EQ(plat_write_file("data\\maps\\empty.map", "", 0), 0u);
}

// A write that cannot finish leaves the old file as it was, and no new file
// beside it, whoever runs it: the faults are made so that the superuser
// meets them too (a file size limit stands in for a full disk; a folder
// where the new file goes, or a file where its folder should be, cannot be
// written into by anybody).
TEST_F(DataFiles, AFailedWriteKeepsTheOldFileWhole) {
    const std::string old = "the old file";
    // 64 bytes is well over the 16-byte limit set below, while the 12 bytes of the old text stay
    // under it.
    const std::string fresh(64, 'n');
    struct Writer {
        const char* name;
        bool (*write)(const char* path, const std::string& bytes);
    };
    // The same faults are tried on both ways of writing: all bytes in one call, and a stream
    // begun, filled and finished. Each returns true only if the whole text was put in place.
    const Writer writers[] = {
        {"whole", [](const char* path, const std::string& b) {
             return plat_write_file(path, b.data(), static_cast<u32>(b.size())) == b.size();
         }},
        {"streamed", [](const char* path, const std::string& b) {
             FILE* f = plat_begin_replacing(path);
             if (!f) return false;
             const bool put = std::fwrite(b.data(), 1, b.size(), f) == b.size();
             // A short text may sit in the stream's buffer, so fwrite can report success although
             // the disk refuses it later. The verdict therefore comes from finishing, which is
             // also told whether the writes before it went well.
             return plat_finish_replacing(f, path, put) == 1;
         }},
    };
    struct Fault {
        const char* what;
        const char* path;
        void (*make)();
        void (*undo)();
    };
    // Static, because the functions in the table are lambdas turned into plain function pointers:
    // they cannot capture, but they may use a static local.
    static rlimit saved_limit{};
    const Fault faults[] = {
        {"a full disk", "data\\maps\\a.map",
         [] {
             // By default the signal for passing the file size limit ends the process. Once it is
             // ignored, the write fails with an error that the code under test can handle.
             std::signal(SIGXFSZ, SIG_IGN);
             getrlimit(RLIMIT_FSIZE, &saved_limit);
             rlimit small = saved_limit;
             // Only the soft limit is lowered. The hard limit stays, so an ordinary user can raise
             // the soft one again when the fault is undone.
             small.rlim_cur = 16;
             setrlimit(RLIMIT_FSIZE, &small);
         },
         [] { setrlimit(RLIMIT_FSIZE, &saved_limit); }},
        {"no room for the new file", "data\\maps\\a.map", [] { fs::create_directory("data/maps/a.map.new"); },
         [] { fs::remove("data/maps/a.map.new"); }},
        {"a file where the folder should be", "data\\plain\\a.map", [] {}, [] {}},
    };
    for (const Writer& w : writers) {
        for (const Fault& f : faults) {
            // The old file is written anew for each fault, so one round's outcome cannot hide or
            // cause the next one's.
            touch("data/maps/a.map", old);
            touch("data/plain", "not a folder");
            f.make();
            const bool written = w.write(f.path, fresh);
            // Undone before any check: the size limit holds for the whole process, test output to
            // a file included, and the folder standing at "a.map.new" would otherwise be taken for
            // a leftover.
            f.undo();
            host_files_forget_listings();
            EXPECT_FALSE(written) << w.name << ", " << f.what;
            EXPECT_EQ(read_all("data\\maps\\a.map"), old) << w.name << ", " << f.what;
            EXPECT_FALSE(fs::exists("data/maps/a.map.new")) << w.name << ", " << f.what;
        }
        // And with nothing in the way the new file takes the old one's place.
        EXPECT_TRUE(w.write("data\\maps\\a.map", fresh)) << w.name;
        host_files_forget_listings();
        EXPECT_EQ(read_all("data\\maps\\a.map"), fresh) << w.name;
        EXPECT_FALSE(fs::exists("data/maps/a.map.new")) << w.name;
    }
}

// A loose file that is not there as named is looked for under folder_data, with the rest of the
// name upper-cased: "data\\maps\\a.map" becomes "elsewhere/MAPS\\A.MAP", and the host finds
// "a.map" there whatever its case. Files present as named, like here.map, are taken where they
// are.
TEST_F(DataFiles, MissingLooseFilesAreLookedForUnderTheDataFolder) {
    std::strcpy(folder_data, "elsewhere/");
    touch("elsewhere/MAPS/a.map", "from the data folder");
    touch("elsewhere/GAMESAVE/g.sav", "save");
    touch("data/maps/here.map", "here");
    EXPECT_EQ(read_all("data\\maps\\a.map"), "from the data folder");
    EXPECT_EQ(read_all("data\\maps\\here.map"), "here");
    EXPECT_EQ(plat_data_file_size("data\\gamesave\\g.sav"), 0u); // the save folder is never redirected
    EXPECT_EQ(plat_file_size_as_named("data\\maps\\a.map"), 0u);
    FILE* f = plat_open_data_file("data\\maps\\a.map", "rb");
    ASSERT_NE(f, nullptr);
    plat_close_data_file(f);
    // The direct open takes the name as it stands, like plat_file_size_as_named above, so the file
    // under the other folder stays out of its reach.
    EXPECT_EQ(plat_open_data_file_direct("data\\maps\\a.map", "rb"), nullptr);

    i32* flags[] = {&map_editor_active, &mission_editor_active, &tool_running};
    // Each flag is set alone, which shows that any one of them is enough to switch the redirection
    // off.
    for (i32* flag : flags) {
        *flag = 1;
        EXPECT_EQ(plat_data_file_size("data\\maps\\a.map"), 0u);
        EXPECT_EQ(plat_open_data_file("data\\maps\\a.map", "rb"), nullptr);
        *flag = 0;
    }
}

// Kept bytes read as the files do, whole or a head, loose or redirected;
// they stay while the file is the same one unchanged, and go when it changes
// in size or time, when the harness names it, when the game writes it, or
// when the settings store writes anything.
TEST_F(DataFiles, KeptFilesReadAsTheFilesThemselves) {
    std::strcpy(folder_data, "elsewhere/");
    touch("data/tgas/a.tga", "alpha");
    touch("elsewhere/MAPS/b.map", "bravo");
    // The string is cut to the count that was read, so asking for 9 bytes of a 5-byte file gives
    // "alpha" without padding.
    const auto head = [](const char* path, u32 n) {
        std::string out(n, '\0');
        out.resize(plat_read_data_file_head(path, out.data(), n));
        return out;
    };
    // Changes the bytes but puts the old time back, and goes around the host layer. The new text
    // must be as long as the old one: then size and time both look unchanged, and a later read
    // shows whether the kept bytes or the file were used.
    const auto same_time_new_bytes = [](const char* file, const char* text) {
        const auto when = fs::last_write_time(file);
        std::ofstream(file, std::ios::binary) << text;
        fs::last_write_time(file, when);
    };
    // What a whole read would give, seen where it is kept.
    const auto seen = [](const char* path) {
        u32 size = 0;
        // The bytes belong to the store of kept files, so they are copied into a string here. A
        // null pointer means nothing is kept, which the text tells apart from a kept file of no
        // bytes.
        const u8* bytes = plat_kept_data_file(path, &size);
        return bytes ? std::string(reinterpret_cast<const char*>(bytes), size) : std::string("(not kept)");
    };
    EXPECT_EQ(seen("data\\tgas\\a.tga"), "(not kept)");
    plat_keep_data_files(true);
    EXPECT_EQ(seen("data\\tgas\\a.tga"), "(not kept)");  // not read yet
    for (int pass = 0; pass < 2; ++pass) {  // the second pass reads what was kept
        EXPECT_EQ(read_all("data\\tgas\\A.TGA"), "alpha");
        EXPECT_EQ(read_all("data\\maps\\b.map"), "bravo");
        EXPECT_EQ(head("data\\tgas\\a.tga", 3), "alp");
        EXPECT_EQ(head("data\\tgas\\a.tga", 9), "alpha");
        EXPECT_EQ(read_all("data\\tgas\\none.tga"), "");
    }
    // Kept: the same size at the same time is not looked at again.
    EXPECT_EQ(seen("data\\tgas\\A.TGA"), "alpha");
    EXPECT_EQ(seen("data\\maps\\b.map"), "bravo");
    same_time_new_bytes("data/tgas/a.tga", "ALPHA");
    EXPECT_EQ(read_all("data\\tgas\\a.tga"), "alpha");
    EXPECT_EQ(seen("data\\tgas\\a.tga"), "alpha");
    // Size and time cannot reveal the change just made, so the name is dropped by hand and the
    // next read fetches the new bytes.
    plat_forget_kept_file("data\\tgas\\a.tga");
    EXPECT_EQ(seen("data\\tgas\\a.tga"), "(not kept)");
    EXPECT_EQ(read_all("data\\tgas\\a.tga"), "ALPHA");
    EXPECT_EQ(seen("data\\tgas\\a.tga"), "ALPHA");
    // Another size is another file.
    std::ofstream("data/tgas/a.tga", std::ios::binary) << "alpha!";
    // Asking for the kept bytes already compares the size, 6 against 5, so the stale copy is
    // refused before any read.
    EXPECT_EQ(seen("data\\tgas\\a.tga"), "(not kept)");
    EXPECT_EQ(read_all("data\\tgas\\a.tga"), "alpha!");
    // A file the game writes is read again, whatever its time; the others
    // stay kept.
    same_time_new_bytes("elsewhere/MAPS/b.map", "BRAVO");
    const auto before = fs::last_write_time("data/tgas/a.tga");
    EXPECT_EQ(plat_write_file("data\\tgas\\a.tga", "ALPHA!", 6), 6u);
    // "ALPHA!" is as long as "alpha!" and the time is put back, so only the write itself can have
    // made the next read go to the file. b.map was changed on disk too, and its old text coming
    // back shows that it stayed kept.
    fs::last_write_time("data/tgas/a.tga", before);
    EXPECT_EQ(read_all("data\\tgas\\a.tga"), "ALPHA!");
    EXPECT_EQ(read_all("data\\maps\\b.map"), "bravo");
    // A write noted without a name drops everything kept, so b.map now shows the bytes it has had
    // on disk for a while.
    host_files_note_write();
    EXPECT_EQ(read_all("data\\maps\\b.map"), "BRAVO");
    // Switching the keeping off also drops what was kept, and later reads go to the file each
    // time.
    plat_keep_data_files(false);
    EXPECT_EQ(seen("data\\maps\\b.map"), "(not kept)");
    same_time_new_bytes("elsewhere/MAPS/b.map", "bravo");
    EXPECT_EQ(read_all("data\\maps\\b.map"), "bravo");
}

// The result goes to a separate buffer and the given name stays as it was. What replaces the
// folder goes in at the last "DATA\" while the text before it stays, which is why
// "mods\\Data\\data\\tga\\t.tga" keeps its "MODS\\DATA\\" in front of "/opt/x/". The call returns
// 1 even when no folder was replaced.
TEST_F(DataFiles, RedirectionWorksOnACopy) {
    touch("data/maps/exists.map", "x");
    // 250 characters and the 10 of "MAPS\\A.MAP" make 260 before the terminator, too many for the
    // buffer, so the name is only upper-cased and keeps its own folder.
    const std::string huge_folder(250, 'f');
    struct Case {
        const char* folder;
        const char* path;
        const char* expect;
    } cases[] = {
        {"data\\", "data\\maps\\a.map", "data\\MAPS\\A.MAP"},
        {"C:\\Install\\data\\", "data\\maps\\a.map", "C:\\Install\\data\\MAPS\\A.MAP"},
        {"/opt/x/", "mods\\Data\\data\\tga\\t.tga", "MODS\\DATA\\/opt/x/TGA\\T.TGA"}, // the last "DATA\"
        {"/opt/x/", "data\\maps\\exists.map", "data\\maps\\exists.map"}, // found as named: untouched
        // A missing name is upper-cased even where nothing replaces its folder.
        {"/opt/x/", "data\\gamesave\\game01.sav", "DATA\\GAMESAVE\\GAME01.SAV"},
        {"/opt/x/", "maps/a.map", "MAPS/A.MAP"},
        {"/opt/x/", "data/maps/a.map", "DATA/MAPS/A.MAP"},
        {"/opt/x/", "", ""},
        {huge_folder.c_str(), "data\\maps\\a.map", "DATA\\MAPS\\A.MAP"}, // the folder would not fit
    };
    for (const Case& c : cases) {
        std::strcpy(folder_data, c.folder);
        const std::string before = c.path;
        char out[DATA_PATH_SIZE];
        EXPECT_EQ(plat_redirect_to_data_tree(c.path, out, sizeof out), 1);
        EXPECT_STREQ(out, c.expect) << c.path;
        EXPECT_EQ(before, c.path);
    }
    const std::string too_long(300, 'a');
    // Starts with text in it, so the empty string after the failure is known to come from the
    // call.
    char out[DATA_PATH_SIZE] = "junk";
    EXPECT_EQ(plat_redirect_to_data_tree(too_long.c_str(), out, sizeof out), 0);
    EXPECT_STREQ(out, "");
    // The name has 8 characters and needs a ninth byte for the terminator, so it just fails to
    // fit.
    char small[8];
    EXPECT_EQ(plat_redirect_to_data_tree("data\\a.b", small, sizeof small), 0);

    // The sister call puts folder_root in front and keeps "data\\" in the result. Unlike the call
    // above it also redirects the save folder; a name without a data folder is again only
    // upper-cased.
    std::strcpy(folder_root, "/opt/x/");
    ASSERT_EQ(plat_redirect_to_dir_tree("data\\bigfile.dat", out, sizeof out), 1);
    EXPECT_STREQ(out, "/opt/x/data\\BIGFILE.DAT");
    ASSERT_EQ(plat_redirect_to_dir_tree("data\\gamesave\\x", out, sizeof out), 1);
    EXPECT_STREQ(out, "/opt/x/data\\GAMESAVE\\X");
    ASSERT_EQ(plat_redirect_to_dir_tree("mods\\big.dat", out, sizeof out), 1);
    EXPECT_STREQ(out, "MODS\\BIG.DAT");
}

// When the archive is not found as named, the loader tries the name under folder_root.
// archive_path then holds the name that was really opened, and the host matches it to
// "BigFile.dat" whatever the case.
TEST_F(DataFiles, ArchiveFoundUnderTheInstallFolder) {
    std::strcpy(folder_root, "install/");
    fs::create_directories("install/data");
    const std::string text = "packed";
    const ArchiveMemberSource m = member("data\\x.txt", text);
    ASSERT_EQ(plat_write_archive("install\\data\\BigFile.dat", &m, 1), 1);
    plat_load_archive("data\\bigfile.dat"); // a literal: the name is never written to
    EXPECT_EQ(archive_on, 1);
    EXPECT_STREQ(archive_path, "install/data\\BIGFILE.DAT");
    EXPECT_EQ(read_all("data\\x.txt"), "packed");

    // While an editor runs the install folder is not consulted.
    plat_reset_archive();
    map_editor_active = 1;
    plat_load_archive("data\\bigfile.dat");
    EXPECT_EQ(archive_on, 0);
}

// An archive without members is just its 4-byte count of 0. It still loads and counts as on, and
// lookups fall through to the loose files.
TEST_F(DataFiles, EmptyArchiveIsFine) {
    touch("data/loose.txt", "loose");
    load({});
    EXPECT_EQ(archive_entry_count, 0u);
    EXPECT_EQ(plat_find_archive_entry("data\\loose.txt"), -1);
    EXPECT_EQ(read_all("data\\loose.txt"), "loose");
}

TEST_F(DataFiles, NameFillingAllSixtyFourBytes) {
    // The writer refuses a 64-character name, so the image is built with a short one and then
    // patched by hand: the name after the 4-byte count, the hash 64 bytes further on.
    std::vector<u8> img = image({member("data\\x", "full name")});
    const std::string name = "DATA\\" + std::string(59, 'N');
    ASSERT_EQ(name.size(), 64u);
    std::memcpy(img.data() + 4, name.data(), 64); // no NUL left
    // Lookups go by the hash too, so it has to be worked out again for the new name and stored
    // with its lowest byte first.
    const u32 hash = plat_hash_archive_name(name.c_str());
    for (int k = 0; k < 4; ++k)
        img[4 + 64 + k] = static_cast<u8>(hash >> (8 * k));
    ASSERT_EQ(plat_write_file(ARCHIVE, img.data(), static_cast<u32>(img.size())), img.size());
    plat_load_archive(ARCHIVE);
    ASSERT_EQ(archive_on, 1);
    EXPECT_EQ(plat_find_archive_entry(name.c_str()), 0);
    // With no terminator in the stored name the comparison must stop at 64 bytes and still see a
    // longer or shorter name as different.
    EXPECT_EQ(plat_find_archive_entry((name + "X").c_str()), -1);
    EXPECT_EQ(plat_find_archive_entry(name.substr(0, 63).c_str()), -1);
    EXPECT_EQ(read_all(name.c_str()), "full name");
}

TEST_F(DataFiles, DamagedDirectoriesAreRefused) {
    touch("data/a.txt", "loose");
    const std::vector<u8> good = image({member("data\\a.txt", "first"), member("data\\b.txt", "second")});
    // Takes the image by value and returns the patched copy, so good stays whole and calls can be
    // nested to change two fields.
    auto put32 = [](std::vector<u8> v, size_t at, u32 x) {
        for (int k = 0; k < 4; ++k)
            v[at + k] = static_cast<u8>(x >> (8 * k));
        return v;
    };
    // The second entry starts at 4 + 76 = 80; its offset field lies 68 bytes further on and its
    // size field 72.
    const size_t second = 4 + ARCHIVE_ENTRY_SIZE;
    // Each case breaks one bound, some only through 32-bit wrapping. A count of 0x035E50D8 times
    // 76 is 2^32 + 32, which cut to 32 bits looks like a directory of 32 bytes that fits the
    // 167-byte file. Likewise offset 0xFFFFFFF0 plus size 0x20 wraps to 0x10. Such sums have to be
    // checked without the wrap.
    struct Case {
        const char* what;
        std::vector<u8> bytes;
    } cases[] = {
        {"shorter than a count", {1, 0}},
        {"count past the file", put32(good, 0, 3)},
        {"count whose directory size wraps", put32(good, 0, 0xFFFFFFFFu)},
        {"count x 76 wrapping 32 bits", put32(good, 0, 0x035E50D8u)},
        {"member past the end", put32(good, second + 72, 1000)},
        {"offset past the end", put32(good, second + 68, 0x7FFFFFF0u)},
        {"offset + size wrapping", put32(put32(good, second + 68, 0xFFFFFFF0u), second + 72, 0x20)},
        {"directory cut short", std::vector<u8>(good.begin(), good.begin() + 4 + ARCHIVE_ENTRY_SIZE + 10)},
    };
    for (const Case& c : cases) {
        plat_reset_archive();
        ASSERT_EQ(plat_write_file(ARCHIVE, c.bytes.data(), static_cast<u32>(c.bytes.size())), c.bytes.size());
        plat_load_archive(ARCHIVE);
        EXPECT_EQ(archive_on, 0) << c.what;
        // A refused directory must leave no pointer behind, and the archive counts as off, so
        // reads fall back to the loose file.
        EXPECT_EQ(archive_directory, nullptr) << c.what;
        EXPECT_EQ(plat_find_archive_entry("data\\a.txt"), -1) << c.what;
        EXPECT_EQ(read_all("data\\a.txt"), "loose") << c.what;
    }
    // A good one after a bad one loads.
    ASSERT_EQ(plat_write_file(ARCHIVE, good.data(), static_cast<u32>(good.size())), good.size());
    plat_load_archive(ARCHIVE);
    EXPECT_EQ(archive_on, 1);
    EXPECT_EQ(read_all("data\\b.txt"), "second");
}

TEST_F(DataFiles, MissingArchiveLeavesEverythingLoose) {
    touch("data/a.txt", "loose");
    plat_load_archive(ARCHIVE);
    EXPECT_EQ(archive_on, 0);
    EXPECT_EQ(read_all("data\\a.txt"), "loose");
}

// A size of 0 is how the writer says no. Names are compared without regard to case, since
// "data\\a" and "DATA\\A" would be the same entry to a lookup.
TEST(ArchiveWriter, RefusesWhatTheReaderCouldNotFind) {
    const std::string d = "d";
    const std::string long_name = std::string(64, 'x');
    struct Case {
        const char* what;
        std::vector<ArchiveMemberSource> members;
    } cases[] = {
        {"empty name", {{"", d.data(), 1}}},
        {"no name", {{nullptr, d.data(), 1}}},
        {"64-character name", {{long_name.c_str(), d.data(), 1}}},
        {"same name twice", {{"data\\a", d.data(), 1}, {"DATA\\A", d.data(), 1}}},
        {"bytes missing", {{"data\\a", nullptr, 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat_archive_image_size(c.members.data(), static_cast<i32>(c.members.size())), 0u)
            << c.what;
    // Null bytes are accepted when the size is 0. The image is then the count, two entries of 76
    // bytes and the single byte of data, 157 in all, far more than the 10-byte buffer below, which
    // is refused with 0.
    const ArchiveMemberSource ok[] = {{"data\\a", d.data(), 1}, {"data\\empty", nullptr, 0}};
    EXPECT_EQ(plat_archive_image_size(ok, 2), 4u + 2 * 76 + 1);
    u8 small[10];
    EXPECT_EQ(plat_build_archive_image(ok, 2, small, sizeof small), 0u);
}

} // namespace

namespace {

// The demo generator's archive reads back through the game's own lookups.
TEST_F(DataFiles, DemoArchiveReadsBack) {
    const std::string demo = std::string(DUNMERE_BIN_DIR) + "/demo/dunmere_demo";
    if (!fs::exists(demo)) GTEST_SKIP() << "demo generator not built";
    ASSERT_EQ(std::system((demo + " set > /dev/null").c_str()), 0);
    // The generator wrote its tree into "set", so that becomes the current folder for the relative
    // names, and listings of the old one no longer apply.
    fs::current_path("set");
    host_files_forget_listings();
    plat_load_archive("data\\bigfile.dat");
    ASSERT_EQ(archive_on, 1);
    FILE* f = plat_open_data_file("DATA\\DEMO.TXT", "r");
    ASSERT_NE(f, nullptr);
    char line[256];
    std::string last;
    i32 lines = 0;
    while (plat_read_data_line(line, sizeof line, f)) {
        last = line;
        ++lines;
    }
    plat_close_data_file(f);
    EXPECT_GE(lines, 2);
    EXPECT_EQ(last.find('\n'), std::string::npos); // no line end on the last line, and nothing after it
    // Every packed member matches its loose copy where one was kept.
    for (u32 i = 0; i < archive_entry_count; ++i) {
        const char* name = archive_directory[i].name;
        const u32 loose_size = plat_loose_file_size(name);
        // A size of 0 means there is no loose copy, or an empty one, and nothing to compare.
        if (!loose_size) continue;
        std::string loose(loose_size, '\0');
        // Opened through the host layer, which knows nothing of the archive, so the loose bytes
        // are compared with the member that read_all finds.
        FILE* lf = host_files_open(name, "rb");
        ASSERT_NE(lf, nullptr);
        EXPECT_EQ(std::fread(loose.data(), 1, loose.size(), lf), loose.size());
        host_files_close(lf);
        EXPECT_EQ(read_all(name), loose) << name;
    }
    // A failed ASSERT above skips this line; TearDown leaves the folder in either case.
    fs::current_path(root);
}

} // namespace

}  // namespace files_test_cpp
