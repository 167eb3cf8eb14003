// The collision-mask editor played as an author meets it: a hidden window,
// the fake clock, keys and clicks injected once a frame, tables built here.
#include "tools/collision_editor.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "tool_fixture.h"
#include "tools/map_editor.h"

namespace collision_editor_test_cpp {

namespace {

using namespace tool_test;

constexpr i32 SIDE = ED_MASK_SIDE;
constexpr i32 SECTORS = 3;  // 1..3 besides sector 0

// Tile pictures of their own: a soft slope of colour with a darker frame.
std::array<u16, TILE_PIXELS> tile_picture(i32 k) {
    std::array<u16, TILE_PIXELS> p{};
    for (i32 r = 0; r < 32; ++r)
        for (i32 c = 0; c < 32; ++c) {
            const bool edge = r == 0 || c == 0;
            p[r * 32 + c] = img_pixel((k * 3 + c / 4) % 24 + (edge ? 0 : 6), (k * 5 + r / 4) % 24 + (edge ? 0 : 4),
                                      (k / 7 + 8) % 32);
        }
    return p;
}

class CollisionEditorScreen : public ToolScreen {
protected:
    void SetUp() override {
        ToolScreen::SetUp();
        map_reset_terrain_store();
        map_reset_tiles(1);
        map_reset_sectors(1);
        for (i32 s = 1; s <= SECTORS; ++s) {
            u16 tiles[MAP_SECTOR_TILES];
            for (i32 k = 0; k < MAP_SECTOR_TILES; ++k)
                tiles[k] = static_cast<u16>(map_add_tile(tile_picture(s * 100 + k).data()));
            ASSERT_EQ(map_add_sector(tiles), s);
        }
        map_set_size(2, 2);
        for (i32 i = 0; i < 4; ++i) map_cell_grid[i] = 1 + i % SECTORS;
        map_editor = MapEditorState{};
        map_editor.current_sector = 1;
    }
    void TearDown() override {
        map_reset_terrain_store();
        ToolScreen::TearDown();
    }

