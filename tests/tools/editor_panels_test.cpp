// The map editor's attribute panels on a small map: five tiles, three
// overlays and three lodgements. Clicks are set as this pass's mouse; keys
// and questions go through the window and the scripted message boxes.
#include "tools/editor_panels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/dialog.h"
#include "host/keys.h"
#include "map/editor_state.h"
#include "map/map_project.h"
#include "map/terrain.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "media/image.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "render3d/frame_checks.h"
#include "media/blit.h"
#include "sim/objects.h"
#include "support/harness.h"
#include "tools/map_editor.h"
#include "tools/panel_art.h"
#include "ui/hud_menu_bar.h"

namespace editor_panels_test_cpp {

namespace {

// Tile numbers run from 0 to TILES - 1, so 4 is the last valid tile and 5 is the first one past
// the table. The wrap tests and the closing test depend on both values.
constexpr i32 TILES = 5;
constexpr i32 OVERLAYS = 3;
constexpr i32 LODGEMENTS = 3;
constexpr i32 OVERLAY_WIDTH = 40;  // columns reach 19

// Opens a real 800 by 600 window with 16-bit pixels and resets the process-wide editor tables
// around each test. Tests put a click into the mouse globals, run one panel pass by calling its
// function directly, then read the records back. The members are destroyed in reverse order, so
// the window goes first and the folder last.
struct Panels : ::testing::Test {
    TempFolder folder;
    FakeClock clock{1000};
    ExitGuard exits;
    MainWindow window;

    // The order matters: the display has to be open before the panels can draw, and the tables are
    // filled before saved() runs, so that building the map does not count as an unsaved edit.
    void SetUp() override {
        ASSERT_TRUE(window.ok());
        host_dialog_reset();
        host_dialog_force_headless(true);
        hardware_3d_on = 0;
        ASSERT_EQ(plat_open_windowed_display(800, 600, 16), 1);
        img_load_font(0, nullptr);
        img_select_font(0, 256, 256, 256);
        map_editor = MapEditorState{};
        map_editor.zoom = 1.0f;
        // The two corners are far enough apart that a point 100 pixels into one panel is outside
        // the other. Only the first two numbers are the position; the other three start at zero,
        // meaning no drag is in progress.
        ed_tile_panel_place = {100, 50, 0, 0, 0};
        ed_object_panel_place = {400, 60, 0, 0, 0};

        map_reset_tiles(1);
        while (terrain_tile_count < TILES) map_add_tile(nullptr);
        for (i32 i = 0; i < OVERLAYS; ++i) {
            MapOverlay o{};
            o.width = OVERLAY_WIDTH;
            o.height = 30;
            map_add_overlay(&o);
        }
        // With ten tiles of 32 pixels to a sector side, four by three sectors span 1280 by 960.
        // That leaves room to centre the camera on any of the three lodgements without meeting an
        // edge.
        map_set_size(4, 3);
        std::memset(lodgement_table, 0, sizeof lodgement_table);
        // Lodgement i refers to overlay i and has key 10 + i. The points are (400, 300), (600,
        // 400) and (800, 500); the camera and row tests below rely on these exact numbers.
        for (i32 i = 0; i < LODGEMENTS; ++i) {
            PlacementRecord& l = lodgement_table[i];
            l.graphic = static_cast<u32>(i);
            l.x = 400.0f + 200.0f * static_cast<f32>(i);
            l.y = 300.0f + 100.0f * static_cast<f32>(i);
            l.side = 2;
            l.object_id = 10 + i;
        }
        // The lodgement panel takes its upper bound from this count, not from the size of the
        // table, so records past it count as gone.
        static_object_count = LODGEMENTS;
        for (i32 n = 0; n < BUILDING_NAME_ROWS; ++n) std::snprintf(building_name_table[n], BUILDING_NAME_SIZE, "Building %d", n);
        editor_current_tile = 1;
        editor_current_overlay = 0;
        editor_view_x = editor_view_y = 0;
        saved();
    }
    // The editor's state is global and outlives the fixture, so whatever a test may have changed
    // is put back here. Two tests have already closed the display by this point, so
    // plat_close_display must accept being called again.
    void TearDown() override {
        ed_free_panel_images();
        map_reset_terrain_store();
        map_width_cells = map_height_cells = 0;
        std::memset(lodgement_table, 0, sizeof lodgement_table);
        static_object_count = 0;
        lodgements_changed = 0;
        map_editor = MapEditorState{};
        editor_current_tile = editor_current_overlay = 0;
        editor_view_x = editor_view_y = 0;
        img_free_all_fonts();
        plat_close_display();
        host_dialog_reset();
        host_dialog_force_headless(false);
        mouse_buttons_held = mouse_buttons_pressed = 0;
    }

