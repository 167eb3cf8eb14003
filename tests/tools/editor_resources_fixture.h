/*
 * Gives each test the same empty starting state for the program-wide resource tables, then lets it
 * load a resource list from text and look at the result. SetUp empties the tables before it raises
 * the editor flag and writes the art files. A test then passes list text to load, which stores it
 * as the tileset file and runs the editor's loader, and finds records by name. Those tables
 * outlive a test, so TearDown empties them again.
 */
#pragma once
// The mission editor's resource lists without its screen: a private data
// folder with a few pictures and a sprite, empty object, definition and
// package tables, the editor's flag on, and message boxes that answer
// headless and keep their texts.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/dialog.h"
#include "map/editor_state.h"
#include "media/image.h"
#include "media/sprite_writer.h"
#include "platform/memory.h"
#include "render3d/cammo.h"
#include "render3d/model.h"
#include "script/roe.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "support/harness.h"
#include "tools/editor_resources.h"
#include "ui/package_table.h"

namespace edres_test {

// A picture whose pixels tell it apart from the others by seed.
inline void write_picture(const std::string& path, i32 w, i32 h, u16 seed) {
    std::vector<u16> px(static_cast<size_t>(w * h));
    // The step of 13 keeps the pictures' values apart: seed 1 on 8 x 4 runs from 977 to 1380, and
    // seed 2 starts at 1954.
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = static_cast<u16>((seed * 977 + i * 13) & 0x7FFF);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // A failed assertion here returns from this helper only; the caller carries on with the test
    // marked as failed.
    ASSERT_EQ(img_write_tga(path.c_str(), px.data(), w, h), 1);
}

inline void write_sprite(const std::string& path, i32 frames) {
    std::vector<std::vector<u16>> pixels;
    std::vector<SpriteFrameSource> sources;
    for (i32 f = 0; f < frames; ++f)
        pixels.emplace_back(6 * 4, static_cast<u16>(0x1000 + f));
    // Each source borrows its pixel pointer, so pixels has to stay alive until the write below
    // returns.
    for (const auto& p : pixels)
        sources.push_back({6, 4, p.data(), nullptr, 0, nullptr, nullptr});
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_EQ(img_write_sprite_file(path.c_str(), SPRITE_FILE_PLAIN, sources.data(), frames), 1);
}

// True while the memory table holds the block.
inline bool block_is_live(const void* pointer) {
    if (!pointer) return false;
    for (const MemoryBlock& b : memory_block_table)
        if (b.pointer == pointer) return true;
    return false;
}

class EditorResources : public ::testing::Test {
  protected:
    void SetUp() override {
        host_dialog_reset();
        host_dialog_force_headless(true);
        clear();
        mission_editor_active = 1;
        write_picture("data/art/a.tga", 8, 4, 1);
        write_picture("data/art/b.tga", 8, 4, 2);
        write_picture("data/art/c.tga", 8, 4, 3);
        write_picture("data/art/icon.tga", 4, 4, 4);
        write_sprite("data/art/s.spr", 3);
    }
    void TearDown() override {
        clear();
        mission_editor_active = 0;
        host_dialog_reset();
        host_dialog_force_headless(false);
    }

    // Writes the tileset file the editor reads for tileset 1.
    void tileset_file(const std::string& text, i32 tileset = 1) {
        // Every number other than 1 writes the snow file, while ed_tileset takes the number as
        // given.
        folder_.write(tileset == 1 ? "data/maps/desert.res" : "data/maps/snow.res", text);
        ed_tileset = tileset;
    }
    // Always loads as tileset 1; for another, call tileset_file with its number and then the
    // loader.
    i32 load(const std::string& text) {
        tileset_file(text);
        return ed_load_global_resources();
    }
    // The global record of that name, or null.
    static ResourceDef* global(const char* name) {
        // With duplicate names the lowest index wins, and info and global_index follow the same
        // choice.
        for (i32 i = 0; i < editor_global_resource_count; ++i)
            if (std::strcmp(editor_global_resource_table[i].name, name) == 0)
                return &editor_global_resource_table[i];
        return nullptr;
    }
    static EdResourceInfo* info(const char* name) {
        const ResourceDef* d = global(name);
        // The info table runs parallel to the resource table, so the record's offset in one
        // indexes the other.
        return d ? &editor_global_resource_info[d - editor_global_resource_table] : nullptr;
    }
    static i32 global_index(const char* name) {
        const ResourceDef* d = global(name);
        return d ? static_cast<i32>(d - editor_global_resource_table) : -1;
    }
    // A null text becomes an empty string, since std::string can't be built from null.
    static std::string last_message() { return host_dialog_last_text() ? host_dialog_last_text() : ""; }
    const TempFolder& folder() const { return folder_; }

  private:
    static void clear() {
        ed_free_global_resources();
        def_unload_all();
        resource_def_count = 0;
        obj_reset_tables();
        static_object_count = 0;
        object_count = 0;
        hud_reset_package_tables();
        mdl_free_all();
        std::memset(cammo_names, 0, sizeof cammo_names);
        std::memset(ed_kept_package_names, 0, sizeof ed_kept_package_names);
        ed_package_names_kept = 0;
        ed_tileset = 1;
        ed_current_global_resource = 0;
        ed_current_mission_resource = 0;
        roe_reset_defaults();
    }

    // As a member, the folder exists before SetUp and until after TearDown.
    TempFolder folder_;
    ExitGuard exits_;
};

} // namespace edres_test
