// The map editor's tile commands under real input: keys and buttons arrive as
// window events in the hidden window and each pass pumps them, as the editor
// screen does, before the command looks at the mouse and the keys.
#include <cstring>
#include <functional>

#include "tool_fixture.h"
#include "map/editor_state.h"
#include "map/terrain.h"
#include "tools/editor_tiles.h"
#include "tools/map_editor.h"

namespace editor_input_test_cpp {

namespace {

using tool_test::ToolScreen;

constexpr i32 CELL = 32;
i32 sector_x(i32 column) { return ED_SECTOR_VIEW_X + column * CELL + 9; }
i32 sector_y(i32 row) { return ED_SECTOR_VIEW_Y + row * CELL + 9; }

class EditorInput : public ToolScreen {
protected:
    void SetUp() override {
        ToolScreen::SetUp();
        reset();
        map_editor_active = 1;
        map_reset_tiles(1);
        map_reset_sectors(1);
        for (u16 seed = 1; seed <= 9; ++seed) {
            u16 pixels[TILE_PIXELS];
            for (i32 i = 0; i < TILE_PIXELS; ++i) pixels[i] = static_cast<u16>((seed * 977 + i * 3) & 0x7FFF);
            map_add_tile(pixels);
        }
        map_editor.zoom = 1.0f;
    }
    void TearDown() override {
        reset();
        map_editor_active = 0;
        ToolScreen::TearDown();
    }

