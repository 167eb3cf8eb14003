// The map editor played with injected keys and clicks and scripted dialog
// answers, mostly on the demo set's map: loading the project, putting
// sectors and tiles, placing art, saving each kind of file and reading it
// back, the exit questions, the animation lock and the merge questions.
#include "tools/map_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "map/editor_state.h"
#include "map/map_project.h"
#include "map/sector_files.h"
#include "map/terrain.h"
#include "platform/startup.h"
#include "sim/objects.h"
#include "tool_fixture.h"
#include "tools/collision_editor.h"
#include "tools/editor_panels.h"
#include "ui/view_requests.h"

namespace map_editor_test_cpp {

namespace {

using namespace tool_test;

// Everything of the map the editor can change, copied out for comparing.
struct MapCopy {
    i32 width = 0, height = 0;
    std::vector<i32> cells;
    std::vector<i8> heights;
    std::vector<std::vector<u16>> sectors;     // empty: no tile data
    std::vector<std::vector<u16>> tiles;       // the six words, then the pixels
    std::vector<std::vector<u8>> overlays;     // the fields, then the pixels
    std::vector<std::vector<u8>> lodgements;   // the 44-byte records
};

MapCopy copy_cells() {
    MapCopy c;
    c.width = map_width_cells;
    c.height = map_height_cells;
    const i64 n = static_cast<i64>(c.width) * c.height;
    if (map_cell_grid) c.cells.assign(map_cell_grid, map_cell_grid + n);
    if (height_map) c.heights.assign(height_map, height_map + n * MAP_SECTOR_TILES);
    return c;
}
std::vector<std::vector<u16>> copy_sectors() {
    std::vector<std::vector<u16>> out;
    for (i32 s = 0; s < map_sector_count; ++s) {
        const u16* t = map_sector_table[s].tiles;
        out.push_back(t ? std::vector<u16>(t, t + MAP_SECTOR_TILES) : std::vector<u16>{});
    }
    return out;
}
std::vector<std::vector<u16>> copy_tiles() {
    std::vector<std::vector<u16>> out;
    for (i32 i = 0; i < terrain_tile_count; ++i) {
        const TerrainTile& t = terrain_tile_table[i];
        std::vector<u16> v = {t.class_word, t.special_anim, t.reserved, t.level, t.next_tile, t.link_group};
        if (t.pixels) v.insert(v.end(), t.pixels, t.pixels + TILE_PIXELS);
        out.push_back(v);
    }
    return out;
}
std::vector<std::vector<u8>> copy_overlays() {
    std::vector<std::vector<u8>> out;
    for (i32 i = 0; i < map_overlay_count; ++i) {
        const MapOverlay& o = map_overlay_table[i];
        const u8* fields = reinterpret_cast<const u8*>(&o.width);
        std::vector<u8> v(fields, fields + (sizeof(MapOverlay) - offsetof(MapOverlay, width)));
        if (o.pixels) {
            const u8* px = reinterpret_cast<const u8*>(o.pixels);
            v.insert(v.end(), px, px + static_cast<size_t>(o.width) * o.height * 2);
        }
        out.push_back(v);
    }
    return out;
}
std::vector<std::vector<u8>> copy_lodgements(const PlacementRecord* table) {
    std::vector<std::vector<u8>> out;
    for (i32 i = 0; i < static_object_count; ++i) {
        const u8* b = reinterpret_cast<const u8*>(&table[i]);
        out.emplace_back(b, b + sizeof(PlacementRecord));
    }
    return out;
}
MapCopy copy_map() {
    MapCopy c = copy_cells();
    c.sectors = copy_sectors();
    c.tiles = copy_tiles();
    c.overlays = copy_overlays();
    c.lodgements = copy_lodgements(lodgement_table);
    return c;
}

void forget_map() {
    map_reset_terrain_store();
    map_set_size(0, 0);
    map_reset_sectors(1);
    map_reset_tiles(1);
    clear_map_tables();
    obj_reset_tables();
    static_object_count = 0;
    for (char* name : {map_cell_file_name, map_lodgement_file_name, map_sector_file_name, map_tile_file_name,
                       map_overlay_file_name})
        name[0] = '\0';
    map_merge_mode = 0;
    map_editor_active = 0;
    editor_selected_row = 0;
}

constexpr const char* DEMO_PROJECT = "data\\maps\\demo.prj";
constexpr i32 DEMO_LODGEMENTS = 15;

// Screen points: the map view shows world (x, y) at (17 + x, 25 + y) at
// zoom 1; the sector view's tile (c, r) at (472 + 32c, 21 + 32r).
constexpr i32 map_x(i32 world) { return ED_MAP_VIEW_X0 + world; }
constexpr i32 map_y(i32 world) { return ED_MAP_VIEW_Y0 + world; }
constexpr i32 PREVIEW_X = 700, PREVIEW_Y = 500;

class MapEditorScreen : public ToolScreen {
protected:
    void SetUp() override {
        ToolScreen::SetUp();
        forget_map();
        // Panels open where a new session opens them, wherever another test dragged them.
        ed_tile_panel_place = EdPanelPlace{ED_TILE_PANEL_X0, ED_TILE_PANEL_Y0, 0, 0, 0};
        ed_object_panel_place = EdPanelPlace{ED_OBJECT_PANEL_X0, ED_OBJECT_PANEL_Y0, 0, 0, 0};
        ASSERT_TRUE(copy_demo_data(root()));
        host_files_forget_listings();
    }
    void TearDown() override {
        forget_map();
        ToolScreen::TearDown();
    }

