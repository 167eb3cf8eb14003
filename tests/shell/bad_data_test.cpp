// Damaged data that parses cleanly, through the game's own load and a run of
// the demo mission: lodgement records off the map or not numbers at all, a
// LODGE line at the ends of the i32 range, a trigger file's start view there
// with the mouse scrolling at the edges. The sanitizer build stops on any
// number that wraps; every build checks what the game made of the data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>

#include "host/dialog.h"
#include "map/mission_load.h"
#include "map/terrain.h"
#include "shell/camera.h"
#include "shell/shell_words.h"
#include "sim/map_bounds.h"
#include "sim/objects.h"
#include "support/game_harness.h"
#include "support/harness.h"

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// One 44-byte lodgement record standing at (x, y); the rest zero.
std::string lodgement_at(f32 x, f32 y) {
    std::string r(44, '\0');
    std::memcpy(&r[4], &x, 4);
    std::memcpy(&r[8], &y, 4);
    return r;
}

void every_position_is_inside_the_world() {
    for (i32 row = 0; row < object_count; ++row) {
        if (obj_row_is_free(row)) continue;
        const PlacementRecord& p = placement_table[row];
        EXPECT_TRUE(obj_position_acceptable(p.x, p.y)) << "row " << row << " at " << p.x << ", " << p.y;
    }
}

struct Family {
    const char* what;
    const char* file;
    std::function<std::string(const std::string&)> damage;
    std::function<void()> check;  // after the load, before the run
};

TEST(BadData, EachFamilyOfDamagedFilesLoadsAndRunsWithoutWrapping) {
    const f32 inf = std::numeric_limits<f32>::infinity();
    i32 statics = -1;
    const Family families[] = {
        {"lodgements", "data/maps/demo.lod",
         [&](const std::string& lod) {
             statics = static_cast<i32>(lod.size() / 44);
             return lod + lodgement_at(std::nanf(""), 100.0f) + lodgement_at(inf, -inf) +
                    lodgement_at(3.0e9f, -3.0e9f) + lodgement_at(-2147483648.0f, 500.0f) + lodgement_at(1.0e6f, 1.0e6f);
         },
         [&] {
             EXPECT_EQ(static_object_count, statics) << "only the damaged records are left out";
             EXPECT_NE(std::strstr(host_dialog_last_text(), "demo.lod Is Damaged"), nullptr) << host_dialog_last_text();
         }},
        {"missions", "data/missions/miss01.mis",
         [](const std::string& mis) {
             return mis + "\r\nLODGE Tank 1 -2147483648 -2147483648 0 0 0 0 0 \"Lost\"\r\n"
                          "LODGE Tank 1 2147483647 2147483647 0 0 0 0 0 \"Far\"\r\n"
                          "EXTRA 0 2 77 3 1 0\r\n";
         },
         [] {
             for (i32 row = 0; row < object_count; ++row)
                 EXPECT_TRUE(obj_row_is_free(row) || std::strcmp(object_table[row].name, "Lost") != 0) << row;
         }},
        {"triggers", "data/missions/miss01.trg",
         [](const std::string& trg) {
             std::string out = trg;
             const size_t at = out.find("GAME_STARTPOS");
             out.replace(at, out.find('\n', at) - at, "GAME_STARTPOS 2147483647 -2147483648 0\r");
             return out;
         },
         [] {
             EXPECT_EQ(camera_x, OBJ_COORD_LIMIT);
             EXPECT_EQ(camera_y, -OBJ_COORD_LIMIT);
         }},
    };
    for (const Family& f : families) {
        SCOPED_TRACE(f.what);
        GameHarness game;
        if (!game.ok()) GTEST_SKIP() << "no demo data set or window";
        write_file(f.file, f.damage(read_file(f.file)));
        host_dialog_reset();
        // As the front end prepares a mission: header and triggers, then the rest.
        def_load_mission_header_and_triggers(1);
        ASSERT_TRUE(game.load_mission(1));
        f.check();
        every_position_is_inside_the_world();
        // The mouse in the top left corner scrolls the view every frame; the
        // view is held to the map whatever the trigger file said.
        bool view_on_map = true;
        const i32 result = game.run_mission(
            [&](i32 frame) {
                if (frame == 0) inject_mouse_move(0, 0);
                if (frame < 2) return;
                view_on_map = view_on_map && camera_x >= 0 && camera_x <= map_width_cells * MAP_CELL_SIZE &&
                              camera_y >= 0 && camera_y <= map_height_cells * MAP_CELL_SIZE;
                if (frame == 119) every_position_is_inside_the_world();
            },
            120);
        EXPECT_TRUE(game.stopped_by_limit()) << "the mission ran its frames, result " << result;
        EXPECT_TRUE(view_on_map);
    }
}

}  // namespace
