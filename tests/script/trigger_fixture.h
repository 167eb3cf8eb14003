#pragma once
// A private data folder and fresh trigger tables; files are written as
// data\missions\t.trg and read the way the mission loader reads them.
#include <gtest/gtest.h>

#include <string>

#include "host/dialog.h"
#include "script/triggers.h"
#include "sim/mission_state.h"
#include "support/harness.h"

// The line n times, each ended.
inline std::string repeat(const std::string& line, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += line + "\n";
    return s;
}

class TriggerFile : public testing::Test {
protected:
    void SetUp() override {
        host_dialog_reset();
        host_dialog_force_headless(true);
        phase_plan.current_phase = 1;
        trigger_switches = TriggerSwitches{};
        next_mission_number = -1;
        trig_reset_mission_tables();
    }
    void TearDown() override {
        trig_free_objective_lines();
        trig_reset_mission_tables();
        host_dialog_force_headless(false);
    }
    void load(const std::string& text) {
        folder.write("data/missions/t.trg", text);
        trig_reset_mission_tables();
        trig_load_mission_triggers("data\\missions\\t.trg");
    }
    // The exit code of loading the text (-1: it returned), the fatal text in `said`.
    int load_exit(const std::string& text) {
        const int code = exit_code_of([&] { load(text); });
        said = host_dialog_count() > 0 ? host_dialog_last_text() : "";
        return code;
    }
    static const char* text(i32 kind, i32 record) { return trigger_message_table[kind][record]; }

    TempFolder folder;
    ExitGuard exits;
    std::string said;
};