    // Runs the editor; at frame `end` Escape goes down and the exit question
    // is answered yes (or no with `stay`, when Escape comes again later).
    void run(i32 end, const std::function<void(i32)>& script) {
        frame_number = 0;
        frame_limit = 1 << 30;
        frame_script = [=](i32 f) {
            script(f);
            if (f == end) escape_and_answer('Y');
        };
        ed_run_collision_mask_editor();
        plat_pump_frame();
    }
    // Escape now, with the answer to the exit question queued as a headless
    // run takes it.
    static void escape_and_answer(u32 answer) {
        host_dialog_script_answer(answer == 'Y' ? HOST_ANSWER_YES : HOST_ANSWER_NO);
        inject_key(VK_ESCAPE, true);
        inject_key_at(2, VK_ESCAPE, false);
    }
    static void press_at(i32 f, i32 at, i32 x, i32 y) {
        if (f == at) {
            inject_mouse_move(x, y);
            inject_mouse_button(HOST_BUTTON_LEFT, true);
        }
    }
    static void release_at(i32 f, i32 at) {
        if (f == at) inject_mouse_button(HOST_BUTTON_LEFT, false);
    }
    // A left drag in the right window through overlay points, one a frame.
    static void drag(i32 f, i32 from, const std::vector<std::array<i32, 2>>& points) {
        const i32 i = f - from;
        if (i < 0 || i > static_cast<i32>(points.size())) return;
        if (i == static_cast<i32>(points.size())) {
            inject_mouse_button(HOST_BUTTON_LEFT, false);
            return;
        }
        inject_mouse_move(ED_MASK_RIGHT_X + points[i][0], ED_MASK_RIGHT_Y + points[i][1]);
        if (i == 0) inject_mouse_button(HOST_BUTTON_LEFT, true);
    }
    static std::vector<u8> tiles_mask(i32 sector) {
        std::vector<u8> out(ED_MASK_BYTES, 0);
        ed_build_sector_mask(sector, out.data());
        return out;
    }
    static std::vector<u8> shown_overlay() {
        return std::vector<u8>(collision_editor.overlay, collision_editor.overlay + ED_MASK_BYTES);
    }
    // The overlay with a square brush of `size` stamped along x0..x1 on row y.
    static void stamp_row(std::vector<u8>& ov, i32 x0, i32 x1, i32 y, i32 size, u8 value) {
        for (i32 x = x0; x <= x1; ++x)
            for (i32 j = y - size / 2; j < y - size / 2 + size; ++j)
                for (i32 i = x - size / 2; i < x - size / 2 + size; ++i)
                    if (i >= 0 && j >= 0 && i < SIDE && j < SIDE) ov[j * SIDE + i] = value;
    }
};

// Brush rows: row t of the class list; brush squares: size 8 is the fourth.
constexpr i32 ROW_X = 40;
i32 row_y(i32 t) { return 16 + 12 * t + 4; }
constexpr i32 SIZE8_X = 302, SIZE8_Y = 50;
constexpr i32 CLIP_X = 190, CLIP_Y = 20;

// A stroke with a class and the clip layer, stored with F1, reaches the
// tiles; a stroke after the last store does not survive Escape.
TEST_F(CollisionEditorScreen, PaintedStrokesReachTheTilesOnlyWhenStored) {
    std::vector<u8> after_f1, before_exit;
    run(60, [&](i32 f) {
        click(f, 2, ROW_X, row_y(TERRAIN_ROAD), HOST_BUTTON_LEFT);
        click(f, 4, CLIP_X, CLIP_Y, HOST_BUTTON_LEFT);
        click(f, 6, SIZE8_X, SIZE8_Y, HOST_BUTTON_LEFT);
        drag(f, 8, {{40, 40}, {70, 40}, {100, 40}});
        key(f, 14, VK_F1);
        if (f == 16) after_f1 = shown_overlay();
        click(f, 20, CLIP_X, CLIP_Y, HOST_BUTTON_LEFT);
        click(f, 22, ROW_X, row_y(TERRAIN_CLIFF), HOST_BUTTON_LEFT);
        drag(f, 24, {{40, 200}, {200, 200}});
        if (f == 30) before_exit = shown_overlay();
    });
    std::vector<u8> painted(ED_MASK_BYTES, 0);
    stamp_row(painted, 40, 100, 40, 8, TERRAIN_ROAD | ED_MASK_CLIP_BIT);
    EXPECT_EQ(after_f1, painted) << "F1 shows what the tiles now hold";
    EXPECT_EQ(tiles_mask(1), painted);
    const TerrainTile& t = terrain_tile_table[map_sector_table[1].tiles[11]];
    EXPECT_EQ(t.class_word, (TERRAIN_ROAD << 8) | TILE_CLASS_MASKED);
    EXPECT_EQ(map_tile_mask(map_sector_table[1].tiles[11])[36 - 32], 0x0FFFFFFFu);  // x 36..63 of the tile's 32..63
    EXPECT_EQ(map_file_saved_flags[MAP_FILE_TILES], 0);
    stamp_row(painted, 40, 200, 200, 8, TERRAIN_CLIFF);
    EXPECT_EQ(before_exit, painted) << "the second stroke was painted";
    EXPECT_EQ(collision_editor.overlay, nullptr);
    std::vector<u8> stored(ED_MASK_BYTES, 0);
    stamp_row(stored, 40, 100, 40, 8, TERRAIN_ROAD | ED_MASK_CLIP_BIT);
    EXPECT_EQ(tiles_mask(1), stored) << "strokes after the last store are dropped at the exit";
}

// Escape after strokes that were never stored asks before they go: yes
// stores them into the tiles, no drops them as before.
TEST_F(CollisionEditorScreen, EscapeAsksBeforeDroppingUnstoredStrokes) {
    std::vector<u8> painted(ED_MASK_BYTES, 0);
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "dropped");
        host_dialog_reset();
        run(1 << 20, [&](i32 f) {
            click(f, 2, ROW_X, row_y(TERRAIN_ROAD), HOST_BUTTON_LEFT);
            click(f, 4, SIZE8_X, SIZE8_Y, HOST_BUTTON_LEFT);
            drag(f, 8, {{40, 40}, {100, 40}});
            if (f == 40) {
                escape_and_answer('Y');
                host_dialog_script_answer(keep ? HOST_ANSWER_YES : HOST_ANSWER_NO);
            }
        });
        EXPECT_NE(std::string(host_dialog_last_text()).find("Not Stored"), std::string::npos);
        if (keep) stamp_row(painted, 40, 100, 40, 8, TERRAIN_ROAD);
        EXPECT_EQ(tiles_mask(1), painted);
    }
}