    // One editor pass: the events arrive, the pump takes them, the command runs.
    static void pass(const std::function<void()>& input, const std::function<void()>& command) {
        if (input) input();
        plat_pump_frame();
        command();
    }
    static u16* tiles_of(i32 s) { return map_sector_table[s].tiles; }
    static u16 screen(i32 x, i32 y) { return draw_target.image_pixels[y * draw_target.width + x]; }

private:
    static void reset() {
        map_reset_terrain_store();
        map_editor = MapEditorState{};
        ed_tile_brush_count = 0;
        for (u16& b : ed_tile_brush) b = ED_BRUSH_EMPTY;
        editor_view_x = editor_view_y = 0;
    }
};

// Tab held with the right button drags over the sector view's corner: the
// picked cells make the brush, which follows the mouse over the sector view
// and, with F3 and a left click, lands centred on the cell under it.
TEST_F(EditorInput, TabAndTheRightButtonPickABrushThatF3Stamps) {
    u16 source[MAP_SECTOR_TILES];
    for (i32 i = 0; i < MAP_SECTOR_TILES; ++i) source[i] = static_cast<u16>(1 + i % 9);
    const i32 from = map_add_sector(source);
    const i32 to = map_add_sector_code(MAP_SECTOR_ZEROED);
    map_editor.current_sector = from;

    auto pick = [] { ed_pick_tile_brush(); };
    pass([] { inject_key(VK_TAB, true); inject_mouse_move(sector_x(0), sector_y(0)); inject_mouse_button(HOST_BUTTON_RIGHT, true); }, pick);
    pass([] { inject_mouse_move(sector_x(1), sector_y(0)); }, pick);
    pass([] { inject_mouse_move(sector_x(1), sector_y(1)); }, pick);
    pass([] { inject_mouse_move(sector_x(0), sector_y(1)); }, pick);
    EXPECT_EQ(ed_brush_active(), 0) << "the brush is ready when Tab is let go";
    pass([] { inject_mouse_button(HOST_BUTTON_RIGHT, false); inject_key(VK_TAB, false); }, pick);
    ASSERT_EQ(ed_tile_brush_count, 4);

    map_editor.current_sector = to;
    auto brush = [] { ed_draw_tile_brush(); };
    pass([] { inject_mouse_move(sector_x(6), sector_y(6)); }, brush);
    // Drawn with its block's bottom-right cell on the mouse's cell.
    EXPECT_EQ(screen(ED_SECTOR_VIEW_X + 5 * CELL, ED_SECTOR_VIEW_Y + 5 * CELL),
              terrain_tile_table[source[0]].pixels[0]);
    EXPECT_EQ(screen(ED_SECTOR_VIEW_X + 6 * CELL + 3, ED_SECTOR_VIEW_Y + 6 * CELL + 2),
              terrain_tile_table[source[11]].pixels[2 * 32 + 3]);
    EXPECT_EQ(tiles_of(to)[55], 0) << "nothing lands without F3";

    pass([] { inject_key(VK_F1 + 2, true); inject_mouse_button(HOST_BUTTON_LEFT, true); }, brush);
    pass([] { inject_mouse_button(HOST_BUTTON_LEFT, false); inject_key(VK_F1 + 2, false); }, brush);
    EXPECT_EQ(ed_brush_active(), 0);
    const u16* out = tiles_of(to);
    EXPECT_EQ(out[55], source[0]);
    EXPECT_EQ(out[56], source[1]);
    EXPECT_EQ(out[65], source[10]);
    EXPECT_EQ(out[66], source[11]);
    for (i32 i : {44, 45, 46, 54, 57, 64, 67, 75, 76, 77}) EXPECT_EQ(out[i], 0) << i;
}

// A screen that runs the pick only while Tab is down still gets its brush:
// the sector view's brush drawing ends a pick once Tab is up.
TEST_F(EditorInput, ThePickEndsWhenTabIsUpEvenWithoutAnotherPick) {
    u16 source[MAP_SECTOR_TILES];
    for (i32 i = 0; i < MAP_SECTOR_TILES; ++i) source[i] = static_cast<u16>(1 + i % 9);
    map_editor.current_sector = map_add_sector(source);
    pass([] { inject_key(VK_TAB, true); inject_mouse_move(sector_x(9), sector_y(9)); inject_mouse_button(HOST_BUTTON_RIGHT, true); },
         [] { ed_pick_tile_brush(); });
    pass([] { inject_mouse_button(HOST_BUTTON_RIGHT, false); inject_key(VK_TAB, false); }, [] { ed_draw_tile_brush(); });
    ASSERT_EQ(ed_tile_brush_count, 1);
    EXPECT_EQ(ed_tile_brush[55], source[99]);
}

// A right press turns the mark of the tile under the mouse over; dragging on
// marks every tile passed.
TEST_F(EditorInput, TheRightButtonMarksTilesInTheSectorView) {
    u16 n[MAP_SECTOR_TILES] = {};
    n[0] = 1;
    n[1] = 2;
    n[2] = 3;
    map_editor.current_sector = map_add_sector(n);
    terrain_tile_table[1].next_tile = 4 | TILE_MARKED;
    auto mark = [] { ed_mark_tile_under_mouse(); };
    pass([] { inject_mouse_move(sector_x(0), sector_y(0)); inject_mouse_button(HOST_BUTTON_RIGHT, true); }, mark);
    EXPECT_EQ(terrain_tile_table[1].next_tile, 4) << "the press unmarks a marked tile";
    pass([] { inject_mouse_move(sector_x(1), sector_y(0)); }, mark);
    pass([] { inject_mouse_move(sector_x(2), sector_y(0)); }, mark);
    pass([] { inject_mouse_button(HOST_BUTTON_RIGHT, false); }, mark);
    EXPECT_EQ(terrain_tile_table[2].next_tile, TILE_MARKED);
    EXPECT_EQ(terrain_tile_table[3].next_tile, TILE_MARKED);
    pass([] { inject_mouse_move(sector_x(1), sector_y(0)); inject_mouse_button(HOST_BUTTON_RIGHT, true); }, mark);
    EXPECT_EQ(terrain_tile_table[2].next_tile, 0);
    pass([] { inject_mouse_button(HOST_BUTTON_RIGHT, false); }, mark);
}

// Height mode: the left button held raises the square under the mouse each
// pass, Alt raises it alone, Ctrl paints the height first pressed on, and
// the right button lowers.
TEST_F(EditorInput, HeightModeFollowsTheButtonsAndModifiers) {
    map_set_size(2, 2);
    editor_view_x = 64;
    editor_view_y = 32;
    auto at = [](i32 c, i32 r) -> i8& { return height_map[r * 20 + c]; };
    auto heights = [] { ed_height_mode_input(); };
    // Mouse (17 + 40, 25 + 8): world (104, 40), square (3, 1).
    pass([] { inject_mouse_move(57, 33); inject_mouse_button(HOST_BUTTON_LEFT, true); }, heights);
    pass(nullptr, heights);
    pass(nullptr, heights);
    pass([] { inject_mouse_button(HOST_BUTTON_LEFT, false); }, heights);
    EXPECT_EQ(at(3, 1), 3);
    EXPECT_EQ(at(2, 1), 0) << "three is no cliff";

    at(5, 1) = 20;
    pass([] { inject_key(VK_MENU, true); inject_mouse_move(57 + 64, 33); inject_mouse_button(HOST_BUTTON_LEFT, true); }, heights);
    pass([] { inject_mouse_button(HOST_BUTTON_LEFT, false); inject_key(VK_MENU, false); }, heights);
    EXPECT_EQ(at(5, 1), 21);
    EXPECT_EQ(at(4, 1), 0) << "Alt leaves the neighbours";

    pass([] { inject_key(VK_CONTROL, true); inject_mouse_button(HOST_BUTTON_LEFT, true); }, heights);
    pass([] { inject_mouse_move(57 + 96, 33); }, heights);
    pass([] { inject_mouse_move(57 + 96, 33 + 32); }, heights);
    pass([] { inject_mouse_button(HOST_BUTTON_LEFT, false); inject_key(VK_CONTROL, false); }, heights);
    EXPECT_EQ(at(6, 1), 21);
    EXPECT_EQ(at(6, 2), 21);

    pass([] { inject_mouse_button(HOST_BUTTON_RIGHT, true); }, heights);
    pass([] { inject_mouse_button(HOST_BUTTON_RIGHT, false); }, heights);
    EXPECT_EQ(at(6, 2), 20);
}

// The block copy: two left presses frame the block, Tab with a left press
// stamps it centred on the mouse, a right press drops it.
TEST_F(EditorInput, TwoPressesFrameABlockThatTabAndALeftPressStamp) {
    u16 n[MAP_SECTOR_TILES];
    for (i32 i = 0; i < MAP_SECTOR_TILES; ++i) n[i] = static_cast<u16>(1 + i % 9);
    u16 plain[MAP_SECTOR_TILES];
    for (u16& t : plain) t = 9;
    map_set_size(2, 1);
    map_cell_grid[0] = map_add_sector(n);
    map_cell_grid[1] = map_add_sector(plain);
    auto block = [] { ed_copy_paste_map_block(); };
    // World (0..40, 0..40): tiles (0, 0)..(1, 1).
    pass([] { inject_mouse_move(17 + 3, 25 + 3); inject_mouse_button(HOST_BUTTON_LEFT, true); }, block);
    pass([] { inject_mouse_button(HOST_BUTTON_LEFT, false); }, block);
    pass([] { inject_mouse_move(17 + 40, 25 + 40); inject_mouse_button(HOST_BUTTON_LEFT, true); }, block);
    pass([] { inject_mouse_button(HOST_BUTTON_LEFT, false); }, block);
    ASSERT_EQ(ed_map_block_held(), 1);
    // The block under the mouse at world (400, 100): corner (352, 64), tile (11, 2).
    pass([] { inject_mouse_move(17 + 400, 25 + 100); }, block);
    EXPECT_EQ(screen(17 + 352, 25 + 64), terrain_tile_table[n[0]].pixels[0]);
    pass([] { inject_key(VK_TAB, true); inject_mouse_button(HOST_BUTTON_LEFT, true); }, block);
    pass([] { inject_mouse_button(HOST_BUTTON_LEFT, false); inject_key(VK_TAB, false); }, block);
    const u16* out = tiles_of(map_cell_grid[1]);
    EXPECT_EQ(out[21], n[0]);
    EXPECT_EQ(out[22], n[1]);
    EXPECT_EQ(out[31], n[10]);
    EXPECT_EQ(out[32], n[11]);
    EXPECT_EQ(out[20], 9);
    EXPECT_EQ(tiles_of(map_cell_grid[0])[0], n[0]);

    pass([] { inject_mouse_button(HOST_BUTTON_RIGHT, true); }, block);
    pass([] { inject_mouse_button(HOST_BUTTON_RIGHT, false); }, block);
    EXPECT_EQ(ed_map_block_held(), 0);
}

}  // namespace

}  // namespace editor_input_test_cpp