    // Runs the editor; Escape goes down at frame `end` with yes queued for
    // every exit question. An editor still running 40 frames later is
    // closed, and the test fails.
    void run(i32 end, const std::function<void(i32)>& script) {
        frame_number = 0;
        frame_limit = 1 << 30;
        frame_script = [=](i32 f) {
            script(f);
            if (f == end) {
                for (i32 i = 0; i < 6; ++i) host_dialog_script_answer(HOST_ANSWER_YES);
                inject_key(VK_ESCAPE, true);
            }
            if (f == end + 1) inject_key(VK_ESCAPE, false);
            if (f == end + 40) {
                close_box_asks = 0;  // the close box then ends the program unasked
                inject_close();
            }
        };
        const int code = exit_code_of([] { ed_run_map_editor(); });
        EXPECT_EQ(code, -1) << "the editor did not end on Escape";
        frame_script = nullptr;
        inject_key(VK_ESCAPE, false);
        plat_pump_frame();
        // Answers the exit did not take are not left for the next session.
        host_dialog_reset();
    }
    // L (or S) at frame `at`, the dialog answering `name`.
    static void open_at(i32 f, i32 at, const char* name) {
        if (f == at) answer_dialog(name);
        key(f, at, 'L');
    }
    static void save_at(i32 f, i32 at, const char* name) {
        if (f == at) answer_dialog(name);
        key(f, at, 'S');
    }
    // A click with a modifier key held around it.
    static void click_with(i32 f, i32 at, u32 vk, i32 x, i32 y, i32 button) {
        if (f == at) inject_key(vk, true);
        click(f, at, x, y, button);
        if (f == at + 2) inject_key(vk, false);
    }
};

// L with demo.prj: the map, its sectors, tiles and art, and the placed
// objects are the project's lodgements.
TEST_F(MapEditorScreen, LoadsTheDemoProjectThroughTheFileDialog) {
    i32 active_during = -1;
    std::vector<i32> saved_flags;
    run(6, [&](i32 f) {
        open_at(f, 1, DEMO_PROJECT);
        if (f == 3) {
            active_during = map_editor_active;
            saved_flags.assign(map_file_saved_flags, map_file_saved_flags + MAP_FILE_KINDS);
        }
    });
    // Every table the project read is as its file holds it: the exit asks
    // nothing about unsaved work.
    EXPECT_EQ(saved_flags, std::vector<i32>(MAP_FILE_KINDS, 1));
    ASSERT_EQ(map_width_cells, 16);
    EXPECT_EQ(map_height_cells, 16);
    EXPECT_GT(map_sector_count, 1);
    EXPECT_GT(terrain_tile_count, 1);
    EXPECT_GT(map_overlay_count, 0);
    EXPECT_EQ(static_object_count, DEMO_LODGEMENTS);
    EXPECT_EQ(object_count, DEMO_LODGEMENTS);
    EXPECT_EQ(copy_lodgements(placement_table), copy_lodgements(lodgement_table));
    EXPECT_EQ(active_during, MAP_EDITOR_RUNNING);
    EXPECT_EQ(map_editor_active, 0) << "the flag is cleared on the way out";
}

// The open dialog's words.
TEST_F(MapEditorScreen, TheFileDialogsAreTheEditors) {
    std::string open_title, open_filter, save_title;
    run(8, [&](i32 f) {
        key(f, 1, 'L');
        if (f == 3) {
            open_title = host_dialog_last_file_dialog_title();
            open_filter = host_dialog_last_file_dialog_filter();
        }
        key(f, 4, 'S');
        if (f == 6) save_title = host_dialog_last_file_dialog_title();
    });
    EXPECT_EQ(open_title, "Open An Editor File.");
    EXPECT_EQ(open_filter, "ALL Map Files");
    EXPECT_EQ(save_title, "Save An Editor File.");
}

// Objects placed before a project is opened go: the placed objects are the
// project's lodgements, whatever was placed.
TEST_F(MapEditorScreen, APrjLoadReplacesThePlacedObjects) {
    i32 placed_count = 0;
    std::vector<std::vector<u8>> before;
    run(20, [&](i32 f) {
        open_at(f, 1, DEMO_PROJECT);
        if (f == 3) before = copy_lodgements(lodgement_table);
        click(f, 4, PREVIEW_X, PREVIEW_Y, HOST_BUTTON_LEFT);                      // carry overlay 0
        click_with(f, 6, VK_MENU, map_x(200), map_y(210), HOST_BUTTON_LEFT);     // and place it
        if (f == 10) placed_count = static_object_count;
        if (f == 11) host_dialog_script_answer(HOST_ANSWER_NO);  // no merge
        open_at(f, 11, DEMO_PROJECT);
    });
    EXPECT_EQ(placed_count, DEMO_LODGEMENTS + 1);
    EXPECT_EQ(static_object_count, DEMO_LODGEMENTS);
    EXPECT_EQ(object_count, DEMO_LODGEMENTS);
    EXPECT_EQ(copy_lodgements(lodgement_table), before);
    EXPECT_EQ(copy_lodgements(placement_table), before);
}

// Ctrl with the left button puts the current sector into a cell of the map
// and the current tile into the sector; art carried from the preview is
// placed where Ctrl or Alt clicks, with the next key, and one click places
// one object.
TEST_F(MapEditorScreen, PutsASectorAndATileAndPlacesAnOverlay) {
    i32 sector = -1, tile = -1, saved_cells = -1, saved_sectors = -1, saved_lodgements = -1;
    i32 cell_before = -1, tile_before = -1;
    i32 next_key = 0;
    run(30, [&](i32 f) {
        open_at(f, 1, DEMO_PROJECT);
        click(f, 3, 510, 8, HOST_BUTTON_LEFT);     // sector - 1: the last
        click(f, 5, 510, 367, HOST_BUTTON_LEFT);   // tile - 1: the last
        if (f == 3) {
            cell_before = map_cell_grid[1];
            tile_before = map_sector_table[map_sector_count - 1].tiles[2 * MAP_SECTOR_SIDE + 1];
        }
        if (f == 7) {
            sector = map_editor.current_sector;
            tile = editor_current_tile;
        }
        click_with(f, 8, VK_CONTROL, map_x(MAP_CELL_SIZE + 10), map_y(10), HOST_BUTTON_LEFT);
        click_with(f, 11, VK_CONTROL, ED_SECTOR_VIEW_X + 40, ED_SECTOR_VIEW_Y + 70, HOST_BUTTON_LEFT);
        if (f == 14) {
            saved_cells = map_file_saved_flags[MAP_FILE_CELLS];
            saved_sectors = map_file_saved_flags[MAP_FILE_SECTORS];
            next_key = obj_next_lodgement_key();
        }
        click(f, 15, PREVIEW_X, PREVIEW_Y, HOST_BUTTON_LEFT);
        if (f == 17) inject_key(VK_CONTROL, true);
        if (f == 17) inject_mouse_move(map_x(300), map_y(400));
        if (f == 17) inject_mouse_button(HOST_BUTTON_LEFT, true);
        if (f == 22) inject_mouse_button(HOST_BUTTON_LEFT, false);  // held five passes
        if (f == 23) inject_key(VK_CONTROL, false);
        if (f == 25) saved_lodgements = map_file_saved_flags[MAP_FILE_LODGEMENTS];
    });
    ASSERT_EQ(sector, map_sector_count - 1);
    ASSERT_EQ(tile, terrain_tile_count - 1);
    ASSERT_NE(cell_before, sector) << "the test needs a cell that changes";
    ASSERT_NE(tile_before, tile) << "the test needs a tile that changes";
    EXPECT_EQ(map_cell_grid[1], sector) << "cell (1, 0)";
    EXPECT_EQ(map_sector_table[sector].tiles[2 * MAP_SECTOR_SIDE + 1] & TILE_INDEX_MASK, tile) << "its tile (1, 2)";
    EXPECT_EQ(saved_cells, 0);
    EXPECT_EQ(saved_sectors, 0);
    EXPECT_EQ(saved_lodgements, 0);
    ASSERT_EQ(static_object_count, DEMO_LODGEMENTS + 1) << "one click, one object";
    const PlacementRecord& placed = lodgement_table[DEMO_LODGEMENTS];
    EXPECT_EQ(placed.graphic, 0u);
    EXPECT_EQ(placed.x, 300.0f);
    EXPECT_EQ(placed.y, 400.0f);
    EXPECT_EQ(placed.object_id, next_key);
    EXPECT_EQ(std::memcmp(&placement_table[DEMO_LODGEMENTS], &placed, sizeof placed), 0);
    EXPECT_EQ(map_editor.carried_overlay, 0);
}

// An arrow key held beside Ctrl keeps the Ctrl rows quiet: only the arrows'
// own rows answer while one is held, so neither button changes the map or
// the current sector. The same clicks with Ctrl alone do both.
TEST_F(MapEditorScreen, AnArrowHeldKeepsTheCtrlRowsQuiet) {
    struct Case {
        const char* what;
        u32 arrow;  // 0: Ctrl alone
        bool acts;
    };
    const Case cases[] = {
        {"Ctrl alone", 0, true},
        {"Ctrl and Left arrow", VK_LEFT, false},
        {"Ctrl and Right arrow", VK_RIGHT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forget_map();
        std::vector<i32> cells_before, cells_after;
        i32 saved_after = -1, sector_before = -1, sector_after = -1, picked_from = -1;
        run(16, [&](i32 f) {
            open_at(f, 1, DEMO_PROJECT);
            click(f, 3, 510, 8, HOST_BUTTON_LEFT);  // sector - 1: the last
            if (f == 5) {
                cells_before = copy_cells().cells;
                sector_before = map_editor.current_sector;
                picked_from = map_cell_grid[0];
                inject_key(VK_CONTROL, true);
                if (c.arrow) inject_key(c.arrow, true);
            }
            click(f, 6, map_x(MAP_CELL_SIZE + 10), map_y(10), HOST_BUTTON_LEFT);  // put into cell (1, 0)
            if (f == 8) cells_after = copy_cells().cells, saved_after = map_file_saved_flags[MAP_FILE_CELLS];
            click(f, 9, map_x(10), map_y(10), HOST_BUTTON_RIGHT);  // pick the sector of cell (0, 0)
            if (f == 11) {
                sector_after = map_editor.current_sector;
                inject_key(VK_CONTROL, false);
                if (c.arrow) inject_key(c.arrow, false);
            }
        });
        ASSERT_NE(cells_before[1], sector_before) << "the test needs a cell that changes";
        ASSERT_NE(picked_from, sector_before) << "the test needs a sector to pick";
        if (c.acts) {
            EXPECT_EQ(cells_after[1], sector_before);
            EXPECT_EQ(saved_after, 0);
            EXPECT_EQ(sector_after, picked_from);
        } else {
            EXPECT_EQ(cells_after, cells_before);
            EXPECT_EQ(saved_after, 1);
            EXPECT_EQ(sector_after, sector_before);
        }
    }
}

// Alt with the right button picks a placed object up (its row goes) and Alt
// with the left puts it down elsewhere; Alt and the left button on an object
// selects it, and it blinks.
TEST_F(MapEditorScreen, PicksUpAndSelectsPlacedObjects) {
    i32 carried = -1, count_carried = -1, selected = -2, blinking = -1;
    run(20, [&](i32 f) {
        open_at(f, 1, DEMO_PROJECT);
        click(f, 3, PREVIEW_X, PREVIEW_Y, HOST_BUTTON_LEFT);
        click_with(f, 5, VK_MENU, map_x(100), map_y(100), HOST_BUTTON_LEFT);
        click_with(f, 8, VK_MENU, map_x(100), map_y(100), HOST_BUTTON_RIGHT);
        if (f == 11) {
            carried = map_editor.carried_overlay;
            count_carried = static_object_count;
        }
        click_with(f, 11, VK_MENU, map_x(150), map_y(120), HOST_BUTTON_LEFT);
        click_with(f, 14, VK_MENU, map_x(150), map_y(120), HOST_BUTTON_LEFT);
        if (f == 17) {
            selected = map_editor.selected_lodgement;
            blinking = editor_selected_row;
        }
    });
    EXPECT_EQ(carried, 1);
    EXPECT_EQ(count_carried, DEMO_LODGEMENTS);
    EXPECT_EQ(selected, DEMO_LODGEMENTS);
    EXPECT_EQ(blinking, DEMO_LODGEMENTS + 1);
    EXPECT_EQ(lodgement_table[DEMO_LODGEMENTS].x, 150.0f);
    EXPECT_EQ(editor_selected_row, 0) << "cleared on the way out";
}

// Every kind the editor saves reads back into equal tables; a project saved
// alone names the files saved before it, so it reads back the whole map.
TEST_F(MapEditorScreen, EachKindSavesAndLoadsBack) {
    MapCopy saved;
    run(30, [&](i32 f) {
        open_at(f, 1, DEMO_PROJECT);
        if (f == 3) host_dialog_script_answer(HOST_ANSWER_YES);  // the height map too
        save_at(f, 3, "data\\maps\\out.map");
        save_at(f, 5, "data\\maps\\out.oct");
        save_at(f, 7, "data\\maps\\out.til");
        save_at(f, 9, "data\\maps\\out.ovl");
        save_at(f, 11, "data\\maps\\out.lod");
        if (f == 13) host_dialog_script_answer(HOST_ANSWER_NO);  // the project file alone
        save_at(f, 13, "data\\maps\\out.prj");
        if (f == 16) saved = copy_map();
    });
    ASSERT_EQ(saved.width, 16);
    for (const char* kind : {"map", "oct", "til", "ovl", "lod", "prj"}) {
        SCOPED_TRACE(kind);
        forget_map();
        const std::string name = std::string("data\\maps\\out.") + kind;
        run(5, [&](i32 f) { open_at(f, 1, name.c_str()); });
        const MapCopy now = copy_map();
        const std::string k = kind;
        if (k == "map" || k == "prj") {
            EXPECT_EQ(now.width, saved.width);
            EXPECT_EQ(now.height, saved.height);
            EXPECT_EQ(now.cells, saved.cells);
            EXPECT_EQ(now.heights, saved.heights);
        }
        if (k == "oct" || k == "prj") EXPECT_EQ(now.sectors, saved.sectors);
        if (k == "til" || k == "prj") EXPECT_EQ(now.tiles, saved.tiles);
        if (k == "ovl" || k == "prj") EXPECT_EQ(now.overlays, saved.overlays);
        if (k == "lod" || k == "prj") {
            EXPECT_EQ(now.lodgements, saved.lodgements);
            EXPECT_EQ(copy_lodgements(placement_table), saved.lodgements);
        }
    }
}

// The whole map's pixels, one a world unit, as the picture save writes them.
std::vector<u16> map_pixels() {
    const i32 w = map_width_cells * MAP_CELL_SIZE, h = map_height_cells * MAP_CELL_SIZE;
    std::vector<u16> out(static_cast<size_t>(w) * h, 0);
    for (i32 y = 0; y < h; ++y)
        for (i32 x = 0; x < w; ++x) {
            const i32 sector = map_cell_grid[(y / MAP_CELL_SIZE) * map_width_cells + x / MAP_CELL_SIZE];
            if (sector < 0 || sector >= map_sector_count || !map_sector_table[sector].tiles) continue;
            const i32 tile = map_sector_table[sector].tiles[((y % MAP_CELL_SIZE) / 32) * 10 + (x % MAP_CELL_SIZE) / 32] &
                             TILE_INDEX_MASK;
            if (tile >= 1 && tile < terrain_tile_count && terrain_tile_table[tile].pixels)
                out[static_cast<size_t>(y) * w + x] = terrain_tile_table[tile].pixels[(y % 32) * 32 + x % 32] & TILE_PIXEL_COLOUR;
        }
    return out;
}

std::vector<u8> sector_mask(i32 sector) {
    std::vector<u8> out(ED_MASK_BYTES, 0);
    ed_build_sector_mask(sector, out.data());
    return out;
}

// The demo's sector picture imported with L and put into the map; Alt+U
// opens the mask editor on it, a stroke of the clip layer is stored and the editor
// left; the tiles and sectors saved read back with the mask, and the map
// saved as a picture reads back into the same pixels.
TEST_F(MapEditorScreen, AnImportedSectorTakesAMaskAndSavesBack) {
    map_load_project(DEMO_PROJECT);
    map_set_size(2, 1);
    map_cell_grid[0] = 1;
    map_cell_grid[1] = 1;
    const i32 imported = map_sector_count;
    i32 current = -1, mask_editor_sector = -1, back_in_map_editor = -1;
    std::vector<u8> mask_before, mask_saved;
    std::vector<u16> pixels_saved;
    run(50, [&](i32 f) {
        open_at(f, 1, "data\\maps\\meadow.tga");
        click(f, 3, 510, 8, HOST_BUTTON_LEFT);  // sector - 1: the last, the one imported
        if (f == 5) {
            current = map_editor.current_sector;
            if (current == imported) mask_before = sector_mask(imported);
        }
        click_with(f, 6, VK_CONTROL, map_x(MAP_CELL_SIZE + 10), map_y(10), HOST_BUTTON_LEFT);
        if (f == 10) inject_key(VK_MENU, true);
        key(f, 10, 'U');
        if (f == 12) inject_key(VK_MENU, false);
        // In the mask editor: the clip layer, one stroke, F1 stores it.
        if (f == 14) mask_editor_sector = collision_editor.overlay ? collision_editor.sector : -1;
        click(f, 14, 190, 20, HOST_BUTTON_LEFT);
        if (f == 16) {
            inject_mouse_move(ED_MASK_RIGHT_X + 40, ED_MASK_RIGHT_Y + 60);
            inject_mouse_button(HOST_BUTTON_LEFT, true);
        }
        if (f == 17) inject_mouse_move(ED_MASK_RIGHT_X + 200, ED_MASK_RIGHT_Y + 60);
        if (f == 18) inject_mouse_button(HOST_BUTTON_LEFT, false);
        key(f, 20, VK_F1);
        if (f == 23) {
            host_dialog_script_answer(HOST_ANSWER_YES);  // "Exit Collision Mask Editor?"
            inject_key(VK_ESCAPE, true);
        }
        if (f == 24) inject_key(VK_ESCAPE, false);
        if (f == 28) back_in_map_editor = collision_editor.overlay == nullptr;
        save_at(f, 30, "data\\maps\\masked.til");
        save_at(f, 32, "data\\maps\\masked.oct");
        save_at(f, 34, "data\\maps\\masked.map");
        save_at(f, 36, "data\\maps\\whole.tga");
        if (f == 40) {
            mask_saved = sector_mask(imported);
            pixels_saved = map_pixels();
        }
    });
    ASSERT_EQ(current, imported) << "the picture is one new sector";
    EXPECT_EQ(map_cell_grid[1], imported);
    EXPECT_EQ(mask_editor_sector, imported) << "Alt+U opened the mask editor on it";
    EXPECT_EQ(back_in_map_editor, 1);
    ASSERT_EQ(mask_saved.size(), static_cast<size_t>(ED_MASK_BYTES));
    EXPECT_NE(mask_saved, mask_before);
    EXPECT_EQ(mask_saved[60 * ED_MASK_SIDE + 40] & ED_MASK_CLIP_BIT, ED_MASK_CLIP_BIT) << "where the stroke began";

    // The tiles, sectors and map read back into a fresh editor.
    forget_map();
    run(9, [&](i32 f) {
        open_at(f, 1, "data\\maps\\masked.til");
        open_at(f, 3, "data\\maps\\masked.oct");
        open_at(f, 5, "data\\maps\\masked.map");
    });
    ASSERT_GT(map_sector_count, imported);
    EXPECT_EQ(sector_mask(imported), mask_saved);
    EXPECT_EQ(map_pixels(), pixels_saved);

    // The picture read back makes a 2 x 1 map of the same pixels.
    forget_map();
    run(5, [&](i32 f) {
        if (f == 1) {
            host_dialog_script_answer(HOST_ANSWER_YES);  // "Generate Map From File:"
            host_dialog_script_answer(HOST_ANSWER_NO);   // "Delete Un-Used Tiles?"
        }
        open_at(f, 1, "data\\maps\\whole.tga");
    });
    EXPECT_EQ(map_width_cells, 2);
    EXPECT_EQ(map_height_cells, 1);
    EXPECT_EQ(map_pixels(), pixels_saved);
}

// The demo's river and sea blend with the sea under them: in the map view
// they show the tileset's sea through, never black.
TEST_F(MapEditorScreen, WaterShowsTheSeaUnderIt) {
    std::vector<u16> shown;
    run(8, [&](i32 f) {
        open_at(f, 1, DEMO_PROJECT);
        if (f == 4) {
            editor_view_x = 1900;  // the river runs from 1920 to 2015
            ed_request_redraw();
        }
        if (f == 7) shown = frame_pixels();
    });
    ASSERT_FALSE(shown.empty());
    i32 water = 0, black = 0;
    for (i32 y = map_y(20); y < map_y(400); ++y)
        for (i32 x = map_x(1925 - 1900); x < map_x(2010 - 1900); ++x) {
            const u16 p = shown[static_cast<size_t>(y) * 800 + x] & 0x7FFF;
            ++water;
            black += p == 0;
        }
    EXPECT_GT(water, 0);
    EXPECT_EQ(black, 0) << "of " << water << " river pixels";
}

// S with a TGA name writes the whole map as one picture, one pixel a world
// unit: here a map cut to 2 x 1 cells of the demo's sectors.
TEST_F(MapEditorScreen, ATgaSaveHoldsTheMapsPixels) {
    map_load_project(DEMO_PROJECT);
    map_set_size(2, 1);
    map_cell_grid[0] = 1;
    map_cell_grid[1] = map_sector_count - 1;
    run(5, [&](i32 f) { save_at(f, 1, "data\\maps\\whole.tga"); });
    // The file takes the chosen name with its extension upper-cased.
    std::ifstream in(root() + "/data/maps/whole.TGA", std::ios::binary);
    const std::vector<u8> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(file.size(), 18u + 640u * 320u * 2u);
    EXPECT_EQ(file[2], 2);
    EXPECT_EQ(file[16], 16);
    EXPECT_EQ(file[12] | file[13] << 8, 640);
    EXPECT_EQ(file[14] | file[15] << 8, 320);
    const bool top_down = (file[17] & 0x20) != 0;
    i32 differing = 0;
    for (i32 y = 0; y < 320; ++y)
        for (i32 x = 0; x < 640; ++x) {
            const i32 sector = map_cell_grid[x / MAP_CELL_SIZE];
            const i32 tile = map_sector_table[sector].tiles[(y / 32) * 10 + (x % MAP_CELL_SIZE) / 32];
            const u16 want = tile >= 1 && tile < terrain_tile_count && terrain_tile_table[tile].pixels
                                 ? terrain_tile_table[tile].pixels[(y % 32) * 32 + x % 32] & TILE_PIXEL_COLOUR
                                 : 0;
            const size_t row = static_cast<size_t>(top_down ? y : 319 - y);
            const size_t at = 18 + (row * 640 + x) * 2;
            differing += (file[at] | file[at + 1] << 8) != want;
        }
    EXPECT_EQ(differing, 0);
}

// A save that writes nothing says so: a name of no kind the editor knows,
// and a picture of a map that is not there.
TEST_F(MapEditorScreen, ASaveThatWritesNothingSaysSo) {
    struct Case {
        const char* name;
        const char* file;
        const char* said;
    };
    const Case cases[] = {
        {"data\\maps\\notes.txt", "notes.TXT", "Not A Valid File Type..."},
        {"data\\maps\\empty.tga", "empty.TGA", "data\\maps\\empty.TGA\nCould Not Be Saved."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string said;
        run(6, [&](i32 f) {
            save_at(f, 1, c.name);
            if (f == 3) said = host_dialog_last_text();
        });
        EXPECT_EQ(said, c.said);
        std::ifstream written(root() + "/data/maps/" + c.file, std::ios::binary);
        EXPECT_TRUE(!written.good() || written.peek() == std::ifstream::traits_type::eof());
    }
}

// Escape asks whether to leave, then one question per kind not saved, in
// the order tiles, sectors, overlays, map, lodgements; a "no" to any of them
// keeps the editor running with everything as it was.
TEST_F(MapEditorScreen, NoToAnyExitQuestionKeepsEverything) {
    const char* questions[] = {
        "Ready To Exit?\nChanges Do not get Saved Automatically.",
        "Tiles Not Saved\n Still Want To Exit?",
        "Sectors Not Saved\n Still Want To Exit?",
        "Overlays Not Saved\n Still Want To Exit?",
        "Map Not Saved\n Still Want To Exit?",
        "Lodgements Not Saved\n Still Want To Exit?",
    };
    for (i32 no_at = 0; no_at < 6; ++no_at) {
        SCOPED_TRACE(questions[no_at]);
        forget_map();
        map_load_project(DEMO_PROJECT);
        std::memset(map_file_saved_flags, 0, sizeof map_file_saved_flags);
        const MapCopy before = copy_map();
        std::string asked;
        i32 frames_after = 0;
        run(12, [&](i32 f) {
            if (f == 2) {
                for (i32 i = 0; i < no_at; ++i) host_dialog_script_answer(HOST_ANSWER_YES);
                host_dialog_script_answer(HOST_ANSWER_NO);
            }
            key(f, 2, VK_ESCAPE);
            if (f == 4) asked = host_dialog_last_text();
            if (f >= 4 && f < 12) ++frames_after;
        });
        EXPECT_EQ(asked, questions[no_at]);
        EXPECT_EQ(frames_after, 8) << "the editor went on";
        const MapCopy after = copy_map();
        EXPECT_EQ(after.cells, before.cells);
        EXPECT_EQ(after.sectors, before.sectors);
        EXPECT_EQ(after.tiles, before.tiles);
        EXPECT_EQ(after.overlays, before.overlays);
        EXPECT_EQ(after.lodgements, before.lodgements);
    }
}

// Adding or removing a lodgement record leaves the map and its lodgements
// unlike their files, whoever does it: leaving the editor then asks about
// the map first, though tiles, sectors and overlays are saved.
TEST_F(MapEditorScreen, LodgementChangesMakeTheMapUnsaved) {
    struct Case {
        const char* what;
        void (*change)();
    };
    const Case cases[] = {
        {"append", [] { obj_append_lodgement(0, 40.0f, 40.0f); }},
        {"remove", [] { obj_remove_lodgement(0); }},
        {"remove a static row", [] { obj_remove_static_row(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forget_map();
        map_load_project(DEMO_PROJECT);
        ASSERT_GT(static_object_count, 0);
        std::string asked;
        run(6, [&](i32 f) {
            // In the running editor, where the static rows stand as placed.
            if (f == 1) {
                for (i32& saved : map_file_saved_flags) saved = 1;
                c.change();
            }
            if (f == 2) {
                host_dialog_script_answer(HOST_ANSWER_YES);
                host_dialog_script_answer(HOST_ANSWER_NO);
            }
            key(f, 2, VK_ESCAPE);
            if (f == 4) asked = host_dialog_last_text();
        });
        EXPECT_EQ(asked, "Map Not Saved\n Still Want To Exit?");
    }
}

// The window's close box asks what Escape asks. Answered no, the editor and
// its unsaved map stay, and the program is not quit under them; answered
// yes, the editor ends as Escape ends it.
TEST_F(MapEditorScreen, TheCloseBoxAsksTheExitQuestionsBeforeTheWorkIsLost) {
    map_load_project(DEMO_PROJECT);
    ASSERT_GT(static_object_count, 0);
    const i32 before = host_dialog_count();
    i32 last_frame = 0, quit_while_kept = -1, asked_at_first = 0;
    std::string first_last;
    run(60, [&](i32 f) {
        last_frame = f;
        if (f == 1) {
            for (i32& saved : map_file_saved_flags) saved = 1;
            map_file_saved_flags[MAP_FILE_CELLS] = 0;
        }
        if (f == 2) {
            host_dialog_script_answer(HOST_ANSWER_YES);
            host_dialog_script_answer(HOST_ANSWER_NO);
            inject_close();
        }
        if (f == 10) {
            // Both questions were asked, and the no kept the editor.
            asked_at_first = host_dialog_count() - before;
            first_last = host_dialog_last_text() ? host_dialog_last_text() : "";
            quit_while_kept = quit_code;
            host_dialog_script_answer(HOST_ANSWER_YES);
            host_dialog_script_answer(HOST_ANSWER_YES);
            inject_close();
        }
    });
    EXPECT_EQ(asked_at_first, 2);
    EXPECT_EQ(first_last, "Map Not Saved\n Still Want To Exit?");
    EXPECT_EQ(quit_while_kept, 0);
    EXPECT_LT(last_frame, 20) << "the second close did not end the editor";
    EXPECT_EQ(quit_code, 0);
    EXPECT_EQ(close_box_asks, 0);
}

// The collision-mask editor opens on a sector of its own: without any but
// the blank sector 0 neither Alt+U nor its button opens it; with sectors,
// sector 0 gives way to sector 1.
TEST_F(MapEditorScreen, TheCollisionEditorNeedsSectors) {
    struct Case {
        const char* what;
        bool with_sectors;
        bool by_key;
        i32 sector_after;
    };
    const Case cases[] = {
        {"no sectors, Alt+U", false, true, 0},
        {"no sectors, the button", false, false, 0},
        {"sectors, Alt+U", true, true, 1},
        {"sectors, the button", true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forget_map();
        if (c.with_sectors) map_load_project(DEMO_PROJECT);
        i32 request_after = -1;
        run(8, [&](i32 f) {
            if (c.by_key) {
                if (f == 2) inject_key(VK_MENU, true);
                key(f, 2, 'U');
                if (f == 4) inject_key(VK_MENU, false);
            } else {
                click(f, 2, 760, 10, HOST_BUTTON_LEFT);
            }
            if (f == 5) request_after = map_editor.collision_request;
        });
        EXPECT_EQ(map_editor.current_sector, c.sector_after);
        EXPECT_EQ(request_after, 0) << "the request is taken either way";
    }
}

// The tile "+" button held: one step on the press, then a step on every
// pass from the eleventh on.
TEST_F(MapEditorScreen, AHeldTileButtonRepeats) {
    std::vector<i32> tiles;
    run(24, [&](i32 f) {
        open_at(f, 1, DEMO_PROJECT);
        if (f == 4) {
            inject_mouse_move(530, 367);
            inject_mouse_button(HOST_BUTTON_LEFT, true);
        }
        if (f == 17) inject_mouse_button(HOST_BUTTON_LEFT, false);
        if (f >= 5 && f <= 19) tiles.push_back(editor_current_tile);
    });
    // Held through the passes of frames 4..16: the press at 4, repeats from 14.
    EXPECT_EQ(tiles, (std::vector<i32>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 4, 4, 4}));
}

// While the tiles animate, edits by mouse and by key are refused with their
// messages; the view still moves, and stopping puts the sectors back.
TEST_F(MapEditorScreen, TheAnimationLocksEdits) {
    std::string by_mouse, by_key;
    i32 animating = -1, scrolled = -1;
    std::vector<std::vector<u16>> sectors_before;
    std::vector<i32> cells_before;
    run(30, [&](i32 f) {
        open_at(f, 1, DEMO_PROJECT);
        if (f == 3) {
            sectors_before = copy_sectors();
            cells_before = copy_cells().cells;
        }
        click(f, 3, 110, 12, HOST_BUTTON_LEFT);  // Animate
        if (f == 5) animating = map_editor_animating;
        click_with(f, 6, VK_CONTROL, map_x(10), map_y(10), HOST_BUTTON_LEFT);
        if (f == 9) by_mouse = host_dialog_last_text();
        key(f, 10, 'N');
        if (f == 12) by_key = host_dialog_last_text();
        key(f, 13, 'D', 3);
        if (f == 18) scrolled = editor_view_x;
        click(f, 19, 110, 12, HOST_BUTTON_LEFT);  // and stop
    });
    EXPECT_EQ(animating, 1);
    EXPECT_EQ(by_mouse, ED_BUTTON_NOT_WHILE_ANIMATING);
    EXPECT_EQ(by_key, ED_NOT_WHILE_ANIMATING);
    EXPECT_GT(scrolled, 0);
    EXPECT_EQ(map_editor_animating, 0);
    EXPECT_EQ(copy_sectors(), sectors_before);
    EXPECT_EQ(copy_cells().cells, cells_before);
}

// The merge questions chain: tiles merged arm the sector question, sectors
// merged the map question; a "no", or any other load, breaks the chain. A
// merged tile load asks two questions of its own after the editor's (new
// tiles, animations), answered no here; each load's questions are counted
// and the last one is kept.
TEST_F(MapEditorScreen, TheMergeQuestionsChain) {
    struct Load {
        const char* kind;
        std::vector<i32> answers;
        i32 questions;
        std::string last;
    };
    struct Case {
        const char* what;
        std::vector<Load> loads;
    };
    const std::string tiles_q = "Merge New Tiles With Existing Tiles?";
    const std::string animations_q = "Merge The New Tile Animations Into the Previous Ones?";
    const std::string sectors_q = "Merge New Sectors With Existing Sectors?";
    const std::string map_q = "Merge New Map With Existing Map?";
    constexpr i32 Y = HOST_ANSWER_YES, N = HOST_ANSWER_NO;
    const Case cases[] = {
        {"yes, yes, yes", {{"til", {Y, N, N}, 3, animations_q}, {"oct", {Y}, 1, sectors_q}, {"map", {Y}, 1, map_q}}},
        {"no to the tiles", {{"til", {N}, 1, tiles_q}, {"oct", {}, 0, ""}, {"map", {}, 0, ""}}},
        {"no to the sectors", {{"til", {Y, N, N}, 3, animations_q}, {"oct", {N}, 1, sectors_q}, {"map", {}, 0, ""}}},
        {"an overlay load between", {{"til", {Y, N, N}, 3, animations_q}, {"ovl", {}, 0, ""}, {"oct", {}, 0, ""}}},
        {"sectors without tiles first", {{"oct", {}, 0, ""}, {"map", {}, 0, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forget_map();
        map_load_project(DEMO_PROJECT);
        const i32 n = static_cast<i32>(c.loads.size());
        std::vector<i32> counts(static_cast<size_t>(n), 0);
        std::vector<std::string> lasts(static_cast<size_t>(n));
        i32 count = 0;
        run(4 + 3 * n, [&](i32 f) {
            for (i32 i = 0; i < n; ++i) {
                const Load& load = c.loads[static_cast<size_t>(i)];
                const std::string name = std::string("data\\maps\\demo.") + load.kind;
                if (f == 2 + 3 * i) {
                    count = host_dialog_count();
                    for (i32 a : load.answers) host_dialog_script_answer(a);
                }
                open_at(f, 2 + 3 * i, name.c_str());
                if (f == 4 + 3 * i) {
                    counts[static_cast<size_t>(i)] = host_dialog_count() - count;
                    if (host_dialog_count() > count) lasts[static_cast<size_t>(i)] = host_dialog_last_text();
                }
            }
        });
        for (i32 i = 0; i < n; ++i) {
            SCOPED_TRACE(c.loads[static_cast<size_t>(i)].kind);
            EXPECT_EQ(counts[static_cast<size_t>(i)], c.loads[static_cast<size_t>(i)].questions);
            EXPECT_EQ(lasts[static_cast<size_t>(i)], c.loads[static_cast<size_t>(i)].last);
        }
    }
}

// The frame highlights show on the current tile and sector while the screen
// is drawn, and never reach the files: a save with both on writes what a
// save with both off does.
TEST_F(MapEditorScreen, FrameHighlightsAreNeverSaved) {
    auto bytes_of = [&](const char* name) {
        std::ifstream in(root() + "/data/maps/" + name, std::ios::binary);
        return std::vector<u8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    i32 tile_frame = -1, sector_frame = -1;
    std::vector<u16> plain_frame, framed_frame;
    run(24, [&](i32 f) {
        open_at(f, 1, DEMO_PROJECT);
        click(f, 3, 510, 367, HOST_BUTTON_LEFT);  // the last tile, which has a picture
        click(f, 5, 530, 8, HOST_BUTTON_LEFT);    // sector 1
        save_at(f, 7, "data\\maps\\plain.til");
        save_at(f, 9, "data\\maps\\plain.oct");
        if (f == 10) plain_frame = frame_pixels();
        click(f, 11, 567, 367, HOST_BUTTON_LEFT);  // tile frame
        click(f, 13, 570, 8, HOST_BUTTON_LEFT);    // sector frame
        save_at(f, 15, "data\\maps\\framed.til");
        save_at(f, 17, "data\\maps\\framed.oct");
        if (f == 18) {
            tile_frame = map_editor.tile_frame_highlight;
            sector_frame = map_editor.sector_frame_highlight;
            framed_frame = frame_pixels();
        }
    });
    EXPECT_EQ(tile_frame, 1);
    EXPECT_EQ(sector_frame, 1);
    EXPECT_NE(plain_frame, framed_frame) << "the frames show";
    // Saved names take their extensions upper-cased.
    const std::vector<u8> plain_tiles = bytes_of("plain.TIL"), plain_sectors = bytes_of("plain.OCT");
    ASSERT_FALSE(plain_tiles.empty());
    ASSERT_FALSE(plain_sectors.empty());
    EXPECT_EQ(bytes_of("framed.TIL"), plain_tiles);
    EXPECT_EQ(bytes_of("framed.OCT"), plain_sectors);
}

// The zoom slider's far end would round the zoom to nothing, and the map
// view divides every mouse point by it: it stays at 1/32, and the map view
// still answers the mouse.
TEST_F(MapEditorScreen, TheZoomNeverReachesNothing) {
    f32 far_zoom = -1.0f;
    i32 sector = -1;
    run(30, [&](i32 f) {
        open_at(f, 1, DEMO_PROJECT);
        if (f == 3) {
            inject_mouse_move(154, 530);
            inject_mouse_button(HOST_BUTTON_LEFT, true);
        }
        if (f == 5) inject_mouse_button(HOST_BUTTON_LEFT, false);
        if (f == 20) far_zoom = map_editor.zoom;
        click_with(f, 20, VK_CONTROL, map_x(50), map_y(50), HOST_BUTTON_RIGHT);  // pick the sector there
        if (f == 24) sector = map_editor.current_sector;
    });
    EXPECT_EQ(map_editor.zoom_slider, -152);
    EXPECT_EQ(far_zoom, 1.0f / 32.0f);
    // 50 pixels at 1/32 are world 1600: cell (5, 5).
    EXPECT_EQ(sector, map_cell_grid[5 + 5 * map_width_cells]);
    EXPECT_NE(sector, 0);
}

// In height mode (Ctrl+M) the map view's clicks are the height map's: Ctrl
// with the left button puts no sector there; the other views still answer.
TEST_F(MapEditorScreen, HeightModeTakesTheMapViewsClicks) {
    std::vector<i32> cells_before;
    i32 height_mode = -1;
    run(20, [&](i32 f) {
        open_at(f, 1, DEMO_PROJECT);
        click(f, 3, 510, 8, HOST_BUTTON_LEFT);  // the last sector
        if (f == 5) {
            cells_before = copy_cells().cells;
            inject_key(VK_CONTROL, true);
        }
        key(f, 5, 'M');
        if (f == 7) inject_key(VK_CONTROL, false);
        if (f == 8) height_mode = editor_height_view;
        click_with(f, 9, VK_CONTROL, map_x(MAP_CELL_SIZE + 10), map_y(10), HOST_BUTTON_LEFT);
        click(f, 12, 530, 8, HOST_BUTTON_LEFT);  // sector + 1 wraps to 0
    });
    EXPECT_EQ(height_mode, 1);
    EXPECT_EQ(copy_cells().cells, cells_before);
    EXPECT_EQ(map_editor.current_sector, 0);
}

// The overlay preview's right button sets the art's lines from the mouse,
// in the preview's scale: alone the height byte, with Shift the draw offset
// too, with the Left or Right arrow the left or right column.
TEST_F(MapEditorScreen, ThePreviewSetsTheArtsLines) {
    struct Case {
        const char* what;
        u32 key;  // 0: none
        i32 dx, dy;
    };
    const Case cases[] = {
        {"height byte", 0, 30, 40},
        {"height byte and draw offset", VK_SHIFT, 50, 20},
        {"left column", VK_LEFT, 12, 60},
        {"right column", VK_RIGHT, 90, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forget_map();
        map_load_project(DEMO_PROJECT);
        const MapOverlay before = map_overlay_table[0];
        run(8, [&](i32 f) {
            if (c.key) {
                if (f == 2) inject_key(c.key, true);
                if (f == 4) inject_key(c.key, false);
            }
            click(f, 2, ED_OVERLAY_BOX_X + c.dx, ED_OVERLAY_BOX_Y + c.dy, HOST_BUTTON_RIGHT);
        });
        const MapOverlay& o = map_overlay_table[0];
        const f32 scale = std::min(126.0f / static_cast<f32>(o.width), 127.0f / static_cast<f32>(o.height));
        const u8 at_x = static_cast<u8>(std::min(255.0f, static_cast<f32>(c.dx) / scale));
        const u8 at_y = static_cast<u8>(std::min(255.0f, static_cast<f32>(c.dy) / scale));
        const std::string what = c.what;
        EXPECT_EQ(o.height_byte, what.rfind("height", 0) == 0 ? at_y : before.height_byte);
        EXPECT_EQ(o.hit_shield, c.key == VK_SHIFT ? at_x : before.hit_shield);
        EXPECT_EQ(o.left_column, c.key == VK_LEFT ? at_x : before.left_column);
        EXPECT_EQ(o.right_column, c.key == VK_RIGHT ? at_x : before.right_column);
        EXPECT_EQ(map_file_saved_flags[MAP_FILE_OVERLAYS], 0);
    }
}

// Ctrl with the right button in the sector view picks the tile there; with
// A held the current tile instead is destroyed into it (animate mode 3, its
// mark kept), with B it animates into it (bit 15 kept).
TEST_F(MapEditorScreen, SectorViewPicksAndLinksTiles) {
    struct Case {
        const char* what;
        u32 key;
    };
    const Case cases[] = {{"pick", 0}, {"A: destroyed into", 'A'}, {"B: animates into", 'B'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forget_map();
        map_load_project(DEMO_PROJECT);
        const i32 sector = 1;
        const i32 under = map_sector_table[sector].tiles[3 * MAP_SECTOR_SIDE + 4] & TILE_INDEX_MASK;
        const i32 current = terrain_tile_count - 1;
        ASSERT_NE(under, current);
        terrain_tile_table[current].next_tile = TILE_MARKED | 7;
        terrain_tile_table[current].special_anim = 0x8000 | 9;
        terrain_tile_table[current].level = 0x0105;
        run(14, [&](i32 f) {
            click(f, 1, 530, 8, HOST_BUTTON_LEFT);    // sector 1
            click(f, 3, 510, 367, HOST_BUTTON_LEFT);  // the last tile
            if (c.key && f == 5) inject_key(c.key, true);
            click_with(f, 5, VK_CONTROL, ED_SECTOR_VIEW_X + 4 * 32 + 5, ED_SECTOR_VIEW_Y + 3 * 32 + 5, HOST_BUTTON_RIGHT);
            if (c.key && f == 8) inject_key(c.key, false);
        });
        const TerrainTile& t = terrain_tile_table[current];
        if (!c.key) {
            EXPECT_EQ(editor_current_tile, under);
            EXPECT_EQ(t.next_tile, TILE_MARKED | 7);
        } else if (c.key == 'A') {
            EXPECT_EQ(editor_current_tile, current);
            EXPECT_EQ(t.level, (TILE_ANIMATE_ON_DESTROY << 8) | 5);
            EXPECT_EQ(t.next_tile, TILE_MARKED | under);
            EXPECT_EQ(t.special_anim, 0x8000 | 9);
        } else {
            EXPECT_EQ(editor_current_tile, current);
            EXPECT_EQ(t.special_anim, 0x8000 | under);
            EXPECT_EQ(t.next_tile, TILE_MARKED | 7);
            EXPECT_EQ(t.level, 0x0105);
        }
    }
}

// The help page darkens the screen until Space, and the editor goes on.
TEST_F(MapEditorScreen, TheHelpPageStaysUntilSpace) {
    std::vector<u16> before, during;
    i32 frames = 0;
    run(16, [&](i32 f) {
        if (f == 1) before = frame_pixels();
        click(f, 2, 28, 560, HOST_BUTTON_LEFT);
        if (f == 6) during = frame_pixels();
        key(f, 8, VK_SPACE);
        ++frames;
    });
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(during.empty());
    const size_t corner = 595 * 800 + 795;  // the background, darkened
    EXPECT_LT(img_red(during[corner]) + img_green(during[corner]) + img_blue(during[corner]),
              img_red(before[corner]) + img_green(before[corner]) + img_blue(before[corner]) + 1);
    EXPECT_NE(before, during);
    EXPECT_EQ(frames, 17);
}

// The editor as an author sees it on the demo map, scrolled a little, with
// the object panel open.
TEST_F(MapEditorScreen, GoldenFrameWithAPanelOpen) {
    std::vector<u16> picture;
    run(20, [&](i32 f) {
        open_at(f, 1, DEMO_PROJECT);
        key(f, 3, 'D', 3);
        key(f, 7, '1');
        click(f, 9, 750, 436, HOST_BUTTON_LEFT);  // the object panel
        if (f == 12) inject_mouse_move(600, 560);
        if (f == 14) picture = frame_pixels();
    });
    expect_golden("map_editor", picture, 800, 600);
}

}  // namespace

}  // namespace map_editor_test_cpp
