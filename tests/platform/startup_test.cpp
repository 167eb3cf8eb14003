/*
 * Checks what happens between launch and exit: parsing the command line, the message boxes, the
 * fatal exit and the wait at shutdown. The parser writes its results to globals and restores their
 * defaults at the start of each parse, so a test parses one line and then reads those globals. The
 * folder switch goes further and writes to the registry, which is why its tests need a temporary
 * config folder and headless dialogs. Paths that end the program run through a helper that returns
 * the exit code.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <cstdlib>
#include <string>

#include "host/clock.h"
#include "host/dialog.h"
#include "host/keys.h"
#include "host/window.h"
#include "platform/folders.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "support/harness.h"

namespace startup_test_cpp {

namespace {

// A command line and the globals expected after parsing it. start_default is the network start
// used when no S switch is given, and arg_count includes the row reserved for the program, so a
// line without switches gives 1.
struct LaunchCase {
    const char* name;
    const char* line;
    i32 start_default;
    i32 role, role_switch;
    const char* address;
    const char* player;
    i32 windowed, start_map, arg_count;
};

// With -S the role switch is the digit plus one: S0 gives 1 and S2 gives 3. A token ends at a dash
// after a blank or hash, so -M-3 stays whole and reads as -3, while -P starts a token even in the
// middle of one. In the row -M12-PBob the map is therefore 1, as the character just before -P does
// not reach the number. A blank followed by a plain word joins the token before it, which keeps
// John Smith together.
const LaunchCase launch_cases[] = {
    {"join build, no switches", "dunmere", NETWORK_START_JOIN, -1, 1, "0", "", 0, 0, 1},
    {"menu build, no switches", "dunmere2", NETWORK_START_MENU, 0, 0, "", "", 0, 0, 1},
    {"S0 joins", "dunmere2 -S0", NETWORK_START_MENU, -1, 1, "", "", 0, 0, 2},
    {"S2 hosts", "dunmere2 -S2", NETWORK_START_MENU, -2, 3, "", "", 0, 0, 2},
    {"an S switch overrides the join default", "dunmere -S2", NETWORK_START_JOIN, -2, 3, "", "", 0, 0, 2},
    {"player name with a blank", "dunmere2 -PJohn Smith -G1", NETWORK_START_MENU, 0, 0, "", "John Smith", 1,
     0, 3},
    {"quoted player name", "dunmere2 \"-PJohn Smith\" -M4", NETWORK_START_MENU, 0, 0, "", "John Smith", 0, 4,
     3},
    {"a player name always starts a token", "dunmere2 -M12-PBob", NETWORK_START_MENU, 0, 0, "", "Bob", 0, 1,
     3},
    {"N keeps the dotted address before a port", "dunmere2 -N127.0.0.1:2300", NETWORK_START_MENU, 0, 0,
     "127.0.0.1", "", 0, 0, 2},
    {"hash separates switches", "dunmere2#-G1#-M7", NETWORK_START_MENU, 0, 0, "", "", 1, 7, 3},
    {"program path with a blank", "\"/opt/war games/dunmere2\" -G1", NETWORK_START_MENU, 0, 0, "", "", 1, 0,
     2},
    {"later switches win", "dunmere2 -M3 -M4", NETWORK_START_MENU, 0, 0, "", "", 0, 4, 3},
    {"non-numbers leave the field alone", "dunmere2 -Mabc -G", NETWORK_START_MENU, 0, 0, "", "", 0, 0, 3},
    {"negative numbers read", "dunmere2 -M-3", NETWORK_START_MENU, 0, 0, "", "", 0, -3, 2},
    {"unknown letters and plain words are ignored", "dunmere2 -Q5 extra /G1 -M2", NETWORK_START_MENU, 0, 0,
     "", "", 0, 2, 4}, // "-Q5+extra", "/G1", "-M2"
    {"empty command line", "", NETWORK_START_MENU, 0, 0, "", "", 0, 0, 1},
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of LaunchCase. Without it, a failure would show the raw bytes of the struct.
void PrintTo(const LaunchCase& c, std::ostream* os) {
    *os << c.name;
}

class LaunchTable : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(LaunchTable, Parses) {
    const LaunchCase& c = GetParam();
    plat_parse_command_line(c.line, c.start_default);
    EXPECT_EQ(network_role, c.role);
    EXPECT_EQ(net_role_switch, c.role_switch);
    EXPECT_STREQ(net_host_address, c.address);
    EXPECT_STREQ(launch_player_name, c.player);
    EXPECT_EQ(windowed_display, c.windowed);
    EXPECT_EQ(start_map_number, c.start_map);
    EXPECT_EQ(launch_arg_count, c.arg_count);
}

// Generated test names may hold letters, digits and underscores and must be unique, so "S0 joins"
// becomes S0_joins. Two case names that differ just in punctuation would collide here.
INSTANTIATE_TEST_SUITE_P(CommandLine, LaunchTable, ::testing::ValuesIn(launch_cases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST(CommandLine, EveryFlagSwitch) {
    // B is given 0 because its setting is on by default, so a 1 would prove nothing. The second
    // parse below shows that default coming back.
    plat_parse_command_line("dunmere2 -B0 -E2 -F9 -G1 -H1 -L1 -T1 -V1", NETWORK_START_MENU);
    EXPECT_EQ(mesh_loader_prefers_bse, 0);
    EXPECT_EQ(editor_mode, EDITOR_MODE_MISSION);
    EXPECT_EQ(windowed_display, 1);
    EXPECT_EQ(hardware_3d_requested, 1);
    EXPECT_EQ(model_viewer_mode, 1);
    EXPECT_EQ(timing_overlay_on, 1);
    EXPECT_EQ(sound_tool_mode, 1);
    // A second parse starts from the defaults again.
    plat_parse_command_line("dunmere2", NETWORK_START_MENU);
    EXPECT_EQ(mesh_loader_prefers_bse, 1);
    EXPECT_EQ(editor_mode, 0);
}

TEST(CommandLine, KeepsTheFirstNineteenSwitches) {
    std::string line = "dunmere2";
    // Numbering the switches shows which ones were kept. Row 0 is the program's, so 20 rows leave
    // space for 19 switches. The rest are dropped, and although later switches normally win, the
    // map stays at 19 instead of reaching 25.
    for (int i = 1; i <= 25; ++i)
        line += " -M" + std::to_string(i);
    plat_parse_command_line(line.c_str(), NETWORK_START_MENU);
    EXPECT_EQ(launch_arg_count, 20);
    EXPECT_STREQ(launch_args[19], "-M19");
    EXPECT_EQ(start_map_number, 19);
}

TEST(CommandLine, CutsLongValues) {
    // Both values are longer than their fields: 80 characters are cut to 63 and 150 to 111. They
    // differ in length and content, so an overrun from one into the other would be noticed.
    const std::string name(80, 'n');
    const std::string address(150, '1');
    plat_parse_command_line(("dunmere2 -P" + name + " -N" + address).c_str(), NETWORK_START_MENU);
    EXPECT_EQ(std::string(launch_player_name), name.substr(0, 63));
    EXPECT_EQ(std::string(net_host_address), address.substr(0, 111));
    // The copy of the line itself holds 511 characters at most.
    const std::string huge = "dunmere2 -M" + std::string(700, '9');
    plat_parse_command_line(huge.c_str(), NETWORK_START_MENU);
    EXPECT_EQ(std::string(launch_command_line).size(), 511u);
    EXPECT_EQ(std::string(launch_args[1]).size(), 255u);
    EXPECT_EQ(start_map_number, 0x7FFFFFFF);
}

TEST(CommandLine, RowsHoldTheRewrittenTokens) {
    plat_parse_command_line("dunmere2 -PJohn Smith", NETWORK_START_MENU);
    // Blanks inside a token are stored as plus signs in the rows, while launch_player_name gets
    // them back as blanks. Code that reads a row directly sees the rewritten form.
    EXPECT_STREQ(launch_args[1], "-PJohn+Smith");
    // Row 0 is counted in launch_arg_count but left empty, so the program name cannot be read from
    // it.
    EXPECT_STREQ(launch_args[0], "");
}

// Runs the whole program in this process until it exits.
struct Boxes : ::testing::Test {
    ExitGuard exits;
    void SetUp() override {
        // Clears the recorded text, title and any scripted answer, so that each check refers to a
        // box raised by its own test.
        host_dialog_reset();
        host_dialog_force_headless(true);
    }
    void TearDown() override { host_dialog_force_headless(false); }
};

TEST_F(Boxes, MessageIsFormattedAndTitledWithThreeDots) {
    EXPECT_EQ(plat_show_message("Bad Targa Filename %s", "x.tga"), HOST_ANSWER_OK);
    EXPECT_STREQ(host_dialog_last_title(), "...");
    EXPECT_STREQ(host_dialog_last_text(), "Bad Targa Filename x.tga");
}

TEST_F(Boxes, LongMessagesAreCutNotOverrun) {
    const std::string big(1000, 'x');
    plat_show_message("%s", big.c_str());
    // The formatted text is 1000 characters long and the box keeps the first 299.
    EXPECT_EQ(std::string(host_dialog_last_text()), big.substr(0, 299));
}

TEST_F(Boxes, YesNoDefaultsToNo) {
    // No answer has been scripted, so this is the headless default. It must be the harmless
    // choice: an unattended run should not confirm a question.
    EXPECT_EQ(plat_ask_yes_no("Quit?"), 0);
    EXPECT_STREQ(host_dialog_last_title(), ".....");
    host_dialog_script_answer(HOST_ANSWER_YES);
    EXPECT_EQ(plat_ask_yes_no("Quit?"), 1);
    host_dialog_script_answer(HOST_ANSWER_NO);
    EXPECT_EQ(plat_ask_yes_no("Quit?"), 0);
}

TEST_F(Boxes, FatalShowsTheTextAsIsAndExitsWithOne) {
    // The text has percent signs but no arguments to match. Using it as a format would read
    // arguments that do not exist, so it must reach the box unchanged, unlike the text given to
    // plat_show_message.
    EXPECT_EQ(exit_code_of([] { plat_fatal("100% broken %s %d"); }), EXIT_CODE_FAILURE);
    EXPECT_STREQ(host_dialog_last_text(), "100% broken %s %d");
    EXPECT_STREQ(host_dialog_last_title(), "...");
}

TEST(Shutdown, AltF4ClosesAndTheShutdownWaitsForF4) {
    FakeClock clock;
    ExitGuard exits;
    MainWindow window;
    ASSERT_TRUE(window.ok());
    // Alt has to go down before F4 for the pair to count as a request to close. Alt is released
    // first, which leaves the release of F4 as the last event, the one deferred below.
    inject_key(VK_MENU, true);
    inject_key(VK_F4, true);
    inject_key(VK_MENU, false);
    inject_key(VK_F4, false);
    host_inject_defer_last(3); // F4 comes up only while the shutdown waits
    // Taken after the window is up and the events are queued, so the difference below counts the
    // collections made by the frame and the shutdown, not those of the setup.
    const i32 before = host_window_collections();
    // One frame is enough: it sees the close request and goes into the shutdown without returning,
    // so the wait for F4 happens inside this call.
    const int code = exit_code_of([] { plat_pump_frame(); });
    EXPECT_EQ(code, EXIT_CODE_QUIT);
    EXPECT_EQ(quit_code, 2);
    // The shutdown kept collecting events until F4 came up.
    EXPECT_GE(host_window_collections() - before, 4);
    EXPECT_FALSE(host_key_down(VK_F4));
}

} // namespace

namespace {

TEST(CommandLine, FolderSwitchKeepsBlanksAndPlusSigns) {
    // Must exist before the parse, because -R writes to the registry during parsing and would
    // otherwise reach the user's own store.
    TempFolder folder;
    host_dialog_force_headless(true);
    // The folder contains both a blank and real plus signs, so undoing the row rewriting by
    // turning each plus into a blank would spoil it. The value ends at the blank before -G1, and
    // that switch must still be seen.
    plat_parse_command_line("dunmere2 -R/srv/My C++ Games/ -G1", NETWORK_START_MENU);
    host_dialog_force_headless(false);
    EXPECT_EQ(windowed_display, 1);
    char value[256] = "";
    ASSERT_TRUE(plat_read_registry_string("DIRTREE", value));
    EXPECT_STREQ(value, "/srv/My C++ Games/");
    ASSERT_TRUE(plat_read_registry_string("DATATREE", value));
    EXPECT_STREQ(value, "/srv/My C++ Games/data\\");
    ASSERT_TRUE(plat_read_registry_string("VIDTREE", value));
    EXPECT_STREQ(value, "/srv/My C++ Games/vids\\");
}

// -R sets its three values in a hand-edited store and leaves every other
// line as the player wrote it.
TEST(CommandLine, FolderSwitchKeepsTheRestOfAHandEditedStore) {
    TempFolder folder;
    std::filesystem::create_directories(folder.config() + "/dunmere");
    const std::string before = "# my notes\n"
                               "a line without an equals sign\n"
                               "DataTree=old data\n"
                               "DATATREE=a repeat nobody reads\n"
                               "Other=kept\n";
    // The temporary stream is closed at the end of the statement, so the whole text is on disk
    // before the parser opens the store. Binary mode keeps the line endings exactly as written,
    // which the byte-for-byte comparison below depends on.
    std::ofstream(folder.config() + "/dunmere/registry", std::ios::binary) << before;
    host_dialog_force_headless(true);
    plat_parse_command_line("dunmere2 -R/games/", NETWORK_START_MENU);
    host_dialog_force_headless(false);
    std::ifstream in(folder.config() + "/dunmere/registry", std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // DataTree already has a line, so its first match is changed in place and the repeat in
    // capitals stays. DirTree and VidTree have none and are appended at the end, in the order they
    // are written.
    EXPECT_EQ(after, "# my notes\n"
                     "a line without an equals sign\n"
                     "DataTree=/games/data\\\n"
                     "DATATREE=a repeat nobody reads\n"
                     "Other=kept\n"
                     "DirTree=/games/\n"
                     "VidTree=/games/vids\\\n");
}

} // namespace

}  // namespace startup_test_cpp
