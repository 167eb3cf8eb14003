#pragma once
// The demo data set copied into a private folder, with the definition and
// package tables emptied before and after each test, in single play.
#include <gtest/gtest.h>

#include <string>

#include "map/res_graphics.h"
#include "map/res_reader.h"
#include "net/net_state.h"
#include "render3d/model.h"
#include "sim/resource_defs.h"
#include "support/harness.h"
#include "ui/package_table.h"

class DemoDefinitions : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(copy_demo_data(folder.root()));
        net_state = NET_STATE_OFF;
        def_unload_all();
        def_graphics_release_all();
        hud_reset_package_tables();
    }
    void TearDown() override {
        hud_reset_package_tables();
        def_graphics_release_all();
        def_unload_all();
    }
    // Reads a file's pass 0 and returns what the reader complained about.
    std::string load(const char* path) {
        ::testing::internal::CaptureStderr();
        def_parse_file(path, 0);
        return ::testing::internal::GetCapturedStderr();
    }
    // The model a definition of that name draws with; null when there is none.
    static ModelRecord* model_of(const char* name) {
        const i32 d = def_find_by_name(name);
        return d < 1 ? nullptr : mdl_row(def_model_of_word(resource_def_table[d].graphic));
    }
    TempFolder folder;
};