    // Sets each file's flag to 1, the saved state. An edit is expected to drop its own file's flag
    // to 0, so call this just before the click under test; otherwise the flag left by an earlier
    // edit would hide the result.
    static void saved() {
        for (i32& f : map_file_saved_flags) f = 1;
    }
    // This pass's mouse: at (x, y) from the panel's corner, the buttons held
    // and those newly pressed.
    static void mouse_at(const EdPanelPlace& p, i32 x, i32 y, i32 held, i32 pressed) {
        // Writes the input globals directly without pumping window events. The values stay for the
        // next pass, so a test that wants a held button and not a new click must clear the pressed
        // mask itself.
        mouse_x = p.x + x;
        mouse_y = p.y + y;
        mouse_buttons_held = held;
        mouse_buttons_pressed = pressed;
    }
    // A fresh left click on a row's minus or plus button.
    static void click_row(const EdPanelPlace& p, i32 row, bool plus) {
        // x = 40 falls in the plus column (30 to 50) and x = 15 in the minus column (8 to 25).
        // Four pixels below the button's top is well inside its height of 13. The left button is
        // both held and pressed, because a hold alone picks no row.
        mouse_at(p, plus ? 40 : 15, ed_panel_button_y(row) + 4, MOUSE_LEFT, MOUSE_LEFT);
    }
    // Shift goes down or up through the window, as the author presses it.
    static void shift(bool down) {
        // Call this before click_row: the pump runs here, so nothing it does to the mouse globals
        // can undo a click that is set afterwards.
        inject_key(VK_SHIFT, down);
        plat_pump_frame();
    }
    static TerrainTile& tile(i32 i) { return terrain_tile_table[i]; }
    static MapOverlay& overlay(i32 i) { return map_overlay_table[i]; }
};

// --- Hits -----------------------------------------------------------------------------

TEST_F(Panels, PickedRowFollowsTheButtonGeometry) {
    const EdPanelPlace& p = ed_tile_panel_place;
    // Minus buttons cover x 8 to 25 and give rows 1 to 18; plus buttons cover x 30 to 50 and give
    // the row plus 18. Row 1 covers y 32 to 44 and each further row starts 16 lower. So (40, 316)
    // is 284 below the first top, which is row 18 with 12 left over, and the plus column makes it
    // 36.
    const struct {
        i32 x, y, held, pressed, row;
    } cases[] = {
        {8, 32, MOUSE_LEFT, MOUSE_LEFT, 1},       {25, 32, MOUSE_LEFT, MOUSE_LEFT, 1},
        {26, 32, MOUSE_LEFT, MOUSE_LEFT, 0},      {27, 38, MOUSE_LEFT, MOUSE_LEFT, 0},
        {28, 38, MOUSE_LEFT, MOUSE_LEFT, 0},      {29, 32, MOUSE_LEFT, MOUSE_LEFT, 0},
        {30, 32, MOUSE_LEFT, MOUSE_LEFT, 19},     {50, 44, MOUSE_LEFT, MOUSE_LEFT, 19},
        {51, 32, MOUSE_LEFT, MOUSE_LEFT, 0},      {7, 32, MOUSE_LEFT, MOUSE_LEFT, 0},
        {10, 31, MOUSE_LEFT, MOUSE_LEFT, 0},      {10, 45, MOUSE_LEFT, MOUSE_LEFT, 0},
        {10, 48, MOUSE_LEFT, MOUSE_LEFT, 2},      {10, 304, MOUSE_LEFT, MOUSE_LEFT, 18},
        {40, 316, MOUSE_LEFT, MOUSE_LEFT, 36},    {40, 320, MOUSE_LEFT, MOUSE_LEFT, 0},
        {10, 32, MOUSE_LEFT, 0, 0},               // held from before: no new click
        {10, 32, MOUSE_RIGHT, MOUSE_RIGHT, 0},    // the right button drags
        {-5, 32, MOUSE_LEFT, MOUSE_LEFT, 0},      // outside the panel
    };
    for (const auto& c : cases) {
        mouse_at(p, c.x, c.y, c.held, c.pressed);
        EXPECT_EQ(ed_pick_panel_row(p), c.row) << c.x << ", " << c.y;
    }
}

TEST_F(Panels, HitOnlyWhileAButtonIsHeldOverAnOpenPanel) {
    // The three flags say which panels are open, and the mouse stands over the place named by the
    // pointer, which need not belong to an open panel. The object and lodgement panels share one
    // place.
    const struct {
        const char* what;
        i32 tile, object, lodgement;
        const EdPanelPlace* over;
        i32 held, hit;
    } cases[] = {
        {"nothing open", 0, 0, 0, &ed_tile_panel_place, MOUSE_LEFT, 0},
        {"tile panel, left held", 1, 0, 0, &ed_tile_panel_place, MOUSE_LEFT, 1},
        {"tile panel, right held", 1, 0, 0, &ed_tile_panel_place, MOUSE_RIGHT, 1},
        {"tile panel, nothing held", 1, 0, 0, &ed_tile_panel_place, 0, 0},
        {"over the object panel's place, only the tile panel open", 1, 0, 0, &ed_object_panel_place, MOUSE_LEFT, 0},
        {"object panel", 0, 1, 0, &ed_object_panel_place, MOUSE_LEFT, 1},
        {"lodgement panel stands in the object panel's place", 0, 0, 1, &ed_object_panel_place, MOUSE_LEFT, 1},
        {"lodgement panel replaces the tile panel", 1, 0, 1, &ed_tile_panel_place, MOUSE_LEFT, 0},
    };
    for (const auto& c : cases) {
        // All three flags are written for each case, so a panel opened by an earlier case cannot
        // catch the mouse in a later one.
        map_editor.tile_panel = c.tile;
        map_editor.object_panel = c.object;
        map_editor.lodgement_panel = c.lodgement;
        // The pressed mask is zero, so a held button is enough for a hit here, unlike
        // ed_pick_panel_row, which wants a fresh press. The points are (200, 150) for the tile
        // place and (500, 160) for the object place.
        mouse_at(*c.over, 100, 100, c.held, 0);
        EXPECT_EQ(ed_panel_hit(), c.hit) << c.what;
    }
}

TEST_F(Panels, PanelsCloseWhenTheirRecordIsGone) {
    // Each case opens one panel, moves its selection to a bound and runs that panel's pass. Tile 0
    // closes its panel, while overlay 0 and lodgement 0 are ordinary records that other tests
    // edit.
    const struct {
        const char* what;
        i32 (*pass)();
        i32* flag;
        void (*set)();
        i32 open;
    } cases[] = {
        {"tile 0", ed_edit_tile_attributes, &map_editor.tile_panel, [] { editor_current_tile = 0; }, 0},
        {"tile past the count", ed_edit_tile_attributes, &map_editor.tile_panel, [] { editor_current_tile = TILES; }, 0},
        {"tile 1", ed_edit_tile_attributes, &map_editor.tile_panel, [] { editor_current_tile = 1; }, 1},
        {"overlay past the count", ed_edit_object_attributes, &map_editor.object_panel,
         [] { editor_current_overlay = OVERLAYS; }, 0},
        {"overlay -1", ed_edit_object_attributes, &map_editor.object_panel, [] { editor_current_overlay = -1; }, 0},
        {"last overlay", ed_edit_object_attributes, &map_editor.object_panel,
         [] { editor_current_overlay = OVERLAYS - 1; }, 1},
        {"lodgement past the static count", ed_edit_lodgement_attributes, &map_editor.lodgement_panel,
         [] { map_editor.selected_lodgement = LODGEMENTS; }, 0},
        {"no lodgement selected", ed_edit_lodgement_attributes, &map_editor.lodgement_panel,
         [] { map_editor.selected_lodgement = -1; }, 0},
        {"last lodgement", ed_edit_lodgement_attributes, &map_editor.lodgement_panel,
         [] { map_editor.selected_lodgement = LODGEMENTS - 1; }, 1},
    };
    // The flag is raised again for each case because a closing pass clears it. The passes are
    // called directly, so another panel left open by an earlier case plays no part.
    for (const auto& c : cases) {
        *c.flag = 1;
        map_editor.redraw = 0;
        c.set();
        // With no button held or pressed, the pass can neither drag the panel nor step a field, so
        // only the check of the record decides the result.
        mouse_buttons_held = mouse_buttons_pressed = 0;
        EXPECT_EQ(c.pass(), c.open) << c.what;
        // The return value and the flag must agree: a caller may use either one to learn whether
        // the panel is still open.
        EXPECT_EQ(*c.flag, c.open) << c.what;
    }
    // A closing lodgement panel has the map view drawn again without it.
    map_editor.redraw = 0;
    // The panel is still open here because the last case above selected a valid lodgement. Moving
    // the selection one past the static count therefore makes this pass the closing one.
    map_editor.selected_lodgement = LODGEMENTS;
    ed_edit_lodgement_attributes();
    EXPECT_EQ(map_editor.redraw, 1);
}

// --- Drag ------------------------------------------------------------------------------

TEST_F(Panels, RightButtonDragsThePanelItWasPressedOn) {
    // A reference to the live place, not a copy: ed_drag_panel moves the corner and keeps the
    // state of the drag in the same struct between passes.
    EdPanelPlace& p = ed_tile_panel_place;
    struct Step {
        i32 x, y, held, pressed;
        i32 px, py;  // the panel's corner afterwards
    };
    // The grab keeps the distance from the corner to the mouse. A press at (110, 60) on a panel at
    // (100, 50) holds it 10 in from both edges, so a move to (130, 75) puts the corner at (120,
    // 65). The last case is held 5 in, and a mouse at (-20, 0) gives (-25, -5), because the corner
    // is not kept on the screen.
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"pressed inside, moved, let go, moved again",
         {{110, 60, MOUSE_RIGHT, MOUSE_RIGHT, 100, 50},
          {130, 75, MOUSE_RIGHT, 0, 120, 65},
          {125, 95, MOUSE_RIGHT, 0, 115, 85},
          {125, 95, 0, 0, 115, 85},
          {200, 200, 0, 0, 115, 85}}},
        {"pressed outside and moved over it",
         {{90, 40, MOUSE_RIGHT, MOUSE_RIGHT, 100, 50}, {110, 60, MOUSE_RIGHT, 0, 100, 50}, {140, 90, MOUSE_RIGHT, 0, 100, 50}}},
        {"the left button does not drag", {{110, 60, MOUSE_LEFT, MOUSE_LEFT, 100, 50}, {150, 90, MOUSE_LEFT, 0, 100, 50}}},
        {"dragged off the screen's edge", {{105, 55, MOUSE_RIGHT, MOUSE_RIGHT, 100, 50}, {-20, 0, MOUSE_RIGHT, 0, -25, -5}}},
    };
    for (const auto& c : cases) {
        // Resets the drag state along with the corner, since a case may end with the button still
        // held and its grab would otherwise carry over into the next one.
        p = {100, 50, 0, 0, 0};
        // The steps are consecutive passes and build on each other; the corner expected after a
        // step is where the next one starts. Checking after each step shows which pass went wrong.
        for (const Step& s : c.steps) {
            mouse_x = s.x;
            mouse_y = s.y;
            mouse_buttons_held = s.held;
            mouse_buttons_pressed = s.pressed;
            ed_drag_panel(p);
            EXPECT_EQ(p.x, s.px) << c.what << " at " << s.x << ", " << s.y;
            EXPECT_EQ(p.y, s.py) << c.what << " at " << s.x << ", " << s.y;
        }
    }
}