// U swaps the overlay with the copy taken at the stroke's press: undo, redo.
TEST_F(CollisionEditorScreen, UTwiceRestoresThePaintedState) {
    std::vector<u8> painted, undone, redone;
    run(30, [&](i32 f) {
        click(f, 2, SIZE8_X, SIZE8_Y, HOST_BUTTON_LEFT);
        click(f, 4, ROW_X, row_y(TERRAIN_OCEAN), HOST_BUTTON_LEFT);
        drag(f, 6, {{10, 10}, {60, 60}});
        if (f == 9) painted = shown_overlay();
        key(f, 10, 'U');
        if (f == 13) undone = shown_overlay();
        key(f, 14, 'U');
        if (f == 17) redone = shown_overlay();
    });
    EXPECT_EQ(undone, std::vector<u8>(ED_MASK_BYTES, 0));
    EXPECT_NE(painted, undone);
    EXPECT_EQ(redone, painted);
    EXPECT_EQ(painted[35 * SIDE + 35], TERRAIN_OCEAN) << "the line between the two points is painted";
}

// A steps back and D forward, wrapping past the ends and never to sector 0;
// held, a key steps again only after a second.
TEST_F(CollisionEditorScreen, SectorKeysWrapAndRepeatAfterASecond) {
    std::vector<i32> seen;
    run(80, [&](i32 f) {
        key(f, 2, 'A');
        key(f, 5, 'D');
        key(f, 8, 'D', 50);  // passes of 32 ms: a step at once, then none until 1000 ms
        seen.push_back(collision_editor.sector);
    });
    ASSERT_GE(seen.size(), 70u);
    EXPECT_EQ(seen[3], SECTORS) << "A from sector 1 goes to the last sector";
    EXPECT_EQ(seen[6], 1) << "D past the last wraps to 1";
    for (i32 f = 9; f <= 39; ++f) ASSERT_EQ(seen[f], 2) << "no repeat within the first second, frame " << f;
    i32 steps = 0;
    for (i32 f = 41; f <= 60; ++f) steps += seen[f] != seen[f - 1];
    EXPECT_GE(steps, 15) << "held past a second it steps every pass";
}

// Changing the sector stores the one left, and the fill paints a region.
TEST_F(CollisionEditorScreen, FillAndSectorChangeStore) {
    run(20, [&](i32 f) {
        click(f, 2, ROW_X, row_y(TERRAIN_RIVER), HOST_BUTTON_LEFT);
        click(f, 4, SIZE8_X, 16 + 1 + 8 + 2 + 8 + 4 + 8 + 8 + 8 + 16 + 8 + 32 + 8 + 64 + 8 + 4, HOST_BUTTON_LEFT);
        if (f == 5) EXPECT_EQ(collision_editor.brush_size, 0) << "fill mode";
        click(f, 6, ED_MASK_RIGHT_X + 100, ED_MASK_RIGHT_Y + 100, HOST_BUTTON_LEFT);
        key(f, 8, 'D');
        if (f == 10) EXPECT_EQ(collision_editor.sector, 2);
    });
    EXPECT_EQ(tiles_mask(1), std::vector<u8>(ED_MASK_BYTES, TERRAIN_RIVER));
    EXPECT_EQ(tiles_mask(2), std::vector<u8>(ED_MASK_BYTES, 0));
}

// Without F1 or a sector change the overlay reaches the tiles every 128th pass.
TEST_F(CollisionEditorScreen, EveryHundredAndTwentyEighthPassStores) {
    std::vector<u8> at_120, at_130;
    run(140, [&](i32 f) {
        click(f, 2, ROW_X, row_y(TERRAIN_CLIFF), HOST_BUTTON_LEFT);
        click(f, 4, ED_MASK_RIGHT_X + 7, ED_MASK_RIGHT_Y + 9, HOST_BUTTON_LEFT);
        if (f == 120) at_120 = tiles_mask(1);
        if (f == 130) at_130 = tiles_mask(1);
    });
    ASSERT_EQ(at_120.size(), static_cast<size_t>(ED_MASK_BYTES));
    ASSERT_EQ(at_130.size(), static_cast<size_t>(ED_MASK_BYTES));
    EXPECT_EQ(at_120[9 * SIDE + 7], 0);
    EXPECT_EQ(at_130[9 * SIDE + 7], TERRAIN_CLIFF);
}

