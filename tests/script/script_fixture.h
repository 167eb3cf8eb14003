#pragma once
// Fresh script slots and strings, a scripted object in a known row, a few
// definitions, a package and a build-list row for the names scripts look
// up, and a private data folder for script files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ai/state_codes.h"
#include "host/dialog.h"
#include "map/packages.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "script/command_script.h"
#include "script/script_compiler.h"
#include "script/script_slots.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "support/harness.h"
#include "ui/package_table.h"

class ScriptFixture : public testing::Test {
protected:
    static constexpr i32 kRow = 40;
    static constexpr i32 kTankDef = 1;
    static constexpr i32 kBarracksDef = 2;
    static constexpr i32 kReconPackage = PACKAGE_RESERVED;
    static constexpr i32 kRifleUnit = 7;  // the build-list row's resolved unit

    void SetUp() override {
        host_dialog_reset();
        host_dialog_force_headless(true);
        scr_free_all_scripts();
        object_table[kRow] = ObjectRecord{};
        saved_def_count_ = resource_def_count;
        std::snprintf(resource_def_table[kTankDef].name, sizeof resource_def_table[kTankDef].name, "Tank");
        std::snprintf(resource_def_table[kBarracksDef].name, sizeof resource_def_table[kBarracksDef].name, "Barracks");
        resource_def_count = 3;
        hud_reset_package_tables();
        std::snprintf(package_table[kReconPackage].name, PACKAGE_NAME_SIZE, "Recon Team");
        package_count = kReconPackage + 1;
        build_row_table[0] = BuildRow{};
        std::snprintf(build_row_table[0].unit, BUILD_NAME_SIZE, "Rifle Squad");
        build_row_table[0].resolved_unit = kRifleUnit;
        build_row_count = 1;
        saved_mission_ = current_mission_number;
        saved_folder_ = skirmish_folder_index;
    }
    void TearDown() override {
        scr_free_all_scripts();
        object_table[kRow] = ObjectRecord{};
        resource_def_table[kTankDef].name[0] = '\0';
        resource_def_table[kBarracksDef].name[0] = '\0';
        resource_def_count = saved_def_count_;
        hud_reset_package_tables();
        build_row_table[0] = BuildRow{};
        build_row_count = 0;
        current_mission_number = saved_mission_;
        skirmish_folder_index = saved_folder_;
        host_dialog_force_headless(false);
    }

    // Compiles the text into slot 0 for the object in kRow; the words before the end word.
    std::vector<i32> compile(const std::string& text, i32 slot = 0) {
        const i32 length = scr_compile_text(slot, text.data(), static_cast<i32>(text.size()), kRow);
        const i32* code = script_slot_table[slot].code;
        EXPECT_GE(length, 1);
        EXPECT_EQ(code[length - 1], SOP_END);
        return std::vector<i32>(code, code + length - 1);
    }

    // Compiles text that should end the program: its exit code (-1 when it
    // returned) with the message in `said`. The fatal path frees every tracked
    // block, so the tables are forgotten, not freed, afterwards.
    int compile_exit(const std::string& text) {
        const int code = exit_code_of([&] { scr_compile_text(0, text.data(), static_cast<i32>(text.size()), kRow); });
        said = host_dialog_count() > 0 ? host_dialog_last_text() : "";
        if (code != -1) {
            std::memset(script_slot_table, 0, sizeof script_slot_table);
            std::memset(script_string_table, 0, sizeof script_string_table);
        }
        return code;
    }

    ObjectRecord& object() { return object_table[kRow]; }

    TempFolder folder;
    ExitGuard exits;
    std::string said;

private:
    i32 saved_def_count_ = 0;
    i32 saved_mission_ = 0;
    i32 saved_folder_ = 0;
};
