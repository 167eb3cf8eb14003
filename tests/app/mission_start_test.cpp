// dunmere2 started on the demo data as a player would start it, headless:
// with -M2 it goes straight into the demo mission and keeps running until the
// window is closed; without switches it waits at the menus.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/harness.h"

namespace mission_start_test_cpp {

namespace {

struct GameRun {
    int exit_code;  // -1 when the program did not exit normally
    std::string errors;
};

GameRun run_game(const TempFolder& folder, const std::string& args, int pumps) {
    const std::string log = folder.path() + "/stderr.txt";
    const std::string command = "cd '" + folder.root() + "' && DUNMERE_CLOSE_AFTER_PUMPS=" + std::to_string(pumps) +
                                " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 240 '" +
                                std::string(DUNMERE_BIN_DIR) + "/src/dunmere2' " + args + " 2>'" + log + "'";
    const int status = std::system(command.c_str());
    std::stringstream errors;
    errors << std::ifstream(log).rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, errors.str()};
}

TEST(MissionStart, DemoMissionRunsUntilTheWindowCloses) {
    struct Case {
        const char* args;
    };
    const Case cases[] = {{"-G1 -M2"}, {"-M2"}, {"-G1"}};
    for (const Case& c : cases) {
        TempFolder folder;
        ASSERT_TRUE(copy_demo_data(folder.root()));
        const GameRun r = run_game(folder, c.args, 120);
        EXPECT_EQ(r.exit_code, 0) << c.args << "\n" << r.errors;
        EXPECT_EQ(r.errors.find("ERROR"), std::string::npos) << c.args << "\n" << r.errors;
        EXPECT_EQ(r.errors.find("runtime error"), std::string::npos) << c.args << "\n" << r.errors;
    }
}

}  // namespace

}  // namespace mission_start_test_cpp