// The right button in the left window with the arrows zooms; the left button
// there moves the zoomed view.
TEST_F(CollisionEditorScreen, ZoomFromTheLeftWindow) {
    f32 zoomed = 0;
    i32 ox = -1, oy = -1;
    run(40, [&](i32 f) {
        if (f == 2) {
            inject_mouse_move(ED_MASK_LEFT_X + 100, ED_MASK_LEFT_Y + 100);
            inject_mouse_button(HOST_BUTTON_RIGHT, true);
            inject_key(VK_LEFT, true);
        }
        if (f == 6) inject_key(VK_LEFT, false);
        if (f == 7) inject_mouse_button(HOST_BUTTON_RIGHT, false);
        if (f == 8) zoomed = collision_editor.zoom;
        click(f, 10, ED_MASK_LEFT_X + 300, ED_MASK_LEFT_Y + 20, HOST_BUTTON_LEFT);
        if (f == 13) ox = collision_editor.origin_x, oy = collision_editor.origin_y;
    });
    EXPECT_EQ(zoomed, 2.0f) << "four passes of 0.25";
    EXPECT_EQ(ox, SIDE - 160) << "held inside the overlay";
    EXPECT_EQ(oy, 0);
}

// S stores the overlay, then saves by the name's kind; a tile file carries the
// painted clip bits in its mask file.
TEST_F(CollisionEditorScreen, SaveWritesWhatIsShown) {
    write_text("data/maps/readme.txt", "maps");
    std::string said;
    run(20, [&](i32 f) {
        click(f, 2, CLIP_X, CLIP_Y, HOST_BUTTON_LEFT);
        click(f, 4, ED_MASK_RIGHT_X + 5, ED_MASK_RIGHT_Y + 0, HOST_BUTTON_LEFT);
        if (f == 7) answer_dialog("data\\maps\\masked.til");
        key(f, 7, 'S');
        if (f == 10) answer_dialog("data\\maps\\masked.xyz");
        key(f, 10, 'S');
        if (f == 13) said = host_dialog_last_text();
    });
    std::ifstream in(root() + "/data/maps/masked.MSK", std::ios::binary);
    ASSERT_TRUE(in.good());
    const std::vector<u8> msk((std::istreambuf_iterator<char>(in)), {});
    const i32 tile = map_sector_table[1].tiles[0];
    ASSERT_EQ(msk.size(), static_cast<size_t>(terrain_tile_count) * 128);
    EXPECT_EQ(msk[tile * 128 + 3], 0x04) << "pixel (5, 0) is bit 26 of row 0";
    EXPECT_FALSE(std::filesystem::exists(root() + "/data/maps/masked.xyz"));
    EXPECT_EQ(said, "Not A Valid File Type...");
    EXPECT_STREQ(host_dialog_last_file_dialog_title(), "Save An Editor File.");
    EXPECT_STREQ(host_dialog_last_file_dialog_filter(), "ALL Map Files");
}

TEST_F(CollisionEditorScreen, NoExitWithoutAYesAndNoEditorWithoutSectors) {
    i32 frames_after_no = 0;
    run(40, [&](i32 f) {
        if (f == 2) escape_and_answer('N');
        if (f > 3) ++frames_after_no;
    });
    EXPECT_GT(frames_after_no, 30);
    EXPECT_STREQ(host_dialog_last_text(), "Exit Collision Mask Editor?");

    map_reset_sectors(1);
    frame_number = 0;
    ed_run_collision_mask_editor();
    EXPECT_EQ(frame_number, 0) << "sector 0 alone is never edited";
}

// The whole screen once painted and zoomed (DUNMERE_REGENERATE_GOLDENS=1
// writes it anew).
TEST_F(CollisionEditorScreen, GoldenFrame) {
    std::vector<u16> shot;
    run(30, [&](i32 f) {
        click(f, 2, ROW_X, row_y(TERRAIN_SOFT_SAND), HOST_BUTTON_LEFT);
        click(f, 4, SIZE8_X, SIZE8_Y, HOST_BUTTON_LEFT);
        drag(f, 6, {{20, 20}, {150, 90}, {280, 40}});
        click(f, 11, CLIP_X, CLIP_Y, HOST_BUTTON_LEFT);
        drag(f, 13, {{30, 300}, {300, 160}});
        key(f, 17, VK_F1 + 2);  // the tile grid
        if (f == 19) inject_mouse_move(ED_MASK_RIGHT_X + 200, ED_MASK_RIGHT_Y + 200);
        if (f == 21) shot = frame_pixels();
    });
    expect_golden("collision_editor", shot, 800, 600);
}

}  // namespace

}  // namespace collision_editor_test_cpp
