#pragma once
// The map editor's tables without its screen: a clean terrain store with the
// editor's 16000-tile library, empty object tables, a private data folder,
// and message boxes that answer what the test queued (headless).
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "host/dialog.h"
#include "map/editor_state.h"
#include "map/map_project.h"
#include "map/terrain.h"
#include "media/draw_target.h"
#include "sim/objects.h"
#include "support/harness.h"
#include "tools/editor_tiles.h"
#include "tools/map_editor.h"
#include "tools/sector_images.h"

namespace editor_test {

using Picture = std::array<u16, TILE_PIXELS>;
using Numbers = std::array<u16, MAP_SECTOR_TILES>;

// No two seeds give the same picture, and none holds the empty colour.
inline Picture tile_picture(u16 seed) {
    Picture p{};
    for (i32 i = 0; i < TILE_PIXELS; ++i) {
        p[i] = static_cast<u16>((seed * 131 + i * 7) & 0x7FFF);
        if (p[i] == TILE_PLACEHOLDER_PIXEL) p[i] = 1;
    }
    return p;
}

inline std::vector<u8> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::vector<u8> fixture(const std::string& name) { return read_bytes(std::string(DUNMERE_FIXTURES) + "/" + name); }

inline std::vector<u16> words_of(const std::vector<u8>& bytes, size_t from = 0) {
    std::vector<u16> out;
    for (size_t i = from; i + 1 < bytes.size(); i += 2) out.push_back(static_cast<u16>(bytes[i] | bytes[i + 1] << 8));
    return out;
}

class EditorTables : public ::testing::Test {
protected:
    void SetUp() override {
        saved_target_ = draw_target;
        draw_target = DrawTarget{};
        clear();
        host_dialog_reset();
        host_dialog_force_headless(true);
        map_editor_active = 1;
        map_reset_tiles(1);
        map_reset_sectors(1);
    }
    void TearDown() override {
        clear();
        map_editor_active = 0;
        host_dialog_reset();
        host_dialog_force_headless(false);
        draw_target = saved_target_;
    }

    // Answers for the coming yes/no questions, in order.
    static void answers(std::initializer_list<bool> yes) {
        for (bool a : yes) host_dialog_script_answer(a ? HOST_ANSWER_YES : HOST_ANSWER_NO);
    }

    // Adds tiles of the given seeds; returns their numbers.
    static std::vector<i32> add_tiles(std::initializer_list<u16> seeds) {
        std::vector<i32> out;
        for (u16 s : seeds) {
            const Picture p = tile_picture(s);
            out.push_back(map_add_tile(p.data()));
        }
        return out;
    }

    static i32 add_sector_of(const Numbers& n) { return map_add_sector(n.data()); }
    static Numbers filled(u16 t) {
        Numbers n;
        n.fill(t);
        return n;
    }
    static Numbers sector_numbers(i32 s) {
        Numbers n{};
        std::memcpy(n.data(), map_sector_table[s].tiles, sizeof n);
        return n;
    }

    // A lodgement of the overlay at (x, y), with the static row the editor
    // places from it.
    static void add_lodgement(u32 overlay, f32 x, f32 y) {
        const i32 i = obj_append_lodgement(overlay, x, y);
        ASSERT_GE(i, 0);
        placement_table[i] = lodgement_table[i];
        object_count = static_object_count;
    }

    void write(const std::string& relative, const std::vector<u8>& bytes) {
        folder_.write(relative, std::string(bytes.begin(), bytes.end()));
    }
    std::string root() const { return folder_.root(); }

private:
    static void clear() {
        map_reset_terrain_store();
        obj_reset_tables();
        std::memset(lodgement_table, 0, sizeof lodgement_table);
        static_object_count = 0;
        object_count = 0;
        map_editor = MapEditorState{};
        map_editor_animating = 0;
        editor_current_tile = 0;
        editor_current_overlay = 0;
        editor_view_x = editor_view_y = 0;
        editor_class_view = 0;
        ed_tile_brush_count = 0;
        for (u16& b : ed_tile_brush) b = ED_BRUSH_EMPTY;
        ed_remembered_sector = -1;
        ed_global_tile_replace = 0;
        std::memset(map_crop_rect, 0, sizeof map_crop_rect);
        std::memset(ed_crop_lines, 0, sizeof ed_crop_lines);
    }

    DrawTarget saved_target_{};
    TempFolder folder_;
    ExitGuard exits_;
};

}  // namespace editor_test