// Two passes are needed: the first sees the press and grabs the panel, and the second sees the
// moved mouse and must draw at the new corner, not at the one from before the drag.
TEST_F(Panels, PanelPassFollowsTheDragAndDrawsItsPictureThere) {
    // The picture comes from these loaded images, so the pixel comparison at the end needs them
    // before the first pass. TearDown frees them.
    ed_load_panel_images();
    map_editor.tile_panel = 1;
    mouse_at(ed_tile_panel_place, 10, 10, MOUSE_RIGHT, MOUSE_RIGHT);
    ed_edit_tile_attributes();
    mouse_x += 50;
    mouse_y += 30;
    // The button is still held but no longer newly pressed, so this pass continues the drag. The
    // corner goes from (100, 50) by (50, 30) to (150, 80).
    mouse_buttons_pressed = 0;
    ed_edit_tile_attributes();
    EXPECT_EQ(ed_tile_panel_place.x, 150);
    EXPECT_EQ(ed_tile_panel_place.y, 80);
    // The text of the same pass stands on the moved panel too.
    EXPECT_EQ(attribute_panel_x, 150);
    EXPECT_EQ(attribute_panel_y, 80);

    // The picture decoded from the blob in the program, drawn opaque there.
    u8* blob = static_cast<u8*>(plat_alloc(static_cast<i32>(ED_PANEL_ART_TGC_SIZE)));
    // The decoder gets its own allocated copy, so the art compiled into the program is not the
    // buffer passed to it.
    std::memcpy(blob, ED_PANEL_ART_TGC, ED_PANEL_ART_TGC_SIZE);
    Image art{};
    u16* px = img_unpack_tgc(blob, ED_PANEL_ART_TGC_SIZE, &art);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(art.width, ED_PANEL_WIDTH);
    EXPECT_EQ(art.height, ED_PANEL_HEIGHT);
    const auto screen = [](i32 x, i32 y) { return draw_target.image_pixels[y * draw_target.width + x]; };
    // Two opposite corners catch a shifted or clipped picture, and two inner points catch a wrong
    // row stride. Exact equality means the pixels were copied and not blended. The points must lie
    // clear of the text, which the same pass draws over the picture.
    for (const auto& at : {std::pair{0, 0}, std::pair{ED_PANEL_WIDTH - 1, ED_PANEL_HEIGHT - 1}, std::pair{12, 38},
                           std::pair{300, 320}})
        EXPECT_EQ(screen(150 + at.first, 80 + at.second), px[at.second * art.width + at.first]) << at.first << ", " << at.second;
    // The decoded pixels belong to the caller and are released with the platform's own allocator,
    // not with delete or free.
    plat_free_ptr(px);
}

// --- Tile panel ---------------------------------------------------------------------------

