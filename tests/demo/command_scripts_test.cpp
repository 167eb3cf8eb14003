// The demo mission's command scripts: every object the mission ties to a
// script (an EXTRA line with script mode RUN_C2) has its file, in the
// mission's folder and in the night mission's, and every file compiles
// without a line the compiler could not use.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ai/state_codes.h"
#include "script/script_compiler.h"
#include "script/script_slots.h"
#include "support/harness.h"

namespace command_scripts_test_cpp {

namespace {

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The script numbers of the EXTRA lines that give a command script.
std::vector<int> scripted_numbers(const std::string& mission) {
    std::vector<int> numbers;
    std::istringstream lines(mission);
    std::string line;
    while (std::getline(lines, line)) {
        int role = 0, army = 0, id = 0, mode = 0, number = 0;
        if (std::sscanf(line.c_str(), "EXTRA %d %d %d %d %d", &role, &army, &id, &mode, &number) == 5 &&
            mode == SCRIPT_MODE_RUN_C2)
            numbers.push_back(number);
    }
    return numbers;
}

TEST(DemoCommandScripts, EveryScriptedObjectHasAScriptThatCompilesWhole) {
    const std::string& root = demo_data_folder();
    ASSERT_FALSE(root.empty());
    for (const char* level : {"01", "02"}) {
        SCOPED_TRACE(level);
        const std::vector<int> numbers = scripted_numbers(read_text(root + "/data/missions/miss" + level + ".mis"));
        // The tank, the boat, the barracks and the plane of the I.L.A.
        EXPECT_EQ(numbers.size(), 4u);
        for (int n : numbers) {
            char name[64];
            std::snprintf(name, sizeof name, "/data/sbms/level%s/cbms%04d.qws", level, n);
            const std::string text = read_text(root + name);
            ASSERT_FALSE(text.empty()) << name;
            const i32 length = scr_compile_text(0, text.data(), static_cast<i32>(text.size()), -1);
            EXPECT_GT(length, 1) << name;
            EXPECT_EQ(script_compile_dropped_lines, 0) << name;
            // Every jump lands on a label the script defines.
            const i32* code = script_slot_table[0].code;
            for (i32 at = 0; at < length - 1; at += scr_opcode_words(code[at])) {
                ASSERT_GT(scr_opcode_words(code[at]), 0) << name;
                if (code[at] == SOP_GOTO || code[at] == SOP_GOSUB) EXPECT_GE(code[at + 1], 0) << name;
            }
        }
    }
    scr_free_all_scripts();
}

}  // namespace

}  // namespace command_scripts_test_cpp
