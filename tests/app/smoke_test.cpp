// The real programs, started as a player would start them, headless.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/harness.h"

namespace smoke_test_cpp {

namespace {

struct ProgramExit {
    int exit_code;  // -1 when the program did not exit normally
    std::string errors;
};

// Starts a program in the temporary data root with the window closed after
// some pumps; a stuck program is stopped after a minute.
ProgramExit run_program(const TempFolder& folder, const std::string& program, const std::string& args,
                        const std::string& environment = "") {
    const std::string log = folder.path() + "/stderr.txt";
    const std::string command = "cd '" + folder.root() + "' && " + environment +
                                " DUNMERE_CLOSE_AFTER_PUMPS=8 SDL_VIDEODRIVER=offscreen " +
                                "SDL_AUDIODRIVER=dummy timeout 60 '" + std::string(DUNMERE_BIN_DIR) + "/src/" +
                                program + "' " + args + " 2>'" + log + "'";
    const int status = std::system(command.c_str());
    std::stringstream errors;
    errors << std::ifstream(log).rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, errors.str()};
}

// Closing the window is a normal end: code 0. A failure is 1.
TEST(Smoke, ProgramsStartPumpAndCloseWithCodeZero) {
    struct Case {
        const char* program;
        const char* args;
        int code;
    };
    const Case cases[] = {
        {"dunmere2", "-G1", 0},
        {"dunmere2", "", 0},  // full screen
        // Nobody hosts a game here: the join searches (for 20 s before it
        // asks) until the window is closed.
        {"dunmere", "-G1 \"-PJohn Smith\"", 0},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        ASSERT_TRUE(copy_demo_data(folder.root()));
        // The search of the local network stays on this machine.
        std::filesystem::create_directories(folder.config() + "/dunmere");
        std::ofstream(folder.config() + "/dunmere/registry") << "NetSearchAddress=127.0.0.1\n";
        const ProgramExit r = run_program(folder, c.program, c.args);
        EXPECT_EQ(r.exit_code, c.code) << c.program << " " << c.args << "\n" << r.errors;
    }
}

// -H1 asks for the 3D device: the headless driver's OpenGL has it; a driver
// that cannot give a 3.3 core context, or no OpenGL at all, leaves the game
// in software, and the player is told why.
TEST(Smoke, HardwareThreeDRunsThroughTheDeviceOrSaysWhyNot) {
    const char* no_context = "Creation of Direct3D interface failed.";
    const char* no_window = "Direct Draw 3D Object Failed";
    struct Case {
        const char* args;
        const char* environment;
        const char* why;  // null: nothing to say
    };
    const Case cases[] = {
        {"-H1 -G1", "", nullptr},
        {"-H1", "", nullptr},
        {"-H1 -G1", "MESA_GL_VERSION_OVERRIDE=3.0", no_context},
        {"-H1", "MESA_GL_VERSION_OVERRIDE=3.0", no_context},
        {"-H1 -G1", "SDL_VIDEO_EGL_DRIVER=/nonexistent/libEGL.so", no_window},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.args << " " << c.environment);
        TempFolder folder;
        ASSERT_TRUE(copy_demo_data(folder.root()));
        const ProgramExit r = run_program(folder, "dunmere2", c.args, c.environment);
        EXPECT_EQ(r.exit_code, 0) << r.errors;
        for (const char* said : {no_context, no_window})
            EXPECT_EQ(r.errors.find(said) != std::string::npos, said == c.why) << r.errors;
    }
}

TEST(Smoke, WithoutADataFolderItSaysWhereItLooked) {
    TempFolder folder;
    std::filesystem::remove_all(folder.root() + "/data");
    const ProgramExit r = run_program(folder, "dunmere2", "-G1");
    EXPECT_EQ(r.exit_code, 1) << r.errors;
    EXPECT_NE(r.errors.find("No data folder in " + folder.root()), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("holds data/"), std::string::npos) << r.errors;
}

}  // namespace

}  // namespace smoke_test_cpp