TEST_F(Panels, TileRowsStepTheirFields) {
    // The four words of a tile that the rows change. Several rows share a word, so each case
    // states all four and thereby checks that the neighbouring bits survive.
    struct Fields {
        u16 class_word, special_anim, level, next_tile;
    };
    const u16 last = TILES - 1;
    // Rows 1 and 6 wrap the low and high class fields within 0 to 15, row 7 wraps the low seven
    // bits of level, and row 8 wraps its bits 8 and 9. Rows 2 and 10 wrap a tile number over 0 to
    // 4 and leave bit 15 alone: 0x8000 stepped down is 0x8004. Both buttons of row 3 turn 3 into
    // 1. Row 12 clears fields but keeps the class, the low bits of level and the mark.
    const struct {
        i32 row;
        bool plus;
        Fields before, after;
    } cases[] = {
        {1, false, {0x8300, 0, 0, 0}, {0x830F, 0, 0, 0}},
        {1, true, {0x030F, 0, 0, 0}, {0x0300, 0, 0, 0}},
        {1, true, {0x0004, 0, 0, 0}, {0x0005, 0, 0, 0}},
        {2, false, {0, 0x8000, 0, 0}, {0, static_cast<u16>(0x8000 | last), 0, 0}},
        {2, true, {0, last, 0, 0}, {0, 0, 0, 0}},
        {2, true, {0, 1, 0, 0}, {0, 2, 0, 0}},
        {3, false, {0, 3, 0, 0}, {0, 1, 0, 0}},
        {3, true, {0, 0x8003, 0, 0}, {0, 0x8001, 0, 0}},
        {4, false, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {5, true, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {6, false, {0x8005, 0, 0, 0}, {0x8F05, 0, 0, 0}},
        {6, true, {0x0F05, 0, 0, 0}, {0x0005, 0, 0, 0}},
        {7, false, {0, 0, 0x0200, 0}, {0, 0, 0x027F, 0}},
        {7, true, {0, 0, 0x017F, 0}, {0, 0, 0x0100, 0}},
        {8, false, {0, 0, 0x0010, 0}, {0, 0, 0x0310, 0}},
        {8, true, {0, 0, 0x0310, 0}, {0, 0, 0x0010, 0}},
        {9, false, {0, 0, 0, 0x0002}, {0, 0, 0, 0x8002}},
        {9, true, {0, 0, 0, 0x8002}, {0, 0, 0, 0x0002}},
        {10, false, {0, 0, 0, 0x8000}, {0, 0, 0, static_cast<u16>(0x8000 | last)}},
        {10, true, {0, 0, 0, last}, {0, 0, 0, 0}},
        {12, true, {0x0102, 0x8003, 0x0345, 0x8004}, {0x0102, 0, 0x0045, 0x8000}},
    };
    map_editor.tile_panel = 1;
    for (const auto& c : cases) {
        // Tile 1 is the tile SetUp made current, so it is the one the panel edits. All four words
        // are rewritten per case, which makes the cases independent of their order.
        TerrainTile& t = tile(1);
        t.class_word = c.before.class_word;
        t.special_anim = c.before.special_anim;
        t.level = c.before.level;
        t.next_tile = c.before.next_tile;
        saved();
        click_row(ed_tile_panel_place, c.row, c.plus);
        EXPECT_EQ(ed_edit_tile_attributes(), 1);
        const std::string what = "row " + std::to_string(c.row) + (c.plus ? " +" : " -");
        EXPECT_EQ(t.class_word, c.after.class_word) << what;
        EXPECT_EQ(t.special_anim, c.after.special_anim) << what;
        EXPECT_EQ(t.level, c.after.level) << what;
        EXPECT_EQ(t.next_tile, c.after.next_tile) << what;
        // Rows 4 and 5 change nothing and must leave the file marked as saved. The other rows
        // listed here must mark the tile file as changed.
        EXPECT_EQ(map_file_saved_flags[MAP_FILE_TILES], c.row == 4 || c.row == 5 ? 1 : 0) << what;
    }
}

// With Shift down, a click changes the current tile and also writes the clicked field to the
// marked tiles. Tile 3 stands for the marked ones and tile 4 for the unmarked ones, which must
// stay zero throughout.
TEST_F(Panels, ShiftCopiesTheClickedFieldToMarkedTiles) {
    map_editor.tile_panel = 1;
    tile(2).next_tile = TILE_MARKED;
    // The link to tile 3 gives the row 10 case something to overwrite: the copy must replace the 3
    // and still keep the mark bit beside it.
    tile(3).next_tile = TILE_MARKED | 3;
    // The cases run on the same tiles without a reset, so their order matters. The first raises
    // the damage level to 1 on both tiles; the later click on row 7 without Shift takes tile 1 to
    // 2 and must leave tile 3 at 1.
    const struct {
        bool shift;
        i32 row;
        bool plus;
    } cases[] = {{true, 7, true}, {true, 1, false}, {true, 6, true}, {true, 8, true}, {true, 10, true},
                 {true, 2, true}, {false, 7, true}, {true, 9, true}};
    for (const auto& c : cases) {
        shift(c.shift);
        click_row(ed_tile_panel_place, c.row, c.plus);
        ed_edit_tile_attributes();
        const std::string what = "row " + std::to_string(c.row) + (c.shift ? " with Shift" : "");
        const TerrainTile &from = tile(1), &marked = tile(3), &unmarked = tile(4);
        const bool copied = c.shift && c.row != 9;
        switch (c.row) {
        case 1: EXPECT_EQ(marked.class_word & TILE_CLASS_LOW, copied ? from.class_word & TILE_CLASS_LOW : 0) << what; break;
        case 6: EXPECT_EQ(marked.class_word & TILE_CLASS_HIGH, copied ? from.class_word & TILE_CLASS_HIGH : 0) << what; break;
        case 2: EXPECT_EQ(marked.special_anim, from.special_anim) << what; break;
        // The 1 is what the first case copied here. Without Shift only the current tile steps, so
        // the marked tile keeps that older value.
        case 7: EXPECT_EQ(tile_damage_level(marked), copied ? tile_damage_level(from) : 1) << what; break;
        case 8: EXPECT_EQ(tile_animate_mode(marked), tile_animate_mode(from)) << what; break;
        case 10:
            // Only the index bits are copied. Tile 1 steps from 0 to 1, so the marked tile goes
            // from 0x8003 to 0x8001; copying the whole word would have removed its mark.
            EXPECT_EQ(marked.next_tile, TILE_MARKED | (from.next_tile & TILE_NEXT_INDEX)) << what;
            break;
        case 9: EXPECT_EQ(marked.next_tile & TILE_MARKED, TILE_MARKED) << what; break;
        }
        EXPECT_EQ(unmarked.class_word, 0) << what;
        EXPECT_EQ(unmarked.level, 0) << what;
        EXPECT_EQ(unmarked.next_tile, 0) << what;
        EXPECT_EQ(unmarked.special_anim, 0) << what;
        if (c.row == 7 && !c.shift) {
            EXPECT_NE(tile_damage_level(from), tile_damage_level(marked)) << what;
        }
    }
    // The last case leaves Shift down, and the key state belongs to the window input and not to
    // this test's tables, so it is released here.
    shift(false);
}

// Row 11 copies the attributes of the current tile to the marked ones after a question. Both of
// its buttons ask: the refusal is tried with minus and the consent with plus.
TEST_F(Panels, CopyMarkedAsksFirst) {
    map_editor.tile_panel = 1;
    tile(1).level = 0x0207;
    tile(1).class_word = 0x0305;
    tile(2).next_tile = TILE_MARKED;
    tile(4).next_tile = 0;
    plat_close_display();  // the question is then a message box the test answers
    // No has to come first. Once Yes has copied the attributes to tile 2, a refused copy could no
    // longer be told from one that went ahead.
    for (const i32 answer : {HOST_ANSWER_NO, HOST_ANSWER_YES}) {
        // The answer is queued before the pass because the question is asked and answered inside
        // the call to ed_edit_tile_attributes.
        host_dialog_script_answer(answer);
        const i32 boxes = host_dialog_count();
        click_row(ed_tile_panel_place, 11, answer == HOST_ANSWER_YES);
        ed_edit_tile_attributes();
        // Exactly one more box than before: the click must ask, and must not ask again for each
        // marked tile.
        EXPECT_EQ(host_dialog_count(), boxes + 1);
        EXPECT_NE(std::strstr(host_dialog_last_text(), "Copy Tile Attributes To All"), nullptr);
        EXPECT_EQ(tile(2).level, answer == HOST_ANSWER_YES ? 0x0207 : 0) << answer;
        EXPECT_EQ(tile(2).class_word, answer == HOST_ANSWER_YES ? 0x0305 : 0) << answer;
        // Tile 4 carries no mark, so it stays at zero even when the answer is Yes.
        EXPECT_EQ(tile(4).level, 0) << answer;
    }
}

// --- Object panel ----------------------------------------------------------------------------

TEST_F(Panels, ObjectRowsStepTheirFields) {
    // The columns count pairs of pixels, so an overlay 40 wide has columns 0 to 19.
    const i32 half_last = OVERLAY_WIDTH / 2 - 1;
    // Sets the field, clicks the row's button and reads the field back.
    const auto run = [&](i32 row, bool plus, auto setter, auto getter, i32 after, const char* what) {
        // Works on overlay 0, which SetUp made current. The setter prepares only the fields the
        // row needs; the others keep what earlier runs left in them.
        MapOverlay& o = overlay(0);
        setter(o);
        saved();
        click_row(ed_object_panel_place, row, plus);
        EXPECT_EQ(ed_edit_object_attributes(), 1);
        EXPECT_EQ(getter(o), after) << what;
        // A click marks the overlay file as changed even when the value is already at its limit
        // and stays the same, as in the shadow rows at -12 and 12.
        EXPECT_EQ(map_file_saved_flags[MAP_FILE_OVERLAYS], 0) << what;
    };
    map_editor.object_panel = 1;
    // Small enumerations wrap at both ends: collision over 0 and 1, animate over 0 to 3, target
    // over 0 to 4. The height byte wraps over its full range of 0 to 255.
    run(1, false, [](MapOverlay& o) { o.collision = 0; }, [](const MapOverlay& o) { return i32{o.collision}; }, 1, "collision below 0");
    run(1, true, [](MapOverlay& o) { o.collision = 1; }, [](const MapOverlay& o) { return i32{o.collision}; }, 0, "collision above 1");
    run(2, false, [](MapOverlay& o) { o.height_byte = 0; }, [](const MapOverlay& o) { return i32{o.height_byte}; }, 255, "height wraps down");
    run(2, true, [](MapOverlay& o) { o.height_byte = 255; }, [](const MapOverlay& o) { return i32{o.height_byte}; }, 0, "height wraps up");
    run(3, false, [](MapOverlay& o) { o.animate_mode = 0; }, [](const MapOverlay& o) { return i32{o.animate_mode}; }, 3, "animate below 0");
    run(3, true, [](MapOverlay& o) { o.animate_mode = 3; }, [](const MapOverlay& o) { return i32{o.animate_mode}; }, 0, "animate above 3");
    run(4, false, [](MapOverlay& o) { o.target = 0; }, [](const MapOverlay& o) { return i32{o.target}; }, 4, "target below 0");
    run(4, true, [](MapOverlay& o) { o.target = 4; }, [](const MapOverlay& o) { return i32{o.target}; }, 0, "target above 4");
    run(5, true, [](MapOverlay& o) { o.damage_level = 9; }, [](const MapOverlay& o) { return i32{o.damage_level}; }, 10, "damage level");
    run(6, false, [](MapOverlay& o) { o.next_overlay = 0; }, [](const MapOverlay& o) { return i32{o.next_overlay}; }, OVERLAYS - 1, "next below 0");
    run(6, true, [](MapOverlay& o) { o.next_overlay = OVERLAYS - 1; }, [](const MapOverlay& o) { return i32{o.next_overlay}; }, 0, "next past the last");
    // A link from outside the table is not simply stepped: 500 lowered gives 0 and not 499, so one
    // click brings it back to a valid overlay.
    run(6, false, [](MapOverlay& o) { o.next_overlay = 500; }, [](const MapOverlay& o) { return i32{o.next_overlay}; }, 0, "next from past the table");
    run(7, true, [](MapOverlay& o) { o.cog_type = 1; }, [](const MapOverlay& o) { return i32{o.cog_type}; }, 2, "COG type");
    run(8, false, [](MapOverlay& o) { o.mask_height = 0; }, [](const MapOverlay& o) { return i32{o.mask_height}; }, 255, "mask height");
    // Go by the row number here. The rows described as draw offsets and spares step fields with
    // unrelated names: row 9 steps hit_shield, row 10 primary_command, row 11 package_group and
    // row 12 package.
    run(9, true, [](MapOverlay& o) { o.hit_shield = 4; }, [](const MapOverlay& o) { return i32{o.hit_shield}; }, 5, "draw offset x");
    run(10, true, [](MapOverlay& o) { o.primary_command = 0; }, [](const MapOverlay& o) { return i32{o.primary_command}; }, 1, "draw offset y");
    run(11, false, [](MapOverlay& o) { o.package_group = 3; }, [](const MapOverlay& o) { return i32{o.package_group}; }, 2, "third spare");
    run(12, true, [](MapOverlay& o) { o.package = 255; }, [](const MapOverlay& o) { return i32{o.package}; }, 0, "fourth spare");
    // The shadow intensity is signed and stops at -12 and 12; unlike the byte fields it does not
    // wrap.
    run(13, false, [](MapOverlay& o) { o.shadow_intensity = -12; }, [](const MapOverlay& o) { return i32{o.shadow_intensity}; }, -12, "shadow stops at -12");
    run(13, false, [](MapOverlay& o) { o.shadow_intensity = 0; }, [](const MapOverlay& o) { return i32{o.shadow_intensity}; }, -1, "shadow lowered");
    run(13, true, [](MapOverlay& o) { o.shadow_intensity = 12; }, [](const MapOverlay& o) { return i32{o.shadow_intensity}; }, 12, "shadow stops at 12");
    // The shadow object is stored one higher than the overlay's number, with 0 for none. That is
    // why it may reach OVERLAYS itself, which stands for the last overlay, and why it stops there
    // and does not wrap.
    run(14, false, [](MapOverlay& o) { o.shadow_object = 0; }, [](const MapOverlay& o) { return i32{o.shadow_object}; }, 0, "shadow object stops at none");
    run(14, true, [](MapOverlay& o) { o.shadow_object = OVERLAYS - 1; }, [](const MapOverlay& o) { return i32{o.shadow_object}; }, OVERLAYS, "shadow object reaches the last overlay");
    run(14, true, [](MapOverlay& o) { o.shadow_object = OVERLAYS; }, [](const MapOverlay& o) { return i32{o.shadow_object}; }, OVERLAYS, "shadow object stops at the last overlay");
    const auto left = [](const MapOverlay& o) { return i32{o.left_column}; };
    const auto right = [](const MapOverlay& o) { return i32{o.right_column}; };
    // The left and right columns limit each other, so each setter writes both. Otherwise the pair
    // left by the run before could trigger the reset tested last.
    run(15, false, [](MapOverlay& o) { o.left_column = 0; o.right_column = 5; }, left, 0, "left stops at 0");
    run(15, true, [](MapOverlay& o) { o.left_column = 2; o.right_column = 5; }, left, 3, "left raised");
    run(16, true, [](MapOverlay& o) { o.left_column = 0; o.right_column = OVERLAY_WIDTH / 2 - 1; }, right, half_last, "right stops at width / 2 - 1");
    run(16, false, [](MapOverlay& o) { o.left_column = 1; o.right_column = 9; }, right, 8, "right lowered");
    // Left raised onto the right: both go back to the whole half.
    run(15, true, [](MapOverlay& o) { o.left_column = 4; o.right_column = 5; }, left, 0, "left onto right resets");
    // The run itself read back only the left column. Raising left from 4 would meet right at 5, so
    // the pair becomes 0 and 19, and the right half of that is checked here.
    EXPECT_EQ(overlay(0).right_column, half_last);
}

// --- Lodgement panel --------------------------------------------------------------------------

TEST_F(Panels, LodgementRowsStepTheirFields) {
    // The short names stand for record fields: state is initial_state, carrier is lodge_time,
    // secondary is target_heading and units is lodge_units. The loop below does the mapping.
    struct Fields {
        u8 side, byte1, byte2;
        i32 state, carrier, secondary, units;
        i16 altitude;
        u32 graphic;
    };
    // Rows 3, 4, 6 and 7 each step one byte of lodge_time, from the lowest up, with limits 16, 16,
    // 3 and 1. So 0x4433220F raised gives 0x44332210, and another step stays there without
    // carrying into the next byte. Only side and graphic wrap; the other stepped fields stop at
    // their limits. Row 15 clears the record except for graphic, and side ends at 3 for minus and
    // 0 for plus.
    const struct {
        i32 row;
        bool plus;
        Fields before, after;
    } cases[] = {
        {1, false, {0, 0, 0, 0, 0, 0, 0, 0, 1}, {3, 0, 0, 0, 0, 0, 0, 0, 1}},
        {1, true, {3, 0, 0, 0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {2, false, {2, 0, 0, 0, 0, 0, 0, 0, 1}, {2, 0, 0, 0, 0, 0, 0, 0, 1}},
        {2, true, {2, 0, 0, 8, 0, 0, 0, 0, 1}, {2, 0, 0, 8, 0, 0, 0, 0, 1}},
        {2, true, {2, 0, 0, 1, 0, 0, 0, 0, 1}, {2, 0, 0, 2, 0, 0, 0, 0, 1}},
        // Words read from a file may hold anything; a step lands in range.
        {2, true, {2, 0, 0, INT32_MAX, 0, 0, 0, 0, 1}, {2, 0, 0, 8, 0, 0, 0, 0, 1}},
        {14, false, {2, 0, 0, 0, 0, 0, INT32_MIN, 0, 1}, {2, 0, 0, 0, 0, 0, 0, 0, 1}},
        {5, true, {2, 0, 0, 0, 0, -7, 0, 0, 1}, {2, 0, 0, 0, 0, 0, 0, 0, 1}},
        {3, true, {2, 0, 0, 0, 0x44332210, 0, 0, 0, 1}, {2, 0, 0, 0, 0x44332210, 0, 0, 0, 1}},
        {3, true, {2, 0, 0, 0, 0x4433220F, 0, 0, 0, 1}, {2, 0, 0, 0, 0x44332210, 0, 0, 0, 1}},
        {3, false, {2, 0, 0, 0, 0x44332200, 0, 0, 0, 1}, {2, 0, 0, 0, 0x44332200, 0, 0, 0, 1}},
        {4, true, {2, 0, 0, 0, 0x01021005, 0, 0, 0, 1}, {2, 0, 0, 0, 0x01021005, 0, 0, 0, 1}},
        {4, true, {2, 0, 0, 0, 0x01020305, 0, 0, 0, 1}, {2, 0, 0, 0, 0x01020405, 0, 0, 0, 1}},
        {5, true, {2, 0, 0, 0, 0, 4, 0, 0, 1}, {2, 0, 0, 0, 0, 4, 0, 0, 1}},
        {5, false, {2, 0, 0, 0, 0, 1, 0, 0, 1}, {2, 0, 0, 0, 0, 0, 0, 0, 1}},
        {6, true, {2, 0, 0, 0, 0x00030000, 0, 0, 0, 1}, {2, 0, 0, 0, 0x00030000, 0, 0, 0, 1}},
        {6, true, {2, 0, 0, 0, 0x00010000, 0, 0, 0, 1}, {2, 0, 0, 0, 0x00020000, 0, 0, 0, 1}},
        {7, true, {2, 0, 0, 0, 0x01000000, 0, 0, 0, 1}, {2, 0, 0, 0, 0x01000000, 0, 0, 0, 1}},
        {7, false, {2, 0, 0, 0, 0x01000000, 0, 0, 0, 1}, {2, 0, 0, 0, 0, 0, 0, 0, 1}},
        {8, true, {2, 127, 0, 0, 0, 0, 0, 0, 1}, {2, 127, 0, 0, 0, 0, 0, 0, 1}},
        {8, false, {2, 0, 0, 0, 0, 0, 0, 0, 1}, {2, 0, 0, 0, 0, 0, 0, 0, 1}},
        {9, true, {2, 0, 126, 0, 0, 0, 0, 0, 1}, {2, 0, 127, 0, 0, 0, 0, 0, 1}},
        {9, true, {2, 0, 127, 0, 0, 0, 0, 0, 1}, {2, 0, 127, 0, 0, 0, 0, 0, 1}},
        {12, false, {2, 0, 0, 0, 0, 0, 0, 0, 1}, {2, 0, 0, 0, 0, 0, 0, -1, 1}},
        {12, true, {2, 0, 0, 0, 0, 0, 0, 32767, 1}, {2, 0, 0, 0, 0, 0, 0, 32767, 1}},
        {13, false, {2, 0, 0, 0, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0, 0, 0, OVERLAYS - 1}},
        {13, true, {2, 0, 0, 0, 0, 0, 0, 0, OVERLAYS - 1}, {2, 0, 0, 0, 0, 0, 0, 0, 0}},
        {14, true, {2, 0, 0, 0, 0, 0, 64, 0, 1}, {2, 0, 0, 0, 0, 0, 64, 0, 1}},
        {14, false, {2, 0, 0, 0, 0, 0, 0, 0, 1}, {2, 0, 0, 0, 0, 0, 0, 0, 1}},
        {14, true, {2, 0, 0, 0, 0, 0, 7, 0, 1}, {2, 0, 0, 0, 0, 0, 8, 0, 1}},
        {15, false, {1, 5, 6, 7, 0x01020304, 4, 9, 12, 1}, {3, 0, 0, 0, 0, 0, 0, 0, 1}},
        {15, true, {1, 5, 6, 7, 0x01020304, 4, 9, -3, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 1}},
    };
    map_editor.lodgement_panel = 1;
    map_editor.selected_lodgement = 1;
    for (const auto& c : cases) {
        // Record 1 keeps the point and key from SetUp, since the cases never write them. That lets
        // the checks at the end of the loop show that no row touches them.
        PlacementRecord& l = lodgement_table[1];
        l.side = c.before.side;
        l.lodge_byte_1 = c.before.byte1;
        l.lodge_byte_2 = c.before.byte2;
        l.initial_state = c.before.state;
        l.lodge_time = c.before.carrier;
        l.target_heading = c.before.secondary;
        l.lodge_units = c.before.units;
        l.altitude = c.before.altitude;
        l.graphic = c.before.graphic;
        saved();
        click_row(ed_object_panel_place, c.row, c.plus);
        EXPECT_EQ(ed_edit_lodgement_attributes(), 1);
        const std::string what = "row " + std::to_string(c.row) + (c.plus ? " +" : " -");
        EXPECT_EQ(l.side, c.after.side) << what;
        EXPECT_EQ(l.lodge_byte_1, c.after.byte1) << what;
        EXPECT_EQ(l.lodge_byte_2, c.after.byte2) << what;
        EXPECT_EQ(l.initial_state, c.after.state) << what;
        EXPECT_EQ(l.lodge_time, c.after.carrier) << what;
        EXPECT_EQ(l.target_heading, c.after.secondary) << what;
        EXPECT_EQ(l.lodge_units, c.after.units) << what;
        EXPECT_EQ(l.altitude, c.after.altitude) << what;
        EXPECT_EQ(l.graphic, c.after.graphic) << what;
        // Each click marks the lodgement file as changed, including those where the value was
        // already at its limit.
        EXPECT_EQ(map_file_saved_flags[MAP_FILE_LODGEMENTS], 0) << what;
        // The point and the key are never attributes.
        EXPECT_EQ(l.x, 600.0f) << what;
        // The key is 10 + 1 from SetUp.
        EXPECT_EQ(l.object_id, 11) << what;
    }
}

// Row 16 moves the selection to the next or previous lodgement, wrapping at both ends, and brings
// the camera to it. It edits no record.
TEST_F(Panels, NextObjectSelectsAndMovesTheCamera) {
    map_editor.lodgement_panel = 1;
    map_editor.zoom = 2.0f;
    // At zoom 2 the view's corner lies 75 map pixels left of and above the lodgement. Selecting
    // number 1 at (600, 400) therefore gives a camera at (525, 325).
    const struct {
        i32 from;
        bool plus;
        i32 to, camera_x, camera_y;
    } cases[] = {
        {0, true, 1, 600 - 75, 400 - 75},
        {LODGEMENTS - 1, true, 0, 400 - 75, 300 - 75},
        {0, false, LODGEMENTS - 1, 800 - 75, 500 - 75},
    };
    for (const auto& c : cases) {
        map_editor.selected_lodgement = c.from;
        saved();
        click_row(ed_object_panel_place, 16, c.plus);
        ed_edit_lodgement_attributes();
        EXPECT_EQ(map_editor.selected_lodgement, c.to) << c.from;
        EXPECT_EQ(editor_view_x, c.camera_x) << c.from;
        EXPECT_EQ(editor_view_y, c.camera_y) << c.from;
        // The flag was set again just before the click, so a 1 here shows that neither the
        // selection nor the camera counts as an edit.
        EXPECT_EQ(map_file_saved_flags[MAP_FILE_LODGEMENTS], 1) << "selecting changes nothing";
    }
    // Near the corner the camera stops at the map's edge.
    lodgement_table[1].x = 20.0f;
    lodgement_table[1].y = 30.0f;
    map_editor.selected_lodgement = 0;
    // From lodgement 0 this selects number 1, now at (20, 30). The camera would land at (-55,
    // -45), so both coordinates are held at 0.
    click_row(ed_object_panel_place, 16, true);
    ed_edit_lodgement_attributes();
    EXPECT_EQ(editor_view_x, 0);
    EXPECT_EQ(editor_view_y, 0);
}

// Row 17 clears the attributes of all the lodgements, not only the selected one, and does so only
// after a Yes.
TEST_F(Panels, ClearAllAttributesAsksFirst) {
    map_editor.lodgement_panel = 1;
    map_editor.selected_lodgement = 1;
    // With the display closed the question becomes a message box, which takes the scripted answer.
    plat_close_display();
    for (const i32 answer : {HOST_ANSWER_NO, HOST_ANSWER_YES}) {
        // The records are filled again for each answer, with values that differ from zero, so that
        // an unwanted clear after No and a missing one after Yes both show.
        for (i32 i = 0; i < LODGEMENTS; ++i) {
            PlacementRecord& l = lodgement_table[i];
            l.side = 1;
            l.initial_state = 1;
            l.lodge_time = 0x01000203;
            l.lodge_byte_1 = 7;
            l.lodge_byte_2 = 8;
            l.lodge_units = 9;
            l.altitude = -1;
            l.target_heading = 2;
        }
        host_dialog_script_answer(answer);
        click_row(ed_object_panel_place, 17, false);
        ed_edit_lodgement_attributes();
        EXPECT_STREQ(host_dialog_last_text(), "Clear All Attributes?");
        for (i32 i = 0; i < LODGEMENTS; ++i) {
            const PlacementRecord& l = lodgement_table[i];
            const bool cleared = answer == HOST_ANSWER_YES;
            EXPECT_EQ(l.lodge_time, cleared ? 0 : 0x01000203) << i;
            EXPECT_EQ(l.initial_state, cleared ? 0 : 1) << i;
            // One sum stands for five fields: 7 + 8 + 9 - 1 + 2 is 25 when they are untouched and
            // 0 when they are cleared.
            EXPECT_EQ(l.lodge_byte_1 + l.lodge_byte_2 + l.lodge_units + l.altitude + l.target_heading,
                      cleared ? 0 : 7 + 8 + 9 - 1 + 2)
                << i;
            // The side is treated apart from the rest: after Yes only the selected lodgement,
            // number 1, has its side changed to 0, and the others keep theirs.
            EXPECT_EQ(l.side, cleared && i == 1 ? 0 : 1) << i;
            // The graphic says which overlay the lodgement shows, so clearing the attributes
            // leaves it as it was.
            EXPECT_EQ(l.graphic, static_cast<u32>(i)) << i;
        }
    }
}

// The name entry runs its own input loop inside the panel pass and returns only when Return or Esc
// ends it. All the keys must therefore be scheduled before the pass is called.
TEST_F(Panels, NameEntryTakesOneCharacterLessThanItsSize) {
    map_editor.lodgement_panel = 1;
    map_editor.selected_lodgement = 0;
    lodgement_table[0].lodge_time = 0x0000'0310;  // primary 16, secondary 3
    // The third case builds on the second: it starts from the name KKK, types over it and leaves
    // with Esc, so the old text must come back.
    const struct {
        const char* what;
        i32 row;
        i32 typed;
        u32 end;
        i32 name;
        std::string after;
    } cases[] = {
        {"the primary name: 40 keys, 31 taken", 10, 40, VK_RETURN, 16, std::string(ED_NAME_ENTRY_SIZE - 1, 'K')},
        {"the secondary name", 11, 3, VK_RETURN, 3, "KKK"},
        {"Esc keeps the name", 11, 2, VK_ESCAPE, 3, "KKK"},
    };
    for (const auto& c : cases) {
        // Starts the primary name empty, so its case needs no Backspace and tests only the length
        // limit.
        if (c.row == 10) building_name_table[c.name][0] = '\0';
        // The entry starts from the name; Backspace empties it first.
        const i32 old = static_cast<i32>(std::strlen(building_name_table[c.name]));
        // Keys go in at pump counts four apart. For the second case the ten letters of Building 3
        // take Backspaces at 2 to 38, the three K keys follow at 42, 46 and 50, and Return comes
        // at 54.
        i32 pump = 2;
        for (i32 k = 0; k < old; ++k, pump += 4) inject_key_tap_at(pump, VK_BACK);
        for (i32 k = 0; k < c.typed; ++k, pump += 4) inject_key_tap_at(pump, 'K');
        // The ending key must come after all the others; without it the entry would go on waiting
        // and the pass would not return.
        inject_key_tap_at(pump, c.end);
        click_row(ed_object_panel_place, c.row, true);
        ed_edit_lodgement_attributes();
        EXPECT_EQ(std::string(building_name_table[c.name]), c.after) << c.what;
        plat_pump_frame();
    }
}

// The lodgement panel as an author sees it: the picture, the labels in
// black and the values in dark green. No overlay is loaded, so the frame
// holds nothing but the panel's own drawing.
TEST_F(Panels, LodgementPanelGoldenFrame) {
    // The panel's picture is part of the frame, so it has to be loaded before the pass draws.
    ed_load_panel_images();
    map_free_overlays();
    PlacementRecord& l = lodgement_table[0];
    // Number 7 is past any overlay here, as the table has just been emptied. The panel must still
    // open and draw its text, since it depends on the lodgement and not on the overlay.
    l.graphic = 7;
    l.side = 2;
    l.initial_state = 1;
    l.lodge_time = 0x01020310;  // primary 16, secondary 3, random pick 1, identified
    l.target_heading = 2;
    l.lodge_byte_1 = 7;
    l.lodge_byte_2 = 12;
    l.lodge_units = 5;
    l.altitude = -2;
    map_editor.lodgement_panel = 1;
    map_editor.selected_lodgement = 0;
    ed_object_panel_place = {240, 100, 0, 0, 0};
    // The mouse stands outside the panel with no button down, so the pass draws the values as set
    // and does not step or drag anything.
    mouse_at(ed_object_panel_place, -10, -10, 0, 0);
    // Clears the whole screen first, so that the captured frame cannot hold pixels from before
    // this pass.
    img_fill_rect(0, 0, 800, 600, 0);
    ASSERT_EQ(ed_edit_lodgement_attributes(), 1);
    std::vector<u16> shot;
    // Copies the panel's rectangle row by row out of the wider screen. The 240 and 100 repeat the
    // place set above and must change together with it.
    for (i32 y = 0; y < ED_PANEL_HEIGHT; ++y)
        for (i32 x = 0; x < ED_PANEL_WIDTH; ++x)
            shot.push_back(draw_target.image_pixels[(100 + y) * draw_target.width + 240 + x]);
    expect_golden("lodgement_panel", shot, ED_PANEL_WIDTH, ED_PANEL_HEIGHT);
}

// --- Name tables -------------------------------------------------------------------------------

TEST_F(Panels, NameTablesLookUpByValue) {
    // The trigger names with a time are composed in this one buffer. Each result is turned into a
    // std::string in the table before the next call can overwrite it.
    char text[32];
    // Trigger values from 6 up are times in steps of 100: 127 is 121 steps above 6 and gives
    // 12100. A value outside a table, such as class 16, target -1 or building 17, gives an empty
    // string. The spelling is compared letter by letter, so the expected texts must match the
    // tables exactly, Sattelite included.
    const struct {
        std::string got, want;
    } cases[] = {
        {ed_mission_trigger_name(0, text, sizeof text), "On Area"},
        {ed_mission_trigger_name(3, text, sizeof text), "C&C Commands"},
        {ed_mission_trigger_name(5, text, sizeof text), "Random Always"},
        {ed_mission_trigger_name(6, text, sizeof text), "Time=0"},
        {ed_mission_trigger_name(7, text, sizeof text), "Time=100"},
        {ed_mission_trigger_name(127, text, sizeof text), "Time=12100"},
        {ed_terrain_class_name(0), "Passable"},
        {ed_terrain_class_name(15), "Cliff"},
        {ed_terrain_class_name(16), ""},
        {ed_animate_mode_name(3), "On Destroy"},
        {ed_collision_name(1), "Collision On"},
        {ed_target_name(4), "Shadow"},
        {ed_target_name(-1), ""},
        {ed_marked_name(TILE_MARKED), "On"},
        {ed_marked_name(0), "Off"},
        {ed_initial_ai_name(1), "Run C2"},
        {ed_initial_ai_name(8), "Do Nothing"},
        {ed_initial_ai_name(9), ""},
        {ed_secondary_trigger_name(1), "Sattelite"},
        {ed_secondary_random_name(3), "Random Pick 2"},
        {ed_identified_name(0), "Un Identified"},
        {ed_building_name(16), "Building 16"},
        {ed_building_name(17), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace

}  // namespace editor_panels_test_cpp
